#pragma once
#include "controls/CSectionPane.h"

class CSymbolPanel;

// One section of the Symbols page: a title bar over one palette's tool box. A click on the
// title makes the palette current, the mark at the title's right end opens and closes the
// section, a double click closes it, and a drag of the title reorders the sections.
// Message thread only.
class CTBContainer : public CSectionPane
{
public:
    static constexpr int kTitleHeight = 22, kMargin = 4, kToggleZone = 16;
    static constexpr int kDragStart = 2, kDropMinimum = 3;

    // Keeps a dragged section in its column: x stays, y within 0..m_maxY.
    class CConstrain : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                          bool top, bool left, bool bottom, bool right) override;
        int32_t m_maxY = 0;
    };

    CTBContainer();

    // Shows palette `id` (its box from `panel`) in the section; with relayout the whole column
    // is stacked again, the layout stored and the box's tool republished.
    void SetPalette (CSymbolPanel& panel, int id, bool relayout);
    // Sizes the section to its box (open) or its title (closed).
    void LayoutSection (bool restackAll);
    CSymbolPanel* GetPanel() const { return m_pPanel; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    int32_t m_type = -1;
    bool m_bOpen = true;
    CConstrain m_constrain;
    juce::ComponentDragger m_dragger;
    bool m_bDragging = false;

private:
    bool InToggleZone (const juce::MouseEvent& e) const { return e.x > getWidth() - kToggleZone; }
    CSymbolPanel* m_pPanel = nullptr;
};
