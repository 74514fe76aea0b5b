#!/usr/bin/env bash
# The desktop backend in a real X window, under its own Xvfb server: window_probe shows four
# coloured quadrants (red, green / blue, yellow) in a 320x200 screen image; keys and mouse
# clicks are injected with xdotool, what the probe reports is checked, and screenshots of the
# display show the image placed with square pixels and black bars after resizes. Also checked:
# the close request (held when asked for, ending the run at once before), and a clean failure
# on a machine without a display.
# Arguments: the gorv binary (not used here) and the build folder. Exit 77: skipped.
set -u

build=${2:?usage: window_test.sh GORV_BINARY BUILD_DIR}
probe=$build/tests/window_probe
. "$(dirname "$0")/lib/xvfb.sh"
fail_files=('out*.txt' 'err*.txt')

if [ "${1:-}" != --inside ]; then
  need_tools xvfb-run xdotool import convert
  [ -x "$probe" ] || { echo "FAIL: $probe is missing"; exit 1; }

  # No display: one clear line on stderr and a plain non-zero exit (no crash, no hang).
  for driver in unset "" offscreen; do
    if [ "$driver" = unset ]; then
      err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout "$guard" "$probe" 2>&1 >/dev/null)
    else
      err=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$driver" timeout "$guard" "$probe" 2>&1 >/dev/null)
    fi
    rc=$?
    [ "$rc" = 1 ] || { echo "FAIL: without a display (driver '$driver') the exit code is $rc"; echo "$err"; exit 1; }
    # The offscreen driver gets as far as the GL drivers, which may add warnings of their own.
    lines=$(printf '%s\n' "$err" | grep -c .)
    if [ "$driver" = offscreen ]; then
      printf '%s\n' "$err" | grep -q '^gorv: cannot open a window: ' || lines=0
    else
      case "$err" in "gorv: cannot open a window: "*) ;; *) lines=0 ;; esac
    fi
    if [ "$lines" = 0 ] || { [ "$driver" != offscreen ] && [ "$lines" != 1 ]; }; then
      echo "FAIL: stderr without a display (driver '$driver'):"
      echo "$err"
      exit 1
    fi
  done

  run_inside_xvfb "$0" "$build"
fi

start_work

# wait_for FILE LINE: until FILE holds LINE (whole line).
wait_for() {
  poll "$guard" grep -qxF "$2" "$1" 2>/dev/null || fail "no line '$2' in $(basename "$1")"
}

# sized W H: whether the window is W x H now (sets WIDTH, HEIGHT, X, Y from its geometry).
sized() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]
}

# resize W H: resizes the window and waits until it has that size.
resize() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  xdotool windowsize "$wid" "$1" "$2"
  poll "$guard" sized "$1" "$2" || fail "window is ${WIDTH}x$HEIGHT, not $1x$2"
}

