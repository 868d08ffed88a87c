#pragma once
#include <cstdint>
#include <functional>
#include <vector>
#include "controls/CLookAndFeel.h"
#include "controls/CPane.h"
#include "dialogs/CPanelListBox.h"

// The instrument columns of the instrument chooser: the library's menus, submenus, sections,
// groups and a group's instruments, one column per level of the chooser's path (folders first,
// then the instruments at that level). Reads the chooser's device, library, path and
// instrument (gPickInstrument) and writes the choice back. Message thread.
class CBrowsePane : public CPane
{
public:
    static constexpr int kMaxColumns = 5;

    struct TBrowseRow
    {
        int32_t instrument; // library index; -1 a folder
        int32_t menu, subMenu, section, group; // -1 where the row does not go that deep
        juce::String name;
    };
    struct TBrowseColumn
    {
        int32_t kind = 0;   // 0 menus, 1 submenus, 2 sections, 3 groups, 4 a group's instruments
        int32_t numRows = 0;
        int32_t numFolders = 0;
        int32_t selected = -1;
        std::vector<TBrowseRow> rows;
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
    int32_t m_numMenus = 0, m_numSubMenus = 0, m_numSections = 0, m_numGroups = 0, m_numInstruments = 0;
    TBrowseColumn m_columns[kMaxColumns];
    CScroLLBarLF m_lookAndFeel;
    CPanelListBox m_lists[kMaxColumns];

private:
    void LayOut();
    // Adds a column of kind: count folder rows (path from at(i)), then the instruments at path.
    void AddColumn (int kind, int folders, const std::function<TBrowseRow (int)>& folderAt, int m, int s, int c, int g,
                    int selectedFolder);
};
