# JavaScript tests run by the script host's test runner.
#
# client_js_runner(NAME [SOURCES extra.cpp...] [REGISTERED libs...]): a runner
#   executable with the given registering libraries linked in (besides the
#   shell's bindings and the script host with its bindings).
# client_js_test(NAME FILE file.mjs [ROOT folder] [RUNNER runner-target]):
#   one CTest case running FILE (an ES module; see runner/js_test_runner.cpp);
#   ROOT defaults to FILE's folder, RUNNER to js_test_runner.
set(CLIENT_JS_RUNNER_SOURCE ${CMAKE_CURRENT_LIST_DIR}/runner/js_test_runner.cpp CACHE INTERNAL "")

function(client_js_runner name)
  cmake_parse_arguments(A "" "" "SOURCES;REGISTERED" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "client_js_runner(${name}): unexpected ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(CLIENT_FUZZ)
    return()
  endif()
  add_executable(${name} ${CLIENT_JS_RUNNER_SOURCE} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE engine_js engine_core client_shell)
  client_link_registered(${name} client_script_bindings client_shell_bindings ${A_REGISTERED})
endfunction()

function(client_js_test name)
  cmake_parse_arguments(A "" "FILE;ROOT;RUNNER" "" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "client_js_test(${name}): unexpected ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(CLIENT_FUZZ)
    return()
  endif()
  if(NOT A_RUNNER)
    set(A_RUNNER js_test_runner)
  endif()
  get_filename_component(_file ${A_FILE} ABSOLUTE)
  if(NOT A_ROOT)
    get_filename_component(_root ${_file} DIRECTORY)
  else()
    get_filename_component(_root ${A_ROOT} ABSOLUTE)
  endif()
  add_test(NAME ${name} COMMAND $<TARGET_FILE:${A_RUNNER}> ${_file} ${_root})
  set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "\\[FAIL\\]")
endfunction()
