#!/usr/bin/python3
"""Real key events for $DISPLAY by physical key, whatever the keyboard group.

  xkeys.py group [N]                 lock the keyboard group N (0 the first layout); print
                                     the group in force
  xkeys.py press [ctrl] [shift] [alt] K..
                                     press and release the keys of X keycodes K in turn,
                                     with Control, Shift and/or Alt held around them
  xkeys.py burst [gap=MS] [window=W] ITEM..
                                     in one connection and with no pause (or MS between
                                     keys), each ITEM in turn: a keycode K pressed and
                                     released, ctrl+K the same with Control held, or "close":
                                     the window manager's close request to X window W
  xkeys.py wheel [ctrl] [shift] up|down N
                                     turn the wheel N notches over the pointer, with the
                                     modifiers held

xdotool looks a key up by its symbol and switches to the group that has it; XTEST takes the
keycode itself, so the key that carries S on a US keyboard is pressed as such while the
Russian group is active. Must run under /usr/bin/python3, for python3-xlib.
"""
import ctypes
import sys
import time

from Xlib import X, display
from Xlib.ext import xtest
from Xlib.protocol import event

XKB_USE_CORE_KBD = 0x0100
CONTROL_L = 37
SHIFT_L = 50
ALT_L = 64
MODIFIERS = {"ctrl": CONTROL_L, "shift": SHIFT_L, "alt": ALT_L}


class XkbState(ctypes.Structure):
    _fields_ = [
        ("group", ctypes.c_ubyte),
        ("locked_group", ctypes.c_ubyte),
        ("base_group", ctypes.c_ushort),
        ("latched_group", ctypes.c_ushort),
        ("mods", ctypes.c_ubyte),
        ("base_mods", ctypes.c_ubyte),
        ("latched_mods", ctypes.c_ubyte),
        ("locked_mods", ctypes.c_ubyte),
        ("compat_state", ctypes.c_ubyte),
        ("grab_mods", ctypes.c_ubyte),
        ("compat_grab_mods", ctypes.c_ubyte),
        ("lookup_mods", ctypes.c_ubyte),
        ("compat_lookup_mods", ctypes.c_ubyte),
        ("ptr_buttons", ctypes.c_ushort),
    ]


def group(argv):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
    x11.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(XkbState)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(None)
    if not dpy:
        sys.exit("xkeys: cannot open the display")
    if argv:
        x11.XkbLockGroup(dpy, XKB_USE_CORE_KBD, int(argv[0]))
        x11.XSync(dpy, 0)
    state = XkbState()
    x11.XkbGetState(dpy, XKB_USE_CORE_KBD, ctypes.byref(state))
    print(state.group)
    x11.XCloseDisplay(dpy)
    return 0


def held(argv):
    mods = []
    while argv and argv[0] in MODIFIERS:
        mods.append(MODIFIERS[argv.pop(0)])
    return mods


def around(mods, body):
    d = display.Display()

    def send(kind, code):
        xtest.fake_input(d, kind, code)
        d.sync()
        time.sleep(0.03)

    for m in mods:
        send(X.KeyPress, m)
    body(send)
    for m in reversed(mods):
        send(X.KeyRelease, m)
    d.close()
    return 0


def press(argv):
    mods = held(argv)

    def body(send):
        for k in argv:
            send(X.KeyPress, int(k))
            send(X.KeyRelease, int(k))

    return around(mods, body)


def wheel(argv):
    mods = held(argv)
    button = 4 if argv[0] == "up" else 5

    def body(send):
        for _ in range(int(argv[1])):
            send(X.ButtonPress, button)
            send(X.ButtonRelease, button)

    return around(mods, body)


def burst(argv):
    gap = 0.0
    window = None
    d = display.Display()
    while argv and "=" in argv[0]:
        name, value = argv.pop(0).split("=", 1)
        if name == "gap":
            gap = int(value) / 1000
        elif name == "window":
            window = d.create_resource_object("window", int(value, 0))
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    for item in argv:
        if item == "close":
            window.send_event(event.ClientMessage(window=window, client_type=protocols,
                                                  data=(32, [delete, X.CurrentTime, 0, 0, 0])),
                              event_mask=X.NoEventMask)
            continue
        ctrl = item.startswith("ctrl+")
        code = int(item[5:] if ctrl else item)
        if ctrl:
            xtest.fake_input(d, X.KeyPress, CONTROL_L)
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        if ctrl:
            xtest.fake_input(d, X.KeyRelease, CONTROL_L)
        d.flush()
        if gap:
            time.sleep(gap)
    d.sync()
    d.close()
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "group":
        return group(argv[2:])
    if len(argv) >= 3 and argv[1] == "press":
        return press(argv[2:])
    if len(argv) >= 3 and argv[1] == "burst":
        return burst(argv[2:])
    if len(argv) >= 4 and argv[1] == "wheel":
        return wheel(argv[2:])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
