// Double clicks, the right-click menu, sounding while dragging and clef drags on a page, driven
// by the pane's mouse events.
#include "support/FixturePlace.h"
#include "commands/ProgramLayoutContext.h"
#include "support/MeasuringArtist.h"
#include "PageMouseFixture.h"
#include <algorithm>
#include <map>
#include <optional>
#include "commands/CDocManager.h"
#include "commands/CommandHit.h"
#include "commands/CurrentRecords.h"
#include "controls/CChooseDynamic.h"
#include "dialogs/CGroupNamesDlg.h"
#include "drawing/CArtist.h"
#include "dialogs/CTempoDlg.h"
#include "items/CClef.h"
#include "items/CTempo.h"
#include "platform/CModalSeam.h"
#include "app/CommandIds.h"
#include "items/CDynamic.h"
#include "items/CKeySig.h"
#include "dialogs/CEditExprDlg.h"
#include "items/CExpression.h"
#include "libraries/CExpressionLib.h"
#include "panels/tools/TToolState.h"
#include "items/CPitchUtil.h"
#include "playback/CMidi.h"
#include "score/CBar.h"
#include "score/CTrack.h"
#include "tasks/CClipboard.h"
#include "tasks/CTaskRunner.h"
#include "score/TRecordChain.h"

namespace
{
// The fixture adds three kinds of help to the mouse tests. Points are found by probing the pane's
// hover hit test or by measuring an item's box, popup menus are answered by a script that also
// records their entries, and right clicks are sent as a press and release. Results are then read
// from gLastCommand, the undo text, the score or its saved form. AnswerMenu has to come before the
// click whose menu is to be read, since the menu is recorded while the click is handled.
class PageEditTest : public PageMouseTest
{
protected:
    void SetUp() override
    {
        PageMouseTest::SetUp();
        // gLastCommand is global, so it is set to -1 here; a test that expects -1 afterwards
        // proves that no command was recorded since.
        gLastCommand = -1;
    }
    void TearDown() override
    {
        // The clipboard outlives a test, and the menu's paste row depends on it, so it is emptied
        // before the base fixture goes down.
        gClipboard.Empty();
        PageMouseTest::TearDown();
    }

    // The first point left of bar 0's first slot, on the first staff's middle line, whose hover
    // hit kind is `kind`; (-1, -1) when there is none.
    static juce::Point<int> FindHover (int kind)
    {
        // The scan walks one pixel at a time from the staff's left edge to slot 0 and asks the
        // pane itself what lies there, so no position is written into the tests. The pane's hover
        // state is left at the last point probed.
        CLine* line = gActiveScore->GetLine (0);
        CStaff* st = line->GetStaff (0);
        const CPage* page = line->GetPage();
        const int y = st->GetStaffY (page, 0);
        for (int x = st->GetLeft (page); x < gActiveScore->GetBar (0)->SlotToX (0, gActiveScore->GetBar (0)->GetStaff (0)); ++x)
        {
            Pane()->UpdateHover ({ x, y });
            if (Pane()->m_hoverKind == kind)
                return { x, y };
        }
        return { -1, -1 };
    }

    // The centre of an item of track bar (0, bar) with the given status.
    static juce::Point<int> CentreOf (int bar, int status)
    {
        // The box is measured with the current layout and the first matching item wins. Without a
        // match the point is (-1, -1), which callers rule out with ASSERT_GE on x before they
        // click.
        CMeasuringArtist artist (*gActiveScore);
        CTrkBar* tb = gActiveScore->GetTrkBar (0, bar);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, status);)
        {
            const TRect r = it->GetRect (FixturePlace (*tb, &artist));
            return { r.x + r.w / 2, r.y + r.h / 2 };
        }
        return { -1, -1 };
    }

    // The next menus are answered with `id`; the entries of the last one shown are kept (the
    // menu itself lives only while it runs).
    void AnswerMenu (int id)
    {
        // Clearing the record first lets m_menu.has_value() tell whether a menu was shown since
        // this call. The script stays in place for later clicks until it is replaced, and it
        // returns `id` for dialogs as well as menus, whether or not the menu holds that id.
        m_menu.reset();
        answer = [this, id] (const TModalRequest& r) {
            if (r.kind == TModalRequest::kPopupMenu && r.menu != nullptr)
            {
                // emplace drops the entries of an earlier menu, so two menus shown in a row are
                // not mixed.
                m_menu.emplace();
                // The `true` makes the iterator go into submenus too. Items with id 0, such as
                // separators and submenu titles, cannot be chosen and are left out.
                for (juce::PopupMenu::MenuItemIterator it (*r.menu, true); it.next();)
                    if (it.getItem().itemID != 0)
                        (*m_menu)[it.getItem().itemID] = it.getItem().isEnabled;
            }
            return TModalAnswer { id, {} };
        };
        m_requests.clear();
    }
    static void RightClick (juce::Point<int> p)
    {
        Pane()->mouseDown (At (p, juce::ModifierKeys::rightButtonModifier));
        Pane()->mouseUp (At (p, juce::ModifierKeys::rightButtonModifier));
    }
    // A point on the first staff's middle line in bar 1, away from every item.
    static juce::Point<int> Paper()
    {
        // The point is the measure's midpoint: with left 100 and right 300 it is x = 200. It is
        // worked out from the layout at the time of the call.
        CBar* b = gActiveScore->GetBar (1);
        return { (b->GetLeft() + b->GetRight()) / 2, gActiveScore->GetLine (0)->GetStaff (0)->GetStaffY (gActiveScore->GetPage (0), 0) };
    }
    // Whether the last menu shown (or one of its submenus) has the entry, and its enabled state.
    std::optional<bool> Entry (int id) const
    {
        // The three results stay apart: nullopt for no menu or no such entry, false for a greyed
        // entry, true for one that can be chosen. Tests compare with std::optional<bool> (false)
        // when an entry must be there but disabled.
        if (! m_menu.has_value() || m_menu->count (id) == 0)
            return std::nullopt;
        return m_menu->at (id);
    }
    // Maps an item id to its enabled state. An empty optional means that no menu was recorded,
    // which is not the same as a menu without entries.
    std::optional<std::map<int, bool>> m_menu;
};
} // namespace

namespace
{
// Draws the pane into a cleared off-screen image of the pane's own size, so two calls before and
// after a change can be compared pixel by pixel.
juce::Image PaintPane()
{
    CPagePane* pane = gScoreView->GetPagePane (0);
    juce::Image image (juce::Image::ARGB, pane->getWidth(), pane->getHeight(), true);
    juce::Graphics g (image);
    pane->paintEntireComponent (g, false);
    return image;
}

// Pixels that differ between two paintings, inside `r` (grown by `margin`) and outside it.
std::pair<int, int> DiffInAndOut (const juce::Image& a, const juce::Image& b, TRect r, int margin)
{
    // Both images must have the same size, since the loops run over the first one's width and
    // height. Two paintings of the pane at the same zoom meet this.
    int in = 0, out = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                // The grown box is half open. With r.x = 10, r.w = 5 and a margin of 2, x from 8
                // to 16 counts as inside and 17 does not.
                const bool inside = x >= r.x - margin && x < r.x + r.w + margin && y >= r.y - margin && y < r.y + r.h + margin;
                // The conditional picks one of the two variables itself, not a copy, so the
                // increment lands in `in` or `out`.
                ++(inside ? in : out);
            }
    return { in, out };
}

// `bar` must be the measure that holds the item, because the box is placed relative to that track
// bar. The box is measured anew at each call and so follows an item while it is dragged.
TRect RectOf (CScoreItem* it, int bar)
{
    CMeasuringArtist artist (*gActiveScore);
    return it->GetRect (FixturePlace (*gActiveScore->GetTrkBar (0, bar), &artist));
}
} // namespace

