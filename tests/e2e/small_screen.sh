#!/usr/bin/env bash
# End-to-end test of the first window's size on a screen too small for it at 200 %: a 1600 x 1000
# Xvfb screen holds 800 x 500 at QT_SCALE_FACTOR=2, so the window (1000 x 650 where it fits)
# must be no larger than the screen, with its status bar on it. Usage: small_screen.sh
# <path-to-skerrin>
set -u

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <path-to-skerrin>" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
XSHOT=(/usr/bin/python3 "$HERE/xshot.py")
OUT_DIR="$(dirname "$SKERRIN")/e2e"
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

require_tools Xvfb xdotool xdpyinfo /usr/bin/python3

begin_run small_screen APP_PID
APP_PID=""
XVFB_SCREEN=1600x1000x24 start_xvfb
export QT_SCALE_FACTOR=2

DOC="$TMP/small.txt"
printf 'abc\n' >"$DOC"
start_on_file APP_PID "$DOC"
# The window settles after its first show.
sleep 0.5
read -r WX WY WW WH <<<"$(geometry_of "$W")"
if ((WX >= 0 && WY >= 0 && WX + WW <= 1600 && WY + WH <= 1000)); then
    pass "at 200 % on 1600 x 1000 the window (${WW} x ${WH} at $WX,$WY) is on the screen"
else
    fail "at 200 % on 1600 x 1000 the window should be on the screen (it is ${WW} x ${WH} at $WX,$WY)"
fi
if ((WW == 1600 && WH == 1000)); then
    pass "it takes the whole screen, as near the usual size as it holds"
else
    fail "it should take the whole screen (1600 x 1000), being smaller than the usual size's 2000 x 1300 (it is ${WW} x ${WH})"
fi
# The status bar's last row: the window's bottom rows are the status bar's, not the text's.
bottom=$("${XSHOT[@]}" pixel $((WX + WW / 2)) $((WY + WH - 4)) 2>/dev/null)
if [[ -n $bottom && $bottom != 1e1e1e ]]; then
    pass "the window's bottom row is the status bar's (#$bottom), not the text's"
else
    fail "the window's bottom row should be the status bar's (#${bottom:-none})"
fi
mkdir -p "$OUT_DIR"
"${XSHOT[@]}" "$OUT_DIR/small_screen.png" 0 0 1600 1000 &&
    pass "screenshot written to $OUT_DIR/small_screen.png"
finish
