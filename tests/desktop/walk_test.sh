#!/usr/bin/env bash
# The demo game in a real X window, under its own Xvfb server: once the engine loop runs, the
# right arrow is held with xdotool for a second and a half. The window's screenshots show the
# map scrolled (far more changed than the map's own animation changes while standing), and the
# exit save written by the shutdown, which a close request (SIGTERM) starts, holds the main
# player's new place and facing.
# Arguments: the gorv binary and the build folder (its staged demo is copied). Exit 77: skipped.
set -u

gorv=${1:?usage: walk_test.sh GORV_BINARY BUILD_DIR}
build=${2:?usage: walk_test.sh GORV_BINARY BUILD_DIR}
. "$(dirname "$0")/lib/xvfb.sh"

demo_tools=(import compare)
demo_test "$@"

shot() { import -window "$wid" "$work/$1.png" || fail "no screenshot $1"; }
changed() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }

(cd "$game" && exec ./gorv) >"$work/out.txt" 2>"$work/err.txt" &
pid=$!

find_window "Saltmarsh Lantern" 10

play_from_title_menu "$log" "$wid"
poll 60 in_play || fail "the world did not fade in after the engine loop started"
sleep 0.5

# Standing: two shots a little over a second apart change only what the map animates.
shot still1
sleep 1.2
shot still2
xdotool windowfocus --sync "$wid"
xdotool keydown Right
sleep 1.5
xdotool keyup Right
sleep 0.3
shot walked

still=$(changed still1 still2)
walked=$(changed still1 walked)
echo "pixels changed: standing $still, after walking $walked"
[ "$walked" -gt $((3 * still + 2000)) ] || fail "the picture hardly changed: $walked pixels (standing: $still)"

# A close request runs the shutdown, whose exit save holds where the main player went.
close_engine 10
grep -qaF "SYSTEM QUIT REQUESTED!" "$log" || fail "no shutdown in the log"

IFS=, read -r _ _ _ posx posy direction _ <"$game/save/savedata.ddf"
echo "saved: POSX $posx, POSY $posy, DIRECTION $direction"
[ "$direction" = 3 ] || fail "facing $direction after walking right"
# The demo starts at the origin (0, 0): walking right moves the map left, at least 40 pixels
# in a second and a half at 60 frames a second and one pixel a step.
[ "${posx%%.*}" -le -40 ] 2>/dev/null || fail "POSX is $posx after walking right"
echo "PASS"
