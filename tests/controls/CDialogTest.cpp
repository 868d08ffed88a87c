/*
 * Checks the dialog base class and the two question dialogs built on it: layout, placement beside
 * a target, results, and the bookkeeping of open dialogs. A dialog sits inside a frame that is
 * larger than the size asked for, and it is the frame that gets placed on the display. A run
 * returns the value given to EndDialog, or the scripted answer when a CScopedModalScript is in
 * force. Tests of a real modal run post their key press or click first, because the run blocks
 * until the dialog ends.
 */
#include <gtest/gtest.h>
#include <vector>
#include "controls/CDialog.h"
#include "controls/CYesNoCancel.h"
#include "controls/CYesNoWithArrow.h"
#include "controls/ControlTestUtil.h"
#include "platform/CModalSeam.h"

namespace
{
struct TTestDialog : CDialog
{
    TTestDialog() : CDialog ("Test") {}
    // Done gives 1 and any other button 0, the same value that Escape gives.
    void buttonClicked (juce::Button* b) override { EndDialog (b == &m_doneBtn ? 1 : 0); }
};
} // namespace

TEST (CDialog, SizeAndDoneCancelPlacement)
{
    TThemeScope theme;
    TTestDialog dlg;
    dlg.SetDialogSize (300, 100);
    EXPECT_EQ (320, dlg.m_frame.getWidth());
    EXPECT_EQ (150, dlg.m_frame.getHeight());
    // The frame adds 20 to the width and 50 to the height. The dialog itself is 6 taller than
    // asked: 34 above it, 106 of its own and 10 below make up the 150.
    EXPECT_EQ (juce::Rectangle<int> (10, 34, 300, 106), dlg.getBounds());
    dlg.CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f);
    // Both buttons share the width of the wider caption plus 20, so they line up at the right
    // edge.
    const int b = juce::jmax (font.getStringWidth ("Done"), font.getStringWidth ("Cancel")) + 20;
    EXPECT_EQ (juce::Rectangle<int> (300 - b - 10, 10, b, 22), dlg.m_doneBtn.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (300 - b - 10, 36, b, 21), dlg.m_cancelBtn.getBounds());
    EXPECT_TRUE (dlg.m_doneBtn.m_bFramed);
    EXPECT_TRUE (dlg.m_doneBtn.m_bWantsFocus);
    EXPECT_EQ (1, dlg.m_doneBtn.getExplicitFocusOrder());
    EXPECT_EQ (2, dlg.m_cancelBtn.getExplicitFocusOrder());
}

TEST (CDialog, CalloutPlacement)
{
    const juce::Rectangle<int> display (0, 0, 1920, 1080);
    juce::Point<int> topLeft;
    juce::Point<float> tip;
    CDialog::PlaceCallout ({ 900, 500, 10, 10 }, 320, 150, display, topLeft, tip);
    // The frame is centred on the target: 905 - 320 / 2 = 745. Its top is 9 below the target's
    // bottom edge, 510 + 9 = 519, and the tip touches that edge.
    EXPECT_EQ (juce::Point<int> (745, 519), topLeft); // below the target
    EXPECT_EQ (juce::Point<float> (905.0f, 510.0f), tip);

    // Near the bottom the bottom side is penalised; above scores lower than beside.
    CDialog::PlaceCallout ({ 900, 1060, 10, 10 }, 320, 150, display, topLeft, tip);
    // Below the target the frame would end at 1070 + 9 + 150 = 1229, past the display's 1080.
    // Above it the top is 1060 - 9 - 150 = 901, and the tip moves to the target's upper edge.
    EXPECT_EQ (juce::Point<float> (905.0f, 1060.0f), tip);
    EXPECT_EQ (juce::Point<int> (745, 901), topLeft);

    // A frame larger than the display still gets a position.
    CDialog::PlaceCallout ({ 900, 500, 10, 10 }, 3000, 2000, display, topLeft, tip);
    EXPECT_GT (tip.x, 0.0f);
}

TEST (CDialog, RunPointingAtGoesThroughTheSeam)
{
    TThemeScope theme;
    TTestDialog dlg;
    dlg.SetDialogSize (300, 100);
    dlg.CreateControls();
    int seen = 0;
    CScopedModalScript script ([&] (const TModalRequest& r)
    {
        ++seen;
        EXPECT_EQ (TModalRequest::kDialog, r.kind);
        EXPECT_EQ (juce::String ("Where"), r.title);
        EXPECT_EQ (&dlg, r.component);
        // The frame must already be the current one while the modal request is being answered.
        EXPECT_EQ (&dlg.m_frame, gCurDialogFrame);
        return TModalAnswer { 7, {} };
    });
    // 7 is a value that no button of this dialog gives, so it can only be the script's answer
    // passed through unchanged.
    EXPECT_EQ (7, dlg.RunPointingAt ("Where", { 900, 500, 10, 10 }));
    EXPECT_EQ (1, seen);
    EXPECT_EQ (juce::Point<int> (745, 519), dlg.m_frame.getPosition()); // the test display is 1920 wide
}

