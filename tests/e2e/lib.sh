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

# Starts $SKERRIN on FILE (its output in $TMP/app.log), puts its process id in the variable
# named PID_VAR (one the run's end kills) and waits for its window "Skerrin - <FILE's name>":
# sets W to it, or fails the run with the windows and the log it saw.
start_on_file() {
    local -n start_pid=$1
    local title="Skerrin - ${2##*/}"
    "$SKERRIN" "$2" >"$TMP/app.log" 2>&1 &
    start_pid=$!
    if ! W=$(wait_window "$start_pid" "$title"); then
        fail "a window titled \"$title\" appears (saw: $(titles_of "$start_pid"); log: $(tail -n3 "$TMP/app.log"))"
        finish
    fi
}

# Whether X window W is a popup (a menu, a completer's list): the only windows that bypass the
# window manager. A popup carries the program's name as its title, as a plain dialog does.
is_popup() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'
}

# Whether program PID shows a popup now.
shows_popup() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        is_popup "$w" && return 0
    done
    return 1
}

# Waits up to 3 s until program PID shows no popup: the completer list that a file dialog's name
# field opens while a path is typed takes the next Return for itself.
no_popup() {
    for _ in $(seq 60); do
        shows_popup "$1" || return 0
        sleep 0.05
    done
}

# The title of the file dialog ("Открыть" or "Сохранить как") program PID shows, if any.
file_dialog_title() {
    local w title
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        title=$(xdotool getwindowname "$w" 2>/dev/null)
        case $title in
        "Открыть" | "Сохранить как")
            echo "$title"
            return 0
            ;;
        esac
    done
    return 1
}

# Types PATH into the focused text field of the file dialog program PID has just opened (its name
# field) and makes sure, through the accessibility bus, that the field holds exactly PATH. A
# dialog that has only just been mapped may drop the first keys on a slow machine, so the keys
# are typed only once the dialog's field has the focus, and typed again (over a select-all)
# while the field holds something else; then waits for the completer popup to close, so that a
# Return typed next reaches the dialog. Needs start_a11y_bus. Fails after about 10 s.
type_path() {
    local pid=$1 path=$2 text title=""
    for _ in $(seq 100); do
        title=$(file_dialog_title "$pid") &&
            /usr/bin/python3 "$E2E_DIR/a11y.py" focused "$pid" "$title" >/dev/null 2>&1 && break
        sleep 0.1
    done
    [[ -n $title ]] || return 1
    for _ in 1 2 3 4 5; do
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 5 "$path"
        for _ in $(seq 20); do
            text=$(/usr/bin/python3 "$E2E_DIR/a11y.py" focused "$pid" "$title" 2>/dev/null)
            if [[ $text == "$path" ]]; then
                no_popup "$pid"
                return 0
            fi
            sleep 0.1
        done
    done
    return 1
}

# What program PID is doing, for a report: its state, its processor time in half a second, and
# where each of its threads waits.
process_report() {
    local pid=$1 a b t out=""
    a=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)
    sleep 0.5
    b=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)
    # A thread's name may hold spaces: its state is the first field after the ")" that ends it.
    out="state $(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1)"
    out+=", $((b - a)) ticks in 0.5 s, threads:"
    for t in /proc/"$pid"/task/*; do
        out+=" $(cat "$t/comm" 2>/dev/null)=$(sed 's/.*) //' "$t/stat" 2>/dev/null |
            cut -d' ' -f1)/$(cat "$t/wchan" 2>/dev/null)"
    done
    echo "$out"
}

# Presses Return in the file dialog of program PID that holds a typed path, and makes sure the
# dialog takes it. The name field's completer keeps its list open while the typed name matches
# a file, or opens it a moment after the last key once the folder has been read, and that list
# takes a Return for itself: while the dialog stays, Return is pressed again (three times at
# most, 3 s apart, which a dialog that merely answers slowly never needs). A dialog that still
# stays gets real clicks on its accept button ("Открыть" or "Сохранить"; the first may only
# close the list), and a note of what it showed goes to standard error; one that stays even
# then fails, with a report of the dialog and the program.
accept_file_dialog() {
    local pid=$1 title seen="" box button bx by bw bh attempt
    title=$(file_dialog_title "$pid") || return 0
    [[ $title == "Открыть" ]] && button="Открыть" || button="Сохранить"
    for attempt in 1 2 3 4 5; do
        if ((attempt <= 3)); then
            no_popup "$pid"
            xdotool key Return
        elif read -r bx by bw bh _ < <(/usr/bin/python3 "$E2E_DIR/a11y.py" button "$pid" \
            "$title" "$button" 2>/dev/null); then
            xdotool mousemove --sync $((bx + bw / 2)) $((by + bh / 2)) click 1
        fi
        for _ in $(seq 60); do
            if ! file_dialog_title "$pid" >/dev/null; then
                [[ -n $seen ]] && echo "NOTE: the dialog \"$title\" was slow to go: $seen" >&2
                return 0
            fi
            sleep 0.05
        done
        box=$(timeout 10 /usr/bin/python3 "$E2E_DIR/a11y.py" describe "$pid" "$title" 2>&1 ||
            echo "no answer from the accessibility bus")
        shows_popup "$pid" && box+="; a list is open"
        seen+="[after try $attempt: $box; program: $(process_report "$pid")] "
    done
    echo "the dialog \"$title\" stays after three Returns and two clicks: $seen" >&2
    return 1
}

# Types PATH into the file dialog program PID has just opened and presses Return there (needs
# start_a11y_bus); fails the run when the dialog does not take it. Usage: type_into_dialog PID PATH
type_into_dialog() {
    local pid=$1 path=$2 report
    if ! type_path "$pid" "$path"; then
        fail "the path $path can be typed into the file dialog (saw: $(titles_of "$pid"))"
        finish
    fi
    if ! report=$(accept_file_dialog "$pid" 2>&1); then
        fail "the file dialog takes the path $path ($report)"
        finish
    fi
    [[ -n $report ]] && echo "$report"
}
