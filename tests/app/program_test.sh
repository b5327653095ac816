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
check "the kit's hub starts (in the log file)" grep -qxF "[Thornbell] KPManager : Initialize !" "$work/a/tarvio.log"
check "the first frame enters Home" grep -qxF "[Game] State None -> Home" "$work/a/tarvio.log"
check "the system's own lines stay off the console" bash -c "! grep -qF 'KPManager : Initialize' '$work/a.err'"
"$bin" --headless --frames 2 --data-dir "$work/v" --verbose 2>"$work/v.err"
check "--verbose shows them on the console too" grep -qxF "[Game] State None -> Home" "$work/v.err"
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
# A wrong flag or value: exit 2 with one short line.
for args in "--frames -3" "--seed -5" "--levels 0" "--frames x" "--no-such-flag" "--autoplay-style sometimes" \
  "--window-size 10x10" "--window-size 800" "--window-size 99999x600"; do
  "$bin" $args --headless --data-dir "$work/bad-args" >"$work/args.out" 2>"$work/args.err"
  rc=$?
  check "'$args' exits 2" test "$rc" -eq 2
  check "'$args' says so in one short line" bash -c "test \$(wc -l <'$work/args.err') -eq 1 && test \$(wc -c <'$work/args.err') -lt 120"
done
# A landscape window: the picture is the game's own column, the portrait shape kept.
"$bin" --headless --frames 5 --window-size 1560x720 --data-dir "$work/wide" \
  --screenshot "$work/wide.png" >/dev/null 2>&1
check "a landscape window's picture is its portrait column" python3 -c '
import struct, sys
w, h = struct.unpack(">II", open(sys.argv[1], "rb").read()[16:24])
sys.exit(0 if h == 720 and abs(w / h - 1248 / 2688) < 0.01 else 1)' "$work/wide.png"
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --frames 1 --data-dir "$work/nodisplay" >/dev/null 2>"$work/nodisplay.err"
check "no display and no --headless exits 7" test $? -eq 7
check "and says why" grep -q "headless" "$work/nodisplay.err"
"$bin" --headless --frames 1 --assets "$work/no-assets" --data-dir "$work/na" >/dev/null 2>"$work/na.err"
check "a missing assets folder names the path it tried" grep -qF "$work/no-assets" "$work/na.err"
# No usable OpenAL on the machine (the loader finds only broken files by its names): sounds run
# silently on their clocks, a level is still won, and the log says why there is no sound.
mkdir -p "$work/noal"
for name in libopenal.so.1 libopenal.so libopenal.so.0; do echo broken >"$work/noal/$name"; done
LD_LIBRARY_PATH="$work/noal" "$bin" --headless --autoplay --levels 1 --data-dir "$work/noal-run" \
  >"$work/noal.out" 2>/dev/null
check "without OpenAL a level is still won" grep -q "^level 1 win" "$work/noal.out"
check "and the log says sound is off" grep -qF \
  "warning: Audio: OpenAL could not be loaded: $work/noal/libopenal.so.1: file too short" \
  "$work/noal-run/tarvio.log"

# Installed: the program and its assets under a prefix, run from elsewhere.
src=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$work/prefix/bin" "$work/prefix/share/tarvio"
cp "$bin" "$work/prefix/bin/tarvio"
cp -r "$src/assets" "$work/prefix/share/tarvio/assets"
(cd "$work" && "$work/prefix/bin/tarvio" --headless --frames 5 --data-dir "$work/inst" --verbose 2>"$work/inst.err")
check "an installed program finds the assets beside it" grep -qxF "Assets: $work/prefix/share/tarvio/assets" "$work/inst.err"

# The log file is rotated once it reaches 5 MB.
mkdir -p "$work/rot"
head -c 5300000 /dev/zero | tr '\0' 'x' >"$work/rot/tarvio.log"
"$bin" --headless --frames 2 --data-dir "$work/rot" 2>/dev/null
check "a full log is moved aside" test -s "$work/rot/tarvio.log.1"
check "and a fresh one started" bash -c "test \$(wc -c <'$work/rot/tarvio.log') -lt 100000 && grep -qF 'State None -> Home' '$work/rot/tarvio.log'"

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

