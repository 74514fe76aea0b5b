#!/usr/bin/env bash
# The demo game in a real X window with a real-time sound device: OpenAL Soft's file writer,
# which plays as a sound card does (the machine may have none) and keeps what it played. The
# first map names the title menu's track as its own, so one track plays on through the title
# menu, the fade-out, the map's load, its fade-in and the engine loop, until a close fades out
# and stops it. The track is continuous sound and the save has effects off, so what the device
# played must be sound without a break from the first note to the last: the stream never ran
# dry while the engine was busy. A file writer that fell behind real time (held by a busy disk
# or scheduler) mixes what it owes at once when it runs again, faster than any feeder refills a
# queue: a gap after the device fell behind further than the stream holds is not the engine's.
# Arguments: the gorv binary and the build folder (the source tree's demo is copied). Exit 77: skipped.
set -u

. "$(dirname "$0")/lib/xvfb.sh"
demo_test "$0" xvfb-run xdotool od awk perl -- "$@"
fixtures=$(cd "$(dirname "$0")/../fixtures/sound" && pwd)

start_work
fail_files=(err.txt alsoft.conf)

stage_demo "$gorv"
# The title track at 44.1 kHz (resampled as it plays, looping every 5 s), also the first map's.
cp "$fixtures/music44k.ogg" "$game/music/title.ogg"
sed -i '2s/^marsh/title/' "$game/maps/m1/map1.ddf"
# Sound mode 3, music only: the seventh number of the save's first line.
awk -F, 'BEGIN { OFS = "," } NR == 1 { $7 = 3 } { print }' "$game/save/defaultsave.ddf" >"$game/save/savedata.ddf"

played=$work/played.wav
cat >"$work/alsoft.conf" <<EOF
[general]
frequency=48000
sample-type=float32
channels=stereo
[wave]
file=$played
EOF

(cd "$game" && ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/alsoft.conf" exec ./gorv) >"$work/out.txt" 2>"$work/err.txt" &
pid=$!

# The device's clock: what it had written by when, every 20 ms. The time is taken before the
# size, so a sampler that is itself held late only makes the device look less behind.
perl -MTime::HiRes=time,sleep -e '$| = 1;
  while (1) { my $t = time; my $s = -s $ARGV[0] // 0; printf "%.4f %d\n", $t, $s; sleep 0.02 }' \
  "$played" >"$work/clock.txt" &
helpers+=($!)

# The device writes what it plays as it plays it, in real time: 48000 frames of two 32-bit
# samples a second. played_for BYTES SECONDS: it has played SECONDS since it had written BYTES.
written() { stat -c %s "$played" 2>/dev/null || echo 0; }
played_for() { [ "$(written)" -ge $(($1 + $2 * 48000 * 8)) ]; }

find_window "Saltmarsh Lantern"
wait_log "MUSIC PLAYING:"
# Past the title track's first loop.
mark=$(written)
poll "$guard" played_for "$mark" 6 || fail "the device did not play 6 s of the title menu"
play_from_title_menu "$log" "$wid"
wait_log "ENGINE LOOP:"
wait_log "fade in"
mark=$(written)
poll "$guard" played_for "$mark" 2 || fail "the device did not play 2 s of the map"

close_engine
[ "$(grep -caF "MUSIC PLAYING:" "$log")" = 1 ] || fail "the track did not play on into the map"
grep -qaF "MUSIC STOPPED:              title" "$log" || fail "the shutdown did not stop the music"

# The frames of the file (32-bit float stereo after the "data" chunk's header): where sound
# starts and ends, and the longest run of silent frames in between.
[ -s "$played" ] || fail "the device wrote nothing"
data=$(grep -obUa data "$played" | head -1 | cut -d: -f1)
[ -n "$data" ] || fail "no data in $played"
read -r first last gap < <(od -An -v -tf4 -w8 -j $((data + 8)) "$played" | awk '
  { silent = ($1 == 0 && $2 == 0) }
  !silent { if (first == 0) first = NR; else if (run > gap) gap = run; run = 0; last = NR }
  silent && first > 0 { run++ }
  END { print first, last, gap + 0 }')
seconds=$(awk -v a="$first" -v b="$last" 'BEGIN { printf "%.1f", (b - a) / 48000 }')
# How far the device fell behind real time at worst: the frames it owed (the time since a
# sample at 48000 frames a second, less the frames written since) beyond the least it owed
# before; while it was open (until the file reached its final size).
kill "${helpers[0]}"
behind=$(awk 'NR == FNR { final = $2; next }
  $2 == 0 || (ended && $2 == final) { next }
  $2 == final { ended = 1 }
  { owed = ($1 - t0) * 48000 - ($2 - s0) / 8
    if (!started) { t0 = $1; s0 = $2; owed = 0; least = 0; started = 1 }
    if (owed < least) least = owed
    if (owed - least > most) most = owed - least }
  END { printf "%.2f", most / 48000 }' "$work/clock.txt" "$work/clock.txt")
echo "sound for $seconds s; longest silence within it: $gap frames; the device fell behind real time by up to $behind s"
awk -v s="$seconds" 'BEGIN { exit !(s >= 8) }' || fail "only $seconds s of sound"
# A stream that ran dry leaves at least one of the device's mixing steps (over 20 ms) silent;
# a tone crosses zero on both channels for a frame at most. The stream holds through a second
# of its feeder's or the device's delay.
if [ "$gap" -ge 240 ]; then
  if awk -v b="$behind" 'BEGIN { exit !(b >= 1) }'; then
    echo "$gap silent frames after the device fell $behind s behind real time: the device, not the stream, broke off"
    exit 77
  fi
  fail "$gap silent frames while the device kept time: the stream ran dry"
fi
echo "PASS"
