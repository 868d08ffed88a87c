#pragma once
#include "views/CPagePane.h"

// A page without systems (a blank page): the paper, the grid, the margin frame and the page
// items. Its mouse road is its own: page items are selected, dragged, edited with a double
// click and erased; the right button adds the title block or the instrumentation; the pencil
// starts a page text, loads an image or places the chord page's chord symbol on a 300-unit
// grid. Message thread.
class CBlankPagePane : public CPagePane
{
public:
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    // A page text at p (no expressions here), through the text dialog as "Edit Text".
    CDragTask* EditText (juce::Point<int> p, CScoreItem* item) override;

    // A dropped chord symbol goes on the page as PlaceChordSymbol places it.
    void DropChordSymbol (const class CGuitarFrame& frame, juce::Point<int> p) override { PlaceChordSymbol (frame, p); }

    // The first live page item of this page under p (pane pixels), or null.
    CScoreItem* FindPageItemAt (juce::Point<int> p);
    // The chord symbol placed as a page item at p: y snapped to the pane's twentieths, the
    // page position rounded to 300 page units; one undo step "Insert Chord Symbol".
    void PlaceChordSymbol (const class CGuitarFrame& frame, juce::Point<int> p);

private:
    void ShowBlankPageMenu (const juce::MouseEvent& e);
    CScoreItem* m_pPressed = nullptr;
};
