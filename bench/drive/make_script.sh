#!/usr/bin/env bash
# Writes the test-yard drive script on stdout: full throttle, then 0.5 s straight and 3 s of right
# turn, repeated until SECONDS of game time have passed (600 by default), with the car's pose
# printed after each turn. Load the test yard first: velkaro --headless --scene testyard --script -
#   bench/drive/make_script.sh [SECONDS]
set -euo pipefail
seconds=${1:-600}
laps=$(( (seconds * 10 + 34) / 35 ))  # 3.5 s a lap, rounded up
printf '[{"key_down": "W"}'
for ((i = 0; i < laps; ++i)); do
  printf ',\n {"run": 0.5}, {"key_down": "D"}, {"run": 3}, {"key_up": "D"}, {"print": {"poses": ["Player"]}}'
done
printf '\n]\n'
