#!/usr/bin/env bash
# The demo game in a real X window, under its own Xvfb server: once the engine loop runs, the
# right arrow is held with xdotool until the window's screenshots show the map scrolled (far
# more changed than the map's own animation changes while standing), and the exit save written
# by the shutdown, which a close request (SIGTERM) starts, holds the main player's new place and
# facing. Every animation of the copy turns at the same whole second (no random phases), so the
# standing picture has two states and the change between them is measured, not sampled.
# Arguments: the gorv binary and the build folder. The demo is copied from the source tree.
set -u

. "$(dirname "$0")/lib/xvfb.sh"
demo_test "$0" xvfb-run xdotool import compare -- "$@"

start_work

stage_demo "$gorv"
# ENABLEOBJECTOFFSETS and ENABLEPLAYEROFFSETS (items 25 and 26) off: the objects and characters
# change frame when the map does.
sed -i -e '25s/^1/0/' -e '26s/^1/0/' "$game/data/engine.ddf"

shot() { import -window "$wid" "$work/$1.png" || fail "no screenshot $1"; }
changed() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }

# Where the new game starts: the map origin of the save (its fourth number).
IFS=, read -r _ _ _ startx _ <"$game/save/savedata.ddf"

(cd "$game" && exec ./gorv) >"$work/out.txt" 2>"$work/err.txt" &
pid=$!

find_window "Saltmarsh Lantern"

play_from_title_menu "$log" "$wid"
wait_log "ENGINE LOOP:"
wait_log "fade in"

# Standing: the first shot that differs from the first one shows the other state of the
# animation, so their difference is all that the map animates.
shot still1
turned() {
  shot still2
  still=$(changed still1 still2)
  [ "$still" -gt 0 ]
}
poll "$guard" turned || fail "the standing picture never changed: the map does not animate"

# Walking: the right arrow stays down until the picture has changed far more than standing.
xdotool windowfocus --sync "$wid"
xdotool keydown Right
scrolled() {
  shot walked
  walked=$(changed still1 walked)
  [ "$walked" -gt $((3 * still + 2000)) ]
}
poll "$guard" scrolled || { xdotool keyup Right; fail "the picture hardly changed: $walked pixels (standing: $still)"; }
xdotool keyup Right
echo "pixels changed: standing $still, after walking $walked"

# A close request runs the shutdown, whose exit save holds where the main player went.
close_engine
grep -qaF "SYSTEM QUIT REQUESTED!" "$log" || fail "no shutdown in the log"

IFS=, read -r _ _ _ posx posy direction _ <"$game/save/savedata.ddf"
echo "saved: POSX $posx, POSY $posy, DIRECTION $direction (from POSX $startx)"
[ "$direction" = 3 ] || fail "facing $direction after walking right"
# Walking right moves the map left of where the new game started.
[ "${posx%%.*}" -lt "${startx%%.*}" ] 2>/dev/null || fail "POSX is $posx after walking right"
echo "PASS"
