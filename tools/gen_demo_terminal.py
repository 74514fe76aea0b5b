#!/usr/bin/env python3
"""Draws the demo game's fourteen terminal images as pixel-art PNG files.

Standard library only, with the canvas, palette and PNG writer of tools/gen_demo_art.py: the
output is the same byte for byte at every run.

    python3 tools/gen_demo_terminal.py             # writes the images into the demo's terminals folder
    python3 tools/gen_demo_terminal.py --out DIR   # writes them into DIR instead

The folder is item 12 of demo/data/filelocother.ddf. The sizes fit the layout of
demo/data/engine.ddf: the cell icons are 32 x 32 (the columns lie 96 pixels apart, the rows 64),
the cursor frames 34 x 34 (drawn one pixel up and left of a cell), the status faces 24 x 24 (at
the top right) and the boot frames 130 x 80, which the engine stretches to twice that size.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_demo_art import (  # noqa: E402
    AMBER, AMBER_DARK, AMBER_LIGHT, CLEAR, FLAME, FOG, FOG_LIGHT, INK, NIGHT, SLATE, SLATE_LIGHT,
    SLATE_MID, Canvas, demo_folder, draw_text, write_png)

# The console's green phosphor, matching the terminal colour pair of colours.ddf.
PHOSPHOR = (144, 255, 160, 255)
PHOSPHOR_DIM = (60, 140, 80, 255)
SCREEN = (0, 24, 8, 255)
RED = (220, 70, 60, 255)


def boot_frame(step):
    """The console warming up: a lantern lens that brightens over four frames."""
    c = Canvas(130, 80, NIGHT)
    c.frame(0, 0, 129, 79, SLATE_LIGHT)
    c.fill(4, 4, 125, 75, SCREEN)
    glow = [PHOSPHOR_DIM, PHOSPHOR_DIM, PHOSPHOR, PHOSPHOR][step]
    # Scan lines that fill from the top.
    for y in range(6, 6 + 16 * (step + 1), 4):
        c.hline(8, 121, min(y, 73), glow if y % 8 == 6 else PHOSPHOR_DIM)
    # The lens.
    r = 6 + 4 * step
    cx, cy = 65, 40
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d <= r * r:
                c.set(x, y, AMBER_LIGHT if d <= (r // 2) ** 2 else AMBER)
            elif d <= (r + 1) ** 2:
                c.set(x, y, AMBER_DARK)
    if step == 3:
        draw_text(c, 65 - 14, 66, "LIT", PHOSPHOR)
    return c


def icon(kind):
    """A 32 x 32 cell icon: a page, a folder, a blank slot or an app (a small lantern)."""
    c = Canvas(32, 32, CLEAR)
    if kind == "file":
        c.fill(7, 3, 24, 28, FOG_LIGHT)
        c.frame(7, 3, 24, 28, INK)
        c.fill(20, 3, 24, 7, FOG)
        for y in range(10, 26, 4):
            c.hline(10, 21, y, SLATE_LIGHT)
    elif kind == "dir":
        c.fill(3, 8, 13, 11, AMBER_DARK)
        c.fill(3, 11, 28, 27, AMBER)
        c.frame(3, 11, 28, 27, INK)
        c.hline(4, 27, 12, AMBER_LIGHT)
    elif kind == "nodata":
        c.frame(6, 6, 25, 25, SLATE_MID)
        for k in range(6, 26, 3):
            c.set(k, k, SLATE_MID)
    else:  # app
        c.fill(4, 4, 27, 27, SLATE)
        c.frame(4, 4, 27, 27, INK)
        c.fill(13, 8, 18, 9, FOG)
        c.fill(11, 10, 20, 22, AMBER)
        c.fill(14, 12, 17, 19, FLAME)
        c.fill(10, 23, 21, 24, FOG)
    return c


def cursor(colour):
    c = Canvas(34, 34, CLEAR)
    c.frame(0, 0, 33, 33, colour)
    c.frame(1, 1, 32, 32, colour)
    return c


def face(mood):
    """A 24 x 24 status face: ok (a smile), busy (a flat mouth, amber) or error (red, a frown)."""
    colour = {"ok": PHOSPHOR, "busy": AMBER, "err": RED}[mood]
    c = Canvas(24, 24, CLEAR)
    c.fill(1, 1, 22, 22, SCREEN)
    c.frame(1, 1, 22, 22, colour)
    c.fill(7, 7, 8, 9, colour)
    c.fill(15, 7, 16, 9, colour)
    if mood == "ok":
        c.hline(8, 15, 17, colour)
        c.set(7, 16, colour)
        c.set(16, 16, colour)
    elif mood == "busy":
        c.hline(7, 16, 16, colour)
    else:
        c.hline(8, 15, 15, colour)
        c.set(7, 16, colour)
        c.set(16, 16, colour)
    return c


def make_all():
    """The fourteen images in the engine's load order, as (file name, canvas)."""
    return [
        ("tani1.png", boot_frame(0)), ("tani2.png", boot_frame(1)), ("tani3.png", boot_frame(2)),
        ("tani4.png", boot_frame(3)),
        ("file.png", icon("file")), ("dir.png", icon("dir")), ("nodata.png", icon("nodata")), ("app.png", icon("app")),
        ("selectn.png", cursor(SLATE_LIGHT)), ("selectd.png", cursor(AMBER_LIGHT)), ("selectf.png", cursor(PHOSPHOR)),
        ("sysok.png", face("ok")), ("sysbusy.png", face("busy")), ("syserr.png", face("err")),
    ]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", help="folder to write the images into (default: the demo's terminals folder)")
    args = parser.parse_args(argv)
    out = args.out or demo_folder(12)
    os.makedirs(out, exist_ok=True)
    for name, canvas in make_all():
        write_png(canvas, os.path.join(out, name))
    print("wrote 14 terminal images to", out)


if __name__ == "__main__":
    main(sys.argv[1:])