// Each hover kind must lead to its own command id, 13 to 9248 and 15 to 9249, and the double click
// must leave no drag task behind from its presses.
TEST_F (PageEditTest, ADoubleClickAtASystemsStartOpensItsSignatureDialogs)
{
    OpenNotes();
    const struct
    {
        int hover;
        int command;
    } cases[] = { { 13, 9248 }, { 15, 9249 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hover);
        const auto p = FindHover (c.hover);
        ASSERT_GE (p.x, 0);
        // Reset in each round, so the second case cannot pass on the id left by the first.
        gLastCommand = -1;
        DoubleClick (p);
        EXPECT_EQ (gLastCommand, c.command);
        EXPECT_EQ (gScoreView->m_pDragTask, nullptr);
    }
}

TEST_F (PageEditTest, ADoubleClickOnTheStartClefShowsTheInspector)
{
    OpenNotes();
    const auto p = FindHover (14);
    ASSERT_GE (p.x, 0);
    // The panel is hidden first; otherwise a panel that was already open would pass the visibility
    // check without the double click doing a thing.
    View().ShowPanel (CMainView::kInspector, false);
    DoubleClick (p);
    ASSERT_NE (View().GetPanel (CMainView::kInspector), nullptr);
    EXPECT_TRUE (View().GetPanel (CMainView::kInspector)->isVisible());
    // Showing the inspector does not go through a recorded command, unlike the signature areas
    // beside the clef.
    EXPECT_EQ (gLastCommand, -1);
}

TEST_F (PageEditTest, ADoubleClickOnAnItemRunsItsOwnEditorAndOnAPlainNoteNothing)
{
    // The dynamic goes to the start of measure 1, where CentreOf (1, DYNAMIC_OBJ) later finds it.
    CScore* s = OpenNotes (2, [] (CScore& score) {
        CDynamic d;
        d.IBarItem (0, 0, 0);
        score.GetTrkBar (0, 1)->InsertItem (&d, false);
    });
    const auto dyn = CentreOf (1, DYNAMIC_OBJ);
    ASSERT_GE (dyn.x, 0);
    DoubleClick (dyn);
    EXPECT_EQ (gLastCommand, 13059); // "Edit Dynamic"

    // The first half left 13059 here. With -1 put back and the undo count taken now, the checks
    // below speak of the note's double click alone.
    gLastCommand = -1;
    const int undo = s->GetUndoCount();
    DoubleClick (HeadOf (Notes()[0]));
    EXPECT_EQ (gLastCommand, -1);
    EXPECT_EQ (s->GetUndoCount(), undo);
    // 64 is the note's pitch as opened; a press taken for a drag could have moved it.
    EXPECT_EQ (Notes()[0]->GetHead (0)->pitch, 64);
    EXPECT_FALSE (Notes()[0]->GetHead (0)->IsSelected()); // a double click leaves nothing selected
}

// Edit > "Open Inspector" (I) runs the one selected item's own dialog; a plain note offers it not.
TEST_F (PageEditTest, OpenInspectorEditsTheSelectedItem)
{
    CScore* s = OpenNotes (2, [] (CScore& score) {
        CDynamic d;
        d.IBarItem (0, 0, 0);
        score.GetTrkBar (0, 1)->InsertItem (&d, false);
    });
    Click (HeadOf (Notes()[0]));
    // The same command is asked about twice, with a plain note selected and then with the dynamic
    // selected, so the difference comes from the selection.
    EXPECT_FALSE (Enabled (8548)) << "a note without marks has nothing to inspect";
    const auto dyn = CentreOf (1, DYNAMIC_OBJ);
    ASSERT_GE (dyn.x, 0);
    Click (dyn);
    ASSERT_TRUE (Enabled (8548));
    std::vector<juce::String> titles;
    // The script notes the title of each modal request and returns a default answer. One title in
    // the list at the end proves that a single dialog was opened.
    answer = [&titles] (const TModalRequest& r) {
        titles.push_back (r.title);
        return TModalAnswer {};
    };
    Perform (8548);
    // The script holds a reference to the local `titles`, so it is removed as soon as the command
    // is done.
    answer = nullptr;
    EXPECT_EQ (titles, std::vector<juce::String> { "Edit Dynamic" });
    // The cursor must still name the dynamic after its dialog has closed.
    ASSERT_NE (s->GetCursor().m_pItem, nullptr);
    EXPECT_TRUE (s->GetCursor().m_pItem->IsDynamic());
}

TEST_F (PageEditTest, TheMenusEditRowsFollowTheSelectionAndTheClipboard)
{
    OpenNotes();
    // The cut column follows the selection. Paste is expected when the clipboard is filled and
    // nothing is selected: the third case has both a selection and a filled clipboard, and its
    // paste row is disabled.
    const struct
    {
        bool selected, clipboard;
        bool cut, paste;
    } cases[] = {
        { false, false, false, false },
        { false, true, false, true },
        { true, true, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.selected) + " " + juce::String ((int) c.clipboard));
        // The clipboard is emptied in each round so that a case without it does not inherit the
        // content of the case before.
        gClipboard.Empty();
        if (c.clipboard)
            gClipboard.Set (0x4253434b, juce::MemoryBlock (16, true));
        AnswerMenu (-1); // a click beside the menu
        Click (Paper());
        if (c.selected)
            Click (HeadOf (Notes()[0]));
        // A new script clears the record, so what is checked below is the menu of the right click
        // and not one shown by the left clicks above.
        AnswerMenu (0);
        RightClick (Paper());
        ASSERT_TRUE (m_menu.has_value());
        // These rows act on a selection and share one enabled state, so one expected value serves
        // them all.
        for (int id : { 8464, 8465, 8467, 8544, 8545, 8546, 8562 })
            EXPECT_EQ (Entry (id), std::optional<bool> (c.cut)) << id;
        EXPECT_EQ (Entry (8466), std::optional<bool> (c.paste));
        EXPECT_EQ (Entry (9248), std::optional<bool> (true));
        EXPECT_EQ (Entry (5), std::optional<bool> (true)); // the track rows
        EXPECT_FALSE (Entry (31).has_value());             // chord rows only on the Chords page
        // dismissed: nothing stays selected
        EXPECT_FALSE (Notes()[0]->GetHead (0)->IsSelected());
    }
}

TEST_F (PageEditTest, TheMenusRowsRunTheirCommandsAndDirectTasks)
{
    CScore* s = OpenNotes();
    AnswerMenu (9249);
    RightClick (Paper());
    EXPECT_EQ (gLastCommand, 9249);

    // The two rows put the cursor at opposite ends of the clicked measure, 43 at slot 0 and 44 at
    // slot 1023, although the click itself was in the middle.
    for (const auto& [id, slot] : { std::pair { 43, 0 }, std::pair { 44, 1023 } })
    {
        AnswerMenu (id);
        RightClick (Paper());
        EXPECT_EQ (s->GetCursor().m_slot, slot) << id;
    }

    // The baseline is taken after the rows above have run, so whatever they did to the score is
    // part of it and one undo of the lock must lead back here.
    const std::string before = TaskCheck::Saved (*s);
    AnswerMenu (30);
    RightClick (Paper());
    EXPECT_TRUE (s->GetLine (0)->GetStaff (0)->IsLocked());
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Lock Staff");
    CTaskRunner::Undo (*s);
    EXPECT_FALSE (s->GetLine (0)->GetStaff (0)->IsLocked());
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));

    // Muting is checked on the score directly and, unlike the lock, is not followed by an undo; it
    // comes last so that it cannot disturb the saved comparison.
    AnswerMenu (6);
    RightClick (Paper());
    const TScoreCursor& c = s->GetCursor();
    // The voice asked about follows the cursor the click has set: -1 stands for all voices when
    // the cursor covers them all, otherwise it is the cursor's own voice.
    EXPECT_TRUE (s->GetTrack (0)->IsMuted (c.m_bAllVoices != 0 ? -1 : c.m_voice));
}

