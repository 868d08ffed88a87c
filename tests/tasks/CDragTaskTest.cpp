// Drags fed with pointer events as the page view feeds them: threshold, note pitch steps,
// group drags, and undo back to the bytes before.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "tasks/CDragAccTask.h"
#include "tasks/CDragGroupTask.h"
#include "tasks/CDragNoteTask.h"
#include "tasks/CDragStemTask.h"
#include "tasks/CSelect.h"
#include "tasks/CSymbolTool.h"
#include "items/CSymbol.h"
#include "items/CRest.h"
#include "views/PageViewGlobals.h"
#include "support/PagePicture.h"
#include "../items/NoteFixture.h"

namespace
{
std::vector<uint8_t> BytesOf (CTrkBar* tb)
{
    const auto* p = static_cast<const uint8_t*> (tb->GetItems()->getData());
    return { p, p + tb->GetItems()->getSize() };
}

// One treble track in C major, 4/4: quarter notes at the given staff positions in bar 0.
class DragTask : public PageFixture
{
protected:
    std::unique_ptr<CScore> s = std::make_unique<CScore>();

    void SetUp() override
    {
        PageFixture::SetUp();
        gScore = gActiveScore = gMainScore = s.get();
        s->SetupNewScore (1, 2, false);
        s->m_zoomPct = 100;
    }
    void TearDown() override
    {
        gFlags[kFlagShift] = gFlags[kFlagOption] = 0;
        gScreenArtist.SetGraphics (nullptr);
        s.reset();
        PageFixture::TearDown();
    }
    CTrkBar* Bar (int b = 0) { return s->GetTrkBar (0, b); }
    CNote* AddQuarter (int clock, int sPos)
    {
        CTrkBar* tb = Bar();
        gTrkBar = tb;
        auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
        TInsertRecord rec;
        rec.clock = clock;
        rec.slot = clock * 1024 / 1920;
        rec.value = 3;
        rec.sPos = sPos;
        rec.pitch = sPos == -4 ? 64 : sPos == -2 ? 67 : 71; // E4, G4, B4 in treble clef
        rec.stemDir = 0;
        n->IBarItemAt (rec);
        n = AddChordHeads (*tb, n, { sPos });
        n->GetHead (0)->pitch = (uint8_t) rec.pitch;
        n->RedoHeads();
        return n;
    }
    void Layout()
    {
        Bar()->RedoSlots (0, 0x7fff);
        s->GetBar (0)->BuildBeatChart (true);
        s->Recalc();
        s->FormatSystems (false, false, 0, nullptr);
        DrawScorePage (*s, 0);
        gScore = gActiveScore = gMainScore = s.get();
        gArtist->SetGraphics (GetMeasureGraphics());
    }
    CNote* FirstNote (int b = 0)
    {
        CScoreItem* it = nullptr;
        return Bar (b)->GetNextNoteAll (it) ? static_cast<CNote*> (it) : nullptr;
    }
    TPoint HeadPoint (CNote* n)
    {
        Bar()->LinkChain();
        const TRect r = n->GetExtraRect (0);
        return { r.x + r.w / 2, r.y + r.h / 2 };
    }
    // The press as the page view makes it: cursor and gHitInfo on the note.
    std::unique_ptr<CDragTask> Press (CNote* n, TPoint p)
    {
        TScoreCursor c = *s->ValidateCurrent();
        c.m_page = 0;
        s->FindStaffAt (p, &c);
        c.m_pItem = n;
        s->SetCursor (c);
        gHitInfo = {};
        gHitInfo.item = n;
        gHitInfo.trkBar = Bar();
        gHitInfo.bar = s->GetBar (0);
        std::unique_ptr<CDragTask> task (n->MakeDragTask (0));
        EXPECT_TRUE (task->Begin (s.get(), "Drag", n));
        task->MouseDown (p);
        return task;
    }
};
} // namespace

