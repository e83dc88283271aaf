#!/usr/bin/python3
"""The texts the program shows, read from the accessibility bus (AT-SPI) as a screen reader
reads them.

  a11y.py enable        turn accessibility on for programs started from now on (the session
                        bus's org.a11y.Status.IsEnabled, which Qt reads at start-up)
  a11y.py do PID NAME   run the first action of PID's first element named NAME (a menu item)
  a11y.py texts PID     print the visible top-level windows of PID, one a line: the window's
                        name, then "|" and the names of the labels inside it, joined by "|";
                        a label's name is its text, line breaks written as "\\n"
  a11y.py text PID NAME print, as JSON, what the text interface (org.a11y.atspi.Text) of PID's
                        first element named NAME says: "count" (CharacterCount), "caret"
                        (CaretOffset) and "text" (GetText from 0 to the end)
  a11y.py whole-then-line PID NAME
                        ask that element for its whole text (GetText from 0 to the end, waiting
                        up to 5 minutes), then, on a new connection, for its caret and the line
                        there (GetTextAtOffset, line boundary); print, as JSON, "whole" (the
                        length of the first answer, or the error), "caret" and "line" (text,
                        start, end)
  a11y.py caret-row PID NAME
                        print "CARET Y HEIGHT WIDTH TOP BOTTOM" of that element: the caret's
                        offset, the screen rectangle's top, height and width of the character
                        before it (or at it, at the start), and the element's own top and
                        bottom on the screen
  a11y.py char-extents PID NAME OFFSET
                        print the screen rectangle "X Y WIDTH HEIGHT" of the character at
                        OFFSET of that element (GetCharacterExtents)
  a11y.py listen SECONDS
                        print "ready" once listening, then for SECONDS each text change and
                        caret move any program reports on the bus, one a line: its process id
                        and "insert OFFSET LENGTH TEXT", "delete OFFSET LENGTH TEXT" (in code
                        units as the event gives them, the text as JSON) or "caret OFFSET"
  a11y.py focused PID [WINDOW]
                        print the text held by PID's focused text field (a file dialog's name
                        field), looked for only in the top-level window named WINDOW when one
                        is given; exit with 1 when no text field has the focus
  a11y.py button PID WINDOW NAME
                        print "X Y WIDTH HEIGHT ENABLED" of the push button named NAME in the
                        top-level window named WINDOW (screen coordinates, ENABLED 1 or 0);
                        exit with 1 when there is none
  a11y.py describe PID WINDOW
                        print, for a report, the focused element of the top-level window named
                        WINDOW (role, name, text) and each push button in it (name, enabled)

Needs a session bus ($DBUS_SESSION_BUS_ADDRESS) with at-spi-bus-launcher on it, and
/usr/bin/python3 for python3-dbus.
"""
import json
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
ROOT = "/org/a11y/atspi/accessible/root"


def a11y_bus():
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
        dbus_interface="org.a11y.Bus")
    return dbus.bus.BusConnection(str(address))


def enable():
    session = dbus.SessionBus()
    bus = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    bus.Set("org.a11y.Status", "IsEnabled", dbus.Boolean(True),
            dbus_interface="org.freedesktop.DBus.Properties")


def node(bus, name, path):
    return bus.get_object(name, path, introspect=False)


def prop(obj, what):
    return obj.Get(ACCESSIBLE, what, dbus_interface="org.freedesktop.DBus.Properties")


def labels(bus, name, path, out, depth=0):
    if depth > 30:
        return
    obj = node(bus, name, path)
    role = str(obj.GetRoleName(dbus_interface=ACCESSIBLE))
    if role == "label":
        text = str(prop(obj, "Name"))
        if text:
            out.append(text.replace("\n", "\\n"))
    for child_name, child_path in obj.GetChildren(dbus_interface=ACCESSIBLE):
        labels(bus, str(child_name), str(child_path), out, depth + 1)


def application(bus, pid):
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    registry = node(bus, "org.a11y.atspi.Registry", ROOT)
    for app_name, app_path in registry.GetChildren(dbus_interface=ACCESSIBLE):
        try:
            owner = daemon.GetConnectionUnixProcessID(app_name,
                                                      dbus_interface="org.freedesktop.DBus")
        except dbus.DBusException:
            continue
        if int(owner) == pid:
            return str(app_name), str(app_path)
    return None


def find(bus, name, path, wanted, depth=0):
    if depth > 30:
        return None
    obj = node(bus, name, path)
    if str(prop(obj, "Name")) == wanted:
        return obj
    for child_name, child_path in obj.GetChildren(dbus_interface=ACCESSIBLE):
        found = find(bus, str(child_name), str(child_path), wanted, depth + 1)
        if found is not None:
            return found
    return None


