/*
 * Gives a grey text field that reports gaining focus through onFocus, and a helper that splices
 * text in at the caret.
 */
#include "controls/CItemEditBox.h"
#include <algorithm>

CItemEditBox::CItemEditBox()
{
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffe0e0e0));
    setColour (juce::TextEditor::textColourId, juce::Colours::black);
}

void CItemEditBox::focusGained (juce::Component::FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
    if (onFocus)
        onFocus();
}

void InsertAtCaret (juce::TextEditor& field, const juce::String& insert)
{
    const juce::String text = field.getText();
    // Clamped to stay inside the text. With "abcd", caret 2 and insert "X", the result is "abXcd"
    // with caret 3.
    const int caret = std::clamp (field.getCaretPosition(), 0, text.length());
    field.setText (text.substring (0, caret) + insert + text.substring (caret), true);
    field.setCaretPosition (caret + insert.length());
}
