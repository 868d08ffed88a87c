#!/usr/bin/env python3
"""Writes a large MusicXML score for the import benchmark.

usage: musicxml_score.py PARTS MEASURES OUT.musicxml [VERSES]

Every measure holds four notes (two beamed eighths under a slur, a quarter and a half), every
fourth measure a dynamic, and the first part has a lyric syllable on each note in each of
VERSES verses (1 when not given).
"""
import sys

STEPS = "CDEFGAB"


def note(step, octave, duration, kind, extra="", notations="", lyric=""):
    return (f"<note><pitch><step>{step}</step><octave>{octave}</octave></pitch>"
            f"<duration>{duration}</duration><voice>1</voice><type>{kind}</type>{extra}"
            f"{notations}{lyric}</note>")


VERSES = 1


def measure(part, index):
    out = [f'<measure number="{index + 1}">']
    if index == 0:
        out.append("<attributes><divisions>2</divisions><key><fifths>0</fifths></key>"
                   "<time><beats>4</beats><beat-type>4</beat-type></time>"
                   "<clef><sign>G</sign><line>2</line></clef></attributes>")
    if index % 4 == 0:
        mark = "p" if (index // 4) % 2 == 0 else "f"
        out.append(f'<direction placement="below"><direction-type><dynamics><{mark}/></dynamics>'
                   f'</direction-type></direction>')
    base = (index * 3 + part) % 7
    lyric = (lambda n: "".join(f'<lyric number="{v + 1}"><syllabic>single</syllabic><text>la{n}</text></lyric>'
                               for v in range(VERSES))) if part == 0 else (lambda n: "")
    out.append(note(STEPS[base], 4, 1, "eighth", '<beam number="1">begin</beam>',
                    '<notations><slur type="start" number="1"/></notations>', lyric(1)))
    out.append(note(STEPS[(base + 1) % 7], 4, 1, "eighth", '<beam number="1">end</beam>',
                    '<notations><slur type="stop" number="1"/></notations>', lyric(2)))
    out.append(note(STEPS[(base + 2) % 7], 4, 2, "quarter", "", "", lyric(3)))
    out.append(note(STEPS[(base + 4) % 7], 4, 4, "half", "", "", lyric(4)))
    out.append("</measure>")
    return "".join(out)


def main():
    global VERSES
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    parts, measures, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    if len(sys.argv) == 5:
        VERSES = int(sys.argv[4])
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<score-partwise version="3.1">\n')
        f.write("<work><work-title>Benchmark</work-title></work>\n<part-list>\n")
        for p in range(parts):
            f.write(f'<score-part id="P{p + 1}"><part-name>Part {p + 1}</part-name></score-part>\n')
        f.write("</part-list>\n")
        for p in range(parts):
            f.write(f'<part id="P{p + 1}">\n')
            for m in range(measures):
                f.write(measure(p, m))
                f.write("\n")
            f.write("</part>\n")
        f.write("</score-partwise>\n")


if __name__ == "__main__":
    main()
