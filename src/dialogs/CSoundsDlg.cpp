/*
 * Lets the user plan new devices, channels and instruments for the score's tracks in a table, then
 * carries the plan out. Choices are collected per row in the m_new arrays, where -1 means no
 * change, and the cells show them in place of the track's own values. The two buttons above the
 * table fill all rows through SetAllRows, and MatchRow looks for each track's instrument on the
 * new device. The score stays untouched until Apply runs; Done merely ends the dialog with 1.
 * Apply saves a track in the remap task, if there is one, before changing its device or
 * instrument.
 */
#include "dialogs/CSoundsDlg.h"
#include <algorithm>
#include <cstring>
#include "audio/CTrackDevice.h"
#include "score/TrackVoiceLoop.h"
#include "audio/CDevices.h"
#include "libraries/CSoundMaps.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "controls/CTheme.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "tasks/CRemapSoundsTask.h"
#include "views/CMainView.h"

bool gRemapUseNewName = true;

namespace
{
enum Column { kTrack = 1, kDevice, kChannel, kInstrument, kNewDevice, kNewChannel, kNewInstrument };

constexpr int kRowHeight = 20;
const juce::Colour kPendingColour = juce::Colours::yellow;
const juce::Colour kSeparator = juce::Colour (0xffeeeeeeu).withAlpha (0.2f);

// Ids 2000 to 2999 make Apply report the track's instrument node to the task. Ids from 3000 on
// name a node that already exists, as Apply forms them as node + 3000.
bool IsNewPlugin (int device) { return device >= 2000 && device < 3000; }

// Counts the codes before the first zero. A key with all eight codes in use has no zero at its
// end, so the limit of 8 stops the loop.
int KeyLength (const int16_t key[8])
{
    int n = 0;
    while (n < 8 && key[n] != 0)
        ++n;
    return n;
}

// Leading positions (up to limit) where both keys hold the same non-zero code.
int KeyMatch (const int16_t a[8], const int16_t b[8], int limit)
{
    // For example {5, 7, 0} against {5, 9, 0} gives 1, and a key that begins with 0 gives 0
    // against anything.
    int m = 0;
    while (m < limit && a[m] != 0 && a[m] == b[m])
        ++m;
    return m;
}

// An entry that the sound maps do not find gives an empty string.
juce::String InstrumentName (int device, int library, int index)
{
    TSoundMapEntry e {};
    return gSoundMaps.GetInstrument (device, library, index, &e, false) ? Text64 (e.name) : juce::String();
}

// Both kNone and negative ids read "None", and so does a device whose name comes back empty.
juce::String DeviceName (int device)
{
    if (device == CSoundsDlg::kNone || device < 0)
        return TRANS ("None");
    const juce::String name = gDevices.GetDeviceName (device, true);
    return name.isNotEmpty() ? name : TRANS ("None");
}

// Devices from id 1000 on name their own voice; lower ids take the patch name instead.
juce::String CurrentInstrument (const CTrack& t)
{
    if (t.m_voices[0].deviceId >= 1000)
        return t.GetVoiceName (0);
    juce::String name;
    t.GetPatchName (0, name);
    return name;
}

juce::PopupMenu::Options At (juce::Component* c) { return juce::PopupMenu::Options().withTargetComponent (c); }
} // namespace

// Returns the instrument's index in the device's library. The key is both input and output, so a
// caller that needs the original codes must keep a copy.
int FindMapInstrument (int device, int library, int program, int16_t key[8])
{
    const int i = gSoundMaps.FindInstrumentBySoundId (device, library, program, key, false);
    // an instrument found by its program hands its sound id back
    if (const TSoundMapEntry* e = gSoundMaps.GetInstrumentAt (device, library, i))
        if (KeyMatch (key, e->soundId, KeyLength (key)) < 2)
            std::copy (e->soundId, e->soundId + 8, key);
    return i;
}

// Walks the library until an index has no entry. A non-empty name must match exactly, and the
// program counts only when the name is empty. The key changes only on a match, and -1 means none
// was found.
int FindMapInstrumentByName (int device, int library, const juce::String& name, int program, int16_t key[8])
{
    TSoundMapEntry e {};
    for (int i = 0; gSoundMaps.GetInstrument (device, library, i, &e, false); ++i)
        if (name.isNotEmpty() ? Text64 (e.name) == name : (program >= 0 && e.program == program))
        {
            std::copy (e.soundId, e.soundId + 8, key);
            return i;
        }
    return -1;
}

