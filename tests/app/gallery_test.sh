#!/usr/bin/env bash
# The gallery: every screen is written, drawn, and different from the others.
# Usage: gallery_test.sh path/to/tarvio
set -u
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$src/tools/gallery.sh" "$out" "$1" >/dev/null || { echo "FAIL the gallery could not be made"; exit 1; }
n=$(ls "$out"/*.png 2>/dev/null | wc -l)
[ "$n" -ge 6 ] || { echo "FAIL only $n screens"; exit 1; }
python3 "$src/tools/imagecheck.py" gallery "$out"
