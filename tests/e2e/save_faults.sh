#!/usr/bin/env bash
# What a failed or killed save leaves on disk, through the real program under a private Xvfb,
# saved with a real Control+S: a file with a second name on a full file system (a 64 MB tmpfs
# mounted here, as root) grown by a real paste; a write error after the first megabyte and a
# failed sync (the fault shim, preloaded); a kill during each stage of a save in place of a large
# file; a pipe with a second name put at the path. After each, the old file is whole or the box
# names a complete copy of the new text, compared byte for byte; the box's text is read from the
# accessibility bus.
# Usage: save_faults.sh <path-to-skerrin> <path-to-fault-shim> [big-file-MB]
set -u

if [[ $# -lt 2 ]]; then
    echo "usage: $0 <path-to-skerrin> <path-to-fault-shim> [big-file-MB]" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
SHIM=$(readlink -f "$2")
BIG_MB=${3:-300}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PY=/usr/bin/python3
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

require_tools Xvfb xdotool xdpyinfo xwininfo xclip dbus-daemon cmp sha256sum "$PY" /usr/libexec/at-spi-bus-launcher

begin_run save APP LAUNCHER_PID BUS_PID CLIP_PID
APP=""
BUS_PID=""
LAUNCHER_PID=""
CLIP_PID=""
DISK=""
unmount_disk() { [[ -n $DISK ]] && umount "$DISK" 2>/dev/null; DISK=""; }
# The program goes first, or the file system it holds open cannot be unmounted.
trap 'stop_app; unmount_disk; end_run' EXIT

start_xvfb
start_a11y_bus
setxkbmap -layout us 2>/dev/null || true
# The copies a save in place makes where none can stand beside the file.
export TMPDIR="$TMP/spare"
mkdir -p "$TMPDIR"

KEY_S=39
KEY_V=55
KEY_X=53
KEY_HOME=110
press() { "$PY" "$HERE/xkeys.py" press "$@" >/dev/null 2>&1; }

# Sizes cut with head -c: the lines are ASCII, so that no cut falls inside a character.
# The error box's text, its line breaks as "\n", if one is shown now.
box_now() {
    "$PY" "$HERE/a11y.py" texts "$APP" 2>/dev/null | grep -m1 '^Ошибка|'
}
# Waits up to $1 seconds for an error box and puts its text in BOX; false if none came.
wait_box() {
    local deadline
    deadline=$(awk -v a="$EPOCHREALTIME" -v s="$1" 'BEGIN { printf "%.3f", a + s }')
    BOX=""
    while (($(awk -v a="$deadline" -v b="$EPOCHREALTIME" 'BEGIN { print (b < a) }'))); do
        BOX=$(box_now)
        [[ -n $BOX ]] && return 0
        sleep 0.2
    done
    return 1
}
# The copy the box names ("… сохранён в «PATH».").
named_copy() { sed -n 's/.*сохранён в «\([^»]*\)»\..*/\1/p' <<<"$BOX" | head -n1; }
stop_app() {
    [[ -n $APP ]] && kill "$APP" 2>/dev/null && wait "$APP" 2>/dev/null
    APP=""
}
# Starts the program on $1 with the environment given after it, and gives its window focus.
start_app() {
    local file=$1
    shift
    env "$@" "$SKERRIN" "$file" >"$TMP/app.log" 2>&1 &
    APP=$!
    local title="Skerrin - ${file##*/}"
    if ! W=$(wait_window "$APP" "$title"); then
        fail "a window titled \"$title\" appears (log: $(tail -n3 "$TMP/app.log"))"
        finish
    fi
    xdotool mousemove --window "$W" 400 300 click 1
    sleep 0.3
    # The click put the caret where it fell: the edits go to the start.
    press ctrl $KEY_HOME
    sleep 0.2
}
# The digest of the file a save should make of $1 with "x" typed at its start.
expected_sum() { { printf x; cat "$1"; } | sha256sum | cut -d' ' -f1; }
sum_of() { sha256sum "$1" | cut -d' ' -f1; }

# --- A full file system: 64 MB, a 40 MB file with a second name, 10 MB of other data, 20 MB
# pasted. Neither a copy beside the file nor the file's new length fits.
full_disk() {
    if [[ $(id -u) -ne 0 ]]; then
        echo "SKIP: the full file system needs root to mount a tmpfs"
        return
    fi
    DISK="$TMP/disk"
    mkdir -p "$DISK"
    if ! mount -t tmpfs -o size=64m tmpfs "$DISK" 2>"$TMP/mount.log"; then
        echo "SKIP: mounting a tmpfs is not allowed here ($(cat "$TMP/mount.log"))"
        DISK=""
        return
    fi
    yes "old = 'old'  # 40 MB" | head -c 40M >"$DISK/a.py"
    ln "$DISK/a.py" "$DISK/b.py"
    head -c 10M /dev/zero >"$DISK/other.bin"
    cp "$DISK/a.py" "$TMP/old.py"
    yes "pasted = 'new'" | head -c 20M >"$TMP/paste.txt"
    start_app "$DISK/a.py"
    xclip -selection clipboard -i "$TMP/paste.txt" &
    CLIP_PID=$!
    sleep 0.5
    # The paste goes to the start, and the status bar then shows another line and column.
    local before
    before=$("$PY" "$HERE/a11y.py" texts "$APP" 2>/dev/null)
    press ctrl $KEY_V
    for _ in $(seq 150); do
        [[ $("$PY" "$HERE/a11y.py" texts "$APP" 2>/dev/null) != "$before" ]] && break
        sleep 0.2
    done
    sleep 0.5
    kill "$CLIP_PID" 2>/dev/null
    CLIP_PID=""
    press ctrl $KEY_S
    if ! wait_box 30; then
        fail "full disk: the save shows an error box (windows: $(titles_of "$APP"))"
    else
        local copy
        copy=$(named_copy)
        if grep -q 'на диске не осталось места' <<<"$BOX" &&
            grep -q "Файл на диске не изменён; новый текст целиком сохранён в «$copy»\." <<<"$BOX"; then
            pass "full disk: the box says the disk is full, the old file is unchanged and names the copy"
        else
            fail "full disk: the box's text (saw: $BOX)"
        fi
        if cmp -s "$TMP/old.py" "$DISK/a.py" && cmp -s "$TMP/old.py" "$DISK/b.py"; then
            pass "full disk: both names hold the old file byte for byte"
        else
            fail "full disk: the old file is whole ($(stat -c %s "$DISK/a.py") of $(stat -c %s "$TMP/old.py") bytes)"
        fi
        if [[ -n $copy ]] && cmp -s <(cat "$TMP/paste.txt" "$TMP/old.py") "$copy"; then
            pass "full disk: the named copy holds the new text byte for byte"
        else
            fail "full disk: the copy \"$copy\" holds the new text"
        fi
        # Room made, the same Control+S saves, and the copy goes.
        xdotool key --window "$W" Return
        sleep 0.5
        rm -f "$DISK/other.bin" "$copy"
        press ctrl $KEY_S
        local saved=""
        for _ in $(seq 100); do
            cmp -s <(cat "$TMP/paste.txt" "$TMP/old.py") "$DISK/b.py" && saved=1 && break
            sleep 0.2
        done
        if [[ -n $saved && $(stat -c %i "$DISK/a.py") == $(stat -c %i "$DISK/b.py") &&
            $(ls "$DISK") == $'a.py\nb.py' ]] && ! compgen -G "$TMPDIR/a.py.*" >/dev/null; then
            pass "full disk, room made: the save writes both names and leaves no copy"
        else
            fail "full disk, room made: saved=${saved:-no}, files: $(ls "$DISK" "$TMPDIR" | tr '\n' ' ')"
        fi
    fi
    stop_app
    unmount_disk
    rm -rf "${TMPDIR:?}"/*
}

# --- Faults of the system's calls, made by the shim in the real program.
shim_case() {
    local name=$1 fault=$2 links=$3 expect=$4 file="$TMP/$1.py"
    yes "line = 'a line'" | head -c 5100000 >"$file"
    cp "$file" "$TMP/$name.old"
    [[ $links == 2 ]] && ln "$file" "$TMP/$name.link"
    start_app "$file" LD_PRELOAD="$SHIM" SKERRIN_FAULT="$fault"
    press $KEY_X
    sleep 0.2
    press ctrl $KEY_S
    if ! wait_box 15; then
        fail "$name: the save shows an error box"
        stop_app
        return
    fi
    local copy
    copy=$(named_copy)
    case $expect in
    old)
        if grep -q 'ошибка ввода-вывода' <<<"$BOX" && grep -q 'Файл на диске не изменён\.' <<<"$BOX" &&
            cmp -s "$file" "$TMP/$name.old"; then
            pass "$name: the box says the file is unchanged, and it is, byte for byte"
        else
            fail "$name: the old file is whole and the box says so (box: $BOX)"
        fi
        ;;
    copy)
        if grep -q 'ошибка ввода-вывода' <<<"$BOX" &&
            grep -q "Файл «$file» мог остаться записанным не полностью; новый текст целиком сохранён в «$copy»\." <<<"$BOX" &&
            [[ $(sum_of "$copy") == $(expected_sum "$TMP/$name.old") ]]; then
            pass "$name: the box names a complete copy of the new text, and it is one"
        else
            fail "$name: a complete copy is named (box: $BOX)"
        fi
        ;;
    esac
    stop_app
}

# --- A kill (SIGKILL) while a large file with a second name is saved in place: at $2 ("copy":
# while the copy is written; "file": once the file itself has begun to change).
kill_case() {
    local stage=$1 dir="$BIG_DIR/$1" file
    mkdir -p "$dir"
    file="$dir/big.py"
    cp "$BIG_DIR/old.py" "$file"
    ln "$file" "$dir/other.py"
    start_app "$file"
    press $KEY_X
    sleep 0.3
    local mtime
    mtime=$(stat -c %Y.%y "$file")
    press ctrl $KEY_S
    local hit=""
    for _ in $(seq 3000); do
        if [[ $stage == copy ]]; then
            local c
            for c in "$dir"/big.py.??????; do
                [[ -e $c && $(stat -c %s "$c" 2>/dev/null || echo 0) -gt $((BIG_MB << 19)) ]] && hit=1
            done
        else
            [[ $(stat -c %Y.%y "$file") != "$mtime" ]] && hit=1
        fi
        [[ -n $hit ]] && break
        sleep 0.005
    done
    kill -KILL "$APP"
    wait "$APP" 2>/dev/null
    APP=""
    if [[ -z $hit ]]; then
        fail "kill during the $stage: the save reached that stage"
        return
    fi
    local old_sum new_sum now copy whole=""
    old_sum=$(sum_of "$BIG_DIR/old.py")
    new_sum=$(expected_sum "$BIG_DIR/old.py")
    now=$(sum_of "$file")
    if [[ $now == "$old_sum" ]]; then
        whole="the old file"
    elif [[ $now == "$new_sum" ]]; then
        whole="the new file"
    else
        for copy in "$dir"/big.py.?????? "$TMPDIR"/big.py.??????; do
            [[ -e $copy && $(sum_of "$copy") == "$new_sum" ]] && whole="a complete copy, $copy"
        done
    fi
    if [[ -n $whole ]]; then
        pass "kill during the $stage of a save in place of $BIG_MB MB: on disk stays $whole"
    else
        fail "kill during the $stage: the old file or a complete copy stays (file: $(stat -c %s "$file") bytes)"
    fi
    rm -rf "$dir" "${TMPDIR:?}"/*
}

# --- A pipe with a second name put at the document's path: the save refuses it at once.
pipe_case() {
    local file="$TMP/pipe.py"
    printf 'text\n' >"$file"
    start_app "$file"
    rm "$file"
    mkfifo "$file"
    ln "$file" "$TMP/pipe-link.py"
    # A reader that takes whatever is written, as another program at the pipe would.
    timeout 10 cat "$file" >"$TMP/pipe.read" &
    local reader=$!
    press $KEY_X
    press ctrl $KEY_S
    if wait_box 5 && grep -q 'это не обычный файл, а устройство, канал или сокет' <<<"$BOX"; then
        pass "a pipe with a second name: the save is refused in Russian at once"
    else
        fail "a pipe with a second name: the save is refused (box: ${BOX:-none})"
    fi
    stop_app
    kill "$reader" 2>/dev/null
    wait "$reader" 2>/dev/null
    if [[ ! -s $TMP/pipe.read ]]; then
        pass "a pipe with a second name: its reader was given nothing"
    else
        fail "a pipe with a second name: its reader was given $(stat -c %s "$TMP/pipe.read") bytes"
    fi
}

full_disk
shim_case write_error_in_place "write:2:0:5:*/write_error_in_place.py" 2 copy
shim_case sync_error_replacing "fdatasync:1:0:5:*/sync_error_replacing.py.??????" 1 old
pipe_case

BIG_DIR="$TMP/big"
mkdir -p "$BIG_DIR"
yes "def line():  # a line" | head -c "${BIG_MB}M" >"$BIG_DIR/old.py"
kill_case copy
kill_case file
rm -rf "$BIG_DIR"
finish
