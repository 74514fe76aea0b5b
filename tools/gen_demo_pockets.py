#!/usr/bin/env python3
"""Draws the demo's story items for the pockets and writes their item files.

    python3 tools/gen_demo_pockets.py             # writes into the demo's pocket folder
    python3 tools/gen_demo_pockets.py --out DIR   # writes the items into DIR instead
    python3 tools/gen_demo_pockets.py --preview P # also a sheet of the pictures, 4x, as P

Each item KEY gets the folder KEY/ with its item file KEY.ddf (display name, look text) and its
picture KEY.png at the pocket picture size of demo/data/engine.ddf (POCKETSPRITERESX by
POCKETSPRITERESY). Keys missing from the pocket list pocketfiles.ddf are added at its end, so
the indexes of the items already listed (and the save file's pocket lines) stay as they are.
Unless --out is given, the effect "strike" (a match struck and catching) is encoded with oggenc
into the demo's effect folder and added to its list the same way.

The pixel canvas and PNG writer are those of tools/gen_demo_art.py, the synthesis and encoding
those of tools/gen_demo_sounds.py, so the output is the same byte for byte at every run.
"""

import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_demo_art as art  # noqa: E402
from gen_demo_art import (AMBER, AMBER_DARK, AMBER_LIGHT, CLEAR, FLAME, FOG, FOG_LIGHT, INK, REED,  # noqa: E402
                          Canvas)
from gen_demo_world import BRASS, GLASS, BRASS_L as BRASS_LIGHT  # noqa: E402

SAND = (214, 190, 142, 255)
SAND_DARK = (160, 128, 86, 255)
SHELL = (238, 214, 196, 255)
SHELL_DARK = (196, 150, 132, 255)
PAPER = (226, 214, 176, 255)
PAPER_DARK = (176, 160, 120, 255)
SEA = (70, 120, 150, 255)
RED = (170, 52, 40, 255)
RED_DARK = (110, 30, 26, 255)
WAX = (250, 246, 230, 255)


def shell(c, x, y):
    """A scallop shell 10 x 8 with its ribs."""
    rows = [
        "...oooo...",
        ".oossssoo.",
        "osdsdsdsdo",
        "osdsdsdsdo",
        "osdsdsdsdo",
        ".osdsdsdo.",
        "..osdsdo..",
        "...oooo...",
    ]
    c.sprite(x, y, rows, {"o": INK, "s": SHELL, "d": SHELL_DARK})


def make_currency(w, h):
    c = Canvas(w, h)
    shell(c, 3, 14)
    shell(c, 18, 16)
    shell(c, 11, 5)
    return c


def make_wick(w, h):
    """A coil of white wick half out of its waxed paper."""
    c = Canvas(w, h)
    c.fill(4, 16, 27, 27, INK)
    c.fill(5, 17, 26, 26, PAPER)
    c.hline(5, 26, 21, PAPER_DARK)
    for k in range(4):
        c.frame(9 + k, 6 + k, 22 - k, 16 - k, INK if k == 0 else (WAX if k % 2 else FOG_LIGHT))
    c.fill(14, 10, 17, 12, FOG)
    c.vline(15, 2, 6, INK)
    c.vline(16, 2, 6, WAX)
    return c


def make_matches(w, h):
    """A matchbox with its tray out and one match in it."""
    c = Canvas(w, h)
    c.fill(3, 12, 24, 26, INK)
    c.fill(4, 13, 23, 25, RED)
    c.hline(4, 23, 19, RED_DARK)
    c.fill(7, 15, 20, 17, AMBER_LIGHT)  # the label
    c.fill(18, 20, 29, 28, INK)         # the tray, pushed out
    c.fill(19, 21, 28, 27, SAND)
    c.hline(20, 27, 24, SAND_DARK)
    c.hline(8, 26, 8, INK)               # the match
    c.hline(9, 25, 7, INK)
    c.hline(9, 25, 8, SAND)
    c.fill(26, 6, 28, 9, RED_DARK)
    c.set(27, 7, RED)
    return c


