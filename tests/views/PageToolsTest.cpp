// Which task a press on the page starts, by tool, tool-panel page, palette and what lies under
// the pointer; and the eraser's barline and rubber-band cases.
#include <cstring>
#include "commands/ProgramLayoutContext.h"
#include <typeindex>
#include "commands/CurrentRecords.h"
#include "support/FixturePlace.h"
#include "PageMouseFixture.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/TInstrumentNameItem.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "tasks/CBracketTool.h"
#include "tasks/CDragNoteTask.h"
#include "tasks/CDragScaleTask.h"
#include "tasks/CDragSelect.h"
#include "tasks/CInsertDynamicTask.h"
#include "tasks/CInsertNoteTask.h"
#include "tasks/CInsertTask.h"
#include "tasks/CSymbolTool.h"
#include "tasks/CClefTool.h"
#include "tasks/CDrumTool.h"
#include "tasks/CGraphicTool.h"
#include "tasks/CMarkTool.h"
#include "tasks/CMoveTrackTask.h"
#include "tasks/CDragStaffTask.h"
#include "tasks/COttavaTool.h"
#include "tasks/CPedalTool.h"
#include "tasks/CBendTool.h"
#include "tasks/CHarpTool.h"
#include "tasks/CManualSlurTool.h"
#include "dialogs/CHarpDlg.h"
#include "dialogs/CPlaybackDlg.h"
#include "items/CBend.h"
#include "items/CBarre.h"
#include "items/CHairpin.h"
#include "items/CHarpPed.h"
#include "items/CSlur.h"
#include "items/CClef.h"
#include "items/COttava.h"
#include "items/CPedal.h"
#include "items/TMark.h"
#include "score/ScoreTypes.h"
#include "tasks/CTaskRunner.h"
#include "views/CTextInputBox.h"
#include "panels/tools/TToolState.h"
#include "playback/ExportMidiFile.h"
#include "../playback/SmfEvents.h"
#include "drawing/CRecordingArtist.h"
#include "score/PageDrawState.h"
#include "support/DrawingFixture.h"
#include "score/TRecordChain.h"

namespace
{
// Places are named rather than given in pixels because coordinates depend on the laid-out score;
// the table in EachToolMakesItsTask is built before a score is open, and PointOf turns each name
// into a point later.
enum ETarget { kNote, kStaff, kPaper, kLeftOfStaff };

// The tool choice and preferences are globals that outlive a test, so the fixture copies them
// before the body and writes them back afterwards. TearDown runs even when an ASSERT has ended the
// body early, so tests may change these globals freely.
class PageToolsTest : public PageMouseTest
{
protected:
    void SetUp() override
    {
        PageMouseTest::SetUp();
        // The order page, palette, tool matters: TearDown writes the three back by index.
        m_saved = { gToolPanelPage, gToolSet, gTool };
        m_prefs = gPrefs;
        // The copy above is taken first; otherwise this override would itself be restored and leak
        // into later tests.
        gPrefs.m_bAutoCorrect = 0;
    }
    void TearDown() override
    {
        // A press on the Chords or Lyrics page opens an entry box, which must be gone before the
        // base fixture takes down the view under it.
        CloseTextInputBox();
        gToolPanelPage = m_saved[0];
        gToolSet = m_saved[1];
        gTool = m_saved[2];
        gPrefs = m_prefs;
        PageMouseTest::TearDown();
    }

    // A point of the one-track fixture: the first note's head, the staff's middle line in bar 2
    // (nothing there but its rest's space), or the paper above the staff.
    static juce::Point<int> PointOf (ETarget t)
    {
        if (t == kNote)
            return HeadOf (Notes()[0]);
        const CPage* page = gActiveScore->GetLine (0)->GetPage();
        CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
        CBar* bar = gActiveScore->GetBar (1);
        // A quarter of the way into the second measure: edges at 200 and 400 give x = 250. The
        // click therefore keeps clear of both barlines whatever width the layout gives the
        // measure.
        const int x = bar->GetLeft() + (bar->GetRight() - bar->GetLeft()) / 4;
        if (t == kStaff)
            return { x, st->GetTopLineY (page, 0) };
        if (t == kLeftOfStaff)
            return { st->GetLeft (page) - 50, st->GetStaffY (page, 0) };
        // The space size is cut to whole pixels before it is multiplied, so a size of 7.5 gives 42
        // pixels above the top line, not 45. Screen y grows downward, hence the subtraction.
        return { x, st->GetTopLineY (page, 0) - 6 * (int) st->GetSpaceSize (gActiveScore, 0) };
    }

