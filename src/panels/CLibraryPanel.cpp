/*
 * Holds the device, sound library and instrument from which new tracks are made, and shows them as
 * output buttons, a library menu and a tree. A choice in buttonClicked sets m_deviceId and
 * m_libraryIndex; RebuildTree then brings the library count, labels, preferences and tree items
 * into line with them. GetDropSettings reads the outcome into a track request. The library
 * remembered for a device lives in a static array outside the panel, keyed by ResolveDevice.
 * Search walks the tree by the ids that RebuildTree hands out, with gLibrarySearchPos as its
 * place.
 */
#include "panels/CLibraryPanel.h"
#include "commands/CurrentRecords.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "audio/CDevices.h"
#include "libraries/CSoundMaps.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "dialogs/CPickInstrument.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "audio/TrackPresets.h"

CLibraryPanel* gLibraryPanel = nullptr;
juce::String gLibrarySearchText;
// Id of the last hit, which the next hit must exceed; at -1 a search can begin with the very first
// item, whose id is 0.
int32_t gLibrarySearchPos = 0;

namespace
{
// Per device id, shared with the instrument chooser (which runs also without the panel).
std::array<int32_t, CLibraryPanel::kNumDevices>& RememberedLibraries()
{
    static std::array<int32_t, CLibraryPanel::kNumDevices> libraries = [] {
        std::array<int32_t, CLibraryPanel::kNumDevices> a {};
        // Zero is a valid library index, so the zeroed array must be overwritten, or each device
        // would seem to have library 0 chosen already.
        a.fill (-2);
        return a;
    }();
    return libraries;
}

// A device id as the remembered list keys it: an existing instance stands for its plug-in.
int ResolveDevice (int deviceId)
{
    if (gMainScore != nullptr)
        return gMainScore->ResolveDeviceId (deviceId);
    // With no main score to map instances, ids below 3000 stand for themselves and higher ones
    // have no answer: 2005 stays 2005, 3001 gives -1.
    return deviceId < 3000 ? deviceId : -1;
}

// An older program's "User Patches" folder becomes "User Presets", unless presets exist.
void MoveOldPresetFolder()
{
    const juce::File old = GetSupportFolder ("User Patches");
    if (! old.isDirectory())
        return;
    const juce::File presets = CLibraryPanel::GetPresetFolder();
    if (presets.isDirectory())
    {
        // One child is enough, file or folder, to keep the present folder; the old one then stays
        // where it is, unmerged.
        if (presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0)
            return;
        // Reached for an empty folder alone, which is cleared away so that the old folder can take
        // its name.
        presets.deleteRecursively();
    }
    old.moveFileTo (presets);
}
} // namespace

juce::File CLibraryPanel::GetPresetFolder() { return GetSupportFolder ("User Presets"); }

int CLibraryPanel::GetRememberedLibrary (int deviceId)
{
    const int r = ResolveDevice (deviceId);
    // An id that resolves to a negative number, or to 4096 and above, reads as -1 like a chosen
    // "None", not as -2. SetRememberedLibrary drops such ids silently.
    return juce::isPositiveAndBelow (r, kNumDevices) ? RememberedLibraries()[(size_t) r] : -1;
}

void CLibraryPanel::SetRememberedLibrary (int deviceId, int library)
{
    const int r = ResolveDevice (deviceId);
    if (juce::isPositiveAndBelow (r, kNumDevices))
        RememberedLibraries()[(size_t) r] = library;
}

void CLibraryPanel::ForgetRememberedLibraries() { RememberedLibraries().fill (-2); }

