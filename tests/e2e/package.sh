#!/usr/bin/env bash
# The Debian package: CPack builds it from the build tree, lintian finds no error, and the
# package unpacked with dpkg -x into a scratch root holds the program, the menu entry, the
# metainfo and the icons (each validated); the unpacked program then starts under a private Xvfb
# with a file, from a folder without my_icon.ico, and shows the file with its installed icon.
# Usage: package.sh <build-dir>
set -u

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <build-dir>" >&2
    exit 2
fi
BUILD=$(readlink -f "$1")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
START=$EPOCHREALTIME
# shellcheck source=lib.sh
source "$HERE/lib.sh"

begin_run package APP_PIDS
SKERRIN="$TMP/root/usr/bin/skerrin"
APP_PIDS=()

for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli xprop; do
    if ! command -v "$tool" >/dev/null; then
        fail "required tool $tool is installed"
        finish
    fi
done

# ---- build the package ----------------------------------------------------------------------
if ! (cd "$BUILD" && cpack -G DEB -B "$TMP/out") >"$TMP/cpack.log" 2>&1; then
    fail "cpack builds the package ($(tail -n5 "$TMP/cpack.log"))"
    finish
fi
DEB=$(find "$TMP/out" -name 'skerrin_*_amd64.deb' -o -name 'skerrin_*.deb' | head -n1)
if [[ -f $DEB ]]; then
    pass "cpack builds $(basename "$DEB")"
else
    fail "cpack leaves a skerrin_*.deb ($(tail -n5 "$TMP/cpack.log"))"
    finish
fi

depends=$(dpkg-deb -f "$DEB" Depends)
missing=""
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libicu libxxhash0 libstdc++6 libc6; do
    grep -q "$lib" <<<"$depends" || missing+=" $lib"
done
if [[ -z $missing ]]; then
    pass "the dependencies come from the binary: $depends"
else
    fail "Depends should name$missing (is: $depends)"
fi

# Root runs lintian with a warning of its own about that; only its findings count.
lintian --fail-on error --tag-display-limit 0 "$DEB" >"$TMP/lintian.log" 2>&1
rc=$?
errors=$(grep -c '^E:' "$TMP/lintian.log")
if [[ $rc -eq 0 && $errors -eq 0 ]]; then
    pass "lintian finds no error ($(grep -c '^W:' "$TMP/lintian.log") warnings)"
else
    fail "lintian should find no error (rc $rc): $(grep '^E:' "$TMP/lintian.log" | head -n5)"
fi

# ---- unpack into a scratch root ---------------------------------------------------------------
dpkg -x "$DEB" "$TMP/root"
ID=ru.skerrin.Skerrin
expected=(
    usr/bin/skerrin
    "usr/share/applications/$ID.desktop"
    "usr/share/metainfo/$ID.metainfo.xml"
    usr/share/man/man1/skerrin.1.gz
    usr/share/doc/skerrin/copyright
    usr/share/doc/skerrin/changelog.gz
)
for size in 16 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$ID.png")
done
absent=""
for f in "${expected[@]}"; do [[ -f $TMP/root/$f ]] || absent+=" $f"; done
if [[ -z $absent ]]; then
    pass "the package holds the program, the menu entry, the metainfo and ${#expected[@]} files in all"
else
    fail "the package should hold:$absent"
fi
wrong_size=""
for size in 16 24 32 48 64 128 256; do
    png="$TMP/root/usr/share/icons/hicolor/${size}x${size}/apps/$ID.png"
    file -b "$png" 2>/dev/null | grep -q "PNG image data, $size x $size" || wrong_size+=" $size"
done
if [[ -z $wrong_size ]]; then
    pass "each hicolor icon is a PNG of its folder's size"
else
    fail "icons of the wrong size or kind:$wrong_size"
fi
if [[ -x $SKERRIN ]] && ! file -b "$SKERRIN" | grep -q 'not stripped'; then
    pass "the installed program is executable and stripped"
else
    fail "the installed program should be executable and stripped ($(file -b "$SKERRIN"))"
fi

desktop="$TMP/root/usr/share/applications/$ID.desktop"
if out=$(desktop-file-validate "$desktop" 2>&1) && ! grep -qE 'error|warning' <<<"$out"; then
    pass "desktop-file-validate: no error or warning"
else
    fail "desktop-file-validate: $out"
fi
entry_ok=1
for line in 'Exec=skerrin %f' 'Categories=Utility;TextEditor;Development;' \
    'MimeType=text/plain;text/x-python;' "Icon=$ID"; do
    grep -qxF "$line" "$desktop" || entry_ok=0
done
if [[ $entry_ok -eq 1 ]] && grep '^Comment=' "$desktop" | grep -qF 'редактор'; then
    pass "the menu entry opens one file (%f), for plain text and Python, with a Russian comment"
else
    fail "the menu entry's keys are wrong: $(cat "$desktop")"
fi
if out=$(appstreamcli validate --no-net "$TMP/root/usr/share/metainfo/$ID.metainfo.xml" 2>&1) &&
    ! grep -qE '^[EW]:' <<<"$out"; then
    pass "appstreamcli validate --no-net: no error or warning"
else
    fail "appstreamcli validate --no-net: $out"
fi

# ---- the unpacked program under Xvfb ----------------------------------------------------------
start_xvfb
mkdir -p "$TMP/work"
SAMPLE="$TMP/work/пакет.txt"
printf 'print("из пакета")\n' >"$SAMPLE"
(cd "$TMP/work" && exec "$SKERRIN" "$SAMPLE") >"$TMP/app.log" 2>&1 &
PID=$!
APP_PIDS+=("$PID")
if W=$(wait_window "$PID" "Skerrin - пакет.txt"); then
    pass "the unpacked program opens the file given to it"
    icon=$(xprop -id "$W" _NET_WM_ICON 2>/dev/null | head -c 200)
    if grep -q '_NET_WM_ICON(CARDINAL) = ' <<<"$icon"; then
        pass "its window has the icon from the unpacked hicolor theme"
    else
        fail "the window should carry an icon (_NET_WM_ICON: $icon)"
    fi
    # Docks and task bars find the menu entry of a window by its class (WM_CLASS's second
    # string) in the entry's StartupWMClass.
    class=$(xprop -id "$W" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    if [[ -n $class && $class == "$wm_class" ]]; then
        pass "the window's class \"$class\" is the menu entry's StartupWMClass"
    else
        fail "the window's class ($(xprop -id "$W" WM_CLASS 2>/dev/null)) should be the menu entry's StartupWMClass (\"$wm_class\")"
    fi
else
    fail "the unpacked program shows \"Skerrin - пакет.txt\" (saw: $(titles_of "$PID"); log: $(tail -n3 "$TMP/app.log"))"
fi
finish