    // The pointer tool's Alt-click there.
    static void AltClick (juce::Point<int> p)
    {
        // The mode is left at the select tool afterwards, so a test that wants the pencil again
        // has to call UseTool after an Alt-click. The move precedes the press as it would with a
        // real pointer, and the release no longer carries the left button.
        gCursorMode = kSelectTool;
        Pane()->mouseMove (At (p, juce::ModifierKeys::altModifier));
        Pane()->mouseDown (At (p, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
        Pane()->mouseUp (At (p, juce::ModifierKeys::altModifier));
    }

    std::array<int32_t, 3> m_saved {};
    TPreferences m_prefs;
};

// A null drag task has no dynamic type to compare. Mapping it to the type of this empty struct
// lets one column of the table express both "this task" and "no task".
struct TNoTask {};
} // namespace

// The rows share one open score, so each must leave it as it was found: the release may insert or
// select something, and the end of the loop takes that back and compares the whole document with
// the snapshot. A row that cannot be undone fails here, under its own trace text, rather than in a
// later row.
TEST_F (PageToolsTest, EachToolMakesItsTask)
{
    struct Row
    {
        const char* what;
        int mode, page, palette, tool;
        ETarget target;
        std::type_index task; // TNoTask: the press starts no drag task
    };
    // The four numbers go unchanged into gCursorMode, gToolPanelPage, gToolSet and gTool. The
    // target can decide as much as the tool: the two pencil rows with 1, 0, 0, 0 differ solely in
    // what lies under the pointer, and one drags the note while the other inserts.
    const Row rows[] = {
        { "select on paper: rubber band", 0, 0, 0, 0, kPaper, typeid (CDragSelect) },
        { "select on a note: the note's drag", 0, 0, 0, 0, kNote, typeid (CDragNoteTask) },
        { "zoom acts as select", 5, 0, 0, 0, kPaper, typeid (CDragSelect) },
        { "pencil over a note drags it", 1, 0, 0, 0, kNote, typeid (CDragNoteTask) },
        { "pencil, Notes palette", 1, 0, 0, 0, kStaff, typeid (CInsertNoteTask) },
        { "pencil, Groups palette tool 0", 1, 0, 1, 0, kStaff, typeid (CInsertTask) },
        { "pencil, Note Heads palette", 1, 0, 4, 0, kStaff, typeid (CInsertTask) },
        { "pencil, Dynamics palette", 1, 0, 8, 3, kStaff, typeid (CInsertDynamicTask) },
        { "pencil, Graphics palette picture band", 1, 0, 9, 12, kStaff, typeid (CDragSelect) },
        { "pencil, Bar Lines palette repeat sign", 1, 0, 11, 4, kStaff, typeid (CSymbolTool) },
        { "pencil, Bar Lines palette bracket", 1, 0, 11, 9, kStaff, typeid (CBracketTool) },
        { "pencil, Articulations on a note: its mark", 1, 0, 2, 0, kNote, typeid (CMarkTool) },
        { "pencil, Ornaments on the staff: band or free mark", 1, 0, 3, 0, kStaff, typeid (CMarkTool) },
        { "pencil, Jazz palette", 1, 0, 7, 0, kNote, typeid (CMarkTool) },
        { "pencil, Guitar palette below 16: a mark", 1, 0, 5, 0, kNote, typeid (CMarkTool) },
        { "pencil, Drums palette", 1, 0, 6, 0, kNote, typeid (CDrumTool) },
        { "pencil, Groups palette ottava above", 1, 0, 1, 8, kStaff, typeid (COttavaTool) },
        { "pencil, Groups palette pedal", 1, 0, 1, 10, kStaff, typeid (CPedalTool) },
        { "pencil, Graphics palette rectangle", 1, 0, 9, 0, kStaff, typeid (CGraphicTool) },
        { "pencil, Clefs palette", 1, 0, 10, 1, kStaff, typeid (CClefTool) },
        { "hand 50 pixels left of the staff reorders", 4, 0, 0, 0, kLeftOfStaff, typeid (CMoveTrackTask) },
        { "pencil, Chords page: entry box, no task", 1, 2, 16, 0, kStaff, typeid (TNoTask) },
        { "pencil, Lyrics page: entry box, no task", 1, 3, 17, 0, kStaff, typeid (TNoTask) },
        { "eraser on paper: rubber band", 2, 0, 0, 0, kPaper, typeid (CDragSelect) },
        { "scale on a note", 3, 0, 0, 0, kNote, typeid (CDragScaleTask) },
        { "hand on the staff's lines drags the staff", 4, 0, 0, 0, kStaff, typeid (CDragStaffTask) },
        { "hand on the paper scrolls", 4, 0, 0, 0, kPaper, typeid (TNoTask) },
    };
    CScore* s = OpenNotes();
    const std::string before = TaskCheck::Saved (*s);
    for (const Row& r : rows)
    {
        SCOPED_TRACE (r.what);
        gCursorMode = r.mode;
        gToolPanelPage = r.page;
        gToolSet = r.palette;
        gTool = r.tool;
        // Looked up in each round because an earlier row's insert and undo can replace the
        // systems, and with them the staff that the point is measured from.
        const auto p = PointOf (r.target);
        Pane()->mouseMove (At (p, {}));
        Pane()->mouseDown (At (p));
        // Read between press and release, while the drag task is still pending. Dereferencing
        // inside typeid yields the concrete task class instead of the pointer's declared base, and
        // needs the null check first: typeid of a dereferenced null pointer throws
        // std::bad_typeid.
        const std::type_index made = gScoreView->m_pDragTask != nullptr ? std::type_index (typeid (*gScoreView->m_pDragTask)) : std::type_index (typeid (TNoTask));
        EXPECT_EQ (made, r.task) << made.name();
        Pane()->mouseUp (At (p, {}));
        CloseTextInputBox();
        gDocManager.SetZoom (100, false); // the zoom tool's release zooms in
        // The position is read once and counted down, so a row that recorded three steps gets
        // three undos and a row that recorded none gets none. The selection is dropped separately
        // before the comparison, so the next row starts with nothing selected.
        for (int64_t pos = s->GetUndoPos(); pos > 0; --pos)
            CTaskRunner::Undo (*s);
        gDocManager.DeselectAll();
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    }
}

TEST_F (PageToolsTest, TheEraserBreaksABarlineBetweenConnectedStavesOnlyRightOnIt)
{
    {
        // two tracks, the first one's barlines running on to the second's staff
        CScore two;
        // The score is built in its own block, saved and opened from disk. The score under test is
        // then the one the document manager holds, and the local one is destroyed at the closing
        // brace.
        ASSERT_TRUE (two.SetupNewScore (ProgramLayoutContext (&two), 2, 2, true));
        // The connection is a flag on the staff of each system, not one setting for the track, so
        // it has to be set in every line. The check after the break walks the systems for the same
        // reason.
        for (int l = 0; l < two.GetLineCount(); ++l)
            two.GetLine (l)->GetStaff (0)->m_flags |= CStaff::kConnected;
        const juce::File f = File ("Two.kstx");
        ASSERT_EQ (two.Save (f.getFullPathName()), 0);
        ASSERT_TRUE (gDocManager.OpenScore (f, false));
    }
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetNumTracks(), 2);
    {
        juce::Image image (juce::Image::ARGB, Pane()->getWidth(), Pane()->getHeight(), true);
        juce::Graphics g (image);
        // Runs the pane's drawing code once before the first press. Nothing in the image itself is
        // looked at.
        Pane()->paintEntireComponent (g, false);
    }
    gCursorMode = kEraser;
    CLine* line = s->GetLine (0);
    const CPage* page = line->GetPage();
    // Halfway between the upper staff's bottom line and the lower staff's top line: lines at 120
    // and 180 give 150. At this height the press meets the barline's run between the staves and
    // not a staff.
    const int gapY = (line->GetStaff (0)->GetBottomLineY (page, -1) + line->GetStaff (1)->GetTopLineY (page, -1)) / 2;
    const int barline = s->GetBar (0)->GetRight();

    // 4 pixels off the barline: a rubber band named "Erase" that clears what it selects
    Pane()->mouseMove (At ({ barline - 4, gapY }, {}));
    Pane()->mouseDown (At ({ barline - 4, gapY }));
    ASSERT_NE (dynamic_cast<CDragSelect*> (gScoreView->m_pDragTask), nullptr);
    EXPECT_EQ (gScoreView->m_pDragTask->GetName(), "Erase");
    EXPECT_EQ (gScoreView->m_pDragTask->m_nextCmd, 8467);
    Pane()->mouseUp (At ({ barline - 4, gapY }, {}));
    // The band was pressed and released at one point and met nothing, so the connection must still
    // be there; otherwise the second half of the test would prove nothing.
    EXPECT_NE (line->GetStaff (0)->m_flags & CStaff::kConnected, 0);

    // 2 pixels off it: "Break Barline" for the staff above the gap, in every system
    Pane()->mouseMove (At ({ barline - 2, gapY }, {}));
    Pane()->mouseDown (At ({ barline - 2, gapY }));
    // Breaking a barline needs no drag, so the press leaves no task pending. That it did its work
    // shows in the undo text and in the cleared flags.
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr);
    Pane()->mouseUp (At ({ barline - 2, gapY }, {}));
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Break Barline");
    for (int l = 0; l < s->GetLineCount(); ++l)
        EXPECT_EQ (s->GetLine (l)->GetStaff (0)->m_flags & CStaff::kConnected, 0) << "system " << l;
    CTaskRunner::Undo (*s);
    EXPECT_NE (s->GetLine (0)->GetStaff (0)->m_flags & CStaff::kConnected, 0);
}

TEST_F (PageToolsTest, TheErasersRubberBandClearsWhatItMeetsOnRelease)
{
    CScore* s = OpenNotes();
    gCursorMode = kEraser;
    const auto a = HeadOf (Notes()[0]);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const CPage* page = s->GetPage (0);
    // The band runs from 20 pixels left of the first head and five spaces above the staff to 10
    // pixels right of it and 30 below the staff. It takes in the first note's whole height but
    // stops short of the second note.
    const juce::Point<int> from { a.x - 20, st->GetTopLineY (page, 0) - 5 * (int) st->GetSpaceSize (s, 0) };
    const juce::Point<int> to { a.x + 10, st->GetBottomLineY (page, 0) + 30 };
    Pane()->mouseMove (At (from, {}));
    Pane()->mouseDown (At (from));
    // The drag goes in four steps so the band grows as it would under a hand. The step with i = 4
    // lands on the end point, which is also where the button is released.
    for (int i = 1; i <= 4; ++i)
        Pane()->mouseDrag (At (from + (to - from) * i / 4, juce::ModifierKeys::leftButtonModifier, from));
    Pane()->mouseUp (At (to, {}, from));
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Clear Items");
    std::vector<CNote*> live;
    // Erased notes can still turn up in the walk, marked as deleted, so the survivors have to be
    // filtered out before they are counted.
    for (CNote* n : Notes())
        if (! n->IsDeleted())
            live.push_back (n);
    ASSERT_EQ (live.size(), 1u) << "the note inside the band is gone";
    // The fixture's notes have pitches 64 and 67. Finding 67 proves that the first was taken,
    // which the count alone would not show.
    EXPECT_EQ (live[0]->GetHead (0)->pitch, 67);
}

