#!/usr/bin/env bash
# Builds Tarvio and starts it; every argument goes to the program (try --help).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target tarvio
exec "$BUILD_DIR/app/tarvio" "$@"
