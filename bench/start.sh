#!/usr/bin/env bash
# Headless start: the median wall time of RUNS starts, each on a fresh data folder, of
#   build/app/tarvio --headless --frames 1 --data-dir <fresh>
# with the libraries the dynamic loader mapped over the run (and how many at exec, before main).
# BASE=other/tarvio times a second program too, start for start in turn with the first, so both
# see the same machine load (a busy machine moves the absolute figures a lot, the ratio little).
# PERF=0 starts the programs directly, without perf in between (wall time only).
# With CALLGRIND=1, the instructions of one start: the main thread's, split into the dynamic
# loader's share, content loading (templates and their JSON) and the rest, and the other threads'.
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
programs=("$BIN")
[ -n "${BASE:-}" ] && programs+=("$BASE")
# Wall time includes the fresh preference database's syncs to disk, which on a busy disk
# dominate; CPU time (task-clock: every thread of the process) does not.
n=0
for i in $(seq "${RUNS:-21}"); do
  for p in "${programs[@]}"; do
    n=$((n + 1))
    mkdir "$work/$n"
    s=$(date +%s%N)
    if [ "${PERF:-1}" = "0" ]; then
      "$p" --headless --frames 1 --data-dir "$work/$n" >/dev/null 2>&1
      e=$(date +%s%N)
      echo "$p $(( (e - s) / 1000 )) 0"
      continue
    fi
    perf stat -x, -e task-clock -o "$work/$n.perf" \
      "$p" --headless --frames 1 --data-dir "$work/$n" >/dev/null 2>&1
    e=$(date +%s%N)
    echo "$p $(( (e - s) / 1000 )) $(awk -F, '/task-clock/ {print $1}' "$work/$n.perf")"
  done
done >"$work/times"
python3 - "$work/times" <<'PY'
import collections, statistics, sys
runs = collections.OrderedDict()
for line in open(sys.argv[1]):
    p, wall, cpu = line.split()
    runs.setdefault(p, []).append((int(wall) / 1000, float(cpu)))
medians = {}
for p, rows in runs.items():
    wall = [r[0] for r in rows]
    cpu = [r[1] for r in rows]
    medians[p] = statistics.median(wall)
    cpu_text = f", median CPU {statistics.median(cpu):.1f} ms" if any(cpu) else ""
    print(f"start {p}: median wall {statistics.median(wall):.1f} ms (range {min(wall):.1f}-"
          f"{max(wall):.1f}){cpu_text}, over {len(rows)} runs")
if len(medians) == 2:
    a, b = medians.values()
    print(f"wall ratio first/second: {a / b:.2f}")
PY
for p in "${programs[@]}"; do
  mkdir "$work/ld"
  LD_DEBUG=files "$p" --headless --frames 1 --data-dir "$work/ld" 2>"$work/ld.txt" >/dev/null || true
  total=$(grep -c 'generating link map' "$work/ld.txt" || true)
  # The libraries named by the program and theirs are mapped before the first initialiser runs.
  atexec=$(awk '/calling init/ {exit} /generating link map/ {n++} END {print n + 0}' "$work/ld.txt")
  echo "libraries $p: $atexec mapped at exec, $total over the run"
  rm -rf "$work/ld"
done
if [ "${CALLGRIND:-0}" = "1" ]; then
  mkdir "$work/cg"
  valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$work/cg.out" \
    "$BIN" --headless --frames 1 --data-dir "$work/cg" >/dev/null 2>&1
  others=0
  for f in "$work"/cg.out-*; do
    [ "$f" = "$work/cg.out-01" ] && continue
    t=$(awk '/^totals:/ {print $2}' "$f")
    others=$((others + ${t:-0}))
  done
  callgrind_annotate --inclusive=yes "$work/cg.out-01" 2>/dev/null | awk -v others="$others" '
    /PROGRAM TOTALS/ {gsub(",", "", $1); total=$1}
    /rtld.c:_dl_start / {gsub(",", "", $1); dl=$1}
    /Resources::LoadTemplate\(/ {gsub(",", "", $1); if (!tpl) tpl=$1}
    /Resources::ReadJsonFile\(/ {gsub(",", "", $1); if (!json) json=$1}
    END {printf "instructions: main thread %d M (loader %d M, templates %d M of which JSON parsing %d M), other threads %d M\n",
         total/1e6, dl/1e6, tpl/1e6, json/1e6, others/1e6}'
fi
