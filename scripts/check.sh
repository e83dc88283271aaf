#!/usr/bin/env bash
# The checks beyond the test command: the whole suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ (or $SKERRIN_ASAN_BUILD_DIR) and run with leak
# detection, then clang-tidy over the program's own code (.clang-tidy). Warnings are errors in
# both builds here. Prints the time each step took.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKERRIN_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${SKERRIN_JOBS:-$(nproc)}"
"$root/scripts/install-deps.sh"
start=$EPOCHREALTIME
elapsed() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }'; }

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKERRIN_WERROR=ON \
    -DSKERRIN_BENCH=OFF -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "$jobs"
built=$EPOCHREALTIME
echo "sanitizer build: $(elapsed "$start") s"

# The save-fault tests preload a small shim ahead of the sanitizer's runtime; ASan refuses to
# start in that order unless told the order is meant.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:verify_asan_link_order=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The real program runs a few times slower here than in the test command.
export SKERRIN_E2E_CASE_SECONDS=15


(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 900)
echo "sanitizer run: $(elapsed "$built") s"

tidy_start=$EPOCHREALTIME
bash "$root/scripts/tidy.sh" "$build"
echo "clang-tidy: $(elapsed "$tidy_start") s"
echo "check total: $(elapsed "$start") s"
