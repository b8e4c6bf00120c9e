# The Go KCP peer (tests/peers/kcp_peer), built offline from Debian's packaged
# sources: GOPATH mode with the packages of golang-github-xtaci-kcp-dev and
# its dependencies under /usr/share/gocode, nothing downloaded. The peer sits
# in a GOPATH of its own in the build tree, where the go.mod beside it makes
# the go command map kcp-go's /v5 import path onto the packaged folder.
# Defines the target kcp_peer and KCP_PEER_PATH when go is installed.
if(TARGET kcp_peer OR CLIENT_FUZZ)
  return()
endif()
find_program(CLIENT_GO go)
if(NOT CLIENT_GO)
  message(STATUS "go not found: the KCP peer tests are skipped (tools/setup.sh installs golang-go)")
  return()
endif()
set(KCP_PEER_PATH ${CMAKE_BINARY_DIR}/tests/peers/kcp_peer CACHE INTERNAL "")
set(_gopath ${CMAKE_BINARY_DIR}/gopath)
set(_src ${CMAKE_SOURCE_DIR}/tests/peers/kcp_peer)
add_custom_command(OUTPUT ${KCP_PEER_PATH}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_gopath}/src ${CMAKE_BINARY_DIR}/tests/peers
  COMMAND ln -sfn ${_src} ${_gopath}/src/kcppeer
  COMMAND ${CMAKE_COMMAND} -E env GO111MODULE=off GOPATH=/usr/share/gocode:${_gopath} GOPROXY=off GOFLAGS=
          CGO_ENABLED=0 GOCACHE=${CMAKE_BINARY_DIR}/gocache ${CLIENT_GO} build -o ${KCP_PEER_PATH} kcppeer
  DEPENDS ${_src}/main.go ${_src}/go.mod
  COMMENT "Building the Go KCP peer"
  VERBATIM)
add_custom_target(kcp_peer ALL DEPENDS ${KCP_PEER_PATH})
