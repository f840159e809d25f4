#!/usr/bin/env bash
# A race's frames per second in a 1280 x 720 window under Mesa's software renderer, on the
# low, medium and high presets at three track starts, with the frame time split by part:
# first on all the given cores (LP_NUM_THREADS their count), then as a two-core laptop (the last
# two of them, LP_NUM_THREADS=2). Each preset and track is run REPEATS times and its median run
# (by fps) printed as soon as it is done; a run that gives no figures within 240 s is reported
# and skipped.
#   bench/render/race_fps.sh [BUILD_DIR] [REPEATS] [PRESETS] [TRACKS] [CORES]
# e.g. bench/render/race_fps.sh build 1 low,medium,high 0,3,6 10-14   (CORES default: all)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
repeats=${2:-1}
presets=${3:-low,medium,high}
tracks=${4:-0,3,6}
cores=${5:-0-$(($(nproc --all) - 1))}
binary=$build/bench/render/race_fps
[[ -x $binary ]] || { echo "build $binary first (cmake --build $build --target race_fps)" >&2; exit 1; }

# "0-3,8" -> "0 1 2 3 8"
expand() {
  local part out=()
  IFS=, read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then out+=($(seq "${part%-*}" "${part#*-}")); else out+=("$part"); fi
  done
  echo "${out[@]}"
}
read -ra cpus <<<"$(expand "$cores")"
(( ${#cpus[@]} >= 2 )) || { echo "give at least two cores (got '$cores')" >&2; exit 1; }
pair="${cpus[-2]},${cpus[-1]}"

if [[ -z "${DISPLAY:-}" ]]; then
  display=:$((200 + RANDOM % 100))
  taskset -c "$cores" Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=$display
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
fi
export LIBGL_ALWAYS_SOFTWARE=1

# One preset on one track, REPEATS times on cores $2 with $1 rasteriser threads; prints the
# start line and the race line of the run with the median fps at the start.
run() {
  local threads=$1 on=$2 preset=$3 track=$4 out
  out=$(mktemp)
  for _ in $(seq "$repeats"); do
    if ! LP_NUM_THREADS=$threads timeout -k 5 240 taskset -c "$on" "$binary" "$preset" "$track" 2>/dev/null |
      grep -E "^(low|medium|high) " | paste -d'\t' - - >>"$out"; then
      echo "$preset track $track: no figures within 240 s"
      rm -f "$out"
      return
    fi
  done
  awk '{ print $5 "\t" $0 }' "$out" | sort -g | cut -f2- |
    awk -v n="$repeats" 'NR == int(n / 2) + 1' | tr '\t' '\n'
  rm -f "$out"
}

for config in "${#cpus[@]} $cores" "2 $pair"; do
  read -r threads on <<<"$config"
  echo "== cores $on, LP_NUM_THREADS=$threads"
  IFS=, read -ra ps <<<"$presets"
  IFS=, read -ra ts <<<"$tracks"
  for p in "${ps[@]}"; do
    for t in "${ts[@]}"; do run "$threads" "$on" "$p" "$t"; done
  done
done
