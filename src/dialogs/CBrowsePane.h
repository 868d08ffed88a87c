#pragma once
#include <cstdint>
#include "controls/CLookAndFeel.h"
#include "controls/CPane.h"
#include "dialogs/CPanelListBox.h"

// The instrument columns of the instrument chooser: reads the chooser's device, library and
// instrument (gPickInstrument) and writes the choice back. The sound-map libraries keep their
// instruments in one flat list, so the browser shows a single column of them. Message thread.
class CBrowsePane : public CPane
{
public:
    static constexpr int kMaxColumns = 5;
    static constexpr int kMaxRows = 256;

    struct TBrowseRow
    {
        int32_t instrument; // library index; -1 a folder
        juce::String name;
    };
    struct TBrowseColumn
    {
        int32_t kind = 0;   // 0 the library's top level
        int32_t numRows = 0;
        int32_t selected = -1;
        TBrowseRow rows[kMaxRows];
    };

    CBrowsePane();
    ~CBrowsePane() override;
    // Rebuilds the columns from the chooser's device and library and shows them.
    void Fill();
    // A row chosen by the user.
    void RowSelected (int column, int row);
    void paint (juce::Graphics& g) override;
    void resized() override;

    int32_t m_numColumns = 0;
    TBrowseColumn m_columns[kMaxColumns];
    CScroLLBarLF m_lookAndFeel;
    CPanelListBox m_lists[kMaxColumns];

private:
    void LayOut();
};
