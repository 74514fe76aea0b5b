#!/usr/bin/env python3
"""Generates the demo game's music and sound effects as small OGG files.

Everything is synthesised here with the standard library (square, triangle and noise voices
written to a 16-bit mono WAV) and encoded with vorbis-tools' `oggenc`. The output is
reproducible: the noise comes from a fixed-seed generator and every file gets a fixed Ogg
serial number.

    python3 tools/gen_demo_sounds.py            # the demo's music and effects, with their lists
    python3 tools/gen_demo_sounds.py --fixtures # also the pure-tone files the unit tests use
    python3 tools/gen_demo_sounds.py --tone 300 --seconds 180 --out x.ogg --rate 44100

The music and effect folders are read from demo/data/filelocother.ddf (items 8 and 9), so
the files land where the engine looks for them.
"""

import argparse
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

# The usual output rate of sound devices (and the headless one's): tracks at this rate load
# without resampling.
RATE = 48000
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "demo")

# --------------------------------------------------------------------------------------------
# Notes and voices


NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_freq(name):
    """'A4' -> 440.0; 'C#5', 'Bb3' accepted."""
    letter = name[0]
    rest = name[1:]
    semis = NOTE_INDEX[letter]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    midi = 12 * (octave + 1) + semis
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def square(phase, duty):
    return 1.0 if (phase % 1.0) < duty else -1.0


def triangle(phase):
    p = phase % 1.0
    return 4.0 * p - 1.0 if p < 0.5 else 3.0 - 4.0 * p


def envelope(i, n, attack, release):
    """Linear attack and release in samples over a note of n samples."""
    a = 1.0
    if attack > 0 and i < attack:
        a = i / attack
    if release > 0 and i > n - release:
        a = min(a, max(0.0, (n - i) / release))
    return a


def add_tone(buf, start, seconds, freq, amp, wave_kind="square", duty=0.5,
             attack=0.004, release=0.03, decay=0.0, slide_to=None, vibrato=0.0):
    """Adds one note into buf (a list of floats) from sample `start`."""
    n = int(seconds * RATE)
    at = int(attack * RATE)
    rl = int(release * RATE)
    phase = 0.0
    for i in range(n):
        j = start + i
        if j >= len(buf):
            break
        f = freq
        if slide_to is not None:
            f = freq + (slide_to - freq) * (i / n)
        if vibrato:
            f *= 1.0 + vibrato * math.sin(2 * math.pi * 5.5 * i / RATE)
        phase += f / RATE
        if wave_kind == "square":
            s = square(phase, duty)
        elif wave_kind == "triangle":
            s = triangle(phase)
        else:
            s = math.sin(2 * math.pi * phase)
        e = envelope(i, n, at, rl)
        if decay:
            e *= math.exp(-decay * i / RATE)
        buf[j] += amp * s * e


def add_noise(buf, start, seconds, amp, rng, decay=30.0, lowpass=1.0):
    """A noise burst; lowpass < 1 darkens it with a one-pole filter."""
    n = int(seconds * RATE)
    y = 0.0
    for i in range(n):
        j = start + i
        if j >= len(buf):
            break
        x = rng.uniform(-1.0, 1.0)
        y += lowpass * (x - y)
        buf[j] += amp * y * math.exp(-decay * i / RATE)


def add_kick(buf, start, amp):
    n = int(0.12 * RATE)
    phase = 0.0
    for i in range(n):
        j = start + i
        if j >= len(buf):
            break
        t = i / RATE
        f = 150.0 * math.exp(-t * 25.0) + 45.0
        phase += f / RATE
        buf[j] += amp * math.sin(2 * math.pi * phase) * math.exp(-t * 18.0)


# --------------------------------------------------------------------------------------------
# Music: a lead melody, a bass line, an arpeggio or pad, and a simple drum


def parse_line(text):
    """'E5:2 G5:2 r:4' -> [(note or None, eighths), ...]"""
    out = []
    for tok in text.split():
        name, _, length = tok.partition(":")
        out.append((None if name == "r" else name, float(length)))
    return out


CHORDS = {
    "C": ["C3", "E3", "G3"], "G": ["G2", "B2", "D3"], "Am": ["A2", "C3", "E3"],
    "F": ["F2", "A2", "C3"], "Em": ["E2", "G2", "B2"], "D": ["D3", "F#3", "A3"],
    "Dm": ["D3", "F3", "A3"], "E": ["E2", "G#2", "B2"],
}


