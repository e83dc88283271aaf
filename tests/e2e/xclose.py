#!/usr/bin/python3
"""xclose.py WINDOW: asks the window to close as a window manager does, with a
WM_DELETE_WINDOW client message (xdotool windowclose destroys the window instead, which the
program never sees as a close request). Must run under /usr/bin/python3, for python3-xlib."""
import sys

from Xlib import X, display
from Xlib.protocol import event


def main(argv):
    if len(argv) != 1:
        sys.exit(__doc__)
    d = display.Display()
    window = d.create_resource_object("window", int(argv[0], 0))
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=window, client_type=protocols,
                                  data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    d.sync()
    d.close()


if __name__ == "__main__":
    main(sys.argv[1:])
