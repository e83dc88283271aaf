#!/usr/bin/python3
"""Every Control shortcut of the program pressed by real keys, with its effect checked, in one
process (a run per keyboard layout stays short).

  xshortcuts.py PID WINDOW FILE LETTERS SIZES [last] [altgr KEYCODE TEXT]

PID and WINDOW: the program and its main window, showing FILE, which holds "abc" and is
saved. LETTERS (us, de or fr) says which key carries which Latin letter (the key marked Z on a
German keyboard is where a US keyboard has Y); SIZES (us, de or fr) which keys type "=", "+"
and "-" under the group in force. With "last", Control+N is pressed at the end (it leaves a new
document, so a further run on the same window is not possible). With "altgr", AltGr with the
key KEYCODE must type TEXT (and no shortcut take it). Prints one "PASS: ..." or
"FAIL: ..." line per check. Must run under /usr/bin/python3, for python3-xlib.
"""
import os
import subprocess
import sys
import time

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xshot  # noqa: E402

CONTROL, SHIFT, ESCAPE, ALTGR = 37, 50, 9, 108

# X keycodes (evdev + 8) of the letters of the shortcuts, by the keyboard's printing.
US_LETTERS = dict(N=57, O=32, S=39, F=41, A=38, C=54, V=55, X=53, Z=52, Y=29, B=56, Q=24, W=25)
LETTERS = {
    "us": US_LETTERS,
    "de": dict(US_LETTERS, Z=29, Y=52),
    "fr": dict(US_LETTERS, A=24, Q=38, Z=25, W=52),
}
# Control with these letters is nothing of the program's: under AZERTY, Q and W sit where a US
# keyboard has A and Z.
SILENT = {"us": "B", "de": "B", "fr": "QW"}
# The keys, with Shift or not, that type "=", "+" and "-".
SIZES = {
    "us": {"=": (21, False), "+": (21, True), "-": (20, False)},
    "de": {"=": (19, True), "+": (35, False), "-": (61, False)},
    "fr": {"=": (21, False), "+": (21, True), "-": (15, False)},
}

d = display.Display()
clip_servers = []


def report(ok, what):
    print(("PASS: " if ok else "FAIL: ") + what, flush=True)


def send(kind, code):
    xtest.fake_input(d, kind, code)
    d.sync()
    time.sleep(0.005)


def press(code, shift=False):
    send(X.KeyPress, CONTROL)
    if shift:
        send(X.KeyPress, SHIFT)
    send(X.KeyPress, code)
    send(X.KeyRelease, code)
    if shift:
        send(X.KeyRelease, SHIFT)
    send(X.KeyRelease, CONTROL)


def tap(code):
    send(X.KeyPress, code)
    send(X.KeyRelease, code)


def wait_for(check, seconds=3.0):
    end = time.monotonic() + seconds
    while True:
        value = check()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.03)


def clipboard():
    # The owner (the program, or xclip) answers after the key events sent before.
    r = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=10)
    return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None


def offer(text):
    p = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"],
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    p.stdin.write(text.encode())
    p.stdin.close()
    clip_servers.append(p)
    wait_for(lambda: clipboard() == text)


def windows(pid):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                       capture_output=True, text=True)
    out = {}
    for w in r.stdout.split():
        name = subprocess.run(["xdotool", "getwindowname", w], capture_output=True,
                              text=True).stdout.rstrip("\n")
        out[int(w)] = name
    return out


def window_titled(pid, title):
    return next((w for w, name in windows(pid).items() if name == title), None)


def focus(window):
    d.create_resource_object("window", window).set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    time.sleep(0.15)


def close(window):
    from Xlib.protocol import event

    w = d.create_resource_object("window", window)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    w.send_event(event.ClientMessage(window=w, client_type=protocols,
                                     data=(32, [delete, X.CurrentTime, 0, 0, 0])),
                 event_mask=X.NoEventMask)
    d.sync()


