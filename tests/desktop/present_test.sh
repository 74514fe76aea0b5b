#!/usr/bin/env bash
# The demo game in a real X window, under its own Xvfb server, presents each frame of play
# exactly once. The present log (GORV_PRESENT_LOG) writes a line per present with its kind and
# the number of paced calls made so far; the engine loop paces once a pass. While the main
# player walks right and then left, every present must be the loop's own frame, one per paced
# call: no automatic present of the old image between two frames, no pass presented twice or
# left out. Counts, not times, so a loaded machine cannot make it fail.
# Arguments: the gorv binary and the build folder (its staged demo is copied). Exit 77: skipped.
set -u

gorv=${1:?usage: present_test.sh GORV_BINARY BUILD_DIR}
build=${2:?usage: present_test.sh GORV_BINARY BUILD_DIR}
. "$(dirname "$0")/lib/xvfb.sh"

if [ "${1:-}" != --inside ]; then
  need_tools xvfb-run xdotool awk
  [ -d "$build/demo" ] || { echo "FAIL: $build/demo is missing"; exit 1; }
  run_inside_xvfb "$0" "$gorv" "$build"
fi
gorv=$2
build=$3

start_work

cp -r "$build/demo" "$work/demo"
cp "$gorv" "$work/demo/gorv"
game=$work/demo
log=$game/data/consolelog.txt
presents=$work/present.log
rm -f "$log"

(cd "$game" && GORV_PRESENT_LOG="$presents" exec ./gorv) >"$work/out.txt" 2>"$work/err.txt" &
pid=$!

find_window "Saltmarsh Lantern" 10
play_from_title_menu "$log" "$wid"

# The world has faded in after the engine loop started: from here on only the loop presents.
faded_in() {
  awk '/ENGINE LOOP:/ { loop = 1 } loop && /DISPLAY EFFECT: +fade in/ { found = 1 } END { exit !found }' "$log" 2>/dev/null
}
poll 60 faded_in || fail "the world did not fade in after the engine loop started"
lines() { wc -l <"$presents"; }
start=$(lines)

# reached N: the present log holds at least N lines.
reached() { [ "$(lines)" -ge "$1" ]; }
xdotool windowfocus --sync "$wid"
xdotool keydown Right
poll 60 reached $((start + 90)) || fail "fewer than 90 presents in a minute of walking right"
xdotool keyup Right
xdotool keydown Left
poll 60 reached $((start + 180)) || fail "fewer than 180 presents in two minutes of walking"
xdotool keyup Left
end=$(lines)

kill -TERM "$pid"
ended() { ! kill -0 "$pid" 2>/dev/null; }
poll 20 ended || fail "the engine did not end after the close request"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit code $rc"

# Lines start+1 to end: "SECONDS KIND PACED". Redraws answer the window system (an expose)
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