CLibraryPanel::CLibraryPanel()
{
    setName ("Library Panel");
    gLibraryPanel = this;
    gInstrumentDropSource = this;
    // Runs ahead of the RebuildTree at the end of the constructor, so that moved presets are in
    // the first tree.
    MoveOldPresetFolder();

    // Device and library are kept in the preferences by name and looked up anew here. A name that
    // is no longer found falls back to id 0 or library 0.
    m_deviceId = gDevices.FindDeviceId (gPrefs.m_lastDevice);
    if (m_deviceId == -1)
        m_deviceId = 0;
    m_libraryIndex = gSoundMaps.FindLibrary (m_deviceId, gPrefs.m_lastLibrary);
    if (m_libraryIndex == -1)
        m_libraryIndex = 0;

    m_options.m_title = TRANS ("Options");
    AddChildAt (&m_options, 8, 26, 264, 94);
    const char* const boxes[3] = { "Use name, clef, etc. from file", "Change output device", "Load instrument if available" };
    CCheckBox* boxBtns[3] = { &m_useNameBox, &m_changeDeviceBox, &m_loadBox };
    for (int i = 0; i < 3; ++i)
    {
        m_options.AddButton (boxBtns[i], this, { 8, 30 + 20 * i, 250, 16 }, false, TRANS (boxes[i]));
        boxBtns[i]->setToggleState (true, juce::dontSendNotification);
    }
    // Open for device ids from 2000 on. Disabling leaves the tick set, which is why
    // GetDropSettings tests isEnabled as well as the toggle state.
    m_loadBox.setEnabled (m_deviceId > 1999);

    m_output.m_title = TRANS ("Output");
    AddChildAt (&m_output, 8, m_options.getBottom() + 10, 264, 118);
    const char* const captions[3][2] = { { "MIDI", "Device" }, { "Existing", "Instrument" }, { "Software", "Instrument" } };
    const char* const tips[3] = { "Click to choose a MIDI device", "Click to choose an existing instrument's plugin",
                                  "Click to choose a new plugin instance" };
    for (int k = 0; k < 3; ++k)
    {
        // The buttons are 81 wide in steps of 80, so neighbours share one pixel column: the first
        // covers 8 to 88 and the second starts at 88.
        m_output.AddButton (&m_outputBtns[k], this, { 8 + 80 * k, 30, 81, 31 }, false,
                            TRANS (captions[k][0]) + "\n" + TRANS (captions[k][1]));
        // The choice that buttonClicked offers comes up on the press instead of the release.
        m_outputBtns[k].setTriggeredOnMouseDown (true);
        m_outputBtns[k].setTooltip (TRANS (tips[k]));
        m_outputBtns[k].setConnectedEdges (k == 0   ? juce::Button::ConnectedOnRight
                                           : k == 1 ? juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                                    : juce::Button::ConnectedOnLeft);
    }
    ShowOutputMode();
    const int right = m_outputBtns[2].getRight();
    m_output.AddChildAt (&m_deviceName, 9, 67, right - 9, 20);
    m_output.AddLabel (&m_libraryLabel, { 9, 91, 60, 19 }, false, TRANS ("Library") + ":", 1);
    const int labelRight = m_libraryLabel.getRight();
    m_output.AddButton (&m_libraryBtn, this, { labelRight, 91, right - labelRight, 20 }, false, {});
    m_libraryBtn.setTooltip (TRANS ("Click to choose a library for this device"));

    m_instruments.m_title = TRANS ("Instruments");
    AddChildAt (&m_instruments, 8, m_output.getBottom() + 10, 264, 600);
    m_instruments.AddChildAt (&m_searchCtrl, 4, 26, 24, 24);
    m_instruments.AddEditBox (&m_searchField, nullptr, { 26, 30, 230, 20 }, false);
    m_instruments.AddChild (&m_tree);

    // The root's id of -1 keeps FindLibraryItem from ever returning it as a hit.
    m_root = std::make_unique<CLibraryItem> ("Root", -1, -1);
    m_tree.setRootItem (m_root.get());
    m_tree.setLookAndFeel (&m_treeLF);
    m_tree.setWantsKeyboardFocus (false);
    m_tree.getViewport()->setWantsKeyboardFocus (false);
    m_tree.setMouseClickGrabsKeyboardFocus (false);
    m_tree.setBroughtToFrontOnMouseClick (false);
    m_tree.setRootItemVisible (false);
    m_tree.setIndentSize (16);
    m_tree.setColour (juce::TreeView::linesColourId, CTheme::Colour (40).withAlpha (0.25f));
    m_tree.setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    RebuildTree (false);
}

