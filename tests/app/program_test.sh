#!/usr/bin/env bash
# End-to-end checks of the program: runs, repeatability, the data folder, a bad store.
# Usage: program_test.sh path/to/tarvio
set -u
bin=$1
fail=0
check() {  # check "what" command...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; fail=1; fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check "--help exits 0" bash -c "'$bin' --help >/dev/null"
check "headless run of 120 frames exits 0" "$bin" --headless --frames 120 --data-dir "$work/a" --seed 7
check "the store is created in the data folder" test -s "$work/a/prefs.sqlite"
"$bin" --headless --frames 10 --data-dir "$work/a" 2>"$work/a.err"
check "a second run on the same folder exits 0" test $? -eq 0
check "the kit's hub starts" grep -qxF "[Thornbell] KPManager : Initialize !" "$work/a.err"
check "the first frame enters Home" grep -qxF "[Game] State None -> Home" "$work/a.err"
stored() {  # stored KEY: the integer the store holds under KEY, or "none"
  python3 - "$work/a/prefs.sqlite" "$1" <<'PY'
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute(
    "SELECT value FROM prefs WHERE key = ? AND kind = 0", (sys.argv[2],)).fetchone()
print(row[0] if row else "none")
PY
}
check "two runs count two launches" test "$(stored KP_PLAYER_LAUNCH_COUNT1)" = 2
check "a new player starts with 500 Gold" test "$(stored CURRENCYGOLD1)" = 500
check "a bad option is refused" bash -c "! '$bin' --frames -3 >/dev/null 2>&1"

mkdir -p "$work/bad"
printf 'this is not a database\n' > "$work/bad/prefs.sqlite"
cp "$work/bad/prefs.sqlite" "$work/bad.orig"
"$bin" --headless --frames 10 --data-dir "$work/bad" 2>"$work/bad.err"
rc=$?
check "a store that is not a database exits non-zero" test "$rc" -ne 0
check "the error names the file" grep -q "$work/bad/prefs.sqlite" "$work/bad.err"
check "the bad file is left untouched" cmp -s "$work/bad/prefs.sqlite" "$work/bad.orig"

# ---- autoplay: the bot plays the real scene through the on-screen controls ----
"$bin" --headless --autoplay --levels 1 --data-dir "$work/p1" --seed 3 >"$work/p1.out" 2>"$work/p1.err"
check "autoplay wins level 1 and exits 0" test $? -eq 0
check "level 1 is won by clearing the enemies" grep -qE '^level 1 win [0-9.]+ s gold [0-9]+ monster_level [0-9]+ by enemies$' "$work/p1.out"
"$bin" --headless --autoplay --levels 1 --data-dir "$work/p2" --seed 3 >"$work/p2.out" 2>/dev/null
check "the same seed and data give the same lines" cmp -s "$work/p1.out" "$work/p2.out"
field() {  # field FILE N: the Nth word of the file's last line
  tail -n 1 "$1" | awk -v n="$2" '{print $n}'
}
"$bin" --headless --autoplay --levels 1 --data-dir "$work/p1" --seed 4 >"$work/p1b.out" 2>/dev/null
check "a second run goes on at level 2" grep -qE '^level 2 win ' "$work/p1b.out"
check "Gold carries into the second run" test "$(field "$work/p1b.out" 7)" -ge "$(field "$work/p1.out" 7)"
check "the monster's level carries into the second run" test "$(field "$work/p1b.out" 9)" -ge "$(field "$work/p1.out" 9)"

"$bin" --headless --autoplay --autoplay-passive --max-losses 1 --levels 1 --data-dir "$work/p3" >"$work/p3.out" 2>/dev/null
rc=$?
check "a bot that cannot fight gives up with exit 5" test "$rc" -eq 5
check "the passive bot loses level 1" grep -qE '^level 1 lose ' "$work/p3.out"

# A boss level: start a fresh folder at level 5.
"$bin" --headless --frames 2 --data-dir "$work/p5" >/dev/null 2>&1
python3 - "$work/p5/prefs.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES ('LEVEL1', 0, 5)")
db.commit()
PY
"$bin" --headless --autoplay --levels 1 --data-dir "$work/p5" --seed 5 >"$work/p5.out" 2>"$work/p5.err"
check "the boss level is won" test $? -eq 0
check "level 5 is won through the boss chest" grep -qE '^level 5 win .* by chest$' "$work/p5.out"

# Thirty levels from a fresh folder: the bot buys an egg with its Gold, equips and hatches it.
"$bin" --headless --autoplay --levels 30 --data-dir "$work/p30" --seed 6 >"$work/p30.out" 2>/dev/null
check "a 30-level autoplay finishes" test $? -eq 0
check "it buys an egg" grep -qE '^buy egg [A-Za-z]+ [0-9]+ gold [0-9]+$' "$work/p30.out"
egg=$(sed -nE 's/^buy egg ([A-Za-z]+) .*/\1/p' "$work/p30.out" | head -1)
check "the egg it bought hatches" grep -qE "^hatch $egg stage 1$" "$work/p30.out"

# A screenshot drawn offscreen, also on a machine without a display.
"$bin" --headless --frames 30 --screenshot "$work/home.png" --data-dir "$work/s" >/dev/null 2>&1
check "a headless run writes its screenshot" test -s "$work/home.png"
check "the screenshot is a PNG" bash -c "head -c 8 '$work/home.png' | od -An -tx1 | tr -d ' \n' | grep -qx 89504e470d0a1a0a"

exit $fail
