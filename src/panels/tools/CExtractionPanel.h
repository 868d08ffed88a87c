#pragma once
#include "controls/CSectionPane.h"
#include "panels/tools/CExprDragSource.h"

// The words that tell players sharing a staff how to divide the music ("divisi", "unison",
// "tutti", "solo", "a1"-"a4"), in a grid of three columns on the Text page. The chosen word is
// what the pencil inserts, as an expression carrying the word's kind; a word can also be dragged
// onto the page. Message thread only.
class CExtractionPanel : public CSectionPane, public juce::DragAndDropContainer, public CExprDragSource
{
public:
    static constexpr int kNumWords = 8;

    CExtractionPanel();

    // The word's kind: 0 none (divisi), 1 unison or tutti, 2 solo, 3-6 a1-a4.
    static int KindOfCell (int cell);
    // The word cell of a kind (0-6); -1 for others.
    static int CellOfKind (int kind);
    // The cell under a local point; -1 outside the eight.
    int CellAt (juce::Point<int> p) const;
    juce::Rectangle<int> CellRect (int cell) const;
    int GetSelection() const { return m_selection; }
    void SetSelection (int cell);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    int32_t m_selection = -1;
    int32_t m_rowHeight = 20;
    int32_t m_colWidth = 71;
};

extern const juce::String gExtractionTexts[CExtractionPanel::kNumWords];
