#!/usr/bin/env python3
"""Draws the small pictures of a resource DLL: an 8-bit bitmap with a full
256-entry colour table and a two-size icon, both written from scratch so that
the build needs nothing but Python.

    mkimages.py --bitmap out.bmp WIDTH HEIGHT --icon out.ico SIZE [SIZE...]
                [--style printer|test|twoup|sef|lef]

The pictures are deterministic: the same arguments give the same bytes.
"""
import argparse
import struct


def palette():
    """A 6x6x6 colour cube, then a ramp of greys (256 entries, BGRX)."""
    entries = []
    for r in range(6):
        for g in range(6):
            for b in range(6):
                entries.append((b * 51, g * 51, r * 51))
    for i in range(256 - len(entries)):
        v = 8 + i * 6
        entries.append((v, v, v))
    return entries


def cube(r, g, b):
    """Index of the colour-cube entry nearest to an RGB colour."""
    return (r * 5 + 127) // 255 * 36 + (g * 5 + 127) // 255 * 6 + (b * 5 + 127) // 255


def twoup_pixel(x, y, w, h):
    """Two pages on one sheet: a white sheet with two framed pages of grey
    text lines, on the background blue."""
    margin = max(1, w // 16)
    if not (margin <= x < w - margin and margin <= y < h - margin):
        return cube(0, 102, 153)
    half = w // 2
    left = x < half
    px0 = margin * 2 if left else half + margin
    px1 = half - margin if left else w - margin * 2
    py0, py1 = margin * 2, h - margin * 2
    if not (px0 <= x < px1 and py0 <= y < py1):
        return cube(255, 255, 255)
    if x in (px0, px1 - 1) or y in (py0, py1 - 1):
        return 216 + 14  # page frame
    line = (y - py0) % 4 == 2 and px0 + 2 <= x < px1 - 2
    return 216 + 20 if line else cube(255, 255, 255)


def feed_pixel(x, y, w, h, long_edge):
    """A sheet fed upwards: tall for the short edge first, wide for the long
    edge first, with a dark bar along its leading edge."""
    if long_edge:
        x0, x1, y0, y1 = 1, w - 1, h // 4, h - h // 4
    else:
        x0, x1, y0, y1 = w // 4, w - w // 4, 1, h - 1
    if not (x0 <= x < x1 and y0 <= y < y1):
        return cube(255, 0, 255)  # transparent magenta
    if y < y0 + 2:
        return cube(0, 102, 153)
    if x in (x0, x1 - 1) or y == y1 - 1:
        return 216 + 14
    return cube(255, 255, 255)


def printer_pixel(x, y, w, h, style):
    """A stylised printer: a grey body, a white sheet, four colour dots."""
    if style == "twoup":
        return twoup_pixel(x, y, w, h)
    if style in ("sef", "lef"):
        return feed_pixel(x, y, w, h, style == "lef")
    if style == "test":
        # Quadrants that a test can tell apart.
        left, top = x < w // 2, y < h // 2
        return cube(255, 0, 0) if left and top else cube(0, 255, 0) if top else \
            cube(0, 0, 255) if left else cube(255, 255, 255)
    sheet = w // 4 <= x < w - w // 4 and y < h // 3
    body = h // 4 <= y < h - h // 8 and w // 10 <= x < w - w // 10
    tray = h - h // 8 <= y and w // 5 <= x < w - w // 5
    if sheet:
        return cube(255, 255, 255)
    if body:
        dots = [(0, 160, 230), (230, 0, 140), (250, 220, 0), (20, 20, 20)]
        dot_y = h // 4 + (h // 2) // 3
        for i, colour in enumerate(dots):
            cx = w // 5 + i * (w // 7)
            if abs(x - cx) <= max(1, w // 40) and abs(y - dot_y) <= max(1, h // 30):
                return cube(*colour)
        return 216 + 26  # light grey of the ramp
    if tray:
        return 216 + 14  # darker grey
    return cube(0, 102, 153)  # background blue


def bitmap(path, w, h, style):
    pal = palette()
    stride = (w + 3) & ~3
    pixels = bytearray()
    for row in range(h):
        y = h - 1 - row  # bottom-up rows
        line = bytes(printer_pixel(x, y, w, h, style) for x in range(w))
        pixels += line + bytes(stride - w)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels), 3780, 3780, 256, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (b, g, r) in pal)
    offset = 14 + len(header) + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(file_header + header + table + pixels)


def icon_image(size, style):
    pal = palette()
    xor = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in range(size):
        y = size - 1 - row
        bits = bytearray(mask_stride)
        for x in range(size):
            if style in ("sef", "lef"):
                # The sheet alone: the rest is transparent.
                inside = printer_pixel(x, y, size, size, style) != cube(255, 0, 255)
            else:
                # A round icon: corners are transparent.
                inside = (x - size / 2 + 0.5) ** 2 + (y - size / 2 + 0.5) ** 2 <= (size / 2) ** 2
            if inside:
                b, g, r = pal[printer_pixel(x, y, size, size, style)]
                xor += struct.pack("<BBBB", b, g, r, 255)
            else:
                xor += bytes(4)
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def icon(path, sizes, style):
    images = [icon_image(s, style) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bitmap", nargs=3, metavar=("PATH", "WIDTH", "HEIGHT"))
    parser.add_argument("--icon", nargs="+", metavar="PATH_THEN_SIZES")
    parser.add_argument("--style", default="printer", choices=["printer", "test", "twoup", "sef", "lef"])
    args = parser.parse_args()
    if args.bitmap:
        bitmap(args.bitmap[0], int(args.bitmap[1]), int(args.bitmap[2]), args.style)
    if args.icon:
        icon(args.icon[0], [int(s) for s in args.icon[1:]], args.style)


if __name__ == "__main__":
    main()
