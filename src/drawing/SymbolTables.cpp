/*
 * Answers lookups from constant tables indexed directly by symbol, mark, head or character number,
 * and draws time-signature figures and parentheses through a CArtist. The tables are private to
 * the file apart from the accidental glyphs, so range checks sit in the lookup functions, and each
 * function has its own result for a number without an entry: 0, an empty string, false or null.
 * Position is the key everywhere, so inserting or reordering a row changes what existing numbers
 * mean. The drawing functions work in the artist's current font and return the x where the next
 * item can start.
 */
#include "drawing/SymbolTables.h"
#include "app/CommandIds.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "drawing/CArtist.h"
#include "drawing/PaletteNames.h"

// Const arrays are private to their file by default; the extern declaration in the included header
// is what lets other files link to this one. Entry 0 is 0 and stands for no glyph, not for a code
// point to draw.
const int gAccidentalGlyphs[kNumAccidentalGlyphs] = { 0,      0xE262, 0xE260, 0xE261, 0xE263, 0xE264,
                                                      0xF588, 0xF586, 0xF587, 0xF589, 0xF58A };

namespace
{
// Notehead glyphs (filled, open) by head type 0-17.
constexpr int kHeadGlyphs[18][2] = { { 0xE0A4, 0xE0A3 }, { 0xE0A4, 0xE0A3 }, { 0xE100, 0xE104 }, { 0xE101, 0xE103 },
                                     { 0xE0A9, 0xE0B3 }, { 0xE0CF, 0xE0D1 }, { 0xE0D0, 0xE0D2 }, { 0xE115, 0xE115 },
                                     { 0xE263, 0xE0AB }, { 0xE0BE, 0xE0BD }, { 0xE0DD, 0xE0DD }, { 0xE0BE, 0xE0BD },
                                     { 0xE0CB, 0xE0CA }, { 0xE0DB, 0xE0DD }, { 0xE0C9, 0xE0C8 }, { 0xE0A4, 0xE0A3 },
                                     { 0xE0B9, 0xE0B8 }, { 0xE0CD, 0xE0CC } };

// Starts at character 0x20, so the index is the character minus 32, and each row comment gives the
// character of its first entry. Character 0x41 is index 33 and yields 0xE1D2. The zeros at
// 0x2B-0x2F mean no glyph. Several characters share a glyph (0x3B and 0x3E both give 0xE003), so
// the mapping cannot be reversed.
constexpr uint16_t kLegacyGlyphs[256 - 32] = {
    // 0x20
    0x0020, 0xE262, 0xE260, 0xE261, 0xE263, 0xE264, 0xF55E, 0xF55C, 0xF55D, 0xF55F, 0xF560, 0, 0, 0, 0, 0,
    // 0x30
    0xE080, 0xE081, 0xE082, 0xE083, 0xE084, 0xE085, 0xE086, 0xE087, 0xE088, 0xE089, 0xE022, 0xE003, 0xE004, 0xE010,
    0xE003, 0xE004,
    // 0x40
    0xE1D0, 0xE1D2, 0xE1D3, 0xE1D5, 0xE1D7, 0xE1D9, 0xE240, 0xE242, 0xE250, 0xE115, 0xE0D1, 0xE0D2, 0xE0CF, 0xE0D0,
    0xE0A9, 0xE0EC,
    // 0x50
    0xE104, 0xE100, 0xE1D4, 0xE1D6, 0xE1D8, 0xE1DA, 0xE241, 0xE243, 0xE251, 0xE282, 0xE283, 0xE280, 0xE281, 0xE007,
    0xE101, 0xE103,
    // 0x60
    0xE4E2, 0xE4E3, 0xE4E4, 0xE4E5, 0xE4E6, 0xE4E7, 0xE4E8, 0xE4E9, 0xE4EA, 0xE0A1, 0xE564, 0xE564, 0xE0AB, 0xE630,
    0xE0DD, 0xE0DB,
    // 0x70
    0xE0BE, 0xE0CB, 0xE0DB, 0xE0C9, 0xE0A4, 0xE0B9, 0xE0CD, 0xE0C0, 0xE0BD, 0xE0CA, 0xE0DD, 0xE0C8, 0xE0A3, 0xE0B8,
    0xE0CC, 0xE0BF,
    // 0x80
    0xE050, 0xE062, 0xE05C, 0xE069, 0xE06A, 0xE053, 0xE052, 0xE065, 0xE064, 0xE06D, 0xE08A, 0xE08B, 0xE036, 0xE500,
    0xE501, 0xE564,
    // 0x90
    0xE520, 0xE52B, 0xE52A, 0xE529, 0xE52C, 0xE522, 0xE52F, 0xE530, 0xE531, 0xE52D, 0xE536, 0xE535, 0xE539, 0xE534,
    0xE537, 0xE53B,
    // 0xA0
    0xE5FA, 0xE566, 0xEAAA, 0xE56C, 0xE56D, 0xE56E, 0xE567, 0xE568, 0xE220, 0xE221, 0xE222, 0xE223, 0xEAAA, 0xE56E,
    0xF401, 0xF400,
    // 0xB0
    0xE047, 0xE048, 0xE4C0, 0xE4C1, 0xE511, 0xE512, 0xE515, 0xE510, 0xE514, 0xE096, 0xE57D, 0xE030, 0xE034, 0xE033,
    0xE032, 0xE043,
    // 0xC0
    0xE4A0, 0xE4B0, 0xE4AC, 0xE4AE, 0xE4AD, 0xE4AF, 0xE4A8, 0xE4A2, 0xE4A4, 0xE614, 0xE93C, 0xE582, 0xE612, 0xE610,
    0xE613, 0xE611,
    // 0xD0
    0xE650, 0xE655, 0xE664, 0xE662, 0xE666, 0xE666, 0xE4B4, 0xE4AC, 0xE5E3, 0xE5D4, 0xE5E0, 0xE5E1, 0xE834, 0xE835,
    0xE836, 0xE837,
    // 0xE0
    0xE838, 0xE839, 0xE83A, 0xE83B, 0xEAB4, 0xEAB4, 0xEAB8, 0xEAB8, 0xE5E2, 0xE5E4, 0xE4B2, 0xE27A, 0xE870, 0xE870,
    0xE871, 0xE873,
    // 0xF0
    0xE880, 0xE881, 0xE882, 0xE883, 0xE884, 0xE885, 0xE886, 0xE887, 0xE888, 0xE889, 0xE000, 0xEA8F, 0xE092, 0xE093,
    0xE094, 0xE095,
};

// Mark numbers agree with this table only for 0-23. Index 24 here is "Fermata Inverted", while
// mark 24 is the jazz name "Lift", so the higher names are reached through GetArticulationName and
// not through GetMarkName.
const char* const kArticulationNames[37] = {
    "Accent", "Accent Dot", "Heavy Accent", "Marcato", "Marcato Dot", "Heavier Marcato", "Legato Dot", "Spiccato",
    "Staccatissimo", "Staccato", "Tenuto", "Up Bow", "Down Bow", "Up Bow Inverted", "Down Bow Inverted", "Arpeggio",
    "Tremolo Eighths", "Tremolo Sixteenths", "Tremolo Thirty Seconds", "Tremolo Sixty Fourths", "Natural Harmonic",
    "Artificial Harmonic", "Plus Sign", "Fermata", "Fermata Inverted", "Pedal down", "Pedal up", "Pause",
    "Grand Pause", "Toe Pedal", "Heel Pedal", "Toe to Heel Pedal", "Heel to Toe Pedal", "", "Arrow Up", "Arrow Down",
    "Snap Pizzicato",
};

// A jazz name's mark number is its index here plus 24.
const char* const kJazzArticulationNames[12] = {
    "Lift", "Slide, Pick Scrape, or Gliss Up", "Rip or Wah Wah", "Fall Off", "Slide, Pick Scrape, or Gliss Down",
    "Spill, Stab, or Fall Off", "Flip", "Smear", "Bend", "Doit", "Plop",
    "Wow Wow, Shake, Growl, Lip Trill, or Wide Lip trill",
};

// The sound-map articulation words, in the order of the expression library's list.
const char* const kSoundMapWords[6] = { "marcato", "staccato", "arco", "pizz", "legato", "slur" };

// Mark numbers 0-23 are added to this id, so the command ids from kCmdAccent on must stay
// consecutive and in articulation order.
constexpr int kArticulationCommandBase = kCmdAccent;

// Row n belongs to id n, two rows to a line. Where the forms differ, the second glyph is the one
// for below: id 16 has 0xE4A0 above and 0xE4A1 below. Symbols with a single form repeat the same
// glyph, so a reader can pick by side without a special case.
constexpr TSymbolInfo kSymbols0[53] = {
    { 0xE566, 0xE566, { 3, 3, 2 }, { 100, 25, 150, 0 } },  { 0xE5FA, 0xE5FA, { 3, 3, 2 }, { 100, 25, 150, 0 } },
    { 0xEAA9, 0xEAA9, { 3, 3, 2 }, { 50, 25, 75, 0 } },    { 0xE56C, 0xE56C, { 3, 3, 2 }, { 100, 25, 100, 0 } },
    { 0xE56D, 0xE56D, { 3, 3, 2 }, { 100, 25, 100, 0 } },  { 0xE56E, 0xE56E, { 3, 3, 2 }, { 100, 25, 100, 0 } },
    { 0xE567, 0xE567, { 3, 3, 2 }, { 50, 25, 100, 0 } },   { 0xE880, 0xE880, { 3, 3, 0 }, { 50, 25, 108, 0 } },
    { 0xE881, 0xE881, { 3, 3, 0 }, { 50, 25, 108, 0 } },   { 0xE882, 0xE882, { 3, 3, 0 }, { 50, 25, 108, 0 } },
    { 0xE883, 0xE883, { 3, 3, 0 }, { 50, 25, 108, 0 } },   { 0xE884, 0xE884, { 3, 3, 0 }, { 50, 25, 108, 0 } },
    { 0xE885, 0xE885, { 3, 3, 0 }, { 50, 25, 108, 0 } },   { 0xEA64, 0xEA64, { 3, 3, 2 }, { 50, 25, 125, 25 } },
    { 0xEA66, 0xEA66, { 3, 3, 2 }, { 50, 25, 100, 100 } }, { 0xEA65, 0xEA65, { 3, 3, 2 }, { 50, 25, 100, 100 } },
    { 0xE4A0, 0xE4A1, { 1, 3, 2 }, { 50, 25, 100, 0 } },   { 0xE4B0, 0xE4B1, { 1, 4, 2 }, { 50, 25, 132, 0 } },
    { 0xE4B4, 0xE4B4, { 1, 3, 2 }, { 50, 25, 132, 0 } },   { 0xE4AC, 0xE4AD, { 3, 4, 2 }, { 50, 25, 100, 0 } },
    { 0xE4AE, 0xE4AF, { 3, 4, 2 }, { 50, 25, 150, 0 } },   { 0xE4AC, 0xE4AC, { 3, 4, 2 }, { 50, 25, 150, 0 } },
    { 0xE4B2, 0xE4B3, { 1, 4, 2 }, { 50, 25, 75, 0 } },    { 0xE4A6, 0xE4A7, { 1, 4, 2 }, { 50, 25, 100, 0 } },
    { 0xE4A8, 0xE4A9, { 1, 3, 2 }, { 50, 25, 100, 0 } },   { 0xE4A2, 0xE4A2, { 1, 4, 1 }, { 50, 25, 36, 0 } },
    { 0xE4A4, 0xE4A4, { 1, 3, 1 }, { 50, 25, 12, 0 } },    { 0xE612, 0xE613, { 3, 3, 2 }, { 50, 25, 170, 0 } },
    { 0xE610, 0xE611, { 3, 3, 2 }, { 50, 25, 120, 0 } },   { 0xE613, 0xE613, { 4, 3, 2 }, { 50, 25, 170, 0 } },
    { 0xE611, 0xE611, { 4, 3, 2 }, { 50, 25, 120, 0 } },   { 0xEAAA, 0xEAAA, { 0, 0, 0 }, { 100, 100, 175, 0 } },
    { 0xE220, 0xE220, { 2, 4, 0 }, { 100, 100, 25, 25 } }, { 0xE221, 0xE221, { 2, 4, 0 }, { 100, 100, 38, 38 } },
    { 0xE222, 0xE222, { 2, 4, 0 }, { 100, 100, 60, 60 } }, { 0xE223, 0xE223, { 2, 4, 0 }, { 100, 100, 72, 72 } },
    { 0xE614, 0xE614, { 1, 4, 2 }, { 50, 25, 60, 0 } },    { 0xE93C, 0xE93C, { 1, 4, 2 }, { 50, 50, 24, 24 } },
    { 0xE582, 0xE582, { 1, 3, 2 }, { 50, 50, 100, 0 } },   { 0xE4C0, 0xE4C1, { 3, 3, 2 }, { 50, 25, 125, 0 } },
    { 0xE4C1, 0xE4C1, { 4, 3, 2 }, { 50, 25, 125, 0 } },   { 0xE650, 0xE650, { 4, 3, 2 }, { 50, 25, 200, 0 } },
    { 0xE655, 0xE655, { 4, 3, 2 }, { 50, 25, 150, 0 } },   { 0xE4CE, 0xE4CE, { 3, 3, 2 }, { 50, 25, 50, 100 } },
    { 0xE4D1, 0xE4D1, { 3, 3, 2 }, { 50, 25, 200, 0 } },   { 0xE665, 0xE665, { 4, 3, 2 }, { 50, 25, 175, 0 } },
    { 0xE661, 0xE661, { 4, 3, 2 }, { 50, 25, 175, 0 } },   { 0xE675, 0xE675, { 4, 3, 2 }, { 50, 25, 275, 0 } },
    { 0xE674, 0xE674, { 4, 3, 2 }, { 50, 25, 275, 0 } },   { 0xE4B2, 0xE4B3, { 1, 3, 1 }, { 50, 25, 75, 0 } },
    { 0xE27A, 0xE27A, { 3, 4, 2 }, { 50, 25, 125, 25 } },  { 0xE27B, 0xE27B, { 3, 4, 2 }, { 50, 25, 125, 25 } },
    { 0xE631, 0xE631, { 3, 3, 2 }, { 50, 25, 100, 0 } },
};

// Row 0 is id 70 and the last row is id 82. Both glyph fields are equal in each row, so the side
// makes no difference to the glyph here.
constexpr TSymbolInfo kSymbols70[13] = {
    { 0xE5E0, 0xE5E0, { 0, 2, 0 }, { 50, 0, 125, 0 } },  { 0xE5D0, 0xE5D0, { 1, 2, 0 }, { 50, 0, 125, 0 } },
    { 0xE5D1, 0xE5D1, { 1, 2, 1 }, { 50, 0, 150, 0 } },  { 0xE5EC, 0xE5EC, { 1, 2, 1 }, { 50, 0, 150, 0 } },
    { 0xE5D4, 0xE5D4, { 0, 1, 1 }, { 50, 0, 125, 0 } },  { 0xE5D7, 0xE5D7, { 1, 1, 1 }, { 50, 0, 125, 0 } },
    { 0xE5DA, 0xE5DA, { 1, 1, 1 }, { 50, 0, 150, 0 } },  { 0xE5DD, 0xE5DD, { 1, 1, 1 }, { 50, 0, 156, 0 } },
    { 0xE5E1, 0xE5E1, { 3, 3, 0 }, { 50, 25, 50, 0 } },  { 0xE5E2, 0xE5E2, { 3, 3, 0 }, { 50, 25, 50, 0 } },
    { 0xE5E3, 0xE5E3, { 3, 3, 0 }, { 50, 25, 75, 0 } },  { 0xE5E4, 0xE5E4, { 3, 3, 0 }, { 50, 25, 50, 50 } },
    { 0xEAB4, 0xEAB4, { 3, 3, 2 }, { 50, 25, 50, 50 } },
};

// Ids 100-107 share one set of codes and distances, and ids 108-115 share another; only the glyph
// changes within each half.
constexpr TSymbolInfo kSymbols100[16] = {
    { 0xED17, 0xED17, { 1, 0, 0 }, { 50, 0, 100, 0 } }, { 0xED19, 0xED19, { 1, 0, 0 }, { 50, 0, 100, 0 } },
    { 0xED1A, 0xED1A, { 1, 0, 0 }, { 50, 0, 100, 0 } }, { 0xED1B, 0xED1B, { 1, 0, 0 }, { 50, 0, 100, 0 } },
    { 0xED1C, 0xED1C, { 1, 0, 0 }, { 50, 0, 100, 0 } }, { 0xED24, 0xED24, { 1, 0, 0 }, { 50, 0, 100, 0 } },
    { 0xED25, 0xED25, { 1, 0, 0 }, { 50, 0, 100, 0 } }, { 0xED26, 0xED26, { 1, 0, 0 }, { 50, 0, 100, 0 } },
    { 0xE834, 0xE834, { 3, 3, 2 }, { 50, 0, 200, 0 } }, { 0xE835, 0xE835, { 3, 3, 2 }, { 50, 0, 200, 0 } },
    { 0xE836, 0xE836, { 3, 3, 2 }, { 50, 0, 200, 0 } }, { 0xE837, 0xE837, { 3, 3, 2 }, { 50, 0, 200, 0 } },
    { 0xE838, 0xE838, { 3, 3, 2 }, { 50, 0, 200, 0 } }, { 0xE839, 0xE839, { 3, 3, 2 }, { 50, 0, 200, 0 } },
    { 0xE83A, 0xE83A, { 3, 3, 2 }, { 50, 0, 200, 0 } }, { 0xE83B, 0xE83B, { 3, 3, 2 }, { 50, 0, 200, 0 } },
};

// These rows carry placement only: both glyphs are 0. A non-null result from GetSymbolInfo
// therefore does not promise something to draw.
constexpr TSymbolInfo kSymbols250[4] = {
    { 0, 0, { 3, 3, 0 }, { 100, 25, 100, 0 } },
    { 0, 0, { 4, 3, 0 }, { 100, 25, 100, 0 } },
    { 0, 0, { 1, 3, 0 }, { 100, 25, 100, 0 } },
    { 0, 0, { 2, 4, 0 }, { 100, 0, 100, 0 } },
};

constexpr int kLineGlyphs[7] = { 0xEAB4, 0xEAB5, 0xEAB8, 0xEAB9, 0xEABA, 0xEABB, 0xEAAA };

// Decimal text of a time-signature number; in glyph mode each digit becomes U+E080 + digit.
} // namespace

