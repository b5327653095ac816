#!/usr/bin/env bash
# The stress map's growth sweep: runs BM_StressMapFrame over N = 10 … 5,000 on both fields and
# prints each median with the local exponent log(t2/t1) / log(N2/N1) between neighbours
# (1 is linear; N log N shows as a little above 1), and the exponent from 100 to 5,000.
#
# Every run of a case is a process of its own: a case run after a bigger one in the same process
# inherits its heap and handle table, and a shared machine's load drifts; so the repetitions go
# round all cases in turn (REPS rounds, default 3) and each case keeps its median.
#
#   bench/growth.sh                           # this tree's build/bench/level_bench
#   OLD=/tmp/level_bench.old bench/growth.sh  # also an older binary, interleaved: ratios too
#   SIZES="1000 5000" FIELDS=0 bench/growth.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ -z "${NEW:-}" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" --target level_bench >/dev/null
  NEW="$BUILD_DIR/bench/level_bench"
fi
SIZES=${SIZES:-"10 100 1000 3000 5000"}
FIELDS=${FIELDS:-"0 1"}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bins=("new=$NEW")
[ -n "${OLD:-}" ] && bins+=("old=$OLD")
for ((rep = 0; rep < ${REPS:-3}; ++rep)); do
  for field in $FIELDS; do
    for n in $SIZES; do
      for entry in "${bins[@]}"; do
        name=${entry%%=*} bin=${entry#*=}
        "$bin" --benchmark_filter="BM_StressMapFrame/enemies:$n/scaled:$field/" \
          --benchmark_out="$out/$name-$field-$n-$rep.json" --benchmark_out_format=json \
          >/dev/null 2>&1
      done
    done
  done
done
python3 - "$out" "${OLD:+old}" <<'PY'
import glob, json, math, os, re, statistics, sys
out, with_old = sys.argv[1], sys.argv[2] == "old"
runs = {}
for path in glob.glob(os.path.join(out, "*.json")):
    name, field, n, _ = os.path.basename(path)[:-5].split("-")
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "iteration" and "BM_StressMapFrame" in b["name"]:
            runs.setdefault((name, int(field), int(n)), []).append((b["real_time"], b.get("objects", 0)))
def median(key):
    rows = runs.get(key)
    return (statistics.median(t for t, _ in rows), rows[0][1]) if rows else (None, 0)
for field in sorted({k[1] for k in runs}):
    print("field:", "scaled with N (same density)" if field else "fixed radius 50 (denser with N)")
    sizes = sorted({k[2] for k in runs if k[1] == field})
    prev = None
    for n in sizes:
        t, objects = median(("new", field, n))
        if t is None:
            continue
        line = f"  N = {n:5d}  {t:9.3f} ms  {int(objects):7d} objects  {1e6 * t / max(objects, 1):6.1f} ns/object"
        if prev:
            line += f"  exponent {math.log(t / prev[1]) / math.log(n / prev[0]):.2f}"
        if with_old:
            old, _ = median(("old", field, n))
            if old:
                line += f"   old {old:9.3f} ms  new/old {t / old:.2f}"
        print(line)
        prev = (n, t)
    lo, hi = median(("new", field, 100))[0], median(("new", field, 5000))[0]
    if lo and hi:
        print(f"  exponent 100 → 5,000: {math.log(hi / lo) / math.log(50):.2f}")
PY
