#!/usr/bin/env bash
# The stress map's growth sweep: runs BM_StressMapFrame over N = 10 … 5,000 on both fields and
# prints each median with the local exponent log(t2/t1) / log(N2/N1) between neighbours
# (1 is linear; N log N shows as a little above 1).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target level_bench >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$BUILD_DIR/bench/level_bench" --benchmark_filter='BM_StressMapFrame' \
  --benchmark_repetitions="${REPS:-3}" --benchmark_report_aggregates_only=true \
  --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$out" <<'PY'
import json, math, re, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    m = re.search(r"enemies:(\d+)/scaled:(\d)", b["name"])
    if m:
        runs.setdefault(int(m.group(2)), []).append((int(m.group(1)), b["real_time"], b.get("objects", 0)))
for field, rows in sorted(runs.items()):
    print("field:", "scaled with N (same density)" if field else "fixed radius 50 (denser with N)")
    rows.sort()
    prev = None
    for n, t, objects in rows:
        exp = "" if prev is None else f"  exponent {math.log(t / prev[1]) / math.log(n / prev[0]):.2f}"
        print(f"  N = {n:5d}  {t:9.3f} ms  {int(objects):7d} objects  {1e6 * t / max(objects, 1):6.1f} ns/object{exp}")
        prev = (n, t)
PY
