#!/usr/bin/env bash
# The window's start and memory on a virtual X display with Mesa's software driver:
#   - start: RUNS windowed starts of a returning player (the data folder has one level played
#     and the sprite cache filled by the first windowed start), each timed from the exec to the
#     first frame shown ("[Renderer] First frame shown after N ms" in the log): the median, and
#     the first start on a fresh cache for comparison;
#   - memory: peak RSS (/usr/bin/time -v) of a windowed autoplay of one level, home included;
#     with HEAPTRACK=1 also the largest heap consumers of a windowed home (heaptrack), each
#     with the library that allocated it (the GL driver's swrast_dri, OpenAL, ...) and our call.
# Usage: bench/window.sh            (NO_BUILD=1 skips the build; BIN=path picks the program)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BIN=$(realpath "${BIN:-$BUILD_DIR/app/tarvio}")
if [ -z "${NO_BUILD:-}" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" --target tarvio >/dev/null
fi
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export LIBGL_ALWAYS_SOFTWARE=1
# Sessions go to a closed local port, so the exit never waits on the network.
api=(--api-url http://127.0.0.1:9/v)

first_frame() {  # the figure of the first-frame line of a log
  sed -n 's/.*\[Renderer\] First frame shown after \([0-9.]*\) ms.*/\1/p' "$1" | tail -n 1
}

data="$work/data"
"$BIN" --headless --autoplay --levels 1 --data-dir "$data" "${api[@]}" >/dev/null 2>&1
rm -f "$data"/tarvio.log*
"$BIN" --frames 5 --data-dir "$data" "${api[@]}" >/dev/null 2>&1
cold=$(first_frame "$data/tarvio.log")
for i in $(seq "${RUNS:-11}"); do
  rm -f "$data"/tarvio.log*
  "$BIN" --frames 5 --data-dir "$data" "${api[@]}" >/dev/null 2>&1
  first_frame "$data/tarvio.log"
done >"$work/starts"

mem="$work/mem"
"$BIN" --headless --autoplay --levels 1 --data-dir "$mem" "${api[@]}" >/dev/null 2>&1
"$BIN" --frames 5 --data-dir "$mem" "${api[@]}" >/dev/null 2>&1  # fills the sprite cache
/usr/bin/time -v -o "$work/time" "$BIN" --autoplay --levels 1 --data-dir "$mem" "${api[@]}" \
  >/dev/null 2>&1
python3 - "$work/starts" "$cold" "$work/time" <<'PY'
import statistics, sys
starts = [float(line) for line in open(sys.argv[1]) if line.strip()]
cold = sys.argv[2]
rss = next(int(l.split(":")[1]) for l in open(sys.argv[3]) if "Maximum resident" in l)
print(f"window start to first frame: median {statistics.median(starts):.0f} ms "
      f"(range {min(starts):.0f}-{max(starts):.0f}) over {len(starts)} starts; "
      f"first start on a fresh folder {cold} ms")
print(f"window peak RSS (home and one level): {rss / 1024:.1f} MB")
PY

if [ "${HEAPTRACK:-0}" = "1" ]; then
  heaptrack -o "$work/heap" "$BIN" --frames 5 --data-dir "$mem" "${api[@]}" >/dev/null 2>&1 || true
  file=$(ls "$work"/heap*.zst "$work"/heap*.gz 2>/dev/null | head -n 1 || true)
  heaptrack_print -f "$file" -p 1 -a 0 -T 0 -n 15 -m 0 >"$work/peaks.txt" 2>/dev/null || true
  # The largest consumers at the peak: size, the library that allocated, and our call site.
  python3 - "$work/peaks.txt" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
peak = re.search(r"peak heap memory consumption: (\S+)", text)
print(f"peak heap (home, 5 frames): {peak.group(1) if peak else '?'}")
body = text[text.find("PEAK MEMORY CONSUMERS"):]
for block in re.split(r"\n(?=\S+ peak memory consumed over)", body)[1:16]:
    lines = block.split("\n")
    lib = next((l.strip()[3:] for l in lines if re.match(r"\s+in /(usr/)?lib", l)), "ours")
    site = next((l.strip()[3:] for l in lines if "/platform/" in l or "/app/" in l), "")
    site = re.sub(r".*/(platform|app)/", r"\1/", site)
    print(f"  {lines[0].split()[0]:>8}  {lib.split('/')[-1]:<24} {site}")
PY
fi
