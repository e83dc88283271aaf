#!/usr/bin/env bash
# Stress documents through the real program under a private Xvfb (not part of the test command;
# scripts/stress.sh builds and runs it): 1 GB of code and prose, 10 million short lines, a 20 MB
# line looked at with wrap off and then on, and 4 million random characters of valid UTF-8 with
# every whitespace code point, NUL, emoji and combining marks (tests/e2e/stress_docs.py writes
# them). Each must open (or fail with the error box), show the status figures of a plain count,
# save back byte for byte with Control+S, and exit with 0 when closed. Prints the time of each
# step and the peak memory (VmHWM) of each document.
# Usage: stress.sh <path-to-skerrin> [SCALE]   (SCALE divides every size, default 1)
set -u

if [[ $# -lt 1 ]]; then
    echo "usage: $0 <path-to-skerrin> [SCALE]" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
SCALE=${2:-1}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PY=/usr/bin/python3
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"
require_tools Xvfb xdotool xdpyinfo dbus-daemon "$PY" /usr/libexec/at-spi-bus-launcher

RUN_PARENT=${SKERRIN_STRESS_DIR:-/tmp} begin_run stress APP LAUNCHER_PID BUS_PID
APP="" BUS_PID="" LAUNCHER_PID=""

start_xvfb
start_a11y_bus

mkdir -p "$TMP/docs"
t=$EPOCHREALTIME
"$PY" "$HERE/stress_docs.py" "$TMP/docs" "$SCALE" >"$TMP/table" || {
    fail "the documents are written"
    finish
}
echo "documents written in $(awk -v a="$t" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }') s"

since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'; }
over() { (($(awk -v a="$1" -v b="$EPOCHREALTIME" -v s="$2" 'BEGIN { print (b - a > s) }'))); }
texts() { "$PY" "$HERE/a11y.py" texts "$APP" 2>/dev/null; }

run_doc() {
    local name=$1 path=$2 wrap=$3 want=$4 t0 line="" main
    cp --sparse=never "$path" "$TMP/expected"
    t0=$EPOCHREALTIME
    "$SKERRIN" "$path" >"$TMP/app.log" 2>&1 &
    APP=$!
    # Loaded: the title names the file and the status bar shows figures (or the box is up).
    while :; do
        line=$(texts | grep -m1 -E "^(Skerrin - ${path##*/}|Ошибка)\|" || true)
        [[ $line == Ошибка* || $line == *"Символов"* ]] && break
        if over "$t0" 300 || ! kill -0 "$APP" 2>/dev/null; then
            fail "$name: opens within 300 s (saw: $(titles_of "$APP"))"
            kill "$APP" 2>/dev/null
            APP=""
            return
        fi
        sleep 0.2
    done
    local opened
    opened=$(since "$t0")
    if [[ $line == Ошибка* ]]; then
        pass "$name: refused with the box in $opened s: ${line#*|}"
        kill "$APP" 2>/dev/null
        APP=""
        return
    fi
    local status=${line#*|}
    if [[ $status == "$want" ]]; then
        pass "$name: opened in $opened s, status \"$status\""
    else
        fail "$name: opened in $opened s, status \"$status\", reference \"$want\""
    fi
    main=$(wait_window "$APP" "Skerrin - ${path##*/}")
    if [[ $wrap == on ]]; then
        t0=$EPOCHREALTIME
        "$PY" "$HERE/a11y.py" do "$APP" "Перенос строк"
        # The next answer from the window comes once the wrapped layout is done.
        texts >/dev/null
        pass "$name: wrap turned on and the window answers again in $(since "$t0") s"
    fi
    local inode
    inode=$(stat -c %i "$path")
    xdotool windowfocus --sync "$main" 2>/dev/null
    t0=$EPOCHREALTIME
    "$PY" "$HERE/xkeys.py" press ctrl 39 >/dev/null
    # The save replaces the file by renaming a new one over it.
    while [[ $(stat -c %i "$path" 2>/dev/null) == "$inode" ]]; do
        if over "$t0" 300; then
            fail "$name: Control+S saves within 300 s"
            break
        fi
        sleep 0.1
    done
    local saved
    saved=$(since "$t0")
    if cmp -s "$path" "$TMP/expected"; then
        pass "$name: saved in $saved s, byte for byte ($(stat -c %s "$path") bytes)"
    else
        fail "$name: saved in $saved s, byte for byte ($(cmp "$path" "$TMP/expected" 2>&1 | head -c 200))"
    fi
    local peak
    peak=$(awk '/^VmHWM/ { printf "%.0f MB", $2 / 1024 }' "/proc/$APP/status")
    t0=$EPOCHREALTIME
    "$PY" "$HERE/xclose.py" "$main"
    while kill -0 "$APP" 2>/dev/null && [[ $(ps -o stat= -p "$APP") != Z* ]]; do
        over "$t0" 60 && break
        sleep 0.1
    done
    if kill -0 "$APP" 2>/dev/null && [[ $(ps -o stat= -p "$APP") != Z* ]]; then
        fail "$name: closing ends the program within 60 s"
        kill "$APP"
    fi
    wait "$APP"
    local rc=$?
    if [[ $rc == 0 ]]; then
        pass "$name: closed in $(since "$t0") s with 0; peak memory $peak"
    else
        fail "$name: closing ends the program with 0 (saw $rc)"
    fi
    APP=""
    rm -f "$TMP/expected"
}

while IFS=$'\t' read -r name path wrap want; do
    run_doc "$name" "$path" "$wrap" "$want"
    rm -f "$path"
done <"$TMP/table"
finish
