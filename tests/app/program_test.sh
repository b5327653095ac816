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

exit $fail
