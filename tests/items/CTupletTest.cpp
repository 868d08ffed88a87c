// Tuplets: the record, the default tuplet and FillTupletInfo, placement over the notes, the
// number's glyphs, dragging in a linked part and deletion.
#include <gtest/gtest.h>
#include <cstring>
#include "SpannerFixture.h"
#include "items/CBeam.h"
#include "items/CTuplet.h"
#include "app/TError.h"
#include "drawing/CRecordingArtist.h"
#include "score/ConstructItem.h"
#include "score/TDragInfo.h"
#include "support/DrawingFixture.h"

namespace
{

// A tuplet record built in a raw buffer, so that a test can compare it byte by byte or let
// ConstructItem build a record there. A copy of the struct would still point into the first one's
// buffer.
struct TTupletScratch
{
    // Zeroed so that bytes no constructor writes compare equal between two records. It stands
    // before the pointer because members are initialised in declaration order.
    alignas (8) uint8_t bytes[256] {};
    CTuplet* tuplet = new (bytes) CTuplet();
};

class TupletPlacement : public SpannerFixture
{
protected:
    // A tuplet over notes [from, to] of bar 0, from the default tuplet.
    CTuplet* AddTuplet (int from, int to, int top = 3, int bot = 2)
    {
        auto notes = Notes (0);
        std::vector<CBarItem*> items (notes.begin() + from, notes.begin() + to + 1);
        TTupletInfo info = gTupletInfo;
        info.tupletTop = top;
        info.tupletBot = bot;
        const TRecordChain chain = ChainOf (*Bar (0));
        // Runs before CreateItem, which takes its clock from the info filled here. This call also
        // writes the ratio into the notes, through pointers that adding an item to the bar may
        // leave stale.
        FillTupletInfo (chain.staff, TrackTypeOf (chain), Bar (0), items.data(), (int) items.size(), info);
        auto* t = static_cast<CTuplet*> (Bar (0)->CreateItem (TUPLET_OBJ, info.clock, true));
        t->FillIn (info);
        return t;
    }
    // Looks the tuplet up afresh on each call and needs one to be there: with none left in bar 0,
    // the index would run past an empty list.
    CTuplet* Tuplet() { return Items<CTuplet> (0, TUPLET_OBJ)[0]; }
};
} // namespace

TEST (TupletRecord, DefaultsAndFlagsSurviveXml)
{
    EXPECT_EQ (CScoreItem::SizeForStatus (TUPLET_OBJ, 0), 64);
    EXPECT_EQ (gTupletInfo.tupletTop, 3);
    EXPECT_EQ (gTupletInfo.tupletBot, 2);
    EXPECT_EQ (gTupletInfo.style, 4);
    EXPECT_EQ (gTupletInfo.height, 100);
    TTupletScratch a;
    CTuplet* t = a.tuplet;
    TTupletInfo info = gTupletInfo;
    info.clock = 480;
    info.slot = 200;
    info.endSlot = 600;
    info.startSPos = 7;
    info.endSPos = 9;
    info.endStaff = 1;
    info.tupletTop = 10;
    info.tupletBot = 8;
    info.showSecond = 1;
    t->FillIn (info);
    EXPECT_TRUE (t->Has (CTuplet::kHasBracket));
    EXPECT_TRUE (t->Has (CTuplet::kBreakIt));
    EXPECT_FALSE (t->Has (CTuplet::kHasSlur));
    EXPECT_EQ (t->m_startVOffset, -100);
    EXPECT_EQ (t->m_endHOffset, 104);
    t->Set (CTuplet::kManualFlip, true);
    t->Set (CTuplet::kAlwaysBelow, true);
    t->m_numberHOffset = 20;
    t->m_childOffsets[4] = -90;
    t->SetAbove (true); // the stored side bit follows the height when read back
    juce::XmlElement e ("Tuplet");
    t->WriteXML (e);
    EXPECT_EQ (e.getIntAttribute ("manualFilp"), 1);
    EXPECT_EQ (e.getIntAttribute ("alwaysBelow"), 1);
    EXPECT_FALSE (e.hasAttribute ("alwaysAbove"));
    TTupletScratch b;
    ConstructItem (TUPLET_OBJ, b.bytes)->ReadXML (*juce::parseXML (ToText (e)));
    // Compares bytes 8 to 63 of the 64-byte record, so a field lost on the way through XML shows
    // up if its value differs from a new record's.
    EXPECT_EQ (std::memcmp (a.bytes + 8, b.bytes + 8, 64 - 8), 0) << ToText (e);
}