CLibraryPanel::~CLibraryPanel()
{
    // The tree view holds plain pointers to its root item and its look-and-feel, so both are
    // detached before their owners go.
    m_tree.setRootItem (nullptr);
    m_root.reset();
    m_tree.setLookAndFeel (nullptr);
    // Cleared only while it still points here, so that a panel made in the meantime keeps its
    // place.
    if (gLibraryPanel == this)
        gLibraryPanel = nullptr;
    if (gInstrumentDropSource == this)
        gInstrumentDropSource = nullptr;
}

void CLibraryPanel::resized()
{
    CPanelContainer::resized();
    const int w = getWidth(), h = getHeight();
    m_options.setBounds (m_options.getX(), m_options.getY(), w - 16, m_options.getHeight());
    m_output.setBounds (m_output.getX(), m_output.getY(), w - 16, m_output.getHeight());
    m_instruments.setBounds (m_instruments.getX(), m_instruments.getY(), w - 16,
                             juce::jmax (0, h - m_instruments.getY() - 10));
    // Three equal widths that again overlap by one pixel. At w = 280 each is 83 wide, the buttons
    // start at 8, 90 and 172, and the right edge at 255 also bounds the device name and the
    // library button.
    const int a = (w - 30) / 3;
    int x = m_outputBtns[0].getX();
    for (auto& b : m_outputBtns)
    {
        b.setBounds (x, b.getY(), a, b.getHeight());
        x = b.getRight() - 1;
    }
    const int right = m_outputBtns[2].getRight();
    m_deviceName.setBounds (m_deviceName.getX(), m_deviceName.getY(), right - m_deviceName.getX(), m_deviceName.getHeight());
    m_libraryBtn.setBounds (m_libraryBtn.getX(), m_libraryBtn.getY(), right - m_libraryBtn.getX(), m_libraryBtn.getHeight());
    m_searchCtrl.setBounds (4, 26, 24, 24);
    m_searchField.setBounds (30, 28, w - 55, 24);
    // A panel too low for the tree gives it height 0, not a negative one.
    m_tree.setBounds (16, 64, w - 34, juce::jmax (0, m_instruments.getHeight() - 66));
}

void CLibraryPanel::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isMiddleButtonDown() || e.mods.isCtrlDown())
    {
        ShowTrackPresetMenu();
        // Done whatever came of the menu, so that preset files changed meanwhile show up in the
        // tree.
        RebuildTree (true);
        return;
    }
    CPanelContainer::mouseDown (e);
}

// The extra rows are switched off whether the panel is shown or hidden, hence the unnamed
// argument. The flags are written straight into the score's m_cursor, so the repaint has to be
// asked for here.
void CLibraryPanel::PanelActivated (bool)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    TScoreCursor& c = s->m_cursor;
    c.m_bShowChordRows = c.m_bShowLyricLines = c.m_bShowSlashChords = c.m_bShowDynamicRows = 0;
    gDocManager.Repaint (false);
}

void CLibraryPanel::ShowOutputMode()
{
    // Without dontSendNotification each change of state would come back through buttonClicked.
    for (int k = 0; k < 3; ++k)
        m_outputBtns[k].setToggleState (k == m_outputMode, juce::dontSendNotification);
}