// The eraser's press hands its hit to "Delete Items": the note under it goes, the other stays.
TEST_F (PageToolsTest, TheEraserOnANoteErasesThatNoteAsOneUndoStep)
{
    CScore* s = OpenNotes();
    const std::string before = TaskCheck::Saved (*s);
    gCursorMode = kEraser;
    const auto head = HeadOf (Notes()[1]);
    Pane()->mouseMove (At (head, {}));
    // The press is on the second note, the reverse of the rubber-band test, so here 64 survives.
    // The undo text differs too: a press on an item is "Delete Items", a band is "Clear Items".
    Click (head);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Delete Items");
    std::vector<CNote*> live;
    for (CNote* n : Notes())
        if (! n->IsDeleted())
            live.push_back (n);
    ASSERT_EQ (live.size(), 1u);
    EXPECT_EQ (live[0]->GetHead (0)->pitch, 64) << "the E4 that was not pressed stays";
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (PageToolsTest, TheEraserOnTheInstrumentNamesClearsThemAndUndoBringsThemBack)
{
    CScore* s = OpenNotes (2, [] (CScore& score) {
        TInstrumentNameItem names {};
        TInstrumentNameItem::SetText (names, "Flute, Oboe");
        score.SetInstrumentNameItem (names);
    });
    // Asks the score anew at each call, so the same helper shows the names before the erase, after
    // it, and after undo and redo.
    const auto text = [s] {
        TInstrumentNameItem now {};
        s->GetInstrumentNameItem (&now);
        return TInstrumentNameItem::GetText (now);
    };
    ASSERT_EQ (text(), "Flute, Oboe");
    // where the page drew the names, a point whose hover is the names (kind 11)
    int32_t r[4]; // the page record is packed: copied out, not read in place
    std::memcpy (r, s->GetPage (0)->m_instrumentNameRect, sizeof r);
    ASSERT_GT (r[2], 0) << "the names were drawn";
    juce::Point<int> on { -1, -1 };
    // The rectangle is used as left, top, width, height. Both loops also test on.x, so the search
    // ends completely at the first point that hovers as the names. A step of two pixels is enough
    // to find one, since a single point will do.
    for (int y = r[1]; y < r[1] + r[3] && on.x < 0; y += 2)
        for (int x = r[0]; x < r[0] + r[2] && on.x < 0; x += 2)
        {
            Pane()->UpdateHover ({ x, y });
            if (Pane()->m_hoverKind == 11)
                on = { x, y };
        }
    // Without this, a failed search would send the click to (-1, -1) and the failures below would
    // look like an eraser problem.
    ASSERT_GE (on.x, 0);
    const std::string before = TaskCheck::Saved (*s);
    gCursorMode = kEraser;
    Pane()->mouseMove (At (on, {}));
    Click (on);
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr);
    EXPECT_TRUE (text().isEmpty());
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Erase");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (text(), "Flute, Oboe");
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    // Redo is tried after the undone document has been compared, so the recorded step is shown to
    // work in both directions.
    CTaskRunner::Redo (*s);
    EXPECT_TRUE (text().isEmpty());
}

namespace
{
// The pencil on the Symbols page with one palette's tool, clicked (or dragged) at p.
void UseTool (int palette, int tool)
{
    // Sets the four globals that a press reads and does no clicking; the caller does that. The
    // choice stays in force until something else sets it, so one call can serve several clicks in
    // a row.
    gCursorMode = kPencil;
    gToolPanelPage = kSymbolsPage;
    gToolSet = palette;
    gTool = tool;
}

// Looks in the first track only and skips items marked deleted, so an undone insert counts as
// gone. The cast is unchecked: Item must be the class that belongs to the status passed in. Ask
// again after an edit instead of keeping the pointers, because an edit can move or replace the
// items.
template <typename Item>
std::vector<Item*> ItemsOf (CScore* s, int bar, int status)
{
    std::vector<Item*> out;
    CTrkBar* tb = s->GetTrkBar (0, bar);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, status);)
        if (! it->IsDeleted())
            out.push_back (static_cast<Item*> (it));
    return out;
}

// Here quarter means a fourth of the measure's width in pixels, not a beat. Edges at 200 and 400
// put quarter 1 at 250 and quarter 2 at 300, whatever notes the measure holds.
juce::Point<int> InBar (CScore* s, int bar, int quarter, int y)
{
    CBar* b = s->GetBar (bar);
    return { b->GetLeft() + (b->GetRight() - b->GetLeft()) * quarter / 4, y };
}
} // namespace

TEST_F (PageToolsTest, APedalPastTheLastMeasureEndsInsideIt)
{
    CScore* s = OpenNotes();
    UseTool (1, 10);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const auto p = InBar (s, 1, 2, st->GetBottomLineY (s->GetPage (0), 0) + 20);
    Click (p);
    const auto pedals = ItemsOf<CPedal> (s, 1, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u) << s->GetNumBars();
    // A new pedal runs 700 slots and a measure holds 1024, so a start beyond 324 would end outside
    // it: 324 + 700 = 1024. The check makes sure that the click really reached the case under
    // test.
    EXPECT_GT (pedals[0]->GetSlot(), 324) << "clicked late enough to pass the end";
    // The end bar counts from the pedal's own measure, so 0 means that it ends where it began.
    // With no measure to run on into, the end is held at 924, which is 100 slots before the
    // measure's end.
    EXPECT_EQ (pedals[0]->GetEndBar(), 0);
    EXPECT_EQ (pedals[0]->GetEndSlot(), 924);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Pedal");

    // in the first measure it runs 700 slots on, into the next one
    const auto q = InBar (s, 0, 2, st->GetBottomLineY (s->GetPage (0), 0) + 20);
    Click (q);
    const auto first = ItemsOf<CPedal> (s, 0, PEDAL_OBJ);
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first[0]->GetEndBar(), 1);
    // The end slot is counted within the next measure: a pedal starting at slot 512 ends at 512 +
    // 700 - 1024 = 188 there.
    EXPECT_EQ (first[0]->GetEndSlot(), first[0]->GetSlot() + 700 - 1024);
}

TEST_F (PageToolsTest, AnOttavaInAnEmptyMeasureSpans250Slots)
{
    CScore* s = OpenNotes();
    CStaff* st = s->GetLine (0)->GetStaff (0);
    // Tool 8, the ottava above, gets the negative vertical offset and tool 9 the positive one.
    // Each round undoes its insert, so exactly one ottava can be expected in the next.
    for (auto [tool, offset] : { std::pair { 8, -500 }, std::pair { 9, 500 } })
    {
        SCOPED_TRACE (tool);
        UseTool (1, tool);
        Click (InBar (s, 1, 1, st->GetStaffY (s->GetPage (0), 0)));
        const auto ottavas = ItemsOf<COttava> (s, 1, OTTAVA_OBJ);
        ASSERT_EQ (ottavas.size(), 1u);
        EXPECT_EQ (ottavas[0]->m_endSlot - ottavas[0]->GetSlot(), 250);
        EXPECT_EQ (ottavas[0]->m_vOffset, offset);
        CTaskRunner::Undo (*s);
    }
}

// An 8va pencilled over notes already there starts at the first of them: that note sounds an
// octave up as well as those after it.
TEST_F (PageToolsTest, AnOttavaOverANoteShiftsThatNotesPlayback)
{
    CScore* s = OpenNotes();
    CStaff* st = s->GetLine (0)->GetStaff (0);
    UseTool (1, 8);
    Click ({ HeadOf (Notes()[0]).x, st->GetTopLineY (s->GetPage (0), 0) - 2 * (int) st->GetSpaceSize (s, 0) });
    const auto ottavas = ItemsOf<COttava> (s, 0, OTTAVA_OBJ);
    ASSERT_EQ (ottavas.size(), 1u);
    // The precondition for the playback check: an ottava that began after the note's slot would
    // rightly leave it unshifted. The click is at the x of the head, so a start even slightly late
    // would fail here first.
    ASSERT_LE (ottavas[0]->GetSlot(), Notes()[0]->GetSlot());
    const juce::File midi = File ("Ottava.mid");
    ASSERT_TRUE (ExportMidiFile (s, midi));
    // The exported file is read back from disk, so the test judges the keys actually written: 64
    // on the page has to come out as 76.
    const auto f = smf_test::Read (midi);
    ASSERT_TRUE (f.ok);
    const auto notes = f.Sorted();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].key, 64 + 12) << "the first note under the line";
}

