#!/usr/bin/python3
"""xmenus.py X Y W H N: prints the centre "x y" of the N-th title (from 1) of a menu bar drawn in
the region, found as runs of dark ink separated by gaps of at least 6 blank columns (the titles
are single words). Must run under /usr/bin/python3, for python3-xlib."""
import sys

from Xlib import X, display


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    x, y, w, h, n = (int(v) for v in argv)
    d = display.Display()
    img = d.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
    data = img.data
    # Xvfb at depth 24: 32-bit BGRX rows.
    inked = []
    for col in range(w):
        dark = False
        for row in range(h):
            b, g, r = data[(row * w + col) * 4:(row * w + col) * 4 + 3]
            if r + g + b < 3 * 110:
                dark = True
                break
        inked.append(dark)
    runs, start, blank = [], None, 0
    for col, dark in enumerate(inked + [False] * 6):
        if dark:
            if start is None:
                start = col
            blank = 0
            end = col
        elif start is not None:
            blank += 1
            if blank >= 6:
                runs.append((start, end))
                start = None
    if len(runs) < n:
        sys.exit(f"only {len(runs)} titles found")
    a, b = runs[n - 1]
    print(x + (a + b) // 2, y + h // 2)


if __name__ == "__main__":
    main(sys.argv[1:])
