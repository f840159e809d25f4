#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing Velkaro need, and any further
# ones named as arguments (scripts/fuzz.sh adds its compiler that way).
# Idempotent: packages already present are skipped. Run as root (or with sudo).
set -euo pipefail

packages=(
  build-essential cmake ccache pkg-config git
  libsdl2-dev libepoxy-dev libgl1-mesa-dri
  libbullet-dev librecast-dev
  libopenal-dev libasound2-dev libsqlite3-dev libcurl4-openssl-dev
  nlohmann-json3-dev libtomlplusplus-dev libspdlog-dev libfmt-dev
  libimgui-dev libstb-dev libjpeg62-turbo-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  valgrind jq bc
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A stale package list cannot find new packages; refresh once if an install fails.
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}" ||
  { "${sudo_cmd[@]}" apt-get update && "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; }
