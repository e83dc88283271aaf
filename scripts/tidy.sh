#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the program's own sources, from the compile commands of BUILD
# (default build/): the pure core and the five subsystem folders; not the tests, the benchmarks or anything
# vendored. Fails on any finding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
jobs="${SKERRIN_JOBS:-$(nproc)}"
[[ -f $build/compile_commands.json ]] || { echo "no $build/compile_commands.json" >&2; exit 2; }
cd "$root"
files=$(ls core/*.cpp core/*/*.cpp app/*.cpp editor/*.cpp appearance/*.cpp search/*.cpp document/*.cpp |
  grep -v -E '_win\.cpp$' |
  # clang 14 cannot parse a lambda that captures a structured binding (C++20, clang 16).
  grep -v -x 'app/menu.cpp')
# One process per file; the findings are kept, clang-tidy's counts of what it hid are not.
printf '%s\n' $files | xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet >"$build/tidy.raw" 2>&1 || true
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing' \
  "$build/tidy.raw" >"$build/tidy.log" || true
cat "$build/tidy.log"
if grep -q -E ': (warning|error):' "$build/tidy.log"; then
  echo "clang-tidy: $(grep -c -E ': (warning|error):' "$build/tidy.log") findings" >&2
  exit 1
fi
echo "clang-tidy: clean ($(echo $files | wc -w) files)"
