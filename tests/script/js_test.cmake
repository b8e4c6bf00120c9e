# JavaScript tests run by the script host's test runner.
#
# client_js_runner(NAME [WHOLE bindings-libs...]): a runner executable with
#   the given binding libraries linked in (besides the shell's and the
#   script host's).
# client_js_test(NAME FILE file.mjs [ROOT folder] [RUNNER runner-target]):
#   one CTest case running FILE (an ES module; see runner/js_test_runner.cpp);
#   ROOT defaults to FILE's folder, RUNNER to js_test_runner.
set(CLIENT_JS_RUNNER_SOURCE ${CMAKE_CURRENT_LIST_DIR}/runner/js_test_runner.cpp CACHE INTERNAL "")

# client_js_link_bindings(TARGET libs...): links the script host and the
# binding libraries as one whole-archive group (separate groups lose all
# but the first with CMake 3.25 here).
function(client_js_link_bindings target)
  set(_whole client_script client_script_bindings client_shell_bindings ${ARGN})
  list(REMOVE_DUPLICATES _whole)
  string(REPLACE ";" "," _whole "${_whole}")
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_whole}>")
endfunction()

function(client_js_runner name)
  cmake_parse_arguments(A "" "" "WHOLE" ${ARGN})
  if(CLIENT_FUZZ OR NOT TARGET client_script)
    return()
  endif()
  add_executable(${name} ${CLIENT_JS_RUNNER_SOURCE})
  target_link_libraries(${name} PRIVATE engine_js engine_core client_shell)
  client_js_link_bindings(${name} ${A_WHOLE})
endfunction()

function(client_js_test name)
  cmake_parse_arguments(A "" "FILE;ROOT;RUNNER" "" ${ARGN})
  if(CLIENT_FUZZ OR NOT TARGET client_script)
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