// Works on the decimal text, so numbers of any length keep their digit order. Glyph mode expects a
// number of 0 or more, because the offset is added to each character of the text.
juce::String MeterDigits (int number, bool plain)
{
    const juce::String digits (number);
    if (plain)
        return digits;
    // '0' is 0x30, so adding 0xE050 lands on 0xE080. The number 12 becomes U+E081 U+E082.
    juce::String out;
    for (auto c : digits)
        out += juce::String::charToString ((juce::juce_wchar) (c + 0xE050));
    return out;
}

// A result of 0 covers three cases alike: a character out of range, a gap in the table and
// character 0 itself.
int LegacyCharToGlyph (int ch)
{
    if (! juce::isPositiveAndBelow (ch, 256))
        return 0;
    // Characters below 32 have no table row and are returned unchanged, so 9 stays 9. Without this
    // test the subtraction would give a negative index.
    return ch < 32 ? ch : kLegacyGlyphs[ch - 32];
}

// The limit 37 repeats the size of the table and has to change with it, or new names stay
// unreachable.
juce::String GetArticulationName (int index)
{
    return juce::isPositiveAndBelow (index, 37) ? juce::String (kArticulationNames[index]) : juce::String();
}

// Takes the index within the jazz table, not a mark number; GetMarkName subtracts 24 before
// calling.
juce::String GetJazzArticulationName (int index)
{
    return juce::isPositiveAndBelow (index, 12) ? juce::String (kJazzArticulationNames[index]) : juce::String();
}

