#!/usr/bin/env bash
# The layers only look down: platform <- kit <- game <- app, and third-party headers stay in
# platform/. Checks every #include of our own sources.
# Usage: layering_test.sh path/to/repository
set -u
root=$1
fail=0
refuse() {  # refuse "what" folder regex
  local what=$1 folder=$2 pattern=$3 hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$root/$folder" 2>/dev/null)
  if [ -n "$hits" ]; then echo "FAIL $what"; echo "$hits"; fail=1; else echo "ok   $what"; fi
}
third_party='SDL|btBullet|Bullet|LinearMath/|BulletCollision/|BulletDynamics/|AL/|sqlite3|curl/|httplib|stb_|stb/|GLES|EGL/|CLI/'
refuse "platform includes nothing of the layers above" platform 'kit/|game/|app/'
refuse "kit does not include the game" kit 'game/|app/'
refuse "game does not include the app" game 'app/'
refuse "kit has no third-party headers" kit "$third_party"
refuse "game has no third-party headers" game "$third_party"
exit $fail
