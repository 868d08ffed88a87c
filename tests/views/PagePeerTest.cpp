// The page under real input: the main view in a window on the X display, mouse events handed to
// the window's peer as the X event loop hands them, so hit tests, click counts and the
// selection act as for a user.
#include "support/FixturePlace.h"
#include "commands/ProgramLayoutContext.h"
#include "support/MeasuringArtist.h"
#include "dialogs/CTooManyBeats.h"
#include "PageMouseFixture.h"
#include "drawing/CArtist.h"
#include "support/PeerMouse.h"
#include "playback/CMidi.h"
#include "tasks/CDragTask.h"
#include "panels/tools/TToolState.h"
#include "tasks/CTaskRunner.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"

namespace
{
class PagePeerTest : public PageMouseTest
{
protected:
    void SetUp() override
    {
        PageMouseTest::SetUp();
        OpenScore();
        m_content->setBounds (0, 0, 1280, 720);
        m_content->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        m_content->setVisible (true);
        m_mouse.window = m_content.get();
        ASSERT_NE (m_content->getPeer(), nullptr);
        // the first paint: presses count only after it (a busy machine may take a while)
        for (int wait = 0; wait < 30 && ! Pane()->IsPainted(); ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        ASSERT_TRUE (Pane()->IsPainted());
    }
    virtual void OpenScore()
    {
        OpenNotes (180); // laid out over three pages and more
        ASSERT_GE (gActiveScore->GetPageCount(), 3);
    }
    void TearDown() override
    {
        m_mouse.ReleaseKeys();
        gDocManager.SetRepaintSpy ({});
        if (m_content != nullptr)
            m_content->removeFromDesktop();
        PageMouseTest::TearDown();
    }

    // One mouse event at a point of the first page pane, through the window's peer.
    void Send (juce::Point<int> panePoint, juce::ModifierKeys mods) { m_mouse.Send (*Pane(), panePoint, mods); }
    // A press and a release, far enough from the last click in time not to count as a double click.
    void PeerClick (juce::Point<int> p, juce::ModifierKeys keys = {}) { m_mouse.Click (*Pane(), p, keys); }

    // A press, one-pixel moves by `delta` and a release, through the peer.
    void PeerDrag (juce::Point<int> from, juce::Point<int> delta, juce::ModifierKeys keys = {})
    {
        m_mouse.Drag (*Pane(), from, from + delta, PeerMouse::PixelSteps (delta), keys);
    }
    // A point of the first page pane in the window's peer.
    juce::Point<float> InPeer (juce::Point<int> panePoint) const
    {
        return m_content->getLocalPoint (Pane(), panePoint).toFloat();
    }

    PeerMouse m_mouse;
};

// The note messages sent to MIDI outputs: (pitch, whether it is a note-on).
class CNoteSpy : public CMidi
{
public:
    CNoteSpy() { gCurMidi = this; }
    ~CNoteSpy() override { gCurMidi = &gMidi; }
    bool SendMessage (int, int, const juce::MidiMessage& m) override
    {
        if (m.isNoteOnOrOff())
            notes.push_back ({ m.getNoteNumber(), m.isNoteOn() });
        return true;
    }
    std::vector<std::pair<int, bool>> notes;
};

// A drag task whose steps change the first note's pitch and then fail as a record that cannot
// grow does.
class CThrowingDragStep : public CDragTask
{
public:
    void Drag (TDragInfo*) override
    {
        ++steps;
        SaveTrkBar (0, 0);
        CScoreItem* it = nullptr;
        if (m_pScore->GetTrkBar (0, 0)->GetNextNoteAll (it))
            static_cast<CNote*> (it)->GetHead (0)->pitch = 40;
        throw std::bad_alloc();
    }
    static inline int steps = 0;
};

// The page of a score without measures.
class EmptyPagePeerTest : public PagePeerTest
{
protected:
    void OpenScore() override
    {
        CScore s;
        ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 1, 0, true));
        ASSERT_TRUE (s.IsEmpty());
        m_file = File ("Empty.kstx");
        ASSERT_EQ (s.Save (m_file.getFullPathName()), 0);
        ASSERT_TRUE (gDocManager.OpenScore (m_file, false));
        ASSERT_NE (Pane(), nullptr);
    }
    juce::File m_file;
};
// The first note a chord of E4 and B4.
class ChordPagePeerTest : public PagePeerTest
{
protected:
    void OpenScore() override
    {
        OpenNotes (120, [] (CScore& s) {
            CTrkBar* tb = s.GetTrkBar (0, 0);
            CScoreItem* it = nullptr;
            ASSERT_TRUE (tb->GetNextNoteAll (it));
            CNote* n = AddChordHeads (*tb, static_cast<CNote*> (it), { -4, 0 });
            n->GetHead (1)->pitch = 71;
            n->RedoHeads();
        });
    }
    static juce::Point<int> HeadPoint (int head)
    {
        CMeasuringArtist artist (*gActiveScore);
        const TRect r = Notes()[0]->GetExtraRect (FixturePlace (*gActiveScore->GetTrkBar (0, 0), &artist), head);
        return { r.x + r.w / 2, r.y + r.h / 2 };
    }
    static std::pair<bool, bool> Selected()
    {
        CNote* n = Notes()[0];
        return { n->GetHead (0)->IsSelected(), n->GetHead (1)->IsSelected() };
    }
};

