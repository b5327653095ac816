#!/usr/bin/env bash
# Headless start: the median wall time of RUNS starts, each on a fresh data folder, of
#   build/app/tarvio --headless --frames 1 --data-dir <fresh>
# and, with CALLGRIND=1, the instructions of one start split into the dynamic loader's share,
# content loading (templates and their JSON) and the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BIN=${BIN:-$BUILD_DIR/app/tarvio}
if [ -z "${NO_BUILD:-}" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" --target tarvio >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Wall time includes the fresh preference database's syncs to disk, which on a busy disk
# dominate; CPU time (task-clock: every thread of the process) and the instructions do not.
for i in $(seq "${RUNS:-21}"); do
  mkdir "$work/$i"
  s=$(date +%s%N)
  perf stat -x, -e task-clock,instructions:u -o "$work/$i.perf" \
    "$BIN" --headless --frames 1 --data-dir "$work/$i" >/dev/null 2>&1
  e=$(date +%s%N)
  echo "$(( (e - s) / 1000 )) $(awk -F, '/task-clock/ {c=$1} /instructions/ {n=$1} END {print c, n}' "$work/$i.perf")"
done >"$work/times"
python3 - "$work/times" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
wall = [int(r[0]) / 1000 for r in rows]
cpu = [float(r[1]) for r in rows if len(r) > 2]
ins = [float(r[2]) / 1e6 for r in rows if len(r) > 2 and r[2].isdigit()]
print(f"start: median wall {statistics.median(wall):.1f} ms (range {min(wall):.1f}-{max(wall):.1f}), "
      f"median CPU {statistics.median(cpu):.1f} ms, over {len(rows)} runs")
if ins:
    print(f"user instructions: median {statistics.median(ins):.1f} M")
PY
if [ "${CALLGRIND:-0}" = "1" ]; then
  mkdir "$work/cg"
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
    "$BIN" --headless --frames 1 --data-dir "$work/cg" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes "$work/cg.out" 2>/dev/null | awk '
    /PROGRAM TOTALS/ {gsub(",", "", $1); total=$1}
    /rtld.c:_dl_start / {gsub(",", "", $1); dl=$1}
    /Resources::LoadTemplate\(/ {gsub(",", "", $1); if (!tpl) tpl=$1}
    /Resources::ReadJsonFile\(/ {gsub(",", "", $1); if (!json) json=$1}
    END {printf "instructions: %d M in all, loader %d M, templates %d M (JSON parsing %d M)\n",
         total/1e6, dl/1e6, tpl/1e6, json/1e6}'
fi
