#!/usr/bin/env bash
# End-to-end test of long work: the real skerrin binary under a private Xvfb, a long open and a
# long Save As of a generated file of 1000 MB, each stopped by a real mouse click on "Отмена"
# of the progress dialog, then undo and redo of the open (at once) and the wait cursor of a long
# undo.
# Usage: cancel.sh <path-to-skerrin>
set -u

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <path-to-skerrin>" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# python3-xlib is a Debian package: only the system interpreter sees it.
XSHOT=(/usr/bin/python3 "$HERE/xshot.py")
XCLICK=(/usr/bin/python3 "$HERE/xclick.py")
XCURSOR=(/usr/bin/python3 "$HERE/xcursor.py")
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

require_tools Xvfb xdotool xdpyinfo xwininfo setxkbmap dbus-daemon /usr/bin/python3 /usr/libexec/at-spi-bus-launcher

begin_run cancel APP_PID LAUNCHER_PID BUS_PID
APP_PID=""
BUS_PID=""
LAUNCHER_PID=""

start_xvfb
# The paths typed into the file dialogs are checked through the accessibility bus.
start_a11y_bus
setxkbmap -layout us 2>/dev/null || true

# Read from the page cache, 1000 MB takes a few seconds to check and load: time enough to click.
BIG="$TMP/big.py"
yes 'def line():  # note' | head -c 1000M >"$BIG"
BEFORE="$TMP/before.py"
printf 'first\nsecond\n' >"$BEFORE"

start_on_file APP_PID "$BEFORE"
pass "the small document opens in a window titled \"Skerrin - before.py\""
read -r WX WY WW WH <<<"$(geometry_of "$W")"
# No window manager: the click gives the window focus.
xdotool mousemove --window "$W" 400 300 click 1
sleep 0.3

# Processor time of the program so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }

# What the window shows of the document below the menu bar: the gutter, and the text and the
# status bar right of the caret's column (a blinking caret at the start of the last line).
window_picture() {
    "${XSHOT[@]}" "$1.gutter.png" "$WX" $((WY + 20)) 44 $((WH - 20)) >/dev/null 2>&1
    "${XSHOT[@]}" "$1.text.png" $((WX + 60)) $((WY + 20)) $((WW - 60)) $((WH - 20)) >/dev/null 2>&1
}

# The id of the progress dialog: a visible window of the program that is not the main window
# and is as low as such a dialog (the file dialogs are taller). Waits up to 30 s.
progress_window() {
    local w h
    for _ in $(seq 600); do
        for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
            [[ $w == "$W" ]] && continue
            # Not the file dialog's completer popup, which is as low and has the same title.
            [[ $(xdotool getwindowname "$w" 2>/dev/null) == "Skerrin" ]] || continue
            is_popup "$w" && continue
            h=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | awk -F= '$1 == "HEIGHT" { print $2 }')
            if [[ -n $h && $h -le 160 ]]; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.05
    done
    return 1
}

# Clicks "Отмена" of progress dialog $1 (at the dialog's bottom right, where QProgressDialog
# puts it) and prints the milliseconds from the click until the dialog is gone, or -1. A save
# from memory on a fast disk is short: the place is read and clicked in one X connection, and
# the dialog is photographed only when it stays.
click_cancel() {
    local d=$1 ms dx dy dw dh
    ms=$("${XCLICK[@]}" corner 45 27 "$d" 2>/dev/null || echo -1)
    if [[ $ms -lt 0 ]]; then
        read -r dx dy dw dh <<<"$(geometry_of "$d")"
        "${XSHOT[@]}" "$TMP/progress.png" "$dx" "$dy" "$dw" "$dh" >/dev/null 2>&1
    fi
    echo "$ms"
}


# Whether the program has stopped working: under 0.05 s of processor time in half a second.
idle() {
    local a b
    a=$(cpu_ticks)
    sleep 0.5
    b=$(cpu_ticks)
    [[ $((b - a)) -le 5 ]]
}

# ---- a long open, cancelled ------------------------------------------------------------
window_picture "$TMP/before"
xdotool key ctrl+o
sleep 1
# The file dialog's name field has the focus: the path typed there and Return open it.
type_into_dialog "$APP_PID" "$BIG"
if ! D=$(progress_window); then
    fail "a progress dialog appears while 1000 MB open (saw: $(titles_of "$APP_PID"))"
    finish
fi
pass "a progress dialog appears while 1000 MB open"
ms=$(click_cancel "$D")
if [[ $ms -ge 0 && $ms -le 100 ]]; then
    pass "one click on Отмена closes the dialog of the open in $ms ms"
else
    fail "one click on Отмена should close the dialog of the open at once ($ms ms; dialog: $TMP/progress.png)"
fi
# The open's worker finishes the component's zeroing of the buffer by itself, and what it made is
# given back on its thread: a few tenths of a second for 1000 MB, more on a slow machine. Whether
# the open stopped is judged below, against the processor time of the whole open.
cancel_ticks=$(cpu_ticks)
for _ in $(seq 40); do idle && break; done
cancel_ticks=$(($(cpu_ticks) - cancel_ticks))
title=$(xdotool getwindowname "$W")
if [[ $title == "Skerrin - before.py" ]]; then
    pass "the title stays \"Skerrin - before.py\""
