#!/usr/bin/env python3
"""Draws the small pictures of a resource DLL: an 8-bit bitmap with a full
256-entry colour table and a two-size icon, both written from scratch so that
the build needs nothing but Python.

    mkimages.py --bitmap out.bmp WIDTH HEIGHT --icon out.ico SIZE [SIZE...]
                [--style printer|test|twoup|sef|lef|order-rh|order-rv|order-ch|order-cv]
    mkimages.py --pictures OUTDIR OUT.rc [--only FIRST-LAST...]

--pictures draws every picture of PICTURES below into OUTDIR as
pic_<id>.bmp and writes the resource script lines that name them. The
drawings are in drawings.py: each shows what its control or layer stands
for, and each (but the background pattern) carries its id in its first
row, in pale colours a script can read (drawings.marker): pixel (0,0) is
RGB(0xF0 | n1, 0xF0 | n2, 0xF0 | n3) and pixel (1,0) RGB(0xF0 | n4, 0xF5,
0xFA), n1 to n4 the id's hexadecimal digits, and no other pixel has either
colour.

The pictures are deterministic: the same arguments give the same bytes.
"""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawings  # noqa: E402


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


# The page orders of four pages on a sheet: the sheet's cells (top left,
# top right, bottom left, bottom right) with the number of the page each
# takes.
PAGE_ORDERS = {
    "order-rh": (1, 2, 3, 4),  # left to right, then down
    "order-rv": (1, 3, 2, 4),  # down, then left to right
    "order-ch": (2, 1, 4, 3),  # right to left, then down
    "order-cv": (3, 1, 4, 2),  # down, then right to left
}


def order_pixel(x, y, w, h, order):
    """A sheet of four pages in their order: the first page darkest, each
    later one lighter, and a red stroke from the first page to the second
    that shows the direction; outside the sheet is transparent magenta."""
    x0, x1, y0, y1 = 1, w - 1, 1, h - 1
    if not (x0 <= x < x1 and y0 <= y < y1):
        return cube(255, 0, 255)
    if x in (x0, x1 - 1) or y in (y0, y1 - 1):
        return 216 + 14  # the sheet's edge
    mx, my = w // 2, h // 2
    cells = [(x0 + 2, mx - 1, y0 + 2, my - 1), (mx + 1, x1 - 2, y0 + 2, my - 1),
             (x0 + 2, mx - 1, my + 1, y1 - 2), (mx + 1, x1 - 2, my + 1, y1 - 2)]
    centre = {}
    for (cx0, cx1, cy0, cy1), number in zip(cells, order):
        centre[number] = ((cx0 + cx1) // 2, (cy0 + cy1) // 2)
    (ax, ay), (bx, by) = centre[1], centre[2]
    on_stroke = (ay == by and y == ay and min(ax, bx) <= x <= max(ax, bx)) or \
                (ax == bx and x == ax and min(ay, by) <= y <= max(ay, by))
    if on_stroke:
        return cube(230, 0, 0)
    shades = {1: cube(0, 51, 153), 2: cube(51, 102, 204), 3: cube(102, 153, 255), 4: cube(153, 204, 255)}
    for (cx0, cx1, cy0, cy1), number in zip(cells, order):
        if cx0 <= x < cx1 and cy0 <= y < cy1:
            return shades[number]
    return cube(255, 255, 255)


def printer_pixel(x, y, w, h, style):
    """A stylised printer: a grey body, a white sheet, four colour dots."""
    if style == "twoup":
        return twoup_pixel(x, y, w, h)
    if style in PAGE_ORDERS:
        return order_pixel(x, y, w, h, PAGE_ORDERS[style])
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


def write_bmp(path, w, h, bpp, pixels, table):
    """A .bmp file: the headers, the colour table (BGRX entries) and the
    bottom-up rows."""
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, 0, len(pixels), 3780, 3780, len(table), 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (b, g, r) in table)
    offset = 14 + len(header) + len(colours)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(file_header + header + colours + pixels)


def bitmap(path, w, h, style):
    stride = (w + 3) & ~3
    pixels = bytearray()
    for row in range(h):
        y = h - 1 - row  # bottom-up rows
        line = bytes(printer_pixel(x, y, w, h, style) for x in range(w))
        pixels += line + bytes(stride - w)
    write_bmp(path, w, h, 8, pixels, palette())


def icon_image(size, style):
    pal = palette()
    xor = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in range(size):
        y = size - 1 - row
        bits = bytearray(mask_stride)
        for x in range(size):
            if style in ("sef", "lef") or style in PAGE_ORDERS:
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


