#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>
#include "controls/CDialog.h"
#include "controls/CDlgTable.h"
#include "controls/CScanLookAndFeel.h"
#include "controls/CTabbedComponent.h"
#include "dialogs/CSPathWrapper.h"
#include "dialogs/CScanPane.h"

// "Plugin Manager", 960 x 440, Done only: the known plug-ins and the black-listed files as
// tables whose rows a click marks, the VST 2 and VST 3 search paths, and buttons to scan,
// remove the marked rows or clear the list of the tab shown. Scans run in the engine, which
// shows their progress in this dialog's pane. Message thread.
class CScanDialog : public CDialog
{
public:
    enum ETab { kTabPlugins, kTabVst2Paths, kTabVst3Paths, kTabBlackList };

    CScanDialog();
    ~CScanDialog() override;

    // Lays the dialog out on the engine's list and search paths (edited in place on Done).
    void Build (juce::KnownPluginList& knownList, juce::FileSearchPath& vstPaths, juce::FileSearchPath& vst3Paths);

    void buttonClicked (juce::Button* button) override;
    void TableCellClicked (int row, int column, juce::Point<int> position, juce::ModifierKeys mods) override;
    void PaintTableRow (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void PaintTableCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;

    // The path editors' paths into the engine's.
    void CopyPaths();
    // Row counts and marks follow the lists again; the tables are redrawn.
    void Refresh();
    int CurrentTab() const { return m_tabs != nullptr ? m_tabs->getCurrentTabIndex() : 0; }
    // The text a cell of the plug-in table shows (empty beyond the list).
    juce::String GetPluginCellText (int row, int column) const;

    // The scan's progress pane.
    void ShowProgress (bool show);
    bool IsProgressShown() const { return m_progressPane.isVisible(); }
    void SetProgressTexts (const juce::String& title, const juce::String& status) { m_progressPane.SetTexts (title, status); }
    void SetProgress (double value) { m_progress = value; }

    juce::KnownPluginList* m_knownList = nullptr;
    juce::FileSearchPath* m_pVstPaths = nullptr;
    juce::FileSearchPath* m_pVst3Paths = nullptr;
    std::array<CSPathWrapper, 3> m_pathPanes; // 1 VST 2, 2 VST 3; 0 is never shown
    CDlgTable m_pluginTable, m_blacklistTable;
    // One mark per row of each table (1 marked), as many as the rows.
    std::vector<uint8_t> m_pluginMarks, m_blacklistMarks;
    CButton m_scanAUBtn, m_scanVst2Btn, m_scanVst3Btn, m_clearBtn, m_removeBtn;
    double m_progress = 0.0;
    CScanPane m_progressPane { m_progress };
    std::unique_ptr<CTabbedComponent> m_tabs;
    CScanLookAndFeel m_lookAndFeel;

private:
    void RemoveMarked();
    void ClearShownList();
    void Scan (int format);
};

extern CScanDialog* gScanDialog; // the open plug-in manager, else null
