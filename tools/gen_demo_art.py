#!/usr/bin/env python3
"""Draws the demo game's sixteen interface images as pixel-art PNG files.

Standard library only: each picture is drawn on a small RGBA canvas and written as a PNG with
zlib and struct, so the output is the same byte for byte at every run.

    python3 tools/gen_demo_art.py             # writes the images into the demo's ui folder
    python3 tools/gen_demo_art.py --out DIR   # writes them into DIR instead
    python3 tools/gen_demo_art.py --preview P # also a contact sheet of all sixteen, 3x, as P

The file names and the sizes come from demo/data/engine.ddf (the image names, the sizes the
engine draws them at, the screen size) and the folder from demo/data/filelocother.ddf
(item 11), so the files land where the engine looks for them and match the layout it uses.
Images the engine stretches (loading bar, torch overlay, developer logo, name tag) are drawn
at the size they mostly show at.
"""

import argparse
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "demo")

# --------------------------------------------------------------------------------------------
# The palette: a fog-bound salt marsh at night, lit by a lantern.

CLEAR = (0, 0, 0, 0)
INK = (16, 20, 28, 255)          # outlines
NIGHT = (24, 32, 44, 255)        # deepest panel
SLATE = (36, 48, 62, 255)        # panel body
SLATE_MID = (54, 70, 86, 255)    # raised panel
SLATE_LIGHT = (86, 108, 122, 255)
FOG = (150, 172, 170, 255)       # highlights
FOG_LIGHT = (206, 220, 212, 255)
AMBER_DARK = (150, 84, 32, 255)
AMBER = (230, 160, 56, 255)
AMBER_LIGHT = (255, 214, 120, 255)
FLAME = (255, 246, 200, 255)
IRON = (64, 60, 66, 255)
IRON_LIGHT = (110, 104, 108, 255)
GREY_DARK = (58, 60, 66, 255)
GREY = (96, 98, 104, 255)
GREY_LIGHT = (140, 142, 148, 255)
REED = (62, 92, 64, 255)
REED_LIGHT = (96, 132, 84, 255)


def with_alpha(colour, alpha):
    return colour[:3] + (alpha,)


# --------------------------------------------------------------------------------------------
# Canvas and PNG


