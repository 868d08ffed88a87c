/*
 * Shows the known plug-ins, the black list and the search paths in tabs, and passes scan, remove
 * and clear requests to the engine and the list. Build must come first, as it supplies the list
 * and paths that the other methods work on. Both tables call back into this one object, which
 * tells them apart by the tab shown. Clicks set marks by row position, RemoveMarked acts on them,
 * and Refresh brings row counts and marks back in line after a change. Edited paths reach the
 * engine's path objects through CopyPaths, on Done or just before a scan.
 */
#include "dialogs/CScanDialog.h"
#include "audio/CAudioEngine.h"
#include "controls/CTheme.h"
#include "platform/CModalSeam.h"

CScanDialog* gScanDialog = nullptr;

namespace
{
constexpr int kMarked = 1;
const juce::Colour kCellLine = juce::Colour (0xffeeeeeeu).withAlpha (0.2f);

// XOR with 1 turns 0 into 1 and 1 back into 0, so a second click takes the mark off. A row outside
// the marks, such as -1, is ignored.
void MarkRow (std::vector<uint8_t>& marks, int row)
{
    if (row >= 0 && row < (int) marks.size())
        marks[(size_t) row] ^= kMarked;
}

bool IsMarked (const std::vector<uint8_t>& marks, int row)
{
    return row >= 0 && row < (int) marks.size() && marks[(size_t) row] == kMarked;
}
} // namespace

CScanDialog::CScanDialog() : CDialog ({}) { gScanDialog = this; }

CScanDialog::~CScanDialog()
{
    // The pages are members of this dialog, so the tabs let go of them before any member is
    // destroyed.
    if (m_tabs != nullptr)
        m_tabs->clearTabs();
    // m_lookAndFeel is declared last and so destroyed first; the panes must stop using it before
    // that.
    for (auto& pane : m_pathPanes)
        pane.setLookAndFeel (nullptr);
    // The pointer is cleared only if it still names this dialog, so that a newer one stays
    // registered.
    if (gScanDialog == this)
        gScanDialog = nullptr;
}

// Keeps pointers to the arguments, not copies, so the list and both paths must outlive the dialog.
void CScanDialog::Build (juce::KnownPluginList& knownList, juce::FileSearchPath& vstPaths, juce::FileSearchPath& vst3Paths)
{
    m_knownList = &knownList;
    m_pVstPaths = &vstPaths;
    m_pVst3Paths = &vst3Paths;
    SetDialogSize (960, 440);
    CreateControls();
    HideCancelButton();
    m_lookAndFeel.setColour (juce::Label::textColourId, juce::Colours::white);
    m_lookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colours::grey);
    m_lookAndFeel.setColour (juce::TextButton::textColourOffId, juce::Colours::grey);
    m_lookAndFeel.setColour (juce::TextButton::textColourOnId, juce::Colours::white);

    // a scroll bar beside more than 20 rows
    m_tabs = std::make_unique<CTabbedComponent> (0, 0);
    // The five plug-in columns add up to 860 pixels, which fit in 864; the wider size gives the
    // scroll bar 12 more.
    m_tabs->setBounds (8, 10, knownList.getNumTypes() > 20 ? 876 : 864, 384);
    addAndMakeVisible (*m_tabs);
    const juce::Colour tabColour = CTheme::Colour (19);
    // the path editors' own buttons take the same flat faces
    for (auto& pane : m_pathPanes)
        pane.setLookAndFeel (&m_lookAndFeel);
    // Pane indexes match the tab indexes of the path pages, which is why the array starts in use
    // at 1.
    m_pathPanes[1].m_path.setPath (vstPaths);
    m_pathPanes[2].m_path.setPath (vst3Paths);
    // The order of these four calls must match ETab, since CurrentTab returns the page's index and
    // is compared with those values.
    m_tabs->AddPage (TRANS ("Plugin List"), tabColour, &m_pluginTable);
    m_tabs->AddPage (TRANS ("VST 2.x Plugin Paths"), tabColour, &m_pathPanes[1]);
    m_tabs->AddPage (TRANS ("VST 3.x Plugin Paths"), tabColour, &m_pathPanes[2]);
    m_tabs->AddPage (TRANS ("Black Listed Plugins"), tabColour, &m_blacklistTable);
    for (int i = 0; i < m_tabs->getNumTabs(); ++i)
        m_tabs->setTabBackgroundColour (i, juce::Colours::transparentWhite);

    for (auto* table : { &m_pluginTable, &m_blacklistTable })
        table->m_owner = this;
    struct TColumn
    {
        const char* title;
        int width;
    };
    constexpr TColumn kColumns[] = { { "Name", 220 }, { "Format", 100 }, { "Category", 150 }, { "Manufacturer", 150 },
                                     { "Description", 240 } };
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    // Column ids start at 1 because the table header does not accept 0; GetPluginCellText switches
    // on the same ids 1 to 5.
    for (int i = 0; i < 5; ++i)
        m_pluginTable.m_list.getHeader().addColumn (TRANS (kColumns[i].title), i + 1, kColumns[i].width, 50, 500, flags);
    m_blacklistTable.m_list.getHeader().addColumn (TRANS ("Name"), 1, std::min (500, m_tabs->getWidth() - 8), 50, 500, flags);
    Refresh();

    // 24 below the table's bottom as the tabbed component places it (26 + 358)
    const int y = 26 + (m_tabs->getHeight() - 26) + 24;
    struct TButton
    {
        CButton* button;
        const char* text;
        int x, width;
    };
    const TButton buttons[] = { { &m_scanAUBtn, "Scan Audio Unit Plugins", 20, 150 }, { &m_scanVst2Btn, "Scan VST 2 Plugins", 180, 150 },
                                { &m_scanVst3Btn, "Scan VST 3 Plugins", 340, 150 }, { &m_removeBtn, "Remove Selected", 540, 130 },
                                { &m_clearBtn, "Clear List", 680, 130 } };
    // dialog-style buttons: the flat face with the text in it
    for (const auto& b : buttons)
        AddButton (b.button, this, { b.x, y, b.width, 25 }, true, TRANS (b.text));
    // no Audio Unit host on this system and no VST 2 SDK in this build
    for (auto* b : { &m_scanAUBtn, &m_scanVst2Btn })
    {
        b->setEnabled (false);
        b->setTooltip (TRANS ("Not available in this version"));
    }

    // Added last, so it lies above the tabs and buttons. In a width of 960 its left edge is at
    // (960 - 500) / 2 = 230.
    AddChildInRect (&m_progressPane, { (getWidth() - 500) / 2, 100, 500, 200 });
    m_progressPane.setVisible (false);
    // The pane's Cancel reports to this dialog's buttonClicked, which hides the pane.
    m_progressPane.m_cancelBtn.addListener (this);
}

