// The page's mouse road: presses, drags and releases on a page pane select, drag notes and
// leave undo entries as a user's mouse would.
#include "tasks/CDragTask.h"
#include "commands/CurrentRecords.h"
#include "support/FixturePlace.h"
#include "commands/ProgramLayoutContext.h"
#include "dialogs/CTooManyBeats.h"
#include "PageMouseFixture.h"
#include "app/Flags.h"
#include "items/CTie.h"
#include "panels/tools/TToolState.h"
#include "tasks/CTaskRunner.h"
#include "commands/CommandHit.h"
#include "score/TRecordChain.h"

TEST_F (PageMouseTest, ClicksSelectShiftAddsAndPaperDeselects)
{
    OpenNotes();
    auto notes = Notes();
    ASSERT_EQ (notes.size(), 2u);
    const auto first = HeadOf (notes[0]), second = HeadOf (notes[1]);
    Click (first);
    EXPECT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_FALSE (Notes()[1]->GetHead (0)->IsSelected());

    Click (second, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_TRUE (Notes()[1]->GetHead (0)->IsSelected());

    CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
    Click ({ first.x, st->GetTopLineY (gActiveScore->GetPage (0), 0) - 6 * (int) st->GetSpaceSize (gActiveScore, 0) });
    EXPECT_FALSE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_FALSE (Notes()[1]->GetHead (0)->IsSelected());
}

TEST_F (PageMouseTest, APressWithinTwoPixelsLeavesNoUndoEntry)
{
    CScore* s = OpenNotes();
    const auto p = HeadOf (Notes()[0]);
    const int undo = s->GetUndoCount();
    Pane()->mouseDown (At (p));
    Pane()->mouseDrag (At (p + juce::Point<int> (2, -2), juce::ModifierKeys::leftButtonModifier, p));
    Pane()->mouseUp (At (p + juce::Point<int> (1, -1), {}, p));
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (Notes()[0]->GetHead (0)->pitch, 64);
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr);
}

TEST_F (PageMouseTest, DraggingE4UpMakesF4WithAnUndoEntry)
{
    CScore* s = OpenNotes();
    const auto p = HeadOf (Notes()[0]);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s, 0);
    Pane()->mouseDown (At (p));
    auto q = p;
    // one-pixel moves to the first whole pixel past half a space: one staff position
    for (int i = 0; i < (int) (space / 2) + 1; ++i)
    {
        q.y -= 1;
        Pane()->mouseDrag (At (q, juce::ModifierKeys::leftButtonModifier, p));
    }
    Pane()->mouseUp (At (q, {}, p));
    EXPECT_EQ (Notes()[0]->GetHead (0)->pitch, 65);
    EXPECT_EQ (Notes()[0]->GetHead (0)->sPos, -3);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (Notes()[0]->GetHead (0)->pitch, 64);
}

