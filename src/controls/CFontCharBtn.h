#pragma once
#include "app/TFontInfo.h"
#include "controls/CButton.h"

// A toggle-like button showing one character of the music font.
class CFontCharBtn : public CButton
{
public:
    void Create (juce::Component* parent, juce::Button::Listener* listener, int glyph, bool showMenuArrow);

    void mouseDown (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
    virtual void DrawGlyph (juce::Graphics& g, bool isMouseOver, bool isDown);
    // The music-font record the glyph is drawn with (its size is replaced by m_fontHeight).
    virtual TFontInfo GetGlyphFont();

    int32_t m_glyph = 0;  // code point
    bool m_bShowMenuArrow = false;
    juce::Colour m_colourOff;
    juce::Colour m_colourOn;
};
