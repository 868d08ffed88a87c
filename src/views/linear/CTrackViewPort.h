#pragma once
#include "controls/CSlider.h"
#include "views/linear/CGestureTarget.h"
#include <juce_gui_basics/juce_gui_basics.h>

class CTrackViewContainer;
class CTrackList;
class CTrackDataHeader;
class CTrackData;

// The track view's scrolling window over the measure blocks, with its horizontal zoom (2..200,
// 20 at first: a clock is zoom / 200 pixels wide) and the row height of every track (20..240
// in steps of 2) on sliders beside its scroll bars. It keeps the track list, the ruler and the
// graphic view in step with its scroll position and follows playback.
class CTrackViewPort : public juce::Viewport, public juce::Slider::Listener, public CGestureTarget
{
public:
    explicit CTrackViewPort (CTrackViewContainer* container);
    ~CTrackViewPort() override;

    void SetZoom (int zoom, bool repaint);
    int GetZoom() const { return m_zoom; }
    // The zoom (clamped to 2..200) with the horizontal scroll kept at the same fraction of the body.
    void ApplyZoom (int zoom);
    // The row height (clamped to 20..240) of the list, the score and every track; the vertical
    // scroll keeps its fraction of the body.
    void SetTrackHeight (int height);
    // A zoom (-1 keeps it) and a horizontal position from the graphic view.
    void SyncScroll (int zoom, int x);
    // Keeps the playing measure (and the cursor's clock in it) in view; the track is not used.
    void ScrollToBar (int track, int bar);
    // The list, ruler and graphic view follow the body's position.
    void FollowBody();
    void LayoutScrollBars();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void visibleAreaChanged (const juce::Rectangle<int>& area) override;
    void sliderValueChanged (juce::Slider* s) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void OnMagnify (const juce::MouseEvent& e, float scale, bool horizontal) override;
    void OnWheel (const juce::MouseEvent& e, float dx, float dy) override;

    CTrackList* m_trackList = nullptr;
    CTrackDataHeader* m_ruler = nullptr;
    CTrackData* m_trackData = nullptr;
    int m_zoom = 20;
    CSlider m_hZoom, m_vZoom;
    CTrackViewContainer* m_container;
};