TEST (TupletRecord, RatioOutOfRangeIsClamped)
{
    TTupletScratch s;
    // Tells clamping apart from narrowing to a byte: 700 cut to eight bits would be 188 and -3
    // would be 253, where 255 and 0 are expected.
    ConstructItem (TUPLET_OBJ, s.bytes)->ReadXML (*juce::parseXML ("<Tuplet status=\"31\" clock=\"0\" slot=\"0\" pitch=\"0\" "
                                                                    "tupletTop=\"700\" tupletBot=\"-3\"/>"));
    EXPECT_EQ (s.tuplet->m_tupletTop, 255);
    EXPECT_EQ (s.tuplet->m_tupletBot, 0);
    EXPECT_EQ (s.tuplet->GetLength(), 64);
}

TEST (TupletRecord, TenToEightShowsBothNumbers)
{
    TTupletScratch s;
    s.tuplet->m_tupletTop = 10;
    s.tuplet->m_tupletBot = 8;
    s.tuplet->Set (CTuplet::kShowSecond, true);
    // The tuplet digits sit at 0xE880 plus the digit and the colon at 0xE88A, so 10:8 gives 1, 0,
    // colon, 8.
    const juce::String expected = juce::String::charToString (0xE881) + juce::String::charToString (0xE880)
                                  + juce::String::charToString (0xE88A) + juce::String::charToString (0xE888);
    EXPECT_EQ (s.tuplet->GetNumberText(), expected);
    s.tuplet->Set (CTuplet::kShowSecond, false);
    s.tuplet->m_tupletTop = 3;
    EXPECT_EQ (s.tuplet->GetNumberText(), juce::String::charToString (0xE883));
}

TEST (FillTupletInfo, CountsOnlyThePresentItems)
{
    TNoteBar nb;
    nb.Note ({ 1 }, false, 4, 0);
    CNote* b = nb.Note ({ 1 }, false, 4, 160);
    // Adding b may move the bar's item records, so a is looked up afterwards.
    auto* a = static_cast<CNote*> (static_cast<CScoreItem*> (nb.First()));
    ASSERT_NE (a, b);
    const TRecordChain chain = ChainOf (nb.tb); // no score: no staff, a one-staff track
    ASSERT_EQ (a->GetAttachSPos (chain.staff, TrackTypeOf (chain), true, false, &nb.tb), 2);
    ASSERT_EQ (b->GetAttachSPos (chain.staff, TrackTypeOf (chain), true, false, &nb.tb), 2);
    // Two of the four entries are null. Averaging over 4 instead of the 2 notes present would
    // halve the unit, and the end position must come from b, not from the null last entry.
    CBarItem* items[4] = { a, nullptr, b, nullptr };
    TTupletInfo info = gTupletInfo;
    FillTupletInfo (chain.staff, TrackTypeOf (chain), &nb.tb, items, 4, info);
    EXPECT_EQ (info.startSPos, 3);
    EXPECT_EQ (info.endSPos, 3);
    EXPECT_EQ (info.unitIndex, 4); // two eighths average an eighth, not a sixteenth
    // Besides filling the info, FillTupletInfo stamps the ratio on the notes themselves.
    EXPECT_TRUE (a->HasTuplet());
    EXPECT_EQ (b->m_tupletTop, 3);
    EXPECT_EQ (b->m_tupletBot, 2);
    CBarItem* none[2] = { nullptr, nullptr };
    TTupletInfo empty = gTupletInfo;
    FillTupletInfo (chain.staff, TrackTypeOf (chain), &nb.tb, none, 2, empty);
    EXPECT_EQ (empty.unitIndex, 0);
}

TEST_F (TupletPlacement, LevelBracketAboveLeavesTheStaffLines)
{
    Build ({ { { 0, 3, 0, 2 }, { 320, 3, 0, 2 }, { 640, 3, 0, 2 } } });
    // Both settings are tried on the same tuplet: the first pass adds it, the second fits it
    // again, so the change from 5 to 7 also shows that a new fit replaces the old position.
    for (int avoid : { 0, 1 })
    {
        SCOPED_TRACE (avoid);
        score->m_engraver.tupletAvoidStaff = (uint8_t) avoid;
        if (Items<CTuplet> (0, TUPLET_OBJ).empty())
            AddTuplet (0, 2);
        Tuplet()->FitToNotes (PlaceIn (0), 2);
        EXPECT_EQ (Tuplet()->m_startSPos, avoid == 0 ? 5 : 7);
        EXPECT_EQ (Tuplet()->m_endSPos, Tuplet()->m_startSPos);
        EXPECT_GE (Tuplet()->m_height, 0);
    }
}

