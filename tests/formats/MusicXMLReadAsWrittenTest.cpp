// Real-world notation read as written, each from a small file of its own: the file imported
// through the score opener and saved as the converting tool does, opened again and drawn
// (playing them into a MIDI file is tested with playback).
#include "MusicXMLReadAsWrittenFixture.h"

namespace
{
using MusicXMLReadAsWritten = MusicXMLReadAsWrittenFixture;
} // namespace

// Documents whose parts the part list does not hold, or that have no part list: none refused.
TEST_F (MusicXMLReadAsWritten, UnlistedPartsOfBrokenDocumentsAreRead)
{
    juce::String many = "<score-partwise><part-list><score-part id=\"P1\"/></part-list>";
    for (int i = 0; i < 200; ++i)
        many << "<part id=\"X" << i << "\"><measure number=\"1\"/></part>";
    many << "</score-partwise>";
    struct TCase
    {
        const char* name;
        juce::String text;
        int tracks;
    } const cases[] = {
        { "part before part list", "<score-partwise><part id=\"P1\"/></score-partwise>", 1 },
        { "no part list", "<score-partwise><part id=\"A\"><measure number=\"1\"/></part><part id=\"B\"/></score-partwise>", 2 },
        { "part id not listed", "<score-partwise><part-list><score-part id=\"P1\"/></part-list><part id=\"P9\"/></score-partwise>", 2 },
        { "part without id", "<score-partwise><part-list><score-part id=\"P1\"/></part-list><part><measure/></part></score-partwise>", 2 },
        { "unlisted id twice", "<score-partwise><part-list/><part id=\"Q\"/><part id=\"Q\"><measure/></part></score-partwise>", 1 },
        { "part list after the parts", "<score-partwise><part id=\"A\"/><part-list><score-part id=\"B\"/></part-list></score-partwise>", 1 },
        { "more parts than the score holds", many, CMusicXMLReader::kMaxParts },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int err = -1;
        auto s = Open (Write ("broken.xml", c.text), &err);
        ASSERT_EQ (err, 0);
        EXPECT_EQ (s->GetNumTracks(), c.tracks);
        EXPECT_GT (s->GetPageCount(), 0);
    }
}

// Accidentals written as reminders or by the editor show in parentheses; the change from two
// sharps to C major cancels them with naturals.
TEST_F (MusicXMLReadAsWritten, CautionaryAccidentalsInParenthesesAndCancelledKeys)
{
    auto s = Converted ("accidentals.musicxml");
    ASSERT_NE (s, nullptr);
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    ASSERT_EQ (notes.size(), 6u);
    const int accidentals[] = { 1, 3, 2 }; // sharp, natural, flat
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const CHead* h = notes[(size_t) i]->GetHead (0);
        EXPECT_TRUE (h->ShowsAccidental());
        EXPECT_EQ (h->GetAccidental(), accidentals[i]);
        EXPECT_TRUE (h->Has (CHead::kCourtesy));
    }
    for (size_t i = 3; i < notes.size(); ++i)
        EXPECT_FALSE (notes[i]->GetHead (0)->ShowsAccidental()) << i;
    const auto keys = TrackItems<CKeySig> (*s, KEYSIG_OBJ);
    ASSERT_EQ (keys.size(), 1u);
    EXPECT_EQ (keys[0]->GetNumCancels(), 2);

    DrawPage (*s, "accidentals");
    EXPECT_EQ (Glyphs (kParenLeft).size(), 3u);
    EXPECT_EQ (Glyphs (kParenRight).size(), 3u);
    // the key's two sharps and the parenthesised one; the reminder's natural and the two cancels
    EXPECT_EQ (Glyphs (kSharp).size(), 3u);
    EXPECT_EQ (Glyphs (kNatural).size(), 3u);
    EXPECT_EQ (Glyphs (kFlat).size(), 1u);
}

// Shaped heads take the table's head of their shape.
TEST_F (MusicXMLReadAsWritten, NoteheadsTakeTheTablesHeads)
{
    auto s = Converted ("noteheads-sizes.musicxml");
    ASSERT_NE (s, nullptr);
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    // slash, x, triangle, diamond, square, inverted triangle; arrow up, arrow down, inverted
    // triangle, slash
    const int types[] = { 3, 4, 9, 10, 16, 17, 9, 17, 17, 3 };
    ASSERT_EQ (notes.size(), std::size (types));
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ (notes[i]->GetHead (0)->GetHeadType(), types[i]) << i;
    DrawPage (*s, "noteheads-sizes");
    // the shaped heads of half notes and quarters at the note's size: as wide as the table's
    // heads are at the staff's music size (about a black head's width), not half of it
    const juce::juce_wchar shaped[] = { 0xE0B3, 0xE0BD, 0xE0DD, 0xE0B8, 0xE0CC, 0xE0BE, 0xE0CD };
    for (const auto code : shaped)
    {
        const auto drawn = Glyphs (code);
        ASSERT_FALSE (drawn.empty()) << std::hex << (int) code;
        TDrawnText black = drawn[0];
        black.text = juce::String::charToString (0xE0A4);
        for (const auto& d : drawn)
            EXPECT_GT (d.Width(), 0.8f * black.Width()) << std::hex << (int) code;
    }
    // a slash, not the slashed diamond
    EXPECT_TRUE (Glyphs (0xE104).empty());
    EXPECT_EQ (Glyphs (0xE103).size(), 1u);
    EXPECT_EQ (Glyphs (0xE101).size(), 1u);
}

// A coda sign at the size of the staff's signs, two words at one place one over the other, and
// pedal marks under the staff.
TEST_F (MusicXMLReadAsWritten, DirectionsKeepTheirSizesPlacesAndSides)
{
    auto s = Converted ("directions.musicxml");
    ASSERT_NE (s, nullptr);
    DrawPage (*s, "directions");
    CStaff* staff = s->GetLine (0)->GetStaff (0);
    const float top = (float) staff->GetTopLineY (s->GetPage (0), 0), bottom = (float) staff->GetBottomLineY (s->GetPage (0), 0);
    const auto clefs = Glyphs (0xE050);
    ASSERT_EQ (clefs.size(), 1u);
    const auto codas = Glyphs (0xE048);
    ASSERT_EQ (codas.size(), 1u);
    EXPECT_LE (codas[0].size, clefs[0].size);
    EXPECT_LT (codas[0].y, top);

    const auto dolce = TextsNamed ("dolce"), espressivo = TextsNamed ("espressivo");
    ASSERT_EQ (dolce.size(), 1u);
    ASSERT_EQ (espressivo.size(), 1u);
    EXPECT_GE (std::abs (dolce[0].y - espressivo[0].y), dolce[0].size * 0.8f);
    EXPECT_LT (dolce[0].y, top);
    EXPECT_LT (espressivo[0].y, top);

    // the mark and its release, then the line's mark: placed by nothing in the file, they start
    // where the pedal tool puts a pedal, two spaces under the bottom line, and stand in line,
    // moved down together only as far as the first note's stem needs
    const auto down = Glyphs (0xE650), up = Glyphs (0xE655);
    ASSERT_EQ (down.size(), 2u);
    ASSERT_EQ (up.size(), 1u);
    const float space = staff->GetSpaceSize (s.get(), 0), tool = bottom + 2 * space;
    for (const auto& d : { down[0], down[1], up[0] })
    {
        SCOPED_TRACE (d.x);
        EXPECT_NEAR (d.y, down[0].y, 1.5f);
        EXPECT_GE (d.y, tool - 1.5f);
        EXPECT_LT (d.y, tool + space);
    }
}
