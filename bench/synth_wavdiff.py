#!/usr/bin/env python3
"""Compares two 16-bit PCM WAV files sample by sample (a render before and after a change).

Usage: synth_wavdiff.py A.wav B.wav
Prints the largest sample difference and the RMS difference, in 16-bit steps and in dB below
full scale, and how many samples differ. Exits 1 when the files' formats or lengths differ."""
import array
import math
import sys
import wave


def samples(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit(f"synth_wavdiff: {path}: not 16-bit PCM")
        data = array.array("h", w.readframes(w.getnframes()))
        if sys.byteorder != "little":
            data.byteswap()
        return (w.getnchannels(), w.getframerate()), data


def db(steps):
    return 20.0 * math.log10(steps / 32768.0) if steps > 0 else float("-inf")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    (fmt_a, a), (fmt_b, b) = samples(sys.argv[1]), samples(sys.argv[2])
    if fmt_a != fmt_b or len(a) != len(b):
        print(f"formats or lengths differ: {fmt_a} {len(a)} vs {fmt_b} {len(b)} samples")
        sys.exit(1)
    worst, squares, differ = 0, 0, 0
    for x, y in zip(a, b):
        d = abs(x - y)
        if d:
            differ += 1
            squares += d * d
            worst = max(worst, d)
    rms = math.sqrt(squares / len(a)) if a else 0.0
    print(f"{len(a)} samples, {differ} differ; largest difference {worst} steps ({db(worst):.1f} dBFS), "
          f"RMS difference {rms:.4f} steps ({db(rms):.1f} dBFS)")


if __name__ == "__main__":
    main()
