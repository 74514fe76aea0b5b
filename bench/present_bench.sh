#!/usr/bin/env bash
# How evenly the desktop backend presents the demo's frames, and what the engine's main thread
# costs while it waits, in a real window under an Xvfb server of its own.
#
# Usage: bench/present_bench.sh [options] NAME=BUILD_DIR [NAME=BUILD_DIR ...]
#   BUILD_DIR     a build folder holding the binary (BUILD_DIR/gorv); two builds, e.g.
#                 before=build-main after=build, are measured in turns within every repetition,
#                 both on the demo of this source tree (demo/), started as a new game
#   --bench DIR   the benchmark build holding bench/pace_baseline and bench/libswap_shim.so
#                 (default: build-bench)
#   --reps N      repetitions (default 3); the order of the builds alternates between them
#   --walk S      seconds of walking (default 20)
#   --idle S      seconds of measuring the main thread at the title menu and standing in play
#                 (default 10)
#
# Every run measures, on a fresh copy of the demo (as the real-window tests make it):
# - menu, play: at the title menu, then standing in play, over --idle seconds: the main
#   thread's CPU time, read from /proc/PID/task/PID/stat (the main thread only: the GL driver's
#   and the sound output's threads are not counted), as a share of one core; beside it the CPU
#   share of pace_baseline pacing meanwhile at the same rate (1000 a second at the menu, whose
#   key loop paces so; HERTZ in play), the cost of the sleeping alone; the presents a second;
#   and the main thread's system calls a second, counted by the kernel's syscall tracepoints
#   with perf stat (-t on that thread alone; nothing is slowed): sleeps (clock_nanosleep,
#   nanosleep), waits (poll, ppoll) and X reads (recvmsg, read). Without perf: "-".
# - walk: the right and left arrow keys held by turns (1.5 s each, with xdotool) for --walk
#   seconds. The intervals between the presents made meanwhile (every present: frames,
#   automatic presents and redraws): how many, the share within 1 ms of 1/HERTZ, the share
#   under half of 1/HERTZ, "lone" short ones (under half, not right after one of more than one
#   and a half periods: the pacing rule makes the interval after a late frame short, and does
#   so in the baseline too; a lone short one is a present that is no paced frame of its own),
#   percentiles and the longest. With the engine's own present log also "extra": presents that
#   are not a frame, or a frame not one paced call after the one before.
# - base: pace_baseline, a bare loop with the engine's pacing rule and nothing else, run at
#   HERTZ during the walk, the same figures.
# - banner (a second start of the demo): "Controls" chosen at the title menu, whose banner
#   types the controls over the menu, drawn without presenting; for 4 s: the presents a second
#   and the share of intervals within 1 ms of a whole number of display periods (1/60 s: Xvfb
#   reports no refresh rate), the pace of automatic presenting, and how many came less than half
#   a period after the one before.
# Presents are taken from the engine's present log (GORV_PRESENT_LOG); an engine built before
# it existed is run with the swap logger preloaded instead (GORV_SWAP_LOG), which records the
# same instants: every SDL_GL_SwapWindow.
#
# Prints the figures of every run and, at the end, their medians over the repetitions.
set -u

if [ "${1:-}" != --inside ]; then
  for tool in xvfb-run xdotool awk; do
    command -v "$tool" >/dev/null || { echo "present_bench: $tool is not installed" >&2; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" --inside "$@"  # -noreset: see tests/desktop/lib/xvfb.sh
fi
shift
# poll, stage_demo, in_play and engine_ended, shared with the real-window tests.
. "$(dirname "$0")/../tests/desktop/lib/xvfb.sh"

bench=build-bench reps=3 walk=20 idle=10
builds=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bench) bench=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --walk) walk=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    *=*) builds+=("$1"); shift ;;
    *) echo "present_bench: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ ${#builds[@]} -gt 0 ] || { echo "usage: present_bench.sh [options] NAME=BUILD_DIR ..." >&2; exit 2; }
for b in "${builds[@]}"; do
  [ -x "${b#*=}/gorv" ] || { echo "present_bench: no ${b#*=}/gorv (build the target gorv there)" >&2; exit 1; }
done
baseline=$bench/bench/pace_baseline
shim=$(realpath "$bench/bench/libswap_shim.so" 2>/dev/null)
[ -x "$baseline" ] || { echo "present_bench: no $baseline (build the target pace_baseline)" >&2; exit 1; }
[ -f "$shim" ] || { echo "present_bench: no $bench/bench/libswap_shim.so (build the target swap_shim)" >&2; exit 1; }
counting=1
if ! command -v perf >/dev/null || ! perf stat -e syscalls:sys_enter_recvmsg -- true >/dev/null 2>&1; then
  echo "present_bench: perf cannot count system calls here: those figures are left out" >&2
  counting=
fi

export SDL_VIDEODRIVER=x11
ticks_per_second=$(getconf CLK_TCK)
display_period=16.6667
results=$(mktemp)
work=
pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
  rm -f "$results"
}
trap cleanup EXIT

