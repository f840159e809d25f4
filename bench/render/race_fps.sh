#!/usr/bin/env bash
# A race's frames per second in a 1280 x 720 window under Mesa's software renderer, on the
# low, medium and high presets at three track starts, with the frame time split by part:
# on all cores, then as a two-core laptop (LP_NUM_THREADS=2, pinned to two cores). Each run is
# repeated and the median run (by fps) printed per line.
#   bench/render/race_fps.sh [BUILD_DIR] [REPEATS] [PRESETS] [TRACKS]
# e.g. bench/render/race_fps.sh build 3 low,medium,high 0,3,6
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
repeats=${2:-3}
presets=${3:-low,medium,high}
tracks=${4:-0,3,6}
binary=$build/bench/render/race_fps
[[ -x $binary ]] || { echo "build $binary first (cmake --build $build --target race_fps)" >&2; exit 1; }

if [[ -z "${DISPLAY:-}" ]]; then
  display=:$((200 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=$display
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
fi
export LIBGL_ALWAYS_SOFTWARE=1

# Runs the bench REPEATS times and keeps, per line, the run with the median fps.
median_runs() {
  local out
  out=$(mktemp -d)
  for r in $(seq "$repeats"); do "$@" "$presets" "$tracks" 2>/dev/null | grep -E "^(low|medium|high) " >"$out/$r"; done
  paste -d'\n' "$out"/* | awk -v n="$repeats" '
    { line[NR % n] = $0; fps[NR % n] = $5 }
    NR % n == 0 {
      for (i = 0; i < n; i++) order[i] = i
      for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (fps[order[j]] < fps[order[i]]) { t = order[i]; order[i] = order[j]; order[j] = t }
      print line[order[int(n / 2)]]
    }'
  rm -r "$out"
}

echo "== all cores ($(nproc)), llvmpipe threads: default"
median_runs "$binary"
echo "== two cores: taskset -c 0,1, LP_NUM_THREADS=2"
LP_NUM_THREADS=2 median_runs taskset -c 0,1 "$binary"
