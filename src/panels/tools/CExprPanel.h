#pragma once
#include <vector>
#include "controls/CButton.h"
#include "controls/CSectionPane.h"
#include "panels/tools/CExprDragSource.h"

// The Text page's expression list: every definition of the expression library in a grid of
// three columns, the program's own first and, below a line, the user's. The chosen one is what
// the pencil inserts; a cell dragged 11 pixels goes onto the page ("ExprDrop"). "Insert",
// "Delete" and "Edit" (or a double click) change the user's definitions, saved at once; typing
// the start of a name selects it. Message thread only.
class CExprPanel : public CSectionPane, public juce::DragAndDropContainer, public CExprDragSource
{
public:
    static constexpr int kTypingWindowMs = 750;
    static constexpr int kDragThreshold = 11;

    CExprPanel();

    // Typed letters search the names by their longest matching start; true when taken.
    bool FindByTyping (const juce::KeyPress& key);
    bool FindByTypingAt (const juce::KeyPress& key, juce::int64 nowMs);
    juce::Rectangle<int> CellRect (int n) const;
    // The library index of the cell under a local point, -1 none (the layout last painted).
    int IndexAt (juce::Point<int> p) const;
    int GetSelection() const { return m_selection; }
    void Select (int index);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* b) override;

    struct TCell
    {
        int cell, index;
    };
    int32_t m_selection = -1;
    int32_t m_rowHeight = 20;
    int32_t m_colWidth = 71;
    CButton m_editBtn, m_deleteBtn, m_insertBtn;
    juce::StringArray m_names;
    std::vector<TCell> m_cells;

private:
    // The cells in display order, defaults first; names taken from the library.
    void Relist();
    void EnableDelete();
    void RelayoutTab();
};

// The search typed so far and when it lapses (one search in the program at a time).
extern juce::String& gExprSearchText;
extern juce::int64& gExprSearchDeadline;
