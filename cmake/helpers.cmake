include(GoogleTest)

# client_library(NAME [SOURCES ...] [DEPS ...])
# One static library per folder; the folder's parent of the repository root
# is on the include path so headers are included as "engine/core/log.h".
function(client_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(A_SOURCES)
    add_library(${name} STATIC ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# Self-registering parts (script bindings, component factories) live in
# static libraries; whole-archive keeps their registrars in every binary.
function(client_link_whole target)
  # Raw linker flags rather than CMake's WHOLE_ARCHIVE feature: the same
  # library may also arrive as a plain dependency of another one, which the
  # feature refuses; an archive already loaded whole adds nothing later.
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE ${lib})
    # One SHELL: group per library, so CMake's option de-duplication
    # cannot drop the flags of the second and later ones.
    target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive $<TARGET_FILE:${lib}> -Wl,--no-whole-archive")
  endforeach()
endfunction()

# client_test(NAME SOURCES ... [DEPS ...] [WHOLE ...])
function(client_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;WHOLE" ${ARGN})
  if(CLIENT_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(A_WHOLE)
    client_link_whole(${name} ${A_WHOLE})
  endif()
  target_compile_definitions(${name} PRIVATE
    CLIENT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CLIENT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "CLIENT_SOURCE_DIR=${CMAKE_SOURCE_DIR};CLIENT_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# client_bench(NAME SOURCES ... [DEPS ...])
function(client_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;WHOLE" ${ARGN})
  if(NOT CLIENT_BENCH OR CLIENT_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  if(A_WHOLE)
    client_link_whole(${name} ${A_WHOLE})
  endif()
  target_compile_definitions(${name} PRIVATE CLIENT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CLIENT_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# client_fuzz(NAME SOURCES ... [DEPS ...] [CORPUS dir] [DICT file]):
# libFuzzer target, only in the clang fuzz build (CLIENT_FUZZ=ON). The seed
# corpus and dictionary are written beside the binary as NAME.corpus and
# NAME.dict, which .ci/run passes on.
function(client_fuzz name)
  cmake_parse_arguments(A "" "CORPUS;DICT" "SOURCES;DEPS" ${ARGN})
  if(NOT CLIENT_FUZZ)
    return()
  endif()
  if(A_CORPUS)
    get_filename_component(_corpus ${A_CORPUS} ABSOLUTE)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzzers/${name}.corpus "${_corpus}\n")
  endif()
  if(A_DICT)
    get_filename_component(_dict ${A_DICT} ABSOLUTE)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzzers/${name}.dict "${_dict}\n")
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  if(NOT TARGET fuzz_all)
    add_custom_target(fuzz_all)
  endif()
  add_dependencies(fuzz_all ${name})
endfunction()
