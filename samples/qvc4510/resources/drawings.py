"""The drawings of the pictures that the driver's controls fix by id.

Each picture is drawn for what it shows: the sheets and pages of a layout,
the staples, holes and folds of the finisher, the colour modes, the special
pages, the arrows, the printer and the logo. Magenta RGB(255, 0, 255) is
the transparent colour of every picture: the controls show the dialog's
background there.

Every picture except the background pattern also carries its id in its
first row, so that a test reading pixels can tell which picture a control
shows, in colours too pale for a person to tell from the dialog's
background: pixel (0,0) is RGB(0xF0 | n1, 0xF0 | n2, 0xF0 | n3) and pixel
(1,0) RGB(0xF0 | n4, 0xF5, 0xFA), n1 to n4 the id's hexadecimal digits
from the highest; no other pixel has either colour (mkimages.py checks
it). The pair takes two pixels of the corner, where the drawings leave
room.

`draw(ident, w, h, kind)` gives the rows of RGB colours from the top.
"""
import math

MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
INK = (48, 48, 56)           # outlines and dark marks
TEXT = (150, 150, 158)       # the grey lines that stand for text
SHADOW = (176, 176, 186)     # the drop shadow of sheets
EDGE = (120, 120, 130)       # the edge of a sheet
PALE = (226, 230, 236)       # pale fills
BLUE = (0, 112, 192)
SKY = (120, 190, 235)
RED = (214, 40, 40)
YELLOW = (246, 200, 0)
GREEN = (40, 160, 70)
ORANGE = (240, 128, 0)       # the reading order of pages
STEEL = (64, 72, 88)         # staples
STEEL_LIGHT = (200, 206, 214)
DARK = (88, 88, 96)          # grey picture content


