#pragma once
#include "controls/CPane.h"

// The page view: the score's pages side by side or stacked, drawn at the score's zoom.
// A shell for now: it paints the score background where the pages go; the pages, their
// panes and the mouse come with the page view's own work. Message thread only.
class CScoreView : public CPane
{
public:
    CScoreView();
    void paint (juce::Graphics& g) override;

    // Sizes the view to the viewport that shows it (the pages' own layout is not built).
    void LayoutPages();
    // Makes the track's staff row at a measure visible; the shell has nothing to scroll to.
    void ScrollToPosition (int track, int bar, int staffRow, int slot);
};

extern CScoreView* gScoreView; // the main view's score view, null without a main view
