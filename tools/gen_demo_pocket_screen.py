#!/usr/bin/env python3
"""Draws the demo's pocket items of the handline errand: the net twine (from the net shed), the
fish hook (from the fish crate) and the handline that Wren knots from the two and gives to Moss.
Writes pockets/<key>/<key>.ddf (display name, look text) and pockets/<key>/<key>.png (32 x 32)
for each, and adds the keys to the pocket list when it lacks them.

Python's standard library only; the canvas and the palette are tools/gen_demo_art.py's."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_demo_art import (AMBER, AMBER_DARK, AMBER_LIGHT, CLEAR, DEMO, FOG, FOG_LIGHT, GREY,  # noqa: E402
                          GREY_LIGHT, INK, IRON, IRON_LIGHT, Canvas, add_to_list, write_png)

SIZE = 32
POCKETS = os.path.join(DEMO, "pockets")

# key, display name, look text ("[RUNSCRIPT] name" runs scripts/image/name.gsx instead)
ITEMS = [
    ("twine", "Net Twine", "A length of tarred net twine from Moss's shed."),
    ("fishhook", "Fish Hook", "A rusty fish hook. Still sharp."),
    ("handline", "Handline", "[RUNSCRIPT] handline"),
]


def coil(c, cx, cy, radius, body, light):
    for r in range(radius - 3, radius + 1):
        for step in range(0, 360, 3):
            a = math.radians(step)
            x = round(cx + r * math.cos(a))
            y = round(cy + r * 0.6 * math.sin(a))
            c.set(x, y, light if (step // 30 + r) % 3 == 0 else body)


def hook(c, x, y, colour, light):
    c.vline(x, y, y + 14, colour)
    c.vline(x + 1, y, y + 14, light)
    c.fill(x - 1, y - 2, x + 2, y - 1, colour)          # the eye
    for i in range(5):                                    # the bend
        c.set(x - i, y + 15 + (1 if 0 < i < 4 else 0), colour)
    c.vline(x - 5, y + 10, y + 15, colour)
    c.set(x - 4, y + 11, light)                           # the barb


def make(key):
    c = Canvas(SIZE, SIZE, CLEAR)
    if key == "twine":
        coil(c, 16, 16, 12, AMBER_DARK, AMBER)
        coil(c, 16, 14, 8, AMBER, AMBER_LIGHT)
        c.hline(24, 30, 20, AMBER_DARK)                   # the loose end
    elif key == "fishhook":
        hook(c, 18, 6, IRON, IRON_LIGHT)
        c.frame(16, 3, 20, 5, GREY)
    else:
        coil(c, 13, 20, 10, FOG, FOG_LIGHT)
        c.vline(22, 4, 20, GREY_LIGHT)                    # the line down to the hook
        hook(c, 26, 14, IRON, IRON_LIGHT)
        c.set(22, 3, INK)
    return c


def main():
    for key, name, look in ITEMS:
        folder = os.path.join(POCKETS, key)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, key + ".ddf"), "w", newline="") as f:
            f.write(name + "\r\n" + look + "\r\n")
        write_png(make(key), os.path.join(folder, key + ".png"))
    add_to_list(os.path.join(POCKETS, "pocketfiles.ddf"), [k for k, _, _ in ITEMS])
    return 0


if __name__ == "__main__":
    sys.exit(main())
