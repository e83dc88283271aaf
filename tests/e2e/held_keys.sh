#!/usr/bin/env bash
# End-to-end test of input during long work: the real skerrin binary under a private Xvfb, with
# bursts of real XTEST key presses sent with no pause right after Control+S, right after the open
# dialog's Return and right after a long undo, on files of 5 B, 10 KB and 100 MB, then after
# Control+S on 1000 MB; every letter must reach the document, in order, and each save write what
# the document held when it was asked for. Then a close request sent right after Control+S: the
# save ends and the window closes without a question.
# Usage: held_keys.sh <path-to-skerrin>
set -u

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <path-to-skerrin>" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# python3-xlib is a Debian package: only the system interpreter sees it.
XKEYS=(/usr/bin/python3 "$HERE/xkeys.py")
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

require_tools Xvfb xdotool xdpyinfo xwininfo setxkbmap dbus-daemon cmp /usr/bin/python3 /usr/libexec/at-spi-bus-launcher

begin_run held_keys APP_PID LAUNCHER_PID BUS_PID
APP_PID=""
BUS_PID=""
LAUNCHER_PID=""

start_xvfb
# The paths typed into the open dialog are checked through the accessibility bus.
start_a11y_bus
setxkbmap -layout us 2>/dev/null || true

# X keycodes (evdev + 8) of the letters on a US keyboard.
declare -A CODE=([q]=24 [w]=25 [e]=26 [r]=27 [t]=28 [y]=29 [u]=30 [i]=31 [o]=32 [p]=33
    [a]=38 [s]=39 [d]=40 [f]=41 [g]=42 [h]=43 [j]=44 [k]=45 [l]=46 [z]=52 [x]=53 [c]=54
    [v]=55 [b]=56 [n]=57 [m]=58)
K_S=39 K_O=32 K_A=38 K_Z=52 K_END=115

