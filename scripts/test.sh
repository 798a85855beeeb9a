#!/usr/bin/env bash
# Installs what is missing, then runs the stages named (no name: plain; "all": every stage,
# which is what CI runs):
#   plain     builds everything with warnings as errors and runs every test;
#   sanitize  builds everything again with AddressSanitizer and UndefinedBehaviorSanitizer
#             and runs every test there; any sanitizer report, from a test or from a program
#             a test starts, fails the run;
#   fuzz      builds the fuzz targets with clang and runs each for a fixed number of inputs
#             from a fixed seed (scripts/fuzz.sh --fixed): the same inputs on every machine,
#             so a run turns red only when the code changed, and the input that found a
#             fault is left in build/fuzz/crashes. Longer exploring by hand:
#             scripts/fuzz.sh [BUILD_DIR] [SECONDS].
#   scripts/test.sh                 # plain
#   scripts/test.sh all             # plain sanitize fuzz
#   scripts/test.sh sanitize fuzz   # just those
# The inputs kept in fuzz/corpus and fuzz/regression are also replayed by the plain and
# sanitize stages (test_fuzz). A new stage goes into all_stages and gets its own block.
set -euo pipefail
cd "$(dirname "$0")/.."

all_stages=(plain sanitize fuzz)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(plain)
[ "${stages[*]}" = all ] && stages=("${all_stages[@]}")
for s in "${stages[@]}"; do
  [[ " ${all_stages[*]} " == *" $s "* ]] || { echo "Unknown stage '$s' (stages: ${all_stages[*]}, or all)"; exit 2; }
done
wants() { [[ " ${stages[*]} " == *" $1 "* ]]; }

scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

if wants plain; then
  build=${VELMORA_BUILD_DIR:-build/test}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON
  cmake --build "$build" --parallel "$jobs"
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600
fi

if wants sanitize; then
  build=${VELMORA_SANITIZE_BUILD_DIR:-build/asan}
  reports="$PWD/$build/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  # Reports go to files (one per process), so that one from a program a test started, whose
  # exit nobody checks, is not lost. Leaks are suppressed only in third-party libraries.
  export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON \
    -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF
  cmake --build "$build" --parallel "$jobs"
  status=0
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 || status=$?
  if compgen -G "$reports/*" >/dev/null; then
    for f in "$reports"/*; do
      echo "=== sanitizer report $f"
      cat "$f"
    done
    echo "Sanitizers reported faults (above)."
    exit 1
  fi
  [ "$status" -eq 0 ] || exit "$status"
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
fi

if wants fuzz; then
  scripts/fuzz.sh --fixed "${VELMORA_FUZZ_BUILD_DIR:-build/fuzz}"
fi
