#!/usr/bin/env bash
# Writes an offscreen PNG of every screen of the game into a folder, for a person to look at:
# the first-launch pick, home, a level, a boss fight, victory and defeat. Each is taken once
# its screen has settled, from a fresh saved game set up for it.
# Usage: tools/gallery.sh [OUT_DIR (default gallery/)] [path/to/tarvio (default build/app/tarvio)]
# A new screen adds one `shot` line below.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-gallery}
bin=${2:-$root/build/app/tarvio}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot NAME "KEY=VALUE ..." ARGS...: a fresh store with those integers, then one headless run.
shot() {
  local name=$1 settings=$2
  shift 2
  local data="$work/$name"
  "$bin" --headless --frames 1 --data-dir "$data" >/dev/null 2>&1
  python3 - "$data/prefs.sqlite" $settings <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for kv in sys.argv[2:]:
    key, value = kv.split("=")
    db.execute("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, 0, ?)", (key, int(value)))
db.commit()
PY
  "$bin" --headless --seed 3 --data-dir "$data" --frames 7200 --screenshot "$out/$name.png" "$@" \
    >/dev/null 2>"$work/$name.err" || { echo "FAIL $name"; cat "$work/$name.err"; return 1; }
  echo "$out/$name.png"
}

# A starter chosen and owned past its egg, as after the first-launch pick.
picked="MONSTER_SELECTED_1=0 MONSTER_UNLOCKED_Sproutle1=1 MONSTER_LEVELEVOLUTION_Sproutle1=1"
shot 1-first-launch-pick "" --screenshot-when home
shot 2-home "$picked" --screenshot-when home
shot 3-level "$picked" --autoplay --screenshot-when play
shot 4-boss-fight "$picked LEVEL1=5" --autoplay --screenshot-when boss
shot 5-victory "$picked" --autoplay --screenshot-when win
shot 6-defeat "$picked" --autoplay-passive --screenshot-when lose
