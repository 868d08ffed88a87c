#!/usr/bin/env python3
"""Makes the program's music fonts from the pinned OFL fonts.

FerunelU            <- Bravura, with the program's private-use code points
Ferunel GrooveU     <- Petaluma, the same code points, gaps filled from Bravura
Ferunel Groove Text <- Petaluma Script, renamed
Bravura             <- Bravura unchanged (its Reserved Font Name forbids
                       changing it under that name)

usage: make-fonts.py --bravura DIR --petaluma DIR --petalumascript DIR
                     --codepoints FILE --out DIR
Each DIR is an unpacked npm package (the .otf and metadata.json).
"""

import argparse
import json
import os
import shutil
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

# The staff's music font size is three staff spaces, a font is drawn 1.3 times
# the framework's font of that point size, and JUCE's FreeType typeface turns
# points into height by ascent / (ascent + descent). The em is then
# 1.3 * 3 * space * unitsPerEm / ascent, which is four staff spaces (the SMuFL
# em, so a black notehead spans one space) when ascent = 0.975 * unitsPerEm.
ASCENT_PER_EM = 1.3 * 3 / 4

# Private-use code points of the program that SMuFL does not define, with the
# glyph each shows: the name of an optional glyph in the base font's metadata
# (optional glyphs move between font versions) and, for a base font without
# it, the SMuFL glyphs it is composed of, side by side.
FLAT_PARENS = ("accidentalFlatParens", (0xE26A, 0xE260, 0xE26B))
NATURAL_PARENS = ("accidentalNaturalParens", (0xE26A, 0xE261, 0xE26B))
SHARP_PARENS = ("accidentalSharpParens", (0xE26A, 0xE262, 0xE26B))
DOUBLE_SHARP_PARENS = ("accidentalDoubleSharpParens", (0xE26A, 0xE263, 0xE26B))
DOUBLE_FLAT_PARENS = ("accidentalDoubleFlatParens", (0xE26A, 0xE264, 0xE26B))
PROGRAM_GLYPHS = {
    0xF586: FLAT_PARENS,          # accidental code 7
    0xF587: NATURAL_PARENS,       # accidental code 8
    0xF588: SHARP_PARENS,         # accidental code 6
    0xF589: DOUBLE_SHARP_PARENS,  # accidental code 9
    0xF58A: DOUBLE_FLAT_PARENS,   # accidental code 10
    0xF55C: FLAT_PARENS,          # old symbol font character 0x27
    0xF55D: NATURAL_PARENS,       # old symbol font character 0x28
    0xF55E: SHARP_PARENS,         # old symbol font character 0x26
    0xF55F: DOUBLE_SHARP_PARENS,  # old symbol font character 0x29
    0xF560: DOUBLE_FLAT_PARENS,   # old symbol font character 0x2A
}

# Strings of the old symbol font keep bytes below 0x80 and turn byte b from
# 0x80 up into U+F000 + b; that code point shows the glyph the old font's
# character b converts to. Rows of 16 characters, from the row's first byte.
LEGACY_HIGH_ROWS = {
    # clefs, 8va clef marks, common time, segno-like signs
    0x80: "E050 E062 E05C E069 E06A E053 E052 E065 E064 E06D E08A E08B E036 E500 E501 E564",
    # dynamics
    0x90: "E520 E52B E52A E529 E52C E522 E52F E530 E531 E52D E536 E535 E539 E534 E537 E53B",
    # ornaments, tremolos, small and large brace
    0xA0: "E5FA E566 EAAA E56C E56D E56E E567 E568 E220 E221 E222 E223 EAAA E56E F401 F400",
    # brackets, accents, repeats, barlines
    0xB0: "E047 E048 E4C0 E4C1 E511 E512 E515 E510 E514 E096 E57D E030 E034 E033 E032 E043",
    # articulations, holds and pauses
    0xC0: "E4A0 E4B0 E4AC E4AE E4AD E4AF E4A8 E4A2 E4A4 E614 E93C E582 E612 E610 E613 E611",
    # pedals, guitar techniques, string numbers
    0xD0: "E650 E655 E664 E662 E666 E666 E4B4 E4AC E5E3 E5D4 E5E0 E5E1 E834 E835 E836 E837",
    # string numbers, wavy lines, tab marks
    0xE0: "E838 E839 E83A E83B EAB4 EAB4 EAB8 EAB8 E5E2 E5E4 E4B2 E27A E870 E870 E871 E873",
    # fingering digits, brace, parentheses
    0xF0: "E880 E881 E882 E883 E884 E885 E886 E887 E888 E889 E000 EA8F E092 E093 E094 E095",
}


