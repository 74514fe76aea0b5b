#!/usr/bin/env python3
"""Draws and writes the demo game's frame animations and fullscreen pictures.

Standard library only; the canvas, the PNG writer and the sprites come from gen_demo_art.py and
gen_demo_world.py beside this file. Everything is drawn from fixed formulas, so the output is the
same byte for byte at every run.

    python3 tools/gen_demo_display.py             # writes into the demo's animations and ui folders
    python3 tools/gen_demo_display.py --out DIR   # writes animations/ and ui/ under DIR instead

An animation NAME is the folder animations/NAME/ with NAME.ddf (the number of frames, then one
hold count per frame: the engine frames, at 60 a second, for which that image stays) and the
images frame1.png, frame2.png ... drawn at the place of the sprite it stands in for:

  wren-strike     16 x 24  Wren, her back to the viewer, strikes a match at the great lantern
  lantern-light   56 x 72  the great lantern's burner catches and the prisms fill with light
  gull-flap       16 x 16  the gull on the gallery rail shakes out its wings

The fullscreen picture ui/keeperslog.png is the open log book of the keeper, shown by the script
of the log book on map 2. The engine stretches a fullscreen picture over the screen's size plus
one pixel each way (both corners included), so it is drawn at RESX + 1 by RESY + 1 (engine.ddf)
and lands on the screen pixel for pixel.
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_demo_art import (AMBER, AMBER_DARK, AMBER_LIGHT, FLAME, Canvas, demo_folder, draw_text,  # noqa: E402
                          read_metadata, write_png)
from gen_demo_world import (LOOKS, blend, ellipse, gull_sprite, hash01, humanoid, light_lantern,  # noqa: E402
                            obj_greatlantern, outline, rgb)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def copy(c):
    out = Canvas(c.width, c.height)
    out.px = [row[:] for row in c.px]
    return out


# --------------------------------------------------------------------------------------------
# Animations


def wren_strike():
    """Wren from behind: she lifts her hands, the match sparks, catches and burns up steady."""
    look = LOOKS["wren"]
    frames = []
    for k in range(6):
        c = humanoid(look, "b", 0, 1 if k in (1, 2) else 0)
        if k >= 2:
            # the match head above her right hand
            x, y = 12, 10 if k < 4 else 9
            c.set(x, y + 1, AMBER_DARK)
            if k == 2:
                c.set(x, y, FLAME)
                c.set(x + 1, y - 1, AMBER_LIGHT)
                c.set(x - 1, y - 1, AMBER_LIGHT)
            else:
                height = 2 if k == 3 else 3
                for j in range(height):
                    c.set(x, y - j, FLAME if j < height - 1 else AMBER_LIGHT)
                c.set(x - 1, y, AMBER)
                c.set(x + 1, y, AMBER)
                for gx in range(x - 3, x + 4):
                    for gy in range(y - 4, y + 3):
                        d = math.hypot(gx - x, gy - y)
                        if 1.5 < d < 3.5 and c.get(gx, gy)[3] > 0:
                            blend(c, gx, gy, AMBER_LIGHT, 0.35)
        frames.append(c)
    return frames, [8, 10, 6, 8, 10, 24]


def lantern_light():
    """The cold lantern's burner takes the flame; the glow climbs the prisms until they blaze."""
    base = obj_greatlantern(0)
    steps = 8
    frames = [light_lantern(copy(base), (k + 1) / steps) for k in range(steps)]
    return frames, [6, 6, 6, 6, 8, 8, 10, 40]


