#!/usr/bin/env bash
# The Windows build's tests under Wine on a private Xvfb: the CTest suite of the cross build (the
# core tests, the widget tests on the offscreen plugin one process per test, several at once,
# and the fuzz corpus replays), then the real skerrin.exe of the distribution folder driven by
# real keys, then the installer. Called by scripts/windows.sh.
# Usage: run.sh BUILD_DIR DIST_DIR INSTALLER   (SKERRIN_WINDOWS_PREFIX: the toolkit)
set -u
if [[ $# -ne 3 ]]; then
    echo "usage: $0 BUILD_DIR DIST_DIR INSTALLER" >&2
    exit 2
fi
BUILD=$(readlink -f "$1")
DIST=$(readlink -f "$2")
INSTALLER=$(readlink -f "$3")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E="$HERE/../e2e"
XSHOT=(/usr/bin/python3 "$E2E/xshot.py")
XKEYS=(/usr/bin/python3 "$E2E/xkeys.py")
START=$EPOCHREALTIME
SKERRIN="$DIST/skerrin.exe"
# shellcheck source=../e2e/lib.sh
source "$E2E/lib.sh"
require_tools wine wineserver Xvfb xdotool xdpyinfo setxkbmap ctest /usr/bin/python3

begin_run wine APP_PID
APP_PID=""
# A throwaway prefix: nothing of an earlier run (a registry value, a file) is seen by this one.
export WINEPREFIX="$TMP/prefix" WINEARCH=win64 WINEDEBUG=-all
# Without this wineboot offers to download Mono and Gecko, which nothing here needs.
export WINEDLLOVERRIDES="mscoree,mshtml="
# shellcheck disable=SC2317  # reached through the trap
stop_wine() {
    wineserver -k >/dev/null 2>&1
    end_run
}
trap stop_wine EXIT

XVFB_SCREEN=1280x900x24
start_xvfb
if setxkbmap -layout us,ru && [[ $("${XKEYS[@]}" group 1) == 1 ]]; then
    pass "the keyboard has the groups us,ru with the Russian one active"
else
    fail "the keyboard should have the groups us,ru with the Russian one active"
    finish
fi

booted=$EPOCHREALTIME
wineboot --init >"$TMP/wineboot.log" 2>&1
reg() { wine reg "$@" >>"$TMP/reg.log" 2>&1; }
# Wine has no Consolas, the program's font: the same metric-compatible monospace stands in.
reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Consolas /t REG_SZ /d "DejaVu Sans Mono" /f
THEME_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
reg add "$THEME_KEY" /v AppsUseLightTheme /t REG_DWORD /d 0 /f
wineserver -w
pass "a Wine prefix of its own ($(awk -v a="$booted" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }') s)"

# The test programs in the build tree find the toolkit's DLLs and the compiler's through WINEPATH.
winpath() { echo "Z:${1//\//\\}"; }
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
WINEPATH="$(winpath "$SKERRIN_WINDOWS_PREFIX/bin");$(winpath "$SKERRIN_WINDOWS_PREFIX/lib")"
WINEPATH+=";$(winpath "$gcc_dir");$(winpath /usr/x86_64-w64-mingw32/lib)"
export WINEPATH
# Wine passes on no variable whose name starts with QT_; WINEQT_X arrives as QT_X.
export WINEQT_QPA_PLATFORM=offscreen

# The server stays up for the whole run, and one widget test runs alone before the suite (1 s):
# without that, the first tests CTest started, several at once in the new prefix, took 30-115 s
# each (or hit the time-out), whichever tests they were; alone any of them takes under 1 s.
wineserver -p
warmed=$EPOCHREALTIME
timeout 300 wine "$BUILD/tests/skerrin_tests.exe" --gtest_filter=Startup.PaneLayoutLeftToRight \
    >"$TMP/warm.log" 2>&1
pass "Wine set up for the tests ($(awk -v a="$warmed" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }') s)"

# 1. The CTest suite.
jobs=${SKERRIN_WINDOWS_JOBS:-$(nproc)}
suite_started=$EPOCHREALTIME
# Left out under Wine: the find dialog's fixed 380 pixels hold its two columns of thirty average
# characters, and its three buttons, only with the metrics of a real interface font; Wine's
# stand-in for it is wider (the columns come to 550 pixels, the buttons overlap). Given the
# offscreen plugin a folder of DejaVu fonts instead (QT_QPA_FONTDIR), the columns come to 400
# and Consolas is no longer replaced, so the tab stops go wrong.
skip='^FindDialog\.(LaysOutTheGridWithItsMargins|ButtonsInOrderWithFivePixelsEachSide)$'
# A test that fails is run once more: seldom (once in about 5000 here) a Wine process ends at its
# start, in 0.01 s and with no output; a second failure stands. The log names each retry.
ctest --test-dir "$BUILD" -j "$jobs" --timeout 120 --output-on-failure -E "$skip" \
    --repeat until-pass:2 >"$TMP/ctest.log" 2>&1
summary=$(grep -E "tests passed|tests failed" "$TMP/ctest.log" | tail -1)
suite_time=$(awk -v a="$suite_started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }')
cp "$TMP/ctest.log" "$BUILD/ctest-wine.log"
if grep -q "100% tests passed" "$TMP/ctest.log"; then
    pass "the CTest suite under Wine: $summary ($suite_time s)"
else
    fail "the CTest suite under Wine: $summary ($suite_time s); failed: $(sed -n '/tests failed out of/,$p' "$TMP/ctest.log" | grep -E '^\s+[0-9]+ - ' | grep -v Disabled | tr -s ' ' | head -20 | tr '\n' ';')"
fi
echo "slowest under Wine:"
grep -E "Test +#[0-9]+: .* sec" "$TMP/ctest.log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec/\2 \1/' |
    sort -rn | head -5 | sed 's/^/    /'

# 2. The real program of the distribution folder: no WINEPATH, so that a DLL missing from the
# folder shows here; the windows platform plugin, as on Windows.
unset WINEPATH WINEQT_QPA_PLATFORM
source "$HERE/program.sh"

# 3. The installer.
source "$HERE/installer.sh"

wineserver -k >/dev/null 2>&1
finish
