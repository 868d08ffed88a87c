// Group marks: the four kinds drawn, hit and dragged; sizes kept 6-99; vertical brackets end
// under their start.
#include <gtest/gtest.h>
#include "SpannerFixture.h"
#include "drawing/CRecordingArtist.h"
#include "items/CGroup.h"
#include "score/TInsertRecord.h"
#include "score/TDragInfo.h"
#include "score/TLayoutContext.h"
#include "score/CTrack.h"
#include "support/DrawingFixture.h"

namespace
{
class GroupTest : public SpannerFixture
{
protected:
    CGroup* Group (int kind, int slot, int endSlot)
    {
        auto* g = static_cast<CGroup*> (Bar (0)->CreateItem (GROUP_OBJ, 0, true));
        TInsertRecord rec;
        rec.slot = slot;
        g->IBarItemAt (rec);
        g->m_type = (uint8_t) kind;
        g->m_amount = 24;
        g->SetEnd (0, endSlot, 0);
        g->SetSPos (-2);
        g->SetEndSPos (-2);
        return g;
    }
    void BuildNotes() { Build ({ { { 0, 3, -2 }, { 480, 3, 0 }, { 960, 3, 2 }, { 1440, 3, 0 } } }, 4, 100); }
};
} // namespace

TEST_F (GroupTest, KindsDrawTheirGlyphsAndLines)
{
    BuildNotes();
    CRecordingArtist artist (800, 400);
    const TDrawContext dc = DrawIn (0, artist);
    CGroup* g = Group (0, 100, 600);
    EXPECT_EQ (g->GetLength(), 90);
    g->Draw (dc);
    EXPECT_TRUE (artist.Texts().contains ("<E094>"));
    EXPECT_TRUE (artist.Texts().contains ("<E095>"));

    for (int kind : { 3, 2 })
    {
        SCOPED_TRACE (kind);
        artist.Clear();
        g->m_type = (uint8_t) kind;
        g->Draw (dc);
        EXPECT_EQ (artist.Calls ("DrawLine").size(), 3u);
        // a horizontal bracket keeps its end; a vertical one stands under its start
        EXPECT_EQ (g->m_endSlot, kind == 3 ? 600 : 100);
    }

    artist.Clear();
    g->m_type = 1;
    g->SetAbove (false);
    g->Draw (dc);
    EXPECT_TRUE (artist.Texts().contains ("<E000>"));
    EXPECT_EQ (g->m_endSlot, g->m_slot); // a brace stands at its start
    artist.Clear();
    g->SetAbove (true);
    g->Draw (dc);
    EXPECT_EQ (artist.Calls ("Rotate").size(), 1u);
}

TEST_F (GroupTest, EdgeDragsKeepTheSizeInRange)
{
    BuildNotes();
    CRecordingArtist artist (800, 400);
    MeasureWith (0, artist);
    CGroup* g = Group (0, 100, 600);
    TDragInfo drag;
    struct Case { int hit; int start; int dy; int expect; };
    const Case cases[] = { { 1, 6, 5, 6 }, { 1, 24, -5, 25 }, { 2, 99, 5, 99 }, { 2, 24, -5, 23 }, { 5, 24, 1, 25 },
                           { 4, 7, 1, 6 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hit * 1000 + c.start);
        g->m_amount = (int8_t) c.start;
        drag.hit.kind = c.hit;
        drag.dy = c.dy;
        g->DragBy (drag);
        EXPECT_EQ (g->m_amount, c.expect);
    }
    g->m_type = 1;
    g->m_amount = 99;
    drag.hit.kind = 2;
    drag.dy = 3;
    g->DragBy (drag);
    EXPECT_EQ (g->m_amount, 99);

    // a vertical bracket always ends in its start's slot
    g->m_type = 2;
    drag = TDragInfo {};
    drag.hit.kind = 1;
    drag.slotDX = 40;
    g->DragBy (drag);
    EXPECT_EQ (g->m_slot, 140);
    EXPECT_EQ (g->m_endSlot, 140);
}

TEST_F (GroupTest, HitKindsOfBracketsAndParentheses)
{
    BuildNotes();
    CRecordingArtist artist (800, 400);
    MeasureWith (0, artist);
    CGroup* g = Group (3, 100, 600);
    TPoint start, end;
    THitInfo hit {};
    g->GetEndPoints (FixturePlace (*Bar (0), &artist), start, end);
    ASSERT_TRUE (g->HitTest (FixturePlace (*Bar (0), &artist), start, hit));
    EXPECT_EQ (hit.kind, 0);
    ASSERT_TRUE (g->HitTest (FixturePlace (*Bar (0), &artist), end, hit));
    EXPECT_EQ (hit.kind, 1);
    ASSERT_TRUE (g->HitTest (FixturePlace (*Bar (0), &artist), TPoint { (start.x + end.x) / 2, (start.y + end.y) / 2 }, hit));
    EXPECT_EQ (hit.kind, -0x7fff);

    g->m_type = 0;
    const TRect r = g->GetRect (FixturePlace (*Bar (0), &artist));
    ASSERT_GT (r.h, 3);
    ASSERT_TRUE (g->HitTest (FixturePlace (*Bar (0), &artist), TPoint { r.x + 1, r.y + 1 }, hit));
    EXPECT_EQ (hit.kind, 1);
    ASSERT_TRUE (g->HitTest (FixturePlace (*Bar (0), &artist), TPoint { r.x + r.w - 2, r.y + r.h - 2 }, hit));
    EXPECT_EQ (hit.kind, 5);
    ASSERT_TRUE (g->HitTest (FixturePlace (*Bar (0), &artist), TPoint { r.x + 1, r.y + r.h / 2 }, hit));
    EXPECT_EQ (hit.kind, 0);
}

