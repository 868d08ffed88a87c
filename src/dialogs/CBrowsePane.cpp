/*
 * Shows the chooser's path through the sound library as side-by-side lists and turns a clicked row
 * into a new path or instrument. Fill walks the path from the top, lets AddColumn build a column
 * for each level that has rows, and hands over to LayOut, which copies the rows into the list
 * boxes. RowSelected changes the path in gPickInstrument and calls Fill again when a folder was
 * opened. The path is shared state that both methods correct: a level without folders is set to
 * -1, and the levels below are then looked up with that value.
 */
#include "dialogs/CBrowsePane.h"
#include <algorithm>
#include <cstring>
#include "libraries/CSoundMaps.h"
#include "dialogs/CPickInstrument.h"

CBrowsePane::CBrowsePane()
{
    // All five lists stay children for the life of the pane; LayOut hides those without a column.
    for (int c = 0; c < kMaxColumns; ++c)
        addAndMakeVisible (m_lists[c]);
    setLookAndFeel (&m_lookAndFeel);
}

// The look-and-feel is a member and is destroyed before the component base, so it must be detached
// first.
CBrowsePane::~CBrowsePane() { setLookAndFeel (nullptr); }

// Fills the next free column with folders first and instruments after them. A row below numFolders
// is therefore the folder's own index at that level, which RowSelected relies on. Needs a chooser,
// and a column count that Fill has reset.
void CBrowsePane::AddColumn (int kind, int folders, const std::function<TBrowseRow (int)>& folderAt, int m, int s,
                             int c, int g, int selectedFolder)
{
    CPickInstrument* pick = gPickInstrument;
    TBrowseColumn& column = m_columns[m_numColumns++];
    column.kind = kind;
    column.rows.clear();
    for (int i = 0; i < folders; ++i)
        column.rows.push_back (folderAt (i));
    column.numFolders = folders;
    // Below the top, a column lists instruments only when its parent level is chosen. With no
    // submenu chosen, a section column would otherwise repeat the instruments already listed in
    // the submenu column.
    const bool instrumentsHere = kind == 0 || (kind == 1 && m != -1) || (kind == 2 && s != -1) || (kind == 3 && c != -1) || kind == 4;
    const int count = instrumentsHere ? gSoundMaps.CountMenuInstruments (pick->m_device, pick->m_library, m, s, c, g) : 0;
    for (int i = 0; i < count; ++i)
        column.rows.push_back ({ gSoundMaps.GetMenuInstrumentIndex (pick->m_device, pick->m_library, m, s, c, g, i), m, s, c, g,
                                 gSoundMaps.GetMenuInstrumentName (pick->m_device, pick->m_library, m, s, c, g, i) });
    column.numRows = (int) column.rows.size();
    // A path index beyond the folders selects nothing.
    column.selected = selectedFolder >= 0 && selectedFolder < folders ? selectedFolder : -1;
    // The current instrument, if listed here, takes the selection from the open folder.
    for (int r = folders; r < column.numRows; ++r)
        if (column.rows[(size_t) r].instrument == pick->m_instrument)
            column.selected = r;
    if (kind == 4 && (column.selected < 0 || column.rows[(size_t) column.selected].instrument != pick->m_instrument))
        column.selected = -1;
}

