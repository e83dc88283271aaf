#!/usr/bin/env bash
# End-to-end test of the Control shortcuts under the keyboard layouts people use beside Russian:
# us, de, fr, ru, us+ru, ru+us, de+ru, fr+us (and pl, for its AltGr letters), each group in force in turn, one program start per
# layout, every shortcut pressed by its physical key through XTEST (xshortcuts.py) and its
# effect checked. A letter key runs the command of the Latin letter it carries (the key marked Z
# undoes under QWERTZ, the one marked A selects all under AZERTY); under a Russian group the
# Latin letters of the layout beside it, or of the US places with none. The size keys go by the
# character the group in force types. Usage: layouts.sh <path-to-skerrin>
set -u

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <path-to-skerrin>" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
XKEYS=(/usr/bin/python3 "$HERE/xkeys.py")
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

require_tools Xvfb xdotool xdpyinfo setxkbmap xclip /usr/bin/python3

begin_run layouts APP_PID
APP_PID=""
start_xvfb

# Layouts, then per group in force: the letters' places and the keys of "=", "+" and "-"; and
# a letter that AltGr types under the layout, by keycode, if any.
CASES=(
    "us      us:us"
    "de      de:de        24:@"
    "fr      fr:fr"
    "ru      us:us"
    "us,ru   us:us us:us"
    "ru,us   us:us us:us"
    "de,ru   de:de de:us"
    "fr,us   fr:fr us:us"
    "pl      us:us        38:ą"
)

DOC="$TMP/layouts.txt"
for case in "${CASES[@]}"; do
    read -r layouts groups <<<"$case"
    read -ra groups <<<"$groups"
    altgr=()
    [[ ${groups[-1]} =~ ^([0-9]+):(.+)$ ]] && altgr=(altgr "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}")
    [[ ${#altgr[@]} -gt 0 ]] && unset 'groups[-1]'
    if ! setxkbmap -layout "$layouts"; then
        fail "setxkbmap -layout $layouts"
        continue
    fi
    "${XKEYS[@]}" group 0 >/dev/null
    printf 'abc' >"$DOC"
    start_on_file APP_PID "$DOC"
    # No window manager: a click in the text gives the window the keyboard.
    xdotool mousemove --window "$W" 400 300 click 1
    sleep 0.2
    for g in "${!groups[@]}"; do
        if [[ $("${XKEYS[@]}" group "$g") != "$g" ]]; then
            fail "the group $g of $layouts is in force"
            continue
        fi
        last=""
        ((g == ${#groups[@]} - 1)) && last=last
        echo "--- $layouts, group $g"
        checks=0
        while IFS= read -r line; do
            case $line in
            PASS:*) pass "$layouts group $g: ${line#PASS: }" && checks=$((checks + 1)) ;;
            FAIL:*) fail "$layouts group $g: ${line#FAIL: }" && checks=$((checks + 1)) ;;
            *) echo "$line" ;;
            esac
        done < <(/usr/bin/python3 "$HERE/xshortcuts.py" "$APP_PID" "$W" "$DOC" \
            "${groups[g]%%:*}" "${groups[g]##*:}" $last "${altgr[@]}" 2>&1)
        # Each group's batch makes 15 checks, the last one 16 (Control+N).
        if ((checks < 15)); then
            fail "$layouts group $g: the batch of checks ran to its end (only $checks checks)"
        fi
    done
    kill "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
    APP_PID=""
done
finish
