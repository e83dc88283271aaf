#!/usr/bin/python3
"""The pointer's shape on $DISPLAY while a key runs a command.

  xcursor.py KEY SECONDS    press KEY (an xdotool key name such as ctrl+z) and watch the
                            pointer's image for SECONDS; print the milliseconds until it first
                            took another shape of full size, and until it was back to the one
                            it had before (-1 for never)

Must run under /usr/bin/python3, for python3-xlib.
"""
import subprocess
import sys
import time

from Xlib import display


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    d = display.Display()
    d.xfixes_query_version()
    root = d.screen().root

    def shape():
        c = d.xfixes_get_cursor_image(root)
        return c.width, c.height, c.xhot, c.yhot, tuple(c.cursor_image)

    before = shape()
    start = time.monotonic()
    subprocess.run(["xdotool", "key", argv[1]], check=True)
    changed = back = -1
    while time.monotonic() - start < float(argv[2]):
        now = shape()
        elapsed = int((time.monotonic() - start) * 1000)
        if changed < 0 and now != before and now[0] == before[0] and now[1] == before[1]:
            changed = elapsed
        if changed >= 0 and now == before:
            back = elapsed
            break
        time.sleep(0.005)
    print(changed, back)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
