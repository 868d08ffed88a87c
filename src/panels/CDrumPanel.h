#pragma once
#include "controls/CButton.h"
#include "controls/CColorListener.h"
#include "controls/CLookAndFeel.h"

// The "Note Settings" of the current drum-map entry: its pitch and drum name (a click opens
// the pitch menu), its voice as eight cells and its notehead (a click opens the notehead
// menu). The inspector handles its clicks with the press point.
class CDrumPanel : public CButton, public CColorListener
{
public:
    CDrumPanel() { setTriggeredOnMouseDown (true); }
    void paint (juce::Graphics& g) override;
    void ThemeChanged() override { repaint(); }

    juce::Rectangle<int> m_voiceCells[8];
    juce::Rectangle<int> m_headCell { 44, 80, 100, 24 };
    juce::Rectangle<int> m_pitchCell { 44, 5, 186, 20 };
};

// The look of the notehead menu: two noteheads per 28-pixel item, never text.
class CDrumLF : public CLookAndFeel
{
public:
    CDrumLF();
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
};
