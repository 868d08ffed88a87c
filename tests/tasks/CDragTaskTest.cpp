// Drags fed with pointer events as the page view feeds them: threshold, note pitch steps,
// group drags, and undo back to the bytes before.
#include <gtest/gtest.h>
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "support/FixturePlace.h"
#include "commands/ItemTables.h"
#include <cmath>
#include <functional>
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
#include "score/TLayoutContext.h"
#include "tasks/CDragAccTask.h"
#include "tasks/CDragBeamTask.h"
#include "items/CBeam.h"
#include "tasks/CDragGroupTask.h"
#include "tasks/CDragMarkTask.h"
#include "items/TMark.h"
#include "../playback/RecordingHub.h"
#include "tasks/CDragNoteTask.h"
#include "tasks/CDragStemTask.h"
#include "score/CSelect.h"
#include "tasks/CSymbolTool.h"
#include "items/CSymbol.h"
#include "items/CRest.h"
#include "items/CMultiRest.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "tasks/CTaskRunner.h"
#include "views/PageViewGlobals.h"
#include "ShownPageFixture.h"
#include "../items/NoteFixture.h"
#include "score/TRecordChain.h"

namespace
{
std::vector<uint8_t> BytesOf (CTrkBar* tb)
{
    const auto* p = static_cast<const uint8_t*> (tb->GetItems()->getData());
    return { p, p + tb->GetItems()->getSize() };
}

// One treble track in C major, 4/4: quarter notes at the given staff positions in bar 0.
class DragTask : public ShownOneTrackPageFixture
{
protected:
    // The document's bytes as saved.
    juce::MemoryBlock SavedFile()
    {
        // each test runs in its own process beside the others: a name of its own
        const juce::File f = juce::File::createTempFile (".kstx");
        EXPECT_EQ (s->SaveDocument (f.getFullPathName()), 0);
        juce::MemoryBlock bytes;
        EXPECT_TRUE (f.loadFileAsData (bytes));
        f.deleteFile();
        return bytes;
    }
    CNote* AddQuarter (int clock, int sPos, int bar = 0, int value = 3)
    {
        CTrkBar* tb = Bar (bar);
        auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
        TInsertRecord rec;
        rec.clock = clock;
        rec.slot = clock * 1024 / 1920;
        rec.value = value;
        rec.sPos = sPos;
        rec.pitch = sPos == -4 ? 64 : sPos == -2 ? 67 : 71; // E4, G4, B4 in treble clef
        rec.stemDir = 0;
        n->IBarItemAt (ChainOf (*tb), rec);
        n = AddChordHeads (*tb, n, { sPos });
        n->GetHead (0)->pitch = (uint8_t) rec.pitch;
        n->RedoHeads();
        return n;
    }
    void Layout (int bars = 1)
    {
        for (int b = 0; b < bars; ++b)
        {
            Bar (b)->RedoSlots (0, 0x7fff);
            s->GetBar (b)->BuildBeatChart (ProgramLayoutContext (s->GetBar (b)->m_pScore), true);
        }
        LayOutFirstPage();
    }
    // Quarters at beats 1, 3 and 4 and the quarter rest that fills beat 2, laid out.
    void QuartersAroundARest()
    {
        AddQuarter (0, 0);
        AddQuarter (960, 0);
        AddQuarter (1440, 0);
        Bar()->FillGaps (ProgramLayoutContext (Bar()->m_pScore), { 0, 0 }, -1, false, true, 0x7fff);
        Layout();
    }
    CNote* FirstNote (int b = 0)
    {
        CScoreItem* it = nullptr;
        return Bar (b)->GetNextNoteAll (it) ? static_cast<CNote*> (it) : nullptr;
    }
    CNote* NoteAt (int clock, int b = 0)
    {
        for (CScoreItem* it = nullptr; Bar (b)->GetNextNoteAll (it);)
            if (it->GetClock() == clock)
                return static_cast<CNote*> (it);
        return nullptr;
    }
    template <typename T>
    T* FirstOf (int type, int b = 0)
    {
        CScoreItem* it = nullptr;
        return Bar (b)->GetNextItem (it, type) ? static_cast<T*> (it) : nullptr;
    }
    // A tie in the first note's bar from its head 0 to head 0 of `to`, endBar bars later.
    void Tie (CNote* from, CNote* to, int bar, int endBar)
    {
        const int clock = from->m_clock, slot = from->m_slot, endSlot = to->m_slot;
        const int sPos = from->GetHead (0)->sPos, pitch = from->GetHead (0)->pitch;
        from->GetHead (0)->Set (CHead::kTieOut, true);
        to->GetHead (0)->Set (CHead::kTieIn, true);
        auto* t = static_cast<CTie*> (Bar (bar)->CreateItem (TIE_OBJ, clock, true));
        t->FillIn (0, 0, clock, slot, endSlot, sPos, 0, endBar == 1, true, false);
        t->m_endBar = (int16_t) endBar;
        t->SetPitch (pitch);
    }
    // Undo then save gives the file saved before, redo the file saved after, twice.
    void CheckUndoRedo (CScoreTask& task, const juce::MemoryBlock& before)
    {
        const juce::MemoryBlock after = SavedFile();
        EXPECT_NE (after, before) << "the drag changed nothing";
        for (int round = 0; round < 2; ++round)
        {
            task.UndoRedo();
            EXPECT_EQ (SavedFile(), before) << "undo, round " << round;
            task.UndoRedo();
            EXPECT_EQ (SavedFile(), after) << "redo, round " << round;
        }
    }
    // A press on the body of bar 0's first beam, through the beam's own drag task.
    std::unique_ptr<CDragTask> PressOnBeam (TPoint& p)
    {
        auto* b = FirstOf<CBeam> (BEAM_OBJ);
        const TBeamLine l = b->CalcEnds (FixturePlace (*Bar(), &artist));
        p = { (l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2 };
        THitInfo hit {};
        EXPECT_TRUE (b->HitTest (FixturePlace (*Bar(), &artist), p, hit));
        EXPECT_EQ (hit.kind, 1) << "the beam's body";
        hit.trkBar = Bar();
        hit.bar = s->GetBar (0);
        TScoreCursor c = *s->ValidateCurrent();
        c.m_page = 0;
        s->FindStaffAt (p, &c);
        s->SetCursor (c);
        std::unique_ptr<CDragTask> task (NewItemDragTask (*b, hit));
        EXPECT_NE (dynamic_cast<CDragBeamTask*> (task.get()), nullptr);
        EXPECT_TRUE (task->Begin (s.get(), "Drag", b));
        task->MouseDown (p);
        return task;
    }
    // The beam's body dragged up by `spaces` staff spaces, one pixel at a time, and released.
    std::unique_ptr<CDragTask> DragBeamUp (int spaces)
    {
        TPoint p {};
        auto task = PressOnBeam (p);
        const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
        int y = p.y;
        for (int i = 0; (float) i < (float) spaces * space; ++i)
            task->MouseDrag ({ p.x, --y });
        task->MouseUp ({ p.x, y });
        return task;
    }
    TPoint HeadPoint (CNote* n, int b = 0)
    {
        const TRect r = n->GetExtraRect (FixturePlace (*Bar (b), &artist), 0);
        return { r.x + r.w / 2, r.y + r.h / 2 };
    }
    // Quarters B4 at beats 1 and 2, a half G4 on beat 3 tied over the bar line to a quarter G4
    // that opens bar 1, the score's last, where a quarter rest and a half B4 follow; laid out.
    void HalfTiedIntoTheLastBar()
    {
        AddQuarter (0, 0);
        AddQuarter (480, 0);
        CNote* half = AddQuarter (960, -2, 0, 2);
        half->GetHead (0)->clocks = 960;
        AddQuarter (960, 0, 1, 2)->GetHead (0)->clocks = 960;
        CNote* quarter = AddQuarter (0, -2, 1);
        Tie (half, quarter, 0, 1);
        Bar (1)->FillGaps (ProgramLayoutContext (Bar (1)->m_pScore), { 0, 0 }, -1, false, true, 0x7fff);
        Layout (2);
    }
    // In "Edit MIDI data": presses the played bar of the note at `clock` of bar `b`, at `at`
    // (0..1) of its width, and drags it sideways by dx pixels one at a time; `beforeRelease`
    // looks at the score while the button is still down.
    std::unique_ptr<CDragTask> DragPlayedBar (int b, int clock, float at, int dx, const std::function<void()>& beforeRelease = {})
    {
        CNote* n = NoteAt (clock, b);
        const TRect r = n->GetExtraRect (FixturePlace (*Bar (b), &artist), 0);
        const TPoint p { r.x + (int) ((float) r.w * at), r.y + r.h / 2 };
        THitInfo hit {};
        EXPECT_TRUE (n->PtInItem (FixturePlace (*Bar (b), &artist), p, hit)) << "the page's hit test finds the note there";
        EXPECT_EQ (hit.part, 0);
        auto task = Press (n, p, b);
        const int step = dx > 0 ? 1 : -1;
        for (int x = p.x + step; x != p.x + dx + step; x += step)
            task->MouseDrag ({ x, p.y });
        if (beforeRelease)
            beforeRelease();
        task->MouseUp ({ p.x + dx, p.y });
        return task;
    }
    // Pixels of bar b for `clocks`.
    int PixelsFor (int clocks, int b = 0) { return clocks * s->GetBar (b)->GetScreenWidth() / Bar (b)->GetBarClocks(); }
    // The press as the page view makes it: cursor and the press's hit on the note.
    std::unique_ptr<CDragTask> Press (CNote* n, TPoint p, int b = 0)
    {
        TScoreCursor c = *s->ValidateCurrent();
        c.m_page = 0;
        s->FindStaffAt (p, &c);
        c.m_pItem = n;
        s->SetCursor (c);
        THitInfo hit {};
        hit.item = n;
        hit.trkBar = Bar (b);
        hit.bar = s->GetBar (b);
        std::unique_ptr<CDragTask> task (NewItemDragTask (*n, hit));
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
    const juce::MemoryBlock beforeFile = SavedFile();
    const TPoint p = HeadPoint (n);
    auto task = Press (n, p);
    const float half = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0) / 2.0f;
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
    CheckUndoRedo (*task, beforeFile);
    task->UndoRedo();
    EXPECT_EQ (BytesOf (Bar()), before);
}

TEST_F (DragTask, DraggingANoteSidewaysPastARestSwapsTheirBeats)
{
    QuartersAroundARest();
    CBarItem* rest = nullptr;
    for (CScoreItem* it = nullptr; Bar()->GetNextItem (it, 0);)
        if (it->IsRest())
            rest = static_cast<CBarItem*> (it);
    ASSERT_NE (rest, nullptr);
    ASSERT_EQ (rest->GetClock(), 480);
    CNote* n = FirstNote();
    const TPoint p = HeadPoint (n);
    CBar* bar = s->GetBar (0);
    const int target = (bar->SlotToX (rest->GetSlot(), bar->GetStaff (0)) + bar->SlotToX (Bar()->ClockToSlotOf (960), bar->GetStaff (0))) / 2;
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

TEST_F (DragTask, ANoteDraggedSidewaysTakesItsTieAndLyricAlong)
{
    QuartersAroundARest();
    Tie (NoteAt (0), NoteAt (960), 0, 0);
    auto* lyric = static_cast<CBarItem*> (Bar()->CreateItem (LYRIC_OBJ, 0));
    lyric->IBarItem (0, 0, NoteAt (0)->m_slot);
    // laid out with its syllable: every layout places the lyric line
    Layout();
    const juce::MemoryBlock before = SavedFile();
    CNote* n = NoteAt (0);
    const TPoint p = HeadPoint (n);
    CBar* bar = s->GetBar (0);
    const int target = (bar->SlotToX (Bar()->ClockToSlotOf (480), bar->GetStaff (0)) + bar->SlotToX (Bar()->ClockToSlotOf (960), bar->GetStaff (0))) / 2;
    auto task = Press (n, p);
    for (int x = p.x + 1; x <= target; ++x)
        task->MouseDrag ({ x, p.y });
    task->MouseUp ({ target, p.y });
    ASSERT_TRUE (task->IsUndoable());
    CNote* moved = NoteAt (480);
    ASSERT_NE (moved, nullptr);
    auto* tie = FirstOf<CTie> (TIE_OBJ);
    ASSERT_NE (tie, nullptr);
    EXPECT_EQ (tie->m_slot, moved->m_slot);
    EXPECT_EQ (Bar()->FindTieFrom (moved, 0, false), tie) << "the tie still leaves the dragged head";
    EXPECT_EQ (FirstOf<CBarItem> (LYRIC_OBJ)->m_slot, moved->m_slot);
    CheckUndoRedo (*task, before);
}

// A slur from two bars back runs over the dragged note: the drag saves that bar before the
// slur is refitted to the note's new pitch, so undo gives back the slur as it was.
TEST_F (DragTask, AVerticalDragRefitsASlurFromEarlierBarsAndUndoes)
{
    s->SetupNewScore (ProgramLayoutContext (s.get()), 1, 3, false);
    for (int b : { 0, 2 })
    {
        AddQuarter (0, -4, b);
        AddQuarter (480, -2, b);
    }
    Layout (3);
    NoteAt (480, 0)->SetEndSlur (true);
    NoteAt (480, 2)->SetStartSlur (true);
    const int slot = NoteAt (480, 0)->m_slot, endSlot = NoteAt (480, 2)->m_slot;
    auto* slur = static_cast<CSlur*> (Bar (0)->CreateItem (SLUR_OBJ, 480, true));
    slur->IBarItem (0, 480, slot);
    slur->SetEnd (2, endSlot, 0);
    const auto slurBar = BytesOf (Bar (0));
    const juce::MemoryBlock before = SavedFile();
    CNote* n = NoteAt (0, 2);
    const TPoint p = HeadPoint (n, 2);
    auto task = Press (n, p, 2);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
    int y = p.y;
    for (int i = 0; (float) i < space; ++i)
        task->MouseDrag ({ p.x, --y });
    task->MouseUp ({ p.x, y });
    ASSERT_TRUE (task->IsUndoable());
    EXPECT_GT (NoteAt (0, 2)->GetHead (0)->pitch, 64);
    EXPECT_NE (BytesOf (Bar (0)), slurBar) << "the slur two bars back was refitted";
    CheckUndoRedo (*task, before);
}

// Two beamed eighths: the beam's body dragged up moves both ends, is rebuilt where it was left
// and undoes; a press without a move leaves no edit.
TEST_F (DragTask, ADraggedBeamKeepsItsNewPlaceAndUndoes)
{
    AddQuarter (0, -4, 0, 4);
    AddQuarter (240, -2, 0, 4);
    Bar()->AutoBeam (LayoutContextOf (Bar()->m_pScore, gArtist, {}), { 0, 0 }, 0);
    Layout();
    auto* beam = FirstOf<CBeam> (BEAM_OBJ);
    ASSERT_NE (beam, nullptr);
    const int startSPos = beam->m_startSPos, endSPos = beam->m_endSPos;
    const juce::MemoryBlock before = SavedFile();
    TPoint p {};
    {
        auto still = PressOnBeam (p);
        still->MouseUp (p);
        EXPECT_FALSE (still->IsUndoable());
        EXPECT_EQ (SavedFile(), before);
    }
    auto task = DragBeamUp (2);
    ASSERT_TRUE (task->IsUndoable());
    beam = FirstOf<CBeam> (BEAM_OBJ);
    EXPECT_GT (beam->m_startSPos, startSPos);
    EXPECT_GT (beam->m_endSPos, endSPos);
    EXPECT_EQ (static_cast<CDragBeamTask*> (task.get())->GetBeam(), beam) << "the rebuilt beam";
    CheckUndoRedo (*task, before);
}

// A drag saves the systems and pages it may move; on the undo list, once the next step comes
// (or undo), it holds the bytes of the track bar it changed.
TEST_F (DragTask, ADragStepHoldsTheTrackBarItChangedAndUndoesToTheSameBytes)
{
    AddQuarter (0, -4, 0, 4);
    AddQuarter (240, -2, 0, 4);
    Bar()->AutoBeam (LayoutContextOf (Bar()->m_pScore, gArtist, {}), { 0, 0 }, 0);
    Layout();
    const juce::MemoryBlock before = SavedFile();
    const size_t trackBar = sizeof (CTrkBar) + Bar()->GetItems()->getSize();
    auto task = DragBeamUp (2);
    ASSERT_TRUE (task->IsUndoable());
    const juce::MemoryBlock after = SavedFile();
    ASSERT_NE (after, before);
    CScoreTask* step = task.get();
    s->AddTask (task.release());
    for (int round = 0; round < 2; ++round)
    {
        CTaskRunner::Undo (*s);
        EXPECT_EQ (SavedFile(), before) << "undo, round " << round;
        CTaskRunner::Redo (*s);
        EXPECT_EQ (SavedFile(), after) << "redo, round " << round;
    }
    EXPECT_LT (step->GetSavedBytes(), trackBar);
}

// A beamed triplet with its bracket on the beam's side: the bracket follows the dragged beam
// by the beam's own change; a tuplet of another voice stays.
TEST_F (DragTask, ATupletFollowsItsDraggedBeam)
{
    AddQuarter (0, -4, 0, 4);
    AddQuarter (160, -3, 0, 4);
    AddQuarter (320, -2, 0, 4);
    AddQuarter (960, 2, 0, 3)->SetVoice (1);
    AddQuarter (1280, 2, 0, 3)->SetVoice (1);
    CTuplet* own = Bar()->MakeTupletAt (LayoutContextOf (Bar()->m_pScore, gArtist, {}), { 0, 0 }, 0, 480, 3, 2);
    ASSERT_NE (own, nullptr);
    ASSERT_NE (Bar()->MakeTupletAt (LayoutContextOf (Bar()->m_pScore, gArtist, {}), { 0, 1 }, 960, 960, 3, 2), nullptr);
    Bar()->AutoBeam (LayoutContextOf (Bar()->m_pScore, gArtist, {}), { 0, 0 }, 0);
    Layout();
    auto tuplets = [this] (int voice) {
        for (CScoreItem* it = nullptr; Bar()->GetNextItem (it, TUPLET_OBJ);)
            if (static_cast<CTuplet*> (it)->GetVoice() == voice)
                return static_cast<CTuplet*> (it);
        return (CTuplet*) nullptr;
    };
    auto* beam = FirstOf<CBeam> (BEAM_OBJ);
    ASSERT_NE (beam, nullptr);
    ASSERT_NE (tuplets (0), nullptr);
    const bool leftUp = beam->GetSegment (0)->Has (TBeamSegment::kLeftUp);
    ASSERT_EQ (tuplets (0)->IsAbove(), leftUp) << "the bracket stands on the beam's side";
    const int beamStart = beam->m_startSPos, beamEnd = beam->m_endSPos;
    const int start = tuplets (0)->m_startSPos, end = tuplets (0)->m_endSPos;
    const auto other = std::vector<uint8_t> (tuplets (1)->Bytes(), tuplets (1)->Bytes() + tuplets (1)->GetLength());
    const juce::MemoryBlock before = SavedFile();

    auto task = DragBeamUp (2);
    ASSERT_TRUE (task->IsUndoable());
    beam = FirstOf<CBeam> (BEAM_OBJ);
    ASSERT_GT (beam->m_startSPos, beamStart) << "the beam moved";
    EXPECT_EQ (tuplets (0)->m_startSPos - start, beam->m_startSPos - beamStart);
    EXPECT_EQ (tuplets (0)->m_endSPos - end, beam->m_endSPos - beamEnd);
    EXPECT_EQ (std::vector<uint8_t> (tuplets (1)->Bytes(), tuplets (1)->Bytes() + tuplets (1)->GetLength()), other);
    CheckUndoRedo (*task, before);
}

TEST_F (DragTask, GroupDragStepsEverySelectedNote)
{
    AddQuarter (0, -4);
    AddQuarter (480, -2);
    Layout();
    // below 75 % one pixel is less than one whole pixel of the dead zone
    for (const int zoom : { 100, 50 })
    {
        SCOPED_TRACE (zoom);
        s->SetZoom (zoom);
        CSelect* sel = s->GetSelection();
        sel->DeselectAll (gArtist);
        for (CScoreItem* it = nullptr; Bar()->GetNextNoteAll (it);)
            sel->AddItem (it, -32767, Bar(), nullptr);
        sel->CountSelection();
        const auto before = BytesOf (Bar());
        CNote* n = FirstNote();
        const TPoint p = HeadPoint (n);
        TScoreCursor c = *s->ValidateCurrent();
        s->FindStaffAt (p, &c);
        c.m_pItem = n;
        s->SetCursor (c);
        CDragGroupTask task; // handed no hit
        ASSERT_TRUE (task.Begin (s.get(), "Drag Symbols", n));
        task.MouseDown (p);
        const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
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
    s->SetZoom (100);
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
    gToolPanelPage = kSymbolsPage;
    gToolSet = kBarLinePalette;
    for (int b = 0; b < 2; ++b)
    {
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
    // the press's hit in measure b, the cursor there
    auto pressIn = [this] (int b) {
        s->SetCurrentBar (b, 100);
        THitInfo hit {};
        hit.trkBar = Bar (b);
        return hit;
    };

    // Two measures from the last measure: nothing placed, nothing deleted, nothing to undo.
    gTool = 6;
    const THitInfo hit = pressIn (1);
    const auto before = BytesOf (Bar (1));
    {
        CSymbolTool tool (s.get(), nullptr, 13614, hit);
        EXPECT_TRUE (tool.IsRefused());
        tool.MouseDown ({ 10, 10 });
        tool.MouseUp ({ 10, 10 });
        EXPECT_FALSE (tool.IsUndoable());
    }
    EXPECT_EQ (BytesOf (Bar (1)), before);

    // One measure: the symbol at the centre slot, the measure's rests gone.
    gTool = 5;
    CSymbolTool one (s.get(), nullptr, 13614, pressIn (1));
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
    THitInfo hit {};
    hit.item = n;
    hit.trkBar = tb;
    hit.bar = s.GetBar (0);
    hit.kind = kind;
    hit.part = part;
    std::unique_ptr<CDragTask> task (NewItemDragTask (*n, hit));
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

// With automatic spacing the released accidental respaces its system: one undo puts back the
// other measure of the system too.
TEST_F (DragTask, AccidentalDragUndoesItsSystemsRespacing)
{
    struct TAutoSpace
    {
        uint8_t was = gPrefs.m_bAutoSpace;
        TAutoSpace() { gPrefs.m_bAutoSpace = 1; }
        ~TAutoSpace() { gPrefs.m_bAutoSpace = was; }
    } const autoSpace;
    CNote* n = AddQuarter (0, -4);
    n->GetHead (0)->SetAccidental (1);
    n->GetHead (0)->Set (CHead::kShowAcc, true);
    AddQuarter (480, 0);
    AddQuarter (0, 0, 1);
    Layout (2);
    ASSERT_EQ (s->GetBar (1)->GetLine(), s->GetBar (0)->GetLine()) << "one system";
    const std::pair<int, int> other { s->GetBar (1)->m_xPos, s->GetBar (1)->m_width };
    const juce::MemoryBlock before = SavedFile();
    const TPoint p = HeadPoint (n);
    auto task = PressPart (*s, Bar(), n, p, 14, 0);
    ASSERT_NE (dynamic_cast<CDragAccTask*> (task.get()), nullptr);
    int x = p.x;
    for (int i = 0; i < 80; ++i)
        task->MouseDrag ({ --x, p.y });
    task->MouseUp ({ x, p.y });
    ASSERT_TRUE (task->IsUndoable());
    EXPECT_NE (std::make_pair ((int) s->GetBar (1)->m_xPos, (int) s->GetBar (1)->m_width), other) << "the other measure moved";
    CheckUndoRedo (*task, before);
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
    EXPECT_EQ (n->GetStemHeight (nullptr, TrackTypeOf (ChainOf (*Bar())), true), 63);

    // below the head the stem turns down
    auto down = PressPart (*s, Bar(), n, p, 0, -2);
    y = p.y;
    for (int i = 0; i < 60; i += 3)
        down->MouseDrag ({ p.x, y += 3 });
    down->MouseUp ({ p.x, y });
    EXPECT_FALSE (FirstNote()->StemIsUp());
    EXPECT_LE (FirstNote()->GetStemHeight (nullptr, TrackTypeOf (ChainOf (*Bar())), true), 63);
}

TEST_F (DragTask, VerticalNoteDragSoundsEachPitchOnceAndStopsIt)
{
    AddQuarter (0, -4); // E4
    Layout();
    const uint8_t dragNote = gPrefs.m_bDragNote, dragChord = gPrefs.m_bDragChord, chromatic = gPrefs.m_bDragChromatic;
    gPrefs.m_bDragNote = 1;
    gPrefs.m_bDragChord = 0;
    gPrefs.m_bDragChromatic = 0;
    std::vector<std::pair<int, bool>> heard; // pitch, note on
    {
        CRecordingHub hub;
        CNote* n = FirstNote();
        const TPoint p = HeadPoint (n);
        auto task = Press (n, p);
        const float half = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0) / 2.0f;
        // two steps of one-pixel events: E4 -> F4 -> G4
        int y = p.y;
        for (int i = 0; (float) i < 2.0f * half + 6.0f; ++i)
            task->MouseDrag ({ p.x, --y });
        task->MouseUp ({ p.x, y });
        EXPECT_EQ (task->GetName(), "Drag");
        EXPECT_TRUE (task->IsUndoable());
        for (const auto& m : hub.sent)
            if (m.bytes.size() == 3 && (m.bytes[0] & 0xf0) == 0x90)
                heard.emplace_back (m.bytes[1], m.bytes[2] != 0);
    }
    gPrefs.m_bDragNote = dragNote;
    gPrefs.m_bDragChord = dragChord;
    gPrefs.m_bDragChromatic = chromatic;
    const int pitch = FirstNote()->GetHead (0)->pitch;
    ASSERT_GE (pitch, 67) << "at least two steps";
    // each step: the old pitch stops, the next of the scale sounds; the release stops the last
    std::vector<std::pair<int, bool>> want;
    for (int q : { 64, 65, 67, 69, 71, 72, 74 })
        if (q <= pitch)
        {
            want.emplace_back (q, true);
            want.emplace_back (q, false);
        }
    EXPECT_EQ (heard, want);
}

namespace
{
TMark* AddMarkTo (CTrkBar* tb, CNote* n, int type, bool above)
{
    alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
    auto* m = reinterpret_cast<TMark*> (bytes);
    n->InitMark (ChainOf (*tb).track, m, type, 0);
    m->SetFlag (TMark::kDrawAbove, above);
    m->SetFlag (TMark::kFlip, false);
    m->vOffset = 0;
    auto* grown = static_cast<CNote*> (n->AddMark (*tb, m));
    return grown != nullptr ? grown->GetMark (grown->GetNumMarks() - 1) : nullptr;
}
} // namespace

TEST_F (DragTask, AMarkDraggedPastTheNoteChangesSide)
{
    CNote* n = AddQuarter (0, -4);
    ASSERT_NE (AddMarkTo (Bar(), n, 16, true), nullptr);
    Layout();
    n = FirstNote();
    const auto before = BytesOf (Bar());
    CStaff* staff = ChainOf (*Bar()).staff;
    artist.UseMusicFont (-1, staff->GetMusicFontSize (s.get(), 0));
    const int type = TrackTypeOf (ChainOf (*Bar()));
    const TRect r = n->GetMarkRect (artist, s.get(), ChainOf (*Bar()).page, *staff, type, Bar(), (float) s->GetBar (0)->SlotToX (n->GetSlot(), staff),
                                    n->GetMark (0));
    const TPoint p { r.x + r.w / 2, r.y + r.h / 2 };
    auto task = PressPart (*s, Bar(), n, p, CRawHead::kMarkHit, 0);
    ASSERT_NE (dynamic_cast<CDragMarkTask*> (task.get()), nullptr);
    EXPECT_EQ (static_cast<CDragMarkTask*> (task.get())->m_mode, CDragMarkTask::kWholeMark);
    // the page placed the mark on one side; first away from the note and to the right
    const bool wasAbove = n->GetMark (0)->DrawsAbove();
    const bool wasFlipped = n->GetMark (0)->IsFlipped();
    const int away = wasAbove ? -1 : 1;
    int y = p.y, x = p.x;
    for (int i = 0; i < 4; ++i)
        task->MouseDrag ({ ++x, y += away });
    const TMark* m = FirstNote()->GetMark (0);
    EXPECT_EQ (m->DrawsAbove(), wasAbove);
    EXPECT_GT (m->vOffset, 0) << "the offset grows away from the note";
    EXPECT_GT (m->hOffset, 0);
    // then well past the note's heads on the other side
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const int other = st->SPosToY (s->GetLine (0)->GetPage(), wasAbove ? -9 : 1, 0, 0);
    while (y != other)
        task->MouseDrag ({ x, y -= away });
    task->MouseUp ({ x, y });
    m = FirstNote()->GetMark (0);
    EXPECT_EQ (m->DrawsAbove(), ! wasAbove);
    EXPECT_NE (m->IsFlipped(), wasFlipped);
    EXPECT_TRUE (task->IsUndoable());
    task->UndoRedo();
    EXPECT_EQ (BytesOf (Bar()), before);
}

// A mark is found and dragged where its own note puts it: the widths a note drawn before left in
// the artist (a larger one, say) measure nothing.
TEST_F (DragTask, AMarkIsMeasuredByItsOwnNotesHead)
{
    CNote* n = AddQuarter (0, -4);
    ASSERT_NE (AddMarkTo (Bar(), n, 16, true), nullptr);
    Layout();
    n = FirstNote();
    CStaff* staff = ChainOf (*Bar()).staff;
    artist.UseMusicFont (-1, staff->GetMusicFontSize (s.get(), 0));
    const int type = TrackTypeOf (ChainOf (*Bar()));
    const auto rect = [&] {
        return n->GetMarkRect (artist, s.get(), ChainOf (*Bar()).page, *staff, type, Bar(), (float) s->GetBar (0)->SlotToX (n->GetSlot(), staff),
                               n->GetMark (0));
    };
    const TRect own = rect();
    artist.m_headWidth = 80.0f; // a note three times the size was painted last
    artist.m_stemWidth = 6.0f;
    const TRect after = rect();
    EXPECT_EQ (after.x, own.x);
    EXPECT_EQ (after.y, own.y);
    EXPECT_EQ (after.w, own.w);
    EXPECT_EQ (after.h, own.h);
    // pressed at its middle, the whole mark is taken
    auto task = PressPart (*s, Bar(), n, { own.x + own.w / 2, own.y + own.h / 2 }, CRawHead::kMarkHit, 0);
    ASSERT_NE (dynamic_cast<CDragMarkTask*> (task.get()), nullptr);
    EXPECT_EQ (static_cast<CDragMarkTask*> (task.get())->m_mode, CDragMarkTask::kWholeMark);
}

TEST_F (DragTask, TrillEndStopsAtItsNoteAndCarriesWholeBars)
{
    CNote* n = AddQuarter (480, -4);
    TMark* t = AddMarkTo (Bar(), n, 1, true);
    ASSERT_NE (t, nullptr);
    Layout();
    n = FirstNote();
    CStaff* staff = ChainOf (*Bar()).staff;
    artist.UseMusicFont (-1, staff->GetMusicFontSize (s.get(), 0));
    const int type = TrackTypeOf (ChainOf (*Bar()));
    const TRect r = n->GetMarkRect (artist, s.get(), ChainOf (*Bar()).page, *staff, type, Bar(), (float) s->GetBar (0)->SlotToX (n->GetSlot(), staff),
                                    n->GetMark (0));
    const TPoint p { r.x + r.w + 2, r.y + r.h / 2 }; // right of the sign: its end
    CBar* bar1 = s->GetBar (1);
    ASSERT_NE (bar1, nullptr);
    ASSERT_EQ (bar1->GetLine(), s->GetBar (0)->GetLine()) << "both measures on one system";
    struct Case
    {
        const char* what;
        int toX;
        int endBar; // -1: at the note's own slot in its bar
    };
    const int farRight = bar1->SlotToX (600, bar1->GetStaff (0));
    for (const Case& c : { Case { "left past the note", p.x - 200, -1 }, Case { "into the next bar", farRight, 1 } })
    {
        SCOPED_TRACE (c.what);
        n = FirstNote();
        n->GetMark (0)->trill.endBar = 0;
        n->GetMark (0)->trill.endSlot = (int16_t) (n->GetSlot() + 100);
        auto task = PressPart (*s, Bar(), n, p, CRawHead::kMarkHit, 0);
        ASSERT_EQ (static_cast<CDragMarkTask*> (task.get())->m_mode, 2);
        const int step = c.toX > p.x ? 1 : -1;
        for (int x = p.x + step; x != c.toX + step; x += step)
            task->MouseDrag ({ x, p.y });
        task->MouseUp ({ c.toX, p.y });
        const TMark* m = FirstNote()->GetMark (0);
        if (c.endBar < 0)
        {
            EXPECT_EQ (m->trill.endBar, 0);
            EXPECT_EQ (m->trill.endSlot, FirstNote()->GetSlot());
        }
        else
        {
            EXPECT_EQ (m->trill.endBar, c.endBar);
            EXPECT_NEAR (m->trill.endSlot, 600, 40);
        }
        task->UndoRedo();
    }
}

TEST_F (DragTask, ARestDragMovesItOneStaffPositionPerStep)
{
    auto* r = static_cast<CRest*> (Bar()->CreateItem (REST_OBJ, 0));
    TInsertRecord rec;
    rec.value = 1 - 7; // a whole rest
    r->IBarItemAt (rec);
    Layout();
    auto firstRest = [this] {
        for (CScoreItem* it = nullptr; Bar()->GetNextItem (it, 0);)
            if (it->IsRest())
                return static_cast<CRest*> (it);
        return static_cast<CRest*> (nullptr);
    };
    CRest* rest = firstRest();
    ASSERT_NE (rest, nullptr);
    const int startPos = rest->m_sPos;
    {
        std::unique_ptr<CDragTask> mark (NewItemDragTask (*rest, THitInfo { .part = 0, .kind = CRawHead::kMarkHit }));
        EXPECT_NE (dynamic_cast<CDragMarkTask*> (mark.get()), nullptr);
    }
    const TRect box = rest->GetRect (FixturePlace (*Bar(), &artist));
    const TPoint p { box.x + box.w / 2, box.y + box.h / 2 };
    TScoreCursor c = *s->ValidateCurrent();
    c.m_page = 0;
    s->FindStaffAt (p, &c);
    c.m_pItem = rest;
    s->SetCursor (c);
    THitInfo hit {};
    hit.item = rest;
    hit.trkBar = Bar();
    hit.bar = s->GetBar (0);
    rest->m_flags &= (uint8_t) ~CBarItem::kPartMark; // the insertion's transient mark
    const auto before = BytesOf (Bar());
    std::unique_ptr<CDragTask> task (NewItemDragTask (*rest, hit));
    EXPECT_EQ (typeid (*task), typeid (CDragTask));
    ASSERT_TRUE (task->Begin (s.get(), "Drag", rest));
    task->MouseDown (p);
    // jumps straight to three positions up: one staff position per event, never past it
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const int target = st->SPosToY (s->GetLine (0)->GetPage(), startPos + 3, 0, 0);
    int last = startPos;
    for (int i = 0; i < 8; ++i)
    {
        task->MouseDrag ({ p.x, target - (i & 1) });
        const int now = static_cast<CRest*> (task->GetItem())->m_sPos;
        EXPECT_GE (now, last);
        EXPECT_LE (now - last, 1) << "event " << i;
        last = now;
    }
    task->MouseUp ({ p.x, target });
    ASSERT_NE (firstRest(), nullptr);
    EXPECT_EQ (firstRest()->m_sPos, startPos + 3);
    EXPECT_TRUE (task->IsUndoable());
    task->UndoRedo();
    EXPECT_EQ (BytesOf (Bar()), before);
}

// Dragging a played end follows the pointer at the bar's clocks per pixel, kept fractional:
// at high zoom a bar is wider in pixels than it is long in clocks.
TEST_F (DragTask, PlayTimeDragScalesPixelsToClocksInFloatingPoint)
{
    AddQuarter (0, -4);
    for (int zoom : { 100, 800 })
    {
        SCOPED_TRACE (zoom);
        s->m_zoomPct = zoom;
        Layout();
        CNote* n = FirstNote();
        n->GetHead (0)->clocks = 480;
        n->GetHead (0)->offsetTime = 0;
        auto task = Press (n, HeadPoint (n));
        auto* drag = dynamic_cast<CDragNoteTask*> (task.get());
        ASSERT_NE (drag, nullptr);
        const int width = s->GetBar (0)->GetScreenWidth();
        ASSERT_GT (width, 0);
        TDragInfo d = task->GetInfo();
        d.at.m_bFollowItem = 0; // the end is dragged
        d.pixelDX = 10;
        drag->DragPlayTime (&d, FirstNote());
        const int want = 480 + (int) std::lround (10.0 * Bar()->GetBarClocks() / width);
        EXPECT_GT (want, 480);
        EXPECT_EQ (FirstNote()->GetHead (0)->clocks, want);
        task->MouseUp (task->GetInfo().start);
        task->UndoRedo();
    }
}

namespace
{
// "Edit MIDI data" and the quantize value for one test.
struct TMidiDataMode
{
    explicit TMidiDataMode (int quantizeIndex) : m_quantize (gPrefs.m_quantizeIndex)
    {
        gFlags[kFlagEditMidiData] = 1;
        gPrefs.m_quantizeIndex = quantizeIndex;
    }
    ~TMidiDataMode()
    {
        gFlags[kFlagEditMidiData] = 0;
        gPrefs.m_quantizeIndex = m_quantize;
    }
    int32_t m_quantize;
};
} // namespace

// In "Edit MIDI data" a tied chain drags as one played note: while the button is down its first
// head sounds to the chain's end and the tied head is marked as its continuation; at the release
// the first head gets its own length back and the shortening falls on the last head, which goes
// (with its tie, a rest taking its place) when less than half the quantize value would be left.
TEST_F (DragTask, ShorteningATiedChainInMidiDataShortensOrDropsItsLastHead)
{
    struct Case
    {
        const char* what;
        int pressBar, pressClock; // the half, or the tied quarter: the chain drags from its start
        int clocks;               // leftwards
        int quantizeIndex;        // 4 eighth: at least 120 stays; 3 quarter: 240
        bool hiddenBefore;
        bool lastGoes;
    };
    const Case cases[] = {
        { "shorter", 0, 960, 200, 4, false, false },
        { "a hidden tied head stays hidden", 0, 960, 200, 4, true, false },
        { "pressed on the tied quarter", 1, 0, 200, 4, false, false },
        { "past half a quarter", 0, 960, 400, 3, false, true },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE (k.what);
        TMidiDataMode mode (k.quantizeIndex);
        s->SetupNewScore (ProgramLayoutContext (s.get()), 1, 2, false);
        HalfTiedIntoTheLastBar();
        NoteAt (0, 1)->GetHead (0)->Set (CHead::kHidden, k.hiddenBefore);
        const juce::MemoryBlock before = SavedFile();
        int held = 0;
        auto task = DragPlayedBar (k.pressBar, k.pressClock, 0.75f, -PixelsFor (k.clocks, k.pressBar), [&] {
            // one played note: the first head holds the chain, the tied head is marked
            held = NoteAt (960)->GetHead (0)->clocks;
            const CHead* tied = NoteAt (0, 1)->GetHead (0);
            EXPECT_TRUE (tied->IsHidden());
            EXPECT_EQ (tied->reserved, 1);
            EXPECT_EQ (tied->clocks, 480);
        });
        ASSERT_TRUE (task->IsUndoable());
        const int change = held - 1440;
        EXPECT_LT (change, -k.clocks * 3 / 4) << "the end followed the pointer";
        EXPECT_GT (change, -k.clocks * 5 / 4);
        const CHead* first = NoteAt (960)->GetHead (0);
        if (! k.lastGoes)
        {
            EXPECT_EQ (first->clocks, 960);
            EXPECT_TRUE (first->Has (CHead::kTieOut));
            const CHead* last = NoteAt (0, 1)->GetHead (0);
            EXPECT_EQ (last->clocks, 480 + change);
            EXPECT_EQ (last->IsHidden(), k.hiddenBefore);
            EXPECT_EQ (last->reserved, 0);
            EXPECT_TRUE (last->Has (CHead::kTieIn));
        }
        else
        {
            // the quarter would keep less than 240: it goes, and what it kept sounds on the half
            EXPECT_EQ (NoteAt (0, 1), nullptr);
            EXPECT_EQ (first->clocks, 1440 + change);
            EXPECT_FALSE (first->Has (CHead::kTieOut));
            EXPECT_EQ (FirstOf<CTie> (TIE_OBJ), nullptr);
            auto* rest = FirstOf<CBarItem> (REST_OBJ, 1);
            ASSERT_NE (rest, nullptr);
            EXPECT_EQ (rest->GetClock(), 0) << "rests fill the beats up to the B4";
            ASSERT_NE (NoteAt (960, 1), nullptr);
        }
        CheckUndoRedo (*task, before);
    }
}

// A chain dragged longer is notated again over its bars: here the half tied to a quarter becomes
// a half tied to a half, over the rest that followed the quarter.
TEST_F (DragTask, LengtheningATiedChainInMidiDataNotatesItAgainAndUndoes)
{
    TMidiDataMode mode (3);
    HalfTiedIntoTheLastBar();
    const juce::MemoryBlock before = SavedFile();
    int held = 0;
    auto task = DragPlayedBar (0, 960, 0.75f, PixelsFor (480), [&] { held = NoteAt (960)->GetHead (0)->clocks; });
    ASSERT_TRUE (task->IsUndoable());
    EXPECT_GT (held, 1440 + 360);
    EXPECT_LT (held, 1440 + 600);
    CNote* first = NoteAt (960);
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->GetHead (0)->Has (CHead::kTieOut));
    EXPECT_EQ (Bar()->GetTiedLength (first, 0, true), 1920) << "notated: half tied to half";
    CNote* tied = NoteAt (0, 1);
    ASSERT_NE (tied, nullptr);
    EXPECT_TRUE (tied->GetHead (0)->Has (CHead::kTieIn));
    EXPECT_EQ ((int) tied->GetDuration(), 960);
    EXPECT_FALSE (tied->GetHead (0)->IsHidden());
    // the quarter rest it now covers went; the B4 stays on beat 3
    EXPECT_EQ (FirstOf<CBarItem> (REST_OBJ, 1), nullptr);
    CNote* b4 = NoteAt (960, 1);
    ASSERT_NE (b4, nullptr);
    EXPECT_EQ (b4->GetHead (0)->pitch, 71);
    CheckUndoRedo (*task, before);
}

// Dragging the played start of a tied chain later moves only its start: its end stays where it
// was.
TEST_F (DragTask, MovingATiedChainsPlayedStartLeavesItsEnd)
{
    TMidiDataMode mode (4);
    HalfTiedIntoTheLastBar();
    int held = 0;
    auto task = DragPlayedBar (0, 960, 0.25f, PixelsFor (120), [&] { held = NoteAt (960)->GetHead (0)->clocks; });
    ASSERT_TRUE (task->IsUndoable());
    const CHead* first = NoteAt (960)->GetHead (0);
    const int moved = first->offsetTime;
    EXPECT_GT (moved, 60);
    EXPECT_EQ (held, 1440 - moved);
    EXPECT_EQ (first->clocks, 960 - moved);
    EXPECT_EQ (NoteAt (0, 1)->GetHead (0)->clocks, 480);
    EXPECT_FALSE (NoteAt (0, 1)->GetHead (0)->IsHidden());
}

// A multi-measure rest stays in its measure: its ends change its width by the whole distance
// dragged (a pixel step is less than the 16 units of one percent), its body moves the count.
TEST_F (DragTask, AMultiMeasureRestsEndWidensItAndItsBodyMovesTheCount)
{
    CMultiRest proto;
    proto.m_pctWidth = 50;
    s->MakeMultiRests (ProgramLayoutContext (s.get()), 0, 2, 2, 9999, &proto);
    Layout (2);
    auto rest = [this] { return FirstOf<CMultiRest> (MULTIREST_OBJ); };
    ASSERT_NE (rest(), nullptr);
    rest()->m_pctWidth = 50;
    const auto before = BytesOf (Bar());
    auto drag = [this, &rest] (bool rightEnd, int dx, int dy) {
        TPoint a, b;
        EXPECT_TRUE (rest()->FindEndPoints (s->GetPage (0), s->GetBar (0), s->GetLine (0)->GetStaff (0), a, b));
        const TPoint p = rightEnd ? b : TPoint { (a.x + b.x) / 2, a.y };
        THitInfo hit {};
        EXPECT_TRUE (rest()->PtInItem (FixturePlace (*Bar(), &artist), p, hit));
        EXPECT_EQ (hit.kind, rightEnd ? 100 : 1);
        TScoreCursor c = *s->ValidateCurrent();
        c.m_page = 0;
        s->FindStaffAt (p, &c);
        c.m_pItem = rest();
        s->SetCursor (c);
        hit.item = rest();
        hit.trkBar = Bar();
        hit.bar = s->GetBar (0);
        std::unique_ptr<CDragTask> task (NewItemDragTask (*rest(), hit));
        EXPECT_TRUE (task->Begin (s.get(), "Drag", rest()));
        task->MouseDown (p);
        TPoint at = p;
        for (int i = 0; i < std::abs (dx) + std::abs (dy); ++i)
        {
            at.x += i < std::abs (dx) ? (dx > 0 ? 1 : -1) : 0;
            at.y += i >= std::abs (dx) ? (dy > 0 ? 1 : -1) : 0;
            task->MouseDrag (at);
        }
        task->MouseUp (at);
        return task;
    };
    const int pixels = 40;
    const float units = (float) pixels / s->PageToScreen (1.0f);
    auto widen = drag (true, pixels, 0);
    ASSERT_NE (rest(), nullptr) << "still in its measure";
    EXPECT_NEAR (rest()->m_pctWidth, 50 + units / 16.0f, 1.0f);
    EXPECT_EQ (rest()->GetSlot(), proto.GetSlot());
    auto lower = drag (false, 0, -20);
    EXPECT_GT (rest()->m_vOffset, 0) << "dragged up: the count moves away from the staff";
    lower->UndoRedo();
    widen->UndoRedo();
    EXPECT_EQ (BytesOf (Bar()), before);
}

namespace
{
// Both quarter notes of bar 0 selected and a group drag pressed on the first one's head, the
// press hit of the given kind (18: the head's velocity bar).
std::unique_ptr<CDragGroupTask> PressGroup (CScore& s, CTrkBar& tb, CNote* n, TPoint p, int kind)
{
    CSelect* sel = s.GetSelection();
    sel->DeselectAll (gArtist);
    for (CScoreItem* it = nullptr; tb.GetNextNoteAll (it);)
        sel->AddItem (it, -32767, &tb, nullptr);
    sel->CountSelection();
    TScoreCursor c = *s.ValidateCurrent();
    s.FindStaffAt (p, &c);
    c.m_pItem = n;
    s.SetCursor (c);
    auto task = std::make_unique<CDragGroupTask>();
    THitInfo hit {};
    hit.kind = kind;
    hit.trkBar = &tb;
    task->SetPressHit (hit);
    EXPECT_TRUE (task->Begin (&s, "Drag Symbols", n));
    task->MouseDown (p);
    return task;
}
} // namespace

// In "Edit MIDI data" a group drag on a velocity bar changes every selected head's velocity, and
// a sideways group drag on a played bar moves every selected head's played end.
TEST_F (DragTask, GroupDragInMidiDataChangesEverySelectedHeadsVelocityAndPlayedEnd)
{
    TMidiDataMode mode (3);
    AddQuarter (0, -4);
    AddQuarter (480, -2);
    Layout();
    std::vector<CNote*> notes { NoteAt (0), NoteAt (480) };
    ASSERT_NE (notes[0], nullptr);
    ASSERT_NE (notes[1], nullptr);
    const int v0 = notes[0]->GetHead (0)->onVelocity, v1 = notes[1]->GetHead (0)->onVelocity;
    ASSERT_LT (std::max (v0, v1), 117);
    {
        const TPoint p = HeadPoint (notes[0]);
        auto task = PressGroup (*s, *Bar(), notes[0], p, 18);
        for (int y = p.y - 1; y >= p.y - 10; --y)
            task->MouseDrag ({ p.x, y });
        task->MouseUp ({ p.x, p.y - 10 });
        EXPECT_EQ (notes[0]->GetHead (0)->onVelocity, v0 + 10);
        EXPECT_EQ (notes[1]->GetHead (0)->onVelocity, v1 + 10);
        EXPECT_EQ (notes[0]->GetHead (0)->pitch, 64) << "a velocity drag leaves the pitch";
        ASSERT_TRUE (task->IsUndoable());
        task->UndoRedo();
        notes = { NoteAt (0), NoteAt (480) }; // the records the undo put back
        EXPECT_EQ (notes[0]->GetHead (0)->onVelocity, v0) << "undo";
        EXPECT_EQ (notes[1]->GetHead (0)->onVelocity, v1);
    }
    {
        const int l0 = notes[0]->GetHead (0)->clocks, l1 = notes[1]->GetHead (0)->clocks;
        const TRect r = notes[0]->GetExtraRect (FixturePlace (*Bar(), &artist), 0);
        const TPoint p { r.x + r.w * 3 / 4, r.y + r.h / 2 }; // the right half: the played end
        auto task = PressGroup (*s, *Bar(), notes[0], p, 0);
        const int dx = PixelsFor (120);
        for (int x = p.x + 1; x <= p.x + dx; ++x)
            task->MouseDrag ({ x, p.y });
        task->MouseUp ({ p.x + dx, p.y });
        const int grown = notes[0]->GetHead (0)->clocks - l0;
        EXPECT_GT (grown, 60);
        EXPECT_EQ (notes[1]->GetHead (0)->clocks - l1, grown) << "every selected head the same";
        EXPECT_EQ (notes[0]->GetClock(), 0) << "the notes stay in their slots";
        EXPECT_EQ (notes[1]->GetClock(), 480);
    }
}

namespace
{
// With automatic spacing: a second track of sixteenths under the first, so that a new beat chart
// of bar 0 moves its notes too.
struct DragOverTwoTracks : DragTask
{
    void SetUp() override
    {
        DragTask::SetUp();
        gPrefs.m_bAutoSpace = 1;
        ASSERT_EQ (s->InsertTrack (LayoutContextOf (s.get(), &gScreenArtist, {}), 0, true, 0), 1);
        for (int clock = 0; clock < 1920; clock += 120)
        {
            CTrkBar* tb = s->GetTrkBar (1, 0);
            auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
            TInsertRecord rec;
            rec.clock = clock;
            rec.slot = clock * 1024 / 1920;
            rec.value = 5;
            rec.sPos = -4;
            rec.pitch = 64;
            n->IBarItemAt (ChainOf (*tb), rec);
            n = AddChordHeads (*tb, n, { -4 });
            n->GetHead (0)->pitch = 64;
        }
    }
    void TearDown() override
    {
        gPrefs = m_prefs;
        DragTask::TearDown();
    }
    // Bar 0 of both tracks spaced, the page laid out; where the other track's notes stand.
    std::vector<int> LayOut()
    {
        for (int t = 0; t < 2; ++t)
            for (int b = 0; b < 2; ++b)
                s->GetTrkBar (t, b)->RedoSlots (0, 0x7fff);
        Layout (2);
        EXPECT_EQ (s->GetBar (1)->GetLine(), s->GetBar (0)->GetLine()) << "one system";
        return OtherPlaces();
    }
    // Where the other track's notes stand in bar 0.
    std::vector<int> OtherPlaces()
    {
        std::vector<int> out;
        CBar* bar = s->GetBar (0);
        for (CScoreItem* it = nullptr; s->GetTrkBar (1, 0)->GetNextNoteAll (it);)
            out.push_back (bar->SlotToX (static_cast<CBarItem*> (it)->GetSlot(), bar->GetStaff (1)));
        return out;
    }
    TPreferences m_prefs = gPrefs;
};
} // namespace

// An arpeggio pushed sideways respaces its system: undo puts back the other track and the
// measures' widths too.
TEST_F (DragOverTwoTracks, ArpeggioDraggedSidewaysUndoesItsSystemsRespacing)
{
    CNote* n = AddQuarter (480, -4);
    ASSERT_NE (AddMarkTo (Bar(), n, 31, true), nullptr);
    AddQuarter (0, 0);
    const std::vector<int> other = LayOut();
    ASSERT_EQ (other.size(), 16u);
    const juce::MemoryBlock before = SavedFile();
    n = NoteAt (480);
    ASSERT_TRUE (n->GetMark (0)->IsArpeggio());
    CStaff* staff = ChainOf (*Bar()).staff;
    artist.UseMusicFont (-1, staff->GetMusicFontSize (s.get(), 0));
    const TRect r = n->GetMarkRect (artist, s.get(), ChainOf (*Bar()).page, *staff, TrackTypeOf (ChainOf (*Bar())), Bar(),
                                    (float) s->GetBar (0)->SlotToX (n->GetSlot(), staff), n->GetMark (0));
    const TPoint p { r.x + r.w / 2, r.y + r.h / 2 };
    auto task = PressPart (*s, Bar(), n, p, CRawHead::kMarkHit, 0);
    ASSERT_NE (dynamic_cast<CDragMarkTask*> (task.get()), nullptr);
    int x = p.x;
    for (int i = 0; i < 30; ++i)
        task->MouseDrag ({ --x, p.y });
    task->MouseUp ({ x, p.y });
    ASSERT_TRUE (task->GetInfo().hLock);
    ASSERT_TRUE (task->IsUndoable());
    EXPECT_NE (OtherPlaces(), other) << "the other track made room";
    CheckUndoRedo (*task, before);
}

// A tied note dragged up a semitone takes a sharp, which needs room after the sixteenth before
// it: the measure's new chart moves the other track, and undo puts it back.
TEST_F (DragOverTwoTracks, TiedNoteDraggedUpUndoesTheOtherTracksRespacing)
{
    const uint8_t chromatic = gPrefs.m_bDragChromatic;
    gPrefs.m_bDragChromatic = 1;
    AddQuarter (0, 0, 0, 2)->GetHead (0)->clocks = 960;
    AddQuarter (960, 0, 0, 5)->GetHead (0)->clocks = 120; // B4 sixteenths
    AddQuarter (1080, 0, 0, 5)->GetHead (0)->clocks = 120;
    CNote* tied = AddQuarter (1200, -2, 0, 4); // G4 eighth tied to the next measure
    tied->GetHead (0)->clocks = 240;
    AddQuarter (1440, 0);
    CNote* to = AddQuarter (0, -2, 1);
    Tie (tied, to, 0, 1);
    Bar (1)->FillGaps (ProgramLayoutContext (Bar (1)->m_pScore), { 0, 0 }, -1, false, true, 0x7fff);
    const std::vector<int> other = LayOut();
    ASSERT_EQ (other.size(), 16u);
    const juce::MemoryBlock before = SavedFile();
    CNote* n = NoteAt (1200);
    const TPoint p = HeadPoint (n);
    auto task = Press (n, p);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
    int y = p.y;
    for (int i = 0; (float) i < space * 0.75f; ++i)
        task->MouseDrag ({ p.x, --y });
    task->MouseUp ({ p.x, y });
    gPrefs.m_bDragChromatic = chromatic;
    ASSERT_TRUE (task->IsUndoable());
    EXPECT_EQ (NoteAt (1200)->GetHead (0)->pitch, 68) << "G#4";
    EXPECT_NE (OtherPlaces(), other) << "the other track made room for the sharp";
    CheckUndoRedo (*task, before);
}

// A note with a sharp dragged onto the next beat leaves the measure's start: the sharp's room
// there goes, the other track moves, and undo puts it back.
TEST_F (DragOverTwoTracks, NoteDraggedToAnotherBeatUndoesTheOtherTracksRespacing)
{
    CNote* sharp = AddQuarter (0, -2);
    sharp->GetHead (0)->pitch = 68; // G#4
    sharp->GetHead (0)->SetAccidental (1);
    sharp->GetHead (0)->Set (CHead::kShowAcc, true);
    AddQuarter (960, 0);
    AddQuarter (1440, 0);
    Bar()->FillGaps (ProgramLayoutContext (Bar()->m_pScore), { 0, 0 }, -1, false, true, 0x7fff);
    const std::vector<int> other = LayOut();
    ASSERT_EQ (other.size(), 16u);
    const juce::MemoryBlock before = SavedFile();
    CNote* n = FirstNote();
    CBarItem* rest = FirstOf<CBarItem> (REST_OBJ);
    ASSERT_NE (rest, nullptr);
    const TPoint p = HeadPoint (n);
    CBar* bar = s->GetBar (0);
    const int target = (bar->SlotToX (rest->GetSlot(), bar->GetStaff (0)) + bar->SlotToX (Bar()->ClockToSlotOf (960), bar->GetStaff (0))) / 2;
    auto task = Press (n, p);
    for (int x = p.x + 1; x <= target; ++x)
        task->MouseDrag ({ x, p.y });
    task->MouseUp ({ target, p.y });
    ASSERT_TRUE (task->IsUndoable());
    ASSERT_EQ (FirstNote()->GetClock(), 480);
    ASSERT_TRUE (FirstNote()->GetHead (0)->Has (CHead::kShowAcc));
    EXPECT_NE (OtherPlaces(), other) << "the other track's start lost the sharp's room";
    CheckUndoRedo (*task, before);
}