// In "Edit MIDI data" a press on the right half of a note's played bar drags its end: a half
// tied over the bar line to a quarter drags as one note and the quarter takes the shortening,
// as one undo step.
TEST_F (PageMouseTest, InMidiDataModeDraggingATiedHalfsEndShortensItsTiedQuarter)
{
    struct TMode
    {
        TMode() : quantize (gPrefs.m_quantizeIndex)
        {
            gFlags[kFlagEditMidiData] = 1;
            gPrefs.m_quantizeIndex = 4; // an eighth: a tied head keeps at least 120 clocks
        }
        ~TMode()
        {
            gFlags[kFlagEditMidiData] = 0;
            gPrefs.m_quantizeIndex = quantize;
        }
        int32_t quantize;
    } mode;
    // bar 2: a G4 half on beat 3 tied to the G4 quarter that opens bar 3
    CScore* s = OpenNotes (3, [] (CScore& score) {
        CNote* notes[2] {};
        for (int b : { 1, 2 })
        {
            CTrkBar* tb = score.GetTrkBar (0, b);
            const int clock = b == 1 ? 960 : 0;
            auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
            TInsertRecord rec;
            rec.clock = clock;
            rec.slot = clock * 1024 / 1920;
            rec.sPos = -2;
            rec.pitch = 67;
            rec.value = b == 1 ? 2 : 3;
            rec.headClocks = b == 1 ? 960 : 480;
            n->IBarItemAt (ChainOf (*tb), rec);
            n = AddChordHeads (*tb, n, { -2 });
            n->GetHead (0)->pitch = 67;
            n->GetHead (0)->clocks = (uint16_t) rec.headClocks;
            notes[b - 1] = n;
        }
        notes[0]->GetHead (0)->Set (CHead::kTieOut, true);
        notes[1]->GetHead (0)->Set (CHead::kTieIn, true);
        CTrkBar* tb = score.GetTrkBar (0, 1);
        auto* t = static_cast<CTie*> (tb->CreateItem (TIE_OBJ, 960, true));
        t->FillIn (0, 0, 960, 512, 0, -2, 0, true, true, false);
        t->m_endBar = 1;
        t->SetPitch (67);
        for (int b : { 1, 2 })
        {
            CTrkBar* tb = score.GetTrkBar (0, b);
            tb->FillGaps (ProgramLayoutContext (tb->m_pScore), { 0, 0 }, -1, false, true, 0x7fff);
            tb->RedoSlots (0, 0x7fff);
            score.GetBar (b)->BuildBeatChart (ProgramLayoutContext (score.GetBar (b)->m_pScore), true);
        }
    });
    auto noteIn = [] (int b) {
        CScoreItem* it = nullptr;
        return gActiveScore->GetTrkBar (0, b)->GetNextNoteAll (it) ? static_cast<CNote*> (it) : nullptr;
    };
    ASSERT_NE (noteIn (1), nullptr);
    ASSERT_NE (noteIn (2), nullptr);
    const TRect r = noteIn (1)->GetExtraRect (FixturePlace (*gActiveScore->GetTrkBar (0, 1), gArtist), 0);
    const juce::Point<int> p (r.x + r.w * 3 / 4, r.y + r.h / 2);
    const int dx = 200 * s->GetBar (1)->GetScreenWidth() / 1920;
    ASSERT_GT (dx, 3);
    const int undo = s->GetUndoCount();
    DragBy (p, { -dx, 0 });
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag");
    EXPECT_EQ (noteIn (1)->GetHead (0)->clocks, 960);
    const int last = noteIn (2)->GetHead (0)->clocks;
    EXPECT_LT (last, 480 - 150);
    EXPECT_GT (last, 480 - 250);
    EXPECT_FALSE (noteIn (2)->GetHead (0)->IsHidden());
    CTaskRunner::Undo (*s);
    EXPECT_EQ (noteIn (2)->GetHead (0)->clocks, 480);
}

TEST_F (PageMouseTest, ARubberBandSelectsWhatItMeets)
{
    OpenNotes();
    const auto a = HeadOf (Notes()[0]), b = HeadOf (Notes()[1]);
    CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
    const CPage* page = gActiveScore->GetPage (0);
    const juce::Point<int> from { a.x - 20, st->GetTopLineY (page, 0) - 5 * (int) st->GetSpaceSize (gActiveScore, 0) };
    Pane()->mouseDown (At (from));
    const juce::Point<int> to { (a.x + b.x) / 2, st->GetBottomLineY (page, 0) + 30 };
    for (int i = 1; i <= 4; ++i)
        Pane()->mouseDrag (At (from + (to - from) * i / 4, juce::ModifierKeys::leftButtonModifier, from));
    ASSERT_NE (gScoreView->m_pDragTask, nullptr);
    EXPECT_EQ (gScoreView->m_pDragTask->GetBand().w, to.x - from.x);
    Pane()->mouseUp (At (to, {}, from));
    EXPECT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_FALSE (Notes()[1]->GetHead (0)->IsSelected());
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr); // the band goes with the release
}

TEST_F (PageMouseTest, AMiddleClickCopiesTheSelectionAndPastesItThere)
{
    CScore* s = OpenNotes();
    Click (HeadOf (Notes()[0]));
    ASSERT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    CBar* second = s->GetBar (1);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const juce::Point<int> p { second->GetLeft() + 4, st->GetStaffY (s->GetPage (0), 0) };
    Click (p, juce::ModifierKeys::middleButtonModifier);
    EXPECT_TRUE (CTaskRunner::GetUndoText (*s).contains ("Paste")) << CTaskRunner::GetUndoText (*s);
    CScoreItem* it = nullptr;
    EXPECT_TRUE (s->GetTrkBar (0, 1)->GetNextNoteAll (it));
}

