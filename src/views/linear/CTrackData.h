#pragma once
#include "controls/CPane.h"
#include "views/linear/CPlayLine.h"

class CTrackViewPort;

// The track view's body: a row per track (as high as the track's lane) with a block for every
// measure holding notes or data, a miniature of them inside; the grid, the selection, the
// cursor and the play line. Blocks are selected by click, double click and rubber band and
// dragged to move the measures ("Move Measures"), or with Control to paste a copy.
class CTrackData : public CPane
{
public:
    CTrackData();
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    // The play line at (bar, clock), the view following it; bar -1 takes the line away.
    void SetPlayPosition (int bar, int clock);
    // The track whose row spans y, -1 below the last row; rowTop gets the row's top.
    static int TrackAtY (int y, int* rowTop = nullptr);

    bool m_bBlockDrag = false;
    juce::Rectangle<int> m_dragRect;
    juce::Array<juce::Rectangle<int>> m_selBlocks;
    CPlayLine m_playLine;
    CTrackViewPort* m_viewPort = nullptr;

private:
    int Zoom() const;
    // The union of the selected blocks moved by the drag so far.
    juce::Rectangle<int> MovedBlocks (const juce::MouseEvent& e) const;
    void AutoScroll (const juce::MouseEvent& e);
    void DropBlocks (bool copy);
    void EndRubberBand (bool add);
};
