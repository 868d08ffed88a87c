#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The main window's own look-and-feel, made the application's default: submenus, alert
// boxes and the window frame draw with it. Its drawing of the page view's widgets comes
// with the page view.
class CMainLookAndFeel : public juce::LookAndFeel_V2
{
public:
    CMainLookAndFeel() = default;
};
