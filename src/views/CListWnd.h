#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "views/CListMainView.h"

// The item list window, a member of the application object (constructed with it, kept
// always on top, hidden when the application ends); Shift+F1 in the main view shows and hides
// it. It shows the records of the cursor's track bar as they were when it last painted.
class CListWnd : public juce::DocumentWindow
{
public:
    CListWnd();
    ~CListWnd() override;
    void closeButtonPressed() override;
    CListMainView m_mainView;
};

extern CListWnd* gListWnd; // the item list window, null before start-up made it