TEST_F (DragTask, PressAndReleaseWithinTheThresholdChangesNothing)
{
    AddQuarter (0, -4);
    Layout();
    CNote* n = FirstNote();
    const auto before = BytesOf (Bar());
    const TPoint p = HeadPoint (n);
    auto task = Press (n, p);
    task->MouseDrag ({ p.x + 2, p.y - 2 });
    task->MouseDrag ({ p.x - 2, p.y + 2 });
    task->MouseUp (p);
    EXPECT_FALSE (task->IsUndoable());
    EXPECT_FALSE (task->GetInfo().hLock || task->GetInfo().vLock);
    // Selection marks aside, the record is as it was.
    CNote* after = FirstNote();
    EXPECT_EQ (after->GetHead (0)->sPos, -4);
    EXPECT_EQ (after->GetHead (0)->pitch, 64);
    EXPECT_EQ (BytesOf (Bar()).size(), before.size());
}

TEST_F (DragTask, ThresholdFixesTheDirection)
{
    struct Case
    {
        int dx, dy;
        bool horizontal;
    };
    for (const Case& k : { Case { 0, 3, false }, Case { 3, 3, true }, Case { 3, 0, true }, Case { 1, -3, false } })
    {
        SCOPED_TRACE (juce::String (k.dx) + "," + juce::String (k.dy));
        CDragTask task;
        ASSERT_TRUE (task.Begin (s.get(), "Drag", nullptr));
        task.MouseDown ({ 100, 100 });
        task.MouseDrag ({ 100 + k.dx, 100 + k.dy });
        EXPECT_EQ (task.GetInfo().hLock, k.horizontal);
        EXPECT_EQ (task.GetInfo().vLock, ! k.horizontal);
        task.MouseUp ({ 100 + k.dx, 100 + k.dy });
        EXPECT_TRUE (task.IsUndoable());
    }
}

TEST_F (DragTask, DraggingE4UpMoreThanHalfASpaceMakesF4AndUndoRestoresTheBytes)
{
    AddQuarter (0, -4); // E4 in treble clef, C major
    AddQuarter (480, 0);
    Layout();
    CNote* n = FirstNote();
    ASSERT_EQ (n->GetHead (0)->pitch, 64);
    const auto before = BytesOf (Bar());
    const TPoint p = HeadPoint (n);
    auto task = Press (n, p);
    const float half = s->GetLine (0)->GetStaff (0)->GetSpaceSize (0) / 2.0f;
    // Less than half a space of one-pixel events: no step yet.
    int y = p.y;
    for (int i = 0; i < 3; ++i)
        task->MouseDrag ({ p.x, --y });
    EXPECT_EQ (FirstNote()->GetHead (0)->pitch, 64);
    for (int i = 0; (float) i < half; ++i)
        task->MouseDrag ({ p.x, --y });
    task->MouseUp ({ p.x, y });
    CNote* moved = FirstNote();
    EXPECT_EQ (moved->GetHead (0)->sPos, -3);
    EXPECT_EQ (moved->GetHead (0)->pitch, 65);
    EXPECT_TRUE (task->IsUndoable());
    task->UndoRedo();
    EXPECT_EQ (BytesOf (Bar()), before);
}

TEST_F (DragTask, DraggingANoteSidewaysPastARestSwapsTheirBeats)
{
    AddQuarter (0, 0);
    AddQuarter (960, 0);
    AddQuarter (1440, 0);
    gTrkBar = Bar();
    Bar()->FillGaps ({ 0, 0 }, -1, false, true, 0x7fff); // a quarter rest at 480
    Layout();
    CBarItem* rest = nullptr;
    for (CScoreItem* it = nullptr; Bar()->GetNextItem (it, 0);)
        if (it->IsRest())
            rest = static_cast<CBarItem*> (it);
    ASSERT_NE (rest, nullptr);
    ASSERT_EQ (rest->GetClock(), 480);
    CNote* n = FirstNote();
    const TPoint p = HeadPoint (n);
    CBar* bar = s->GetBar (0);
    const int target = (bar->SlotToX (rest->GetSlot()) + bar->SlotToX (Bar()->ClockToSlotOf (960))) / 2;
    auto task = Press (n, p);
    for (int x = p.x + 1; x <= target; ++x)
        task->MouseDrag ({ x, p.y });
    task->MouseUp ({ target, p.y });
    EXPECT_TRUE (task->IsUndoable());
    std::vector<int> noteClocks, restClocks;
    for (CScoreItem* it = nullptr; Bar()->GetNextItem (it, 0);)
        (it->IsRest() ? restClocks : noteClocks).push_back (it->GetClock());
    EXPECT_EQ (noteClocks, (std::vector<int> { 480, 960, 1440 }));
    EXPECT_EQ (restClocks, (std::vector<int> { 0 }));
}

