// The too-many-beats caution: its size follows the first two lines, and its answers.
#include <gtest/gtest.h>
#include "DialogSnapshot.h"
#include "dialogs/CTooManyBeats.h"
#include "platform/CModalSeam.h"

namespace
{
// Checks the caution's layout and its answers. The layout test builds the dialog under normal and
// then lengthened translations and compares the resulting geometry. The answer test presses one
// control per run through a modal script, and checks both the dialog's end result and what
// AskTooManyBeats returns.
struct Geometry
{
    int width;
    juce::Rectangle<int> yes, no;
};

Geometry Measure()
{
    // A new dialog for each measurement, so its layout is made under the translations in force at
    // that moment.
    CTooManyBeats dlg;
    return { dlg.getWidth(), dlg.m_yesBtn.getBounds(), dlg.m_noBtn.getBounds() };
}
} // namespace

TEST (TooManyBeats, LayoutFollowsTheFirstTwoLines)
{
    {
        CTooManyBeats dlg;
        const int W = dlg.getWidth();
        EXPECT_GE (W, 340);
        EXPECT_EQ (dlg.getHeight(), 146); // content 140 and the frame's six
        const int B = dlg.m_yesBtn.getWidth();
        EXPECT_EQ (dlg.m_noBtn.getWidth(), B);
        // Each button is centred on a third of the width: with W 340 and B 80, Yes starts at 113 -
        // 40 = 73 and No at 226 - 40 = 186.
        EXPECT_EQ (dlg.m_yesBtn.getBounds(), juce::Rectangle<int> (W / 3 - B / 2, 110, B, 21));
        EXPECT_EQ (dlg.m_noBtn.getBounds(), juce::Rectangle<int> (2 * W / 3 - B / 2, 110, B, 21));
        EXPECT_EQ (dlg.m_doneBtn.getParentComponent(), nullptr);
        WriteDialogSnapshot (dlg, "caution");
    }
    const Geometry plain = Measure();
    juce::String longText = juce::String::repeatedString ("many ", 30);
    for (const char* line : { "Inserting this note places too many beats", "for this voice in the current measure.",
                              "Do you wish to continue?" })
    {
        SCOPED_TRACE (line);
        // JUCE takes ownership of the mappings object and deletes it when it is replaced, so
        // nothing is freed here.
        juce::LocalisedStrings::setCurrentMappings (
            new juce::LocalisedStrings ("language: Test\n\"" + juce::String (line) + "\" = \"" + longText + "\"\n", false));
        const Geometry g = Measure();
        // Back to untranslated text before the next line is tried, so only one line is long at a
        // time.
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        if (juce::String (line).startsWith ("Do you"))
        {
            EXPECT_EQ (g.width, plain.width) << "the question line is not measured";
            continue;
        }
        EXPECT_GT (g.width, plain.width + 200);
        EXPECT_GT (g.yes.getX(), plain.yes.getX());
        EXPECT_GT (g.no.getX(), plain.no.getX());
    }
}

TEST (TooManyBeats, YesNoAndEscape)
{
    struct Case
    {
        const char* what;
        int expected;
    };
    for (const Case c : { Case { "Yes", 1 }, Case { "No", 2 }, Case { "Escape", 0 }, Case { "Return", -1 } })
    {
        SCOPED_TRACE (c.what);
        // No case expects -2, so a script that never ran shows up as a failure.
        int ended = -2;
        CScopedModalScript script ([&] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CTooManyBeats*> (r.component);
            if (dlg == nullptr)
                return TModalAnswer {};
            EXPECT_EQ (r.title, "Caution");
            const juce::String w = c.what;
            if (w == "Yes")
                dlg->buttonClicked (&dlg->m_yesBtn);
            else if (w == "No")
                dlg->buttonClicked (&dlg->m_noBtn);
            else
                dlg->keyPressed (juce::KeyPress (w == "Escape" ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
            // Gives messages posted by the press 20 ms to be delivered before the end result is
            // read.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            ended = dlg->m_endResult;
            return TModalAnswer { juce::jmax (0, dlg->m_endResult), {} };
        });
        const int result = AskTooManyBeats();
        // Escape and Return both come back as 0 from the call; only the raw end result, 0 against
        // -1, tells closed from still open.
        EXPECT_EQ (ended, c.expected) << "Return presses the absent Done: nothing";
        EXPECT_EQ (result, juce::jmax (0, c.expected));
    }
}
