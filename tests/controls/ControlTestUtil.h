#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/TPreferences.h"
#include "controls/CTheme.h"

// Synthesised mouse events for driving controls without a person.
inline juce::MouseEvent MakeMouseEvent (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos,
                                        juce::ModifierKeys mods = {}, int clicks = 1, bool dragged = false)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPos, now, clicks, dragged);
}

inline juce::MouseWheelDetails Wheel (float dy)
{
    juce::MouseWheelDetails w {};
    w.deltaX = 0.0f;
    w.deltaY = dy;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

// Counts labelTextChanged calls and remembers the order of changes.
struct TLabelCounter : juce::Label::Listener
{
    int count = 0;
    juce::StringArray texts;
    void labelTextChanged (juce::Label* l) override
    {
        ++count;
        texts.add (l->getText());
    }
};

// Theme 0 at the default opacity for the length of a test; the preferences' theme fields
// are put back afterwards.
struct TThemeScope
{
    TThemeScope() : m_theme (gPrefs.m_theme), m_index (gPrefs.m_themeIndex), m_opacity (gPrefs.m_dialogOpacity),
                    m_middleC (gPrefs.m_middleC)
    {
        CTheme::ResetDefaults();
        gPrefs.m_middleC = 1; // middle C reads "C4"
    }
    ~TThemeScope()
    {
        gPrefs.m_theme = m_theme;
        gPrefs.m_themeIndex = m_index;
        gPrefs.m_dialogOpacity = m_opacity;
        gPrefs.m_middleC = m_middleC;
    }
    TTheme m_theme;
    int32_t m_index;
    float m_opacity;
    int32_t m_middleC;
};
