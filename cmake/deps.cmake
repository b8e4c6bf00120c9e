# Third-party dependencies, all from Debian packages (see tools/setup.sh).
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
if(CLIENT_BENCH AND NOT CLIENT_FUZZ)
  find_package(benchmark REQUIRED)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Ogg Vorbis clip headers (libvorbis-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET GLOBAL vorbisfile)
# PCRE2, 8-bit code units (libpcre2-dev).
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET GLOBAL libpcre2-8)

# Standalone Asio is header only.
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(asio_standalone INTERFACE)
target_include_directories(asio_standalone SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(asio_standalone INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(asio_standalone INTERFACE Threads::Threads)

# V8 from Debian's libnode (Node 18, V8 10.2): either installed, or unpacked
# by tools/setup.sh into build/libnode when nodejs conflicts with libnode-dev.
set(CLIENT_LIBNODE_ROOT "" CACHE PATH "Folder holding an unpacked libnode (usr/include, usr/lib)")
set(_v8_hints)
if(CLIENT_LIBNODE_ROOT)
  list(APPEND _v8_hints ${CLIENT_LIBNODE_ROOT}/usr)
endif()
list(APPEND _v8_hints ${CMAKE_SOURCE_DIR}/build/libnode/usr ${CMAKE_BINARY_DIR}/libnode/usr /usr)
find_path(V8_INCLUDE_DIR v8-inspector.h
  HINTS ${_v8_hints} PATH_SUFFIXES include/nodejs/deps/v8/include NO_DEFAULT_PATH)
find_library(V8_LIBRARY NAMES libnode.so.108 node
  HINTS ${_v8_hints} PATH_SUFFIXES lib/x86_64-linux-gnu lib/aarch64-linux-gnu lib NO_DEFAULT_PATH)
if(NOT V8_INCLUDE_DIR OR NOT V8_LIBRARY)
  message(FATAL_ERROR "V8 (libnode) not found: run tools/setup.sh first")
endif()
get_filename_component(V8_LIBRARY_DIR ${V8_LIBRARY} DIRECTORY)
add_library(v8_libnode INTERFACE)
target_include_directories(v8_libnode SYSTEM INTERFACE ${V8_INCLUDE_DIR})
target_link_libraries(v8_libnode INTERFACE ${V8_LIBRARY})
# Debian builds Node without pointer compression or the sandbox.
target_compile_definitions(v8_libnode INTERFACE V8_DEPRECATION_WARNINGS=0)
target_link_options(v8_libnode INTERFACE "-Wl,-rpath,${V8_LIBRARY_DIR}")
message(STATUS "V8: ${V8_INCLUDE_DIR} ${V8_LIBRARY}")
