#!/usr/bin/env bash
# A screen reader's request for the whole text of a 1 GB document: the real program under a
# private Xvfb with an accessibility bus of its own is asked, through AT-SPI, for all of it, then
# for its caret and the line there. Both must be answered: an answer above D-Bus's message limit
# would close the program's connection to the bus for good. The 1 GB file is written under
# RUN_PARENT (default /tmp) and removed at the end. Usage: a11y_large.sh <path-to-skerrin>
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

begin_run a11y_large APP LAUNCHER_PID BUS_PID
APP=""
BUS_PID=""
LAUNCHER_PID=""

start_xvfb
start_a11y_bus

# 1 GB of lines of 64 bytes, and a last one without a line break, where the caret of a file just
# opened stands.
"$PY" - "$TMP/large.txt" <<'PYEOF'
import sys
line = b"x = compute_total(a, b) + 42  # a line of sixty-four bytes ....\n"
assert len(line) == 64
with open(sys.argv[1], "wb") as f:
    block = line * (1 << 14)
    for _ in range((1 << 30) // len(block)):
        f.write(block)
    f.write(b"the last line")
PYEOF
start_on_file APP "$TMP/large.txt"
pass "the 1 GB document opens"

if JSON=$("$PY" "$HERE/a11y.py" whole-then-line "$APP" "Текст документа" 2>"$TMP/ask.err"); then
    WHOLE=$("$PY" -c 'import json,sys; print(json.loads(sys.argv[1])["whole"])' "$JSON")
    CARET=$("$PY" -c 'import json,sys; print(json.loads(sys.argv[1])["caret"])' "$JSON")
    LINE=$("$PY" -c 'import json,sys; print(json.loads(sys.argv[1])["line"])' "$JSON")
    if [[ $WHOLE =~ ^[0-9]+$ ]] && ((WHOLE > 0 && WHOLE <= 1048576)); then
        pass "the whole text is answered, cut to $WHOLE code units"
    else
        fail "the whole text should come back cut to at most 1 MiB, came: $WHOLE"
    fi
    END=$(((1 << 30) + 13))
    if [[ $CARET == "$END" && $LINE == "['the last line', $((END - 13)), $END]" ]]; then
        pass "then the caret ($CARET) and its line are answered"
    else
        fail "then the caret should be $END, at the end of the line \"the last line\", were $CARET and $LINE"
    fi
else
    fail "the program stays on the accessibility bus after the request for the whole text ($(tail -n2 "$TMP/ask.err"))"
fi

kill "$APP" 2>/dev/null
wait "$APP" 2>/dev/null
APP=""
finish