# pixel_is X Y RRGGBB: whether the current screenshot's pixel at X,Y is that colour, each channel
# within 24 (sets GOT to what it is).
pixel_is() {
  GOT=$(convert "$current_shot" -crop "1x1+$1+$2" +repage -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1)
  GOT=${GOT#\#}
  [ ${#GOT} = 6 ] || return 1
  local c
  for c in 0 2 4; do
    local g=$((16#${GOT:c:2})) e=$((16#${3:c:2}))
    ((g - e <= 24 && e - g <= 24)) || return 1
  done
}

# shot NAME X Y RRGGBB: a screenshot of the display, taken again until its pixel at X,Y is that
# colour: the window shows its picture some frames after a move or a resize (it redraws when
# the window system has told it), so the shot waits for a pixel that only the new picture has.
shot_once() {
  import -silent -window root "$work/$1.png" || fail "no screenshot"
  current_shot=$work/$1.png
  pixel_is "$2" "$3" "$4"
}
shot() {
  poll "$guard" shot_once "$@" || fail "$1: the picture never showed #$4 at $2,$3 (#$GOT)"
}

# colour X Y RRGGBB WHAT: the screenshot's pixel at window point X,Y, each channel within 24.
colour() {
  pixel_is "$1" "$2" "$3" || fail "$4: pixel $1,$2 is #$GOT, expected #$3 ($(basename "$current_shot"))"
}

RED=ff0000 GREEN=00ff00 BLUE=0000ff YELLOW=ffff00 BLACK=000000

# ---- First run: asks for the close request, so a close is reported, not ending the run ----
"$probe" >"$work/out1.txt" 2>"$work/err1.txt" &
pid=$!
wait_for "$work/out1.txt" ready
find_window '^gorv window probe$'
xdotool windowmove --sync "$wid" 0 0
sized 320 200 || fail "window is ${WIDTH}x$HEIGHT, not 320x200"
[ "$X" = 0 ] && [ "$Y" = 0 ] || fail "window did not move to 0,0 (at $X,$Y)"

# Windowed at the screen size: one window pixel per image pixel, edges exact.
shot windowed 319 199 $YELLOW
colour 80 50 $RED "top left quadrant"
colour 240 50 $GREEN "top right quadrant"
colour 80 150 $BLUE "bottom left quadrant"
colour 240 150 $YELLOW "bottom right quadrant"
colour 0 0 $RED "first pixel"
colour 159 99 $RED "last red pixel"
colour 160 99 $GREEN "first green pixel"
colour 159 100 $BLUE "first blue pixel"
colour 319 199 $YELLOW "last pixel"

# Keys in the engine's form: typed characters, Enter, Escape, cursor and function keys.
xdotool windowfocus --sync "$wid"
xdotool mousemove --window "$wid" 160 100
xdotool key --delay 80 a Right Return Escape F11 shift+b BackSpace Tab Home
wait_for "$work/out1.txt" "key 00 47"
got=$(grep '^key ' "$work/out1.txt" | tr '\n' '|')
expected="key 61|key 00 4d|key 0d|key 1b|key 00 85|key 42|key 08|key 09|key 00 47|"
[ "$got" = "$expected" ] || fail "keys: got '$got', expected '$expected'"

# Held state by engine key code, and auto-repeat while a key is held.
xdotool keydown Up
wait_for "$work/out1.txt" "held 18432"
repeated() { [ "$(grep -cx 'key 00 48' "$work/out1.txt")" -ge 2 ]; }
poll "$guard" repeated || fail "a held Up key entered the buffer $(grep -cx 'key 00 48' "$work/out1.txt") time(s), expected repeats"
xdotool keyup Up
wait_for "$work/out1.txt" "released 18432"

# Mouse buttons in screen-image pixels.
xdotool mousemove --window "$wid" 100 50 click 1
wait_for "$work/out1.txt" "button 100 50 1"
wait_for "$work/out1.txt" "button 100 50 0"
xdotool mousemove --window "$wid" 300 190 click 3
wait_for "$work/out1.txt" "button 300 190 2"
xdotool click 4
wait_for "$work/out1.txt" "wheel 300 190 -1"
xdotool click 5
wait_for "$work/out1.txt" "wheel 300 190 1"
xdotool mousemove --window "$wid" 17 23 key p
wait_for "$work/out1.txt" "pointer 17 23"

# The user's fullscreen shortcut (Alt+Enter) switches by itself until the engine turns it off;
# then Alt+Enter is an ordinary Enter.
xdotool key alt+Return
wait_for "$work/out1.txt" "fullscreen 1"
xdotool key alt+Return
wait_for "$work/out1.txt" "fullscreen 0"
enters() { [ "$(grep -cx 'key 0d' "$work/out1.txt")" = "$1" ]; }
enters 1 || fail "the fullscreen shortcut entered a key"
xdotool key s alt+Return
poll "$guard" enters 2 || fail "Alt+Enter with the shortcut off did not enter Enter"
[ "$(grep -cx 'fullscreen 1' "$work/out1.txt")" = 1 ] || fail "Alt+Enter switched fullscreen while the shortcut was off"
sized 320 200 || fail "after fullscreen and back the window is ${WIDTH}x$HEIGHT"

# Resized to 640x480: scale 2 with 40-pixel bars above and below, still exact.
resize 640 480
shot doubled 639 439 $YELLOW
colour 320 20 $BLACK "bar above"
colour 320 39 $BLACK "last bar row above"
colour 0 40 $RED "first image pixel"
colour 319 40 $RED "last red column"
colour 320 40 $GREEN "first green column"
colour 319 239 $RED "last red row"
colour 319 240 $BLUE "first blue row"
colour 639 439 $YELLOW "last image pixel"
colour 320 440 $BLACK "first bar row below"
colour 320 470 $BLACK "bar below"
xdotool mousemove --window "$wid" 401 281 click 1
wait_for "$work/out1.txt" "button 200 120 1"
xdotool mousemove --window "$wid" 10 5 click 1
wait_for "$work/out1.txt" "button 5 0 1"
xdotool mousemove --window "$wid" 635 475 key p
wait_for "$work/out1.txt" "pointer 317 199"

# Resized to 1000x700: scale 3.125 (1000x625, smoothed) with bars of 37 and 38 pixels.
resize 1000 700
shot scaled 750 506 $YELLOW
colour 500 15 $BLACK "bar above"
colour 500 690 $BLACK "bar below"
colour 250 193 $RED "top left quadrant"
colour 750 193 $GREEN "top right quadrant"
colour 250 506 $BLUE "bottom left quadrant"
colour 750 506 $YELLOW "bottom right quadrant"

# A close request (SDL turns SIGTERM into one) is reported to the asking probe.
kill -TERM "$pid"
wait_for "$work/out1.txt" close
wait "$pid"
rc=$?
pid=
[ "$rc" = 3 ] || fail "first run ended with $rc, expected 3 (close request taken)"

# ---- Second run: never asks, so a close ends the process at once through ProgramEnd ----
"$probe" --no-ask >"$work/out2.txt" 2>"$work/err2.txt" &
pid=$!
wait_for "$work/out2.txt" ready
kill -TERM "$pid"
wait_for "$work/out2.txt" "end 0"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "second run ended with $rc, expected 0"
grep -qx close "$work/out2.txt" && fail "second run reported a close request instead of ending"

echo "window test passed"
exit 0
