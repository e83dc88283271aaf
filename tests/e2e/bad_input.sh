#!/usr/bin/env bash
# The real program on bad input under a private Xvfb: devices, folders, loops, files too large,
# every kind of invalid UTF-8 at the start and across the 1 MiB edge of the load's blocks, NUL
# bytes, a BOM alone, an empty file, a 1.2 MB line, and files mutated from the project's own by a
# seeded mutator (tests/e2e/bad_inputs.py writes them and the expected outcome of each). Each is
# opened at start-up (command-line argument) and some through the Open dialog; each must end
# within 5 s in the document (saved back with Control+S and compared byte for byte) or in the load
# error box with exactly the expected text, and the program must exit with 0 when its window is
# closed. The box's text is read from the accessibility bus, as a screen reader reads it.
# SKERRIN_E2E_CASE_SECONDS replaces the 5 s (a sanitizer build runs several times slower).
# Usage: bad_input.sh <path-to-skerrin> <source-dir> [quick]
set -u

if [[ $# -lt 2 ]]; then
    echo "usage: $0 <path-to-skerrin> <source-dir> [quick]" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
SRC=$(readlink -f "$2")
QUICK=${3:-}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PY=/usr/bin/python3
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

require_tools Xvfb xdotool xdpyinfo xwininfo dbus-daemon "$PY" /usr/libexec/at-spi-bus-launcher

begin_run bad APP LAUNCHER_PID BUS_PID
APP=""
BUS_PID=""
LAUNCHER_PID=""

start_xvfb
start_a11y_bus

mkdir -p "$TMP/in"
if ! "$PY" "$HERE/bad_inputs.py" "$TMP/in" "$SRC" $QUICK >"$TMP/table" 2>"$TMP/gen.log"; then
    fail "the inputs are written ($(tail -n2 "$TMP/gen.log"))"
    finish
fi

LIMIT=${SKERRIN_E2E_CASE_SECONDS:-5}
elapsed_since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }'; }
# The first visible window of APP titled exactly $1, now (no waiting).
window_now() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == "$1" ]] && echo "$w" && return 0
    done
    return 1
}
# The error box's text ("Ошибка|" and the label texts) if one is shown now.
box_now() {
    "$PY" "$HERE/a11y.py" texts "$APP" 2>/dev/null | grep -m1 '^Ошибка|' | cut -d'|' -f2-
}
# Waits up to LIMIT seconds from $1 for APP to exit and sets RC to its exit status, or "hung".
wait_exit() {
    local t0=$1
    RC=hung
    while kill -0 "$APP" 2>/dev/null; do
        # Exited but not yet reaped counts as gone.
        [[ $(ps -o stat= -p "$APP" 2>/dev/null) == Z* ]] && break
        (($(awk -v a="$t0" -v b="$EPOCHREALTIME" -v s="$LIMIT" 'BEGIN { print (b - a > s) }'))) && return
        sleep 0.05
    done
    wait "$APP"
    RC=$?
}

# Processor time of APP so far, in clock ticks.
app_ticks() { awk '{ print $14 + $15 }' "/proc/$APP/stat" 2>/dev/null || echo 0; }

press_ctrl() { "$PY" "$HERE/xkeys.py" press ctrl "$1" >/dev/null 2>&1; }
KEY_O=32
KEY_S=39