TEST_F (PageToolsTest, AClefAtTheScoresStartChangesTheStaffsClef)
{
    CScore* s = OpenNotes();
    UseTool (10, 1); // bass clef
    CStaff* st = s->GetLine (0)->GetStaff (0);
    // The x of slot 0 is where the first beat stands, not the measure's left edge, so the click
    // means the very start of the music.
    const int x = s->GetBar (0)->SlotToX (0, s->GetBar (0)->GetStaff (0));
    Click ({ x, st->GetStaffY (s->GetPage (0), 0) });
    EXPECT_TRUE (ItemsOf<CClef> (s, 0, CLEF_OBJ).empty()) << "no clef item at the start";
    // Clef 0 is what the staff has before the click and again after the undo. At the start of the
    // score the change goes into the staff itself, and no clef item is created.
    EXPECT_NE (s->GetLine (0)->GetStaff (0)->GetClef (0), 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Clef");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetLine (0)->GetStaff (0)->GetClef (0), 0);

    // later in the measure: a clef item
    Click (InBar (s, 0, 2, st->GetStaffY (s->GetPage (0), 0)));
    EXPECT_EQ (ItemsOf<CClef> (s, 0, CLEF_OBJ).size(), 1u);
}

// A clef put at the start of a measure that begins a system: the system starts in that clef
// and the one before ends with it as a courtesy clef, not with a small clef after the old one.
TEST_F (PageToolsTest, AClefAtAMeasuresStartEndsTheMeasureBefore)
{
    CScore* s = OpenNotes (8);
    // Eight measures must break into at least two systems, or there is no measure that begins a
    // system with another before it.
    ASSERT_GE (s->GetLineCount(), 2);
    const int at = s->GetLine (1)->m_firstBar;
    ASSERT_GT (at, 0);
    CBar* second = s->GetBar (at);
    UseTool (10, 1); // bass clef
    CStaff* st = s->GetLine (1)->GetStaff (0);
    const int trebleClef = st->GetClef (0);
    Click ({ second->SlotToX (0, second->GetStaff (0)), st->GetStaffY (s->GetLine (1)->GetPage(), 0) });
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Clef");
    EXPECT_TRUE (ItemsOf<CClef> (s, at, CLEF_OBJ).empty());
    const auto before = ItemsOf<CClef> (s, at - 1, CLEF_OBJ);
    ASSERT_EQ (before.size(), 1u);
    // With 1024 slots to a measure, the four beats stand at 0, 256, 512 and 768, so anything above
    // 768 lies behind the last beat.
    EXPECT_GT (before[0]->GetSlot(), 768) << "after the measure's last beat";
    // The line and staff are fetched anew after the click, because the edit may have replaced the
    // systems. The first system is checked as well, so that a change of clef reaching backwards is
    // caught.
    EXPECT_NE (s->GetLine (1)->GetStaff (0)->GetClef (0), trebleClef) << "the second system starts in the bass clef";
    EXPECT_EQ (s->GetLine (0)->GetStaff (0)->GetClef (0), trebleClef);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (ItemsOf<CClef> (s, at - 1, CLEF_OBJ).empty());
    EXPECT_EQ (s->GetLine (1)->GetStaff (0)->GetClef (0), trebleClef);
}

TEST_F (PageToolsTest, AMarkDraggedPastTheNoteFlipsWithNoOffset)
{
    CScore* s = OpenNotes();
    UseTool (2, 0);
    CNote* n = Notes()[0];
    const auto head = HeadOf (n);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const int space = (int) st->GetSpaceSize (s, 0);
    // A press and release without movement shows on which side the mark stands by default. The
    // test then undoes it and pulls the other way, so it does not depend on which side that is.
    DragBy (head, { 0, 0 });
    ASSERT_EQ (Notes()[0]->GetNumMarks(), 1);
    const bool above = Notes()[0]->GetMark (0)->DrawsAbove();
    CTaskRunner::Undo (*s);
    // pressed on the head and pulled a space and a half to the other side in one move
    const juce::Point<int> to = head + juce::Point<int> (0, (above ? 3 : -3) * space / 2);
    Pane()->mouseDown (At (head));
    Pane()->mouseDrag (At (to, juce::ModifierKeys::leftButtonModifier, head));
    Pane()->mouseUp (At (to, {}, head));
    const TMark* m = Notes()[0]->GetMark (0);
    ASSERT_NE (m, nullptr);
    EXPECT_NE (m->DrawsAbove(), above);
    // The pull decides the side and is then used up; left in the offset as well, it would carry
    // the flipped mark away from its usual distance.
    EXPECT_EQ (m->vOffset, 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Mark");
}

TEST_F (PageToolsTest, TheDrumPalettesAttachRightCellMarksTheClickedNote)
{
    CScore* s = OpenNotes();
    UseTool (6, 5); // Drums, "Attach Right"
    Click (HeadOf (Notes()[0]));
    // The checks follow the click through its stages: the command that ran, the undo entry it
    // left, and the mark that ended up on the note.
    EXPECT_EQ (gLastCommand, 13588);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Add Drum Mark");
    ASSERT_EQ (Notes()[0]->GetNumMarks(), 1);
    EXPECT_EQ (Notes()[0]->GetMark (0)->type, 250);
    EXPECT_EQ (Notes()[0]->GetMark (0)->glyph.symbol, 'R');
    EXPECT_EQ (Notes()[1]->GetNumMarks(), 0) << "only the clicked note";
}

namespace
{
// A pixel of a pedal's line (not of its points or ends); x -1 when there is none.
juce::Point<int> PointOnPedalLine (CScore* s, CPedal* pedal)
{
    // Tries each pixel of the pedal's rectangle row by row, and takes the first where the hit test
    // reports kind -2, the line itself. Both calls use the place of the first track's first
    // measure, so the pedal must belong to that measure.
    const TRect r = pedal->GetRect (FixturePlace (*s->GetTrkBar (0, 0), gArtist));
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
        {
            // Cleared for each pixel, so that a kind written by an earlier test cannot be mistaken
            // for this one's.
            THitInfo hit {};
            if (pedal->HitTest (FixturePlace (*s->GetTrkBar (0, 0), gArtist), { x, y }, hit) && hit.kind == -2)
                return { x, y };
        }
    return { -1, -1 };
}

} // namespace

TEST_F (PageToolsTest, AnAltClickOnAPedalLineAddsAChangePoint)
{
    CScore* s = OpenNotes();
    UseTool (1, 11); // a pedal line with change notches
    CStaff* st = s->GetLine (0)->GetStaff (0);
    Click (InBar (s, 0, 1, st->GetBottomLineY (s->GetPage (0), 0) + 20));
    auto pedals = ItemsOf<CPedal> (s, 0, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u);
    const int points = pedals[0]->GetNumMidPoints();
    const auto onLine = PointOnPedalLine (s, pedals[0]);
    ASSERT_GE (onLine.x, 0);
    // Counted after the pedal went in, so the difference below belongs to the Alt-click alone.
    const int undo = s->GetUndoCount();
    AltClick (onLine);
    // An added point makes the item longer, which can move it in memory, so the old pointer is not
    // used after the click.
    pedals = ItemsOf<CPedal> (s, 0, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u);
    EXPECT_EQ (pedals[0]->GetNumMidPoints(), points + 1);
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo add pedal point");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (ItemsOf<CPedal> (s, 0, PEDAL_OBJ)[0]->GetNumMidPoints(), points);
}

// A double click on a pedal line opens its "Edit Playback" dialog; Done keeps what it set.
TEST_F (PageToolsTest, ADoubleClickOnAPedalLineEditsItsPlayback)
{
    CScore* s = OpenNotes();
    UseTool (1, 11);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    Click (InBar (s, 0, 1, st->GetBottomLineY (s->GetPage (0), 0) + 20));
    auto pedals = ItemsOf<CPedal> (s, 0, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u);
    ASSERT_FALSE (pedals[0]->IsMute());
    const auto onLine = PointOnPedalLine (s, pedals[0]);
    ASSERT_GE (onLine.x, 0);
    gCursorMode = kSelectTool;
    const int undo = s->GetUndoCount();
    juce::String title;
    // The reply runs while the double click is still being handled. It works the dialog's own
    // controls, turning the play box over and then pressing Done. A dialog of another class gets
    // an empty answer and leaves the title unset, which fails the check below.
    answer = [&title] (const TModalRequest& r) {
        auto* d = dynamic_cast<CPlaybackDlg*> (r.component);
        if (d == nullptr)
            return TModalAnswer {};
        title = r.title;
        // The state changes without a notification and the handler is then called by hand, so it
        // runs exactly once.
        d->m_play.setToggleState (! d->m_play.getToggleState(), juce::dontSendNotification);
        d->buttonClicked (&d->m_play);
        d->buttonClicked (&d->m_doneBtn);
        return TModalAnswer { d->m_endResult > 0 ? 1 : 0, {} };
    };
    DoubleClick (onLine);
    // The function holds a reference to the local title, so it must not stay installed beyond this
    // test.
    answer = nullptr;
    EXPECT_EQ (title, "Edit Playback");
    pedals = ItemsOf<CPedal> (s, 0, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u);
    // The pedal was checked to be audible at first, so turning the play box over has to leave it
    // mute.
    EXPECT_TRUE (pedals[0]->IsMute());
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Playback");
}

TEST_F (PageToolsTest, APedalThatCannotTakeAnotherPointIsLeftAsItWas)
{
    CScore* s = OpenNotes();
    UseTool (1, 11);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    Click (InBar (s, 0, 1, st->GetBottomLineY (s->GetPage (0), 0) + 20));
    auto pedals = ItemsOf<CPedal> (s, 0, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u);
    // filled up to the last change point a pedal can hold, all of them at its start
    CTrkBar* tb = s->GetTrkBar (0, 0);
    const int n = pedals[0]->GetNumMidPoints();
    // The item first grows by the bytes of the missing points, and only then is the count raised,
    // so the count never claims points the item has no room for. The resize returns the item to
    // use from here on, since growing can move it.
    auto* full = static_cast<CPedal*> (tb->ResizeItem (pedals[0], (CBend::kMaxMidPoints - n) * CBend::kPointSize));
    full->m_numMidPoints = (int16_t) CBend::kMaxMidPoints;
    pedals = ItemsOf<CPedal> (s, 0, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u);
    ASSERT_EQ (pedals[0]->GetNumMidPoints(), CBend::kMaxMidPoints);
    const auto onLine = PointOnPedalLine (s, pedals[0]);
    ASSERT_GE (onLine.x, 0);
    // the points as they are (the click may select the pedal: that is no change)
    const auto points = [] (CPedal* p) {
        const auto* first = (const uint8_t*) p->GetBendPoint (0);
        return std::vector<uint8_t> (first, (const uint8_t*) p + p->GetLength());
    };
    const std::vector<uint8_t> before = points (pedals[0]);
    const int length = pedals[0]->GetLength();
    const int undo = s->GetUndoCount();
    AltClick (onLine);
    pedals = ItemsOf<CPedal> (s, 0, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u);
    // A refusal must leave no trace: the count, the byte length, the points and the undo history
    // are compared one by one, because an item could have been lengthened and then not filled.
    EXPECT_EQ (pedals[0]->GetNumMidPoints(), CBend::kMaxMidPoints);
    EXPECT_EQ (pedals[0]->GetLength(), length);
    EXPECT_EQ (points (pedals[0]), before);
    EXPECT_EQ (s->GetUndoCount(), undo) << "no undo entry";
}

TEST_F (PageToolsTest, ATrillLineCellOnATrilledNoteGivesThatTrillItsSection)
{
    OpenNotes();
    const auto head = HeadOf (Notes()[0]);
    UseTool (3, 0); // "Major Trill"
    DragBy (head, { 0, 0 });
    ASSERT_EQ (Notes()[0]->GetNumMarks(), 1);
    ASSERT_TRUE (Notes()[0]->GetMark (0)->IsTrill());
    EXPECT_FALSE (Notes()[0]->GetMark (0)->HasSection());
    UseTool (3, 2); // "Trill Section"
    DragBy (head, { 0, 0 });
    // The drag ends at once both times, so the second tool acts on the same head as the first. A
    // count of 1 separates extending the trill from adding another mark beside it.
    ASSERT_EQ (Notes()[0]->GetNumMarks(), 1) << "the line joins the trill, no second mark";
    const TMark* trill = Notes()[0]->GetMark (0);
    EXPECT_TRUE (trill->HasSection());
    EXPECT_EQ (trill->trill.sectionHOffset, 200);
    // The end is a slot of the measure, not a length: a trill on a note at slot 0 ends at 128,
    // half a beat of 256 slots later.
    EXPECT_EQ (trill->trill.endSlot, Notes()[0]->GetSlot() + 128);
}

TEST_F (PageToolsTest, TheHarpToolKeepsItsMarkingOnlyWhenTheDialogIsDone)
{
    CScore* s = OpenNotes();
    UseTool (1, 14);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const auto p = InBar (s, 1, 1, st->GetStaffY (s->GetPage (0), 0));
    const std::string before = TaskCheck::Saved (*s);
    const int undo = s->GetUndoCount();
    std::vector<juce::String> titles;
    // This local hides the fixture's member of the same name. The script holds it by reference, so
    // changing it to 1 further down turns the next dialog from cancelled to done without a new
    // script.
    int answer = 0;
    CScopedModalScript script ([&] (const TModalRequest& r) {
        if (dynamic_cast<CHarpDlg*> (r.component) != nullptr)
            titles.push_back (r.title);
        return TModalAnswer { answer, {} };
    });
    Pane()->mouseMove (At (p, {}));
    Pane()->mouseDown (At (p));
    // Looked at before the release, while the tool is still the pending drag task.
    EXPECT_NE (dynamic_cast<CHarpTool*> (gScoreView->m_pDragTask), nullptr);
    Pane()->mouseUp (At (p, {}));
    ASSERT_EQ (titles.size(), 1u);
    EXPECT_EQ (titles[0], "Edit Harp Pedal");
    EXPECT_EQ (s->GetUndoCount(), undo) << "cancelled: no step";
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before)) << "cancelled: nothing left behind";

    answer = 1;
    Click (p);
    // The list is not cleared between the clicks, so 2 means that the second click opened exactly
    // one more dialog.
    ASSERT_EQ (titles.size(), 2u);
    const auto harps = ItemsOf<CHarpPed> (s, 1, HARPPED_OBJ);
    ASSERT_EQ (harps.size(), 1u);
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Harp Pedal");
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (ItemsOf<CHarpPed> (s, 1, HARPPED_OBJ).empty());
}