TEST_F (PageMouseTest, DraggingARestRepaintsItsTrackBarGrownByHalfItsHeightAndAnInch)
{
    CScore* s = OpenNotes();
    ASSERT_EQ (s->GetZoom(), 100);
    CTrkBar* tb = s->GetTrkBar (0, 0);
    CBarItem* rest = nullptr;
    for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it) && rest == nullptr;)
        if (it->IsRest())
            rest = static_cast<CBarItem*> (it);
    ASSERT_NE (rest, nullptr);
    const TRect restRect = rest->GetRect (FixturePlace (*tb, gArtist));
    const TRect bar = tb->GetRect();
    const juce::Point<int> from { restRect.x + restRect.w / 2, restRect.y + restRect.h / 2 };
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s, 0);

    std::vector<std::vector<TRepaintRec>> painted;
    gDocManager.SetRepaintSpy ([&] (const std::vector<TRepaintRec>& r) { painted.push_back (r); });
    Pane()->mouseDown (At (from));
    auto q = from;
    for (int i = 0; (float) i < space; ++i)
    {
        q.y += 1;
        Pane()->mouseDrag (At (q, juce::ModifierKeys::leftButtonModifier, from));
    }
    gDocManager.SetRepaintSpy ({});
    Pane()->mouseUp (At (q, {}, from));

    constexpr int inch = 93; // one inch at zoom 100
    const juce::Rectangle<int> grown (bar.x - inch, bar.y - bar.h / 2 - inch, bar.w + 2 * inch, bar.h + 2 * (bar.h / 2) + 2 * inch);
    int steps = 0;
    for (const auto& step : painted)
    {
        if (step.empty())
            continue; // a step that moved nothing
        ++steps;
        ASSERT_EQ (step.size(), 1u) << "one page only";
        EXPECT_EQ (step[0].page, 0);
        const juce::Rectangle<int> r (step[0].x, step[0].y, step[0].w, step[0].h);
        EXPECT_TRUE (r.contains (grown)) << r.toString() << " holds " << grown.toString();
        EXPECT_LE (r.getHeight(), grown.getHeight() + 2 * inch) << "no more than the bar and the rest's own area";
    }
    EXPECT_GT (steps, 0) << "the drag steps repaint";
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag");
}

namespace
{
// The pencil with the Notes palette on a value; everything it touches is put back.
class PencilTest : public PageMouseTest
{
protected:
    void SetUp() override
    {
        PageMouseTest::SetUp();
        m_pencil.emplace();
        TQuarterNotePencil::Apply();
    }
    void TearDown() override
    {
        m_pencil.reset();
        PageMouseTest::TearDown();
    }
    // The notes fixture with the pencil chosen (opening a score sets the tool block).
    CScore* Open()
    {
        CScore* s = OpenNotes();
        gCursorMode = kPencil;
        gToolPanelPage = kSymbolsPage;
        gToolSet = kNotesPalette;
        return s;
    }
    // The point of bar `bar`'s slot at a staff position of the first staff.
    static juce::Point<int> At (int bar, int clock, int sPos)
    {
        CBar* b = gActiveScore->GetBar (bar);
        CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
        return { b->SlotToX (b->ClockToSlot (clock, false), st), st->SPosToY (gActiveScore->GetPage (0), sPos, 0, 0) };
    }
    static std::vector<CRawHead*> NotesIn (int bar)
    {
        std::vector<CRawHead*> out;
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (0, bar)->GetNextNoteRestAll (it);)
            if (it->IsNote())
                out.push_back (static_cast<CRawHead*> (it));
        return out;
    }
    static CNote* NoteAt (int bar, int clock)
    {
        for (CRawHead* r : NotesIn (bar))
            if (r->GetClock() == clock)
                return static_cast<CNote*> (r);
        return nullptr;
    }
    std::optional<TQuarterNotePencil> m_pencil;
};
} // namespace

TEST_F (PencilTest, AClickInsertsTheToolsNoteAtTheSlotAndStaffPositionAsOneUndoStep)
{
    CScore* s = Open();
    const std::string before = TaskCheck::Saved (*s);
    const int undo = s->GetUndoCount();
    Click (At (0, 480, 2)); // on the rest after E4
    CNote* n = NoteAt (0, 480);
    ASSERT_NE (n, nullptr);
    EXPECT_EQ (n->GetHead (0)->sPos, 2);
    EXPECT_EQ (n->GetHead (0)->pitch, 74); // D5 in the treble clef
    EXPECT_EQ (n->GetDuration(), 480.0);
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Note");
    const std::string after = TaskCheck::Saved (*s);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    CTaskRunner::Redo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), after));
}

