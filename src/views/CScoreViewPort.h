#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class CScore;

// The viewport of the page view. Scrolling repaints the rulers and, in scroll mode, moves the
// linear view and the scroll-mode header along; the hand tool scrolls it by dragging. It paints
// nothing itself and lets keys through. Message thread only.
class CScoreViewPort : public juce::Viewport
{
public:
    CScoreViewPort();
    void paint (juce::Graphics&) override {}
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void visibleAreaChanged (const juce::Rectangle<int>& area) override;

    void SetScore (CScore* score) { m_pScore = score; }
    CScore* GetScore() const { return m_pScore; }
    // Where a hand-tool drag starts, in viewport pixels.
    void SetDragOrigin (juce::Point<int> p) { m_last = p; }
    // One step of a hand-tool drag: the viewport's wheel handler gets the movement since the
    // last step / 225 as a non-smooth wheel; a step that did not move does nothing.
    void DragScroll (const juce::MouseEvent& e);

private:
    CScore* m_pScore = nullptr;
    juce::Point<int> m_last; // viewport pixels
};

extern CScoreViewPort* gScoreViewPort; // the main view's, null without a main view
