#pragma once
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// A one-line text field of the item dialogs (title texts, headers): light grey, and it tells
// its dialog when it takes the focus, so that the dialog's font controls follow the field.
class CItemEditBox : public juce::TextEditor
{
public:
    CItemEditBox();
    void focusGained (juce::Component::FocusChangeType cause) override;

    std::function<void()> onFocus;
};

// Replaces the field's text by the text with `insert` put in at the caret (the field's
// listeners are told later, by the framework's message) and leaves the caret after it.
void InsertAtCaret (juce::TextEditor& field, const juce::String& insert);
