#!/usr/bin/env bash
# The whole program as a player's session: a 30-level autoplay from a fresh save folder, five
# times; prints each run's speed as game time over wall time, and the median.
# Usage: bench/autoplay_speed.sh [path/to/tarvio] [levels]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/app/tarvio}
levels=${2:-30}
ratios=()
for run in 1 2 3 4 5; do
  dir=$(mktemp -d)
  start=$(date +%s.%N)
  frames=$("$bin" --headless --autoplay --levels "$levels" --data-dir "$dir" 2>&1 |
           sed -nE 's/^Stopped after ([0-9]+) frames$/\1/p')
  end=$(date +%s.%N)
  rm -rf "$dir"
  ratio=$(python3 -c "print(round(($frames / 60) / ($end - $start)))")
  echo "run $run: $frames frames, ${ratio}x real time"
  ratios+=("$ratio")
done
printf '%s\n' "${ratios[@]}" | sort -n | sed -n 3p | sed 's/^/median: /; s/$/x real time/'