def render_song(song, rng):
    bpm = song["bpm"]
    eighth = 60.0 / bpm / 2.0
    bar = eighth * 8
    bars = len(song["chords"])
    total = int(bars * bar * RATE)
    buf = [0.0] * total

    # Lead: square voice.
    t = 0.0
    for name, length in parse_line(" ".join(song["melody"])):
        if name:
            add_tone(buf, int(t * RATE), length * eighth * 0.95, note_freq(name), song["lead_amp"],
                     "square", duty=song["duty"], release=0.04, decay=song.get("lead_decay", 0.0),
                     vibrato=0.004)
        t += length * eighth

    # Bass and arpeggio follow the chords, one chord a bar.
    for b, chord in enumerate(song["chords"]):
        tones = CHORDS[chord]
        start = b * bar
        root = note_freq(tones[0])
        for k, mult in enumerate(song["bass"]):
            if mult:
                add_tone(buf, int((start + k * eighth) * RATE), eighth * 0.9, root * mult,
                         song["bass_amp"], "triangle", release=0.02)
        if song.get("arp"):
            for k in range(8):
                f = note_freq(tones[k % 3]) * 4
                add_tone(buf, int((start + k * eighth) * RATE), eighth * 0.8, f,
                         song["arp_amp"], "square", duty=0.25, decay=6.0, release=0.02)

    # Drums.
    for b in range(bars):
        for k, hit in enumerate(song["drums"]):
            pos = int((b * bar + k * eighth) * RATE)
            if hit == "k":
                add_kick(buf, pos, 0.5)
            elif hit == "s":
                add_noise(buf, pos, 0.12, 0.22, rng, decay=28.0, lowpass=0.6)
            elif hit == "h":
                add_noise(buf, pos, 0.03, 0.06, rng, decay=90.0, lowpass=1.0)
    return smooth(buf, 7000.0)


def smooth(buf, cutoff):
    """A one-pole low-pass: softer square voices, and less for the encoder to keep."""
    a = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    y = 0.0
    out = []
    for x in buf:
        y += a * (x - y)
        out.append(y)
    return out


SONGS = [
    # The first item of the music list is the menu track.
    {
        "name": "title", "bpm": 120, "duty": 0.5, "lead_amp": 0.16, "bass_amp": 0.30,
        "arp": False, "arp_amp": 0.0,
        "bass": [1, 0, 2, 0, 1.5, 0, 2, 1],
        "drums": ["k", "h", "s", "h", "k", "k", "s", "h"],
        "chords": ["C", "G", "Am", "F", "C", "G", "F", "G",
                   "Am", "F", "C", "G", "Am", "F", "G", "G"],
        "melody": [
            "E5:2 G5:2 C6:3 B5:1", "D6:2 B5:2 G5:4", "A5:2 C6:2 E6:2 D6:2", "C6:3 A5:1 F5:4",
            "E5:2 G5:2 C6:2 E6:2", "D6:3 C6:1 B5:2 G5:2", "A5:2 C6:2 B5:2 A5:2", "G5:6 r:2",
            "A5:2 E5:2 A5:2 C6:2", "C6:3 A5:1 F5:4", "G5:2 E5:2 G5:2 C6:2", "B5:4 D6:4",
            "E6:2 D6:2 C6:2 A5:2", "F5:2 A5:2 C6:2 F6:2", "E6:2 D6:2 B5:2 G5:2", "D6:4 B5:2 G5:2",
        ],
    },
    {
        "name": "marsh", "bpm": 132, "duty": 0.125, "lead_amp": 0.18, "bass_amp": 0.30,
        "arp": False, "arp_amp": 0.0,
        "bass": [1, 0, 1.5, 0, 2, 0, 1.5, 0],
        "drums": ["k", "h", "s", "h", "k", "h", "s", "s"],
        "chords": ["G", "C", "D", "G", "Em", "C", "D", "D",
                   "G", "C", "D", "Em", "C", "D", "G", "G"],
        "melody": [
            "B4:1 D5:1 G5:2 B5:2 A5:2", "G5:2 E5:2 C5:2 E5:2", "F#5:2 A5:2 D6:3 C6:1", "B5:4 G5:4",
            "E5:1 G5:1 B5:2 E6:2 D6:2", "C6:2 B5:2 A5:2 G5:2", "A5:2 F#5:2 D5:2 F#5:2", "A5:6 r:2",
            "D6:2 B5:2 G5:2 B5:2", "C6:2 G5:2 E5:2 G5:2", "A5:2 D6:2 C6:2 A5:2", "B5:3 A5:1 G5:4",
            "E5:2 G5:2 C6:2 E6:2", "D6:2 C6:2 A5:2 F#5:2", "G5:2 B5:2 D6:2 B5:2", "G5:6 r:2",
        ],
    },
    {
        "name": "lighthouse", "bpm": 96, "duty": 0.5, "lead_amp": 0.12, "bass_amp": 0.32,
        "lead_decay": 1.5, "arp": True, "arp_amp": 0.06,
        "bass": [1, 0, 0, 0, 2, 0, 0, 0],
        "drums": ["k", 0, 0, "h", 0, 0, "k", "h"],
        "chords": ["Am", "Am", "F", "F", "Dm", "Dm", "E", "E",
                   "Am", "Am", "F", "G", "Dm", "E", "Am", "Am"],
        "melody": [
            "A4:4 C5:2 E5:2", "D5:6 C5:2", "C5:4 A4:2 F4:2", "A4:8",
            "D5:4 F5:2 A5:2", "G5:4 F5:4", "E5:4 G#4:2 B4:2", "E5:8",
            "A5:4 G5:2 E5:2", "C5:4 E5:4", "F5:4 A5:2 C6:2", "B5:4 D5:4",
            "F5:4 D5:2 A4:2", "G#4:4 B4:4", "A4:8", "r:8",
        ],
    },
]