def do(pid, wanted):
    bus = a11y_bus()
    app = application(bus, pid)
    target = app and find(bus, app[0], app[1], wanted)
    if target is None:
        sys.exit("a11y: nothing named %r" % wanted)
    target.DoAction(0, dbus_interface="org.a11y.atspi.Action")


def texts(pid):
    bus = a11y_bus()
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    registry = node(bus, "org.a11y.atspi.Registry", ROOT)
    for app_name, app_path in registry.GetChildren(dbus_interface=ACCESSIBLE):
        try:
            owner = daemon.GetConnectionUnixProcessID(app_name,
                                                      dbus_interface="org.freedesktop.DBus")
        except dbus.DBusException:
            continue
        if int(owner) != pid:
            continue
        app = node(bus, str(app_name), str(app_path))
        for win_name, win_path in app.GetChildren(dbus_interface=ACCESSIBLE):
            win = node(bus, str(win_name), str(win_path))
            states = win.GetState(dbus_interface=ACCESSIBLE)
            # ATSPI_STATE_SHOWING is bit 25 of the first word.
            if not (int(states[0]) >> 25) & 1:
                continue
            found = []
            labels(bus, str(win_name), str(win_path), found)
            print("|".join([str(prop(win, "Name"))] + found))


TEXT = "org.a11y.atspi.Text"


def text_element(pid, wanted):
    bus = a11y_bus()
    app = application(bus, pid)
    target = app and find(bus, app[0], app[1], wanted)
    if target is None:
        sys.exit("a11y: nothing named %r" % wanted)
    return target


def text(pid, wanted):
    target = text_element(pid, wanted)
    props = "org.freedesktop.DBus.Properties"
    print(json.dumps({
        "count": int(target.Get(TEXT, "CharacterCount", dbus_interface=props)),
        "caret": int(target.Get(TEXT, "CaretOffset", dbus_interface=props)),
        "text": str(target.GetText(0, -1, dbus_interface=TEXT)),
    }, ensure_ascii=False))


def whole_then_line(pid, wanted):
    target = text_element(pid, wanted)
    try:
        whole = len(target.GetText(0, -1, dbus_interface=TEXT, timeout=300))
    except dbus.DBusException as e:
        whole = "error: %s" % e.get_dbus_name()
    # Looked up again from the registry: a program that has left the bus is not found.
    target = text_element(pid, wanted)
    caret = int(target.Get(TEXT, "CaretOffset", dbus_interface="org.freedesktop.DBus.Properties"))
    # Boundary 5: ATSPI_TEXT_BOUNDARY_LINE_START.
    line, start, end = target.GetTextAtOffset(caret, 5, dbus_interface=TEXT)
    print(json.dumps({"whole": whole, "caret": caret,
                      "line": [str(line), int(start), int(end)]}, ensure_ascii=False))


def caret_row(pid, wanted):
    target = text_element(pid, wanted)
    caret = int(target.Get(TEXT, "CaretOffset", dbus_interface="org.freedesktop.DBus.Properties"))
    _, y, w, h = target.GetCharacterExtents(max(caret - 1, 0), 0, dbus_interface=TEXT)
    _, top, _, height = target.GetExtents(0, dbus_interface="org.a11y.atspi.Component")
    print(caret, int(y), int(h), int(w), int(top), int(top) + int(height))


def char_extents(pid, wanted, offset):
    target = text_element(pid, wanted)
    # Coordinate type 0: the screen's.
    x, y, w, h = target.GetCharacterExtents(offset, 0, dbus_interface=TEXT)
    print(int(x), int(y), int(w), int(h))


def focused_text(bus, name, path, depth=0):
    """The text of the focused element below path that has a text interface, or None."""
    if depth > 30:
        return None
    obj = node(bus, name, path)
    states = obj.GetState(dbus_interface=ACCESSIBLE)
    # ATSPI_STATE_FOCUSED is bit 12 of the first word, ATSPI_STATE_SHOWING bit 25.
    if depth and not (int(states[0]) >> 25) & 1:
        return None
    if (int(states[0]) >> 12) & 1:
        try:
            return str(obj.GetText(0, -1, dbus_interface="org.a11y.atspi.Text"))
        except dbus.DBusException:
            pass
    for child_name, child_path in obj.GetChildren(dbus_interface=ACCESSIBLE):
        found = focused_text(bus, str(child_name), str(child_path), depth + 1)
        if found is not None:
            return found
    return None


def windows(bus, pid, title=None):
    """The showing top-level windows of pid (all, or those named title) as (name, path)."""
    app = application(bus, pid)
    if not app:
        return []
    found = []
    for win_name, win_path in node(bus, app[0], app[1]).GetChildren(dbus_interface=ACCESSIBLE):
        win = node(bus, str(win_name), str(win_path))
        # ATSPI_STATE_SHOWING is bit 25 of the first word.
        if not (int(win.GetState(dbus_interface=ACCESSIBLE)[0]) >> 25) & 1:
            continue
        if title is None or str(prop(win, "Name")) == title:
            found.append((str(win_name), str(win_path)))
    return found


