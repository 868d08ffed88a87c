#pragma once
#include "app/ToolIds.h"
#include "controls/CPane.h"

// One palette of the tool panel: a grid of square cells, each the icon of one tool cut from the
// palette's strip image. A click selects the cell's tool for the pencil and publishes it in the
// tool state; a Ctrl-click (or Alt+Shift-click) with notes selected applies it to them at once.
// Message thread only.
class CToolBox : public CPane
{
public:
    static constexpr int kMaxCells = 64;

    CToolBox() = default;
    ~CToolBox() override = default;

    virtual void PaintCell (juce::Graphics& g, int cell);
    virtual void DrawToolImage (juce::Graphics& g, int x, int y, int cell);
    virtual int GetBoxHeight() { return m_rows * m_cellSize; }
    virtual void SelectCell (int cell);
    virtual void ApplyToSelection (int cell);
    virtual int GetCellSize();
    virtual juce::Rectangle<int> ResizeBox();
    virtual void PublishTool();
    virtual void UpdateCells() {}
    virtual void AddControls() {}

    void Init (juce::Point<int> position, int toolSet, int count, int columns, int selected);
    void Reselect();
    void SetCellState (int cell, bool on);
    void SetCellValue (int cell, int value);
    // Takes the source's marked and enabled cells, selected cell and extra value; this box
    // becomes a copy whose clicks choose the cell in the tool panel's own box.
    void CopyState (const CToolBox& source);
    // A box of the quick-symbols call-out: marks its own cells, never switches the tool set.
    virtual void SetQuick (bool quick) { m_bQuick = quick; }
    // The cell under a point of the box whose value is not -1, or -1.
    int CellAt (juce::Point<int> p) const;
    int CellAt (const juce::MouseEvent& e) const { return CellAt (e.getPosition()); }
    juce::Rectangle<int> GetCellBounds (int cell) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    int GetSelected() const { return m_selected; }
    int GetCount() const { return m_count; }
    int GetValue (int cell) const { return juce::isPositiveAndBelow (cell, m_count) ? m_values[cell] : -1; }
    bool IsOn (int cell) const { return juce::isPositiveAndBelow (cell, m_count) && m_on[cell]; }
    int GetExtra() const { return m_extra; }

protected:
    // The tooltip of a cell: its tool's name and the key of its command.
    juce::String CellTip (int cell) const;

    int32_t m_values[kMaxCells] {};
    bool m_on[kMaxCells] {};
    bool m_enabled[kMaxCells] {};
    bool m_bQuickCopy = false;
    bool m_bQuick = false;
    int32_t m_toolSet = kNotesPalette;
    int32_t m_columns = 9;
    int32_t m_rows = 0;
    int32_t m_count = 0;
    int32_t m_extra = 0;
    int32_t m_selected = 0;
    int32_t m_cellSize = 28;
    juce::Image m_image;
    int32_t m_lastX = 0, m_lastY = 0;
    bool m_bStandalone = false;
};
