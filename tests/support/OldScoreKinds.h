#pragma once
// Item records of every notation kind that the old Mac and PC version-2 documents keep, laid out
// field by field as the formats give them, and documents holding one of each: for the reader
// tests and as fuzz seeds.
#include "OldScoreBuilders.h"
#include "OldScoreWriter.h"
#include "items/CLyric.h"
#include "items/CTuplet.h"
#include "score/ScoreTypes.h"

namespace oldfiles
{

// ---------------------------------------------------------------- old Mac measure items

// The tie-family block from record position 12: flags (pitch 60, start staff 1, above),
// positions, end measure and slot, four offsets in old units, the stored dashed flag.
inline TBytes MacSpannerBody()
{
    TBytes r = BE();
    r.S16 ((60 << 9) | (1 << 2) | 1);
    r.S16 (3);
    r.S16 (-2);
    r.S16 (1);
    r.S16 (700);
    r.S16 (12);
    r.S16 (-24);
    r.S16 (120);
    r.S16 (-240);
    r.U8 (2);
    r.U8 (0);
    return r;
}

inline TBytes MacTieBody()
{
    TBytes r = MacSpannerBody();
    r.S16 (24); // height
    r.Zero (10);
    return r;
}

inline TBytes MacTupletBody()
{
    TBytes r = MacSpannerBody();
    r.U8 (CTuplet::kHasBracket | CTuplet::kShowSecond);
    r.U8 (0);
    r.S16 (-24); // height
    r.U8 (3);
    r.U8 (2);
    r.S16 (12); // number offsets
    r.S16 (-12);
    r.Zero (4 + 10);
    return r;
}

inline TBytes MacSlurBody()
{
    TBytes r = MacSpannerBody();
    for (int v : { 256, 768, -48, -36, 6, 50, 12, 12 })
        r.S16 (v);
    for (int i = 0; i < 9; ++i)
        r.S16 (3);
    return r;
}

// Flag byte, then three coordinates and three int16: line 0's syllable 0, verse 1.
inline TBytes MacLyricBody()
{
    TBytes r = BE();
    r.U8 (0);
    r.U8 (0);
    r.S16 (24); // 100 page units
    r.S16 (-24);
    r.S16 (0);
    r.S16 (0); // lyric line
    r.S16 (0); // syllable
    r.S16 (1); // verse
    return r;
}

// Vertical offset 450 (old units), flags with kind 5, value 90, an unused coordinate.
inline TBytes MacDynamicBody()
{
    TBytes r = BE();
    r.S16 (108);
    r.U8 (StoredByte (FlipBits11114, 5 << 4));
    r.U8 (90);
    r.S16 (0);
    return r;
}

// A decrescendo shown as its word: flags, controller, three coordinates, end measure and a
// negative end slot.
inline TBytes MacHairpinBody()
{
    TBytes r = BE();
    r.U8 (StoredByte (FlipBits211121, 1 | 4));
    r.U8 (0);
    r.S16 (108);
    r.S16 (24);
    r.S16 (24);
    r.S16 (1);
    r.S16 (-700);
    return r;
}

inline TBytes MacExpressionBody()
{
    TBytes r = BE();
    r.S16 (24);  // hOffset 100
    r.S16 (-72); // vOffset -300
    r.S16 (1);   // endBar
    r.S16 (512); // endSlot
    r.S16 (0);
    r.S16 (0);
    r.Zero (4 + 4);
    r.S16 (3);
    r.S16 (12);
    r.U8 (2);
    r.U8 (0);
    return r;
}

// The character 'A' of a text font as a symbol, 100 page units to the right.
inline TBytes MacSymbolBody()
{
    TBytes r = BE();
    r.S16 (24);
    r.S16 (0);
    r.U8 (0);
    r.U8 (0);
    r.U8 ('A');
    r.U8 (0);
    r.S16 (3);
    r.S16 (24);
    r.U8 (0);
    r.U8 (0);
    return r;
}

// A bass clef (kind 1) placed 100 page units to the right.
inline TBytes MacClefBody()
{
    TBytes r = BE();
    r.U8 (1);
    r.U8 (2);
    r.S16 (24);
    return r;
}

// Two sharps after none, laid out three spaces wide, 100 page units to the right; key 9 is
// the older numbering of today's 10.
inline TBytes MacKeyBody (int key)
{
    TBytes r = BE();
    r.U8 (key);
    r.U8 (0);
    r.U8 (key);
    r.U8 (0);
    r.U8 (0);
    r.U8 (3);
    r.S16 (24);
    r.S16 (0);
    r.S16 (0);
    return r;
}

// One measure's segment of an 8va line: flags, segment id, offsets in old units, the end
// within the measure, the line's 16 points.
inline TBytes MacOttavaSegment (int id)
{
    TBytes r = BE();
    r.U8 (0);
    r.U8 (id);
    r.S16 (24);
    r.S16 (24);
    r.S16 (0);
    r.S16 (1000);
    r.S16 (0);
    r.S16 (0);
    r.Zero (64);
    return r;
}

inline TBytes MacTempoBody()
{
    TBytes r = BE();
    r.U8 (0x12);
    r.U8 (14);
    r.S16 (0);
    r.S16 (120); // beats per minute in files before version 1024
    r.Zero (96);
    return r;
}

inline TMacOptions MacKindsInMeasure0()
{
    TMacOptions o;
    o.textSlot = 0;
    o.items0.Append (MacItem (TIE_OBJ, 0, 0, 0, 256, MacTieBody()));
    o.items0.Append (MacItem (TUPLET_OBJ, 0, 0, 0, 256, MacTupletBody()));
    o.items0.Append (MacItem (SLUR_OBJ, 0, 0, 0, 256, MacSlurBody()));
    o.items0.Append (MacItem (LYRIC_OBJ, 0, 0, 0, 0, MacLyricBody()));
    o.items0.Append (MacItem (DYNAMIC_OBJ, 0, 2, 0, 0, MacDynamicBody()));
    o.items0.Append (MacItem (HAIRPIN_OBJ, 0, 0, 0, 0, MacHairpinBody()));
    o.items0.Append (MacItem (EXPRESSION_OBJ, 0, 0, 0, 0, MacExpressionBody()));
    o.items0.Append (MacItem (TEMPO_OBJ, 0, 0, 0, 0, MacTempoBody()));
    o.items0.Append (MacItem (CLEF_OBJ, 0, 0, 0, 512, MacClefBody()));
    o.items0.Append (MacItem (GLISSANDO_OBJ, 0, 0, 0, 256, MacSpannerBody()));
    o.items0.Append (MacItem (SYMBOL_OBJ, 0, 0, 0, 0, MacSymbolBody()));
    o.items0.Append (MacItem (KEYSIG_OBJ, 0, 0, 0, 512, MacKeyBody (2)));
    o.items0.Append (MacItem (KEYSIG_OBJ, 0, 0, 0, 768, MacKeyBody (9)));
    return o;
}

// ---------------------------------------------------------------- PC version-2 track-bar items

// The tie-family fields from record position 10: flags (pitch 60, start staff 1, above),
// positions, end measure and slot, four offsets as stored.
inline TBytes PcSpanner()
{
    TBytes r = LE();
    r.S16 ((60 << 9) | (1 << 2) | 1);
    for (int v : { 3, -2, 1, 700, 50, -100, 500, -1000 })
        r.S16 (v);
    return r;
}

// A glissando or pedal: the block and its style and pen bytes.
inline TBytes PcLine()
{
    TBytes r = PcSpanner();
    r.Zero (2);
    return r;
}

inline TBytes PcTie()
{
    TBytes r = PcSpanner();
    r.S16 (110); // height
    return r;
}

inline TBytes PcSlur()
{
    TBytes r = PcSpanner();
    for (int v : { 256, 768, -200, -150 })
        r.S16 (v);
    return r;
}

// Flag byte (dash), note count, offsets, lyric line, syllable, verse.
inline TBytes PcLyric (int syllable)
{
    TBytes r = LE();
    r.U8 (CLyric::kIsDash);
    r.U8 (0);
    for (int v : { 100, -100, 0, 0, syllable, 1 })
        r.S16 (v);
    return r;
}

// A text of one font: flag word (one font), offsets, the unnamed fields, page, text, font.
inline TBytes PcText (const std::string& text)
{
    TBytes r = LE();
    r.S16 (4);
    r.S16 (120); // hOffset
    r.Zero (6);
    r.S16 (-50); // vOffset, then 150 lower
    r.Zero (22);
    r.Zero (8 + 2 + 2);
    r.S16 (0); // page number
    r.S16 ((int) text.size());
    r.Raw (text);
    r.S16 (2); // font index, size, style, pad
    r.S16 (14);
    r.U8 (1);
    r.U8 (0);
    if (r.Size() % 2) // records have an even length
        r.U8 (0);
    return r;
}

// One lyric line "do re" of two syllables in one font, laid out from its length field.
inline TBytes PcLyricLine()
{
    const std::string text = "do re";
    TBytes r = LE();
    r.S16 (0);
    r.U8 (13);
    r.U8 (100);
    r.Zero (6);
    r.Text ("verse", 32);
    r.S16 (2);
    r.S16 ((int) text.size());
    r.Raw (text);
    r.S16 (1); // one font run: start, font index, size, style, pad
    r.S16 (0);
    r.S16 (1);
    r.S16 (12);
    r.U8 (0);
    r.U8 (0);
    for (int start : { 0, 3 }) // syllables: start, value, length, run
    {
        r.S16 (start);
        r.S16 (0);
        r.U8 (2);
        r.U8 (0);
    }
    if (r.Size() % 2)
        r.U8 (0);
    r.PutS16 (0, r.Size());
    return r;
}

inline TPcOptions PcKindsInTrackBar0()
{
    TPcOptions o;
    o.trackItems.Append (PcItem (TIE_OBJ, 0, 480, 512, PcTie()));
    o.trackItems.Append (PcItem (SLUR_OBJ, 0, 480, 512, PcSlur()));
    o.trackItems.Append (PcItem (GLISSANDO_OBJ, 0, 480, 512, PcLine()));
    o.trackItems.Append (PcItem (PEDAL_OBJ, 0, 480, 512, PcLine()));
    o.trackItems.Append (PcItem (LYRIC_OBJ, 0, 0, 0, PcLyric (0)));
    o.trackItems.Append (PcItem (LYRIC_OBJ, 0, 480, 512, PcLyric (1)));
    o.trackItems.Append (PcItem (TEXT_OBJ, 2, 0, 0, PcText ("dolce")));
    o.lyricLines = PcLyricLine();
    return o;
}

} // namespace oldfiles
