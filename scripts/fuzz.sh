#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer) and runs each for
# SECONDS (30 by default) from its committed seeds in fuzz/corpus/<target>/. New inputs go to a
# scratch folder, so the committed seeds stay as they are. Prints the executions per target;
# fails on the first target that crashes, with the input that did it kept in build-fuzz/crashes/.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
cmake --preset fuzz >/dev/null
# Only the fuzz programs: the rest of the tree is built and tested by the other stages.
targets=()
for source in fuzz/*.cpp; do targets+=("fuzz_$(basename "$source" .cpp)"); done
cmake --build --preset fuzz --target "${targets[@]}"
crashes=build-fuzz/crashes
mkdir -p "$crashes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for source in fuzz/*.cpp; do
  target=$(basename "$source" .cpp)
  program=build-fuzz/bin/fuzz_$target
  seeds=fuzz/corpus/$target
  [ -d "$seeds" ] || { echo "fuzz: $target has no seeds in $seeds (fuzz/make_corpus.sh)" >&2; exit 1; }
  mkdir -p "$work/$target"
  if ! "$program" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$crashes/${target}-" \
      "$work/$target" "$seeds" >"$work/$target.log" 2>&1; then
    tail -n 40 "$work/$target.log" >&2
    echo "fuzz: $target failed; its input is in $crashes/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
  printf 'fuzz: %-20s %10s executions in %s s\n' "$target" "$runs" "$seconds"
done