CSoundsDlg::CSoundsDlg (CScore* score) : CDialog ({}), m_pScore (score)
{
    // No row starts with a change. Zero would not do as the mark, since it is a valid channel,
    // library and instrument index.
    std::fill (std::begin (m_newDevice), std::end (m_newDevice), -1);
    std::fill (std::begin (m_newChannel), std::end (m_newChannel), -1);
    std::fill (std::begin (m_newLibrary), std::end (m_newLibrary), -1);
    std::fill (std::begin (m_newInstrument), std::end (m_newInstrument), -1);
}

// The row loops stop at this count, so tracks from kMaxRows on are neither shown nor changed.
// Without a score there are no rows.
int CSoundsDlg::NumRows() const
{
    return m_pScore != nullptr ? std::min (kMaxRows, m_pScore->GetNumTracks()) : 0;
}

void CSoundsDlg::CreateControls()
{
    const int n = NumRows();
    // Five rows give a table body of 100 and a dialog 290 high; 30 rows are held at 400, giving
    // 590, and the rest scrolls.
    const int h = std::min (kRowHeight * n, 400);
    SetDialogSize (910, h + 190);
    CDialog::CreateControls();
    AddLabel (&m_allDeviceLabel, { 76, 10, 210, 20 }, true, TRANS ("Set all output devices to") + ":", 2);
    AddButton (&m_allDeviceBtn, this, { 290, 10, 250, 20 }, false, TRANS ("None"));
    AddLabel (&m_allLibraryLabel, { 76, 34, 210, 20 }, true, TRANS ("Library") + ":", 2);
    AddButton (&m_allLibraryBtn, this, { 290, 34, 250, 20 }, false, TRANS ("None"));
    AddButton (&m_useNewName, this, { 10, 50, 250, 16 }, false, TRANS ("Use new track name"));
    m_useNewName.setToggleState (gRemapUseNewName, juce::dontSendNotification);

    // room for the scroll bar when the rows do not fit
    const int width = n * 18 > h ? 836 : 824;
    AddChildInRect (&m_table, { 8, 70, width, h + 24 });
    m_table.m_owner = this;
    auto& header = m_table.m_list.getHeader();
    const std::pair<const char*, int> columns[7] = { { "Track", 120 }, { "Device", 170 }, { "Chn", 30 },
                                                     { "Instrument", 150 }, { "New Device", 170 }, { "Chn", 30 },
                                                     { "New Instrument", 150 } };
    int x = 0;
    for (int c = 0; c < 7; ++c)
    {
        header.addColumn (TRANS (columns[c].first), c + 1, columns[c].second, 50, 500, juce::TableHeaderComponent::visible);
        // Each column's left edge and width are kept for hit tests. "New Device" starts at 120 +
        // 170 + 30 + 150 = 470 and ends at 640.
        m_columns[c][0] = x;
        m_columns[c][1] = columns[c].second;
        x += columns[c].second;
    }
    m_table.m_list.setRowHeight (kRowHeight);
    m_table.m_numRows = n;
    m_table.m_list.updateContent();
}

// Tells whether a cell shows a planned value, which is painted yellow. Columns with the track's
// present values are never pending.
bool CSoundsDlg::IsPending (int row, int column) const
{
    switch (column)
    {
        case kNewDevice: return m_newDevice[row] != -1;
        case kNewChannel: return m_newChannel[row] != -1;
        case kNewInstrument: return m_newInstrument[row] != -1;
        default: return false;
    }
}

// The "new" columns fall back to the track's present values while nothing is planned, so each row
// reads as the state after Apply.
juce::String CSoundsDlg::GetCellText (int row, int column) const
{
    if (row < 0 || row >= NumRows())
        return {};
    CTrack& t = m_pScore->Tracks()[row];
    switch (column)
    {
        case kTrack: return t.GetName (false);
        case kDevice: return DeviceName (t.m_voices[0].deviceId);
        // Channels are stored from 0 and shown from 1.
        case kChannel: return juce::String (t.GetChannel (0) + 1);
        case kInstrument: return CurrentInstrument (t);
        case kNewDevice: return m_newDevice[row] != -1 ? DeviceName (m_newDevice[row]) : DeviceName (t.m_voices[0].deviceId);
        case kNewChannel: return juce::String ((m_newChannel[row] != -1 ? m_newChannel[row] : t.GetChannel (0)) + 1);
        case kNewInstrument:
        {
            if (m_newInstrument[row] == -1)
                return CurrentInstrument (t);
            const bool newDevice = m_newDevice[row] != -1;
            const int device = newDevice ? m_newDevice[row] : t.m_voices[0].deviceId;
            // With a new device even a library of -1 is used as it stands, because the track's own
            // library index belongs to the old device.
            const int library = m_newLibrary[row] != -1 || newDevice ? m_newLibrary[row] : t.GetLibraryIndex (0);
            return InstrumentName (device, library, m_newInstrument[row]);
        }
        default: return {};
    }
}

