#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each one, starting from its seed corpus and the inputs kept in fuzz/regression.
# A crash, a hang past 20 s or a broken property fails the run; the input that found it is
# left in <build>/crashes/<target>-* to be fixed and kept in fuzz/regression/<target>/.
#
#   scripts/fuzz.sh --fixed [BUILD_DIR]             the test command's stage: the same inputs
#                                                   on every machine (fixed seed and number of
#                                                   runs per target), so only a change to the
#                                                   code can turn it red
#   scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET] exploring by hand: a new seed every time,
#                                                   a time bound, and the new inputs found are
#                                                   kept in <build>/work/<target> for the next run
# Defaults: build/fuzz, 25 seconds. FUZZ_TARGETS="a b" runs only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."

fixed=0
if [ "${1:-}" = --fixed ]; then
  fixed=1
  shift
fi
build=${1:-build/fuzz}
seconds=${2:-25}

# Runs per target in the fixed stage: about 20 s each on a 2-core machine. The database
# targets write a file on every input and are far slower per run than the text readers.
fixed_runs() {
  case "$1" in
    config_loader) echo 2000 ;;
    store_reader) echo 2000 ;;
    tag_table) echo 10000 ;;
    *) echo 1000000 ;;
  esac
}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON \
  -DVELMORA_FUZZ=ON -DVELMORA_GUI=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" --target velmora_fuzzers --parallel "$(nproc)"

# The database targets write and sync files on every input: memory-backed files keep that fast.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
mkdir -p "$build/crashes"
# The fuzzer also learns from compared values, and some of those are addresses on the
# stack: the fixed runs repeat exactly, from machine to machine, only with address
# randomisation off and the same arguments and environment (paths relative to the tree).
same=()
if [ "$fixed" -eq 1 ]; then
  same=(env -i PATH=/usr/bin:/bin TMPDIR="${TMPDIR:-/tmp}" UBSAN_OPTIONS=print_stacktrace=1)
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    same+=(setarch "$(uname -m)" -R)
  else
    echo "fuzz.sh: address randomisation cannot be turned off here; runs may differ between machines"
  fi
fi
failed=()
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  if [ "$fixed" -eq 1 ]; then
    # A fresh folder for what this run finds: it starts from the tree's inputs only.
    work="$build/fixed/$name"
    rm -rf "$work"
    bound=(-seed=1 -runs="$(fixed_runs "$name")" -reload=0)
    echo "== fuzz_$name, seed 1, $(fixed_runs "$name") runs"
  else
    work="$build/work/$name" # new inputs go here, the corpus in the tree stays as it is
    bound=(-max_total_time="$seconds")
    echo "== fuzz_$name for ${seconds}s"
  fi
  mkdir -p "$work"
  dirs=("$work" "$corpus")
  [ -d "fuzz/regression/$name" ] && dirs+=("fuzz/regression/$name")
  log="$build/fuzz_$name.log"
  rm -f "$build/crashes/$name-"*
  if ! "${same[@]}" "$build/fuzz/fuzz_$name" "${bound[@]}" -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$build/crashes/$name-" -print_final_stats=1 "${dirs[@]}" >"$log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$log"
    for input in "$build/crashes/$name-"*; do
      [ -e "$input" ] && echo "fuzz_$name: the input that found it is $input (whole log: $log)"
    done
  fi
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::peak_rss_mb' "$log" |
    tr '\n' ' ' || true
  echo
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in $build/crashes)"
  exit 1
fi
echo "Fuzzing found nothing in $(ls -d fuzz/corpus/*/ | wc -l) targets"