def main(argv):
    pid, main_window, path, letters, sizes = int(argv[1]), int(argv[2]), argv[3], argv[4], argv[5]
    last = "last" in argv[6:]
    altgr = argv[argv.index("altgr") + 1:argv.index("altgr") + 3] if "altgr" in argv else None
    key = LETTERS[letters]
    where = f"(letters {letters}, sizes {sizes})"

    def saved(what, expected):
        os.remove(path)
        press(key["S"])
        ok = wait_for(lambda: os.path.exists(path)) and wait_for(
            lambda: open(path, "rb").read() == expected, 1.0)
        got = open(path, "rb").read() if os.path.exists(path) else "no file"
        report(ok, f"{what} {where}: the saved file holds {got!r}, expected {expected!r}")

    focus(main_window)
    offer("decoy")
    for letter in SILENT[letters]:
        press(key[letter])
    press(key["C"])
    report(clipboard() == "decoy",
           f"Control+{'/'.join(SILENT[letters])} select nothing {where}: clipboard {clipboard()!r}")
    press(key["A"])
    press(key["C"])
    text = wait_for(lambda: clipboard() == "abc" and "abc")
    report(text == "abc", f"Control+A selects all and Control+C copies {where}: {clipboard()!r}")
    press(key["X"])
    saved("Control+X cuts and Control+S saves", b"")
    press(key["V"])
    saved("Control+V pastes", b"abc")
    for letter in SILENT[letters]:
        press(key[letter])
    saved(f"Control+{'/'.join(SILENT[letters])} undo nothing and type nothing", b"abc")
    press(key["Z"])
    saved("Control+Z undoes", b"")
    press(key["Y"])
    saved("Control+Y redoes", b"abc")
    if altgr:
        send(X.KeyPress, ALTGR)
        tap(int(altgr[0]))
        send(X.KeyRelease, ALTGR)
        saved(f"AltGr with the key {altgr[0]} types {altgr[1]!r}", b"abc" + altgr[1].encode())
        press(key["Z"])
        saved("Control+Z takes it back", b"abc")

    # The size keys, by the height of the gutter's digits, which grows with the font.
    geo = d.create_resource_object("window", main_window).get_geometry()
    at = d.create_resource_object("window", main_window).translate_coords(d.screen().root, 0, 0)
    wx, wy, ww, wh = at.x, at.y, geo.width, geo.height
    _, _, column = xshot.grab((wx + ww - 60, wy, 1, wh // 2))
    top = next((wy + i for i, r in enumerate(column) if r[:3] == bytes.fromhex("1e1e1e")), wy)
    _, _, bg = xshot.grab((wx + 5, wy + wh // 2, 1, 1))

    def ink():
        # The gutter widens with the font: it ends where the text's background starts.
        _, _, row = xshot.grab((wx, top + 2, ww // 2, 1))
        text_bg = bytes.fromhex("1e1e1e")
        width = next((i for i in range(0, len(row[0]), 3) if row[0][i:i + 3] == text_bg),
                     90) // 3
        _, _, rows = xshot.grab((wx, top, max(width, 1), wh // 3))
        # The height of the digits: their ink alone barely grows past 14 points once hinted.
        return sum(1 for n in xshot.differing(rows, bg[0].hex(), 40) if n)

    def steps(char, count, grows, before):
        code, shift = SIZES[sizes][char]
        for _ in range(count):
            press(code, shift)
        after = wait_for(lambda: (lambda n: n if (n > before if grows else n < before) else 0)(
            ink()))
        report(bool(after), f"Control with the key typing \"{char}\" {count} times "
               f"{'grows' if grows else 'shrinks'} the font {where}: digits {before} -> "
               f"{after or ink()} rows high")
        return after or ink()

    n = steps("=", 2, True, ink())
    n = steps("+", 2, True, n)
    steps("-", 4, False, n)
    saved("the size keys type nothing", b"abc")

    # The find dialog, and its field's own editing keys.
    press(key["F"])
    find = wait_for(lambda: window_titled(pid, "Поиск и замена"))
    report(bool(find), f"Control+F opens the find dialog {where}")
    if find:
        focus(find)
        offer("QQ")
        press(key["V"])
        press(key["Z"])
        press(key["Y"])
        offer("zz")
        press(key["A"])
        press(key["X"])
        cut = wait_for(lambda: clipboard() == "QQ" and "QQ") or clipboard()
        press(key["Z"])
        offer("cc")
        press(key["A"])
        press(key["C"])
        copied = wait_for(lambda: clipboard() == "QQ" and "QQ") or clipboard()
        report(cut == "QQ" and copied == "QQ",
               f"in the find field Control with V, Z, Y, A, X, then Z, A, C edit it {where} "
               f"(cut {cut!r}, copied {copied!r}, both expected 'QQ')")
        close(find)
        wait_for(lambda: not window_titled(pid, "Поиск и замена"))
        focus(main_window)

    for letter, shift, title in (("O", False, "Открыть"), ("S", True, "Сохранить как")):
        press(key[letter], shift)
        dialog = wait_for(lambda: window_titled(pid, title), 5.0)
        name = f"Control+{'Shift+' if shift else ''}{letter}"
        report(bool(dialog), f"{name} shows the dialog \"{title}\" {where}")
        if dialog:
            focus(dialog)
            tap(ESCAPE)
            gone = wait_for(lambda: not window_titled(pid, title), 5.0)
            if not gone:
                close(dialog)
                wait_for(lambda: not window_titled(pid, title), 5.0)
            focus(main_window)
    if last:
        press(key["N"])
        title = wait_for(lambda: windows(pid).get(main_window) == "Skerrin - Новый файл" and 1)
        report(bool(title), f"Control+N starts a new document {where}: title "
               f"{windows(pid).get(main_window)!r}")
    for p in clip_servers:
        p.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