// The commands that follow an entry (the item menu, the erase of what was hit) act on the new
// note: it is the last hit once the click is done.
TEST_F (PencilTest, AfterTheClickTheNewNoteIsTheLastHit)
{
    CScore* s = Open();
    Click (At (1, 0, 0));
    CNote* n = NoteAt (1, 0);
    ASSERT_NE (n, nullptr);
    const THitInfo hit = PageViewHit();
    EXPECT_EQ (hit.item, n);
    EXPECT_EQ (hit.trkBar, s->GetTrkBar (0, 1));
    EXPECT_EQ (hit.part, 0);
}

// A page pane outlives the score it showed, and its last hit names that score's records: a
// score that goes takes every pane's hit with it.
TEST_F (PencilTest, AScoreThatGoesLeavesNoPaneHitBehind)
{
    CScore* s = Open();
    Click (At (1, 0, 0));
    ASSERT_NE (PageViewHit().item, nullptr);
    {
        CScore other;
        ASSERT_TRUE (other.SetupNewScore (ProgramLayoutContext (&other), 1, 1, true));
    }
    const THitInfo hit = Pane()->m_hit.info;
    EXPECT_EQ (hit.item, nullptr);
    EXPECT_EQ (hit.bar, nullptr);
    EXPECT_EQ (hit.trkBar, nullptr);
    EXPECT_EQ (gActiveScore, s);
}

// A controller curve whose release never came (its score went first) leaves points behind; the
// next pencil click enters its note as its own undo step all the same.
TEST_F (PencilTest, PointsOfAnUnfinishedCurveDoNotTakeTheClick)
{
    CScore* s = Open();
    gDataCurve.assign (1, { 5, 5 });
    const int undo = s->GetUndoCount();
    Click (At (1, 0, 0));
    gDataCurve.clear();
    ASSERT_NE (NoteAt (1, 0), nullptr);
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Note");
}

// With "Advance cursor when entering notes" the insertion point moves past a pencil note; at the
// end of the last measure it stays at that measure's end.
TEST_F (PencilTest, AnInsertedNoteMovesTheInsertionPointPastIt)
{
    CScore* s = Open();
    gPrefs.m_bAdvanceCursor = 1;
    Click (At (0, 480, 2));
    ASSERT_NE (NoteAt (0, 480), nullptr);
    EXPECT_EQ (s->GetCursor().m_bar, 0);
    EXPECT_EQ (s->GetCursor().m_clock, 960.0);
    EXPECT_EQ (s->GetCursor().m_slot, s->GetBar (0)->ClockToSlot (960, false));

    // a whole note fills the last measure: the point stays at its end
    gToolState.m_noteValue = 1;
    Click (At (1, 0, 0));
    ASSERT_EQ (NotesIn (1).size(), 1u);
    EXPECT_EQ (s->GetCursor().m_bar, 1);
    EXPECT_EQ (s->GetCursor().m_slot, 1023);
}

TEST_F (PencilTest, TheNoteTakesTheToolsDotsAndTheToolKeepsThem)
{
    Open();
    gToolState.m_dots = 1;
    Click (At (1, 0, 0));
    const auto notes = NotesIn (1);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0]->GetDuration(), 720.0);
    EXPECT_EQ (gToolState.m_dots, 1);
    gToolState.m_dots = 0;
}

TEST_F (PencilTest, ARestToolInsertsARest)
{
    CScore* s = Open();
    gToolState.m_noteValue = 9 + 2; // half rest
    Click (At (1, 0, 0));
    int rests = 0;
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 1)->GetNextNoteRestAll (it);)
        if (it->IsRest() && static_cast<CRawHead*> (it)->GetDuration() == 960.0 && it->GetClock() == 0)
            ++rests;
    EXPECT_EQ (rests, 1);
    EXPECT_TRUE (NotesIn (1).empty());
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Note");
}