# Toolbar icons at U+2600-U+2617, drawn here from lines, boxes and circles in a
# 1000-unit em (baseline 0, cap height about 700). Shapes are lists of
# contours; a contour is a list of points, or ("circle", cx, cy, r).
def _box(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def _frame(x0, y0, x1, y1, t):
    """A rectangle outline t units thick (inner contour wound the other way)."""
    return [_box(x0, y0, x1, y1), list(reversed(_box(x0 + t, y0 + t, x1 - t, y1 - t)))]


def _ring(cx, cy, r, t):
    return [("circle", cx, cy, r, False), ("circle", cx, cy, r - t, True)]


def _staff_lines(x0, x1, y0, step, t, n):
    return [_box(x0, y0 + i * step, x1, y0 + i * step + t) for i in range(n)]


TOOLBAR_ICONS = {
    0x2600: [[(250, 0), (250, 700), (700, 250), (480, 250), (600, 20), (520, -20), (400, 220)]],  # selection arrow
    0x2601: [[(150, 0), (200, 150), (650, 600), (750, 500), (300, 50)], [(680, 630), (760, 710), (860, 610), (780, 530)]],  # pencil
    0x2602: [[(150, 250), (450, 550), (800, 200), (500, -100)], _box(150, -120, 850, -80)],  # eraser
    0x2604: _frame(220, -50, 780, 700, 50) + _staff_lines(320, 680, 380, 60, 25, 5),  # score page
    0x2605: [_box(150, 0, 450, 300), _box(550, 0, 850, 300), _box(150, 400, 450, 700), _box(550, 400, 850, 700)],  # palettes
    0x2606: [_box(230, 0, 270, 700), _box(480, 0, 520, 700), _box(730, 0, 770, 700),
             _box(170, 420, 330, 520), _box(420, 150, 580, 250), _box(670, 500, 830, 600)],  # faders
    0x2607: [_box(100, 550, 500, 650), _box(350, 380, 850, 480), _box(200, 210, 650, 310), _box(500, 40, 900, 140)],  # data lanes
    0x2608: _frame(200, -50, 800, 700, 40) + [_box(320, 420, 680, 580), _box(320, 80, 680, 340)],  # page layout
    0x2609: _ring(500, 330, 380, 60) + [_box(460, 90, 540, 400), ("circle", 500, 520, 55, False)],  # inspector "i"
    0x260A: [[(100, 0), (100, 650), (380, 650), (450, 560), (900, 560), (900, 0)]],  # folder
    0x260B: _ring(500, 330, 330, 90) + [[(700, 400), (940, 400), (820, 220)]],  # loop
    0x260C: [[(250, 0), (750, 0), (580, 680), (420, 680)], list(reversed([(460, 80), (540, 80), (520, 300), (480, 300)])),
             [(490, 300), (530, 300), (760, 620), (720, 640)]],  # metronome
    0x260D: _staff_lines(100, 700, 150, 110, 30, 5) + [[(700, 80), (950, 330), (700, 580)]],  # linear view
    0x260E: _frame(120, -50, 620, 560, 40) + _frame(380, 140, 880, 750, 40),  # parts
    0x260F: [_box(120, 0, 300, 650), _box(350, 0, 530, 560), [(600, 0), (770, -40), (900, 600), (730, 640)]],  # library
    0x2610: [_box(150, 50, 230, 650), [(230, 350), (540, 650), (540, 50)], [(540, 350), (850, 650), (850, 50)]],  # rewind
    0x2611: [_box(150, 50, 240, 650), [(300, 50), (300, 650), (850, 350)]],  # play from start
    0x2612: [[(250, 20), (250, 680), (820, 350)]],  # play
    0x2613: [_box(220, 70, 780, 630)],  # stop
    0x2614: [("circle", 500, 350, 300, False)],  # record
    0x2616: [[(120, 400), (380, 660), (380, 500), (700, 500), (880, 330), (880, 0), (760, 0), (760, 300),
              (660, 390), (380, 390), (380, 140)]],  # undo
    0x2617: [[(880, 400), (620, 660), (620, 500), (300, 500), (120, 330), (120, 0), (240, 0), (240, 300),
              (340, 390), (620, 390), (620, 140)]],  # redo
}


def _draw_contour(pen, contour):
    if contour[0] == "circle":
        _, cx, cy, r, reverse = contour
        k = 0.5523 * r
        pts = [(cx + r, cy), (cx, cy + r), (cx - r, cy), (cx, cy - r)]
        if reverse:
            pts = list(reversed(pts))
        pen.moveTo(pts[0])
        for i in range(4):
            a, b = pts[i], pts[(i + 1) % 4]
            # control points along the tangents of a quarter circle
            ta = (-(a[1] - cy), a[0] - cx) if not reverse else ((a[1] - cy), -(a[0] - cx))
            tb = (-(b[1] - cy), b[0] - cx) if not reverse else ((b[1] - cy), -(b[0] - cx))
            c1 = (a[0] + ta[0] / r * k, a[1] + ta[1] / r * k)
            c2 = (b[0] - tb[0] / r * k, b[1] - tb[1] / r * k)
            pen.curveTo(c1, c2, b)
        pen.closePath()
        return
    pen.moveTo(contour[0])
    for point in contour[1:]:
        pen.lineTo(point)
    pen.closePath()


def add_toolbar_icons(font):
    for code, contours in TOOLBAR_ICONS.items():
        glyph_name = "toolbar%04X" % code

        def draw(pen, contours=contours):
            for contour in contours:
                _draw_contour(pen, contour)

        append_glyph(font, glyph_name, 1000, draw)
        map_code(font, code, glyph_name)


def legacy_high_glyphs():
    table = {}
    for row, text in LEGACY_HIGH_ROWS.items():
        codes = text.split()
        assert len(codes) == 16, hex(row)
        for i, code in enumerate(codes):
            table[0xF000 + row + i] = int(code, 16)
    return table


def read_codepoints(path):
    codes = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            for token in line.split("#", 1)[0].split():
                first, _, last = token.partition("-")
                codes.update(range(int(first, 16), int(last or first, 16) + 1))
    return codes


def load(package_dir, otf_name):
    font = TTFont(os.path.join(package_dir, otf_name))
    meta_path = os.path.join(package_dir, "metadata.json")
    optional = {}
    if os.path.exists(meta_path):
        with open(meta_path, encoding="utf-8") as f:
            for name, glyph in json.load(f).get("optionalGlyphs", {}).items():
                optional[name] = int(glyph["codepoint"][2:], 16)
    return font, optional


def unicode_cmaps(font):
    return [t for t in font["cmap"].tables if t.isUnicode()]


def map_code(font, code, glyph_name):
    for table in unicode_cmaps(font):
        if code <= 0xFFFF or table.format in (12, 13):
            table.cmap[code] = glyph_name


def has_outline(font, glyph_name):
    pen = BoundsPen(font.getGlyphSet())
    font.getGlyphSet()[glyph_name].draw(pen)
    return pen.bounds is not None


def append_glyph(font, glyph_name, width, draw):
    """Appends a CFF glyph drawn by draw(pen) to the font."""
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    pen = T2CharStringPen(width, None)
    draw(pen)
    charstring = pen.getCharString(private=top.Private, globalSubrs=cff.GlobalSubrs)
    strings = top.CharStrings
    strings.charStringsIndex.append(charstring)
    strings.charStrings[glyph_name] = len(strings.charStringsIndex) - 1
    order = font.getGlyphOrder() + [glyph_name]
    top.charset = order
    font.setGlyphOrder(order)
    bounds = BoundsPen(None)
    draw(bounds)
    font["hmtx"][glyph_name] = (width, int(bounds.bounds[0]) if bounds.bounds else 0)


def copy_glyph(src, src_name, dst, dst_name):
    """Copies src's glyph into dst (both fonts have 1000 units per em)."""
    append_glyph(dst, dst_name, src["hmtx"][src_name][0], src.getGlyphSet()[src_name].draw)


def compose_glyph(font, glyph_name, codes):
    """A new glyph of the font's glyphs for codes, side by side."""
    cmap, glyphs, hmtx = font.getBestCmap(), font.getGlyphSet(), font["hmtx"]
    parts = [cmap[c] for c in codes]

    def draw(pen):
        x = 0
        for part in parts:
            glyphs[part].draw(TransformPen(pen, (1, 0, 0, 1, x, 0)))
            x += hmtx[part][0]

    append_glyph(font, glyph_name, sum(hmtx[p][0] for p in parts), draw)


def set_music_metrics(font):
    upm = font["head"].unitsPerEm
    ascent = round(upm * ASCENT_PER_EM)
    hhea, os2 = font["hhea"], font["OS/2"]
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, -ascent, 0
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -ascent, 0
    os2.usWinAscent = os2.usWinDescent = ascent


def rename(font, family, postscript):
    name = font["name"]
    for record in list(name.names):
        if record.nameID in (16, 17, 18, 21, 22, 25):
            name.removeNames(nameID=record.nameID)
    unique = "Kestrune: %s: %s" % (family, name.getDebugName(5) or "1.0")
    for name_id, text in ((1, family), (2, "Regular"), (3, unique), (4, family), (6, postscript)):
        for platform, encoding, language in ((1, 0, 0), (3, 1, 0x409)):
            name.setName(text, name_id, platform, encoding, language)
    cff = font["CFF "].cff
    cff.fontNames = [postscript]
    top = cff.topDictIndex[0]
    top.FullName = family
    top.FamilyName = family
    if "DSIG" in font:
        del font["DSIG"]  # the signature no longer matches


def add_program_glyphs(font, optional, bravura, required):
    """Maps every required code point onto a glyph, copying gaps from Bravura."""
    cmap = font.getBestCmap()
    bravura_cmap = bravura.getBestCmap()
    for code, (optional_name, parts) in PROGRAM_GLYPHS.items():
        source = optional.get(optional_name)
        if source is not None and source in cmap:
            map_code(font, code, cmap[source])
            continue
        if optional_name not in font.getGlyphOrder():
            compose_glyph(font, optional_name, parts)
        map_code(font, code, optional_name)
    add_toolbar_icons(font)
    cmap = font.getBestCmap()
    for code in sorted(c for c in required if c < 0xF000 and c not in cmap):
        if code not in bravura_cmap:
            sys.exit("make-fonts: U+%04X is missing from Bravura too" % code)
        glyph_name = "uni%04X" % code
        copy_glyph(bravura, bravura_cmap[code], font, glyph_name)
        map_code(font, code, glyph_name)
    cmap = font.getBestCmap()
    for code, target in legacy_high_glyphs().items():
        map_code(font, code, cmap[target])


def check(font, family, required):
    cmap = font.getBestCmap()
    missing = [c for c in sorted(required) if c not in cmap or not has_outline(font, cmap[c])]
    if missing:
        sys.exit("make-fonts: %s lacks %s" % (family, " ".join("U+%04X" % c for c in missing)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--bravura", "--petaluma", "--petalumascript", "--codepoints", "--out"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    required = read_codepoints(args.codepoints)
    os.makedirs(args.out, exist_ok=True)

    bravura, bravura_optional = load(args.bravura, "bravura.otf")
    petaluma, petaluma_optional = load(args.petaluma, "petaluma.otf")
    script, _ = load(args.petalumascript, "petalumascript.otf")

    for font, optional, family, postscript in (
            (TTFont(os.path.join(args.bravura, "bravura.otf")), bravura_optional, "FerunelU", "FerunelU"),
            (petaluma, petaluma_optional, "Ferunel GrooveU", "FerunelGrooveU")):
        add_program_glyphs(font, optional, bravura, required)
        set_music_metrics(font)
        rename(font, family, postscript)
        check(font, family, required)
        font.save(os.path.join(args.out, postscript + ".otf"))

    rename(script, "Ferunel Groove Text", "FerunelGrooveText")
    script.save(os.path.join(args.out, "FerunelGrooveText.otf"))

    shutil.copyfile(os.path.join(args.bravura, "bravura.otf"), os.path.join(args.out, "Bravura.otf"))
    shutil.copyfile(os.path.join(args.bravura, "LICENSE.txt"), os.path.join(args.out, "LICENSE-Bravura.txt"))
    shutil.copyfile(os.path.join(args.petaluma, "LICENSE.txt"), os.path.join(args.out, "LICENSE-Petaluma.txt"))
    shutil.copyfile(os.path.join(args.petalumascript, "LICENSE.txt"),
                    os.path.join(args.out, "LICENSE-PetalumaScript.txt"))


if __name__ == "__main__":
    main()
