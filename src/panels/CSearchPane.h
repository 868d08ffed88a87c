#pragma once
#include "controls/CEditBox.h"

// The library panel's search field: closing its editor (Return, Escape, focus lost) searches;
// a changed text starts again from the top.
class CSearchPane : public CEditBox
{
public:
    void editorAboutToBeHidden (juce::TextEditor* ed) override;
};
