/*
 * Runs one mixer strip, which shows a track, group, effect or master bus and writes changes back
 * to it. GetBus finds the bus anew from m_type and m_index, and most methods give up when it is
 * null. UpdateControls carries bus values to the sliders without notification, while
 * sliderValueChanged carries user changes to the bus, the tracks and the score's modified flags.
 * In MIDI mode, track and group sliders hold controller values up to 127; otherwise sliders run
 * from 0 to 1. Painting also sets the areas that the mouse methods test, and a Ctrl drag moves a
 * CBusOutline whose drop copies this strip onto another.
 */
#include "views/CBusComponent.h"
#include "commands/CurrentRecords.h"
#include <cmath>
#include "app/Flags.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "audio/CTrackDevice.h"
#include "audio/TBus.h"
#include "commands/CDocManager.h"
#include "controls/CCallOutBox.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "panels/CTrackInfoPanel.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "views/CBusOutline.h"
#include "views/CMixerView.h"
#include "tasks/CDragBusTask.h"

// Width shared by the strips other than the master. It drives the layout in resized, which changes
// form at 50 pixels or less; gNarrowStrips only hides the numbers of the MIDI scale here.
int gStripWidth = 80;
bool gNarrowStrips = false;

namespace
{
// MIDI controller numbers of fader, pan and the four sends, in the order of the bus's values.
constexpr int kStripControllers[6] = { 7, 10, 91, 93, 1, 11 };

// Face colours, top and bottom, of track, group, effect and master strips.
juce::Colour StripColour (int type, bool top)
{
    static const juce::uint32 colours[4][2] = { { 0xff5a5f66, 0xff2e3136 },
                                                { 0xff4a6078, 0xff263444 },
                                                { 0xff4c6a4c, 0xff273827 },
                                                { 0xff6a5648, 0xff3a2e26 } };
    // The type is clamped to the four rows, so a value outside 0 to 3 takes the nearest row
    // instead of reading past the table.
    return juce::Colour (colours[juce::jlimit (0, 3, type)][top ? 0 : 1]);
}

juce::Colour LabelColour() { return juce::Colour (0xffd8d8d8); }

// Both flags are set together. The score isn't tested for null here, so callers check gMainScore
// first.
void MarkScoreModified (CScore* score)
{
    score->m_bModified = true;
    score->m_bAutoSaveDirty = true;
}

// The editor of a group name: Escape ends the call-out with 0, Return or keypad Enter with 1.
class CQuickEditBox : public juce::TextEditor
{
public:
    // The value given to exitModalState is what box.Run() returns in ClickInName, where only 1
    // stores the text. Outside a call-out both keys keep their normal editor meaning.
    bool keyPressed (const juce::KeyPress& key) override
    {
        auto* box = findParentComponentOfClass<juce::CallOutBox>();
        if (key.isKeyCode (juce::KeyPress::escapeKey) && box != nullptr)
        {
            box->exitModalState (0);
            return true;
        }
        if (key.isKeyCode (juce::KeyPress::returnKey) && box != nullptr)
        {
            box->exitModalState (1);
            return true;
        }
        return juce::TextEditor::keyPressed (key);
    }
};
} // namespace

