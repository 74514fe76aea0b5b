#!/usr/bin/env bash
# The demo game in a real X window, under its own Xvfb server, presents each frame of play
# exactly once. The present log (GORV_PRESENT_LOG) writes a line per present with its kind and
# the number of paced calls made so far; the engine loop paces once a pass. While the main
# player walks right and then left, every present must be the loop's own frame, one per paced
# call: no automatic present of the old image between two frames, no pass presented twice or
# left out. Counts, not times, so a loaded machine cannot make it fail.
# Arguments: the gorv binary and the build folder. The demo is copied from the source tree.
set -u

. "$(dirname "$0")/lib/xvfb.sh"
demo_test "$0" xvfb-run xdotool awk -- "$@"

start_work

stage_demo "$gorv"
presents=$work/present.log

(cd "$game" && GORV_PRESENT_LOG="$presents" exec ./gorv) >"$work/out.txt" 2>"$work/err.txt" &
pid=$!

find_window "Saltmarsh Lantern"
play_from_title_menu "$log" "$wid"

# From here on only the loop presents.
poll "$guard" in_play || fail "the world did not fade in after the engine loop started"
lines() { wc -l <"$presents"; }
start=$(lines)

# reached N: the present log holds at least N lines.
reached() { [ "$(lines)" -ge "$1" ]; }
xdotool windowfocus --sync "$wid"
xdotool keydown Right
poll "$guard" reached $((start + 90)) || { xdotool keyup Right; fail "fewer than 90 presents while walking right"; }
xdotool keyup Right
xdotool keydown Left
poll "$guard" reached $((start + 180)) || { xdotool keyup Left; fail "fewer than 180 presents while walking"; }
xdotool keyup Left
end=$(lines)

close_engine

# Lines start+1 to end: "SECONDS KIND PACED SIZE". Redraws answer the window system (an expose)
# and show the last frame again; they are counted apart.
report=$(sed -n "$((start + 1)),${end}p" "$presents" | awk '
  $2 == "redraw" { redraws++; next }
  $2 != "frame" { print "line " NR ": a present of kind " $2 " during play"; bad++ }
  frames++ && $3 != last + 1 { print "line " NR ": " $3 - last " paced calls since the last frame"; bad++ }
  { last = $3 }
  END { printf "%d frames, %d redraws, %d faults\n", frames, redraws, bad }')
echo "$report"
case "$report" in
  *", 0 faults") ;;
  *) fail "not one present per loop pass" ;;
esac
echo "PASS"
