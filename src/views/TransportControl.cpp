/*
 * Builds and runs the control bar under a movie and keeps player, time pane, sliders and score
 * cursor in step. The play buttons issue document commands; the player itself is started, stopped
 * and moved by Tick, which polls the requests in gVideo. Cursor moves arrive through
 * VideoSeekAsked and wait in m_cursorSeek for the next Tick. Slider drags and the size, open and
 * close buttons act on the player directly. The player works in seconds and the score in
 * milliseconds, hence the factors of 1000.
 */
#include "views/TransportControl.h"
#include "commands/CurrentRecords.h"
#include "playback/CScorePlayback.h"
#include "app/CommandIds.h"
#include "commands/CDocManager.h"
#include "items/CHitPoint.h"
#include "tasks/CScoreTask.h"
#include "views/CMainView.h"
#include "platform/CModalSeam.h"
#include "platform/IMoviePlayer.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "views/CShowComponent.h"
#include "views/CVideo.h"
#include "views/CVideoTimePane.h"
#include "views/CVideoView.h"

TransportControl* gTransportControl = nullptr;

namespace
{
constexpr int kVideoTickMs = 20;
constexpr int kVideoPlayFromStart = kCmdPlayFromStart, kVideoPlay = kCmdPlay, kVideoStop = kCmdStop;
constexpr int kStripFrame = 20;

// The transport pictures, six frames of 20 x 20: back to start, play from start, stop, play,
// record, pause. Drawn here rather than shipped as files.
juce::Image MakeTransportStrip()
{
    juce::Image strip (juce::Image::ARGB, 6 * kStripFrame, kStripFrame, true);
    juce::Graphics g (strip);
    g.setColour (juce::Colours::white);
    // Fills a triangle pointing right, with its tip at half the height.
    const auto triangle = [&g] (float x, float y, float w, float h) {
        juce::Path p;
        p.addTriangle (x, y, x, y + h, x + w, y + h / 2);
        g.fillPath (p);
    };
    const float f = (float) kStripFrame;
    g.fillRect (4.0f, 5.0f, 2.0f, 10.0f);
    triangle (7.0f, 5.0f, 9.0f, 10.0f);
    g.fillRect (f + 4.0f, 5.0f, 2.0f, 10.0f);
    triangle (f + 7.0f, 5.0f, 9.0f, 10.0f);
    g.fillRect (2 * f + 5.0f, 5.0f, 10.0f, 10.0f);
    triangle (3 * f + 6.0f, 4.0f, 10.0f, 12.0f);
    g.setColour (juce::Colours::red);
    g.fillEllipse (4 * f + 5.0f, 5.0f, 10.0f, 10.0f);
    g.setColour (juce::Colours::white);
    g.fillRect (5 * f + 5.0f, 5.0f, 3.0f, 10.0f);
    g.fillRect (5 * f + 12.0f, 5.0f, 3.0f, 10.0f);
    return strip;
}

// Draws the marker button's pin: a triangle pointing down on a short stem.
juce::Image MakeMarkerImage()
{
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::orange);
    juce::Path p;
    p.addTriangle (3.0f, 2.0f, 13.0f, 2.0f, 8.0f, 9.0f);
    g.fillPath (p);
    g.fillRect (7.0f, 9.0f, 2.0f, 5.0f);
    return image;
}
} // namespace

