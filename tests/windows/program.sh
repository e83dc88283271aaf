# The real skerrin.exe under Wine, driven as a user drives it. Sourced by run.sh, which has the
# prefix, the display (groups us,ru, the Russian one active) and the tally ready.
# shellcheck shell=bash

export LANG=C.UTF-8
K_A=38 K_S=39 K_Z=52 K_I=31 K_F=41
K_RETURN=36

# Waits up to 5 s for FILE to hold the bytes of the printf FORMAT.
wait_bytes() {
    local file=$1 format=$2
    printf "$format" >"$TMP/expected"
    for _ in $(seq 50); do
        cmp -s "$file" "$TMP/expected" && return 0
        sleep 0.1
    done
    return 1
}
bytes_of() { od -An -c "$1" 2>/dev/null | tr -s ' '; }
# Starts the program EXE on FILE in the background (APP_PID) and waits for its window "Skerrin -
# <FILE's name>": sets W, or returns 1.
start_exe() {
    wine "$1" "$(winpath "$2")" >"$TMP/app.log" 2>&1 &
    APP_PID=$!
    W=$(wait_window "$APP_PID" "Skerrin - ${2##*/}")
}
# Ends the program, however it stands (a question open, say).
stop_exe() {
    kill "$APP_PID" 2>/dev/null
    wine taskkill /f /im skerrin.exe >/dev/null 2>&1
    wait "$APP_PID" 2>/dev/null
    APP_PID=""
}

# --help and --version on the console the program was started from.
for option in --help --version; do
    case $option in
        --help) want="Использование: skerrin" ;;
        --version) want="Skerrin, версия " ;;
    esac
    out=$(timeout 60 wine "$SKERRIN" "$option" 2>/dev/null | tr -d '\r')
    if [[ $out == *"$want"* ]]; then
        pass "$option prints \"$want…\" under Wine"
    else
        fail "$option should print \"$want…\" (printed: $(head -c 200 <<<"$out"))"
    fi
done

# The window on a file with a Cyrillic name and Windows line ends.
DOC="$TMP/Проба.py"
printf 'x = 1\r\n' >"$DOC"
launched=$EPOCHREALTIME
if start_exe "$SKERRIN" "$DOC"; then
    pass "the window \"Skerrin - Проба.py\" appears ($(awk -v a="$launched" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }') s)"
else
    fail "a window titled \"Skerrin - Проба.py\" should appear (saw: $(titles_of "$APP_PID"); log: $(tail -n3 "$TMP/app.log"))"
    finish
fi
sleep 1
read -r WX WY WW WH <<<"$(geometry_of "$W")"
if ((WW >= 640 && WH >= 400)); then
    pass "the window is ${WW}x${WH}"
else
    fail "the window should be at least 640x400 (it is ${WW}x${WH})"
fi
# No window manager: a click below the text puts the caret at the end and gives the focus.
xdotool mousemove --window "$W" $((WW / 2)) $((WH * 2 / 3)) click 1
sleep 0.5
"${XSHOT[@]}" "$BUILD/wine-window.png" "$WX" "$WY" "$WW" "$WH"

# The editing area's middle, where the background shows.
bg_at() { "${XSHOT[@]}" pixel $((WX + WW / 2)) $((WY + WH * 2 / 3)); }
bg=$(bg_at)
if [[ $bg == 1e1e1e ]]; then
    pass "the dark palette (AppsUseLightTheme 0): background #$bg"
else
    fail "the dark palette's background should be #1e1e1e (it is #$bg)"
fi

# Typed text under the Russian group: the key that carries A types "ф"; Control with the key
# that carries S saves, with CR LF kept.
"${XKEYS[@]}" press "$K_A"
"${XKEYS[@]}" press ctrl "$K_S"
if wait_bytes "$DOC" 'x = 1\r\n\xd1\x84'; then
    pass "\"ф\" typed and Control+S under the Russian group saves the Cyrillic name with CR LF"
else
    fail "the file should hold x = 1 CR LF ф (it holds $(bytes_of "$DOC"))"
fi
# Control+Z undoes the letter; Control+A then a letter replaces everything.
"${XKEYS[@]}" press ctrl "$K_Z"
"${XKEYS[@]}" press ctrl "$K_S"
if wait_bytes "$DOC" 'x = 1\r\n'; then
    pass "Control+Z by the physical key undoes the letter"
else
    fail "after Control+Z the file should hold x = 1 CR LF (it holds $(bytes_of "$DOC"))"
fi
"${XKEYS[@]}" press ctrl "$K_A"
"${XKEYS[@]}" press "$K_F"
"${XKEYS[@]}" press ctrl "$K_S"
if wait_bytes "$DOC" '\xd0\xb0'; then
    pass "Control+A by the physical key selects everything (a letter typed over it replaces it)"
else
    fail "after Control+A and \"а\" the file should hold а (it holds $(bytes_of "$DOC"))"
fi

# Typed text is coloured: "if" under the Latin group is a keyword (#ff79c6 in the dark palette).
"${XKEYS[@]}" group 0 >/dev/null
"${XKEYS[@]}" press ctrl "$K_A"
"${XKEYS[@]}" press "$K_I" "$K_F"
"${XKEYS[@]}" group 1 >/dev/null
sleep 0.5
area=$((WW * (WH / 2)))
differ=$("${XSHOT[@]}" count "$WX" "$WY" "$WW" "$((WH / 2))" ff79c6 40)
keyword=$((area - differ))
"${XSHOT[@]}" "$BUILD/wine-keyword.png" "$WX" "$WY" "$WW" "$WH"
if ((keyword > 20)); then
    pass "\"if\" typed is drawn in the keyword colour ($keyword pixels of #ff79c6)"
else
    fail "\"if\" typed should be drawn in the keyword colour #ff79c6 ($keyword such pixels)"
fi

# The registry's light/dark setting, switched both ways while the program runs.
switch_theme() {
    local value=$1 want=$2 name=$3
    reg add "$THEME_KEY" /v AppsUseLightTheme /t REG_DWORD /d "$value" /f
    for _ in $(seq 80); do
        [[ $(bg_at) == "$want" ]] && break
        sleep 0.1
    done
    if [[ $(bg_at) == "$want" ]]; then
        pass "AppsUseLightTheme $value switches to the $name palette while the program runs"
    else
        fail "AppsUseLightTheme $value should switch to the $name palette (background #$(bg_at))"
    fi
}
switch_theme 1 ffffff light
"${XSHOT[@]}" "$BUILD/wine-light.png" "$WX" "$WY" "$WW" "$WH"
switch_theme 0 1e1e1e dark

# The exit guard: the unsaved "if" is asked about, in Russian.
/usr/bin/python3 "$E2E/xclose.py" "$W"
asked=""
for _ in $(seq 100); do
    if xdotool search --onlyvisible --name "^Выход из Skerrin$" >/dev/null 2>&1; then
        asked="Выход из Skerrin"
        break
    fi
    sleep 0.1
done
"${XSHOT[@]}" "$BUILD/wine-exit-question.png"
if [[ -n $asked ]]; then
    pass "closing with unsaved text asks first: \"$asked\""
else
    fail "closing with unsaved text should ask in Russian (saw: $(titles_of "$APP_PID"))"
fi
stop_exe
