#pragma once
#include "controls/CPane.h"

// One music-font glyph beside a dialog's control (the segno and coda signs). Message thread.
class CSymbolPane : public CPane
{
public:
    explicit CSymbolPane (uint16_t glyph = 0) : m_glyph (glyph) { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics& g) override;

    uint16_t m_glyph;
};
