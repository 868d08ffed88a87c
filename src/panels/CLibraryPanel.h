#pragma once
#include <array>
#include <memory>
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CLabel.h"
#include "controls/CLookAndFeel.h"
#include "controls/CMenuButton.h"
#include "controls/CSectionPane.h"
#include "panels/CDeviceName.h"
#include "panels/CLibraryItem.h"
#include "panels/CPanelContainer.h"
#include "panels/CSearchCtrl.h"
#include "panels/CSearchPane.h"
#include "panels/CTreeView.h"
#include "views/CInstrumentDropSource.h"

// The instrument library side panel: where tracks made from the library play (a MIDI device,
// an instrument instance the score already uses, or a new plug-in instance), which sound
// library of that device lists its instruments, three options for a dropped instrument, and
// the tree of user presets, multi-part default tracks and library instruments with a search.
// One instance, gLibraryPanel, made by the main view. Message thread only.
class CLibraryPanel : public CPanelContainer, public CInstrumentDropSource
{
public:
    static constexpr int kNumDevices = 4096;
    static constexpr int kNoDevice = 10000; // the device menu's "None"

    CLibraryPanel();
    ~CLibraryPanel() override;

    juce::String GetTabName (int) override { return TRANS ("Instrument Library"); }
    void SelectTab (int, bool) override {}
    juce::Component* GetPage (int) override { return nullptr; }
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void PanelActivated (bool active) override;
    void buttonClicked (juce::Button* button) override;

    // Device, library, the clicked entry and the options for a drop or a double-click; the
    // caller sets track, voice and where new tracks go.
    bool GetDropSettings (TTrackRequest& request) override;
    juce::String GetPresetPath() const override { return m_presetPath; }
    // The active score closed or another was chosen: an existing instance no longer exists,
    // so the choice becomes a new instance of the same plug-in.
    void ScoreChanged();
    // The library last chosen for a device (resolved through the main score's instances):
    // -2 never chosen, -1 none; the instrument chooser shares it.
    static int GetRememberedLibrary (int deviceId);
    static void SetRememberedLibrary (int deviceId, int library);
    static void ForgetRememberedLibraries();

    void RebuildTree (bool openFirst);
    void UpdateOutputLabels();
    // One step of the search: the next item after the last hit whose name holds the field's
    // text; gLibrarySearchPos -1 when none.
    void Search();
    CLibraryItem* MakeItem (CLibraryItem* parent, const juce::XmlElement& e);
    void AddItems (CLibraryItem* parent, const juce::XmlElement& e);
    void ShowOutputMode();
    // The "User Presets" folder of the user's files.
    static juce::File GetPresetFolder();

    int32_t m_deviceId = 0;
    int32_t m_outputMode = 0; // 0 MIDI device, 1 existing instrument, 2 new plug-in instance
    int32_t m_libraryIndex = 0;
    int32_t m_instrumentNumber = 0;
    int32_t m_libraryCount = 0;
    CCheckBox m_useNameBox, m_changeDeviceBox, m_loadBox;
    CLibraryLF m_treeLF;
    CTreeView m_tree;
    CSearchPane m_searchField;
    CSearchCtrl m_searchCtrl;
    CButton m_outputBtns[3];
    CMenuButton m_libraryBtn;
    CLabel m_libraryLabel;
    CDeviceName m_deviceName;
    CSectionPane m_options, m_output, m_instruments;
    juce::String m_presetPath;
    std::unique_ptr<CLibraryItem> m_root;
    int32_t m_nextId = 0;
};

extern CLibraryPanel* gLibraryPanel;
extern juce::String gLibrarySearchText;
extern int32_t gLibrarySearchPos;

// The first item at or below `item` in build order whose name holds `text` (case ignored)
// and whose id lies after gLibrarySearchPos; null when none.
CLibraryItem* FindLibraryItem (CLibraryItem* item, const juce::String& text);
void CollapseLibraryItems (CLibraryItem* item);