def focused(pid, title=None):
    bus = a11y_bus()
    for name, path in windows(bus, pid, title):
        text = focused_text(bus, name, path, 1)
        if text is not None:
            print(text)
            return
    sys.exit(1)


def walk(bus, name, path, depth=0):
    """Every element below path, the showing ones only, as proxies."""
    if depth > 30:
        return
    obj = node(bus, name, path)
    if depth and not (int(obj.GetState(dbus_interface=ACCESSIBLE)[0]) >> 25) & 1:
        return
    yield obj
    for child_name, child_path in obj.GetChildren(dbus_interface=ACCESSIBLE):
        yield from walk(bus, str(child_name), str(child_path), depth + 1)


def enabled(obj):
    # ATSPI_STATE_ENABLED is bit 8 of the first word.
    return (int(obj.GetState(dbus_interface=ACCESSIBLE)[0]) >> 8) & 1


def button(pid, title, wanted):
    bus = a11y_bus()
    for name, path in windows(bus, pid, title):
        for obj in walk(bus, name, path):
            role = str(obj.GetRoleName(dbus_interface=ACCESSIBLE))
            if role == "push button" and str(prop(obj, "Name")) == wanted:
                # Coordinate type 0: the screen's.
                x, y, w, h = obj.GetExtents(0, dbus_interface="org.a11y.atspi.Component")
                print(int(x), int(y), int(w), int(h), enabled(obj))
                return
    sys.exit(1)


def describe(pid, title):
    bus = a11y_bus()
    parts = []
    for name, path in windows(bus, pid, title):
        for obj in walk(bus, name, path):
            role = str(obj.GetRoleName(dbus_interface=ACCESSIBLE))
            states = int(obj.GetState(dbus_interface=ACCESSIBLE)[0])
            if (states >> 12) & 1:
                try:
                    text = str(obj.GetText(0, -1, dbus_interface=TEXT))
                except dbus.DBusException:
                    text = None
                parts.append("focused: %s %r%s" % (role, str(prop(obj, "Name")),
                                                   "" if text is None else " text %r" % text))
            elif role == "push button":
                parts.append("button %r %s" % (str(prop(obj, "Name")),
                                               "enabled" if enabled(obj) else "disabled"))
    print("; ".join(parts) if parts else "no window %r" % title)


def listen(seconds):
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = a11y_bus()
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                              introspect=False)
    for event in ("object:text-changed", "object:text-caret-moved"):
        registry.RegisterEvent(event, dbus_interface="org.a11y.atspi.Registry")
    # The process of each sender, as they come: programs may start after the listener.
    pids = {}

    def pid_of(sender):
        if sender not in pids:
            try:
                pids[sender] = int(daemon.GetConnectionUnixProcessID(
                    sender, dbus_interface="org.freedesktop.DBus"))
            except dbus.DBusException:
                pids[sender] = -1
        return pids[sender]

    def heard(minor, detail1, detail2, data, *rest, **where):
        member = where.get("member")
        if member == "TextChanged":
            kind = "insert" if str(minor).startswith("insert") else "delete"
            print(pid_of(where.get("sender")), kind, int(detail1), int(detail2),
                  json.dumps(str(data), ensure_ascii=False), flush=True)
        elif member == "TextCaretMoved":
            print(pid_of(where.get("sender")), "caret", int(detail1), flush=True)

    bus.add_signal_receiver(heard, dbus_interface="org.a11y.atspi.Event.Object",
                            sender_keyword="sender", member_keyword="member")
    print("ready", flush=True)
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


def main(argv):
    if argv[:1] == ["enable"]:
        enable()
    elif argv[:1] == ["do"] and len(argv) == 3:
        do(int(argv[1]), argv[2])
    elif argv[:1] == ["focused"] and len(argv) in (2, 3):
        focused(int(argv[1]), *argv[2:])
    elif argv[:1] == ["button"] and len(argv) == 4:
        button(int(argv[1]), argv[2], argv[3])
    elif argv[:1] == ["describe"] and len(argv) == 3:
        describe(int(argv[1]), argv[2])
    elif argv[:1] == ["texts"] and len(argv) == 2:
        texts(int(argv[1]))
    elif argv[:1] == ["text"] and len(argv) == 3:
        text(int(argv[1]), argv[2])
    elif argv[:1] == ["listen"] and len(argv) == 2:
        listen(float(argv[1]))
    elif argv[:1] == ["whole-then-line"] and len(argv) == 3:
        whole_then_line(int(argv[1]), argv[2])
    elif argv[:1] == ["caret-row"] and len(argv) == 3:
        caret_row(int(argv[1]), argv[2])
    elif argv[:1] == ["char-extents"] and len(argv) == 4:
        char_extents(int(argv[1]), argv[2], int(argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
