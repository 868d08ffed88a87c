/*
 * Shows and edits the volume, pan, mute, solo and program of the voice at the active score's
 * cursor. The track isn't kept between calls: CursorTrack looks it up again for painting,
 * refreshing and editing. Values come in through Update and SetControllerValue with notifications
 * off and go out through the button and slider listeners to gDocManager, so showing a value
 * doesn't send it back as an edit.
 */
#include "panels/tools/CMixerTools.h"
#include "commands/CurrentRecords.h"
#include "app/TPreferences.h"
#include "audio/CDevices.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "views/CMixerView.h"

namespace
{
// The cursor's track of the active score, null without one.
CTrack* CursorTrack (int* index = nullptr, int* voice = nullptr)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->GetNumTracks() <= 0)
        return nullptr;
    // The outputs are written only when the score has tracks, so callers that pass them start them
    // at 0.
    const TScoreCursor& c = s->GetCursor();
    if (index != nullptr)
        *index = c.m_track;
    if (voice != nullptr)
        *voice = c.m_voice;
    return s->GetTrack (c.m_track);
}
} // namespace

CMixerTools::~CMixerTools()
{
    // AddControls registered this box as a raw listener pointer, so it is taken out before the box
    // goes away.
    m_panKnob.removeListener (this);
    m_volumeSlider.removeListener (this);
}

int CMixerTools::GetBoxHeight() { return gPrefs.m_bLargeTools != 0 ? 70 : 60; }

void CMixerTools::AddControls()
{
    // Angles are in radians clockwise from the top: 1.2 pi to 2.8 pi, a sweep of 288 degrees. The
    // last argument makes the knob stop at its ends instead of wrapping round.
    m_panKnob.setRotaryParameters (3.7699f, 8.7965f, false);
    m_panKnob.setMouseDragSensitivity (100);
    m_panKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 70, 20);
    m_panKnob.setRange (0.0, 127.0, 1.0);
    m_panKnob.setValue (64.0, juce::dontSendNotification);
    m_panKnob.SetDoubleClickValue (64.0);
    m_panKnob.SetBubbleText (TRANS ("Pan"));
    m_panKnob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::darkgrey);
    m_panKnob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::grey);
    m_volumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    m_volumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 100, 12);
    m_volumeSlider.setRange (0.0, 127.0, 1.0);
    m_volumeSlider.setValue (100.0, juce::dontSendNotification);
    m_volumeSlider.SetDoubleClickValue (100.0);
    m_volumeSlider.SetBubbleText (TRANS ("Volume"));
    m_volumeSlider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    m_volumeSlider.setColour (juce::Slider::trackColourId, CTheme::Colour (65));
    m_volumeSlider.setColour (juce::Slider::thumbColourId, CTheme::Colour (66));
    for (juce::Slider* s : { (juce::Slider*) &m_panKnob, (juce::Slider*) &m_volumeSlider })
    {
        s->addListener (this);
        addAndMakeVisible (s);
    }
    AddButton (&m_muteBtn, this, { 0, 0, 16, 16 }, false, "M");
    AddButton (&m_soloBtn, this, { 0, 0, 16, 16 }, false, "S");
    m_muteBtn.setTooltip (TRANS ("Mute"));
    m_soloBtn.setTooltip (TRANS ("Solo"));
    AddButton (&m_programBtn, this, { 0, 0, 100, 18 }, false, {});
    m_programBtn.setTooltip (TRANS ("Choose Program Change"));
}

juce::Rectangle<int> CMixerTools::ResizeBox()
{
    // The base layout runs first, and the size is read after it, so the controls fit whatever size
    // it leaves.
    const auto r = CToolBox::ResizeBox();
    const int L = gPrefs.m_bLargeTools != 0 ? 1 : 0, H = getHeight(), W = getWidth();
    // Mute and solo sit above and below the middle with a gap of 4. With a height of 60 and small
    // tools, mid is 30 and s is 16, so mute spans 12 to 28 and solo 32 to 48.
    const int mid = (H + 1) / 2, s = 16 + 2 * L;
    m_muteBtn.setBounds (43 + 10 * L, mid - s - 2, s, s);
    m_soloBtn.setBounds (43 + 10 * L, mid + 2, s, s);
    const int x = 43 + 10 * L + 24 + 2 * L;
    m_panKnob.setBounds (x, mid - 2 * L - 18, 36 + 4 * L, 36 + 4 * L);
    // With small tools x is 67 and v is 109. The slider and the program button both end 2 pixels
    // before the right edge, and the lower limit of 0 keeps a narrow box from giving a negative
    // width.
    const int v = 4 * L + x + 42;
    m_volumeSlider.setBounds (v, mid - 20, std::max (0, W - v - 2), 20);
    m_programBtn.setBounds (4 * L + x + 44, H - 21, std::max (0, W - v - 4), 18);
    return r;
}