// Call this after each change to the known list or black list; until then the tables keep their
// old row counts. Before Build it does nothing.
void CScanDialog::Refresh()
{
    if (m_knownList == nullptr)
        return;
    m_pluginTable.m_numRows = m_knownList->getNumTypes();
    m_blacklistTable.m_numRows = m_knownList->getBlacklistedFiles().size();
    // Resizing keeps the marks of the rows that remain and starts new rows at 0. A mark belongs to
    // a position, not to a plug-in.
    m_pluginMarks.resize ((size_t) m_pluginTable.m_numRows, 0);
    m_blacklistMarks.resize ((size_t) m_blacklistTable.m_numRows, 0);
    for (auto* table : { &m_pluginTable, &m_blacklistTable })
    {
        table->m_list.updateContent();
        table->m_list.repaint();
    }
}

void CScanDialog::CopyPaths()
{
    if (m_pVstPaths != nullptr)
        *m_pVstPaths = m_pathPanes[1].m_path.getPath();
    if (m_pVst3Paths != nullptr)
        *m_pVst3Paths = m_pathPanes[2].m_path.getPath();
}

void CScanDialog::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        CopyPaths();
        EndDialog (1);
    }
    else if (button == &m_progressPane.m_cancelBtn)
        ShowProgress (false);
    else if (button == &m_scanAUBtn)
        Scan (0);
    else if (button == &m_scanVst2Btn)
        Scan (1);
    else if (button == &m_scanVst3Btn)
        Scan (2);
    else if (button == &m_removeBtn)
        RemoveMarked();
    else if (button == &m_clearBtn)
        ClearShownList();
}

// The format is 0 for Audio Unit, 1 for VST 2 and 2 for VST 3, and goes to the engine as it is.
// Without tabs or an engine nothing happens.
void CScanDialog::Scan (int format)
{
    if (m_tabs == nullptr || gAudioEngine == nullptr)
        return;
    m_tabs->setCurrentTabIndex (kTabPlugins);
    // The scan must see paths edited in this dialog, so they are copied now instead of waiting for
    // Done.
    CopyPaths();
    gAudioEngine->ScanPlugins (&m_pluginTable, format);
    Refresh();
    repaint();
}

void CScanDialog::RemoveMarked()
{
    if (m_knownList == nullptr)
        return;
    if (CurrentTab() == kTabPlugins)
    {
        // from the last, so that the rows before keep naming what was marked
        const auto types = m_knownList->getTypes();
        // The smaller size bounds both arrays, and --row runs before the test: with 5 marks and 3
        // types the rows visited are 2, 1 and 0.
        for (int row = std::min ((int) m_pluginMarks.size(), types.size()); --row >= 0;)
            if (IsMarked (m_pluginMarks, row))
            {
                // The mark goes with its entry; left set, it would pass to whichever plug-in takes
                // this row after Refresh.
                m_pluginMarks[(size_t) row] = 0;
                m_knownList->removeType (types.getReference (row));
            }
    }
    else
    {
        // This is a copy, so removing entries from the black list does not shift the names still
        // to be visited.
        const auto files = m_knownList->getBlacklistedFiles();
        for (int row = std::min ((int) m_blacklistMarks.size(), files.size()); --row >= 0;)
            if (IsMarked (m_blacklistMarks, row))
            {
                m_blacklistMarks[(size_t) row] = 0;
                m_knownList->removeFromBlacklist (files[row]);
            }
    }
    if (gAudioEngine != nullptr)
        gAudioEngine->SaveKnownPluginList();
    Refresh();
}

