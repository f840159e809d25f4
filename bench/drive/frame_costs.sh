#!/usr/bin/env bash
# What one frame costs, by part: the instructions of each call the frame makes (services' hooks,
# the behaviour steps) and of each behaviour class's steps, per frame, from a callgrind output file
# of a run (bench/drive/measure.sh --keep writes them).
#   bench/drive/frame_costs.sh CALLGRIND_OUT
set -euo pipefail
out=$1
tree=$(callgrind_annotate --tree=calling --inclusive=yes "$out" 2>/dev/null)
frames=$(grep -m1 -oE '\(([0-9,]+)x\) \[.*\]$' <<<"$(grep -E '>   .*Engine::frameMicros\(long\)' <<<"$tree")" | tr -d '(),x' | awk '{print $1}')
# children NAME: the callee lines under the caller block of NAME, as "instructions name".
children() {
  awk -v name="$1" '
    $0 ~ /\*  / && index($0, name) { inside = 1; next }
    inside && /^$/ { exit }
    inside && />   / { n = $1; gsub(",", "", n); sub(/.*>   /, ""); sub(/ \([0-9,]+x\).*/, ""); sub(/^[^:]*:/, ""); print n, $0 }
  ' <<<"$tree"
}
report() {
  children "$1" | awk -v frames="$frames" -v what="$2" '
    { total += $1; lines[NR] = $0 }
    END {
      printf "%s, per frame (%d frames):\n", what, frames
      for (i = 1; i <= NR; i++) { split(lines[i], f, " "); n = f[1]; sub(/^[0-9]+ /, "", lines[i]); if (n / frames >= 50) printf "  %9.0f  %s\n", n / frames, lines[i] }
    }'
}
report "Engine::frameMicros(long) [" "the frame's calls"
report "Engine::runStep(void (engine::Behaviour::*)()) [" "the behaviour steps, by class"
