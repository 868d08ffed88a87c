/*
 * Runs a numeric field that keeps its value only as text. SetValue formats a number into the text
 * and GetValue parses it back; a drag or wheel step reads the value, adds or subtracts a step and
 * formats the result. Steps change the text silently, and listeners are told when the drag is
 * released or the wheel timer fires. While the editor is open, GetValue reads the editor's text,
 * and a drag inside the editor steps through its owner in the same way.
 */
#include "controls/CNumeric.h"
#include "app/Helpers.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"
#include "app/TPreferences.h"
#include "items/CPitchUtil.h"

namespace
{
// Moves the pointer back to where the press was, so every step is measured from there.
void ReturnPointer (const juce::MouseEvent& e, juce::Point<int> screen)
{
    auto source = e.source;
    if (source.isMouse())
        source.setScreenPosition (screen.toFloat());
}
} // namespace

CNumeric::CNumeric()
{
    setJustificationType (juce::Justification::horizontallyCentred);
    setEditable (true, false, false);
    setBorderSize ({ 2, 2, 2, 2 });
    setAlwaysOnTop (true);
    setColour (juce::Label::backgroundColourId, juce::Colour (0xFFC0C0C0u).withAlpha (0.5f));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFFB0B0B0u));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF808080u));
}

juce::String CNumeric::FormatValue (int value) const
{
    // Clamping here lets callers pass a step beyond the range: 95 + 10 with a maximum of 100 is
    // shown as 100. Pitch mode is tested first, so it ignores the blank minimum and the
    // hundredths.
    const int v = Clamp (value);
    if (m_bPitchMode)
        return gPitchUtil.GetPitchText (v, 0, 0, gPrefs.m_middleC);
    if (v == m_min && m_bBlankAtMin)
        return {};
    if (m_bHundredths)
        return juce::String::formatted ("%.2f", (double) ((float) v / 100.0f));
    return juce::String (v);
}

void CNumeric::SetValue (int value) { setText (FormatValue (value), juce::dontSendNotification); }

void CNumeric::SetRangeAndValue (int value, int min, int max)
{
    // The range goes first because SetValue clamps to it: under an old maximum of 10, a value of
    // 50 would be shown as 10.
    SetRange (min, max);
    SetValue (value);
}

int CNumeric::GetValue()
{
    const juce::String t = getCurrentTextEditor() != nullptr ? getCurrentTextEditor()->getText() : getText();
    if (m_bPitchMode)
    {
        // At most 255 characters are copied into the zeroed buffer, so a terminating zero remains.
        char buffer[256] = {};
        const int n = juce::jmin (t.length(), 255);
        for (int i = 0; i < n; ++i)
            buffer[i] = (char) (t[i] & 0xFF);
        return gPitchUtil.ParsePitchText (buffer, 0, gPrefs.m_middleC);
    }
    if (m_bHundredths)
    {
        // The int conversion cuts off decimals, and 0.29 * 100 comes out just below 29 in floating
        // point. The nudge away from zero makes it 29.1, which gives 29 instead of 28.
        double x = t.getDoubleValue();
        if (x < 0)
            x -= 0.001;
        else if (x > 0)
            x += 0.001;
        const double scaled = x * 100.0;
        // Out-of-range text saturates before the int conversion, then clamps.
        const int v = scaled >= 2147483647.0 ? INT32_MAX : scaled <= -2147483648.0 ? INT32_MIN : (int) scaled;
        return Clamp (v);
    }
    const juce::int64 v = t.getLargeIntValue();
    return Clamp ((int) juce::jlimit ((juce::int64) INT32_MIN, (juce::int64) INT32_MAX, v));
}


void CNumeric::editorShown (juce::TextEditor* editor)
{
    m_textBeforeEdit = getText();
    CLabel::editorShown (editor);
}

void CNumeric::textWasEdited()
{
    if (m_bPitchMode)
        return;
    // The label already holds the typed text here. A digit is required besides the allowed
    // characters, so "12x" and a lone "-" are both undone; empty text passes only where blank
    // stands for the minimum.
    const juce::String t = getText().trim();
    const bool blank = t.isEmpty() && m_bBlankAtMin;
    const bool number = t.containsAnyOf ("0123456789") && t.containsOnly ("0123456789+-.,");
    if (! blank && ! number)
        setText (m_textBeforeEdit, juce::dontSendNotification);
}

int CNumeric::StepAt (int x, int width) const
{
    // With the default steps, a hundredths field 60 pixels wide moves by 0.10 at x = 20 and by
    // 0.01 at x = 40.
    return (m_bHundredths && x < width / 2) ? m_bigStep : m_step;
}

