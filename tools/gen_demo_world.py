#!/usr/bin/env python3
"""Draws and writes the demo game's world: its maps, objects and character models.

Standard library only; the canvas and the PNG writer come from gen_demo_art.py beside this file.
Everything is drawn from fixed formulas (no random state), so the output is the same byte for
byte at every run.

    python3 tools/gen_demo_world.py             # writes into the demo's maps, objects, players
    python3 tools/gen_demo_world.py --out DIR   # writes the three folders under DIR instead
    python3 tools/gen_demo_world.py --preview P # also a contact sheet of the sprites and objects
    python3 tools/gen_demo_world.py --check     # only checks the maps against the scripts (a test)

The folders come from demo/data/filelocother.ddf (items 2, 3 and 6) and the capacities, which
fix the number of slots in every map file, from demo/data/engine.ddf (items 5 to 7).

The world of "Saltmarsh Lantern" (each map is painted at the size given here and set into a
surround wide enough that the view never passes the map file's edges; MAPS gives both):
  map 1  Saltmarsh Flats   640 x 400, outdoors: the village, the creek, the boardwalk to the
                           lighthouse, the jetty; Moss the fisherman and Tamsin the reed-cutter,
                           who walks the reed beds south of the boardwalk
  map 2  Lighthouse Keep   320 x 208, indoors: the keeper's room at the foot of the tower;
                           Edda the keeper
  map 3  Lantern Gallery   288 x 224, the gallery round the great lantern at the top; a gull
  map 4  Lantern Gallery   the same once the great lantern burns again

Before it writes anything it checks the plans against the demo's scripts and default save
(check_views): from every place the main player can reach, the view must stay on the map, and
everything with an interaction script must be one that the main player can bump into
(check_bumps).
"""

import argparse
import array
import collections
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_demo_art import (AMBER, AMBER_DARK, AMBER_LIGHT, CLEAR, FLAME, INK, IRON, IRON_LIGHT,  # noqa: E402
                          Canvas, read_items, write_png)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "demo")

# --------------------------------------------------------------------------------------------
# Noise and colour helpers