TEST_F (PageEditTest, TheMeasureMenusBarlineRowsSetTheClickedMeasuresBarlines)
{
    CScore* s = OpenNotes (3);
    CBar* bar = s->GetBar (1);
    // three quarters into measure 1: its right half
    const juce::Point<int> right { bar->GetLeft() + (bar->GetRight() - bar->GetLeft()) * 3 / 4, Paper().y };
    const std::string before = TaskCheck::Saved (*s);
    // Each row changes one side and leaves the other at 0: 43 sets the left type to 2, while 42,
    // 44 and 45 set the right type to 1, 3 and 4.
    const struct
    {
        int id, left, right;
    } cases[] = { { 42, 0, 1 }, { 43, 2, 0 }, { 44, 0, 3 }, { 45, 0, 4 } };
    // The click point is worked out once for all rounds. That holds because each round undoes its
    // edit, which gives the next one the same score and layout.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        AnswerMenu (c.id);
        RightClick (right);
        // The measure is fetched again after the edit, so the checks read the score's current
        // record and not a pointer taken before it.
        bar = s->GetBar (1);
        EXPECT_EQ (bar->GetLeftType(), c.left);
        EXPECT_EQ (bar->GetRightType(), c.right);
        // Row 44 is the one that also brings a repeat jumper; for the other three rows there must
        // be none.
        EXPECT_EQ (bar->GetRepeatJumper() != nullptr, c.id == 44);
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Bar Line");
        CTaskRunner::Undo (*s);
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    }
}

TEST_F (PageEditTest, AnArticulationRowAddsItsSwitchExpressionAtTheCursor)
{
    CScore* s = OpenNotes();
    // an instrument without sound-map switches offers no articulation rows
    AnswerMenu (0);
    RightClick (Paper());
    ASSERT_TRUE (m_menu.has_value());
    EXPECT_FALSE (Entry (1000).has_value());
    EXPECT_FALSE (Entry (2000).has_value());

    const std::string before = TaskCheck::Saved (*s);
    // The menu just checked does not offer these rows, but the script returns its id whatever the
    // menu holds, so the handling of 1003 and 2001 runs all the same. They lead to commands 13621
    // and 13622.
    for (const auto& [row, command] : { std::pair { 1003, 13621 }, std::pair { 2001, 13622 } })
    {
        SCOPED_TRACE (row);
        AnswerMenu (row);
        RightClick (Paper());
        EXPECT_EQ (gLastCommand, command);
        std::vector<CExpression*> placed;
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, 1)->GetNextItem (it, EXPRESSION_OBJ);)
            placed.push_back (static_cast<CExpression*> (it));
        // Asserted and not just expected, since placed[0] below needs an element.
        ASSERT_EQ (placed.size(), 1u);
        // without a switch list in the sound maps: a plain switch expression, no text
        EXPECT_EQ (placed[0]->GetType(), 2);
        EXPECT_TRUE (placed[0]->Has (CExpression::kPrintText));
        EXPECT_FALSE (placed[0]->Has (CExpression::kHasText));
        // A negative offset lies above the staff; the expression tool's test uses the same -300
        // for a click above the lines.
        EXPECT_EQ (placed[0]->m_vOffset, -300);
        EXPECT_EQ (placed[0]->GetOffsetClock(), -30);
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Add Expression");
        CTaskRunner::Undo (*s);
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    }
}

TEST_F (PageEditTest, TheDynamicRowInsertsTheChosenMarkAtTheCursor)
{
    CScore* s = OpenNotes();
    const std::string before = TaskCheck::Saved (*s);
    bool chooserShown = false;
    // One right click leads to two requests. The popup is answered with 5005, which opens the
    // chooser, and the chooser is then recognised by its class. The flag proves that it came up,
    // since the checks inside the script would otherwise be skipped unnoticed.
    answer = [&chooserShown] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kPopupMenu)
            return TModalAnswer { 5005, {} };
        if (auto* chooser = dynamic_cast<CChooseDynamic*> (r.component))
        {
            chooserShown = true;
            EXPECT_FALSE (chooser->m_noneBtn.isVisible());
            EXPECT_EQ (chooser->m_selected, 4); // "mp" highlighted
            // The chooser's answer is the cell index plus one: 8 means cell 7, whose value is read
            // from m_dynamics[7] below. m_selected above is the plain index, so 4 there is the
            // fifth cell.
            return TModalAnswer { 8, {} };      // "ff"
        }
        return TModalAnswer { 0, {} };
    };
    RightClick (Paper());
    EXPECT_TRUE (chooserShown);
    std::vector<CDynamic*> marks;
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 1)->GetNextItem (it, DYNAMIC_OBJ);)
        marks.push_back (static_cast<CDynamic*> (it));
    ASSERT_EQ (marks.size(), 1u);
    // The mark takes its value from the track's own table, so the expected value is read from
    // there and not written as a number.
    EXPECT_EQ (marks[0]->GetValue(), s->GetTrack (0)->m_dynamics[7]);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Enter Dynamic");
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));

    // a dismissed chooser inserts nothing and pushes nothing
    const int undo = s->GetUndoCount();
    // The popup still gets 5005 so that the chooser opens, and the chooser gets -1. That is not
    // the same as 0, which is the answer of its "None" button.
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kPopupMenu ? 5005 : -1, {} }; };
    RightClick (Paper());
    EXPECT_EQ (s->GetUndoCount(), undo);
}

TEST_F (PageEditTest, AClickOnAChoosersCellAnswersThatMark)
{
    // With `true` the "None" button is shown; the menu row's chooser in the test above has it
    // hidden.
    CChooseDynamic chooser (true);
    EXPECT_TRUE (chooser.m_noneBtn.isVisible());
    // the two rows of eight overlap by one pixel and stay inside the chooser
    EXPECT_EQ (chooser.GetCellRect (1).getX() - chooser.GetCellRect (0).getRight(), -1);
    // Cells 0 to 7 form the upper row and cell 8 starts the lower one, directly under cell 0.
    EXPECT_EQ (chooser.GetCellRect (8).getY(), chooser.GetCellRect (0).getBottom());
    EXPECT_GE (chooser.GetCellRect (0).getX(), 0);
    EXPECT_LE (chooser.GetCellRect (15).getRight(), chooser.getWidth());
    const auto ff = chooser.GetCellRect (7).getCentre();
    const auto now = juce::Time::getCurrentTime();
    // The event is built by hand at the centre of cell 7. Press and release share the same place
    // and time, with one click and no drag, so the chooser sees a plain click.
    chooser.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), ff.toFloat(), {}, 0.0f, 0.0f,
                                       0.0f, 0.0f, 0.0f, &chooser, &chooser, now, ff.toFloat(), now, 1, false));
    EXPECT_EQ (chooser.m_selected, 7);
    // The result is one more than the cell index because 0 is taken by "None".
    EXPECT_EQ (chooser.m_endResult, 8) << "\"ff\" answers 8";
    chooser.buttonClicked (&chooser.m_noneBtn);
    EXPECT_EQ (chooser.m_endResult, 0) << "\"None\" answers 0";
}

