// "Set Measure Number" through the document layer on saved scores: the start number, what is
// stored when the numbering equals the one in force, the position picture's drag, the part
// score's dialog and the edit of a clicked number.
#include "StructureFixture.h"
#include "app/AppGlobals.h"
#include "commands/CurrentRecords.h"
#include "playback/CMidi.h"
#include "tasks/CBarNumDlg.h"
#include "items/CBarNumber.h"
#include "score/CBar.h"
#include "score/TPartInfo.h"
#include "tasks/CTaskFactory.h"
#include "tasks/CTaskRunner.h"
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"

namespace
{
// Gives the tests one call that runs a command with its dialog, and a score whose numbering is
// already set. Measures count from 0 here, so measure 12 shows 13.
class BarNumberTest : public StructureTest
{
protected:
    // The edit command 13056 is sent with -1 where the menu command gets 0. The result is the
    // number of dialogs that opened, so the tests read 0 as a command that was refused.
    int Run (int cmd, const std::function<void (CBarNumDlg&)>& fill, bool done = true)
    {
        return RunWith<CBarNumDlg> (cmd, cmd == 13056 ? -1 : 0, fill, done);
    }
    static void Click (CButton& b, CBarNumDlg& d)
    {
        // The toggle is flipped silently and the dialog's handler is then called once by hand, so
        // it sees the new state and is not run a second time by a notification.
        b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        d.buttonClicked (&b);
    }
    // The true limits the lookup to an item on the measure itself: measure 5 of OpenNumbered gives
    // null although it takes its numbering from measure 2.
    static CBarNumber* Own (CScore* s, int bar) { return CBarNumber::GetRulingItem (s->GetBar (bar), true); }
    // A numbering set on measure 2 (every page), which measure 5 then follows.
    CScore* OpenNumbered()
    {
        CScore* s = OpenBuilt (2, 8, 2);
        Run (9252, [] (CBarNumDlg& d) { Click (d.m_types[0], d); });
        EXPECT_NE (Own (s, 2), nullptr);
        gDocManager.SetCurrentPosition (true, 0, 5, 0);
        return s;
    }
};
} // namespace

TEST_F (BarNumberTest, TheCommandsAreBuilt)
{
    EXPECT_TRUE (CTaskFactory::IsBuilt ("CBarNumberTask"));
    EXPECT_TRUE (CDocManager::GetMissingWork (9252).isEmpty());
    EXPECT_TRUE (CDocManager::GetMissingWork (13056).isEmpty());
}

TEST_F (BarNumberTest, TheStartNumberSetsTheOffsetFromTheMeasuresNumber)
{
    CScore* s = OpenBuilt (1, 16, 12);
    ASSERT_EQ (s->GetBar (12)->m_measureNumber.actualNumber, 12);
    const juce::MemoryBlock before = SavedBytes (s);
    const int dialogs = Run (9252, [] (CBarNumDlg& d) {
        EXPECT_EQ (d.m_start.GetValue(), 13);
        EXPECT_EQ (d.m_frame.getHeight() - 50, 408);
        EXPECT_FALSE (d.m_interval.isEnabled()) << "only for every n measures";
        EXPECT_FALSE (d.m_startChar.isEnabled()) << "letters are off";
        d.m_start.SetValue (5);
        d.labelTextChanged (&d.m_start);
    });
    ASSERT_EQ (dialogs, 1);
    EXPECT_EQ (m_requests.back().title, "Set Measure Numbers");
    ASSERT_NE (Own (s, 12), nullptr);
    // The offset is stored, not the number typed: the measure shows 13 by itself, so 5 gives 5 -
    // 13 = -8.
    EXPECT_EQ (Own (s, 12)->m_numberOffset, -8);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Set Measure Number");
    CheckUndoRedo (s, before);
}

TEST_F (BarNumberTest, DoneWithoutAChangeOnAFollowingMeasureLeavesTheScore)
{
    CScore* s = OpenNumbered();
    const juce::MemoryBlock before = SavedBytes (s);
    // An empty fill accepts the dialog as it opened. The numbering then equals the one measure 2
    // passes on, and a copy stored on measure 5 would stop it from following measure 2.
    Run (9252, {});
    EXPECT_EQ (Own (s, 5), nullptr);
    EXPECT_EQ (SavedBytes (s), before);
}

TEST_F (BarNumberTest, AChangeOfOnlyTheLookIsStored)
{
    const std::function<void (CBarNumDlg&)> changes[] = {
        [] (CBarNumDlg& d) { Click (d.m_enclosure, d); },
        [] (CBarNumDlg& d) { Click (d.m_onBottom, d); },
        [] (CBarNumDlg& d) { Click (d.m_showAtStart, d); },
        [] (CBarNumDlg& d) {
            d.m_prefix.setText ("m.", juce::dontSendNotification);
            d.labelTextChanged (&d.m_prefix);
        },
    };
    for (size_t i = 0; i < std::size (changes); ++i)
    {
        SCOPED_TRACE (i);
        // Each case needs a fresh score: once measure 5 has an item of its own, the check would
        // pass whether or not the next change was stored.
        CScore* s = OpenNumbered();
        Run (9252, changes[i]);
        EXPECT_NE (Own (s, 5), nullptr);
        CloseAllUnsaved();
    }
    CScore* s = OpenNumbered();
    Run (9252, changes[0]);
    ASSERT_NE (Own (s, 5), nullptr);
    EXPECT_TRUE (Own (s, 5)->Has (CBarNumber::kShowEnclosure));
    // the measure's own item stays when the numbering is set back to the one before
    Run (9252, changes[0]);
    ASSERT_NE (Own (s, 5), nullptr);
    EXPECT_FALSE (Own (s, 5)->Has (CBarNumber::kShowEnclosure));
}

