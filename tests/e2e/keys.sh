#!/usr/bin/env bash
# End-to-end test of the Control shortcuts: the real skerrin binary under a private Xvfb whose
# keyboard has a US and a Russian group, the Russian one active, driven by XTEST key events of
# physical keys. Usage: keys.sh <path-to-skerrin>
set -u

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <path-to-skerrin>" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# python3-xlib is a Debian package: only the system interpreter sees it.
XSHOT=(/usr/bin/python3 "$HERE/xshot.py")
XKEYS=(/usr/bin/python3 "$HERE/xkeys.py")
OUT_DIR="$(dirname "$SKERRIN")/e2e"
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

# X keycodes (evdev + 8) of the keys used, by the letter they carry on a US keyboard.
K_A=38 K_S=39 K_F=41 K_V=55 K_Z=52 K_B=56 K_X=53 K_C=54 K_EQUAL=21
# The same under every group: the editing keys.
K_DELETE=119 K_INSERT=118 K_HOME=110 K_RIGHT=114

require_tools Xvfb xdotool xdpyinfo setxkbmap xclip /usr/bin/python3

begin_run keys APP_PID CLIP_PIDS
APP_PID=""
CLIP_PIDS=()

start_xvfb

if setxkbmap -layout us,ru && [[ $("${XKEYS[@]}" group 1) == 1 ]]; then
    pass "the keyboard has the groups us,ru with the Russian one active"
else
    fail "the keyboard should have the groups us,ru with the Russian one active"
    finish
fi



DOC="$TMP/keys.txt"
printf 'abc\n' >"$DOC"
start_on_file APP_PID "$DOC"
pass "the document opens in a window titled \"Skerrin - keys.txt\""
read -r WX WY WW WH <<<"$(geometry_of "$W")"
# No window manager: the click (below the text, so the caret goes to the end) gives focus.
xdotool mousemove --window "$W" 400 500 click 1
xdotool windowfocus --sync "$W" 2>/dev/null
sleep 0.3

# Control with the key that carries S saves; the file is removed first so that its return
# proves the save ran. Expects the bytes given as a printf format.
expect_saved() {
    local what=$1 format=$2 i
    rm -f "$DOC"
    "${XKEYS[@]}" press ctrl "$K_S"
    for i in $(seq 30); do
        [[ -e $DOC ]] && break
        sleep 0.1
    done
    printf "$format" >"$TMP/expected"
    if [[ -e $DOC ]] && cmp -s "$DOC" "$TMP/expected"; then
        pass "$what (file: $(od -An -c "$DOC" | tr -s ' '))"
    elif [[ -e $DOC ]]; then
        fail "$what: the file holds $(od -An -c "$DOC" | tr -s ' '), expected $(od -An -c "$TMP/expected" | tr -s ' ')"
    else
        fail "$what: Control+S wrote no file"
    fi
}

# The key that carries A types "ф" under the Russian group.
"${XKEYS[@]}" press "$K_A"
expect_saved "Control with the key that carries S saves under the Russian group" 'abc\n\xd1\x84'
# Had that press typed "ы" as well, the next save would show it.
"${XKEYS[@]}" press "$K_A"
expect_saved "the save typed nothing" 'abc\n\xd1\x84\xd1\x84'

printf 'XY' | xclip -selection clipboard -i 2>/dev/null &
CLIP_PIDS+=($!)
sleep 0.3
"${XKEYS[@]}" press ctrl "$K_V"
expect_saved "Control with the key that carries V pastes the clipboard once" \
    'abc\n\xd1\x84\xd1\x84XY'

"${XKEYS[@]}" press ctrl "$K_Z"
expect_saved "Control with the key that carries Z undoes one step" 'abc\n\xd1\x84\xd1\x84'

