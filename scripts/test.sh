#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh              the normal build, in build/
#   scripts/test.sh --sanitize   the AddressSanitizer + UndefinedBehaviorSanitizer build, in build-asan/
# Extra arguments go to ctest (e.g. -R prefs, -L gl).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build
options=(-DVELKARO_WERROR=ON)
if [[ "${1:-}" == "--sanitize" ]]; then
  shift
  build=build-asan
  options+=(-DVELKARO_SANITIZE=ON -DVELKARO_BENCH=OFF)
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"  # the GL driver keeps its allocations
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
fi

jobs=${VELKARO_JOBS:-$(nproc)}  # a shared machine sets fewer
cmake -S . -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$jobs"

# Render tests draw through Mesa's software OpenGL on a virtual display when there is none.
if [[ -z "${DISPLAY:-}" ]] && command -v Xvfb >/dev/null; then
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=$display
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
fi

ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"
