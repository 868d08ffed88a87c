// "Rebar" as a user runs it: the main window on the X display, the cursor moved by keys
// through the window's peer, the Measures menu's command, then Ctrl+Z.
#include "MainWindowPeerFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "../tasks/MeasureMusic.h"
#include "TestPaths.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainWindow.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/ContentComp.h"
#include "views/PageViewGlobals.h"
#include "score/CSelect.h"

using namespace measure_music;

namespace
{
class RebarPeerTest : public MainWindowPeerTest
{
protected:
    RebarPeerTest() : MainWindowPeerTest ("rebar-3-4.kstx") {}
    // The first page as the page view paints it.
    static void SavePage (const juce::String& name)
    {
        CPagePane* pane = gScoreView->GetPagePane (0);
        ASSERT_NE (pane, nullptr);
        juce::Image image (juce::Image::RGB, pane->getWidth(), pane->getHeight(), true);
        juce::Graphics g (image);
        pane->paintEntireComponent (g, false);
        const juce::File f = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile (name);
        f.deleteFile();
        juce::FileOutputStream out (f);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // The first measure made 5/4 as a meter change leaves it (its four quarters one beat short),
    // and the cursor put on it with Home.
    void FirstMeasureFiveFour()
    {
        CBar* first = gActiveScore->GetBar (0);
        first->m_meter.Init (5, false);
        first->m_meter.Recalc();
        first->CalcActualClocks();
        first->BuildBeatChart (ProgramLayoutContext (first->m_pScore), true);
        ASSERT_EQ (first->GetBarClocks(), 2400);
        Key (juce::KeyPress (juce::KeyPress::homeKey));
        ASSERT_EQ (gActiveScore->ValidateCurrent()->m_bar, 0);
    }

    juce::File m_file;
};
} // namespace

TEST_F (RebarPeerTest, TheMenusRebarMovesTheMusicOnAndCtrlZPutsItBack)
{
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetNumBars(), 6);
    ASSERT_EQ (s->GetBar (2)->GetBarClocks(), 1440);
    ASSERT_EQ (NotesOf (*s, 0, 2).size(), 4u) << "the fixture's measure 3 holds four quarters";
    const juce::MemoryBlock before = SavedBytes (s);
    SavePage ("rebar-before.png");

    // Home, then Ctrl+Right twice: the cursor on measure 3
    Key (juce::KeyPress (juce::KeyPress::homeKey));
    for (int i = 0; i < 2; ++i)
        Key (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_EQ (s->ValidateCurrent()->m_bar, 2);

    const juce::PopupMenu::Item rebar = MenuBarItem ("Measures", "Rebar");
    ASSERT_EQ (rebar.text, "Rebar");
    ASSERT_EQ (rebar.itemID, 9264);
    ASSERT_TRUE (Choose (rebar));

    ASSERT_EQ (s->GetNumBars(), 7);
    for (int t = 0; t < 2; ++t)
    {
        SCOPED_TRACE (t);
        EXPECT_EQ (NotesOf (*s, t, 2).size(), 3u);
        // each measure from the fourth on starts with the last beat of the one before
        for (int b = 3; b < 7; ++b)
            EXPECT_EQ (NotesOf (*s, t, b)[0].pitch, PitchOf (4 * (b - 1) + 3)) << b;
    }
    SavePage ("rebar-after.png");
    // the saved document holds the new measure
    const juce::File saved = File ("rebarred.kstx");
    ASSERT_EQ (s->SaveDocument (saved.getFullPathName()), 0);
    {
        CScore reread;
        ASSERT_EQ (reread.Open (saved, gArtist, {}), 0);
        EXPECT_EQ (reread.GetNumBars(), 7);
    }

    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (s->GetNumBars(), 6);
    EXPECT_EQ (SavedBytes (s), before);
}

TEST_F (RebarPeerTest, FillInRestsWithNothingSelectedFillsTheCursorsMeasureOfItsTrack)
{
    CScore* s = gActiveScore;
    FirstMeasureFiveFour();
    ASSERT_TRUE (s->GetSelection() == nullptr || s->GetSelection()->IsEmpty());
    const int steps = s->GetUndoCount();

    const juce::PopupMenu::Item fill = MenuBarItem ("Measures", "Fill in Rests");
    ASSERT_EQ (fill.itemID, 9266);
    ASSERT_TRUE (Choose (fill));
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Fill in Rests");
    ASSERT_EQ (s->ValidateCurrent()->m_track, 0);
    ASSERT_GE (s->GetNumTracks(), 2);
    for (int t = 0; t < 2; ++t)
    {
        SCOPED_TRACE (t);
        CTrkBar* tb = s->GetTrkBar (t, 0);
        double end = 0;
        int rests = 0;
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
        {
            auto* r = static_cast<CRawHead*> (it);
            end = std::max (end, r->GetEndClock());
            rests += r->IsRest() ? 1 : 0;
        }
        // the cursor's track is full, the other one is left as it was
        EXPECT_EQ (std::lround (end), t == 0 ? 2400 : 1920);
        EXPECT_EQ (rests >= 1, t == 0);
    }
    // the measures after the cursor's are left as they were
    EXPECT_EQ (NotesOf (*s, 0, 2).size(), 4u);
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    int rests = 0;
    CTrkBar* tb = s->GetTrkBar (0, 0);
    for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
        rests += it->IsRest() && ! it->IsDeleted() ? 1 : 0;
    EXPECT_EQ (rests, 0) << "Ctrl+Z takes the rest away";
}

TEST_F (RebarPeerTest, RebarAfterAMeasureGrewToFiveBeatsPullsTheNextBeatBack)
{
    CScore* s = gActiveScore;
    FirstMeasureFiveFour();
    ASSERT_EQ (NotesOf (*s, 0, 0).size(), 4u);
    const int steps = s->GetUndoCount();
    ASSERT_TRUE (Choose (MenuBarItem ("Measures", "Rebar")));
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (NotesOf (*s, 0, 0).size(), 5u) << "the first beat of measure 2 moved into measure 1";
    ASSERT_FALSE (NotesOf (*s, 0, 1).empty());
    EXPECT_EQ (NotesOf (*s, 0, 1)[0].pitch, PitchOf (5));
    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (NotesOf (*s, 0, 0).size(), 4u);
    EXPECT_EQ (NotesOf (*s, 0, 1)[0].pitch, PitchOf (4));
}
