# What the end-to-end scripts share: the tally, a private Xvfb and finding the program's windows.
# Sourced by every end-to-end script, which sets START and calls begin_run for TMP and its clean-up.
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

passed=0
failed=0
pass() {
    echo "PASS: $1"
    passed=$((passed + 1))
}
fail() {
    echo "FAIL: $1"
    failed=$((failed + 1))
}
finish() {
    echo "time: $(awk -v a="$START" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }') s"
    echo "$passed passed, $failed failed"
    exit $((failed > 0))
}

# Fails and stops unless every TOOL is on PATH and the program at $SKERRIN can be run.
require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            fail "required tool $tool is installed"
            finish
        fi
    done
    if [[ ! -x $SKERRIN ]]; then
        fail "skerrin binary exists at $SKERRIN"
        finish
    fi
}

display_free() {
    [[ ! -e /tmp/.X11-unix/X$1 && ! -e /tmp/.X$1-lock ]]
}

# The display numbers the scripts may take, from SKERRIN_DISPLAYS ("FIRST-LAST", default
# 100-999): runs that share a machine (CI jobs, several work trees) each give theirs a range of
# its own. Sets DISPLAYS to the numbers of the range, starting at a random one and wrapping
# round, so that runs within one range seldom reach for the same number at once.
display_range() {
    local range=${SKERRIN_DISPLAYS:-100-999} first last count start k
    if [[ ! $range =~ ^([0-9]+)-([0-9]+)$ ]] || ((BASH_REMATCH[1] > BASH_REMATCH[2])); then
        fail "SKERRIN_DISPLAYS names a range of display numbers, FIRST-LAST (it is \"$range\")"
        finish
    fi
    first=$((10#${BASH_REMATCH[1]}))
    last=$((10#${BASH_REMATCH[2]}))
    count=$((last - first + 1))
    start=$((RANDOM % count))
    DISPLAYS=()
    for ((k = 0; k < count; k++)); do DISPLAYS+=($((first + (start + k) % count))); done
}

# Sets FREE_DISPLAY to a display number of the range that no server holds (empty if none is).
free_display() {
    local n
    FREE_DISPLAY=""
    display_range
    for n in "${DISPLAYS[@]}"; do
        if display_free "$n"; then
            FREE_DISPLAY=$n
            return
        fi
    done
}

# Starts Xvfb on a free display of the range that accepts connections and sets DISP and
# XVFB_PID. Another run may take a number between our check and Xvfb's lock, so a server that
# dies at start means "try the next number", not failure.
start_xvfb() {
    local n
    DISP=""
    display_range
    for n in "${DISPLAYS[@]}"; do
        display_free "$n" || continue
        Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1280x900x24}" -noreset -nolisten tcp >"$TMP/xvfb.log" 2>&1 &
        XVFB_PID=$!
        for _ in $(seq 50); do
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then
                DISP=$n
                break
            fi
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
        [[ -n $DISP ]] && break
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=""
    done
    if [[ -z $DISP ]]; then
        fail "Xvfb started and accepts connections ($(tail -n3 "$TMP/xvfb.log" 2>/dev/null))"
        finish
    fi
    pass "Xvfb :$DISP accepts connections"
    # CTest kills a timed-out test with SIGKILL, which no trap sees; this keeps the server (and,
    # through it, every client) from outliving us.
    (
        while kill -0 $$ 2>/dev/null; do sleep 1; done
        kill "$XVFB_PID" 2>/dev/null
    ) >/dev/null 2>&1 &
    WATCHDOG_PID=$!
    export DISPLAY=":$DISP"
    # Without this Qt loads the software GL driver under Xvfb, which costs seconds per start.
    export QT_XCB_GL_INTEGRATION=none
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

# Prints the id of the visible window of PID whose title is exactly TITLE. Qt also keeps an
# invisible 1x1 leader window named after the application, hence --onlyvisible; the title is
# compared in full because `xdotool search --name` is an unanchored regex.
wait_window() {
    local pid=$1 title=$2 w
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || return 1
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            if [[ $(xdotool getwindowname "$w" 2>/dev/null) == "$title" ]]; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# The titles of the visible windows of PID, each in quotes.
titles_of() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        printf '"%s" ' "$(xdotool getwindowname "$w" 2>/dev/null)"
    done
}

# Prints "X Y WIDTH HEIGHT" of the window W.
geometry_of() {
    xdotool getwindowgeometry --shell "$1" |
        awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }'
}

# Makes the run's scratch folder TMP (under RUN_PARENT, default /tmp) and arranges that, however
# the script ends, the processes whose ids the named variables hold (plain or arrays), then the
# server and its watchdog, are stopped and TMP is removed. Usage: begin_run NAME [VARIABLE...]
begin_run() {
    local name=$1
    shift
    RUN_KILLS=("$@")
    TMP=$(mktemp -d "${RUN_PARENT:-/tmp}/skerrin-$name.XXXXXX")
    XVFB_PID=""
    WATCHDOG_PID=""
    trap end_run EXIT
    trap 'exit 1' INT TERM HUP
}

# shellcheck disable=SC2317  # reached through the trap
end_run() {
    local name pid
    for name in "${RUN_KILLS[@]}" XVFB_PID WATCHDOG_PID; do
        [[ -v $name ]] || continue
        local -n pids=$name
        for pid in "${pids[@]}"; do [[ -n $pid ]] && kill "$pid" 2>/dev/null; done
        unset -n pids
    done
    wait 2>/dev/null
    rm -rf "$TMP"
}

# Starts a session bus of the run's own with the accessibility bus on it and switches
# accessibility on, before the program starts (Qt asks once, at start-up). Sets BUS_PID and
# LAUNCHER_PID (name both in begin_run) and exports DBUS_SESSION_BUS_ADDRESS.
start_a11y_bus() {
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$TMP/bus.addr" 4>"$TMP/bus.pid"
    BUS_PID=$(cat "$TMP/bus.pid")
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(cat "$TMP/bus.addr")
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$TMP/a11y.log" 2>&1 &
    LAUNCHER_PID=$!
    for _ in $(seq 50); do /usr/bin/python3 "$E2E_DIR/a11y.py" enable 2>/dev/null && break; sleep 0.1; done
    unset XDG_RUNTIME_DIR
}

# Whether X window W is a popup (a menu, a completer's list): the only windows that bypass the
# window manager. A popup carries the program's name as its title, as a plain dialog does.
is_popup() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'
}

# Waits up to 3 s until program PID shows no popup: the completer list that a file dialog's name
# field opens while a path is typed takes the next Return for itself.
no_popup() {
    local w shown
    for _ in $(seq 60); do
        shown=0
        for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
            is_popup "$w" && shown=1
        done
        ((shown)) || return 0
        sleep 0.05
    done
}

# Types PATH into the focused text field of program PID (the name field of a file dialog that
# has just opened) and makes sure, through the accessibility bus, that the field holds exactly
# PATH. A dialog that has only just been mapped may drop the first keys on a slow machine, so
# the keys are typed only once the field has the focus, and typed again (over a select-all)
# while the field holds something else; then waits for the completer popup to close, so that a
# Return typed next reaches the dialog. Needs start_a11y_bus. Fails after 10 s.
type_path() {
    local pid=$1 path=$2 text
    for _ in $(seq 100); do
        /usr/bin/python3 "$E2E_DIR/a11y.py" focused "$pid" >/dev/null 2>&1 && break
        sleep 0.1
    done
    for _ in 1 2 3 4 5; do
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 5 "$path"
        for _ in $(seq 20); do
            text=$(/usr/bin/python3 "$E2E_DIR/a11y.py" focused "$pid" 2>/dev/null)
            if [[ $text == "$path" ]]; then
                no_popup "$pid"
                return 0
            fi
            sleep 0.1
        done
    done
    return 1
}

# Presses Return in the file dialog ("Открыть" or "Сохранить как") of program PID that holds a
# typed path, and makes sure the dialog takes it. The dialog's completer may open its list a
# moment after the last key, once the folder has been read, and that list takes a Return for
# itself: while the dialog stays and no list is open, Return is pressed again (three times at
# most, 3 s apart, which a dialog that merely answers slowly never needs).
accept_file_dialog() {
    local pid=$1 w open
    for _ in 1 2 3; do
        no_popup "$pid"
        xdotool key Return
        for _ in $(seq 60); do
            open=0
            for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
                case $(xdotool getwindowname "$w" 2>/dev/null) in
                "Открыть" | "Сохранить как") open=1 ;;
                esac
            done
            ((open)) || return 0
            sleep 0.05
        done
    done
    return 1
}