class Canvas:
    def __init__(self, width, height, fill=CLEAR):
        self.width, self.height = width, height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def get(self, x, y):
        return self.px[y][x]

    def fill(self, x1, y1, x2, y2, colour):
        """Filled rectangle, both corners included."""
        for y in range(max(y1, 0), min(y2, self.height - 1) + 1):
            for x in range(max(x1, 0), min(x2, self.width - 1) + 1):
                self.px[y][x] = colour

    def frame(self, x1, y1, x2, y2, colour):
        self.fill(x1, y1, x2, y1, colour)
        self.fill(x1, y2, x2, y2, colour)
        self.fill(x1, y1, x1, y2, colour)
        self.fill(x2, y1, x2, y2, colour)

    def hline(self, x1, x2, y, colour):
        self.fill(x1, y, x2, y, colour)

    def vline(self, x, y1, y2, colour):
        self.fill(x, y1, x, y2, colour)

    def sprite(self, x, y, rows, colours, scale=1):
        """Pastes a character-map sprite: each character of a row picks a colour; '.' skips."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == ".":
                    continue
                self.fill(x + i * scale, y + j * scale, x + i * scale + scale - 1,
                          y + j * scale + scale - 1, colours[ch])

    def mirrored(self):
        out = Canvas(self.width, self.height)
        for y in range(self.height):
            out.px[y] = list(reversed(self.px[y]))
        return out


def png_bytes(canvas):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in canvas.px:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def write_png(canvas, path):
    with open(path, "wb") as f:
        f.write(png_bytes(canvas))


# --------------------------------------------------------------------------------------------
# A 5x7 pixel font for the developer logo's lettering.

GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    " ": ["00000"] * 7,
}


def text_width(text, scale, spacing=1):
    return len(text) * (5 + spacing) * scale - spacing * scale


def draw_text(c, x, y, text, colour, scale=1, shadow=None, spacing=1):
    """Lettering in the 5x7 font; a shadow falls half a letter pixel down and right."""
    off = max(1, scale // 2)
    layers = ([(off, shadow)] if shadow else []) + [(0, colour)]
    for d, col in layers:
        for k, ch in enumerate(text):
            gx = x + k * (5 + spacing) * scale + d
            for j, row in enumerate(GLYPHS[ch]):
                for i, bit in enumerate(row):
                    if bit == "1":
                        px, py = gx + i * scale, y + d + j * scale
                        c.fill(px, py, px + scale - 1, py + scale - 1, col)


# --------------------------------------------------------------------------------------------
# Shared pieces

# The lantern, the game's emblem: loading icon and developer logo.
LANTERN = [
    "......oooo......",
    ".....o....o.....",
    "......oooo......",
    "....oooooooo....",
    "...oiiiiiiiio...",
    "....oyyyyyyo....",
    "....oyYYYYyo....",
    "....oyYffYyo....",
    "....oyYffYyo....",
    "....oyYYYYyo....",
    "....oyyyyyyo....",
    "....oaaaaaao....",
    "...oiiiiiiiio...",
    "....oooooooo....",
    "................",
    "................",
]
LANTERN_COLOURS = {"o": INK, "i": IRON_LIGHT, "y": AMBER, "Y": AMBER_LIGHT, "f": FLAME, "a": AMBER_DARK}

# A right-pointing arrow, 16 x 24; the left ones are its mirror image.
ARROW = [
    "................",
    "................",
    "................",
    "...oo...........",
    "...ohoo.........",
    "...ohhhoo.......",
    "...ohbbbhoo.....",
    "...ohbbbbbhoo...",
    "...ohbbbbbbbhoo.",
    "...obbbbbbbbbbo.",
    "...obbbbbbbbbbbo",
    "...obbbbbbbbbbbo",
    "...obbbbbbbbbbbo",
    "...obbbbbbbbbbbo",
    "...obbbbbbbbbbo.",
    "...obbbbbbbbdoo.",
    "...obbbbbbddo...",
    "...obbbbddoo....",
    "...obbddoo......",
    "...oddoo........",
    "...ooo..........",
    "................",
    "................",
    "................",
]


def arrow(body, light, dark, outline=INK, shift=0):
    c = Canvas(16, 24)
    rows = ARROW
    if shift:
        rows = ["." * shift + r[:-shift] for r in rows]
    c.sprite(0, shift, rows, {"o": outline, "b": body, "h": light, "d": dark})
    return c


def bevel_panel(c, x1, y1, x2, y2, body, light, dark, outline=INK):
    """A raised panel: outline, a light top-left edge, a dark bottom-right edge, the body."""
    c.fill(x1, y1, x2, y2, outline)
    c.fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, body)
    c.hline(x1 + 1, x2 - 1, y1 + 1, light)
    c.vline(x1 + 1, y1 + 1, y2 - 1, light)
    c.hline(x1 + 2, x2 - 1, y2 - 1, dark)
    c.vline(x2 - 1, y1 + 2, y2 - 1, dark)


def rivet(c, x, y):
    c.set(x, y, FOG)
    c.set(x + 1, y, SLATE_LIGHT)
    c.set(x, y + 1, SLATE_LIGHT)
    c.set(x + 1, y + 1, INK)


def round_corners(c, colour=CLEAR):
    for x, y in ((0, 0), (c.width - 1, 0), (0, c.height - 1), (c.width - 1, c.height - 1)):
        c.set(x, y, colour)


BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dithered(level, x, y):
    """True where an ordered dither of `level` (0 to 1) sets the pixel."""
    return level * 16 > BAYER4[y % 4][x % 4] + 0.5


def night_marsh(w, h, horizon):
    """The marsh at night: a banded, dithered sky down to `horizon`, the dark water below it."""
    c = Canvas(w, h, INK)
    sky = [NIGHT, (28, 38, 54, 255), SLATE, (44, 58, 72, 255)]
    for y in range(horizon):
        level = y / horizon * (len(sky) - 1)
        band = int(level)
        for x in range(w):
            b = band + (1 if band < len(sky) - 1 and dithered(level - band, x, y) else 0)
            c.set(x, y, sky[b])
    for y in range(horizon, h):
        for x in range(w):
            c.set(x, y, NIGHT if (x // 3 + y) % 7 else SLATE)
    return c


# --------------------------------------------------------------------------------------------
# The sixteen images


def make_scriptmark(w, h):
    """Shown at the top-left while a script runs: a speech bubble with three amber dots."""
    rows = [
        "................",
        "................",
        "..oooooooooooo..",
        ".offffffffffffo.",
        ".offffffffffffo.",
        ".offaaffaaffaado",
        ".offaaffaaffaado",
        ".offffffffffffdo",
        ".offffffffffffdo",
        "..oodddoddddddo.",
        "....oddooooooo..",
        "....odo.........",
        "....oo..........",
        "................",
        "................",
        "................",
    ]
    sprite = Canvas(16, 16)
    sprite.sprite(0, 0, rows, {"o": INK, "f": FOG_LIGHT, "d": FOG, "a": AMBER_DARK})
    return fit(sprite, w, h)


def fit(sprite, w, h):
    """The sprite centred on a canvas of w x h (cut when smaller)."""
    if (w, h) == (sprite.width, sprite.height):
        return sprite
    c = Canvas(w, h)
    ox, oy = (w - sprite.width) // 2, (h - sprite.height) // 2
    for y in range(sprite.height):
        for x in range(sprite.width):
            c.set(x + ox, y + oy, sprite.get(x, y))
    return c


def make_pockethud(w, h, meta):
    """The pocket bar across the top: a riveted panel, recesses for the two arrows and a
    sunken slot for the item picture."""
    c = Canvas(w, h)
    bevel_panel(c, 0, 0, w - 1, h - 1, SLATE, SLATE_LIGHT, NIGHT)
    # A faint plank seam along the middle.
    for x in range(3, w - 3):
        if x % 24 not in (0, 1):
            c.set(x, h // 2, SLATE_MID)
    for x, y in ((3, 3), (w - 5, 3), (3, h - 5), (w - 5, h - 5)):
        rivet(c, x, y)

    def sunken(x1, y1, x2, y2):
        c.fill(x1, y1, x2, y2, NIGHT)
        c.hline(x1, x2, y1, INK)
        c.vline(x1, y1, y2, INK)
        c.hline(x1 + 1, x2, y2, SLATE_MID)
        c.vline(x2, y1 + 1, y2, SLATE_MID)

    ax, ay = int(meta["POCKETARROWRESX"]), int(meta["POCKETARROWRESY"])
    for lx, ly in ((meta["POCKETARROWLLOCX"], meta["POCKETARROWLLOCY"]),
                   (meta["POCKETARROWRLOCX"], meta["POCKETARROWRLOCY"])):
        lx, ly = int(lx), int(ly)
        sunken(lx - 2, ly - 2, lx + ax + 1, ly + ay + 1)
    sx, sy = int(meta["POCKETSPRITEX"]), int(meta["POCKETSPRITEY"])
    sw, sh = int(meta["POCKETSPRITERESX"]), int(meta["POCKETSPRITERESY"])
    sunken(sx - 2, sy - 2, sx + sw + 1, sy + sh + 1)
    # Amber studs beside the slot tie it to the lantern theme.
    for x in (sx - 6, sx + sw + 5):
        c.fill(x, h // 2 - 1, x + 1, h // 2, AMBER)
        c.set(x, h // 2 - 1, AMBER_LIGHT)
    return c


def make_pocketbanner(w, h):
    """The strip under the pocket bar on which the item's name and the action labels are
    printed. It is opaque: the pocket screen wipes a name by drawing the strip over it."""
    c = Canvas(w, h)
    c.fill(0, 0, w - 1, h - 1, NIGHT)
    c.hline(0, w - 1, 0, SLATE_MID)
    c.hline(0, w - 1, h - 1, INK)
    c.hline(0, w - 1, h - 2, SLATE)
    # Little amber end caps.
    for x in (2, w - 4):
        c.fill(x, 4, x + 1, h - 5, AMBER_DARK)
        c.vline(x, 4, h - 5, AMBER)
    return c


def make_textbanner(w, h):
    """The speech box: a dark, slightly see-through panel with a fog-coloured rim. Text is
    typed from x = 5 at 4 and 14 pixels below its top, so the rim stays within 3 pixels."""
    c = Canvas(w, h)
    c.fill(0, 0, w - 1, h - 1, INK)
    c.fill(1, 1, w - 2, h - 2, FOG)
    c.fill(2, 2, w - 3, h - 3, with_alpha(NIGHT, 236))
    c.hline(2, w - 3, 2, with_alpha(SLATE, 236))
    # A faint fog line under the two text rows, like the ruled lines of a logbook.
    for y in (25, 26):
        for x in range(6, w - 6):
            if x % 2 == (y % 2):
                c.set(x, y, with_alpha(SLATE_MID, 236))
    round_corners(c)
    for x, y in ((3, h - 5), (w - 5, h - 5)):
        rivet(c, x, y)
    return c


def make_nametag(w, h):
    """The speaker's name tag on top of the banner, stretched to the name's width; the name is
    printed from one tag height in, so the left end carries a lantern-amber mark."""
    c = Canvas(w, h)
    c.fill(0, 0, w - 1, h - 1, INK)
    c.fill(1, 1, w - 2, h - 1, with_alpha(SLATE, 244))
    c.hline(1, w - 2, 1, SLATE_MID)
    c.set(0, 0, CLEAR)
    c.set(w - 1, 0, CLEAR)
    mid = h // 2
    c.fill(2, mid - 1, 4, mid + 1, AMBER)
    c.set(3, mid, AMBER_LIGHT)
    return c


def make_pocketselect(w, h):
    """The selection frame: amber corner brackets around a clear middle."""
    c = Canvas(w, h)
    c.frame(0, 0, w - 1, h - 1, with_alpha(AMBER_DARK, 160))
    arm = max(4, min(w, h) // 4)
    for (x, y, dx, dy) in ((0, 0, 1, 1), (w - 1, 0, -1, 1), (0, h - 1, 1, -1), (w - 1, h - 1, -1, -1)):
        for k in range(arm):
            for t in range(2):
                c.set(x + dx * k, y + dy * t, AMBER)
                c.set(x + dx * t, y + dy * k, AMBER)
        c.set(x, y, AMBER_LIGHT)
        c.set(x + dx * (arm - 1), y, AMBER_DARK)
        c.set(x, y + dy * (arm - 1), AMBER_DARK)
    return c


def make_loadicon(w, h):
    sprite = Canvas(16, 16)
    sprite.sprite(0, 1, LANTERN, LANTERN_COLOURS)
    return fit(sprite, w, h)


def make_loadbar(h):
    """One column of the bar, repeated: the engine stretches it to the loaded share."""
    shades = [INK, AMBER_LIGHT, FLAME] + [AMBER_LIGHT] * 2 + [AMBER] * 6 + [AMBER_DARK] * 3 + [INK]
    shades = shades[:h] if h <= len(shades) else shades[:-1] + [AMBER_DARK] * (h - len(shades)) + [INK]
    c = Canvas(8, h)
    for y, colour in enumerate(shades):
        c.hline(0, 7, y, colour)
    return c


def make_torchlight(w, h):
    """Darkness over the whole screen but for a ring of lantern light around the middle, in
    dithered bands so it stays crisp when stretched."""
    c = Canvas(w, h)
    cx, cy = (w - 1) / 2, (h - 1) / 2
    inner, outer = h * 0.20, h * 0.62
    dark = (6, 8, 18)
    for y in range(h):
        for x in range(w):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            t = min(max((d - inner) / (outer - inner), 0.0), 1.0)
            # Four bands of darkness, dithered into each other.
            level = t * 4
            band = int(level)
            frac = level - band
            if band < 4 and dithered(frac, x, y):
                band += 1
            alpha = (0, 70, 130, 185, 238)[min(band, 4)]
            # A warm tint at the rim of the light.
            colour = (40, 24, 8) if band == 1 else dark
            c.set(x, y, colour + (alpha,))
    return c


def make_devlogo(w, h):
    """The developer's logo: the lantern over the marsh, with the studio's name."""
    horizon = int(h * 0.78)
    c = night_marsh(w, h, horizon)
    # Reeds along the horizon.
    for x in range(0, w, 3):
        tall = 3 + (x * 7 % 11) // 2
        c.vline(x, horizon - tall, horizon, REED if x % 2 else REED_LIGHT)
    # The lantern at 4x, with a glow of dithered amber around it.
    scale = 4
    lw = 16 * scale
    lx, ly = (w - lw) // 2, int(h * 0.06)
    gx, gy = lx + lw // 2, ly + 7 * scale
    for y in range(max(0, gy - 40), min(h, gy + 40)):
        for x in range(max(0, gx - 40), min(w, gx + 40)):
            d = ((x - gx) ** 2 + (y - gy) ** 2) ** 0.5
            if d < 38 and dithered(1 - d / 38, x, y):
                c.set(x, y, (70, 52, 30, 255) if d > 22 else (112, 78, 36, 255))
    c.sprite(lx, ly, LANTERN, LANTERN_COLOURS, scale)
    # The lantern's reflection on the water.
    for k in range(6):
        y = horizon + 2 + k * 3
        half = 10 - k
        c.hline(gx - half, gx + half, y, AMBER_DARK if k > 1 else AMBER)
    # The lettering.
    name, tag = "MARSHLIGHT", "GAMES"
    s1, s2 = 3, 2
    y1 = ly + 14 * scale + 2
    draw_text(c, (w - text_width(name, s1)) // 2, y1, name, AMBER_LIGHT, s1, shadow=INK)
    y2 = y1 + 7 * s1 + 4
    draw_text(c, (w - text_width(tag, s2, 2)) // 2, y2, tag, FOG_LIGHT, s2, shadow=INK, spacing=2)
    return c


# --------------------------------------------------------------------------------------------
# Metadata


def read_items(path):
    """The items of a data file: commas and line ends end an item, quotes keep one whole."""
    with open(path, "rb") as f:
        data = f.read().split(b"\x1a")[0].decode("latin-1")
    items, i = [], 0
    while i < len(data):
        while i < len(data) and data[i] in " \t":
            i += 1
        if i < len(data) and data[i] == '"':
            j = data.find('"', i + 1)
            j = len(data) if j < 0 else j
            items.append(data[i + 1:j])
            k = j + 1
            while k < len(data) and data[k] not in ",\r\n":
                k += 1
        else:
            k = i
            while k < len(data) and data[k] not in ",\r\n":
                k += 1
            items.append(data[i:k].rstrip(" \t"))
        if k < len(data) and data[k] == "\r" and k + 1 < len(data) and data[k + 1] == "\n":
            k += 1
        i = k + 1
    return items


# The engine metadata items this generator uses, by their place in engine.ddf.
ITEMS = {
    "RESX": 13, "RESY": 14, "DEFAULTFONTSIZE": 38,
    "SCRIPTIMAGE": 45, "SCRIPTIMAGERESX": 46, "SCRIPTIMAGERESY": 47,
    "POCKETHUDIMAGE": 48, "POCKETHUDRESX": 49, "POCKETHUDRESY": 50,
    "POCKETARROWRIGHT": 51, "POCKETARROWLEFT": 52, "POCKETARROWSELECTRIGHT": 53,
    "POCKETARROWSELECTLEFT": 54, "POCKETARROWUNAVAILABLERIGHT": 55, "POCKETARROWUNAVAILABLELEFT": 56,
    "POCKETARROWRESX": 57, "POCKETARROWRESY": 58,
    "POCKETARROWRLOCX": 60, "POCKETARROWRLOCY": 61, "POCKETARROWLLOCX": 62, "POCKETARROWLLOCY": 63,
    "POCKETSPRITEX": 64, "POCKETSPRITEY": 65, "POCKETSPRITERESX": 66, "POCKETSPRITERESY": 67,
    "POCKETBANNER": 68, "POCKETBANNERRESX": 69, "POCKETBANNERRESY": 70,
    "TEXTBANNER": 72, "TEXTBANNERNAME": 73, "TEXTBANNERRESX": 74, "TEXTBANNERRESY": 75,
    "POCKETSELECT": 76, "POCKETSELECTRESX": 79, "POCKETSELECTRESY": 80,
    "LOADICON": 105, "LOADICONRESX": 106, "LOADICONRESY": 107,
    "TORCHEFFECTFILE": 108, "LOADBAR": 109, "DEVLOGO": 110,
}
# The image names are texts; every other item used here is a size or a place in pixels.
NAMES = {"SCRIPTIMAGE", "POCKETHUDIMAGE", "POCKETARROWRIGHT", "POCKETARROWLEFT", "POCKETARROWSELECTRIGHT",
         "POCKETARROWSELECTLEFT", "POCKETARROWUNAVAILABLERIGHT", "POCKETARROWUNAVAILABLELEFT", "POCKETBANNER",
         "TEXTBANNER", "TEXTBANNERNAME", "POCKETSELECT", "LOADICON", "TORCHEFFECTFILE", "LOADBAR", "DEVLOGO"}


def read_metadata():
    items = read_items(os.path.join(DEMO, "data", "engine.ddf"))
    meta = {}
    for name, n in ITEMS.items():
        value = items[n - 1]
        meta[name] = value if name in NAMES else int(float(value))
    return meta


def demo_folder(item_no):
    """The demo's folder named by item `item_no` (from 1) of demo/data/filelocother.ddf."""
    items = read_items(os.path.join(DEMO, "data", "filelocother.ddf"))
    folder = items[item_no - 1].replace("\\", "/")
    return folder if os.path.isabs(folder) else os.path.join(DEMO, folder)


