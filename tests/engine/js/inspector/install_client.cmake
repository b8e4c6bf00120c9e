# ctest fixture: makes sure the DevTools client for the inspector test is
# installed. Uses the copy tools/setup.sh puts in build/devtools-client when
# present, else installs one into the build tree with npm.
# -DSETUP_DIR=<source>/build/devtools-client -DBUILD_DIR=<binary>/devtools-client
foreach(dir ${SETUP_DIR} ${BUILD_DIR})
  if(EXISTS ${dir}/node_modules/chrome-remote-interface/package.json)
    message(STATUS "DevTools client found in ${dir}")
    return()
  endif()
endforeach()
find_program(NPM npm)
if(NOT NPM)
  message(FATAL_ERROR "npm not found: cannot install chrome-remote-interface for the inspector test "
                      "(run tools/setup.sh, which installs it into build/devtools-client)")
endif()
execute_process(COMMAND ${NPM} install --no-audit --no-fund --prefix ${BUILD_DIR} chrome-remote-interface
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${BUILD_DIR}/node_modules/chrome-remote-interface/package.json)
  message(FATAL_ERROR "npm install chrome-remote-interface failed (${rc}): is the npm registry reachable? "
                      "The inspector test needs this DevTools client.")
endif()
