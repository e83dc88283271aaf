#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (or $SKERRIN_FUZZ_BUILD_DIR) and runs each for
# SECONDS (default 60), at most $SKERRIN_FUZZ_JOBS (default 6) at once, starting from its
# committed corpus. New inputs go to build-fuzz/corpus/<name>/; an input that fails a check is
# kept as build-fuzz/findings/<name>/crash-* and the script fails. A finding belongs in
# tests/fuzz/corpus/<name>/ (or pending/<name>/ while its fault is being mended) and in a test.
# With SKERRIN_FUZZ_COVERAGE=1 the corpora are then replayed through a coverage build
# (build-fuzz-cov/) and the line coverage of each source the targets test is printed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${SKERRIN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${SKERRIN_FUZZ_JOBS:-6}"
(( jobs > 6 )) && jobs=6

"$root/scripts/install-deps.sh"
# clang and its runtime libraries (libFuzzer, the sanitizers).
need=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${need[@]}"
fi

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DSKERRIN_LIBFUZZER=ON -DSKERRIN_BENCH=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
targets=$(cd "$root/tests/fuzz" && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' $targets)

mkdir -p "$build/logs"
run_one() {
  local name=$1
  mkdir -p "$build/corpus/$name" "$build/findings/$name"
  # -max_len: the slower targets check every split of the text, quadratic in its length.
  "$build/tests/fuzz/fuzz_$name" "$build/corpus/$name" "$root/tests/fuzz/corpus/$name" \
    -max_total_time="$seconds" -max_len=2048 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name/" >"$build/logs/$name.log" 2>&1
}
status=0
pids=()
names=()
for name in $targets; do
  while (( $(jobs -rp | wc -l) >= jobs )); do sleep 1; done
  run_one "$name" &
  pids+=($!)
  names+=("$name")
done
for k in "${!pids[@]}"; do
  name=${names[$k]}
  if wait "${pids[$k]}"; then result=ok; else result=FAILED; status=1; fi
  log="$build/logs/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1)
  printf '%-16s %-6s %12s runs  %s  %s  corpus %s\n' "$name" "$result" "${runs:-?}" "${cov:-cov: ?}" \
    "${ft:-ft: ?}" "$(ls "$build/corpus/$name" | wc -l)"
  if [[ $result == FAILED ]]; then
    grep -m5 -E 'check failed|ERROR|SUMMARY|^[^ ].*against|Test unit written' "$log" | sed 's/^/    /'
  fi
done

if [[ ${SKERRIN_FUZZ_COVERAGE:-0} == 1 ]]; then
  cov="$build-cov"
  cmake -S "$root" -B "$cov" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DSKERRIN_BENCH=OFF -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
  cmake --build "$cov" -j "$jobs" --target $(printf 'fuzz_%s ' $targets) >/dev/null
  rm -f "$cov"/*.profraw
  objects=()
  for name in $targets; do
    LLVM_PROFILE_FILE="$cov/$name.profraw" "$cov/tests/fuzz/fuzz_$name" \
      "$build/corpus/$name" "$root/tests/fuzz/corpus/$name" >/dev/null 2>&1 || true
    objects+=(-object "$cov/tests/fuzz/fuzz_$name")
  done
  llvm-profdata-14 merge -o "$cov/all.profdata" "$cov"/*.profraw
  echo "line coverage of the units under test, all corpora replayed:"
  llvm-cov-14 report "${objects[@]:1}" -instr-profile="$cov/all.profdata" \
    "$root/core/utf8.h" "$root/core/editor/text_stats.cpp" "$root/core/editor/case_mapping.cpp" \
    "$root/core/document/file_format.cpp" "$root/core/document/save_stream.cpp" \
    "$root/core/appearance/highlight_scan.cpp" "$root/core/search/matching.cpp" \
    "$root/core/app/shortcut_table.cpp" | sed 's|'"$root"'/||'
fi
exit $status