CBusComponent::CBusComponent()
{
    addAndMakeVisible (m_effects);
    addAndMakeVisible (m_pan);
    m_pan.setRange (0.0, 127.0, 1.0);
    m_pan.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    m_pan.setMouseDragSensitivity (100);
    // JUCE measures these angles clockwise from the top, so 1.2 pi to 2.8 pi is a sweep of 288
    // degrees, 144 to each side of the upright position.
    m_pan.setRotaryParameters (1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, false);
    m_pan.setTextBoxStyle (juce::Slider::NoTextBox, true, 70, 20);
    m_pan.m_bBipolar = true;
    m_pan.addListener (this);
    // The double-click value for the 0 to 1 range; UpdateControls swaps it for 96 when the fader
    // shows a MIDI controller.
    m_fader.m_resetValue = 0.81;
    m_fader.Setup (this, "", 0);
    m_fader.SetCaption ({});
    m_fader.setSliderStyle (juce::Slider::LinearVertical);
    addAndMakeVisible (m_fader);
    for (CMuteBtn* b : { &m_muteButton, &m_soloButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
        b->setToggleState (false, juce::dontSendNotification);
    }
    addAndMakeVisible (m_meter);
    m_muteButton.setTooltip (TRANS ("Click to mute"));
    m_soloButton.setTooltip (TRANS ("Click to solo"));
    m_pan.setTooltip (TRANS ("Drag knob to pan"));
    m_fader.setTooltip (TRANS ("Drag to set gain"));
    m_meter.setTooltip (TRANS ("Displays output volume"));
    // The sends are only prepared here. SetType makes them children and listens to them, and does
    // so for track and group strips alone.
    for (auto& s : m_sends)
    {
        s.setTooltip (TRANS ("Drag to set send amount"));
        s.setSliderStyle (juce::Slider::LinearBar);
        s.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    }
}

// Stopping the timer cancels an insert popup that a click may still have pending. JUCE ignores the
// removal of a listener that isn't registered, so the loop also suits sends that SetType didn't
// connect.
CBusComponent::~CBusComponent()
{
    stopTimer();
    m_pan.removeListener (this);
    m_fader.removeListener (this);
    for (auto& s : m_sends)
        s.removeListener (this);
}

// The bus is looked up on each call and not cached, so a strip follows changes of the score or
// engine. The result is null without a score or engine, or for a track index outside the score;
// callers have to test it.
TBus* CBusComponent::GetBus() const
{
    if (m_type == kTrack)
    {
        CScore* main = gMainScore;
        CTrack* t = main != nullptr ? main->GetTrack (m_index) : nullptr;
        return t != nullptr && m_index >= 0 && m_index < main->GetNumTracks() ? t->GetEngineInstrument() : nullptr;
    }
    return gAudioEngine != nullptr ? gAudioEngine->GetBus (m_type, m_index) : nullptr;
}

int CBusComponent::StripWidth() const { return m_type == kMaster ? 90 : gStripWidth; }

// Call this before SetMidiOnly and UpdateControls, which both depend on m_type. An effect strip
// returns at once, and a master strip loses its solo button; neither gets sends.
void CBusComponent::SetType (int type)
{
    m_type = type;
    if (type == kEffect)
        return;
    if (type == kMaster)
    {
        m_soloButton.setVisible (false);
        return;
    }
    m_soloButton.setVisible (true);
    for (auto& s : m_sends)
    {
        addAndMakeVisible (s);
        // CopySettings calls SetType on strips that already have a type, so the listener is taken
        // off before it is added to keep a single registration.
        s.removeListener (this);
        s.addListener (this);
    }
    LabelSends();
}

void CBusComponent::SetMidiOnly (bool b)
{
    m_midiOnly = b;
    // A send is shown only on a track or group strip, and only once SetType has made it a child.
    // The labels that follow depend on m_midiMode, not on b.
    for (auto& s : m_sends)
        s.setVisible (m_type < kEffect && s.getParentComponent() == this);
    if (m_type < kEffect)
        LabelSends();
}

// Sets name, range and reset value together, since the same four sliders serve both modes. The
// MIDI range starts at -1, one below the lowest controller value, to leave room for "not set"; the
// audio range is 0 to 1 in hundredths.
void CBusComponent::LabelSends()
{
    static const char* const midiNames[4] = { "Reverb", "Chorus", "Modulation", "Expression" };
    for (int i = 0; i < 4; ++i)
    {
        auto& s = m_sends[i];
        if (m_midiMode)
        {
            s.setName (midiNames[i]);
            s.setRange (-1.0, 127.0, 1.0);
            s.m_resetValue = -1;
        }
        else
        {
            s.setName (TRANS ("Send") + " " + juce::String (i + 1));
            s.setRange (0.0, 1.0, 0.01);
            s.m_resetValue = 0;
        }
    }
}

// Mute, solo and the meter aren't touched, so they stay usable on a strip whose other controls are
// off.
void CBusComponent::EnableControls (bool enabled)
{
    m_pan.setEnabled (enabled);
    m_fader.setEnabled (enabled);
    m_effects.setEnabled (enabled);
    for (auto& s : m_sends)
        s.setEnabled (enabled);
}

// A missing bus or an empty name gives the numbered default, counted from 1: index 0 is "Group Bus
// 1".
juce::String CBusComponent::GetName() const
{
    const TBus* bus = GetBus();
    if (bus != nullptr && bus->name.isNotEmpty())
        return bus->name;
    return TRANS ("Group Bus") + " " + juce::String (m_index + 1);
}

// A name equal to the one already shown isn't stored. An unnamed bus given its own default text
// thus stays unnamed, and its default keeps following m_index.
void CBusComponent::SetName (const juce::String& name)
{
    TBus* bus = GetBus();
    if (bus != nullptr && name != GetName())
        bus->name = name;
}

// ---------------------------------------------------------------- controls

void CBusComponent::UpdateControls()
{
    // Values are set with dontSendNotification, because a notification would run
    // sliderValueChanged, which writes them back and marks the score as modified.
    TBus* bus = GetBus();
    if (bus == nullptr)
        return;
    // Effect and master strips take the audio branch even in MIDI mode, so their sliders keep the
    // 0 to 1 range.
    if (m_midiMode && m_type <= kGroup)
    {
        // The range has to come before the value: a JUCE slider clamps to its current range, so 96
        // set while the range is still 0 to 1 would end as 1.
        m_fader.setRange (0.0, 127.0, 1.0);
        m_fader.m_resetValue = 96.0;
        m_fader.setValue (bus->GetController (0), juce::dontSendNotification);
        m_pan.setRange (0.0, 127.0, 1.0);
        m_pan.SetDoubleClickValue (64.0);
        m_pan.setValue (bus->GetController (1), juce::dontSendNotification);
        for (int i = 0; i < 4; ++i)
        {
            m_sends[i].setRange (-1.0, 127.0, 1.0);
            m_sends[i].m_resetValue = -1;
            m_sends[i].setValue (bus->GetController (2 + i), juce::dontSendNotification);
            // On a MIDI-only strip the knobs stand for controllers, so the bus's audio sends are
            // set to zero.
            if (m_midiOnly)
                bus->SetSendLevel (i, 0.0f);
        }
    }
    else
    {
        m_fader.setRange (0.0, 1.0, 0.01);
        m_fader.m_resetValue = 0.81;
        m_fader.setValue (bus->GetVolume(), juce::dontSendNotification);
        m_pan.setRange (0.0, 1.0, 0.01);
        m_pan.SetDoubleClickValue (0.5);
        m_pan.setValue (bus->GetPan(), juce::dontSendNotification);
        m_suspended = bus->m_outputSuspended != 0;
        m_muteButton.setToggleState (m_mute, juce::dontSendNotification);
        m_soloButton.setToggleState (m_solo, juce::dontSendNotification);
        if (m_type <= kGroup)
            for (int i = 0; i < 4; ++i)
            {
                m_sends[i].setRange (0.0, 1.0, 0.01);
                m_sends[i].m_resetValue = 0;
                m_sends[i].setValue (bus->GetSendLevel (i), juce::dontSendNotification);
                m_sends[i].repaint();
            }
    }
    repaint();
}

// The flag is kept even when there is no bus. UpdateControls later overwrites it with the bus's
// own m_outputSuspended when it takes the audio branch.
void CBusComponent::SetSuspended (bool s)
{
    m_suspended = s;
    if (TBus* bus = GetBus())
        bus->SetOutputMode (s);
}

// The position in kStripControllers selects both the bus value and the slider: controller 91 is at
// position 2, which is the first send. An unlisted number changes nothing. The slider moves
// without notification, so a call from sliderValueChanged doesn't start it again.
void CBusComponent::SetControllerValue (int controller, int value)
{
    TBus* bus = GetBus();
    if (bus == nullptr || ! m_midiMode)
        return;
    juce::Slider* controls[6] = { &m_fader, &m_pan, &m_sends[0], &m_sends[1], &m_sends[2], &m_sends[3] };
    for (int i = 0; i < 6; ++i)
        if (kStripControllers[i] == controller)
        {
            bus->SetBusController (i, value);
            controls[i]->setValue (value, juce::dontSendNotification);
            return;
        }
}

void CBusComponent::SetFaderController (int controller)
{
    if (TBus* bus = GetBus())
        bus->m_volumeCtrl = controller;
}

// Takes v as 0 to 127. In audio mode 64 becomes 0.504, which the slider's step of 0.01 turns into
// 0.5. The slider does notify here, asynchronously, so sliderValueChanged stores the value later
// as if the user had moved the fader.
void CBusComponent::SetFaderFromRemote (int v)
{
    m_fader.setValue (m_midiOnly || m_midiMode ? (double) v : v / 127.0, juce::sendNotificationAsync);
}

void CBusComponent::SetPanFromRemote (int v)
{
    m_pan.setValue (m_midiOnly || m_midiMode ? (double) v : v / 127.0, juce::sendNotificationAsync);
}

// The reverse of SetFaderFromRemote, rounded down: an audio fader at 0.81 gives 102.87 and so 102.
// Effect and master values are scaled even in MIDI mode, as UpdateControls keeps them between 0
// and 1.
int CBusComponent::GetFader127() const
{
    const double v = m_fader.getValue();
    return (int) (m_midiMode && m_type <= kGroup ? v : v * 127.0);
}

int CBusComponent::GetPan127() const
{
    const double v = m_pan.getValue();
    return (int) (m_midiMode && m_type <= kGroup ? v : v * 127.0);
}

// Writes the bus directly because the slider is told not to notify, so the score isn't marked as
// modified. The bus gets x itself, while the slider fits it to its own range and step.
void CBusComponent::SetGain (float x)
{
    TBus* bus = GetBus();
    if (bus == nullptr)
        return;
    m_fader.setValue (x, juce::dontSendNotification);
    bus->SetVolume (x);
}

void CBusComponent::sliderValueChanged (juce::Slider* slider)
{
    TBus* bus = GetBus();
    CScore* main = gMainScore;
    if (bus == nullptr || main == nullptr)
        return;
    MarkScoreModified (main);
    const double v = slider->getValue();
    // Numbered like kStripControllers and the bus's controllers: 0 fader, 1 pan, 2 to 5 the sends.
    // It stays -1 for a slider that isn't one of these.
    int control = -1;
    if (slider == &m_fader)
        control = 0;
    else if (slider == &m_pan)
        control = 1;
    for (int i = 0; i < 4; ++i)
        if (slider == &m_sends[i])
            control = 2 + i;
    if (control < 0)
        return;
    if (m_midiMode && m_type <= kGroup)
    {
        // The fader uses the controller chosen for this bus in m_volumeCtrl; pan and sends use the
        // fixed table.
        const int c = control == 0 ? bus->m_volumeCtrl : kStripControllers[control];
        const int value = (int) v;
        // A send at -1 is stored in the bus and shown as 0, while SetVoiceParameter below still
        // receives the -1.
        SetControllerValue (c, std::max (value, 0));
        if (m_type == kGroup)
        {
            // A group has no voices of its own in this loop, so its value goes to each track whose
            // m_groupBus names this strip.
            for (int t = 0; t < main->GetNumTracks(); ++t)
                if (main->GetTrack (t)->m_groupBus == m_index)
                    gDocManager.SetVoiceParameter (t, -1, c, value);
        }
        else
        {
            gDocManager.SetVoiceParameter (m_index, -1, c, value);
            // the track takes -1 as "not set"; the strip's bus keeps what the knob shows
            SetControllerValue (c, std::max (value, 0));
            if (gTrackInfoPanel != nullptr)
                gTrackInfoPanel->repaint();
        }
        return;
    }
    if (control == 0)
        bus->SetVolume ((float) v);
    else if (control == 1)
        bus->SetPan ((float) v);
    else
        bus->SetSendLevel (control - 2, (float) v);
}

// A track's mute and solo belong to the document: the new state is the opposite of the track's
// own, not of the button, and RefreshMixerSoloMute follows the change. Other strips keep the state
// in m_mute and m_solo. Holding Alt passes the change on for all tracks.
void CBusComponent::buttonClicked (juce::Button* button)
{
    TBus* bus = GetBus();
    CScore* main = gMainScore;
    if (bus == nullptr || main == nullptr || (button != &m_muteButton && button != &m_soloButton))
        return;
    MarkScoreModified (main);
    const bool mute = button == &m_muteButton;
    if (bus->type == kTrack)
    {
        const bool allTracks = juce::ModifierKeys::currentModifiers.isAltDown();
        const CTrack* t = main->GetTrack (m_index);
        if (t == nullptr)
            return;
        if (mute)
            gDocManager.SetTrackMute (m_index, -1, ! t->IsMuted (-1), allTracks, gActiveScore);
        else
            gDocManager.SetTrackSolo (m_index, -1, ! t->IsSoloed (-1), allTracks, gActiveScore);
        gDocManager.RefreshMixerSoloMute();
        return;
    }
    ApplyMuteSolo (mute);
    // A group's solo bears on the other groups too, so the document manager works out the result;
    // an effect or master mute goes straight to its own bus.
    if (bus->type == kGroup)
        gDocManager.ApplyBusSoloMute();
    else if (mute)
        bus->SetOutputMode (m_mute);
}

// Mute and solo exclude each other. With mute lit, pressing solo gives m_mute false and m_solo
// true; pressing solo again clears both. The new state is the opposite of what the button shows,
// so read it before the toggles are set.
void CBusComponent::ApplyMuteSolo (bool mute)
{
    const bool now = ! (mute ? m_muteButton : m_soloButton).getToggleState();
    m_mute = mute && now;
    m_solo = ! mute && now;
    m_muteButton.setToggleState (m_mute, juce::dontSendNotification);
    m_soloButton.setToggleState (m_solo, juce::dontSendNotification);
}

// ---------------------------------------------------------------- meter

void CBusComponent::StepMidiDecay()
{
    // Until release the level falls by 2 a call and stops at 0. After release it drops to a tenth
    // each time, 100, 10, 1, and then 0, where the released flag is cleared for the next note.
    int next;
    if (! m_midiReleased)
        next = std::max (m_midiLevel - 2, 0);
    else if (m_midiLevel <= 9)
    {
        m_midiReleased = false;
        next = 0;
    }
    else
        next = m_midiLevel / 10;
    m_midiLevel = next;
}

void CBusComponent::UpdateMeter()
{
    const TBus* bus = GetBus();
    if (bus == nullptr)
        return;
    const bool viewMidi = gMixerView != nullptr && gMixerView->m_midiMode;
    // A suspended output silences the meter only in the audio view, since the MIDI level doesn't
    // come from the bus's audio output.
    if (m_mute || (bus->m_outputSuspended != 0 && ! viewMidi))
    {
        m_meter.SetLevels (0.0f, 0.0f);
        return;
    }
    if (m_midiMode)
    {
        // Sine panning keeps the sum of the squared sides constant: pan 0 is left only, and pan 64
        // gives about 0.70 left and 0.71 right, each times the MIDI level.
        const float b = (float) m_pan.getValue() / 127.0f;
        const float level = (float) m_midiLevel / 127.0f;
        const float half = juce::MathConstants<float>::halfPi;
        m_meter.SetLevels (std::sin ((1.0f - b) * half) * level, std::sin (b * half) * level);
        return;
    }
    ReadOutputLevels(); // the timer runs on the message thread already
}

void CBusComponent::ReadOutputLevels()
{
    const TBus* bus = GetBus();
    if (bus == nullptr || bus->GetOutputProcessor() == nullptr)
        return;
    // Both start from the levels on display, so a side that GetLevels leaves alone keeps its last
    // reading.
    float left = m_meter.m_levelL, right = m_meter.m_levelR;
    bus->GetLevels (left, right);
    m_meter.SetLevels (left, right);
}

// ---------------------------------------------------------------- inserts

juce::String CBusComponent::GetDeviceLabel (juce::String& portText) const
{
    // Cleared first, so the caller gets no old port text on the early returns. The port is shown
    // counted from 1, and only if the instrument's node has parts; the device name is that of the
    // first voice.
    portText = {};
    if (m_type != kTrack || gMainScore == nullptr)
        return {};
    const CTrack* t = gMainScore->GetTrack (m_index);
    if (t == nullptr || m_index >= gMainScore->GetNumTracks())
        return {};
    if (gAudioEngine != nullptr && gAudioEngine->GetNodePartCount (t->GetInstrumentId()) > 0)
        portText = TRANS ("Port") + " " + juce::String (t->GetPort (0) + 1);
    return gDevices.GetDeviceName (t->m_voices[0].deviceId, false);
}

// One click has to wait for a possible second: it starts a 250 ms timer that opens the insert
// popup, and a double click stops that timer and opens the plug-in window instead.
void CBusComponent::ClickInsertSlot (const juce::MouseEvent& e, int slot)
{
    TBus* bus = GetBus();
    if (bus == nullptr || slot < 0 || slot >= TBus::kNumInserts)
        return;
    if (e.getNumberOfClicks() > 1)
        stopTimer();
    // The event may be relative to another component, so x is converted to the effects pane before
    // it is compared with the lamp's edge.
    const int x = e.getEventRelativeTo (&m_effects).x;
    if (x <= CEffectsPane::kLampRight)
    {
        // The two calls take opposite senses. For a bypassed slot the track call gets true for
        // enabled, while the bus call gets false for bypass; both switch the slot on.
        const bool bypassed = bus->IsInsertBypassed (slot);
        if (m_type == kTrack)
            gDocManager.SetTrackInsertEnabled (m_index, slot, bypassed);
        else
            bus->SetInsertBypass (slot, ! bypassed);
        m_effects.repaint();
        if (gMainScore != nullptr)
            MarkScoreModified (gMainScore);
        return;
    }
    if (e.mods.isCtrlDown())
        return;
    if (e.getNumberOfClicks() > 1)
    {
        // An insert of -1 is an empty slot, which has no window to show.
        if (bus->m_inserts[slot] != -1)
        {
            const CTrack* t = m_type == kTrack && gMainScore != nullptr ? gMainScore->GetTrack (m_index) : nullptr;
            gAudioEngine->ShowPluginWindow (bus->m_inserts[slot], t != nullptr ? t->GetName (false) : juce::String());
        }
        return;
    }
    // timerCallback has no argument, so the slot waits in this global until the timer fires.
    gInsertSlot = slot;
    startTimer (250);
}

void CBusComponent::timerCallback()
{
    // Stopped before the popup opens, which makes the timer fire once per click; it would
    // otherwise go on firing while the popup waits for a choice.
    stopTimer();
    ChooseInsert (gInsertSlot);
}

void CBusComponent::ChooseInsert (int slot)
{
    TBus* bus = GetBus();
    if (bus == nullptr || gAudioEngine == nullptr || slot < 0 || slot >= TBus::kNumInserts)
        return;
    const bool has = bus->m_inserts[slot] != -1;
    // The popup answers -2 to remove the insert, -1 to show its window, and a positive number for
    // an effect counted from 1, so 3 selects effect 2. A 0 changes no insert.
    const int r = gAudioEngine->ShowInsertPopup (nullptr, bus->m_inserts[slot], has);
    if (r == -2)
    {
        bus->RemoveInsert (slot);
        // Removal leaves the slot switched off and choosing an effect switches it on. Tracks go
        // through the document manager, other strips straight to their bus.
        if (m_type == kTrack)
            gDocManager.SetTrackInsertEnabled (m_index, slot, false);
        else
            bus->SetInsertBypass (slot, true);
    }
    else if (r == -1)
    {
        if (has)
            gAudioEngine->ShowPluginWindow (bus->m_inserts[slot], {});
    }
    else if (r > 0)
    {
        bus->SetInsertEffect (slot, r - 1);
        if (m_type == kTrack)
            gDocManager.SetTrackInsertEnabled (m_index, slot, true);
        else
            bus->SetInsertBypass (slot, false);
    }
    repaint();
    if (gMainScore != nullptr)
        MarkScoreModified (gMainScore);
}

void CBusComponent::CopySettings (CBusComponent& dst, bool withInserts) const
{
    dst.SetType (m_type);
    // Has to be set before SetMidiOnly, which labels the sends and picks their ranges from
    // dst.m_midiMode.
    dst.m_midiMode = m_midiMode;
    dst.SetMidiOnly (m_midiOnly);
    dst.m_output = m_output;
    if (withInserts)
    {
        // m_index isn't copied, so dst.GetBus() is the bus at the target's own place, with the
        // type set above. Empty slots of this strip are skipped, and the target keeps what it has
        // there.
        const TBus* from = GetBus();
        TBus* to = dst.GetBus();
        if (from != nullptr && to != nullptr)
            for (int k = 0; k < TBus::kNumInserts; ++k)
                if (from->m_inserts[k] != -1)
                    to->SetInsertClone (k, from->m_inserts[k]); // the task made before keeps the old one's state
    }
    dst.UpdateControls();
}

// ---------------------------------------------------------------- mouse

void CBusComponent::ClickInName (const juce::MouseEvent& e)
{
    if (m_type == kGroup)
    {
        CQuickEditBox editor;
        editor.setSize (m_nameArea.getWidth() + 20, 20);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        editor.setIndents (4, 2);
        editor.setText (GetName(), false);
        CCallOutBox box (editor, localAreaToGlobal (m_nameArea), nullptr, {});
        box.setLookAndFeel (&getLookAndFeel());
        // Run returns once the call-out has closed. Editor and box are locals, so the text is read
        // here while the editor still exists. An empty text is stored as it is, and GetName then
        // shows the numbered default.
        if (box.Run() == 1)
        {
            const juce::String text = editor.getText();
            setName (text);
            if (TBus* bus = GetBus())
                bus->name = text;
            if (gMainScore != nullptr)
                MarkScoreModified (gMainScore);
            if (gMixerView != nullptr)
                gMixerView->repaint();
        }
        return;
    }
    // A double click on a track's name opens the window of its source node, unless the strip is
    // MIDI only.
    if (m_type == kTrack && e.getNumberOfClicks() > 1 && ! m_midiOnly)
        if (const TBus* bus = GetBus())
        {
            const CTrack* t = gMainScore != nullptr ? gMainScore->GetTrack (m_index) : nullptr;
            gAudioEngine->ShowPluginWindow (bus->GetSourceNode(), t != nullptr ? t->GetName (false) : juce::String());
        }
}

// The order of the tests matters: a press selects the track first, then Ctrl starts a drag
// wherever it lands, and only then are the areas tried. paint sets the areas, so they are empty
// until the strip has been painted once.
void CBusComponent::mouseDown (const juce::MouseEvent& e)
{
    if (m_type == kTrack)
        gDocManager.SetCurrentPosition (false, m_index, -1, -1);
    const bool viewMidi = gMixerView != nullptr && gMixerView->m_midiMode;
    if (e.mods.isCtrlDown())
    {
        if (m_type <= kGroup)
            StartStripDrag (e);
        return;
    }
    if (m_type != kGroup && m_sourceArea.contains (e.getPosition()))
    {
        if (m_type == kTrack && ! m_midiOnly && ! viewMidi)
            gDocManager.ChooseSourceBus();
        return;
    }
    if (m_nameArea.contains (e.getPosition()))
    {
        ClickInName (e);
        return;
    }
    if (m_outputArea.contains (e.getPosition()))
    {
        if (m_type == kTrack)
            gDocManager.ChooseGroupBus();
        return;
    }
    if (m_type == kGroup && e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        menu.addItem (1, TRANS ("Remove"));
        // Copied before the menu, because DeleteGroupBus may remove this very strip; nothing of
        // the strip is used after that call.
        const int bus = m_index;
        if (CModalSeam::PopupMenu (menu) == 1 && gMixerView != nullptr)
            gMixerView->DeleteGroupBus (bus);
    }
}

void CBusComponent::mouseDrag (const juce::MouseEvent& e)
{
    // A live outline is the sign of a drag in progress; without one, drag events do nothing.
    if (gBusOutline != nullptr)
        m_dragger.dragComponent (gBusOutline, e, &gBusOutline->m_constrain);
}

void CBusComponent::mouseUp (const juce::MouseEvent& e)
{
    if (gBusOutline != nullptr)
        DropStrip (e);
}

void CBusComponent::StartStripDrag (const juce::MouseEvent& e)
{
    CMixerView* view = gMixerView;
    // gBusOutline serves the whole mixer, so a second drag can't start until DropStrip has cleared
    // it.
    if (view == nullptr || gBusOutline != nullptr)
        return;
    gBusOutline = new CBusOutline();
    view->addAndMakeVisible (gBusOutline);
    // The limits hold a track outline among the tracks and a group outline among the groups.
    gBusOutline->m_constrain.m_minX = m_type == kTrack ? view->m_tracksLeft : view->m_groupsLeft;
    gBusOutline->m_constrain.m_maxX = m_type == kTrack ? view->m_tracksRight : view->m_groupsRight;
    gBusOutline->m_constrain.m_view = view;
    CopySettings (*gBusOutline, false);
    gBusOutline->m_index = m_index;
    gBusOutline->m_highlight = true;
    // The bounds come before startDraggingComponent, which records where the pointer sits within
    // the outline; set later, they would make the outline jump.
    gBusOutline->setBounds (getBounds());
    m_dragger.startDraggingComponent (gBusOutline, e);
    if (gMainScore != nullptr)
        MarkScoreModified (gMainScore);
}

void CBusComponent::DropStrip (const juce::MouseEvent& e)
{
    // Taking ownership and clearing the global first means that each return below deletes the
    // outline and leaves the mixer ready for the next drag.
    std::unique_ptr<CBusOutline> outline (gBusOutline);
    gBusOutline = nullptr;
    CMixerView* view = gMixerView;
    if (view == nullptr)
        return;
    view->removeChildComponent (outline.get());
    if (gMainScore == nullptr || m_type > kGroup)
        return;
    const auto p = e.getEventRelativeTo (view).getPosition();
    // A strip can land only on one of its own kind. A drop beside the strips or on the strip
    // itself ends without a change.
    CBusComponent* target = m_type == kGroup ? view->FindGroupStripAt (p) : view->FindTrackStripAt (p);
    if (target == nullptr || target == this)
        return;
    CTrack* from = m_type == kTrack ? gMainScore->GetTrack (m_index) : nullptr;
    CTrack* to = m_type == kTrack ? gMainScore->GetTrack (target->m_index) : nullptr;
    // a track without an instrument has none to lend: no device id could name it
    if (m_type == kTrack && (from == nullptr || to == nullptr || from->GetInstrumentId() == -1))
        return;
    // Made before the copy and the source change below, so that the task can record the target
    // while it is still untouched.
    new CDragBusTask (m_type, target->m_index);
    CopySettings (*target, true);
    if (m_type == kTrack)
    {
        // A track drop also lends the instrument: the target's own source goes first, then the
        // device id 3000 plus the instrument id is assigned, 3004 for instrument 4. If that gives
        // -1, the node id isn't changed.
        if (TBus* bus = to->GetEngineInstrument())
            bus->RemoveSource (-1);
        const int node = gDevices.SetTrackToNode (to, 3000 + from->GetInstrumentId());
        if (node != -1)
            to->SetNodeId (node);
    }
    target->repaint();
}

void CBusComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    juce::String tip;
    if (m_sourceArea.contains (p))
        tip = m_type == kTrack && ! m_midiOnly ? TRANS ("Set track's source") : juce::String();
    else if (m_nameArea.contains (p))
        tip = m_type == kGroup ? TRANS ("Set group name") : m_type == kTrack ? TRANS ("Track name") : juce::String();
    else if (m_outputArea.contains (p))
        tip = m_type == kTrack ? TRANS ("Set output") : juce::String();
    // An empty tip outside the three areas removes the one shown before.
    setTooltip (tip);
}

