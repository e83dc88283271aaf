#!/usr/bin/env bash
# Names and files of the system under the real program: a file whose name is Latin-1 bytes (not
# UTF-8) given on the command line opens with its text, its title shows U+FFFD for the stray
# byte, and Control+S writes the same name with no other file made; /proc and /sys files (which
# report a size of 0 or 4096 whatever they hold) open with what `cat` gives, from the command
# line and through the Open dialog. The text is read from the accessibility bus.
# Usage: names.sh <path-to-skerrin>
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

require_tools Xvfb xdotool xdpyinfo xwininfo dbus-daemon "$PY" /usr/libexec/at-spi-bus-launcher

begin_run names APP LAUNCHER_PID BUS_PID
APP=""
BUS_PID=""
LAUNCHER_PID=""

start_xvfb
start_a11y_bus

KEY_O=32
KEY_S=39
KEY_X=53
press() { "$PY" "$HERE/xkeys.py" press "$@" >/dev/null 2>&1; }
# The document's whole text as the accessibility bus gives it, or nothing.
document_text() {
    "$PY" "$HERE/a11y.py" text "$APP" "Текст документа" 2>/dev/null |
        "$PY" -c 'import json, sys; sys.stdout.write(json.load(sys.stdin)["text"])' 2>/dev/null
}
# Waits up to 5 s for the document to hold exactly $1.
wait_text() {
    for _ in $(seq 100); do
        [[ $(document_text; echo .) == "$1." ]] && return 0
        sleep 0.05
    done
    return 1
}
# Ends a program that failed a check as a user would: Return in its error box, if one is shown,
# then a close request; killed only if that does not end it. A program killed while it is on the
# accessibility bus leaves the bus slow to answer the next one's questions.
give_up() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP" 2>/dev/null); do
        if [[ $(xdotool getwindowname "$w" 2>/dev/null) == "Ошибка" ]]; then
            xdotool windowfocus --sync "$w" 2>/dev/null
            xdotool key Return
            sleep 0.3
        fi
    done
    for w in $(xdotool search --onlyvisible --pid "$APP" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == Skerrin* ]] && "$PY" "$HERE/xclose.py" "$w"
    done
    for _ in $(seq 50); do
        kill -0 "$APP" 2>/dev/null || break
        sleep 0.1
    done
    kill "$APP" 2>/dev/null
    wait "$APP" 2>/dev/null
    APP=""
}
close_app() {
    "$PY" "$HERE/xclose.py" "$1"
    for _ in $(seq 100); do
        kill -0 "$APP" 2>/dev/null || break
        sleep 0.05
    done
    if wait "$APP"; then pass "$2: closing the window ends the program with 0"; else
        fail "$2: closing the window ends the program with 0 (log: $(tail -c 300 "$TMP/app.log"))"
    fi
    APP=""
}

# ---- a name that is not UTF-8, on the command line ---------------------------------------------
mkdir "$TMP/folder"
name=$'caf\xe9.py'
printf 'print(1)\n' >"$TMP/folder/$name"
"$SKERRIN" "$TMP/folder/$name" >"$TMP/app.log" 2>&1 &
APP=$!
title=$'Skerrin - caf\xef\xbf\xbd.py'
if W=$(wait_window "$APP" "$title"); then
    pass "a Latin-1 name opens with the title \"$title\""
    if wait_text $'print(1)\n'; then
        pass "the Latin-1 name's text is shown"
    else
        fail "the Latin-1 name's text is shown (saw \"$(document_text)\")"
    fi
    xdotool windowfocus --sync "$W" 2>/dev/null
    press $KEY_X
    press ctrl $KEY_S
    saved=0
    for _ in $(seq 100); do
        [[ $(cat "$TMP/folder/$name"; echo .) == $'print(1)\nx.' ]] && saved=1 && break
        sleep 0.05
    done
    if ((saved)); then
        pass "Control+S writes the text to the Latin-1 name"
    else
        fail "Control+S writes the text to the Latin-1 name (it holds \"$(cat "$TMP/folder/$name")\")"
    fi
    listing=$(cd "$TMP/folder" && printf '%s/' *)
    if [[ $listing == "$name/" ]]; then
        pass "no other file appears beside it"
    else
        fail "no other file appears beside it (the folder holds: $(cd "$TMP/folder" && ls -b))"
    fi
    close_app "$W" "the Latin-1 name"
else
    fail "a Latin-1 name opens with the title \"$title\" (saw: $(titles_of "$APP"); log: $(tail -n3 "$TMP/app.log"))"
    give_up
fi

# ---- files of /proc and /sys -------------------------------------------------------------------
# Each: the file, how it is opened, and whether its whole text stays the same between reads
# (else only its first line is compared).
check_system_file() {
    local path=$1 how=$2 stable=$3 label="$1 ($2)" want got main box link
    [[ -r $path ]] || {
        echo "SKIP: $label is not on this system"
        return
    }
    if [[ $how == start ]]; then
        "$SKERRIN" "$path" >"$TMP/app.log" 2>&1 &
        APP=$!
    else
        "$SKERRIN" >"$TMP/app.log" 2>&1 &
        APP=$!
        if ! main=$(wait_window "$APP" "Skerrin"); then
            fail "$label: the window appears"
            give_up
            return
        fi
        xdotool windowfocus --sync "$main" 2>/dev/null
        press ctrl $KEY_O
        # Typed as it is, the path makes the name field's completer list /proc (a thousand
        # entries), which the accessibility bus then takes tens of seconds to walk: the dialog
        # is given a link to the file instead, which the program follows into /proc or /sys.
        link="$TMP/link-${path//\//-}"
        ln -sf "$path" "$link"
        path=$link
        if ! type_path "$APP" "$path"; then
            fail "$label: the path can be typed into the Open dialog's name field"
            give_up
            return
        fi
        local report
        if ! report=$(accept_file_dialog "$APP" 2>&1); then
            fail "$label: the Open dialog takes the typed path ($report)"
            give_up
            return
        fi
    fi
    want=$(cat "$path"; echo .)
    if ! W=$(wait_window "$APP" "Skerrin - ${path##*/}"); then
        box=$("$PY" "$HERE/a11y.py" texts "$APP" 2>/dev/null | grep -m1 '^Ошибка|')
        fail "$label: opens with the title \"Skerrin - ${path##*/}\" (saw: $(titles_of "$APP")${box:+; the box: $box})"
        give_up
        return
    fi
    if ((stable)); then
        wait_text "${want%.}"
        got=$(document_text; echo .)
    else
        for _ in $(seq 100); do
            got=$(document_text)
            [[ -n $got ]] && break
            sleep 0.05
        done
        got=${got%%$'\n'*}
        want=${want%%$'\n'*}
    fi
    if [[ -n $got && $got == "$want" ]]; then
        pass "$label: opens with what cat gives ($(printf '%s' "${want%.}" | wc -c) bytes$( ((stable)) || echo ', first line'))"
    else
        fail "$label: opens with what cat gives (wanted \"${want:0:80}\", saw \"${got:0:80}\")"
    fi
    close_app "$W" "$label"
}
check_system_file /proc/version start 1
check_system_file /proc/version open 1
check_system_file /proc/cpuinfo start 0
check_system_file /proc/1/status start 0
check_system_file /sys/kernel/mm/transparent_hugepage/enabled start 1
check_system_file /sys/kernel/mm/transparent_hugepage/enabled open 1
finish
