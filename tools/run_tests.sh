#!/usr/bin/env bash
# Installs what is missing, builds everything (tests and benchmarks), and
# runs every test. BUILD_DIR and CMAKE_ARGS select another configuration
# (.ci/run uses them for the sanitizer build).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
bash tools/setup.sh build
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -G Ninja ${CMAKE_ARGS:--DCMAKE_BUILD_TYPE=RelWithDebInfo} >/dev/null
ninja -C "$build_dir"
jobs=$(nproc 2>/dev/null || echo 4)
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" ${CTEST_ARGS:-}
