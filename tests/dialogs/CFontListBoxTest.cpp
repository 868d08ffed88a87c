// The font list under a font button: where it opens, what it starts on and what it answers.
#include <gtest/gtest.h>
#include "../support/DrawingFixture.h"
#include "controls/CButton.h"
#include "dialogs/CFontListBox.h"
#include "platform/CModalSeam.h"

namespace
{
// Opens the list below a button in a 300 by 400 parent, with a scripted modal answer in place of
// the user's click. RunAnswering installs the script, the script copies what it sees of the live
// list into the fixture's members, and CFontListBox::Run turns the answer into a row or -1. The
// height and typing tests call the class directly, with no modal run.
class FontListBoxTest : public DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        m_parent.setSize (300, 400);
        m_button.setBounds (20, 30, 150, 21);
        m_parent.addAndMakeVisible (m_button);
    }
    // Runs the list with the seam answering `answer` (the seam's row + 1; 0 dismissed), noting
    // the list's bounds and selected row while it ran.
    int RunAnswering (int answer, int current, int height)
    {
        CScopedModalScript script ([this, answer] (const TModalRequest& r) {
            if (auto* list = dynamic_cast<CFontListBox*> (r.component))
            {
                // The state has to be copied here, while the list is up: by the time Run returns,
                // the list is gone from the parent.
                m_bounds = list->getBounds();
                m_selected = list->getSelectedRow();
                m_inParent = list->getParentComponent() == &m_parent;
            }
            return TModalAnswer { answer, {} };
        });
        return CFontListBox::Run (m_button, current, height);
    }

    juce::Component m_parent;
    CButton m_button;
    juce::Rectangle<int> m_bounds;
    // -2 is neither a row nor the -1 of an empty selection, so a script that never met the list
    // fails the comparison.
    int m_selected = -2;
    bool m_inParent = false;
};
} // namespace

TEST_F (FontListBoxTest, OpensUnderTheButtonOnTheCurrentFontAndAnswersTheChosenRow)
{
    const int music = gFontNames.indexOf ("FerunelU");
    ASSERT_GE (music, 0) << "the program's music fonts are in the list";
    const int chosen = RunAnswering (music + 1, music, 208);
    EXPECT_EQ (chosen, music);
    EXPECT_TRUE (m_inParent);
    EXPECT_EQ (m_bounds, juce::Rectangle<int> (20, 51, 150, 208));
    EXPECT_EQ (m_selected, music);
    EXPECT_EQ (m_parent.getNumChildComponents(), 1) << "the list is taken away after";
}

TEST_F (FontListBoxTest, DismissedOrOutOfRangeAnswersChooseNothing)
{
    struct Case { int answer; int expected; };
    // An answer of size + 1 means the row just past the last one, and 1 means row 0, the lowest
    // answer that still chooses.
    for (const Case c : { Case { 0, -1 }, Case { gFontNames.size() + 1, -1 }, Case { -5, -1 }, Case { 1, 0 } })
    {
        SCOPED_TRACE (c.answer);
        EXPECT_EQ (RunAnswering (c.answer, 0, 64), c.expected);
    }
}

TEST_F (FontListBoxTest, FillsTheRestOfTheParentInWholeRows)
{
    // 400 - 51 = 349 pixels below the button: 21 rows of 16
    EXPECT_EQ (CFontListBox::HeightBelow (m_button), 336);
    m_button.setBounds (20, 390, 150, 21);
    // The button now ends at 390 + 21 = 411, 11 pixels past the parent's edge, so the space left
    // is negative.
    EXPECT_EQ (CFontListBox::HeightBelow (m_button), 16) << "at least one row";
}

TEST_F (FontListBoxTest, ATypedInitialSelectsTheFirstFontWithIt)
{
    CFontListBox list;
    list.setSize (150, 208);
    const int liberation = gFontNames.indexOf ("Liberation Serif");
    ASSERT_GE (liberation, 0);
    int first = 0;
    // The loop has no bound of its own; it ends because the assertion above has found a name that
    // starts with L.
    while (! gFontNames[first].startsWithChar ('L'))
        ++first;
    list.keyPressed (juce::KeyPress ('l', {}, 'l'));
    EXPECT_EQ (list.getSelectedRow(), first);
}
