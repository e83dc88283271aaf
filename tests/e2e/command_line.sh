#!/usr/bin/env bash
# The command line of the real program: --help and --version print Russian and exit 0 with no
# display; "--" opens a file whose name starts with a dash; a toolkit option is a file name too.
# Usage: command_line.sh <path-to-skerrin>
set -u

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <path-to-skerrin>" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

require_tools Xvfb xdotool xdpyinfo

begin_run cli APP_PIDS
APP_PIDS=()

# ---- the options, without a display -----------------------------------------------------------
for option in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$SKERRIN" "$option" 2>"$TMP/err")
    rc=$?
    case $option in
        --help) want="Использование: skerrin" ;;
        --version) want="Skerrin, версия " ;;
    esac
    if [[ $rc -eq 0 ]] && grep -qF "$want" <<<"$out" && [[ ! -s $TMP/err ]]; then
        pass "$option prints \"$(head -n1 <<<"$out")\" and exits 0 without a display"
    else
        fail "$option should print \"$want\" and exit 0 (rc $rc, out: $out, err: $(cat "$TMP/err"))"
    fi
done
# Piped, as a package's scripts or a user's "| less" would read it.
if "$SKERRIN" --help | grep -qF -- "--version"; then
    pass "--help through a pipe lists --version"
else
    fail "--help through a pipe should list --version"
fi

# ---- files under a private Xvfb ------------------------------------------------------------------
start_xvfb
cd "$TMP" || exit 1
printf 'x = 1\n' >"$TMP/-dash.py"
printf 'y = 2\n' >"$TMP/-style"

# Each case: the arguments, then the title the window must get.
check_title() {
    local title=$1
    shift
    "$SKERRIN" "$@" >"$TMP/app.log" 2>&1 &
    local pid=$!
    APP_PIDS+=("$pid")
    if wait_window "$pid" "$title" >/dev/null; then
        pass "skerrin $* opens with the title \"$title\""
    else
        fail "skerrin $* should show \"$title\" (saw: $(titles_of "$pid"); log: $(tail -n3 "$TMP/app.log"))"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
check_title "Skerrin - -dash.py" -- -dash.py
check_title "Skerrin - -dash.py" -- "$TMP/-dash.py" ignored-second
# A Qt option such as -style is the program's file argument, not an option for the toolkit.
check_title "Skerrin - -style" -style
check_title "Skerrin" -- /nonexistent/-missing.py
check_title "Skerrin" --
finish
