#!/usr/bin/env bash
# Fuzzes the readers of hostile input with libFuzzer: the script reader, the settings reader, the
# font check, the promotion reply, the version numbers and the picture decoder. Not part of scripts/test.sh or CI: run it by hand.
#   scripts/fuzz.sh [SECONDS] [CASE...]    CASE: script_reader, settings_reader, font_check,
#                                          promotion_reply, version_number, picture_decode
# Builds with Debian's clang (address and undefined-behaviour sanitizers) in build-fuzz/, runs the
# cases side by side, each on one core for SECONDS (600 by default), and prints per case the
# executions, the corpus and the time. Corpora grow in build-fuzz/corpus/CASE from fuzz/seeds/CASE;
# crashes land in build-fuzz/crashes/CASE. Keep what a crash teaches in fuzz/regressions/CASE once
# it is mended: tests/fuzz replays it in every test run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
cases=("$@")
[ ${#cases[@]} -eq 0 ] && cases=(script_reader settings_reader font_check promotion_reply version_number picture_decode)

bash scripts/install-deps.sh clang libclang-rt-14-dev

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DVELKARO_FUZZ=ON -DVELKARO_SANITIZE=ON -DVELKARO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for c in "${cases[@]}"; do targets+=("fuzz_$c"); done
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-4}" --target "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
pids=()
for c in "${cases[@]}"; do
  corpus=$build/corpus/$c
  crashes=$build/crashes/$c
  mkdir -p "$corpus" "$crashes"
  cp -n fuzz/seeds/"$c"/* "$corpus"/ 2>/dev/null || true
  [ -d fuzz/regressions/"$c" ] && cp -n fuzz/regressions/"$c"/* "$corpus"/ 2>/dev/null || true
  # Real files the readers meet: the shipped settings and the shipped font.
  [ "$c" = settings_reader ] && cp -n config/velkaro.toml "$corpus"/
  [ "$c" = font_check ] && cp -n /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$corpus"/
  max_len=65536
  [ "$c" = font_check ] && max_len=1048576
  [ "$c" = picture_decode ] && max_len=262144
  "$build/fuzz/fuzz_$c" "$corpus" -artifact_prefix="$crashes/" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=4096 -max_len=$max_len -print_final_stats=1 >"$build/fuzz-$c.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!cases[@]}"; do wait "${pids[$i]}" || status=1; done

for c in "${cases[@]}"; do
  log=$build/fuzz-$c.log
  runs=$(grep -oP '(?<=stat::number_of_executed_units: )\d+' "$log" || echo "?")
  took=$(grep -oP '(?<=Done )\d+ runs in \d+ second' "$log" | grep -oP '\d+(?= second)' || echo "?")
  corpus_files=$(find "$build/corpus/$c" -type f | wc -l)
  corpus_bytes=$(du -sb "$build/corpus/$c" | cut -f1)
  found=$(find "$build/crashes/$c" -type f | wc -l)
  echo "$c: $runs executions in $took s, corpus $corpus_files files ($corpus_bytes bytes), $found crashes (log: $log)"
done
exit $status
