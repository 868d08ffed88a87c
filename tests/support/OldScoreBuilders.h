#pragma once
// Small old Mac and PC version-2 score documents for the reader tests and the fuzz seeds: one
// track, one page and system, a few measures with a note, a rest or a text, page texts or
// title chunks, lyric lines and font tables.
#include "OldScoreFiles.h"
#include "formats/CChunkFile.h"

namespace oldfiles
{

inline TBytes BE() { return TBytes { {}, true }; }

inline void ListHeader (TBytes& b, int count, int bytes)
{
    b.S16 (0);
    b.S16 (count);
    b.S32 (bytes);
}

inline TBytes MacHeader (int tracks, int pages, int systems, int measures)
{
    TBytes h = BE();
    h.S16 (700);
    h.S16 (600);
    h.S16 (tracks);
    h.S16 (pages);
    h.S16 (systems);
    h.S16 (measures);
    h.U8 (0);
    h.U8 (3);
    h.S16 (100);
    h.S16 (0);
    h.U8 (0);
    h.U8 (0);
    h.Zero (10 + 8);
    for (int v : { 0, 0, 734, 576 }) // printable: top, left, bottom, right
        h.S16 (v);
    for (int v : { -18, -18, 774, 594 }) // paper
        h.S16 (v);
    for (int f = 0; f < 5; ++f)
    {
        h.S16 (1);
        h.S16 (9 + f);
        h.U8 (0);
        h.U8 (0);
    }
    return h;
}

inline TBytes MacTrack (const std::string& name, int staffSize, int volume0, int drumHead0)
{
    TBytes t = BE();
    t.Zero (10);
    t.Text (name, 32);
    t.Text ("Abr", 32);
    t.Zero (8);
    t.U8 (0);
    t.U8 (0);
    t.U8 (0);
    t.U8 (2 << 3); // two voices, a plain staff
    t.U8 (0);
    t.U8 (0);
    t.U8 (127);
    t.U8 (0);
    t.U8 (0);
    t.U8 (0);
    t.U8 (0);
    t.U8 (staffSize);
    t.U8 (0);
    t.U8 (0);
    t.S16 (1984);
    t.Zero (8);
    for (int v = 0; v < 8; ++v)
    {
        t.S16 (0);
        t.S16 (0);
        t.U8 (0);
        t.U8 (v);
        t.U8 (0);
        t.U8 (v == 0 ? volume0 : 100);
        t.U8 (0);
        t.U8 (0);
        t.S32 (v);
    }
    t.Zero (8);
    t.Zero (16);
    t.U8 (drumHead0);
    t.Zero (15);
    t.Zero (32);
    t.Zero (16);
    return t;
}

inline TBytes MacPage (int topLine, int numLines)
{
    TBytes p = BE();
    p.Zero (10);
    p.S16 (topLine);
    p.S16 (numLines);
    p.Zero (20 + 6);
    p.S16 (2);
    p.S16 (1);
    p.Zero (6);
    return p;
}

inline TBytes MacLine (int firstBar, int numBars, int staves, int page = 0)
{
    TBytes l = BE();
    l.Zero (8);
    l.S16 (page);
    l.S16 (firstBar);
    l.S16 (numBars);
    l.S16 (staves);
    l.Zero (4);
    l.S16 (0);
    l.S16 (0);
    l.S16 (-24); // end offset -100: its absolute value is kept
    l.Zero (8);
    l.S16 (0);
    l.Zero (14);
    l.S16 (0);
    l.Zero (18);
    return l;
}

inline TBytes MacStaves (int n)
{
    TBytes s = BE();
    s.S16 (0);
    s.S16 (n);
    s.S32 (0);
    for (int i = 0; i < n; ++i)
    {
        s.Zero (10 + 3);
        s.U8 (24);
        s.U8 (0);
        s.U8 (2); // clef
        s.U8 (0);
        s.U8 (0);
        s.S16 (1984);
        s.Zero (2);
        s.S16 (0);
        s.S16 (0);
        s.Zero (8 + 32 + 16 + 2 + 4);
    }
    return s;
}

inline TBytes MacBar (bool extras = false)
{
    TBytes b = BE();
    b.Zero (8);
    b.Zero (2);
    // meter 3/4: numbers, four clocks, unit space and pulses, two flag bytes, 12 bytes
    b.U8 (3);
    b.U8 (4);
    b.Zero (8);
    b.U8 (4);
    b.U8 (3);
    b.Zero (2 + 12);
    b.S16 (120);
    b.S16 (1440);
    b.S16 (0);
    b.Zero (6 + 12 + 4 + 8);
    b.S16 (0);
    b.S16 (0);
    b.S16 (1200);
    b.U8 (0);
    b.U8 (0);
    b.S16 (0);
    b.Zero (2 + 12);
    // jumpers, beat chart and measure number chunks announced; reserved
    for (int v : { extras ? 1 : 0, 0, extras ? 1 : 0, 0 })
        b.S32 (v);
    return b;
}

struct TMacOptions
{
    int measures = 2;
    int trackCount = 1;
    int textSlot = 1030; // a text item of measure 0 at this slot
    bool lyricLines = true;
    bool fonts = true;
    bool barExtras = false; // a measure number and an ending on measure 0
    int chordKind = -1;     // a chord symbol of this kind (F flat, no bass) in measure 0
    TBytes items0 = BE();   // further item records of measure 0, before its end record
    TBytes items1 = BE();   // the item records of measure 1
};

// Measure-number chunk body: int16, length, then the item's fields from its flag byte on.
inline TBytes MacBarNumber (int vOffset)
{
    TBytes b = BE();
    b.S16 (0);
    b.S16 (42);
    b.U8 (0x80); // showEnclosure, stored in the top bit
    b.U8 (0);
    b.U8 (1);
    b.U8 (0);
    b.S16 (0);
    b.S16 (vOffset);
    b.S16 (0);
    b.S16 (0);
    b.S16 (1);
    b.U8 (0);
    b.U8 (0);
    b.S16 (1);
    b.S16 (12);
    b.U8 (0);
    b.U8 (0);
    b.Zero (14);
    return b;
}

// "BJMP" body with one ending of the first pass, text "1."
inline TBytes MacEnding()
{
    TBytes r = BE();
    r.S16 (0);
    r.S16 (100);
    r.U8 (50);
    r.U8 (0);
    r.U8 (9);   // type: ending
    r.U8 (0);
    r.U8 (0);
    r.U8 (1);   // passes
    r.S16 (0);
    r.S16 (1);  // measures spanned
    r.S16 (0);
    for (int v : { 0, 48, 0, 48, 96, 24, 240 }) // seven coordinates in old units
        r.S16 (v);
    r.S16 (1);
    r.S16 (10);
    r.U8 (0);
    r.U8 (0);
    r.Text ("1.", 32);
    r.Zero (32);
    TBytes b = BE();
    b.S16 (0);
    b.S16 (1);
    b.S32 (r.Size());
    b.Append (r);
    return b;
}

inline TMacFile BuildMac (const TMacOptions& o = {})
{
    TMacFile f;
    f.file.big = true;
    f.Chunk ("KSDC", MacHeader (1, 1, 1, o.measures));
    TBytes tracks = BE();
    ListHeader (tracks, o.trackCount, 306);
    tracks.Append (MacTrack ("Flute", 75, 255, 5));
    f.Chunk ("TRAK", tracks);
    TBytes pages = BE();
    ListHeader (pages, 1, 50);
    pages.Append (MacPage (0, 1));
    f.Chunk ("PAGE", pages);
    TBytes lines = BE();
    ListHeader (lines, 1, 0);
    f.Chunk ("LINL", lines);
    f.Chunk ("LINE", MacLine (0, o.measures, 1));
    f.Chunk ("STAF", MacStaves (1));
    TBytes bars = BE();
    ListHeader (bars, o.measures, 0);
    f.Chunk ("BARS", bars);
    for (int m = 0; m < o.measures; ++m)
    {
        f.Chunk ("BAR ", MacBar (o.barExtras && m == 0));
        TBytes items = BE();
        if (m == 0)
        {
            items.Append (MacItem (29, 0, 1, 0, o.textSlot, MacTextBody ("Moved", 0, 0, 0, 0, 1, 12)));
            if (o.chordKind >= 0)
            {
                // flag byte: root accidental 2 (flat) in the Mac order of widths 1,1,3,3
                TBytes chord = BE();
                chord.U8 (2 << 3);
                chord.U8 (1); // parentheses
                chord.S16 (96); // vertical offset, old units
                chord.S16 (o.chordKind);
                chord.U8 (3);   // F
                chord.U8 (255); // bass as the root
                items.Append (MacItem (17, 0, 0, 0, 512, chord));
            }
            items.Append (o.items0);
            TBytes end = BE();
            end.Zero (2);
            end.S16 (12);
            end.U8 (255);
            end.Zero (7);
            items.Append (end);
        }
        else if (m == 1)
            items.Append (o.items1);
        f.Chunk ("ITEM", items);
        if (o.barExtras && m == 0)
        {
            f.Chunk ("BNUM", MacBarNumber (-150));
            f.Chunk ("BJMP", MacEnding());
        }
    }
    TBytes texts = BE();
    ListHeader (texts, 3, 0);
    TBytes title = MacItem (12, 0, 0, 0, 0, MacTextBody ("Sonata", 0, 200, 0, 0, 1, 20));
    // centred page text at y 200: pageAlign 1 through the second flag byte
    TBytes centred = MacItem (12, 0, 0, 0, 0, MacTextBody ("Sonata", 0, 200, 1, 0, 1, 20));
    TBytes footer = MacItem (12, 0, 0, 0, 0, MacTextBody ("page #p", 0, 1200, 0, 0, 1, 10));
    (void) title;
    texts.Append (centred);
    texts.Append (footer);
    texts.Append (MacItem (12, 0, 0, 0, 0, MacTextBody ("Left note", 0, 5000, 0, 0, 1, 10)));
    f.Chunk ("PGTX", texts);
    TBytes lyrics = BE();
    if (o.lyricLines)
    {
        ListHeader (lyrics, 1, 0);
        const std::string text = "la\rla";
        TBytes line = BE();
        line.S16 (0);
        const int at = line.Size();
        line.S16 (0);
        line.U8 (13);
        line.U8 (100);
        line.Zero (6);
        line.Text ("verse", 32);
        line.S16 (1); // one syllable
        line.S16 ((int) text.size() + 1);
        line.Raw (text);
        line.U8 (0);
        line.S16 (1); // one font entry: start, two int16, font, style, size, 6 bytes
        line.S32 (0);
        line.S16 (0);
        line.S16 (0);
        line.S16 (1);
        line.S16 (0);
        line.S16 (16);
        line.Zero (6);
        line.S16 (0);
        line.S16 (0);
        line.U8 (2);
        line.U8 (0);
        line.PutS16 (at, line.Size());
        lyrics.Append (line);
    }
    else
        ListHeader (lyrics, 0, 0);
    f.Chunk ("LYRC", lyrics);
    if (o.fonts)
    {
        TBytes fonts = BE();
        ListHeader (fonts, 1, 34);
        fonts.S16 (1);
        fonts.Text ("Times New Roman", 32);
        f.Chunk ("FNTS", fonts);
        TBytes devices = BE();
        ListHeader (devices, 0, 0);
        f.Chunk ("KDEV", devices);
    }
    return f;
}

inline TBytes LE() { return TBytes { {}, false }; }

inline void ArrayHeader (TBytes& b, int count)
{
    b.S32 (0);
    b.S16 (0);
    b.S16 (count);
    b.Zero (8);
}

struct TPcOptions
{
    int version = 1023;
    int separations = 2;
    bool titles = true;
    bool barItems = false; // a measure number, an ending and a text jumper on measure 0
    TBytes trackItems = LE(); // item records after the note of track bar 0
    TBytes lyricLines = LE(); // the records of the lyric-lines block
};

// The five blocks that follow a PC document's measures, each marked where it starts: empty
// but for the lyric lines given.
inline void PcEmptyBlocks (TPcFile& f, const TBytes& lyricLines = LE())
{
    TBytes& b = f.file;
    for (int block = 0; block < 5; ++block)
    {
        f.Mark();
        b.S32 (0);
        b.S16 (0);
        b.S16 (0);
        b.S32 (block == 1 ? lyricLines.Size() : 0);
        if (block == 1)
            b.Append (lyricLines);
    }
}

// A PC jumper record: type, endings, a byte, passes, three int16, seven offsets, font, text.
inline TBytes PcJumper (int type, const std::string& text)
{
    TBytes f = LE();
    f.U8 (type);
    f.U8 (0);
    f.U8 (0);
    f.U8 (1);
    f.S16 (0);
    f.S16 (1);
    f.S16 (0);
    const bool ending = type == 9 || type == 10;
    // an ending has seven offsets and its font at 34, a text jumper five and its font at 32
    for (int v : { 10, 20, 30, 40, 50, 60, 70 })
        if (ending || v <= 50)
            f.S16 (v);
    if (! ending)
        f.S16 (0);
    f.S32 (1 | (12 << 16));
    f.S16 (0);
    f.Zero (ending ? 4 : 6);
    f.Text (text, 32);
    return PcItem (type == 8 ? 48 : 50, 0, 0, 0, f);
}

inline TBytes PcBarItems()
{
    TBytes number = LE();
    number.U8 (1); // showEnclosure
    number.U8 (0);
    number.U8 (1);
    number.U8 (0);
    for (int v : { 0, -300, 0, 0, 1 })
        number.S16 (v);
    number.U8 (0);
    number.U8 (0);
    number.S32 (1 | (12 << 16));
    number.S16 (0);
    number.U8 (0);
    number.U8 (0);
    number.Zero (10);
    TBytes b = PcItem (10, 0, 0, 0, number);
    b.Append (PcJumper (9, "1."));
    b.Append (PcJumper (3, "D.C."));
    return b;
}

inline TPcFile BuildPc (const TPcOptions& o = {})
{
    TPcFile f;
    TBytes& b = f.file;
    b.Raw ("KSP1");
    b.S32 (26);
    b.S16 (o.version);
    b.S16 (1000);
    b.S16 (3);
    b.S16 (100);
    b.S16 (0);
    b.Zero (8);
    b.S32 (10200);
    b.S32 (13200);
    f.Mark();
    b.Raw ("SCOR");
    b.S32 (24);
    b.Zero (6);
    b.U8 (o.separations);
    b.Zero (4);
    b.U8 (80); // multi-measure rest width
    b.Zero (4);
    for (int v : { 1, 1, 1, 2 }) // tracks, pages, systems, measures
        b.S16 (v);

    f.Mark();
    ArrayHeader (b, 1);
    b.Zero (8);
    b.Text ("Oboe", 32);
    b.Text ("Ob.", 32);
    b.Zero (8 + 2);
    b.S16 (0x4600); // tablature, three voices
    b.Zero (1 + 3 + 3);
    b.U8 (100);
    b.S16 (0x52ff); // 5 strings, capo 2, staff flags low byte 0xff
    b.S16 (1984);
    b.Zero (8 + 112 + 8 + 64 + 12);
    f.Mark();
    ArrayHeader (b, 1);
    b.Zero (8);
    b.S16 (0);
    b.S16 (1);
    b.Zero (4 + 32 + 6);
    b.S16 (2);
    b.S16 (1);
    b.Zero (6);
    f.Mark();
    ArrayHeader (b, 1);
    b.Zero (8);
    for (int v : { 0, 0, 2, 1 }) // page, first measure, measures, staves
        b.S16 (v);
    b.Zero (90 - 16);
    // the staff: lyric offset 0 is the PC coordinate -7
    b.Zero (8 + 4);
    b.U8 (0);
    b.U8 (2);
    b.S16 (24);
    b.S16 (1984);
    b.Zero (2 + 2 + 2 + 16 + 40);
    b.S16 (-7);
    b.Zero (14 + 2 + 4);
    f.Mark();
    ArrayHeader (b, 2);
    for (int m = 0; m < 2; ++m)
    {
        b.Zero (8 + 2);
        b.U8 (3);
        b.U8 (4);
        b.Zero (8);
        b.U8 (10); // unit space
        b.U8 (3);
        b.Zero (2 + 12);
        b.S16 (90);
        b.S16 (1440);
        b.Zero (4 + 4 + 16 + 8 + 4 + 2 + 2 + 2 + 32);
        const TBytes items = o.barItems && m == 0 ? PcBarItems() : LE();
        b.S16 (o.barItems && m == 0 ? 3 : 0);
        b.S32 (items.Size());
        b.Append (items);
    }
    f.Mark();
    ArrayHeader (b, 2);
    for (int m = 0; m < 2; ++m)
    {
        b.S16 (2);
        TBytes items = LE();
        if (m == 0)
        {
            TBytes note = LE();
            note.Zero (4);
            note.U8 (1);  // stem up
            note.Zero (2);
            note.U8 (1);  // one head
            note.S32 (0); // the head: flags, 6 bytes, sounding clocks, offset, 2 bytes
            for (int v : { 0, 0, 0, 72, 100, 64 }) // accidental shift, position, scale, pitch, velocities
                note.U8 (v);
            note.S16 (480);
            note.S16 (0);
            note.Zero (2);
            items.Append (PcItem (144, 1, 480, 512, note));
            items.Append (o.trackItems);
        }
        else
        {
            TBytes rest = LE();
            rest.Zero (6);
            items.Append (PcItem (128, 0, 0, 0, rest));
        }
        items.S16 (10);
        items.U8 (255);
        items.Zero (7);
        b.S32 (items.Size());
        b.Append (items);
    }
    PcEmptyBlocks (f, o.lyricLines);
    if (o.titles)
    {
        f.Mark();
        b.Raw ("JUNK");
        b.S32 (10);
        b.Zero (10);
        f.Mark();
        TBytes t = LE();
        for (int kind = 0; kind < 4; ++kind)
        {
            t.Zero (4);
            t.S16 (0);
            t.S16 (0);
            for (int line = 0; line < 4; ++line)
            {
                const std::string text = kind == 0 && line == 0 ? "Etude" : "";
                t.S16 ((int) text.size());
                t.Raw (text);
                t.S16 (1);
                t.S16 (24);
                t.U8 (1);
                t.U8 (0);
            }
        }
        for (int i = 0; i < 4; ++i)
        {
            t.Zero (2);
            t.Zero (14);
            t.S16 (0);
            t.Zero (6);
        }
        b.Raw ("TITL");
        b.S32 (t.Size());
        b.Append (t);
    }
    return f;
}

// ---------------------------------------------------------------- scores of any size

// Both editions: `tracks` tracks of `measures` 4/4 measures, four quarter notes a measure in
// every track, four measures a system and one system a page.
inline int SizedSystems (int measures) { return (measures + 3) / 4; }
inline int SizedPitch (int track, int measure, int q) { return 55 + (track * 5 + measure + q * 2) % 24; }

// A Mac quarter note of one head (the record body the Mac edition shares with the early binary
// documents: value bytes, stem, shape and link bytes, head count, the head with its length
// where documents before version 1024 kept it).
inline TBytes MacQuarterNote (int track, int clock, int pitch)
{
    TBytes b = BE();
    b.Zero (3);
    for (int v = 0; v < 256; ++v)
        if (FlipBits134 ((uint8_t) v) == (3 << 4))
        {
            b.U8 (v);
            break;
        }
    b.Zero (3);
    b.U8 (1);
    b.Zero (4);
    b.U8 (0);
    b.U8 (0);
    b.U8 (0);
    b.U8 (pitch);
    b.U8 (80);
    b.U8 (64);
    b.U8 (480 & 0xff);
    b.U8 (480 >> 8);
    b.Zero (4);
    return MacItem (144, track, 1, clock, clock * 1024 / 1920, b);
}

inline TBytes MacBar44()
{
    TBytes b = BE();
    b.Zero (8 + 2);
    b.U8 (4);
    b.U8 (4);
    b.Zero (8);
    b.U8 (4);
    b.U8 (4);
    b.Zero (2 + 12);
    b.S16 (120);
    b.S16 (1920);
    b.S16 (0);
    b.Zero (6 + 12 + 4 + 8);
    b.S16 (0);
    b.S16 (0);
    b.S16 (1200);
    b.U8 (0);
    b.U8 (0);
    b.S16 (0);
    b.Zero (2 + 12 + 16);
    return b;
}

inline TMacFile BuildSizedMac (int tracks, int measures)
{
    const int systems = SizedSystems (measures);
    TMacFile f;
    f.file.big = true;
    f.Chunk ("KSDC", MacHeader (tracks, systems, systems, measures));
    TBytes list = BE();
    ListHeader (list, tracks, 306);
    for (int t = 0; t < tracks; ++t)
        list.Append (MacTrack ("Track " + std::to_string (t + 1), 100, 100, 0));
    f.Chunk ("TRAK", list);
    TBytes pages = BE();
    ListHeader (pages, systems, 50);
    for (int p = 0; p < systems; ++p)
        pages.Append (MacPage (p, 1));
    f.Chunk ("PAGE", pages);
    TBytes lines = BE();
    ListHeader (lines, systems, 0);
    f.Chunk ("LINL", lines);
    for (int i = 0; i < systems; ++i)
    {
        f.Chunk ("LINE", MacLine (4 * i, std::min (4, measures - 4 * i), tracks, i));
        f.Chunk ("STAF", MacStaves (tracks));
    }
    TBytes bars = BE();
    ListHeader (bars, measures, 0);
    f.Chunk ("BARS", bars);
    for (int m = 0; m < measures; ++m)
    {
        f.Chunk ("BAR ", MacBar44());
        TBytes items = BE();
        for (int t = 0; t < tracks; ++t)
            for (int q = 0; q < 4; ++q)
                items.Append (MacQuarterNote (t, 480 * q, SizedPitch (t, m, q)));
        items.Zero (2);
        items.S16 (12);
        items.U8 (255);
        items.Zero (7);
        f.Chunk ("ITEM", items);
    }
    TBytes empty = BE();
    ListHeader (empty, 0, 0);
    f.Chunk ("PGTX", empty);
    f.Chunk ("LYRC", empty);
    return f;
}

inline TPcFile BuildSizedPc (int tracks, int measures)
{
    const int systems = SizedSystems (measures);
    TPcFile f;
    TBytes& b = f.file;
    b.Raw ("KSP1");
    b.S32 (26);
    b.S16 (1023);
    b.S16 (1000);
    b.S16 (3);
    b.S16 (100);
    b.S16 (0);
    b.Zero (8);
    b.S32 (10200);
    b.S32 (13200);
    f.Mark();
    b.Raw ("SCOR");
    b.S32 (24);
    b.Zero (6);
    b.U8 (0);
    b.Zero (4);
    b.U8 (80);
    b.Zero (4);
    for (int v : { tracks, systems, systems, measures })
        b.S16 (v);
    f.Mark();
    ArrayHeader (b, tracks);
    for (int t = 0; t < tracks; ++t)
    {
        b.Zero (8);
        b.Text ("Track " + std::to_string (t + 1), 32);
        b.Text ("", 32);
        b.Zero (8 + 2);
        b.S16 (1 << 9); // a staff of one voice
        b.Zero (1 + 3 + 3);
        b.U8 (100);
        b.S16 (0x00ff);
        b.S16 (1984);
        b.Zero (8 + 112 + 8 + 64 + 12);
    }
    f.Mark();
    ArrayHeader (b, systems);
    for (int p = 0; p < systems; ++p)
    {
        b.Zero (8);
        b.S16 (p);
        b.S16 (1);
        b.Zero (4 + 32 + 6);
        b.S16 (4);
        b.S16 (1);
        b.Zero (6);
    }
    f.Mark();
    ArrayHeader (b, systems);
    for (int i = 0; i < systems; ++i)
    {
        b.Zero (8);
        for (int v : { i, 4 * i, std::min (4, measures - 4 * i), tracks })
            b.S16 (v);
        b.Zero (90 - 16);
        for (int t = 0; t < tracks; ++t)
        {
            b.Zero (8 + 4);
            b.U8 (0);
            b.U8 (0);
            b.S16 (24);
            b.S16 (1984);
            b.Zero (2 + 2 + 2 + 16 + 40);
            b.Zero (16 + 2 + 4);
        }
    }
    f.Mark();
    ArrayHeader (b, measures);
    for (int m = 0; m < measures; ++m)
    {
        b.Zero (8 + 2);
        b.U8 (4);
        b.U8 (4);
        b.Zero (8);
        b.U8 (10);
        b.U8 (4);
        b.Zero (2 + 12);
        b.S16 (120);
        b.S16 (1920);
        b.Zero (4 + 4 + 16 + 8 + 4 + 2 + 2 + 2 + 32);
        b.S16 (0);
        b.S32 (0);
    }
    for (int t = 0; t < tracks; ++t)
    {
        f.Mark();
        ArrayHeader (b, measures);
        for (int m = 0; m < measures; ++m)
        {
            b.S16 (2);
            TBytes items = LE();
            for (int q = 0; q < 4; ++q)
            {
                TBytes note = LE();
                note.Zero (3);
                note.U8 (3 << 4); // a quarter
                note.U8 (1);      // stem up
                note.Zero (2);
                note.U8 (1);      // one head
                note.S32 (0);
                for (int v : { 0, 0, 0, SizedPitch (t, m, q), 100, 64 })
                    note.U8 (v);
                note.S16 (480);
                note.S16 (0);
                note.Zero (2);
                items.Append (PcItem (144, 1, 480 * q, 256 * q, note));
            }
            items.S16 (10);
            items.U8 (255);
            items.Zero (7);
            b.S32 (items.Size());
            b.Append (items);
        }
    }
    PcEmptyBlocks (f);
    return f;
}

} // namespace oldfiles
