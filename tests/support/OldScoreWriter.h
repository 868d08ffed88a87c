// Builds binary score documents ("KSSC") in code for the reader tests: big-endian chunks with
// the byte layout of the document's header, lists, measure and track-bar chunks.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include <juce_core/juce_core.h>
#include "formats/CChunkFile.h"

struct TOldBytes
{
    juce::MemoryBlock m;
    void B (int v)
    {
        uint8_t b = (uint8_t) v;
        m.append (&b, 1);
    }
    void S (int v)
    {
        B (v >> 8);
        B (v);
    }
    void L (int v)
    {
        S (v >> 16);
        S (v);
    }
    void Zeros (int n)
    {
        for (int i = 0; i < n; ++i)
            B (0);
    }
    void Tag (const char* t) { m.append (t, 4); }
    void Font (int index, int size, int style)
    {
        S (index);
        S (size);
        B (style);
        B (0);
    }
    void Name (const char* s, int width)
    {
        const int n = (int) std::strlen (s);
        for (int i = 0; i < width; ++i)
            B (i < n ? s[i] : 0);
    }
    void PString (const char* s)
    {
        const int n = (int) std::strlen (s);
        B (n);
        m.append (s, (size_t) n);
        if (n % 2 == 0)
            B (0);
    }
    void Append (const TOldBytes& o) { m.append (o.m.getData(), o.m.getSize()); }
    // A chunk: tag, int32 body length, body.
    void Chunk (const char* tag, const TOldBytes& body)
    {
        Tag (tag);
        L ((int) body.m.getSize());
        Append (body);
    }
    int Size() const { return (int) m.getSize(); }
};

// What the test document holds; the defaults make a small, valid score.
struct TOldScoreContent
{
    int version = 1040;
    int minVersion = 1024;
    int release = 2;
    int fileType = 0;
    int multiRestPct = 90;
    int printPct = 0;
    int zoomPct = 150;
    int viewType = 2;
    int paper[6] = { 720, 720, 720, 720, 12240, 15840 }; // left, top, right, bottom, width, height (1/1440 inch)
    std::vector<std::string> trackNames { "Violin,I", "Bass" };
    std::vector<int> trackClefs { 0, 1 };
    int bars = 2;
    bool braced = false; // a brace on the first staff joins the first two tracks
    // Records of track t's track bar of measure b (each a complete stored record).
    std::function<void (int t, int b, std::vector<TOldBytes>&)> items;
    // Tagged chunks before the end mark.
    std::function<void (TOldBytes&)> tagged;
    // Offsets of the chunks in the written document, filled by WriteOldScore.
    mutable std::vector<int> boundaries;
};

// One stored item record: the header (with colour and offset bytes from version 1024) and
// the body as given.
inline TOldBytes OldItemRecord (int version, int status, const TOldBytes& body, int clock = 0, int slot = 0, int staffByte = 0, int flagsByte = 0)
{
    TOldBytes r;
    const bool old = version < 1024;
    r.S ((old ? 18 : 20) + body.Size() - 4);
    r.B (status);
    r.B (0);
    r.B (staffByte);
    r.B (flagsByte);
    r.S (clock);
    r.S (slot);
    if (! old)
        r.Zeros (2);
    r.Append (body);
    return r;
}

// The stored flag byte that a bit-order conversion turns into `want`.
inline uint8_t StoredByte (uint8_t (*flip) (uint8_t), int want)
{
    for (int b = 0; b < 256; ++b)
        if (flip ((uint8_t) b) == want)
            return (uint8_t) b;
    return 0;
}

// A note of one head: tuplet bytes, the two value flag bytes, stem, shape and link bytes, the
// head count, then the 16-byte head as the program lays it out in memory.
inline TOldBytes OldNoteRecord (int version, int clock, int pitch, int sPos)
{
    TOldBytes b;
    b.B (0);
    b.B (0);
    b.B (0);
    b.B (StoredByte (FlipBits134, 3 << 4)); // a quarter note (value index 3), no marks
    b.B (0);
    b.B (0);
    b.B (0);
    b.B (1);
    b.Zeros (4); // head flags
    b.B (0);
    b.B (sPos);
    b.B (0);
    b.B (pitch);
    b.B (80);
    b.B (64);
    b.B (0);
    b.B (0);
    b.B (0xe0); // 480 clocks, little-endian as heads were kept
    b.B (0x01);
    b.S (0);
    return OldItemRecord (version, 144, b, clock, clock * 1024 / 1920);
}

