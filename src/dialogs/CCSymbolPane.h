#pragma once
#include <vector>
#include "controls/CPane.h"

class CDialog;

// The grid of the symbol chooser: every character the font draws, one per cell, with its
// ordinal; a press chooses a cell, a double press ends the dialog with OK, forward-delete
// chooses none. Message thread.
class CCSymbolPane : public CPane
{
public:
    CCSymbolPane();
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // Fills m_chars with the codes from 0 to 61439 that m_font draws.
    void CollectChars();
    // The cell of a code; -1 when the font does not draw it.
    int CellOf (int code) const;
    int Rows() const { return m_columns > 0 ? ((int) m_chars.size() + m_columns - 1) / m_columns : 0; }

    static constexpr int kLastCode = 0xEFFF;

    juce::Font m_font;
    juce::String m_fontFamily; // what CollectChars looks up
    int32_t m_fontStyle = 0;
    bool m_bShowRemove = false;
    int32_t m_char = 0;
    int32_t m_cellHeight = 90;
    int32_t m_cellWidth = 70;
    int32_t m_columns = 10;
    CDialog* m_pDialog = nullptr;
    std::vector<int32_t> m_chars;
};