# The size: the gutter's digits grow with the editor font.
TOP=$("${XSHOT[@]}" top $((WX + WW - 60)) "$WY" $((WH / 2)) 1e1e1e 2>/dev/null || echo -1)
[[ $TOP -ge $WY ]] || TOP=$WY
GUTTER_BG=$("${XSHOT[@]}" pixel $((WX + 5)) $((WY + WH / 2)))
gutter_ink() { "${XSHOT[@]}" count "$WX" "$TOP" 30 $((WH / 3)) "$GUTTER_BG" 40 2>/dev/null || echo -1; }
ink_before=$(gutter_ink)
"${XKEYS[@]}" press ctrl "$K_EQUAL" "$K_EQUAL" "$K_EQUAL" "$K_EQUAL"
ink_after=$ink_before
for _ in $(seq 30); do
    ink_after=$(gutter_ink)
    [[ $ink_after -gt $((ink_before * 13 / 10)) ]] && break
    sleep 0.1
done
if [[ $ink_before -gt 0 && $ink_after -gt $((ink_before * 13 / 10)) ]]; then
    pass "Control+\"=\" four times grows the font (gutter ink $ink_before -> $ink_after pixels)"
else
    fail "Control+\"=\" four times should grow the font (gutter ink $ink_before -> $ink_after pixels)"
fi
expect_saved "the size keys typed nothing" 'abc\n\xd1\x84\xd1\x84'

windows_before=$(titles_of "$APP_PID")
"${XKEYS[@]}" press ctrl "$K_B"
sleep 0.5
windows_after=$(titles_of "$APP_PID")
if [[ $windows_after == "$windows_before" ]]; then
    pass "Control with the key that carries B opens nothing ($windows_after)"
else
    fail "Control with the key that carries B should open nothing ($windows_before -> $windows_after)"
fi
expect_saved "Control with the key that carries B types nothing (\"и\" under Russian)" \
    'abc\n\xd1\x84\xd1\x84'

clipboard() { xclip -selection clipboard -o 2>/dev/null; }
offer_clipboard() {
    printf '%s' "$1" | xclip -selection clipboard -i 2>/dev/null &
    CLIP_PIDS+=($!)
    sleep 0.3
}

# The Windows clipboard keys.
"${XKEYS[@]}" press ctrl "$K_A"
"${XKEYS[@]}" press ctrl "$K_INSERT"
sleep 0.3
if [[ $(clipboard) == $'abc\nфф' ]]; then
    pass "Control+Insert copies the selection"
else
    fail "Control+Insert should copy the selection (clipboard: $(clipboard | od -An -c | tr -s ' '))"
fi
"${XKEYS[@]}" press shift "$K_DELETE"
expect_saved "Shift+Delete cuts the selection" ''
"${XKEYS[@]}" press shift "$K_INSERT"
expect_saved "Shift+Insert pastes the clipboard" 'abc\n\xd1\x84\xd1\x84'

# Alt+Right and Alt+Shift+Right are no keys of a text field: the view stays, the caret too.
# The caret blinks inside the region: the least ink over more than one blink is the text's alone.
text_ink() {
    local least=-1 n
    for _ in 1 2 3 4 5 6; do
        n=$("${XSHOT[@]}" count $((WX + 60)) "$TOP" 300 60 1e1e1e 40 2>/dev/null || echo -1)
        ((least < 0 || (n >= 0 && n < least))) && least=$n
        sleep 0.25
    done
    echo "$least"
}
"${XKEYS[@]}" press ctrl "$K_HOME"
sleep 0.3
ink_before=$(text_ink)
"${XKEYS[@]}" press alt "$K_RIGHT" "$K_RIGHT"
"${XKEYS[@]}" press alt shift "$K_RIGHT" "$K_RIGHT"
sleep 0.3
ink_after=$(text_ink)
if [[ $ink_before -gt 0 && $ink_after == "$ink_before" ]]; then
    pass "Alt+Right and Alt+Shift+Right leave the view where it was (ink $ink_before -> $ink_after)"
else
    fail "Alt+Right and Alt+Shift+Right should leave the view where it was (ink $ink_before -> $ink_after)"
fi
"${XKEYS[@]}" press "$K_A"
expect_saved "Alt+Right left the caret at the start" '\xd1\x84abc\n\xd1\x84\xd1\x84'
"${XKEYS[@]}" press ctrl "$K_Z"

