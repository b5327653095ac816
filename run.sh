#!/usr/bin/env bash
# Builds Tarvio as players get it (a Release build in build-release/, without the development
# tools such as the settings window's debug window) and starts it; every argument goes to the
# program (try --help). ./test.sh builds the development kind in build/.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIO_TESTS=OFF -DTARVIO_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --target tarvio
exec "$BUILD_DIR/app/tarvio" "$@"