inline TOldBytes OldEndRecord (int version)
{
    TOldBytes r;
    r.S (16);
    r.B (255);
    r.Zeros (version < 1024 ? 7 : 9);
    return r;
}

inline void WriteOldTrack (TOldBytes& out, const TOldScoreContent& content, int t)
{
    TOldBytes b;
    b.Name (content.trackNames[(size_t) t].c_str(), 32);
    b.Name ("", 32);
    for (int i = 0; i < 4; ++i)
        b.S (0);
    b.B (0);
    b.B (0);
    for (int flag : { 1, 0, 0, 0, 1, 0, 0 })
        b.B (flag);
    b.B (0);
    b.B (0);
    b.B (1);                                // voices
    b.B (0);                                // track type
    b.B (0);                                // ksEnharmonic
    b.B (0);
    b.B (0);                                // transpose
    b.B (127);
    b.B (0);
    b.B (content.trackClefs[(size_t) t]);      // clef
    b.B (0);
    b.B (0);                                // key
    b.B (t == 0 ? 75 : 100);                // staff scale percentage
    for (int i = 0; i < 8; ++i)
        b.B (1);
    b.B (0);
    b.B (6);
    b.S (1984);
    b.Zeros (8);
    for (int v = 0; v < 8; ++v)
    {
        b.S (0);
        b.S (0);   // device 0
        b.B (0);
        b.B (v);   // channel
        b.B (255); // volume
        b.B (0);
        b.B (0);   // pan, centred at 0
        b.Zeros (3);
        b.L (40);  // patch
    }
    b.Zeros (8);
    b.Zeros (16);
    for (int i = 0; i < 16; ++i)
        b.B (5); // drum heads, old code 5
    b.Zeros (16);
    b.Zeros (16);
    if (content.version >= 1024)
    {
        for (int v = 0; v < 8; ++v)
            b.PString (v == 0 ? "Lead" : "");
        b.S (0);
        b.S (0);
        if (content.version > 1025)
        {
            b.S (0);
            b.S (0); // no articulation records
        }
        if (content.version >= 1280)
        {
            b.B (0);
            b.B (0);
            b.S (t);
        }
        out.Chunk ("TRAK", b);
    }
    else
        out.Append (b);
}

inline void WriteOldStaff (TOldBytes& out, const TOldScoreContent& content, int t)
{
    TOldBytes b;
    b.S (0);
    b.B (0);
    b.B (0);
    b.B (0);
    b.B (24);
    b.B (0);
    b.B (content.trackClefs[(size_t) t]);
    b.B (0);
    b.B (0);
    for (int flag : { 0, 1, 0, 1, 0, 0, 1, 1, 1, 1 })
        b.B (flag);
    b.S (0);
    b.S (1984);
    b.S (t == 0 ? 0 : 192); // vertical offset
    b.Zeros (16);
    b.S (0);
    if (content.version >= 0x400)
    {
        b.Zeros (6);
        b.S (0);
    }
    for (int k = 0; k < 4; ++k)
    {
        b.B (k == 0 && t == 0 && content.braced ? 1 : 0);
        b.B (k == 0 && t == 0 && content.braced ? 1 : 0);
        b.Zeros (8);
    }
    out.Chunk ("STAF", b);
}

inline void WriteOldMeasure (TOldBytes& out, const TOldScoreContent& content, int bar)
{
    TOldBytes b;
    b.Zeros (8);
    b.B (0);
    b.B (0);
    b.S (content.version < 1024 ? 120 : 12000);
    b.S (1920);
    b.S (0);
    b.S (0);
    b.S (bar);
    b.S (0);
    b.S (0);
    b.S (bar + 1);
    b.S (0);
    if (content.version >= 1040)
        b.Zeros (14);
    b.S (0);
    out.Chunk ("MEAS", b);
}