TEST_F (DragTask, GroupDragStepsEverySelectedNote)
{
    AddQuarter (0, -4);
    AddQuarter (480, -2);
    Layout();
    CSelect* sel = s->GetSelection();
    sel->DeselectAll();
    for (CScoreItem* it = nullptr; Bar()->GetNextNoteAll (it);)
        sel->AddItem (it, -32767, Bar(), false);
    sel->CountSelection();
    const auto before = BytesOf (Bar());
    CNote* n = FirstNote();
    const TPoint p = HeadPoint (n);
    TScoreCursor c = *s->ValidateCurrent();
    s->FindStaffAt (p, &c);
    c.m_pItem = n;
    s->SetCursor (c);
    gHitInfo = {};
    CDragGroupTask task;
    ASSERT_TRUE (task.Begin (s.get(), "Drag Symbols", n));
    task.MouseDown (p);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (0);
    int y = p.y;
    for (int i = 0; (float) i < space; ++i)
        task.MouseDrag ({ p.x, --y });
    task.MouseUp ({ p.x, y });
    std::vector<int> pitches;
    for (CScoreItem* it = nullptr; Bar()->GetNextNoteAll (it);)
        pitches.push_back (static_cast<CNote*> (it)->GetHead (0)->pitch);
    ASSERT_EQ (pitches.size(), 2u);
    EXPECT_GT (pitches[0], 64);
    EXPECT_GT (pitches[1], 67);
    EXPECT_TRUE (task.IsUndoable());
    task.SetAutoDeselect (false); // compare the selection marks too
    task.UndoRedo();
    EXPECT_EQ (BytesOf (Bar()), before);
}

namespace
{
struct ToolState
{
    int page = gToolPanelPage, set = gToolSet, tool = gTool;
    ~ToolState()
    {
        gToolPanelPage = page;
        gToolSet = set;
        gTool = tool;
    }
};
} // namespace

// The bar-line palette's repeats: one measure replaces its rests; two measures need a next one.
TEST_F (DragTask, RepeatSymbolsReplaceTheRestsOrAreRefusedInTheLastMeasure)
{
    ToolState keep;
    gToolPanelPage = 0;
    gToolSet = 11;
    for (int b = 0; b < 2; ++b)
    {
        gTrkBar = Bar (b);
        auto* r = static_cast<CRest*> (Bar (b)->CreateItem (REST_OBJ, 0));
        TInsertRecord rec;
        rec.value = 1 - 7; // a whole rest
        r->IBarItemAt (rec);
        Bar (b)->RedoSlots (0, 0x7fff);
    }
    Layout();
    auto restsIn = [this] (int b) {
        int n = 0;
        for (CScoreItem* it = nullptr; Bar (b)->GetNextItem (it, 0);)
            n += it->IsRest() ? 1 : 0;
        return n;
    };
    ASSERT_GT (restsIn (1), 0);
    auto pressIn = [this] (int b) {
        s->SetCurrentBar (b, 100);
        gHitInfo = {};
        gHitInfo.trkBar = Bar (b);
    };

    // Two measures from the last measure: nothing placed, nothing deleted, nothing to undo.
    gTool = 6;
    pressIn (1);
    const auto before = BytesOf (Bar (1));
    {
        CSymbolTool tool (s.get(), nullptr, 13614);
        EXPECT_TRUE (tool.IsRefused());
        tool.MouseDown ({ 10, 10 });
        tool.MouseUp ({ 10, 10 });
        EXPECT_FALSE (tool.IsUndoable());
    }
    EXPECT_EQ (BytesOf (Bar (1)), before);

    // One measure: the symbol at the centre slot, the measure's rests gone.
    gTool = 5;
    pressIn (1);
    CSymbolTool one (s.get(), nullptr, 13614);
    ASSERT_FALSE (one.IsRefused());
    auto* sym = static_cast<CSymbol*> (one.GetItem());
    ASSERT_NE (sym, nullptr);
    EXPECT_EQ (sym->m_data, 0xE500);
    EXPECT_EQ (sym->GetSlot(), 512);
    EXPECT_EQ (restsIn (1), 0);
    one.MouseDown ({ 10, 10 });
    one.MouseUp ({ 10, 10 });
    EXPECT_TRUE (one.IsUndoable());
    one.UndoRedo();
    EXPECT_GT (restsIn (1), 0);
    for (CScoreItem* it = nullptr; Bar (1)->GetNextItem (it, 0);)
        EXPECT_NE (it->GetStatus(), SYMBOL_OBJ);
}