# --------------------------------------------------------------------------------------------
# Effects: short and easy to tell apart


def sfx_buffer(seconds):
    return [0.0] * int(seconds * RATE)


def fx_devlogo(rng):
    buf = sfx_buffer(1.6)
    for k, n in enumerate(["C5", "E5", "G5", "C6"]):
        add_tone(buf, int(k * 0.12 * RATE), 1.6 - k * 0.12, note_freq(n), 0.22, "sine",
                 attack=0.003, release=0.2, decay=2.5)
        add_tone(buf, int(k * 0.12 * RATE), 0.5, note_freq(n) * 2, 0.06, "square", duty=0.25,
                 release=0.1, decay=8.0)
    return buf


def fx_sweep(f0, f1, seconds, duty=0.5):
    def make(rng):
        buf = sfx_buffer(seconds)
        add_tone(buf, 0, seconds, f0, 0.3, "square", duty=duty, slide_to=f1, release=0.03)
        return buf
    return make


def fx_move(rng):
    buf = sfx_buffer(0.06)
    add_tone(buf, 0, 0.06, 880.0, 0.25, "square", duty=0.25, release=0.02)
    return buf


def fx_select(rng):
    buf = sfx_buffer(0.2)
    add_tone(buf, 0, 0.07, 660.0, 0.28, "square", release=0.01)
    add_tone(buf, int(0.07 * RATE), 0.13, 990.0, 0.28, "square", release=0.05)
    return buf


def fx_pickup(rng):
    buf = sfx_buffer(0.35)
    add_tone(buf, 0, 0.08, note_freq("B5"), 0.3, "square", duty=0.5, release=0.01)
    add_tone(buf, int(0.08 * RATE), 0.27, note_freq("E6"), 0.3, "square", duty=0.5,
             release=0.15, decay=4.0)
    return buf


def fx_drop(rng):
    buf = sfx_buffer(0.3)
    add_tone(buf, 0, 0.12, 600.0, 0.35, "triangle", release=0.02)
    add_tone(buf, int(0.12 * RATE), 0.18, 300.0, 0.35, "triangle", release=0.08)
    return buf


def fx_talk(rng):
    buf = sfx_buffer(0.24)
    for k, f in enumerate([520.0, 700.0, 600.0]):
        add_tone(buf, int(k * 0.08 * RATE), 0.06, f, 0.22, "square", duty=0.125, release=0.02)
    return buf


def fx_lightning(rng):
    buf = sfx_buffer(2.2)
    add_noise(buf, 0, 0.25, 0.7, rng, decay=10.0, lowpass=0.8)    # the crack
    add_noise(buf, int(0.1 * RATE), 2.1, 0.9, rng, decay=1.8, lowpass=0.04)  # the rumble
    return buf


def fx_terminal_on(rng):
    buf = sfx_buffer(0.55)
    add_tone(buf, 0, 0.3, 120.0, 0.25, "square", duty=0.5, slide_to=1200.0, release=0.02)
    add_tone(buf, int(0.32 * RATE), 0.2, 1320.0, 0.22, "sine", release=0.05)
    return buf


def fx_terminal_off(rng):
    buf = sfx_buffer(0.45)
    add_tone(buf, 0, 0.45, 1200.0, 0.25, "square", duty=0.5, slide_to=80.0, release=0.1,
             decay=3.0)
    return buf


# The effects the engine plays by itself, in list order.
EFFECTS = [
    ("devlogo", fx_devlogo),
    ("openpocket", fx_sweep(400.0, 900.0, 0.15)),
    ("closepocket", fx_sweep(900.0, 400.0, 0.15)),
    ("move", fx_move),
    ("select", fx_select),
    ("pickup", fx_pickup),
    ("drop", fx_drop),
    ("talk", fx_talk),
    ("lightning", fx_lightning),
    ("terminalon", fx_terminal_on),
    ("terminaloff", fx_terminal_off),
]


