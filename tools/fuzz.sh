#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (ASan + UBSan) in build-fuzz/ and runs
# them, each seeded from assets/ and from its committed regression cases.
#
# Usage: tools/fuzz.sh [TARGET|all] [SECONDS]     (default: all targets, 20 s each)
#   TARGET is a name from tests/fuzz/CMakeLists.txt, with or without "_fuzz" (font, wav, ...).
# Environment: FUZZ_JOBS targets at once (default 1), JOBS build jobs (default 4),
#              FUZZ_OPTIONS extra libFuzzer options.
# Exits 1 when any target finds a crash, a leak, undefined behaviour or a timeout. The input
# that did it is kept as build-fuzz/findings/<target>/crash-...; once the fault is mended, copy
# it into tests/fuzz/corpus/<target>/ so every later run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}
seconds=${2:-20}
jobs=${JOBS:-4}
fuzz_jobs=${FUZZ_JOBS:-1}
build=build-fuzz

tools/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVIO_FUZZ=ON -DTARVIO_TESTS=OFF -DTARVIO_BENCH=OFF >/dev/null

all=$(sed -n 's/^  \([a-z0-9_]*_fuzz\):.*/\1/p' tests/fuzz/CMakeLists.txt)
if [ "$which" = all ]; then
  targets=$all
else
  targets=${which%_fuzz}_fuzz
  echo "$all" | grep -qx "$targets" || { echo "fuzz.sh: no target $which (have: $(echo $all))" >&2; exit 2; }
fi
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets

# Seeds from the game's own content, made fresh each run (never committed).
seed() {  # seed TARGET DIR
  local t=$1 dir=$2
  mkdir -p "$dir"
  case $t in
    template_fuzz|json_fuzz)  # named by their path: folders hold files of the same name (I18n/EN.json)
      find assets -name '*.json' ! -path 'assets/Animators/*' -size -64k |
        while read -r f; do cp "$f" "$dir/$(printf '%s' "${f#assets/}" | tr / _)"; done ;;
    animator_fuzz) cp -t "$dir" assets/Animators/*.json ;;
    wav_fuzz) find assets -name '*.wav' -size -48k | head -n 8 | xargs -r cp -t "$dir" ;;
    font_fuzz) find assets -name '*.ttf' -exec cp -t "$dir" {} + ;;
    text_fuzz)  # every label of the scenes, with two leading bytes for the box
      python3 - "$dir" <<'PY'
import json, pathlib, sys
out = pathlib.Path(sys.argv[1]); n = 0
def walk(v):
    global n
    if isinstance(v, dict):
        for k, x in v.items():
            if k == "text" and isinstance(x, str) and x:
                (out / f"label{n}").write_bytes(b"\x80\x30" + x.encode()); n += 1
            else:
                walk(x)
    elif isinstance(v, list):
        for x in v: walk(x)
for f in pathlib.Path("assets").rglob("*.json"):
    try: walk(json.loads(f.read_text()))
    except Exception: pass
PY
      ;;
    i18n_fuzz)  # each language's game file, a NUL, then the kit's base file
      for f in assets/I18n/*.json; do
        { cat "$f"; printf '\0'; cat "assets/I18nBase/$(basename "$f")" 2>/dev/null || true; } \
          > "$dir/$(basename "$f" .json)"
      done ;;
    outbox_fuzz)  # outboxes as the game leaves them: posts waiting, in both journal modes
      python3 - "$dir" <<'PY'
import json, pathlib, sqlite3, sys
out = pathlib.Path(sys.argv[1])
body = json.dumps({"app": {"session": {"games": [{"level": 3, "win": True}]}}}).encode()
for name, mode, posts in (("wal", "WAL", 3), ("delete", "DELETE", 1), ("empty", "WAL", 0)):
    f = out / f"{name}.sqlite"
    db = sqlite3.connect(f)
    db.execute(f"PRAGMA journal_mode={mode}")
    db.execute("CREATE TABLE posts (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL, body BLOB NOT NULL)")
    for i in range(posts):
        db.execute("INSERT INTO posts (url, body) VALUES (?, ?)",
                   (f"http://127.0.0.1:8787/v6/analytics/session", body * (i + 1)))
    db.commit()
    db.close()
other = sqlite3.connect(out / "other_table.sqlite")
other.execute("CREATE TABLE posts (id INTEGER PRIMARY KEY, note TEXT)")
other.commit(); other.close()
PY
      ;;
    sprite_cache_fuzz)  # small caches written by the cache itself
      TARVIO_FUZZ_SEED_DIR="$dir" "$build/tests/fuzz/$t" ;;
    probe_fuzz) for f in /proc/cpuinfo /proc/meminfo /etc/os-release; do
                  [ -r "$f" ] && head -c 16384 "$f" > "$dir/$(basename "$f")" || true; done ;;
    *) ;;
  esac
}

run() {  # run TARGET: prints one summary line, returns non-zero on a finding
  local t=$1 work="$build/corpus/$t" regress="tests/fuzz/corpus/$t" found="$build/findings/$t"
  rm -rf "$build/seeds/$t"
  seed "$t" "$build/seeds/$t"
  mkdir -p "$work" "$found" "$regress"
  local log="$build/findings/$t.log" rc=0
  # shellcheck disable=SC2086
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 \
    -rss_limit_mb=2560 -artifact_prefix="$found/" ${FUZZ_OPTIONS:-} \
    "$work" "$regress" "$build/seeds/$t" >"$log" 2>&1 || rc=$?
  local execs
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$rc" -eq 0 ]; then
    echo "$t: ${execs:-?} executions in $seconds s, no finding"
  else
    echo "$t: FINDING (exit $rc) after ${execs:-?} executions; input in $found/, log $log"
    grep -m 3 -E 'ERROR: |runtime error|SUMMARY' "$log" | sed 's/^/    /' || true
  fi
  return "$rc"
}

failed=0
pids=()
for t in $targets; do
  if [ "$fuzz_jobs" -le 1 ]; then
    run "$t" || failed=1
  else
    run "$t" &
    pids+=($!)
    if [ "${#pids[@]}" -ge "$fuzz_jobs" ]; then
      wait "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit "$failed"
