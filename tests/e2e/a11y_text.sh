#!/usr/bin/env bash
# The editing area read as a screen reader reads it: the real program under a private Xvfb with a
# session bus and the accessibility bus of its own, its text, caret and character count read
# through AT-SPI (org.a11y.atspi.Text) after real keys typed (Latin and Cyrillic, through a
# keyboard with a US and a Russian group) and real clicks, on a document that starts with a
# character outside the BMP (two UTF-16 code units); then the text-changed and caret-moved events
# the bus carries as keys delete and type. Usage: a11y_text.sh <path-to-skerrin>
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

require_tools Xvfb xdotool xdpyinfo setxkbmap dbus-daemon "$PY" /usr/libexec/at-spi-bus-launcher

begin_run a11y_text APP LAUNCHER_PID BUS_PID LISTENER
APP=""
LISTENER=""
BUS_PID=""
LAUNCHER_PID=""

start_xvfb $((400 + RANDOM % 400)) 100
start_a11y_bus
# A keyboard with a US and a Russian group, for Cyrillic letters typed as real keys (xdotool type
# would remap a spare keycode, which Qt reads too late); the US group stays active.
setxkbmap -layout us,ru

# A screen reader's ears, open before the program starts: Qt asks the registry at start-up which
# events anyone listens to.
"$PY" "$HERE/a11y.py" listen 120 >"$TMP/events" 2>"$TMP/listen.err" &
LISTENER=$!
for _ in $(seq 50); do grep -q '^ready' "$TMP/events" && break; sleep 0.1; done

AREA="Текст документа"
# 😀 is 0-1, the space 2, "first" 3-7, the LF 8; "вторая" 9-14 and its LF 15: 16 code units.
printf '\xf0\x9f\x98\x80 first\n\xd0\xb2\xd1\x82\xd0\xbe\xd1\x80\xd0\xb0\xd1\x8f\n' >"$TMP/doc.txt"
start_on_file APP "$TMP/doc.txt"
pass "the document opens"

# What the bus says of the editing area: sets COUNT, CARET and TEXT. The text comes with a "|"
# after it, so that $(...) keeps its final line breaks.
read_area() {
    local json
    json=$("$PY" "$HERE/a11y.py" text "$APP" "$AREA" 2>"$TMP/read.err") || return 1
    COUNT=$("$PY" -c 'import json,sys; print(json.loads(sys.argv[1])["count"])' "$json")
    CARET=$("$PY" -c 'import json,sys; print(json.loads(sys.argv[1])["caret"])' "$json")
    TEXT=$("$PY" -c 'import json,sys; print(json.loads(sys.argv[1])["text"] + "|")' "$json")
    TEXT=${TEXT%|}
}
# Waits (up to 5 s) until the bus says the text is $1 and the caret stands at $2.
expect_area() {
    local want_text=$1 want_caret=$2 what=$3
    COUNT="" CARET="" TEXT=""
    for _ in $(seq 50); do
        if read_area && [[ $TEXT == "$want_text" && $CARET == "$want_caret" ]]; then
            pass "$what: caret $CARET of $COUNT code units"
            return 0
        fi
        sleep 0.1
    done
    fail "$what: wanted caret $want_caret in \"$want_text\", the bus said caret ${CARET:-?} of ${COUNT:-?} in \"$TEXT\" ($(tail -n1 "$TMP/read.err" 2>/dev/null))"
    return 1
}

PAIR=$'\xf0\x9f\x98\x80'
SECOND=$'\xd0\xb2\xd1\x82\xd0\xbe\xd1\x80\xd0\xb0\xd1\x8f'  # вторая
COUNT=""
for _ in $(seq 50); do read_area && [[ -n $COUNT ]] && break; sleep 0.1; done
if [[ $TEXT == "$PAIR first"$'\n'"$SECOND"$'\n' && $COUNT == 16 ]]; then
    pass "the bus reads the whole file, 16 UTF-16 code units"
else
    fail "the bus should read the file in 16 code units, not ${COUNT:-?} in \"$TEXT\" ($(tail -n1 "$TMP/read.err" 2>/dev/null))"
    finish
fi

# A real click at the left edge of "f" (offset 3), found by the character's rectangle on the bus.
# It also gives the window the focus: there is no window manager.
if ! read -r CX CY CW CH < <("$PY" "$HERE/a11y.py" char-extents "$APP" "$AREA" 3 2>/dev/null) ||
    ((CW <= 0 || CH <= 0)); then
    fail "the bus gives the rectangle of the character at offset 3"
    finish
fi
pass "the character at offset 3 is drawn at $CX,$CY (${CW}x$CH)"
xdotool mousemove $((CX + CW / 4)) $((CY + CH / 2)) click 1
expect_area "$PAIR first"$'\n'"$SECOND"$'\n' 3 \
    "a click before \"f\": the caret at 3, after the pair and the space"
xdotool type --delay 30 "X"
expect_area "$PAIR Xfirst"$'\n'"$SECOND"$'\n' 4 "a key typed there: inserted at 3, the caret at 4"
xdotool key --delay 30 BackSpace BackSpace
expect_area "${PAIR}first"$'\n'"$SECOND"$'\n' 2 "two Backspaces: the caret after the pair, at 2"

# A real click below the text puts the caret at the end.
read -r WX WY WW WH <<<"$(geometry_of "$W")"
xdotool mousemove --window "$W" $((WW / 2)) $((WH - 80)) click 1
expect_area "${PAIR}first"$'\n'"$SECOND"$'\n' 15 "a click below the text: the caret at the end"
xdotool type --delay 30 "ok"
# The Russian letters д and а, on the keys of the US l and f, in the second group.
"$PY" "$HERE/xkeys.py" group 1 >/dev/null
"$PY" "$HERE/xkeys.py" press 46 41 >/dev/null
"$PY" "$HERE/xkeys.py" group 0 >/dev/null
expect_area "${PAIR}first"$'\n'"$SECOND"$'\n'"okда" 19 \
    "Latin and Cyrillic keys typed at the end: the text and the caret follow"

# What a screen reader heard as the last keys changed the text: the bus's text-changed and
# caret-moved events, in code units after the pair.
mine() { awk -v pid="$APP" '$1 == pid { $1 = ""; print substr($0, 2) }' "$TMP/events"; }
MARK=$(mine | wc -l)
xdotool key --delay 50 BackSpace BackSpace exclam
WANT='delete 18 1 "а";caret 18;delete 17 1 "д";caret 17;insert 17 1 "!";caret 18;'
HEARD=""
for _ in $(seq 50); do
    HEARD=$(mine | tail -n +$((MARK + 1)) | tr '\n' ';')
    [[ $HEARD == "$WANT" ]] && break
    sleep 0.1
done
if [[ $HEARD == "$WANT" ]]; then
    pass "the bus tells each change and caret move: $HEARD"
else
    fail "the bus should tell \"$WANT\", told \"$HEARD\" ($(tail -n1 "$TMP/listen.err" 2>/dev/null))"
fi

kill "$APP" 2>/dev/null
wait "$APP" 2>/dev/null
APP=""
finish
