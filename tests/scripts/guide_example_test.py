#!/usr/bin/env python3
"""The worked example of docs/making-a-game.md, done as the guide says, on the current demo.

The guide's section 19 makes a new map, a character, two items, scripts, a door from the
demo's map 1, and a thing taken from the new map that stays taken when the player comes back. Its commands and files are taken from the guide's text as they stand: each
indented command block and each shell block runs in one shell, in order; each other code block
is written to the file the sentence before it names (the last `path.ext` in backquotes), or, when
that sentence speaks of "the first line of" a file, replaces that file's first line. The map
writer is the program of section 7. The demo's data changes (coordinates, model names, map
numbers), so this keeps the guide in step with it: its two headless runs must play the
example through, its scripts must run, and nothing may be reported missing or wrong.

Arguments: the gorv binary, the demo folder, the guide. Exit code 77: skipped (no ImageMagick).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

PATH_IN_QUOTES = re.compile(r"`([\w./-]+\.(?:ddf|gsx|py))`")


def section(text, number):
    start = text.index("\n## %d. " % number)
    end = text.index("\n## %d. " % (number + 1))
    return text[start:end]


def script_from_guide(guide):
    """The shell script that does section 19, with the files it writes as here-documents."""
    mkmap = re.search(r'```python\n(#!/usr/bin/env python3\n"""Writes a Gorv map file.*?)```',
                      section(guide, 7), re.S).group(1)
    text = section(guide, 19)
    lines = ["set -e"]
    written = set()
    for m in re.finditer(r"```(\w*)\n(.*?)```|((?:^    [^\n]*\n)+)", text, re.M | re.S):
        before = text[:m.start()].rstrip().rsplit("\n\n", 1)[-1]
        if m.group(3):  # an indented command block
            lines.append(re.sub(r"^    ", "", m.group(3), flags=re.M))
            continue
        body = m.group(2)
        if body.startswith("cat >") or "GORV_PLATFORM" in body or body.startswith("cp "):
            lines.append(body)
            continue
        names = PATH_IN_QUOTES.findall(before)
        if not names:
            raise SystemExit("no file named before the block %r" % body[:40])
        target = names[-1]
        if "first line of" in before:
            first = body.strip()
            if "\n" in first:
                raise SystemExit("a first line of several lines: %r" % first)
            lines.append("sed -i '1s/.*/%s\\r/' %s" % (first, target))
            continue
        if target == "map5.py" or m.group(1) == "python":
            lines.append("cat > mkmap.py <<'__GUIDE__'\n%s__GUIDE__" % mkmap)
        lines.append("cat > %s <<'__GUIDE__'\n%s__GUIDE__" % (target, body))
        written.add(target)
    return "\n".join(lines) + "\n", written


def log_lines(game):
    with open(os.path.join(game, "data", "consolelog.txt"), "rb") as f:
        return f.read().decode("latin-1").split("\r\n")


def titled(lines, title):
    return [l[l.index(title) + len(title):].strip() for l in lines if title in l]


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[-1])
        return 2
    binary, demo, guide_path = argv[1:]
    if shutil.which("convert") is None:
        print("skipped: the example draws its map with ImageMagick's convert")
        return 77
    with open(guide_path, encoding="utf-8") as f:
        script, written = script_from_guide(f.read())
    failures = []
    with tempfile.TemporaryDirectory() as work:
        # The engine's source folder after a build, as the guide starts from it: the staged
        # demo in build/demo, with the binary and the staging's own list.
        source = os.path.join(work, "source")
        staged = os.path.join(source, "build", "demo")
        shutil.copytree(demo, staged)
        shutil.copy2(binary, os.path.join(staged, "gorv"))
        open(os.path.join(staged, ".staged-files"), "w").close()
        open(os.path.join(staged, ".staged-save"), "w").close()
        home = os.path.join(work, "home")
        os.mkdir(home)
        env = dict(os.environ, HOME=home)
        env.pop("GORV_HOME", None)
        done = subprocess.run(["bash", "-c", script], cwd=source, env=env, capture_output=True, text=True,
                              timeout=600)
        game = os.path.join(home, "mygame")
        if done.returncode != 0:
            failures.append("the example's commands failed (%d): %s" % (done.returncode, done.stderr.strip()))
        if done.stderr.strip():
            failures.append("standard error: %s" % done.stderr.strip())
        for name in ("players/Piet/Piet.ddf", "pockets/token/token.ddf", "scripts/m5/piet.gsx",
                     "scripts/m1/toferry.gsx", "pockets/oil/oil.ddf", "scripts/m5/oilcan.gsx",
                     "scripts/m5/arrive.gsx", "scripts/m5/arrive-ifpocket.gsx"):
            if name not in written:
                failures.append("the guide writes no %s" % name)
        if os.path.exists(os.path.join(game, "data", "consolelog.txt")):
            log = log_lines(game)
            launched = titled(log, "SCRIPT LAUNCHED:")
            for name in ("piet", "piet-ifpocket", "toflats", "toferry", "oilcan", "arrive", "arrive-ifpocket"):
                if name not in launched:
                    failures.append("the script %s never ran (ran: %s)" % (name, launched))
            given = titled(log, "ITEM GIVEN:")
            for item in ("token", "oil"):
                if not any(l.startswith(item + " ") for l in given):
                    failures.append("the %s was never given" % item)
            # Back on the landing, the walk to where the oil can stood bumps into nothing.
            if launched.count("oilcan") != 1:
                failures.append("the oil can was there again after the door (its script ran %d times)"
                                % launched.count("oilcan"))
            errors = [l for l in log if "ERROR:" in l or "INVALID" in l]
            if errors:
                failures.append("the log reports %s" % errors[0])
            maps = titled(log, "MAP LOADED:")
            if not maps or not maps[-1].startswith("Ferry Landing"):
                failures.append("the door does not lead back to the landing (maps: %s)" % maps)
        else:
            failures.append("the game was never run")
        for shot in ("landing.png", "piet.png", "pockets.png", "again.png", "flats.png", "landing-again.png",
                     "landing-taken.png"):
            if not os.path.exists(os.path.join(game, shot)):
                failures.append("no screenshot %s" % shot)
    for f in failures:
        print("FAIL:", f)
    print("the guide's worked example %s" % ("fails" if failures else "plays through"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
