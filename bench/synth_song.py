#!/usr/bin/env python3
"""Writes a three-minute, 16-channel General MIDI song for bench/synth_render.

Usage: synth_song.py OUT.mid [DENSITY]. Chords, bass, pads, two melodies, drums on channel 10, and
every 30 s a burst of program changes on all 16 channels (the worst case for block time). A
DENSITY of n plays every note n times, each copy an octave higher and a 32nd later."""
import random
import struct
import sys

TPQ = 480
BPM = 120
BARS = 90  # 90 bars of 4/4 at 120 bpm = 3 minutes


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(events):
    events.sort(key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80))
    data, now = b"", 0
    for t, msg in events:
        data += vlq(t - now) + bytes(msg)
        now = t
    data += vlq(0) + b"\xFF\x2F\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def main(path, density=1):
    rnd = random.Random(7)
    bar = 4 * TPQ
    tempo = [(0, [0xFF, 0x51, 0x03] + list((60000000 // BPM).to_bytes(3, "big")))]
    programs = {0: 0, 1: 33, 2: 48, 3: 73, 4: 61, 5: 25, 6: 19, 7: 52, 8: 11, 10: 0, 11: 40,
                12: 89, 13: 26, 14: 71, 15: 46}
    chords = [[48, 52, 55, 60], [45, 48, 52, 57], [41, 45, 48, 53], [43, 47, 50, 55]]
    ev = {c: [] for c in range(16)}

    def note(c, t, key, vel, length):
        for layer in range(density):
            k = min(127, key + 12 * layer) if c != 9 else key
            tt = t + layer * TPQ // 8
            ev[c].append((tt, [0x90 | c, k, vel]))
            ev[c].append((tt + length, [0x80 | c, k, 0]))

    for c, p in programs.items():
        ev[c].append((0, [0xC0 | c, p]))
        ev[c].append((0, [0xB0 | c, 7, 90]))
        ev[c].append((0, [0xB0 | c, 10, (c * 37) % 128]))
    for b in range(BARS):
        t0 = b * bar
        ch = chords[b % 4]
        for k in ch:  # piano, strings, organ, choir pads
            note(0, t0, k + 12, 80, bar // 2 - 10)
            note(0, t0 + bar // 2, k + 12, 70, bar // 2 - 10)
            note(2, t0, k, 70, bar - 5)
            if b % 2 == 0:
                note(6, t0, k + 12, 60, 2 * bar - 5)
            note(7, t0, k + 24, 50, bar - 5)
        for i in range(8):  # bass eighths, guitar strums
            note(1, t0 + i * TPQ // 2, ch[0] - 12 + (7 if i % 4 == 3 else 0), 100, TPQ // 2 - 20)
            note(5, t0 + i * TPQ // 2, ch[i % 4] + 12, 75, TPQ // 2 - 20)
        t = t0
        while t < t0 + bar:  # flute and clarinet melodies
            length = rnd.choice([TPQ // 2, TPQ, TPQ // 4])
            note(3, t, rnd.choice(ch) + 24 + rnd.choice([0, 2, 4]), 90, length - 10)
            if rnd.random() < 0.5:
                note(14, t, rnd.choice(ch) + 12, 80, length - 10)
            t += length
        for c, base in ((4, 60), (8, 72), (11, 67), (12, 48), (13, 64), (15, 55)):
            if (b + c) % 3 == 0:
                note(c, t0 + TPQ * (c % 4), base + ch[1] % 12, 70, TPQ * 2)
        for i in range(16):  # drums: kick, snare, hats
            tt = t0 + i * TPQ // 4
            if i % 8 == 0:
                note(9, tt, 36, 110, 60)
            if i % 8 == 4:
                note(9, tt, 38, 105, 60)
            note(9, tt, 46 if i % 4 == 2 else 42, 70 + (i % 2) * 20, 50)
        if b % 4 == 3:
            note(9, t0 + 3 * TPQ, 49, 110, 100)
        if b % 15 == 14:  # program-change burst on all 16 channels while everything sounds
            for c in range(16):
                ev[c].append((t0 + bar - TPQ, [0xC0 | c, (programs.get(c, 0) + 1) % 128]))
                ev[c].append((t0 + bar, [0xC0 | c, programs.get(c, 0)]))
    tracks = [track(tempo)] + [track(ev[c]) for c in range(16) if ev[c]]
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TPQ))
        for t in tracks:
            f.write(t)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "song.mid", int(sys.argv[2]) if len(sys.argv) > 2 else 1)