# The pictures of the resource DLL that the driver's controls fix by id:
# (first id, last id, width, height, kind), one line per run of ids. A
# "control" picture is shown by a control by itself; a "layer" is laid by a
# composition over other pictures at its place; a "pattern" is a background
# tile and carries no id. drawings.py draws each for what it shows.
PICTURES = [
    (14000, 14167, 96, 72, "control"),  # page layout: booklet with several pages per side
    (21000, 21079, 96, 72, "control"),  # page layout: poster
    (40028, 40283, 96, 72, "control"),  # page layout: booklet
    (40284, 40285, 96, 72, "control"),  # booklet creation: fold, fold and staple
    (40300, 40723, 96, 72, "control"),  # page layout: pages per sheet
    (3190, 3190, 100, 50, "control"),   # the picture tests' 100 x 50 picture
    (3191, 3192, 24, 16, "layer"),      # the picture tests' composition layers
    (3193, 3193, 160, 120, "control"),  # the picture benchmark's 160 x 120 picture
    (10022, 10023, 64, 48, "control"),  # finisher summary: collated, not collated
    (55120, 55123, 64, 48, "control"),  # finisher summary: one staple
    (55151, 55154, 64, 48, "control"),  # finisher summary: two staples
    (55189, 55196, 64, 48, "control"),  # finisher summary: punched holes, two series
    (55239, 55252, 64, 48, "control"),  # finisher summary: Z-folded half sheets
    (55678, 55685, 64, 48, "control"),  # finisher summary: folds and booklets
    (58004, 58007, 64, 48, "control"),  # finisher summary: four staples
    (58014, 58014, 64, 48, "control"),  # finisher summary: one staple top left
    (3021, 3023, 48, 36, "control"),    # Paper/Output tab: output colours
    (3024, 3024, 40, 24, "control"),    # Paper/Output tab: the status program's link
    (3025, 3025, 80, 24, "control"),    # Paper/Output tab: the maker's logo
    (54227, 54227, 32, 24, "control"),  # special pages: the exception duplex's "no change"
    (54446, 54449, 20, 20, "control"),  # special pages: move up, move down, and both disabled
    (54450, 54452, 48, 34, "control"),  # special pages: add covers, inserts, exceptions
    (3810, 3810, 345, 65, "control"),   # the About box's logo
    # The finishing preview's layers (laid on a 203 x 132 picture); the
    # sheets' pages, back sides and marks, the poster tiles and the booklets
    # take the size of their place on the sheet (drawings.layer_size).
    (23301, 23301, 76, 104, "layer"),   # finishing: the upright sheet
    (23302, 23302, 104, 76, "layer"),   # finishing: the turned sheet
    (23303, 23795, 48, 48, "layer"),    # finishing: pages, colour, back sides
    (23796, 23803, 8, 24, "layer"),     # finishing: binding edge marks
    (23804, 23821, 8, 8, "layer"),      # finishing: staples
    (23822, 23833, 8, 20, "layer"),     # finishing: punched holes
    (23834, 23989, 48, 48, "layer"),    # finishing: booklets and their subsets
    (23990, 24033, 64, 64, "layer"),    # finishing: poster tiles and marks
    (24034, 24156, 40, 40, "layer"),    # mixed sizes, layered: sheets and pages
    (24157, 24255, 32, 32, "layer"),    # finishing: the six icons
    (24257, 24257, 8, 8, "pattern"),    # finishing: the background (no marker)
    (26112, 26180, 40, 40, "layer"),    # mixed sizes, layered: Z-folded pages
    (26181, 26276, 48, 48, "layer"),    # finishing: 9-up pages, colour, back sides
    # The mixed-size previews' whole pictures.
    (27200, 27265, 48, 44, "layer"),    # mixed sizes, second pattern
    (55800, 56569, 48, 44, "layer"),    # mixed sizes, generic
    (59026, 59080, 64, 48, "control"),  # Color tab: image type and quality previews
    (4930, 4930, 96, 72, "palette"),    # image settings: the preview its dialog recolours
    (4931, 4933, 64, 10, "control"),    # image settings: lightness, contrast, saturation scales
    (31120, 31123, 120, 30, "control"), # navigation wizard: the step size, the three steps
    (31130, 31132, 64, 48, "control"),  # navigation wizard: envelope, postcard, other paper
    (31140, 31142, 64, 48, "control"),  # navigation wizard: the guidance pictures
]