TEST_F (PageEditTest, HideStaffHidesOnlyAnEmptyRowAndShowHiddenStavesBringsItBack)
{
    // a two-staff track whose notes are all on the upper row
    CScore* s = OpenNotes (2, [] (CScore& score) { score.GetTrack (0)->SetStaffType (1, 0, 0, true); });
    CStaff* st = s->GetLine (0)->GetStaff (0);
    ASSERT_EQ (st->GetNumStaves(), 2);
    // The point lies one pixel below the row's top line. The layout is read at each call, so the
    // helper still gives the right place after a row was hidden or shown.
    auto onRow = [&] (int row) {
        CBar* b = s->GetBar (1);
        return juce::Point<int> { (b->GetLeft() + b->GetRight()) / 2, s->GetLine (0)->GetStaff (0)->GetTopLineY (s->GetPage (0), row) + 1 };
    };
    AnswerMenu (0);
    RightClick (onRow (0));
    EXPECT_EQ (Entry (14), std::optional<bool> (false)); // the notes' row stays
    EXPECT_EQ (Entry (15), std::optional<bool> (false)); // nothing hidden yet

    // Two edits follow this baseline, hiding and showing, so two undos are needed at the end to
    // come back to it.
    const std::string before = TaskCheck::Saved (*s);
    AnswerMenu (14);
    // The menu offers the row because no notes stand on row 1. The entries are recorded before the
    // answer takes effect, so they show the state before the edit while the flag below shows the
    // state after it.
    RightClick (onRow (1));
    EXPECT_EQ (Entry (14), std::optional<bool> (true));
    st = s->GetLine (0)->GetStaff (0);
    EXPECT_EQ (st->m_staffHidden[1], 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Hide Staff");

    // the last visible row cannot go; the hidden one comes back
    AnswerMenu (15);
    // Row 0 is now the one row visible, so 14 is greyed for that reason as well as for its notes,
    // and 15 is enabled since row 1 is hidden.
    RightClick (onRow (0));
    EXPECT_EQ (Entry (14), std::optional<bool> (false));
    EXPECT_EQ (Entry (15), std::optional<bool> (true));
    EXPECT_EQ (s->GetLine (0)->GetStaff (0)->m_staffHidden[1], 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Show Hidden Staff");
    CTaskRunner::Undo (*s);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

// "Duplicate Track Below/Above" from the page's menu: a new track with the source's settings
// (name, clef, key, staff lines, playback tables) and none of its music, as one undo step.
TEST_F (PageEditTest, DuplicateTrackMakesATrackWithTheSettingsAndWithoutTheMusic)
{
    // The source gets values that a new track would not be expected to have by chance, such as 77
    // in m_dynamics[5] and a pan of 33, so finding them in the new track shows that they were
    // taken over.
    CScore* s = OpenNotes (2, [] (CScore& score) {
        CTrack* t = score.GetTrack (0);
        t->SetName ("Cello");
        t->SetAbbr ("Vc.");
        t->SetClef (1, true);
        t->SetTransposeClef (1, true);
        t->m_dynamics[5] = 77;
        t->m_voices[0].pan = 33;
    });
    const std::string before = TaskCheck::Saved (*s);
    for (const int id : { 12, 11 })
    {
        SCOPED_TRACE (id);
        AnswerMenu (id);
        RightClick (Paper());
        EXPECT_EQ (Entry (id), std::optional<bool> (true));
        ASSERT_EQ (s->GetNumTracks(), 2);
        // Row 12 puts the copy below, at index 1, and the source keeps index 0. Row 11 puts it
        // above: the copy becomes index 0 and the source moves down to 1.
        const int copy = id == 12 ? 1 : 0, source = 1 - copy;
        const CTrack* t = s->GetTrack (copy);
        EXPECT_EQ (t->GetName (true), "Cello");
        EXPECT_EQ (t->GetClef(), 1);
        EXPECT_EQ (t->m_dynamics[5], 77);
        EXPECT_EQ (t->m_voices[0].pan, 33);
        // The id is the one setting that must not be shared, as two tracks with one id could not
        // be told apart.
        EXPECT_NE (t->m_uniqueId, s->GetTrack (source)->m_uniqueId);
        ASSERT_GE (s->GetLineCount(), 1);
        // The clef is also held by the staff in each system, so it is checked there as well as in
        // the track.
        for (int l = 0; l < s->GetLineCount(); ++l)
            EXPECT_EQ (s->GetLine (l)->GetStaff (copy)->GetClef (0), 1) << "system " << l;
        // Notes are counted over the whole score in both tracks. The source must keep its 2, which
        // also rules out music that was moved instead of left alone.
        int notes = 0, copied = 0;
        for (int b = 0; b < s->GetNumBars(); ++b)
        {
            for (CScoreItem* it = nullptr; s->GetTrkBar (source, b)->GetNextItem (it, NOTE_OBJ);)
                ++notes;
            for (CScoreItem* it = nullptr; s->GetTrkBar (copy, b)->GetNextItem (it, NOTE_OBJ);)
                ++copied;
        }
        EXPECT_EQ (notes, 2);
        EXPECT_EQ (copied, 0);
        // One undo has to remove the track altogether; this also puts the score back to a single
        // track for the second round.
        CTaskRunner::Undo (*s);
        EXPECT_EQ (s->GetNumTracks(), 1);
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    }
}

TEST_F (PageEditTest, ASingleStaffTrackOffersNoStaffRows)
{
    OpenNotes();
    AnswerMenu (0);
    RightClick (Paper());
    ASSERT_TRUE (m_menu.has_value());
    // Entry 5 shows that the track rows are in this menu, so the three absent rows below are
    // really left out and not just part of another menu.
    EXPECT_TRUE (Entry (5).has_value());
    EXPECT_FALSE (Entry (14).has_value());
    EXPECT_FALSE (Entry (15).has_value());
    EXPECT_FALSE (Entry (100).has_value());
}

TEST_F (PageEditTest, TheNameColumnCreatesAndDeletesGroupNames)
{
    CScore* s = OpenNotes();
    CStaff* st = s->GetLine (0)->GetStaff (0);
    // Four pixels left of the staff's edge, level with the middle line, is inside the name column.
    const juce::Point<int> column { st->GetLeft (s->GetPage (0)) - 4, st->GetStaffY (s->GetPage (0), 0) };
    juce::String dialogTitle;
    // The returned script takes the two numbers by value because the helper's parameters are gone
    // when it runs; the title goes by reference so that the test can read it. The popup gets
    // `menuId` and a dialog gets `dialogResult`.
    auto script = [&dialogTitle] (int menuId, int dialogResult) {
        return [&dialogTitle, menuId, dialogResult] (const TModalRequest& r) {
            if (r.kind == TModalRequest::kPopupMenu)
                return TModalAnswer { menuId, {} };
            dialogTitle = r.title;
            return TModalAnswer { dialogResult, {} };
        };
    };
    // 3 creates a group and the 1 confirms its dialog; with 0 the dialog would not be accepted.
    answer = script (3, 1);
    RightClick (column);
    EXPECT_EQ (dialogTitle, "Create Group Name");
    ASSERT_EQ (s->GetNumGroupNames(), 1);
    TGroupName g;
    ASSERT_TRUE (s->GetGroupName (0, &g));
    EXPECT_EQ (g.topTrack, 0);
    EXPECT_EQ (g.bottomTrack, 0); // the last track makes a one-track group
    // The group starts with the track's own name, since the dialog was confirmed without a change.
    EXPECT_EQ (g.name, s->GetTrack (0)->GetName (false));
    EXPECT_TRUE (s->m_bShowGroupNames);


    // the name column again: the group is found, so only edit and delete are offered; delete
    answer = script (2, 0);
    RightClick (column);
    EXPECT_EQ (s->GetNumGroupNames(), 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Remove Group Name");
}

TEST_F (PageEditTest, ADoubleClickOnAGroupNameEditsItAndTheEraserRemovesIt)
{
    CScore* s = OpenNotes (2, [] (CScore& score) {
        // names are drawn in the track-name font
        TScoreFontSet sets[3];
        score.GetFontSets (sets);
        for (auto& set : sets)
            set.fonts[TScoreFontSet::kTrackName] = TFontInfo { 0, 12, 0, 0 };
        score.SetFontSets (sets, true);
    });
    // a group name made through the name column's menu, as a user makes one
    CStaff* column = s->GetLine (0)->GetStaff (0);
    // The cast gives null for the popup and for other dialogs, so the popup falls through to the
    // last line and gets 3. The group dialog gets its name typed in and is confirmed with 1.
    answer = [] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CGroupNamesDlg*> (r.component))
        {
            dlg->m_name.setText ("Strings", juce::dontSendNotification);
            return TModalAnswer { 1, {} };
        }
        return TModalAnswer { r.kind == TModalRequest::kPopupMenu ? 3 : 0, {} };
    };
    RightClick ({ column->GetLeft (s->GetPage (0)) - 4, column->GetStaffY (s->GetPage (0), 0) });
    ASSERT_EQ (s->GetNumGroupNames(), 1);
    // a point of the name column whose hit test finds the group name where the page drew it
    auto findName = [s] {
        // The page is painted first so that the name's place is up to date before it is searched.
        // The search covers the column left of the staff, from 60 pixels above it to 60 below, in
        // steps of two pixels, until the hover kind is 6.
        juce::Image image (juce::Image::ARGB, Pane()->getWidth(), Pane()->getHeight(), true);
        juce::Graphics g (image);
        Pane()->paintEntireComponent (g, false);
        CStaff* st = s->GetLine (0)->GetStaff (0);
        const CPage* page = s->GetPage (0);
        for (int y = st->GetTopLineY (page, 0) - 60; y < st->GetBottomLineY (page, 0) + 60; y += 2)
            for (int x = 0; x < st->GetLeft (page); x += 2)
            {
                Pane()->UpdateHover ({ x, y });
                if (Pane()->m_hoverKind == 6)
                    return juce::Point<int> { x, y };
            }
        return juce::Point<int> { -1, -1 };
    };
    juce::Point<int> name = findName();
    ASSERT_GE (name.x, 0);
    // The baseline already holds the group "Strings". The rename and the removal that follow are
    // two steps, so two undos must lead back to this state.
    const std::string before = TaskCheck::Saved (*s);

    juce::String shown;
    // The script keeps the text the dialog came up with before replacing it, which proves that the
    // dialog was opened on the existing group.
    answer = [&shown] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CGroupNamesDlg*> (r.component))
        {
            shown = dlg->m_name.getText();
            dlg->m_name.setText ("Archi", juce::dontSendNotification);
            return TModalAnswer { 1, {} };
        }
        return TModalAnswer { 0, {} };
    };
    DoubleClick (name);
    EXPECT_EQ (shown, "Strings");
    TGroupName g;
    ASSERT_TRUE (s->GetGroupName (0, &g));
    EXPECT_EQ (g.name, "Archi");
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Group Name");
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr);

    // The name is searched again because "Archi" may not cover the point found for "Strings".
    name = findName();
    ASSERT_GE (name.x, 0);
    gCursorMode = kEraser; // the eraser
    Click (name);
    EXPECT_EQ (s->GetNumGroupNames(), 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Remove Group Name");
    CTaskRunner::Undo (*s);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (PageEditTest, ARightClickOnAnItemSelectsItAndOpensItsOwnMenu)
{
    OpenNotes();
    AnswerMenu (0);
    RightClick (HeadOf (Notes()[1]));
    ASSERT_TRUE (m_menu.has_value());
    // 8548 is in the item's menu while 9248 is not; a right click on paper gives a menu with 9248.
    // The pair tells which of the two menus was opened.
    EXPECT_TRUE (Entry (8548).has_value()); // "Set Symbol Properties"
    EXPECT_FALSE (Entry (9248).has_value());
    EXPECT_TRUE (Notes()[1]->GetHead (0)->IsSelected());
}

// The hit record still names the item clicked before playback (deleted since, or of a score
// closed since): a click during playback must not take it for the item clicked.
TEST_F (PageEditTest, ARightClickDuringPlaybackForgetsTheItemClickedBefore)
{
    OpenNotes();
    Click (HeadOf (Notes()[1]));
    // The test rests on the hit record naming an item before playback; without this check a record
    // that was empty from the start would pass.
    ASSERT_NE (Pane()->m_hit.at.m_pItem, nullptr);
    gFlags[kFlagSeqRunning] = 1;
    AnswerMenu (0);
    RightClick (Paper());
    // The playback flag is global and is cleared before the first ASSERT, which would otherwise
    // leave the test with the flag still set.
    gFlags[kFlagSeqRunning] = 0;
    EXPECT_EQ (Pane()->m_hit.at.m_pItem, nullptr);
    ASSERT_TRUE (m_menu.has_value());
    EXPECT_TRUE (Entry (5).has_value());
}

TEST_F (PageEditTest, DuringPlaybackOnlyAClickOnTheStaffLinesShowsTheTrackRows)
{
    OpenNotes();
    gFlags[kFlagSeqRunning] = 1;
    AnswerMenu (0);
    CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
    // The first click lies four staff spaces above the top line: with a space of 8 pixels that is
    // 32 pixels higher. It must show no menu.
    RightClick ({ Paper().x, st->GetTopLineY (gActiveScore->GetPage (0), 0) - 4 * (int) st->GetSpaceSize (gActiveScore, 0) });
    EXPECT_FALSE (m_menu.has_value());
    // The script set above is still in place, so the record that was empty a moment ago is filled
    // by this click alone.
    RightClick (Paper());
    gFlags[kFlagSeqRunning] = 0;
    ASSERT_TRUE (m_menu.has_value());
    EXPECT_TRUE (Entry (5).has_value());
    // The edit rows are left out altogether during playback, not just greyed.
    EXPECT_FALSE (Entry (8464).has_value());
    // while it plays: no duplicating and no instrument chooser, the instrument display stays
    EXPECT_FALSE (Entry (11).has_value());
    EXPECT_FALSE (Entry (8).has_value());
    EXPECT_TRUE (Entry (9).has_value());
}

namespace
{
// The note messages sent to MIDI outputs: (pitch, whether it is a note-on).
class CNoteLog : public CMidi
{
public:
    // The log lives on the test's stack, so gCurMidi is pointed back at gMidi; otherwise it would
    // be left with the address of a destroyed object.
    ~CNoteLog() override { gCurMidi = &gMidi; }
    // Messages other than notes are dropped and true is returned, so the caller sees a successful
    // send though nothing leaves the test. A note-on with velocity 0 is logged as an off, because
    // isNoteOn does not count it.
    bool SendMessage (int, int, const juce::MidiMessage& m) override
    {
        if (m.isNoteOnOrOff())
            notes.push_back ({ m.getNoteNumber(), m.isNoteOn() });
        return true;
    }
    std::vector<std::pair<int, bool>> notes;
};
} // namespace

TEST_F (PageEditTest, DraggingANoteSoundsEachPitchAndStopsTheLast)
{
    CScore* s = OpenNotes();
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s, 0);
    // The second round shows that the preference is what makes the sound: the same drag must still
    // change the pitch but send no notes.
    for (const bool on : { true, false })
    {
        SCOPED_TRACE (on);
        const uint8_t saved = gPrefs.m_bDragNote;
        gPrefs.m_bDragNote = on ? 1 : 0;
        // A velocity above 0 is needed for the log to tell a note-on from an off.
        Notes()[0]->GetHead (0)->onVelocity = 80;
        // The log is made within the round, so each setting starts with an empty list.
        CNoteLog log;
        DragBy (HeadOf (Notes()[0]), { 0, -(int) space });
        // The last stop comes from a delayed callback, which runs only while messages are
        // dispatched; 150 ms leaves ample time for it.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150); // the stop comes 50 ms later
        // Put back before the checks, since a failing ASSERT leaves the test at once.
        gPrefs.m_bDragNote = saved;
        const int pitch = Notes()[0]->GetHead (0)->pitch;
        EXPECT_EQ (pitch, 65);
        if (on)
        {
            // The drag from 64 to 65 gives at least four messages: 64 on, 64 off, 65 on, 65 off.
            // Asserted because notes[1] is read below.
            ASSERT_GE (log.notes.size(), 4u);
            EXPECT_EQ (log.notes.front(), std::make_pair (64, true));
            EXPECT_EQ (log.notes[1], std::make_pair (64, false)); // stopped before the next pitch
            EXPECT_EQ (log.notes.back(), std::make_pair (pitch, false));
            const auto ons = std::count_if (log.notes.begin(), log.notes.end(), [] (auto n) { return n.second; });
            // As many ons as offs means that twice the ons is the whole list: 2 ons in 4 messages.
            EXPECT_EQ ((size_t) ons * 2, log.notes.size()); // every pitch sounded is stopped
            EXPECT_NE (std::find (log.notes.begin(), log.notes.end(), std::make_pair (65, true)), log.notes.end());
        }
        else
            EXPECT_TRUE (log.notes.empty());
        // The undo brings the note back to 64, so the second round starts from the same pitch.
        CTaskRunner::Undo (*s);
    }
}