// ---------------------------------------------------------------- layout and face

void CBusComponent::resized()
{
    // Heights build on the effects pane, which ends at b = 80. The sends then start at 86, 103,
    // 120 and 137, 16 high with a pixel between, and the mute button follows at 158.
    const int w = StripWidth();
    m_effects.setBounds (4, 26, w - 8, 54);
    const int b = m_effects.getBottom();
    for (int i = 0; i < 4; ++i)
        m_sends[i].setBounds (4, b + 6 + 17 * i, w - 8, 16);
    // The master has no solo button, so mute is centred; elsewhere the two sit at one and two
    // thirds of the width.
    if (m_type == kMaster)
        m_muteButton.setBounds ((w - 18) / 2, b + 78, 18, 18);
    else
    {
        m_muteButton.setBounds (w / 3 - 9, b + 78, 18, 18);
        m_soloButton.setBounds (2 * w / 3 - 9, b + 78, 18, 18);
    }
    // In the narrow form the fader moves to the left edge. In both forms the meter is 10 shorter
    // than the fader and starts 5 lower, so the two share a centre line.
    if (w > 50)
    {
        m_pan.setBounds (w / 2 - 20, b + 108, 38, 38);
        m_fader.setBounds (w / 2 - 21, b + 144, 40, 145);
        m_meter.setBounds (7 * w / 10, b + 149, 12, 135);
    }
    else
    {
        m_pan.setBounds (w / 2 - 18, b + 108, 34, 34);
        m_fader.setBounds (0, b + 144, 40, 145);
        m_meter.setBounds (7 * w / 10, b + 149, 10, 135);
    }
}

