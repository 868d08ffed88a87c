#pragma once
#include "controls/CPane.h"
#include "commands/CurrentRecords.h"
#include "panels/layout/CTableListBox.h"

// The parts table of the "Active Parts" page: row 0 the main score, then one row per
// instrument entry of the main score's linked parts, with the part or track name, the voice
// the entry takes and its divisi state. It keeps no data: every callback reads gMainScore.
class CPartsTable : public CPane, public juce::TableListBoxModel
{
public:
    static constexpr int kRowHeight = 16;

    CPartsTable();
    void paint (juce::Graphics& g) override;
    int getNumRows() override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRow) override;
    void cellClicked (int row, int column, const juce::MouseEvent& e) override;

    CTableListBox m_list;
};
