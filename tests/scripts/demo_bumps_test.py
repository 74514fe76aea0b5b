#!/usr/bin/env python3
"""Everything in the demo that has an interaction script can be bumped into, in the engine.

tools/gen_demo_world.py --check finds, for every object and standing character with a script,
a free place from which one step bumps into it, by its own model of the collision pass. This
runs the real binary, headless, on a copy of the demo from each of those places: the
main player starts there, walks the one way into the thing and presses space, and the log must
show that thing's script starting, with no error. So the generator's model and the engine
agree, and no script is left that a player can never reach. (A patrolling character moves, so
the check's static place does not fit it; the generator checks that its route meets free
ground.)

Arguments: the gorv binary, the demo folder (the source tree's, as every test copies it).
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import gen_demo_world as world  # noqa: E402

FACING = {"up": 1, "down": 2, "right": 3, "left": 4}


def run(game, map_number, place, arrow):
    """Starts on the map with the screen's centre at place, facing the arrow, walks into what
    lies that way and presses space; returns the console log's lines."""
    first = "%d,0,2,%d,%d,%d,1,.8,.8,1" % (map_number, 160 - place[0], 90 - place[1], FACING[arrow])
    for name in ("defaultsave.ddf", "savedata.ddf"):
        path = os.path.join(game, "save", name)
        with open(path, "rb") as f:
            rest = f.read().split(b"\r\n", 1)[1]
        with open(path, "wb") as f:
            f.write(first.encode() + b"\r\n" + rest)
    log = os.path.join(game, "data", "consolelog.txt")
    if os.path.exists(log):
        os.remove(log)
    with open(os.path.join(game, "keys.txt"), "w") as f:
        # the title menu's Play, a short walk (the step is undone at the thing, so the main
        # player stays against it), then space; the script's speeches are left waiting
        f.write("6.5 key space\n9 hold %s 0.5\n10 key space\n" % arrow)
    env = dict(os.environ, GORV_PLATFORM="headless", GORV_HOME=game, GORV_INPUT="keys.txt",
               GORV_MAX_SECONDS="12")
    subprocess.run([os.path.join(game, "gorv")], env=env, cwd=game, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False, timeout=120)
    with open(log, "rb") as f:
        return f.read().decode("latin-1").split("\r\n")


def field(line, title):
    """The text after a log line's title, or None when the line has another title."""
    at = line.find(title)
    return line[at + len(title):].strip() if at >= 0 else None


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1])
        return 2
    binary, demo = argv[1], argv[2]
    bumps = {}
    world.check_views(bumps=bumps)
    failures, count = [], 0
    with tempfile.TemporaryDirectory() as work:
        game = os.path.join(work, "demo")
        shutil.copytree(demo, game)
        shutil.copy2(binary, os.path.join(game, "gorv"))
        for n in sorted(bumps):
            patrols = {model for (model, _x, _y, tx, ty, *_rest) in world.placed_plan(n)[2] if tx and ty}
            for name, (x, y, arrow) in sorted(bumps[n].items()):
                if name in patrols:
                    continue
                count += 1
                lines = run(game, n, (x, y), arrow)
                launched = [field(l, "SCRIPT LAUNCHED:") for l in lines if "SCRIPT LAUNCHED:" in l]
                errors = [l for l in lines if "ERROR:" in l]
                where = "map %d: %s from (%d, %d) walking %s" % (n, name, x, y, arrow)
                if not launched or launched[0] != name.lower():
                    failures.append("%s: scripts launched %s" % (where, launched))
                elif errors:
                    failures.append("%s: %s" % (where, errors[0]))
    for f in failures:
        print("FAIL:", f)
    print("%d of %d scripted things bumped into and their scripts run" % (count - len(failures), count))
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
