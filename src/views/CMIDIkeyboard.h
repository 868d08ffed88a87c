#pragma once
#include <atomic>
#include <memory>
#include <juce_audio_utils/juce_audio_utils.h>
#include "views/CVideoWindow.h"

class CMidiKeyboardComponent;

// The floating on-screen keyboard window: clicked keys enter the program as MIDI input from no
// device, and while it is shown the notes that MIDI thru passes on light its keys.
class CMIDIkeyboard : public juce::DocumentWindow, public juce::MidiKeyboardStateListener
{
public:
    class CVWLookAndFeel : public CVideoWindow::CVWLookAndFeel
    {
    };

    static constexpr int kDefaultKeyWidth = 25;

    CMIDIkeyboard();
    ~CMIDIkeyboard() override;

    // The preference's middle-C octave (0, 1, 2 label middle C as C3, C4, C5).
    void SetMiddleCOctave (int middleC);
    // Any thread: press or release a key; the note then comes back as input from no device.
    void NoteOn (int channel, int note, float velocity);
    void NoteOff (int channel, int note);
    // The window is as high as 8 key widths.
    void SetKeyHeightLimits (int keyWidth);
    CMidiKeyboardComponent& GetKeyboard() { return *m_keyboard; }
    juce::MidiKeyboardState& GetState() { return m_state; }
    // Whether the window is shown, for the MIDI thread.
    static bool IsShown() { return sShown.load(); }

    void resized() override;
    void moved() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void closeButtonPressed() override;
    // Shown again after it was hidden, the window is a new native window (see the .cpp).
    void setVisible (bool shouldBeVisible) override;
    void visibilityChanged() override;
    void handleNoteOn (juce::MidiKeyboardState* source, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState* source, int channel, int note, float velocity) override;

private:
    CVWLookAndFeel m_lookAndFeel;
    juce::MidiKeyboardState m_state;
    std::unique_ptr<CMidiKeyboardComponent> m_keyboard;
    bool m_shownBefore = false;
    juce::Rectangle<int> m_placeWhenHidden; // where the window stood when it was last hidden
    // Puts the shown-again window back to m_placeWhenHidden while a window manager still places it.
    struct CPlaceKeeper : juce::Timer
    {
        CMIDIkeyboard& window;
        int ticksLeft = 0;
        explicit CPlaceKeeper (CMIDIkeyboard& w) : window (w) {}
        void timerCallback() override;
    } m_placeKeeper { *this };
    static std::atomic<bool> sShown;
};

extern CMIDIkeyboard* gKeyboardWindow; // null before start-up made it and after quitting
