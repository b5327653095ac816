#!/usr/bin/env bash
# Soak: one session of the headless autoplay through many levels.
#   release: build/app/tarvio; the resident set size (VmRSS) is sampled as each level is won and
#            written as "level rss_kb" to SOAK_OUT (default build/soak_rss.txt); fails when the
#            RSS at the last level is more than 2 MB above the RSS at level 20. It plays one
#            level beyond LEVELS, so that every sample is taken mid-session.
#   asan:    build-asan/app/tarvio (SANITIZE=1 ./test.sh builds it) with LeakSanitizer on; fails
#            on any leak, sanitizer report or a run that does not finish.
# Usage: tools/soak.sh [LEVELS] [release|asan|both]      (default 300 both)
# SOAK_BIN / SOAK_ASAN_BIN name other builds of the program.
set -u
cd "$(dirname "$0")/.."
levels=${1:-300}
mode=${2:-both}
out=${SOAK_OUT:-build/soak_rss.txt}
status=0

release() {
  local bin=${SOAK_BIN:-build/app/tarvio} data
  [ -x "$bin" ] || { echo "soak: $bin is not built" >&2; return 2; }
  data=$(mktemp -d)
  : >"$out"
  local fifo="$data/lines"
  mkfifo "$fifo"
  # One level more than measured: the last level's sample is then taken while the session goes
  # on, not while the program is already shutting down (posting its session, closing devices).
  "$bin" --headless --autoplay --levels "$((levels + 1))" --max-losses 20 --seed 1 \
    --data-dir "$data" >"$fifo" 2>/dev/null &
  local pid=$! line level rss
  while IFS= read -r line; do
    case $line in
      "level "*" win "*)
        level=${line#level }
        level=${level%% *}
        # Held still while sampled, so the program never runs ahead of this reader: each
        # sample belongs to the level just won, however slow the reading.
        kill -STOP "$pid" 2>/dev/null
        rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
        kill -CONT "$pid" 2>/dev/null
        [ "$level" -le "$levels" ] && echo "$level ${rss:-0}" >>"$out"
        ;;
    esac
  done <"$fifo"
  wait "$pid"
  local rc=$?
  rm -rf "$data"
  local won first last
  won=$(wc -l <"$out")
  echo "release: exit $rc, $won levels won; RSS (kB) by level: $(awk 'NR==1||$1%20==0{printf "%s:%s ", $1, $2}' "$out")"
  [ "$rc" -eq 0 ] || return 1
  first=$(awk '$1==20 {print $2}' "$out")
  last=$(tail -n 1 "$out" | awk '{print $2}')
  if [ -n "$first" ] && [ "$won" -ge 20 ]; then
    echo "release: RSS at level 20 $first kB, at level $(tail -n 1 "$out" | cut -d' ' -f1) $last kB (growth $((last - first)) kB, limit 2048)"
    [ $((last - first)) -le 2048 ] || return 1
  fi
}

asan() {
  local bin=${SOAK_ASAN_BIN:-build-asan/app/tarvio} data
  [ -x "$bin" ] || { echo "soak: $bin is not built (SANITIZE=1 ./test.sh)" >&2; return 2; }
  data=$(mktemp -d)
  local start=$SECONDS
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$bin" --headless --autoplay --levels "$levels" --max-losses 20 --seed 1 --data-dir "$data" \
    >"$data/out" 2>"$data/err"
  local rc=$?
  echo "asan: exit $rc after $((SECONDS - start)) s, $(grep -c ' win ' "$data/out") levels won"
  if [ "$rc" -ne 0 ] || grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error' "$data/err"; then
    grep -m 5 -E 'ERROR: |runtime error|SUMMARY|gave up' "$data/err" | sed 's/^/    /'
    rm -rf "$data"
    return 1
  fi
  rm -rf "$data"
}

case $mode in
  release) release || status=1 ;;
  asan) asan || status=1 ;;
  both) release || status=1; asan || status=1 ;;
  *) echo "usage: tools/soak.sh [LEVELS] [release|asan|both]" >&2; exit 2 ;;
esac
exit "$status"
