#!/usr/bin/env bash
# Kill torture: SIGKILLs a headless autoplay at random moments, again and again, on one data
# folder, and after each kill checks that
#   - the store passes SQLite's integrity check,
#   - progress never goes backwards (level, launch count, every monster's level),
#   - the next start succeeds (a short headless run exits 0),
#   - nothing is left beside the store once that run has closed it.
#
# Usage: tools/kill_torture.sh [KILLS] [BINARY]      (default 100 kills, build/app/tarvio)
# Environment: KILL_MIN_MS / KILL_MAX_MS bound the random moment (default 100 / 2000 ms after
# the start), SEED seeds the moments (default: the clock), KEEP=1 keeps the data folder.
# Exits 0 when every kill passed, 1 when any failed (each failure is printed).
set -u
cd "$(dirname "$0")/.."
kills=${1:-100}
bin=${2:-build/app/tarvio}
min_ms=${KILL_MIN_MS:-100}
max_ms=${KILL_MAX_MS:-2000}
RANDOM=${SEED:-$(date +%s)}
if [ ! -x "$bin" ]; then
  echo "kill_torture: $bin is not built (cmake --build build --target tarvio)" >&2
  exit 2
fi
data=$(mktemp -d)
logs=$(mktemp -d)
cleanup() { [ "${KEEP:-0}" = 1 ] && echo "data kept in $data" || rm -rf "$data"; rm -rf "$logs"; }
trap cleanup EXIT

# Prints the store's state as "integrity level launches monster=level ..." and exits 1 when a
# number of progress in it is below the one in the state given as $1.
state() {
  python3 - "$data/prefs.sqlite" "${1:-ok 0 0}" <<'PY'
import sqlite3, sys
def parse(line):
    f = line.split()
    return int(f[1]), int(f[2]), dict(kv.split("=") for kv in f[3:])
try:
    db = sqlite3.connect(sys.argv[1])
    ok = db.execute("PRAGMA integrity_check").fetchone()[0]
    def get(key):
        row = db.execute("SELECT value FROM prefs WHERE key = ? AND kind = 0", (key,)).fetchone()
        return int(row[0]) if row else 0
    monsters = db.execute("SELECT key, value FROM prefs WHERE key LIKE 'MONSTER_LEVEL_%' AND kind = 0 "
                          "ORDER BY key").fetchall()
    now = " ".join([ok.replace(" ", "_"), str(get("LEVEL1")), str(get("KP_PLAYER_LAUNCH_COUNT1"))] +
                   [f"{k}={v}" for k, v in monsters])
except Exception as e:
    now = "unreadable:" + str(e).replace(" ", "_") + " 0 0"
print(now)
(l0, c0, m0), (l1, c1, m1) = parse(sys.argv[2]), parse(now)
ok = l1 >= l0 and c1 >= c0 and all(int(m1.get(k, 0)) >= int(v) for k, v in m0.items())
sys.exit(0 if ok else 1)
PY
}

# What a clean run leaves in a fresh folder (the store and the program's own files): after a
# kill and a clean start, anything else (a journal, a lock, a temporary file) is a leftover.
mkdir -p "$logs/fresh"
"$bin" --headless --autoplay --levels 2 --data-dir "$logs/fresh" >/dev/null 2>&1
allowed=$(ls -A "$logs/fresh" | sed 's/[.]/[.]/g' | paste -sd '|')
allowed=${allowed:-prefs[.]sqlite}

failures=0
ended=0
fail() { echo "kill $1: FAIL $2"; failures=$((failures + 1)); }
before="ok 0 0"
start=$(date +%s)
for ((i = 1; i <= kills; i++)); do
  "$bin" --headless --autoplay --levels 100000 --max-losses 1000000 --data-dir "$data" \
    --seed "$i" >/dev/null 2>"$logs/run.err" &
  pid=$!
  delay=$((min_ms + (RANDOM * 32768 + RANDOM) % (max_ms - min_ms + 1)))
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  else
    wait "$pid"
    rc=$?
    # 5 is the bot giving up (a level it cannot finish): the store is still checked below.
    if [ "$rc" -eq 5 ]; then
      ended=$((ended + 1))
    else
      fail "$i" "the run ended by itself with exit $rc: $(tail -n 3 "$logs/run.err")"
    fi
  fi
  after=$(state "$before")
  forward=$?
  [ "${after%% *}" = ok ] || fail "$i" "integrity: $after"
  [ "$forward" -eq 0 ] || fail "$i" "progress went backwards: $before -> $after"
  if ! "$bin" --headless --frames 2 --data-dir "$data" >/dev/null 2>"$logs/next.err"; then
    fail "$i" "the next start failed: $(tail -n 3 "$logs/next.err")"
  fi
  left=$(ls -A "$data" | grep -vxE "$allowed" || true)
  [ -z "$left" ] || fail "$i" "left beside the store: $left"
  before=$after
  if ((i % 50 == 0)); then
    echo "kill $i/$kills: $failures failed so far; store: level ${before#* }" | cut -c1-120
  fi
done
echo "kill torture: $kills kills, $failures failed, $ended runs ended before their kill (bot gave up)," \
  "$(( $(date +%s) - start )) s; last store state: $before" | cut -c1-220
[ "$failures" -eq 0 ]