now() { date +%s.%N; }
# later A B: whether the time A is past B.
later() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

logged() { grep -qaF "$1" "$log" 2>/dev/null; }
presents() { [ -f "$work/present.log" ] && wc -l <"$work/present.log" || echo 0; }
main_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat"; }

# record KEY VALUE...: figures of the current run, as "KEY VALUE" pairs.
record() {
  while [ $# -ge 2 ]; do
    echo "$name $rep $1 $2" >>"$results"
    shift 2
  done
}

# start_demo: a fresh copy of the demo with the binary of $dir, running at its title menu; sets
# pid, wid.
start_demo() {
  work=$(mktemp -d)
  stage_demo "$dir/gorv"
  local logging=(GORV_PRESENT_LOG="$work/present.log")
  grep -qa GORV_PRESENT_LOG "$work/demo/gorv" || logging=(LD_PRELOAD="$shim" GORV_SWAP_LOG="$work/present.log")
  (cd "$work/demo" && exec env "${logging[@]}" ./gorv) >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
  poll 60 logged "MENU LOADED:" || { echo "$name: no title menu" >&2; cat "$work/err.txt" >&2; exit 1; }
  wid=$(xdotool search --name "Saltmarsh Lantern" | head -1)
  sleep 1  # the menu's music starts, its first frames are shown
}

stop_demo() {
  kill -TERM "$pid"
  poll 20 engine_ended || kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
  rm -rf "$work"
  work=
}

# measure PLACE RATE: the main thread over $idle seconds, and a bare loop pacing at RATE.
measure() {
  local t0 c0 n0 t1 c1 n1 counter=
  "$baseline" "$2" "$idle" /dev/null >"$work/bare.txt" &
  local base=$!
  if [ -n "$counting" ]; then
    perf stat -x, -o "$work/calls.txt" -t "$pid" -e syscalls:sys_enter_clock_nanosleep,syscalls:sys_enter_nanosleep \
      -e syscalls:sys_enter_poll,syscalls:sys_enter_ppoll,syscalls:sys_enter_recvmsg,syscalls:sys_enter_read \
      -- sleep "$idle" &
    counter=$!
  fi
  t0=$(now) c0=$(main_ticks) n0=$(presents)
  sleep "$idle"
  t1=$(now) c1=$(main_ticks) n1=$(presents)
  wait "$base"
  # shellcheck disable=SC2046
  record $(awk -v p="$1" -v t0="$t0" -v t1="$t1" -v c=$((c1 - c0)) -v n=$((n1 - n0)) -v hz="$ticks_per_second" \
    'BEGIN { t = t1 - t0; printf "%s.cpu %.1f %s.presents %.1f", p, 100 * c / hz / t, p, n / t }')
  record "$1.bare" "$(awk '{ sub("%", "", $2); print $2 }' "$work/bare.txt")"
  if [ -n "$counter" ]; then
    wait "$counter"
    # shellcheck disable=SC2046
    record $(awk -F, -v p="$1" -v t="$idle" '
      $3 ~ /nanosleep/ { s += $1 } $3 ~ /poll/ { w += $1 } $3 ~ /recvmsg|_read$/ { r += $1 }
      END { printf "%s.sleeps %.0f %s.waits %.0f %s.xreads %.0f", p, s / t, p, w / t, p, r / t }' "$work/calls.txt")
  fi
}

# intervals FILE: the intervals between the times in FILE (first field), in ms, in order.
intervals() { awk 'NR > 1 { printf "%.4f\n", ($1 - last) * 1000 } { last = $1 }' "$1"; }

# interval_stats PLACE PERIOD_MS FILE: the walk's figures of the times in FILE.
interval_stats() {
  intervals "$3" >"$work/intervals.txt"
  # shellcheck disable=SC2046
  record $(awk -v p="$2" -v w="$1" '
    $1 < p / 2 && !(prev > 1.5 * p) { lone++ }
    { prev = $1 }
    END { printf "%s.lone %d", w, lone }' "$work/intervals.txt")
  # shellcheck disable=SC2046
  record $(sort -n "$work/intervals.txt" | awk -v p="$2" -v w="$1" '
    { d[NR] = $1; if ($1 - p <= 1 && p - $1 <= 1) within++; if ($1 < p / 2) under++ }
    function pct(q) { return d[int(q * (NR - 1)) + 1] }
    END {
      printf "%s.n %d %s.within %.1f %s.under %.1f ", w, NR, w, 100 * within / NR, w, 100 * under / NR
      printf "%s.p1 %.2f %s.p5 %.2f %s.p50 %.2f %s.p95 %.2f %s.p99 %.2f %s.max %.2f",
        w, pct(0.01), w, pct(0.05), w, pct(0.5), w, pct(0.95), w, pct(0.99), w, d[NR]
    }')
}

walk_keys() {
  local end key=Left
  end=$(awk -v t="$(now)" -v w="$walk" 'BEGIN { printf "%.3f", t + w }')
  xdotool windowfocus --sync "$wid"
  while later "$end" "$(now)"; do
    [ "$key" = Left ] && key=Right || key=Left
    xdotool keydown "$key"
    sleep 1.5
    xdotool keyup "$key"
  done
}

run_one() {
  local hertz period n0 n1
  start_demo
  hertz=$(sed -n 15p "$work/demo/data/engine.ddf" | tr -d '\r')  # HERTZ: item 15 of the metadata
  period=$(awk -v h="$hertz" 'BEGIN { printf "%.4f", 1000 / h }')
  measure menu 1000  # the menu's key loop paces at 1000 passes a second

  xdotool windowfocus --sync "$wid"
  xdotool key space
  poll 60 in_play || { echo "$name: the world did not fade in" >&2; exit 1; }
  sleep 1
  measure play "$hertz"

  n0=$(presents)
  "$baseline" "$hertz" "$walk" "$work/baseline.txt" >/dev/null &
  local base=$!
  walk_keys
  wait "$base"
  n1=$(presents)
  sed -n "$((n0 + 1)),${n1}p" "$work/present.log" >"$work/walk.txt"
  interval_stats walk "$period" "$work/walk.txt"
  interval_stats base "$period" "$work/baseline.txt"
  # The engine's own log says what each present was and how many paced calls came before it.
  if [ "$(awk 'NR == 1 { print $2 }' "$work/walk.txt")" != swap ]; then
    record walk.extra "$(awk '$2 != "frame" || (NR > 1 && $3 != last + 1) { n++ } { last = $3 } END { print n + 0 }' "$work/walk.txt")"
  fi
  stop_demo

  # A wait that automatic presenting shows: the controls banner over the title menu.
  start_demo
  xdotool windowfocus --sync "$wid"
  n0=$(presents)
  xdotool key --delay 100 Down Down space
  sleep 4
  n1=$(presents)
  sed -n "$((n0 + 1)),${n1}p" "$work/present.log" >"$work/banner.txt"
  # shellcheck disable=SC2046
  record $(intervals "$work/banner.txt" | awk -v p="$display_period" -v t=4 '
    { k = int($1 / p + 0.5); if (k >= 1 && $1 - k * p <= 1 && k * p - $1 <= 1) grid++; if ($1 < p / 2) soon++ }
    END { printf "banner.presents %.1f banner.grid %.1f banner.soon %d", (NR + 1) / t, NR ? 100 * grid / NR : 0, soon }')
  stop_demo
}

# show NAME REP|median FIGURE...: one line per place of the figures of NAME.
show() {
  awk -v n="$1" -v r="$2" '
    $1 == n && (r == "median" || $2 == r) { v[$3] = v[$3] " " $4; keys[$3] = 1 }
    function median(k,  a, m, i, j, t) {
      if (!(k in v)) return "-"
      m = split(substr(v[k], 2), a, " ")
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
      return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    function f(k) { return median(k) }
    END {
      h = sprintf("%-8s %6s", n, r == "median" ? "median" : "rep " r)
      for (i = 0; i < 2; i++) {
        p = i ? "play" : "menu"
        printf "%s %-6s cpu %s%% (bare loop %s%%), %s presents/s, %s sleeps/s, %s waits/s, %s X reads/s\n", h, p ":",
          f(p ".cpu"), f(p ".bare"), f(p ".presents"), f(p ".sleeps"), f(p ".waits"), f(p ".xreads")
        h = sprintf("%15s", "")
      }
      for (i = 0; i < 2; i++) {
        p = i ? "base" : "walk"
        printf "%s %-6s %s intervals, %s%% within 1 ms, %s%% under half (%s lone%s); ms p1 %s p5 %s p50 %s p95 %s p99 %s max %s\n",
          h, p ":", f(p ".n"), f(p ".within"), f(p ".under"), f(p ".lone"), p == "walk" && "walk.extra" in v ? ", " f("walk.extra") " extra" : "",
          f(p ".p1"), f(p ".p5"), f(p ".p50"), f(p ".p95"), f(p ".p99"), f(p ".max")
      }
      printf "%s %-6s %s presents/s, %s%% on the display period, %s sooner\n", h, "banner:",
        f("banner.presents"), f("banner.grid"), f("banner.soon")
    }' "$results"
}

echo "the demo at HERTZ; windows at the engine's own scale on a 1024x768 Xvfb screen"
for ((rep = 1; rep <= reps; rep++)); do
  order=("${builds[@]}")
  if ((rep % 2 == 0)); then
    order=()
    for ((i = ${#builds[@]} - 1; i >= 0; i--)); do order+=("${builds[i]}"); done
  fi
  for b in "${order[@]}"; do
    name=${b%%=*} dir=${b#*=}
    run_one
    show "$name" "$rep"
  done
done

echo
echo "medians over $reps repetitions:"
for b in "${builds[@]}"; do show "${b%%=*}" median; done
