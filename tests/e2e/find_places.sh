#!/usr/bin/env bash
# Where the find dialogs open: the real program under a private Xvfb with a window manager
# (openbox) and an accessibility bus; three real Control+F presses open three dialogs, and a
# search in the last one selects a word at the start of the text. Each dialog must stand on the
# screen, at a place of its own, off the found word (its rectangle read from AT-SPI).
# Usage: find_places.sh <path-to-skerrin>
set -u

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <path-to-skerrin>" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PY=/usr/bin/python3
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

require_tools Xvfb xdotool xdpyinfo xprop openbox dbus-daemon "$PY" /usr/libexec/at-spi-bus-launcher

begin_run find_places APP WM LAUNCHER_PID BUS_PID
APP=""
WM=""
BUS_PID=""
LAUNCHER_PID=""

SCREEN_W=1600
SCREEN_H=1000
XVFB_SCREEN=${SCREEN_W}x${SCREEN_H}x24 start_xvfb
start_a11y_bus
openbox --sm-disable --config-file /dev/null >"$TMP/wm.log" 2>&1 &
WM=$!
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
pass "openbox manages the screen"

# The word "needle" near the middle of the text on screen, where a dialog centred over the
# window would cover it: 15 lines of "x", then 44 spaces; offsets 74 to 80.
{
    for _ in $(seq 15); do echo x; done
    printf '%44sneedle here\nlast line\n' ''
} >"$TMP/doc.txt"
start_on_file APP "$TMP/doc.txt"
xdotool windowactivate --sync "$W" 2>/dev/null

# The find dialogs' windows, in the order they were mapped.
dialogs() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == "Поиск и замена" ]] && echo "$w"
    done
}
# "X Y WIDTH HEIGHT" of window W with the frame the window manager gives it.
outer_of() {
    local x y w h l r t b
    read -r x y w h <<<"$(geometry_of "$1")"
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)/\1 \2 \3 \4/p')
    echo $((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))
}

for n in 1 2 3; do
    xdotool windowactivate --sync "$W" 2>/dev/null
    xdotool key --clearmodifiers ctrl+f
    for _ in $(seq 50); do (($(dialogs | wc -l) >= n)) && break; sleep 0.1; done
    if (($(dialogs | wc -l) != n)); then
        fail "Control+F number $n opens a dialog (the program shows: $(titles_of "$APP"))"
        finish
    fi
done
pass "three Control+F presses open three dialogs"
# The window manager may still be moving the last one into place.
sleep 0.5

# A search in the last dialog, whose field has the focus.
LAST=$(dialogs | tail -n1)
xdotool windowactivate --sync "$LAST" 2>/dev/null
xdotool type --delay 20 needle
xdotool key --delay 50 Tab Tab space
AREA="Текст документа"
MATCH=""
for _ in $(seq 50); do
    if read -r mx my _ mh < <("$PY" "$HERE/a11y.py" char-extents "$APP" "$AREA" 74 2>/dev/null) &&
        read -r ex _ ew _ < <("$PY" "$HERE/a11y.py" char-extents "$APP" "$AREA" 79 2>/dev/null); then
        MATCH="$mx $my $((ex + ew - mx)) $mh"
        break
    fi
    sleep 0.1
done
if [[ -z $MATCH ]]; then
    fail "the found word's rectangle is read from the bus"
    finish
fi
pass "the found word is drawn at $MATCH"

overlap() {  # two rectangles "X Y W H" overlap
    local ax ay aw ah bx by bw bh
    read -r ax ay aw ah <<<"$1"
    read -r bx by bw bh <<<"$2"
    ((ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah))
}
declare -A seen=()
k=0
for d in $(dialogs); do
    k=$((k + 1))
    rect=$(outer_of "$d")
    read -r x y w h <<<"$rect"
    where="dialog $k at $x,$y (${w}x$h)"
    if ((x >= 0 && y >= 0 && x + w <= SCREEN_W && y + h <= SCREEN_H)); then
        pass "$where is on the screen"
    else
        fail "$where should be within the screen of ${SCREEN_W}x$SCREEN_H"
    fi
    if overlap "$rect" "$MATCH"; then
        fail "$where covers the found word at $MATCH"
    else
        pass "$where leaves the found word uncovered"
    fi
    if [[ -n ${seen["$x $y"]:-} ]]; then
        fail "$where stands where dialog ${seen["$x $y"]} does"
    fi
    seen["$x $y"]=$k
done
((${#seen[@]} == 3)) && pass "the three dialogs stand at three places"
[[ -n ${SKERRIN_SHOT:-} ]] && "$PY" "$HERE/xshot.py" "$SKERRIN_SHOT"

kill "$APP" 2>/dev/null
wait "$APP" 2>/dev/null
APP=""
finish
