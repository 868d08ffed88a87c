/*
 * Checks the shared list that tells controls about theme changes. Adding a listener calls its
 * ThemeChanged at once, and ApplyThemeColours later calls the registered ones in the order they
 * were added. The recorders write their ids into a log owned by the test, so the log shows both
 * who was called and when. Because registration itself writes to the log, tests clear it before
 * they apply the colours.
 */
#include <gtest/gtest.h>
#include <memory>
#include "controls/ControlTestUtil.h"
#include "controls/CColorListener.h"
#include "controls/CColorListenerList.h"
#include "controls/CLabel.h"
#include "controls/CLookAndFeel.h"
#include "controls/CTheme.h"

namespace
{
struct TRecorder : CColorListener
{
    TRecorder (std::vector<int>& log, int id) : m_log (log), m_id (id) {}
    void ThemeChanged() override { m_log.push_back (m_id); }
    // Held by reference, so the vector must be declared before its recorders and outlive them.
    std::vector<int>& m_log;
    int m_id;
};
} // namespace

TEST (ColorListeners, RegisterTwiceKeepsOneEntry)
{
    TThemeScope theme;
    auto& list = CColorListenerList::Get();
    std::vector<int> log;
    TRecorder a (log, 1);
    // The list is a singleton that may already hold entries, so the test compares with the count
    // it found.
    const int before = list.GetCount();
    list.AddColorListener (&a);
    list.AddColorListener (&a);
    EXPECT_EQ (before + 1, list.GetCount());
    EXPECT_EQ ((std::vector<int> { 1, 1 }), log); // told once per registration
}

TEST (ColorListeners, ApplyCallsEachOnceInOrderAfterMenuColours)
{
    TThemeScope theme;
    auto& list = CColorListenerList::Get();
    CLookAndFeel lf;
    gLookAndFeel = &lf;
    std::vector<int> log;
    TRecorder a (log, 1), b (log, 2), c (log, 3);
    // Added as 2, 1, 3 so that the order of registration can be told apart from the order of ids.
    list.AddColorListener (&b);
    list.AddColorListener (&a);
    list.AddColorListener (&c);
    log.clear();
    CTheme::SetColour (3, juce::Colour (0xFF112233u));
    list.ApplyThemeColours();
    EXPECT_EQ ((std::vector<int> { 2, 1, 3 }), log);
    // Theme colour 3 becomes the menu highlight, while the menu background is set to fully
    // transparent white.
    EXPECT_EQ (juce::Colour (0xFF112233u), lf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
    EXPECT_EQ (juce::Colour (0x00FFFFFFu), lf.findColour (juce::PopupMenu::backgroundColourId));
    // Reset because lf is a local and the global would otherwise dangle after the test.
    gLookAndFeel = nullptr;
}

TEST (ColorListeners, DestroyedControlIsNeverCalled)
{
    TThemeScope theme;
    auto& list = CColorListenerList::Get();
    std::vector<int> log;
    TRecorder kept (log, 1);
    list.AddColorListener (&kept);
    {
        auto label = std::make_unique<CLabel>();
        list.AddColorListener (label.get());
        EXPECT_TRUE (list.Contains (label.get()));
        // Kept only to be compared by address; it must not be dereferenced after the reset.
        const CColorListener* raw = label.get();
        label.reset();
        EXPECT_FALSE (list.Contains (raw));
    }
    log.clear();
    list.ApplyThemeColours(); // would crash under the sanitizer if the label were called
    EXPECT_EQ ((std::vector<int> { 1 }), log);
}
