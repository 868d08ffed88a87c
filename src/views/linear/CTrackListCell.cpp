/*
 * Mirrors one track of the active score in a row of controls and sends the user's changes back
 * through gDocManager. Init has to come first, because it stores the row's index and list and
 * connects the controls. Refresh copies the track's values in without notifying, while
 * buttonClicked and sliderValueChanged carry changes out, so loading a row does not write to its
 * track. resized arranges the controls by row height, and paint draws the rest around them,
 * reading some of their positions back. Mouse events on the row's own surface are handed to the
 * list.
 */
#include "views/linear/CTrackListCell.h"
#include "commands/CurrentRecords.h"
#include "audio/CTrackDevice.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "panels/CInfoPanel.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "views/CMainView.h"
#include "views/linear/CTrackList.h"
#include "views/linear/LinearBars.h"
#include "commands/ProgramLayoutContext.h"

// The sliders are members and outlive this body, so the cell leaves their listener lists while it
// is still whole.
CTrackListCell::~CTrackListCell()
{
    m_volumeSlider.removeListener (this);
    m_panKnob.removeListener (this);
}

// Starts the controls at neutral values, volume 100 and pan 64, which stand until Refresh finds a
// track at this index. The list pointer is kept and not owned.
void CTrackListCell::Init (int index, CTrackList* list)
{
    m_index = index;
    m_list = list;
    m_bDropTarget = false;
    for (juce::Component* c : std::initializer_list<juce::Component*> { &m_volumeSlider, &m_muteBtn, &m_soloBtn, &m_panKnob,
                                                                         &m_outputBtn, &m_channelBtn, &m_partBtn })
        addAndMakeVisible (c);
    for (CButton* b : { &m_outputBtn, &m_channelBtn, &m_partBtn })
        b->m_fontHeight = 10;
    for (CMuteBtn* b : { &m_muteBtn, &m_soloBtn })
    {
        b->setToggleState (false, juce::dontSendNotification);
        // Mute and solo fire on the press instead of the release. Their toggle state is flipped in
        // buttonClicked, so it has to start from a known value here.
        b->setTriggeredOnMouseDown (true);
        b->m_dragGroup = list;
    }
    for (juce::Button* b : std::initializer_list<juce::Button*> { &m_muteBtn, &m_soloBtn, &m_outputBtn, &m_channelBtn, &m_partBtn })
        b->addListener (this);

    m_volumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    m_volumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    m_volumeSlider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    m_volumeSlider.setColour (juce::Slider::trackColourId, CTheme::Colour (67));
    m_volumeSlider.setColour (juce::Slider::thumbColourId, CTheme::Colour (5));
    m_volumeSlider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xffe0e0e0));
    m_volumeSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xffe0e0e0));
    m_volumeSlider.setRange (0.0, 127.0, 1.0);
    m_volumeSlider.setValue (100.0, juce::dontSendNotification);
    m_volumeSlider.SetDoubleClickValue (100.0);
    m_volumeSlider.SetBubbleText (TRANS ("Volume"));

    m_panKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    m_panKnob.setMouseDragSensitivity (100);
    // JUCE measures these angles clockwise from the top, so the knob sweeps 288 degrees, from 216
    // to 504. The middle of the sweep is 360, straight up, which puts the centre value 64 almost
    // exactly at twelve o'clock.
    m_panKnob.setRotaryParameters (1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, false);
    m_panKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    m_panKnob.m_bBipolar = true;
    m_panKnob.setRange (0.0, 127.0, 1.0);
    m_panKnob.setValue (64.0, juce::dontSendNotification);
    m_panKnob.SetDoubleClickValue (64.0);
    m_panKnob.SetBubbleText (TRANS ("Pan"));

    // Listening begins after ranges and start values are set, so the setup above cannot reach
    // sliderValueChanged.
    m_volumeSlider.addListener (this);
    m_panKnob.addListener (this);
}