// A flip turns a horizontal bracket onto the notes of the track bar it is handed, whatever
// measure the current records name.
TEST_F (GroupTest, AHorizontalBracketFlipsOntoTheNotesOfItsOwnMeasure)
{
    Build ({ { { 0, 3, -2 }, { 480, 3, 0 }, { 960, 3, 2 }, { 1440, 3, 0 } }, { { 0, 3, 6 } } }, 4, 100);
    Notes (0)[0]->SetEndBend (true);
    Notes (0)[2]->SetStartBend (true);
    CGroup* g = Group (3, Notes (0)[0]->m_slot, Notes (0)[2]->m_slot);
    g->SetAbove (false);
    CNote* a = Notes (0)[0]; // found again: the new record may move the bar's items
    CNote* b = Notes (0)[2];
    const TRecordChain chain = ChainOf (*Bar (0));
    const int type = TrackTypeOf (chain);
    const int startAbove = a->GetAttachSPos (chain.staff, type, true, false, Bar (0)), endAbove = b->GetAttachSPos (chain.staff, type, true, false, Bar (0));
    ASSERT_NE (startAbove, -2);
    ASSERT_NE (endAbove, -2);
    CBarItem* item = g;
    item->Flip (PlaceIn (0));
    EXPECT_TRUE (g->IsAbove());
    EXPECT_EQ (g->GetStartSPos(), startAbove);
    EXPECT_EQ (g->GetEndSPos(), endAbove);
}

// A bracket over slash notes flips onto the slash line of its own staff: the line of the staff
// the current records name (another score's, here) is not the notes'.
TEST_F (GroupTest, ABracketOverSlashNotesFlipsOntoItsOwnStaffsSlashLine)
{
    BuildNotes();
    CStaff* own = ChainOf (*Bar (0)).staff;
    ASSERT_NE (own, nullptr);
    own->m_slashSPos = 4;
    for (CNote* n : Notes (0))
    {
        n->SetValueFlag (CRawHead::kRhythmic, true);
        n->SetStemUp (false);
    }
    Notes (0)[0]->SetEndBend (true);
    Notes (0)[2]->SetStartBend (true);
    CGroup* g = Group (3, Notes (0)[0]->m_slot, Notes (0)[2]->m_slot);
    g->SetAbove (false);

    auto other = std::make_unique<CScore>();
    other->SetupNewScore (LayoutContextOf (other.get(), &gScreenArtist, {}), 1, 4, true);
    CStaff* elsewhere = ChainOf (*other->GetTrkBar (0, 0)).staff;
    ASSERT_NE (elsewhere, nullptr);
    elsewhere->m_slashSPos = -6;
    // above the down stems: one over the slash line, which stands above the heads (-2 and 2)
    ASSERT_EQ (Notes (0)[0]->GetAttachSPos (elsewhere, CTrack::kOneStaff, true, false, Bar (0)), -1);
    CBarItem* item = g;
    item->Flip (PlaceIn (0));
    EXPECT_TRUE (g->IsAbove());
    EXPECT_EQ (g->GetStartSPos(), 5);
    EXPECT_EQ (g->GetEndSPos(), 5);
}

// A group marked for re-layout (its note's stem turned) keeps its side through the beam
// repair: only a horizontal bracket is fitted to its notes again.
TEST_F (GroupTest, TheBeamRepairLeavesAMarkedGroupOnItsSide)
{
    BuildNotes();
    std::vector<CGroup*> groups;
    for (int kind = 0; kind < 4; ++kind)
    {
        CGroup* g = Group (kind, 100 + kind, 600);
        g->SetAbove (true);
        g->m_staffByte = (uint8_t) (g->m_staffByte | 1); // the re-layout mark
    }
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, GROUP_OBJ);)
        groups.push_back (static_cast<CGroup*> (it));
    ASSERT_EQ (groups.size(), 4u);
    for (int pass = 0; pass < 2; ++pass)
    {
        Bar (0)->RepairBeams (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), 0);
        groups.clear();
        for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, GROUP_OBJ);)
            groups.push_back (static_cast<CGroup*> (it));
        ASSERT_EQ (groups.size(), 4u);
        for (CGroup* g : groups)
            EXPECT_TRUE (g->IsAbove()) << "kind " << (int) g->m_type << ", pass " << pass;
    }
}