// The pencil through the window: the note tool's preview follows the pointer over the staff,
// and the press still reaches the page under it.
class PencilPeerTest : public PagePeerTest
{
protected:
    void SetUp() override
    {
        m_pencil.emplace();
        PagePeerTest::SetUp();
        TQuarterNotePencil::Apply();
    }
    void TearDown() override
    {
        PagePeerTest::TearDown();
        m_pencil.reset();
    }
    // The point of a clock of bar `bar` at a staff position of the first staff.
    static juce::Point<int> SlotPoint (int bar, int clock, int sPos)
    {
        CBar* b = gActiveScore->GetBar (bar);
        CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
        return { b->SlotToX (b->ClockToSlot (clock, false), st), st->SPosToY (gActiveScore->GetPage (0), sPos, 0, 0) };
    }
    // The pointer moved there, then a click.
    void PencilClick (juce::Point<int> p)
    {
        Send (p + juce::Point<int> (-3, 2), {});
        Send (p, {});
        PeerClick (p);
    }
    static CNote* NoteAt (CScore& s, int clock)
    {
        for (CScoreItem* it = nullptr; s.GetTrkBar (0, 0)->GetNextNoteAll (it);)
            if (it->GetClock() == clock && ! it->IsDeleted())
                return static_cast<CNote*> (it);
        return nullptr;
    }
    std::optional<TQuarterNotePencil> m_pencil;
};
} // namespace

