#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it at its start-up screen. Arguments go to
# the game (e.g. --scene testyard, --headless --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target velkaro
exec build/velkaro "$@"
