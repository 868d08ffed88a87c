// The default drop of a dragged bar item, its hit test and repaint across measures, driven
// as the page view drives a drag.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "drawing/MeasureGraphics.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CTie.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CDragTask.h"
#include "tasks/CScoreTask.h"
#include "tasks/TDragInfo.h"
#include "support/PagePicture.h"

namespace
{
// Copies the whole record, as long as its own GetLength says, so that a test can compare bytes it
// doesn't name. The copy doesn't change when the item does.
std::vector<uint8_t> BytesOf (const CScoreItem* item)
{
    const auto* p = reinterpret_cast<const uint8_t*> (item);
    return { p, p + item->GetLength() };
}

// One track of two 4/4 measures laid out on one system; a dynamic can be put in either.
class BarItemDrop : public OneTrackPageFixture
{
protected:
    CDynamic* AddDynamic (int bar, int clock)
    {
        auto* d = static_cast<CDynamic*> (Bar (bar)->CreateItem (DYNAMIC_OBJ, clock));
        // The slot is the clock scaled from 1920 clocks to 1024 slots a measure: clock 480 gives
        // 480 * 1024 / 1920 = 256.
        d->IBarItem (0, clock, clock * 1024 / 1920);
        d->SetKind (9);
        return d;
    }
    // Live dynamics of a measure in buffer order, and how many records it holds at all.
    std::vector<CDynamic*> Dynamics (int bar, int* all = nullptr)
    {
        std::vector<CDynamic*> out;
        int n = 0;
        // GetNextItem starts from null and passes over records marked deleted, whereas the walk
        // below goes through the raw buffer and counts those too. An item dragged to another
        // measure therefore shows up here as no live dynamic but one record.
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, DYNAMIC_OBJ);)
            out.push_back (static_cast<CDynamic*> (it));
        for (CBarItem* r = Bar (bar)->GetItems()->First(); r != nullptr && ! r->IsEOB(); r = r->NextItem())
            n += r->IsDynamic() ? 1 : 0;
        if (all != nullptr)
            *all = n;
        return out;
    }
    TPoint Centre (CDynamic* d, int bar)
    {
        // The measure is linked before the rectangle is read. Tests that call GetRect straight
        // after Centre rely on this.
        Bar (bar)->LinkChain();
        const TRect r = d->GetRect();
        return { r.x + r.w / 2, r.y + r.h / 2 };
    }
    // Press on the item, drag in steps of 4 pixels to `to`, release.
    std::unique_ptr<CDragTask> Drag (CDynamic* d, int bar, TPoint to)
    {
        const TPoint from = Centre (d, bar);
        // The cursor and gHitInfo are filled by hand to stand in for a click on the item, and both
        // are set before the task is made and begun.
        TScoreCursor c = *s->ValidateCurrent();
        c.m_page = 0;
        s->FindStaffAt (from, &c);
        c.m_pItem = d;
        s->SetCursor (c);
        gHitInfo = {};
        gHitInfo.item = d;
        gHitInfo.trkBar = Bar (bar);
        gHitInfo.bar = s->GetBar (bar);
        gHitInfo.part = -32767;
        std::unique_ptr<CDragTask> task (d->MakeDragTask (0));
        EXPECT_TRUE (task->Begin (s.get(), "Drag", d));
        task->MouseDown (from);
        TPoint p = from;
        // Each axis moves at most 4 pixels a step and stops once it arrives: a distance of (10, 3)
        // takes the steps (4, 3), (4, 0) and (2, 0). With no distance to go there is no MouseDrag
        // at all.
        while (p.x != to.x || p.y != to.y)
        {
            p.x += std::clamp (to.x - p.x, -4, 4);
            p.y += std::clamp (to.y - p.y, -4, 4);
            task->MouseDrag (p);
        }
        task->MouseUp (p);
        return task;
    }
};
} // namespace

TEST_F (BarItemDrop, WithinTheMeasureOnlyClockSlotAndOffsetsChange)
{
    AddDynamic (0, 0);
    LayOutFirstPage();
    CDynamic* d = Dynamics (0)[0];
    const auto before = BytesOf (d);
    CBar* bar = s->GetBar (0);
    const TPoint from = Centre (d, 0);
    const TRect r0 = d->GetRect();
    // Half a measure to the right of clock 0 lands well inside the 1024 slots, hence the lower
    // bound of 300 below.
    const int dx = (bar->GetRight() - bar->GetLeft()) / 2, dy = 12;
    auto task = Drag (d, 0, { from.x + dx, from.y + dy });
    EXPECT_TRUE (task->IsUndoable());
    int records = 0;
    const auto live = Dynamics (0, &records);
    ASSERT_EQ (live.size(), 1u);
    EXPECT_EQ (records, 1) << "no copy left behind";
    EXPECT_EQ (live[0], d) << "the record stays in place";
    EXPECT_TRUE (Dynamics (1).empty());
    EXPECT_GT (d->GetSlot(), 300);
    EXPECT_LE (d->GetSlot(), 1023);
    EXPECT_GT (d->GetClock(), 0) << "the clock follows the slot";
    // The glyph stands where it was dropped.
    Bar (0)->LinkChain();
    const TRect r1 = d->GetRect();
    EXPECT_NEAR (r1.x, r0.x + dx, 2);
    EXPECT_NEAR (r1.y, r0.y + dy, 2);
    // Everything but the selection bit, clock, slot and the two offsets is as before.
    auto after = BytesOf (d);
    ASSERT_EQ (after.size(), before.size());
    // The places of the offsets are worked out from their addresses, while clock and slot are the
    // fixed bytes 14 to 17. Each is a 16-bit value, hence two bytes apiece.
    const auto* base = reinterpret_cast<const uint8_t*> (d);
    std::vector<size_t> changing { 14, 15, 16, 17 };
    for (const int16_t* f : { &d->m_hOffset, &d->m_vOffset })
    {
        const auto at = (size_t) (reinterpret_cast<const uint8_t*> (f) - base);
        changing.insert (changing.end(), { at, at + 1 });
    }
    for (size_t i : changing)
        after[i] = before[i];
    // Only the selection bit of byte 13 is taken from the old copy; a change to another bit of
    // that byte still fails the test.
    after[13] = (uint8_t) ((after[13] & ~CBarItem::kSelected) | (before[13] & CBarItem::kSelected));
    EXPECT_EQ (after, before);
}

