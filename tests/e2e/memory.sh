#!/usr/bin/env bash
# End-to-end test of big selections and long lines: the real skerrin binary under a private Xvfb,
# driven by XTEST key events. Copy, cut and paste of a 100 MB selection are read and fed by
# another program (xclip), byte for byte; a line too long to lay out within a lowered memory
# limit is refused with its reason and the program lives on. Usage: memory.sh <path-to-skerrin>
set -u

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <path-to-skerrin>" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PY=/usr/bin/python3
XKEYS=("$PY" "$HERE/xkeys.py")
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

K_A=38 K_S=39 K_X=53 K_C=54 K_V=55
MB=${SKERRIN_E2E_MEMORY_MB:-100}

require_tools Xvfb xdotool xdpyinfo xclip cmp dbus-daemon "$PY" /usr/libexec/at-spi-bus-launcher

begin_run memory APP LAUNCHER_PID BUS_PID
APP=""
BUS_PID=""
LAUNCHER_PID=""

start_xvfb
start_a11y_bus
export QT_XCB_GL_INTEGRATION=none

press_ctrl() { "${XKEYS[@]}" press ctrl "$1" >/dev/null 2>&1; }
elapsed_since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }'; }
# The clipboard's bytes as another program reads them, into FILE. A reader that comes before the
# program has handled the key finds no owner (or the old one) and gets nothing: the reading is
# tried again, up to 60 s, until it gives at least MIN bytes.
read_clipboard() {
    local i
    for i in $(seq 600); do
        timeout 60 xclip -o -selection clipboard >"$1" 2>/dev/null
        (($(stat -c %s "$1") >= $2)) && return 0
        sleep 0.1
    done
    return 1
}
# Waits up to 60 s until the file at $1 has $2 bytes and its writer is done (the save replaces
# the file whole, so the size is final once it matches).
wait_size() {
    local i
    for i in $(seq 600); do
        [[ -e $1 && $(stat -c %s "$1") == "$2" ]] && return 0
        sleep 0.1
    done
    return 1
}

# Lines of printable ASCII and two-byte Cyrillic letters, as source files hold.
DOC="$TMP/big.txt"
"$PY" - "$DOC" "$MB" <<'EOF'
import sys
line = ("x = 'текст' + str(42)  # строка %d\n")
with open(sys.argv[1], "w", encoding="utf-8") as f:
    block = "".join(line % i for i in range(20000))
    size = int(sys.argv[2]) << 20
    written = 0
    while written < size:
        f.write(block)
        written += len(block.encode())
EOF
cp "$DOC" "$TMP/original"
SIZE=$(stat -c %s "$DOC")

start_on_file APP "$DOC"
xdotool mousemove --window "$W" 400 300 click 1
xdotool windowfocus --sync "$W" 2>/dev/null
sleep 0.3

press_ctrl $K_A
t0=$EPOCHREALTIME
press_ctrl $K_C
read_clipboard "$TMP/copied" "$SIZE"
if cmp -s "$TMP/copied" "$TMP/original"; then
    pass "Ctrl+A, Ctrl+C: another program reads the whole $SIZE bytes from the clipboard ($(elapsed_since "$t0") s)"
else
    fail "the copied bytes differ from the file ($(stat -c %s "$TMP/copied") of $SIZE bytes)"
fi

# Another program's text first, so that only the cut can bring the bytes back.
printf 'x' | xclip -selection clipboard -i 2>/dev/null
t0=$EPOCHREALTIME
press_ctrl $K_X
read_clipboard "$TMP/cut" "$SIZE"
rm -f "$DOC"
press_ctrl $K_S
if cmp -s "$TMP/cut" "$TMP/original" && wait_size "$DOC" 0; then
    pass "Ctrl+X puts the $SIZE bytes on the clipboard and leaves an empty document, saved ($(elapsed_since "$t0") s)"
else
    fail "cut: clipboard $(stat -c %s "$TMP/cut") bytes (same: $(cmp -s "$TMP/cut" "$TMP/original" && echo yes || echo no)), saved file $(stat -c %s "$DOC" 2>/dev/null || echo none)"
fi

press_ctrl $K_V
rm -f "$DOC"
press_ctrl $K_S
if wait_size "$DOC" "$SIZE" && cmp -s "$DOC" "$TMP/original"; then
    pass "Ctrl+V puts the cut text back whole: the saved file is the original"
else
    fail "paste: the saved file has $(stat -c %s "$DOC" 2>/dev/null || echo no) bytes of $SIZE, or other bytes"
fi

# Text another program owns, pasted over the whole selection; CR LF arrives as LF.
printf 'один\r\nдва' | xclip -selection clipboard -i 2>/dev/null
press_ctrl $K_A
press_ctrl $K_V
rm -f "$DOC"
press_ctrl $K_S
if wait_size "$DOC" 15 && [[ $(cat "$DOC") == $'один\nдва' ]]; then
    pass "Ctrl+V of another program's text replaces the selection"
else
    fail "foreign paste: the saved file holds $(head -c 40 "$DOC" 2>/dev/null | od -An -c | tr -s ' ')"
fi
kill "$APP" 2>/dev/null
wait "$APP" 2>/dev/null
APP=""
rm -f "$DOC" "$TMP/original" "$TMP/copied" "$TMP/cut"

# One line of 256 MiB under a 2.5 GB address-space limit: the document fits, its layout (about
# 3 GB) does not. The program refuses the file with the reason and stays.
LINE="$TMP/line.txt"
head -c $((256 << 20)) /dev/zero | tr '\0' 'a' >"$LINE"
(
    ulimit -v 2500000
    exec "$SKERRIN" "$LINE"
) >"$TMP/app.log" 2>&1 &
APP=$!
box=""
for _ in $(seq 600); do
    box=$("$PY" "$HERE/a11y.py" texts "$APP" 2>/dev/null | grep -m1 '^Ошибка|' | cut -d'|' -f2-)
    [[ -n $box ]] && break
    kill -0 "$APP" 2>/dev/null || break
    sleep 0.1
done
expected='Не удалось открыть файл:\nв файле есть строка, которую нельзя показать: на показ строки длиной 268 435 456 байт не хватает памяти (нужно около 3 072 МБ)'
if [[ ${box//$'\u00a0'/ } == *"${expected}"* ]]; then
    pass "a 256 MiB line under ulimit -v 2500000 is refused: \"$box\""
else
    fail "the long line's box: \"$box\" (alive: $(kill -0 "$APP" 2>/dev/null && echo yes || echo no); log: $(tail -n3 "$TMP/app.log"))"
fi
rm -f "$LINE"
w=$(for x in $(xdotool search --onlyvisible --pid "$APP" 2>/dev/null); do
    [[ $(xdotool getwindowname "$x" 2>/dev/null) == "Ошибка" ]] && echo "$x"
done | head -n1)
[[ -n $w ]] && xdotool windowfocus --sync "$w" 2>/dev/null && xdotool key Return
if main=$(wait_window "$APP" "Skerrin") && kill -0 "$APP" 2>/dev/null; then
    pass "the program lives on with its empty window"
else
    fail "the program is gone or shows no window \"Skerrin\" (saw: $(titles_of "$APP"))"
fi

finish
