#pragma once
#include "controls/CCheckBox.h"
#include "controls/CPane.h"

// The articulation inspector's grid of marks: 26 standard marks ("Normal") or 12 jazz marks
// ("Jazz"), 11 cells of 24 pixels a row from (1, 30). A chosen cell becomes gCurArticulation and
// is posted to the owner as a command message.
class CMarkTablePane : public CPane
{
public:
    static constexpr int kNormalCells = 26;
    static constexpr int kJazzCells = 12;

    void CreateButtons (juce::Component* owner);
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* b) override;

    // The cell under a point of the shown side, -1 for none.
    int CellAt (juce::Point<int> p) const;
    int GridHeight() const { return m_bJazz ? 49 : 73; }

    CRadioBtn m_normalBtn, m_jazzBtn;
    juce::Component* m_pOwner = nullptr;
    bool m_bJazz = false;
};