// Splits the mark number into ranges, each with its own source of names. Mark 30 becomes jazz
// index 6, "Flip"; mark 1003 becomes word 3, "pizz". Numbers between the ranges, such as 36-60,
// return false. Names are not unique, since 63 also gives "pizz", so a name cannot be turned back
// into its mark.
bool GetMarkName (int mark, juce::String& name, bool plain)
{
    // Only this range depends on plain: the fixed name when set, otherwise the name of the
    // matching palette command. The other ranges give the same text either way.
    if (mark >= 0 && mark <= 23)
        name = plain ? GetArticulationName (mark) : GetPaletteCommandName (kArticulationCommandBase + mark);
    else if (mark >= 24 && mark <= 35)
        name = GetJazzArticulationName (mark - 24);
    else if (mark == 61)
        name = "arco";
    else if (mark == 62)
        name = "legato";
    else if (mark == 63)
        name = "pizz";
    else if (mark >= 1000 && mark <= 1005)
        name = kSoundMapWords[mark - 1000];
    else
        return false;
    return true;
}

// The result points into a constant table, so it stays valid for the whole run and is not to be
// freed. Each block subtracts its first id: 72 reads row 2 of the second table, and 110 reads row
// 10 of the third.
const TSymbolInfo* GetSymbolInfo (int id)
{
    if (id >= 0 && id <= 52)
        return &kSymbols0[id];
    if (id >= 70 && id <= 82)
        return &kSymbols70[id - 70];
    if (id >= 100 && id <= 115)
        return &kSymbols100[id - 100];
    if (id >= 250 && id <= 253)
        return &kSymbols250[id - 250];
    return nullptr;
}