void CBusComponent::PaintDecibelScale (juce::Graphics& g) const
{
    const auto f = m_fader.getBounds();
    g.setFont (10.0f);
    g.setColour (LabelColour());
    // Marks are fractions of the fader's height less 10 pixels at each end. A height of 145 leaves
    // 125, so the "0" mark at 0.18 lies 22.5 pixels below the top one, close to the fader's reset
    // value of 0.81.
    const float top = (float) f.getY() + 10.0f, span = (float) f.getHeight() - 20.0f;
    const struct
    {
        const char* label;
        float at;
    } marks[7] = { { "6", 0.0f }, { "0", 0.18f }, { "-6", 0.36f }, { "-12", 0.5f }, { "-18", 0.6f }, { "-24", 0.7f }, { "-36", 0.85f } };
    const auto mark = [&] (const juce::String& text, float position)
    {
        // The text is drawn from its baseline, so 4 pixels more put its middle on the tick.
        g.drawSingleLineText (text, f.getX() + 3, (int) (position + 4.0f), juce::Justification::right);
        g.drawHorizontalLine ((int) position, (float) f.getX() + 5.0f, (float) f.getX() + 9.0f);
    };
    for (const auto& m : marks)
        mark (m.label, top + m.at * span);
    mark (juce::String ("-") + juce::String::charToString ((juce::juce_wchar) 0x221E), top + span - 2.0f);
}