def make_tidechart(w, h):
    """A chart with the sea's edge and the tide marks, its corner curling."""
    c = Canvas(w, h)
    c.fill(2, 4, 29, 27, INK)
    c.fill(3, 5, 28, 26, PAPER)
    for x in range(3, 29):
        edge = 15 + (2 if (x // 4) % 2 else 0)
        c.fill(x, edge, x, 26, SEA)
        c.set(x, edge, FOG_LIGHT)
    for y, col in ((9, REED), (11, REED), (20, FOG), (23, FOG)):
        c.hline(6, 13, y, col)
    c.fill(20, 8, 22, 10, AMBER)  # the lighthouse's mark
    c.set(21, 7, AMBER_DARK)
    c.fill(25, 23, 28, 26, PAPER_DARK)  # the curl
    c.set(28, 26, CLEAR)
    c.set(27, 26, INK)
    c.set(28, 25, INK)
    return c


def make_lantern(w, h):
    """Wren's own little lantern: a ring to hold it by, a brass cap and foot, and a small
    steady flame behind the glass."""
    c = Canvas(w, h)
    c.frame(13, 1, 18, 5, INK)            # the ring
    c.frame(14, 2, 17, 4, BRASS_LIGHT)
    c.fill(9, 6, 22, 9, INK)              # the cap
    c.fill(10, 7, 21, 8, BRASS)
    c.hline(11, 20, 7, BRASS_LIGHT)
    c.fill(10, 10, 21, 24, INK)           # the glass, with the flame's glow in it
    c.fill(11, 10, 20, 24, GLASS)
    c.fill(13, 13, 18, 22, AMBER_DARK)
    c.fill(14, 14, 17, 21, AMBER)
    c.fill(15, 15, 16, 20, AMBER_LIGHT)
    c.vline(15, 16, 19, FLAME)
    c.vline(11, 11, 23, FOG_LIGHT)        # a glint on the glass
    c.fill(8, 25, 23, 29, INK)            # the foot
    c.fill(9, 26, 22, 28, BRASS)
    c.hline(9, 22, 26, BRASS_LIGHT)
    c.vline(10, 10, 24, BRASS)            # the frame's two posts
    c.vline(21, 10, 24, BRASS)
    return c


# (key, display name, look text, picture). Wren carries her lantern from the start to the
# end (the default save holds it), so the pockets are never empty.
ITEMS = [
    ("currency", "Shells", "Sea shells. On the marsh they are as good as coins.", make_currency),
    ("wick", "Lamp wick", "A new wick for the great lantern, wrapped in waxed paper.", make_wick),
    ("matches", "Matches", "Edda's box of matches. One left, so no second tries.", make_matches),
    ("tidechart", "Tide chart", "[RUNSCRIPT] tidechart", make_tidechart),
    ("lantern", "Lantern", "My own little lantern. Its flame is small, but it never goes out.", make_lantern),
]

# filelocother.ddf: POCKETLOC, SFXLOC.
POCKET_FOLDER, SFX_FOLDER = 10, 9


def quoted(text):
    return '"' + text + '"'


def fx_strike(rng):
    """A match: the scrape, then the flame catching."""
    import gen_demo_sounds as snd
    buf = snd.sfx_buffer(0.7)
    snd.add_noise(buf, 0, 0.12, 0.6, rng, decay=18.0, lowpass=0.9)
    snd.add_noise(buf, int(0.1 * snd.RATE), 0.6, 0.35, rng, decay=4.0, lowpass=0.08)
    return buf


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", help="folder to write the items into (default: the demo's pocket folder)")
    parser.add_argument("--preview", help="also write a sheet of the pictures to this PNG")
    args = parser.parse_args(argv)

    meta = art.read_metadata()
    w, h = meta["POCKETSPRITERESX"], meta["POCKETSPRITERESY"]
    out = args.out or art.demo_folder(POCKET_FOLDER)
    pictures = []
    for key, name, look, draw in ITEMS:
        os.makedirs(os.path.join(out, key), exist_ok=True)
        picture = art.fit(draw(32, 32), w, h)
        art.write_png(picture, os.path.join(out, key, key + ".png"))
        with open(os.path.join(out, key, key + ".ddf"), "wb") as f:
            f.write((quoted(name) + "\r\n" + quoted(look) + "\r\n").encode("ascii"))
        pictures.append((key, picture))
    art.add_to_list(os.path.join(out, "pocketfiles.ddf"), [key for key, *_ in ITEMS])

    if not args.out:
        import gen_demo_sounds as snd
        sfx = art.demo_folder(SFX_FOLDER)
        snd.encode(fx_strike(random.Random(77)), os.path.join(sfx, "strike.ogg"), 277)
        art.add_to_list(os.path.join(sfx, "sfxfiles.ddf"), ["strike"])
    if args.preview:
        art.write_png(art.contact_sheet(pictures, scale=4), args.preview)
    print(len(ITEMS), "pocket items in", os.path.relpath(out, art.ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
