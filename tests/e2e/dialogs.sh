#!/usr/bin/env bash
# The main window, the open and save dialogs and the exit question of the real program under a
# private Xvfb, in both palettes' default (dark), under C.UTF-8 and ru_RU.UTF-8 and at 100 %,
# 150 % and 200 % scale: each appears with its Russian title and the main window at its size,
# and each is photographed into <build>/e2e/dialogs/ to be looked at.
# Then a Python sample in the dark palette and, chosen in the View menu, the light one.
# Usage: dialogs.sh <path-to-skerrin> <source-dir>
# SKERRIN_UPDATE_SCREENSHOT=1 also writes <source-dir>/docs/screenshot-dark.png and -light.png.
set -u

if [[ $# -ne 2 ]]; then
    echo "usage: $0 <path-to-skerrin> <source-dir>" >&2
    exit 2
fi
SKERRIN=$(readlink -f "$1")
SRC=$(readlink -f "$2")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
XSHOT=(/usr/bin/python3 "$HERE/xshot.py")
XCLOSE=(/usr/bin/python3 "$HERE/xclose.py")
OUT_DIR="$(dirname "$SKERRIN")/e2e/dialogs"
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

require_tools Xvfb xdotool xdpyinfo /usr/bin/python3 localedef

begin_run dialogs APP_PIDS
APP_PIDS=()
mkdir -p "$OUT_DIR"

# The Russian locale for the C library, made here: a fresh machine has only C.UTF-8.
localedef -i ru_RU -f UTF-8 "$TMP/locales/ru_RU.UTF-8" 2>/dev/null ||
    mkdir -p "$TMP/locales/ru_RU.UTF-8"
export LOCPATH="$TMP/locales"

# A folder with a subfolder and files of sizes that need each plural form, all shown by the
# first filter.
WORK="$TMP/work"
mkdir -p "$WORK/Папка"
head -c 629 /dev/zero | tr '\0' 'a' >"$WORK/a.py"
head -c 1116 /dev/zero | tr '\0' 'b' >"$WORK/b.py"
head -c 3 /dev/zero | tr '\0' 'c' >"$WORK/c.py"
printf 'text' >"$WORK/d.txt"
touch -d '2026-12-21 05:00' "$WORK"/* "$WORK/Папка"

# Room for the main window at 200 %.
XVFB_SCREEN=2200x1400x24 start_xvfb
export HOME="$TMP/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME

# Prints the id of a visible window of PID other than the main window MAIN, once there is one.
other_window() {
    local pid=$1 main=$2 w
    for _ in $(seq 50); do
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            [[ $w != "$main" ]] && echo "$w" && return 0
        done
        sleep 0.1
    done
    return 1
}

shot() {
    local w=$1 name=$2 x y wd ht
    read -r x y wd ht <<<"$(geometry_of "$w")"
    "${XSHOT[@]}" "$OUT_DIR/$name.png" "$x" "$y" "$wd" "$ht" >/dev/null 2>&1
    echo "${wd}x${ht}"
}

# Both locales at 100 %, and the larger scales under the Russian one.
for run in C.UTF-8:1 ru_RU.UTF-8:1 ru_RU.UTF-8:1.5 ru_RU.UTF-8:2; do
        locale=${run%%:*}
        scale=${run##*:}
        tag="${locale%%.*}-$scale"
        (cd "$WORK" && exec env LANG="$locale" LC_ALL="$locale" QT_SCALE_FACTOR="$scale" \
            "$SKERRIN") >"$TMP/app.log" 2>&1 &
        pid=$!
        APP_PIDS+=("$pid")
        if ! main=$(wait_window "$pid" "Skerrin"); then
            fail "$tag: the main window appears (log: $(tail -n3 "$TMP/app.log"))"
            continue
        fi
        xdotool windowmove "$main" 0 0 2>/dev/null
        sleep 0.3
        size=$(shot "$main" "main-$tag")
        want="$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 1000 * s, 650 * s }')"
        if [[ $size == "$want" ]]; then
            pass "$tag: the main window is $size device pixels"
        else
            fail "$tag: the main window should be $want device pixels, is $size"
        fi

        xdotool mousemove --window "$main" 300 200 click 1
        for dialog in open save; do
            if [[ $dialog == open ]]; then xdotool key ctrl+o; else xdotool key ctrl+shift+s; fi
            if d=$(other_window "$pid" "$main"); then
                title=$(xdotool getwindowname "$d")
                xdotool windowmove "$d" 0 0 2>/dev/null
                sleep 0.6
                shot "$d" "$dialog-$tag" >/dev/null
                pass "$tag: the $dialog dialog appears, titled \"$title\""
                xdotool key Escape
                for _ in $(seq 30); do
                    [[ -z $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$main") ]] && break
                    sleep 0.1
                done
            else
                fail "$tag: the $dialog dialog should appear (saw: $(titles_of "$pid"))"
            fi
        done

        # A typed letter, then the window manager's close: the exit question.
        xdotool mousemove --window "$main" 300 200 click 1
        xdotool type --delay 20 'x'
        sleep 0.3
        "${XCLOSE[@]}" "$main"
        if q=$(other_window "$pid" "$main"); then
            sleep 0.5
            xdotool windowmove "$q" 0 0 2>/dev/null
            sleep 0.3
            shot "$q" "question-$tag" >/dev/null
            pass "$tag: the exit question appears, titled \"$(xdotool getwindowname "$q")\""
        else
            fail "$tag: the exit question should appear"
        fi
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
done
# ---- the two palettes ---------------------------------------------------------------------------
cat >"$WORK/sample.py" <<'PY'
# Skerrin: небольшой быстрый редактор
import os


def count_words(path):
    """Считает слова в файле."""
    with open(path, encoding="utf-8") as f:
        return sum(len(line.split()) for line in f)  # по строкам


class Report:
    def __init__(self, paths):
        self.paths = paths

    def total(self):
        if not self.paths:
            return 0
        return sum(count_words(p) for p in self.paths)


if __name__ == "__main__":
    print(Report([os.__file__]).total())
PY
(cd "$WORK" && exec env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 "$SKERRIN" sample.py) \
    >"$TMP/app.log" 2>&1 &
pid=$!
APP_PIDS+=("$pid")
if main=$(wait_window "$pid" "Skerrin - sample.py"); then
    xdotool windowmove "$main" 0 0 2>/dev/null
    sleep 0.5
    shot "$main" palette-dark >/dev/null
    dark_bg=$("${XSHOT[@]}" pixel 700 500)
    # The View menu is the fifth title of the menu bar, its light palette the third item.
    read -r vx vy <<<"$(/usr/bin/python3 "$HERE/xmenus.py" 0 2 600 16 5 2>/dev/null)"
    xdotool mousemove "${vx:-0}" "${vy:-0}" click 1
    sleep 0.3
    xdotool key Down Down Down Return
    sleep 0.3
    xdotool mousemove 500 300 click 1
    xdotool key ctrl+Home
    sleep 0.5
    shot "$main" palette-light >/dev/null
    light_bg=$("${XSHOT[@]}" pixel 700 500)
    if [[ $dark_bg == 1e1e1e && $light_bg != "$dark_bg" ]]; then
        pass "the sample in the dark palette (#$dark_bg) and, from the View menu, the light (#$light_bg)"
    else
        fail "the palettes should differ: dark #$dark_bg, light #$light_bg"
    fi
    if [[ ${SKERRIN_UPDATE_SCREENSHOT:-} == 1 ]]; then
        cp "$OUT_DIR/palette-dark.png" "$SRC/docs/screenshot-dark.png" &&
            cp "$OUT_DIR/palette-light.png" "$SRC/docs/screenshot-light.png" &&
            pass "copied to $SRC/docs/screenshot-dark.png and -light.png"
    fi
else
    fail "the sample opens (saw: $(titles_of "$pid"))"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
# The dialogs were opened and closed a dozen times: Qt would have kept their history.
if [[ ! -e $HOME/.config/QtProject.conf ]]; then
    pass "the dialogs left no settings in \$HOME/.config"
else
    fail "the program keeps no settings, yet wrote $HOME/.config/QtProject.conf: $(head -c 300 "$HOME/.config/QtProject.conf")"
fi
echo "screenshots: $OUT_DIR"
finish