void CSoundsDlg::PaintTableRow (juce::Graphics& g, int, int width, int height, bool)
{
    g.fillAll (CTheme::Colour (22));
    g.fillAll (kSeparator);
    g.setColour (kSeparator);
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

void CSoundsDlg::PaintTableCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= NumRows())
        return;
    const bool pending = IsPending (row, column);
    g.setFont (CTheme::UIFont (13.0f));
    g.setColour (pending ? kPendingColour : juce::Colours::white);
    const bool channel = column == kChannel || column == kNewChannel;
    g.drawFittedText (GetCellText (row, column), 2, 0, width - 4, height,
                      channel ? juce::Justification::centred : juce::Justification::centredLeft, 1, 1.0f);
    // The X marks the 10 pixels at the right edge where TableCellClicked resets the row.
    if (column == kNewDevice && pending)
        g.drawText ("X", width - 10, 0, 10, height, juce::Justification::centred, false);
    g.setColour (kSeparator);
    g.drawVerticalLine (width - 1, 0.0f, (float) height);
}

// Clears the channel too, so the row returns to the track's present state as a whole.
void CSoundsDlg::ResetRow (int row)
{
    m_newDevice[row] = m_newLibrary[row] = m_newInstrument[row] = m_newChannel[row] = -1;
}

void CSoundsDlg::TableCellClicked (int row, int column, juce::Point<int> position, juce::ModifierKeys mods)
{
    if (row < 0 || row >= NumRows())
        return;
    if (column == kNewDevice)
    {
        const int right = m_columns[kNewDevice - 1][0] + m_columns[kNewDevice - 1][1];
        // The position counts across the whole row, not from the cell's edge: with the column
        // ending at 640, clicks from x 630 on hit the X.
        if (position.x >= right - 10)
            ResetRow (row);
        else
        {
            const int current = m_pScore->Tracks()[row].m_voices[0].deviceId;
            int id = m_newDevice[row] != -1 ? m_newDevice[row] : current;
            if (! gDevices.ChooseDevice (&m_table, &id, -1, true))
                return;
            // Choosing the planned device again, or the one the track already has, withdraws the
            // plan for this row.
            if (id == m_newDevice[row] || id == current)
                ResetRow (row);
            else
            {
                m_newDevice[row] = id;
                // Library and instrument are indexes into the previous device's maps and mean
                // nothing on the new one.
                m_newLibrary[row] = m_newInstrument[row] = -1;
            }
        }
        m_table.repaint();
    }
    else if (column == kNewChannel)
        ChooseChannel (row, position, mods);
    else if (column == kNewInstrument)
        ChooseInstrument (row);
}

// The menu ids 1 to 16 are the channels as shown; one less is stored. Closing the menu without a
// choice changes nothing.
void CSoundsDlg::ChooseChannel (int row, juce::Point<int>, juce::ModifierKeys mods)
{
    const int current = m_newChannel[row] != -1 ? m_newChannel[row] : m_pScore->Tracks()[row].GetChannel (0);
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    for (int k = 1; k <= 16; ++k)
        menu.addItem (k, juce::String (k), true, k - 1 == current);
    const int chosen = CModalSeam::PopupMenu (menu, At (&m_table));
    if (chosen < 1 || chosen > 16)
        return;
    // With Ctrl held, the channel goes to this row and every row below it.
    const int last = mods.isCtrlDown() ? NumRows() - 1 : row;
    for (int r = row; r <= last; ++r)
        m_newChannel[r] = chosen - 1;
    m_table.repaint();
}

void CSoundsDlg::ChooseInstrument (int row)
{
    // A planned device comes before the track's own, so the menu offers what the row will be able
    // to play.
    const int device = m_newDevice[row] != -1 ? m_newDevice[row] : m_pScore->Tracks()[row].m_voices[0].deviceId;
    const int libraries = device == kNone ? 0 : gSoundMaps.CountLibraries (device);
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    std::vector<int> bases;
    int base = 0;
    for (int k = 0; k < libraries; ++k)
    {
        juce::PopupMenu sub;
        bases.push_back (base);
        // Each library's items get the ids after its base, so one number names both library and
        // instrument. Two libraries of 128 and 50 items have bases 0 and 128, and base ends at
        // 178.
        base += gDevices.ShowInstrumentMenu (device, k, sub, base);
        menu.addSubMenu (gSoundMaps.GetLibraryName (device, k), sub);
    }
    const int chosen = CModalSeam::PopupMenu (menu, At (&m_table));
    if (chosen <= 0 || chosen > base)
        return;
    // the library whose id range holds the choice
    int k = (int) bases.size() - 1;
    // Going down from the last library, the first base below the choice wins. With bases 0 and
    // 128, choice 130 gives library 1, index 1, while 128 gives library 0, index 127.
    while (k > 0 && chosen <= bases[(size_t) k])
        --k;
    m_newLibrary[row] = k;
    m_newInstrument[row] = chosen - bases[(size_t) k] - 1;
    m_table.repaint();
}