namespace
{
// A bass clef in the middle of bar 0 of a three-bar score; bar 1 holds a C3 read in it.
void AddBassClef (CScore& s)
{
    CTrkBar* tb = s.GetTrkBar (0, 0);
    CClef clef;
    clef.IBarItem (0, 960, 512);
    clef.m_index = 1;
    // The staff position is looked up for the same clef index, so the two fields agree; a clef
    // with one changed and the other not would not describe a real clef.
    clef.m_scalePos = (int8_t) gPitchUtil.GetClefSPos (1);
    clef.m_hOffset = -100; // a space left of the G4 it stands before, as a mid-measure clef does
    tb->InsertItem (&clef, false);
    CTrkBar* next = s.GetTrkBar (0, 1);
    auto* n = static_cast<CNote*> (next->CreateItem (NOTE_OBJ, 0));
    TInsertRecord rec;
    rec.clock = 0;
    rec.slot = 0;
    rec.sPos = -1; // C3 in the bass clef
    rec.pitch = 48;
    n->IBarItemAt (ChainOf (*next), rec);
    // AddChordHeads returns the note to go on with, so `n` is replaced. It is given a staff
    // position and no pitch, which is why the pitch is set again on the head afterwards.
    n = AddChordHeads (*next, n, { -1 });
    n->GetHead (0)->pitch = 48;
    // The gaps are filled before the slots are redone, so that the slots also take account of what
    // the fill has added to the measure.
    next->FillGaps (ProgramLayoutContext (next->m_pScore), { 0, 0 }, -1, false, true, 0x7fff);
    next->RedoSlots (0, 0x7fff);
}

std::vector<CClef*> LiveClefs (int bar)
{
    // The pointers belong to the score and may be out of date after an edit, so the tests ask for
    // a new list after a drag.
    std::vector<CClef*> out;
    for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (0, bar)->GetNextItem (it, CLEF_OBJ);)
        out.push_back (static_cast<CClef*> (it));
    return out;
}
} // namespace