TEST_F (BarItemDrop, IntoTheNextMeasureTheRecordMovesAndTheOldOneIsDeleted)
{
    AddDynamic (0, 0);
    LayOutFirstPage();
    CDynamic* d = Dynamics (0)[0];
    const int kind = d->GetKind();
    CBar* next = s->GetBar (1);
    const TPoint from = Centre (d, 0);
    const TRect r0 = d->GetRect();
    const int dx = next->GetCenterX() - from.x;
    auto task = Drag (d, 0, { next->GetCenterX(), from.y });
    int records = 0;
    EXPECT_TRUE (Dynamics (0, &records).empty()) << "the old record is no longer live";
    EXPECT_EQ (records, 1) << "but still in its buffer, marked deleted";
    const auto moved = Dynamics (1);
    ASSERT_EQ (moved.size(), 1u);
    EXPECT_EQ (moved[0]->GetKind(), kind);
    EXPECT_FALSE (moved[0]->IsDeleted());
    EXPECT_GT (moved[0]->GetSlot(), 0);
    EXPECT_LT (moved[0]->GetSlot(), 1024);
    EXPECT_EQ (task->GetInfo().dropped, moved[0]);
    Bar (1)->LinkChain();
    const TRect r1 = moved[0]->GetRect();
    EXPECT_NEAR (r1.x, r0.x + dx, 2);
    EXPECT_NEAR (r1.y, r0.y, 2);

    // Undo brings the measures back as they were.
    ASSERT_TRUE (task->IsUndoable());
    // Undo is checked by counting again, because pointers taken before it need not point at the
    // restored records.
    task->UndoRedo();
    EXPECT_EQ (Dynamics (0).size(), 1u);
    EXPECT_TRUE (Dynamics (1).empty());
}

TEST_F (BarItemDrop, ADragWithoutAMoveOnlyClearsTheDeletedBit)
{
    AddDynamic (0, 480);
    LayOutFirstPage();
    CDynamic* d = Dynamics (0)[0];
    const auto before = BytesOf (d);
    // The item is marked deleted by hand and EndDrag is called directly, without a task. With
    // moved false it has to bring back the very same bytes, the non-zero clock 480 and slot 256
    // included.
    d->Delete();
    Bar (0)->LinkChain();
    TDragInfo info;
    info.moved = false;
    info.pTrkBar = Bar (0);
    d->EndDrag (info);
    EXPECT_EQ (BytesOf (d), before);
}

TEST_F (BarItemDrop, AnEndPastTheLastMeasureIsCutBackWhenHitTested)
{
    LayOutFirstPage();
    auto* t = static_cast<CTie*> (Bar (0)->CreateItem (TIE_OBJ, 960));
    t->FillIn (0, 0, 960, 512, 600, 0, 0, false, true, false);
    t->m_endBar = 5; // measures were removed under it
    Bar (0)->LinkChain();
    // The point doesn't matter and the result is dropped: the call is made for its effect on the
    // end. With two measures, index 5 becomes 1, the last, and the slot becomes 1023, the last of
    // 1024.
    t->PtInItem ({ 0, 0 });
    EXPECT_EQ (t->m_endBar, 1);
    EXPECT_EQ (t->m_endSlot, 1023);
    // An end inside the score is left alone.
    t->m_endBar = 1;
    // Measure 1 is the last one, so this is the limit case: an end in it keeps its slot 40 and
    // isn't pushed to 1023.
    t->m_endSlot = 40;
    t->PtInItem ({ 0, 0 });
    EXPECT_EQ (t->m_endSlot, 40);
}

TEST_F (BarItemDrop, AnEndingRepaintsFromItsStartToItsLastMeasure)
{
    LayOutFirstPage();
    CBar* first = s->GetBar (0);
    CEnding e;
    e.InitJumper (10);
    // The target is the measure after the last one covered: 2 means the bracket ends with measure
    // 1.
    e.m_targetBar = 2;
    e.m_startHOffset = 0;
    e.m_endHOffset = 0;
    e.m_text[0] = 0; // the task keeps one rectangle a page: the bracket's
    auto* ending = static_cast<CEnding*> (first->AddItem (&e));
    ASSERT_NE (ending, nullptr);
    CScoreTask task;
    task.Begin (s.get(), "Repaint");
    // AddUpdateRect records its rectangles in the score's current task. The score lets go of the
    // task again before the local object ends.
    s->SetCurrentTask (&task);
    first->SetCurrent();
    ending->AddUpdateRect();
    s->SetCurrentTask (nullptr);
    const auto& list = task.GetUpdateList();
    ASSERT_GE (list.size(), 1u);
    // The bracket's rectangle: from the first measure to the end of the second.
    const TUpdateRec& r = list.back();
    EXPECT_EQ (r.kind, 8);
    EXPECT_EQ (r.a, 0);
    EXPECT_NEAR (r.x, first->GetLeft(), 1);
    EXPECT_NEAR (r.x + r.w, s->GetBar (1)->GetRight(), 1);
    EXPECT_LT (r.y, first->GetLine()->GetTopY()) << "above the system's top line";
}