void CScanDialog::ClearShownList()
{
    if (m_knownList == nullptr)
        return;
    const int tab = CurrentTab();
    // the path tabs have no list to clear: the black list stays, so crashing plug-ins stay out
    if (tab == kTabVst2Paths || tab == kTabVst3Paths)
        return;
    const bool plugins = tab == kTabPlugins;
    const int answer = CModalSeam::MessageBox (juce::MessageBoxIconType::QuestionIcon, TRANS ("Clear List"),
                                               plugins ? TRANS ("Remove every plug-in from the list?")
                                                       : TRANS ("Remove every file from the black list?"),
                                               TRANS ("Clear"), TRANS ("Cancel"));
    // Any answer other than 1, the Clear button, leaves the list and its marks as they were.
    if (answer != 1)
        return;
    if (plugins)
    {
        std::fill (m_pluginMarks.begin(), m_pluginMarks.end(), 0);
        // The loop walks this copy while the real list shrinks, so each row still names the same
        // plug-in.
        const auto types = m_knownList->getTypes();
        for (int row = types.size(); --row >= 0;)
            m_knownList->removeType (types.getReference (row));
    }
    else
    {
        std::fill (m_blacklistMarks.begin(), m_blacklistMarks.end(), 0);
        m_knownList->clearBlacklistedFiles();
    }
    // Saving follows the removal so that the stored list matches what Refresh is about to show.
    if (gAudioEngine != nullptr)
        gAudioEngine->SaveKnownPluginList();
    Refresh();
}

// The callback does not say which table was clicked, but only the shown tab's table can be, so the
// current tab picks the marks and the table to repaint.
void CScanDialog::TableCellClicked (int row, int, juce::Point<int>, juce::ModifierKeys)
{
    const bool plugins = CurrentTab() == kTabPlugins;
    MarkRow (plugins ? m_pluginMarks : m_blacklistMarks, row);
    (plugins ? m_pluginTable : m_blacklistTable).repaint();
}

void CScanDialog::PaintTableRow (juce::Graphics& g, int, int width, int height, bool)
{
    g.fillAll (CTheme::Colour (22));
    g.setColour (kCellLine);
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

juce::String CScanDialog::GetPluginCellText (int row, int column) const
{
    // A table may still ask for a row that the list has since lost, so rows beyond the end give an
    // empty text.
    if (m_knownList == nullptr || row < 0 || row >= m_knownList->getNumTypes())
        return {};
    const auto d = m_knownList->getTypes()[row];
    switch (column)
    {
        case 1: return d.name;
        case 2: return d.pluginFormatName;
        case 3: return d.category;
        case 4: return d.manufacturerName;
        case 5: return d.descriptiveName + " - " + d.version;
        default: return {};
    }
}

void CScanDialog::PaintTableCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (m_knownList == nullptr)
        return;
    juce::String text;
    // Outside the plug-in tab the row indexes the black list. Its table has a single column, so
    // the column number is not needed there.
    if (CurrentTab() != kTabPlugins)
    {
        const auto files = m_knownList->getBlacklistedFiles();
        if (row < 0 || row >= files.size())
            return;
        // The mark's fill comes before the text and the cell line, which would otherwise be hidden
        // under it.
        if (IsMarked (m_blacklistMarks, row))
            g.fillAll (CTheme::Colour (3));
        text = files[row];
    }
    else
    {
        if (row < 0 || row >= m_knownList->getNumTypes())
            return;
        if (IsMarked (m_pluginMarks, row))
            g.fillAll (CTheme::Colour (3));
        text = GetPluginCellText (row, column);
    }
    g.setColour (juce::Colours::white);
    g.setFont (CTheme::UIFont (13.0f));
    g.drawSingleLineText (text, 6, height - 4);
    g.setColour (kCellLine);
    g.drawVerticalLine (width - 1, 0.0f, (float) height);
}

void CScanDialog::ShowProgress (bool show)
{
    m_progressPane.setVisible (show);
    if (show)
    {
        // The bar reads m_progress by reference, so a value left by an earlier scan would show
        // until the first update.
        m_progress = 0.0;
        // False brings the pane forward without taking the keyboard focus.
        m_progressPane.toFront (false);
    }
}