// Replaces the planned device, library and instrument of every row with the choices made above the
// table.
void CSoundsDlg::SetAllRows()
{
    const bool aria = gDevices.GetDeviceName (m_allDevice, false).startsWith ("ARIA Player");
    int k = 0;
    for (int r = 0; r < NumRows(); ++r)
    {
        m_newDevice[r] = m_allDevice;
        m_newLibrary[r] = m_allLibrary;
        m_newInstrument[r] = -1;
        // MatchRow reads the device and library just stored, so it must come after them.
        MatchRow (r, k);
        // its instance plays sixteen tracks on sixteen channels
        if (aria)
            k = (k + 1) % 16;
    }
}

// Identifies the track's instrument in its present device's maps, then looks for the same sound on
// the planned device. A row without a match there keeps the -1 set by SetAllRows.
void CSoundsDlg::MatchRow (int row, int channel)
{
    CTrack& t = m_pScore->Tracks()[row];
    const int program = t.GetProgram (0);
    const int library = t.GetLibraryIndex (0);
    const int device = t.m_voices[0].deviceId;
    int16_t key[8];
    // The search may overwrite the key, so it works on a copy and leaves the track's sound ids
    // alone.
    std::copy (t.m_soundIds[0], t.m_soundIds[0] + 8, key);
    int found = FindMapInstrument (device, library, program, key);
    if (found == -1)
    {
        juce::String name = t.GetVoiceName (0);
        if (name.isEmpty())
            t.GetPatchName (0, name);
        // If neither sound id nor program leads to an entry, the voice's name is tried, or the
        // patch name when the voice has none.
        found = FindMapInstrumentByName (device, library, name, program, key);
    }
    // Only planned devices with ids from 2000 on are matched; for others the channel and
    // instrument stay as they are.
    if (found != -1 && m_newDevice[row] >= 2000 && m_newDevice[row] != kNone)
    {
        m_newChannel[row] = channel;
        // The key now holds the sound id of the entry found on the old device, and that carries
        // the sound across to the new one.
        m_newInstrument[row] = FindMapInstrument (m_newDevice[row], m_newLibrary[row], program, key);
    }
}

