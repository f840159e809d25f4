#!/usr/bin/env bash
# The test-yard drive, headless on one pinned core: 600 s of game time (full throttle, 0.5 s
# straight and 3 s of right turn, repeated) at the default frame time. For each program given it
# prints the real-time factor, the instructions of the load and per game second (callgrind), and
# what the car's poses show (farthest from the start, lowest and highest point, least upright);
# with two programs, the second's figures as ratios of the first's, measured in the same run; and
# what a frame of the drive costs, by part (bench/drive/frame_costs.sh).
#
#   bench/drive/measure.sh [--core N] [--seconds S] [--no-callgrind] VELKARO [BASELINE_VELKARO]
#   e.g. bench/drive/measure.sh /tmp/before/build/velkaro build/velkaro
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
core=2 seconds=600 callgrind=1
while [[ $# -gt 0 && $1 == --* ]]; do
  case $1 in
    --core) core=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --no-callgrind) callgrind=0; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $# -ge 1 ]] || { sed -n 2,9p "$0"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/make_script.sh" "$seconds" >"$work/drive.json"
echo '[]' >"$work/load.json"

# run PROGRAM SCRIPT OUT: the game headless in the test yard, pinned, with a data folder of its own.
run() { taskset -c "$core" "$1" --headless --data-dir "$work/data" --scene testyard --script "$2" >"$3" 2>/dev/null; }
instructions() {  # PROGRAM SCRIPT
  taskset -c "$core" valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$1" --headless \
    --data-dir "$work/data" --scene testyard --script "$2" >/dev/null 2>&1
  grep '^totals:' "$work/cg.out" | awk '{print $2}'
}

declare -A factor load perSecond
for program in "$@"; do
  start=$(date +%s.%N)
  run "$program" "$work/drive.json" "$work/poses.jsonl"
  wall=$(echo "$(date +%s.%N) - $start" | bc)
  factor[$program]=$(echo "$seconds / $wall" | bc -l)
  echo "== $program"
  printf 'real time: %.2f s for %d s of game time: %.0f times real time\n' "$wall" "$seconds" "${factor[$program]}"
  jq -rs '[.[] | .poses.Player] |
    "poses: \(length); farthest from the start \([.[] | .position | (.[0]*.[0] + .[2]*.[2]) | sqrt] | max | floor) m; " +
    "height \([.[] | .position[1]] | min * 100 | round / 100) to \([.[] | .position[1]] | max * 100 | round / 100) m; " +
    "least upright: up.y \([.[] | .up[1]] | min * 1000 | round / 1000)"' "$work/poses.jsonl"
  if ((callgrind)); then
    load[$program]=$(instructions "$program" "$work/load.json")
    total=$(instructions "$program" "$work/drive.json")
    perSecond[$program]=$(( (total - load[$program]) / seconds ))
    printf 'load: %d instructions; per game second: %d instructions\n' "${load[$program]}" "${perSecond[$program]}"
    "$here/frame_costs.sh" "$work/cg.out"
  fi
done

if [[ $# -eq 2 ]]; then
  base=$1 now=$2
  echo "== $now against $base"
  printf 'real-time factor: %.2fx\n' "$(echo "${factor[$now]} / ${factor[$base]}" | bc -l)"
  if ((callgrind)); then
    printf 'load: %.3f of the baseline\n' "$(echo "${load[$now]} / ${load[$base]}" | bc -l)"
    printf 'per game second: %.3f of the baseline\n' "$(echo "${perSecond[$now]} / ${perSecond[$base]}" | bc -l)"
  fi
fi