TEST_F (PagePeerTest, ClicksThroughTheWindowSelectAddAndDeselect)
{
    auto notes = Notes();
    ASSERT_EQ (notes.size(), 2u);
    const auto a = HeadOf (notes[0]), b = HeadOf (notes[1]);
    ASSERT_NE (a, b);
    PeerClick (a);
    EXPECT_EQ (Pane()->m_clicks, 1);
    EXPECT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_FALSE (Notes()[1]->GetHead (0)->IsSelected());

    PeerClick (b, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_TRUE (Notes()[1]->GetHead (0)->IsSelected());

    // Ctrl on a selected note takes only that note out
    PeerClick (a, juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_TRUE (Notes()[1]->GetHead (0)->IsSelected());

    // empty paper: the page's top margin
    PeerClick ({ a.x, 8 });
    EXPECT_FALSE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_FALSE (Notes()[1]->GetHead (0)->IsSelected());
}

// A plain click on a note of a selection of several makes it the selection once released where
// it was pressed; pressed and dragged, the whole selection goes along (see the group drag).
TEST_F (PagePeerTest, APlainClickOnASelectedNoteLeavesOnlyItSelected)
{
    auto notes = Notes();
    ASSERT_EQ (notes.size(), 2u);
    const auto a = HeadOf (notes[0]), b = HeadOf (notes[1]);
    PeerClick (a);
    PeerClick (b, juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    ASSERT_TRUE (Notes()[1]->GetHead (0)->IsSelected());
    PeerClick (b);
    EXPECT_FALSE (Notes()[0]->GetHead (0)->IsSelected()) << "the earlier selection stays";
    EXPECT_TRUE (Notes()[1]->GetHead (0)->IsSelected());
    EXPECT_EQ (gActiveScore->GetSelection()->m_numSelected, 1);
    // Shift on a selected note keeps the others
    PeerClick (a, juce::ModifierKeys::shiftModifier);
    PeerClick (b, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_TRUE (Notes()[1]->GetHead (0)->IsSelected());
    // dragged, both go
    const int pitchA = Notes()[0]->GetHead (0)->pitch, pitchB = Notes()[1]->GetHead (0)->pitch;
    const uint8_t dragNote = gPrefs.m_bDragNote;
    gPrefs.m_bDragNote = 1;
    PeerDrag (HeadOf (Notes()[1]), { 0, -4 });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    gPrefs.m_bDragNote = dragNote;
    EXPECT_GT (Notes()[0]->GetHead (0)->pitch, pitchA);
    EXPECT_GT (Notes()[1]->GetHead (0)->pitch, pitchB);
    EXPECT_EQ (gActiveScore->GetSelection()->m_numSelected, 2);
}

TEST_F (PagePeerTest, TwoQuickClicksCountAsADoubleClick)
{
    const auto a = HeadOf (Notes()[0]);
    const auto paper = juce::Point<int> (a.x, 8);
    PeerClick (paper);
    Send (paper, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (Pane()->m_clicks, 2);
    Send (paper, {});
}

// A dialog points at its item as it stands in the measure given, on the cursor's track,
// whatever measure the current records name.
TEST_F (PagePeerTest, AnItemsScreenRectangleIsMeasuredInItsOwnMeasure)
{
    CScore* s = gActiveScore;
    CNote* n = Notes()[1];
    CMeasuringArtist artist (*s);
    const TRect r = n->GetRect (PlaceOf (ChainOf (*s->GetTrkBar (0, 0)), &artist));
    ASSERT_GT (r.w, 0);
    const auto want = juce::Rectangle<int> (r.x, r.y, r.w, r.h).expanded (4) + Pane()->localPointToGlobal (juce::Point<int>());
    EXPECT_EQ (gDocManager.GetItemScreenRect (n, 0), want);
}

TEST_F (PagePeerTest, APressAndReleaseWithinTwoPixelsChangesNothing)
{
    CScore* s = gActiveScore;
    const std::string before = TaskCheck::Saved (*s);
    const int undo = s->GetUndoCount();
    const auto a = HeadOf (Notes()[0]);
    m_mouse.Pause();
    Send (a, juce::ModifierKeys::leftButtonModifier);
    Send (a + juce::Point<int> (1, -2), juce::ModifierKeys::leftButtonModifier);
    Send (a + juce::Point<int> (2, -1), {});
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr);
    // only the selection differs: deselected, the document is as it was
    gDocManager.DeselectAll();
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (PagePeerTest, DraggingE4UpHalfASpaceMakesItF4AndSoundsThePitches)
{
    CScore* s = gActiveScore;
    Notes()[0]->GetHead (0)->onVelocity = 80;
    const std::string before = TaskCheck::Saved (*s);
    ASSERT_EQ (Notes()[0]->GetHead (0)->pitch, 64);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s, 0);
    const uint8_t dragNote = gPrefs.m_bDragNote;
    gPrefs.m_bDragNote = 1;
    CNoteSpy spy;
    ASSERT_LT (space / 2, 4.0f);
    // one-pixel steps to the first whole pixel past half a space
    PeerDrag (HeadOf (Notes()[0]), { 0, -4 });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150); // the stop comes 50 ms later
    gPrefs.m_bDragNote = dragNote;

    EXPECT_EQ (Notes()[0]->GetHead (0)->pitch, 65);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag");
    ASSERT_GE (spy.notes.size(), 2u);
    EXPECT_EQ (spy.notes.front(), std::make_pair (64, true)) << "the pressed pitch sounds";
    EXPECT_EQ (spy.notes.back(), std::make_pair (65, false)) << "the dragged-to pitch is stopped";
    EXPECT_NE (std::find (spy.notes.begin(), spy.notes.end(), std::make_pair (65, true)), spy.notes.end());

    // undo gives back the document (the press left the note selected)
    CTaskRunner::Undo (*s);
    gDocManager.DeselectAll();
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    CTaskRunner::Redo (*s);
    // in the saved document too
    const juce::File saved = File ("Dragged.kstx");
    ASSERT_EQ (s->Save (saved.getFullPathName()), 0);
    CScore reread;
    ASSERT_EQ (reread.Open (saved, gArtist, {}), 0);
    CScoreItem* first = nullptr;
    ASSERT_TRUE (reread.GetTrkBar (0, 0)->GetNextNoteAll (first));
    EXPECT_EQ (static_cast<CNote*> (first)->GetHead (0)->pitch, 65);
}

// A barline dragged to the right widens its measure; the following measures of the system pay
// for it, and one undo gives the document back.
TEST_F (PagePeerTest, DraggingABarlineWidensItsMeasureAsOneUndoStep)
{
    CScore* s = gActiveScore;
    CLine* line = s->GetLine (0);
    ASSERT_GE (line->m_numBars, 3);
    CBar* bar = s->GetBar (0);
    const int width = bar->m_bcWidth, right = bar->GetRight();
    const int nextWidth = s->GetBar (1)->m_bcWidth;
    const std::string before = TaskCheck::Saved (*s);
    const int steps = s->GetUndoCount();

    PeerDrag ({ right, line->GetStaff (0)->GetTopLineY (line->GetPage(), -1) }, { 24, 0 });

    EXPECT_GT (bar->m_bcWidth, width);
    EXPECT_LT (s->GetBar (1)->m_bcWidth, nextWidth);
    EXPECT_GT (bar->GetRight(), right);
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    CTaskRunner::Undo (*s);
    gDocManager.DeselectAll();
    EXPECT_EQ (s->GetBar (0)->m_bcWidth, width);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

// The pitch follows the pointer: a staff position for every half space it travels, whatever the
// size of the moves; moves within 2 px of the press are the drag threshold.
TEST_F (PagePeerTest, AVerticalNoteDragStepsThePitchForEveryHalfSpaceOfPointerTravel)
{
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetZoom(), 100);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s, 0);
    ASSERT_GT (space / 2, 3.0f);
    ASSERT_LT (space / 2, 4.0f);
    struct Case
    {
        int dy;        // pixels, one-pixel events (negative: up)
        bool oneEvent; // a single move there instead
        int pitch;
    };
    const Case cases[] = {
        { -3, false, 64 },  // past the threshold, not yet half a space
        { -4, false, 65 },  // half a space: F4
        { -7, false, 65 },  // the next half space counts from the step
        { -8, false, 67 },  // G4
        { 3, false, 64 },
        { 4, false, 62 },   // D4 downwards
        { -10, true, 65 },  // one long move: one step at once
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.dy << (c.oneEvent ? " in one move" : " in one-pixel moves"));
        const auto head = HeadOf (Notes()[0]);
        if (c.oneEvent)
        {
            m_mouse.Drag (*Pane(), head, head + juce::Point<int> (0, c.dy), 1);
        }
        else
            PeerDrag (head, { 0, c.dy });
        EXPECT_EQ (Notes()[0]->GetHead (0)->pitch, c.pitch);
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag");
        CTaskRunner::Undo (*s);
        ASSERT_EQ (Notes()[0]->GetHead (0)->pitch, 64);
    }
}

TEST_F (PagePeerTest, ADragStepThatThrowsIsUndoneAndTheTaskDropped)
{
    CScore* s = gActiveScore;
    const std::string before = TaskCheck::Saved (*s);
    const int undos = s->GetUndoCount();
    const auto a = HeadOf (Notes()[0]);
    const juce::Point<int> paper { a.x - 30, 12 };
    m_mouse.Pause();
    Send (paper, juce::ModifierKeys::leftButtonModifier);
    // the page's rubber band gives way to a task that fails at its first step
    ASSERT_NE (gScoreView->m_pDragTask, nullptr);
    // dropped as it is: undoing it would put back the systems the press's hit points into
    CDragTask* band = gScoreView->m_pDragTask;
    gScoreView->m_pDragTask = nullptr;
    delete band;
    auto* failing = new CThrowingDragStep();
    ASSERT_TRUE (failing->Begin (s, "Drag"));
    failing->MouseDown ({ paper.x, paper.y });
    gScoreView->m_pDragTask = failing;
    CThrowingDragStep::steps = 0;

    for (int i = 1; i <= 6; ++i)
        Send (paper + juce::Point<int> (i, i), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (CThrowingDragStep::steps, 1) << "the task is gone after its failed step";
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr);
    EXPECT_EQ (Notes()[0]->GetHead (0)->pitch, 64);
    Send (paper + juce::Point<int> (6, 6), {});
    EXPECT_EQ (s->GetUndoCount(), undos);
    gDocManager.DeselectAll();
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (PagePeerTest, EachRubberBandStepRepaintsTheOldAndTheNewBandOnly)
{
    const auto a = HeadOf (Notes()[0]);
    const juce::Point<int> from { a.x - 30, 12 }; // empty paper above the first system
    std::vector<std::vector<TRepaintRec>> painted;
    std::vector<juce::Rectangle<int>> bands;
    gDocManager.SetRepaintSpy ([&] (const std::vector<TRepaintRec>& r) {
        painted.push_back (r);
        const CDragTask* task = gScoreView != nullptr ? gScoreView->m_pDragTask : nullptr;
        const TRect b = task != nullptr ? task->GetBand() : TRect {};
        bands.push_back ({ b.x, b.y, b.w, b.h });
    });
    m_mouse.Pause();
    Send (from, juce::ModifierKeys::leftButtonModifier);
    for (int i = 1; i <= 12; ++i)
        Send (from + juce::Point<int> (4 * i, 3 * i), juce::ModifierKeys::leftButtonModifier);
    gDocManager.SetRepaintSpy ({});
    Send (from + juce::Point<int> (48, 36), {});

    int checked = 0;
    for (size_t i = 1; i < painted.size(); ++i)
    {
        if (painted[i].empty() || bands[i - 1].isEmpty())
            continue;
        // the band's outline is one pixel outside it
        const auto old = bands[i - 1].expanded (1), now = bands[i].expanded (1);
        juce::Rectangle<int> all;
        for (const auto& r : painted[i])
        {
            EXPECT_EQ (r.page, 0);
            const juce::Rectangle<int> rect (r.x, r.y, r.w, r.h);
            EXPECT_TRUE (old.getUnion (now).contains (rect)) << rect.toString() << " outside " << old.getUnion (now).toString();
            all = all.isEmpty() ? rect : all.getUnion (rect);
        }
        EXPECT_TRUE (all.contains (old)) << "the old band is cleared";
        EXPECT_TRUE (all.contains (now)) << "the new band is drawn";
        ++checked;
    }
    EXPECT_GE (checked, 8);
}

TEST_F (PagePeerTest, CtrlWheelAndAMagnifyThroughThePeerZoomAtThePointer)
{
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetZoom(), 100);
    const auto at = InPeer ({ 200, 200 });
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::ctrlModifier;
    m_content->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, m_mouse.time += 10, wheel);
    EXPECT_EQ (s->GetZoom(), 110);
    juce::ModifierKeys::currentModifiers = {};
    m_content->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, m_mouse.time += 10, wheel);
    EXPECT_EQ (s->GetZoom(), 110) << "a wheel without Ctrl scrolls";

    // the magnify gesture: zoom, and the staff under the pointer becomes current
    CScoreView::sLastMagnifyMs -= 2000;
    const auto head = HeadOf (Notes()[1]);
    m_content->getPeer()->handleMagnifyGesture (juce::MouseInputSource::InputSourceType::mouse, InPeer (head), m_mouse.time += 10,
                                                1.5f);
    EXPECT_EQ (s->GetZoom(), 165);
    EXPECT_EQ (s->GetCursor().m_bar, 0);
    EXPECT_EQ (s->GetCursor().m_track, 0);
    m_content->getPeer()->handleMagnifyGesture (juce::MouseInputSource::InputSourceType::mouse, InPeer ({ 10, 10 }),
                                                m_mouse.time += 10, 5.0f);
    EXPECT_EQ (s->GetZoom(), 165) << "beyond 800 % is ignored";
}