void CSoundsDlg::Apply()
{
    CRemapSoundsTask* task = gRemapTask;
    int aria = 0, lastChannel = 0, lastNode = -1;
    bool articulations = false;
    for (int r = 0; r < NumRows(); ++r)
    {
        CTrack* t = m_pScore->GetTrack (r);
        const int current = t->m_voices[0].deviceId;
        // With neither device nor instrument planned, a changed channel is all that can be left to
        // set.
        if (m_newDevice[r] == -1 && m_newInstrument[r] == -1)
        {
            if (m_newChannel[r] != -1 && m_newChannel[r] != t->GetChannel (0))
                t->SetChannel (-1, m_newChannel[r]);
            continue;
        }
        // Saved before the device or instrument changes; saved later, the task would hold the new
        // state.
        if (task != nullptr)
            task->SaveTrackRange (r, r);
        // "None" leaves the track without an output
        const int chosen = m_newDevice[r] == kNone ? -1 : m_newDevice[r];
        // The case without a device was handled above, so a new device is certain here; it is set
        // without choosing an instrument.
        if (m_newInstrument[r] == -1)
        {
            CTrackDevice::ChangeDevice (*t, chosen, m_newLibrary[r], m_newChannel[r], 0);
            if (IsNewPlugin (chosen) && task != nullptr)
                task->AddOrphanNode (t->GetInstrumentId());
            continue;
        }
        // Read before the instrument is set, so that the old names can be put back below when
        // gRemapUseNewName is off.
        const juce::String name = t->GetName (true), abbr = t->GetAbbr (true);
        int channel = m_newChannel[r];
        if (m_newDevice[r] == -1)
        {
            // The device stays, so channel and library are set on the track directly before the
            // instrument is chosen from that library.
            if (channel != -1 && channel != t->GetChannel (0))
                t->SetChannel (-1, channel);
            // an instrument picked from another library of the same device brings its library
            if (m_newLibrary[r] != -1)
                t->SetLibraryIndex (-1, m_newLibrary[r]);
            CTrackDevice::SetVoiceInstrument (*t, current, -1, m_newInstrument[r], true, true);
        }
        else
        {
            int device = chosen;
            if (gDevices.GetDeviceName (device, false).startsWith ("ARIA Player"))
            {
                // consecutive tracks share one instance on consecutive channels, sixteen at most
                if (aria == 0)
                    aria = 1;
                else if (device >= 3000)
                    ++aria;
                else if (lastNode < 0)
                {
                    // the previous track got no instance to share: this one starts its own
                    aria = 1;
                    channel = 0;
                }
                else if (aria + 1 == 16)
                {
                    aria = 0;
                    channel = 0;
                }
                else
                {
                    ++aria;
                    channel = lastChannel + 1;
                    // Adding 3000 turns a node into a device id: node 12 becomes 3012, which lets
                    // this track use the previous track's instance.
                    device = lastNode + 3000;
                }
            }
            CTrackDevice::ChangeDevice (*t, device, m_newLibrary[r], channel, 0);
            CTrackDevice::SetVoiceInstrument (*t, device, -1, m_newInstrument[r], true, true);
            // Read after ChangeDevice, which settles the node this track plays through; the next
            // row may share it.
            lastNode = t->GetInstrumentId();
            if (IsNewPlugin (device) && task != nullptr)
                task->AddOrphanNode (lastNode);
            lastChannel = channel;
        }
        // The result for track 0 decides whether the rows after it apply their articulations as
        // well.
        if (r == 0)
            articulations = m_pScore->ApplyTrackArticulations (0, true, task);
        else if (articulations)
            m_pScore->ApplyTrackArticulations (r, false, task);
        if (! gRemapUseNewName)
        {
            t->SetName (name);
            t->SetAbbr (abbr);
        }
    }
    // One rebuild after the loop covers all the tracks changed in it.
    gDocManager.RebuildTrackRouting();
    if (auto* top = gMainView != nullptr ? gMainView->getTopLevelComponent() : nullptr)
        top->toFront (true);
}

// The controls for all rows only alter the plan and repaint the table. A menu closed without a
// choice returns before anything is stored.
void CSoundsDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (1);
    else if (button == &m_cancelBtn)
        EndDialog (0);
    else if (button == &m_useNewName)
        gRemapUseNewName = m_useNewName.getToggleState();
    else if (button == &m_allDeviceBtn)
    {
        int id = m_allDevice;
        if (! gDevices.ChooseDevice (&m_allDeviceBtn, &id, -1, true))
            return;
        for (int r = 0; r < NumRows(); ++r)
            m_newChannel[r] = -1;
        const int device = id == kNone ? -1 : id;
        if (device == -1)
        {
            m_allLibrary = -1;
            m_allDeviceBtn.setButtonText (TRANS ("None"));
        }
        if (device != m_allDevice)
        {
            m_allDevice = device;
            m_allLibrary = -1;
            SetAllRows();
            m_table.repaint();
            if (device != -1)
                m_allDeviceBtn.setButtonText (DeviceName (device));
            // A library index belongs to one device, so a new device starts again without a
            // library.
            m_allLibraryBtn.setButtonText (TRANS ("None"));
        }
    }
    else if (button == &m_allLibraryBtn)
    {
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        menu.addItem (kNone, TRANS ("None"));
        menu.addSeparator();
        // Without a device the menu offers "None" alone.
        const int libraries = m_allDevice >= 0 ? gSoundMaps.CountLibraries (m_allDevice) : 0;
        for (int k = 0; k < libraries; ++k)
            menu.addItem (k + 1, gSoundMaps.GetLibraryName (m_allDevice, k));
        const int chosen = CModalSeam::PopupMenu (menu, At (&m_allLibraryBtn));
        // kNone is let through separately because it is not one of the library ids 1 to libraries.
        if (chosen <= 0 || (chosen != kNone && chosen > libraries))
            return;
        const int library = chosen == kNone ? -1 : chosen - 1;
        if (library == m_allLibrary)
            return;
        m_allLibrary = library;
        // The rows are matched anew, since an instrument index found in the old library does not
        // hold in this one.
        SetAllRows();
        m_table.repaint();
        const juce::String name = library == -1 ? juce::String() : gDevices.GetLibraryName (m_allDevice, library);
        m_allLibraryBtn.setButtonText (name.isNotEmpty() ? name : TRANS ("None"));
    }
}
