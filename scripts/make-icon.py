#!/usr/bin/env python3
"""Draws the Skerrin icon: a Windows .ico and the PNGs of the freedesktop icon theme.

The picture is a skerry: a small pale rock standing out of a light-blue sea
on a dark rounded square, with a text caret beside it. It is drawn from
signed distance functions, so every size is rendered from the geometry
instead of being scaled down from the large one; coverage comes from the
distance to each edge, which gives anti-aliasing without supersampling.

The 16, 32 and 48 entries are 32-bit DIBs with an AND mask (what the
resource compiler and old shells expect); the 256 entry is PNG, which is
how Vista and later store the large size without a 256 KiB bitmap.

Only the standard library is used, and nothing depends on time, locale or
hash order, so the output is byte-for-byte the same on every run.

The theme's sizes (16, 24, 32, 48, 64, 128 and 256 px) are PNGs drawn the
same way, written as resources/icons/skerrin-<size>.png; the install step puts
them into the hicolor theme.

Usage: make-icon.py [output.ico]   (default: resources/my_icon.ico and the PNGs)
"""

import math
import os
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)
THEME_SIZES = (16, 24, 32, 48, 64, 128, 256)

BG_TOP = (0x24, 0x34, 0x4E)
BG_BOTTOM = (0x10, 0x18, 0x26)
ROCK_LIT = (0xE6, 0xDB, 0xC6)
ROCK_SHADE = (0xA3, 0x93, 0x7B)
WATER_TOP = (0x2C, 0x8C, 0xD6)
WATER_BOTTOM = (0x17, 0x4F, 0x8C)
CREST = (0x9C, 0xDE, 0xFF)
SWELL = (0x5A, 0xB4, 0xEE)
CARET = (0xF2, 0xF5, 0xF8)

ROCK = (
    (0.14, 0.74),
    (0.22, 0.52),
    (0.31, 0.45),
    (0.39, 0.27),
    (0.47, 0.33),
    (0.54, 0.29),
    (0.64, 0.47),
    (0.72, 0.74),
)
# The shaded flank starts at the peak; the lower end leans right so the lit
# face stays wider than the shadow, which keeps the rock readable at 16 px.
SHADE_EDGE = ((0.39, 0.27), (0.53, 0.74))


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def sd_round_box(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def sd_polygon(x, y, pts):
    # Exact distance to a simple polygon; the winding test decides the sign.
    d = float("inf")
    inside = False
    n = len(pts)
    j = n - 1
    for i in range(n):
        ax, ay = pts[j]
        bx, by = pts[i]
        ex, ey = ax - bx, ay - by
        wx, wy = x - bx, y - by
        t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey))
        d = min(d, math.hypot(wx - ex * t, wy - ey * t))
        if (by > y) != (ay > y) and x < bx + (y - by) * ex / ey:
            inside = not inside
        j = i
    return -d if inside else d


def sd_half_plane(x, y, a, b):
    # Positive on the left of a->b (seen with y pointing down).
    ax, ay = a
    bx, by = b
    nx, ny = by - ay, ax - bx
    length = math.hypot(nx, ny)
    return ((x - ax) * nx + (y - ay) * ny) / length


def wave(x, base, amp, freq, phase):
    k = 2.0 * math.pi * freq
    return base + amp * math.sin(k * x + phase), amp * k * math.cos(k * x + phase)


def sd_below_wave(x, y, base, amp, freq, phase):
    # First-order distance (value over gradient length): exact enough for a
    # gentle swell, and it keeps the edge width constant along the slope.
    h, slope = wave(x, base, amp, freq, phase)
    return (h - y) / math.sqrt(1.0 + slope * slope)


def coverage(d, px):
    return clamp01(0.5 - d / px)


def geometry(size):
    """Stroke widths and margins that depend on the pixel grid.

    At 16 and 32 px thin strokes would fade to a grey smear, so they are
    widened to at least about one and a half pixels, and the caret's edges are
    moved onto the pixel grid so it stays one crisp bar instead of two grey
    half-covered columns.
    """
    px = 1.0 / size
    g = {}
    # At 16 px a fractional margin only blurs the outer row and corners into
    # grey, so the square fills the grid there with a whole-pixel radius.
    g["margin"] = max(0.035, 0.5 * px) if size > 16 else 0.0
    g["radius"] = 0.22 if size > 16 else 3.0 * px
    g["crest"] = max(0.05, 1.5 * px)
    g["swell"] = max(0.022, 1.1 * px) if size >= 32 else 0.0
    left, width, top, bottom = 0.775, 0.05, 0.23, 0.57
    if size <= 48:
        width = max(1, round(width * size)) * px
        left = round(left * size) * px
        top = round(top * size) * px
        bottom = round(bottom * size) * px
    g["caret"] = (left, width, top, bottom)
    return g