def gull_flap():
    """The gull lifts its wings twice and settles."""
    wing, wing_d = rgb(150, 160, 170), rgb(104, 112, 122)
    frames = []
    for k, lift in enumerate([0, 3, 5, 3, 5, 2, 0]):
        c = gull_sprite("f", 0, 0)
        if lift:
            for i in range(4):
                y = 8 - lift + i // 2
                c.fill(0 + i // 2, y, 3, y, wing)
                c.fill(12, y, 15 - i // 2, y, wing)
            c.set(0, 8 - lift, wing_d)
            c.set(15, 8 - lift, wing_d)
            outline(c)
        frames.append(c)
    return frames, [6, 5, 5, 5, 5, 6, 10]


ANIMATIONS = {
    "wren-strike": wren_strike,
    "lantern-light": lantern_light,
    "gull-flap": gull_flap,
}


def write_animation(folder, name, frames, holds):
    path = os.path.join(folder, name)
    os.makedirs(path, exist_ok=True)
    for old in os.listdir(path):
        os.remove(os.path.join(path, old))
    lines = [str(len(frames))] + [str(h) for h in holds]
    with open(os.path.join(path, name + ".ddf"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
    for n, c in enumerate(frames, 1):
        write_png(c, os.path.join(path, "frame%d.png" % n))


# --------------------------------------------------------------------------------------------
# Fullscreen pictures


PAPER = rgb(226, 210, 170)
PAPER_D = rgb(196, 176, 132)
INKWELL = rgb(40, 44, 70)
RED_INK = rgb(150, 40, 36)


def scribble(c, x1, x2, y, seed):
    """A line of handwriting: words of wavy strokes with gaps between them."""
    x = x1
    w = 0
    while x < x2:
        if w <= 0:
            w = 8 + int(hash01(x, y, seed) * 18)
            x += 4
            continue
        dy = int(round(math.sin(x * 0.9 + seed) * 1.5 + math.sin(x * 0.37) * 0.8))
        c.set(x, y + dy, INKWELL)
        if hash01(x, y, seed + 1) > 0.6:
            c.set(x, y + dy - 1, INKWELL)
        x += 1
        w -= 1


def keepers_log(w, h):
    """The keeper's log lying open: ruled pages, the night's entries, the last one in red."""
    c = Canvas(w, h, rgb(44, 30, 22))  # the desk
    for y in range(h):
        for x in range(w):
            if hash01(x // 3, y, 7) > 0.85:
                c.set(x, y, rgb(52, 36, 26))
    # the open book: two pages and a shadowed spine
    c.fill(14, 10, 305, 171, rgb(90, 56, 34))
    for y in range(14, 168):
        for x in range(20, 300):
            n = hash01(x // 2, y // 2, 3)
            shade = 1.0 - 0.25 * max(0.0, 1 - abs(x - 160) / 18.0)
            base = PAPER if n > 0.2 else PAPER_D
            c.set(x, y, tuple(int(v * shade) for v in base[:3]) + (255,))
    c.vline(160, 14, 167, rgb(120, 96, 64))
    # ruled lines and the entries
    for page, (x1, x2) in enumerate([(30, 148), (172, 290)]):
        for k, y in enumerate(range(40, 160, 10)):
            c.hline(x1, x2, y + 3, rgb(170, 180, 190))
            if page == 0 or k < 6:
                scribble(c, x1 + 2, x2 - 2 - (k * 13) % 30, y, page * 50 + k)
    draw_text(c, 44, 20, "THE LOG", INKWELL, scale=2)
    # the last entry, in red, with the lighthouse drawn beside it
    draw_text(c, 180, 112, "LIGHT", RED_INK, scale=2)
    draw_text(c, 180, 132, "SEA RISES", RED_INK, scale=1)
    c.hline(178, 240, 128, RED_INK)
    tx = 262
    c.fill(tx - 4, 120, tx + 4, 150, INKWELL)
    c.fill(tx - 3, 121, tx + 3, 149, PAPER)
    c.fill(tx - 5, 112, tx + 5, 119, INKWELL)
    c.fill(tx - 3, 114, tx + 3, 117, RED_INK)
    for y in range(124, 150, 6):
        c.hline(tx - 3, tx + 3, y, INKWELL)
    ellipse(c, tx, 152, 12, 2, INKWELL)
    # a candle's warm light over the left page
    for y in range(14, 168):
        for x in range(20, 160):
            d = math.hypot(x - 20, y - 168) / 200.0
            a = max(0.0, 0.3 - d * 0.3)
            if a > 0:
                blend(c, x, y, AMBER, a)
    return c


PICTURES = {
    "keeperslog": keepers_log,
}


# --------------------------------------------------------------------------------------------


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", help="folder to write animations/ and ui/ into (default: the demo's folders)")
    args = parser.parse_args(argv)
    if args.out:
        anim_folder, ui = os.path.join(args.out, "animations"), os.path.join(args.out, "ui")
    else:
        anim_folder, ui = demo_folder(13), demo_folder(11)
    os.makedirs(anim_folder, exist_ok=True)
    os.makedirs(ui, exist_ok=True)
    for name, make in ANIMATIONS.items():
        frames, holds = make()
        assert len(frames) == len(holds), name
        write_animation(anim_folder, name, frames, holds)
    meta = read_metadata()
    for name, make in PICTURES.items():
        write_png(make(meta["RESX"] + 1, meta["RESY"] + 1), os.path.join(ui, name + ".png"))
    print(len(ANIMATIONS), "animations in", os.path.relpath(anim_folder, ROOT), "and", len(PICTURES),
          "pictures in", os.path.relpath(ui, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
