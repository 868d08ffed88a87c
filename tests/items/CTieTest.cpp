// Ties: the record and its XML, MakeNoteTies, the side and alignment rules of the notes, the
// arc's geometry and the drawing of a tie across a system break.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include "SpannerFixture.h"
#include "items/CTie.h"
#include "app/CBuffer.h"
#include "app/TError.h"
#include "drawing/CRecordingArtist.h"
#include "score/ConstructItem.h"
#include "AddTie.h"
#include "support/DrawingFixture.h"

namespace
{

// A zeroed, aligned buffer with a CTie built at its front. The record takes 52 of the 256 bytes,
// so the rest can serve as a guard area for writes past its end. The tie pointer aims into the
// object's own buffer, so a copied scratch would still point at the first one.
struct TTieScratch
{
    // Declared before the pointer because members are initialised in this order and the tie is
    // built inside these bytes. The zero fill gives byte comparisons of two scratches a common
    // start.
    alignas (8) uint8_t bytes[256] {};
    CTie* tie = new (bytes) CTie();
};

// Parses the text and reads it into a record built in the scratch buffer. Null comes back only for
// text that is not XML; a value the record rejects leaves as the TError thrown by ReadXML, so
// callers need to tell the two apart.
CTie* ReadTie (TTieScratch& s, const juce::String& xml)
{
    auto e = juce::parseXML (xml);
    if (e == nullptr)
        return nullptr;
    // Built by status rather than as a CTie, and filled through the CScoreItem pointer.
    CScoreItem* item = ConstructItem (TIE_OBJ, s.bytes);
    item->ReadXML (*e);
    return static_cast<CTie*> (item);
}

} // namespace

TEST (TieRecord, SizeAndConstruction)
{
    // The fixed 52 bytes matter beyond this test: later ones step through a buffer of ties by that
    // size and fill the guard area from that offset.
    EXPECT_EQ (CScoreItem::SizeForStatus (TIE_OBJ, 0), 52);
    TTieScratch s;
    EXPECT_EQ (s.tie->GetLength(), 52);
    EXPECT_EQ (s.tie->GetStatus(), TIE_OBJ);
    CScoreItem* item = ConstructItem (TIE_OBJ, s.bytes);
    EXPECT_TRUE (item->IsTieType());
    EXPECT_TRUE (static_cast<CBarItem*> (item)->HasEndPoint());
}

// Fields get values unlike those of a fresh record, several of them negative, so that a lost field
// or a lost sign shows as a byte difference. Writing the copy again must give the same text as
// well.
TEST (TieRecord, EveryFieldSurvivesXml)
{
    TTieScratch a;
    CTie* t = a.tie;
    t->IBarItem (2, 480, 300);
    t->SetStaff (1);
    t->SetEndStaff (2);
    t->SetPitch (67);
    t->SetIsRhythmic (true);
    t->m_startSPos = -3;
    t->m_endSPos = 4;
    t->m_endBar = 1;
    t->m_endSlot = 40;
    t->m_startHOffset = 25;
    t->m_startVOffset = -12;
    t->m_endHOffset = -100;
    t->m_endVOffset = -12;
    t->m_style = 1;
    t->m_penWidth = 3;
    t->m_height = -75;
    // Five different values of changing sign, so that swapped places or a dropped minus cannot go
    // unseen.
    const int16_t child[5] = { 1, -2, 3, -4, 5 };
    std::memcpy (t->m_childOffsets, child, sizeof child);
    juce::XmlElement e ("Tie");
    t->WriteXML (e);
    TTieScratch b;
    CTie* r = ReadTie (b, ToText (e));
    ASSERT_NE (r, nullptr);
    // The first 8 bytes stay out of the comparison; the 44 after them must match. On failure the
    // XML is printed, which shows whether the writer or the reader lost the value.
    EXPECT_EQ (std::memcmp (a.bytes + 8, b.bytes + 8, 52 - 8), 0) << ToText (e);
    juce::XmlElement again ("Tie");
    r->WriteXML (again);
    EXPECT_EQ (ToText (again), ToText (e));
}