// Leaves the controls as they were when there is no score or no track at this index. Every slider
// value is set with dontSendNotification; otherwise loading a row would run sliderValueChanged and
// write the values back to the document.
void CTrackListCell::Refresh()
{
    CScore* s = gActiveScore;
    const CTrack* t = s != nullptr ? s->GetTrack (m_index) : nullptr;
    if (t == nullptr || m_index < 0)
        return;
    m_panKnob.setValue (t->GetPan (-1), juce::dontSendNotification);
    m_volumeSlider.setValue (t->GetVolume (-1), juce::dontSendNotification);
    m_outputBtn.setButtonText (CTrackDevice::GetDeviceName (*t, true));
    m_outputBtn.setTooltip (TRANS ("Output Device"));
    // Channels and ports count from 0 in the track and from 1 on the buttons, so channel 9 reads
    // "10".
    const int channel = t->GetChannel (0) + 1;
    m_channelBtn.setButtonText (juce::String (channel));
    m_channelBtn.setTooltip (TRANS ("Channel") + " " + juce::String (channel));
    // The part button is shown just for a track whose device reports parts; otherwise its old text
    // stays but is hidden.
    const int parts = CTrackDevice::GetEnginePartCount (*t);
    if (parts > 0)
    {
        m_partBtn.setButtonText (juce::String (t->GetPort (0) + 1));
        m_partBtn.setTooltip (CTrackDevice::GetEnginePartName (*t, 0));
    }
    m_partBtn.setVisible (parts > 0);
}

// Picks one of three layouts by height. The tall one places everything around the middle line d:
// at H = 44, d is 22, mute covers y 5 to 20 and solo y 23 to 38. Below that the knob and slider
// are hidden, and mute and solo move side by side to the right edge.
void CTrackListCell::resized()
{
    const int W = getWidth(), H = getHeight(), d = H / 2;
    if (H > 40)
    {
        m_muteBtn.setBounds (80, d - 17, 16, 16);
        m_soloBtn.setBounds (80, d + 1, 16, 16);
        m_panKnob.setBounds (100, d - 18, 36, 36);
        m_volumeSlider.setBounds (140, d - 12, W - 142, 20);
        m_panKnob.setVisible (true);
        m_volumeSlider.setVisible (true);
        // The button line must end at least 2 pixels above the row's bottom, so its height G
        // shrinks in low rows. H = 44 gives T = 28 and G = 14; H = 60 gives T = 38 and the full
        // 16.
        const int T = H < 49 ? d + 6 : d + 8, G = std::min (16, H - T - 2);
        m_outputBtn.setBounds (142, T, 96, G);
        m_channelBtn.setBounds (240, T, 16, G);
        m_partBtn.setBounds (258, T, 16, G);
        return;
    }
    m_muteBtn.setBounds (W - 38, d - 8, 16, 16);
    m_soloBtn.setBounds (W - 21, d - 8, 16, 16);
    m_panKnob.setVisible (false);
    m_volumeSlider.setVisible (false);
    // Rows of 33 to 40 still have room for the three buttons beside the picture. Lower rows give
    // them empty bounds rather than hiding them, because the part button's visibility belongs to
    // Refresh.
    if (H > 32)
    {
        const int G = std::min (16, H - d + 1);
        m_outputBtn.setBounds (86, d - 3, 110, G);
        m_channelBtn.setBounds (198, d - 3, 16, G);
        m_partBtn.setBounds (216, d - 3, 16, G);
    }
    else
        for (CButton* b : { &m_outputBtn, &m_channelBtn, &m_partBtn })
            b->setBounds (0, 0, 0, 0);
}