TEST_F (PageEditTest, AClefDroppedOneMeasureRightMovesThereAndUndoRestoresTheFile)
{
    CScore* s = OpenNotes (3, AddBassClef);
    ASSERT_EQ (LiveClefs (0).size(), 1u);
    const std::string before = TaskCheck::Saved (*s);
    const auto p = CentreOf (0, CLEF_OBJ);
    ASSERT_GE (p.x, 0);
    // The distance between the two measures' left edges. With edges at 40 and 240 the drag is 200
    // pixels, which carries the clef to about the same place in the next measure.
    const int width = s->GetBar (1)->GetLeft() - s->GetBar (0)->GetLeft();
    DragBy (p, { width, 0 });
    EXPECT_TRUE (LiveClefs (0).empty());
    const auto moved = LiveClefs (1);
    ASSERT_EQ (moved.size(), 1u);
    EXPECT_EQ (moved[0]->m_index, 1);
    // the C3 at bar 1's start now reads in the treble clef: same pitch, a new staff position
    CNote* c3 = nullptr;
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 1)->GetNextNoteAll (it);)
        c3 = static_cast<CNote*> (it);
    ASSERT_NE (c3, nullptr);
    EXPECT_EQ (c3->GetHead (0)->pitch, 48);
    // Positions count from the middle line. In the bass clef that line is D3, so C3 is -1; in the
    // treble clef it is B4, and C3 lies 13 steps below. The same sound is thus written 12
    // positions lower.
    EXPECT_EQ (c3->GetHead (0)->sPos, -13);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag");
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (PageEditTest, ACClefDraggedUpTwoPositionsBecomesTheTenorClef)
{
    CScore* s = OpenNotes (3, [] (CScore& score) {
        // The helper's bass clef is turned into an alto clef by changing index and position
        // together, as both describe the clef.
        AddBassClef (score);
        for (CScoreItem* it = nullptr; score.GetTrkBar (0, 0)->GetNextItem (it, CLEF_OBJ);)
        {
            auto* c = static_cast<CClef*> (it);
            c->m_index = 2; // alto
            c->m_scalePos = 0;
        }
    });
    const std::string before = TaskCheck::Saved (*s);
    const auto p = CentreOf (0, CLEF_OBJ);
    ASSERT_GE (p.x, 0);
    const int space = (int) s->GetLine (0)->GetStaff (0)->GetSpaceSize (s, 0);
    // One staff space equals two positions, so position 0 becomes 2 and with it index 2 becomes 3.
    DragBy (p, { 0, -space });
    const auto clefs = LiveClefs (0);
    ASSERT_EQ (clefs.size(), 1u);
    EXPECT_EQ (clefs[0]->m_scalePos, 2);
    EXPECT_EQ (clefs[0]->m_index, 3);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}


TEST_F (PageEditTest, AMidMeasureClefIsDrawnInItsBoxAndFollowsASidewaysDrag)
{
    OpenNotes (3, AddBassClef);
    ASSERT_EQ (LiveClefs (0).size(), 1u);
    CClef* clef = LiveClefs (0)[0];
    const TRect home = RectOf (clef, 0);
    ASSERT_GT (home.w, 0);
    // The page is painted twice with nothing but the clef's hidden state changed, so the pixels
    // that differ are the clef's ink. The clef is shown again before the drags.
    const juce::Image shown = PaintPane();
    clef->SetHidden (true);
    const juce::Image hidden = PaintPane();
    clef->SetHidden (false);
    // the glyph's ink, within the box but for the bass clef's tail below it
    const int space = (int) gActiveScore->GetLine (0)->GetStaff (0)->GetSpaceSize (gActiveScore, 0);
    const auto [in, out] = DiffInAndOut (shown, hidden, home, 2 * space);
    // At least a tenth of the box must be inked: for a box of 20 by 40 pixels, more than 80.
    // Together with no change outside it, this shows that the glyph is drawn at the place the box
    // says.
    EXPECT_GT (in, home.w * home.h / 10);
    EXPECT_EQ (out, 0);

    // held after a sideways move, the clef's box follows the pointer exactly, at any zoom (the
    // drag's feedback draws it there; the page leaves the dragged item out)
    for (const int zoom : { 100, 200, 50 })
    {
        SCOPED_TRACE (zoom);
        gDocManager.SetZoom (zoom, false);
        // The image is not used; the call lets the page draw itself at the new zoom before the
        // clef is measured and pressed.
        PaintPane();
        clef = LiveClefs (0)[0];
        const TRect start = RectOf (clef, 0);
        const juce::Point<int> from { start.x + start.w / 2, start.y + start.h / 2 };
        Pane()->mouseDown (At (from));
        // The pointer goes in steps of one pixel, as a hand would move it, and the press point is
        // passed along with each event.
        for (int dx = 1; dx <= 40; ++dx)
            Pane()->mouseDrag (At (from + juce::Point<int> (dx, 0), juce::ModifierKeys::leftButtonModifier, from));
        // The clef is fetched again during the drag, as the pointer taken before it may no longer
        // be the one in the score.
        clef = LiveClefs (0)[0];
        const TRect moved = RectOf (clef, 0);
        // The box is measured in the pane's pixels, so the expected 40 is the same at 50, 100 and
        // 200 percent.
        EXPECT_EQ (moved.x - start.x, 40);
        EXPECT_EQ (moved.w, start.w);
        // let go where it was taken: nothing moves
        for (int dx = 39; dx >= 0; --dx)
            Pane()->mouseDrag (At (from + juce::Point<int> (dx, 0), juce::ModifierKeys::leftButtonModifier, from));
        Pane()->mouseUp (At (from, {}, from));
        ASSERT_EQ (LiveClefs (0).size(), 1u);
    }
}