TransportControl::TransportControl (CVideoTimePane* timePane, CShowComponent* movie)
    : m_timePane (timePane), m_movie (movie)
{
    for (auto* s : { &m_positionSlider, &m_volumeSlider })
    {
        s->setSliderStyle (juce::Slider::LinearHorizontal);
        s->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        s->addListener (this);
        addAndMakeVisible (s);
    }
    m_positionSlider.setRange (0.0, 1.0);
    // Set without notification, as sliderValueChanged would otherwise seek the player during
    // set-up.
    m_positionSlider.setValue (0.0, juce::dontSendNotification);
    m_positionSlider.setName (TRANS ("Position"));
    m_volumeSlider.setRange (0.0, 100.0, 1.0);
    m_volumeSlider.setValue (0.0, juce::dontSendNotification);
    m_volumeSlider.setName (TRANS ("Volume"));

    const juce::Image strip = MakeTransportStrip();
    m_playFromStartBtn.Create ("Transport_png", this, this, 6, 1);
    // The drawn strip is assigned after Create and serves both buttons, which differ in the frame
    // they show: 1 for play from start, 3 for play.
    m_playFromStartBtn.m_image = strip;
    m_playFromStartBtn.setTooltip (TRANS ("Play From Beginning"));
    m_playBtn.Create ("Transport_png", this, this, 6, 3);
    m_playBtn.m_image = strip;
    m_playBtn.setTooltip (TRANS ("Play (Space Bar)"));
    static const char* const kSizes[] = { "25%", "50%", "100%", "200%" };
    for (int i = 0; i < 4; ++i)
    {
        m_sizeBtns[i].setButtonText (kSizes[i]);
        m_sizeBtns[i].m_fontHeight = 10;
        m_sizeBtns[i].addListener (this);
        addAndMakeVisible (m_sizeBtns[i]);
    }
    m_markerBtn.Create ("MovieMarker_png", this, this, 1, 0);
    m_markerBtn.m_image = MakeMarkerImage();
    m_markerBtn.setTooltip (TRANS ("Click to add marker"));
    m_openBtn.setButtonText (TRANS ("Open"));
    m_closeBtn.setButtonText (TRANS ("Close"));
    for (auto* b : { &m_openBtn, &m_closeBtn })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }
    m_playFromStartBtn.setConnectedEdges (juce::Button::ConnectedOnRight);
    m_playBtn.setConnectedEdges (juce::Button::ConnectedOnLeft);
    m_sizeBtns[0].setConnectedEdges (juce::Button::ConnectedOnRight);
    for (int i = 1; i < 4; ++i)
        m_sizeBtns[i].setConnectedEdges (juce::Button::ConnectedOnLeft);
    m_openBtn.setConnectedEdges (juce::Button::ConnectedOnRight);
    m_closeBtn.setConnectedEdges (juce::Button::ConnectedOnLeft);
    setWantsKeyboardFocus (false);
    // The most recently built bar is the one reachable globally; the destructor clears the pointer
    // only if it still refers to itself.
    gTransportControl = this;
    gDocManager.AddCursorListener (this);
    startTimer (kVideoTickMs);
}

TransportControl::~TransportControl()
{
    gDocManager.RemoveCursorListener (this);
    stopTimer();
    if (gTransportControl == this)
        gTransportControl = nullptr;
}

IMoviePlayer& TransportControl::GetPlayer() { return m_movie->GetPlayer(); }

// Loads a movie and fits the controls to it. A path that no longer exists leads to a file dialog
// naming the missing file; cancelling it returns false before the player is touched.
bool TransportControl::LoadMovie (const juce::String& path)
{
    juce::File file (path);
    if (! file.existsAsFile())
    {
        const juce::String name = path.fromLastOccurrenceOf ("/", false, false);
        file = CModalSeam::ChooseFile (TRANS ("Please find the video") + " " + name, juce::File (path), {}, false);
        if (file == juce::File())
            return false;
    }
    auto& player = GetPlayer();
    if (! player.Load (file))
    {
        // a machine without the player library still opens scores: say what is missing
        const juce::String why = player.IsAvailable()
                                     ? TRANS ("Sorry, the file is not a compatible file!")
                                     : TRANS ("Playing movies needs the mpv library (libmpv.so.2), which is not installed.");
        CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Could not load the file!"), why);
        return false;
    }
    // The lower limit of 0.001 keeps the slider's range from being empty when the player reports a
    // duration of 0.
    m_positionSlider.setRange (0.0, juce::jmax (0.001, player.GetDuration()));
    m_positionSlider.setValue (player.GetPosition(), juce::dontSendNotification);
    // The small addition guards the truncation: a product of 56.99999 shows as 57 and not as 56.
    m_volumeSlider.setValue ((int) (player.GetVolume() * 100.0f + 0.001f), juce::dontSendNotification);
    // No real position equals -1, so the next Tick is sure to update the time pane and slider.
    m_lastPosition = -1.0;
    SetMovieSize (0);
    m_movie->FitFrame(); // a movie of another shape in a view of the same size
    m_movie->repaint();
    repaint();
    return true;
}

// Sizes the parent view to a quarter, half, full or double of the movie's natural size for index 0
// to 3. The view's height also includes the bars below the picture, so the movie keeps its
// proportions.
void TransportControl::SetMovieSize (int index)
{
    const auto natural = GetPlayer().GetNaturalSize();
    int w = natural.getWidth(), h = natural.getHeight();
    if (index == 3)
        w *= 2, h *= 2;
    else if (index == 1)
        w /= 2, h /= 2;
    else if (index == 0)
        w /= 4, h /= 4;
    m_sizeIndex = index;
    for (int i = 0; i < 4; ++i)
        m_sizeBtns[i].setToggleState (i == index, juce::dontSendNotification);
    m_openBtn.setToggleState (false, juce::dontSendNotification);
    // Also catches sizes that the integer division above brought down to 0, and so protects the
    // division by w below.
    if (w == 0 || h == 0)
        w = 320, h = 400;
    else if (w < 320)
    {
        // A narrow movie is enlarged by the largest whole factor that stays within 320: 640 x 360
        // at 25% is 160 x 90, which becomes 320 x 180.
        const int factor = 320 / w;
        w *= factor, h *= factor;
    }
    auto* view = dynamic_cast<CVideoView*> (getParentComponent());
    // One bar height is added for this control and a second one when the time pane is shown.
    if (isVisible())
        h += view != nullptr && view->IsTimePaneVisible() ? 2 * CVideoView::kBarHeight : CVideoView::kBarHeight;
    if (view != nullptr)
        view->setSize (w, h);
}