# Control with the wheel steps the size, as the size keys do.
xdotool mousemove --window "$W" 400 200
ink_before=$(gutter_ink)
"${XKEYS[@]}" wheel ctrl down 3
ink_after=$ink_before
for _ in $(seq 30); do
    ink_after=$(gutter_ink)
    [[ $ink_after -lt $((ink_before * 9 / 10)) ]] && break
    sleep 0.1
done
if [[ $ink_before -gt 0 && $ink_after -lt $((ink_before * 9 / 10)) ]]; then
    pass "Control with the wheel turned down three notches shrinks the font (gutter ink $ink_before -> $ink_after pixels)"
else
    fail "Control with the wheel turned down should shrink the font (gutter ink $ink_before -> $ink_after pixels)"
fi
"${XKEYS[@]}" wheel ctrl up 3
expect_saved "the wheel typed nothing" 'abc\n\xd1\x84\xd1\x84'

# Control with the key that carries F opens the find dialog; inside it Control+S and Control+F
# are the dialog's own, so nothing is saved and no second dialog opens.
find_dialogs() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == "Поиск и замена" ]] && echo "$w"
    done
}
"${XKEYS[@]}" press ctrl "$K_F"
FIND=""
for _ in $(seq 30); do
    FIND=$(find_dialogs | head -n1)
    [[ -n $FIND ]] && break
    sleep 0.1
done
if [[ -n $FIND ]]; then
    pass "Control with the key that carries F opens the find dialog"
    # No window manager: the new window opens over the menu bar and gets the keyboard only
    # when told.
    xdotool windowmove "$FIND" 700 500 2>/dev/null
    xdotool windowfocus --sync "$FIND" 2>/dev/null
    sleep 0.3
    rm -f "$DOC"
    "${XKEYS[@]}" press ctrl "$K_S"
    "${XKEYS[@]}" press ctrl "$K_F"
    sleep 0.5
    if [[ ! -e $DOC && $(find_dialogs | wc -l) -eq 1 ]]; then
        pass "in the find dialog Control+S saves nothing and Control+F opens no second dialog"
    else
        fail "in the find dialog Control+S and Control+F should do nothing of the program's own (file saved: $([[ -e $DOC ]] && echo yes || echo no); dialogs: $(find_dialogs | wc -l))"
    fi
    # The field's own editing keys under the Russian layout alone, which has no Latin letter
    # for Qt to fall back on: paste, select all, cut, undo, copy.
    setxkbmap -layout ru
    sleep 0.5
    xdotool windowfocus --sync "$FIND" 2>/dev/null
    offer_clipboard QQ
    "${XKEYS[@]}" press ctrl "$K_V"
    offer_clipboard zz
    "${XKEYS[@]}" press ctrl "$K_A"
    "${XKEYS[@]}" press ctrl "$K_X"
    sleep 0.3
    cut=$(clipboard)
    "${XKEYS[@]}" press ctrl "$K_Z"
    offer_clipboard yy
    "${XKEYS[@]}" press ctrl "$K_A"
    "${XKEYS[@]}" press ctrl "$K_C"
    sleep 0.3
    copied=$(clipboard)
    if [[ $cut == QQ && $copied == QQ ]]; then
        pass "under the Russian layout alone Control with V, A, X, Z and C edit the find field"
    else
        fail "under the Russian layout alone Control with V, A, X, Z and C should edit the find field (cut: \"$cut\", copied after undo: \"$copied\")"
    fi
    setxkbmap -layout us,ru
    "${XKEYS[@]}" group 1 >/dev/null
    sleep 0.3
    xdotool windowfocus --sync "$W" 2>/dev/null
else
    fail "Control with the key that carries F should open the find dialog (saw: $(titles_of "$APP_PID"))"
fi

# A picture of the File menu for the record.
xdotool mousemove --window "$W" 20 10 click 1
sleep 0.5
mkdir -p "$OUT_DIR"
if "${XSHOT[@]}" "$OUT_DIR/menu.png" "$WX" "$WY" 500 250; then
    pass "screenshot of the open menu written to $OUT_DIR/menu.png"
else
    fail "screenshot of the open menu written to $OUT_DIR/menu.png"
fi
xdotool key Escape

if kill -0 "$APP_PID" 2>/dev/null; then
    pass "skerrin still running at the end"
else
    fail "skerrin exited early"
fi
finish
