#!/usr/bin/python3
"""Screen grabs of $DISPLAY for the smoke test, with nothing beyond python3-xlib.

  xshot.py OUT.png [x y w h]            write the root window (or a region) as a PNG
  xshot.py count x y w h RRGGBB TOL     print how many pixels differ from RRGGBB
  xshot.py rows x y w h RRGGBB TOL      print how many rows hold such a pixel
  xshot.py pixel x y                    print the colour at x,y as RRGGBB
  xshot.py top x y h RRGGBB             print the first y in [y, y+h) at which column x
                                        holds RRGGBB exactly, or -1

A pixel "differs" when any channel is more than TOL away, so that anti-aliased
glyph edges close to the background do not count as text.

Must run under /usr/bin/python3: python3-xlib is a Debian package and other
interpreters on PATH do not see it.
"""
import struct
import sys
import zlib

from Xlib import X, display


def grab(region):
    d = display.Display()
    root = d.screen().root
    if region is None:
        geo = root.get_geometry()
        region = (0, 0, geo.width, geo.height)
    x, y, w, h = region
    img = root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
    fmt = next(f for f in d.display.info.pixmap_formats if f.depth == img.depth)
    # Xvfb at depth 24 hands out 32-bit little-endian BGRX; other layouts would
    # need their own unpacking and are not worth it for a test server we start.
    if fmt.bits_per_pixel != 32 or d.display.info.image_byte_order != X.LSBFirst:
        sys.exit("xshot: unsupported pixel layout")
    data = img.data
    stride = len(data) // h
    rows = []
    for r in range(h):
        line = data[r * stride : r * stride + w * 4]
        rgb = bytearray(w * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows.append(bytes(rgb))
    d.close()
    return w, h, rows


def write_png(path, w, h, rows):
    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

    raw = b"".join(b"\x00" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def differing(rows, colour, tol):
    ref = bytes.fromhex(colour)
    per_row = []
    for r in rows:
        n = 0
        for i in range(0, len(r), 3):
            if (
                abs(r[i] - ref[0]) > tol
                or abs(r[i + 1] - ref[1]) > tol
                or abs(r[i + 2] - ref[2]) > tol
            ):
                n += 1
        per_row.append(n)
    return per_row


def main(argv):
    if len(argv) >= 2 and argv[1] in ("count", "rows") and len(argv) == 8:
        region = tuple(int(v) for v in argv[2:6])
        _, _, rows = grab(region)
        per_row = differing(rows, argv[6], int(argv[7]))
        if argv[1] == "count":
            print(sum(per_row))
        else:
            print(sum(1 for n in per_row if n))
        return 0
    if len(argv) == 4 and argv[1] == "pixel":
        _, _, rows = grab((int(argv[2]), int(argv[3]), 1, 1))
        print(rows[0].hex())
        return 0
    if len(argv) == 6 and argv[1] == "top":
        x, y, h = (int(v) for v in argv[2:5])
        _, _, rows = grab((x, y, 1, h))
        ref = bytes.fromhex(argv[5])
        print(next((y + i for i, r in enumerate(rows) if r[:3] == ref), -1))
        return 0
    if len(argv) in (2, 6):
        region = tuple(int(v) for v in argv[2:6]) if len(argv) == 6 else None
        w, h, rows = grab(region)
        write_png(argv[1], w, h, rows)
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