void CBusComponent::PaintMidiScale (juce::Graphics& g) const
{
    const auto f = m_fader.getBounds();
    g.setFont (10.0f);
    g.setColour (LabelColour());
    // Nine ticks rise from 12 pixels above the bottom. With a height of 145 a step is about 15.3,
    // and eight steps reach about 11 pixels below the top. The last tick counts as 128 but is
    // labelled 127, the highest controller value.
    float position = (float) (f.getY() + f.getHeight() - 12);
    const float step = (float) f.getHeight() / 9.5f;
    for (int v = 0; v <= 128; v += 16, position -= step)
    {
        if (! gNarrowStrips)
            g.drawSingleLineText (juce::String (v == 128 ? 127 : v), f.getX() + 3, (int) position + 4, juce::Justification::right);
        g.drawHorizontalLine ((int) position, (float) f.getX() + 5.0f, (float) f.getX() + 9.0f);
    }
}

void CBusComponent::paint (juce::Graphics& g)
{
    if (gMainScore == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    const bool viewMidi = gMixerView != nullptr && gMixerView->m_midiMode;
    juce::Colour top = StripColour (m_type, true), bottom = StripColour (m_type, false);
    if (! viewMidi && ! m_midiOnly && m_suspended)
    {
        top = top.brighter (0.25f);
        bottom = bottom.brighter (0.25f);
    }
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) h, false));
    g.fillAll();
    g.setColour (bottom.darker (0.5f));
    g.drawRect (getLocalBounds(), 1);
    // The first strip has no neighbour on its left and so gets no dividing line.
    if (m_type != kMaster && m_index > 0)
    {
        g.setColour (juce::Colours::darkgrey.darker (0.2f));
        g.drawVerticalLine (0, 1.0f, (float) h - 1.0f);
    }
    if (m_highlight)
    {
        g.setColour (juce::Colours::grey.brighter (0.4f));
        g.drawRect (1, 0, w - 2, h, 1);
    }
    TBus* bus = GetBus();
    // Set on each paint, even when the box isn't drawn, because mouseDown and mouseMove test it.
    m_sourceArea = { 4, 6, w - 8, 15 };
    if (m_type == kTrack && ! m_midiOnly && ! viewMidi && bus != nullptr)
    {
        g.setFont (13.0f);
        g.setColour (juce::Colours::black.brighter (0.1f));
        g.fillRoundedRectangle (m_sourceArea.toFloat(), 3.0f);
        // Setting the lowest bit gives the odd channel of a pair: 0 and 1 both show "Bus 1/2", and
        // 2 and 3 show "Bus 3/4".
        const int n = bus->leftChannel | 1;
        g.setColour (juce::Colours::white);
        g.drawText (TRANS ("Bus") + " " + juce::String (n) + "/" + juce::String (n + 1), m_sourceArea, juce::Justification::centred, true);
    }
    // The master keeps the decibel scale in each view, as its fader has no MIDI range.
    if (m_type == kMaster || (! m_midiOnly && ! viewMidi))
        PaintDecibelScale (g);
    else
        PaintMidiScale (g);

    g.setFont (10.0f);
    g.setColour (LabelColour());
    const auto k = m_pan.getBounds();
    g.drawSingleLineText (TRANS ("Pan"), k.getCentreX(), k.getY(), juce::Justification::horizontallyCentred);
    g.drawSingleLineText ("L", k.getX() + 3, k.getBottom() - 4, juce::Justification::right);
    g.drawSingleLineText ("R", k.getRight() - 2, k.getBottom() - 4, juce::Justification::left);

    // The name area ends 3 pixels inside the output area. In those rows the name wins, since both
    // mouse methods test it first. Both areas are set before the return for a missing bus.
    m_nameArea = { 4, h - 32, w - 8, 15 };
    m_outputArea = { 4, h - 20, w - 8, 15 };
    if (bus == nullptr)
        return;
    g.setFont (13.0f);
    juce::String name;
    juce::Colour text = juce::Colours::greenyellow, box = juce::Colours::black.brighter (0.1f);
    const CTrack* t = m_type == kTrack ? gMainScore->GetTrack (m_index) : nullptr;
    if (m_type == kTrack)
    {
        if (t != nullptr)
        {
            name = t->GetName (false);
            // Only the part before the first backslash is shown.
            const int slash = name.indexOfIgnoreCase ("\\");
            if (slash >= 0)
                name = name.substring (0, slash);
            box = t->GetPaletteColour().darker (0.3f);
        }
        text = juce::Colours::white;
    }
    else
        name = GetName();
    // An output of -1 means the master bus, and other values name a group strip. On a MIDI-only
    // strip a group shows no output, and a track whose first voice has a device id of 2 or more
    // shows that device's name.
    if (bus->type == kMaster)
        m_outputLabel = TRANS ("Audio Out");
    else if (m_output == -1)
    {
        m_outputLabel = TRANS ("Master Bus");
        if (m_midiOnly && m_type == kGroup)
            m_outputLabel = {};
        else if (m_midiOnly && m_type == kTrack && t != nullptr && t->m_voices[0].deviceId >= 2)
            m_outputLabel = CTrackDevice::GetDeviceName (*t, false);
    }
    else
        m_outputLabel = gMixerView != nullptr ? gMixerView->GetGroupStripName (m_output) : juce::String();
    if (bus->type != kMaster)
    {
        g.setColour (box);
        g.fillRoundedRectangle (m_nameArea.toFloat(), 3.0f);
        g.setColour (text);
        // The font is chosen to suit the name's characters, so the plain size is set again before
        // the output label is drawn.
        g.setFont (CTheme::FontFor (g.getCurrentFont(), name));
        g.drawText (name, m_nameArea, juce::Justification::centred, true);
        g.setFont (13.0f);
    }
    g.setColour (juce::Colours::black.brighter (0.1f));
    g.fillRoundedRectangle (m_outputArea.toFloat(), 3.0f);
    g.setColour (juce::Colours::greenyellow);
    g.drawText (m_outputLabel, m_outputArea, juce::Justification::centred, true);
}