void CBrowsePane::Fill()
{
    // The reset comes before the null test, so without a chooser the pane ends up empty instead of
    // keeping old rows.
    m_numColumns = 0;
    for (TBrowseColumn& c : m_columns)
    {
        c.numRows = c.numFolders = 0;
        c.selected = -1;
        c.rows.clear();
    }
    m_numMenus = m_numSubMenus = m_numSections = m_numGroups = m_numInstruments = 0;
    CPickInstrument* pick = gPickInstrument;
    if (pick != nullptr)
    {
        const int id = pick->m_device, lib = pick->m_library;
        const CSoundMaps& maps = gSoundMaps;
        const auto folder = [] (int m, int s, int c, int g, const juce::String& name) { return TBrowseRow { -1, m, s, c, g, name }; };

        m_numMenus = maps.CountMenus (id, lib);
        if (m_numMenus == 0)
            pick->m_menu = -1;
        const int top = maps.CountMenuInstruments (id, lib, -1, -1, -1, -1);
        // Three menus and two top-level instruments make five rows: 0 to 2 are folders, 3 and 4
        // instruments. With neither there is no column.
        if (m_numMenus > 0 || top > 0)
            AddColumn (0, m_numMenus, [&] (int i) { return folder (i, -1, -1, -1, maps.GetMenuName (id, lib, i)); }, -1, -1, -1, -1,
                       pick->m_menu);
        else
            pick->m_menu = -1;

        // Read only after the level above has been corrected; the same order holds for s, c and g
        // below.
        const int m = pick->m_menu;
        m_numSubMenus = m >= 0 ? maps.CountSubMenus (id, lib, m) : 0;
        if (m_numSubMenus == 0)
            pick->m_subMenu = -1;
        if (m_numSubMenus > 0 || (m != -1 && maps.CountMenuInstruments (id, lib, m, -1, -1, -1) > 0))
            AddColumn (1, m_numSubMenus, [&] (int i) { return folder (m, i, -1, -1, maps.GetSubMenuName (id, lib, m, i)); }, m, -1,
                       -1, -1, pick->m_subMenu);
        else
            pick->m_subMenu = -1;

        const int s = pick->m_subMenu;
        // Asked even when s is -1, so sections that hang directly on a menu still get a column.
        m_numSections = maps.CountSections (id, lib, m, s);
        if (m_numSections == 0)
            pick->m_section = -1;
        if (m_numSections > 0 || (s != -1 && maps.CountMenuInstruments (id, lib, m, s, -1, -1) > 0))
            AddColumn (2, m_numSections, [&] (int i) { return folder (m, s, i, -1, maps.GetSectionName (id, lib, m, s, i)); }, m, s,
                       -1, -1, pick->m_section);
        else
            pick->m_section = -1;

        const int c = pick->m_section;
        m_numGroups = maps.CountGroups (id, lib, m, s, c);
        if (m_numGroups == 0)
            pick->m_group = -1;
        if (m_numGroups > 0 || (c != -1 && maps.CountMenuInstruments (id, lib, m, s, c, -1) > 0))
        {
            AddColumn (3, m_numGroups, [&] (int i) { return folder (m, s, c, i, maps.GetGroupName (id, lib, m, s, c, i)); }, m, s, c,
                       -1, pick->m_group);
            const int g = pick->m_group;
            if (g != -1)
            {
                // The last column has no folders, so the empty function passed for them is never
                // called.
                m_numInstruments = maps.CountMenuInstruments (id, lib, m, s, c, g);
                if (m_numInstruments > 0)
                    AddColumn (4, 0, {}, m, s, c, g, -1);
            }
        }
        else
            pick->m_group = -1;
    }
    // Also runs with no columns, to hide the lists of the previous content.
    LayOut();
    repaint();
}

void CBrowsePane::LayOut()
{
    const auto b = getLocalBounds();
    // The guard avoids dividing by zero. A width of 506 with five columns gives 100 each, and a
    // list 91 wide inside.
    const int cw = m_numColumns > 0 ? std::max (0, b.getWidth() - 6) / m_numColumns : 0;
    // Selecting rows from code makes a list box report a change just as a click does; the flag is
    // up for that stretch so the two can be told apart.
    gBrowseGuard = true;
    for (int c = 0; c < kMaxColumns; ++c)
    {
        CPanelListBox& list = m_lists[c];
        if (c >= m_numColumns)
        {
            list.setVisible (false);
            continue;
        }
        const TBrowseColumn& column = m_columns[c];
        list.setBounds (b.getX() + 7 + c * cw, b.getY() + 7, std::max (0, cw - 9), std::max (0, b.getHeight() - 14));
        list.setVisible (true);
        list.m_texts.clearQuick();
        list.m_ids.clearQuick();
        for (int r = 0; r < column.numRows; ++r)
        {
            list.m_texts.add (column.rows[(size_t) r].name);
            list.m_ids.add (column.rows[(size_t) r].instrument);
        }
        list.m_column = c;
        // The list must learn its new row count before a row is selected or scrolled to.
        list.updateContent();
        if (column.selected >= 0 && column.selected < column.numRows)
        {
            list.selectRow (column.selected);
            list.scrollToEnsureRowIsOnscreen (column.selected);
        }
        else
            list.deselectAllRows();
    }
    gBrowseGuard = false;
}

void CBrowsePane::resized() { LayOut(); }

