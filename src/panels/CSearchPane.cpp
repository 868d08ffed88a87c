/*
 * Hands the closing editor's text to the library panel's search.
 */
#include "panels/CSearchPane.h"
#include "panels/CLibraryPanel.h"

void CSearchPane::editorAboutToBeHidden (juce::TextEditor* ed)
{
    CEditBox::editorAboutToBeHidden (ed);
    const juce::String text = ed != nullptr ? ed->getText() : getText();
    // An unchanged text keeps its position, so closing the editor again moves on from the last
    // match.
    if (text != gLibrarySearchText)
        gLibrarySearchPos = -1;
    gLibrarySearchText = text;
    if (gLibraryPanel != nullptr)
        gLibraryPanel->Search();
}
