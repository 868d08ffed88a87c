#pragma once
#include "controls/CSlider.h"
#include "views/linear/CGestureTarget.h"
#include <juce_gui_basics/juce_gui_basics.h>

class CGraphicViewContainer;

// The graphic view's scrolling window over the lane stack, with the horizontal zoom of the
// linear views (2..200, 20 at first; in aligned mode the score's own zoom, 25..800 in steps of 5)
// and the vertical zoom (row height or staff space, 8..20) beside its scroll bars.
class CGraphicViewPort : public juce::Viewport, public juce::Slider::Listener, public CGestureTarget
{
public:
    explicit CGraphicViewPort (CGraphicViewContainer* container);
    ~CGraphicViewPort() override;

    int GetZoom() const { return m_zoom; }
    void SetZoomValue (int zoom, bool repaint);
    // Zoom (2..200) anchored on the score cursor, which is brought to the middle of the view.
    void SetZoom (int zoom);
    void SetVerticalZoom (int value);
    // One zoom step of the zoom commands: horizontal or vertical, in or out.
    void StepZoom (bool horizontal, bool zoomIn);
    // zoom -1 keeps it; re-lays the lane stack and scrolls to x.
    void ApplyZoom (int zoom, int x);
    void UpdateZoomSlider();
    // Keeps the play position of `bar` in view while playing.
    void FollowPlayPosition (int bar);
    void LayoutScrollBars();

    void sliderValueChanged (juce::Slider* s) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibleAreaChanged (const juce::Rectangle<int>& area) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void OnMagnify (const juce::MouseEvent& e, float scale, bool horizontal) override;
    void OnWheel (const juce::MouseEvent& e, float dx, float dy) override;

    CSlider m_hZoomSlider, m_vZoomSlider;
    int m_zoom = 20;
    CGraphicViewContainer* m_container;

private:
    void ScrollHorizontallyBy (int steps);
};
