/*
 * Pins the values that the symbol lookups return and the calls that two drawing functions make.
 * The table tests feed in codes, among them values just outside a table and gaps inside it, and
 * compare the glyph, name or record that comes back. The meter and parenthesis tests draw into a
 * CRecordingArtist and then read back its texts and the arguments of its TextLeft calls. In those
 * tests the font has to be chosen before drawing, since it decides between glyphs and plain
 * digits, and Clear has to come before a drawing whose texts are compared as a whole list.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include "drawing/CRecordingArtist.h"
#include "drawing/SymbolTables.h"
#include "support/DrawingFixture.h"

TEST (SymbolTables, LegacyCharacters)
{
    struct Case
    {
        int ch, glyph;
    };
    // The results of 0 cover both kinds of miss: -1 and 256 lie outside the range of one byte,
    // while 0x2B lies inside it but has no glyph. Line feed and space come back as themselves.
    for (const auto& c : { Case { 0x21, 0xE262 }, Case { 0x30, 0xE080 }, Case { 0x2B, 0 }, Case { 0x0A, 0x0A },
                           Case { 0x20, 0x20 }, Case { 0x4F, 0xE0EC }, Case { 0xFF, 0xE095 }, Case { 0xAE, 0xF401 },
                           Case { -1, 0 }, Case { 256, 0 } })
        EXPECT_EQ (LegacyCharToGlyph (c.ch), c.glyph) << c.ch;
}

TEST (SymbolTables, Names)
{
    EXPECT_EQ (GetArticulationName (0), "Accent");
    EXPECT_EQ (GetArticulationName (9), "Staccato");
    // Index 33 lies between named entries, so an empty name does not mark the end of the table; 37
    // is the first index past the last name.
    EXPECT_EQ (GetArticulationName (33), "");
    EXPECT_EQ (GetArticulationName (36), "Snap Pizzicato");
    EXPECT_EQ (GetArticulationName (37), "");
    EXPECT_EQ (GetArticulationName (-1), "");
    EXPECT_EQ (GetJazzArticulationName (11), "Wow Wow, Shake, Growl, Lip Trill, or Wide Lip trill");
    EXPECT_EQ (GetJazzArticulationName (12), "");

    struct Case
    {
        int mark;
        bool plain;
        const char* name; // nullptr: no name
    };
    for (const auto& c : { Case { 30, false, "Flip" }, Case { 1003, false, "pizz" }, Case { 1000, true, "marcato" },
                           Case { 1005, false, "slur" }, Case { 61, false, "arco" }, Case { 62, false, "legato" },
                           Case { 63, false, "pizz" }, Case { 9, true, "Staccato" }, Case { 9, false, "Staccato" },
                           Case { 40, false, nullptr }, Case { 1006, false, nullptr }, Case { -1, true, nullptr } })
    {
        // The preset text shows whether a failed lookup leaves the caller's string alone: for mark
        // 40 the result is false and the string must still read "unchanged".
        juce::String name ("unchanged");
        EXPECT_EQ (GetMarkName (c.mark, name, c.plain), c.name != nullptr) << c.mark;
        EXPECT_EQ (name, c.name != nullptr ? c.name : "unchanged") << c.mark;
    }
}

TEST (SymbolTables, SymbolInfoAndSmallTables)
{
    const auto* accent = GetSymbolInfo (16);
    ASSERT_NE (accent, nullptr);
    EXPECT_EQ (accent->glyph, 0xE4A0);
    EXPECT_EQ (accent->otherGlyph, 0xE4A1);
    ASSERT_NE (GetSymbolInfo (52), nullptr);
    EXPECT_EQ (GetSymbolInfo (52)->glyph, 0xE631);
    ASSERT_NE (GetSymbolInfo (82), nullptr);
    EXPECT_EQ (GetSymbolInfo (82)->distances[3], 50);
    ASSERT_NE (GetSymbolInfo (115), nullptr);
    EXPECT_EQ (GetSymbolInfo (115)->glyph, 0xE83B);
    ASSERT_NE (GetSymbolInfo (253), nullptr);
    EXPECT_EQ (GetSymbolInfo (253)->codes[1], 4);
    // Besides the ids outside the table, -1 and 254, this takes ids in the middle that have no
    // record, such as 53 right after the valid 52. A caller has to test for null even with an id
    // in range.
    for (int id : { -1, 53, 69, 83, 99, 116, 249, 254 })
        EXPECT_EQ (GetSymbolInfo (id), nullptr) << id;

    for (const auto& [kind, gap] : std::vector<std::pair<int, int>> {
             { 0, 0 }, { 1, 50 }, { 2, 150 }, { 3, 150 }, { 4, 100 }, { 5, 0 }, { 7, 100 }, { 9, 150 }, { 10, 150 }, { 11, 0 } })
        EXPECT_EQ (GetBarlineGap (kind), gap) << kind;

    EXPECT_EQ (GetLineGlyph (0), 0xEAB4);
    EXPECT_EQ (GetLineGlyph (6), 0xEAAA);
    EXPECT_EQ (GetLineGlyph (7), 0);
    EXPECT_EQ (gAccidentalGlyphs[2], 0xE260);
    EXPECT_EQ (gAccidentalGlyphs[10], 0xF58A);
}

class MeterDigitsTest : public DrawingFixture
{
};

TEST_F (MeterDigitsTest, TwoDigitRowCentresTheOther)
{
    CRecordingArtist artist;
    artist.UseMusicFont (-1, -1.0f);
    // Clear empties the recorded calls but leaves the font chosen, so the digits below are still
    // drawn as glyphs.
    artist.Clear();
    const int end = DrawMeterDigits (artist, 10, 40, 60, 12, 8, false);
    EXPECT_EQ (artist.Texts(), juce::StringArray ({ "<E081>", "<E082>", "<E088>" }));
    const auto calls = artist.Calls ("TextLeft");
    const int w1 = artist.GetGlyphWidth (0xE081), w2 = artist.GetGlyphWidth (0xE082), w8 = artist.GetGlyphWidth (0xE088);
    const int top = w1 + w2;
    EXPECT_EQ (calls[0].args[0], 10);
    EXPECT_EQ (calls[1].args[0], 10 + w1 + 1);
    // The single digit is centred under the row of two. With widths 10 and 12 above and 12 below,
    // it starts at 10 + 22 / 2 - 12 / 2 + 1 = 16.
    EXPECT_EQ (calls[2].args[0], 10 + top / 2 - w8 / 2 + 1);
    EXPECT_EQ (calls[0].args[1], 40);
    EXPECT_EQ (calls[2].args[1], 60);
    EXPECT_EQ (end, 10 + top + 2);
}

TEST_F (MeterDigitsTest, SingleDigitsAndText)
{
    CRecordingArtist artist;
    artist.UseMusicFont (-1, -1.0f);
    artist.Clear();
    const int w3 = artist.GetGlyphWidth (0xE083), w4 = artist.GetGlyphWidth (0xE084);
    const int w = std::max (w3, w4);
    EXPECT_EQ (DrawMeterDigits (artist, 10, 40, 60, 3, 4, false), 10 + w);
    EXPECT_EQ (artist.Texts(), juce::StringArray ({ "<E083>", "<E084>" }));
    // The two halves are rounded separately. With w = 12 and w3 = 9 the shift is 6 - 4 = 2,
    // whereas halving the difference would give 1.
    EXPECT_EQ (artist.Calls ("TextLeft")[0].args[0], 10 + w / 2 - w3 / 2);

    artist.Clear();
    DrawMeterDigits (artist, 10, 40, 60, 3, 0, false); // a bottom of 0 is not drawn
    EXPECT_EQ (artist.Texts(), juce::StringArray ({ "<E083>" }));

    // As text in a text font: plain digits.
    artist.SetFontInfo (gDefaultTextFont);
    artist.Clear();
    DrawMeterDigits (artist, 10, 40, 60, 6, 8, true);
    EXPECT_EQ (artist.Texts(), juce::StringArray ({ "6", "8" }));
    // asText in a music font still draws glyphs.
    artist.UseMusicFont (-1, -1.0f);
    artist.Clear();
    DrawMeterDigits (artist, 10, 40, 60, 6, 8, true);
    EXPECT_EQ (artist.Texts(), juce::StringArray ({ "<E086>", "<E088>" }));
}

TEST_F (MeterDigitsTest, ParenthesisRestoresTheFont)
{
    CRecordingArtist artist;
    artist.SetFontInfo (gDefaultTextFont);
    const int end = DrawParenthesis (artist, 10, 20, 60, true);
    EXPECT_EQ (artist.Texts(), juce::StringArray ({ "<E094>" }));
    // 41 is 60 - 20 + 1, so both ends count; the integer half is 20 and the glyph is placed at 40.
    EXPECT_EQ (artist.Calls ("TextLeft")[0].args[1], 20 + 41 / 2);
    EXPECT_GT (end, 10);
    EXPECT_EQ (artist.GetFontSpec().index, gDefaultTextFont.index);
}