// Reads the track afresh on each call, so name, picture and colour need no copy in the cell. H is
// the cell's height and h the track's lane height; the height cases below must match those in
// resized, since the tall case draws relative to controls placed there.
void CTrackListCell::paint (juce::Graphics& g)
{
    CScore* s = gActiveScore;
    const CTrack* t = s != nullptr ? s->GetTrack (m_index) : nullptr;
    if (t == nullptr)
        return;
    const int W = getWidth(), H = getHeight(), h = t->m_viewHeight;
    const juce::Colour K = t->GetPaletteColour(), K1 = LinearDarker (K, 0.2f), K2 = LinearDarker (K, 0.8f);
    const bool current = s->GetCursor().m_track == m_index;
    juce::Colour text (0xffb0b0b0);
    if (current)
    {
        g.setGradientFill (juce::ColourGradient (K1, 0.0f, 0.0f, K2, 0.0f, (float) h, false));
        g.fillRect (0, 0, W - 1, h);
        text = juce::Colours::white;
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (CTheme::Colour (16), 0.0f, 0.0f, CTheme::Colour (1), 0.0f, (float) h, false));
        g.fillRect (0, 0, W - 1, h);
        g.setGradientFill (juce::ColourGradient (K1, 0.0f, 0.0f, K2, 0.0f, (float) H, false));
        g.fillRect (0, 0, 26, H);
    }
    g.setColour (juce::Colour (0xff808080));
    // Rows after the first start their frame at y = -1, so its top edge is clipped away and the
    // bottom line of the row above serves as the divider.
    if (m_index == 0)
        g.drawRect (0, 0, W, H, 1);
    else
        g.drawRect (0, -1, W, H + 1, 1);
    if (m_bDropTarget)
    {
        g.setColour (juce::Colours::yellow);
        g.drawRect (1, 1, W - 1, H - 1, 1);
    }
    g.setColour (juce::Colour (0xffb0b0b0));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawFittedText (juce::String (m_index + 1), 0, 0, 26, H, juce::Justification::centred, 1);
    g.setColour (juce::Colour (0xff555555));
    g.drawVerticalLine (25, 0.0f, (float) h);

    const juce::Image image = (t->m_flags & CTrack::kShowImage) != 0 ? t->GetImage() : juce::Image();
    const juce::String name = t->GetName (false);
    // The picture is a square of at most 50 pixels with 3 free above and below in lower rows: h =
    // 30 gives 24. m_imageRect is emptied first and filled again when a picture is drawn, so it
    // describes the last paint.
    const int w = std::min (h - 6, 50);
    m_imageRect = {};
    g.setColour (text);
    if (H <= 32)
    {
        g.setFont (CTheme::FontFor (juce::Font (std::max (10.0f, 0.4f * (float) H), juce::Font::bold), name));
        if (image.isValid())
        {
            m_imageRect = { 30, (H - w) / 2, w, w };
            g.drawImage (image, m_imageRect.toFloat());
        }
        // The name ends at x = 130 whatever the picture's size. With h = 20 the picture is 14
        // wide, so the name starts at 48 and gets 82 pixels. The start is the same without a
        // picture.
        const int x = std::min (w + 34, 130);
        g.drawFittedText (name, x, 0, 130 - x, H, juce::Justification::centredLeft, 1);
    }
    else if (H <= 40)
    {
        g.setFont (CTheme::FontFor (juce::Font (10.0f, juce::Font::bold), name));
        int u = image.getWidth(), v = image.getHeight();
        // Takes the same number of pixels off width and height, so a square picture stays square.
        // With h = 40 the limit is 34, and a 48 by 48 picture loses 14 from each side.
        if (v > h - 6)
        {
            const int shrink = v - (h - 6);
            u -= shrink;
            v -= shrink;
        }
        if (image.isValid())
        {
            m_imageRect = { 30, (H - v) / 2, u, v };
            g.drawImage (image, m_imageRect.toFloat());
        }
        // a track without a picture keeps its name on the row
        const int top = image.isValid() ? v / 2 - 14 : (H - 14) / 2;
        g.drawFittedText (name, W / 2, top, 130, 14, juce::Justification::centredLeft, 1);
    }
    else
    {
        g.setFont (CTheme::FontFor (juce::Font (12.0f, juce::Font::bold), name));
        // Stops the picture 4 pixels short of the mute button. With the button at x = 80 the side
        // is at most 46, even where w allows 50.
        const int side = std::min (w, m_muteBtn.getX() - 34);
        if (image.isValid() && side > 0)
        {
            m_imageRect = { 30, (H - side) / 2, side, side };
            g.drawImage (image, m_imageRect.toFloat());
        }
        // The name is centred over the volume slider with its baseline 2 pixels below the slider's
        // top, so moving the slider in resized moves the name too.
        const auto slider = m_volumeSlider.getBounds();
        g.drawSingleLineText (name, slider.getCentreX(), slider.getY() + 2, juce::Justification::horizontallyCentred);
        g.setFont (juce::Font (8.0f));
        g.setColour (juce::Colour (0xffb0b0b0));
        const auto knob = m_panKnob.getBounds();
        g.drawSingleLineText ("L", knob.getX() + 2, knob.getBottom(), juce::Justification::left);
        g.drawSingleLineText ("R", knob.getRight(), knob.getBottom(), juce::Justification::right);
    }
    g.setColour (juce::Colours::black);
    // Drawn last so that it covers the lower edge of the frame and of the drop highlight.
    g.drawHorizontalLine (H - 1, 0.0f, (float) W);
}