void CLibraryPanel::UpdateOutputLabels()
{
    const juce::String name = gDevices.GetDeviceName (m_deviceId, false);
    if (name.isEmpty())
        m_deviceName.SetText (TRANS ("None"), juce::Font::italic);
    else
        m_deviceName.SetText (name, juce::Font::plain);
    const juce::String lib = gDevices.GetLibraryName (m_deviceId, m_libraryIndex);
    m_libraryBtn.m_fontStyle = lib.isEmpty() ? juce::Font::italic : juce::Font::plain;
    m_libraryBtn.setButtonText (lib.isEmpty() ? TRANS ("None") : lib);
    m_libraryBtn.repaint();
}

void CLibraryPanel::buttonClicked (juce::Button* button)
{
    // The mode is changed before a device is chosen, so the old one is kept to go back to if the
    // choice is cancelled.
    const int old = m_outputMode;
    for (int k = 0; k < 3; ++k)
    {
        if (button != &m_outputBtns[k])
            continue;
        m_outputMode = k;
        ShowOutputMode();
        if (k == 1)
        {
            // Mode 1 needs at least one track with an instrument. The tracks aren't looked at
            // while the sequencer runs or an export is under way, which then counts as finding
            // none.
            bool found = false;
            if (gMainScore != nullptr && gFlags[kFlagSeqRunning] == 0 && gFlags[kFlagExporting] == 0)
                for (int t = 0; t < gMainScore->GetNumTracks() && ! found; ++t)
                    found = gMainScore->GetTrack (t)->GetInstrumentId() != -1;
            if (! found)
            {
                juce::PopupMenu menu;
                InitPopupMenu (&menu);
                menu.addItem (1, TRANS ("None"));
                // The result isn't used: the menu merely shows that there is nothing to choose.
                // The panel then goes to mode 2 with device and library unchanged.
                CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (button));
                m_outputMode = 2;
                ShowOutputMode();
                return;
            }
        }
        const int previous = m_deviceId;
        const int previousLibrary = m_libraryIndex;
        // Taken before m_deviceId changes. An existing instance and a new one of the same plug-in
        // have different ids but resolve to the same device, and then list the same instruments.
        const int previousResolved = ResolveDevice (previous);
        int id = m_deviceId;
        if (! gDevices.ChooseDevice (button, &id, m_outputMode, true))
        {
            m_outputMode = old;
            ShowOutputMode();
            return;
        }
        juce::String name;
        if (id == kNoDevice)
        {
            m_changeDeviceBox.setEnabled (false);
            // "None" in mode 1 gives up the instance but keeps the device, now in mode 2. In the
            // other modes device and library both become -1, and the empty name is stored as the
            // last device.
            if (m_outputMode == 1)
            {
                m_outputMode = 2;
                ShowOutputMode();
                name = gDevices.GetDeviceName (m_deviceId, false);
            }
            else
                m_deviceId = m_libraryIndex = -1;
        }
        else
        {
            m_deviceId = id;
            name = gDevices.GetDeviceName (id, false);
            const int r = ResolveDevice (id);
            m_libraryIndex = r < 0 ? -1 : GetRememberedLibrary (id);
            // A device never asked about gets library 0 if it has exactly one, otherwise none, so
            // that -2 never stays in m_libraryIndex.
            if (m_libraryIndex == -2)
                m_libraryIndex = gSoundMaps.CountLibraries (r) == 1 ? 0 : -1;
            if (IsViennaEnsemblePro (name))
                m_changeDeviceBox.setEnabled (false);
            else
                m_changeDeviceBox.setEnabled (name.startsWith ("ARIA Player") || (m_outputMode == 2 && id >= 2000));
            m_loadBox.setEnabled (true);
            // Tried only when no library came out above: a remembered index wins, while a
            // remembered "None" is looked up again.
            if (m_libraryIndex == -1 && name == "Kontakt 5")
                if (const int kontakt = gDevices.FindKontaktLibrary (id); kontakt != -1)
                    m_libraryIndex = kontakt;
        }
        gPrefs.m_lastDevice = name;
        // With device and library effectively the same, the tree is left alone, which keeps its
        // open folders and selection.
        if (m_libraryIndex == previousLibrary && ResolveDevice (m_deviceId) == previousResolved)
            UpdateOutputLabels();
        else
            RebuildTree (false);
        return;
    }
    if (button == &m_libraryBtn)
    {
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        // Menu ids: i + 1 is library i and kNoDevice is "None", while a result of 0 or less ends
        // without a change. Choosing the third library returns 3 and sets index 2.
        menu.addItem (kNoDevice, TRANS ("None"));
        menu.addSeparator();
        for (int i = 0; i < m_libraryCount; ++i)
            menu.addItem (i + 1, gSoundMaps.GetLibraryName (m_deviceId, i));
        const int chosen = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (button));
        if (chosen <= 0 || (chosen != kNoDevice && chosen > m_libraryCount))
            return;
        m_libraryIndex = chosen == kNoDevice ? -1 : chosen - 1;
        // Remembers -1 too, so that "None" lasts when the user comes back to this device.
        SetRememberedLibrary (m_deviceId, m_libraryIndex);
        RebuildTree (false);
    }
}

