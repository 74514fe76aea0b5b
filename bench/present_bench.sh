#!/usr/bin/env bash
# How evenly the desktop backend presents the demo's frames, and what the engine's main thread
# costs while it waits, in a real window under an Xvfb server of its own.
#
# Usage: bench/present_bench.sh [options] NAME=BUILD_DIR [NAME=BUILD_DIR ...]
#   BUILD_DIR     a build folder with its staged demo (BUILD_DIR/demo/gorv); two builds, e.g.
#                 before=build-main after=build, are measured in turns within every repetition
#   --bench DIR   the benchmark build holding bench/pace_baseline and bench/libswap_shim.so
#                 (default: build-bench)
#   --reps N      repetitions (default 3); the order of the builds alternates between them
#   --walk S      seconds of walking (default 20)
#   --idle S      seconds of measuring the main thread at the title menu and standing in play
#                 (default 10)
#
# For every run:
# - The title menu, then standing in play: the main thread's CPU time over --idle seconds, read
#   from /proc/PID/task/PID/stat (the main thread only: the GL driver's and the sound output's
#   threads are not counted), as a share of one core; beside it the CPU share of pace_baseline
#   pacing meanwhile at the same rate (1000 a second at the menu, whose key loop paces so; HERTZ
#   in play), the cost of the sleeping alone; the presents a second; and the main thread's
#   system calls a second, counted by the kernel's syscall tracepoints with perf stat (-t on
#   that thread alone; nothing is slowed): sleeps (clock_nanosleep, nanosleep), waits (poll,
#   ppoll) and X reads (recvmsg, read). Without perf those columns show "-".
# - Walking: the right and left arrow keys held by turns (1.5 s each, with xdotool) for --walk
#   seconds. The intervals between the presents made meanwhile (every present: frames,
#   automatic presents and redraws), and beside them the intervals of pace_baseline, a bare
#   loop with the engine's pacing rule, run at the same time: how many, the share within 1 ms
#   of 1/HERTZ, the share under half of 1/HERTZ, percentiles and the longest.
# Presents are taken from the engine's present log (GORV_PRESENT_LOG); an engine built before
# it existed is run with the swap logger preloaded instead (GORV_SWAP_LOG), which records the
# same instants: every SDL_GL_SwapWindow.
#
# Prints one line per run and, at the end, the medians over the repetitions per build.
set -u

if [ "${1:-}" != --inside ]; then
  for tool in xvfb-run xdotool awk; do
    command -v "$tool" >/dev/null || { echo "present_bench: $tool is not installed" >&2; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi
shift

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
baseline=$bench/bench/pace_baseline
shim=$(realpath "$bench/bench/libswap_shim.so" 2>/dev/null)
[ -x "$baseline" ] || { echo "present_bench: no $baseline (build the target pace_baseline)" >&2; exit 1; }
counting=1
if ! command -v perf >/dev/null || ! perf stat -e syscalls:sys_enter_recvmsg -- true >/dev/null 2>&1; then
  echo "present_bench: perf cannot count system calls here: those columns are left out" >&2
  counting=
fi

export SDL_VIDEODRIVER=x11
ticks_per_second=$(getconf CLK_TCK)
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

# poll SECONDS COMMAND...: COMMAND every 0.1 s until it succeeds (status 0) or time runs out.
poll() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    "${@:2}" && return 0
    sleep 0.1
  done
  return 1
}

logged() { grep -qaF "$1" "$work/demo/data/consolelog.txt" 2>/dev/null; }
# The world has faded in after the engine loop started.
in_play() {
  awk '/ENGINE LOOP:/ { loop = 1 } loop && /DISPLAY EFFECT: +fade in/ { found = 1 } END { exit !found }' \
    "$work/demo/data/consolelog.txt" 2>/dev/null
}
presents() { [ -f "$work/present.log" ] && wc -l <"$work/present.log" || echo 0; }
main_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat"; }