run_case() {
    local name=$1 path=$2 how=$3 expect=$4 detail=$5
    local label="$name ($how)" t0 outcome="" text="" main="" w
    t0=$EPOCHREALTIME
    if [[ $how == start ]]; then
        "$SKERRIN" "$path" >"$TMP/app.log" 2>&1 &
        APP=$!
        # The change lands while the program reads the file (192 MB take it about a second).
        case $expect in
        grow) (sleep 0.3 && head -c $((16 << 20)) /dev/zero | tr '\0' 'x' >>"$path") & ;;
        shrink) (sleep 0.3 && truncate -s $((64 << 20)) "$path") & ;;
        esac
    else
        "$SKERRIN" >"$TMP/app.log" 2>&1 &
        APP=$!
        if ! main=$(wait_window "$APP" "Skerrin"); then
            fail "$label: the window appears"
            kill "$APP" 2>/dev/null
            APP=""
            return
        fi
        xdotool windowfocus --sync "$main" 2>/dev/null
        press_ctrl $KEY_O
        # The dialog is the visible window that is not the main one.
        local dialog=""
        for _ in $(seq 50); do
            for w in $(xdotool search --onlyvisible --pid "$APP" 2>/dev/null); do
                [[ $w != "$main" ]] && dialog=$w
            done
            [[ -n $dialog ]] && break
            sleep 0.1
        done
        if [[ -z $dialog ]]; then
            fail "$label: Control+O shows the Open dialog"
            kill "$APP" 2>/dev/null
            APP=""
            return
        fi
        xdotool windowfocus --sync "$dialog" 2>/dev/null
        if ! type_path "$APP" "$path"; then
            fail "$label: the path can be typed into the Open dialog's name field"
            kill "$APP" 2>/dev/null
            APP=""
            return
        fi
        local report
        if ! report=$(accept_file_dialog "$APP" 2>&1); then
            fail "$label: the Open dialog takes the typed path ($report)"
            kill "$APP" 2>/dev/null
            APP=""
            return
        fi
        [[ -n $report ]] && echo "$report"
        t0=$EPOCHREALTIME
    fi
    local base=${path##*/} seen_plain="" plain_ticks
    while [[ -z $outcome ]]; do
        if ! kill -0 "$APP" 2>/dev/null; then
            outcome=exited
            break
        fi
        text=$(box_now)
        if [[ -n $text ]]; then
            outcome=box
        elif window_now "Skerrin - $base" >/dev/null; then
            outcome=doc
        elif [[ $how == start ]] && window_now "Skerrin" >/dev/null; then
            # No box yet: silent once the plain window has stood for a second and the program
            # is idle (a slow machine may still be reading the file behind it). The idle check
            # asks the bus nothing, since answering it costs the program processor time; the
            # load's error box may come up at its end, so the box is asked for once more.
            if [[ -z $seen_plain ]]; then
                seen_plain=$EPOCHREALTIME
            elif (($(awk -v a="$seen_plain" -v b="$EPOCHREALTIME" 'BEGIN { print (b - a > 1) }'))); then
                plain_ticks=$(app_ticks)
                sleep 0.5
                if (($(app_ticks) - plain_ticks <= 5)); then
                    text=$(box_now)
                    if [[ -n $text ]]; then outcome=box; else outcome=silent; fi
                else
                    seen_plain=""
                fi
            fi
        fi
        if [[ -z $outcome ]] &&
            (($(awk -v a="$t0" -v b="$EPOCHREALTIME" -v s="$LIMIT" 'BEGIN { print (b - a > s) }'))); then
            outcome=hung
            text="windows: $(titles_of "$APP")"
        fi
        [[ -z $outcome ]] && sleep 0.05
    done
    local took
    took=$(elapsed_since "$t0")
    local ok=1
    case "$expect:$outcome" in
    box:box | pending:box)
        [[ $text == "$detail" ]] || ok=0
        ;;
    doc:doc | silent:silent) ;;
    box_or_silent:silent) ;;
    box_or_silent:box) [[ $text == "$detail"* ]] || ok=0 ;;
    grow:box | shrink:box) [[ $text == "$detail" ]] || ok=0 ;;
    grow:doc | shrink:doc) ;;
    *) ok=0 ;;
    esac
    if ((ok)); then
        pass "$label: $outcome in $took s${text:+: $text}"
    elif [[ $expect == pending ]]; then
        echo "PENDING: $label (a fault being mended): wanted \"$detail\", saw $outcome \"$text\""
    else
        fail "$label: wanted $expect${detail:+ \"$detail\"}, saw $outcome after $took s${text:+: \"$text\"}"
    fi
    if [[ $outcome == hung || $outcome == exited ]]; then
        kill "$APP" 2>/dev/null
        wait "$APP" 2>/dev/null
        APP=""
        return
    fi

    # Out of the box (its OK button has the focus), on to the main window.
    if [[ $outcome == box ]]; then
        w=$(for x in $(xdotool search --onlyvisible --pid "$APP" 2>/dev/null); do
            [[ $(xdotool getwindowname "$x" 2>/dev/null) == "Ошибка" ]] && echo "$x"
        done | head -n1)
        xdotool windowfocus --sync "$w" 2>/dev/null
        xdotool key Return
    fi
    local title="Skerrin"
    [[ $outcome == doc ]] && title="Skerrin - $base"
    if ! main=$(wait_window "$APP" "$title"); then
        fail "$label: the window \"$title\" is there after the box (saw: $(titles_of "$APP"))"
        kill "$APP" 2>/dev/null
        APP=""
        return
    fi
    if [[ $outcome == doc && $expect == doc ]]; then
        xdotool windowfocus --sync "$main" 2>/dev/null
        press_ctrl $KEY_S
        local saved=0
        for _ in $(seq 100); do
            cmp -s "$path" "$detail" && saved=1 && break
            sleep 0.05
        done
        if ((saved)); then
            pass "$label: Control+S wrote it back byte for byte ($(stat -c %s "$path") bytes)"
        else
            fail "$label: Control+S wrote it back byte for byte ($(cmp "$path" "$detail" 2>&1 | head -c 200))"
        fi
    fi
    "$PY" "$HERE/xclose.py" "$main"
    wait_exit "$EPOCHREALTIME"
    if [[ $RC == 0 ]]; then
        pass "$label: closing the window ends the program with 0"
    else
        fail "$label: closing the window ends the program with 0 (saw $RC; $(tail -c 300 "$TMP/app.log"))"
        kill "$APP" 2>/dev/null
    fi
    APP=""
}

while IFS=$'\t' read -r name path how expect detail; do
    # SKERRIN_E2E_ONLY, a pattern such as "*(open)", runs only the cases whose label matches it,
    # SKERRIN_E2E_REPEAT times each (for chasing a fault that shows once in many runs).
    # shellcheck disable=SC2053  # a pattern, matched as one
    [[ "$name ($how)" == ${SKERRIN_E2E_ONLY:-*} ]] || continue
    for _ in $(seq "${SKERRIN_E2E_REPEAT:-1}"); do
        # The table writes line breaks of the expected texts as \n, as a11y.py does.
        run_case "$name" "$path" "$how" "$expect" "$detail"
    done
done <"$TMP/table"
finish
