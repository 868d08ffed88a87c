#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The main view: the main window's content.
// Stand-in for now: an empty component that paints the theme's background and takes the
// keyboard focus after a file is opened. Toolbar, score view, panels and colour listeners
// come with the main window's own work.
class CMainView : public juce::Component
{
public:
    CMainView();
    ~CMainView() override;

    // Takes the theme colours into the views; called by ApplyTheme. Repaints only, for now.
    void ApplyThemeColours();

    void paint (juce::Graphics& g) override;
    void resized() override;
};

extern CMainView* gMainView; // the main view while the main window exists, else null
