// "Set Tuplet": what a fresh run shows, what Done and Cancel leave in gTupletInfo and in an
// edited tuplet, and the style bits.
#include <gtest/gtest.h>
#include <cstring>
#include "dialogs/CTupletDlg.h"
#include "items/CTuplet.h"
#include "platform/CModalSeam.h"

namespace
{
// Answers the dialog's run: `act` looks at (and may change) the dialog, then the run ends with
// the dialog's own result when it ended itself, else with `result`.
CScopedModalScript Answer (std::function<void (CTupletDlg&)> act, int result = 0)
{
    // Both captures are copies, because Answer has already returned when the dialog runs and the
    // script calls this.
    return CScopedModalScript ([act, result] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CTupletDlg*> (r.component);
        EXPECT_NE (dlg, nullptr);
        EXPECT_EQ (r.title, "Set Tuplet");
        if (dlg == nullptr)
            return TModalAnswer {};
        act (*dlg);
        // A negative m_endResult means no button ended the dialog, and `result` is used instead.
        return TModalAnswer { dlg->m_endResult >= 0 ? dlg->m_endResult : result, {} };
    });
}

// The dialog reads and writes the global gTupletInfo, so each test starts from the same settings
// and puts the earlier ones back afterwards.
class TupletDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = gTupletInfo;
        gTupletInfo = TTupletInfo { 1, 0, 1, 0, 100, 4, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 }; // a fresh program's
    }
    void TearDown() override { gTupletInfo = m_saved; }
    TTupletInfo m_saved {};
};
} // namespace

TEST_F (TupletDlgTest, AFreshRunOffersATripletInStyleFour)
{
    bool seen = false;
    {
        auto answer = Answer ([&seen] (CTupletDlg& d) {
            // The run is expected to return false, which a dialog that never opened could give as
            // well; this flag proves that the script was reached.
            seen = true;
            EXPECT_EQ (d.getWidth(), 340);
            EXPECT_EQ (d.getHeight(), 240 + 6);
            for (int i = 0; i < CTupletDlg::kNumPresets; ++i)
                EXPECT_EQ (d.m_ratioBtns[i].getToggleState(), i == 1) << i; // "Triplet"
            EXPECT_EQ (d.m_topNum.GetValue(), 3);
            EXPECT_EQ (d.m_botNum.GetValue(), 2);
            EXPECT_EQ (d.m_styleBtns.m_style, 4);
            EXPECT_TRUE (d.m_changePlaybackBox.getToggleState());
            EXPECT_FALSE (d.m_showSecondBox.getToggleState());
            // No parent means the box is not on the dialog: there is no tuplet to edit in this
            // run.
            EXPECT_EQ (d.m_changeAllBox.getParentComponent(), nullptr);
            // typing 3 ticks "Triplet" whatever the normal count; 8 ticks none
            d.m_botNum.setText ("4", juce::sendNotificationSync);
            // Synchronous notification calls the listeners before setText returns, so the preset
            // buttons can be checked on the next line.
            d.m_topNum.setText ("3", juce::sendNotificationSync);
            EXPECT_TRUE (d.m_ratioBtns[1].getToggleState());
            d.m_topNum.setText ("8", juce::sendNotificationSync);
            for (auto& b : d.m_ratioBtns)
                EXPECT_FALSE (b.getToggleState());
        });
        // Nothing was pressed, so the script's default result of 0 ends the run as not accepted.
        EXPECT_FALSE (RunAddTupletDlg (nullptr, nullptr, nullptr));
    }
    EXPECT_TRUE (seen);
}

