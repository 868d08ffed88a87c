#!/usr/bin/python3
"""Finds keys struck again on a channel while they still sound, in Standard MIDI Files.

Usage: midi_unisons.py PATH [PATH ...]
Each PATH is a .mid file or a folder searched for .mid files (the outputs of the MusicXML suite's
`run`, for one). All tracks of a file are heard together: per channel and key, a note-on while
the key is down is a fault (a note-off first, at the same tick, strikes it anew and is not).
Prints each file with faults, its count and the first few (tick, channel, key), then the totals.
Exits 1 when any file has a fault, 2 when a file cannot be read."""
import os
import sys

import mido  # python3-mido


def faults(path):
    """(tick, channel, key) of every note-on of a key that sounds on its channel."""
    f = mido.MidiFile(path)
    events = []
    for t, track in enumerate(f.tracks):
        tick = 0
        for i, m in enumerate(track):
            tick += m.time
            if m.type in ("note_on", "note_off"):
                on = m.type == "note_on" and m.velocity > 0
                # at one tick, what lets a key go comes before what strikes it, across tracks
                events.append((tick, 1 if on else 0, t, i, m.channel, m.note))
    events.sort()
    down, found = {}, []
    for tick, on, _t, _i, channel, key in events:
        k = (channel, key)
        if on:
            if down.get(k, 0) > 0:
                found.append((tick, channel + 1, key))
            down[k] = down.get(k, 0) + 1
        elif down.get(k, 0) > 0:
            down[k] -= 1
    return found


def files(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, _dirs, names in sorted(os.walk(p)):
                for n in sorted(names):
                    if n.endswith(".mid"):
                        yield os.path.join(root, n)
        else:
            yield p


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    total = bad = count = 0
    for path in files(sys.argv[1:]):
        total += 1
        try:
            found = faults(path)
        except (OSError, EOFError, ValueError) as e:
            print(f"{path}: not read ({e})")
            sys.exit(2)
        if found:
            bad += 1
            count += len(found)
            print(f"{path}: {len(found)} struck while sounding, first {found[:4]}")
    print(f"{total} files, {bad} with keys struck while sounding ({count} notes)")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