def write_picture(path, rows):
    """A 4-bit bitmap when the picture has at most 16 colours, else an 8-bit
    one, with a colour table of the colours used (in the order they first
    appear, so the same picture gives the same bytes)."""
    colours = {}
    for row in rows:
        for c in row:
            if c not in colours:
                colours[c] = len(colours)
    if len(colours) > 256:
        raise ValueError("%s: %d colours" % (path, len(colours)))
    bpp = 4 if len(colours) <= 16 else 8
    h, w = len(rows), len(rows[0])
    stride = ((w * bpp + 31) // 32) * 4
    lines = []
    for row in reversed(rows):  # bottom-up rows
        indexes = [colours[c] for c in row]
        if bpp == 4:
            if w % 2:
                indexes.append(0)
            indexes = [hi << 4 | lo for hi, lo in zip(indexes[::2], indexes[1::2])]
        line = bytes(indexes)
        lines.append(line + bytes(stride - len(line)))
    pixels = b"".join(lines)
    write_bmp(path, w, h, bpp, pixels, [(b, g, r) for (r, g, b) in colours])


def write_palette_picture(path, ident, w, h):
    """The image settings preview: an 8-bit bitmap with all 256 colour-table
    entries, each element's colours in its own range of entries (the rest
    of a range repeats its last colour), the id marker in entries 0 and 1
    and the paper and frame past the ranges, so that the dialog's palette
    adjustment recolours each element alone."""
    canvas, groups = drawings.adjustable_preview(w, h)
    first, second = drawings.marker(ident)
    canvas.px[0][0], canvas.px[0][1] = first, second
    table = [first, second]
    index = {first: 0, second: 1}
    for name in ("image", "text", "graphics"):
        lo_i, hi_i = drawings.PREVIEW_RANGES[name]
        colours = groups[name]
        if not colours or len(colours) > hi_i - lo_i + 1:
            raise ValueError("preview %d: %d %s colours" % (ident, len(colours), name))
        for i in range(lo_i, hi_i + 1):
            colour = colours[min(i - lo_i, len(colours) - 1)]
            index.setdefault(colour, i)
            table.append(colour)
    for row in canvas.px:
        for colour in row:
            if colour not in index:
                index[colour] = len(table)
                table.append(colour)
    if len(table) > 256:
        raise ValueError("preview %d: %d colours" % (ident, len(table)))
    table += [(255, 255, 255)] * (256 - len(table))
    stride = (w + 3) & ~3
    lines = [bytes(index[c] for c in row) + bytes(stride - w) for row in reversed(canvas.px)]
    write_bmp(path, w, h, 8, b"".join(lines), [(b, g, r) for (r, g, b) in table])
    check_picture(ident, canvas.px, "control")


def check_picture(ident, rows, kind):
    """The drawing is no placeholder and its id marker is its own: the
    marker pair stands only at (0,0) and (1,0), and the picture has a colour
    besides black, white, magenta and the placeholder field of its id."""
    if kind == "pattern":
        return
    first, second = rows[0][0], rows[0][1]
    count = sum(row.count(first) + row.count(second) for row in rows)
    if count != 2 or first == second:
        raise ValueError("picture %d repeats its marker" % ident)
    plain = {(0, 0, 0), (255, 255, 255), (255, 0, 255), (ident >> 8, ident & 0xFF, 90), first, second}
    if set().union(*map(set, rows)) <= plain:
        raise ValueError("picture %d draws nothing" % ident)


def pictures(outdir, script, only=None):
    """Every picture of PICTURES, or those of the id ranges `only` lists."""
    lines = ["// Drawn by mkimages.py --pictures: the pictures the driver fixes by id.\n"]
    for first, last, w, h, kind in PICTURES:
        for ident in range(first, last + 1):
            if only and not any(lo <= ident <= hi for lo, hi in only):
                continue
            name = "pic_%d.bmp" % ident
            if kind == "palette":
                write_palette_picture(os.path.join(outdir, name), ident, w, h)
                lines.append('%d BITMAP "%s"\n' % (ident, name))
                continue
            # A finishing layer takes the size of the place it is laid on.
            pw, ph = drawings.layer_size(ident, w, h) if kind == "layer" else (w, h)
            rows = drawings.draw(ident, pw, ph, kind)
            check_picture(ident, rows, kind)
            name = "pic_%d.bmp" % ident
            write_picture(os.path.join(outdir, name), rows)
            lines.append('%d BITMAP "%s"\n' % (ident, name))
    with open(script, "w") as f:
        f.writelines(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bitmap", nargs=3, metavar=("PATH", "WIDTH", "HEIGHT"))
    parser.add_argument("--icon", nargs="+", metavar="PATH_THEN_SIZES")
    parser.add_argument("--pictures", nargs=2, metavar=("OUTDIR", "SCRIPT"))
    parser.add_argument("--only", nargs="+", metavar="FIRST-LAST",
                        help="with --pictures: only the pictures of these id ranges")
    parser.add_argument("--style", default="printer",
                        choices=["printer", "test", "twoup", "sef", "lef"] + sorted(PAGE_ORDERS))
    args = parser.parse_args()
    if args.bitmap:
        bitmap(args.bitmap[0], int(args.bitmap[1]), int(args.bitmap[2]), args.style)
    if args.icon:
        icon(args.icon[0], [int(s) for s in args.icon[1:]], args.style)
    if args.pictures:
        only = [tuple(int(v) for v in r.split("-")) for r in args.only] if args.only else None
        pictures(args.pictures[0], args.pictures[1], only)


if __name__ == "__main__":
    main()