TEST_F (PageEditTest, AKeyChangeIsDrawnAtItsMeasureUnlessHidden)
{
    CScore* s = OpenNotes (3, [] (CScore& score) {
        CTrkBar* tb = score.GetTrkBar (0, 1);
        // An ASSERT inside the lambda ends the lambda and not the test; the check for null below
        // stops the test if no key signature was added.
        ASSERT_TRUE (tb->AddKeySig (ProgramLayoutContext (tb->m_pScore), 0, 2, 3, false, 0, false, 0, false, false, 0)); // three flats
    });
    CKeySig* ks = nullptr;
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 1)->GetNextItem (it, KEYSIG_OBJ);)
        ks = static_cast<CKeySig*> (it);
    ASSERT_NE (ks, nullptr);
    ASSERT_FALSE (ks->DontShow());
    const TRect r = RectOf (ks, 1);
    const int space = (int) s->GetLine (0)->GetStaff (0)->GetSpaceSize (s, 0);
    // Three flats take one staff space each: with a space of 8 pixels the box is 24 wide.
    EXPECT_EQ (r.w, 3 * space);
    const juce::Image shown = PaintPane();
    // As with the clef, two paintings that differ in this one flag isolate the ink of the
    // signature. The flag is cleared again afterwards.
    ks->SetKeyFlag (CKeySig::kDontShow, true);
    const juce::Image hidden = PaintPane();
    ks->SetKeyFlag (CKeySig::kDontShow, false);
    // the flats stand within a space of the signature's box, above and below the lines too
    const auto [in, out] = DiffInAndOut (shown, hidden, r, space * 2);
    EXPECT_GT (in, 3 * space);
    EXPECT_EQ (out, 0);
}

namespace
{
// The pencil on a tool panel page and palette; the tool block is put back afterwards.
class PageToolTest : public PageEditTest
{
protected:
    void SetUp() override
    {
        PageEditTest::SetUp();
        // Saved after the base fixture is up. The order of page, set, tool and extra has to match
        // the indices read in TearDown.
        m_saved = { gToolPanelPage, gToolSet, gTool, gToolExtra };
    }
    void TearDown() override
    {
        gToolPanelPage = m_saved[0];
        gToolSet = m_saved[1];
        gTool = m_saved[2];
        gToolExtra = m_saved[3];
        // The loop runs from the end because removing an entry moves the later ones down. Entries
        // are found by name, so the tests need not hand over an index, and tests that added none
        // pass through unchanged.
        for (int i = gExpressionLib.GetCount(); --i >= 0;)
            if (gExpressionLib[i].GetName() == "ppp sotto voce")
                gExpressionLib.Remove (i);
        PageEditTest::TearDown();
    }
    static void Pencil (int page, int set, int tool)
    {
        // gToolExtra is left as it is: a test that needs a certain library entry sets it itself,
        // before or after this call.
        gCursorMode = kPencil;
        gToolPanelPage = page;
        gToolSet = set;
        gTool = tool;
    }
    // A library entry of our own; its index.
    static int AddExpression()
    {
        TExpressionDef def;
        def.SetName ("ppp sotto voce");
        return gExpressionLib.Add (def);
    }
    static std::vector<CExpression*> Expressions (int bar)
    {
        std::vector<CExpression*> out;
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (0, bar)->GetNextItem (it, EXPRESSION_OBJ);)
            out.push_back (static_cast<CExpression*> (it));
        return out;
    }
    std::array<int32_t, 4> m_saved {};
};
} // namespace

TEST_F (PageToolTest, TheParenthesesToolTogglesTheClickedHeadAsOneUndoStep)
{
    CScore* s = OpenNotes();
    const std::string before = TaskCheck::Saved (*s);
    Pencil (0, 1, 13);
    Click (HeadOf (Notes()[1]));
    // The flag must be on the clicked head and not on the other note's, which shows that the tool
    // acts on the hit and not on the whole score.
    EXPECT_TRUE (Notes()[1]->GetHead (0)->Has (CHead::kParen));
    EXPECT_FALSE (Notes()[0]->GetHead (0)->Has (CHead::kParen));
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Add Parentheses");
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (PageToolTest, TheExpressionToolPlacesTheChosenEntryAboveOrBelowTheStaff)
{
    CScore* s = OpenNotes();
    // The tool takes the entry to place from gToolExtra, here the index just returned by the
    // library.
    gToolExtra = AddExpression();
    Pencil (1, 15, 4);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const auto paper = Paper();
    const std::string before = TaskCheck::Saved (*s);
    for (const bool above : { true, false })
    {
        SCOPED_TRACE (above);
        // The click lies 10 pixels outside the staff on either side. The side alone decides the
        // offset: -300 above the top line and 400 below the bottom one.
        const int y = above ? st->GetTopLineY (s->GetPage (0), 0) - 10 : st->GetBottomLineY (s->GetPage (0), 0) + 10;
        Click ({ paper.x, y });
        const auto placed = Expressions (1);
        ASSERT_EQ (placed.size(), 1u);
        EXPECT_EQ (placed[0]->GetText(), "ppp sotto voce");
        EXPECT_EQ (placed[0]->m_vOffset, above ? -300 : 400);
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Expression");
        CTaskRunner::Undo (*s);
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    }
}

// A part-extraction word goes in as an expression of the word; one longer than the record's
// 64-byte name is cut between characters, and the saved file reads it back whole.
TEST_F (PageToolTest, APartExtractionWordLongerThanItsFieldIsCutBetweenCharacters)
{
    CScore* s = OpenNotes();
    const juce::String word = gExtractionWord;
    const int kind = gExtractionKind;
    juce::String e100, e31;
    // 100 characters of two bytes make 200 bytes. A 64-byte field has room for 63 and a
    // terminator, so 31 characters (62 bytes) fit, and a 32nd would need byte 64. A plain cut at
    // 63 bytes would leave half a character.
    for (int i = 0; i < 100; ++i)
        e100 += juce::String::charToString ((juce::juce_wchar) 0xE9); // two bytes each
    e31 = e100.substring (0, 31);
    ASSERT_EQ (e100.getNumBytesAsUTF8(), 200u);
    Pencil (1, 15, 5);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const auto paper = Paper();
    for (const auto& [given, stored] : { std::pair { juce::String ("tutti"), juce::String ("tutti") }, std::pair { e100, e31 } })
    {
        SCOPED_TRACE (given.substring (0, 8));
        gExtractionWord = given;
        gExtractionKind = 1;
        Click ({ paper.x, st->GetTopLineY (s->GetPage (0), 0) - 10 });
        const auto placed = Expressions (1);
        ASSERT_EQ (placed.size(), 1u);
        EXPECT_EQ (placed[0]->GetText(), stored);
        EXPECT_LE (placed[0]->GetText().getNumBytesAsUTF8(), 63u);
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Expression");

        const juce::File f = File ("extraction.kstx");
        // The word is also read back through a file, into a second score, to check that what is
        // stored on disk is the same cut text.
        ASSERT_EQ (s->Save (f.getFullPathName()), 0);
        CScore saved;
        ASSERT_EQ (saved.Open (f, gArtist, {}), 0);
        std::vector<juce::String> texts;
        for (CScoreItem* it = nullptr; saved.GetTrkBar (0, 1)->GetNextItem (it, EXPRESSION_OBJ);)
            texts.push_back (static_cast<CExpression*> (it)->GetText());
        EXPECT_EQ (texts, std::vector<juce::String> { stored });
        // Expressions() reads gActiveScore, so it is pointed at the test's own score again after
        // the second one was opened, and before that one goes out of scope.
        gActiveScore = s;
        CTaskRunner::Undo (*s);
        // The undo must leave measure 1 without expressions, or the next word would be counted
        // together with this one.
        ASSERT_TRUE (Expressions (1).empty());
    }
    // The word and its kind are not among the values the fixture saves, so the test puts them back
    // itself.
    gExtractionWord = word;
    gExtractionKind = kind;
}

TEST_F (PageToolTest, AShiftClickChoosesTheExpressionFromTheLibraryMenu)
{
    CScore* s = OpenNotes();
    const int index = AddExpression();
    Pencil (1, 15, 4);
    const auto shift = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier;
    answer = [] (const TModalRequest&) { return TModalAnswer { 0, {} }; };
    Click (Paper(), shift); // dismissed: nothing placed
    EXPECT_TRUE (Expressions (1).empty());
    // Checked before back() is called, which needs at least one request. It shows that a menu did
    // come up and that the 0 was the reason nothing was placed.
    ASSERT_FALSE (m_requests.empty());
    EXPECT_EQ (m_requests.back().kind, TModalRequest::kPopupMenu);

    // The menu numbers the library entries from kFirstExpressionItem, so entry 0 has that id
    // itself and entry `index` lies that far above it. The choice comes from the menu and not from
    // gToolExtra, which this test does not set.
    answer = [index] (const TModalRequest&) { return TModalAnswer { kFirstExpressionItem + index, {} }; };
    Click (Paper(), shift);
    ASSERT_EQ (Expressions (1).size(), 1u);
    EXPECT_EQ (Expressions (1)[0]->GetText(), "ppp sotto voce");
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Expression");
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr);
}

