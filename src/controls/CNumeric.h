#pragma once
#include <cstdint>
#include "controls/CLabel.h"

class CNumericTextEditor;

// The numeric entry field: an integer within [min, max] shown as an integer, as hundredths
// with two decimals, or as a note name; changed by typing, by dragging up or down (one step
// per 3 pixels) or by the wheel (committed 250 ms after the last step). Listeners hear of a
// change through labelTextChanged; the setters never notify. Message thread only.
class CNumeric : public CLabel, public juce::Timer
{
public:
    CNumeric();

    void SetHundredths (bool on) { m_bHundredths = on; }
    void SetPitchMode (bool on) { m_bPitchMode = on; }
    void SetRange (int min, int max) { m_min = min; m_max = max; }
    void SetValue (int value);
    void SetRangeAndValue (int value, int min, int max);
    // The value read from the shown text (the editor's while it is open). Pitch mode returns
    // the parsed pitch unclamped; otherwise the result is clamped to the range.
    int GetValue();
    juce::String FormatValue (int value) const;
    int Clamp (int v) const { return v < m_min ? m_min : juce::jmin (v, m_max); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    juce::TextEditor* createEditorComponent() override;
    // Typed text that is no number ("abc") gives the field back the value it held before.
    void editorShown (juce::TextEditor* editor) override;
    void textWasEdited() override;
    void ThemeChanged() override;
    void timerCallback() override;

    // Step of drag and wheel at local x (big step in the left half of a hundredths field).
    int StepAt (int x, int width) const;

    static constexpr int kWheelCommitMs = 250;
    bool m_bHundredths = false;
    bool m_bChanged = false;   // stepped since the last press; notification still due
    bool m_bPitchMode = false;
    bool m_bBlankAtMin = false;
    int32_t m_maxLength = -1;  // editor character limit, -1 none
    int32_t m_bigStep = 10;
    int32_t m_step = 1;
    int32_t m_min = 0;
    int32_t m_max = 0x7FFF;
    int32_t m_lastMouse[2] = { 0, 0 };
    CNumericTextEditor* m_editor = nullptr; // owned by the framework label

private:
    void NotifyChanged();
    juce::Point<int> m_pressScreenPos;
    juce::String m_textBeforeEdit;
};

// The editor a numeric field opens for typing; dragging in it steps the value instead of
// selecting text.
class CNumericTextEditor : public juce::TextEditor
{
public:
    explicit CNumericTextEditor (CNumeric* owner) : m_owner (owner) {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    int32_t m_lastMouse[2] = { 0, 0 };
    CNumeric* m_owner; // not owned
};
