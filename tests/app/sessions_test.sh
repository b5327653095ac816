#!/usr/bin/env bash
# End to end: the program posts its session to the API given with --api-url at exit; with the
# server down the session waits in the outbox and the next run delivers it, once, unchanged.
# Usage: sessions_test.sh path/to/tarvio
set -u
bin=$1
fail=0
check() {  # check "what" command...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; fail=1; fi
}
work=$(mktemp -d)
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
api="http://127.0.0.1:$port/v"
outbox_count() {
  python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM posts").fetchone()[0])' "$work/d/outbox.sqlite"
}

"$bin" --headless --frames 30 --data-dir "$work/d" --api-url "$api" 2>"$work/1.err"
check "a run with the server down exits 0" test $? -eq 0
check "its session waits in the outbox" test "$(outbox_count)" = 1

python3 - "$port" "$work/bodies" <<'PY' &
import http.server, sys
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with open(sys.argv[2], "ab") as f:
            f.write(self.path.encode() + b" " + body + b"\n")
        self.send_response(200)
        self.end_headers()
    def log_message(self, *args):
        pass
http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
PY
server_pid=$!
for _ in $(seq 50); do python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break; sleep 0.1; done

"$bin" --headless --frames 30 --data-dir "$work/d" --api-url "$api" 2>"$work/2.err"
check "a run with the server up exits 0" test $? -eq 0
check "the outbox is empty after it" test "$(outbox_count)" = 0
check "the server got two sessions at the session endpoint" \
  test "$(grep -c '^/v6/analytics/session {' "$work/bodies")" = 2
keys=$(python3 -c '
import json, sys
for line in open(sys.argv[1]):
    print(json.loads(line.split(" ", 1)[1])["session"]["key"])' "$work/bodies" | sort -u | wc -l)
check "two different sessions, each once" test "$keys" = 2
"$bin" --headless --frames 5 --data-dir "$work/d" --api-url "ftp://x/v" 2>/dev/null
check "an --api-url that is not http(s) is refused" test $? -ne 0
exit $fail
