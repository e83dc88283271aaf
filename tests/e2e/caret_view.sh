#!/usr/bin/env bash
# The caret's row stays in view through wrap on, a size step, another font and wrap off, each
# given through the real menu or keys: the real program under a private Xvfb with an
# accessibility bus, on one long line and on many lines, the caret at the end of each; where the
# caret is drawn is read from AT-SPI.
# Usage: caret_view.sh <path-to-skerrin>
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

require_tools Xvfb xdotool xdpyinfo dbus-daemon "$PY" /usr/libexec/at-spi-bus-launcher

begin_run caret_view APP LAUNCHER_PID BUS_PID
APP=""
BUS_PID=""
LAUNCHER_PID=""

start_xvfb
start_a11y_bus
AREA="Текст документа"
ROW=""

# The Format menu is the third title of the menu bar; KEYS pick the item in it.
format_menu() {
    local mx my
    read -r mx my <<<"$("$PY" "$HERE/xmenus.py" 0 2 600 16 3 2>/dev/null)"
    xdotool mousemove "${mx:-0}" "${my:-0}" click 1
    sleep 0.3
    xdotool key --delay 40 "$@"
}

# Waits (up to 10 s) until the caret's row has been inside the editing area for half a second
# running, and what the bus says of it has stayed the same meanwhile: the view settles after the
# command (the component wraps while it paints and when idle). Sets ROW to what it read.
caret_row_settles() {
    local last="" same=0 caret y h w top bottom
    for _ in $(seq 100); do
        ROW=$("$PY" "$HERE/a11y.py" caret-row "$APP" "$AREA" 2>/dev/null) || ROW=""
        read -r caret y h w top bottom <<<"${ROW:-x}"
        if [[ -n $ROW && $ROW == "$last" ]] && ((y >= top && y + h <= bottom)); then
            same=$((same + 1))
            ((same >= 5)) && return 0
        else
            same=0
        fi
        last=$ROW
        sleep 0.1
    done
    return 1
}

check() {
    local what=$1 before=$ROW
    if caret_row_settles; then
        pass "$what: the caret's row in view (caret, y, height, width, area's top and bottom: $ROW)"
    else
        fail "$what: the caret's row should be in view (caret, y, height, width, area's top and bottom: $ROW)"
    fi
    # A size or a font shows in the character's height or width.
    [[ -n ${2:-} && $ROW == "$before" ]] && fail "$what: the command changed nothing ($ROW)"
    return 0
}

"$PY" - "$TMP" <<'PYEOF'
import sys
with open(sys.argv[1] + "/line.txt", "w") as f:
    f.write("word " * 200000)  # 1 MB on one line
with open(sys.argv[1] + "/lines.txt", "w") as f:
    f.write(("x" * 300 + " y\n") * 3000 + "end")
PYEOF

for doc in line lines; do
    echo "--- $doc.txt"
    start_on_file APP "$TMP/$doc.txt"
    xdotool windowmove "$W" 0 0 2>/dev/null
    # An opened file leaves the caret at its end and the view at its start.
    xdotool mousemove 400 300 click 1 key ctrl+End
    check "opened, Control+End"
    format_menu Down Down Down Down Return
    check "wrap on, from the menu"
    xdotool mousemove 0 0
    xdotool key --clearmodifiers ctrl+equal
    check "a size step up, by Control+=" changed
    format_menu Down Right Down Down Return
    check "Arial, from the menu" changed
    format_menu Down Down Down Down Return
    check "wrap off, from the menu"
    [[ -n ${SKERRIN_SHOT:-} ]] && "$PY" "$HERE/xshot.py" "$SKERRIN_SHOT-$doc.png"
    kill "$APP" 2>/dev/null
    wait "$APP" 2>/dev/null
    APP=""
done
finish