// Compares the whole text, so the order of the attributes counts too. End bar, staves, offsets,
// style and pen width are absent because they were left as constructed. The length attribute reads
// 44, although GetLength gives 52 for the same record.
TEST (TieRecord, PlainTieWritesOnlyTheAlwaysAttributes)
{
    TTieScratch s;
    s.tie->SetPitch (60);
    s.tie->m_endSlot = 512;
    s.tie->m_height = 100;
    juce::XmlElement e ("Tie");
    s.tie->WriteXML (e);
    EXPECT_EQ (ToText (e), "<Tie length=\"44\" status=\"30\" clock=\"0\" slot=\"0\" pitch=\"60\" startSPos=\"0\" endSPos=\"0\" "
                           "endSlot=\"512\" above=\"1\" height=\"100\"/>");
}

// Style 2 goes out both as dashed and as style. An element that carries dashed alone must still
// come back as style 2, so the reader cannot depend on the style attribute being there.
TEST (TieRecord, DottedStyleWritesBothNamesAndDashedReadsAsDotted)
{
    TTieScratch s;
    s.tie->m_style = 2;
    juce::XmlElement e ("Tie");
    s.tie->WriteXML (e);
    EXPECT_EQ (e.getIntAttribute ("dashed"), 1);
    EXPECT_EQ (e.getIntAttribute ("style"), 2);
    TTieScratch r;
    CTie* t = ReadTie (r, "<Tie status=\"30\" clock=\"0\" slot=\"0\" pitch=\"60\" dashed=\"1\"/>");
    ASSERT_NE (t, nullptr);
    EXPECT_EQ (t->m_style, 2);
}

