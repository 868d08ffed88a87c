#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "commands/CDocManager.h"
#include "controls/CButton.h"
#include "controls/CImageBtn.h"
#include "controls/CSlider.h"

class CShowComponent;
class CVideoTimePane;
class IMoviePlayer;

// The video view's transport: position and volume sliders, play buttons, picture sizes, a
// marker button, Open and Close. Its 20 ms timer carries out the sequencer's play, stop and
// seek requests and the score cursor's seeks, and publishes the movie's position while it plays.
class TransportControl : public juce::Component,
                         private juce::Button::Listener,
                         private juce::Slider::Listener,
                         private juce::Timer,
                         private CCursorListener
{
public:
    TransportControl (CVideoTimePane* timePane, CShowComponent* movie);
    ~TransportControl() override;

    // Loads the movie at path (asking where it went when the file is gone); false when none was
    // loaded, and then the previous movie stays.
    bool LoadMovie (const juce::String& path);
    // Picture size: 0 a quarter, 1 half, 2 natural, 3 double; the video view takes that size.
    void SetMovieSize (int index);
    void SetMoviePlaying (bool play);
    void SetVolume (int percent);
    // Draws the picture at the position again when the movie does not play.
    void RefreshFrame();

    IMoviePlayer& GetPlayer();

    void resized() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    // One timer period's work (tests call it to step the transport).
    void Tick();

    CImageBtn m_playBtn, m_playFromStartBtn, m_markerBtn;
    CButton m_sizeBtns[4];
    CButton m_openBtn, m_closeBtn;
    CSlider m_positionSlider, m_volumeSlider;

private:
    void buttonClicked (juce::Button* b) override;
    void sliderValueChanged (juce::Slider* s) override;
    void timerCallback() override { Tick(); }
    void ShowPlayState (bool playing);
    // The cursor's seek waits for the next tick like the sequencer's, and replaces a pending one;
    // without a movie there is nothing to seek.
    void VideoSeekAsked (long ms) override;

    CVideoTimePane* m_timePane;
    CShowComponent* m_movie;
    int m_sizeIndex = -1;
    double m_lastPosition = -1.0;
    double m_cursorSeek = -1.0; // seconds; -1 when none is pending
};

extern TransportControl* gTransportControl;
