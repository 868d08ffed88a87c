#pragma once
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "views/CShowComponent.h"
#include "views/CVideoTimePane.h"

class TransportControl;

// The video window's content: the time code on top, the movie in the middle and the video
// transport at the bottom. It takes no keys: they go on to the main window.
class CVideoView : public juce::Component
{
public:
    static constexpr int kBarHeight = 70; // time pane and transport each

    CVideoView();
    ~CVideoView() override;

    void resized() override;
    bool keyPressed (const juce::KeyPress&) override { return false; }

    bool AreControlsVisible() const;
    void ShowControls (bool show);
    bool IsTimePaneVisible() const { return m_timePane.isVisible(); }
    void ShowTimePane (bool show);

    CShowComponent& GetMovie() { return m_movie; }
    CVideoTimePane& GetTimePane() { return m_timePane; }
    TransportControl& GetTransport() { return *m_transport; }

private:
    CShowComponent m_movie;
    CVideoTimePane m_timePane;
    std::unique_ptr<TransportControl> m_transport;
    bool m_controlsShown = true;
};

extern CVideoView* gVideoView; // made once by the video window, null before