TEST_F (PageToolsTest, TheBendToolJoinsTheNotesAroundTheClick)
{
    CScore* s = OpenNotes();
    // an undone task keeps the systems it replaced: the staff is looked up anew each time
    const auto st = [s] { return s->GetLine (0)->GetStaff (0); };
    // The fixture does not keep this global, so the test saves it here and writes it back at the
    // end.
    const int saved = gToolExtra;
    struct Row
    {
        const char* what;
        int tool, extra, bar;
        int startSlot, startH, endH; // -1: the click's slot, no note before it
        bool slide;
    };
    // The first two rows click in the measure with notes, between them, so the bend is tied to
    // both. The third clicks in the second measure, where no note precedes the click, so the bend
    // takes its start from the pointer and its offsets stay 0.
    const Row rows[] = {
        { "a bend between the two notes", 16, 0, 0, 0, 160, -60, false },
        { "a slide marks both heads", 23, CBend::kSlide, 0, 0, 160, -60, true },
        { "no note before the click: the click's place", 16, 0, 1, -1, 0, 0, false },
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE (r.what);
        UseTool (5, r.tool);
        gToolExtra = r.extra;
        const auto p = InBar (s, r.bar, 1, st()->GetStaffY (s->GetPage (0), 0));
        Click (p);
        const auto bends = ItemsOf<CBend> (s, r.bar, BEND_OBJ);
        ASSERT_EQ (bends.size(), 1u);
        const CBend* b = bends[0];
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Guitar Bend");
        if (r.startSlot >= 0)
        {
            EXPECT_EQ (b->GetSlot(), r.startSlot);
            EXPECT_EQ (b->GetEndSlot(), Notes()[1]->GetSlot()) << "at the next note";
            EXPECT_EQ (b->GetEndBar(), 0);
            // Staff positions count steps from the middle line, so pitch 64 sits at -4 and pitch
            // 67, two steps higher, at -2. The bend has taken both ends from the notes rather than
            // from the height of the click.
            EXPECT_EQ (b->m_startSPos, -4);
            EXPECT_EQ (b->m_endSPos, -2);
        }
        else
            EXPECT_GT (b->GetSlot(), 0);
        EXPECT_EQ (b->GetHOffset(), r.startH);
        EXPECT_EQ (b->GetEndHOffset(), r.endH);
        if (r.slide)
        {
            EXPECT_TRUE (Notes()[0]->GetHead (0)->Has (CHead::kSlideOut));
            EXPECT_TRUE (Notes()[1]->GetHead (0)->Has (CHead::kSlideIn));
            EXPECT_EQ (b->m_endVOffset, -25) << "raised at its higher end";
        }
        CTaskRunner::Undo (*s);
        EXPECT_TRUE (ItemsOf<CBend> (s, r.bar, BEND_OBJ).empty());
        // Checked in every row, though only the slide sets the flag: undo has to take back the
        // changes to the note heads as well as the bend item.
        EXPECT_FALSE (Notes()[0]->GetHead (0)->Has (CHead::kSlideOut));
    }
    // a barre from cell 25 stays on its line while dragged
    UseTool (5, 25);
    gToolExtra = 0;
    const auto p = InBar (s, 1, 1, st()->GetTopLineY (s->GetPage (0), 0) - 20);
    // The first drag goes straight sideways and supplies the level and end to compare with. After
    // an undo the second goes equally far sideways and 25 pixels down, so any difference could
    // come only from the vertical part.
    DragBy (p, { 30, 0 });
    auto barres = ItemsOf<CBarre> (s, 1, BARRE_OBJ);
    ASSERT_EQ (barres.size(), 1u);
    const int level = barres[0]->m_endVOffset, end = barres[0]->GetEndSlot();
    EXPECT_GT (end, barres[0]->GetSlot());
    CTaskRunner::Undo (*s);
    DragBy (p, { 30, 25 });
    barres = ItemsOf<CBarre> (s, 1, BARRE_OBJ);
    ASSERT_EQ (barres.size(), 1u);
    EXPECT_EQ (barres[0]->m_endVOffset, level) << "the pointer's way down is not followed";
    EXPECT_EQ (barres[0]->GetEndSlot(), end);
    gToolExtra = saved;
}

