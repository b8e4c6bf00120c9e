#!/usr/bin/env bash
# Installs what is missing, builds, and runs the client (default: on the
# bundled sample content). Extra arguments go to the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build client sample_content
exec ./build/app/client/client "$@"