TEST_F (EmptyPagePeerTest, PressesOnAScoreWithoutMeasuresSelectAndInsertNothing)
{
    CScore* s = gActiveScore;
    const std::string before = TaskCheck::Saved (*s);
    const juce::Point<int> middle { Pane()->getWidth() / 2, Pane()->getHeight() / 3 };
    for (const int mode : { 0, 1, 2 }) // select, pencil, eraser
    {
        gCursorMode = mode;
        PeerClick (middle);
        PeerDrag (middle, { 40, 30 });
        EXPECT_EQ (s->GetUndoCount(), 0) << mode;
        EXPECT_EQ (gScoreView->m_pDragTask, nullptr);
    }
    gCursorMode = kSelectTool;
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (ChordPagePeerTest, CtrlClickOnASelectedHeadTakesOutThatHeadOnly)
{
    ASSERT_EQ (Notes()[0]->GetNumParts(), 2);
    const auto e4 = HeadPoint (0), b4 = HeadPoint (1);
    ASSERT_GT (e4.y - b4.y, 8);
    PeerClick (e4);
    EXPECT_EQ (Selected(), std::make_pair (true, false));
    PeerClick (b4, juce::ModifierKeys::ctrlModifier); // adds the other head
    EXPECT_EQ (Selected(), std::make_pair (true, true));
    PeerClick (e4, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (Selected(), std::make_pair (false, true));
    // a plain click on the chord's unselected head starts over with that head
    PeerClick (e4);
    EXPECT_EQ (Selected(), std::make_pair (true, false));
}

TEST_F (PencilPeerTest, AClickInBarOneInsertsAQuarterThereInTheSavedDocument)
{
    CScore* s = gActiveScore;
    const std::string before = TaskCheck::Saved (*s);
    const int undos = s->GetUndoCount();
    PencilClick (SlotPoint (0, 480, 2)); // on the rest after E4, at D5
    EXPECT_EQ (s->GetUndoCount(), undos + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Note");

    const juce::File saved = File ("Pencil.kstx");
    ASSERT_EQ (s->Save (saved.getFullPathName()), 0);
    CScore reread;
    ASSERT_EQ (reread.Open (saved, gArtist, {}), 0);
    const CNote* n = NoteAt (reread, 480);
    ASSERT_NE (n, nullptr);
    EXPECT_EQ (n->GetHead (0)->sPos, 2);
    EXPECT_EQ (n->GetHead (0)->pitch, 74);
    EXPECT_EQ (n->GetDuration(), 480.0);

    CTaskRunner::Undo (*s);
    gDocManager.DeselectAll();
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (PencilPeerTest, NoToTheTooManyBeatsQuestionLeavesTheFileAsItWas)
{
    CScore* s = gActiveScore;
    gPrefs.m_bAutoCorrect = 1;
    gToolState.m_noteValue = 2; // a half note on the last beat of the full first measure
    const std::string before = TaskCheck::Saved (*s);
    const int undos = s->GetUndoCount();
    bool caution = false;
    answer = [&caution] (const TModalRequest& r) {
        caution = dynamic_cast<CTooManyBeats*> (r.component) != nullptr;
        return TModalAnswer { CTooManyBeats::kNo, {} };
    };
    m_requests.clear();
    PencilClick (SlotPoint (0, 1440, 0));
    ASSERT_EQ (m_requests.size(), 1u);
    EXPECT_EQ (m_requests[0].title, "Caution");
    EXPECT_TRUE (caution);
    EXPECT_EQ (s->GetUndoCount(), undos);
    gDocManager.DeselectAll();
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}