TEST_F (PageToolsTest, AFreehandSlurIsFittedToTheNotesItSpans)
{
    CScore* s = OpenNotes();
    // With this preference on, the palette's slur cell starts the freehand tool. The three-measure
    // test below uses the same cell without setting it and gets a slur by band, with another undo
    // text.
    gPrefs.m_bManualSlurs = 1;
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const int space = (int) st->GetSpaceSize (s, 0);
    const auto a = HeadOf (Notes()[0]), b = HeadOf (Notes()[1]);
    for (bool above : { true, false })
    {
        SCOPED_TRACE (above ? "above" : "below");
        UseTool (1, 3);
        // The side of the staff on which the stroke is drawn is meant to decide the side of the
        // slur, so the two rounds differ in nothing else.
        const int y = above ? st->GetTopLineY (s->GetPage (0), 0) - 2 * space : st->GetBottomLineY (s->GetPage (0), 0) + 3 * space;
        const juce::Point<int> from { a.x - 4 * space, y }; // before the first note's slot
        Pane()->mouseMove (At (from, {}));
        Pane()->mouseDown (At (from));
        ASSERT_NE (dynamic_cast<CManualSlurTool*> (gScoreView->m_pDragTask), nullptr);
        const juce::Point<int> to { b.x + space, y };
        // Eight steps give the freehand tool a path to fit, not just its two ends. The ends lie
        // off the notes on purpose, four spaces before the first and one space after the last, so
        // landing on the note slots must come from the fitting.
        for (int i = 1; i <= 8; ++i)
            Pane()->mouseDrag (At (from + (to - from) * i / 8, juce::ModifierKeys::leftButtonModifier, from));
        Pane()->mouseUp (At (to, {}, from));
        const auto slurs = ItemsOf<CSlur> (s, 0, SLUR_OBJ);
        ASSERT_EQ (slurs.size(), 1u);
        EXPECT_EQ (slurs[0]->GetSlot(), 0) << "starts at the first note";
        EXPECT_EQ (slurs[0]->GetEndSlot(), Notes()[1]->GetSlot()) << "ends at the last";
        EXPECT_EQ (slurs[0]->IsAbove(), above);
        EXPECT_EQ (slurs[0]->m_notePct, 100);
        EXPECT_TRUE (Notes()[0]->HasEndSlur());
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Slur");
        CTaskRunner::Undo (*s);
        EXPECT_TRUE (ItemsOf<CSlur> (s, 0, SLUR_OBJ).empty());
    }
}

// The Groups palette's slur drawn as a band over three measures of quarters: the slur starts at
// the first note and ends at the last note of the third measure, not a measure early.
TEST_F (PageToolsTest, APaletteSlurOverThreeMeasuresEndsOnTheLastNote)
{
    CScore* s = OpenNotes (3, [] (CScore& score) {
        for (int bar = 0; bar < 3; ++bar)
        {
            CTrkBar* tb = score.GetTrkBar (0, bar);
            // What the new score has in the measure is deleted first, so the four quarters built
            // below are all that the slur can find.
            for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
                static_cast<CBarItem*> (it)->Delete (tb);
            tb->PackItems();
            for (int i = 0; i < 4; ++i)
            {
                // Clocks and slots are separate scales, 480 and 256 to the quarter: the third
                // note, i = 2, is at clock 960 and slot 512. The positions go up from -2 and the
                // pitches from 67.
                auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, i * 480));
                TInsertRecord rec;
                rec.clock = i * 480;
                rec.slot = i * 256;
                rec.sPos = -2 + i;
                rec.pitch = 67 + i;
                n->IBarItemAt (ChainOf (*tb), rec);
                // Adding the head can replace the note, so the returned pointer is the one to set
                // the pitch on.
                n = AddChordHeads (*tb, n, { -2 + i });
                n->GetHead (0)->pitch = (uint8_t) (67 + i);
            }
            // The slots are redone once the four notes are in, and the beat chart is built from
            // the result, so the order of these two calls matters.
            tb->RedoSlots (0, 0x7fff);
            score.GetBar (bar)->BuildBeatChart (ProgramLayoutContext (score.GetBar (bar)->m_pScore), true);
        }
    });
    // The band is one rectangle on one system, so the three measures have to share it for the drag
    // to mean what the test says.
    ASSERT_EQ (s->GetBar (2)->GetLine(), s->GetBar (0)->GetLine()) << "the three measures share a system";
    const std::string before = TaskCheck::Saved (*s);
    const auto notesOf = [s] (int bar) {
        std::vector<CNote*> out;
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, bar)->GetNextNoteAll (it);)
            out.push_back (static_cast<CNote*> (it));
        return out;
    };
    ASSERT_EQ (notesOf (2).size(), 4u);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const int space = (int) st->GetSpaceSize (s, 0);
    UseTool (1, 3);
    // The corners lie one space inside the outer barlines and four spaces above and below the
    // staff. The rectangle thus covers the twelve notes with their heads.
    const juce::Point<int> from { s->GetBar (0)->GetLeft() + space, st->GetTopLineY (s->GetPage (0), 0) - 4 * space };
    const juce::Point<int> to { s->GetBar (2)->GetRight() - space, st->GetBottomLineY (s->GetPage (0), 0) + 4 * space };
    DragBy (from, to - from);

    const auto slurs = ItemsOf<CSlur> (s, 0, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 1u);
    EXPECT_EQ (slurs[0]->GetSlot(), notesOf (0)[0]->GetSlot()) << "starts at the first note";
    EXPECT_EQ (slurs[0]->GetEndBar(), 2) << "ends in the third measure";
    // The last of four notes, index 3. Checking the bar and the slot together tells a slur that
    // ends a measure early from one that ends on the wrong beat.
    EXPECT_EQ (slurs[0]->GetEndSlot(), notesOf (2)[3]->GetSlot()) << "at its last note";
    EXPECT_TRUE (notesOf (0)[0]->HasEndSlur());
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Add Slur");
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (ItemsOf<CSlur> (s, 0, SLUR_OBJ).empty());
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

