#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, starting from its seed corpus and the inputs
# kept in fuzz/regression. A crash or a broken property fails the run; the input that
# found it is left in <build>/crashes/ to be fixed and kept in fuzz/regression/<target>/.
#
#   scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET]     (defaults: build/fuzz, 25)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/fuzz}
seconds=${2:-25}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON \
  -DVELMORA_FUZZ=ON -DVELMORA_GUI=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" --target velmora_fuzzers --parallel "$(nproc)"

# The database targets write and sync files on every input: memory-backed files keep that fast.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
mkdir -p "$build/crashes"
failed=()
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  work="$build/work/$name" # new inputs go here, the corpus in the tree stays as it is
  mkdir -p "$work"
  dirs=("$work" "$corpus")
  [ -d "fuzz/regression/$name" ] && dirs+=("fuzz/regression/$name")
  echo "== fuzz_$name for ${seconds}s"
  if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$build/crashes/$name-" -print_final_stats=1 "${dirs[@]}" \
      >"$build/fuzz_$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$build/fuzz_$name.log"
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/fuzz_$name.log" | tr '\n' ' ' || true
  echo
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in $build/crashes)"
  exit 1
fi
echo "Fuzzing found nothing in $(ls -d fuzz/corpus/*/ | wc -l) targets"