TEST_F (TupletPlacement, BelowAndBackAbove)
{
    Build ({ { { 0, 3, 0, 2 }, { 320, 3, 0, 2 }, { 640, 3, 0, 2 } } });
    score->m_engraver.tupletAvoidStaff = 1;
    AddTuplet (0, 2);
    // The side is asked for by number: 2 puts the bracket above, 3 below. The sign of m_height
    // tells the result, negative for below.
    Tuplet()->FitToNotes (PlaceIn (0), 3);
    EXPECT_LT (Tuplet()->m_height, 0);
    EXPECT_LE (Tuplet()->m_startSPos, -7);
    Tuplet()->Flip (PlaceIn (0), 0); // below: back above
    EXPECT_GE (Tuplet()->m_height, 0);
    EXPECT_GE (Tuplet()->m_startSPos, 7);
}

TEST_F (TupletPlacement, TupletOverNoNoteDeletesItself)
{
    Build ({ { { 0, 3, 0 }, { 960, 3, 0 } } });
    CTuplet* t = AddTuplet (0, 0);
    // Moves both ends inward by one slot, past the first note and short of the second, so that the
    // span holds no note when FitToNotes runs.
    t->m_slot = (int16_t) (Notes (0)[0]->m_slot + 1);
    t->m_endSlot = (int16_t) (Notes (0)[1]->m_slot - 1);
    t->FitToNotes (PlaceIn (0), 0);
    EXPECT_TRUE (t->IsDeleted());
    EXPECT_TRUE (Items<CTuplet> (0, TUPLET_OBJ).empty());
}

TEST_F (TupletPlacement, NumberCannotBeDraggedInALinkedPart)
{
    Build ({ { { 0, 4, 0 }, { 160, 4, 0 }, { 320, 4, 0 } } });
    AddTuplet (0, 2);
    CTuplet* t = Tuplet();
    // Pointing the score at itself as its main score is enough for it to count as a linked part.
    // The pointer is cleared before the last drag, which then does move the number.
    score->m_pMainScore = score.get();
    const std::vector<uint8_t> before (t->Bytes(), t->Bytes() + 64);
    TDragInfo drag;
    drag.score = score.get();
    drag.dx = 30;
    drag.dy = -40;
    drag.hit.kind = 4;
    t->DragBy (drag);
    EXPECT_EQ (std::vector<uint8_t> (t->Bytes(), t->Bytes() + 64), before);
    // a corner dragged in the part goes to the part's offsets only
    drag.hit.kind = 1;
    t->DragBy (drag);
    // Rebuilds the old 16-bit offset from the snapshot, low byte unsigned and high byte signed:
    // 0x9C, 0xFF gives 156 - 256 = -100. It relies on m_startHOffset lying at byte 30 of the
    // record.
    EXPECT_EQ (t->m_startHOffset, (int16_t) before[30] + 256 * (int8_t) before[31]);
    EXPECT_EQ (t->m_childOffsets[0], 30);
    EXPECT_EQ (t->m_childOffsets[1], -40);
    score->m_pMainScore = nullptr;
    drag.hit.kind = 4;
    t->DragBy (drag);
    EXPECT_EQ (t->m_numberHOffset, 30);
    EXPECT_EQ (t->m_numberVOffset, -40);
}

TEST_F (TupletPlacement, DrawsTheBrokenBracketAndTheNumber)
{
    Build ({ { { 0, 3, -2 }, { 320, 3, -1 }, { 640, 3, 0 } } });
    AddTuplet (0, 2);
    Tuplet()->FitToNotes (PlaceIn (0), 2);
    CRecordingArtist artist (2000, 2000);
    const TDrawContext dc = DrawIn (0, artist);
    Tuplet()->Draw (dc);
    // A bracket split around its number would take four lines, two hooks and two halves. Three
    // lines and one erased rectangle mean that the gap is cut out of a whole line.
    EXPECT_EQ (artist.Calls ("DrawLine").size(), 3u);
    EXPECT_EQ (artist.Calls ("ErasePageRect").size(), 1u);
    const auto texts = artist.Texts();
    ASSERT_EQ (texts.size(), 1);
    EXPECT_EQ (texts[0], "<E883>");
}

TEST_F (TupletPlacement, DeleteClearsTheNotesRatio)
{
    Build ({ { { 0, 3, 0 }, { 320, 3, 0 }, { 640, 3, 0 }, { 960, 3, 0 } } });
    CTuplet* t = AddTuplet (0, 2);
    // Without this check the loop after the deletion would also pass on notes that never had a
    // ratio. The fourth note, at 960, starts where 3 x 320 ends and stays outside the tuplet.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (Notes (0)[(size_t) i]->HasTuplet());
    t->Delete (Bar (0));
    EXPECT_TRUE (t->IsDeleted());
    for (CNote* n : Notes (0))
    {
        EXPECT_FALSE (n->HasTuplet());
        EXPECT_EQ (n->m_tupletTop, 0);
    }
}
