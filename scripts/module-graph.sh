#!/usr/bin/env bash
# The include graph of the engine's modules: for each folder engine/X (its subfolders with it), the
# other engine modules its headers and sources include. Checks that the graph has no cycle and
# that each module's CMake library (velkaro_X) links every module it includes, directly or through
# another library. Exit status 1 on a cycle or a missing link. Needs only bash, grep, sed and tsort.
#   scripts/module-graph.sh
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A includes links
modules=()
for dir in engine/*/; do
  m=$(basename "$dir")
  modules+=("$m")
  includes[$m]=$(grep -rhoE '^#include "engine/[a-z_]+/' --include='*.h' --include='*.cpp' "$dir" |
    sed -E 's|.*"engine/([a-z_]+)/|\1|' | grep -vx "$m" | sort -u | tr '\n' ' ' || true)
  # The velkaro_ libraries named after DEPS in the folder's velkaro_module call.
  links[$m]=$(sed -n '/DEPS/,/)/p' "$dir/CMakeLists.txt" 2>/dev/null | grep -oE 'velkaro_[a-z_]+' |
    sed 's/^velkaro_//' | sort -u | tr '\n' ' ' || true)
done

echo "engine module -> the engine modules it includes"
edges=""
for m in "${modules[@]}"; do
  printf '  %-9s -> %s\n' "$m" "${includes[$m]:-(none)}"
  edges+="$m $m"$'\n'
  for d in ${includes[$m]}; do edges+="$m $d"$'\n'; done
done

status=0
if ! loop=$(tsort <<<"$edges" 2>&1 >/dev/null); then
  echo "cycle: $(grep -v 'input contains a loop' <<<"$loop" | sed 's/^tsort: //' | tr '\n' ' ')"
  status=1
else
  echo "no cycle"
fi

# Everything a module's library reaches through its DEPS, itself included.
reach() {
  local seen=" $1 " todo=("$1") m d
  while ((${#todo[@]})); do
    m=${todo[0]}
    todo=("${todo[@]:1}")
    for d in ${links[$m]:-}; do
      [[ $seen == *" $d "* ]] && continue
      seen+="$d "
      todo+=("$d")
    done
  done
  echo "$seen"
}
missing=0
for m in "${modules[@]}"; do
  linked=$(reach "$m")
  for d in ${includes[$m]}; do
    if [[ $linked != *" $d "* ]]; then
      echo "engine/$m includes engine/$d, but velkaro_$m does not link velkaro_$d"
      missing=1
    fi
  done
done
if ((missing)); then status=1; else echo "every include is linked in CMake"; fi
exit $status