// A dynamic placed with the pencil goes into the measure clicked, even when the pointer last
// rested on an item of another measure; its undo takes it away again.
TEST_F (PageToolsTest, ADynamicGoesIntoTheClickedMeasureAfterTheHoverMetAnotherOne)
{
    CScore* s = OpenNotes (3);
    const std::string before = TaskCheck::Saved (*s);
    const auto dynamicsIn = [s] (int bar) {
        int n = 0;
        CTrkBar* tb = s->GetTrkBar (0, bar);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            n += it->IsDynamic() ? 1 : 0;
        return n;
    };
    gCursorMode = kPencil;
    gToolPanelPage = kSymbolsPage;
    gToolSet = kDynamicsPalette;
    gTool = 6; // f
    // the pointer rests on the first note of measure 1, then presses on the paper under the
    // staff in measure 3, where nothing is hit
    Pane()->mouseMove (At (HeadOf (Notes()[0]), {}));
    CStaff* st = s->GetLine (0)->GetStaff (0);
    CBar* third = s->GetBar (2);
    const juce::Point<int> below { (third->GetLeft() + third->GetRight()) / 2,
                                   st->GetBottomLineY (s->GetPage (0), 0) + 2 * (int) st->GetSpaceSize (s, 0) };
    Pane()->mouseMove (At (below, {}));
    Pane()->mouseDown (At (below));
    Pane()->mouseUp (At (below, {}));
    // The first measure is where the hover rested. A dynamic found here would mean that the press
    // had used the remembered item and not its own position.
    EXPECT_EQ (dynamicsIn (0), 0) << "under the hovered note's measure";
    EXPECT_EQ (dynamicsIn (2), 1);
    // Makes sure that there is a step to undo, so the zero count further down shows a real
    // removal.
    ASSERT_GT (s->GetUndoPos(), 0);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (dynamicsIn (0) + dynamicsIn (2), 0) << "left on the page by the undo";
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

// The Groups palette's pedal mark clicked under a piano's bass staff: "Ped." and a level line
// whose end hook rises toward the staff, all under the bass staff, and the next system's
// staves stand below it.
TEST_F (PageToolsTest, APedalMarkShowsPedLevelUnderItsStaffAndTheNextSystemMakesRoom)
{
    CScore* s = OpenNotes (24, [] (CScore& sc) {
        sc.GetTrack (0)->m_trackType = 1; // treble and bass staves
        sc.Recalc (ProgramLayoutContext (&sc));
    });
    ASSERT_GE (s->GetLineCount(), 2);
    UseTool (1, 10);
    CLine* line = s->GetLine (0);
    CStaff* st = line->GetStaff (0);
    // The last staff of the track is the bass staff, index 1 of two. The click is measured from
    // its bottom line, because the pedal has to attach to this staff and not to the treble.
    const int bass = st->GetNumStaves() - 1;
    ASSERT_EQ (bass, 1);
    Click (InBar (s, 0, 1, st->GetBottomLineY (s->GetPage (0), bass) + 20));
    const auto pedals = ItemsOf<CPedal> (s, 0, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u);
    ASSERT_EQ (pedals[0]->m_type, 0);

    const int w = s->GetScreenPageWidth(), h = s->GetScreenPageHeight();
    CRecordingArtist artist (w, h);
    CArtist* saved = gArtist;
    // The recording artist is a local, so the global is put back right after the draw, before any
    // ASSERT could leave the test and keep a pointer to a destroyed object.
    gArtist = &artist;
    const TRect clip = { 0, 0, w, h };
    s->GetPage (0)->Draw (PageDrawContext (*gArtist, *s, clip));
    gArtist = saved;
    // Looked up again after the draw, so the positions compared below belong to the systems as
    // they now stand.
    line = s->GetLine (0);
    st = line->GetStaff (0);
    const float bottom = (float) st->GetBottomLineY (line->GetPage(), bass);
    const float nextTop = (float) s->GetLine (1)->GetStaff (0)->GetTopLineY (s->GetLine (1)->GetPage(), 0);
    const float space = st->GetSpaceSize (s, bass);
    std::vector<CRecordingArtist::TCall> ped, lines;
    for (const auto& c : artist.Calls())
        if (c.name == "TextLeft" && c.text == juce::String::charToString ((juce::juce_wchar) 0xE650))
            ped.push_back (c);
        else if (c.name == "DrawLine" && c.args.size() >= 4 && std::min (c.args[1], c.args[3]) > bottom)
            lines.push_back (c);
    ASSERT_EQ (ped.size(), 1u) << "the mark starts with Ped.";
    ASSERT_EQ (lines.size(), 2u) << "the line and its end hook";
    const float pedY = (float) ped[0].args[1];
    EXPECT_GT (pedY, bottom + space) << "under the bass staff";
    // Relies on the pedal drawing its line before its hook. The arguments are x1, y1, x2, y2, so
    // equal args[1] and args[3] mean level, and equal args[0] and args[2] mean upright.
    const auto& level = lines[0];
    const auto& hook = lines[1];
    EXPECT_FLOAT_EQ ((float) level.args[1], (float) level.args[3]) << "the line is level";
    EXPECT_FLOAT_EQ ((float) level.args[1], pedY) << "at the mark's baseline";
    EXPECT_GT (level.args[0], ped[0].args[0]) << "after the mark";
    EXPECT_FLOAT_EQ ((float) hook.args[0], (float) hook.args[2]) << "the hook is upright";
    // Upward is the smaller y, so the hook's upper end must lie more than half a space above the
    // line; a hook pointing down would have its smaller y on the line.
    EXPECT_LT (std::min (hook.args[1], hook.args[3]), level.args[1] - space / 2) << "and rises";
    // the next system stands under the mark with room to spare
    EXPECT_GT (nextTop, pedY + 2 * space);
}

// The written crescendo and decrescendo of the Dynamics palette carry the program's words.
TEST_F (PageToolsTest, TheWrittenHairpinToolsWriteTheProgramsWords)
{
    struct Case { int tool, bar; bool crescendo; const char* words; };
    // The two cases use different measures because nothing is undone between them, so each measure
    // can be expected to hold exactly one hairpin.
    const Case cases[] = { { 19, 0, true, "cresc." }, { 20, 2, false, "decresc." } };
    CScore* s = OpenNotes (3);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    for (const Case& k : cases)
    {
        UseTool (kDynamicsPalette, k.tool);
        CBar* bar = s->GetBar (k.bar);
        const juce::Point<int> below { (bar->GetLeft() + bar->GetRight()) / 2,
                                       st->GetBottomLineY (s->GetPage (0), 0) + 2 * (int) st->GetSpaceSize (s, 0) };
        Pane()->mouseMove (At (below, {}));
        Pane()->mouseDown (At (below));
        Pane()->mouseUp (At (below, {}));
        const auto hairpins = ItemsOf<CHairpin> (s, k.bar, HAIRPIN_OBJ);
        ASSERT_EQ (hairpins.size(), 1u) << "tool " << k.tool;
        EXPECT_EQ (hairpins[0]->IsCrescendo(), k.crescendo) << "tool " << k.tool;
        EXPECT_EQ (hairpins[0]->GetText(), juce::String (k.words)) << "tool " << k.tool;
    }
}

// The mark-and-line pedal begins with the mark the palette's kind menu chose; the bracket
// kinds have no mark to choose.
TEST_F (PageToolsTest, ThePedalMarkToolPlacesTheChosenKindOfMark)
{
    const int saved = gToolState.m_pedalKind;
    struct Case
    {
        int tool, chosen, subType;
        juce::String mark;
    };
    // The type follows from the tool as tool - 10, so cell 12 gives 2 and cell 10 gives 0. The
    // last row leaves kind 2 chosen while using a bracket cell, to show that the choice does not
    // leak into its sub-type, which stays 0.
    const Case cases[] = {
        { 12, 0, 0, juce::String::charToString ((juce::juce_wchar) 0xE650) },
        { 12, 1, 1, juce::String::charToString ((juce::juce_wchar) 0xE659) },
        { 12, 2, 2, "Una Corda" },
        { 10, 2, 0, {} },
    };
    CScore* s = OpenNotes();
    for (const Case& c : cases)
    {
        // One number names both values: tool 12 with kind 1 shows as 121 in a failure.
        SCOPED_TRACE (c.tool * 10 + c.chosen);
        gToolState.m_pedalKind = c.chosen;
        UseTool (1, c.tool);
        CStaff* st = s->GetLine (0)->GetStaff (0);
        Click (InBar (s, 0, 1, st->GetBottomLineY (s->GetPage (0), 0) + 20));
        const auto pedals = ItemsOf<CPedal> (s, 0, PEDAL_OBJ);
        ASSERT_EQ (pedals.size(), 1u);
        EXPECT_EQ (pedals[0]->m_type, c.tool - 10);
        EXPECT_EQ (pedals[0]->m_subType, c.subType);
        if (c.mark.isEmpty())
        {
            // The early way out needs its own undo, or this pedal would be left in the score.
            CTaskRunner::Undo (*s);
            continue;
        }

        const int w = s->GetScreenPageWidth(), h = s->GetScreenPageHeight();
        CRecordingArtist artist (w, h);
        CArtist* before = gArtist;
        gArtist = &artist;
        s->GetPage (0)->Draw (PageDrawContext (*gArtist, *s, TRect { 0, 0, w, h }));
        gArtist = before;
        // Expecting exactly one match catches a page that shows the mark twice as well as one that
        // shows none.
        int marks = 0;
        for (const auto& call : artist.Calls())
            if (call.name == "TextLeft" && call.text == c.mark)
                ++marks;
        EXPECT_EQ (marks, 1) << "the page shows the chosen mark";
        CTaskRunner::Undo (*s);
    }
    gToolState.m_pedalKind = saved;
}

// A capo raises every open string: the pencil on a string of a capoed tablature staff enters
// the open string as it then sounds, at fret 0.
TEST_F (PageToolsTest, ThePencilOnACapoedTablatureStringEntersItsOpenString)
{
    CScore* s = OpenNotes (2, [] (CScore& sc) {
        sc.GetTrack (0)->SetStaffType (4, 13, 13, true); // strings 76 71 67 62 57 52 at 4 2 0 -2 -4 -6
        sc.GetTrack (0)->SetCapo (2, false);
        sc.Recalc (ProgramLayoutContext (&sc));
    });
    ASSERT_EQ (s->GetTrack (0)->m_capo, 2);
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    UseTool (0, 0);
    // Staff position 2 is the second string, open at 71. The click is in the second measure, so
    // the one note found there is the new one.
    Click (InBar (s, 1, 1, st->SPosToY (s->GetPage (0), 2, 0, 0))); // the B string
    const auto notes = ItemsOf<CNote> (s, 1, NOTE_OBJ);
    ASSERT_EQ (notes.size(), 1u);
    const CHead* h = notes[0]->GetHead (0);
    EXPECT_EQ (h->sPos, 2);
    // The open string sounds the capo's two semitones higher, 73, yet counts as fret 0: frets are
    // numbered from the capo.
    EXPECT_EQ (h->pitch, 71 + 2);
    EXPECT_EQ (h->GetHeadType(), 32) << "fret 0";
    EXPECT_EQ (s->GetTrack (0)->SPosToPitch (2, 0, 0, 0), 71 + 2) << "fret 0 read back";
    // Going back from fret to pitch adds the capo once and the fret on top: 71 + 2 + 3 = 76.
    EXPECT_EQ (s->GetTrack (0)->SPosToPitch (2, 0, 3, 0), 71 + 2 + 3);
}

namespace
{
// With automatic spacing a clef placed in a measure and a mark put on a note respace it: the
// other track's notes and the measures' widths move, and undo and redo take all of it.
struct ToolRespacingTest : PageToolsTest
{
// Places one symbol in the first track and watches the second. A tool that recorded just the
// measure it touched would pass its own checks but leave the other track's notes moved after undo,
// so the whole saved document is compared.
void Check (int palette, int tool, ETarget target, const char* undoName)
{
    auto& t = *this;
    gPrefs.m_bAutoSpace = 1;
    CScore* s = t.OpenNotes (2, [] (CScore& score) {
        ASSERT_EQ (score.InsertTrack (ProgramLayoutContext (&score), 0, true, 0), 1);
        CTrkBar* tb = score.GetTrkBar (1, 0);
        // From 0 to 1800 in steps of 120 makes sixteen notes in a measure of 1920 clocks. The
        // helper makes quarters, so the length of each is overwritten to fit the step.
        for (int clock = 0; clock < 1920; clock += 120)
            AddQuarterNote (*tb, clock, -4, 64)->GetHead (0)->clocks = 120;
        tb->RedoSlots (0, 0x7fff);
        score.GetBar (0)->BuildBeatChart (ProgramLayoutContext (&score), true);
        score.Recalc (ProgramLayoutContext (&score));
    });
    ASSERT_EQ (s->GetNumTracks(), 2);
    ASSERT_EQ (s->GetBar (1)->GetLine(), s->GetBar (0)->GetLine()) << "one system";
    // Turns slots into pixels. The slots of these notes belong to the music, while the x depends
    // on the spacing, so comparing two such lists shows whether the layout moved.
    const auto places = [s] {
        std::vector<int> out;
        CBar* bar = s->GetBar (0);
        for (CScoreItem* it = nullptr; s->GetTrkBar (1, 0)->GetNextNoteAll (it);)
            out.push_back (bar->SlotToX (static_cast<CBarItem*> (it)->GetSlot(), bar->GetStaff (1)));
        return out;
    };
    const std::vector<int> other = places();
    ASSERT_EQ (other.size(), 16u);
    const std::string before = TaskCheck::Saved (*s);
    gCursorMode = kPencil;
    gToolPanelPage = kSymbolsPage;
    gToolSet = palette;
    gTool = tool;
    const auto p = PointOf (target);
    t.Pane()->mouseMove (t.At (p, {}));
    t.Pane()->mouseDown (t.At (p));
    t.Pane()->mouseUp (t.At (p, {}));
    // Asserted rather than expected: if the tool inserted nothing, the undo rounds below would act
    // on some other step.
    ASSERT_EQ (CTaskRunner::GetUndoText (*s), undoName);
    EXPECT_NE (places(), other) << "the other track made room";
    const std::string after = TaskCheck::Saved (*s);
    // The second round checks that the first undo and redo left the recorded step intact, which a
    // single round would not reveal.
    for (int round = 0; round < 2; ++round)
    {
        CTaskRunner::Undo (*s);
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before)) << "undo, round " << round;
        CTaskRunner::Redo (*s);
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), after)) << "redo, round " << round;
    }
}
};
} // namespace

TEST_F (ToolRespacingTest, AClefInTheMeasureUndoesTheRespacingOfEveryTrack)
{
    // The clef goes into the second measure, while the notes being watched are in the first. They
    // can move only because the two measures share a system and its width.
    Check (kClefsPalette, 1, kStaff, "Undo Insert Clef");
}

TEST_F (ToolRespacingTest, AnArpeggioPutOnANoteUndoesTheRespacingOfEveryTrack)
{
    // This time the symbol is put on a note of the first measure, so the other track's notes above
    // the same beats have to move with it.
    Check (kArticulationsPalette, 23, kNote, "Undo Insert Mark");
}
