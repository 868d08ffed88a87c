/*
 * Holds the modal state from gaining the focus until Escape, a click outside or destruction. The
 * first two go through GiveFocusBack. Theme changes recolour the editor in place.
 */
#include "controls/CTextEditor.h"
#include "controls/CColorListenerList.h"
#include "controls/CTheme.h"
#include "views/CMainView.h"

CTextEditor::CTextEditor() = default;

CTextEditor::~CTextEditor()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
    // The listener list outlives this editor and must not keep a pointer to it.
    CColorListenerList::Get().RemoveColorListener (this);
}

void CTextEditor::focusGained (juce::Component::FocusChangeType)
{
    // Focus can return while the editor is already modal; the check stops it from entering that
    // state twice.
    if (! isCurrentlyModal (false))
        enterModalState (true, nullptr, false);
}

void CTextEditor::GiveFocusBack()
{
    if (gMainView != nullptr)
        gMainView->grabKeyboardFocus();
    if (isCurrentlyModal (false))
        exitModalState (0);
}

void CTextEditor::inputAttemptWhenModal() { GiveFocusBack(); }

void CTextEditor::escapePressed() { GiveFocusBack(); }

void CTextEditor::ThemeChanged()
{
    setColour (juce::TextEditor::textColourId, CTheme::Colour (27));
    setColour (juce::TextEditor::backgroundColourId, CTheme::Colour (26));
    setColour (juce::TextEditor::outlineColourId, CTheme::Colour (30));
    setColour (juce::TextEditor::focusedOutlineColourId, CTheme::Colour (31));
    setColour (juce::TextEditor::highlightColourId, CTheme::Colour (28));
    setColour (juce::TextEditor::highlightedTextColourId, CTheme::Colour (29));
    if (hasKeyboardFocus (false))
    {
        // existing text keeps the colour it was typed in: set it again
        const int caret = getCaretPosition();
        const juce::String text = getText();
        // setText does nothing when the text is unchanged, so the editor is emptied first. Passing
        // false keeps listeners from seeing an edit, and the caret is restored because clearing
        // moves it.
        clear();
        setText (text, false);
        setCaretPosition (caret);
    }
    setColour (juce::CaretComponent::caretColourId, CTheme::Colour (27));
}
