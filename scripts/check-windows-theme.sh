#!/usr/bin/env bash
# Cross-compiles the Windows light/dark reader with MinGW-w64 and runs it under Wine against each
# registry state it has to handle. Not part of the main test run: it needs Wine and takes a while,
# nearly all of it creating the throwaway Wine prefix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
started=$(date +%s.%N)

packages=(g++-mingw-w64-x86-64 wine wine64)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  # 64-bit only: wine64 carries the loader the "wine" wrapper falls back to when wine32 is absent,
  # so no i386 architecture is needed.
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/skerrin-wine.XXXXXX")"
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# Without this wineboot offers to download Mono and Gecko, which nothing here needs.
export WINEDLLOVERRIDES="mscoree,mshtml="
log="$work/wine.log"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The probe keeps a name of its own: Wine looks a bare command up in the working directory before
# its system32, so a program named like a Windows tool would shadow it.
probe="$work/theme_probe.exe"
x86_64-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -Werror -static -I"$root" \
  "$root/appearance/system_theme_win.cpp" "$root/core/appearance/system_theme_rules.cpp" \
  "$root/tests/windows/theme_probe.cpp" -o "$probe" -ladvapi32
compiled=$(date +%s.%N)

if ! wineboot --init >>"$log" 2>&1; then
  echo "wineboot failed without a display, retrying under xvfb-run" >>"$log"
  xvfb-run -a wineboot --init >>"$log" 2>&1
fi
wineserver -w
booted=$(date +%s.%N)

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
reg() { wine reg "$@" >>"$log" 2>&1; }

set_value() {  # type data
  reg add "$key" /f && reg add "$key" /v AppsUseLightTheme /t "$1" /d "$2" /f
}
delete_value() {
  reg add "$key" /f && { reg delete "$key" /v AppsUseLightTheme /f || true; } &&
    ! reg query "$key" /v AppsUseLightTheme
}
delete_key() {
  { reg delete "$key" /f || true; } && ! reg query "$key"
}

passed=0
failed=0
check() {  # name expected setup...
  local name="$1" expected="$2"
  shift 2
  local got
  if ! "$@"; then
    got="(registry setup failed)"
  else
    got="$(wine "$probe" 2>>"$log" | tr -d '\r')" || got="(probe failed)"
  fi
  if [ "$got" = "$expected" ]; then
    passed=$((passed + 1))
    printf 'PASS  %-22s -> %s\n' "$name" "$got"
  else
    failed=$((failed + 1))
    printf 'FAIL  %-22s -> %s (expected %s)\n' "$name" "$got" "$expected"
  fi
}

check "REG_DWORD 1" light set_value REG_DWORD 1
check "REG_DWORD 0" dark set_value REG_DWORD 0
check "REG_DWORD 2" dark set_value REG_DWORD 2
check 'REG_SZ "1"' dark set_value REG_SZ 1
check "REG_QWORD 1" light set_value REG_QWORD 1
check "REG_QWORD 0" dark set_value REG_QWORD 0
check "REG_QWORD 2" dark set_value REG_QWORD 2
# The same four bytes as a DWORD 1: only the type keeps this one dark.
check "REG_BINARY 01000000" dark set_value REG_BINARY 01000000
check "REG_DWORD 1 again" light set_value REG_DWORD 1
check "value deleted" dark delete_value
check "key deleted" dark delete_key
finished=$(date +%s.%N)

echo "$passed passed, $failed failed"
awk -v s="$started" -v c="$compiled" -v b="$booted" -v f="$finished" 'BEGIN {
  printf "time: %.1f s total (compile %.1f s, wineboot %.1f s, cases %.1f s)\n", f - s, c - s, b - c, f - b }'
if [ "$failed" -gt 0 ]; then
  echo "--- wine log ---"
  cat "$log"
  exit 1
fi