"$bin" --headless --autoplay-passive --max-losses 1 --data-dir "$work/p3" >"$work/p3.out" 2>/dev/null
rc=$?
check "a bot that cannot fight gives up with exit 5" test "$rc" -eq 5
check "the passive bot loses level 1 (--autoplay-passive implies --autoplay)" grep -qE '^level 1 lose ' "$work/p3.out"

# The play-through check: a mixed player (loses on purpose, goes back, retries) through ten
# levels with every frame checked, the level-5 and level-10 bosses among them.
"$bin" --headless --autoplay --autoplay-style mixed --check --levels 10 --max-losses 0 \
  --data-dir "$work/mixed" --seed 9 >"$work/mixed.out" 2>"$work/mixed.err"
rc=$?
check "a checked mixed play-through of 10 levels exits 0" test "$rc" -eq 0
[ "$rc" -ne 0 ] && tail -n 3 "$work/mixed.err"
check "the mixed player goes back home now and then" grep -qE '^level [0-9]+ back ' "$work/mixed.out"
check "the mixed player wins the boss level" grep -qE '^level 5 win .* by chest$' "$work/mixed.out"
check "the mixed player loses now and then" grep -qE '^level [0-9]+ lose ' "$work/mixed.out"
"$bin" --headless --autoplay --check --levels 10 --max-losses 0 \
  --data-dir "$work/checked" --seed 9 >"$work/checked.out" 2>"$work/checked.err"
rc=$?
check "a checked play-through of 10 levels exits 0" test "$rc" -eq 0
check "and wins the boss levels" grep -qE '^level 10 win .* by chest$' "$work/checked.out"
# A broken rule exits 6 with one line naming it: here the first map's ground is moved away, so
# the monster falls as soon as the level starts.
mkdir -p "$work/broken/Maps"
for entry in "$src"/assets/*; do
  [ "$(basename "$entry")" = Maps ] || ln -s "$entry" "$work/broken/"
done
for map in "$src"/assets/Maps/*; do ln -s "$map" "$work/broken/Maps/"; done
rm "$work/broken/Maps/Map0.json"
python3 - "$src/assets/Maps/Map0.json" "$work/broken/Maps/Map0.json" <<'PY'
import json, sys
m = json.load(open(sys.argv[1]))
for child in m["children"]:
    if child["name"] == "Ground":
        child["position"] = [0, 0, 500]
json.dump(m, open(sys.argv[2], "w"))
PY
"$bin" --headless --autoplay --check --assets "$work/broken" --data-dir "$work/fall" >/dev/null 2>"$work/fall.err"
check "a monster that falls off the map fails the check with exit 6" test $? -eq 6
check "with one line naming the rule" grep -qxE 'check failed: the monster is on the (ground|map): .*' "$work/fall.err"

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

# The language: --language stores it before start, and the home screen shows it.
"$bin" --headless --frames 30 --language fr --screenshot "$work/home_fr.png" --data-dir "$work/fr" >/dev/null 2>&1
check "--language FR runs and writes its screenshot" test -s "$work/home_fr.png"
check "--language stores the code" bash -c "python3 -c \"import sqlite3,sys; r=sqlite3.connect('$work/fr/prefs.sqlite').execute(\\\"SELECT value FROM prefs WHERE key='LANGUAGE1'\\\").fetchone(); sys.exit(0 if r and r[0]=='FR' else 1)\""
check "the French home screen differs from the English one" bash -c "! cmp -s '$work/home.png' '$work/home_fr.png'"
check "a bad language code is refused" bash -c "! '$bin' --headless --frames 1 --language 'x;y' >/dev/null 2>&1"

exit $fail