// Copies the panel's state into the request and answers true in every case. A tick in a disabled
// box counts as off for loading and for changing the device; the name option has no such test.
bool CLibraryPanel::GetDropSettings (TTrackRequest& request)
{
    request.device = m_deviceId;
    request.libraryIndex = m_libraryIndex;
    request.number = m_instrumentNumber;
    request.channel = 0;
    request.optionA = m_useNameBox.getToggleState() ? 1 : 0;
    request.optionB = m_loadBox.getToggleState() && m_loadBox.isEnabled() ? 1 : 0;
    request.changeDevice = m_changeDeviceBox.getToggleState() && m_changeDeviceBox.isEnabled() ? 1 : 0;
    return true;
}

void CLibraryPanel::ScoreChanged()
{
    if (m_outputMode != 1)
        return;
    m_outputMode = 2;
    // The id of an instance means nothing once its score is gone, so the plug-in is found again by
    // the name the label still shows.
    m_deviceId = gDevices.FindDeviceId (m_deviceName.m_text);
    m_changeDeviceBox.setEnabled (true);
    m_loadBox.setEnabled (true);
    ShowOutputMode();
}

// Collects the whole content as XML first, then turns it into items. The order of the sections is
// fixed: user presets if there are any, the default tracks, then what the device writes for its
// library. The lookup of the default folder further down relies on it.
void CLibraryPanel::RebuildTree (bool openFirst)
{
    juce::XmlElement root ("Root");
    const juce::File presets = GetPresetFolder();
    if (presets.isDirectory())
    {
        auto* user = root.createNewChildElement ("UserPresets");
        user->setAttribute ("Name", TRANS ("User Presets"));
        ScanInstrumentFolder (presets, user);
        // An empty section is taken out again, or it would show as a plain row, and hasPresets
        // would be wrong.
        if (user->getNumChildElements() == 0)
            root.removeChildElement (user, true);
    }
    const bool hasPresets = root.getNumChildElements() > 0;
    root.createNewChildElement ("Defaults")->setAttribute ("Name", TRANS ("Default Track (Multi-timbral)"));

    if (m_deviceId == -1)
    {
        m_libraryIndex = -1;
        m_libraryCount = 0;
    }
    else
    {
        m_libraryCount = gSoundMaps.CountLibraries (m_deviceId);
        // A device with 2 libraries turns index 3 into 0, while -1 passes through as "none".
        if (m_libraryIndex >= m_libraryCount)
            m_libraryIndex = 0;
        SetRememberedLibrary (m_deviceId, m_libraryIndex);
    }
    UpdateOutputLabels();
    m_libraryBtn.m_bMenu = m_libraryCount > 1;
    gPrefs.m_lastLibrary = gSoundMaps.GetLibraryName (m_deviceId, m_libraryIndex);

    // Deletes every item below the root. A CLibraryItem that called this must not touch its own
    // members afterwards.
    m_root->clearSubItems();
    gDevices.WriteLibraryXml (m_deviceId, m_libraryIndex, root);
    // Ids start again at 0 and rise as items are made, so a search position refers to the tree as
    // it was last built.
    m_nextId = 0;
    AddItems (m_root.get(), root);

    // The default folder is second when user presets come before it, otherwise first.
    if (auto* defaults = m_root->GetSubItem (hasPresets ? 1 : 0))
        for (int k = 1; k <= 16; ++k)
        {
            const juce::String text = TRANS ("Add") + " " + juce::String (k) + " " + TRANS (k == 1 ? "Part" : "Parts");
            // "Add 4 Parts" carries kMultiPart + 3.
            defaults->addSubItem (new CLibraryItem (text, TTrackRequest::kMultiPart + k - 1, m_nextId++));
        }
    resized();
    if (openFirst)
        if (auto* first = m_root->GetSubItem (0))
            first->setOpen (true);
    m_tree.repaint();
}

