# Sourced by the desktop tests. Each starts outside an Xvfb server, where it checks its tools,
# then runs again inside a server of its own with --inside before its arguments.

# In a sanitizer build: the OpenGL drivers are unloaded before the leak check runs, so their
# own allocations show up as leaks of unknown modules. Every other check stays on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# fail MESSAGE: shows the files of $work matching the patterns in fail_files, then exits 1.
fail_files=(err.txt)
fail() {
  echo "FAIL: $*"
  local pattern f
  for pattern in "${fail_files[@]}"; do
    for f in "${work:-/nonexistent}"/$pattern; do
      [ -f "$f" ] && { echo "--- $(basename "$f")"; cat "$f"; }
    done
  done
  exit 1
}

# need_tools TOOL...: skipped (exit 77) unless every tool is installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
  done
}

# run_inside_xvfb SCRIPT ARG...: becomes "SCRIPT --inside ARG..." under a server of its own.
run_inside_xvfb() {
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$1" --inside "${@:2}"
}

# start_work: a fresh folder $work, removed at the end with the process whose id is in $pid;
# SDL draws to the server at one window pixel per screen pixel, as screenshots are read.
start_work() {
  work=$(mktemp -d)
  pid=
  trap cleanup EXIT
  export SDL_VIDEODRIVER=x11
  export GORV_WINDOW_SCALE=1
}
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}

# poll SECONDS COMMAND...: runs COMMAND every 0.05 s until it succeeds (then status 0) or
# SECONDS (whole) have passed (then status 1).
poll() {
  local i
  for ((i = 0; i < $1 * 20; i++)); do
    "${@:2}" && return 0
    sleep 0.05
  done
  return 1
}

# find_window TITLE SECONDS: $wid, the first window whose title matches the pattern TITLE.
window_titled() {
  wid=$(xdotool search --name "$1" 2>/dev/null | head -1)
  [ -n "$wid" ]
}
find_window() {
  poll "$2" window_titled "$1" || fail "no window titled '$1'"
}

# play_from_title_menu LOG WINDOW: a game with a title menu waits there for a choice. Once the
# console log LOG shows the menu loaded, space in WINDOW chooses its first choice ("playgame"
# in the demo), so the game plays.
play_from_title_menu() {
  poll 60 grep -qaF "MENU LOADED:" "$1" 2>/dev/null || fail "no title menu in the console log"
  xdotool windowfocus --sync "$2"
  xdotool key space
}

# copy_demo GORV BUILD: the staged demo of the build folder BUILD copied to $work/demo with
# GORV as its program; sets game (its folder) and log (its console log, not there yet).
copy_demo() {
  cp -r "$2/demo" "$work/demo"
  cp "$1" "$work/demo/gorv"
  game=$work/demo
  log=$game/data/consolelog.txt
  rm -f "$log"
}

# demo_test ARG...: the start of a test that plays the demo, given the test's own arguments
# (GORV_BINARY BUILD_DIR, or --inside and those two under its server). Outside a server it
# checks xvfb-run, xdotool and the tools in demo_tools, and the staged demo, then runs the test
# again inside a server; inside it sets gorv and build, makes $work and copies the demo there.
demo_tools=()
demo_test() {
  if [ "$1" != --inside ]; then
    need_tools xvfb-run xdotool "${demo_tools[@]}"
    [ -d "$2/demo" ] || { echo "FAIL: $2/demo is missing"; exit 1; }
    run_inside_xvfb "$0" "$1" "$2"
  fi
  gorv=$2
  build=$3
  start_work
  copy_demo "$gorv" "$build"
}

# in_play: the console log $log shows the world faded in after the engine loop started.
in_play() {
  awk '/ENGINE LOOP:/ { loop = 1 } loop && /DISPLAY EFFECT: +fade in/ { found = 1 } END { exit !found }' "$log" 2>/dev/null
}

# close_engine SECONDS: a close request to the engine $pid (SIGTERM, which SDL turns into one);
# it must end within SECONDS, with exit code 0.
engine_ended() { ! kill -0 "$pid" 2>/dev/null; }
close_engine() {
  kill -TERM "$pid"
  poll "$1" engine_ended || fail "the engine did not end after the close request"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" = 0 ] || fail "exit code $rc"
}