# measure RATE: "CPU% PRESENTS/S BARE% SLEEPS/S WAITS/S XREADS/S" of the main thread over $idle
# seconds; BARE is the CPU share of pace_baseline pacing at RATE meanwhile.
measure() {
  local t0 c0 n0 t1 c1 n1 bare counts="- - -"
  "$baseline" "$1" "$idle" /dev/null >"$work/bare.txt" &
  local base=$! counter=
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
  bare=$(awk '{ sub("%", "", $2); print $2 }' "$work/bare.txt")
  if [ -n "$counter" ]; then
    wait "$counter"
    counts=$(awk -F, -v t="$idle" '
      $3 ~ /nanosleep/ { s += $1 } $3 ~ /poll/ { w += $1 } $3 ~ /recvmsg|_read$/ { r += $1 }
      END { printf "%.0f %.0f %.0f", s / t, w / t, r / t }' "$work/calls.txt")
  fi
  awk -v t0="$t0" -v t1="$t1" -v c=$((c1 - c0)) -v n=$((n1 - n0)) -v hz="$ticks_per_second" -v b="$bare" \
    'BEGIN { t = t1 - t0; printf "%.1f %.1f %.1f", 100 * c / hz / t, n / t, b }'
  echo " $counts"
}

# interval_stats PERIOD_MS FILE: from the times in FILE (first field), "N WITHIN1MS% UNDERHALF%
# LONE P1 P5 P50 P95 P99 MAX" (ms). LONE counts the intervals under half a period that do not
# follow one of more than one and a half periods: the pacing rule catches a late frame up by
# making the next interval short, and so does the baseline; a lone short one is a present that
# is no paced frame of its own.
interval_stats() {
  awk 'NR > 1 { printf "%.4f\n", ($1 - last) * 1000 } { last = $1 }' "$2" >"$work/intervals.txt"
  local lone
  lone=$(awk -v p="$1" '$1 < p / 2 && !(prev > 1.5 * p) { n++ } { prev = $1 } END { print n + 0 }' "$work/intervals.txt")
  sort -n "$work/intervals.txt" | awk -v p="$1" -v lone="$lone" '
    { d[NR] = $1; if ($1 - p <= 1 && p - $1 <= 1) w++; if ($1 < p / 2) u++ }
    function pct(q,  i) { i = int(q * (NR - 1)) + 1; return d[i] }
    END {
      if (NR == 0) { print "0 - - - - - - - - -"; exit }
      printf "%d %.1f %.1f %d %.2f %.2f %.2f %.2f %.2f %.2f", NR, 100 * w / NR, 100 * u / NR, lone,
        pct(0.01), pct(0.05), pct(0.5), pct(0.95), pct(0.99), d[NR]
    }'
}

walk_keys() {
  local end
  end=$(awk -v t="$(now)" -v w="$walk" 'BEGIN { printf "%.3f", t + w }')
  xdotool windowfocus --sync "$wid"
  while later "$end" "$(now)"; do
    for key in Right Left; do
      xdotool keydown "$key"
      sleep 1.5
      xdotool keyup "$key"
    done
  done
}

run_one() {
  local name=$1 dir=$2 rep=$3
  work=$(mktemp -d)
  cp -r "$dir/demo" "$work/demo"
  local hertz period
  hertz=$(sed -n 15p "$work/demo/data/engine.ddf" | tr -d '\r')  # HERTZ: item 15 of the metadata
  period=$(awk -v h="$hertz" 'BEGIN { printf "%.4f", 1000 / h }')
  local logging=(GORV_PRESENT_LOG="$work/present.log")
  grep -qa GORV_PRESENT_LOG "$work/demo/gorv" || logging=(LD_PRELOAD="$shim" GORV_SWAP_LOG="$work/present.log")
  (cd "$work/demo" && exec env "${logging[@]}" ./gorv) >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!

  poll 60 logged "MENU LOADED:" || { echo "$name: no title menu" >&2; cat "$work/err.txt" >&2; exit 1; }
  sleep 1
  local menu
  menu=$(measure 1000)  # the menu's key loop paces at 1000 passes a second

  wid=$(xdotool search --name "Saltmarsh Lantern" | head -1)
  xdotool windowfocus --sync "$wid"
  xdotool key space
  poll 60 in_play || { echo "$name: the world did not fade in" >&2; exit 1; }
  sleep 1
  local play
  play=$(measure "$hertz")

  local n0 n1
  n0=$(presents)
  "$baseline" "$hertz" "$walk" "$work/baseline.txt" >/dev/null &
  local base=$!
  walk_keys
  wait "$base"
  n1=$(presents)
  local frames base_stats
  sed -n "$((n0 + 1)),${n1}p" "$work/present.log" >"$work/walk.txt"
  frames=$(interval_stats "$period" "$work/walk.txt")
  base_stats=$(interval_stats "$period" "$work/baseline.txt")

  kill -TERM "$pid"
  poll 20 eval '! kill -0 "$pid" 2>/dev/null' || kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
  rm -rf "$work"
  work=

  echo "$name $rep $menu $play $frames $base_stats" >>"$results"
  # shellcheck disable=SC2086
  set -- $menu $play $frames $base_stats
  printf '%-8s rep %s  menu: cpu %5s%% (bare loop %s%%) presents %5s/s sleeps %5s/s waits %5s/s X reads %5s/s\n' \
    "$name" "$rep" "$1" "$3" "$2" "$4" "$5" "$6"
  printf '%-8s        play: cpu %5s%% (bare loop %s%%) presents %5s/s sleeps %5s/s waits %5s/s X reads %5s/s\n' \
    "$name" "$7" "$9" "$8" "${10}" "${11}" "${12}"
  printf '%-8s        walk: %5s intervals, %5s%% within 1 ms, %4s%% under half (%s lone); ms p1 %s p5 %s p50 %s p95 %s p99 %s max %s\n' \
    "$name" "${13}" "${14}" "${15}" "${16}" "${17}" "${18}" "${19}" "${20}" "${21}" "${22}"
  printf '%-8s    baseline: %5s intervals, %5s%% within 1 ms, %4s%% under half (%s lone); ms p1 %s p5 %s p50 %s p95 %s p99 %s max %s\n' \
    "$name" "${23}" "${24}" "${25}" "${26}" "${27}" "${28}" "${29}" "${30}" "${31}" "${32}"
}

echo "period of the demo: 1/HERTZ; window at the engine's own scale on a 1024x768 Xvfb screen"
for ((rep = 1; rep <= reps; rep++)); do
  order=("${builds[@]}")
  if ((rep % 2 == 0)); then
    order=()
    for ((i = ${#builds[@]} - 1; i >= 0; i--)); do order+=("${builds[i]}"); done
  fi
  for b in "${order[@]}"; do
    run_one "${b%%=*}" "${b#*=}" "$rep"
  done
done

# Medians per build of every column (fields 3 on of the result lines).
echo
echo "medians over $reps repetitions:"
names=$(awk '{ print $1 }' "$results" | awk '!seen[$0]++')
for name in $names; do
  awk -v n="$name" '$1 == n' "$results" | awk -v n="$name" '
    { for (i = 3; i <= NF; i++) v[i, NR] = $i; nf = NF }
    function median(i,  k, j, t, a, m) {
      m = 0
      for (k = 1; k <= NR; k++) if (v[i, k] != "-") a[++m] = v[i, k] + 0
      if (m == 0) return "-"
      for (k = 1; k <= m; k++) for (j = k + 1; j <= m; j++) if (a[j] < a[k]) { t = a[k]; a[k] = a[j]; a[j] = t }
      return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    END {
      printf "%-8s menu: cpu %s%% (bare loop %s%%), %s presents/s, %s sleeps/s, %s waits/s, %s X reads/s\n", n, median(3), median(5), median(4), median(6), median(7), median(8)
      printf "%-8s play: cpu %s%% (bare loop %s%%), %s presents/s, %s sleeps/s, %s waits/s, %s X reads/s\n", n, median(9), median(11), median(10), median(12), median(13), median(14)
      printf "%-8s walk: %s%% within 1 ms, %s%% under half (%s lone), p1 %s p50 %s p99 %s max %s ms\n", n, median(16), median(17), median(18), median(19), median(21), median(23), median(24)
      printf "%-8s base: %s%% within 1 ms, %s%% under half (%s lone), p1 %s p50 %s p99 %s max %s ms\n", n, median(26), median(27), median(28), median(29), median(31), median(33), median(34)
    }'
done