TEST_F (BarNumberTest, DraggingTheBoxPastTheLeftZoneSetsTheLeftBarline)
{
    CBarNumber item;
    item.SetPosition (1);
    item.m_hOffset = 0;
    item.m_vOffset = -160; // ten pixels above the middle line
    CBarNumDlg::CPositionPane pane;
    pane.setSize (CBarNumDlg::CPositionPane::kWidth, CBarNumDlg::CPositionPane::kHeight);
    pane.m_pItem = &item;
    const auto centre = pane.GetBoxCentre();
    // Offsets are in sixteenths of a pixel: -160 is 10 pixels up, which puts the box at y 36 and
    // the middle line at y 46.
    EXPECT_EQ (centre, juce::Point<int> (80, 36));
    pane.DragTo (centre);
    pane.DragTo ({ 80, 200 }); // far below the staff: ignored
    EXPECT_EQ (item.GetPosition(), 1);
    EXPECT_EQ (item.m_vOffset, -160);
    pane.DragTo ({ 30, 40 });
    EXPECT_EQ (item.GetPosition(), 0);
    // The left barline's anchor is at x 26, so x 30 leaves 4 pixels, or 64 units. The height moves
    // by 40 - 36 = 4 pixels, from -160 to -96.
    EXPECT_EQ (item.m_hOffset, 16 * (30 - 26));
    EXPECT_EQ (item.m_vOffset, -160 + 16 * 4);
    EXPECT_EQ (pane.GetBoxCentre(), juce::Point<int> (30, 40));
    pane.DragTo ({ 140, 40 });
    EXPECT_EQ (item.GetPosition(), 2);
    // For the right barline the offset is taken the other way round, anchor minus box: 134 - 140 =
    // -6 pixels, or -96.
    EXPECT_EQ (item.m_hOffset, 16 * (134 - 140));
}

TEST_F (BarNumberTest, APartScoresDialogLeavesOutTheMainScoresControls)
{
    CScore* main = OpenBuilt (2, 4, 1);
    main->MakeDefaultParts();
    main->ShowPart (LayoutContextOf (main, gArtist, {}), 0, false);
    CScore* part = gActiveScore;
    ASSERT_NE (part, main);
    ASSERT_EQ (part->GetMainScore(), main);
    const int dialogs = Run (9252, [] (CBarNumDlg& d) {
        EXPECT_EQ (d.m_frame.getHeight() - 50, 226);
        EXPECT_EQ (d.m_start.getParentComponent(), nullptr);
        EXPECT_EQ (d.m_tracksBtn.getParentComponent(), nullptr);
        Click (d.m_types[3], d);
    });
    ASSERT_EQ (dialogs, 1);
    TBarNumberStyle style;
    // The choice made in the part is read back from the main score's style for parts, and its type
    // equals the index of the button clicked.
    main->GetPartBarNumbers (&style);
    EXPECT_EQ (style.type, 3);
}

TEST_F (BarNumberTest, TheEditOfANumberNeedsAMeasureThatHasOne)
{
    CScore* s = OpenNumbered();
    // measure 5 is numbered from measure 2: the edit opens measure 2's numbering
    int dialogs = Run (13056, [] (CBarNumDlg& d) { EXPECT_TRUE (d.m_types[0].getToggleState()); }, false);
    EXPECT_EQ (dialogs, 1);
    // a measure numbered from nowhere
    s->GetBar (5)->m_measureNumber.bar = 500;
    dialogs = Run (13056, {});
    EXPECT_EQ (dialogs, 0);
    // The play state is global: it is put back before the check so that nothing later runs as if
    // playback were on.
    gPlayState = 1;
    dialogs = Run (9252, {});
    gPlayState = 0;
    EXPECT_EQ (dialogs, 0);
}

TEST_F (BarNumberTest, NothingOpensOnAnEmptyScoreOrDuringPlayback)
{
    for (int cmd : { 9252, 13056 })
    {
        SCOPED_TRACE (cmd);
        CScore* empty = OpenBuilt (1, 0, 0);
        ASSERT_TRUE (empty->IsEmpty());
        EXPECT_EQ (Run (cmd, {}), 0) << "no dialog";
        EXPECT_EQ (empty->GetUndoCount(), 0);
        EXPECT_TRUE (empty->IsEmpty());
        CloseAllUnsaved();
    }
    CScore* s = OpenBuilt (2, 8, 2);
    const int steps = s->GetUndoCount();
    gPlayState = 1;
    const int dialogs = Run (9252, [] (CBarNumDlg& d) { d.m_start.SetValue (5); });
    gPlayState = 0;
    EXPECT_EQ (dialogs, 0);
    EXPECT_EQ (s->GetUndoCount(), steps);
}