TEST (CDialog, EscapeEndsTheRealModalRunWithZero)
{
    TThemeScope theme;
    TTestDialog dlg;
    dlg.SetDialogSize (200, 80);
    dlg.CreateControls();
    // Posted before the run starts, so that the modal loop is what delivers it. The key goes to
    // the frame here, not to the dialog.
    juce::MessageManager::callAsync ([&dlg] { dlg.m_frame.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    EXPECT_EQ (0, dlg.RunModal ("Escape"));
    EXPECT_FALSE (dlg.m_frame.isVisible());
}

TEST (CDialog, ReturnPressesDone)
{
    TThemeScope theme;
    TTestDialog dlg;
    dlg.SetDialogSize (200, 80);
    dlg.CreateControls();
    juce::MessageManager::callAsync ([&dlg] { dlg.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); });
    // The 1 comes from buttonClicked, so Return has to go through the Done button and not merely
    // close the dialog.
    EXPECT_EQ (1, dlg.RunModal ("Return"));
}

TEST (CDialog, FloatingWindowsComeBackAfterTheOutermostDialog)
{
    std::vector<bool> calls;
    // The callback captures a local vector and is stored in a static, so it has to be cleared
    // before the test returns.
    CDialog::sSetFloatingWindowsOnTop = [&] (bool on) { calls.push_back (on); };
    {
        TTestDialog outer;
        {
            TTestDialog inner;
            EXPECT_EQ (2, gOpenDialogs.size());
        }
        // Only the first dialog to open sends false; opening and closing the inner one adds no
        // call while the outer one exists.
        EXPECT_EQ ((std::vector<bool> { false }), calls);
        EXPECT_EQ (nullptr, gCurDialogFrame);
    }
    EXPECT_EQ ((std::vector<bool> { false, true }), calls);
    EXPECT_TRUE (gOpenDialogs.isEmpty());
    CDialog::sSetFloatingWindowsOnTop = nullptr;
}

TEST (CYesNoWithArrow, LayoutAndResult)
{
    TThemeScope theme;
    CYesNoWithArrow shortQuestion ("Delete?", "Cancel", "Delete");
    EXPECT_EQ (360, shortQuestion.m_frame.getWidth()); // 340 wide dialog
    const juce::Font font (14.0f);
    const int B = juce::jmax (font.getStringWidth ("Cancel"), font.getStringWidth ("Delete")) + 20;
    // Integer division comes first: 340 / 3 is 113, so the button centres lie at 113 and 2 * 113 =
    // 226.
    EXPECT_EQ (340 / 3 - B / 2, shortQuestion.m_confirmBtn.getX());
    EXPECT_EQ (2 * (340 / 3) - B / 2, shortQuestion.m_noBtn.getX());
    EXPECT_EQ (100, shortQuestion.m_confirmBtn.getY());
    EXPECT_TRUE (shortQuestion.m_confirmBtn.m_bHighlighted);

    const juce::String wide = juce::String::repeatedString ("w", 60);
    CYesNoWithArrow longQuestion (wide, "No", "Yes");
    // A long question widens the dialog to its text plus 40, and the frame adds its usual 20.
    EXPECT_EQ (font.getStringWidth (wide) + 40 + 20, longQuestion.m_frame.getWidth());

    juce::MessageManager::callAsync ([&] { shortQuestion.m_confirmBtn.triggerClick(); });
    EXPECT_EQ (1, shortQuestion.RunAtPoint ("Sure", { 400, 300 }));
    juce::MessageManager::callAsync ([&] { shortQuestion.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    // The same dialog is run a second time, so ending a run must leave it ready for another.
    EXPECT_EQ (0, shortQuestion.RunModal ("Sure"));
}

TEST (CYesNoCancel, LayoutByLinesAndButtons)
{
    TThemeScope theme;
    CYesNoCancel two ("Problem", {}, "Cancel", "Yes", {});
    EXPECT_EQ (460, two.m_frame.getWidth()); // a 440 wide dialog
    // The 6 is the extra height a dialog has over the size asked for, so this checks a set height
    // of 130.
    EXPECT_EQ (130, two.getHeight() - 6);
    const int W = 440;
    const int B = two.m_leftBtn.getWidth();
    EXPECT_EQ (W / 3 - B / 2, two.m_leftBtn.getX());
    EXPECT_EQ (2 * (W / 3) - B / 2, two.m_middleBtn.getX());
    EXPECT_EQ (130 - 40, two.m_leftBtn.getY());
    EXPECT_EQ (24, two.m_leftBtn.getHeight());
    EXPECT_FALSE (two.m_rightBtn.isVisible());

    CYesNoCancel five ("a\nb\nc", "d\ne", "No", "Yes", "Cancel");
    // Five lines of text need 210, which is 80 more than the single line above.
    EXPECT_EQ (210, five.getHeight() - 6);
    // Three buttons are centred on quarters of the width instead of thirds: 440 / 4 = 110, so the
    // right one is centred at 330.
    EXPECT_EQ (3 * (W / 4) - five.m_rightBtn.getWidth() / 2, five.m_rightBtn.getX());
    struct Case
    {
        CButton* button;
        int result;
    };
    for (const Case& c : { Case { &five.m_leftBtn, 1 }, Case { &five.m_middleBtn, -1 }, Case { &five.m_rightBtn, 0 } })
    {
        // -2 is a result that none of the buttons gives, so a click that sets nothing is noticed.
        five.m_endResult = -2;
        five.buttonClicked (c.button);
        EXPECT_EQ (five.m_endResult, c.result);
    }
    five.m_endResult = -2;
    five.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (five.m_endResult, 0);
}