def add_to_list(path, names):
    """Adds the names a list does not hold yet at its end, one a line."""
    have = read_items(path) if os.path.exists(path) else []
    data = open(path, "rb").read() if os.path.exists(path) else b""
    if data and not data.endswith(b"\n"):
        data += b"\r\n"
    for n in names:
        if n not in have:
            data += n.encode("ascii") + b"\r\n"
    with open(path, "wb") as f:
        f.write(data)


def make_all(meta):
    """The sixteen images in the engine's load order, as (file name, canvas)."""
    ax, ay = meta["POCKETARROWRESX"], meta["POCKETARROWRESY"]

    def arrows(mirror):
        plain = arrow(FOG, FOG_LIGHT, SLATE_LIGHT)
        pressed = arrow(AMBER, AMBER_LIGHT, AMBER_DARK, shift=1)
        grey = arrow(GREY, GREY_LIGHT, GREY_DARK, outline=GREY_DARK)
        out = [fit(a.mirrored() if mirror else a, ax, ay) for a in (plain, pressed, grey)]
        return out

    right, right_pressed, right_grey = arrows(False)
    left, left_pressed, left_grey = arrows(True)
    return [
        (meta["SCRIPTIMAGE"], make_scriptmark(meta["SCRIPTIMAGERESX"], meta["SCRIPTIMAGERESY"])),
        (meta["POCKETHUDIMAGE"], make_pockethud(meta["POCKETHUDRESX"], meta["POCKETHUDRESY"], meta)),
        (meta["POCKETARROWRIGHT"], right),
        (meta["POCKETARROWLEFT"], left),
        (meta["POCKETARROWSELECTRIGHT"], right_pressed),
        (meta["POCKETARROWSELECTLEFT"], left_pressed),
        (meta["POCKETBANNER"], make_pocketbanner(meta["POCKETBANNERRESX"], meta["POCKETBANNERRESY"])),
        (meta["TEXTBANNER"], make_textbanner(meta["TEXTBANNERRESX"], meta["TEXTBANNERRESY"])),
        (meta["POCKETSELECT"], make_pocketselect(meta["POCKETSELECTRESX"], meta["POCKETSELECTRESY"])),
        (meta["POCKETARROWUNAVAILABLELEFT"], left_grey),
        (meta["POCKETARROWUNAVAILABLERIGHT"], right_grey),
        (meta["LOADICON"], make_loadicon(meta["LOADICONRESX"], meta["LOADICONRESY"])),
        (meta["TORCHEFFECTFILE"], make_torchlight(meta["RESX"], meta["RESY"])),
        (meta["LOADBAR"], make_loadbar(meta["LOADICONRESY"])),
        (meta["DEVLOGO"], make_devlogo(meta["RESX"], meta["RESY"])),
        (meta["TEXTBANNERNAME"], make_nametag(6 * meta["DEFAULTFONTSIZE"], meta["DEFAULTFONTSIZE"])),
    ]


