#pragma once
#include <cstdint>
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CDlgTableListBox.h"
#include "controls/CLookAndFeel.h"

class CDialog;

// A table whose rows its owner dialog draws and handles (CDialog's PaintTableRow,
// PaintTableCell and TableCellClicked): the owner is m_owner, else the parent when that is a dialog;
// without one nothing is drawn and clicks are ignored. The owner sets m_numRows and then
// calls updateContent on m_list. Message thread.
class CDlgTable : public juce::Component, public juce::TableListBoxModel
{
public:
    CDlgTable();
    ~CDlgTable() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getNumRows() override { return m_numRows; }
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent& e) override;

    CScroLLBarLF m_lookAndFeel; // made before the list and gone after it
    CDlgTableListBox m_list;
    CDialog* m_owner = nullptr;
    int32_t m_numRows = 0;

private:
    CDialog* Owner() const;
};
