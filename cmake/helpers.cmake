include(GoogleTest)

# client_library(NAME [SOURCES ...] [DEPS ...] [REGISTRY])
# One static library per folder; the folder's parent of the repository root
# is on the include path so headers are included as "engine/core/log.h".
# Its files may not register themselves (see client_registering_library),
# except with REGISTRY: a registrar beside the registry it feeds is linked
# with the registry.
function(client_library name)
  cmake_parse_arguments(A "REGISTRY" "" "SOURCES;DEPS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "client_library(${name}): unexpected ${A_UNPARSED_ARGUMENTS}")
  endif()
  set_property(GLOBAL APPEND PROPERTY CLIENT_PLAIN_LIBRARIES ${name})
  # A registrar in an archive would be dropped at link time.
  foreach(_src IN LISTS A_SOURCES)
    if(A_REGISTRY)
      break()
    endif()
    get_filename_component(_abs ${_src} ABSOLUTE)
    file(STRINGS ${_abs} _reg REGEX "^(ENGINE_REGISTER_COMPONENT|ENGINE_REGISTER_ASSET_LOADER|ENGINE_JS_CLASS)\\(")
    if(_reg)
      message(FATAL_ERROR "${name}: ${_src} registers itself; build it with client_registering_library")
    endif()
  endforeach()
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

# client_registering_library(NAME SOURCES ... [DEPS ...])
# A library whose files register themselves at static initialisation:
# script bindings (*_bindings.cpp), asset loaders
# (ENGINE_REGISTER_ASSET_LOADER) and component factories
# (ENGINE_REGISTER_COMPONENT). Nothing references a registrar, so from an
# archive the linker would drop it; an OBJECT library puts every object into
# the binary instead. Object files reach only the targets that link the
# library directly, so binaries take these through client_link_registered,
# never through another library's DEPS.
function(client_registering_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "client_registering_library(${name}): unexpected ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT A_SOURCES)
    message(FATAL_ERROR "client_registering_library(${name}): no sources")
  endif()
  add_library(${name} OBJECT ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY CLIENT_REGISTERING_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY CLIENT_REGISTERING_DEPS_${name} ${A_DEPS})
endfunction()

# client_link_registered(TARGET NAME... | ALL): links TARGET with the named
# registering libraries (ALL: every one) and the registering libraries they
# depend on. An unknown name stops the configuration.
function(client_link_registered target)
  get_property(_known GLOBAL PROPERTY CLIENT_REGISTERING_LIBRARIES)
  set(_want ${ARGN})
  if(NOT _want)
    message(FATAL_ERROR "client_link_registered(${target}): name the libraries or ALL")
  endif()
  if("ALL" IN_LIST _want)
    list(REMOVE_ITEM _want ALL)
    list(APPEND _want ${_known})
  endif()
  set(_linked)
  while(_want)
    list(POP_FRONT _want _lib)
    if(NOT _lib IN_LIST _known)
      message(FATAL_ERROR "client_link_registered(${target}): ${_lib} is not a registering library "
                          "(known: ${_known})")
    endif()
    if(_lib IN_LIST _linked)
      continue()
    endif()
    list(APPEND _linked ${_lib})
    get_property(_deps GLOBAL PROPERTY CLIENT_REGISTERING_DEPS_${_lib})
    foreach(_d IN LISTS _deps)
      if(_d IN_LIST _known)
        list(APPEND _want ${_d})
      endif()
    endforeach()
  endwhile()
  target_link_libraries(${target} PRIVATE ${_linked})
endfunction()

# At the end of the configuration, over every library of the two helpers:
# - a plain library that lists a registering one in its DEPS would copy its
#   objects into an archive and hand its users nothing: an error;
# - each library, all of its objects, is linked into an empty program with
#   nothing but its DEPS (target link_alone_<lib>), so the build fails when a
#   library needs something it does not declare.
function(_client_check_libraries)
  get_property(_known GLOBAL PROPERTY CLIENT_REGISTERING_LIBRARIES)
  get_property(_plain GLOBAL PROPERTY CLIENT_PLAIN_LIBRARIES)
  set(_linkable)
  foreach(_lib IN LISTS _plain)
    get_target_property(_type ${_lib} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_deps ${_lib} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(_deps ${_lib} LINK_LIBRARIES)
      list(APPEND _linkable ${_lib})
    endif()
    foreach(_d IN LISTS _deps)
      if(_d IN_LIST _known)
        message(FATAL_ERROR "${_lib} depends on the registering library ${_d}: "
                            "link it into the binaries with client_link_registered")
      endif()
    endforeach()
  endforeach()
  if(CLIENT_FUZZ)
    return()
  endif()
  add_library(link_alone_main OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/link_alone_main.cpp)
  foreach(_lib IN LISTS _linkable _known)
    add_executable(link_alone_${_lib} $<TARGET_OBJECTS:link_alone_main>)
    set_target_properties(link_alone_${_lib} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link_alone)
    if(_lib IN_LIST _known)
      client_link_registered(link_alone_${_lib} ${_lib})
    else()
      target_link_libraries(link_alone_${_lib} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _client_check_libraries)

# client_test(NAME SOURCES ... [DEPS ...] [REGISTERED NAME... | ALL])
# REGISTERED: the registering libraries to link (client_link_registered).
function(client_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;REGISTERED" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "client_test(${name}): unexpected ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(CLIENT_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(A_REGISTERED)
    client_link_registered(${name} ${A_REGISTERED})
  endif()
  target_compile_definitions(${name} PRIVATE
    CLIENT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CLIENT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "CLIENT_SOURCE_DIR=${CMAKE_SOURCE_DIR};CLIENT_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# client_bench(NAME SOURCES ... [DEPS ...] [REGISTERED NAME... | ALL])
function(client_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;REGISTERED" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "client_bench(${name}): unexpected ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT CLIENT_BENCH OR CLIENT_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  if(A_REGISTERED)
    client_link_registered(${name} ${A_REGISTERED})
  endif()
  target_compile_definitions(${name} PRIVATE CLIENT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CLIENT_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# client_fuzz(NAME SOURCES ... [DEPS ...] [CORPUS dir] [DICT file]):
# libFuzzer target, only in the clang fuzz build (CLIENT_FUZZ=ON). The seed
# corpus and dictionary are written beside the binary as NAME.corpus and
# NAME.dict, which .ci/run passes on.
function(client_fuzz name)
  cmake_parse_arguments(A "" "CORPUS;DICT" "SOURCES;DEPS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "client_fuzz(${name}): unexpected ${A_UNPARSED_ARGUMENTS}")
  endif()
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
