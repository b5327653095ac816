#!/usr/bin/env bash
# The whole program as a player's session: a 30-level autoplay from a fresh save folder, five
# times. Prints each run's speed as game time over wall time and over the process's CPU time
# (the second is steadier on a busy machine), then the medians.
# Usage: bench/autoplay_speed.sh [path/to/tarvio] [levels]
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "${1:-build/app/tarvio}" "${2:-30}" <<'PY'
import re, resource, statistics, subprocess, sys, tempfile, time
binary, levels = sys.argv[1], sys.argv[2]
wall, cpu = [], []
for run in range(1, 6):
    with tempfile.TemporaryDirectory() as data:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        out = subprocess.run([binary, "--headless", "--autoplay", "--levels", levels,
                              "--data-dir", data], capture_output=True, text=True).stderr
        seconds = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
    frames = int(re.search(r"^Stopped after (\d+) frames$", out, re.M).group(1))
    used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    game = frames / 60
    wall.append(game / seconds)
    cpu.append(game / used)
    print("run %d: %d frames, %.0fx wall, %.0fx cpu" % (run, frames, wall[-1], cpu[-1]))
print("median: %.0fx real time (wall), %.0fx (cpu)" % (statistics.median(wall), statistics.median(cpu)))
PY
