#!/usr/bin/env python3
"""Makes the sound fixtures of the unit tests: pure sine tones encoded with oggenc.

    tools/gen_test_sounds.py [output folder]   (default: tests/fixtures/sound)

Needs only python3 and vorbis-tools (oggenc). The output is committed; run again only to
change it. A fixed serial number keeps the files the same from run to run.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

AMPLITUDE = 0.5  # of full scale: room above for the volume tests

# name, frequency of each channel (Hz, 0 silent; in WAV order), seconds, sample rate
SOUNDS = [
    ("tone440.ogg", [440], 1.0, 22050),
    ("tone1000_stereo.ogg", [1000, 1000], 0.5, 44100),
    # 5.1 (front left, front right, centre, low frequency, rear left, rear right): shows the
    # mix to stereo, which keeps the sides apart and drops the low-frequency channel.
    ("tone_surround51.ogg", [440, 1000, 0, 100, 0, 0], 0.5, 22050),
]


def write_wav(path, frequencies, seconds, rate):
    frames = round(seconds * rate)
    data = bytearray()
    for i in range(frames):
        for frequency in frequencies:
            v = round(AMPLITUDE * 32767 * math.sin(2 * math.pi * frequency * i / rate))
            data += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(len(frequencies))
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(data))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tests", "fixtures", "sound")
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, frequencies, seconds, rate in SOUNDS:
            wav = os.path.join(tmp, name + ".wav")
            write_wav(wav, frequencies, seconds, rate)
            out = os.path.join(out_dir, name)
            subprocess.run(["oggenc", "--quiet", "--quality", "3", "--serial", "1",
                            "--output", out, wav], check=True)
            print(out)


if __name__ == "__main__":
    main()