// "New Expression" in the Shift-click menu runs the definition dialog; OK places the new entry.
TEST_F (PageToolTest, NewExpressionFromTheShiftClickMenuDefinesAndPlacesIt)
{
    CScore* s = OpenNotes();
    // The whole library is kept and put back at the end, because TearDown removes entries by
    // another name and would leave "dolcissimo" in it.
    const CExpressionLib saved = gExpressionLib;
    Pencil (1, 15, 4);
    const auto shift = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier;
    juce::String menuFirst;
    // The menu and the dialog are both answered with 1, which means "New Expression" in the first
    // and OK in the second. The first entry's text is kept only if it is enabled.
    answer = [&menuFirst] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kPopupMenu && r.menu != nullptr)
        {
            juce::PopupMenu::MenuItemIterator it (*r.menu);
            if (it.next() && it.getItem().isEnabled)
                menuFirst = it.getItem().text;
            return TModalAnswer { 1, {} };
        }
        // The name is written to the dialog's working definition, as if typed, before the dialog
        // is confirmed.
        if (auto* dlg = dynamic_cast<CEditExprDlg*> (r.component))
            dlg->m_work.SetName ("dolcissimo");
        return TModalAnswer { 1, {} };
    };
    Click (Paper(), shift);
    EXPECT_EQ (menuFirst, "New Expression");
    ASSERT_EQ (Expressions (1).size(), 1u);
    EXPECT_EQ (Expressions (1)[0]->GetText(), "dolcissimo");
    EXPECT_GE (FindExpressionDef (gExpressionLib, "dolcissimo"), 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Expression");
    gExpressionLib = saved;
}

TEST_F (PageEditTest, ChannelThreeOnTheLowerRowOfATwoStaffTrackIsStoredThereAsOneStep)
{
    CScore* s = OpenNotes (2, [] (CScore& score) { score.GetTrack (0)->SetStaffType (1, 0, 0, true); });
    ASSERT_EQ (s->GetLine (0)->GetStaff (0)->GetNumStaves(), 2);
    CBar* b = s->GetBar (1);
    const juce::Point<int> lower { (b->GetLeft() + b->GetRight()) / 2, s->GetLine (0)->GetStaff (0)->GetTopLineY (s->GetPage (0), 1) + 1 };
    const int undo = s->GetUndoCount();
    AnswerMenu (103); // "Channel 3"
    RightClick (lower);
    EXPECT_EQ (Entry (103), std::optional<bool> (true));
    // Rows are stored by index, so the lower row is m_channels[1]. The 0 in m_channels[0] means
    // that no channel of its own was set there.
    EXPECT_EQ (s->GetTrack (0)->m_channels[1], 3);
    EXPECT_EQ (s->GetTrack (0)->m_channels[0], 0) << "the upper row keeps the track's default";
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Set Playback Channel");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetTrack (0)->m_channels[1], 0);

    // "Show Track's Instrument" only for a plug-in voice: this track plays on a GM player
    AnswerMenu (0);
    RightClick (lower);
    EXPECT_EQ (Entry (9), std::optional<bool> (false));
    // on a plug-in voice it is offered; a voice whose plug-in is not loaded opens nothing
    s->GetTrack (0)->m_voices[0].deviceId = 2000;
    s->GetTrack (0)->m_voices[0].instrumentId = -1;
    const int steps = s->GetUndoCount();
    AnswerMenu (9);
    RightClick (lower);
    EXPECT_EQ (Entry (9), std::optional<bool> (true));
    EXPECT_EQ (s->GetUndoCount(), steps) << "showing the instrument is no edit";
}

// A menu command after a click acts on what the page view's hit met: Measures > Tempo after a
// click on a tempo mark edits that mark (previewed in place), wherever the cursor went since.
TEST_F (PageEditTest, TheTempoCommandAfterAClickOnAMarkEditsThatMark)
{
    CScore* s = OpenNotes (2, [] (CScore& score) {
        CTempo t (9000, 3, false);
        t.SetClock (960, false);
        ASSERT_NE (score.GetBar (1)->AddItem (&t), nullptr);
    });
    // Items marked as deleted may still be met while walking the measure, so they are skipped and
    // the counts cover marks that are in force.
    const auto marks = [s] (int bar) {
        std::vector<CTempo*> out;
        for (CScoreItem* it = nullptr; s->GetBar (bar)->GetNextItem (it, TEMPO_OBJ);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CTempo*> (it));
        return out;
    };
    ASSERT_EQ (marks (1).size(), 1u);
    CTempo* mark = marks (1)[0];
    // a point whose hover meets the mark
    juce::Point<int> on { -1, -1 };
    // The scan covers measure 1 over the pane's full height in steps of two pixels, and both loops
    // end once `on` is set. It compares the item itself, so another mark nearby is not taken for
    // it.
    for (int y = 0; y < Pane()->getHeight() && on.x < 0; y += 2)
        for (int x = s->GetBar (1)->GetLeft(); x < s->GetBar (1)->GetRight() && on.x < 0; x += 2)
        {
            Pane()->UpdateHover ({ x, y });
            if (Pane()->m_hit.info.item == mark)
                on = { x, y };
        }
    ASSERT_GE (on.x, 0);
    Pane()->mouseMove (At (on, {}));
    Click (on);
    ASSERT_EQ (PageViewHit().item, mark);
    // The cursor is moved to measure 0 on purpose: a command that went by the cursor would put a
    // new mark there, which the check on marks (0) below would find.
    gDocManager.SetCurrentPosition (true, 0, 0, 0);
    bool previewed = false;
    answer = [&] (const TModalRequest& r) {
        auto* d = dynamic_cast<CTempoDlg*> (r.component);
        if (d == nullptr)
            return TModalAnswer {};
        d->m_region.m_to.SetValue (2);
        d->m_tempo.SetValue (7000);
        // The label callback is called by hand, as the dialog is not edited by a user here. The
        // mark's value is then read while the dialog is still open, which tells a preview from the
        // final edit made by the button.
        d->labelTextChanged (&d->m_tempo);
        previewed = mark->m_displayedValue == 7000;
        d->buttonClicked (&d->m_doneBtn);
        // The test confirms the request only if the dialog itself ended with a positive result, so
        // a dialog that refused the values would count as cancelled.
        return TModalAnswer { d->m_endResult > 0 ? 1 : 0, {} };
    };
    gDocManager.DoMeasuresCommand (kCmdSetTempo, -1);
    answer = nullptr;
    EXPECT_TRUE (previewed);
    EXPECT_TRUE (marks (0).empty()) << "no new mark at the cursor";
    ASSERT_EQ (marks (1).size(), 1u);
    EXPECT_EQ (marks (1)[0]->m_displayedValue, 7000);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Set Tempo");
}