class Canvas:
    def __init__(self, w, h, background=MAGENTA):
        self.w, self.h = w, h
        self.px = [[background] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = c

    def frame(self, x0, y0, x1, y1, c, t=1):
        self.rect(x0, y0, x1, y0 + t, c)
        self.rect(x0, y1 - t, x1, y1, c)
        self.rect(x0, y0, x0 + t, y1, c)
        self.rect(x1 - t, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c, t=1):
        x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.rect(x0 - (t - 1) // 2, y0 - (t - 1) // 2, x0 + t // 2 + 1, y0 + t // 2 + 1, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def dashed(self, x0, y0, x1, y1, c, on=2, off=2):
        n = int(max(abs(x1 - x0), abs(y1 - y0)))
        for i in range(n + 1):
            if i % (on + off) < on:
                f = i / n if n else 0
                self.put(int(round(x0 + (x1 - x0) * f)), int(round(y0 + (y1 - y0) * f)), c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def ring(self, cx, cy, r, c, t=1.0):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if r - t <= d <= r:
                    self.put(x, y, c)

    def poly(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(max(0, int(math.ceil(a - 0.5))), min(self.w, int(math.floor(b - 0.5)) + 1)):
                    self.px[y][x] = c

    def blit(self, other, x0, y0, turn=False):
        """Lays `other` at (x0, y0), its magenta transparent; `turn` turns it
        by 180 degrees."""
        for y in range(other.h):
            for x in range(other.w):
                c = other.px[other.h - 1 - y][other.w - 1 - x] if turn else other.px[y][x]
                if c != MAGENTA:
                    self.put(x0 + x, y0 + y, c)

    def turned(self):
        """The canvas turned by 90 degrees clockwise."""
        out = Canvas(self.h, self.w)
        for y in range(self.h):
            for x in range(self.w):
                out.px[x][self.h - 1 - y] = self.px[y][x]
        return out


# --- Common elements ------------------------------------------------------

def sheet(c, x0, y0, x1, y1, fill=WHITE, shadow=True):
    """A sheet of paper with a soft shadow to its lower right."""
    if shadow:
        c.rect(x0 + 2, y0 + 2, x1 + 1, y1 + 1, SHADOW)
    c.rect(x0, y0, x1, y1, fill)
    c.frame(x0, y0, x1, y1, EDGE)


_CONTENT = {}


def page_content(w, h, colour, accent=True):
    """What a printed page shows, upright: a picture block at the top left
    and lines of text below and beside it (one canvas per size, shared:
    callers only read it)."""
    key = (w, h, colour, accent)
    if key not in _CONTENT:
        _CONTENT[key] = _page_content(w, h, colour, accent)
    return _CONTENT[key]


def _page_content(w, h, colour, accent):
    p = Canvas(w, h, WHITE)
    if w < 3 or h < 3:
        p.rect(0, 0, w, h, BLUE if colour else DARK)
        return p
    if w < 7 or h < 7:
        p.rect(0, 0, w, max(1, h // 2), BLUE if colour else DARK)
        p.rect(0, h // 2 + 1, w, h // 2 + 2, TEXT)
        return p
    bw, bh = max(2, w * 4 // 10), max(2, h * 3 // 10)
    p.rect(0, 0, bw, bh, SKY if colour else PALE)
    # A hill and a sun in the picture block.
    p.poly([(0, bh), (bw * 0.45, bh * 0.35), (bw, bh)], GREEN if colour else DARK)
    if accent and bw >= 5 and bh >= 4:
        p.disc(bw * 0.78, bh * 0.32, max(1.0, bh * 0.2), YELLOW if colour else TEXT)
    # A title to the right of the block, then the text lines.
    if w - bw >= 4:
        p.rect(bw + 2, 0, w, 1, RED if colour else INK)
        for y in range(3, bh, 2):
            p.rect(bw + 2, y, w - (2 if y % 6 == 1 else 0), y + 1, TEXT)
    n = 0
    for y in range(bh + 2, h, 2):
        end = w - (w // 3 if n % 4 == 3 else 0)
        p.rect(0, y, end, y + 1, TEXT)
        n += 1
    return p


def page(c, x0, y0, x1, y1, colour, turn=False, outline=True):
    """One page of a document laid on a sheet; `turn` turns it upside down;
    `outline` draws the border the driver prints around it."""
    w, h = x1 - x0, y1 - y0
    c.rect(x0, y0, x1, y1, WHITE)
    m = 1 if min(w, h) < 12 else 2
    if outline:
        c.frame(x0, y0, x1, y1, INK)
    cw, ch = w - 2 * m, h - 2 * m
    if cw > 0 and ch > 0:
        c.blit(page_content(cw, ch, colour), x0 + m, y0 + m, turn)


def staple(c, x, y, along_x, length=5):
    """A staple: a steel bar with a light edge."""
    if along_x:
        c.rect(x, y, x + length, y + 2, STEEL)
        c.rect(x, y, x + length, y + 1, STEEL_LIGHT)
        c.put(x, y + 1, INK)
        c.put(x + length - 1, y + 1, INK)
    else:
        c.rect(x, y, x + 2, y + length, STEEL)
        c.rect(x, y, x + 1, y + length, STEEL_LIGHT)
        c.put(x + 1, y, INK)
        c.put(x + 1, y + length - 1, INK)


def hole(c, cx, cy, r=1.6):
    c.disc(cx, cy, r, INK)
    if r >= 2:
        c.disc(cx - 0.4, cy - 0.4, r - 1.2, DARK)


def arrow(c, x0, y0, x1, y1, col, t=1, head=3):
    c.line(x0, y0, x1, y1, col, t)
    a = math.atan2(y1 - y0, x1 - x0)
    for s in (-1, 1):
        c.line(x1, y1, x1 - head * math.cos(a + s * 0.6), y1 - head * math.sin(a + s * 0.6), col, t)


def grid_of(count, portrait_sheet):
    """Columns and rows of the pages of an N-up sheet."""
    tall = {1: (1, 1), 2: (1, 2), 4: (2, 2), 6: (2, 3), 8: (2, 4), 9: (3, 3), 16: (4, 4), 32: (4, 8)}
    cols, rows = tall[count]
    return (cols, rows) if portrait_sheet else (rows, cols)


def reading_order(cols, rows, order):
    """Cell (col, row) of each page in turn: N left to right then down, C top
    to bottom then right, R right to left then down, Q top to bottom from
    the right column."""
    if cols * rows == 2:
        # Two pages: R puts the first page in the second place.
        cells = [(0, 0), (1, 0)] if cols == 2 else [(0, 0), (0, 1)]
        return cells[::-1] if order == "R" else cells
    if order == "N":
        return [(x, y) for y in range(rows) for x in range(cols)]
    if order == "R":
        return [(x, y) for y in range(rows) for x in reversed(range(cols))]
    if order == "C":
        return [(x, y) for x in range(cols) for y in range(rows)]
    return [(x, y) for x in reversed(range(cols)) for y in range(rows)]


def nup_pages(c, x0, y0, x1, y1, count, order, colour, turn, outline, path=True):
    """The pages of an N-up sheet in the rectangle, and an orange line that
    runs through them in reading order from a dot on the first page."""
    cols, rows = grid_of(count, (y1 - y0) >= (x1 - x0))
    gap = 1 if count >= 16 else 2
    cw = (x1 - x0 - gap * (cols - 1)) / cols
    ch = (y1 - y0 - gap * (rows - 1)) / rows
    cells = {}
    for cy in range(rows):
        for cx in range(cols):
            ax = int(round(x0 + cx * (cw + gap)))
            ay = int(round(y0 + cy * (ch + gap)))
            bx = int(round(x0 + cx * (cw + gap) + cw))
            by = int(round(y0 + cy * (ch + gap) + ch))
            cells[(cx, cy)] = (ax, ay, bx, by)
            page(c, ax, ay, bx, by, colour, turn, outline)
    if count > 1 and path:
        seq = [cells[k] for k in reading_order(cols, rows, order)]
        centres = [((a + b) / 2, (p + q) / 2) for a, p, b, q in seq]
        if count >= 16:
            # Many small pages: an arrow along the first row (or column),
            # then a dashed line to where the next one starts, which tells
            # the order without covering every page.
            run = cols if order in ("N", "R") else rows
            (xa, ya), (xb, yb), (xn, yn) = centres[0], centres[run - 1], centres[run]
            arrow(c, xa, ya, xb, yb, ORANGE, 1, 3)
            c.dashed(xb, yb, xn, yn, ORANGE, 2, 2)
            c.disc(xn, yn, 1.2, ORANGE)
            c.disc(xa, ya, 1.5, ORANGE)
            return cells
        for (xa, ya), (xb, yb) in zip(centres, centres[1:]):
            c.line(xa, ya, xb, yb, ORANGE)
        c.disc(centres[0][0], centres[0][1], 2.2, ORANGE)
    return cells


# --- Page layout: pages per sheet, booklet, poster (96 x 72) ----------------

def sheet_rect(w, h, portrait, tall=60, wide=64):
    """A sheet centred in the picture: tall for portrait, wide for landscape."""
    if portrait:
        sw, sh = tall * 3 // 4, tall
    else:
        sw, sh = wide, wide * 3 // 4
    x0, y0 = (w - sw) // 2, (h - sh) // 2
    return x0, y0, x0 + sw, y0 + sh


def draw_nup(c, code):
    colour = code[0] == "C"
    count = {"1": 1, "2": 2, "4": 4, "6": 6, "8": 8, "9": 9, "A": 16, "C": 32}[code[1]]
    portrait = code[2] == "P"
    if count == 1:
        order, outline, turn = "N", False, code[5] == "R"
    else:
        order, outline, turn = code[3], code[4] == "B", code[5] == "R"
    # Two, eight or 32 pages go on a sheet turned against them, so that
    # each keeps its shape.
    x0, y0, x1, y1 = sheet_rect(c.w, c.h, portrait != (count in (2, 8, 32)))
    sheet(c, x0, y0, x1, y1)
    m = 3 if count < 16 else 2
    nup_pages(c, x0 + m, y0 + m, x1 - m, y1 - m, count, order, colour, turn, outline)


def booklet_closed(c, x0, y0, x1, y1, colour, turn, outline, bind, staples, horizontal):
    """A folded booklet seen from its cover: the cover page, the fold as a
    dark double edge on the binding side, the other pages' edges on the
    open side; staples on the fold when stapled."""
    # Pages' edges behind the cover, on the open side.
    for k in (3, 2):
        if horizontal:
            dx = k if bind == "L" else -k
            c.rect(x0 + dx, y0 + k, x1 + dx, y1 + k, WHITE)
            c.frame(x0 + dx, y0 + k, x1 + dx, y1 + k, EDGE)
        else:
            dy = k if bind == "L" else -k
            c.rect(x0 + k, y0 + dy, x1 + k, y1 + dy, WHITE)
            c.frame(x0 + k, y0 + dy, x1 + k, y1 + dy, EDGE)
    c.rect(x0, y0, x1, y1, WHITE)
    c.frame(x0, y0, x1, y1, EDGE)
    m = 3
    page(c, x0 + m + (2 if horizontal and bind == "L" else 0), y0 + m + (2 if not horizontal and bind == "L" else 0),
         x1 - m - (2 if horizontal and bind == "R" else 0), y1 - m - (2 if not horizontal and bind == "R" else 0),
         colour, turn, outline)
    if horizontal:
        fx = x0 if bind == "L" else x1 - 2
        c.rect(fx, y0, fx + 2, y1, INK)
        if staples:
            for sy in (y0 + (y1 - y0) // 4, y1 - (y1 - y0) // 4 - 5):
                staple(c, fx + (2 if bind == "L" else -2), sy, False)
    else:
        fy = y0 if bind == "L" else y1 - 2
        c.rect(x0, fy, x1, fy + 2, INK)
        if staples:
            for sx in (x0 + (x1 - x0) // 4, x1 - (x1 - x0) // 4 - 5):
                staple(c, sx, fy + (2 if bind == "L" else -2), True)


def booklet_spread(c, x0, y0, x1, y1, colour, turn, outline, bind, staples, folded, count=1, order="N"):
    """An opened sheet of a booklet: two pages (or two N-up halves) side by
    side, the fold between them dashed when the sheet is not folded and solid
    when it is, the front cover's half marked by a darker corner."""
    sheet(c, x0, y0, x1, y1)
    horizontal = (x1 - x0) >= (y1 - y0)
    m = 2
    if horizontal:
        mid = (x0 + x1) // 2
        halves = [(x0 + m, y0 + m, mid - 1, y1 - m), (mid + 1, y0 + m, x1 - m, y1 - m)]
    else:
        mid = (y0 + y1) // 2
        halves = [(x0 + m, y0 + m, x1 - m, mid - 1), (x0 + m, mid + 1, x1 - m, y1 - m)]
    for hx0, hy0, hx1, hy1 in halves:
        if count == 1:
            page(c, hx0, hy0, hx1, hy1, colour, turn, outline)
        else:
            nup_pages(c, hx0, hy0, hx1, hy1, count, order, colour, turn, outline)
    # The front cover is the half away from the binding edge's reading start:
    # right (or bottom) half for left (top) binding.
    fx0, fy0, fx1, fy1 = halves[1] if bind == "L" else halves[0]
    c.poly([(fx1 - 6, fy0), (fx1, fy0), (fx1, fy0 + 6)], BLUE if colour else DARK)
    if horizontal:
        if folded:
            c.rect(mid - 1, y0, mid + 1, y1, INK)
        else:
            c.dashed(mid, y0 + 1, mid, y1 - 2, INK)
        if staples:
            # Staples cross the fold, so they show over its dark line.
            for sy in (y0 + (y1 - y0) // 4, y1 - (y1 - y0) // 4 - 2):
                staple(c, mid - 3, sy, True, 6)
    else:
        if folded:
            c.rect(x0, mid - 1, x1, mid + 1, INK)
        else:
            c.dashed(x0 + 1, mid, x1 - 2, mid, INK)
        if staples:
            for sx in (x0 + (x1 - x0) // 4, x1 - (x1 - x0) // 4 - 2):
                staple(c, sx, mid - 3, False, 6)


def draw_booklet(c, code):
    """Booklet codes: colour, finishing, orientation, binding, subsets,
    staple, rotation, and an outline B at the end."""
    colour, folded, portrait = code[0] == "C", code[1] == "H", code[2] == "P"
    bind, subsets, staples, turn = code[3], code[4] == "S", code[5] == "H", code[6] == "R"
    outline = code.endswith("B") and len(code) == 8
    if folded:
        # The finished booklet: portrait pages bind on the left or right,
        # landscape pages at the top or bottom.
        if portrait:
            x0, y0, x1, y1 = 30, 8, 66, 60
        else:
            x0, y0, x1, y1 = 22, 14, 74, 50
        if subsets:
            booklet_closed(c, x0 - 8, y0 - 5, x1 - 8, y1 - 5, colour, turn, outline, bind, staples, portrait)
            x0, x1, y0, y1 = x0 + 6, x1 + 6, y0 + 5, y1 + 5
        booklet_closed(c, x0, y0, x1, y1, colour, turn, outline, bind, staples, portrait)
    else:
        if portrait:
            x0, y0, x1, y1 = 14, 12, 82, 60
        else:
            x0, y0, x1, y1 = 24, 4, 72, 68
        if subsets:
            sheet(c, x0 + 5, y0 + 4, x1 + 5, y1 + 4 if y1 + 4 < c.h else c.h - 1)
            x0, y0, x1, y1 = x0 - 3, y0 - 2, x1 - 3, y1 - 2
        booklet_spread(c, x0, y0, x1, y1, colour, turn, outline, bind, staples, False)


def draw_booklet_nup(c, count, order, portrait, finishing, outline):
    """A booklet sheet whose two halves carry several pages each;
    finishing 0 none, 1 folded and stapled, 2 folded."""
    if portrait:
        x0, y0, x1, y1 = 8, 10, 88, 62
    else:
        x0, y0, x1, y1 = 22, 2, 74, 70
    order_letter = {"Regular_Horz": "N", "Regular_Vert": "C", "Converse_Horz": "R", "Converse_Vert": "Q"}[order]
    booklet_spread(c, x0, y0, x1, y1, True, False, outline, "L", finishing == 1, finishing != 0, count,
                   order_letter)


def draw_booklet_creation(c, staples):
    """The booklet-creation dialog's pictures: the sheets folded in the
    middle, seen from the side, and the booklet they make."""
    # Side view: a stack folded into a V.
    for k in range(3):
        c.line(10 + k, 20 + k * 2, 28, 52 - k, INK if k == 0 else EDGE)
        c.line(28, 52 - k, 46 - k, 20 + k * 2, INK if k == 0 else EDGE)
    if staples:
        c.rect(26, 48, 31, 53, STEEL)
        c.rect(26, 48, 31, 49, STEEL_LIGHT)
    arrow(c, 48, 36, 56, 36, ORANGE, 1, 3)
    booklet_closed(c, 60, 12, 88, 60, True, False, False, "L", staples, True)


def draw_poster(c, code):
    """Poster codes: colour pair, orientation, size, crop marks, rotation."""
    colour = code.startswith("CP")
    portrait = code[2] == "P"
    rest = code[3:]
    size, crop, turn = rest[:-2], rest[-2] == "C", rest[-1] == "R"
    cols, rows = {"2": (2, 2), "3": (3, 3), "4": (4, 4), "12": (1, 2), "13": (1, 3), "14": (1, 4)}[size]
    if not portrait:
        cols, rows = rows, cols
    # The enlarged page, spread over the tiles with a gap between sheets.
    x0, y0, x1, y1 = sheet_rect(c.w, c.h, portrait, 62, 80)
    if cols == 1 and rows > 2:
        x0, x1 = c.w // 2 - 14, c.w // 2 + 14
    if rows == 1 and cols > 2:
        y0, y1 = c.h // 2 - 14, c.h // 2 + 14
    art = Canvas(x1 - x0, y1 - y0, SKY if colour else PALE)
    aw, ah = art.w, art.h
    art.poly([(0, ah), (0, ah * 0.7), (aw * 0.35, ah * 0.4), (aw * 0.6, ah * 0.62), (aw * 0.8, ah * 0.5),
              (aw, ah * 0.6), (aw, ah)], GREEN if colour else DARK)
    art.disc(aw * 0.72, ah * 0.25, min(aw, ah) * 0.13, YELLOW if colour else WHITE)
    art.rect(int(aw * 0.12), int(ah * 0.52), int(aw * 0.24), int(ah * 0.72), RED if colour else INK)
    art.poly([(aw * 0.09, ah * 0.53), (aw * 0.18, ah * 0.42), (aw * 0.27, ah * 0.53)], RED if colour else INK)
    gap = 2
    tw, th = (aw - gap * (cols - 1)) / cols, (ah - gap * (rows - 1)) / rows
    for ty in range(rows):
        for tx in range(cols):
            ax, ay = int(round(tx * (tw + gap))), int(round(ty * (th + gap)))
            bx, by = int(round(tx * (tw + gap) + tw)), int(round(ty * (th + gap) + th))
            c.rect(x0 + ax + 1, y0 + ay + 1, x0 + bx + 1, y0 + by + 1, SHADOW)
            for y in range(ay, by):
                for x in range(ax, bx):
                    sx, sy = (aw - 1 - x, ah - 1 - y) if turn else (x, y)
                    c.put(x0 + x, y0 + y, art.px[sy][sx])
            c.frame(x0 + ax, y0 + ay, x0 + bx, y0 + by, EDGE)
            if crop:
                for (px, py, dx, dy) in ((ax, ay, -1, -1), (bx - 1, ay, 1, -1), (ax, by - 1, -1, 1),
                                         (bx - 1, by - 1, 1, 1)):
                    c.put(x0 + px + dx, y0 + py, INK)
                    c.put(x0 + px, y0 + py + dy, INK)
                    c.put(x0 + px + 2 * dx, y0 + py, INK)
                    c.put(x0 + px, y0 + py + 2 * dy, INK)


# --- Finisher summary (64 x 48) --------------------------------------------

def small_sheets(c):
    """The portrait sheet at the left and the landscape sheet at the right
    of a finisher picture, with the rectangles they take."""
    p = (4, 6, 28, 40)
    l = (33, 12, 61, 34)
    for x0, y0, x1, y1 in (p, l):
        sheet(c, x0, y0, x1, y1)
        # Pale text well inside the margins, so the marks on the edges
        # stand out.
        for y in range(y0 + 7, y1 - 6, 3):
            c.rect(x0 + 7, y, x1 - 7, y + 1, PALE if y % 2 else SHADOW)
    return p, l


CORNERS = {"TL": (0, 0), "TR": (1, 0), "BL": (0, 1), "BR": (1, 1)}


def corner_staple(c, rect, corner):
    x0, y0, x1, y1 = rect
    fx, fy = CORNERS[corner]
    x = x0 + 2 if fx == 0 else x1 - 9
    y = y0 + 2 if fy == 0 else y1 - 9
    # A corner staple lies slanted across the corner.
    for i in range(7):
        yy = y + (6 - i if (fx == fy) else i)
        c.rect(x + i, yy, x + i + 1, yy + 2, STEEL)
        c.put(x + i, yy, STEEL_LIGHT)


def edge_marks(c, rect, edge, count, mark):
    """`count` staples or holes along an edge (L, R, T, B) of a sheet."""
    x0, y0, x1, y1 = rect
    along_x = edge in ("T", "B")
    span = (x1 - x0) if along_x else (y1 - y0)
    for i in range(count):
        f = (i + 1) / (count + 1)
        if along_x:
            x, y = x0 + int(span * f), (y0 + 3 if edge == "T" else y1 - 5)
        else:
            x, y = (x0 + 3 if edge == "L" else x1 - 5), y0 + int(span * f)
        if mark == "staple":
            n = 5 if count < 4 else 3
            if along_x:
                staple(c, x - n // 2, y, True, n)
            else:
                staple(c, x, y - n // 2, False, n)
        else:
            hole(c, x + 1, y + 1, 1.6)


ONE_STAPLE = {58014: ("TL", "TL"), 55122: ("TL", "TR"), 55120: ("BL", "TL"), 55123: ("TR", "BR"),
              55121: ("BR", "BL")}
EDGE_POSITIONS = {0: ("L", "T"), 1: ("T", "R"), 2: ("B", "L"), 3: ("R", "B")}


def draw_finisher(c, ident):
    if ident in (10022, 10023):
        # Three copies of a three-page document, each page in its own colour:
        # collated as sets 1-2-3, not collated as piles of one page.
        colours = [BLUE, GREEN, ORANGE]
        for s in range(3):
            for k in range(3):
                col = colours[k] if ident == 10022 else colours[s]
                x0, y0 = 4 + s * 20 + k * 2, 8 + k * 4
                sheet(c, x0, y0, x0 + 14, y0 + 20, shadow=False)
                c.rect(x0 + 2, y0 + 2, x0 + 12, y0 + 5, col)
                for y in range(y0 + 7, y0 + 18, 2):
                    c.rect(x0 + 2, y, x0 + 12, y + 1, TEXT)
        return
    if ident in ONE_STAPLE:
        p, l = small_sheets(c)
        corner_staple(c, p, ONE_STAPLE[ident][0])
        corner_staple(c, l, ONE_STAPLE[ident][1])
        return
    if 55151 <= ident <= 55154 or 58004 <= ident <= 58007:
        if ident >= 58004:
            index, count = {58005: 0, 58007: 1, 58004: 2, 58006: 3}[ident], 4
        else:
            index, count = ident - 55151, 2
        p, l = small_sheets(c)
        pe, le = EDGE_POSITIONS[index]
        edge_marks(c, p, pe, count, "staple")
        edge_marks(c, l, le, count, "staple")
        return
    if 55189 <= ident <= 55196:
        # The punch unit's holes: A punches two or three, B two or four;
        # the two holes every setting punches are dark, the unit's others
        # pale rings.
        index = (ident - 55189) % 4
        p, l = small_sheets(c)
        pe, le = EDGE_POSITIONS[index]
        places = (0.25, 0.5, 0.75) if ident < 55193 else (0.2, 0.4, 0.6, 0.8)
        dark = (0.25, 0.75) if ident < 55193 else (0.4, 0.6)
        for rect, edge in ((p, pe), (l, le)):
            x0, y0, x1, y1 = rect
            for f in places:
                if edge in ("T", "B"):
                    x, y = x0 + (x1 - x0) * f, (y0 + 4 if edge == "T" else y1 - 4)
                else:
                    x, y = (x0 + 4 if edge == "L" else x1 - 4), y0 + (y1 - y0) * f
                if f in dark:
                    hole(c, x, y, 1.6)
                else:
                    c.ring(x, y, 1.8, SHADOW, 1.0)
        return
    if 55239 <= ident <= 55252:
        draw_zfold(c, ident)
        return
    if 55678 <= ident <= 55685:
        draw_fold(c, ident - 55678)
        return


ZFOLD = {55252: ("L", None), 55239: ("R", None), 55240: ("L", "TL"), 55241: ("R", "TR"), 55242: ("R", "BR"),
         55243: ("L", "BL"), 55244: ("L", "S2"), 55245: ("R", "S2"), 55246: ("L", "S4"), 55247: ("R", "S4"),
         55248: ("L", "H2"), 55249: ("R", "H2"), 55250: ("L", "H4"), 55251: ("R", "H4")}


def draw_zfold(c, ident):
    """A big sheet Z-folded to the size of the others: the stack bound on
    the left or the right, the folded sheet's profile beside it, and the
    staples or holes on the binding edge."""
    side, marks = ZFOLD[ident]
    p = (14, 4, 40, 40) if side == "L" else (24, 4, 50, 40)
    sheet(c, p[0] + 3, p[1] + 3, p[2] + 3, p[3] + 3)
    sheet(c, *p)
    for y in range(p[1] + 7, p[3] - 6, 3):
        c.rect(p[0] + 7, y, p[2] - 7, y + 1, PALE if y % 2 else SHADOW)
    # The Z profile of the folded sheet, on the open side.
    zx = p[2] + 6 if side == "L" else p[0] - 12
    c.line(zx, 10, zx + 6, 16, INK)
    c.line(zx + 6, 16, zx, 22, INK)
    c.line(zx, 22, zx + 6, 28, INK)
    c.line(zx + 6, 28, zx + 6, 34, BLUE)
    bind_edge = "L" if side == "L" else "R"
    if marks in ("TL", "TR", "BR", "BL"):
        corner_staple(c, p, marks)
    elif marks in ("S2", "S4"):
        edge_marks(c, p, bind_edge, 2 if marks == "S2" else 4, "staple")
    elif marks in ("H2", "H4"):
        edge_marks(c, p, bind_edge, 2 if marks == "H2" else 4, "hole")
    else:
        c.rect(p[0], p[1], p[0] + 2, p[3], BLUE) if side == "L" else c.rect(p[2] - 2, p[1], p[2], p[3], BLUE)


def draw_fold(c, kind):
    """Folds seen from the side, the printed side in blue: 0 and 1 one
    sheet folded in half inside or outside, 2 several sheets, 3 several
    sheets stapled, 4 and 5 a letter fold (C), 6 and 7 a Z fold."""
    def profile(points, inside, offset=0):
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            c.line(xa, ya + offset, xb, yb + offset, INK, 2)
        # The printed side: a blue line just inside or outside the fold.
        d = 3 if inside else -3
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            c.line(xa + (d if xa == xb else 0), ya + offset + (d if ya == yb else 0),
                   xb + (d if xa == xb else 0), yb + offset + (d if ya == yb else 0), BLUE)
    inside = kind in (0, 2, 3, 4, 6)
    if kind in (0, 1):
        profile([(52, 14), (12, 14), (12, 34), (52, 34)], inside)
    elif kind in (2, 3):
        for k in range(3):
            c.line(52, 12 + 2 * k, 12 + 2 * k, 12 + 2 * k, INK if k == 0 else EDGE)
            c.line(12 + 2 * k, 12 + 2 * k, 12 + 2 * k, 36 - 2 * k, INK if k == 0 else EDGE)
            c.line(12 + 2 * k, 36 - 2 * k, 52, 36 - 2 * k, INK if k == 0 else EDGE)
        c.line(50, 18, 18, 18, BLUE)
        c.line(50, 30, 18, 30, BLUE)
        if kind == 3:
            c.rect(10, 21, 20, 27, STEEL)
            c.rect(10, 21, 20, 22, STEEL_LIGHT)
    elif kind in (4, 5):
        profile([(44, 12), (12, 12), (12, 36), (52, 36), (52, 20), (22, 20)], inside)
    else:
        profile([(52, 10), (12, 10), (52, 24), (12, 38)], inside)


# --- Paper/Output tab -------------------------------------------------------

def draw_output_colour(c, ident):
    """3021 auto: a colour page before a black-and-white one; 3022 colour;
    3023 black and white."""
    if ident == 3021:
        sheet(c, 4, 3, 26, 32)
        c.blit(page_content(18, 25, False), 6, 5)
        sheet(c, 20, 6, 42, 34)
        c.blit(page_content(18, 24, True), 22, 8)
        return
    colour = ident == 3022
    sheet(c, 12, 3, 36, 33)
    c.blit(page_content(20, 26, colour), 14, 5)
    if colour:
        for i, col in enumerate([(0, 170, 230), (230, 0, 140), YELLOW, INK]):
            c.disc(16 + i * 5, 29, 2, col)


def draw_status_link(c):
    """The status program's link: a computer and the printer joined by a
    line that carries the printer's replies."""
    c.rect(3, 6, 15, 15, INK)
    c.rect(4, 7, 14, 14, SKY)
    c.rect(7, 15, 11, 17, INK)
    c.rect(5, 17, 13, 18, INK)
    draw_printer(c, 24, 5, 37, 19)
    for x in range(16, 24, 2):
        c.rect(x, 11, x + 1, 12, GREEN)
    c.ring(20, 11, 4, GREEN)


def draw_printer(c, x0, y0, x1, y1):
    """A printer: grey body, paper in the output tray, four toner dots."""
    w, h = x1 - x0, y1 - y0
    c.rect(x0 + w // 5, y0, x1 - w // 5, y0 + h // 3, WHITE)
    c.frame(x0 + w // 5, y0, x1 - w // 5, y0 + h // 3, EDGE)
    c.rect(x0, y0 + h // 4, x1, y1 - 1, PALE)
    c.frame(x0, y0 + h // 4, x1, y1 - 1, EDGE)
    c.rect(x0 + 2, y0 + h // 2, x1 - 2, y0 + h // 2 + 1, EDGE)
    for i, col in enumerate([(0, 170, 230), (230, 0, 140), YELLOW, INK]):
        c.rect(x1 - 3 - (4 - i) * 2, y1 - 4, x1 - 2 - (4 - i) * 2, y1 - 3, col)
    c.rect(x0 + 1, y1 - 1, x1 - 1, y1, INK)


# A small type for the logo: 5 x 7 cells, one string of rows a letter.
FONT = {
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
}


def text(c, x, y, word, col, scale=1):
    for n, ch in enumerate(word):
        for row, bits in enumerate(FONT[ch]):
            for col_i, bit in enumerate(bits):
                if bit == "1":
                    c.rect(x + (n * 6 + col_i) * scale, y + row * scale, x + (n * 6 + col_i + 1) * scale,
                           y + (row + 1) * scale, col)


def emblem(c, x0, y0, size, background=BLUE):
    """The maker's emblem: the letters QV in a rounded square, a sheet
    leaving it at the top right."""
    r = size / 5
    c.poly([(x0 + r, y0), (x0 + size - r, y0), (x0 + size, y0 + r), (x0 + size, y0 + size - r),
            (x0 + size - r, y0 + size), (x0 + r, y0 + size), (x0, y0 + size - r), (x0, y0 + r)], background)
    scale = max(1, size // 16)
    tw, th = 11 * scale, 7 * scale
    text(c, x0 + (size - tw) // 2, y0 + (size - th) // 2 + scale, "QV", WHITE, scale)
    c.rect(x0 + size - size // 4, y0 + 1, x0 + size - 1, y0 + size // 4, YELLOW)


def draw_logo(c):
    """The maker's logo on the Paper/Output tab: the emblem and the name."""
    emblem(c, 1, 1, 22)
    text(c, 28, 8, "PRINTERS", INK)
    c.rect(28, 17, 76, 18, BLUE)


def draw_about_logo(c):
    """The About box's banner: a deep blue band darkening to the right (the
    box writes its comment over it in white), the emblem at the left and the
    four toner colours along the bottom."""
    for x in range(c.w):
        f = x / (c.w - 1)
        col = (int(10 + 20 * (1 - f)), int(50 + 50 * (1 - f)), int(110 + 60 * (1 - f)))
        col = tuple(v // 4 * 4 for v in col)
        for y in range(c.h - 5):
            c.px[y][x] = col
    emblem(c, 10, 8, 44, (0, 140, 220))
    text(c, 64, 14, "QV", WHITE, 3)
    text(c, 108, 22, "PRINTERS", (200, 222, 240), 2)
    quarter = c.w // 4
    for i, col in enumerate([(0, 170, 230), (230, 0, 140), YELLOW, (30, 30, 30)]):
        c.rect(i * quarter, c.h - 5, (i + 1) * quarter if i < 3 else c.w, c.h, col)


# --- Special pages ----------------------------------------------------------

def draw_no_change(c):
    """The exception's duplex left as the document has it: a sheet between
    two curved arrows that return to where they start."""
    sheet(c, 10, 2, 22, 20)
    c.blit(page_content(8, 14, False), 12, 4)
    c.ring(16, 11, 10.5, BLUE, 1.5)
    c.rect(10, 0, 22, 2, MAGENTA)
    c.rect(10, 21, 22, 24, MAGENTA)
    c.poly([(3, 8), (9, 8), (6, 4)], BLUE)
    c.poly([(23, 14), (29, 14), (26, 18)], BLUE)


def draw_move(c, up, enabled):
    """Move up and move down: a blue arrow, grey when disabled."""
    body = BLUE if enabled else SHADOW
    edge = (0, 70, 130) if enabled else EDGE
    if up:
        pts = [(10, 3), (17, 10), (13, 10), (13, 17), (7, 17), (7, 10), (3, 10)]
    else:
        pts = [(10, 17), (17, 10), (13, 10), (13, 3), (7, 3), (7, 10), (3, 10)]
    c.poly(pts, body)
    for a, b in zip(pts, pts[1:] + pts[:1]):
        c.line(a[0], a[1], b[0], b[1], edge)


def draw_special(c, kind):
    """54450 covers: a stack with a blue front and back cover; 54451
    inserts: a yellow sheet inserted in the stack; 54452 exceptions: one
    page of the stack printed differently (red, on other paper)."""
    for k in range(5):
        x0, y0 = 8 + k * 5, 4 + k * 2
        fill = WHITE
        if kind == 0 and k in (0, 4):
            fill = SKY
        if kind == 1 and k == 2:
            fill = YELLOW
        sheet(c, x0, y0, x0 + 18, y0 + 24, fill, shadow=(k == 4))
        if not (kind == 1 and k == 2):
            for y in range(y0 + 4, y0 + 21, 3):
                c.rect(x0 + 3, y, x0 + 15, y + 1, TEXT)
        if kind == 2 and k == 2:
            c.rect(x0 + 3, y0 + 3, x0 + 15, y0 + 10, RED)
            c.frame(x0, y0, x0 + 18, y0 + 24, RED)
    if kind == 0:
        c.rect(8 + 3, 4 + 3, 8 + 15, 4 + 8, BLUE)
    else:
        c.poly([(2, 10 + kind * 2), (6, 14 + kind * 2), (2, 18 + kind * 2)], ORANGE)


# --- Colour: image type and quality previews (64 x 48) ---------------------

def preview_kind(ident):
    """(style, quality level) of an image-type preview: the level is 0 for
    speed, 1 for resolution, 2 for quality."""
    groups_a = {59026: "standard", 59029: "mono", 59032: "photo", 59035: "presentation", 59038: "web",
                59041: "cad", 59044: "pop", 59047: "expert", 59050: "colorimetric"}
    groups_b = {59063: "standard", 59066: "photo", 59069: "pop", 59072: "presentation", 59075: "cad",
                59078: "web"}
    singles = {59053: ("cms", 1), 59054: ("icm", 1), 59055: ("complementary", 1)}
    if ident in singles:
        return singles[ident]
    for first, style in groups_a.items():
        if first <= ident < first + 3:
            return style, ident - first
    for first, style in groups_b.items():
        if first <= ident < first + 3:
            return style, {0: 0, 2: 1, 1: 2}[ident - first]
    return "standard", (ident - 59056) % 3


def draw_preview(c, ident):
    style, level = preview_kind(ident)
    base = Canvas(c.w, c.h, WHITE)
    w, h = c.w, c.h
    # A photograph at the left, a chart at the right, a line of text below.
    for y in range(28):
        t = y / 27
        base.rect(2, 2 + y, 34, 3 + y, (int(90 + 100 * t), int(160 + 60 * t), int(230 + 20 * t)))
    base.poly([(2, 30), (2, 22), (12, 12), (20, 20), (26, 15), (34, 22), (34, 30)], (60, 150, 60))
    base.disc(26, 9, 4, (250, 210, 40))
    base.rect(6, 20, 11, 27, (200, 60, 50))
    for i, (hgt, col) in enumerate([(10, (0, 120, 200)), (18, (220, 40, 60)), (14, (250, 190, 0)),
                                     (22, (40, 170, 80))]):
        base.rect(38 + i * 6, 30 - hgt, 42 + i * 6, 30, col)
    base.rect(37, 30, 62, 31, INK)
    for y in (35, 38, 41):
        base.rect(2, y, 62 if y != 41 else 40, y + 1, TEXT)
    base.frame(0, 0, w, h, EDGE)

    def adjust(col):
        r, g, b = col
        grey = int(0.3 * r + 0.59 * g + 0.11 * b)
        if style == "mono":
            return (grey, grey, grey)
        gain = {"photo": 1.2, "presentation": 1.45, "pop": 1.8, "web": 0.9, "cad": 0.7, "expert": 1.3,
                "colorimetric": 0.95, "cms": 1.1, "icm": 1.05, "complementary": 1.0, "standard": 1.0}[style]
        out = [max(0, min(255, int(grey + (v - grey) * gain))) for v in (r, g, b)]
        if style == "web":
            out = [min(255, v + 18) for v in out]
        if style == "complementary":
            out = [255 - v if (r, g, b) != (255, 255, 255) and i == 2 else v for i, v in enumerate(out)]
        if style == "pop":
            out = [v // 64 * 64 + 32 for v in out]
        return tuple(v // 8 * 8 for v in out)
    for y in range(h):
        for x in range(w):
            col = base.px[y][x]
            if level == 0:
                # Speed: coarse 2 x 2 cells.
                col = base.px[y - y % 2][x - x % 2]
            col = adjust(col) if col not in (WHITE, EDGE, INK, TEXT) else col
            c.px[y][x] = col
    if style == "cad":
        # Line work: thin dark outlines over the flat colours.
        c.frame(2, 2, 34, 30, INK)
        for i in range(4):
            c.frame(38 + i * 6, 30 - [10, 18, 14, 22][i], 42 + i * 6, 30, INK)
    if level == 2:
        # Quality: the edges smoothed by a lighter seam along the hill.
        for x in range(3, 34):
            for y in range(3, 30):
                if c.px[y][x] != c.px[y - 1][x] and y > 12:
                    r, g, b = c.px[y - 1][x]
                    c.px[y - 1][x] = tuple(min(255, (v + 255) // 2) // 8 * 8 for v in (r, g, b))
                    break


# --- The multifunction navigation wizard -----------------------------------

def draw_steps(c, step):
    """One step of the wizard's row of steps: a chevron whose caption the
    dialog writes over it in black (the point takes the last 18 pixels);
    the first step has a straight left end, the others a notch that takes
    the previous point. 0 is the picture that sizes the captions."""
    w, h = c.w, c.h
    fill = {0: (214, 232, 248), 1: (214, 232, 248), 2: (196, 222, 244), 3: (178, 212, 240)}[step]
    pts = [(0, 1), (w - 18, 1), (w - 3, h / 2), (w - 18, h - 2), (0, h - 2)]
    if step > 1:
        pts.append((14, h / 2))
    c.poly(pts, fill)
    for a, b in zip(pts, pts[1:] + pts[:1]):
        c.line(a[0], a[1], b[0], b[1], (70, 130, 190))


def envelope(c, x0, y0, x1, y1, flap_open=False):
    sheet(c, x0, y0, x1, y1, (250, 246, 232))
    mx = (x0 + x1) // 2
    if flap_open:
        c.poly([(x0, y0), (x1 - 1, y0), (mx, y0 - (y1 - y0) // 2)], (236, 228, 206))
        c.line(x0, y0, mx, y0 - (y1 - y0) // 2, EDGE)
        c.line(mx, y0 - (y1 - y0) // 2, x1 - 1, y0, EDGE)
    else:
        c.line(x0, y0, mx, (y0 + y1) // 2 + 2, EDGE)
        c.line(mx, (y0 + y1) // 2 + 2, x1 - 1, y0, EDGE)


def postcard(c, x0, y0, x1, y1, address_side):
    sheet(c, x0, y0, x1, y1)
    if address_side:
        c.rect(x1 - 9, y0 + 3, x1 - 3, y0 + 10, RED)
        for y in range(y0 + 14, y1 - 3, 4):
            c.rect((x0 + x1) // 2, y, x1 - 4, y + 1, TEXT)
        c.line((x0 + x1) // 2 - 3, y0 + 4, (x0 + x1) // 2 - 3, y1 - 4, EDGE)
    else:
        c.rect(x0 + 3, y0 + 3, x1 - 3, y1 - 3, SKY)
        c.poly([(x0 + 3, y1 - 3), (x0 + 12, y0 + 10), (x0 + 20, y1 - 8), (x1 - 3, y1 - 3)], GREEN)


def draw_media(c, kind):
    """31130 envelope, 31131 postcard, 31132 other paper."""
    if kind == 0:
        envelope(c, 10, 12, 54, 38)
    elif kind == 1:
        postcard(c, 12, 10, 52, 38, True)
    else:
        sheet(c, 20, 4, 44, 40)
        c.blit(page_content(18, 30, True), 23, 7)


def draw_guidance(c, kind):
    """How to load the paper into the tray: the tray seen from above, the
    paper on it, an arrow for the direction it goes in."""
    c.rect(6, 20, 58, 44, PALE)
    c.frame(6, 20, 58, 44, EDGE)
    c.rect(6, 42, 58, 44, DARK)
    if kind == 0:
        sheet(c, 16, 14, 48, 38)
        c.blit(page_content(28, 20, False), 18, 16)
    elif kind == 1:
        envelope(c, 14, 24, 50, 40, True)
    else:
        postcard(c, 18, 18, 46, 40, True)
    arrow(c, 32, 10, 32, 2, ORANGE, 1, 3)


# --- Finishing preview layers (laid on a 203 x 132 picture) ----------------
#
# The composition lays each layer at the place its table row gives: the
# upright sheet at (95,15) (paper 74 x 102, shadow below), the turned one at
# (87,27) (102 x 74); the pages at (104,24) on the upright sheet (an area of
# 56 x 84) and at (96,36) on the turned one (84 x 60); the back side 4 pixels
# right of and above the pages; the binding edge along the sheet's edge;
# the booklets at (70,30) (opening sideways) or (96,16) (opening upwards).
# The layers of the pages are sized to their sheet, so that what they draw
# lies where the sheet is.

PORTRAIT_PAGES = (56, 84)
LANDSCAPE_PAGES = (84, 60)
BAND = 7  # the title band of a page, which the colour layers colour


def _runs(runs):
    ids = []
    for first, last in runs:
        ids.extend(range(first, last + 1))
    return ids


def _page_rows():
    """Page-image rows by id: (count, landscape sheet, arrangement, turn,
    rotation); colour rows: ('colour', count, landscape sheet, turn,
    rotation); back rows: ('back', count, landscape sheet)."""
    rows = {}
    for i, ident in enumerate(range(23303, 23307)):
        rows[ident] = (1, i // 2 == 1, 0, 0, i % 2)
    for i, ident in enumerate(range(23307, 23323)):
        rows[ident] = (2, (i // 8 == 1) != True, (i // 4) % 2, (i // 2) % 2, i % 2)
    for i, ident in enumerate(range(23323, 23419)):
        count = (4, 8, 16)[i // 32]
        rows[ident] = (count, ((i // 16) % 2 == 1) != (count == 8), (i // 4) % 4, (i // 2) % 2, i % 2)
    for i, ident in enumerate(range(26181, 26213)):
        rows[ident] = (9, i // 16 == 1, (i // 4) % 4, (i // 2) % 2, i % 2)
    for i, ident in enumerate(range(23419, 23427)):
        rows[ident] = (32, (i // 4 == 1) != True, 0, (i // 2) % 2, i % 2)
    for i, ident in enumerate(range(23471, 23503)):
        rows[ident] = ("order32", (i // 16 == 1) != True, (i // 4) % 4, (i // 2) % 2, i % 2)
    for i, ident in enumerate(range(23427, 23431)):
        rows[ident] = ("colour1", i // 2 == 1, 0, 0, i % 2)
    for i, ident in enumerate(_runs([(23431, 23470), (26213, 26220)])):
        place = i // 8
        count = (2, 4, 8, 16, 32, 9)[place]
        rows[ident] = ("colour", ((i // 4) % 2 == 1) != (count in (2, 8, 32)), count, (i // 2) % 2, i % 2)
    # Back sides of N-up sheets: ((duplex * 5 + place) * 2 + orientation) *
    # 2 + flip, * 2 + turn, * 2 + rotation.
    def back(i):
        count = (2, 4, 8, 16, 32)[(i // 16) % 5]
        return ((i // 8) % 2 == 1) != (count in (2, 8, 32)), count
    for i, ident in enumerate(_runs([(23511, 23590), (23599, 23678)])):
        rows[ident] = ("back",) + back(i)
    for i, ident in enumerate(range(23683, 23796)):
        rows[ident] = ("backcolour",) + back(i)
    nine = [i for i in range(144) if (i // 16) % 5 == 3]
    for i, ident in zip(nine, range(26221, 26253)):
        rows[ident] = ("back", (i // 8) % 2 == 1, 9)
    for i, ident in zip([i for i in range(144) if (i // 16) % 5 == 3 and ((i // 4) % 2 == 0 or i % 2 == 0)],
                        range(26253, 26277)):
        rows[ident] = ("backcolour", (i // 8) % 2 == 1, 9)
    for i, ident in enumerate(_runs([(23503, 23510), (23591, 23598)])):
        rows[ident] = ("back1", i)
    for i, ident in enumerate(range(23679, 23683)):
        rows[ident] = ("backcolour1", i)
    return rows


PAGE_ROWS = _page_rows()


def layer_size(ident, w, h):
    """The size of a finishing layer whose drawing depends on its place;
    (w, h) of the table for the others."""
    row = PAGE_ROWS.get(ident)
    if row is not None:
        if row[0] in ("back1", "backcolour1"):
            return 24, 24
        if row[0] == "colour1":
            # The title band alone: at the top of the page area, or at its
            # foot when the page is turned over.
            return (LANDSCAPE_PAGES[0] if row[1] else PORTRAIT_PAGES[0]), BAND
        return LANDSCAPE_PAGES if row[1] else PORTRAIT_PAGES
    if 23796 <= ident <= 23803:
        # (2 * short edge + sheet) * 2 + flip: along the upright sheet's
        # left or right edge, or the turned sheet's top or bottom.
        return (2, 102) if ((ident - 23796) // 2) % 2 == 0 else (102, 2)
    if 23822 <= ident <= 23833:
        place = (ident - 23822) // 3
        return (8, 40) if place in (0, 2) else (40, 8)
    if 23990 <= ident <= 24021:
        return (76, 104) if ((ident - 23990) // 8) % 2 == 0 else (104, 76)
    if 24022 <= ident <= 24025:
        return (76, 104) if ident - 24022 < 2 else (104, 76)
    if 24026 <= ident <= 24033:
        return (76, 104) if ident - 24026 < 4 else (104, 76)
    if 23838 <= ident <= 23841:
        return (6, 80) if ident < 23840 else (64, 6)
    if 23842 <= ident <= 23989 or 23834 <= ident <= 23837:
        return booklet_geometry(ident)[0]
    return w, h


def booklet_geometry(ident):
    """((width, height), booklet rectangle in the layer, direction, bind)
    of a booklet layer: direction 0 opens sideways from (70,30), with its
    fold at x 98 or 167; 1 opens upwards from (96,16), its fold at y 27 or
    91."""
    if 23834 <= ident <= 23837:
        i = ident - 23834
        direction, bind = i // 2, i % 2
        return ((48, 72) if direction == 0 else (72, 48)), None, direction, bind
    if 23842 <= ident <= 23849:
        # (start * 2 + direction) * 2 + bind edge.
        i = ident - 23842
        direction, bind = (i // 2) % 2, i % 2
    elif 23878 <= ident <= 23893:
        # 2 up: ((direction * 2 + bind edge) * 2 + arrangement) * 2 + rotation.
        i = ident - 23878
        direction, bind = i // 8, (i // 4) % 2
    elif 23894 <= ident <= 23957:
        # 4 and 8 up: the arrangement has four values.
        i = (ident - 23894) % 32
        direction, bind = i // 16, (i // 8) % 2
    else:
        # Pages and colour: ((start * 2 + direction) * 2 + bind edge) * 2 +
        # rotation.
        i = (ident - (23850 if ident <= 23877 else 23958)) // 2
        direction, bind = (i // 2) % 2, i % 2
    if direction == 0:
        return (104, 90), (28, 4, 100, 88), direction, bind
    return (84, 84), (4, 11, 76, 77), direction, bind


def page_cells(w, h, count):
    """The cells of an N-up sheet's page area, in rows from the top."""
    portrait = h >= w
    cols, rows = grid_of(count, portrait)
    gap = 1 if count >= 16 else 2
    cw, ch = (w - gap * (cols - 1)) / cols, (h - gap * (rows - 1)) / rows
    cells = {}
    for cy in range(rows):
        for cx in range(cols):
            cells[(cx, cy)] = (int(round(cx * (cw + gap))), int(round(cy * (ch + gap))),
                               int(round(cx * (cw + gap) + cw)), int(round(cy * (ch + gap) + ch)))
    return cols, rows, cells


def band_of(cell, turn, rotation):
    """Where a page's title band lies in its cell: at the top of an upright
    page, at the bottom of one turned over, at the side of one turned by a
    quarter."""
    x0, y0, x1, y1 = cell
    b = max(1, min(BAND, (y1 - y0) // 6 if not turn else (x1 - x0) // 6))
    if turn:
        return (x1 - b, y0, x1, y1) if not rotation else (x0, y0, x0 + b, y1)
    return (x0, y0, x1, y0 + b) if not rotation else (x0, y1 - b, x1, y1)


def draw_layer_pages(c, count, arrangement, turn, rotation):
    """The pages one side of the sheet carries: white pages in their cells,
    their title bands grey (the colour layer colours them) and their text."""
    cols, rows, cells = page_cells(c.w, c.h, count)
    for cell in cells.values():
        x0, y0, x1, y1 = cell
        c.rect(x0, y0, x1, y1, WHITE)
        c.frame(x0, y0, x1, y1, SHADOW)
        bx0, by0, bx1, by1 = band_of(cell, turn, rotation)
        c.rect(bx0, by0, bx1, by1, DARK)
        step = 3 if count == 1 or count >= 16 else 2
        if turn:
            for x in range(x0 + 2, x1 - 2, step):
                if not (bx0 - 1 <= x <= bx1):
                    c.rect(x, y0 + 2, x + 1, y1 - 2, TEXT)
        else:
            for y in range(y0 + 2, y1 - 2, step):
                if not (by0 - 1 <= y <= by1):
                    c.rect(x0 + 2, y, x1 - 2, y + 1, TEXT)
    if count > 1 and count != 32:
        draw_layer_order(c, count, arrangement)


def draw_layer_order(c, count, arrangement):
    """The reading order through the pages: an orange line from a dot on
    the first page."""
    cols, rows, cells = page_cells(c.w, c.h, count)
    order = ("NR"[arrangement] if count == 2 else "NCRQ"[arrangement])
    seq = [cells[k] for k in reading_order(cols, rows, order)]
    centres = [((a + b) / 2, (p + q) / 2) for a, p, b, q in seq]
    for (xa, ya), (xb, yb) in zip(centres, centres[1:]):
        c.line(xa, ya, xb, yb, ORANGE)
    c.disc(centres[0][0], centres[0][1], 2.2 if count < 16 else 1.5, ORANGE)


def draw_layer_colour(c, count, turn, rotation):
    """The colour of the pages: their title bands in blue with a red
    mark, and a small picture on each page."""
    cols, rows, cells = page_cells(c.w, c.h, count)
    for cell in cells.values():
        bx0, by0, bx1, by1 = band_of(cell, turn, rotation)
        c.rect(bx0, by0, bx1, by1, BLUE)
        if bx1 - bx0 > 6 and by1 - by0 > 2:
            c.rect(bx0 + 1, by0 + 1, bx0 + 3, by1 - 1, RED)
        x0, y0, x1, y1 = cell
        if x1 - x0 >= 12 and y1 - y0 >= 16:
            px = x0 + (x1 - x0) // 2
            py = (y0 + y1) // 2
            c.rect(px, py, x1 - 3, py + (y1 - y0) // 5, SKY)
            c.poly([(px, py + (y1 - y0) // 5), (px + (x1 - 3 - px) * 0.4, py + 2), (x1 - 3, py + (y1 - y0) // 5)],
                   GREEN)


def draw_layer_back(c, colour):
    """The back side of a duplex sheet: its edge showing above and to the
    right of the front's pages, pale, with a tint when it prints colour."""
    w, h = c.w, c.h
    fill = (196, 220, 240) if colour else PALE
    c.rect(4, 0, w, 4, fill)
    c.rect(w - 4, 0, w, h - 4, fill)
    c.rect(4, 0, w, 1, EDGE)
    c.rect(w - 1, 0, w, h - 4, EDGE)


def draw_layer_back1(c, colour):
    """The back side of a one-up duplex sheet, where the sheet turns over:
    a corner folded back shows the back's reversed lines."""
    c.poly([(0, 0), (23, 0), (0, 23)], (196, 220, 240) if colour else PALE)
    c.line(23, 0, 0, 23, EDGE)
    c.line(0, 0, 23, 0, EDGE)
    c.line(0, 0, 0, 23, EDGE)
    for k in range(5, 18, 4):
        c.line(2, k, k, 2, SHADOW)
    arrow(c, 14, 18, 20, 12, ORANGE, 1, 3)


def draw_booklet_layer(c, ident):
    size, body, direction, bind = booklet_geometry(ident)
    if 23834 <= ident <= 23837:
        # A booklet of the stack of subsets, behind the front one.
        sheet(c, 0, 0, c.w - 2, c.h - 2, PALE)
        return
    x0, y0, x1, y1 = body
    if 23842 <= ident <= 23849:
        # The booklet: pages' edges on the open side, the fold on the bound
        # side.
        for k in (3, 2):
            if direction == 0:
                dx = k if bind == 0 else -k
                c.rect(x0 + dx, y0 + k, x1 + dx, y1 + k, WHITE)
                c.frame(x0 + dx, y0 + k, x1 + dx, y1 + k, EDGE)
            else:
                dy = k if bind == 0 else -k
                c.rect(x0 + k, y0 + dy, x1 + k, y1 + dy, WHITE)
                c.frame(x0 + k, y0 + dy, x1 + k, y1 + dy, EDGE)
        c.rect(x0, y0, x1, y1, WHITE)
        c.frame(x0, y0, x1, y1, EDGE)
        if direction == 0:
            fx = x0 if bind == 0 else x1 - 2
            c.rect(fx, y0, fx + 2, y1, INK)
        else:
            fy = y0 if bind == 0 else y1 - 2
            c.rect(x0, fy, x1, fy + 2, INK)
        return
    inner = (x0 + 6, y0 + 6, x1 - 6, y1 - 6)
    sub = Canvas(inner[2] - inner[0], inner[3] - inner[1])
    if 23850 <= ident <= 23877:
        rotation = (ident - 23850) % 2
        draw_layer_pages(sub, 1, 0, 0, rotation)
    elif 23958 <= ident <= 23989:
        rotation = (ident - 23958) % 2
        draw_layer_colour(sub, 1, 0, rotation)
    else:
        count = 2 if ident < 23894 else (4 if ident < 23926 else 8)
        first = 23878 if count == 2 else (23894 if count == 4 else 23926)
        k = ident - first
        arrangement = ((k // 2) % 2) if count == 2 else ((k // 2) % 4)
        draw_layer_pages(sub, count, arrangement, 0, k % 2)
    c.blit(sub, inner[0], inner[1])


def draw_poster_layer(c, ident):
    w, h = c.w, c.h
    if 23990 <= ident <= 24021:
        i = ident - 23990
        colour, mode, rotation = i // 16, (i // 2) % 4, i % 2
        cols, rows = [(1, 2), (2, 2), (3, 3), (4, 4)][mode]
        if w > h:
            cols, rows = rows, cols
        art = Canvas(w - 4, h - 4, SKY if colour else PALE)
        aw, ah = art.w, art.h
        art.poly([(0, ah), (0, ah * 0.7), (aw * 0.35, ah * 0.45), (aw * 0.6, ah * 0.62), (aw, ah * 0.55),
                  (aw, ah)], GREEN if colour else DARK)
        art.disc(aw * 0.7, ah * 0.25, min(aw, ah) * 0.13, YELLOW if colour else WHITE)
        gap = 2
        tw, th = (aw - gap * (cols - 1)) / cols, (ah - gap * (rows - 1)) / rows
        for ty in range(rows):
            for tx in range(cols):
                ax, ay = int(round(tx * (tw + gap))), int(round(ty * (th + gap)))
                bx, by = int(round(tx * (tw + gap) + tw)), int(round(ty * (th + gap) + th))
                c.rect(2 + ax + 1, 2 + ay + 1, 2 + bx + 1, 2 + by + 1, SHADOW)
                for y in range(ay, by):
                    for x in range(ax, bx):
                        sx, sy = (aw - 1 - x, ah - 1 - y) if rotation else (x, y)
                        c.put(2 + x, 2 + y, art.px[sy][sx])
                c.frame(2 + ax, 2 + ay, 2 + bx, 2 + by, EDGE)
        return
    if 24026 <= ident <= 24033:
        # Crop marks at the corners of the tiles (one pixel off the tiles'
        # layer).
        mode = (ident - 24026) % 4
        cols, rows = [(1, 2), (2, 2), (3, 3), (4, 4)][mode]
        if w > h:
            cols, rows = rows, cols
        aw, ah, gap = w - 4, h - 4, 2
        tw, th = (aw - gap * (cols - 1)) / cols, (ah - gap * (rows - 1)) / rows
        for ty in range(rows):
            for tx in range(cols):
                ax, ay = int(round(tx * (tw + gap))) + 1, int(round(ty * (th + gap))) + 1
                bx, by = int(round(tx * (tw + gap) + tw)), int(round(ty * (th + gap) + th))
                for x, y, dx, dy in ((ax, ay, 1, 1), (bx, ay, -1, 1), (ax, by, 1, -1), (bx, by, -1, -1)):
                    c.rect(min(x, x + 3 * dx), y, max(x, x + 3 * dx) + 1, y + 1, INK)
                    c.rect(x, min(y, y + 3 * dy), x + 1, max(y, y + 3 * dy) + 1, INK)
        return
    # The strip mark of a 1 x 3 or 1 x 4 poster: where the sheet divides.
    n = 4 if (ident - 24022) % 2 else 3
    if w < h:
        for k in range(1, n):
            c.dashed(3, 1 + (h - 4) * k // n, w - 3, 1 + (h - 4) * k // n, RED, 3, 2)
    else:
        for k in range(1, n):
            c.dashed(2 + (w - 4) * k // n, 2, 2 + (w - 4) * k // n, h - 4, RED, 3, 2)


def draw_layer(c, ident):
    """The layers of the finishing preview and of the mixed-size layered
    preview: each is drawn at its place by the composition, magenta where it
    shows what lies below."""
    w, h = c.w, c.h
    if ident in (23301, 23302):
        sheet(c, 0, 0, w - 2, h - 2)
        return
    row = PAGE_ROWS.get(ident)
    if row is not None:
        kind = row[0]
        if isinstance(kind, int):
            draw_layer_pages(c, kind, row[2], row[3], row[4])
        elif kind == "order32":
            draw_layer_order(c, 32, row[2])
        elif kind == "colour1":
            c.rect(0, 0, w, h, BLUE)
            c.rect(2, 1, 6, h - 1, RED)
            c.rect(w - 12, 2, w - 3, h - 2, YELLOW)
        elif kind == "colour":
            draw_layer_colour(c, row[2], row[3], row[4])
        elif kind in ("back", "backcolour"):
            draw_layer_back(c, kind == "backcolour")
        else:
            draw_layer_back1(c, kind == "backcolour1")
        return
    if 23796 <= ident <= 23803:
        # The binding edge: a blue bar along the edge the sheet turns on.
        c.rect(0, 0, w, h, BLUE)
        return
    if 23804 <= ident <= 23821:
        # Staples: slanted across a corner, straight along an edge.
        place = (ident - 23804) // 2
        if place < 4:
            rising = place in (0, 3)
            for i in range(6):
                y = 6 - i if rising else 1 + i
                c.rect(1 + i, y, 2 + i, y + 2, STEEL)
                c.put(1 + i, y, STEEL_LIGHT)
        elif place in (4, 6, 8):
            staple(c, 3, 1, False, 6)
        else:
            staple(c, 1, 3, True, 6)
        return
    if 23822 <= ident <= 23833:
        n = (2, 4, 3)[(ident - 23822) % 3]
        for i in range(n):
            if h > w:
                hole(c, w / 2, (i + 1) * h / (n + 1), 2.2)
            else:
                hole(c, (i + 1) * w / (n + 1), h / 2, 2.2)
        return
    if 23838 <= ident <= 23841:
        # Fold and staple: two staples across the fold.
        if h > w:
            staple(c, 0, h // 4, False, 8)
            staple(c, 0, h - h // 4 - 8, False, 8)
        else:
            staple(c, w // 4, 0, True, 8)
            staple(c, w - w // 4 - 8, 0, True, 8)
        return
    if 23834 <= ident <= 23989:
        draw_booklet_layer(c, ident)
        return
    if 23990 <= ident <= 24033:
        draw_poster_layer(c, ident)
        return
    if 24157 <= ident <= 24255:
        draw_icon(c, ident)
        return
    if 24034 <= ident <= 24156 or 26112 <= ident <= 26180:
        # Mixed sizes, layered: a sheet of the other size, upright or turned,
        # and its pages.
        tall = ident % 2 == 0
        if 24120 <= ident <= 24139 or 26112 <= ident <= 26180:
            pw, ph = (w - 10, h - 4) if tall else (h - 4, w - 10)
            c.rect(2, 2, 2 + pw, 2 + ph, PALE)
            c.frame(2, 2, 2 + pw, 2 + ph, EDGE)
            c.line(2, 2 + ph // 2, 2 + pw, 2 + ph // 2, INK)
            return
        sw, sh = (w * 2 // 3, h - 4) if tall else (w - 4, h * 2 // 3)
        sheet(c, 1, 1, sw, sh)
        c.blit(page_content(sw - 6, sh - 6, True), 4, 4)
        return


def draw_icon(c, ident):
    """The six 32 x 32 icons of the finishing preview's column."""
    if 24157 <= ident <= 24164:
        # Image rotation: a page with a turning arrow; rows without rotation
        # show the page alone.
        k = (ident - 24157) % 4
        portrait = ident < 24161
        x0, y0, x1, y1 = (9, 4, 23, 24) if portrait else (6, 7, 26, 21)
        sheet(c, x0, y0, x1, y1)
        c.blit(page_content(x1 - x0 - 4, y1 - y0 - 4, True), x0 + 2, y0 + 2, k != 0)
        if k:
            # The turning arrow: over the top for landscape pages, under the
            # bottom for portrait pages, both halves for all pages.
            ring = Canvas(32, 32)
            ring.ring(16, 16, 13.5, ORANGE, 1.5)
            ring.rect(0, 14, 32, 18, MAGENTA)
            if k == 1:
                ring.rect(0, 18, 32, 32, MAGENTA)
                ring.poly([(26, 12), (32, 12), (29, 16)], ORANGE)
            elif k == 2:
                ring.rect(0, 0, 32, 14, MAGENTA)
                ring.poly([(0, 20), (6, 20), (3, 16)], ORANGE)
            else:
                ring.poly([(26, 18), (32, 18), (29, 22)], ORANGE)
            c.blit(ring, 0, 0)
        return
    if ident in (24165, 24166):
        for s in range(2):
            for k in range(2):
                x0, y0 = 3 + s * 14 + k * 3, 6 + k * 5
                sheet(c, x0, y0, x0 + 10, y0 + 14, shadow=False)
                col = [BLUE, ORANGE][k] if ident == 24166 else [BLUE, ORANGE][s]
                c.rect(x0 + 2, y0 + 2, x0 + 8, y0 + 4, col)
        return
    if 24167 <= ident <= 24173:
        # Watermark (2), header/footer (4) and form overlay (1), as combined.
        bits = ident - 24166
        sheet(c, 7, 2, 25, 28)
        for y in range(9, 22, 3):
            c.rect(10, y, 22, y + 1, TEXT)
        if bits & 4:
            c.rect(10, 4, 22, 6, BLUE)
            c.rect(10, 24, 22, 26, BLUE)
        if bits & 2:
            c.line(10, 22, 22, 8, RED, 2)
        if bits & 1:
            c.frame(9, 7, 23, 23, GREEN)
        return
    if 24174 <= ident <= 24244:
        # Covers, inserts, separators and banner sheets: a stack whose
        # special sheets are coloured.
        row = ident - 24173
        banner, rest = row % 2, row // 2
        front, rest = rest % 3, rest // 3
        back, rest = rest % 2, rest // 2
        separators, inserts = rest % 2, rest // 2
        fills = [WHITE] * 5
        if front:
            fills[0] = SKY if front == 1 else PALE
        if back:
            fills[4] = SKY
        if inserts:
            fills[2] = YELLOW if inserts == 2 else (250, 236, 150)
        if separators:
            fills[1] = fills[3] = (200, 236, 200)
        for k in range(5):
            x0, y0 = 4 + k * 3, 4 + k * 2
            sheet(c, x0, y0, x0 + 14, y0 + 18, fills[k], shadow=(k == 4))
        if banner:
            c.rect(2, 1, 16, 5, ORANGE)
        return
    if ident in (24245, 24246):
        sheet(c, 4, 4, 20, 26) if ident == 24245 else sheet(c, 2, 8, 24, 24)
        sheet(c, 14, 14, 28, 28)
        c.rect(16, 16, 26, 18, BLUE)
        return
    if 24247 <= ident <= 24255:
        # Folding, seen from the side, the printed side in blue: 0 and 1 a
        # big sheet Z-folded to half its size (bound on the left or the
        # right), 2 and 3 folded in half (printed inside or outside), 4
        # and 5 a letter fold, 6 and 7 a Z fold, 8 several sheets folded
        # and stapled.
        k = ident - 24247
        if k in (0, 1):
            pts = [(4, 8), (28, 8), (16, 16), (28, 24)]
            if k == 1:
                pts = [(32 - x, y) for x, y in pts]
        elif k in (2, 3):
            pts = [(28, 8), (4, 8), (4, 24), (28, 24)]
        elif k in (4, 5):
            pts = [(24, 6), (4, 6), (4, 26), (28, 26), (28, 14), (10, 14)]
        elif k in (6, 7):
            pts = [(28, 6), (4, 6), (28, 16), (4, 26)]
        else:
            for n in range(3):
                c.line(28, 6 + 2 * n, 4 + 2 * n, 6 + 2 * n, INK if n == 0 else EDGE, 1)
                c.line(4 + 2 * n, 6 + 2 * n, 4 + 2 * n, 26 - 2 * n, INK if n == 0 else EDGE, 1)
                c.line(4 + 2 * n, 26 - 2 * n, 28, 26 - 2 * n, INK if n == 0 else EDGE, 1)
            c.rect(2, 14, 12, 18, STEEL)
            c.rect(2, 14, 12, 15, STEEL_LIGHT)
            return
        for a, b in zip(pts, pts[1:]):
            c.line(a[0], a[1], b[0], b[1], INK, 2)
        # The printed side: inside the first fold for even rows, outside
        # for odd ones (the Z-folded half sheet marks its binding side).
        inside = k % 2 == 0
        (xa, ya), (xb, yb) = pts[0], pts[1]
        d = 2 if inside else -2
        c.line(xa, ya + d, xb + (2 if xb < xa else -2), yb + d, BLUE)
        return


def draw_pattern(w, h):
    """The finishing preview's background: two light greys in a checker of
    4-pixel squares."""
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            c.px[y][x] = (216, 216, 216) if (x // 4 + y // 4) % 2 == 0 else (236, 236, 236)
    return c


# --- Mixed sizes (48 x 44) --------------------------------------------------

def mix_key(ident):
    """What a generic mixed-size picture shows, from its id: (staples,
    holes, big, rotation, right binding, other size landscape, landscape,
    Z-fold)."""
    n = ident - 55800
    g, p = n // 16, n % 16
    staples, holes, big, t = g // 16, (g // 8) % 2, (g // 4) % 2, g % 4
    if p < 8:
        right, mix, land, z = p % 2, (p // 2) % 2, p // 4, 0
    else:
        if staples == 0 and not holes and not big:
            order = [(0, 0, 0), (0, 1, 0), (1, 0, 1), (1, 1, 1), (1, 0, 0), (1, 1, 0), (0, 0, 1), (0, 1, 1)]
        elif staples == 0 and not holes and big:
            order = [(1, 0, 0), (1, 1, 0), (0, 0, 1), (0, 1, 1), (0, 0, 0), (0, 1, 0), (1, 0, 1), (1, 1, 1)]
        else:
            order = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0), (0, 0, 1), (1, 0, 1), (0, 1, 1), (1, 1, 1)]
        right, mix, land = order[p - 8]
        z = 1
    return staples, holes, big, t, right, mix, land, z


def draw_mixed(c, staples, holes, big, t, right, mix, land, z):
    """Two sizes in one job: the current paper and the paper of the other
    size, bound together on the left or right, each upright or turned;
    the big sheets Z-folded when asked; staples and holes on the binding
    edge; turned page images in orange when the rotation applies."""
    # The small sheet and the big one, drawn to the same scale.
    small = (13, 18) if not land else (18, 13)
    bigs = (18, 25) if not mix else (25, 18)
    first, second = (bigs, small) if big else (small, bigs)
    x = 2
    rects = []
    for k, (sw, sh) in enumerate((first, second)):
        if z and ((k == 0) == bool(big)):
            # A Z-folded big sheet shows at half its width, its folds drawn.
            sw = sw // 2 + 2
        y0 = c.h - 4 - sh
        sheet(c, x, y0, x + sw, y0 + sh)
        turned = (t == 3) or (t == 1 and (sw > sh)) or (t == 2 and (sh >= sw))
        c.blit(page_content(sw - 4, sh - 4, True), x + 2, y0 + 2, turned)
        if turned:
            c.poly([(x + sw - 5, y0 + 1), (x + sw - 1, y0 + 1), (x + sw - 1, y0 + 5)], ORANGE)
        if z and ((k == 0) == bool(big)):
            zx = x + sw - 1 if not right else x
            for i in range(0, sh, 4):
                c.put(zx, y0 + i, INK)
                c.put(zx, y0 + i + 1, INK)
        rects.append((x, y0, x + sw, y0 + sh))
        x += sw + 3
    for r in rects:
        edge = "R" if right else "L"
        if staples:
            edge_marks(c, r, edge, staples, "staple")
        if holes:
            edge_marks(c, r, edge, 2, "hole")
        if not staples and not holes:
            bx = r[2] - 2 if right else r[0]
            c.rect(bx, r[1], bx + 2, r[3], BLUE)


def draw_mixed_second(c, ident):
    """The second pattern's pictures: the same drawing, its settings taken
    from the bits of the id's place in the series."""
    n = ident - 27200
    draw_mixed(c, 0, 0, (n >> 4) & 1, (n >> 2) & 3, n & 1, (n >> 1) & 1, (n >> 5) & 1, (n >> 6) & 1)


# --- Test pictures ----------------------------------------------------------

def draw_test_card(c, ident):
    """The picture tests' pictures: a test card with colour bars on a field
    of RGB(id >> 8, id & 0xFF, 90) inside a magenta frame two pixels wide
    (the tests read the field and the frame)."""
    field = (ident >> 8, ident & 0xFF, 90)
    c.rect(2, 2, c.w - 2, c.h - 2, field)
    bars = [WHITE, YELLOW, (0, 200, 220), GREEN, (220, 0, 200), RED, BLUE, INK]
    bw = max(1, (c.w - 12) // len(bars))
    for i, col in enumerate(bars):
        c.rect(6 + i * bw, c.h // 3, 6 + (i + 1) * bw, c.h - c.h // 3, col)


def draw_test_layer(c, ident):
    """The picture tests' composition layers: a sheet, off centre."""
    w, h = c.w, c.h
    c.rect(w // 4, h // 4, w - 2, h - 2, WHITE)
    c.frame(w // 4, h // 4, w - 2, h - 2, INK)
    c.rect(w // 4 + 2, h // 4 + 2, w - 4, h // 4 + 3, BLUE if ident == 3191 else ORANGE)


# --- The tables of codes and the dispatcher ---------------------------------

def booklet_codes():
    codes = []
    for colour in "CM":
        for orient in "PL":
            for fin in "BH":
                for bind in "LR":
                    for subsets in "CS":
                        for staple_letter in "NH":
                            for rot in "NR":
                                for outline in ("", "B"):
                                    codes.append(colour + fin + orient + bind + subsets + staple_letter + rot + outline)
    return {40028 + i: code for i, code in enumerate(codes)}


def nup_codes():
    codes = []
    for colour in "CM":
        for count in "12468 9AC".replace(" ", ""):
            for orient in "PL":
                if count == "1":
                    pairs = ["NN"]
                else:
                    orders = "NR" if count == "2" else "NCRQ"
                    pairs = [o + b for o in orders for b in "NB"]
                for pair in pairs:
                    for rot in "NR":
                        codes.append(colour + count + orient + pair + rot)
    return {40300 + i: code for i, code in enumerate(codes)}


def poster_codes():
    codes = []
    for colour in ("CP", "MB"):
        for orient in "PL":
            for size in ("2", "3", "4", "12", "13", "14"):
                for crop in (("N",) if size in ("13", "14") else ("N", "C")):
                    for rot in "NR":
                        codes.append(colour + orient + size + crop + rot)
    return {21000 + i: code for i, code in enumerate(codes)}


def booklet_nup_entries():
    entries = {}
    ident = 14000
    for count in (2, 4, 6, 8):
        for order in ("Regular_Horz", "Regular_Vert", "Converse_Horz", "Converse_Vert"):
            if count == 2 and order in ("Regular_Vert", "Converse_Vert"):
                continue
            for portrait in (True, False):
                for finishing in (0, 1, 2):
                    for outline in (False, True):
                        entries[ident] = (count, order, portrait, finishing, outline)
                        ident += 1
    return entries


BOOKLET = booklet_codes()
NUP = nup_codes()
POSTER = poster_codes()
BOOKLET_NUP = booklet_nup_entries()


def draw_canvas(ident, w, h, kind):
    """The picture `ident` of w x h pixels, drawn, without its id marker."""
    c = Canvas(w, h)
    if ident in NUP:
        draw_nup(c, NUP[ident])
    elif ident in BOOKLET:
        draw_booklet(c, BOOKLET[ident])
    elif ident in POSTER:
        draw_poster(c, POSTER[ident])
    elif ident in BOOKLET_NUP:
        draw_booklet_nup(c, *BOOKLET_NUP[ident])
    elif ident in (40284, 40285):
        draw_booklet_creation(c, ident == 40285)
    elif ident in (3190, 3193):
        draw_test_card(c, ident)
    elif ident in (3191, 3192):
        draw_test_layer(c, ident)
    elif 10022 <= ident <= 10023 or 55120 <= ident <= 55252 or 55678 <= ident <= 55685 or 58004 <= ident <= 58014:
        draw_finisher(c, ident)
    elif 3021 <= ident <= 3023:
        draw_output_colour(c, ident)
    elif ident == 3024:
        draw_status_link(c)
    elif ident == 3025:
        draw_logo(c)
    elif ident == 3810:
        draw_about_logo(c)
    elif ident == 54227:
        draw_no_change(c)
    elif 54446 <= ident <= 54449:
        draw_move(c, ident in (54446, 54448), ident < 54448)
    elif 54450 <= ident <= 54452:
        draw_special(c, ident - 54450)
    elif 59026 <= ident <= 59080:
        draw_preview(c, ident)
    elif 4931 <= ident <= 4933:
        draw_scale(c, ident)
    elif ident == 31120:
        draw_steps(c, 0)
    elif 31121 <= ident <= 31123:
        draw_steps(c, ident - 31120)
    elif 31130 <= ident <= 31132:
        draw_media(c, ident - 31130)
    elif 31140 <= ident <= 31142:
        draw_guidance(c, ident - 31140)
    elif 55800 <= ident <= 56567:
        draw_mixed(c, *mix_key(ident))
    elif ident in (56568, 56569):
        # The fallback: one sheet, upright or turned, no second size.
        x0, y0, x1, y1 = (14, 4, 34, 40) if ident == 56568 else (6, 10, 42, 34)
        sheet(c, x0, y0, x1, y1)
        c.blit(page_content(x1 - x0 - 4, y1 - y0 - 4, True), x0 + 2, y0 + 2)
    elif 27200 <= ident <= 27265:
        draw_mixed_second(c, ident)
    elif kind == "layer":
        draw_layer(c, ident)
    else:
        raise ValueError("no drawing for picture %d" % ident)
    return c


# ---------------------------------------------------------------------------
# The image settings dialog's preview (4930) and its three scales (4931 to
# 4933). The preview's colour table is recoloured by the dialog with the
# lightness, contrast and saturation chosen, each element over its own
# range of entries: the photograph 2 to 97, the text 98 to 113, the chart
# 114 to 127; the paper and its frame lie past them and stay as they are.

PREVIEW_RANGES = {"image": (2, 97), "text": (98, 113), "graphics": (114, 127)}


def adjustable_preview(w, h):
    """The preview as rows of RGB colours, and for each element the colours
    it is drawn in (so that the picture's colour table can place them in
    the element's range)."""
    c = Canvas(w, h, WHITE)
    c.frame(0, 0, w, h, (160, 160, 168))
    groups = {"image": [], "text": [], "graphics": []}

    def use(group, colour):
        if colour not in groups[group]:
            groups[group].append(colour)
        return colour

    # The photograph: a sky that lightens towards the hills, a sun, and
    # green hills that darken towards the front.
    px0, py0, px1, py1 = 4, 4, w // 2, h - 4
    for y in range(py0, py1):
        t = (y - py0) / max(1, py1 - py0 - 1)
        for x in range(px0, px1):
            hill = py0 + (py1 - py0) * 0.55 + 6 * ((x - px0) % 23 - 11) ** 2 / 121 - 3
            if y >= hill:
                k = int((y - hill) / max(1, py1 - hill) * 11)
                colour = (40 + 6 * (11 - k), 150 - 8 * k, 50 + 2 * k)
            else:
                k = int(t * 15)
                colour = (90 + 9 * k, 150 + 6 * k, 235)
            c.put(x, y, use("image", colour))
    sx, sy = px0 + (px1 - px0) * 2 // 3, py0 + 9
    for y in range(sy - 5, sy + 6):
        for x in range(sx - 5, sx + 6):
            d = (x - sx) ** 2 + (y - sy) ** 2
            if d <= 25:
                c.put(x, y, use("image", (255, 210, 40) if d <= 12 else (255, 170, 30)))
    # The text: a dark heading and lines of body text in two greys.
    tx0, tx1 = w // 2 + 4, w - 4
    c.rect(tx0, 6, tx1 - 8, 9, use("text", (20, 30, 90)))
    for i, y in enumerate(range(13, h // 2, 4)):
        c.rect(tx0, y, tx1 - (6 if i % 3 == 2 else 0), y + 2, use("text", (60, 60, 70) if i % 2 else (90, 90, 100)))
    # The chart: four bars of four colours on an axis.
    base = h - 6
    c.rect(tx0, base, tx1, base + 1, use("graphics", (50, 50, 50)))
    bars = [(220, 40, 40), (40, 170, 60), (40, 90, 220), (250, 150, 20)]
    width = max(2, (tx1 - tx0 - 5) // 4 - 1)
    for i, colour in enumerate(bars):
        x0 = tx0 + 1 + i * (width + 1)
        top = base - (h // 2 - 12) * (i + 2) // 5
        c.rect(x0, top, x0 + width, base, use("graphics", colour))
    return c, groups


def draw_scale(c, ident):
    """A scale beside a spin box: lightness from dark to light, contrast
    from flat to strong bands, saturation from grey to a vivid blue, with a
    mark at its middle (the setting 0)."""
    w, h = c.w, c.h
    for x in range(w):
        t = x / max(1, w - 1)
        for y in range(h):
            if ident == 4931:
                v = int(20 + 215 * t)
                colour = (v, v, v)
            elif ident == 4932:
                stripe = (y * 2 // max(1, h)) % 2
                spread = int(100 * t)
                v = 128 + (spread if stripe else -spread)
                colour = (v, v, v)
            else:
                colour = (int(128 - 98 * t), int(128 - 38 * t), int(128 + 107 * t))
            c.put(x, y, colour)
    c.rect(w // 2, 0, w // 2 + 1, h, (200, 30, 30))


def marker(ident):
    """The two colours of picture `ident`'s id marker."""
    n = [0xF0 | (ident >> shift & 0xF) for shift in (12, 8, 4, 0)]
    return (n[0], n[1], n[2]), (n[3], 0xF5, 0xFA)


def draw(ident, w, h, kind):
    """Rows of RGB colours from the top: the drawing, with the id marker in
    the first row (the background pattern carries none)."""
    if kind == "pattern":
        return draw_pattern(w, h).px
    c = draw_canvas(ident, w, h, kind)
    c.px[0][0], c.px[0][1] = marker(ident)
    return c.px