void TransportControl::ShowPlayState (bool playing)
{
    const int frame = playing ? 2 : 3;
    // Tick calls this on each pass while the movie stands still, so an unchanged frame must not
    // cause a repaint.
    if (m_playBtn.m_frameIndex == frame)
        return;
    m_playBtn.m_frameIndex = frame;
    m_playBtn.setTooltip (playing ? TRANS ("Stop") : TRANS ("Play"));
    m_playBtn.repaint();
}

// Starts or stops the player together with its controls. The position slider is disabled while the
// movie runs; on stopping, the score cursor jumps to where the movie halted, so 2.5 s becomes 2500
// ms. A request for the state already in force does nothing and leaves the cursor alone.
void TransportControl::SetMoviePlaying (bool play)
{
    auto& player = GetPlayer();
    if (player.IsPlaying() == play)
        return;
    if (play)
    {
        m_positionSlider.setEnabled (false);
        player.Play();
        ShowPlayState (true);
        return;
    }
    m_positionSlider.setEnabled (true);
    player.Stop();
    ShowPlayState (false);
    if (gMainScore != nullptr)
        gMainScore->SetCursorToTime (player.GetPosition() * 1000.0);
}

void TransportControl::SetVolume (int percent)
{
    // The slider's asynchronous notification sets the same volume once more through
    // sliderValueChanged; the direct call below makes it take effect at once.
    m_volumeSlider.setValue (percent, juce::sendNotificationAsync);
    GetPlayer().SetVolume ((float) percent / 100.0f);
}

void TransportControl::RefreshFrame()
{
    auto& player = GetPlayer();
    // Seeking a halted movie to its own position asks the player for that frame again; a running
    // movie delivers new frames by itself.
    if (player.IsLoaded() && ! player.IsPlaying())
        player.SetPosition (player.GetPosition());
    m_movie->repaint();
}

// Lays out two rows measured from the bottom edge, sliders above buttons. At a width of 400 the
// position slider gets 264, the volume slider starts at 278 and is 108 wide, and Open and Close
// get 52 each below it. The volume width is held at 0 or more for narrow views. Joined buttons are
// 28 wide but 27 apart, so that they share an edge.
void TransportControl::resized()
{
    const int w = getWidth(), h = getHeight();
    const int sliderW = (int) (0.66 * w);
    m_positionSlider.setBounds (8, h - 64, sliderW, 20);
    const int volX = m_positionSlider.getRight() + 6;
    m_volumeSlider.setBounds (volX, h - 64, juce::jmax (0, w - 14 - volX), 20);
    const int y = h - 32;
    m_playFromStartBtn.setBounds (10, y, 28, 28);
    m_playBtn.setBounds (37, y, 28, 28);
    for (int i = 0; i < 4; ++i)
        m_sizeBtns[i].setBounds (70 + 27 * i, y, 28, 28);
    m_markerBtn.setBounds (m_positionSlider.getRight() - 28, y, 28, 28);
    const int half = (m_volumeSlider.getWidth() - 4) / 2;
    m_openBtn.setBounds (volX + 2, y, half, 28);
    m_closeBtn.setBounds (volX + 2 + half, y, half, 28);
}

void TransportControl::paint (juce::Graphics& g)
{
    // The end label needs the score's time-code format, so without a score no labels are drawn.
    if (gMainScore == nullptr)
        return;
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (11.0f));
    const auto r = m_positionSlider.getBounds();
    const int y = r.getBottom() + 8;
    g.drawText ("0", r.getX(), y - 11, r.getWidth(), 12, juce::Justification::centredLeft, false);
    const juce::String end = SmpteTimeString (gMainScore->m_timeCodeFrames, 0, (int64_t) (GetPlayer().GetDuration() * 1000.0));
    g.drawText (end, r.getX(), y - 11, r.getWidth(), 12, juce::Justification::centredRight, false);
}

