#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the client.
# V8 comes from Debian's libnode. Where the installed nodejs package conflicts
# with libnode-dev, the two packages are fetched and unpacked into the build
# tree instead ($1, default build/), and CMake is pointed there.
set -euo pipefail

build_dir=${1:-build}
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi

pkgs=(g++ cmake ninja-build pkg-config git
      libcurl4-openssl-dev libssl-dev zlib1g-dev libasio-dev nlohmann-json3-dev
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      python3 openssl clang libclang-rt-14-dev nginx-light
      golang-go golang-github-xtaci-kcp-dev
      libvorbis-dev vorbis-tools)
# MP4 test fixtures.
pkgs+=(ffmpeg)
# Regular expressions (the drop item's gradient names).
pkgs+=(libpcre2-dev)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

updated=0
apt_update() {
  if [ $updated -eq 0 ]; then $sudo_cmd apt-get update -qq; updated=1; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  apt_update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# V8 headers and library.
have_system_v8() {
  [ -f /usr/include/nodejs/deps/v8/include/v8.h ] && ls /usr/lib/*/libnode.so.108* >/dev/null 2>&1
}
if ! have_system_v8; then
  local_root="$build_dir/libnode"
  if [ ! -f "$local_root/usr/include/nodejs/deps/v8/include/v8-inspector.h" ]; then
    apt_update
    if DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends libnode-dev 2>/dev/null; then
      :
    else
      mkdir -p "$local_root/debs"
      (cd "$local_root/debs" && apt-get download libnode108 libnode-dev)
      for d in "$local_root"/debs/*.deb; do dpkg-deb -x "$d" "$local_root"; done
    fi
  fi
  # libnode108's own run-time needs (libuv, c-ares, icu, brotli...) come with it
  # when installed; the unpacked copy needs them present.
  if [ -d "$local_root/debs" ]; then
    deps=$(dpkg-deb -f "$local_root"/debs/libnode108*.deb Depends | tr ',' '\n' | sed -E 's/\(.*\)//; s/\|.*//; s/^ +//; s/ +$//' | grep -v '^$' | grep -v '^libc6' || true)
    need=()
    for p in $deps; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
    done
    if [ ${#need[@]} -gt 0 ]; then
      apt_update
      DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${need[@]}"
    fi
  fi
fi
# node and npm run the DevTools client of the debugger test; a machine may
# already have its own node (which then brings npm).
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  apt_update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends nodejs npm
fi
# DevTools client for the script debugger test (npm registry); the test's
# fixture installs it into the build tree itself when this step was skipped.
if command -v npm >/dev/null 2>&1; then
  if [ ! -f "$build_dir/devtools-client/node_modules/chrome-remote-interface/package.json" ]; then
    npm install --no-audit --no-fund --prefix "$build_dir/devtools-client" chrome-remote-interface ||
      echo "setup: warning: npm could not install chrome-remote-interface (js_inspector_devtools will retry)"
  fi
else
  echo "setup: warning: npm not found; js_inspector_devtools needs node and npm"
fi
# The Go KCP peer of the tests builds offline from the packaged sources
# (tests/peers/kcp_peer.cmake); its dependencies come with the -dev package.
if ! [ -f /usr/share/gocode/src/github.com/xtaci/kcp-go/kcp.go ]; then
  echo "setup: error: golang-github-xtaci-kcp-dev did not install its sources" >&2
  exit 1
fi
echo "setup: done"
