# The installer under Wine: a silent install, the installed program's window, a silent uninstall
# that leaves neither a file, nor the Start menu entry, nor the uninstall key. Sourced by run.sh.
# shellcheck shell=bash

UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Skerrin'
program_files=$(wine cmd /c echo '%ProgramW6432%' 2>/dev/null | tr -d '\r')
installed=$(winepath -u "$program_files\\Skerrin" 2>/dev/null)
start_menu=$(winepath -u "$(wine cmd /c echo '%ProgramData%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null)

if timeout 120 wine "$INSTALLER" /S >"$TMP/setup.log" 2>&1 &&
    [[ -f $installed/skerrin.exe && -f $installed/uninstall.exe ]]; then
    pass "the installer puts skerrin.exe into $program_files\\Skerrin silently ($(find "$installed" -type f | wc -l) files)"
else
    fail "the silent install should put skerrin.exe into ${installed:-Program Files} (log: $(tail -n3 "$TMP/setup.log"))"
fi
if diff -rq "$DIST" "$installed" 2>&1 | grep -v "Only in $installed: uninstall.exe" | grep -q .; then
    fail "the installed folder should match the distribution folder: $(diff -rq "$DIST" "$installed" | head -3)"
else
    pass "the installed folder is the distribution folder with the uninstaller"
fi
[[ -f $start_menu/Skerrin.lnk ]] && pass "the Start menu has Skerrin" ||
    fail "the Start menu should have Skerrin.lnk in $start_menu"
wine reg query "$UNINSTALL_KEY" /v DisplayName >/dev/null 2>&1 &&
    pass "Programs and Features lists Skerrin" || fail "the uninstall key should be there"

DOC2="$TMP/installed.txt"
printf 'abc\r\n' >"$DOC2"
if start_exe "$installed/skerrin.exe" "$DOC2"; then
    pass "the installed program starts on a file"
else
    fail "the installed program should show \"Skerrin - installed.txt\" (saw: $(titles_of "$APP_PID"))"
fi
stop_exe

timeout 120 wine "$installed/uninstall.exe" /S >"$TMP/uninstall.log" 2>&1
# The uninstaller copies itself away and runs from there, after the first one has returned.
for _ in $(seq 300); do
    [[ -e $installed ]] || break
    sleep 0.1
done
left=""
[[ -e $installed ]] && left+="the folder ($(find "$installed" | head -3 | tr '\n' ' ')) "
[[ -e $start_menu/Skerrin.lnk ]] && left+="the Start menu entry "
wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 && left+="the uninstall key "
if [[ -z $left ]]; then
    pass "the silent uninstall leaves nothing behind"
else
    fail "the uninstall should leave nothing, but left $left"
fi
