#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The item list window, a member of the application object (constructed with it, kept
// always on top, hidden when the application ends).
// Stand-in for now: an empty hidden window; its list of score items comes with the main
// window's own work.
class CListWnd : public juce::DocumentWindow
{
public:
    CListWnd();
    ~CListWnd() override;
    void closeButtonPressed() override;
};

extern CListWnd* gListWnd; // the item list window, null before start-up made it