def hash01(x, y, seed=0):
    """A fixed pseudo-random number 0 <= r < 1 for a grid point."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return (h & 0xFFFFFF) / float(1 << 24)


def smooth_noise(x, y, scale, seed=0):
    """Value noise, bilinear between grid points `scale` pixels apart."""
    gx, gy = x / scale, y / scale
    x0, y0 = int(math.floor(gx)), int(math.floor(gy))
    fx, fy = gx - x0, gy - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = hash01(x0, y0, seed), hash01(x0 + 1, y0, seed)
    c, d = hash01(x0, y0 + 1, seed), hash01(x0 + 1, y0 + 1, seed)
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] * (1 - t) + b[i] * t)) for i in range(3)) + (255,)


def shade(c, f):
    return tuple(max(0, min(255, int(round(v * f)))) for v in c[:3]) + (c[3] if len(c) > 3 else 255,)


BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def pick(colours, level, x, y):
    """One of a ramp of colours for a level 0..1, ordered-dithered between neighbours."""
    pos = max(0.0, min(0.999, level)) * (len(colours) - 1)
    i = int(pos)
    frac = pos - i
    if i + 1 < len(colours) and frac * 16 > BAYER4[y % 4][x % 4] + 0.5:
        i += 1
    return colours[i]


def rgb(r, g, b, a=255):
    return (r, g, b, a)


# --------------------------------------------------------------------------------------------
# The palette of the marsh at dusk

GRASS = [rgb(52, 78, 58), rgb(64, 92, 62), rgb(80, 106, 68), rgb(98, 122, 76), rgb(118, 136, 84)]
MUD = [rgb(78, 70, 58), rgb(94, 84, 66), rgb(110, 98, 76), rgb(126, 114, 88)]
SAND = [rgb(160, 146, 110), rgb(178, 162, 122), rgb(196, 180, 138), rgb(212, 198, 156)]
EARTH = [rgb(104, 88, 66), rgb(120, 102, 76), rgb(136, 118, 88)]
WATER = [rgb(24, 50, 66), rgb(32, 64, 80), rgb(42, 80, 94), rgb(58, 100, 110)]
SEA = [rgb(18, 38, 58), rgb(24, 50, 72), rgb(32, 62, 84), rgb(44, 78, 98)]
SPARKLE = rgb(168, 204, 204)
FOAM = rgb(214, 228, 222)
FOAM_DIM = rgb(150, 178, 178)
WOOD_D = rgb(62, 46, 36)
WOOD = rgb(98, 76, 56)
WOOD_L = rgb(132, 104, 76)
WOOD_XL = rgb(158, 130, 96)
STONE_D = rgb(70, 72, 80)
STONE = rgb(104, 106, 112)
STONE_L = rgb(136, 138, 142)
STONE_XL = rgb(168, 168, 166)
THATCH_D = rgb(112, 84, 48)
THATCH = rgb(152, 118, 66)
THATCH_L = rgb(186, 152, 90)
PLASTER = rgb(200, 196, 180)
PLASTER_D = rgb(160, 156, 144)
RED = rgb(150, 54, 46)
RED_L = rgb(184, 76, 60)
WHITE = rgb(222, 222, 214)
WHITE_D = rgb(176, 178, 176)
LAVENDER = rgb(142, 112, 168)
LAVENDER_L = rgb(176, 150, 200)
REED_D = rgb(56, 72, 44)
REED = rgb(96, 112, 58)
REED_L = rgb(150, 150, 80)
CATTAIL = rgb(92, 60, 38)
SKY_D = rgb(20, 26, 46)
SKY = rgb(34, 42, 70)
GLASS = rgb(64, 96, 118)
GLASS_L = rgb(150, 190, 206)
BRASS_D = rgb(120, 90, 40)
BRASS = rgb(176, 136, 62)
BRASS_L = rgb(226, 190, 110)
WINDOW_GLOW = rgb(240, 196, 110)
SMOKE = rgb(150, 156, 160, 200)
SMOKE_L = rgb(190, 194, 196, 150)


# --------------------------------------------------------------------------------------------
# Drawing helpers on top of the canvas


def ellipse(c, cx, cy, rx, ry, colour):
    for y in range(int(cy - ry), int(cy + ry) + 1):
        for x in range(int(cx - rx), int(cx + rx) + 1):
            if ((x - cx) / max(rx, 0.5)) ** 2 + ((y - cy) / max(ry, 0.5)) ** 2 <= 1.0:
                c.set(x, y, colour)


def outline(c, colour=INK):
    """A one-pixel outline around every opaque pixel, drawn in the transparent ones."""
    marks = []
    for y in range(c.height):
        for x in range(c.width):
            if c.get(x, y)[3] != 0:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < c.width and 0 <= ny < c.height and c.get(nx, ny)[3] == 255 and c.get(nx, ny) != colour:
                    marks.append((x, y))
                    break
    for x, y in marks:
        c.set(x, y, colour)


def paste(dst, src, x0, y0):
    """Source-over paste of a canvas."""
    for y in range(src.height):
        for x in range(src.width):
            p = src.get(x, y)
            if p[3] == 0:
                continue
            tx, ty = x0 + x, y0 + y
            if not (0 <= tx < dst.width and 0 <= ty < dst.height):
                continue
            if p[3] == 255:
                dst.set(tx, ty, p)
            else:
                d = dst.get(tx, ty)
                a = p[3] / 255.0
                dst.set(tx, ty, tuple(int(round(p[i] * a + d[i] * (1 - a))) for i in range(3)) +
                        (max(d[3], p[3]),))


def blend(c, x, y, colour, alpha):
    if 0 <= x < c.width and 0 <= y < c.height:
        d = c.get(x, y)
        c.set(x, y, tuple(int(round(colour[i] * alpha + d[i] * (1 - alpha))) for i in range(3)) + (d[3],))


# --------------------------------------------------------------------------------------------
# Characters: 16 x 24 sprites (the gull 16 x 16) and 48 x 48 portraits, drawn from a few parts

SKIN = rgb(226, 182, 146)
SKIN_D = rgb(186, 136, 108)
SKIN_OLD = rgb(214, 170, 140)
EYE = rgb(34, 30, 40)

LOOKS = {
    # Wren, the lamplighter's apprentice: auburn hair, amber scarf, teal coat, a little lantern.
    "wren": {"label": "Wren", "hair": rgb(148, 70, 38), "hair_l": rgb(188, 98, 52), "skin": SKIN, "skin_d": SKIN_D,
             "coat": rgb(40, 92, 96), "coat_d": rgb(26, 64, 70), "accent": AMBER, "accent_d": AMBER_DARK,
             "legs": rgb(92, 70, 52), "boots": rgb(48, 36, 30), "lantern": True},
    # Moss, the old fisherman: yellow oilskins and sou'wester, grey beard.
    "moss": {"label": "Moss", "hair": rgb(168, 166, 160), "hair_l": rgb(204, 202, 196), "skin": SKIN_OLD,
             "skin_d": SKIN_D, "coat": rgb(206, 170, 52), "coat_d": rgb(158, 122, 34), "accent": rgb(206, 170, 52),
             "accent_d": rgb(158, 122, 34), "legs": rgb(56, 60, 72), "boots": rgb(36, 38, 44), "hat": True,
             "beard": True},
    # Tamsin, the reed-cutter: green headscarf, brown dress, cream apron, reeds on her back.
    "tamsin": {"label": "Tamsin", "hair": rgb(78, 50, 34), "hair_l": rgb(104, 70, 46), "skin": rgb(204, 156, 118),
               "skin_d": rgb(164, 116, 88), "coat": rgb(116, 78, 52), "coat_d": rgb(86, 56, 38),
               "accent": rgb(222, 212, 184), "accent_d": rgb(184, 172, 144), "legs": rgb(86, 56, 38),
               "boots": rgb(52, 40, 32), "scarf": rgb(84, 124, 74), "scarf_d": rgb(58, 92, 54), "skirt": True,
               "reeds": True},
    # Edda, the keeper: white hair in a bun, navy jumper, grey skirt, spectacles.
    "edda": {"label": "Edda", "hair": rgb(214, 214, 220), "hair_l": rgb(240, 240, 244), "skin": SKIN_OLD,
             "skin_d": SKIN_D, "coat": rgb(44, 54, 96), "coat_d": rgb(30, 36, 70), "accent": rgb(132, 48, 58),
             "accent_d": rgb(98, 34, 44), "legs": rgb(112, 112, 120), "boots": rgb(40, 36, 40), "skirt": True,
             "bun": True, "glasses": True},
}

# The model files: label, sprite width and height, step, the two talk notes in hertz. A model's
# folder name is what the text banner's name tag shows for the character (and for the main
# player), so it is written as the name is; interaction scripts take it in lower case.
MODELS = {
    "Wren": ("Wren", 16, 24, 8, 523, 659),
    "Moss": ("Moss", 16, 24, 8, 196, 247),
    "Tamsin": ("Tamsin", 16, 24, 8, 392, 440),
    "Edda": ("Edda", 16, 24, 8, 330, 294),
    "Gull": ("Gull", 16, 16, 8, 988, 1175),
}


def mirrored(c):
    return c.mirrored()


def _legs(c, L, facing, step):
    """Legs and boots; the boots end at y 22, so the outline has row 23."""
    top = 20 if L.get("skirt") else 17
    if facing in "fb":
        # The forward foot comes down a pixel, the one behind is lifted two.
        lift = {0: (0, 0), 1: (0, 2), 2: (2, 0)}[step]
        for k, x0 in enumerate((5, 9)):
            bottom = 22 - lift[k]
            c.fill(x0, top, x0 + 1, bottom - 1, L["legs"])
            bx0 = x0 - 1 if k == 0 else x0
            c.fill(bx0, bottom - 1, bx0 + 2, bottom, L["boots"])
    else:  # facing right
        # (hip x, foot x) for the leg behind and the leg in front
        stride = {0: ((6, 6), (8, 8)), 1: ((7, 4), (8, 10)), 2: ((7, 6), (8, 8))}[step]
        for k, (hx, fx) in enumerate(stride):
            legs = L["legs"] if k == 1 else shade(L["legs"], 0.8)
            for y in range(top, 21):
                t = (y - top) / max(1, 20 - top)
                x = int(round(hx + (fx - hx) * t))
                c.fill(x, y, x + 1, y, legs)
            c.fill(fx, 21, fx + 2, 22, L["boots"] if k == 1 else shade(L["boots"], 0.8))


def _torso(c, L, facing, bob):
    y0 = 10 + bob
    coat, coat_d = L["coat"], L["coat_d"]
    bottom = 19 if L.get("skirt") else 17
    if facing in "fb":
        c.fill(4, y0, 11, 17, coat)
        c.vline(11, y0, 17, coat_d)
        c.hline(4, 11, 17, coat_d)
        if L.get("skirt"):
            c.fill(3, 18, 12, 19, coat_d)
            c.fill(4, 18, 11, 18, coat)
        if facing == "f" and L.get("skirt") and L["label"] == "Tamsin":
            c.fill(6, y0 + 3, 9, 18, L["accent"])  # apron
            c.vline(9, y0 + 3, 18, L["accent_d"])
        # scarf or collar
        c.fill(5, y0, 10, y0, L["accent"])
        if facing == "f" and L.get("lantern"):
            c.fill(8, y0 + 1, 8, y0 + 3, L["accent"])  # scarf tail
            c.set(8, y0 + 3, L["accent_d"])
        if facing == "b" and L.get("reeds"):
            for i, x in enumerate(range(5, 11)):
                c.vline(x, y0 - 4 + (i % 2), y0 + 6, REED_L if i % 2 else REED)
            c.hline(5, 10, y0 + 3, rgb(120, 84, 50))
    else:
        c.fill(5, y0, 10, 17, coat)
        c.vline(5, y0, 17, coat_d)
        c.hline(5, 10, 17, coat_d)
        if L.get("skirt"):
            c.fill(4, 18, 11, 19, coat_d)
            c.fill(5, 18, 10, 18, coat)
        c.fill(6, y0, 10, y0, L["accent"])
        if L.get("lantern"):
            c.set(4, y0 + 1, L["accent"])  # scarf tail flying behind
            c.set(4, y0 + 2, L["accent_d"])
        if L.get("reeds"):
            for i, y in enumerate(range(y0 - 5, y0 + 7)):
                c.hline(2, 4, y, REED_L if i % 2 else REED)
            c.hline(2, 4, y0 + 3, rgb(120, 84, 50))


def _arms(c, L, facing, step, bob):
    y0 = 11 + bob
    coat_d, skin = L["coat_d"], L["skin"]
    if facing in "fb":
        # An arm swings forward (its hand lower) with the opposite foot.
        swing = {0: (0, 0), 1: (1, -1), 2: (-1, 1)}[step]
        for k, x in enumerate((3, 12)):
            hand = y0 + 5 + swing[k]
            c.vline(x, y0, hand - 1, coat_d)
            c.set(x, hand, skin if facing == "f" else L["skin_d"])
        if L.get("lantern") and facing == "f":
            hx, hy = 3, y0 + 6 + swing[0]
            c.set(hx, hy, IRON_LIGHT)
            c.fill(hx - 1, hy + 1, hx + 1, hy + 3, AMBER)
            c.set(hx, hy + 2, FLAME)
            c.hline(hx - 1, hx + 1, hy + 4, IRON)
    else:
        dx = {0: 0, 1: 2, 2: -2}[step]
        hand_x = 8 + dx
        for y in range(y0, y0 + 5):
            t = (y - y0) / 4.0
            c.set(int(round(8 + dx * t)), y, coat_d)
        c.set(hand_x, y0 + 5, skin)
        if L.get("lantern"):
            lx, ly = hand_x, y0 + 6
            c.set(lx, ly, IRON_LIGHT)
            c.fill(lx - 1, ly + 1, lx + 1, ly + 3, AMBER)
            c.set(lx, ly + 2, FLAME)
            c.hline(lx - 1, lx + 1, ly + 4, IRON)


def _head(c, L, facing, bob, blink):
    y = bob
    hair, hair_l, skin, skin_d = L["hair"], L["hair_l"], L["skin"], L["skin_d"]
    scarf = L.get("scarf")
    top_col, top_l = (scarf, L.get("scarf_d")) if scarf else (hair, hair_l)
    if facing == "f":
        c.fill(4, 2 + y, 11, 9 + y, skin)
        c.fill(4, 2 + y, 11, 4 + y, top_col)
        c.vline(4, 2 + y, 7 + y, hair)
        c.vline(11, 2 + y, 7 + y, hair)
        c.hline(5, 6, 5 + y, hair)  # fringe
        c.set(10, 5 + y, hair)
        c.hline(6, 7, 3 + y, hair_l if not scarf else top_l)
        c.fill(6, 9 + y, 9, 9 + y, skin_d)
        c.set(4, 9 + y, CLEAR)
        c.set(11, 9 + y, CLEAR)
        eye = skin_d if blink else EYE
        c.set(6, 6 + y, eye)
        c.set(9, 6 + y, eye)
        c.hline(7, 8, 8 + y, skin_d)
        if L.get("glasses"):
            c.set(6, 6 + y, GLASS_L if not blink else skin_d)
            c.set(9, 6 + y, GLASS_L if not blink else skin_d)
            c.hline(7, 8, 6 + y, IRON)
        if L.get("beard"):
            c.fill(5, 7 + y, 10, 10 + y, hair)
            c.hline(7, 8, 8 + y, skin_d)
            c.hline(6, 9, 10 + y, hair_l)
    elif facing == "b":
        c.fill(4, 2 + y, 11, 9 + y, hair)
        c.fill(4, 2 + y, 11, 4 + y, top_col)
        c.hline(6, 8, 3 + y, hair_l if not scarf else top_l)
        c.fill(6, 9 + y, 9, 9 + y, skin_d)
        c.set(4, 9 + y, CLEAR)
        c.set(11, 9 + y, CLEAR)
        if scarf:
            c.fill(7, 6 + y, 8, 7 + y, top_l)  # the knot
    else:  # right
        c.fill(4, 2 + y, 11, 9 + y, hair)
        c.fill(8, 4 + y, 11, 9 + y, skin)
        c.set(12, 7 + y, skin)  # nose
        c.fill(4, 2 + y, 11, 3 + y, top_col)
        c.hline(5, 7, 3 + y, hair_l if not scarf else top_l)
        c.set(11, 4 + y, hair)
        c.set(10, 6 + y, skin_d if blink else EYE)
        c.set(11, 8 + y, skin_d)
        c.set(7, 6 + y, skin_d)  # ear
        c.fill(7, 9 + y, 9, 9 + y, skin_d)
        c.set(4, 9 + y, CLEAR)
        c.set(11, 9 + y, CLEAR)
        if L.get("glasses"):
            c.set(10, 6 + y, GLASS_L if not blink else skin_d)
            c.hline(8, 9, 6 + y, IRON)
        if L.get("beard"):
            c.fill(8, 7 + y, 11, 10 + y, hair)
            c.set(11, 8 + y, skin_d)
        if scarf:
            c.fill(3, 5 + y, 4, 6 + y, top_l)  # the knot behind
    if L.get("bun"):
        c.fill(6, 0 + y, 9, 1 + y, hair)
        c.hline(7, 8, 0 + y, hair_l)
    if L.get("hat"):
        yellow, yellow_d = L["coat"], L["coat_d"]
        c.fill(5, 0 + y, 10, 3 + y, yellow)
        c.hline(6, 8, 1 + y, shade(yellow, 1.15))
        if facing == "r":
            c.fill(4, 4 + y, 12, 4 + y, yellow_d)
            c.fill(2, 4 + y, 4, 6 + y, yellow_d)  # the brim falls behind
        else:
            c.fill(3, 4 + y, 12, 4 + y, yellow_d)
            if facing == "b":
                c.fill(4, 5 + y, 11, 6 + y, yellow_d)


def humanoid(look, facing, step=0, bob=0, blink=False):
    """One sprite: facing 'f' (down), 'b' (up), 'r' or 'l'; step 0 standing, 1 or 2 walking."""
    if facing == "l":
        return mirrored(humanoid(look, "r", step, bob, blink))
    c = Canvas(16, 24)
    _legs(c, look, facing, step)
    if facing == "b":
        _arms(c, look, facing, step, bob)
        _torso(c, look, facing, bob)
        _head(c, look, facing, bob, blink)
    else:
        _torso(c, look, facing, bob)
        _head(c, look, facing, bob, blink)
        _arms(c, look, facing, step, bob)
    outline(c)
    return c


def portrait(look, talking):
    """The banner portrait: head and shoulders on a dark tile, the mouth open while talking."""
    L = look
    c = Canvas(48, 48)
    c.fill(0, 0, 47, 47, INK)
    for y in range(1, 47):
        for x in range(1, 47):
            c.set(x, y, mix(rgb(44, 56, 74), rgb(26, 32, 46), y / 47.0))
    for x, y in ((0, 0), (47, 0), (0, 47), (47, 47)):
        c.set(x, y, CLEAR)
    skin, skin_d, hair, hair_l = L["skin"], L["skin_d"], L["hair"], L["hair_l"]
    # shoulders and neck
    ellipse(c, 24, 50, 21, 13, L["coat"])
    ellipse(c, 30, 50, 14, 11, L["coat_d"])
    c.fill(20, 32, 28, 39, skin_d)
    c.fill(14, 38, 34, 40, L["accent"])
    c.fill(14, 40, 34, 40, L["accent_d"])
    # head
    ellipse(c, 24, 23, 11, 13, skin)
    ellipse(c, 33, 25, 2, 8, skin_d)
    scarf = L.get("scarf")
    if scarf:
        ellipse(c, 24, 15, 14, 8, scarf)
        c.fill(10, 15, 13, 30, scarf)
        c.fill(35, 15, 38, 30, L["scarf_d"])
        c.fill(12, 17, 36, 18, L["scarf_d"])
        c.fill(15, 19, 18, 21, hair)
    else:
        ellipse(c, 24, 14, 13, 8, hair)
        c.fill(11, 14, 13, 27 if L.get("label") != "Moss" else 22, hair)
        c.fill(35, 14, 37, 27 if L.get("label") != "Moss" else 22, hair)
        ellipse(c, 20, 10, 5, 2, hair_l)
        if L.get("lantern"):  # Wren's fringe
            for x in range(14, 30):
                c.vline(x, 14, 16 + (x * 7) % 3, hair)
    if L.get("bun"):
        ellipse(c, 24, 4, 6, 4, hair)
        ellipse(c, 23, 3, 3, 1, hair_l)
    if L.get("hat"):
        ellipse(c, 24, 9, 12, 6, L["coat"])
        c.fill(8, 12, 40, 14, L["coat_d"])
        ellipse(c, 21, 7, 5, 2, shade(L["coat"], 1.15))
    # eyes, brows, nose
    for ex in (19, 29):
        c.fill(ex - 1, 22, ex + 1, 23, EYE)
        c.set(ex, 22, rgb(240, 240, 240))
        c.hline(ex - 2, ex + 1, 19, shade(hair, 0.8))
    if L.get("glasses"):
        for ex in (19, 29):
            c.frame(ex - 3, 20, ex + 3, 25, IRON)
        c.hline(23, 25, 21, IRON)
    c.vline(24, 24, 27, skin_d)
    c.set(25, 28, skin_d)
    # beard
    if L.get("beard"):
        ellipse(c, 24, 32, 11, 7, hair)
        ellipse(c, 22, 33, 6, 3, hair_l)
    # mouth
    if talking:
        c.fill(21, 30, 27, 32, rgb(90, 40, 44))
        c.hline(22, 26, 32, rgb(170, 90, 90))
        c.hline(21, 27, 29, skin_d)
    else:
        c.hline(21, 27, 30, rgb(140, 80, 72))
        c.set(20, 29, skin_d)
        c.set(28, 29, skin_d)
    if L.get("lantern"):  # freckles
        for fx, fy in ((16, 26), (18, 27), (30, 27), (32, 26)):
            c.set(fx, fy, skin_d)
    return c


def gull_sprite(facing, step=0, bob=0, blink=False):
    """A herring gull, 16 x 16."""
    if facing == "l":
        return mirrored(gull_sprite("r", step, bob, blink))
    c = Canvas(16, 16)
    white, grey, grey_d = rgb(230, 232, 230), rgb(150, 160, 170), rgb(104, 112, 122)
    beak, legs = rgb(232, 190, 60), rgb(222, 150, 90)
    y = bob - (1 if step else 0)
    if facing in "fb":
        # legs
        lx = {0: (6, 9), 1: (5, 9), 2: (6, 10)}[step]
        for x in lx:
            c.vline(x, 12 + y, 14, legs)
        ellipse(c, 7.5, 9 + y, 4, 3.5, white)
        c.fill(3, 7 + y, 4, 11 + y, grey)
        c.fill(11, 7 + y, 12, 11 + y, grey)
        if facing == "b":
            ellipse(c, 7.5, 9 + y, 3, 3, grey)
            c.hline(6, 9, 13 + y, grey_d)
        ellipse(c, 7.5, 4 + y, 2.5, 2.5, white)
        if facing == "f":
            c.set(6, 4 + y, EYE if not blink else white)
            c.set(9, 4 + y, EYE if not blink else white)
            c.fill(7, 5 + y, 8, 6 + y, beak)
            c.set(8, 6 + y, RED)
    else:
        lx = {0: (7, 8), 1: (5, 9), 2: (7, 8)}[step]
        for x in lx:
            c.vline(x, 12 + y, 14, legs)
        ellipse(c, 7, 9 + y, 5, 3, white)
        c.fill(2, 7 + y, 9, 9 + y, grey)
        c.hline(1, 3, 8 + y, grey_d)
        c.hline(0, 2, 9 + y, INK)
        ellipse(c, 10, 5 + y, 2.5, 2.5, white)
        c.set(11, 4 + y, EYE if not blink else white)
        c.fill(13, 5 + y, 14, 5 + y, beak)
        c.set(13, 6 + y, RED)
    outline(c)
    return c


def gull_portrait(talking):
    c = Canvas(48, 48)
    c.fill(0, 0, 47, 47, INK)
    for y in range(1, 47):
        for x in range(1, 47):
            c.set(x, y, mix(rgb(60, 78, 104), rgb(30, 40, 60), y / 47.0))
    for x, y in ((0, 0), (47, 0), (0, 47), (47, 47)):
        c.set(x, y, CLEAR)
    white, grey = rgb(232, 234, 232), rgb(150, 160, 170)
    ellipse(c, 24, 46, 18, 12, white)
    ellipse(c, 10, 44, 8, 10, grey)
    ellipse(c, 22, 22, 11, 11, white)
    c.fill(20, 29, 28, 40, white)
    c.fill(26, 19, 28, 21, EYE)
    c.set(27, 19, rgb(250, 250, 250))
    c.hline(25, 29, 18, rgb(190, 190, 190))
    beak = rgb(232, 190, 60)
    if talking:
        c.fill(33, 21, 44, 22, beak)
        c.fill(33, 25, 42, 26, beak)
        c.set(40, 26, RED)
        c.fill(33, 23, 40, 24, rgb(90, 40, 44))
    else:
        c.fill(33, 22, 44, 24, beak)
        c.set(41, 24, RED)
        c.hline(33, 43, 23, shade(beak, 0.8))
    return c


SUFFIXES = ["f", "b", "r", "l", "fl", "fr", "bl", "br", "rl", "rr", "ll", "lr",
            "fi1", "fi2", "bi1", "bi2", "li1", "li2", "ri1", "ri2", "face1", "face2"]


def sprite_set(model):
    """The 22 images of a model, by suffix."""
    if model == "Gull":
        draw, face = gull_sprite, gull_portrait
    else:
        look = LOOKS[model.lower()]

        def draw(facing, step=0, bob=0, blink=False):
            return humanoid(look, facing, step, bob, blink)

        def face(talking):
            return portrait(look, talking)
    out = {}
    for d in "fbrl":
        out[d] = draw(d)
        out[d + "l"] = draw(d, 1)
        out[d + "r"] = draw(d, 2)
        # Idle: a breath (the upper body a pixel lower) and, facing the viewer, a blink.
        out[d + "i1"] = draw(d)
        out[d + "i2"] = draw(d, 0, 1, d in "fr" or d == "l")
    out["face1"] = face(False)
    out["face2"] = face(True)
    return out

# --------------------------------------------------------------------------------------------
# Objects: two frames each (frame 0 is the "a" image, 1 the "b"); the engine alternates them
# once a second.


def obj_cottage(frame):
    """Wren's cottage: whitewashed walls under thatch, a lit window, smoke from the chimney."""
    w, h = 64, 60
    c = Canvas(w, h)
    # walls: the lower 26 pixels
    c.fill(4, 32, 59, 57, PLASTER)
    for y in range(32, 58):
        for x in range(4, 60):
            if hash01(x, y, 11) < 0.08:
                c.set(x, y, PLASTER_D)
    c.hline(4, 59, 57, PLASTER_D)
    c.fill(4, 55, 59, 57, STONE)  # footing
    c.hline(4, 59, 55, STONE_L)
    # thatch: a trapezoid from y 6 to 35, overhanging the walls
    for y in range(6, 36):
        inset = max(0, (14 - (y - 6)) * 1.0) if y < 20 else 0
        x1, x2 = int(1 + inset), int(62 - inset)
        for x in range(x1, x2 + 1):
            n = smooth_noise(x, y * 3, 3, 5)
            col = THATCH_L if n > 0.66 else THATCH if n > 0.3 else THATCH_D
            if (x + y // 2) % 5 == 0:
                col = THATCH_D
            c.set(x, y, col)
    c.hline(1, 62, 35, THATCH_D)
    c.hline(1, 62, 34, THATCH_D)
    # ridge
    c.hline(16, 47, 6, THATCH_D)
    # chimney on the right of the roof
    c.fill(44, 6, 50, 14, STONE)
    c.fill(44, 6, 50, 7, STONE_D)
    c.vline(44, 6, 14, STONE_L)
    # door (centre) and windows
    c.fill(25, 40, 36, 57, WOOD)
    c.fill(26, 41, 35, 56, WOOD_L)
    for x in (28, 31, 34):
        c.vline(x, 41, 56, WOOD)
    c.set(34, 49, BRASS_L)
    glow = WINDOW_GLOW if frame == 0 else shade(WINDOW_GLOW, 0.86)
    for wx in (9, 44):
        c.fill(wx, 41, wx + 10, 50, WOOD_D)
        c.fill(wx + 1, 42, wx + 9, 49, glow)
        c.vline(wx + 5, 42, 49, WOOD_D)
        c.hline(wx + 1, wx + 9, 45, WOOD_D)
        c.hline(wx, wx + 10, 51, WOOD_L)
    # smoke: two puffs that rise by a few pixels between the frames
    for k, (sx, sy) in enumerate(((47, 4), (50, 1))):
        ellipse(c, sx + frame + k, sy - 2 * frame, 2 - k * 0.5, 2 - k * 0.5, SMOKE if k == 0 else SMOKE_L)
    outline(c)
    return c


def obj_netshed(frame):
    """Moss's net shed: tarred planks, a slate roof and a net drying on the wall."""
    w, h = 56, 44
    c = Canvas(w, h)
    tar, tar_l = rgb(58, 52, 50), rgb(82, 74, 68)
    c.fill(3, 18, 52, 41, tar)
    for y in range(18, 42, 3):
        c.hline(3, 52, y, tar_l)
    for y in range(4, 20):
        inset = max(0, 12 - (y - 4))
        c.fill(1 + inset // 2, y, 54 - inset // 2, y, STONE_D if (y % 3) else STONE)
    c.hline(1, 54, 19, STONE_D)
    c.fill(21, 26, 32, 41, WOOD_D)
    c.fill(22, 27, 31, 41, WOOD)
    # the net, swaying a pixel
    net = rgb(150, 142, 116)
    off = frame
    for y in range(22, 36):
        for x in range(36 + off, 50 + off):
            if (x - off + y) % 3 == 0 or (x - off - y) % 3 == 0:
                c.set(x, y + (1 if x - off > 42 else 0), net)
    # floats on the net
    for fx in (38, 44, 48):
        c.set(fx + off, 36, RED_L)
    c.fill(6, 24, 14, 31, WOOD_D)
    c.fill(7, 25, 13, 30, rgb(60, 84, 100))
    outline(c)
    return c


def obj_well(frame):
    w, h = 24, 30
    c = Canvas(w, h)
    ellipse(c, 11.5, 22, 10, 6, STONE)
    ellipse(c, 11.5, 21, 7, 3.5, rgb(20, 28, 36))
    for x in range(2, 22, 3):
        c.set(x, 24 + (x % 2), STONE_L)
    c.vline(3, 6, 20, WOOD)
    c.vline(20, 6, 20, WOOD)
    c.fill(1, 3, 22, 6, WOOD_D)
    c.hline(1, 22, 3, WOOD_L)
    c.hline(3, 20, 8, WOOD_L)
    sway = 1 if frame else 0
    c.vline(11 + sway, 9, 14, rgb(176, 160, 120))
    c.fill(9 + sway, 15, 13 + sway, 18, WOOD)
    c.hline(9 + sway, 13 + sway, 15, IRON_LIGHT)
    outline(c)
    return c


def obj_lamppost(frame):
    """A village lamp: an iron post and a lantern whose flame flickers."""
    w, h = 12, 40
    c = Canvas(w, h)
    c.fill(5, 12, 6, 37, IRON)
    c.vline(5, 12, 37, IRON_LIGHT)
    c.fill(3, 36, 8, 38, IRON)
    c.fill(2, 2, 9, 3, IRON)
    c.fill(3, 4, 8, 10, AMBER if frame == 0 else AMBER_DARK)
    c.fill(4, 5, 7, 9, AMBER_LIGHT if frame == 0 else AMBER)
    c.fill(5, 6 - frame, 6, 8, FLAME)
    c.fill(3, 11, 8, 11, IRON)
    c.set(5, 0, IRON)
    c.set(6, 1, IRON)
    outline(c)
    return c


def obj_reeds(frame):
    """A clump of reeds leaning with the wind."""
    w, h = 16, 20
    c = Canvas(w, h)
    lean = 1 if frame else -1
    for k, x0 in enumerate((3, 5, 7, 8, 10, 12)):
        top = 2 + (k * 5) % 6
        for y in range(top, 19):
            t = (19 - y) / 17.0
            x = int(round(x0 + lean * t * t * 3))
            col = REED_L if k % 3 == 0 else REED if k % 3 == 1 else REED_D
            c.set(x, y, col)
        x = int(round(x0 + lean * 3 * ((19 - top) / 17.0) ** 2))
        c.set(x, top, REED_L)
    c.hline(3, 12, 19, REED_D)
    return c


def obj_cattails(frame):
    w, h = 14, 24
    c = Canvas(w, h)
    lean = 1 if frame else 0
    for k, x0 in enumerate((3, 6, 9)):
        top = 3 + k * 2
        for y in range(top, 23):
            x = x0 + (lean if y < 12 else 0)
            c.set(x, y, REED if k != 1 else REED_D)
        hx = x0 + lean
        c.fill(hx - 1 if k == 1 else hx, top + 1, hx + 1 if k == 1 else hx + 1, top + 5, CATTAIL)
        c.set(hx, top, REED_L)
    for k, x0 in enumerate((2, 5, 8, 11)):
        for y in range(14, 23):
            c.set(x0 + (1 if (y < 17 and frame) else 0), y, REED)
    return c


def obj_netrack(frame):
    w, h = 32, 26
    c = Canvas(w, h)
    c.fill(2, 4, 3, 25, WOOD)
    c.fill(28, 4, 29, 25, WOOD)
    c.fill(1, 3, 30, 4, WOOD_L)
    net = rgb(170, 160, 128)
    for y in range(5, 20):
        for x in range(4, 28):
            sag = int(2 * math.sin(math.pi * (x - 4) / 24.0))
            yy = y + sag + (frame if 10 < x < 20 else 0)
            if (x + y) % 3 == 0 or (x - y) % 3 == 0:
                c.set(x, yy, net)
    for fx in (8, 16, 24):
        c.set(fx, 20 + int(2 * math.sin(math.pi * (fx - 4) / 24.0)), RED_L)
    outline(c)
    return c


def obj_signpost(frame):
    w, h = 20, 28
    c = Canvas(w, h)
    c.fill(9, 6, 10, 27, WOOD)
    c.vline(9, 6, 27, WOOD_L)
    tilt = frame
    c.fill(3, 3 + tilt, 18, 9, WOOD_L)
    c.fill(3, 9, 18, 9, WOOD)
    c.set(18, 6, WOOD_L)
    c.set(19, 6, WOOD_L)
    for x in range(5, 16, 2):
        c.set(x, 6, WOOD_D)
    c.fill(4, 12, 14, 16, WOOD_L)
    c.set(3, 14, WOOD_L)
    for x in range(6, 13, 2):
        c.set(x, 14, WOOD_D)
    outline(c)
    return c


def obj_crate(frame):
    w, h = 16, 16
    c = Canvas(w, h)
    c.fill(1, 3, 14, 14, WOOD)
    c.fill(1, 1, 14, 4, WOOD_L)
    c.hline(1, 14, 9, WOOD_D)
    c.vline(4, 5, 14, WOOD_D)
    c.vline(11, 5, 14, WOOD_D)
    for x, y in ((2, 2), (13, 2), (2, 13), (13, 13)):
        c.set(x, y, IRON_LIGHT)
    # a crab on the lid, its claw up in one frame
    crab = rgb(196, 80, 52)
    c.fill(6, 1, 9, 2, crab)
    c.set(5 - frame, 0 + frame, crab)
    c.set(10, 0, crab)
    c.set(7, 1, INK)
    c.set(8, 1, INK)
    outline(c)
    return c


def obj_barrel(frame):
    w, h = 14, 18
    c = Canvas(w, h)
    ellipse(c, 6.5, 9, 6, 8, WOOD)
    c.fill(1, 4, 12, 14, WOOD)
    for x in (3, 6, 9):
        c.vline(x, 3, 15, WOOD_D)
    c.hline(1, 12, 5, IRON)
    c.hline(1, 12, 12, IRON)
    ellipse(c, 6.5, 2, 5, 1.6, WOOD_L)
    c.set(4 + 4 * frame, 2, WOOD_XL)
    outline(c)
    return c


def obj_boat(frame):
    """A rowing boat at its mooring, rising and falling on the swell."""
    w, h = 40, 20
    c = Canvas(w, h)
    y = 1 - frame
    hull, hull_d = rgb(60, 96, 120), rgb(40, 66, 88)
    for x in range(2, 38):
        t = abs(x - 19.5) / 18.0
        top, bottom = 6 + y + int(t * t * 3), 15 + y - int(t * t * 5)
        c.fill(x, top, x, bottom, hull)
        c.set(x, bottom, hull_d)
        c.set(x, top, WHITE)
    c.fill(6, 8 + y, 33, 11 + y, WOOD_L)
    c.hline(6, 33, 11 + y, WOOD)
    c.fill(12, 7 + y, 14, 12 + y, WOOD)
    c.fill(24, 7 + y, 26, 12 + y, WOOD)
    c.hline(28, 39, 4 + y, WOOD_D)  # oar
    c.fill(36, 3 + y, 39, 5 + y, WOOD)
    outline(c)
    # ripples on the water around the hull
    for x in range(0, 40, 3):
        c.set(x, 18, FOAM_DIM if (x // 3 + frame) % 2 else CLEAR)
    return c


def obj_lighthouse(frame):
    """The tidewatch lighthouse: a white tower with red bands, its lantern dark."""
    w, h = 48, 120
    c = Canvas(w, h)
    # the tower narrows from 36 pixels at the foot to 24 under the gallery
    for y in range(30, 114):
        t = (y - 30) / 84.0
        half = 12 + 6 * t
        x1, x2 = int(round(23.5 - half)), int(round(23.5 + half))
        band = ((y - 30) // 14) % 2 == 1
        for x in range(x1, x2 + 1):
            u = (x - x1) / max(1.0, x2 - x1)
            base = RED if band else WHITE
            col = shade(base, 1.08 if u < 0.3 else 1.0 if u < 0.7 else 0.8)
            c.set(x, y, col)
    # foot and door
    c.fill(4, 110, 43, 117, STONE)
    c.hline(4, 43, 110, STONE_L)
    c.fill(18, 98, 29, 112, WOOD_D)
    c.fill(19, 99, 28, 112, WOOD)
    c.vline(23, 99, 112, WOOD_D)
    c.set(26, 106, BRASS_L)
    for wy in (50, 78):
        c.fill(21, wy, 26, wy + 6, rgb(30, 40, 52))
        c.hline(21, 26, wy + 3, IRON)
    # gallery, lantern room and cap
    c.fill(6, 26, 41, 30, IRON)
    c.hline(6, 41, 26, IRON_LIGHT)
    for x in range(7, 41, 3):
        c.vline(x, 21, 25, IRON)
    c.hline(6, 41, 21, IRON_LIGHT)
    c.fill(12, 10, 35, 25, GLASS)
    for x in (17, 23, 29):
        c.vline(x, 10, 25, IRON)
    # the dark lens inside, with the moonlight's sheen moving across the glass
    c.fill(19, 13, 28, 23, rgb(40, 52, 60))
    sx = 14 if frame == 0 else 31
    for k in range(4):
        c.set(sx + k // 2, 11 + k * 3, GLASS_L)
        c.set(sx + 1 + k // 2, 12 + k * 3, GLASS_L)
    for y in range(2, 10):
        half = (y - 1) * 1.6
        c.fill(int(23.5 - half), y, int(23.5 + half), y, RED if y > 3 else rgb(120, 40, 36))
    c.fill(22, 0, 25, 1, IRON)
    outline(c)
    return c


# Indoors: the keeper's room.

def obj_stairs(frame):
    """The spiral stair up to the lantern: a stone drum, its steps winding round an iron post."""
    w, h = 40, 56
    c = Canvas(w, h)
    cx, cy, rx, ry = 19.5, 16, 18, 13
    # the drum's wall, lit from the left, with the arch of the way up
    for y in range(16, 54):
        for x in range(2, 38):
            u = (x - 2) / 35.0
            col = STONE_L if u < 0.25 else STONE if u < 0.7 else STONE_D
            if (y - 16) % 6 == 0 or (x + ((y - 16) // 6) * 3) % 9 == 0:
                col = shade(col, 0.85)
            c.set(x, y, col)
    for y in range(34, 54):
        for x in range(13, 27):
            if ((x - 19.5) / 7.0) ** 2 + ((y - 40) / 8.0) ** 2 <= 1.0 or y >= 40:
                c.set(x, y, rgb(30, 30, 36))
    for k in range(3):
        c.fill(14 + k, 51 - k * 4, 25, 53 - k * 4, STONE_L if k % 2 == 0 else STONE)
    # the top: wedge steps round the post
    for y in range(int(cy - ry), int(cy + ry) + 1):
        for x in range(int(cx - rx), int(cx + rx) + 1):
            dx, dy = (x - cx) / rx, (y - cy) / ry
            if dx * dx + dy * dy > 1.0:
                continue
            a = (math.atan2(dy, dx) + math.pi) / (2 * math.pi)
            step = int(a * 12)
            col = STONE_XL if step % 2 == 0 else STONE
            col = shade(col, 0.6 + 0.4 * (step / 11.0))
            c.set(x, y, col)
    ellipse(c, cx, cy, 2.5, 2, IRON)
    c.set(19, 15, IRON_LIGHT)
    # a candle in the sconce by the arch
    c.fill(8, 30, 9, 33, WHITE)
    c.fill(7, 34, 10, 34, IRON)
    c.set(8 + frame, 29, FLAME)
    c.set(8, 28 + frame, AMBER_LIGHT)
    outline(c)
    return c


def obj_stove(frame):
    w, h = 26, 34
    c = Canvas(w, h)
    c.fill(3, 12, 22, 32, IRON)
    c.fill(3, 12, 22, 13, IRON_LIGHT)
    c.fill(10, 0, 14, 11, IRON)
    c.vline(10, 0, 11, IRON_LIGHT)
    c.fill(7, 18, 18, 27, INK)
    fire = [AMBER_DARK, AMBER, AMBER_LIGHT, FLAME]
    for y in range(19, 27):
        for x in range(8, 18):
            v = hash01(x, y + frame * 7, 21) + (y - 19) / 10.0
            c.set(x, y, fire[min(3, int(v * 2.2))])
    c.fill(4, 30, 5, 33, IRON)
    c.fill(20, 30, 21, 33, IRON)
    # kettle with steam
    c.fill(15, 7, 21, 11, rgb(120, 130, 140))
    c.hline(15, 21, 7, rgb(170, 178, 186))
    c.set(22, 8, rgb(120, 130, 140))
    ellipse(c, 23 - frame, 3 + frame, 1.5, 1.5, SMOKE_L)
    outline(c)
    return c


def obj_bed(frame):
    w, h = 28, 40
    c = Canvas(w, h)
    c.fill(2, 2, 25, 37, WOOD)
    c.fill(3, 3, 24, 8, WHITE)
    c.fill(3, 3, 24, 3, WHITE_D)
    quilt, quilt_d = rgb(120, 60, 70), rgb(90, 42, 52)
    c.fill(3, 10, 24, 36, quilt)
    for y in range(12, 36, 6):
        c.hline(3, 24, y, quilt_d)
    for x in range(7, 24, 6):
        c.vline(x, 10, 36, quilt_d)
    c.fill(2, 0, 25, 2, WOOD_L)
    # the keeper's cat asleep on the quilt, breathing
    cat = rgb(70, 66, 64)
    ellipse(c, 17, 24, 4, 2.5 + 0.5 * frame, cat)
    c.set(21, 22, cat)
    c.set(21, 21, cat)
    outline(c)
    return c


def obj_table(frame):
    w, h = 36, 22
    c = Canvas(w, h)
    c.fill(2, 2, 33, 12, WOOD_L)
    c.hline(2, 33, 12, WOOD)
    c.fill(2, 13, 33, 14, WOOD)
    for x in (3, 31):
        c.fill(x, 15, x + 1, 21, WOOD_D)
    # a mug of tea (steam) and a chart
    c.fill(6, 4, 16, 10, rgb(214, 206, 176))
    for x in range(7, 16, 2):
        c.set(x, 7 + (x % 3) - 1, rgb(100, 120, 150))
    c.fill(24, 5, 27, 9, rgb(220, 220, 220))
    c.set(25 + frame, 3, SMOKE_L)
    c.set(25, 2 - frame + 1, SMOKE_L)
    outline(c)
    return c


def obj_shelf(frame):
    w, h = 32, 36
    c = Canvas(w, h)
    c.fill(1, 1, 30, 34, WOOD_D)
    for y in (11, 22, 33):
        c.fill(1, y, 30, y + 1, WOOD_L)
    bottles = [rgb(70, 120, 90), rgb(130, 70, 60), rgb(80, 90, 140), rgb(170, 150, 90)]
    for k, x in enumerate(range(3, 28, 4)):
        col = bottles[k % 4]
        c.fill(x, 5 + (k % 2), x + 2, 10, col)
        c.set(x + 1, 4 + (k % 2), col)
    for k, x in enumerate(range(3, 28, 5)):
        c.fill(x, 15, x + 3, 21, rgb(110 + 10 * k, 90, 70))
        c.hline(x, x + 3, 15, rgb(200, 190, 150))
    c.fill(4, 26, 12, 32, rgb(160, 150, 130))
    c.fill(16, 25, 27, 32, BRASS)
    c.set(18 + 7 * frame, 26, BRASS_L)
    outline(c)
    return c


def obj_clock(frame):
    w, h = 16, 40
    c = Canvas(w, h)
    c.fill(2, 0, 13, 39, WOOD)
    c.vline(2, 0, 39, WOOD_L)
    ellipse(c, 7.5, 7, 4.5, 4.5, rgb(220, 214, 190))
    c.vline(7, 4, 7, INK)
    c.hline(7, 10, 7, INK)
    c.fill(5, 14, 10, 33, rgb(40, 32, 28))
    swing = -2 if frame == 0 else 2
    for y in range(14, 29):
        t = (y - 14) / 14.0
        c.set(int(round(7.5 + swing * t)), y, BRASS)
    ellipse(c, 7.5 + swing, 29, 1.6, 1.6, BRASS_L)
    outline(c)
    return c


def obj_workbench(frame):
    """The keeper's bench: the spare lens under repair catches the light."""
    w, h = 40, 26
    c = Canvas(w, h)
    c.fill(1, 6, 38, 14, WOOD_L)
    c.hline(1, 38, 14, WOOD)
    c.fill(1, 15, 38, 16, WOOD)
    for x in (2, 36):
        c.fill(x, 17, x + 1, 25, WOOD_D)
    c.fill(4, 19, 35, 20, WOOD_D)
    ellipse(c, 13, 8, 7, 5, GLASS)
    ellipse(c, 13, 8, 5, 3, rgb(90, 130, 150))
    c.set(10 + 5 * frame, 6, GLASS_L)
    c.set(11 + 5 * frame, 7, GLASS_L)
    c.fill(24, 6, 26, 12, IRON_LIGHT)  # tools
    c.fill(29, 8, 35, 9, WOOD_D)
    c.fill(33, 3, 36, 8, AMBER_DARK)
    c.fill(34, 4, 35, 7, AMBER)
    outline(c)
    return c


def obj_oilbarrels(frame):
    w, h = 30, 22
    c = Canvas(w, h)
    for k, x0 in enumerate((1, 15)):
        c.fill(x0, 4, x0 + 13, 20, rgb(70, 90, 80) if k == 0 else rgb(90, 70, 60))
        ellipse(c, x0 + 6.5, 4, 6.5, 2.5, rgb(100, 120, 110) if k == 0 else rgb(120, 96, 84))
        c.hline(x0, x0 + 13, 8, IRON)
        c.hline(x0, x0 + 13, 16, IRON)
        c.vline(x0 + 2, 5, 19, shade(rgb(70, 90, 80), 1.3) if k == 0 else shade(rgb(90, 70, 60), 1.3))
    c.fill(9, 2, 10, 3, INK)
    c.set(10, 4 + frame, AMBER_DARK)  # an oil drip
    outline(c)
    return c


def obj_logbook(frame):
    w, h = 14, 22
    c = Canvas(w, h)
    c.fill(6, 8, 7, 21, WOOD)
    c.fill(3, 20, 10, 21, WOOD_D)
    c.fill(1, 2, 12, 8, rgb(230, 222, 196))
    c.vline(6, 2, 8, rgb(120, 100, 80))
    for y in range(3, 8, 2):
        c.hline(2, 5, y, rgb(120, 120, 140))
        c.hline(8, 11 - frame * 2, y, rgb(120, 120, 140))
    outline(c)
    return c


# The gallery at the top.

def obj_greatlantern(frame):
    """The great lantern: brass frame and a lens of glass prisms, cold until it is relit."""
    w, h = 56, 72
    c = Canvas(w, h)
    ellipse(c, 27.5, 64, 24, 6, BRASS_D)
    c.fill(6, 52, 49, 64, BRASS_D)
    ellipse(c, 27.5, 52, 22, 5, BRASS)
    c.fill(14, 10, 41, 54, GLASS)
    for y in range(12, 54, 5):
        c.hline(14, 41, y, rgb(96, 130, 150))
    for x in range(14, 42):
        u = abs(x - 27.5) / 14.0
        if u > 0.8:
            c.vline(x, 10, 54, rgb(48, 72, 90))
    c.fill(22, 24, 33, 40, rgb(46, 54, 60))  # the cold burner
    c.fill(25, 28, 30, 36, rgb(70, 64, 56))
    c.set(27 + frame, 30, AMBER_DARK)  # one ember that will not die
    c.vline(14, 8, 54, BRASS)
    c.vline(41, 8, 54, BRASS)
    c.vline(27, 8, 54, BRASS_D)
    ellipse(c, 27.5, 8, 15, 5, BRASS)
    ellipse(c, 27.5, 5, 8, 4, BRASS_L)
    c.fill(26, 0, 29, 2, BRASS_D)
    # the moonlight on the prisms
    sx = 17 if frame == 0 else 36
    for k in range(5):
        c.set(sx, 14 + k * 8, GLASS_L)
        c.set(sx + 1, 15 + k * 8, GLASS_L)
    outline(c)
    return c


def light_lantern(c, t, flicker=0):
    """The great lantern's burner aflame: the flame grows with t (0 to 1) and its glow climbs
    the prisms, strongest at the flame. A flicker of 1 draws the flame a pixel lower and the
    glow a little weaker (the second frame of the burning lantern)."""
    height = int(round(2 + 12 * t)) - flicker
    for j in range(height):
        half = max(0, int(round((1 - j / max(height, 1)) * 2.5 * min(1.0, t * 2))))
        colour = FLAME if j < height * 0.6 else AMBER_LIGHT
        for x in range(27 - half, 29 + half):
            c.set(x, 36 - j, colour)
    c.set(27, 36, AMBER)
    c.set(28, 36, AMBER)
    for y in range(10, 55):
        for x in range(14, 42):
            if c.get(x, y) in (FLAME, AMBER_LIGHT) and 24 <= x <= 31:
                continue
            d = math.hypot((x - 27.5) / 14.0, (y - 33) / 22.0)
            a = max(0.0, t * 1.5 - d) * 0.75 - 0.06 * flicker
            if a > 0:
                blend(c, x, y, AMBER_LIGHT, min(0.8, a))
    outline(c)
    return c


def obj_greatlanternlit(frame):
    """The great lantern relit: the burner's flame and the prisms ablaze, the flame flickering."""
    return light_lantern(obj_greatlantern(0), 1.0, frame)


def obj_telescope(frame):
    w, h = 20, 28
    c = Canvas(w, h)
    for (x0, x1) in ((9, 3), (10, 10), (11, 17)):
        for y in range(14, 27):
            t = (y - 14) / 12.0
            c.set(int(round(x0 + (x1 - x0) * t)), y, WOOD_D)
    c.fill(3, 7, 16, 10, BRASS)
    c.hline(3, 16, 7, BRASS_L)
    c.fill(15, 5, 18, 11, BRASS_D)
    c.fill(1, 8, 3, 9, BRASS_D)
    c.set(17, 6 + frame * 3, GLASS_L)
    c.fill(9, 11, 11, 14, BRASS_D)
    outline(c)
    return c


def obj_wickcrate(frame):
    w, h = 16, 16
    c = Canvas(w, h)
    c.fill(1, 4, 14, 14, WOOD)
    c.hline(1, 14, 4, WOOD_L)
    c.hline(1, 14, 9, WOOD_D)
    for x in range(3, 13, 2):
        c.vline(x, 1 + (x // 2 + frame) % 2, 4, rgb(230, 226, 210))
    outline(c)
    return c


def obj_oilcan(frame):
    w, h = 12, 16  # no lower: Wren could not bump into it and still stand in front of it
    c = Canvas(w, h)
    c.fill(2, 6, 9, 14, rgb(150, 50, 44))
    c.hline(2, 9, 6, RED_L)
    c.hline(2, 9, 11, rgb(120, 40, 36))
    c.fill(4, 3, 7, 5, IRON)
    c.set(8, 4, IRON)
    c.set(9, 3, IRON)
    c.set(10, 2, IRON)
    c.set(4 + 3 * frame, 8, rgb(200, 90, 80))
    outline(c)
    return c


# stem: (label, width, height, step, drawer). The step is the depth allowance the collision
# and the layer choice apply at the object's top.
OBJECTS = {
    "cottage": ("Wren's cottage", 64, 60, 4, obj_cottage),
    "netshed": ("Net shed", 56, 44, 4, obj_netshed),
    "well": ("Village well", 24, 30, 6, obj_well),
    "lamppost": ("Village lamp", 12, 40, 4, obj_lamppost),
    "reeds": ("Reeds", 16, 20, 8, obj_reeds),
    "cattails": ("Cattails", 14, 24, 8, obj_cattails),
    "netrack": ("Net rack", 32, 26, 6, obj_netrack),
    "signpost": ("Signpost", 20, 28, 6, obj_signpost),
    "crate": ("Fish crate", 16, 16, 8, obj_crate),
    "barrel": ("Barrel", 14, 18, 8, obj_barrel),
    "boat": ("Rowing boat", 40, 20, 6, obj_boat),
    "lighthouse": ("Tidewatch lighthouse", 48, 120, 4, obj_lighthouse),
    "stairs": ("Spiral stair", 40, 56, 4, obj_stairs),
    "stove": ("Stove", 26, 34, 6, obj_stove),
    "bed": ("Keeper's bed", 28, 40, 4, obj_bed),
    "table": ("Table", 36, 22, 8, obj_table),
    "shelf": ("Shelf", 32, 36, 4, obj_shelf),
    "clock": ("Tall clock", 16, 40, 4, obj_clock),
    "workbench": ("Workbench", 40, 26, 6, obj_workbench),
    "oilbarrels": ("Lamp oil", 30, 22, 8, obj_oilbarrels),
    "logbook": ("Keeper's log", 14, 22, 8, obj_logbook),
    "greatlantern": ("Great lantern", 56, 72, 4, obj_greatlantern),
    "greatlanternlit": ("Great lantern", 56, 72, 4, obj_greatlanternlit),
    "telescope": ("Telescope", 20, 28, 6, obj_telescope),
    "wickcrate": ("Wicks", 16, 16, 8, obj_wickcrate),
    "oilcan": ("Oil can", 12, 16, 8, obj_oilcan),
}

# --------------------------------------------------------------------------------------------
# Maps. Each background is drawn one pixel wider and higher than the map: the engine stretches
# it over MAPX + 1 by MAPY + 1 pixels (both corners included), so this size shows unscaled.


def polyline_distance(x, y, points):
    best = 1e9
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / float(dx * dx + dy * dy)))
        px, py = x1 + t * dx, y1 + t * dy
        d = math.hypot(x - px, y - py)
        if d < best:
            best = d
    return best


def water_pixel(x, y, frame, ramp, depth, seed):
    """Open water: darker with depth, moving ripples and glints that differ between frames."""
    base = pick(ramp, 0.15 + 0.55 * (1 - depth) + 0.15 * smooth_noise(x, y, 9, seed), x, y)
    wave = math.sin(x * 0.21 + y * 0.9 + frame * math.pi + smooth_noise(x, y, 14, seed + 1) * 4)
    if wave > 0.93:
        base = ramp[-1]
    if hash01(x // 2, y, seed * 7 + frame) > 0.992:
        base = SPARKLE
    return base


# Map 1: the Saltmarsh Flats --------------------------------------------------------------------

FLATS_W, FLATS_H = 640, 400
CREEK = [(302, -90), (300, -10), (294, 40), (308, 90), (298, 140), (282, 190), (290, 240), (274, 300),
         (286, 360), (272, 410), (266, 470), (276, 560)]
POOLS = [(110, 250, 34, 16), (420, 300, 26, 12)]
BOARDWALK = (148, 128, 524, 146)   # x1, y1, x2, y2
JETTY = (540, 312, 636, 326)
PLATFORM = (564, 264, 34, 12)      # the paving round the lighthouse's foot


def flats_shore(y):
    x = 592 + 6 * math.sin(y / 31.0) + 3 * math.sin(y / 11.0 + 1)
    if y > 340:
        x -= (y - 340) * 1.2
    return x


def flats_ground(x, y, frame):
    """The ground colour of one pixel of the flats, before anything stands on it."""
    shore = flats_shore(y)
    if x > shore:
        depth = min(1.0, (x - shore) / 40.0)
        if x - shore < 2.5 + 1.5 * math.sin(y * 0.4 + frame * 2.1):
            return FOAM if hash01(x, y, frame) > 0.3 else FOAM_DIM
        return water_pixel(x, y, frame, SEA, depth, 3)
    if x > shore - 16:
        wet = (x - (shore - 16)) / 16.0
        return pick(SAND if wet < 0.55 else MUD[1:], (1 - wet) * 0.8 + 0.2 * hash01(x, y, 4), x, y)
    # the creek and the salt pans
    width = 9 + 3 * math.sin(y / 23.0)
    d = polyline_distance(x, y, CREEK) if 230 < x < 340 else 99
    if d < width:
        return water_pixel(x, y, frame, WATER, min(1.0, (width - d) / 6.0), 5)
    if d < width + 2.5:
        return pick(MUD, 0.3 + 0.4 * hash01(x, y, 6), x, y)
    for (px, py, rx, ry) in POOLS:
        e = ((x - px) / rx) ** 2 + ((y - py) / ry) ** 2
        if e < 1.0:
            return water_pixel(x, y, frame, WATER, min(1.0, (1 - e) * 2), 8)
        if e < 1.25:
            return WHITE if hash01(x, y, 9) > 0.45 else WHITE_D  # the salt crust
        if e < 1.45:
            return pick(MUD, 0.5 * hash01(x, y, 10), x, y)
    # the dune along the top
    if y < 30 + 4 * math.sin(x / 37.0):
        return pick(SAND, 0.3 + 0.5 * smooth_noise(x, y, 12, 11), x, y)
    # the village yard, paths
    yard = ((x - 110) / 150.0) ** 2 + ((y - 70) / 62.0) ** 2
    n = smooth_noise(x, y, 10, 12)
    if yard < 1.0 and n + (1 - yard) * 0.5 > 0.75:
        return pick(EARTH, hash01(x, y, 13), x, y)
    if 148 + 3 * math.sin(y / 7.0) < x < 172 + 3 * math.sin(y / 9.0) and 70 < y < 132:
        return pick(SAND, 0.25 + 0.4 * hash01(x, y, 14), x, y)
    if 516 < x < 536 + 2 * math.sin(y / 6.0) and 140 < y < 270:
        return pick(SAND, 0.25 + 0.4 * hash01(x, y, 14), x, y)
    if 528 < x < 600 and 268 < y < 316 and abs(x - 560 - (y - 268) * 0.1) < 14:
        return pick(SAND, 0.25 + 0.4 * hash01(x, y, 14), x, y)
    # marsh: grass with mud hollows
    m = smooth_noise(x, y, 18, 15)
    if m > 0.8:
        return pick(MUD[1:], (m - 0.8) * 4 + 0.3 * hash01(x, y, 21), x, y)
    if m > 0.74:
        return pick([GRASS[0], MUD[1]], (m - 0.74) * 12, x, y)
    g = 0.2 + 0.6 * smooth_noise(x, y, 7, 16) + 0.2 * hash01(x, y, 17)
    col = pick(GRASS, g, x, y)
    # grass tips that lean with the wind, a pixel apart in the two frames
    if hash01(x - frame, y, 18) > 0.965:
        col = GRASS[-1]
    if hash01(x // 3, y // 3, 19) > 0.985 and (x + y) % 2 == 0:
        col = LAVENDER if hash01(x, y, 20) > 0.4 else LAVENDER_L  # sea lavender
    return col


def draw_planks(c, x1, y1, x2, y2, across=True):
    """Weathered boards, with dark seams every three pixels."""
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            seam = (x % 3 == 0) if across else (y % 3 == 0)
            col = WOOD if seam else (WOOD_L if hash01(x // 3 if across else x, y // 3 if not across else y, 30) > 0.3
                                     else WOOD_XL)
            if hash01(x, y, 31) > 0.94:
                col = WOOD
            c.set(x, y, col)
    c.hline(x1, x2, y1, WOOD_D)
    c.hline(x1, x2, y2, WOOD_D)


def paint_flats(frame):
    c = Canvas(FLATS_W + 1, FLATS_H + 1)
    for y in range(c.height):
        row = c.px[y]
        for x in range(c.width):
            row[x] = flats_ground(x, y, frame)
    # shadows under the walkways, then the walkways
    bx1, by1, bx2, by2 = BOARDWALK
    for x in range(bx1, bx2 + 1):
        for y in (by2 + 1, by2 + 2):
            blend(c, x, y, INK, 0.35)
    draw_planks(c, bx1, by1, bx2, by2)
    for x in range(bx1 + 4, bx2, 24):  # posts
        c.fill(x, by1 - 1, x + 2, by1 + 1, WOOD_D)
        c.fill(x, by2 - 1, x + 2, by2 + 1, WOOD_D)
    for x in range(276, 326):  # the bridge rails over the creek
        c.set(x, by1 + 1, WOOD_D)
        c.set(x, by2 - 1, WOOD_D)
    jx1, jy1, jx2, jy2 = JETTY
    for x in range(jx1, jx2 + 1):
        blend(c, x, jy2 + 1, INK, 0.4)
        blend(c, x, jy2 + 2, INK, 0.25)
    draw_planks(c, jx1, jy1, jx2, jy2)
    for x in range(jx1 + 8, jx2, 16):
        c.fill(x, jy2 + 1, x + 1, jy2 + 4, WOOD_D)
        c.set(x, jy2 + 5, FOAM_DIM if frame == 0 else SEA[-1])
    # the paving round the lighthouse's foot
    px, py, prx, pry = PLATFORM
    for y in range(py - pry, py + pry + 1):
        for x in range(px - prx, px + prx + 1):
            if ((x - px) / prx) ** 2 + ((y - py) / pry) ** 2 <= 1.0:
                seam = (x + (y // 6) * 4) % 10 == 0 or y % 6 == 0
                c.set(x, y, STONE_D if seam else (STONE if hash01(x // 5, y // 6, 32) > 0.4 else STONE_L))
    # rocks off the lighthouse's spit, washed by the swell
    for (rx, ry, r) in ((606, 150, 7), (618, 178, 5), (600, 226, 6), (624, 256, 8), (612, 292, 4)):
        for y in range(ry - r - 2, ry + r + 3):
            for x in range(rx - r - 2, rx + r + 3):
                d = math.hypot(x - rx, (y - ry) * 1.3)
                if d <= r:
                    c.set(x, y, STONE_L if (x - rx) + (y - ry) < -r / 2 else STONE if d < r - 1 else STONE_D)
                elif d <= r + 1.5 + frame:
                    c.set(x, y, FOAM_DIM)
    # the fence along the dune
    for x in range(4, FLATS_W, 14):
        c.fill(x, 24, x + 1, 33, WOOD_D)
        c.set(x, 24, WOOD_L)
    for x in range(0, FLATS_W + 1):
        c.set(x, 27, WOOD)
        c.set(x, 31, WOOD)
    # stepping stones by the well and the shed
    for (sx, sy) in ((200, 92), (210, 100), (92, 88), (80, 92)):
        ellipse(c, sx, sy, 3, 2, STONE_L)
        c.set(sx + 2, sy + 1, STONE_D)
    return c


def flats_plan():
    objects = [
        ("cottage", 128, 14), ("netshed", 20, 40), ("well", 222, 50), ("netrack", 40, 98),
        ("lamppost", 186, 88), ("lamppost", 436, 90), ("lamppost", 522, 172),
        ("signpost", 176, 150), ("lighthouse", 540, 138), ("crate", 520, 300), ("crate", 536, 306),
        ("barrel", 506, 294), ("boat", 592, 332),
    ]
    for (x, y) in ((268, 40), (318, 70), (262, 176), (314, 196), (256, 300), (300, 340), (248, 364),
                   (72, 226), (148, 262), (394, 286), (446, 304), (20, 180), (206, 222), (362, 202),
                   (482, 222), (60, 352), (172, 340), (384, 362)):
        objects.append(("reeds", x, y))
    for (x, y) in ((240, 214), (330, 262), (104, 298), (462, 250)):
        objects.append(("cattails", x, y))
    boxes = [
        (0, 1, 640, 33),     # the fence along the dune
        (276, 1, 52, 126),   # the creek above the bridge
        (254, 125, 60, 275),  # the creek below it
        (78, 212, 64, 54),   # the salt pans
        (396, 266, 48, 46),
        (594, 1, 46, 305),   # the sea, north of the jetty
        (592, 305, 48, 95),  # and south of it, along the shore that falls back
        (568, 331, 24, 69),
        (540, 356, 28, 44),
    ]
    boxes += [
        (-40, -60, 47, 541),   # the reed beds west of the village
        (637, -60, 40, 541),   # and the end of the jetty: the map's edges as they were
        (-40, 377, 721, 103),  # the reed beds along the bottom
    ]
    # Tamsin cuts reeds south of the boardwalk, walking open ground with room around her: a
    # patrol pushes the main player aside (it walks through whatever is in its way), so no
    # wall, water or trigger lies where she can push.
    characters = [
        ("Moss", 566, 288, 0, 0, 0, 2),
        ("Tamsin", 400, 156, 470, 156, 3, 3),
    ]
    triggers = [
        ("cottagedoor", 150, 74, 170, 88),
        ("tolighthouse", 552, 256, 576, 272),
        ("creekbridge", 288, 128, 316, 148),
        ("jettyend", 612, 310, 638, 330),
        ("saltpans", 96, 266, 124, 282),
    ]
    return objects, boxes, characters, triggers


# Map 2: the Lighthouse Keep --------------------------------------------------------------------

KEEP_W, KEEP_H = 320, 208


def paint_keep(frame):
    c = Canvas(KEEP_W + 1, KEEP_H + 1)
    mortar = rgb(58, 54, 52)
    flag = [rgb(112, 104, 96), rgb(124, 116, 106), rgb(136, 128, 116), rgb(100, 94, 88)]
    for y in range(c.height):
        for x in range(c.width):
            # flagstones in staggered courses
            course = y // 14
            off = (course * 9) % 20
            bx = (x + off) // 20
            if y % 14 == 0 or (x + off) % 20 == 0:
                col = mortar
            else:
                col = flag[int(hash01(bx, course, 40) * 4)]
                if hash01(x, y, 41) > 0.93:
                    col = shade(col, 0.9)
            c.set(x, y, col)
    # the round rug
    for y in range(c.height):
        for x in range(c.width):
            e = math.hypot((x - 160) / 54.0, (y - 132) / 30.0)
            if e < 1.0:
                ring = int(e * 6)
                c.set(x, y, [rgb(128, 56, 50), rgb(170, 128, 70), rgb(96, 44, 42), rgb(60, 86, 96),
                             rgb(128, 56, 50), rgb(170, 128, 70)][ring])
    # the stove's glow on the floor, wider in one frame
    gr, strength = (38, 0.24) if frame == 0 else (28, 0.13)
    for y in range(46, 110):
        for x in range(10, 100):
            d = math.hypot(x - 43, (y - 58) * 1.4)
            if d < gr:
                blend(c, x, y, AMBER, strength * (1 - d / gr))
    # walls: the back wall's face, and the thick sides and front seen from above
    for y in range(0, 46):
        for x in range(c.width):
            course = y // 8
            off = (course % 2) * 8
            col = STONE if hash01((x + off) // 16, course, 42) > 0.4 else STONE_L
            if y % 8 == 0 or (x + off) % 16 == 0:
                col = STONE_D
            c.set(x, y, shade(col, 0.75 + 0.25 * y / 45.0))
    c.hline(0, KEEP_W, 45, INK)
    c.hline(0, KEEP_W, 44, STONE_D)
    for side in (range(0, 16), range(KEEP_W - 15, KEEP_W + 1)):
        for x in side:
            for y in range(0, c.height):
                c.set(x, y, shade(STONE_D, 0.7 + 0.3 * hash01(x // 4, y // 6, 43)))
    for y in range(196, c.height):
        for x in range(c.width):
            if not (146 <= x <= 174):
                c.set(x, y, shade(STONE_D, 0.7 + 0.3 * hash01(x // 4, y // 6, 44)))
    c.vline(16, 46, 196, INK)
    c.vline(KEEP_W - 16, 46, 196, INK)
    c.hline(16, 145, 196, INK)
    c.hline(175, KEEP_W - 16, 196, INK)
    # the doormat and the way out
    c.fill(148, 186, 172, 195, rgb(120, 96, 60))
    for x in range(149, 172, 2):
        c.vline(x, 187, 194, rgb(100, 78, 48))
    c.fill(147, 196, 173, KEEP_H, rgb(24, 30, 40))
    # two slit windows on the sea: the stars twinkle, the light on the water moves
    for wx in (168, 214):
        c.fill(wx - 1, 7, wx + 10, 36, STONE_D)
        for y in range(8, 36):
            for x in range(wx, wx + 10):
                col = SKY_D if y < 26 else SEA[1]
                if y >= 26 and (x + y + frame * 3) % 7 == 0:
                    col = SEA[-1]
                if y < 26 and hash01(x, y, 45 + frame) > 0.94:
                    col = rgb(220, 224, 236)
                c.set(x, y, col)
        c.hline(wx - 1, wx + 10, 37, STONE_L)
        if frame == 0:  # the beam of the light across the bay sweeps past
            for x in range(wx, wx + 10):
                for y in (20 + (x - wx) // 3, 21 + (x - wx) // 3):
                    blend(c, x, y, AMBER_LIGHT, 0.55)
    # moonlight through the windows, on the floor
    for (wx, wy) in ((176, 60), (222, 60)):
        for y in range(wy, wy + 22):
            for x in range(wx + (y - wy) // 2 - 4, wx + (y - wy) // 2 + 6):
                blend(c, x, y, rgb(180, 200, 230), 0.07 + 0.09 * frame)
    return c


def keep_plan():
    objects = [("stairs", 262, 10), ("stove", 30, 22), ("shelf", 70, 10), ("clock", 112, 8),
               ("bed", 20, 110), ("table", 136, 96), ("workbench", 240, 120), ("oilbarrels", 262, 160),
               ("logbook", 200, 50)]
    boxes = [
        (0, 1, 320, 44),     # the back wall
        (0, 1, 16, 207),     # the side walls
        (304, 1, 16, 207),
        (0, 174, 146, 34),   # the front wall, either side of the door
        (174, 174, 146, 34),
    ]
    boxes.append((146, 185, 28, 40))  # the way out beyond the door, where the map used to end
    characters = [("Edda", 96, 64, 0, 0, 0, 2)]
    triggers = [("tomarsh", 148, 196, 172, 207), ("upstairs", 272, 64, 292, 80)]
    return objects, boxes, characters, triggers


# Map 3: the Lantern Gallery --------------------------------------------------------------------

GALLERY_W, GALLERY_H = 288, 224
GALLERY_FLOOR = (144, 118, 116, 84)


def gallery_night(x, y, frame):
    """Night round the gallery: the sky above the horizon, the sea below it."""
    horizon = 70
    if y < horizon:
        col = mix(SKY_D, SKY, y / float(horizon))
        if hash01(x, y, 50) > 0.985:
            col = rgb(230, 232, 240) if hash01(x, y, 51 + frame) > 0.3 else SKY
        return col
    col = water_pixel(x, y, frame, SEA, 0.3 + 0.7 * min(1.0, (y - horizon) / 150.0), 52)
    # the moon's path on the water
    if abs(x - 232) < 6 + (y - horizon) * 0.12 and (y + x // 3 + frame * 2) % 5 == 0:
        col = SPARKLE
    return col


def paint_gallery(frame):
    c = Canvas(GALLERY_W + 1, GALLERY_H + 1)
    cx, cy, rx, ry = GALLERY_FLOOR
    for y in range(c.height):
        for x in range(c.width):
            e = math.hypot((x - cx) / rx, (y - cy) / ry)
            if e <= 1.0:
                # iron plates in rings and sectors, riveted, brighter towards the lantern
                ang = (math.degrees(math.atan2((y - cy) / ry, (x - cx) / rx)) + 360) % 360
                ring = e * 5
                sector = ang / (30 if ring > 2 else 60)
                seam = (ring % 1) < 0.06 or (sector % 1) < 0.025 * (5 / max(ring, 0.8))
                col = shade(IRON_LIGHT, 0.62 + 0.38 * (1 - e) + 0.06 * (hash01(int(ring), int(sector), 53) - 0.5))
                if seam:
                    col = IRON
                elif (ring % 1) < 0.16 and (sector % 1) < 0.1:
                    col = STONE_XL  # a rivet
            elif e <= 1.07:
                col = IRON
            else:
                col = gallery_night(x, y, frame)
            c.set(x, y, col)
    # the moon and a ship's light far out, blinking
    ellipse(c, 232, 22, 7, 7, rgb(230, 228, 210))
    ellipse(c, 235, 20, 6, 6, SKY)
    if frame == 0:
        c.fill(40, 66, 41, 67, rgb(250, 120, 90))
    c.hline(30, 50, 69, rgb(30, 36, 44))
    # the rail: two iron bars on posts
    for a in range(0, 1440):
        t = math.radians(a / 4.0)
        for k, r in enumerate((4, 8)):
            x, y = cx + (rx + r) * math.cos(t), cy + (ry + r) * math.sin(t) - 6 * k
            c.set(int(round(x)), int(round(y)), IRON_LIGHT if k else IRON)
    for a in range(0, 360, 10):
        t = math.radians(a)
        x, y = cx + (rx + 6) * math.cos(t), cy + (ry + 6) * math.sin(t)
        c.vline(int(round(x)), int(round(y)) - 6, int(round(y)), INK)
    # the trapdoor down to the keep
    c.fill(64, 98, 87, 113, WOOD_D)
    c.fill(65, 99, 86, 112, WOOD)
    for x in range(67, 86, 4):
        c.vline(x, 99, 112, WOOD_D)
    c.set(84, 105, BRASS_L)
    return c


def gallery_plan(lantern="greatlantern"):
    objects = [(lantern, 116, 70), ("telescope", 216, 62), ("wickcrate", 60, 146), ("oilcan", 82, 158)]
    boxes = [
        (0, 1, 288, 36),     # beyond the rail: above, below, either side, and the corners
        (0, 181, 288, 43),
        (0, 1, 30, 223),
        (258, 1, 30, 223),
        (30, 1, 30, 62),
        (228, 1, 30, 62),
        (30, 154, 28, 70),
        (230, 154, 28, 70),
    ]
    characters = [("Gull", 204, 164, 0, 0, 0, 4)]
    triggers = [("downstairs", 62, 108, 90, 122)]
    return objects, boxes, characters, triggers


def gallery_lit_finish(c, ox, oy, frame):
    """The relit lantern's light: a warm glow on the iron floor round it and its two beams
    out over the night, turned a little further in the second frame."""
    cx, cy, rx, ry = GALLERY_FLOOR
    lx, ly = cx, 100  # the lantern's burner, in the gallery's own coordinates
    turn = math.radians(24 + 10 * frame)
    for y in range(c.height):
        for x in range(c.width):
            gx, gy = x - ox, y - oy
            e = math.hypot((gx - cx) / rx, (gy - cy) / ry)
            d = math.hypot(gx - lx, (gy - ly) * 1.4)
            if e <= 1.0:
                if d < 76:
                    blend(c, x, y, AMBER, (0.24 - 0.05 * frame) * (1 - d / 76.0))
                continue
            if e <= 1.07:
                continue
            ang = math.atan2(gy - ly, gx - lx)
            off = min(abs((ang - turn + math.pi) % (2 * math.pi) - math.pi),
                      abs((ang - turn) % (2 * math.pi) - math.pi))
            width = math.radians(7)
            if off < width:
                blend(c, x, y, AMBER_LIGHT, 0.34 * (1 - off / width) * max(0.25, 1 - d / 700.0))


# The maps as the engine sees them. Each map is painted at its own size and set into a wider
# surround, so that the view (the screen centred on the main player) never passes the map's
# edge from any place the main player can reach: the engine keeps what a map does not cover
# as earlier frames left it. pads: the surround's width left, above, right and below; the
# painter draws the map itself, the surround painter every pixel beyond it (in the map's own
# coordinates, which run negative into the surround), and the finish, if any, works on the
# whole canvas. The plan's positions are the map's own; they move by the left and top pads.
Layout = collections.namedtuple("Layout", "name music effect size pads paint surround finish plan")


def flats_surround(x, y, frame):
    """The flats beyond the map: the dune, the marsh and the sea go on; the fence along the
    dune goes on over the land."""
    col = flats_ground(x, y, frame)
    if 24 <= y <= 33 and x < flats_shore(y) - 16:
        if y in (27, 31):
            col = WOOD
        elif (x - 4) % 14 in (0, 1):
            col = WOOD_L if y == 24 and (x - 4) % 14 == 0 else WOOD_D
    return col


def reed_tuft(c, bx, by, frame, height, seed):
    """A clump of reed stalks standing on (bx, by), their tips leaning with the wind."""
    for k in range(5):
        h = height - abs(k - 2) * 2 - int(hash01(bx + k, by, seed) * 3)
        if h < 3:
            continue
        x = bx + k - 2
        for j in range(h):
            lean = (frame if (k + j) % 2 else 0) if j > h - 3 else 0
            col = REED_D if j < h // 3 else REED if j < h - 2 else REED_L
            c.set(x + lean, by - j, col)
        if k == 2 and hash01(bx, by, seed + 1) > 0.7:
            c.vline(x, by - h + 1, by - h + 3, CATTAIL)


def flats_finish(c, ox, oy, frame):
    """Reed beds along the map's west and south edges, where the walls stop the walk: thick
    at the edge, thinning out into the marsh beyond."""
    depth = 40
    for gy in range(30, FLATS_H + depth, 4):
        for gx in range(-depth, FLATS_W, 4):
            # how far beyond the walkable edge: west of x = 0, or south of y = FLATS_H
            beyond = max(-gx, gy - FLATS_H - 6)
            if beyond <= 0 or gy < 40 and gx > -6:
                continue
            x = gx + int(hash01(gx, gy, 63) * 4)
            y = gy + int(hash01(gx, gy, 64) * 4)
            if x >= flats_shore(y) - 20 or polyline_distance(x, y, CREEK) < 16:
                continue
            if hash01(gx, gy, 65) > 1.05 - beyond / float(depth):
                continue
            reed_tuft(c, x + ox, y + oy, frame, 7 + int(hash01(gx, gy, 66) * 5), 67)


def keep_surround(x, y, frame):
    """The tower's masonry round the keeper's room, and the dark way out below the door."""
    if 147 <= x <= 173 and y > KEEP_H:
        return rgb(24, 30, 40)
    return shade(STONE_D, 0.7 + 0.3 * hash01(x // 4, y // 6, 43))


MAPS = {
    1: Layout("Saltmarsh Flats", "marsh", 0, (FLATS_W, FLATS_H), (160, 72, 160, 80), paint_flats,
              flats_surround, flats_finish, flats_plan),
    2: Layout("Lighthouse Keep", "lighthouse", 0, (KEEP_W, KEEP_H), (144, 57, 144, 80), paint_keep,
              keep_surround, None, keep_plan),
    3: Layout("Lantern Gallery", "", 0, (GALLERY_W, GALLERY_H), (130, 64, 130, 60), paint_gallery,
              gallery_night, None, gallery_plan),
    # The gallery once the great lantern burns again, the same in all but the light: the
    # relighting script changes to it, and the stair up from the keep leads to it from then on.
    4: Layout("Lantern Gallery", "", 0, (GALLERY_W, GALLERY_H), (130, 64, 130, 60), paint_gallery,
              gallery_night, gallery_lit_finish, lambda: gallery_plan("greatlanternlit")),
}


def map_size(number):
    """The map's width and height as the map file gives them (the surround included)."""
    m = MAPS[number]
    left, top, right, bottom = m.pads
    return m.size[0] + left + right, m.size[1] + top + bottom


def placed_plan(number):
    """The map's objects, boxes, characters and triggers at their places in the map file."""
    m = MAPS[number]
    dx, dy = m.pads[0], m.pads[1]
    objects, boxes, characters, triggers = m.plan()
    objects = [(stem, x + dx, y + dy) for (stem, x, y) in objects]
    boxes = [(x + dx, y + dy, w, h) for (x, y, w, h) in boxes]
    characters = [(model, x + dx, y + dy, tx + dx if tx else 0, ty + dy if ty else 0, pause, facing)
                  for (model, x, y, tx, ty, pause, facing) in characters]
    triggers = [(name, x1 + dx, y1 + dy, x2 + dx, y2 + dy) for (name, x1, y1, x2, y2) in triggers]
    return objects, boxes, characters, triggers


def paint_map(number, frame):
    """One background frame: the map in its surround, a pixel wider and higher than the map."""
    m = MAPS[number]
    left, top = m.pads[0], m.pads[1]
    width, height = map_size(number)
    inner = m.paint(frame)
    c = Canvas(width + 1, height + 1)
    for y in range(c.height):
        row, gy = c.px[y], y - top
        source = inner.px[gy] if 0 <= gy < inner.height else None
        for x in range(c.width):
            gx = x - left
            row[x] = source[gx] if source is not None and 0 <= gx < inner.width else m.surround(gx, gy, frame)
    if m.finish:
        m.finish(c, left, top, frame)
    return c


# --------------------------------------------------------------------------------------------
# The files


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def engine_unpack(text):
    """What the engine makes of a packed number in a map file: the 32-bit value's shortest text
    (7 significant digits), split at the point; one or two fraction digits count hundredths,
    three or more thousandths."""
    shortest = "%.7g" % f32(float(text))
    whole, _, frac = shortest.partition(".")
    if not frac:
        return int(float(whole)), 0
    fraction = "." + frac
    value = f32(f32(float(fraction)) * (1000.0 if len(fraction) > 3 else 100.0))
    return int(float(whole or "0")), int(round(value))


def pack(a, b):
    """Two whole numbers as one packed number: a whole part and fraction digits. A second value
    of 0, or one of 100 to 999 that ends in 0, cannot be packed (the fraction would lose the
    digit); the boxes here avoid them."""
    if b < 10:
        text = "%d.0%d" % (a, b)
    else:
        text = "%d.%d" % (a, b)
    if engine_unpack(text) != (a, b):
        raise ValueError("cannot pack %d and %d" % (a, b))
    return text


def crlf_lines(items):
    return "".join("%s\r\n" % item for item in items).encode("latin-1")


def map_items(number, capacities):
    """The map file's items: the header, then every object, character and trigger slot."""
    m = MAPS[number]
    width, height = map_size(number)
    objects, boxes, characters, triggers = placed_plan(number)
    total_objects, total_players, total_triggers = capacities
    slots = [(stem, str(x), str(y)) for (stem, x, y) in objects]
    slots += [("[COLLISIONONLY]", pack(x, y), pack(w, h)) for (x, y, w, h) in boxes]
    assert len(slots) <= total_objects, "map %d has %d objects" % (number, len(slots))
    assert len(characters) <= total_players and len(triggers) <= total_triggers
    items = [m.name, m.music, m.effect, width, height, len(slots), len(characters), len(triggers)]
    for i in range(total_objects):
        items += list(slots[i]) if i < len(slots) else ["", 0, 0]
    for i in range(total_players):
        items += list(characters[i]) if i < len(characters) else ["", 0, 0, 0, 0, 0, 0]
    for i in range(total_triggers):
        items += list(triggers[i]) if i < len(triggers) else ["", 0, 0, 0, 0]
    assert len(items) == 8 + 3 * total_objects + 7 * total_players + 5 * total_triggers
    return items


def capacities():
    items = read_items(os.path.join(DEMO, "data", "engine.ddf"))
    return tuple(int(float(items[n])) for n in (4, 5, 6))


def folders():
    """The maps, characters and objects folders of the demo (MLOC, PLOC, OLOC)."""
    items = read_items(os.path.join(DEMO, "data", "filelocother.ddf"))
    return tuple(items[n].replace("\\", "/") for n in (1, 2, 5))


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_world(out):
    mloc, ploc, oloc = folders()
    caps = capacities()
    written = 0
    for n in MAPS:
        folder = os.path.join(out, mloc, "m%d" % n)
        write_file(os.path.join(folder, "map%d.ddf" % n), crlf_lines(map_items(n, caps)))
        for frame, letter in ((0, "a"), (1, "b")):
            write_png(paint_map(n, frame), os.path.join(folder, "map%d%s.png" % (n, letter)))
        written += 3
    for stem, (label, w, h, step, draw) in OBJECTS.items():
        folder = os.path.join(out, oloc, stem)
        write_file(os.path.join(folder, stem + ".ddf"), crlf_lines([label, w, h, step]))
        for frame, letter in ((0, "a"), (1, "b")):
            image = draw(frame)
            assert (image.width, image.height) == (w, h), stem
            write_png(image, os.path.join(folder, stem + letter + ".png"))
        written += 3
    for model, (label, w, h, step, note1, note2) in MODELS.items():
        folder = os.path.join(out, ploc, model)
        write_file(os.path.join(folder, model + ".ddf"), crlf_lines([label, w, h, step, note1, note2]))
        images = sprite_set(model)
        for suffix in SUFFIXES:
            image = images[suffix]
            if not suffix.startswith("face"):
                assert (image.width, image.height) == (w, h), (model, suffix)
            write_png(image, os.path.join(folder, "%s-%s.png" % (model, suffix)))
        written += 23
    return written


# --------------------------------------------------------------------------------------------
# Where the main player can go, and what the view then shows
#
# The engine keeps what a map does not cover as earlier frames left it, so the view must stay on
# the map from every place the main player can reach. The check below walks every map the way
# the engine's collision pass lets the main player walk (one pixel a step, blocked by every box,
# object and standing character that covers its whole height), starting from the default save
# and from the places the demo's scripts put it, follows the scripts that triggers run (their
# warps to other maps and their walks), and fails when the view from any such place passes a
# map's edge, when a script puts the main player into a wall, or when a patrolling character
# could push it into a wall, over water or into a trigger.


def engine_view():
    """The screen size (the view) and the main player's collision margin s."""
    items = read_items(os.path.join(DEMO, "data", "engine.ddf"))
    return int(float(items[12])), int(float(items[13])), int(float(items[29]))


def script_lines(folder):
    """Every script of a folder, by name: its lines (one command an item)."""
    out = {}
    if os.path.isdir(folder):
        for f in sorted(os.listdir(folder)):
            if f.endswith(".gsx"):
                out[f[:-4]] = read_items(os.path.join(folder, f))
    return out


def number_after(line, word):
    """The number after a word of a script line ("warp mainplayer x 160" and "x" give 160)."""
    parts = line.split()
    return int(parts[parts.index(word) + 1]) if word in parts[:-1] else None


class Walk:
    """The places the main player can stand on one map, as a grid of the sprite's top-left
    corner in map pixels."""

    def __init__(self, number, sprite, margin):
        self.width, self.height = map_size(number)
        self.sprite_w, self.sprite_h = sprite
        objects, boxes, characters, triggers = placed_plan(number)
        self.trigger_at = {}
        self.margin = margin
        # The entries in the order the collision pass tests them: the object slots (objects,
        # then boxes, as the map file holds them), then the standing characters.
        self.entries = [(stem, x, y, OBJECTS[stem][1], OBJECTS[stem][2], OBJECTS[stem][3])
                        for (stem, x, y) in objects]
        self.entries += [("[COLLISIONONLY]", x, y, w, h, 0) for (x, y, w, h) in boxes]
        self.patrols = []
        for (model, x, y, tx, ty, _pause, _facing) in characters:
            _label, w, h, st = MODELS[model][:4]
            if tx and ty:
                self.patrols.append((model, x, y, tx, ty, w, h, st))
            else:
                self.entries.append((model, x, y, w, h, st))
        # Which entry blocks the main player first at each place (-1: none); the first is the
        # one the space key then talks to, since its undo steps the main player out of the rest.
        self.blocker = array.array("h", [-1]) * ((self.width + 1) * (self.height + 1))
        for i, (_name, x, y, w, h, st) in enumerate(self.entries):
            for (px, py) in self.blocking_rect(x, y, w, h, st):
                k = py * (self.width + 1) + px
                if self.blocker[k] < 0:
                    self.blocker[k] = i
        # A trigger fires when its zone holds the box narrowed by s left and 2s right and the
        # feet line lies within the zone.
        for (name, x1, y1, x2, y2) in triggers:
            for p in self.rect(x1 - margin, x2 - self.sprite_w + 2 * margin, y1 - self.sprite_h, y2 - self.sprite_h):
                self.trigger_at.setdefault(p, []).append(name)
        self.seen = set()

    def rect(self, x1, x2, y1, y2):
        for y in range(max(0, y1), min(self.height - self.sprite_h, y2) + 1):
            for x in range(max(0, x1), min(self.width - self.sprite_w, x2) + 1):
                yield (x, y)

    def blocking_rect(self, x, y, w, h, st):
        """The places where an entry at (x, y), w by h with step S, blocks the main player
        (L, T, R = L + w, B = T + h): where x <= R - s, x + w >= L + 2s, y <= T + S and
        y + h >= B. An entry lower than the main player's height less its step has none."""
        s = self.margin
        return self.rect(x - self.sprite_w + s, x + w - 2 * s, y - st, y + h - self.sprite_h)

    def is_blocked(self, p):
        return self.blocker[p[1] * (self.width + 1) + p[0]] >= 0

    def first_blocker(self, p):
        return self.blocker[p[1] * (self.width + 1) + p[0]]

    def behind(self, entry_y, h, st, p):
        """Whether an entry is drawn behind the main player standing at p: when its middle lies
        more than its step above the main player's feet line."""
        return entry_y + h / 2.0 < p[1] + self.sprite_h - st

    def inside(self, p):
        return 0 <= p[0] <= self.width - self.sprite_w and 0 <= p[1] <= self.height - self.sprite_h

    def flood(self, seeds, stops):
        """Adds every place reachable from the seeds; a place in a trigger zone named in
        `stops` (one whose script moves the main player away) is reached but not left on foot.
        Returns the newly reached places."""
        new, queue = [], collections.deque()
        for p in seeds:
            if p not in self.seen:
                self.seen.add(p)
                new.append(p)
                queue.append(p)
        while queue:
            x, y = queue.popleft()
            if any(name in stops for name in self.trigger_at.get((x, y), ())):
                continue
            for q in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if q not in self.seen and self.inside(q) and not self.is_blocked(q):
                    self.seen.add(q)
                    new.append(q)
                    queue.append(q)
        return new


def check_views(scripts=None, save=None, bumps=None):
    """Fails (AssertionError) unless the view stays on the map from every reachable place and
    everything with an interaction script can be bumped into (check_bumps). Returns, per map,
    the range of reachable screen centres, for the record; a dict given as `bumps` receives,
    per map, a place to bump each scripted thing from (check_bumps)."""
    scripts = scripts or os.path.join(DEMO, "scripts")
    save = save or os.path.join(DEMO, "save", "defaultsave.ddf")
    resx, resy, margin = engine_view()
    items = read_items(save)
    sprite = MODELS[items[-1]][1:3]
    # The main player's sprite stands at the screen's centre less half its size.
    left, top = resx // 2 - sprite[0] // 2, resy // 2 - sprite[1] // 2
    walks = {n: Walk(n, sprite, margin) for n in MAPS}

    def centre_place(x, y):  # a script's map coordinate (the screen centre) as a sprite corner
        return (x - resx // 2 + left, y - resy // 2 + top)

    def centre(p):  # and back: a sprite corner as the screen centre
        return (p[0] + resx // 2 - left, p[1] + resy // 2 - top)

    # The scripts of each map's folder: warps to another map, walks out of trigger zones.
    seeds = {n: [] for n in MAPS}
    stays = []  # (from map, to map): a map change that keeps the main player where it stands
    moves = {n: {} for n in MAPS}
    for n in MAPS:
        lines = script_lines(os.path.join(scripts, "m%d" % n))
        names = set(t[0] for t in placed_plan(n)[3])
        for name, body in lines.items():
            target, x, y = None, None, None
            for line in body:
                if line.startswith("map "):
                    target = int(line.split()[1])
                elif line.startswith("warp mainplayer"):
                    x = number_after(line, "x") if number_after(line, "x") is not None else x
                    y = number_after(line, "y") if number_after(line, "y") is not None else y
                elif line.startswith("move mainplayer"):
                    trigger = name.split("-if")[0]
                    assert trigger in names, "%s/%s walks the main player outside a trigger" % (n, name)
                    moves[n].setdefault(trigger, []).append((number_after(line, "x"), number_after(line, "y")))
            if target is not None:
                if x is None and y is None:
                    stays.append((n, target))
                else:
                    assert x is not None and y is not None, "m%d/%s warps on one axis only" % (n, name)
                    seeds[target].append(centre_place(x, y))
                    if name.split("-if")[0] in names:
                        moves[n].setdefault(name.split("-if")[0], [])
    start_map = int(float(items[0]))
    seeds[start_map].append((left - int(float(items[3])), top - int(float(items[4]))))

    def covered(n, p):
        width, height = map_size(n)
        posx, posy = left - p[0], top - p[1]
        return posx <= 0 and posy <= 0 and posx + width >= resx - 1 and posy + height >= resy - 1

    paths = []
    changed = True
    while changed:
        changed = False
        for n in MAPS:
            walk = walks[n]
            for p in seeds[n]:
                assert walk.inside(p) and not walk.is_blocked(p), "map %d: a script places the main player " \
                    "in a wall at %s" % (n, centre(p))
            new = walk.flood(seeds[n], moves[n])
            seeds[n] = []
            if new:
                changed = True
            for p in new:
                for name in walk.trigger_at.get(p, ()):
                    for (x, y) in moves[n].get(name, ()):
                        q = centre_place(x if x is not None else centre(p)[0],
                                         y if y is not None else centre(p)[1])
                        paths.append((n, p, q))
                        seeds[n].append(q)
            for (a, b) in stays:
                if a == n and new:
                    seeds[b] += [p for p in new if not walks[b].is_blocked(p)]
    ranges = {}
    for n in MAPS:
        walk = walks[n]
        assert walk.seen, "map %d is never reached" % n
        for p in walk.seen:
            assert covered(n, p), "map %d: the view passes the map's edge with the screen's centre at %s" % (
                n, centre(p))
        xs, ys = zip(*(centre(p) for p in walk.seen))
        ranges[n] = (min(xs), max(xs), min(ys), max(ys))
    # A scripted walk passes every place between its start and its end.
    for (n, p, q) in paths:
        for x in range(min(p[0], q[0]), max(p[0], q[0]) + 1):
            for y in range(min(p[1], q[1]), max(p[1], q[1]) + 1):
                assert covered(n, (x, y)), "map %d: a scripted walk passes the map's edge" % n
    # A patrolling character walks through everything and pushes the main player, against the
    # main player's facing, out of its way: along its route up to the route's end, across it by
    # a few pixels. Every place so reached must be open ground, clear of triggers.
    for n in MAPS:
        walk = walks[n]
        for (model, x, y, tx, ty, w, h, st) in walk.patrols:
            reach = walk.sprite_w + w
            x1, x2 = min(x, tx) - reach, max(x, tx) + reach
            y1, y2 = min(y, ty) - st - walk.sprite_h, max(y, ty) + h
            for p in walk.rect(x1, x2, y1, y2):
                assert not walk.is_blocked(p) and p not in walk.trigger_at, \
                    "map %d: %s can push the main player into %s" % (
                        n, model, "a trigger" if p in walk.trigger_at else "a wall")
                assert covered(n, p), "map %d: %s can push the main player off the view" % (n, model)
    found = check_bumps(walks, scripts, centre)
    if bumps is not None:
        bumps.update(found)
    return ranges


STEPS = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0)}


def check_bumps(walks, scripts, centre):
    """Fails unless every object and character that has an interaction script (space beside it
    runs scripts/mN/ + its name in lower case + .gsx) can be bumped into: from a place where
    the main player stands free (reachable, in no trigger zone), one step leads to a place where
    that entry is the first to block it, so the collision pass makes it the target of space.
    An entry lower than the main player's height less its step never blocks at all. Standing
    against an entry's base (having walked up into it) the main player must also be drawn in
    front of it, or a step large enough to let it be bumped would draw it over her.
    And the other way round: whatever can be bumped into has a script, since space beside it
    would log error 423 otherwise.
    Returns, per map, {name: (screen centre x, y, the arrow walked)} for one such bump each."""
    found = {}
    for n, walk in walks.items():
        scripted = set(script_lines(os.path.join(scripts, "m%d" % n)))
        wanted = {name for (name, *_rest) in walk.entries + walk.patrols if name.lower() in scripted}
        found[n] = {}
        free = [p for p in walk.seen if p not in walk.trigger_at]
        for p in sorted(free):
            for arrow, (dx, dy) in STEPS.items():
                q = (p[0] + dx, p[1] + dy)
                if not walk.inside(q) or walk.first_blocker(q) < 0:
                    continue
                name, _x, y, _w, h, st = walk.entries[walk.first_blocker(q)]
                assert name in wanted or name == "[COLLISIONONLY]", "map %d: %s can be bumped into but has " \
                    "no script, so space beside it logs error 423" % (n, name)
                if name not in found[n]:
                    found[n][name] = centre(p) + (arrow,)
                if arrow == "up":
                    assert walk.behind(y, h, st, p), "map %d: %s is drawn over the main player standing " \
                        "against its base at %s: its step is too large for its height" % (n, name, centre(p))
        # A patrolling character is bumped wherever its route meets a free place.
        seen = set(free)
        for (model, x, y, tx, ty, w, h, st) in walk.patrols:
            route = [(cx, y) for cx in range(min(x, tx), max(x, tx) + 1)]
            route += [(tx, cy) for cy in range(min(y, ty), max(y, ty) + 1)]
            for (cx, cy) in route:
                if model in found[n]:
                    break
                for q in walk.blocking_rect(cx, cy, w, h, st):
                    if walk.is_blocked(q):
                        continue
                    hit = [(arrow, (q[0] - dx, q[1] - dy)) for arrow, (dx, dy) in STEPS.items()
                           if (q[0] - dx, q[1] - dy) in seen]
                    if hit and model in wanted:
                        found[n][model] = centre(hit[0][1]) + (hit[0][0],)
                        break
        found[n].pop("[COLLISIONONLY]", None)
        missing = sorted(wanted - set(found[n]))
        assert not missing, "map %d: %s can never be bumped into, so %s never run%s" % (
            n, ", ".join(missing), "its script" if len(missing) == 1 else "their scripts",
            "s" if len(missing) == 1 else "")
    return found


def preview(path):
    """Every map with its objects and characters as they stand at the start, and the sprite
    sets, on one sheet (the engine's own layering is not reproduced: lower feet in front)."""
    sheets = []
    for n in MAPS:
        c = paint_map(n, 0)
        objects, boxes, characters, triggers = placed_plan(n)
        placed = [(y + OBJECTS[s][2], OBJECTS[s][4](0), x, y) for (s, x, y) in objects]
        for (m, x, y, *_rest) in characters:
            image = sprite_set(m)["fi1"]
            placed.append((y + image.height, image, x, y))
        for _, image, x, y in sorted(placed, key=lambda p: p[0]):
            paste(c, image, x, y)
        sheets.append(c)
    for model in MODELS:
        images = sprite_set(model)
        row = Canvas(22 * 50, 50, CLEAR)
        for k, suffix in enumerate(SUFFIXES):
            paste(row, images[suffix], k * 50, 0)
        sheets.append(row)
    width = max(s.width for s in sheets) + 8
    height = sum(s.height + 8 for s in sheets) + 8
    out = Canvas(width, height, rgb(40, 44, 52))
    top = 8
    for s in sheets:
        paste(out, s, 4, top)
        top += s.height + 8
    write_png(out, path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", help="folder to write the world into (default: the demo folder)")
    parser.add_argument("--preview", help="also write a preview sheet of the maps and sprites to this PNG")
    parser.add_argument("--check", action="store_true",
                        help="only check the plans against the demo's scripts and default save; write nothing")
    args = parser.parse_args(argv)
    out = args.out or DEMO
    # The plans against the demo's scripts and default save, before anything is written.
    bumps = {}
    for n, (x1, x2, y1, y2) in check_views(bumps=bumps).items():
        width, height = map_size(n)
        print("map %d: %d x %d, the screen's centre reaches x %d to %d, y %d to %d; %d scripted things "
              "can be bumped into" % (n, width, height, x1, x2, y1, y2, len(bumps[n])))
    if args.check:
        return 0
    written = write_world(out)
    if args.preview:
        preview(args.preview)
    print(written, "world files in", os.path.relpath(out, ROOT) if not args.out else out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