CLibraryItem* CLibraryPanel::MakeItem (CLibraryItem* parent, const juce::XmlElement& e)
{
    // An element without a Number gets -1, by which CLibraryItem tells a preset from an
    // instrument. The parent item takes ownership in addSubItem.
    auto* item = new CLibraryItem (e.getStringAttribute ("Name"), e.getIntAttribute ("Number", -1), m_nextId++,
                                   e.getStringAttribute ("Path"));
    parent->addSubItem (item);
    return item;
}

void CLibraryPanel::AddItems (CLibraryItem* parent, const juce::XmlElement& e)
{
    if (e.getNumChildElements() == 0)
    {
        MakeItem (parent, e);
        return;
    }
    for (const auto* child : e.getChildIterator())
    {
        // The item is made before its children, so ids run depth first and a folder has a lower id
        // than what it holds.
        CLibraryItem* item = MakeItem (parent, *child);
        if (child->getNumChildElements() > 0)
            AddItems (item, *child);
    }
}

CLibraryItem* FindLibraryItem (CLibraryItem* item, const juce::String& text)
{
    if (item == nullptr)
        return nullptr;
    // The strict comparison passes over the last hit itself: after a hit with id 12 the next one
    // needs 13 or more.
    if (item->m_id >= 0 && item->m_name.containsIgnoreCase (text) && gLibrarySearchPos < item->m_id)
        return item;
    for (int i = 0; i < item->getNumSubItems(); ++i)
        if (CLibraryItem* hit = FindLibraryItem (item->GetSubItem (i), text))
            return hit;
    return nullptr;
}

void CollapseLibraryItems (CLibraryItem* item)
{
    if (item == nullptr || item->getNumSubItems() == 0)
        return;
    // Inner folders are closed as well, or they would still be open when their parent is opened
    // again.
    item->setOpen (false);
    for (int i = 0; i < item->getNumSubItems(); ++i)
        CollapseLibraryItems (item->GetSubItem (i));
}

void CLibraryPanel::Search()
{
    const juce::String text = m_searchField.getText();
    if (text.isEmpty())
        return;
    CLibraryItem* item = FindLibraryItem (m_root.get(), text);
    if (item == nullptr)
    {
        // Lets the next search begin at the top again; selection and open folders stay as they
        // are.
        gLibrarySearchPos = -1;
        return;
    }
    CollapseLibraryItems (m_root.get());
    // The collapse closed the invisible root too, and nothing below it shows until it is open
    // again.
    m_root->setOpen (true);
    gLibrarySearchPos = item->m_id;
    item->setSelected (true, true);
    // A folder that is itself the hit is opened; for a leaf the opening starts at its parent.
    // Scrolling comes last, once the row can be seen.
    auto* start = item->getNumSubItems() > 0 ? item : item->getParentItem();
    for (auto* p = start; p != nullptr; p = p->getParentItem())
        p->setOpen (true);
    m_tree.scrollToKeepItemVisible (item);
}
