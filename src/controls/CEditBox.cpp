#include "controls/CEditBox.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"

CEditBox::CEditBox()
{
    setJustificationType (juce::Justification::centredLeft);
    setEditable (true, false, false);
    setBorderSize ({ 3, 3, 3, 3 });
    setAlwaysOnTop (true);
    setFont (juce::Font (14.0f));
}

void CEditBox::paint (juce::Graphics& g)
{
    juce::Label::paint (g);
    if (CTheme::Index() != 0)
        DrawFlatBevel (g, getWidth(), getHeight());
}

juce::TextEditor* CEditBox::createEditorComponent()
{
    auto* ed = juce::Label::createEditorComponent();
    m_editor = ed;
    ed->setIndents (2, 1);
    ed->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFFE0E0E0u));
    return ed;
}

void CEditBox::editorAboutToBeHidden (juce::TextEditor* ed)
{
    m_caretPos = ed->getCaretPosition();
    m_editor = nullptr;
    juce::Label::editorAboutToBeHidden (ed);
}

void CEditBox::inputAttemptWhenModal()
{
    // While editing, the label is the modal component. The framework also calls this when a
    // window it blocks is moved or restacked (a window manager restacks the main window when
    // the dialog is clicked), with no button down: the editor just opened closed before the
    // first key and the text typed went nowhere. A click elsewhere still ends the editing.
    if (m_editor != nullptr && m_editor->hasKeyboardFocus (true) && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    juce::Label::inputAttemptWhenModal();
}

void CEditBox::ThemeChanged()
{
    CTheme::ApplyFieldColours (*this, IsDialogControl());

    auto* ed = getCurrentTextEditor();
    if (ed != nullptr && m_editor != nullptr)
    {
        // Re-set the text so that all of it takes the new colours.
        const auto range = ed->getHighlightedRegion();
        const int caret = ed->getCaretPosition();
        const auto text = ed->getText();
        ed->setColour (juce::TextEditor::textColourId, findColour (juce::TextEditor::textColourId));
        ed->setColour (juce::TextEditor::backgroundColourId, findColour (juce::TextEditor::backgroundColourId));
        ed->clear();
        ed->setText (text, false);
        ed->setCaretPosition (caret);
        ed->setHighlightedRegion (range);
        ed->setColour (juce::CaretComponent::caretColourId, findColour (juce::Label::textColourId));
    }
}
