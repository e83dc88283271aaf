#!/usr/bin/env bash
# End-to-end smoke test: the real skerrin binary under a private Xvfb, driven by real X key
# events. Usage: smoke.sh <path-to-skerrin> <source-dir>
# SKERRIN_UPDATE_SCREENSHOT=1 also refreshes <source-dir>/docs/screenshot.png.
set -u

if [[ $# -ne 2 ]]; then
    echo "usage: $0 <path-to-skerrin> <source-dir>" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
SRC=$(readlink -f "$2")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# python3-xlib is a Debian package: only the system interpreter sees it, not a pyenv one on PATH.
XSHOT=(/usr/bin/python3 "$HERE/xshot.py")
OUT_DIR="$(dirname "$SKERRIN")/e2e"
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

require_tools Xvfb xdotool xdpyinfo /usr/bin/python3

begin_run e2e APP_PIDS
APP_PIDS=()

# ---- the no-display path, before any server of ours exists --------------------------------
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$SKERRIN" 2>&1 >/dev/null)
rc=$?
if [[ $rc -ne 0 && $rc -ne 124 ]] && grep -qi display <<<"$err"; then
    pass "without DISPLAY it exits with $rc and says: $(head -n1 <<<"$err")"
else
    fail "without DISPLAY it should exit non-zero quickly mentioning the display (rc=$rc, stderr: $err)"
fi

free_display
dead=$FREE_DISPLAY
err=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$dead" timeout 10 "$SKERRIN" 2>&1 >/dev/null)
rc=$?
if [[ $rc -ne 0 && $rc -ne 124 ]] && grep -qi display <<<"$err"; then
    pass "with DISPLAY=:$dead (no server) it exits with $rc"
else
    fail "with DISPLAY=:$dead (no server) it should exit non-zero mentioning the display (rc=$rc)"
fi

# ---- our own X server ----------------------------------------------------------------------
start_xvfb
# xdotool types a character missing from the keymap by remapping a spare keycode on the fly,
# and the program reads some of those presses before the new map (about half the Cyrillic
# letters went missing); with a Russian group beside the US one it presses real keys instead.
setxkbmap -layout us,ru 2>/dev/null || true

count() { "${XSHOT[@]}" count "$@" 2>/dev/null || echo -1; }
rows() { "${XSHOT[@]}" rows "$@" 2>/dev/null || echo -1; }

# ---- a file given on the command line ------------------------------------------------------
SAMPLE="$TMP/hello_e2e.py"
printf 'def f(x):\n    return x  # note\n' >"$SAMPLE"
"$SKERRIN" "$SAMPLE" >"$TMP/file.log" 2>&1 &
PID_FILE=$!
APP_PIDS+=("$PID_FILE")
if W1=$(wait_window "$PID_FILE" "Skerrin - hello_e2e.py"); then
    pass "with a file argument the window is titled \"Skerrin - hello_e2e.py\""
    read -r X1 Y1 WD1 HT1 <<<"$(geometry_of "$W1")"
    # The gutter is wider than 40 px with any sane font; past it the sample's first two
    # lines must have put glyphs on the editing background.
    # Below the menu bar, where the editing area's background starts.
    TOP1=$("${XSHOT[@]}" top $((X1 + WD1 - 60)) "$Y1" $((HT1 / 2)) 1e1e1e 2>/dev/null || echo -1)
    [[ $TOP1 -ge $Y1 ]] || TOP1=$Y1
    ink=$(count $((X1 + 60)) "$TOP1" $((WD1 - 100)) $((HT1 / 4)) 1e1e1e 40)
    if [[ $ink -gt 100 ]]; then
        pass "the loaded file is drawn ($ink text pixels)"
    else
        fail "the loaded file should be drawn in the editing area ($ink text pixels)"
    fi
    # Both instances open at 0,0 with no window manager to place them.
    xdotool windowmove "$W1" 600 500 2>/dev/null
else
    fail "with a file argument a window titled \"Skerrin - hello_e2e.py\" appears (saw: $(titles_of "$PID_FILE"); log: $(tail -n3 "$TMP/file.log"))"
fi

# ---- no arguments --------------------------------------------------------------------------
"$SKERRIN" >"$TMP/empty.log" 2>&1 &
PID_EMPTY=$!
APP_PIDS+=("$PID_EMPTY")
if ! W2=$(wait_window "$PID_EMPTY" "Skerrin"); then
    fail "with no argument a window titled exactly \"Skerrin\" appears (saw: $(titles_of "$PID_EMPTY"); log: $(tail -n3 "$TMP/empty.log"))"
    finish
fi
pass "with no argument the window is titled exactly \"Skerrin\""
read -r X2 Y2 WD2 HT2 <<<"$(geometry_of "$W2")"
if [[ "${WD2}x${HT2}" == "1000x650" ]]; then
    pass "the main window is 1000x650"
else
    fail "the main window should be 1000x650, is ${WD2}x${HT2}"
fi

# Regions, relative to the window: the left 25 px hold the gutter's digits, the editing area
# is sampled from x=60 (clear of the gutter and of the caret at column 0) to short of the
# scroll bar, over a quarter of the window's height from the pane's top, below the menu bar.
PANE_Y=$("${XSHOT[@]}" top $((X2 + WD2 / 2)) "$Y2" $((HT2 / 2)) 1e1e1e 2>/dev/null || echo -1)
[[ $PANE_Y -ge $Y2 ]] || PANE_Y=$Y2
GX=$X2 GY=$PANE_Y GW=25 GH=$((HT2 / 4))
EX=$((X2 + 60)) EY=$PANE_Y EW=$((WD2 - 100)) EH=$((HT2 / 4))
mid=$(count $((X2 + WD2 / 2)) $((Y2 + HT2 / 2)) 1 1 1e1e1e 0)
if [[ $mid -eq 0 ]]; then
    pass "the editing area background is #1e1e1e"
else
    fail "the editing area background should be #1e1e1e"
fi
# The gutter's own colour belongs to the theme; it is read off an empty spot low in the gutter.
gutter_bg=$("${XSHOT[@]}" pixel $((X2 + 5)) $((Y2 + HT2 / 2)))

ink_before=$(count "$EX" "$EY" "$EW" "$EH" 1e1e1e 40)
gutter_before=$(rows "$GX" "$GY" "$GW" "$GH" "$gutter_bg" 40)
if [[ $ink_before -ge 0 && $ink_before -lt 20 && $gutter_before -gt 0 ]]; then
    pass "an empty document: blank editing area, one line number ($gutter_before gutter rows)"
else
    fail "an empty document should show a blank editing area (ink $ink_before) and a line number (gutter rows $gutter_before)"
fi

# No window manager: windowactivate would fail, so the click and windowfocus give focus.
xdotool mousemove --window "$W2" 300 200 click 1
xdotool windowfocus --sync "$W2" 2>/dev/null
sleep 0.2
xdotool type --delay 20 'def main(): pass'
xdotool key Return

ink_after=-1 gutter_after=-1
for _ in $(seq 30); do
    ink_after=$(count "$EX" "$EY" "$EW" "$EH" 1e1e1e 40)
    gutter_after=$(rows "$GX" "$GY" "$GW" "$GH" "$gutter_bg" 40)
    [[ $ink_after -gt $((ink_before + 150)) && $gutter_after -gt $((gutter_before + 4)) ]] && break
    sleep 0.1
done
if [[ $ink_after -gt $((ink_before + 150)) ]]; then
    pass "typed text shows in the editing area ($ink_before -> $ink_after text pixels)"
else
    fail "typed text should show in the editing area ($ink_before -> $ink_after text pixels)"
fi
if [[ $gutter_after -gt $((gutter_before + 4)) ]]; then
    pass "Return adds a second line number ($gutter_before -> $gutter_after gutter rows)"
else
    fail "Return should add a second line number ($gutter_before -> $gutter_after gutter rows)"
fi

# ---- the README screenshot -----------------------------------------------------------------
xdotool key ctrl+a BackSpace
first=1
for line in 'import os' '' 'def main():' '    # greet' "    print('Привет')" '' 'main()'; do
    [[ $first -eq 1 ]] || xdotool key Return
    first=0
    [[ -n $line ]] && xdotool type --delay 15 "$line"
done
# Park the pointer off the window so no hover effect ends up in the picture.
xdotool mousemove 1270 890
sleep 0.5
mkdir -p "$OUT_DIR"
SHOT="$OUT_DIR/screenshot.png"
rm -f "$SHOT"
if "${XSHOT[@]}" "$SHOT" "$X2" "$Y2" "$WD2" "$HT2" && [[ -s $SHOT ]]; then
    pass "screenshot written to $SHOT"
    if [[ ${SKERRIN_UPDATE_SCREENSHOT:-} == 1 ]]; then
        mkdir -p "$SRC/docs"
        if cp "$SHOT" "$SRC/docs/screenshot.png"; then
            pass "copied to $SRC/docs/screenshot.png"
        else
            fail "copy to $SRC/docs/screenshot.png"
        fi
    fi
else
    fail "screenshot written to $SHOT"
fi

for pid in "${APP_PIDS[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then
        pass "skerrin (pid $pid) still running at the end"
    else
        fail "skerrin (pid $pid) exited early"
    fi
done

finish