def shade(x, y, size, g):
    px = 1.0 / size
    m = g["margin"]
    d_box = sd_round_box(x, y, 0.5, 0.5, 0.5 - m, 0.5 - m, g["radius"])
    alpha = coverage(d_box, px)
    if alpha <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)

    # A faint glow behind the rock lifts it off the background at large sizes.
    glow = clamp01(1.0 - math.hypot(x - 0.45, y - 0.40) / 0.55) ** 2 * 0.18
    col = mix(BG_TOP, BG_BOTTOM, clamp01(y))
    col = mix(col, (0x3A, 0x52, 0x78), glow)

    left, width, top, bottom = g["caret"]
    d_caret = sd_round_box(
        x, y, left + width / 2, (top + bottom) / 2, width / 2, (bottom - top) / 2, 0.4 * width
    )
    col = mix(col, CARET, coverage(d_caret, px))

    d_rock = sd_polygon(x, y, ROCK)
    col = mix(col, ROCK_LIT, coverage(d_rock, px))
    d_shade = max(d_rock, -sd_half_plane(x, y, *SHADE_EDGE))
    col = mix(col, ROCK_SHADE, coverage(d_shade, px))

    crest_args = (0.635, 0.032, 1.25, 0.6)
    d_sea = sd_below_wave(x, y, *crest_args)
    sea = mix(WATER_TOP, WATER_BOTTOM, clamp01((y - 0.6) / 0.4))
    col = mix(col, sea, coverage(d_sea, px))

    if g["swell"] > 0.0:
        d_swell = abs(sd_below_wave(x, y, 0.80, 0.022, 1.6, 2.4)) - g["swell"] / 2
        col = mix(col, SWELL, coverage(d_swell, px) * 0.8)

    d_crest = abs(d_sea) - g["crest"] / 2
    col = mix(col, CREST, coverage(d_crest, px))

    return (col[0], col[1], col[2], alpha)


def render(size):
    """Returns rows top-down of (r, g, b, a) byte tuples."""
    g = geometry(size)
    rows = []
    for j in range(size):
        y = (j + 0.5) / size
        row = []
        for i in range(size):
            x = (i + 0.5) / size
            r, gg, b, a = shade(x, y, size, g)
            a8 = int(round(a * 255))
            if a8 == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((int(round(r)), int(round(gg)), int(round(b)), a8))
        rows.append(row)
    return rows


def png_chunk(tag, data):
    body = tag + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(cur, prev, ftype):
    bpp = 4
    out = bytearray(len(cur))
    for i, v in enumerate(cur):
        a = cur[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if ftype == 0:
            p = 0
        elif ftype == 1:
            p = a
        elif ftype == 2:
            p = b
        elif ftype == 3:
            p = (a + b) >> 1
        else:
            p = paeth(a, b, c)
        out[i] = (v - p) & 0xFF
    return out


def encode_png(rows):
    size = len(rows)
    raw = bytearray()
    prev = bytes(size * 4)
    for row in rows:
        cur = bytes(c for px in row for c in px)
        # Minimum-sum-of-absolute-differences heuristic, as libpng does; it
        # roughly halves the 256 entry compared with no filtering.
        best = None
        for ftype in range(5):
            f = filter_row(cur, prev, ftype)
            score = sum(v if v < 128 else 256 - v for v in f)
            if best is None or score < best[0]:
                best = (score, ftype, f)
        raw.append(best[1])
        raw += best[2]
        prev = cur
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", ihdr)
        + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + png_chunk(b"IEND", b"")
    )


def encode_dib(rows):
    size = len(rows)
    mask_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    # DIB rows run bottom-up; the header height counts the XOR and AND
    # bitmaps together, hence 2 * size.
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for i, (r, g, b, a) in enumerate(row):
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[i >> 3] |= 0x80 >> (i & 7)
        mask += bits
    header = struct.pack(
        "<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0
    )
    return header + bytes(xor) + bytes(mask)


def build_ico(sizes):
    images = []
    for size in sizes:
        rows = render(size)
        images.append((size, encode_png(rows) if size >= 256 else encode_dib(rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "my_icon.ico")
    data = build_ico(SIZES)
    with open(target, "wb") as f:
        f.write(data)
    print(f"{target}: {len(data)} bytes, sizes {', '.join(map(str, SIZES))}")
    if len(sys.argv) > 1:
        return
    icons = os.path.join(root, "resources", "icons")
    os.makedirs(icons, exist_ok=True)
    for size in THEME_SIZES:
        path = os.path.join(icons, f"skerrin-{size}.png")
        with open(path, "wb") as f:
            f.write(encode_png(render(size)))
    print(f"{icons}: skerrin-<size>.png for {', '.join(map(str, THEME_SIZES))}")


if __name__ == "__main__":
    main()