else
    fail "the title should stay \"Skerrin - before.py\", is \"$title\""
fi
sleep 0.3
window_picture "$TMP/after"
if cmp -s "$TMP/before.gutter.png" "$TMP/after.gutter.png" &&
    cmp -s "$TMP/before.text.png" "$TMP/after.text.png"; then
    pass "the window shows the same document, gutter and status bar as before the open"
else
    fail "the window should show the document as before the open"
fi

# ---- a long Save As, cancelled ---------------------------------------------------------
# The whole file is opened this time, so that its save is long too.
xdotool key ctrl+o
sleep 1
open_ticks=$(cpu_ticks)
type_into_dialog "$APP_PID" "$BIG"
for _ in $(seq 600); do
    [[ $(xdotool getwindowname "$W") == "Skerrin - big.py" ]] && idle && break
    sleep 0.2
done
open_ticks=$(($(cpu_ticks) - open_ticks))
if [[ $(xdotool getwindowname "$W") == "Skerrin - big.py" ]]; then
    pass "untouched, the open of 1000 MB runs to its end"
else
    fail "untouched, the open of 1000 MB should run to its end (title: $(xdotool getwindowname "$W"))"
    finish
fi
# A cancelled open that ran on would cost as much processor time as this whole one.
if ((cancel_ticks * 2 < open_ticks)); then
    pass "the cancelled open stopped: $cancel_ticks ticks of processor time after the click, $open_ticks for a whole open"
else
    fail "the cancelled open should stop, yet it took $cancel_ticks ticks of processor time after the click ($open_ticks for a whole open)"
fi
COPY="$TMP/copy.py"
xdotool key ctrl+shift+s
sleep 1
type_into_dialog "$APP_PID" "$COPY"
if ! D=$(progress_window); then
    fail "a progress dialog appears while 1000 MB are saved (saw: $(titles_of "$APP_PID"))"
    finish
fi
pass "a progress dialog appears while 1000 MB are saved"
ms=$(click_cancel "$D")
if [[ $ms -ge 0 && $ms -le 100 ]]; then
    pass "one click on Отмена closes the dialog of the save in $ms ms"
else
    fail "one click on Отмена should close the dialog of the save at once ($ms ms)"
fi
for _ in $(seq 40); do idle && break; done
if [[ ! -e $COPY ]] && [[ -z $(find "$TMP" -maxdepth 1 -name 'copy.py*') ]]; then
    pass "the save has stopped and left no file"
else
    fail "the save should stop and leave no file ($(ls "$TMP"))"
fi
title=$(xdotool getwindowname "$W")
if [[ $title == "Skerrin - big.py" ]]; then
    pass "the title stays \"Skerrin - big.py\""
else
    fail "the title should stay \"Skerrin - big.py\", is \"$title\""
fi

# ---- undo and redo of the open: no wait, no cursor; the wait cursor of a long undo ----------
# The open showed a document of its own: undo and redo only switch between the two.
xdotool mousemove --window "$W" 500 300
sleep 0.3
for key in ctrl+z ctrl+y; do
    read -r shown back <<<"$("${XCURSOR[@]}" "$key" 2 2>/dev/null || echo "-2 -2")"
    if [[ $shown -eq -1 ]] && idle; then
        pass "$key over the open of 1000 MB is done at once, without the wait cursor"
    else
        fail "$key over the open of 1000 MB should be done at once (wait cursor after $shown ms, back at $back ms)"
    fi
done
# Deleting the whole 1000 MB is an edit of the document's own: taking it back is long work.
xdotool key ctrl+a Delete
for _ in $(seq 100); do idle && break; done
# It returns as soon as the cursor is back: the limit is for a sanitizer build on two cores.
read -r shown back <<<"$("${XCURSOR[@]}" ctrl+z 300 2>/dev/null || echo "-1 -1")"
if [[ $shown -ge 0 && $shown -le 300 && $back -gt $shown ]]; then
    pass "ctrl+z of a deletion of 1000 MB shows the wait cursor after $shown ms, for $((back - shown)) ms"
else
    fail "ctrl+z of a deletion of 1000 MB should show the wait cursor at once until done (after $shown ms, back at $back ms)"
fi
for _ in $(seq 100); do idle && break; done
xdotool type x
sleep 0.3
read -r shown back <<<"$("${XCURSOR[@]}" ctrl+z 1 2>/dev/null || echo "-1 -1")"
if [[ $shown -lt 0 ]]; then
    pass "ctrl+z of one typed character shows no wait cursor"
else
    fail "ctrl+z of one typed character should show no wait cursor (shown after $shown ms)"
fi

if kill -0 "$APP_PID" 2>/dev/null; then
    pass "skerrin still running at the end"
else
    fail "skerrin exited early"
fi
finish