void TransportControl::buttonClicked (juce::Button* b)
{
    auto& player = GetPlayer();
    if (b == &m_playBtn)
        gDocManager.DoCommand (player.IsPlaying() ? kVideoStop : kVideoPlay, -1);
    else if (b == &m_playFromStartBtn)
    {
        // The notification carries the rewind to the player by way of sliderValueChanged. No mouse
        // button is down on the slider, so the score cursor is not moved by it.
        m_positionSlider.setValue (0.0, juce::sendNotificationAsync);
        gDocManager.DoCommand (player.IsPlaying() ? kVideoStop : kVideoPlayFromStart, -1);
    }
    else if (b == &m_markerBtn)
    {
        // The marker goes to the movie's position if one is loaded, else to the score cursor's
        // time, else to 0.
        double ms = 0.0;
        if (player.IsLoaded())
            ms = player.GetPosition() * 1000.0;
        else if (gMainScore != nullptr)
            ms = gMainScore->GetTimeAt (gMainScore->GetCursor().m_bar, (int) gMainScore->GetCursor().m_clock);
        gDocManager.SetHitPoint (ms);
    }
    else if (b == &m_openBtn)
    {
        const juce::File file = CModalSeam::ChooseFile (TRANS ("Choose Video or Audio file"), {}, {}, false);
        if (file != juce::File() && LoadMovie (file.getFullPathName()))
            m_sizeIndex = 0;
    }
    else if (b == &m_closeBtn)
    {
        // No size button index applies without a movie.
        m_sizeIndex = -1;
        player.Close();
        m_lastPosition = -1.0;
        RefreshFrame();
    }
    else
    {
        for (int i = 0; i < 4; ++i)
            if (b == &m_sizeBtns[i])
            {
                SetMovieSize (i);
                RefreshFrame();
                return;
            }
        gDocManager.DoCommand (kVideoStop, -1);
    }
}

void TransportControl::sliderValueChanged (juce::Slider* s)
{
    if (s == &m_volumeSlider)
    {
        GetPlayer().SetVolume ((float) s->getValue() / 100.0f);
        return;
    }
    const double v = s->getValue();
    GetPlayer().SetPosition (v);
    // The score cursor follows only a slider held with the mouse; values set by code move the
    // movie and time pane alone.
    if (gMainScore != nullptr && s->isMouseButtonDown())
        gMainScore->SetCursorToTime (v * 1000.0);
    m_timePane->SetValue (v);
    m_timePane->repaint();
}

void TransportControl::VideoSeekAsked (long ms)
{
    if (! GetPlayer().IsLoaded())
        return;
    // Throws away a seek posted earlier, since this cursor move is newer. One posted between now
    // and the next Tick will still win there.
    gVideo.TakeSeekTime();
    m_cursorSeek = CVideo::SeekTime (ms);
}

// One pass of the 20 ms timer: takes the start or stop request, then a pending seek, and finally
// shows the resulting position. The order lets the display reflect what was asked for in the same
// pass.
void TransportControl::Tick()
{
    auto& player = GetPlayer();
    const bool loaded = player.IsLoaded();
    double position = loaded ? player.GetPosition() : 0.0;
    // A play request goes first; a stop request pending at the same time is left for the next
    // pass.
    if (gVideo.TakePlayRequest())
        SetMoviePlaying (true);
    else if (gVideo.TakeStopRequest())
        SetMoviePlaying (false);
    // a seek the sequencer posted after the cursor's is the later one
    const double posted = gVideo.TakeSeekTime();
    const double seek = posted != -1.0 ? posted : m_cursorSeek;
    // Cleared whether it was used or overruled, so that a cursor seek is applied at most once; -1
    // stands for no seek.
    m_cursorSeek = -1.0;
    if (seek != -1.0)
    {
        player.SetPosition (seek);
        // The requested time is shown directly instead of asking the player for its position
        // again.
        position = seek;
    }
    // Read after the requests above, so a movie started or stopped in this pass already counts as
    // such.
    const bool playing = player.IsPlaying();
    if (loaded && position != m_lastPosition)
    {
        m_timePane->SetValue (position);
        m_timePane->repaint();
        // With a notification the slider would seek the player to the position it has just
        // reported.
        m_positionSlider.setValue (position, juce::dontSendNotification);
        if (gMainScore != nullptr && playing)
            SetVideoTime (position);
        m_lastPosition = position;
    }
    if (! playing)
    {
        ShowPlayState (false);
        // While the movie stands still, -1 replaces the video time that was passed on during
        // playback.
        if (gMainScore != nullptr)
            SetVideoTime (-1.0);
    }
}
