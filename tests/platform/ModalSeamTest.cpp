// Scripts answering the modal seam in tests: a scope puts back the script it replaced, also
// when scopes end out of order, so no later modal run goes unanswered.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include "controls/CYesNoCancel.h"
#include "platform/CModalSeam.h"

TEST (ModalSeamScripts, AnInnerScopePutsBackTheOuterScript)
{
    const auto answering = [] (int n) { return [n] (const TModalRequest&) { return TModalAnswer { n, {} }; }; };
    const auto ask = [] { return CModalSeam::Run ({}, [] { return TModalAnswer { -99, {} }; }).result; };
    ASSERT_FALSE (CModalSeam::IsScripted());
    {
        CScopedModalScript outer (answering (1));
        {
            CScopedModalScript inner (answering (2));
            EXPECT_EQ (ask(), 2);
        }
        EXPECT_EQ (ask(), 1) << "the fixture's script answers again";

        // a fixture replacing its script: the new one is made before the old one ends
        auto first = std::make_unique<CScopedModalScript> (answering (3));
        auto second = std::make_unique<CScopedModalScript> (answering (4));
        first.reset();
        EXPECT_EQ (ask(), 4);
        second.reset();
        EXPECT_EQ (ask(), 1);
    }
    EXPECT_FALSE (CModalSeam::IsScripted());
    EXPECT_EQ (ask(), -99);
}

// ---- the seam's answers against the real dialogs: a script may only answer what a person
// pressing a button of the real one gets
namespace
{
// Once a modal component is up, presses its button named `text` (empty: Escape). A run that
// never shows one is ended after a few seconds with kNoPress, so the test fails, not hangs.
class TModalPresser : public juce::Timer
{
public:
    static constexpr int kNoPress = -12345;
    explicit TModalPresser (const juce::String& text) : m_text (text) { startTimer (20); }
    ~TModalPresser() override { stopTimer(); }

    void timerCallback() override
    {
        juce::Component* modal = juce::Component::getCurrentlyModalComponent();
        if (modal == nullptr || ! modal->isShowing())
        {
            if (++m_ticks > 250)
                stopTimer();
            return;
        }
        stopTimer();
        if (m_text.isEmpty())
        {
            // the key goes where a person's would: to the component with the focus, then up
            // its parents until one takes it
            juce::Component* c = juce::Component::getCurrentlyFocusedComponent();
            if (c == nullptr || (c != modal && ! modal->isParentOf (c)))
                c = modal;
            for (; c != nullptr; c = c == modal ? nullptr : c->getParentComponent())
                if (c->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)))
                    return;
            modal->exitModalState (kNoPress);
            return;
        }
        if (auto* b = Find (*modal))
            b->triggerClick();
        else
            modal->exitModalState (kNoPress);
    }

private:
    juce::Button* Find (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isShowing() && b->getButtonText() == m_text)
                return b;
            if (auto* b = Find (*child))
                return b;
        }
        return nullptr;
    }

    juce::String m_text;
    int m_ticks = 0;
};

// The scripted answer for button `n` of a message box with these buttons.
int ScriptedMessageBox (const std::vector<juce::String>& buttons, int n)
{
    int result = -99;
    CScopedModalScript script ([&] (const TModalRequest& r) {
        result = r.Button (n);
        return TModalAnswer { result, {} };
    });
    const juce::String b1 = buttons.size() > 0 ? buttons[0] : juce::String(), b2 = buttons.size() > 1 ? buttons[1] : juce::String(),
                       b3 = buttons.size() > 2 ? buttons[2] : juce::String();
    EXPECT_EQ (CModalSeam::MessageBox (juce::MessageBoxIconType::NoIcon, "Seam", "scripted", b1, b2, b3), result);
    return result;
}

int RealMessageBox (const std::vector<juce::String>& buttons, const juce::String& press)
{
    EXPECT_FALSE (CModalSeam::IsScripted());
    TModalPresser presser (press);
    const juce::String b1 = buttons.size() > 0 ? buttons[0] : juce::String(), b2 = buttons.size() > 1 ? buttons[1] : juce::String(),
                       b3 = buttons.size() > 2 ? buttons[2] : juce::String();
    return CModalSeam::MessageBox (juce::MessageBoxIconType::NoIcon, "Seam", "real", b1, b2, b3);
}
} // namespace

TEST (ModalSeamAnswers, MessageBoxesOfOneTwoAndThreeButtonsAnswerAsTheRealBox)
{
    const std::vector<std::vector<juce::String>> kinds { {}, { "OK" }, { "Yes", "No" }, { "Save", "Discard", "Cancel" } };
    int boxes = 0;
    for (const auto& buttons : kinds)
    {
        const int n = std::max (1, (int) buttons.size());
        SCOPED_TRACE (n);
        for (int i = 1; i <= n; ++i)
        {
            const juce::String text = buttons.empty() ? juce::String ("OK") : buttons[(size_t) i - 1];
            SCOPED_TRACE (text);
            EXPECT_EQ (RealMessageBox (buttons, text), ScriptedMessageBox (buttons, i));
            ++boxes;
        }
        // Escape answers as the last button does
        EXPECT_EQ (RealMessageBox (buttons, {}), ScriptedMessageBox (buttons, n));
    }
    EXPECT_EQ (boxes, 7);
}

TEST (ModalSeamAnswers, AScriptedAnswerNoRealBoxGivesIsRefused)
{
    CScopedModalScript two ([] (const TModalRequest&) { return TModalAnswer { 2, {} }; });
    EXPECT_THROW (CModalSeam::MessageBox (juce::MessageBoxIconType::NoIcon, "Seam", "two buttons", "Yes", "No"), std::logic_error);
    EXPECT_EQ (CModalSeam::MessageBox (juce::MessageBoxIconType::NoIcon, "Seam", "three buttons", "A", "B", "C"), 2);
    EXPECT_THROW (CModalSeam::MessageBox (juce::MessageBoxIconType::NoIcon, "Seam", "one button"), std::logic_error);
}

TEST (ModalSeamAnswers, YesNoCancelAnswersAsTheRealDialog)
{
    struct Case
    {
        juce::String press; // empty: Escape
        int expected;
    };
    const std::vector<Case> cases { { "Yes", CYesNoCancel::kYes }, { "No", CYesNoCancel::kNo },
                                    { "Cancel", CYesNoCancel::kCancel }, { {}, CYesNoCancel::kCancel } };
    ASSERT_EQ (cases.size(), 4u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.press);
        ASSERT_FALSE (CModalSeam::IsScripted());
        int real = 0;
        {
            TModalPresser presser (c.press);
            real = CYesNoCancel::Ask ("Close Score", "Save your changes to", "Song\nbefore closing?");
        }
        EXPECT_EQ (real, c.expected);
        // the scripted dialog takes exactly the answers the real one gives
        CScopedModalScript script ([&] (const TModalRequest& r) {
            EXPECT_NE (std::find (r.results.begin(), r.results.end(), real), r.results.end());
            EXPECT_EQ (r.results.size(), 3u);
            return TModalAnswer { real, {} };
        });
        EXPECT_EQ (CYesNoCancel::Ask ("Close Score", "Save your changes to", "Song\nbefore closing?"), real);
    }
    CScopedModalScript two ([] (const TModalRequest&) { return TModalAnswer { 2, {} }; });
    EXPECT_THROW (CYesNoCancel::Ask ("Close Score", "Save your changes to", "Song"), std::logic_error);
}
