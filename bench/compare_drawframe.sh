#!/usr/bin/env bash
# Compares two builds of bench_drawframe on a shared, noisy machine. The two run by turns,
# ROUNDS times (the order swapped every round), each run with REPETITIONS repetitions of every
# benchmark in random order. Printed, as Markdown tables:
#   - for every benchmark, each build's median time over all its repetitions, with the lowest
#     and highest of its per-round medians, and the ratio of the two builds' medians;
#   - for every screen, each build's ratios DrawFrame : SdlSoftwareRle and DrawFrame : Memcpy:
#     the median of the per-round ratios (each from the medians of one run) with their lowest
#     and highest.
#
#   bench/compare_drawframe.sh BEFORE AFTER [ROUNDS [REPETITIONS [FILTER [MIN_TIME]]]]
#
# BEFORE and AFTER are bench_drawframe executables built in Release with -DGORV_BENCH=ON, for
# example main's and a branch's; give one of them twice to see the machine's noise alone.
# FILTER is a --benchmark_filter regular expression, MIN_TIME a --benchmark_min_time in seconds.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
before=$1 after=$2 rounds=${3:-3} reps=${4:-10} filter=${5:-.} minTime=${6:-0.2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for ((r = 1; r <= rounds; r++)); do
  order=(before after)
  if ((r % 2 == 0)); then order=(after before); fi
  for which in "${order[@]}"; do
    bin=$before
    [[ $which == after ]] && bin=$after
    echo "round $r of $rounds: $which ($(cut -d' ' -f1-3 /proc/loadavg) load)" >&2
    "$bin" --benchmark_filter="$filter" --benchmark_repetitions="$reps" --benchmark_min_time="$minTime" \
      --benchmark_enable_random_interleaving=true --benchmark_format=json 2>/dev/null |
      awk -F'"' -v w="$which" -v r="$r" '
        $2 == "name" { name = $4 }
        $2 == "run_type" { single = $4 == "iteration" }
        $2 == "real_time" && single { sub(/^: */, "", $3); sub(/,$/, "", $3); print w, r, name, $3 + 0 }' >>"$work/times"
  done
done

# The median of each group of lines sorted by key then value: "key... value" in, "key... median" out.
medians() {
  awk '
    function flush() { if (n) print prev, (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2) }
    { value = $NF; $NF = ""; sub(/ $/, ""); if ($0 != prev) { flush(); n = 0 } v[++n] = value; prev = $0 }
    END { flush() }'
}

# build name median, over every repetition of every round
awk '{ print $1, $3, $4 }' "$work/times" | sort -k1,1 -k2,2 -k3,3g | medians >"$work/overall"
# build name round median, one per run
awk '{ print $1, $3, $2, $4 }' "$work/times" | sort -k1,1 -k2,2 -k3,3n -k4,4g | medians >"$work/rounds"

echo "| benchmark | before, us | after, us | after : before |"
echo "|---|---|---|---|"
awk '
  FILENAME == ARGV[1] { med[$1, $2] = $3; names[$2] = 1; next }
  { if (!(($1, $2) in lo) || $4 < lo[$1, $2]) lo[$1, $2] = $4; if (!(($1, $2) in hi) || $4 > hi[$1, $2]) hi[$1, $2] = $4 }
  END {
    for (name in names)
      printf "| `%s` | %.1f (%.1f to %.1f) | %.1f (%.1f to %.1f) | %.2f |\n", name,
        med["before", name], lo["before", name], hi["before", name],
        med["after", name], lo["after", name], hi["after", name], med["after", name] / med["before", name]
  }' "$work/overall" "$work/rounds" | sort -t'`' -k2,2

echo
echo "| screen | build | DrawFrame : SdlSoftwareRle | DrawFrame : Memcpy |"
echo "|---|---|---|---|"
# build screen round ratio-to-RLE ratio-to-memcpy, then the median and range of each ratio
awk '
  { split($2, part, "/"); kind = part[1]; screen = substr($2, length(kind) + 2); t[$1, screen, $3, kind] = $4; key[$1 " " screen " " $3] = 1 }
  END {
    for (k in key) {
      split(k, f, " ")
      d = t[f[1], f[2], f[3], "DrawFrame"]; rle = t[f[1], f[2], f[3], "SdlSoftwareRle"]; mem = t[f[1], f[2], f[3], "Memcpy"]
      if (d && rle && mem) print f[1], f[2], d / rle, d / mem
    }
  }' "$work/rounds" >"$work/ratios"
for column in 3 4; do
  awk -v c="$column" '{ print $1, $2, $c }' "$work/ratios" | sort -k1,1 -k2,2 -k3,3g | medians |
    sed "s/\$/ $column/" >>"$work/ratio-medians"
  awk -v c="$column" '{ print $1, $2, $c }' "$work/ratios" | sort -k1,1 -k2,2 -k3,3g |
    awk -v c="$column" '{ k = $1 " " $2; if (!(k in lo)) lo[k] = $3; hi[k] = $3 } END { for (k in lo) print k, lo[k], hi[k], c }' >>"$work/ratio-ranges"
done
awk '
  FILENAME == ARGV[1] { med[$1, $2, $4] = $3; rows[$2 " " $1] = 1; next }
  { lo[$1, $2, $5] = $3; hi[$1, $2, $5] = $4 }
  END {
    for (r in rows) {
      split(r, f, " ")
      printf "| %s | %s | %.2f (%.2f to %.2f) | %.2f (%.2f to %.2f) |\n", f[1], f[2],
        med[f[2], f[1], 3], lo[f[2], f[1], 3], hi[f[2], f[1], 3], med[f[2], f[1], 4], lo[f[2], f[1], 4], hi[f[2], f[1], 4]
    }
  }' "$work/ratio-medians" "$work/ratio-ranges" | sort
