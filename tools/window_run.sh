#!/usr/bin/env bash
# Plays the program in a real window, as a person would, on a virtual X display of 1920 x 1080:
# the window system's own tool (xdotool) clicks Play, drags the joystick and presses X; a
# capture of the screen must show the level with its health bar inside the visible window;
# then the window is closed like a person closes it and the program must exit 0, saved. With a
# SIZE wider than the portrait layout (e.g. 1600x900) the game shows in a centred column between
# black bars, the clicks aim into that column, and the capture must show the bars.
# Usage: tools/window_run.sh path/to/tarvio [SIZE]   (needs Xvfb, xdotool and xwd:
# tools/install-deps.sh)
set -euo pipefail
bin=$(realpath "$1")
size_args=()
[ -n "${2:-}" ] && size_args=(--window-size "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb=""
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL $*"; [ -f "$work/data/tarvio.log" ] && tail -n 5 "$work/data/tarvio.log"; exit 1; }

# A free display number, told by the server itself.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# A returning player: the starter is picked already, so Home shows Play.
"$bin" --headless --autoplay --levels 1 --data-dir "$work/data" >/dev/null 2>&1 ||
  fail "the headless first level before the window run"
"$bin" --data-dir "$work/data" "${size_args[@]}" >"$work/out" 2>&1 &
game=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name '^Tarvio$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.2
done
[ -n "$wid" ] || fail "no window appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
echo "ok   window ${WIDTH}x${HEIGHT} at $X,$Y"
at() {  # at FX FY: the screen point at fractions FX, FY of the game's column in the window
  python3 -c "
gw = min($WIDTH, int($HEIGHT * 1248 / 2688 + 0.5))  # a wider window shows the game this wide
print(round($X + ($WIDTH - gw) // 2 + gw * $1), round($Y + $HEIGHT * $2))"
}
sleep 3  # the home screen settles

# Play sits at the middle of the lower quarter; the joystick at the lower left.
xdotool mousemove $(at 0.5 0.77) click 1
sleep 2
# With an ad ready the bonus popup asks first; "NO THANKS" sits at the same height as Play.
xdotool mousemove $(at 0.5 0.762) click 1
sleep 2
read -r jx jy <<<"$(at 0.24 0.84)"
xdotool mousemove "$jx" "$jy" mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove "$jx" $((jy - step * 20)); sleep 0.2; done
sleep 1
xdotool key x
sleep 1
xdotool mouseup 1
xwd -id "$wid" -silent -out "$work/screen.xwd"
[ -n "${WINDOW_RUN_KEEP:-}" ] && cp "$work/screen.xwd" "$WINDOW_RUN_KEEP"
python3 "$here/imagecheck.py" window "$work/screen.xwd" "$X" "$Y" 1920 1080 || fail "capture"

# Close the window as a window manager does when a person clicks its close box.
python3 - "$wid" <<'PY' || fail "could not ask the window to close"
import ctypes, ctypes.util, sys
x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
dpy = x.XOpenDisplay(None)
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
ev = Event()
ev.xclient.type = 33  # ClientMessage
ev.xclient.window = int(sys.argv[1])
ev.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
ev.xclient.format = 32
ev.xclient.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
if not x.XSendEvent(dpy, int(sys.argv[1]), 0, 0, ctypes.byref(ev)):
    sys.exit(1)
x.XFlush(dpy)
x.XCloseDisplay(dpy)
PY
rc=0
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.2; done
wait "$game" || rc=$?
game=""
[ "$rc" -eq 0 ] || fail "the program exited $rc after its window was closed"
grep -qF "[Game] State Home -> Playing" "$work/data/tarvio.log" || fail "Play was not clicked"
python3 - "$work/data/prefs.sqlite" <<'PY' || fail "nothing was saved"
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute(
    "SELECT value FROM prefs WHERE key = 'KP_PLAYER_LAUNCH_COUNT1'").fetchone()
sys.exit(0 if row and row[0] == 2 else 1)  # the headless level, then the window
PY
echo "ok   the window closed, the program exited 0 and saved"
