#!/usr/bin/env bash
# Builds the fuzz preset whole (clang, libFuzzer, AddressSanitizer: the game, the tools and
# libkolvatra.so too, so that a sanitizer build of everything keeps linking) and runs each fuzz
# target for SECONDS (30 by default), several side by side (PARALLEL at once, half the cores by
# default), from its committed seeds in fuzz/corpus/<target>/. New inputs go to a scratch folder,
# so the committed seeds stay as they are. Prints the executions and coverage per target; fails
# on the first target that crashes, with the input that did it kept in build-fuzz/crashes/.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
crashes=build-fuzz/crashes
mkdir -p "$crashes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One target's run: its log and its executions, or the tail of its log when it fails.
run_target() {
  local target=$1 program=build-fuzz/bin/fuzz_$1 seeds=fuzz/corpus/$1
  [ -d "$seeds" ] || { echo "fuzz: $target has no seeds in $seeds (fuzz/make_corpus.sh)" >&2; return 1; }
  mkdir -p "$work/$target"
  if ! "$program" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$crashes/${target}-" \
      "$work/$target" "$seeds" >"$work/$target.log" 2>&1; then
    tail -n 40 "$work/$target.log" >&2
    echo "fuzz: $target failed; its input is in $crashes/" >&2
    return 1
  fi
}
# The targets run side by side, half as many at once as the machine has cores, each for the
# whole time it is given.
parallel=${PARALLEL:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
pids=() names=()
failed=0
for source in fuzz/*.cpp; do
  while (( $(jobs -rp | wc -l) >= parallel )); do wait -n || failed=1; done
  target=$(basename "$source" .cpp)
  run_target "$target" &
  pids+=($!) names+=("$target")
done
for i in "${!pids[@]}"; do wait "${pids[$i]}" || failed=1; done
((failed == 0)) || exit 1
for target in "${names[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/$target.log" | tail -n 1)
  printf 'fuzz: %-20s %10s executions in %s s, %s\n' "$target" "$runs" "$seconds" "$coverage"
done
