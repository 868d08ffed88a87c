#pragma once
#include "controls/CNumeric.h"
#include "controls/CPane.h"

// The voice table of the track inspector's Playback page: one 16-pixel row per voice of the
// current track below a 20-pixel header, with its mute, solo, channel, instrument name,
// volume, pan, playback pitch, bank and patch. A click on a number cell opens a small field;
// holding the button 250 ms shows a menu of every value instead. Every change goes straight to
// the track through the document layer (no undo step). Message thread only.
class CVoicePanel : public CPane, public juce::Timer
{
public:
    static constexpr int kNumColumns = 10;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kRowHeight = 16;
    static constexpr int kHoldMs = 250;

    // The in-place number field: it hides itself as soon as typing ends.
    class CVPNumeric : public CNumeric
    {
    public:
        void editorAboutToBeHidden (juce::TextEditor* ed) override;
    };

    CVoicePanel();
    ~CVoicePanel() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void labelTextChanged (juce::Label* label) override;
    void timerCallback() override;

    // Column index under x (10 beyond the last column).
    static int ColumnAt (int x);
    // Left edge of a column.
    static int ColumnX (int column);
    // The text of a cell of the current track (empty outside the table).
    static juce::String CellText (int column, int voice);
    // Applies a value of a number column (the stored value: channel 0..15, volume, pan 0..127,
    // pitch) to the edited voice and, with the command key, the voices after it.
    static void ApplyValue (int column, int voice, int value, bool following);

    CVPNumeric m_numeric;
};

extern const int gVoiceColumnWidths[CVoicePanel::kNumColumns];
extern int32_t gVoiceEditColumn;
extern int32_t gVoiceEditVoice;
extern int32_t gVoiceEditRect[4];
