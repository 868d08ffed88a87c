#pragma once
#include "controls/CAESlider.h"
#include "controls/CPane.h"
#include "controls/CSlider.h"
#include "views/CEffectsPane.h"
#include "views/CMuteBtn.h"
#include "views/CVUMeter.h"

struct TBus;

// One channel strip of the mixer for a track's bus, a group bus, an effect bus or the master
// bus of the selected score graph: inserts, four sends, mute and solo, pan, fader and meter,
// over a face with its scale, source, name and output boxes. In audio mode the controls drive
// the bus's processors; in MIDI mode (the mixer's, or a track that plays a MIDI device) they
// edit the controller values the tracks send. Message thread.
class CBusComponent : public CPane, public juce::Slider::Listener, public juce::Timer
{
public:
    enum Type { kTrack = 0, kGroup = 1, kEffect = 2, kMaster = 3 };

    CBusComponent();
    ~CBusComponent() override;

    // The strip's bus: a track strip's track bus, else the selected graph's bus of its type
    // and index; null when there is none.
    TBus* GetBus() const;

    void SetType (int type);
    void SetMidiOnly (bool b);
    void LabelSends();
    void EnableControls (bool enabled);
    juce::String GetName() const;
    void SetName (const juce::String& name);

    // ---- controls
    void UpdateControls();
    void SetSuspended (bool s);
    void SetControllerValue (int controller, int value);
    void SetFaderController (int controller);
    void SetFaderFromRemote (int v);
    void SetPanFromRemote (int v);
    int GetFader127() const;
    int GetPan127() const;
    void SetGain (float x);

    // ---- meter
    // One MIDI activity decay step (the view's timer, strips with the MIDI flag).
    void StepMidiDecay();
    void UpdateMeter();
    void ReadOutputLevels();

    // ---- inserts
    void ClickInsertSlot (const juce::MouseEvent& e, int slot);
    void ChooseInsert (int slot);
    // The track's device name, and its port when its instrument has parts; empty otherwise.
    juce::String GetDeviceLabel (juce::String& portText) const;

    // Copies type, MIDI-only flag and output selection to dst, and with inserts new instances
    // of this bus's inserts into dst's bus.
    void CopySettings (CBusComponent& dst, bool withInserts) const;

    void ClickInName (const juce::MouseEvent& e);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider* slider) override;

    // The strip's width: 90 for the master strip, else the mixer's strip width.
    int StripWidth() const;

    bool m_highlight = false;
    bool m_midiOnly = false;
    bool m_suspended = false;
    bool m_solo = false;
    bool m_mute = false;
    bool m_midiMode = false;
    int m_type = kTrack;
    int m_index = -1;
    int m_output = -1;
    int m_midiLevel = 0;
    bool m_midiReleased = false;
    int m_seenActivity = 0; // the sequencer's last activity value this strip took
    juce::String m_outputLabel;
    CAESlider m_fader;
    CKnob m_pan;
    CAEPillSlider m_sends[4];
    CMuteBtn m_muteButton { true };
    CMuteBtn m_soloButton { false };
    CVUMeter m_meter;
    CEffectsPane m_effects;
    juce::Rectangle<int> m_sourceArea, m_outputArea, m_nameArea;
    juce::ComponentDragger m_dragger;

private:
    void PaintDecibelScale (juce::Graphics& g) const;
    void PaintMidiScale (juce::Graphics& g) const;
    void ApplyMuteSolo (bool mute);
    // Ctrl-drag of a track or group strip onto another of its kind: "Duplicate bus".
    void StartStripDrag (const juce::MouseEvent& e);
    void DropStrip (const juce::MouseEvent& e);
};

// Strip width of the mixer: 80, or 50 while the narrow strips are chosen (not stored).
extern int gStripWidth;
extern bool gNarrowStrips;