TEST_F (PencilTest, TheSamePressDragsTheNewNote)
{
    CScore* s = Open();
    const auto p = At (1, 0, 0);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s, 0);
    Pane()->mouseDown (PageMouseTest::At (p));
    auto q = p;
    // one-pixel moves to the first whole pixel past half a space: one staff position
    for (int i = 0; i < (int) (space / 2) + 1; ++i)
    {
        q.y -= 1;
        Pane()->mouseDrag (PageMouseTest::At (q, juce::ModifierKeys::leftButtonModifier, p));
    }
    Pane()->mouseUp (PageMouseTest::At (q, {}, p));
    const auto notes = NotesIn (1);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (static_cast<CNote*> (notes[0])->GetHead (0)->sPos, 1); // B4 dragged to C5
    EXPECT_EQ (static_cast<CNote*> (notes[0])->GetHead (0)->pitch, 72);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Note");
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (NotesIn (1).empty());
}

TEST_F (PencilTest, AnAccidentalEarlierInTheBarCarriesUnlessTheToolNamesOne)
{
    CScore* s = Open();
    // E4 at the bar's start becomes Eb4
    CNote* e = Notes()[0];
    e->GetHead (0)->SetAccidental (2);
    e->GetHead (0)->pitch = 63;
    s->GetTrkBar (0, 0)->RedoAccidentals();
    Click (At (0, 480, -4));
    CNote* carried = NoteAt (0, 480);
    ASSERT_NE (carried, nullptr);
    EXPECT_EQ (carried->GetHead (0)->pitch, 63);
    CTaskRunner::Undo (*s);

    gToolState.m_accidental = 3; // natural
    Click (At (0, 480, -4));
    CNote* natural = NoteAt (0, 480);
    ASSERT_NE (natural, nullptr);
    EXPECT_EQ (natural->GetHead (0)->pitch, 64);
    EXPECT_EQ (gToolState.m_accidental, 0);
}

TEST_F (PencilTest, AutoCorrectAsksBeforeOverfillingAMeasure)
{
    CScore* s = Open();
    gPrefs.m_bAutoCorrect = 1;
    gToolState.m_noteValue = 2; // a half note on the last beat of the full first measure
    const std::string before = TaskCheck::Saved (*s);
    const int undo = s->GetUndoCount();
    for (const int answer : { 2, 1, 0 }) // No, Yes, Escape
    {
        SCOPED_TRACE (answer);
        juce::String shown;
        this->answer = [answer, &shown] (const TModalRequest& r) {
            if (auto* dlg = dynamic_cast<CTooManyBeats*> (r.component))
                shown = dlg->m_lines[0] + "\n" + dlg->m_lines[1] + "\n" + dlg->m_lines[2];
            return TModalAnswer { answer, {} };
        };
        m_requests.clear();
        Click (At (0, 1440, 0));
        ASSERT_EQ (m_requests.size(), 1u);
        EXPECT_EQ (m_requests[0].title, "Caution");
        EXPECT_EQ (shown, "Inserting this note places too many beats\nfor this voice in the current measure.\nDo you wish to continue?");
        if (answer == CTooManyBeats::kNo)
        {
            EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
            EXPECT_EQ (s->GetUndoCount(), undo);
        }
        else
        {
            // only No takes the note back
            EXPECT_EQ (s->GetUndoCount(), undo + 1);
            EXPECT_FALSE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
            CTaskRunner::Undo (*s);
            EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
        }
    }
    // a note that fits asks nothing
    m_requests.clear();
    gToolState.m_noteValue = 5;
    Click (At (1, 0, 0));
    EXPECT_TRUE (m_requests.empty());
    EXPECT_EQ (NotesIn (1).size(), 1u);
}

TEST_F (PencilTest, NothingIsInsertedBeforeThePaneIsPaintedOrDuringPlayback)
{
    CScore* s = Open();
    const std::string before = TaskCheck::Saved (*s);
    gFlags[kFlagSeqRunning] = 1;
    Click (At (1, 0, 0));
    gFlags[kFlagSeqRunning] = 0;
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    EXPECT_TRUE (NotesIn (1).empty());
}

TEST_F (PencilTest, ThePreviewFollowsThePointerOverAStaffAndLeavesWithIt)
{
    Open();
    const auto p = At (1, 480, 0);
    Pane()->mouseMove (PageMouseTest::At (p, {}));
    EXPECT_TRUE (Pane()->GetCursorComponent().isVisible());
    Pane()->mouseExit (PageMouseTest::At ({ -5, p.y }, {}));
    EXPECT_FALSE (Pane()->GetCursorComponent().isVisible());
}