inline void WriteOldMeter (TOldBytes& b)
{
    b.B (4);
    b.B (4);
    b.B (2);
    b.B (0);
    b.S (480);
    b.S (1920);
    b.S (0);
    b.S (0);
    b.B (0);
    b.B (0);
    b.B (0);
    b.B (0);
    b.B (1); // shows its main numbers
    b.Zeros (7);
    b.Zeros (12);
}

// The whole document; content.boundaries gets the offset of every chunk and list.
inline juce::MemoryBlock WriteOldScore (const TOldScoreContent& content)
{
    const int numTracks = (int) content.trackNames.size();
    TOldBytes doc;
    content.boundaries.clear();
    auto mark = [&] { content.boundaries.push_back (doc.Size()); };

    TOldBytes h;
    h.S (content.version);
    h.S (content.minVersion);
    h.B (content.release);
    h.B (content.fileType);
    h.B (0);
    h.B (1);     // showMargins
    h.B (1);     // leftEdge, stored inverted
    h.B (0);
    h.B (1);     // playRepeats
    h.B (2);     // playStyle
    h.B (0);
    h.B (1);     // filledRests
    h.B (0);
    h.B (0);
    h.B (0);     // doubleBarAtEnd, stored inverted
    h.B (content.multiRestPct);
    h.B (0);
    h.B (0);
    h.B (0);
    h.B (0);
    h.S (content.zoomPct);
    h.S (content.viewType);
    h.S (content.printPct);
    for (int i = 0; i < 5; ++i)
        h.S (0);
    h.S (numTracks);
    h.S (1);
    h.S (1);
    h.S (content.bars);
    for (int v : content.paper)
        h.L (v);
    for (int i = 0; i < 4; ++i)
        h.Font (1, 12, 0);
    if (content.multiRestPct != 0)
        h.Font (1, 14, 1);
    if (content.version >= 1024)
    {
        h.B (1); // pos
        h.B (0);
        h.B (2); // type
        h.Zeros (5);
        h.L (0);
        h.L (0);
        h.S (24);
        h.L (0);
        h.Font (1, 10, 0);
    }
    if (content.version >= 1040)
    {
        h.Font (1, 30, 0);
        for (int v : { 12, 0, 0, 0, 0 })
            h.S (v);
    }
    mark();
    doc.Chunk ("KSSC", h);

    mark();
    doc.Tag ("TRKL");
    doc.S (numTracks);
    for (int t = 0; t < numTracks; ++t)
    {
        mark();
        WriteOldTrack (doc, content, t);
    }
    mark();
    doc.Tag ("PAGL");
    doc.S (1);
    {
        TOldBytes p;
        p.S (0);
        p.S (1);
        p.Zeros (4 + 6);
        p.S (4);
        p.S (8);
        p.Zeros (16 + 8);
        doc.Chunk ("PAGE", p);
    }
    mark();
    doc.Tag ("LINL");
    doc.S (1);
    {
        TOldBytes l;
        l.S (0);
        l.S (0);
        l.S (content.bars);
        l.S (numTracks);
        l.Zeros (4);
        l.S (240); // vOffset: 1000 page units
        l.S (0);
        l.S (-24); // end offset, kept as its absolute value
        l.S (0);
        l.S (0);
        doc.Chunk ("LINE", l);
        for (int t = 0; t < numTracks; ++t)
            WriteOldStaff (doc, content, t);
    }
    mark();
    doc.Tag ("BARL");
    doc.S (content.bars);
    for (int b = 0; b < content.bars; ++b)
        WriteOldMeasure (doc, content, b);
    for (int b = 0; b < content.bars; ++b)
    {
        mark();
        TOldBytes c;
        c.S (0);
        WriteOldMeter (c);
        doc.Chunk ("COND", c);
    }
    for (int t = 0; t < numTracks; ++t)
        for (int b = 0; b < content.bars; ++b)
        {
            std::vector<TOldBytes> records;
            if (content.items)
                content.items (t, b, records);
            records.push_back (OldEndRecord (content.version));
            TOldBytes body;
            body.S ((int) records.size());
            for (const auto& r : records)
                body.Append (r);
            mark();
            doc.Chunk ("BDAT", body);
        }
    mark();
    if (content.tagged)
        content.tagged (doc);
    mark();
    doc.L (-1);
    return doc.m;
}