// Two kinds of bad input: a pitch of 128 or -1 ends the read with TError, while staves, child
// offsets and length are brought into range and the tie is kept.
TEST (TieRecord, BadValuesAreRejectedOrRepaired)
{
    // For a rejected case the staves and offsets are not looked at, since no tie is returned.
    struct Case
    {
        const char* attrs;
        bool rejected;
        int startStaff, endStaff;
        int16_t child[5];
    };
    // Staff 9 reads back as 1 and 15 as 7, which is what their low three bits give. Two child
    // offsets are filled up with zeros, nine are cut to the five there is room for, and a claimed
    // length of 3 leaves the record at 52 bytes.
    const Case cases[] = {
        { "pitch=\"128\"", true, 0, 0, {} },
        { "pitch=\"-1\"", true, 0, 0, {} },
        { "pitch=\"60\" startStaff=\"9\" endStaff=\"15\"", false, 1, 7, {} },
        { "pitch=\"60\" childOffsets=\"1,2\"", false, 0, 0, { 1, 2, 0, 0, 0 } },
        { "pitch=\"60\" childOffsets=\"1,2,3,4,5,6,7,8,9\"", false, 0, 0, { 1, 2, 3, 4, 5 } },
        { "pitch=\"60\" length=\"3\"", false, 0, 0, {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.attrs);
        TTieScratch s;
        // Marks everything behind the record. The list of nine offsets is the case that would run
        // into these bytes if the reader trusted the count in the text.
        std::memset (s.bytes + 52, 0xAB, sizeof s.bytes - 52);
        const juce::String xml = juce::String ("<Tie status=\"30\" clock=\"0\" slot=\"0\" ") + c.attrs + "/>";
        if (c.rejected)
        {
            // The exception leaves no tie to inspect, so the loop goes on to the next case.
            EXPECT_THROW (ReadTie (s, xml), TError);
            continue;
        }
        CTie* t = ReadTie (s, xml);
        ASSERT_NE (t, nullptr);
        EXPECT_EQ (t->GetLength(), 52);
        EXPECT_EQ (t->GetStartStaff(), c.startStaff);
        EXPECT_EQ (t->GetEndStaff(), c.endStaff);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (t->m_childOffsets[i], c.child[i]) << i;
        for (size_t i = 52; i < sizeof s.bytes; ++i)
            ASSERT_EQ (s.bytes[i], 0xAB) << "written past the record at " << i;
    }
}

// ---- MakeNoteTies

TEST (MakeNoteTies, HeightFollowsTheNoteValueAndEndClockZeroCrossesTheBar)
{
    // The index is the note value and the end clock is where the tied note begins. An end clock of
    // 0 can only mean the start of the following bar, so endBar is expected to be 1 there.
    struct Case
    {
        int index, endClock, height, endBar;
    };
    // Indexes 3 and 4 get a height of 100 and indexes 5 and 6 get 75. The sign is negative since
    // each single note has its stem up and its tie below.
    const Case cases[] = { { 4, 480, -100, 0 }, { 5, 480, -75, 0 }, { 6, 0, -75, 1 }, { 3, 0, -100, 1 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.index);
        TNoteBar nb;
        CNote* n = nb.Note ({ -2 }, true, c.index);
        n->GetHead (0)->pitch = 62;
        CBuffer buf;
        ASSERT_TRUE (CTie::MakeNoteTies (n, c.endClock, 700, 1, buf, false));
        ASSERT_EQ (buf.GetCount(), 1);
        // The buffer holds bare tie records, so its data pointer is itself the first tie. It
        // belongs to the buffer and is good only while that lives.
        auto* t = static_cast<CTie*> (buf.GetData());
        EXPECT_EQ (t->GetStatus(), TIE_OBJ);
        EXPECT_EQ (t->GetLength(), 52);
        EXPECT_EQ (t->m_height, c.height); // one voice, stem up: below
        EXPECT_EQ (t->m_endBar, c.endBar);
        // The end slot is the 700 passed in, taken over unchanged. Both staff positions come from
        // the head, as a tie joins equal pitches.
        EXPECT_EQ (t->m_endSlot, 700);
        EXPECT_EQ (t->GetPitch(), 62);
        EXPECT_EQ (t->m_startSPos, -2);
        EXPECT_EQ (t->m_endSPos, -2);
    }
}

// With the stem up, the top head at 2 ties above and the bottom head at -2 below. The head at 0
// lies between them on the middle line and goes below.
TEST (MakeNoteTies, ChordTiesOutwardAndTheMiddleLineHeadBelow)
{
    TNoteBar nb;
    CNote* n = nb.Note ({ -2, 0, 2 }, true);
    ASSERT_EQ (n->m_numParts, 3);
    for (int i = 0; i < 3; ++i)
    {
        CHead* h = n->GetHead (i);
        // Gives each head its own pitch: positions -2, 0 and 2 become 56, 60 and 64.
        h->pitch = (uint8_t) (60 + 2 * h->sPos);
        h->SetHOffset (0);
    }
    CBuffer buf;
    ASSERT_TRUE (CTie::MakeNoteTies (n, 960, 800, 1, buf, false));
    ASSERT_EQ (buf.GetCount(), 3);
    // Keyed by staff position, so the test does not depend on the order in which the ties were put
    // into the buffer.
    std::map<int, bool> aboveAt;
    auto* p = static_cast<uint8_t*> (buf.GetData());
    for (int i = 0; i < 3; ++i)
    {
        // The three records lie end to end without gaps, 52 bytes each.
        auto* t = reinterpret_cast<CTie*> (p + 52 * i);
        aboveAt[t->m_startSPos] = t->IsAbove();
        // IsAbove has to agree with the lowest bit of the stored flags, as that is the side the
        // record itself carries.
        EXPECT_EQ (t->IsAbove(), (t->m_tieFlags & 1) != 0);
    }
    EXPECT_TRUE (aboveAt[2]);
    EXPECT_FALSE (aboveAt[0]);
    EXPECT_FALSE (aboveAt[-2]);
}

// The last argument limits the work to selected heads. Only the head at pitch 64 gives a tie, and
// its selection is gone afterwards, so a second call on the same note would find nothing selected.
TEST (MakeNoteTies, SelectedOnlySkipsAndClearsTheSelection)
{
    TNoteBar nb;
    CNote* n = nb.Note ({ -2, 2 }, true);
    n->GetHead (0)->pitch = 56;
    n->GetHead (1)->pitch = 64;
    n->GetHead (1)->SetSelected (true);
    CBuffer buf;
    ASSERT_TRUE (CTie::MakeNoteTies (n, 960, 800, 2, buf, true));
    ASSERT_EQ (buf.GetCount(), 1);
    EXPECT_EQ (static_cast<CTie*> (buf.GetData())->GetPitch(), 64);
    EXPECT_FALSE (n->GetHead (0)->IsSelected());
    EXPECT_FALSE (n->GetHead (1)->IsSelected());
}

// ---- side and alignment

TEST (TieDirection, SingleNoteFollowsTheVoiceSetting)
{
    TNoteBar nb;
    CNote* n = nb.Note ({ -2 }, true);
    // True means above. With the stem up, settings 0 and 1 both put the tie below.
    EXPECT_FALSE (n->GetTieDir (&nb.tb, -2, 0));
    EXPECT_FALSE (n->GetTieDir (&nb.tb, -2, 1));
    // Setting 2 gives the opposite side for the same stem.
    EXPECT_TRUE (n->GetTieDir (&nb.tb, -2, 2));
    n->SetStemUp (false);
    // Turning the stem down moves the tie above under setting 0, so here the side comes from the
    // stem.
    EXPECT_TRUE (n->GetTieDir (&nb.tb, -2, 0));
}

TEST (TieDirection, TwoVoicesTieOutward)
{
    TNoteBar nb;
    CNote* low = nb.Note ({ -6 }, false, 3, 0);
    // The voice is set before the second note is added, because adding an item may move the
    // records and leave this pointer stale.
    low->SetVoice (1);
    CNote* high = nb.Note ({ 4 }, false, 3, 480);
    high->SetVoice (0);
    // the stems do not matter: the upper voice ties above, the lower below
    int seen = 0;
    // Walks the bar afresh instead of using the two pointers from above. The -1 lets both voices
    // through, which the count at the end confirms.
    for (CScoreItem* p = nullptr; nb.tb.GetNextNote (p, TItemSV { 0, -1 });)
    {
        ++seen;
        auto* n = static_cast<CNote*> (p);
        const bool upper = n->GetVoice() == 0;
        EXPECT_EQ (n->GetTieDir (&nb.tb, n->GetHead (0)->sPos, 0), upper);
        // Flips the stem and asks again under setting 1. The answer must stay the same, because
        // with two voices the voice decides and not the stem.
        n->SetStemUp (! n->StemIsUp());
        EXPECT_EQ (n->GetTieDir (&nb.tb, n->GetHead (0)->sPos, 1), upper);
    }
    // Without this count the test would also pass if the walk found no notes at all.
    EXPECT_EQ (seen, 2);
}

// The outer heads tie outward. A head between them goes by its side of the middle line: position 1
// is above it and ties above, while position 0 is on the line and, with the stem up, ties below.
TEST (TieDirection, ChordMiddleHeadBySideOfTheMiddleLine)
{
    TNoteBar nb;
    CNote* n = nb.Note ({ -4, 1, 5 }, true);
    EXPECT_TRUE (n->GetTieDir (&nb.tb, 5, 0));
    EXPECT_FALSE (n->GetTieDir (&nb.tb, -4, 0));
    EXPECT_TRUE (n->GetTieDir (&nb.tb, 1, 0));
    CNote* m = nb.Note ({ -4, 0, 5 }, true, 3, 480);
    EXPECT_FALSE (m->GetTieDir (&nb.tb, 0, 0)); // on the line: away from the stem
    // a position no head holds is answered by its side, without reading past the heads
    EXPECT_TRUE (m->GetTieDir (&nb.tb, 3, 0));
}

TEST_F (SpannerFixture, AlignTiesRecalculatesHeightByValue)
{
    // Each note is clock, value index and staff position: a whole note in the first bar and two
    // quarters in the second.
    Build ({ { { 0, 1, -2 } }, { { 0, 3, -2 }, { 480, 3, -2 } } });
    struct Case
    {
        int bar, endBar, height;
    };
    // The whole note's tie crosses into the next bar and should get 96; the quarter's tie stays in
    // its bar and should get 75.
    for (const Case& c : { Case { 0, 1, 96 }, Case { 1, 0, 75 } })
    {
        SCOPED_TRACE (c.bar);
        // the current records name the other measure: the note's own is handed in
        CRawNote* to = c.endBar == 1 ? Notes (1)[0] : Notes (1)[1];
        CTie* t = AddTie (Bar (c.bar), Notes (c.bar)[0], 0, c.endBar, to, true);
        // A height neither case expects, so only a real recalculation can satisfy the check below.
        t->m_height = 10;
        // Fetched again after AddTie, which adds a record to the bar and may have moved the notes.
        CNote* from = Notes (c.bar)[0];
        from->SetStemUp (true);
        from->AlignTies (*Bar (c.bar), true);
        t = Items<CTie> (c.bar, TIE_OBJ)[0];
        // The size comes from the note value and the sign from the side, so a tie below has a
        // negative height.
        EXPECT_EQ (t->m_height, -c.height); // stem up, automatic: below
        EXPECT_FALSE (t->IsAbove());
        EXPECT_EQ (t->m_endVOffset, t->m_startVOffset);
        // without recalculation an unselected tie is left alone
        t->m_height = 33;
        // Passing false leaves 33 in place, although it disagrees in both size and sign with what
        // was just calculated.
        Notes (c.bar)[0]->AlignTies (*Bar (c.bar), false);
        EXPECT_EQ (Items<CTie> (c.bar, TIE_OBJ)[0]->m_height, 33);
    }
}

// ---- geometry and drawing

TEST_F (SpannerFixture, ArcHeightGrowsPastTwelveSpaces)
{
    Build ({ { { 0, 3, 0 }, { 480, 3, 0 } } }, 4, 100);
    auto notes = Notes (0);
    CRecordingArtist artist (2000, 2000);
    MeasureWith (0, artist);
    CTie* t = AddTie (Bar (0), notes[0], 0, 0, Notes (0)[1], true);
    const int space = (int) StaffOf (0)->GetSpaceSize (score.get(), 0);
    TPoint p[CTieType::kMaxShapePoints];
    // exactly 16 spaces between the ends: 50 units more
    t->m_endSlot = t->m_slot;
    // With both ends on one slot and no start offset, the width of the tie depends on the end
    // offset alone.
    t->m_startHOffset = 0;
    TPoint s {}, e {}; // the loop looks at them before the first call
    // Offsets are in units and the ends in pixels, so the right offset is found by trying one
    // after another until the ends lie exactly 16 staff spaces apart.
    for (int h1 = 1000; h1 < 3000 && e.x - s.x != 16 * space; ++h1)
    {
        t->m_endHOffset = (int16_t) h1;
        t->GetEndPoints (FixturePlace (*Bar (0), &artist), s, e);
    }
    // Fails here if no offset in the range gave that width; the heights below would mean nothing
    // otherwise.
    ASSERT_EQ (e.x - s.x, 16 * space);
    // The three points are the start, the middle and the end of the arc, in that order.
    ASSERT_EQ (t->CalcShape (FixturePlace (*Bar (0), &artist), p), 3);
    // above, the ends are then raised by one pixel
    EXPECT_EQ (p[1].y, p[2].y + 1 - StaffOf (0)->UnitsToScreen (score.get(), 150, 0) - StaffOf (0)->UnitsToScreen (score.get(), 16, 0));
    // below: the extra height goes down; the ends are not raised
    t->m_height = -100;
    t->CalcShape (FixturePlace (*Bar (0), &artist), p);
    // The expected 150 is the height of 100 plus the 50 gained by the width. The 16 units are
    // subtracted, so they move the middle up, on this side as on the other.
    EXPECT_EQ (p[1].y, p[2].y + StaffOf (0)->UnitsToScreen (score.get(), 150, 0) - StaffOf (0)->UnitsToScreen (score.get(), 16, 0));
    // twelve spaces or less: the middle lies the height plus 16 units above the ends
    for (int h1 = 3000; h1 > 0 && e.x - s.x > 12 * space; --h1)
    {
        t->m_endHOffset = (int16_t) h1;
        t->GetEndPoints (FixturePlace (*Bar (0), &artist), s, e);
    }
    // Back above with the same height of 100. At this width nothing is added, so the middle rises
    // by 100 and 16 units only.
    t->m_height = 100;
    t->CalcShape (FixturePlace (*Bar (0), &artist), p);
    EXPECT_EQ (p[1].y, p[2].y + 1 - StaffOf (0)->UnitsToScreen (score.get(), 100, 0) - StaffOf (0)->UnitsToScreen (score.get(), 16, 0));
}

// Sweeps the end from far left of the start to some way right of it. Whenever little or no room is
// left between the heads, the shape must still come out 4 or 5 pixels wide.
TEST_F (SpannerFixture, NarrowTieIsWidenedToFourOrFivePixels)
{
    Build ({ { { 0, 3, 0 }, { 480, 3, 0 } } });
    auto notes = Notes (0);
    CRecordingArtist artist (2000, 2000);
    MeasureWith (0, artist);
    CTie* t = AddTie (Bar (0), notes[0], 0, 0, Notes (0)[1], true);
    t->m_endSlot = t->m_slot;
    for (int h1 = -200; h1 <= 120; h1 += 8)
    {
        t->m_endHOffset = (int16_t) h1;
        TPoint p[CTieType::kMaxShapePoints];
        t->CalcShape (FixturePlace (*Bar (0), &artist), p);
        TPoint s, e;
        t->GetEndPoints (FixturePlace (*Bar (0), &artist), s, e);
        // The room left once the width of one glyph is taken off. It may be negative, when the
        // ends overlap or change places; those cases are tested too, and only rooms above 3 pixels
        // are passed over.
        const int raw = e.x - s.x - (int) artist.GetGlyphWidthF (0xE0A4);
        if (raw > 3)
            continue;
        SCOPED_TRACE (h1);
        const int w = p[2].x - p[0].x;
        EXPECT_TRUE (w == 4 || w == 5) << w;
        // The middle point stays between the ends, so the widened arc never folds back on itself.
        EXPECT_GE (p[1].x, p[0].x);
        EXPECT_LE (p[1].x, p[2].x);
    }
}

TEST_F (SpannerFixture, DrawingLeavesTheScoreAndTheEngraverAlone)
{
    Build ({ { { 0, 3, 0 }, { 480, 3, 0 } }, { { 0, 3, 0 } } });
    auto notes = Notes (0);
    CRecordingArtist artist (2000, 2000);
    MeasureWith (0, artist);
    // The score has two bars and the tie claims to end five bars on, so the drawing has to settle
    // for another end without correcting the record.
    CTie* t = AddTie (Bar (0), notes[0], 0, 5, Notes (0)[1], true); // end past the last bar
    // A thickness of 0 makes the drawing fall back to a default, which must not be written back to
    // the settings.
    score->m_engraver.tieThickness = 0;
    // A copy of the whole record, compared after drawing to show that the repair of the end stays
    // local.
    const std::vector<uint8_t> before (t->Bytes(), t->Bytes() + 52);
    t->Draw (ViewIn (0, artist));
    EXPECT_EQ (score->m_engraver.tieThickness, 0);
    EXPECT_EQ (std::vector<uint8_t> (t->Bytes(), t->Bytes() + 52), before);
    const auto curves = artist.Calls ("DrawCurve");
    ASSERT_EQ (curves.size(), 1u);
    // drawn at the default thickness, and to the right edge of its own bar
    EXPECT_FLOAT_EQ ((float) curves[0].args[9], StaffOf (0)->PageToPixelsF (score.get(), 16, 0));
    // Argument 6 is the x of the curve's end. It lies at slot 1023, the right edge of the bar,
    // drawn in by the engraver's tie offset, with 2 pixels allowed for rounding.
    EXPECT_NEAR (curves[0].args[6], score->GetBar (0)->SlotToX (1023, StaffOf (0)) - StaffOf (0)->UnitsToScreen (score.get(), score->m_engraver.tieXOffset, 0), 2.0);
}

// A tie is measured with the engraver settings and the score of the place it is handed, whatever
// the current settings and score say.
TEST_F (SpannerFixture, TieEndsFollowTheSettingsAndScoreOfTheirPlace)
{
    Build ({ { { 0, 3, 0 }, { 480, 3, 0 } } });
    CScore longer;
    longer.SetupNewScore (LayoutContextOf (&longer, &gScreenArtist, {}), 1, 4, false);
    CRecordingArtist artist (2000, 2000);
    artist.UseMusicFont (-1, StaffOf (0)->GetMusicFontSize (score.get(), 0));
    CTie* t = AddTie (Bar (0), Notes (0)[0], 0, 1, Notes (0)[1], true); // into a bar past the score
    // A copy with large offsets, while the score's own are set to zero. Ends measured with the
    // wrong settings would be off by 300 units across and 200 up.
    TEngraverSettings moved = score->m_engraver;
    moved.tieXOffset = 300;
    moved.tieYOffset = 200;
    score->m_engraver.tieXOffset = score->m_engraver.tieYOffset = 0;
    TItemPlace at = PlaceOf (ChainOf (*Bar (0)), &artist);
    // Set after PlaceOf has filled in the place, so that only the engraver differs from the usual
    // one.
    at.engraver = &moved;
    TPoint start {}, end {};
    t->GetEndPoints (at, start, end);
    CBar* bar = score->GetBar (0);
    EXPECT_EQ (start.x, bar->SlotToXOffset (at.staff, t->m_slot, t->m_startHOffset + 300));
    // The horizontal offset is added at the start and subtracted at the end, so a positive one
    // draws the tie in from both sides.
    EXPECT_EQ (end.x, bar->GetSpanX (at.staff, 0, 1023, t->m_endHOffset - 300, true)); // at its own bar's end
    EXPECT_EQ (start.y, at.staff->SPosToY (at.page, t->GetScalePos (at, false), 0, t->m_startVOffset - 200));
}

// The ties leaving a note are relinked and deleted in the track bar handed in, and the current
// records are left where they were.
TEST_F (SpannerFixture, TiesOutRelinkAndDeleteInTheTrackBarHandedIn)
{
    Build ({ { { 0, 3, 0 }, { 480, 3, 0 } }, { { 0, 3, 0 } } });
    CTie* t = AddTie (Bar (0), Notes (0)[0], 0, 0, Notes (0)[1], true);
    CNote* from = Notes (0)[0]; // the records may have moved for the tie
    // Clears the flag while the tie stays in the bar, so RelinkTiesOut has to find the tie and set
    // the flag from it.
    from->GetHead (0)->Set (CHead::kTieOut, false);
    EXPECT_TRUE (from->RelinkTiesOut (*Bar (0)));
    EXPECT_TRUE (from->GetHead (0)->Has (CHead::kTieOut));
    from->DeleteTieOut (*Bar (0), 0);
    // Deleting marks the record, which can still be read through the same pointer. The flags are
    // cleared on both notes, at the start and at the far end.
    EXPECT_TRUE (t->IsDeleted());
    EXPECT_FALSE (from->GetHead (0)->Has (CHead::kTieOut));
    EXPECT_FALSE (Notes (0)[1]->GetHead (0)->Has (CHead::kTieIn));
}

TEST_F (SpannerFixture, TieAcrossASystemBreakDrawsInBothSystems)
{
    Build ({ { { 0, 2, -1 }, { 960, 2, -1 } }, { { 0, 2, -1 }, { 960, 2, -1 } } }, 1);
    // The test needs the two bars on different systems, so the layout is checked first.
    ASSERT_NE (score->GetBar (0)->GetLine(), score->GetBar (1)->GetLine());
    auto first = Notes (0);
    CTie* t = AddTie (Bar (0), first[1], 0, 1, Notes (1)[0], false);
    (void) t;
    CRecordingArtist artist (score->GetScreenPageWidth(), score->GetScreenPageHeight());
    const TRect pageClip = { 0, 0, score->GetScreenPageWidth(), score->GetScreenPageHeight() };
    score->GetPage (0)->Draw (PageDrawContext (artist, *score, pageClip));
    // each curve with the clip in force when it was drawn
    std::vector<std::pair<CRecordingArtist::TCall, CRecordingArtist::TCall>> passes;
    CRecordingArtist::TCall clip;
    // Calls are recorded in the order they were made, so the last ClipToRect before a DrawCurve is
    // the one that curve was drawn under.
    for (const auto& c : artist.Calls())
    {
        if (c.name == "ClipToRect")
            clip = c;
        else if (c.name == "DrawCurve")
            passes.push_back ({ clip, c });
    }
    // One tie record gives two curves, one in each system.
    ASSERT_EQ (passes.size(), 2u);
    CLine* l0 = score->GetBar (0)->GetLine();
    CLine* l1 = score->GetBar (1)->GetLine();
    // first system: clipped at its right end, the arc starting inside it
    EXPECT_EQ ((int) (passes[0].first.args[0] + passes[0].first.args[2]), l0->GetRight());
    EXPECT_GT (passes[0].second.args[0], l0->GetStavesLeft());
    // continued: clipped to the second system's staves, starting left of them, ending at
    // the first note of the second system
    EXPECT_EQ ((int) passes[1].first.args[0], l1->GetStavesLeft());
    // The continued curve begins outside its clip, so only the part within the staves is seen and
    // the arc looks cut at the left.
    EXPECT_LT (passes[1].second.args[0], l1->GetStavesLeft());
    CStaff* st = l1->GetStaff (0);
    // The end only has to come within one staff space of the first note.
    EXPECT_NEAR (passes[1].second.args[6], score->GetBar (1)->SlotToX (Notes (1)[0]->m_slot, st), st->GetSpaceSize (score.get(), 0));
    // both passes at the same height on their systems' staves
    EXPECT_NEAR (passes[1].second.args[7] - l1->GetStaff (0)->GetStaffY (l1->GetPage(), 0),
                 passes[0].second.args[7] - l0->GetStaff (0)->GetStaffY (l0->GetPage(), 0), 1.0);
    // the measures are back where they were
    EXPECT_EQ (score->GetBar (0)->GetLine(), l0);
}

TEST_F (SpannerFixture, TieAcrossAPageBreakDrawsItsIncomingPartOnTheNextPage)
{
    // Forty bars at one to a system are meant to need more than one page; the assertion below
    // checks that they do.
    std::vector<std::vector<TSpanNote>> bars (40, { { 0, 2, -1 }, { 960, 2, -1 } });
    Build (bars, 1);
    int b = 0;
    // Stops at the last bar of the first page, the one whose successor lies on another page. The
    // bound keeps the second lookup within the forty bars.
    while (b + 1 < 40 && score->GetBar (b)->GetPage() == score->GetBar (b + 1)->GetPage())
        ++b;
    ASSERT_LT (b + 1, 40) << "the score needs a second page";
    CTie* t = AddTie (Bar (b), Notes (b)[1], 0, 1, Notes (b + 1)[0], false);
    (void) t;
    const int page = score->GetBar (b)->GetPage()->m_number;
    // Each call draws one page with a new artist, so curves from an earlier page are not counted
    // again.
    auto curvesOn = [this] (int p) {
        CRecordingArtist artist (score->GetScreenPageWidth(), score->GetScreenPageHeight());
            const TRect clip = { 0, 0, score->GetScreenPageWidth(), score->GetScreenPageHeight() };
        score->GetPage (p)->Draw (PageDrawContext (artist, *score, clip));
        return artist.Calls ("DrawCurve");
    };
    // The tie's own page shows only its first part: the next page's system is not drawn on it.
    EXPECT_EQ (curvesOn (page).size(), 1u);
    // The next page draws the incoming part, from left of its first measure to that measure's
    // first note.
    const auto incoming = curvesOn (page + 1);
    ASSERT_EQ (incoming.size(), 1u);
    CBar* next = score->GetBar (b + 1);
    CStaff* st = next->GetLine()->GetStaff (0);
    // The curve starts left of the measure and ends near slot 0, where the first note stands.
    EXPECT_LT (incoming[0].args[0], next->SlotToX (0, st));
    EXPECT_NEAR (incoming[0].args[6], next->SlotToX (0, st), st->GetSpaceSize (score.get(), 0));
    EXPECT_EQ (t->m_endBar, 1) << "the record is not changed by drawing";
}