void CMixerTools::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    g.setGradientFill (juce::ColourGradient (CTheme::Colour (62), 0.0f, 0.0f, CTheme::Colour (63), 0.0f, (float) b.getHeight(), false));
    g.fillRect (b);
    g.setColour (juce::Colours::grey);
    g.drawRect (b, 1);
    // Without a track only the background and frame are painted.
    CTrack* track = CursorTrack();
    if (track == nullptr)
        return;
    const int H = getHeight();
    const juce::Image picture = track->GetImage();
    if (picture.isValid())
    {
        // The square picture takes the room left of the mute button, at most 50: with the button
        // at 43 its side is 35.
        const int d = std::max (0, std::min (m_muteBtn.getX() - 8, 50));
        g.drawImage (picture, 4, (H - d) / 2 + 2, d, d, 0, 0, picture.getWidth(), picture.getHeight());
    }
    juce::String name = track->GetName (true);
    // The part of the name from the first backslash on is left out.
    if (name.containsChar ('\\'))
        name = name.upToFirstOccurrenceOf ("\\", false, false);
    g.setColour (juce::Colours::white);
    g.setFont (CTheme::UIFont (12.0f, juce::Font::bold));
    g.drawFittedText (name, m_volumeSlider.getX(), 2, m_volumeSlider.getWidth(), 12, juce::Justification::centred, 1);
    g.setColour (juce::Colours::lightgrey);
    g.setFont (CTheme::UIFont (8.0f));
    const auto k = m_panKnob.getBounds();
    g.drawSingleLineText ("L", k.getX() - 2, k.getBottom() - 2, juce::Justification::left);
    g.drawSingleLineText ("R", k.getRight() + 3, k.getBottom() - 2, juce::Justification::right);
    const auto& s = m_volumeSlider;
    const int y = s.getBottom() + 6;
    // An interval of 1 gives labels at 0, 32, 64 and 96. The steps miss the top value, so 127 is
    // drawn separately after the loop. The test of step in the loop prevents an endless run when
    // the interval is 0.
    const double step = 32.0 * s.getInterval();
    for (double v = s.getMinimum(); step > 0.0 && v <= s.getMaximum(); v += step)
        g.drawSingleLineText (juce::String ((int) v), s.getX() + (int) s.getPositionOfValue (v), y,
                              juce::Justification::horizontallyCentred);
    g.drawSingleLineText ("127", s.getX() + (int) s.getPositionOfValue (127.0), y, juce::Justification::horizontallyCentred);
}

void CMixerTools::Update()
{
    // the theme's slider colours, also after the theme changed
    m_volumeSlider.setColour (juce::Slider::trackColourId, CTheme::Colour (65));
    m_volumeSlider.setColour (juce::Slider::thumbColourId, CTheme::Colour (66));
    int voice = 0;
    CTrack* track = CursorTrack (nullptr, &voice);
    // The theme colours above are refreshed even without a track; the controls then keep the
    // values they had.
    if (track == nullptr)
        return;
    m_volumeSlider.setValue (track->GetVolume (voice), juce::dontSendNotification);
    m_panKnob.setValue (track->GetPan (voice), juce::dontSendNotification);
    SetMute (track->IsMuted (voice));
    SetSolo (track->IsSoloed (voice));
    juce::String patch;
    track->GetPatchName (voice, patch);
    SetPatchText (patch);
    repaint();
}

void CMixerTools::SetControllerValue (int controller, int value)
{
    // Nothing here checks which track or voice the message belongs to, so the caller must pass
    // only those meant for the voice on show. Other controllers are ignored.
    if (controller == 7)
        m_volumeSlider.setValue (value, juce::dontSendNotification);
    else if (controller == 10)
        m_panKnob.setValue (value, juce::dontSendNotification);
}

void CMixerTools::buttonClicked (juce::Button* b)
{
    // The state is flipped first because mute and solo below send the button's new state as the
    // wanted value.
    b->setToggleState (! b->getToggleState(), juce::dontSendNotification);
    int index = 0, voice = 0;
    CTrack* track = CursorTrack (&index, &voice);
    if (track == nullptr)
        return;
    if (b == &m_muteBtn)
        gDocManager.SetTrackMute (index, -1, m_muteBtn.getToggleState(), false, gActiveScore);
    else if (b == &m_soloBtn)
        gDocManager.SetTrackSolo (index, -1, m_soloBtn.getToggleState(), false, gActiveScore);
    else if (b == &m_programBtn)
    {
        // The program button has no lasting state, so the flip is undone before its menu opens.
        m_programBtn.setToggleState (false, juce::dontSendNotification);
        int patch = track->GetPatch (voice);
        // The cursor's voice is limited to 0 to 7 before it indexes m_voices. It supplies library
        // and channel, while the device comes from the track's first voice; a library index above
        // 1000 is passed as 0.
        const TTrackVoice& v = track->m_voices[std::clamp (voice, 0, 7)];
        if (gDevices.FillPatchMenu (track->m_voices[0].deviceId, v.libraryIndex > 1000 ? 0 : v.libraryIndex, v.channel,
                                    &patch, true))
        {
            // The menu call receives patch by pointer, starting from the current program, and the
            // result is stored only when the call reports success.
            gDocManager.SetVoicePatch (index, voice, patch, true);
            gActiveScore->SyncSharedChannels (index, voice);
        }
        Update();
        if (gMixerView != nullptr)
            gMixerView->RebuildStrips();
    }
}

void CMixerTools::sliderValueChanged (juce::Slider* s)
{
    if (gActiveScore == nullptr)
        return;
    int index = 0, voice = 0;
    if (CursorTrack (&index, &voice) == nullptr)
        return;
    // A slider other than the pan knob counts as volume. The numbers 10 and 7 are those
    // SetControllerValue accepts.
    gDocManager.SetVoiceParameter (index, voice, s == &m_panKnob ? 10 : 7, (int) s->getValue());
}