# The keycodes of the letters of $1, one word each.
codes() {
    local text=$1 k
    for ((k = 0; k < ${#text}; k++)); do printf '%s ' "${CODE[${text:k:1}]}"; done
}

# The text of a test file of $1 bytes.
text_of() { yes 'def line():  # note' | head -c "$1"; }

# Waits up to $2 s (default 60) for file $1 to exist: the save replaces it by a rename at its end.
wait_file() {
    local k
    for ((k = 0; k < ${2:-60} * 10; k++)); do
        [[ -e $1 ]] && return 0
        sleep 0.1
    done
    return 1
}

# Checks that file $1 holds the generated text of $2 bytes followed by the letters $3, and says
# how many of the letters after the text are there ("what": $4).
check_file() {
    local file=$1 size=$2 letters=$3 what=$4 have tail
    if ! wait_file "$file"; then
        fail "$what: the save wrote no file"
        return
    fi
    have=$(stat -c %s "$file")
    tail=$(tail -c +$((size + 1)) "$file" | head -c 200)
    if ((have == size + ${#letters})) && [[ $tail == "$letters" ]] &&
        cmp -s -n "$size" "$file" <(text_of "$size"); then
        if [[ -z $letters ]]; then
            pass "$what: the file holds the text alone"
        else
            pass "$what: the file holds the text and all ${#letters} letters in order"
        fi
    else
        fail "$what: the file should hold the text and then \"$letters\"; it has $((have - size)) bytes after the text: \"$tail\""
    fi
}

# Saves the document now (the file removed first, so that its return shows the save's end) and
# checks it as check_file does.
save_and_check() {
    rm -f "$1"
    "${XKEYS[@]}" press ctrl "$K_S"
    check_file "$@"
}


wait_title() {
    for _ in $(seq 600); do
        [[ $(xdotool getwindowname "$W" 2>/dev/null) == "$1" ]] && return 0
        sleep 0.1
    done
    return 1
}

L1=qwertyuiopasdfghjklz
L2=zlkjhgfdsapoiuytrewq
L3=mnbvcxzqwertyuiopasd
L4=asdfghjklzxcvbnmqwer

START_FILE="$TMP/start.py"
: >"$START_FILE"
start_on_file APP_PID "$START_FILE"
pass "the program shows the window \"Skerrin - start.py\""
# No window manager: the click gives the window focus.
xdotool mousemove --window "$W" 400 300 click 1
sleep 0.3

for size in 5 10240 104857600; do
    name="doc$size.py"
    file="$TMP/$name"
    text_of "$size" >"$file"
    label="$size B"
    ((size >= 1048576)) && label="$((size >> 20)) MB"
    ((size == 10240)) && label="10 KB"

    # Right after the open dialog's Return: the keys reach the document read, at its end.
    "${XKEYS[@]}" press ctrl "$K_O"
    type_into_dialog "$APP_PID" "$file"
    # shellcheck disable=SC2046
    "${XKEYS[@]}" burst $(codes "$L1")
    if ! wait_title "Skerrin - $name"; then
        fail "$label: the file opens (title: $(xdotool getwindowname "$W"))"
        finish
    fi
    save_and_check "$file" "$size" "$L1" "$label, typed right after the open"

    # Right after Control+S: the save writes the document as it was, the keys then land.
    rm -f "$file"
    # shellcheck disable=SC2046
    "${XKEYS[@]}" burst "ctrl+$K_S" $(codes "$L2")
    check_file "$file" "$size" "$L1" "$label, the save asked for before the keys"
    save_and_check "$file" "$size" "$L1$L2" "$label, typed right after Control+S"

    # Right after a long undo (every byte back after select all and one letter).
    "${XKEYS[@]}" press ctrl "$K_A"
    "${XKEYS[@]}" press "${CODE[x]}"
    # shellcheck disable=SC2046
    "${XKEYS[@]}" burst "ctrl+$K_Z" $(codes "$L3")
    save_and_check "$file" "$size" "$L1$L2$L3" "$label, typed right after the undo"

    if ((size == 104857600)); then
        # At a typist's pace, 80 ms a key.
        rm -f "$file"
        # shellcheck disable=SC2046
        "${XKEYS[@]}" burst gap=80 "ctrl+$K_S" $(codes "$L4")
        check_file "$file" "$size" "$L1$L2$L3" "$label, the save asked for before keys 80 ms apart"
        save_and_check "$file" "$size" "$L1$L2$L3$L4" "$label, typed 80 ms a key after Control+S"
    fi
    # The next file opens over this one: it goes (only the last keeps its undo step, as a step).
    "${XKEYS[@]}" press ctrl "$K_A"
    "${XKEYS[@]}" press "${CODE[x]}"
    rm -f "$file"
done
kill "$APP_PID" 2>/dev/null
wait "$APP_PID" 2>/dev/null
APP_PID=""

# 1000 MB, one burst after Control+S, then a close request right after Control+S.
size=$((1000 << 20))
file="$TMP/big.py"
text_of "$size" >"$file"
start_on_file APP_PID "$file"
xdotool mousemove --window "$W" 400 300 click 1
# The click put the caret in the text: it goes back to the end.
"${XKEYS[@]}" press ctrl "$K_END"
sleep 0.3
rm -f "$file"
# shellcheck disable=SC2046
"${XKEYS[@]}" burst "ctrl+$K_S" $(codes "$L2")
check_file "$file" "$size" "" "1000 MB, the save asked for before the keys"
rm -f "$file"
"${XKEYS[@]}" burst window="$W" "ctrl+$K_S" close
closed=no
for _ in $(seq 600); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
        closed=yes
        break
    fi
    sleep 0.1
done
if [[ $closed == yes ]]; then
    pass "a close request right after Control+S closes the window once the save has ended"
else
    fail "a close request right after Control+S should close the window after the save (windows: $(titles_of "$APP_PID"))"
fi
APP_PID=""
check_file "$file" "$size" "$L2" "1000 MB, typed right after Control+S, then saved by the save before the close"
finish