TEST_F (TupletDlgTest, DoneClampsTheCountsAndCancelChangesNothing)
{
    {
        auto answer = Answer ([] (CTupletDlg& d) {
            d.m_topNum.setText ("0", juce::sendNotificationSync);
            d.m_botNum.setText ("150", juce::sendNotificationSync);
            // No listener hears of this change; Done has to read the box's state itself.
            d.m_showSecondBox.setToggleState (true, juce::dontSendNotification);
            d.m_styleBtns.m_style = 1;
            d.buttonClicked (&d.m_doneBtn);
        });
        EXPECT_TRUE (RunAddTupletDlg (nullptr, nullptr, nullptr));
    }
    // Done brings the typed counts into 1 to 99: 0 is raised to 1 and 150 is lowered to 99.
    EXPECT_EQ (gTupletInfo.tupletTop, 1);
    EXPECT_EQ (gTupletInfo.tupletBot, 99);
    EXPECT_EQ (gTupletInfo.style, 1);
    EXPECT_EQ (gTupletInfo.showSecond, 1);

    // Taken after the accepted run, so Cancel must keep those settings, not merely the fresh ones.
    const TTupletInfo before = gTupletInfo;
    {
        auto answer = Answer ([] (CTupletDlg& d) {
            d.buttonClicked (&d.m_ratioBtns[4]); // Sextuplet
            d.m_styleBtns.m_style = 3;
            d.m_changePlaybackBox.setToggleState (false, juce::dontSendNotification);
            d.buttonClicked (&d.m_cancelBtn);
        });
        EXPECT_FALSE (RunAddTupletDlg (nullptr, nullptr, nullptr));
    }
    // Comparing the whole struct also catches a change in a field that no check here names.
    EXPECT_EQ (0, std::memcmp (&gTupletInfo, &before, sizeof (TTupletInfo)));
}

TEST_F (TupletDlgTest, EditingWritesTheStyleBitsAndShowsTheRatioOnly)
{
    CTuplet tuplet;
    tuplet.m_tupletTop = 5;
    tuplet.m_tupletBot = 4;
    tuplet.m_tupletFlags = CTuplet::kHasSlur | CTuplet::kHasBracket | 0x40; // the slur bit wins
    bool all = false;
    {
        auto answer = Answer ([] (CTupletDlg& d) {
            EXPECT_EQ (d.getHeight(), 270 + 6);
            EXPECT_EQ (d.m_styleBtns.m_style, 1);
            EXPECT_EQ (d.m_topNum.GetValue(), 5);
            // While a tuplet is edited its ratio is shown but locked, which is why its top count
            // is still 5 after Done.
            EXPECT_FALSE (d.m_topNum.isEnabled());
            EXPECT_FALSE (d.m_botNum.isEnabled());
            EXPECT_NE (d.m_changeAllBox.getParentComponent(), nullptr);
            d.m_styleBtns.m_style = 4;
            d.m_showSecondBox.setToggleState (true, juce::dontSendNotification);
            d.m_changeAllBox.setToggleState (true, juce::dontSendNotification);
            d.buttonClicked (&d.m_doneBtn);
        });
        EXPECT_TRUE (RunAddTupletDlg (&tuplet, nullptr, &all));
    }
    EXPECT_TRUE (all);
    // Style 4 replaces the slur by a broken bracket and the ticked box adds kShowSecond, while
    // 0x40, which belongs to neither, must survive the rewrite.
    EXPECT_EQ (tuplet.m_tupletFlags, CTuplet::kHasBracket | CTuplet::kBreakIt | CTuplet::kShowSecond | 0x40);
    EXPECT_EQ (tuplet.m_tupletTop, 5);
    EXPECT_EQ (gTupletInfo.tupletTop, 3) << "editing leaves the last-used settings";
}

TEST (TupletStyles, FlagsAndStyleIndexRoundTrip)
{
    // Each index from 0 to 4 must come back unchanged after being written over flags whose three
    // low bits are clear.
    for (int style = 0; style < 5; ++style)
        EXPECT_EQ (CTupletDlg::StyleOfFlags (CTupletDlg::FlagsWithStyle (0xF8, style)), style);
    // Style 0 clears the three low bits and keeps the upper five: 0xFF becomes 0xF8.
    EXPECT_EQ (CTupletDlg::FlagsWithStyle (0xFF, 0), 0xF8);
    // The slur outranks the bracket here too; the break bit makes the result 2, where slur and
    // bracket without it give 1 in the editing test.
    EXPECT_EQ (CTupletDlg::StyleOfFlags (CTuplet::kHasSlur | CTuplet::kHasBracket | CTuplet::kBreakIt), 2);
}