def contact_sheet(images, scale=3):
    """All images on one checkered sheet (transparency shows as the checks), for a look."""
    pad = 4
    width = max(c.width for _, c in images) * scale + 2 * pad
    height = sum(c.height * scale + pad for _, c in images) + pad
    sheet = Canvas(width, height, (200, 200, 200, 255))
    for y in range(height):
        for x in range(width):
            if (x // 8 + y // 8) % 2:
                sheet.set(x, y, (160, 160, 160, 255))
    top = pad
    for _, c in images:
        for y in range(c.height * scale):
            for x in range(c.width * scale):
                r, g, b, a = c.get(x // scale, y // scale)
                if a == 0:
                    continue
                dr, dg, db, _ = sheet.get(pad + x, top + y)
                mix = lambda s, d: (s * a + d * (255 - a) + 127) // 255
                sheet.set(pad + x, top + y, (mix(r, dr), mix(g, dg), mix(b, db), 255))
        top += c.height * scale + pad
    return sheet


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", help="folder to write the images into (default: the demo's ui folder)")
    parser.add_argument("--preview", help="also write a contact sheet of all images to this PNG")
    args = parser.parse_args(argv)

    meta = read_metadata()
    out = args.out or demo_folder(11)
    os.makedirs(out, exist_ok=True)
    images = make_all(meta)
    for name, canvas in images:
        write_png(canvas, os.path.join(out, name + ".png"))
    if args.preview:
        write_png(contact_sheet(images), args.preview)
    print(len(images), "interface images in", os.path.relpath(out, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