// The three mouse handlers translate the event into the list's coordinates, so the list can work
// out rows from y as if it had been hit directly.
void CTrackListCell::mouseDown (const juce::MouseEvent& e)
{
    if (m_list != nullptr)
        m_list->mouseDown (e.getEventRelativeTo (m_list));
}
void CTrackListCell::mouseDrag (const juce::MouseEvent& e)
{
    if (m_list != nullptr)
        m_list->mouseDrag (e.getEventRelativeTo (m_list));
}
void CTrackListCell::mouseUp (const juce::MouseEvent& e)
{
    if (m_list != nullptr)
        m_list->mouseUp (e.getEventRelativeTo (m_list));
}

// The score and track are checked first, since a row's buttons can be clicked when nothing stands
// behind them.
void CTrackListCell::buttonClicked (juce::Button* b)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->GetTrack (m_index) == nullptr)
        return;
    if (b == &m_muteBtn || b == &m_soloBtn)
    {
        // The button shows the new state before the document is told, and the same value goes to
        // both, so they agree.
        const bool on = ! b->getToggleState();
        b->setToggleState (on, juce::dontSendNotification);
        if (b == &m_muteBtn)
            gDocManager.SetTrackMute (m_index, -1, on, false, s);
        else
            gDocManager.SetTrackSolo (m_index, -1, on, false, s);
        return;
    }
    const auto corner = b->getScreenBounds().getBottomLeft();
    if (b == &m_outputBtn)
    {
        const juce::Point<int> at = b->getScreenPosition();
        // A false result ends here, so the refreshes below run just after a successful choice.
        if (! gDocManager.ChooseTrackInstrument (m_index, -1, &at))
            return;
        b->repaint();
        if (gMainView != nullptr)
            gMainView->RepaintTrackList();
        // A score without a main score refreshes the info panel. One that has a main score updates
        // the parts panel of that score instead.
        if (s->GetMainScore() == nullptr)
        {
            if (gInfoPanel != nullptr)
                gInfoPanel->Refresh();
        }
        else
            s->GetMainScore()->UpdatePartsPanel (ProgramLayoutContext (s->GetMainScore()));
    }
    else if (b == &m_channelBtn)
        gDocManager.ChooseChannel (corner, m_index, 0);
    else if (b == &m_partBtn)
        gDocManager.ChooseInstrumentPart (corner, m_index, 0);
}

// Controller 10 is pan and 7 is volume, as in MIDI. Both sliders run from 0 to 127 in whole steps,
// so the cast loses nothing.
void CTrackListCell::sliderValueChanged (juce::Slider* sl)
{
    if (gActiveScore == nullptr)
        return;
    gDocManager.SetVoiceParameter (m_index, 0, sl == &m_panKnob ? 10 : 7, (int) sl->getValue());
}