// Takes a row by its place in the column: below numFolders it opens a folder, up to numRows it
// picks an instrument, and beyond that it changes no selection.
void CBrowsePane::RowSelected (int column, int row)
{
    CPickInstrument* pick = gPickInstrument;
    if (pick == nullptr || column < 0 || column >= m_numColumns || row < 0)
        return;
    const TBrowseColumn& c = m_columns[column];
    const bool folder = row < c.numFolders;
    const bool instrument = ! folder && row < c.numRows;
    bool refill = false;
    switch (c.kind)
    {
        case 0:
            // Opening a folder points the deeper levels at their first entry, 0, and asks for a
            // rebuild. Picking an instrument ends the path at this level with -1 and leaves the
            // columns as they are. The next three cases follow the same pattern.
            if (folder)
                pick->m_menu = row, pick->m_subMenu = pick->m_section = pick->m_group = 0, refill = true;
            else if (instrument)
                pick->m_instrument = c.rows[(size_t) row].instrument, pick->m_menu = -1;
            break;
        case 1:
            if (folder)
                pick->m_subMenu = row, pick->m_section = pick->m_group = 0, refill = true;
            else if (instrument)
                pick->m_instrument = c.rows[(size_t) row].instrument, pick->m_subMenu = -1;
            break;
        case 2:
            if (folder)
                pick->m_section = row, pick->m_group = 0, refill = true;
            else if (instrument)
                pick->m_instrument = c.rows[(size_t) row].instrument, pick->m_section = -1;
            break;
        case 3:
            if (folder)
                pick->m_group = row, refill = true;
            else if (instrument)
                pick->m_instrument = c.rows[(size_t) row].instrument, pick->m_group = -1;
            break;
        case 4:
            // The instrument is looked up from the current path, with the row as its place in the
            // group.
            if (row < m_numInstruments)
                pick->m_instrument = gSoundMaps.GetMenuInstrumentIndex (pick->m_device, pick->m_library, pick->m_menu, pick->m_subMenu,
                                                                        pick->m_section, pick->m_group, row);
            break;
        default:
            break;
    }
    // the path is made valid from the top
    const int id = pick->m_device, lib = pick->m_library;
    // Each test uses the parents corrected just before it. If the new menu has no submenus, the 0
    // set above becomes -1, and sections are then counted for -1.
    if (gSoundMaps.CountMenus (id, lib) == 0)
        pick->m_menu = -1;
    if (gSoundMaps.CountSubMenus (id, lib, pick->m_menu) == 0)
        pick->m_subMenu = -1;
    if (gSoundMaps.CountSections (id, lib, pick->m_menu, pick->m_subMenu) == 0)
        pick->m_section = -1;
    if (gSoundMaps.CountGroups (id, lib, pick->m_menu, pick->m_subMenu, pick->m_section) == 0)
        pick->m_group = -1;
    // Fill works the selection out from the path; otherwise the row is stored here, so that a
    // later LayOut, for example after a resize, selects it again.
    if (refill)
        Fill();
    else if (folder || instrument)
        m_columns[column].selected = row;
    repaint();
}

void CBrowsePane::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    // Returning here also keeps the division below from meeting zero columns.
    if (m_numColumns == 0)
    {
        const auto r = juce::Rectangle<int> (b.getX() + 50, b.getY() + 50, std::max (0, b.getWidth() - 100),
                                             std::max (0, b.getHeight() - 100)).toFloat();
        g.setColour (juce::Colour (0xffeeeeeeu));
        g.drawRoundedRectangle (r, 5.0f, 2.0f);
        g.drawText (TRANS ("There was no definition file found!"), r, juce::Justification::centred, true);
        return;
    }
    // The same column width as in LayOut, so that each frame runs 4 pixels outside its list on all
    // sides.
    const int cw = std::max (0, b.getWidth() - 6) / m_numColumns;
    for (int c = 0; c < m_numColumns; ++c)
    {
        // The frame is brighter while the list or a component inside it has the keyboard focus.
        g.setColour (juce::Colour (m_lists[c].hasKeyboardFocus (true) ? 0xffeeeeeeu : 0xffb0b0b0u));
        g.drawRoundedRectangle ((float) (b.getX() + 3 + c * cw), (float) (b.getY() + 3), (float) (cw - 1),
                                (float) std::max (0, b.getHeight() - 6), 5.0f, 2.0f);
    }
}
