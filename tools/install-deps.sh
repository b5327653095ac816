#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: when everything is present it touches nothing (and needs no network).
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsqlite3-dev nlohmann-json3-dev libcli11-dev
  libbullet-dev libcurl4-openssl-dev libcpp-httplib-dev libopenal-dev
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libstb-dev
  libsdl2-2.0-0 libcurl4 libopenal1  # opened by name at run time, when a window, a request or a sound needs them
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps sox python3
  time valgrind heaptrack  # bench/window.sh's peak RSS, bench/start.sh CALLGRIND=1, HEAPTRACK=1
  linux-perf  # bench/start.sh's CPU time (perf stat)
  clang libclang-rt-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