void CNumeric::NotifyChanged()
{
    const juce::String t = getText();
    // The label ignores a setText that changes nothing, and the steps have already put the new
    // text there silently. Clearing it first makes the second call count as a change, so listeners
    // hear of it.
    setText ({}, juce::dontSendNotification);
    setText (t, juce::sendNotificationSync);
}

void CNumeric::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    m_bChanged = false;
    m_lastMouse[0] = e.x;
    m_lastMouse[1] = e.y;
    m_pressScreenPos = e.getMouseDownScreenPosition();
    SaveModifierKeys (e.mods);
    juce::Label::mouseDown (e);
}

void CNumeric::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    SaveModifierKeys (e.mods);
    SetCursor (this, 0);
    const int dy = e.y - m_lastMouse[1];
    if (dy == 0)
        return;
    const int v = GetValue();
    const int s = StepAt (e.x, getWidth());
    int next;
    // Up is negative y: pressed at 20 and dragged to 17, dy is -3 and the value rises one step.
    // The start point then returns to the press, as does a mouse pointer, so the next step is
    // measured afresh. Smaller moves leave the start point alone and so add up.
    if (dy <= -3 && v < m_max)
        next = v + s;
    else if (dy >= 3 && v > m_min)
        next = v - s;
    else
        return;
    m_bChanged = true;
    m_lastMouse[0] = e.getMouseDownX();
    m_lastMouse[1] = e.getMouseDownY();
    ReturnPointer (e, e.getMouseDownScreenPosition());
    setText (FormatValue (next), juce::dontSendNotification);
}

void CNumeric::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    SaveModifierKeys (e.mods);
    SetCursor (this, 1);
    ReturnPointer (e, e.getMouseDownScreenPosition());
    // A press without a step goes to the label, which opens the editor on a click. After a step
    // the due notification is sent instead, and no editor opens.
    if (! m_bChanged)
        juce::Label::mouseUp (e);
    else
        NotifyChanged();
}

void CNumeric::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    const int s = StepAt (e.x, getWidth());
    const int v = GetValue();
    const int next = wheel.deltaY > 0 ? v + s : v - s;
    startTimer (kWheelCommitMs);
    m_bChanged = true;
    setText (FormatValue (next), juce::dontSendNotification);
}

void CNumeric::timerCallback()
{
    stopTimer();
    NotifyChanged();
}

void CNumeric::paint (juce::Graphics& g)
{
    juce::Label::paint (g);
    if (CTheme::Index() != 0)
        DrawFlatBevel (g, getWidth(), getHeight());
}

juce::TextEditor* CNumeric::createEditorComponent()
{
    auto* ed = new CNumericTextEditor (this);
    ed->setEscapeAndReturnKeysConsumed (true);
    m_editor = ed;
    ed->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    // The copied colours come first, so that the special editing colours, where set, replace them.
    copyAllExplicitColoursTo (*ed);
    if (isColourSpecified (juce::Label::textWhenEditingColourId))
        ed->setColour (juce::TextEditor::textColourId, findColour (juce::Label::textWhenEditingColourId));
    if (isColourSpecified (juce::Label::backgroundWhenEditingColourId))
        ed->setColour (juce::TextEditor::backgroundColourId, findColour (juce::Label::backgroundWhenEditingColourId));
    if (isColourSpecified (juce::Label::outlineWhenEditingColourId))
        ed->setColour (juce::TextEditor::outlineColourId, findColour (juce::Label::outlineWhenEditingColourId));
    if (m_maxLength != -1)
        ed->setInputRestrictions (m_maxLength);
    return ed;
}

void CNumeric::ThemeChanged()
{
    CTheme::ApplyFieldColours (*this, IsDialogControl());
}

void CNumericTextEditor::mouseDown (const juce::MouseEvent& e)
{
    m_lastMouse[0] = e.x;
    m_lastMouse[1] = e.y;
    juce::TextEditor::mouseDown (e);
}

void CNumericTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    SaveModifierKeys (e.mods);
    if (m_owner == nullptr)
        return;
    const int dy = e.y - m_lastMouse[1];
    if (dy == 0)
        return;
    // The owner reads this editor's text while it is open, so a step starts from what is typed,
    // even before it is committed.
    const int v = m_owner->GetValue();
    const int s = m_owner->StepAt (e.x, getWidth());
    int next;
    if (dy <= -3 && v < m_owner->m_max)
        next = v + s;
    else if (dy >= 3 && v > m_owner->m_min)
        next = v - s;
    else
        return;
    m_owner->m_bChanged = true;
    m_lastMouse[0] = e.getMouseDownX();
    m_lastMouse[1] = e.getMouseDownY();
    ReturnPointer (e, e.getMouseDownScreenPosition());
    // False keeps the editor from sending a change message; the label takes over the text when the
    // edit is committed.
    setText (m_owner->FormatValue (next), false);
}