# --------------------------------------------------------------------------------------------
# Output


def write_wav(path, buf, rate):
    peak = max(1e-9, max(abs(x) for x in buf))
    scale = 0.89 / peak if peak > 0.89 else 1.0
    frames = bytearray()
    for x in buf:
        v = int(max(-1.0, min(1.0, x * scale)) * 32767)
        frames += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def encode(buf, out_path, serial, quality="0", rate=None):
    rate = rate or RATE
    os.makedirs(os.path.dirname(out_path) or ".", exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, buf, rate)
        subprocess.run(["oggenc", "--quiet", "-q", quality, "--serial", str(serial),
                        "-o", out_path, wav], check=True)


def read_items(path):
    """The items of a list file: commas and line ends end an item, quotes keep one whole."""
    with open(path, "rb") as f:
        data = f.read().split(b"\x1a")[0].decode("latin-1")
    items, i = [], 0
    while i < len(data):
        while i < len(data) and data[i] in " \t":
            i += 1
        if i < len(data) and data[i] == '"':
            j = data.find('"', i + 1)
            j = len(data) if j < 0 else j
            items.append(data[i + 1:j])
            k = j + 1
            while k < len(data) and data[k] not in ",\r\n":
                k += 1
        else:
            k = i
            while k < len(data) and data[k] not in ",\r\n":
                k += 1
            items.append(data[i:k].rstrip(" \t"))
        if k < len(data) and data[k] == "\r" and k + 1 < len(data) and data[k + 1] == "\n":
            k += 1
        i = k + 1
    return items


def demo_folder(item_no):
    items = read_items(os.path.join(DEMO, "data", "filelocother.ddf"))
    folder = items[item_no - 1].replace("\\", "/")
    return folder if os.path.isabs(folder) else os.path.join(DEMO, folder)


def write_list(path, names):
    with open(path, "wb") as f:
        f.write("".join(n + "\r\n" for n in names).encode("ascii"))


def make_demo():
    music_dir, sfx_dir = demo_folder(8), demo_folder(9)
    rng = random.Random(4242)
    for n, song in enumerate(SONGS):
        encode(render_song(song, rng), os.path.join(music_dir, song["name"] + ".ogg"), 100 + n)
    write_list(os.path.join(music_dir, "musicfiles.ddf"), [s["name"] for s in SONGS])
    for n, (name, make) in enumerate(EFFECTS):
        encode(make(rng), os.path.join(sfx_dir, name + ".ogg"), 200 + n)
    write_list(os.path.join(sfx_dir, "sfxfiles.ddf"), [name for name, _ in EFFECTS])
    print("music in", os.path.relpath(music_dir, ROOT), "effects in", os.path.relpath(sfx_dir, ROOT))


def pure_tone(freq, seconds, amp=0.5, rate=None):
    rate = rate or RATE
    n = int(seconds * rate)
    return [amp * math.sin(2 * math.pi * freq * i / rate) for i in range(n)]


def make_fixtures():
    """Tones that the audio tests tell apart by their frequency."""
    base = os.path.join(ROOT, "tests", "fixtures", "audio-tones")
    encode(pure_tone(300.0, 3.0), os.path.join(base, "low.ogg"), 300)
    encode(pure_tone(600.0, 3.0), os.path.join(base, "high.ogg"), 600)
    # One second each of 400, 800 and 1200 Hz: where a track is tells whether it restarted.
    steps = pure_tone(400.0, 1.0) + pure_tone(800.0, 1.0) + pure_tone(1200.0, 1.0)
    encode(steps, os.path.join(base, "steps.ogg"), 400)
    encode(pure_tone(1000.0, 0.3), os.path.join(base, "blip.ogg"), 1000)
    print("fixtures in", os.path.relpath(base, ROOT))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--fixtures", action="store_true", help="also write the test tones")
    ap.add_argument("--tone", type=float, help="write one pure tone of this frequency")
    ap.add_argument("--seconds", type=float, default=3.0)
    ap.add_argument("--rate", type=int, default=RATE)
    ap.add_argument("--quality", default="0")
    ap.add_argument("--out", help="output file for --tone")
    args = ap.parse_args()
    if args.tone:
        if not args.out:
            ap.error("--tone needs --out")
        encode(pure_tone(args.tone, args.seconds, rate=args.rate), args.out, int(args.tone),
               args.quality, args.rate)
        return 0
    make_demo()
    if args.fixtures:
        make_fixtures()
    return 0


if __name__ == "__main__":
    sys.exit(main())
