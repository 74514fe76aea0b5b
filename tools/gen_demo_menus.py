#!/usr/bin/env python3
"""Draws the demo game's menu backdrops and writes its four menu files.

Standard library only, with the canvas, palette and lettering of gen_demo_art.py, so the output
is the same byte for byte at every run.

    python3 tools/gen_demo_menus.py             # writes into the demo's menus folder
    python3 tools/gen_demo_menus.py --out DIR   # writes into DIR instead

The menus folder comes from demo/data/filelocother.ddf (item 14), the screen size from
demo/data/engine.ddf. Each menu file holds 22 items, one a line: six labels, six commands, six
label heights, the number of selectable choices, the labels' x (-1 centres each label), the
backdrop's name and the track's name (the music list's first item, the menu track).
"""

import argparse
import os
import sys

import gen_demo_art as art
from gen_demo_art import (AMBER, AMBER_DARK, AMBER_LIGHT, INK, NIGHT, REED, REED_LIGHT,
                          SLATE_LIGHT, SLATE_MID, dithered, draw_text, text_width, write_png)

# Letters the menus' headings need beyond those of the developer logo.
EXTRA_GLYPHS = {
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "?": ["01110", "10001", "00001", "00110", "00100", "00000", "00100"],
}
for _letter, _rows in EXTRA_GLYPHS.items():
    art.GLYPHS.setdefault(_letter, _rows)

TRACK = "title"

# (file name, backdrop, choices as (label, command), the first label's y); every choice is selectable.
# The title menu is also the pause menu ("Q" during play opens "mainmenu" as well), so its
# choices serve both: Play starts or goes on. Erasing the save asks first, on a menu of its own
# whose first choice, the one selected when it opens, keeps the save.
MENUS = [
    ("mainmenu", "title", [("Play", "playgame"), ("Settings", "menu settings"), ("Controls", "displaycontrols"),
                           ("Erase Save", "menu erase"), ("Quit", "endgame")], 84),
    ("erase", "erase", [("Keep My Save", "menu mainmenu"), ("Erase And Quit", "erasesave")], 96),
    ("settings", "settings", [("Music On/Off", "musictoggle"), ("Effects On/Off", "sfxtoggle"),
                              ("Volume", "menu volume"), ("Window/Fullscreen", "screentoggle"),
                              ("Console", "displayconsole"), ("Back", "menu mainmenu")], 62),
    ("volume", "settings", [("Music Louder", "musicup"), ("Music Quieter", "musicdown"),
                          ("Effects Louder", "sfxup"), ("Effects Quieter", "sfxdown"),
                          ("Back", "menu settings")], 68),
]
ROW = 12  # pixels between two labels (an 8-pixel font and a little air)


def marsh(w, h):
    """The night marsh behind every menu: dithered sky, reeds on the horizon, dark water."""
    horizon = int(h * 0.82)
    c = art.night_marsh(w, h, horizon)
    for x in range(0, w, 2):
        tall = 2 + (x * 5 % 13) // 2
        c.vline(x, horizon - tall, horizon, REED if x % 4 else REED_LIGHT)
    return c


def panel(c, x1, y1, x2, y2):
    """A sunken panel the labels sit on, plain NIGHT: the colour behind the unselected labels,
    whose boxes so cover the highlight a label had before without showing."""
    c.fill(x1, y1, x2, y2, INK)
    c.fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, NIGHT)
    c.hline(x1 + 1, x2 - 1, y2 - 1, SLATE_LIGHT)
    c.vline(x2 - 1, y1 + 1, y2 - 1, SLATE_LIGHT)
    c.hline(x1 + 1, x2 - 1, y1 + 1, SLATE_MID)


def glow(c, cx, cy, radius):
    for y in range(max(0, cy - radius), min(c.height, cy + radius)):
        for x in range(max(0, cx - radius), min(c.width, cx + radius)):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d < radius and dithered(1 - d / radius, x, y):
                c.set(x, y, (70, 52, 30, 255) if d > radius * 0.6 else (112, 78, 36, 255))


def make_title(w, h, top, rows):
    c = marsh(w, h)
    glow(c, w // 2, 30, 34)
    c.sprite((w - 32) // 2, 6, art.LANTERN, art.LANTERN_COLOURS, 2)
    name = "SALTMARSH LANTERN"
    draw_text(c, (w - text_width(name, 2)) // 2, 42, name, AMBER_LIGHT, 2, shadow=INK)
    panel(c, w // 2 - 56, top - 6, w // 2 + 56, top + rows * ROW + 2)
    return c


def make_heading(w, h, heading, top, rows):
    c = marsh(w, h)
    glow(c, w // 2, 24, 26)
    draw_text(c, (w - text_width(heading, 3)) // 2, 14, heading, AMBER, 3, shadow=INK)
    c.hline(w // 2 - 60, w // 2 + 60, 40, AMBER_DARK)
    panel(c, w // 2 - 72, top - 6, w // 2 + 72, top + rows * ROW + 2)
    return c


def make_erase(w, h, top, rows):
    c = make_heading(w, h, "ERASE SAVE?", top, rows)
    for k, line in enumerate(("THE GAME WILL CLOSE", "A BACKUP IS KEPT")):
        draw_text(c, (w - text_width(line, 1)) // 2, 56 + 11 * k, line, AMBER_LIGHT, 1, shadow=INK)
    return c


def menu_file(choices, top):
    labels = [label for label, _ in choices] + [""] * (6 - len(choices))
    commands = [command for _, command in choices] + [""] * (6 - len(choices))
    heights = [str(top + k * ROW) for k in range(6)]
    return labels + commands + heights + [str(len(choices)), "-1"]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", help="folder to write into (default: the demo's menus folder)")
    args = parser.parse_args(argv)

    meta = art.read_metadata()
    w, h = meta["RESX"], meta["RESY"]
    out = args.out or art.demo_folder(14)
    os.makedirs(out, exist_ok=True)
    drawn = set()
    for name, backdrop, choices, top in MENUS:
        if backdrop not in drawn:
            # The settings backdrop's panel holds the six settings and the five volume steps.
            if backdrop == "title":
                canvas = make_title(w, h, top, len(choices))
            elif backdrop == "erase":
                canvas = make_erase(w, h, top, len(choices))
            else:
                canvas = make_heading(w, h, "SETTINGS", top, 6)
            write_png(canvas, os.path.join(out, backdrop + ".png"))
            drawn.add(backdrop)
        items = menu_file(choices, top) + [backdrop, TRACK]
        with open(os.path.join(out, name + ".ddf"), "w", newline="") as f:
            f.write("".join(item + "\r\n" for item in items))
    print(len(MENUS), "menus and", len(drawn), "backdrops in", os.path.relpath(out, art.ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
