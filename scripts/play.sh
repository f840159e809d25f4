#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game
# (e.g. --scene showcase, --headless --script FILE). While the menus are being built, the game
# opens on the test yard, where the car can be driven.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target velkaro
exec build/velkaro --scene testyard "$@"
