#pragma once
#include "panels/tools/CSymbolPanel.h"

// The palettes at the mouse: a copy of the Symbols page in a call-out, showing the palettes
// open on the page (in table order) with the page's cell states. A chosen cell is chosen on
// the page and closes the call-out. Message thread only.
class CQuickSymbols : public CSymbolPanel
{
public:
    static constexpr int kWidth = 280; // the side panels' width

    CQuickSymbols();
    ~CQuickSymbols() override;

    // Takes the cell states and open sections of the tool panel's Symbols page and sizes the
    // panel to the open sections.
    void CopyFromSymbolPanel();
};

// QUICK_SYMBOLS_COMMAND: the quick-symbols call-out pointing at a screen point.
constexpr int kQuickSymbolsCommand = 0x6000;
void ShowQuickSymbols (juce::Point<int> screen);
// The command: the call-out at the mouse over the main view; nothing without a main view.
void RunQuickSymbolsCommand();
