// The default drop of a dragged bar item, its hit test and repaint across measures, driven
// as the page view drives a drag.
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "app/TEngraverSettings.h"
#include "commands/ItemTables.h"
#include "commands/CurrentRecords.h"
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CGraphic.h"
#include "items/CGraphicImage.h"
#include "items/CHarpPed.h"
#include "items/CHairpin.h"
#include "items/COttava.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTextJumper.h"
#include "items/CTie.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CDragEndingTask.h"
#include "tasks/CDragTask.h"
#include "tasks/CScoreTask.h"
#include "score/TDragInfo.h"
#include "score/TRecordChain.h"
#include "platform/PointerSeam.h"
#include "score/TScoreLists.h"
#include "support/FixturePlace.h"
#include "ShownPageFixture.h"
#include "views/PageViewGlobals.h"
#include "score/TLayoutContext.h"

namespace
{
// Drags notation items over laid-out scores with simulated presses, moves and releases, and checks
// where their records end up. A typical test puts a record into a measure, lays the page out,
// fetches the live record and hands it to the fixture's Drag, which sets the score's cursor,
// builds the task for the part hit and runs it from Begin to MouseUp. Results are read back as
// fresh lists of live records, pixel rectangles, raw bytes or document text, because a drop into
// another measure leaves the old pointer on a deleted record. Drag returns the task, so a test can
// go on to undo and redo the edit.
std::vector<uint8_t> BytesOf (const CScoreItem* item)
{
    const auto* p = reinterpret_cast<const uint8_t*> (item);
    return { p, p + item->GetLength() };
}

// One track of two 4/4 measures laid out on one system; a dynamic can be put in either.
class BarItemDrop : public ShownOneTrackPageFixture
{
protected:
    CDynamic* AddDynamic (int bar, int clock)
    {
        auto* d = static_cast<CDynamic*> (Bar (bar)->CreateItem (DYNAMIC_OBJ, clock));
        // The slot is the clock's share of a 4/4 measure of 1920 ticks on a scale of 1024: clock
        // 480 gives slot 256, clock 0 gives slot 0.
        d->IBarItem (0, clock, clock * 1024 / 1920);
        d->SetKind (9);
        return d;
    }
    // Live dynamics of a measure in buffer order, and how many records it holds at all.
    std::vector<CDynamic*> Dynamics (int bar, int* all = nullptr)
    {
        std::vector<CDynamic*> out;
        int n = 0;
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, DYNAMIC_OBJ);)
            out.push_back (static_cast<CDynamic*> (it));
        // Unlike GetNextItem, this walk over the raw buffer also meets records marked deleted. An
        // empty result with `all` at 1 therefore means that a dynamic was deleted but still takes
        // up its place in the buffer.
        for (CBarItem* r = Bar (bar)->GetItems()->First(); r != nullptr && ! r->IsEOB(); r = r->NextItem())
            n += r->IsDynamic() ? 1 : 0;
        if (all != nullptr)
            *all = n;
        return out;
    }
    // Live records of a status in a track bar (or the measure's own list), in buffer order.
    template <typename T>
    std::vector<T*> Live (int bar, int status, bool measureList = false)
    {
        std::vector<T*> out;
        // The cast below is unchecked, so T has to be the class that goes with `status`. A test
        // calls this again after a drop, because the pointer it held before may by then name the
        // deleted record.
        for (CScoreItem* it = nullptr; measureList ? s->GetBar (bar)->GetNextItem (it, status) : Bar (bar)->GetNextItem (it, status);)
            out.push_back (static_cast<T*> (it));
        return out;
    }
    template <typename T>
    T* Put (int bar, const T& item)
    {
        // The item is passed on by address and never copied as a T: a CText carries its text and
        // font behind the fixed fields, and a plain copy would lose them. Tests ignore the
        // returned pointer and fetch the record with Live once the page is laid out.
        return static_cast<T*> (Bar (bar)->InsertItem (&item, false));
    }
    // A centred music glyph at clock `clock`, slot 300 of measure 0, laid out.
    CSymbol* PutCentredGlyph (int clock)
    {
        CSymbol sym;
        sym.IBarItem (0, clock, 300);
        sym.Set (CSymbol::kIsMusicChar | CSymbol::kIsCentered, true);
        sym.m_data = 0xE4C0;
        sym.m_vOffset = -600;
        Put (0, sym);
        LayOutFirstPage();
        // The first live symbol is taken to be the new one, so measure 0 must hold no other symbol
        // when this is called.
        return Live<CSymbol> (0, SYMBOL_OBJ)[0];
    }
    // The place an item of measure `bar` is measured in by the test's artist.
    TItemPlace At (int bar) { return FixturePlace (*Bar (bar), &artist); }
    // A text's origin in measure `bar`.
    TPoint OriginIn (CText* t, int bar)
    {
        const TItemPlace at = At (bar);
        return t->GetOrigin (at.page, at.bar, at.staff);
    }
    // Tests add this width to a press point in measure 0 to reach measure 1: with adjoining
    // measures, a press 30 pixels into the first is released 30 pixels into the second.
    int BarWidth (int bar) { return s->GetBar (bar)->GetRight() - s->GetBar (bar)->GetLeft(); }
    // The score as its document text.
    std::string Document()
    {
        // Comparing the whole written score catches changes outside the dragged record, such as an
        // end repeat that moved to another measure, which BytesOf on one record can't show.
        juce::XmlElement root ("Score");
        s->WriteXml (root);
        return root.toString().toStdString();
    }
    // A 40 x 30 picture of the score's image list at slot 100 of measure 0, laid out.
    CGraphicImage* PutPicture (const CGraphicImage& placed)
    {
        TScoreImage image { juce::Image (juce::Image::RGB, 40, 30, true), 0 };
        CGraphicImage g = placed;
        // The id from AddImage ties the record to its picture, so it has to be set before Put
        // inserts the record. It goes into the local copy; the caller's object stays as it was.
        g.m_uniqueID = (int16_t) s->AddImage (image);
        Put (0, g);
        LayOutFirstPage();
        return Live<CGraphicImage> (0, GRAPHICIMAGE_OBJ)[0];
    }
    // A fresh score of n measures (one track unless asked) in place of the fixture's two.
    void UseBars (int n, int tracks = 1)
    {
        // The assignment destroys the previous score, and with it every bar and item a test still
        // points to. The globals are set to the new score straight after, before anything can
        // reach the old one through them. The new score isn't laid out yet: callers add their
        // items and then call LayOutFirstPage.
        s = std::make_unique<CScore>();
        gActiveScore = gMainScore = s.get();
        s->SetupNewScore (ProgramLayoutContext (s.get()), tracks, n, false);
        s->m_zoomPct = 100;
    }
    // A point near `around` where the item's own hit test answers `kind` (hit tests differ in
    // their tolerances; the press is looked for rather than computed).
    TPoint PointOfKind (CBarItem* d, int bar, TPoint around, int kind)
    {
        // Tries the given point first, then squares growing to 8 pixels on each side, so the
        // answer lies on the smallest square that has a match. Inner points are tested again in
        // each round; the last square alone is 17 x 17, or 289 points.
        for (int r = 0; r <= 8; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                {
                    // Each try starts from a cleared hit, so a kind left by the point before can't
                    // count as a match.
                    THitInfo hit {};
                    const TPoint p { around.x + dx, around.y + dy };
                    if (d->PtInItem (At (bar), p, hit) && hit.kind == kind)
                        return p;
                }
        // The failure is recorded but doesn't stop the test: it goes on with the unadjusted point,
        // so later failures in the same test may only follow from this one.
        ADD_FAILURE() << "no point of hit kind " << kind;
        return around;
    }
    TPoint Centre (CBarItem* d, int bar)
    {
        const TRect r = d->GetRect (At (bar));
        return { r.x + r.w / 2, r.y + r.h / 2 };
    }
    // Press on the item's centre as a whole, drag in steps of 4 pixels to `to`, release.
    std::unique_ptr<CDragTask> Drag (CDynamic* d, int bar, TPoint to) { return Drag (d, bar, Centre (d, bar), to, false); }
    // Press at `from` (the item's own hit test there gives the hit kind when asked, else the
    // whole item is taken), drag in steps of 4 pixels to `to`, release.
    std::unique_ptr<CDragTask> Drag (CBarItem* d, int bar, TPoint from, TPoint to, bool hitTest = true)
    {
        // Works on a copy of the current cursor: FindStaffAt fills in the staff under the press,
        // the dragged item is added, and SetCursor makes the result current before the task is
        // built and begun.
        TScoreCursor c = *s->ValidateCurrent();
        c.m_page = 0;
        s->FindStaffAt (from, &c);
        c.m_pItem = d;
        s->SetCursor (c);
        THitInfo hit {};
        // Without a hit test the hit keeps this part and kind 0, which takes the item as a whole.
        // `bar` must be the measure that holds the item, since both the hit test and the records
        // below are taken from it.
        hit.part = -32767;
        if (hitTest)
        {
            EXPECT_TRUE (d->PtInItem (At (bar), from, hit)) << "the press lands on the item";
        }
        // Set after PtInItem, so the item and its records are the ones the test means, whatever
        // the hit test wrote into them.
        hit.item = d;
        hit.trkBar = Bar (bar);
        hit.bar = s->GetBar (bar);
        // The hit decides which drag the item makes, so it must be complete by now.
        std::unique_ptr<CDragTask> task (NewItemDragTask (*d, hit));
        EXPECT_TRUE (task->Begin (s.get(), "Drag", d));
        task->MouseDown (from);
        TPoint p = from;
        // Both axes move at once, by at most 4 pixels each: an offset of 10 by 3 gives steps to
        // (4, 3), (8, 3) and (10, 3). When `to` equals `from` the loop sends no MouseDrag at all,
        // and the task sees a plain click.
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
    // The drop rewrites this record in place, so its bytes have to be saved before the drag.
    const auto before = BytesOf (d);
    CBar* bar = s->GetBar (0);
    const TPoint from = Centre (d, 0);
    const TRect r0 = d->GetRect (At (0));
    const int dx = (bar->GetRight() - bar->GetLeft()) / 2, dy = 12;
    auto task = Drag (d, 0, { from.x + dx, from.y + dy });
    EXPECT_TRUE (task->IsUndoable());
    int records = 0;
    const auto live = Dynamics (0, &records);
    ASSERT_EQ (live.size(), 1u);
    EXPECT_EQ (records, 1) << "no copy left behind";
    EXPECT_EQ (live[0], d) << "the record stays in place";
    EXPECT_TRUE (Dynamics (1).empty());
    // The dynamic began at slot 0 and was moved by half the measure, so a slot of 300 or less
    // would mean that the move was lost; 1023 is the last slot of a measure.
    EXPECT_GT (d->GetSlot(), 300);
    EXPECT_LE (d->GetSlot(), 1023);
    EXPECT_GT (d->GetClock(), 0) << "the clock follows the slot";
    // The glyph stands where it was dropped.
    const TRect r1 = d->GetRect (At (0));
    EXPECT_NEAR (r1.x, r0.x + dx, 2);
    EXPECT_NEAR (r1.y, r0.y + dy, 2);
    // Everything but the selection bit, clock, slot and the two offsets is as before.
    auto after = BytesOf (d);
    ASSERT_EQ (after.size(), before.size());
    const auto* base = reinterpret_cast<const uint8_t*> (d);
    // The clock and slot are addressed by fixed byte positions, so this list and the flag byte 13
    // below depend on the layout of CBarItem. The two offsets are located from their member
    // addresses instead, and each adds two bytes.
    std::vector<size_t> changing { 14, 15, 16, 17 };
    for (const int16_t* f : { &d->m_hOffset, &d->m_vOffset })
    {
        const auto at = (size_t) (reinterpret_cast<const uint8_t*> (f) - base);
        changing.insert (changing.end(), { at, at + 1 });
    }
    // The bytes allowed to change are put back to their old values, so comparing the whole record
    // fails on a change in any other byte.
    for (size_t i : changing)
        after[i] = before[i];
    // Only the selection bit is taken from the old byte. A difference in one of the other flags of
    // byte 13 stays in and makes the comparison fail.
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
    const TRect r0 = d->GetRect (At (0));
    // The expected shift is measured from the press point to the centre of the next measure, the
    // same distance the pointer travels, so the rectangle can be compared in page pixels across
    // the two measures.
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
    // The task has to report the new record as the dropped one; the pointer the drag began with
    // now names the deleted record.
    EXPECT_EQ (task->GetInfo().dropped, moved[0]);
    const TRect r1 = moved[0]->GetRect (At (1));
    EXPECT_NEAR (r1.x, r0.x + dx, 2);
    EXPECT_NEAR (r1.y, r0.y, 2);

    // Undo brings the measures back as they were.
    ASSERT_TRUE (task->IsUndoable());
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
    // Marked deleted by hand, so that EndDrag has a bit to clear without a whole drag being run.
    d->Delete (nullptr);
    TDragInfo info;
    // With `moved` false the info carries only the track bar: no score, place or cursor is filled
    // in, so this path of EndDrag must do without them.
    info.moved = false;
    info.pTrkBar = Bar (0);
    d->EndDrag (info);
    // A clock, slot or offset worked out anew would show up here, even if it moved the glyph by
    // less than a pixel.
    EXPECT_EQ (BytesOf (d), before);
}

TEST_F (BarItemDrop, ADropStartsFromTheDraggedRecordsWhateverTheCurrentMeasure)
{
    CSymbol* p = PutCentredGlyph (480);
    const TPoint at = Centre (p, 0);
    const TRect before = p->GetRect (PlaceOf (ChainOf (*Bar (0)), &artist));
    TScoreCursor c = *s->ValidateCurrent();
    c.m_page = 0;
    s->FindStaffAt (at, &c);
    c.m_pItem = p;
    s->SetCursor (c);
    // released where it was pressed, as the drag task hands the release over
    TDragInfo info;
    // `moved` is true although the release is at the press point. EndDrag then runs its full drop
    // instead of the short path for an unmoved item, and has to arrive at the place it started
    // from.
    info.moved = true;
    info.hit.part = -32767;
    info.at = c;
    info.pTrkBar = Bar (0);
    info.score = s.get();
    info.place = PlaceOf (ChainOf (*Bar (0)), &artist);
    // the current records name the next measure
    p->BeginDrag (info);
    p->EndDrag (info);
    const auto live = Live<CSymbol> (0, SYMBOL_OBJ);
    ASSERT_EQ (live.size(), 1u) << "the symbol stays in its measure";
    EXPECT_TRUE (Live<CSymbol> (1, SYMBOL_OBJ).empty());
    const TRect after = live[0]->GetRect (PlaceOf (ChainOf (*Bar (0)), &artist));
    EXPECT_NEAR (after.x, before.x, 2);
    EXPECT_NEAR (after.y, before.y, 2);
}

TEST_F (BarItemDrop, AnEndPastTheLastMeasureIsCutBackWhenHitTested)
{
    LayOutFirstPage();
    auto* t = static_cast<CTie*> (Bar (0)->CreateItem (TIE_OBJ, 960));
    t->FillIn (0, 0, 960, 512, 600, 0, 0, false, true, false);
    // The score has two measures, so the last one an item in measure 0 can reach is 1. The end is
    // cut back to that measure and to its last slot, 1023.
    t->m_endBar = 5; // measures were removed under it
    THitInfo hit {};
    // The result of the hit test doesn't matter, and neither does the point: the call is made
    // because it corrects the record's end as a side effect.
    t->PtInItem (At (0), { 0, 0 }, hit);
    EXPECT_EQ (t->m_endBar, 1);
    EXPECT_EQ (t->m_endSlot, 1023);
    // An end inside the score is left alone.
    t->m_endBar = 1;
    t->m_endSlot = 40;
    t->PtInItem (At (0), { 0, 0 }, hit);
    EXPECT_EQ (t->m_endSlot, 40);
}

TEST_F (BarItemDrop, AnEndingRepaintsFromItsStartToItsLastMeasure)
{
    LayOutFirstPage();
    CBar* first = s->GetBar (0);
    CEnding e;
    e.InitJumper (10, LayoutContextOf (s.get(), gArtist, {}));
    // The span counts the ending's own measure, so 2 covers measures 0 and 1. With both horizontal
    // offsets at zero the bracket should run exactly from the left edge of the first to the right
    // edge of the second.
    e.m_targetBar = 2;
    e.m_startHOffset = 0;
    e.m_endHOffset = 0;
    e.m_text[0] = 0; // no text box: the bracket's rectangle alone
    auto* ending = static_cast<CEnding*> (first->AddItem (&e));
    ASSERT_NE (ending, nullptr);
    CScoreTask task;
    task.Begin (s.get(), "Repaint");
    // AddUpdateRect isn't given a task; its rectangle goes to the score's current one. The task
    // therefore has to be set first, and taken off again before the local object goes out of
    // scope.
    s->SetCurrentTask (&task);
    ending->AddUpdateRect (PlaceOf (*first, &artist));
    s->SetCurrentTask (nullptr);
    const auto& list = task.GetUpdateList();
    ASSERT_GE (list.size(), 1u);
    // The bracket's rectangle: from the first measure to the end of the second.
    const TUpdateRec& r = list.back();
    EXPECT_EQ (r.kind, 8);
    EXPECT_EQ (r.a, 0);
    EXPECT_NEAR (r.x, first->GetLeft(), 1);
    EXPECT_NEAR (r.x + r.w, s->GetBar (1)->GetRight(), 1);
    // Page y grows downwards, so a smaller y is higher on the page.
    EXPECT_LT (r.y, first->GetLine()->GetTopY()) << "above the system's top line";
}

// ---- the items' own drag steps, each ending in the drop

namespace
{
// A hairpin's outline in page pixels: x1 and x2 are its left and right ends, y its centre line,
// and bottom minus top its opening.
struct TWedge
{
    int x1, y, x2, top, bottom;
};

TWedge Wedge (CHairpin* h, const TItemPlace& at)
{
    TWedge w {};
    h->GetPoints (at, &w.x1, &w.y, &w.x2, &w.top, &w.bottom);
    return w;
}

// Copies the seven values out of the record, so that they compare by content and no longer depend
// on the record.
std::vector<int> Values (const CHairpin* h) { return { h->m_values, h->m_values + 7 }; }

// Runs from slot 100 to slot 700 of its own measure. m_type is left as the constructor sets it,
// which the tests read back as 0; a flipped hairpin reads 1.
CHairpin MakeCrescendo()
{
    CHairpin h;
    h.IBarItem (0, 0, 100);
    h.m_topVOffset = h.m_botVOffset = 50;
    h.m_endSlot = 700;
    h.SetDefaultVelocities();
    return h;
}
} // namespace

TEST_F (BarItemDrop, AHairpinDraggedIntoTheNextMeasureKeepsItsShapeAndUndoes)
{
    Put (0, MakeCrescendo());
    LayOutFirstPage();
    CHairpin* h = Live<CHairpin> (0, HAIRPIN_OBJ)[0];
    const auto before = BytesOf (h);
    const TWedge w0 = Wedge (h, At (0));
    const int dx = BarWidth (0), dy = 8;
    // Halfway between the ends on the centre line, away from both end handles, so the press takes
    // the whole hairpin.
    const TPoint from { (w0.x1 + w0.x2) / 2, w0.y };
    auto task = Drag (h, 0, from, { from.x + dx, from.y + dy });
    EXPECT_EQ (task->GetInfo().hit.kind, -32767) << "the whole hairpin";
    EXPECT_TRUE (Live<CHairpin> (0, HAIRPIN_OBJ).empty());
    const auto moved = Live<CHairpin> (1, HAIRPIN_OBJ);
    ASSERT_EQ (moved.size(), 1u);
    EXPECT_EQ (moved[0]->m_type, 0);
    // The old values are read from the saved bytes, because the record they came from has been
    // deleted by the drop.
    EXPECT_EQ (Values (moved[0]), Values (reinterpret_cast<const CHairpin*> (before.data())));
    const TWedge w1 = Wedge (moved[0], At (1));
    EXPECT_NEAR (w1.x1, w0.x1 + dx, 2);
    EXPECT_NEAR (w1.x2, w0.x2 + dx, 3);
    EXPECT_NEAR (w1.y, w0.y + dy, 2) << "the centre line stays where it was dropped";
    EXPECT_NEAR (w1.bottom - w1.top, w0.bottom - w0.top, 1);

    ASSERT_TRUE (task->IsUndoable());
    task->UndoRedo();
    const auto back = Live<CHairpin> (0, HAIRPIN_OBJ);
    ASSERT_EQ (back.size(), 1u);
    EXPECT_EQ (BytesOf (back[0]), before);
    EXPECT_TRUE (Live<CHairpin> (1, HAIRPIN_OBJ).empty());
}

TEST_F (BarItemDrop, AHairpinStartDraggedPastItsEndBecomesTheOtherKind)
{
    Put (0, MakeCrescendo());
    LayOutFirstPage();
    CHairpin* h = Live<CHairpin> (0, HAIRPIN_OBJ)[0];
    const TWedge w0 = Wedge (h, At (0));
    // The left tip is dropped 40 pixels beyond the right one, which would leave the start behind
    // the end, so the drop swaps the two: with the end at 300, the hairpin now runs from 300 to
    // 340.
    EXPECT_EQ (Drag (h, 0, { w0.x1, w0.y }, { w0.x2 + 40, w0.y })->GetInfo().hit.kind, 0) << "the start";
    const auto live = Live<CHairpin> (0, HAIRPIN_OBJ);
    ASSERT_EQ (live.size(), 1u);
    EXPECT_EQ (live[0]->m_type, 1) << "a decrescendo now";
    // A hairpin of type 1 falls, so its seven values have to run downwards, from 110 to 50 in
    // steps of 10. Swapping the ends alone would leave them in rising order.
    EXPECT_EQ (Values (live[0]), (std::vector<int> { 110, 100, 90, 80, 70, 60, 50 }));
    const TWedge w1 = Wedge (live[0], At (0));
    EXPECT_NEAR (w1.x1, w0.x2, 2) << "it starts where the end was";
    EXPECT_NEAR (w1.x2, w0.x2 + 40, 3) << "and ends where the start was dropped";
    EXPECT_LT (w1.x1, w1.x2);
}

TEST_F (BarItemDrop, AnOttavaSignDraggedAlongKeepsItsEnd)
{
    COttava o;
    o.IBarItem (0, 0, 100);
    o.SetSubType (0);
    o.Set (COttava::kShowBrackets | COttava::kDashed, true);
    o.m_vOffset = -800;
    o.ResetLineOffsets (-800);
    o.m_pitchOffset = 12;
    o.m_endBar = 1;
    o.m_endSlot = 500;
    Put (0, o);
    LayOutFirstPage();
    COttava* p = Live<COttava> (0, OTTAVA_OBJ)[0];
    // Index 1 gives the rectangle of the sign alone and index 0 that of the whole line. The first
    // shows the move, the second that the right end held still.
    const TRect sign = p->GetExtraRect (At (0), 1), whole = p->GetExtraRect (At (0), 0);
    const int space = (int) At (0).staff->GetSpaceSize (s.get(), 0);
    // The press is half a staff space above the sign's rectangle, still within reach of hit kind
    // 1, which moves the sign without the line's end.
    const TPoint from { sign.x + sign.w / 2, sign.y - space / 2 };
    EXPECT_EQ (Drag (p, 0, from, { from.x + 60, from.y })->GetInfo().hit.kind, 1) << "the sign";
    const auto live = Live<COttava> (0, OTTAVA_OBJ);
    ASSERT_EQ (live.size(), 1u);
    EXPECT_NEAR (live[0]->GetExtraRect (At (0), 1).x, sign.x + 60, 2);
    const TRect after = live[0]->GetExtraRect (At (0), 0);
    EXPECT_NEAR (after.x + after.w, whole.x + whole.w, 2) << "the end stays";
    EXPECT_EQ (live[0]->m_endBar, 1);
    EXPECT_NEAR (live[0]->m_endSlot, 500, 2);
    // The end is held both as a slot and as a clock. The slot may shift by rounding, so the clock
    // is checked against the slot found now, not against the 500 set above.
    EXPECT_EQ (live[0]->m_endClock, s->GetBar (1)->SlotToClock (live[0]->m_endSlot));
}

TEST_F (BarItemDrop, AShapeDroppedInTheNextMeasureKeepsItsWidth)
{
    CGraphic g;
    g.IBarItem (0, 0, 100);
    g.m_penWidth = 16;
    g.m_startVOffset = -300;
    g.m_endVOffset = 100;
    g.m_endSlot = 400;
    Put (0, g);
    LayOutFirstPage();
    CGraphic* p = Live<CGraphic> (0, GRAPHIC_OBJ)[0];
    const TRect r0 = p->GetRect (At (0));
    const int dx = BarWidth (0);
    const TPoint from { r0.x + r0.w / 2, r0.y + r0.h / 2 };
    EXPECT_EQ (Drag (p, 0, from, { from.x + dx, from.y })->GetInfo().hit.kind, -0x7fff) << "the whole shape";
    const auto moved = Live<CGraphic> (1, GRAPHIC_OBJ);
    ASSERT_EQ (moved.size(), 1u);
    EXPECT_TRUE (Live<CGraphic> (0, GRAPHIC_OBJ).empty());
    // Start and end now share one slot, so the width can't depend on slots any more. Had the end
    // stayed 300 slots to the right, a measure of another width would have stretched or squeezed
    // the shape.
    EXPECT_EQ (moved[0]->m_endBar, 0) << "the end hangs on its own slot";
    EXPECT_EQ (moved[0]->m_endSlot, moved[0]->m_slot);
    const TRect r1 = moved[0]->GetRect (At (1));
    EXPECT_NEAR (r1.x, r0.x + dx, 2);
    EXPECT_NEAR (r1.w, r0.w, 2);
    EXPECT_NEAR (r1.y, r0.y, 2);
    EXPECT_NEAR (r1.h, r0.h, 2);
}

TEST_F (BarItemDrop, AWedgeDrawnInsideOutIsNormalisedAndFlipped)
{
    CGraphic g;
    g.IBarItem (0, 0, 300);
    g.m_type = CGraphic::kWedge;
    g.m_penWidth = 16;
    g.m_startVOffset = -300;
    g.m_endVOffset = 100;
    g.m_endSlot = 600;
    Put (0, g);
    LayOutFirstPage();
    CGraphic* p = Live<CGraphic> (0, GRAPHIC_OBJ)[0];
    const TRect r0 = p->GetRect (At (0));
    // The corner handle lies outside the rectangle by this many pixels, and never less than one.
    // The expected coordinates at the end take the same distance off again.
    const int h = std::max (1, (int) p->PageToPixels (s.get(), 3.0f));
    // the bottom-right corner pulled past the top-left one
    const TPoint corner { r0.x + r0.w + h, r0.y + r0.h + h };
    // With the rectangle at x 100, 80 wide, and h at 3, the press is at 183 and the release at 70,
    // a move of -113. The right end goes from 180 to 67, left of the start at 100, so the two swap
    // and the shape runs from 67 to 100.
    EXPECT_EQ (Drag (p, 0, corner, { r0.x - 30, r0.y - 20 })->GetInfo().hit.kind, 3);
    const auto live = Live<CGraphic> (0, GRAPHIC_OBJ);
    ASSERT_EQ (live.size(), 1u);
    EXPECT_TRUE (live[0]->Has (CGraphic::kFlipH)) << "drawn from the right, it points the other way";
    TPoint start, end;
    live[0]->GetEndPoints (At (0), start, end);
    EXPECT_LT (start.x, end.x);
    EXPECT_LT (start.y, end.y);
    EXPECT_NEAR (start.x, r0.x - 30 - h, 3);
    EXPECT_NEAR (start.y, r0.y - 20 - h, 3);
    EXPECT_NEAR (end.x, r0.x, 3);
    EXPECT_NEAR (end.y, r0.y, 3);
}

namespace
{
void FillText (CText& t, int type, const char* text)
{
    t.IBarItem (0, 0, 200);
    t.m_type = (int16_t) type;
    t.m_vOffset = -700;
    t.m_lineSpacing = 100;
    t.m_sequenceStart = -1;
    // Kept in step with the type: a system text is stored in the measure's own list and not in a
    // track's.
    t.m_inConductor = type == CText::kSystemText ? 1 : 0;
    // The text and then the font are stored behind the fixed fields, so `t` must stand at the head
    // of a buffer with room for both.
    t.SetText (text);
    t.AddFont (TFontInfo { 0, 12, 0, 0 });
}
} // namespace

TEST_F (BarItemDrop, ATrackTextLandsWhereItWasDroppedInItsMeasure)
{
    // Room for the fixed fields and the text and font that FillText adds after them. Zeroed and
    // aligned, because the record is built in place and inserted from here.
    alignas (8) uint8_t room[512] = {};
    auto* t = new (room) CText();
    FillText (*t, CText::kMeasureText, "dolce");
    Put (0, *t);
    LayOutFirstPage();
    CText* p = Live<CText> (0, TEXT_OBJ)[0];
    const TPoint o0 = OriginIn (p, 0);
    const TPoint from = Centre (p, 0);
    Drag (p, 0, from, { from.x + 50, from.y + 12 });
    const auto live = Live<CText> (0, TEXT_OBJ);
    ASSERT_EQ (live.size(), 1u);
    // A drop within the measure must rewrite the record in place, not delete it and insert
    // another.
    EXPECT_EQ (live[0], p) << "the same record";
    // no drag movement is left over to be added again
    const TPoint o1 = OriginIn (live[0], 0);
    EXPECT_NEAR (o1.x, o0.x + 50, 2);
    EXPECT_NEAR (o1.y, o0.y + 12, 2);
}

TEST_F (BarItemDrop, ASystemTextMovesToTheMeasureItIsDroppedIn)
{
    alignas (8) uint8_t room[512] = {};
    auto* t = new (room) CText();
    FillText (*t, CText::kSystemText, "Tutti");
    // Added through the measure and not with Put, which would store the text in the track bar's
    // list.
    s->GetBar (0)->AddItem (t);
    LayOutFirstPage();
    CText* p = Live<CText> (0, TEXT_OBJ, true)[0];
    const TPoint o0 = OriginIn (p, 0);
    const int dx = BarWidth (0);
    const TPoint from = Centre (p, 0);
    Drag (p, 0, from, { from.x + dx, from.y });
    EXPECT_TRUE (Live<CText> (0, TEXT_OBJ, true).empty());
    const auto moved = Live<CText> (1, TEXT_OBJ, true);
    ASSERT_EQ (moved.size(), 1u) << "in the measure's own list";
    EXPECT_TRUE (Live<CText> (1, TEXT_OBJ).empty()) << "not in a track's";
    EXPECT_EQ (moved[0]->GetText(), "Tutti");
    const TPoint o1 = OriginIn (moved[0], 1);
    EXPECT_NEAR (o1.x, o0.x + dx, 2);
    EXPECT_NEAR (o1.y, o0.y, 2);
}

TEST_F (BarItemDrop, ACentredGlyphLandsWhereItWasDropped)
{
    CSymbol* p = PutCentredGlyph (0);
    const TRect r0 = p->GetRect (At (0));
    const TPoint from = Centre (p, 0);
    // The rectangle is compared, not the slot: a drop that took the glyph's left edge for its
    // centre would shift it by half its width, far more than the 2 pixels allowed.
    Drag (p, 0, from, { from.x + 44, from.y + 10 });
    const auto live = Live<CSymbol> (0, SYMBOL_OBJ);
    ASSERT_EQ (live.size(), 1u);
    const TRect r1 = live[0]->GetRect (At (0));
    EXPECT_NEAR (r1.x, r0.x + 44, 2);
    EXPECT_NEAR (r1.y, r0.y + 10, 2);
}

TEST_F (BarItemDrop, AMeasureTempoMovesWithTheTimingAndAStaffTempoStaysOnItsStaff)
{
    CTempo real (9000, 3, false);
    real.IBarItem (0, 0, 0);
    s->GetBar (0)->AddItem (&real);
    CTempo onStaff (6000, 3, false);
    onStaff.IBarItem (0, 960, 520);
    // The flag is cleared by hand to make this a mark of the staff alone. The tempo in the
    // measure's list keeps it and has to have it still after its move.
    onStaff.Set2 (CTempo::kIsReal, false);
    Put (0, onStaff);
    LayOutFirstPage();

    // the measure's tempo, dropped into the next measure
    auto ofValue = [] (const std::vector<CTempo*>& marks, int value) {
        std::vector<CTempo*> out;
        // Marks are picked by value, so another tempo mark in the same list can't upset the
        // counts.
        for (CTempo* t : marks)
            if (t->GetValue() == value)
                out.push_back (t);
        return out;
    };
    const auto first = ofValue (Live<CTempo> (0, TEMPO_OBJ, true), 9000);
    ASSERT_EQ (first.size(), 1u);
    CTempo* p = first[0];
    const TPoint from = Centre (p, 0);
    Drag (p, 0, from, { from.x + BarWidth (0), from.y });
    EXPECT_TRUE (ofValue (Live<CTempo> (0, TEMPO_OBJ, true), 9000).empty());
    const auto moved = ofValue (Live<CTempo> (1, TEMPO_OBJ, true), 9000);
    ASSERT_EQ (moved.size(), 1u) << "in the measure's own list";
    EXPECT_TRUE (ofValue (Live<CTempo> (1, TEMPO_OBJ), 9000).empty()) << "not in a track's";
    EXPECT_TRUE (moved[0]->Has2 (CTempo::kIsReal));
    // The map is read as a raw array of points. Its size is in bytes, hence the division by the
    // size of one point.
    const auto* points = static_cast<const TTempoPoint*> (s->m_tempoMap.GetData());
    const int n = (int) (s->m_tempoMap.GetSize() / sizeof (TTempoPoint));
    bool found = false;
    for (int i = 0; i < n; ++i)
        found = found || (points[i].bar == 1 && points[i].tempo == 9000);
    EXPECT_TRUE (found) << "the timing follows the mark";

    // a staff's own tempo mark dropped on track 0 stays the staff's
    CTempo* q = Live<CTempo> (0, TEMPO_OBJ)[0];
    const TPoint at = Centre (q, 0);
    // A move of 30 pixels to the left stays on the same staff. The mark must not gain the flag
    // that would make it set the score's timing.
    Drag (q, 0, at, { at.x - 30, at.y });
    const auto staff = Live<CTempo> (0, TEMPO_OBJ);
    ASSERT_EQ (staff.size(), 1u);
    EXPECT_FALSE (staff[0]->Has2 (CTempo::kIsReal));
    EXPECT_TRUE (staff[0]->IsOnTrackStaff());
}

TEST_F (BarItemDrop, ASegnoMovedToTheNextMeasureStaysWhereItWasDropped)
{
    CTextJumper j;
    j.IBarItem (0, 0, 0);
    j.InitJumper (CJumper::kSegno, LayoutContextOf (s.get(), gArtist, {}));
    s->GetBar (0)->AddItem (&j);
    LayOutFirstPage();
    auto* p = Live<CTextJumper> (0, TEXTJUMPER_OBJ, true)[0];
    const TRect r0 = p->GetRect (At (0));
    const int dx = BarWidth (0);
    const TPoint from = Centre (p, 0);
    EXPECT_EQ (Drag (p, 0, from, { from.x + dx, from.y })->GetInfo().hit.kind, 5) << "the segno glyph; a lone glyph moves its text";
    EXPECT_TRUE (Live<CTextJumper> (0, TEXTJUMPER_OBJ, true).empty());
    const auto moved = Live<CTextJumper> (1, TEXTJUMPER_OBJ, true);
    ASSERT_EQ (moved.size(), 1u);
    // The whole move has to go into the text's position. Anything left in the glyph's own offset
    // would be added on top and push the segno past the place of the drop.
    EXPECT_EQ (moved[0]->m_segnoHOffset, 0);
    const TRect r1 = moved[0]->GetRect (At (1));
    EXPECT_NEAR (r1.x, r0.x + dx, 2);
    EXPECT_NEAR (r1.y, r0.y, 2);
}

// ---- endings: where the start or end lands is decided at the release

namespace
{
// The span counts the measure the ending stands in: 1 covers that measure alone, and 3 in measure
// 0 ends in measure 2. The default engraver is used, so this needs no score from the fixture.
CEnding FirstEnding (int span)
{
    CEnding e;
    e.IBarItem (0, 0, 0);
    e.InitJumper (CJumper::kFirstEnding, LayoutContextOf (DefaultEngraver(), gArtist, {}));
    e.m_targetBar = (int16_t) span;
    // A known end offset: a test that still finds -48 after a drop knows that the pointer's place
    // inside the measure wasn't taken over.
    e.m_endHOffset = -48;
    return e;
}

bool HasRepeat (CScore& s, int bar)
{
    // Searches the measure's own list, where AddEndRepeat leaves its mark, for a live jumper of
    // the repeat kind. An empty list gives false.
    for (CScoreItem* it = nullptr; s.GetBar (bar)->GetNextItem (it, JUMPER_OBJ);)
        if (static_cast<CJumper*> (it)->m_kind == CJumper::kRepeat)
            return true;
    return false;
}
} // namespace

TEST_F (BarItemDrop, AnEndingsEndLandsInTheMeasureItIsDroppedIn)
{
    UseBars (5);
    struct Case
    {
        const char* name;
        int toBar;     // measure of the release, -1 far right of the system
        int fromRight; // pixels left of that measure's right edge
        int span;
        bool pointerOffset; // endHOffset follows the pointer (the end stays in its measure)
    };
    // Released 10 pixels inside measure 2, the ending covers measures 0 to 2, a span of 3.
    // Released 40 pixels right of the system, it stops at the last measure, a span of 5. Released
    // in its own measure it keeps span 1, and only the end offset follows the pointer.
    for (const Case c : { Case { "two measures further", 2, 10, 3, false }, Case { "past the score", -1, 0, 5, false },
                          Case { "in its own measure", 0, 30, 1, true } })
    {
        SCOPED_TRACE (c.name);
        UseBars (5);
        const CEnding e0 = FirstEnding (1);
        s->GetBar (0)->AddItem (&e0);
        // The end repeat belongs in the last measure the ending covers, so the score starts out
        // consistent and the drag has to take the mark along.
        s->GetBar (0)->AddEndRepeat (LayoutContextOf (s.get(), &artist, {}));
        LayOutFirstPage();
        // The release past the score is measured from this system's right edge, which needs
        // measure 4 to stand on the same system as the ending.
        ASSERT_EQ (s->GetBar (4)->GetLine(), s->GetBar (0)->GetLine()) << "one system";
        auto* e = Live<CEnding> (0, ENDING_OBJ, true)[0];
        const auto before = BytesOf (e);
        const std::string docBefore = Document();
        TPoint start, end;
        e->GetEndPoints (At (0), start, end);
        const TPoint from = PointOfKind (e, 0, end, 2);
        const int toX = c.toBar < 0 ? s->GetBar (4)->GetLine()->GetRight() + 40 : s->GetBar (c.toBar)->GetRight() - c.fromRight;
        auto task = Drag (e, 0, from, { toX, from.y });
        ASSERT_TRUE (task->IsUndoable());
        const std::string docAfter = Document();
        task->UndoRedo();
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole documents. The task
        // is then redone, so the checks that follow look at the result of a redo, not only of the
        // first drop.
        EXPECT_TRUE (docBefore == Document()) << "undo gives the document back (the measure relinks its ending)";
        task->UndoRedo();
        EXPECT_TRUE (docAfter == Document()) << "redo gives the dragged document";
        const auto live = Live<CEnding> (0, ENDING_OBJ, true);
        ASSERT_EQ (live.size(), 1u);
        EXPECT_EQ (live[0]->m_targetBar, c.span);
        EXPECT_EQ (live[0]->m_numPasses, 1);
        if (c.pointerOffset)
            EXPECT_NEAR (live[0]->m_endHOffset, live[0]->PixelsToPage16 (s.get(), -c.fromRight), 20);
        else
            EXPECT_EQ (live[0]->m_endHOffset, -48);
        // The ending starts in measure 0, so its last measure is the span less one: a span of 3
        // puts the repeat in measure 2, and no other measure may have one.
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ (HasRepeat (*s, b), b == c.span - 1) << "the end repeat stands in the last measure, bar " << b;

        task->UndoRedo();
        ASSERT_EQ (Live<CEnding> (0, ENDING_OBJ, true).size(), 1u);
        EXPECT_EQ (BytesOf (Live<CEnding> (0, ENDING_OBJ, true)[0]), before);
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ (HasRepeat (*s, b), b == 0) << "undone, bar " << b;
    }
}

TEST_F (BarItemDrop, AnEndingsStartMovesToTheMeasureItIsDroppedIn)
{
    struct Case
    {
        const char* name;
        int toBar, slot;
        int start, span;
    };
    // The ending covers measures 1-2; its start is dropped at a slot of another measure.
    for (const Case c : { Case { "early in measure 0", 0, 300, 0, 3 }, Case { "the last quarter of measure 2", 2, 900, 3, 1 } })
    {
        SCOPED_TRACE (c.name);
        UseBars (5);
        // Covers measures 1 and 2. Dropped early in measure 0, the start moves there and the end
        // stays, a span of 3. Dropped at slot 900 of measure 2, it goes on to measure 3; that lies
        // past the old end, so the ending covers measure 3 alone.
        const CEnding e0 = FirstEnding (2);
        s->GetBar (1)->AddItem (&e0);
        s->GetBar (2)->AddEndRepeat (LayoutContextOf (s.get(), &artist, {}));
        LayOutFirstPage();
        auto* e = Live<CEnding> (1, ENDING_OBJ, true)[0];
        // A height other than the 400 an ending gets by default, so the check after the drop can
        // tell a kept height from a reset one.
        e->m_vOffset = 500;
        TPoint start, end;
        e->GetEndPoints (At (1), start, end);
        const TPoint from = PointOfKind (e, 1, start, 1);
        CBar* to = s->GetBar (c.toBar);
        auto task = Drag (e, 1, from, { to->SlotToX (c.slot, to->GetStaff (0)), from.y });
        ASSERT_TRUE (task->IsUndoable());
        for (int b = 0; b < 5; ++b)
        {
            const auto live = Live<CEnding> (b, ENDING_OBJ, true);
            ASSERT_EQ (live.size(), b == c.start ? 1u : 0u) << "bar " << b;
            if (b != c.start)
                continue;
            EXPECT_EQ (live[0]->m_targetBar, c.span);
            EXPECT_EQ (live[0]->m_startHOffset, 0);
            EXPECT_EQ (live[0]->m_vOffset, 500) << "the height from before the drag";
        }
        // The repeat stands at the start plus the span less one: measure 2 in the first case,
        // where it already was, and measure 3 in the second, where it has to move along.
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ (HasRepeat (*s, b), b == c.start + c.span - 1) << "bar " << b;
    }
}

TEST_F (BarItemDrop, AnEndingClickedWithoutAMoveChangesNothing)
{
    const CEnding e0 = FirstEnding (1);
    s->GetBar (0)->AddItem (&e0);
    LayOutFirstPage();
    auto* e = Live<CEnding> (0, ENDING_OBJ, true)[0];
    const auto before = BytesOf (e);
    TPoint start, end;
    e->GetEndPoints (At (0), start, end);
    const TPoint at = PointOfKind (e, 0, end, 2);
    // Press and release are the same point, so no MouseDrag is sent. The task must then offer
    // nothing to undo, and the record must stay the same to the byte.
    auto task = Drag (e, 0, at, at);
    EXPECT_FALSE (task->IsUndoable());
    EXPECT_EQ (BytesOf (Live<CEnding> (0, ENDING_OBJ, true)[0]), before);
}

TEST_F (BarItemDrop, AltDraggingAnEndingGivesItsHeightOrTextPlaceToEveryEnding)
{
    for (const int kind : { 5, 4 }) // the line, the number text
    {
        SCOPED_TRACE (kind);
        UseBars (3);
        const CEnding first = FirstEnding (1);
        CEnding final = FirstEnding (1);
        // The second ending is of another kind, so the test shows that the new place is given to
        // endings of both kinds.
        final.m_kind = CJumper::kFinalEnding;
        s->GetBar (0)->AddItem (&first);
        s->GetBar (1)->AddItem (&final);
        LayOutFirstPage();
        auto* e = Live<CEnding> (0, ENDING_OBJ, true)[0];
        TPoint start, end;
        e->GetEndPoints (At (0), start, end);
        const int space = (int) At (0).staff->GetSpaceSize (s.get(), 0);
        // The starting point for the search: the middle of the bracket's line for kind 5, or a
        // spot one staff space right of its start and two below for the number text.
        const TPoint guess = kind == 5 ? TPoint { (start.x + end.x) / 2, start.y } : TPoint { start.x + space, start.y + 2 * space };
        const TPoint from = PointOfKind (e, 0, guess, kind);
        // The flag is global and stands for the held key. It is set for the length of the drag
        // only, so later drags aren't treated as Alt drags.
        gFlags[kFlagOption] = 1;
        auto task = Drag (e, 0, from, { from.x + (kind == 4 ? 8 : 0), from.y - 12 });
        gFlags[kFlagOption] = 0;
        const CEnding* a = Live<CEnding> (0, ENDING_OBJ, true)[0];
        const CEnding* b = Live<CEnding> (1, ENDING_OBJ, true)[0];
        // Only the part that was dragged may spread: moving the line leaves the other ending's
        // text at -250, and moving the text leaves its height at 400. The offsets grow upwards,
        // against page y, so dragging up makes them larger.
        if (kind == 5)
        {
            EXPECT_GT (a->m_vOffset, 400) << "dragged up";
            EXPECT_EQ (b->m_vOffset, a->m_vOffset);
            EXPECT_EQ (b->m_textVOffset, -250);
        }
        else
        {
            EXPECT_GT (a->m_textVOffset, -250) << "the text dragged up";
            EXPECT_GT (a->m_textHOffset, 50);
            EXPECT_EQ (b->m_textHOffset, a->m_textHOffset);
            EXPECT_EQ (b->m_textVOffset, a->m_textVOffset);
            EXPECT_EQ (b->m_vOffset, 400);
        }
        // One undo has to restore the second ending too, although the pointer never touched it.
        task->UndoRedo();
        b = Live<CEnding> (1, ENDING_OBJ, true)[0];
        EXPECT_EQ (b->m_vOffset, 400);
        EXPECT_EQ (b->m_textHOffset, 50);
        EXPECT_EQ (b->m_textVOffset, -250);
    }
}

TEST_F (BarItemDrop, TheFirstEndingToolMakesAnEndingToTheRelease)
{
    UseBars (5);
    LayOutFirstPage();
    std::vector<juce::Point<int>> moves;
    // Pointer moves the task asks for are collected here. The function refers to the local vector,
    // so it has to be removed before the test returns.
    PointerSeam::SetMover ([&moves] (juce::Point<int> p) { moves.push_back (p); });
    const int keptTool = gTool;
    gTool = CDragEndingTask::kFirstEndingTool;
    CBar* b1 = s->GetBar (1);
    const TPoint press { b1->SlotToX (200, b1->GetStaff (0)), b1->GetLine()->GetTopY() - 20 };
    TScoreCursor c = *s->ValidateCurrent();
    c.m_page = 0;
    s->FindStaffAt (press, &c);
    c.m_pItem = nullptr;
    s->SetCursor (c);
    // Built directly and not by NewItemDragTask, since no item lies under the press. The kind of
    // ending comes from the global tool, which is restored after the release.
    CDragEndingTask task; // a palette press: no hit
    ASSERT_TRUE (task.Begin (s.get(), "Drag Ending", nullptr));
    task.MouseDown (press);
    // MouseDown has to create the ending and take hold of its end at once, so the rest of the drag
    // runs like that of an existing one.
    EXPECT_EQ (task.GetInfo().hit.kind, 2) << "the new ending's end is dragged";
    const TPoint release { s->GetBar (3)->GetRight() - 10, press.y };
    // The release is at the height of the press, so only x is stepped.
    for (TPoint p = press; p.x != release.x;)
    {
        p.x += std::clamp (release.x - p.x, -4, 4);
        task.MouseDrag (p);
    }
    task.MouseUp (release);
    gTool = keptTool;
    PointerSeam::SetMover ({});

    EXPECT_EQ (task.GetName(), "Drag Ending");
    ASSERT_TRUE (task.IsUndoable());
    const auto live = Live<CEnding> (1, ENDING_OBJ, true);
    ASSERT_EQ (live.size(), 1u);
    EXPECT_EQ (live[0]->m_kind, CJumper::kFirstEnding);
    // From measure 1 to the release in measure 3, both counted, makes a span of 3. The release was
    // 10 pixels short of the barline, but the end offset stays at its default.
    EXPECT_EQ (live[0]->m_targetBar, 3);
    EXPECT_EQ (live[0]->m_endHOffset, -48);
    EXPECT_TRUE (HasRepeat (*s, 3));
    task.UndoRedo();
    EXPECT_TRUE (Live<CEnding> (1, ENDING_OBJ, true).empty());
    EXPECT_FALSE (HasRepeat (*s, 3));
}

// ---- pictures, harp pedals and expressions

namespace
{
// The image id isn't set here; PutPicture fills it in once the picture is in the score's list.
CGraphicImage Picture (int width, int height)
{
    CGraphicImage g;
    g.IBarItem (0, 0, 100);
    g.m_pageNumber = -1;
    g.m_width = (int16_t) width;
    g.m_height = (int16_t) height;
    g.m_vOffset = -600;
    return g;
}
} // namespace

TEST_F (BarItemDrop, APictureResizedByACornerKeepsTenAndByAnEdgeHasNoLimit)
{
    struct Case
    {
        int kind, width, height; // the handle and what it leaves of a 40 x 30 picture
    };
    // Both drags pull the right edge 60 pixels to the left, and 40 - 60 is -20. By the corner,
    // width and height both stop at 10; by the edge, the width becomes -20 and the height stays at
    // 30.
    for (const Case c : { Case { 3, 10, 10 }, Case { 7, -20, 30 } })
    {
        SCOPED_TRACE (c.kind);
        UseBars (2);
        CGraphicImage* p = PutPicture (Picture (40, 30));
        const TRect r = p->GetRect (At (0));
        const TPoint corner { r.x + r.w, c.kind == 3 ? r.y + r.h : r.y + r.h / 2 };
        const TPoint from = PointOfKind (p, 0, corner, c.kind);
        auto task = Drag (p, 0, from, { from.x - 60, from.y - (c.kind == 3 ? 60 : 0) });
        const auto live = Live<CGraphicImage> (0, GRAPHICIMAGE_OBJ);
        ASSERT_EQ (live.size(), 1u);
        EXPECT_EQ (live[0]->m_width, c.width);
        EXPECT_EQ (live[0]->m_height, c.height);
        const TRect after = live[0]->GetRect (At (0));
        EXPECT_NEAR (after.x, r.x, 1) << "resizing leaves the picture's place";
        EXPECT_NEAR (after.y, r.y, 1);
        EXPECT_TRUE (task->IsUndoable());
    }
}

TEST_F (BarItemDrop, APictureDraggedWholeLandsInTheNextMeasure)
{
    CGraphicImage* p = PutPicture (Picture (40, 30));
    const TRect r0 = p->GetRect (At (0));
    const int dx = BarWidth (0), dy = 8;
    const TPoint from = PointOfKind (p, 0, { r0.x + r0.w / 2, r0.y + r0.h / 2 }, -0x7fff);
    Drag (p, 0, from, { from.x + dx, from.y + dy });
    EXPECT_TRUE (Live<CGraphicImage> (0, GRAPHICIMAGE_OBJ).empty());
    const auto moved = Live<CGraphicImage> (1, GRAPHICIMAGE_OBJ);
    ASSERT_EQ (moved.size(), 1u);
    EXPECT_EQ (moved[0]->m_width, 40);
    const TRect r1 = moved[0]->GetRect (At (1));
    EXPECT_NEAR (r1.x, r0.x + dx, 2);
    EXPECT_NEAR (r1.y, r0.y + dy, 2);
}

TEST_F (BarItemDrop, AHarpPedalLandsWhereItWasDropped)
{
    CHarpPed h;
    h.IBarItem (0, 0, 100);
    h.m_vOffset = 600;
    Put (0, h);
    LayOutFirstPage();
    CHarpPed* p = Live<CHarpPed> (0, HARPPED_OBJ)[0];
    TPoint a0, b0;
    // End points are in page pixels in either measure, so those taken before and after the drop
    // differ by just the distance dragged.
    p->GetEndPoints (At (0), a0, b0);
    const int dx = BarWidth (0), dy = 12;
    const TPoint from = Centre (p, 0);
    auto task = Drag (p, 0, from, { from.x + dx, from.y + dy });
    const auto moved = Live<CHarpPed> (1, HARPPED_OBJ);
    ASSERT_EQ (moved.size(), 1u);
    EXPECT_TRUE (Live<CHarpPed> (0, HARPPED_OBJ).empty());
    TPoint a1, b1;
    moved[0]->GetEndPoints (At (1), a1, b1);
    EXPECT_NEAR (a1.x, a0.x + dx, 2);
    EXPECT_NEAR (a1.y, a0.y + dy, 2);
    task->UndoRedo();
    EXPECT_EQ (Live<CHarpPed> (0, HARPPED_OBJ).size(), 1u);
    EXPECT_TRUE (Live<CHarpPed> (1, HARPPED_OBJ).empty());
}

namespace
{
// An expression with a text and a line to slot `endSlot` of its own measure, in a record with
// room for the text.
struct TExprRecord
{
    // Holds the fixed fields and 16 bytes for the text. A text whose TextArea is larger would be
    // written past the end, so this has to grow with longer test texts.
    alignas (8) uint8_t room[CExpression::kFixedLength + 16] {};
    // Builds the record in `room` and returns a pointer into it. The pointer lasts as long as this
    // object, and a second call overwrites the first record.
    CExpression* Make (const char* text, int lineType, int endSlot)
    {
        auto* e = new (room) CExpression();
        e->IBarItem (0, 0, 0);
        e->Init (0, TExprPlayback {});
        e->Set (CExpression::kHasText, true);
        // The length has to take in the text area, because the length is what tells others how far
        // the record reaches.
        e->SetLength (CExpression::kFixedLength + CExpression::TextArea ((int) std::strlen (text)));
        e->SetText (text);
        e->SetLineType (lineType);
        e->m_endSlot = (int16_t) endSlot;
        return e;
    }
};
} // namespace

TEST_F (BarItemDrop, AnExpressionTakesItsLineAlongAndItsEndHandleMovesOnlyTheEnd)
{
    TExprRecord rec;
    Bar (0)->InsertItem (rec.Make ("cresc.", 1, 900), false);
    LayOutFirstPage();
    CExpression* x = Live<CExpression> (0, EXPRESSION_OBJ)[0];
    TPoint a0, b0;
    x->GetEndPoints (At (0), a0, b0);
    const int dx = BarWidth (0);
    // The press is 4 pixels right of and above the start point, inside the text, which takes the
    // expression as a whole.
    const TPoint from = PointOfKind (x, 0, { a0.x + 4, a0.y - 4 }, -32767);
    Drag (x, 0, from, { from.x + dx, from.y });
    auto live = Live<CExpression> (1, EXPRESSION_OBJ);
    ASSERT_EQ (live.size(), 1u);
    EXPECT_EQ (live[0]->GetText(), "cresc.");
    EXPECT_EQ (live[0]->GetLineType(), 1);
    TPoint a1, b1;
    live[0]->GetEndPoints (At (1), a1, b1);
    EXPECT_NEAR (a1.x, a0.x + dx, 2);
    EXPECT_NEAR (b1.x, b0.x + dx, 3) << "the line's end came along";
    EXPECT_NEAR (a1.y, a0.y, 2);

    // The end handle: the start stays; a hidden line shows only while it is dragged.
    live[0]->SetLineType (0);
    // The end handle answers kind 100 even though the line type was just set to 0, so the end of a
    // hidden line can still be dragged.
    const TPoint handle = PointOfKind (live[0], 1, b1, 100);
    Drag (live[0], 1, handle, { handle.x - 40, handle.y });
    live = Live<CExpression> (1, EXPRESSION_OBJ);
    ASSERT_EQ (live.size(), 1u);
    EXPECT_EQ (live[0]->GetLineType(), 0);
    TPoint a2, b2;
    live[0]->GetEndPoints (At (1), a2, b2);
    EXPECT_NEAR (a2.x, a1.x, 2);
    EXPECT_NEAR (b2.x, b1.x - 40, 3);
    // The two globals hold the state of a running expression drag. They have to be cleared at the
    // release, or the record would still count as being dragged.
    EXPECT_EQ (gDraggedExpression, nullptr);
    EXPECT_EQ (gExprDragStart, 0);
}

TEST_F (BarItemDrop, EndingsDraggedAcrossASystemBreak)
{
    UseBars (16);
    LayOutFirstPage();
    CLine* second = s->GetLine (1);
    ASSERT_NE (second, nullptr) << "two systems";
    // The first measure of the second system. Measures f - 2 and f - 1 end the first system, and f
    // and f + 1 open the second.
    const int f = second->m_firstBar;
    // Its end dragged down into the second measure of the next system.
    {
        const CEnding e0 = FirstEnding (1);
        s->GetBar (f - 2)->AddItem (&e0);
        LayOutFirstPage();
        auto* e = Live<CEnding> (f - 2, ENDING_OBJ, true)[0];
        TPoint start, end;
        e->GetEndPoints (At (f - 2), start, end);
        const TPoint from = PointOfKind (e, f - 2, end, 2);
        CBar* target = s->GetBar (f + 1);
        // The release is 20 pixels above the top line of the second system, so the end has to be
        // matched to the system under the pointer. With f at 8, the ending covers measures 6 to 9,
        // a span of 4.
        auto task = Drag (e, f - 2, from, { target->GetRight() - 10, target->GetLine()->GetTopY() - 20 });
        ASSERT_TRUE (task->IsUndoable());
        const auto live = Live<CEnding> (f - 2, ENDING_OBJ, true);
        ASSERT_EQ (live.size(), 1u);
        EXPECT_EQ (live[0]->m_targetBar, 4) << "from two before the break to the second after it";
        EXPECT_TRUE (HasRepeat (*s, f + 1));
        // Takes the long span and its repeat back. The ending itself stays in f - 2 with its old
        // span, out of the way of the counts for f - 1 and f below.
        task->UndoRedo();
    }
    // An ending starting the second system: its start dropped left of the system goes to the
    // measure before the system.
    {
        const CEnding e0 = FirstEnding (1);
        s->GetBar (f)->AddItem (&e0);
        s->GetBar (f)->AddEndRepeat (LayoutContextOf (s.get(), &artist, {}));
        LayOutFirstPage();
        auto* e = Live<CEnding> (f, ENDING_OBJ, true)[0];
        TPoint start, end;
        e->GetEndPoints (At (f), start, end);
        const TPoint from = PointOfKind (e, f, start, 1);
        // Dropped 30 pixels left of its system, the start goes back one measure, to the end of the
        // system above. The end stays in f, so the span grows from 1 to 2.
        Drag (e, f, from, { s->GetBar (f)->GetLeft() - 30, from.y });
        ASSERT_EQ (Live<CEnding> (f - 1, ENDING_OBJ, true).size(), 1u);
        EXPECT_TRUE (Live<CEnding> (f, ENDING_OBJ, true).empty());
        EXPECT_EQ (Live<CEnding> (f - 1, ENDING_OBJ, true)[0]->m_targetBar, 2) << "it still ends where it ended";
        EXPECT_TRUE (HasRepeat (*s, f));
    }
}

TEST_F (BarItemDrop, AnExpressionDroppedOnAnotherTrackTakesThatTracksPlayback)
{
    UseBars (2, 2);
    // The second track plays "Custom 1." on channel 5.
    TPlayback& custom = s->Tracks()[1].m_expressions.entries[8];
    // Cleared first, so the channel is the one setting the entry carries.
    std::memset ((void*) &custom, 0, sizeof custom);
    custom.channelNumber = 5;
    TExprRecord rec;
    Bar (0)->InsertItem (rec.Make ("Custom 1.", 0, 0), false);
    LayOutFirstPage();
    CExpression* x = Live<CExpression> (0, EXPRESSION_OBJ)[0];
    TPoint a0, b0;
    x->GetEndPoints (At (0), a0, b0);
    const TPoint from = PointOfKind (x, 0, { a0.x + 4, a0.y - 4 }, -32767);
    CLine* line = s->GetBar (0)->GetLine();
    // The distance between the two staves on the page. Moving the pointer by it puts the
    // expression at the same height over the second staff.
    const int down = line->GetStaff (1)->GetStaffY (line->GetPage(), 0) - line->GetStaff (0)->GetStaffY (line->GetPage(), 0);
    Drag (x, 0, from, { from.x, from.y + down });
    EXPECT_TRUE (Live<CExpression> (0, EXPRESSION_OBJ).empty());
    CScoreItem* p = nullptr;
    // Read through GetTrkBar, because the expression now belongs to track 1 and Live looks only at
    // the first track.
    ASSERT_TRUE (s->GetTrkBar (1, 0)->GetNextItem (p, EXPRESSION_OBJ)) << "on the second track now";
    const auto* e = static_cast<CExpression*> (p);
    EXPECT_EQ (e->GetText(), "Custom 1.");
    // Make passed type 0 and an empty playback, so type 2 and channel 5 can only come from the
    // drop, which found the text among the second track's expressions.
    EXPECT_EQ (e->GetType(), 2);
    EXPECT_EQ (e->m_playback.channelNum, 5);
}
