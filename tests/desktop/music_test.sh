#!/usr/bin/env bash
# The demo game in a real X window with a real-time sound device: OpenAL Soft's file writer,
# which plays as a sound card does (the machine may have none) and keeps what it played. The
# first map names the title menu's track as its own, so one track plays on through the title
# menu, the fade-out, the map's load, its fade-in and the engine loop, until a close fades out
# and stops it. The track is continuous sound and the save has effects off, so what the device
# played must be sound without a break from the first note to the last: the stream never ran
# dry while the engine was busy.
# Arguments: the gorv binary and the build folder (the source tree's demo is copied). Exit 77: skipped.
set -u

. "$(dirname "$0")/lib/xvfb.sh"
demo_test "$0" xvfb-run xdotool od awk -- "$@"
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
echo "sound for $seconds s; longest silence within it: $gap frames"
awk -v s="$seconds" 'BEGIN { exit !(s >= 8) }' || fail "only $seconds s of sound"
# A stream that ran dry leaves at least one of the device's mixing steps (over 20 ms) silent;
# a tone crosses zero on both channels for a frame at most.
[ "$gap" -lt 240 ] || fail "$gap silent frames: the music broke off"
echo "PASS"
