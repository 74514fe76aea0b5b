# Sourced by the desktop tests. Each starts outside an Xvfb server, where it checks its tools,
# then runs again inside a server of its own with --inside before its arguments.

# In a sanitizer build: the OpenGL drivers are unloaded before the leak check runs, so their
# own allocations show up as leaks of unknown modules. Every other check stays on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# fail MESSAGE: shows the files of $work matching the patterns in fail_files and the end of the
# console log $log, then exits 1.
fail_files=(err.txt)
fail() {
  echo "FAIL: $*"
  local pattern f
  for pattern in "${fail_files[@]}"; do
    for f in "${work:-/nonexistent}"/$pattern; do
      [ -f "$f" ] && { echo "--- $(basename "$f")"; cat "$f"; }
    done
  done
  [ -n "${log:-}" ] && [ -f "$log" ] && { echo "--- the console log's last lines"; tail -n 20 "$log"; }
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
# -noreset: by default the server resets whenever its last client leaves, and the reset closes
# a connection that was still being set up, so the engine opening its window just as one of
# the test's xdotool calls left would fail ("x11 not available"), about one start in a hundred
# on a busy machine.
run_inside_xvfb() {
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$1" --inside "${@:2}"
}

# demo_test SCRIPT TOOL... -- ARG...: the start of a test on the demo, whose arguments ARG are
# the gorv binary and the build folder. Outside a server it checks the tools and runs SCRIPT
# again inside one (the demo is copied from the source tree by stage_demo); inside, $gorv and
# $build are set.
demo_test() {
  local script=$1 tools=()
  shift
  while [ "$1" != -- ]; do
    tools+=("$1")
    shift
  done
  shift
  if [ "${1:-}" != --inside ]; then
    gorv=${1:?usage: $(basename "$script") GORV_BINARY BUILD_DIR}
    build=${2:?usage: $(basename "$script") GORV_BINARY BUILD_DIR}
    need_tools "${tools[@]}"
    run_inside_xvfb "$script" "$gorv" "$build"
  fi
  gorv=$2
  build=$3
}

# start_work: a fresh folder $work, removed at the end with the process whose id is in $pid
# and the test's helper processes in $helpers; SDL draws to the server at one window pixel per
# screen pixel, as screenshots are read.
start_work() {
  work=$(mktemp -d)
  pid=
  helpers=()
  trap cleanup EXIT
  export SDL_VIDEODRIVER=x11
  export GORV_WINDOW_SCALE=1
}
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  local helper
  for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null; done
  rm -rf "$work"
}

# Every wait is for a condition (a line, a window, a picture). Its guard only ends a wait that
# would never end, far beyond what the condition takes on a machine with every core busy.
guard=90

# poll SECONDS COMMAND...: runs COMMAND every 0.05 s until it succeeds (then status 0) or
# SECONDS (whole) have passed (then status 1). An engine ($pid) that ends meanwhile fails the
# test at once with its exit code, unless COMMAND came true by then: nothing it waits for can
# come true any more.
poll() {
  local end=$((SECONDS + $1)) rc=0
  until "${@:2}"; do
    if [ -n "${pid:-}" ] && engine_ended; then
      "${@:2}" && return 0
      wait "$pid" || rc=$?
      pid=
      fail "the engine ended with exit code $rc while the test waited for: ${*:2}"
    fi
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}

# find_window TITLE: $wid, the first window whose title matches the pattern TITLE.
window_titled() {
  wid=$(xdotool search --name "$1" 2>/dev/null | head -1)
  [ -n "$wid" ]
}
find_window() {
  poll "$guard" window_titled "$1" || fail "no window titled '$1'"
}

# play_from_title_menu LOG WINDOW: a game with a title menu waits there for a choice. Once the
# console log LOG shows the menu loaded, space in WINDOW chooses its first choice ("playgame"
# in the demo), so the game plays.
play_from_title_menu() {
  poll "$guard" grep -qaF "MENU LOADED:" "$1" 2>/dev/null || fail "no title menu in the console log"
  xdotool windowfocus --sync "$2"
  xdotool key space
}

# stage_demo GORV: a copy of the demo of the source tree (never a staged copy, whose save a
# player may have changed) in $work/demo with the binary beside it, starting a new game; $game
# is the folder and $log its console log, absent so that it holds this run alone.
stage_demo() {
  cp -r "$(dirname "${BASH_SOURCE[0]}")/../../../demo" "$work/demo"
  cp "$1" "$work/demo/gorv"
  game=$work/demo
  cp "$game/save/defaultsave.ddf" "$game/save/savedata.ddf"
  log=$game/data/consolelog.txt
  rm -f "$log"
}

# wait_log TEXT: until the console log $log holds TEXT.
wait_log() {
  poll "$guard" grep -qaF "$1" "$log" 2>/dev/null || fail "no '$1' in the console log"
}

# close_engine: a close request (SIGTERM) to the engine $pid, which must end with exit code 0.
close_engine() {
  kill -TERM "$pid"
  poll "$guard" engine_ended || fail "the engine did not end after the close request"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" = 0 ] || fail "exit code $rc"
}
engine_ended() { ! kill -0 "$pid" 2>/dev/null; }

# in_play: the console log $log shows the world faded in after the engine loop started (from
# then on only the loop presents, one frame a pass).
in_play() {
  awk '/ENGINE LOOP:/ { loop = 1 } loop && /DISPLAY EFFECT: +fade in/ { found = 1 } END { exit !found }' "$log" 2>/dev/null
}
