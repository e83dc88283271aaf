#!/usr/bin/python3
"""A real mouse click for $DISPLAY, timed until a window goes away.

  xclick.py X Y WINDOW    move the pointer to X,Y of the screen, press and release the first
                          button through XTEST, and print the milliseconds from the release
                          until WINDOW (an X window id) is unmapped, or -1 after 3 s
  xclick.py corner DX DY WINDOW
                          the same at DX,DY left of and above WINDOW's bottom right corner,
                          read in the same connection: nothing starts between finding a
                          short-lived dialog and clicking it

The unmap is awaited as an X event, so the figure carries no polling delay. Must run under
/usr/bin/python3, for python3-xlib.
"""
import sys
import time

from Xlib import X, display
from Xlib.ext import xtest


def main(argv):
    if len(argv) == 5 and argv[1] == "corner":
        dx, dy, window_id = int(argv[2]), int(argv[3]), int(argv[4], 0)
    elif len(argv) == 4:
        x, y, window_id = int(argv[1]), int(argv[2]), int(argv[3], 0)
    else:
        sys.exit(__doc__)
    d = display.Display()
    window = d.create_resource_object("window", window_id)
    if argv[1] == "corner":
        geometry = window.get_geometry()
        origin = window.translate_coords(d.screen().root, 0, 0)
        x = -origin.x + geometry.width - dx
        y = -origin.y + geometry.height - dy
    window.change_attributes(event_mask=X.StructureNotifyMask)
    xtest.fake_input(d, X.MotionNotify, x=x, y=y)
    d.sync()
    time.sleep(0.05)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()
    released = time.monotonic()
    while time.monotonic() - released < 3:
        while d.pending_events():
            event = d.next_event()
            if event.type in (X.UnmapNotify, X.DestroyNotify) and event.window.id == window_id:
                print(int((time.monotonic() - released) * 1000))
                return 0
        time.sleep(0.001)
    print(-1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
