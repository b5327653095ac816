#!/usr/bin/env bash
# The window's start and memory on a virtual X display with Mesa's software driver:
#   - start: RUNS windowed starts of a returning player (the data folder has one level played
#     and the sprite cache filled by the first windowed start), each timed from the exec to the
#     first frame shown ("[Renderer] First frame shown after N ms" in the log): the median, and
#     the first start on a fresh cache for comparison;
#   - memory: peak RSS (/usr/bin/time -v) of a windowed autoplay of one level, home included,
#     RUNS_MEM (3) times, the median; with SMAPS=1 also the resident and private dirty kilobytes
#     of the largest mappings near the peak (the GL driver's libraries, the heap, anonymous);
#   - with HEAPTRACK=1 also the largest heap consumers of a windowed home (heaptrack), each
#     with the library that allocated it (the GL driver's swrast_dri, OpenAL, ...) and our call.
# BASE=other/tarvio measures a second program the same way, its runs alternating with BIN's
# (so a busy machine weighs on both alike), and prints the ratios new / base.
# Usage: bench/window.sh            (NO_BUILD=1 skips the build; BIN=path picks the program)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BIN=$(realpath "${BIN:-$BUILD_DIR/app/tarvio}")
BASE=${BASE:+$(realpath "$BASE")}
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

# The programs measured: "new" (BIN) and, with BASE, "base".
names=(new)
declare -A prog=([new]="$BIN")
if [ -n "$BASE" ]; then
  names+=(base)
  prog[base]="$BASE"
fi

for n in "${names[@]}"; do
  data="$work/data-$n"
  "${prog[$n]}" --headless --autoplay --levels 1 --data-dir "$data" "${api[@]}" >/dev/null 2>&1
  rm -f "$data"/tarvio.log*
  "${prog[$n]}" --frames 5 --data-dir "$data" "${api[@]}" >/dev/null 2>&1
  first_frame "$data/tarvio.log" >"$work/cold-$n"
  : >"$work/starts-$n"
  mem="$work/mem-$n"
  "${prog[$n]}" --headless --autoplay --levels 1 --data-dir "$mem" "${api[@]}" >/dev/null 2>&1
  "${prog[$n]}" --frames 5 --data-dir "$mem" "${api[@]}" >/dev/null 2>&1  # fills the sprite cache
  : >"$work/rss-$n"
done
for _ in $(seq "${RUNS:-11}"); do
  for n in "${names[@]}"; do
    data="$work/data-$n"
    rm -f "$data"/tarvio.log*
    "${prog[$n]}" --frames 5 --data-dir "$data" "${api[@]}" >/dev/null 2>&1
    first_frame "$data/tarvio.log" >>"$work/starts-$n"
  done
done
for i in $(seq "${RUNS_MEM:-3}"); do
  for n in "${names[@]}"; do
    /usr/bin/time -v -o "$work/time" "${prog[$n]}" --autoplay --levels 1 --data-dir "$work/mem-$n" \
      "${api[@]}" >/dev/null 2>&1 &
    timer=$!
    if [ "${SMAPS:-0}" = "1" ] && [ "$i" = 1 ]; then
      # The mappings at the largest RSS seen (sampled every 20 ms).
      peak=0
      while kill -0 "$timer" 2>/dev/null; do
        pid=$(cat "/proc/$timer/task/$timer/children" 2>/dev/null | awk '{print $1}')
        rss=$( [ -n "$pid" ] && awk '/VmRSS/{print $2}' "/proc/$pid/status" 2>/dev/null || true)
        if [ -n "$rss" ] && [ "$rss" -gt "$peak" ]; then
          peak=$rss
          cp "/proc/$pid/smaps" "$work/smaps-$n" 2>/dev/null || true
        fi
        sleep 0.02
      done
    fi
    wait "$timer" || true
    awk -F: '/Maximum resident/{print $2}' "$work/time" >>"$work/rss-$n"
  done
done
python3 - "$work" "${names[@]}" <<'PY'
import os, re, statistics, sys
work, names = sys.argv[1], sys.argv[2:]
fig = {}
for n in names:
    starts = [float(l) for l in open(f"{work}/starts-{n}") if l.strip()]
    cold = open(f"{work}/cold-{n}").read().strip()
    rss = [int(l) for l in open(f"{work}/rss-{n}") if l.strip()]
    fig[n] = (statistics.median(starts), statistics.median(rss) / 1024)
    label = f"[{n}] " if len(names) > 1 else ""
    print(f"{label}window start to first frame: median {fig[n][0]:.0f} ms "
          f"(range {min(starts):.0f}-{max(starts):.0f}) over {len(starts)} starts; "
          f"first start on a fresh folder {cold} ms")
    print(f"{label}window peak RSS (home and one level): median {fig[n][1]:.1f} MB "
          f"over {len(rss)} runs (range {min(rss) / 1024:.1f}-{max(rss) / 1024:.1f})")
    smaps = f"{work}/smaps-{n}"
    if os.path.exists(smaps):
        agg, name = {}, None
        for line in open(smaps):
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                parts = line.split()
                name = parts[5] if len(parts) > 5 else "[anonymous]"
                agg.setdefault(name, [0, 0])
            elif line.startswith("Rss:"):
                agg[name][0] += int(line.split()[1])
            elif line.startswith("Private_Dirty:"):
                agg[name][1] += int(line.split()[1])
        print(f"  {'Rss kB':>8} {'dirty kB':>8}  mapping (at the peak)")
        for k, v in sorted(agg.items(), key=lambda kv: -kv[1][0])[:12]:
            print(f"  {v[0]:8d} {v[1]:8d}  {k.split('/')[-1]}")
if len(names) > 1:
    print(f"new / base: start {fig['new'][0] / fig['base'][0]:.2f}, "
          f"peak RSS {fig['new'][1] / fig['base'][1]:.3f}")
PY

if [ "${HEAPTRACK:-0}" = "1" ]; then
  heaptrack -o "$work/heap" "$BIN" --frames 5 --data-dir "$work/mem-new" "${api[@]}" >/dev/null 2>&1 || true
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
