#!/usr/bin/env python3
"""Writes the factory chord library, Libraries/Chord Symbols/Guitar Frames.xml: common guitar voicings of
the major, minor, 7, minor7 and major7 chords on every root, in standard tuning. Run by hand
when the shapes below change; the written file is kept in the repository."""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
KINDS_SOURCE = os.path.join(HERE, "..", "src", "libraries", "ChordKinds.cpp")

# Shapes as frets from the low E string to the high E string; None = not played. Open shapes
# are exact; movable shapes are given at fret 0 of their root string and moved up.
OPEN = {
    "major": {0: "x32010", 2: "xx0232", 4: "022100", 7: "320003", 9: "x02220"},
    "minor": {2: "xx0231", 4: "022000", 9: "x02210"},
    "7": {0: "x32310", 2: "xx0212", 4: "020100", 7: "320001", 9: "x02020", 11: "x21202"},
    "minor7": {2: "xx0211", 4: "020000", 9: "x02010"},
    "major7": {0: "x32000", 2: "xx0222", 4: "021100", 5: "xx3210", 7: "320002", 9: "x02120"},
}
# (root string: 6 = low E, 5 = A), frets relative to the barre
MOVABLE = {
    "major": [(6, [0, 2, 2, 1, 0, 0]), (5, [None, 0, 2, 2, 2, 0])],
    "minor": [(6, [0, 2, 2, 0, 0, 0]), (5, [None, 0, 2, 2, 1, 0])],
    "7": [(6, [0, 2, 0, 1, 0, 0]), (5, [None, 0, 2, 0, 2, 0])],
    "minor7": [(6, [0, 2, 0, 0, 0, 0]), (5, [None, 0, 2, 0, 1, 0])],
    "major7": [(5, [None, 0, 2, 1, 2, 0]), (6, [0, None, 1, 1, 0, None])],
}
STRING_ROOT = {6: 4, 5: 9}  # pitch class of the open low E and A strings
TUNING = [52, 57, 62, 67, 71, 76]  # low E to high E


def kind_indices():
    text = open(KINDS_SOURCE, encoding="utf-8").read()
    body = text[text.index("gChordKinds"):]
    names = re.findall(r'\{\s*"([^"]*)",\s*0x', body)
    return {name: i for i, name in enumerate(names)}


def parse(shape):
    return [None if c == "x" else int(c) for c in shape]


def voicings(kind, root):
    out = []
    if root in OPEN[kind]:
        out.append((parse(OPEN[kind][root]), False))
    for string, rel in MOVABLE[kind]:
        fret = (root - STRING_ROOT[string]) % 12 or 12
        out.append(([None if f is None else f + fret for f in rel], True))
    return out


def frame_xml(frets, barred):
    played = [f for f in frets if f is not None]
    fretted = [f for f in played if f > 0]
    start = 0 if max(played) <= 4 and not barred else min(fretted) - 1
    lines = ['          <Frame numFrets="4" startFret="%d" minNumFrets="4" default="1">' % start]
    low = min(fretted)
    for f in frets:  # the last string (low E) first
        pos = -1 if f is None else (0 if f == 0 else f - start)
        barre = 1 if barred and f is not None and f >= low and start > 0 else 0
        lines.append('            <String fretState="%d" fretPos="%d" fingering="0"/>' % (barre, pos))
    lines.append("          </Frame>")
    return lines


def main():
    kinds = kind_indices()
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "",
           '<ChordLibrary version="512" majorIndex="0" minorIndex="0" major7Index="0" susIndex="0"',
           '              augIndex="0" slashStyle="0" replaceOmit="0" baseLine="0,0,0,0,0,0"',
           '              fontSize="0,0,0,0,0,0" parenIndex="0,0,0">',
           '  <Tuning name="Guitar" numStrings="6" index="0">', "    <StringInfo>"]
    out += ['      <String pitch="%d"/>' % p for p in TUNING]
    out += ["    </StringInfo>", "    <Chords>"]
    for kind in ["major", "minor", "7", "minor7", "major7"]:
        out.append('      <ChordType name="%s" index="%d">' % (kind, kinds[kind]))
        for root in range(12):
            out.append('        <Chord root="%d" bass="%d" uniqueId="0" useText="0" text="">' % (root, root))
            for frets, barred in voicings(kind, root):
                out += frame_xml(frets, barred)
            out.append("        </Chord>")
        out.append("      </ChordType>")
    out += ["    </Chords>", "  </Tuning>", "</ChordLibrary>", ""]
    path = os.path.join(HERE, "Libraries", "Chord Symbols", "Guitar Frames.xml")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