int GetNoteheadGlyph (int headType, bool open, bool stemUp)
{
    // Type 14 has its own glyph pair for stems down, so it is settled before the table, whose row
    // 14 holds the stem-up pair.
    if (headType == 14 && ! stemUp)
        return open ? 0xE0BF : 0xE0C0;
    // Column 0 is the filled head and column 1 the open one: type 2 gives 0xE100 filled and 0xE104
    // open.
    return juce::isPositiveAndBelow (headType, 18) ? kHeadGlyphs[headType][open ? 1 : 0] : 0;
}

int GetLineGlyph (int index) { return juce::isPositiveAndBelow (index, 7) ? kLineGlyphs[index] : 0; }

// Kinds that are not listed, among them 0, 5, 6 and 8, take the default and get no gap.
int GetBarlineGap (int barlineKind)
{
    switch (barlineKind)
    {
        case 1: return 50;
        case 2:
        case 3:
        case 9:
        case 10: return 150;
        case 4:
        case 7: return 100;
        default: return 0;
    }
}

// Single digits over single digits take a short path that centres two characters. Anything longer
// is laid out row by row, with one extra unit after each digit. Both paths measure first, so the
// narrower row can be centred under or over the wider one.
int DrawMeterDigits (CArtist& into, int x, int yTop, int yBottom, int top, int bottom, bool asText)
{
    CArtist* artist = &into;
    // Text is drawn only when it is asked for and the current font is not a music font. With a
    // music font selected, asText still gives glyphs.
    const bool glyphs = ! (asText && ! IsMusicFontIndex (artist->GetFont().index));
    // Measuring and drawing have to use the same mode, or the centring and the returned x would
    // not match what is drawn.
    auto width = [&] (int code) { return glyphs ? artist->GetGlyphWidth (code) : artist->GetCharWidth (code); };
    auto draw = [&] (int code, int cx, int cy) {
        if (glyphs)
            artist->DrawGlyph (code, (float) cx, (float) cy);
        else
            artist->DrawCharAt (code, (float) cx, (float) cy);
    };
    const bool showBottom = bottom != 0;

    // A bottom of 0 passes this test too, so a lone digit comes this way with a bottom width of 0.
    if (top >= 0 && top < 10 && bottom >= 0 && bottom < 10)
    {
        const int c1 = glyphs ? 0xE080 + top : '0' + top;
        const int c2 = glyphs ? 0xE080 + bottom : '0' + bottom;
        const int w1 = width (c1);
        const int w2 = showBottom ? width (c2) : 0;
        const int w = std::max (w1, w2);
        // Half widths are subtracted to centre each digit. With widths 10 and 14, w is 14: the top
        // digit starts at x + 2 and the bottom one at x.
        draw (c1, x + w / 2 - w1 / 2, yTop);
        if (showBottom)
            draw (c2, x + w / 2 - w2 / 2, yBottom);
        return x + w;
    }

    // An undrawn bottom becomes an empty row: it has width 0 and its drawing loop does nothing.
    const juce::String rows[2] = { MeterDigits (top, ! glyphs), showBottom ? MeterDigits (bottom, ! glyphs) : juce::String() };
    int rowWidth[2] = { 0, 0 };
    for (int r = 0; r < 2; ++r)
        for (auto c : rows[r])
            rowWidth[r] += width ((int) c);
    const int widest = std::max (rowWidth[0], rowWidth[1]);
    int result = x;
    for (int r = 0; r < 2; ++r)
    {
        // The widest row starts at x and the other is centred on it. For 12 over 8 with digits 10
        // wide, the widths are 20 and 10: the top digits go to x and x + 11, the bottom one to x +
        // 6, and the result is x + 22.
        int cx = rowWidth[r] == widest ? x : x + widest / 2 - rowWidth[r] / 2 + 1;
        for (auto c : rows[r])
        {
            draw ((int) c, cx, r == 0 ? yTop : yBottom);
            cx += width ((int) c) + 1;
        }
        result = std::max (result, cx);
    }
    return result;
}

// Scales the glyph to the span instead of stretching it: the font size is three quarters of the
// height. A span from 10 to 50 gives size 30 with the glyph placed at y 30.
int DrawParenthesis (CArtist& into, int x, int top, int bottom, bool left)
{
    CArtist* artist = &into;
    const int glyph = left ? 0xE094 : 0xE095;
    // The push and the pop below belong together; without them the caller would go on drawing in
    // the enlarged music font.
    artist->PushFont();
    artist->UseMusicFont (-1, (float) (bottom - top) * 0.75f);
    artist->DrawGlyph (glyph, (float) x, (float) (top + (bottom - top + 1) / 2));
    // Measured before the pop, while the font the glyph was drawn in is still current.
    const int w = artist->GetGlyphWidth (glyph);
    artist->PopFont();
    return x + w;
}