namespace
{
// The press on a part of the note: hit kind and part as the note's hit test gives them.
std::unique_ptr<CDragTask> PressPart (CScore& s, CTrkBar* tb, CNote* n, TPoint p, int kind, int part)
{
    TScoreCursor c = *s.ValidateCurrent();
    c.m_page = 0;
    s.FindStaffAt (p, &c);
    c.m_pItem = n;
    s.SetCursor (c);
    gHitInfo = {};
    gHitInfo.item = n;
    gHitInfo.trkBar = tb;
    gHitInfo.bar = s.GetBar (0);
    gHitInfo.kind = kind;
    gHitInfo.part = part;
    std::unique_ptr<CDragTask> task (n->MakeDragTask (kind));
    EXPECT_TRUE (task->Begin (&s, "Drag", n));
    task->MouseDown (p);
    return task;
}
} // namespace

TEST_F (DragTask, AccidentalOffsetStaysInItsByte)
{
    AddQuarter (0, -4);
    Layout();
    struct Case
    {
        int pixels; // a drag of this many one-pixel steps, + right
        int want;
    };
    // 400 units right are 31 pixels at zoom 100
    for (const Case& c : { Case { 32, 0 }, Case { -800, 255 } })
    {
        SCOPED_TRACE (c.pixels);
        CNote* n = FirstNote();
        n->GetHead (0)->accOffset = 50;
        const TPoint p = HeadPoint (n);
        auto task = PressPart (*s, Bar(), n, p, 14, 0);
        ASSERT_NE (dynamic_cast<CDragAccTask*> (task.get()), nullptr);
        int x = p.x;
        const int step = c.pixels > 0 ? 1 : -1;
        for (int i = 0; i != c.pixels + step * 3; i += step)
            task->MouseDrag ({ x += step, p.y });
        task->MouseUp ({ x, p.y });
        EXPECT_EQ (FirstNote()->GetHead (0)->accOffset, c.want);
        EXPECT_TRUE (task->IsUndoable());
        task->UndoRedo();
        EXPECT_EQ (FirstNote()->GetHead (0)->accOffset, 50);
    }
}

TEST_F (DragTask, StemHeightNeverExceedsItsLimit)
{
    AddQuarter (0, -4);
    Layout();
    CNote* n = FirstNote();
    n->SetStemUp (true);
    const TPoint p = HeadPoint (n);
    auto task = PressPart (*s, Bar(), n, p, 0, -2);
    ASSERT_NE (dynamic_cast<CDragStemTask*> (task.get()), nullptr);
    int y = p.y;
    for (int i = 0; i < 900; i += 5)
        task->MouseDrag ({ p.x, y -= 5 });
    task->MouseUp ({ p.x, y });
    n = FirstNote();
    EXPECT_TRUE (n->StemIsUp());
    EXPECT_EQ (n->GetStemHeight (true), 63);

    // below the head the stem turns down
    auto down = PressPart (*s, Bar(), n, p, 0, -2);
    y = p.y;
    for (int i = 0; i < 60; i += 3)
        down->MouseDrag ({ p.x, y += 3 });
    down->MouseUp ({ p.x, y });
    EXPECT_FALSE (FirstNote()->StemIsUp());
    EXPECT_LE (FirstNote()->GetStemHeight (true), 63);
}
