/*
 * Shows the tracks of an import as a table, one row per slot of m_info, and lets clicks change how
 * each is read in. CreateControls builds the table, has the slots analysed and sorts them;
 * painting then reads them through GetCellText and cellClicked writes to them directly. The edits
 * are therefore already in m_info when the dialog ends, and the result only tells Done from
 * Cancel. The sort choice lives in the global gImportScoreOrder, the other two check boxes in
 * m_info.
 */
#include "dialogs/CImportDlg.h"
#include "dialogs/CChooseClef.h"
#include <algorithm>
#include "app/TPreferences.h"
#include "controls/CTheme.h"
#include "dialogs/CTableHeaderComponent.h"
#include "dialogs/ImportTrackAnalysis.h"
#include "items/CPitchUtil.h"
#include "platform/CModalSeam.h"
#include "playback/TImportInfo.h"

namespace
{
struct TImportColumn
{
    int id;
    const char* title;
    int width;
};
// The ids are what the table passes back as the column in paintCell and cellClicked.
constexpr TImportColumn kImportColumns[] = {
    { CImportDlg::kColTrack, "Track", 38 },         { CImportDlg::kColName, "Name", 160 },
    { CImportDlg::kColClef, "Clef", 44 },           { CImportDlg::kColVoices, "Voices", 48 },
    { CImportDlg::kColSplit, "Split", 40 },         { CImportDlg::kColQuantize, "Quantize", 56 },
    { CImportDlg::kColTranscribe, "Transcribe", 68 }, { CImportDlg::kColSustain, "Sustain", 68 },
    { CImportDlg::kColVolume, "Volume", 68 },
};
const char* const kImportClefs[5] = { "Treble", "Bass", "Alto", "Tenor", "Perc." };
// quantize values 2-8
const char* const kImportQuantize[7] = { "Half", "Quarter", "Eighth", "16th", "32nd", "64th", "128th" };
} // namespace

CImportDlg::CImportDlg (TImportInfo& info) : CDialog ({}), m_info (info) {}

CImportDlg::~CImportDlg()
{
    // The dialog is the table's model, so it is detached before the members are destroyed.
    m_table.setModel (nullptr);
}

void CImportDlg::CreateControls()
{
    // The slots are a fixed array, so the count is held to its size here and wherever rows are
    // read.
    const int n = std::clamp (m_info.slotCount, 0, TImportInfo::kMaxSlots);
    // 22 pixels a row plus a header of 20: 5 tracks need 130, and 20 need 460, where the height
    // stops. Beyond that the table scrolls, and the dialog is 18 wider for the scroll bar.
    const int tableHeight = n <= 20 ? 22 * n + 20 : 460;
    const int contentHeight = tableHeight + 90;
    SetDialogSize (n <= 20 ? 690 : 708, contentHeight);
    CDialog::CreateControls();
    // the check boxes stack at the left, clear of Done and Cancel at the top right
    AddButton (&m_scoreOrder, this, { 16, 10, 200, 16 }, false, TRANS ("Score Order"));
    AddButton (&m_hideEmpty, this, { 16, 30, 200, 16 }, false, TRANS ("Hide Empty Staves"));
    AddButton (&m_mapChannels, this, { 16, 50, 200, 16 }, false, TRANS ("Map Channels to Staves"));
    m_scoreOrder.setToggleState (gImportScoreOrder, juce::dontSendNotification);
    m_hideEmpty.setToggleState (m_info.hideEmptyStaves, juce::dontSendNotification);
    m_mapChannels.setToggleState (m_info.mapChannelsToStaves, juce::dontSendNotification);

    auto* header = new CTableHeaderComponent();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable
                    | juce::TableHeaderComponent::appearsOnColumnMenu;
    int width = 0;
    for (const TImportColumn& c : kImportColumns)
    {
        header->addColumn (TRANS (c.title), c.id, c.width, 30, -1, flags);
        width += c.width;
    }
    // The table takes ownership of the header here.
    m_table.setHeader (std::unique_ptr<juce::TableHeaderComponent> (header));
    m_table.setHeaderHeight (20);
    m_table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    m_table.setModel (this);
    // the file's own count: the read keeps at most 129 tracks, the note tells how many it left
    const int declared = std::max<int> (m_info.declaredTracks, m_info.header.numTracks);
    AddChildInRect (&m_table, { 16, 80, width + (declared > 20 ? 18 : 0), tableHeight });

    // With 150 tracks declared and 129 slots filled, the note says 21.
    if (declared >= 129)
        AddLabel (&m_label, { 190, contentHeight - 18, 300, 19 }, true,
                  TRANS ("Note: The number of tracks that can be read was reduced by") + " " + juce::String (declared - n), 1);
    // The analysis sets the rows' presets, the sort then orders them, and only after both is the
    // table told to read its rows.
    AnalyseTracks (m_info);
    SortTracks (m_info, gImportScoreOrder);
    m_table.updateContent();
}

bool CImportDlg::RunImportDialog (const juce::String& fileName)
{
    CreateControls();
    return RunModal (TRANS ("Importing") + " " + fileName) > 0;
}

int CImportDlg::getNumRows() { return std::clamp (m_info.slotCount, 0, TImportInfo::kMaxSlots); }

void CImportDlg::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    // a selected row's white text needs the full colour under it: at a quarter it barely differs
    g.fillAll (selected ? gPrefs.m_theme[5].withAlpha (1.0f) : gPrefs.m_theme[5].withAlpha (0.25f));
}

juce::String CImportDlg::GetCellText (int row, int column) const
{
    // A row outside the slots gives an empty text instead of reading past the array.
    if (row < 0 || row >= std::clamp (m_info.slotCount, 0, TImportInfo::kMaxSlots))
        return {};
    const TImportTrack& t = m_info.slots[row];
    switch (column)
    {
        // This is the place in the present order, so a track's number changes when the rows are
        // sorted again.
        case kColTrack: return juce::String (row + 1);
        case kColName: return t.GetName();
        // The clamp only guards the lookup; the stored clef is left alone.
        case kColClef: return TRANS (kImportClefs[std::clamp (t.clef, 0, 4)]);
        case kColVoices: return t.voices != 0 ? TRANS ("Multiple") : TRANS ("Single");
        // Here -1 means no split; other values are taken as the split pitch.
        case kColSplit:
            return t.split == -1 ? TRANS ("None") : gPitchUtil.GetPitchText (t.split, 0, gPrefs.m_noteNameType, gPrefs.m_middleC);
        // The names start at value 2, so 2 gives Half and 5 gives 16th; a value outside 2 to 8
        // shows nothing.
        case kColQuantize: return t.quantize >= 2 && t.quantize <= 8 ? TRANS (kImportQuantize[t.quantize - 2]) : juce::String();
        case kColTranscribe: return t.transcribe != 0 ? TRANS ("Auto") : TRANS ("Manual");
        case kColSustain: return t.sustainAsPedal != 0 ? TRANS ("Pedal Mark") : juce::String ("-");
        case kColVolume: return t.volumeOption != 0 ? TRANS ("Mod Wheel") : juce::String ("-");
        default: return {};
    }
}

void CImportDlg::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;
    g.setColour (selected ? juce::Colours::white : juce::Colours::black);
    g.setFont (CTheme::UIFont (13.0f));
    const juce::String text = GetCellText (row, column);
    if (column == kColTrack)
    {
        // The number ends at x 15, which leaves 20 to 28 free for the arrow of a track marked for
        // import.
        g.drawText (text, 0, 0, 15, height, juce::Justification::centredRight, false);
        if (m_info.slots[row].import != 0)
        {
            // the import arrow
            juce::Path head;
            head.addTriangle (20.0f, 6.0f, 28.0f, 10.0f, 20.0f, 14.0f);
            g.fillPath (head);
        }
    }
    else if (column == kColName)
    {
        g.setFont (CTheme::FontFor (g.getCurrentFont(), text));
        g.drawText (text, 3, 0, width - 3, height, juce::Justification::centredLeft, true);
    }
    else
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
    g.setColour (juce::Colours::lightgrey);
    // Each cell draws its left and bottom lines, which together make the grid. The volume column
    // also closes the right side, unless the scroll bar is showing there.
    g.drawVerticalLine (0, 0.0f, (float) height);
    if (column == kColVolume && ! m_table.getVerticalScrollBar().isVisible())
        g.drawVerticalLine (width - 1, 0.0f, (float) height);
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

void CImportDlg::cellClicked (int row, int column, const juce::MouseEvent& e)
{
    const int n = getNumRows();
    // Names can't be changed by a click. The range test relies on kColTrack being the lowest
    // column id and kColVolume the highest.
    if (row < 0 || row >= n || column < kColTrack || column > kColVolume || column == kColName)
        return;
    TImportTrack& clicked = m_info.slots[row];
    // a toggle column: the clicked row's new value, with Shift for every row below too
    const auto apply = [&] (auto set)
    {
        const int last = e.mods.isShiftDown() ? n - 1 : row;
        for (int r = row; r <= last; ++r)
            set (m_info.slots[r]);
    };
    // The new value is worked out once from the clicked row and captured by value, so Shift makes
    // the rows equal instead of flipping each: import flags 1, 0, 1 all become 0.
    switch (column)
    {
        case kColTrack: { const uint8_t v = clicked.import != 0 ? 0 : 1; apply ([v] (TImportTrack& t) { t.import = v; }); break; }
        // Steps through the five clefs and wraps, so 4 (Perc.) is followed by 0 (Treble).
        case kColClef: { const int v = (clicked.clef + 1) % 5; apply ([v] (TImportTrack& t) { t.clef = v; }); break; }
        case kColVoices: { const int v = clicked.voices ^ 1; apply ([v] (TImportTrack& t) { t.voices = v; }); break; }
        case kColTranscribe: { const uint8_t v = clicked.transcribe != 0 ? 0 : 1; apply ([v] (TImportTrack& t) { t.transcribe = v; }); break; }
        case kColSustain: { const uint8_t v = clicked.sustainAsPedal != 0 ? 0 : 1; apply ([v] (TImportTrack& t) { t.sustainAsPedal = v; }); break; }
        case kColVolume: { const uint8_t v = clicked.volumeOption != 0 ? 0 : 1; apply ([v] (TImportTrack& t) { t.volumeOption = v; }); break; }
        case kColSplit:
        {
            juce::PopupMenu menu;
            // The item ids are the values to store, -1 for no split and otherwise the pitch. That
            // works because a dismissed menu returns 0, which is neither.
            menu.addItem (-1, "None", true, clicked.split == -1);
            for (int pitch = 48; pitch <= 72; ++pitch)
                menu.addColouredItem (pitch, gPitchUtil.GetPitchText (pitch, 0, 0, gPrefs.m_middleC),
                                      pitch == 60 ? juce::Colours::yellow : juce::Colours::black, true, clicked.split == pitch);
            const int result = CModalSeam::PopupMenu (menu);
            // Set on the clicked row alone; Shift has no effect in this column.
            if (result != 0)
                clicked.split = result;
            break;
        }
        case kColQuantize:
        {
            // the note values of the grid, from the half note down, under the cell
            const juce::Point<int> at = m_table.localPointToGlobal (m_table.getCellPosition (column, row, true).getBottomLeft());
            // Starts as the row's present value, and is applied only if the picker returns true.
            // Applying it also clears the tuplet setting of each row it reaches.
            int result = clicked.quantize;
            if (PickNoteValue (&at, &result))
                apply ([result] (TImportTrack& t) { t.quantize = result; t.quantizeTuplets = 0; t.unused = 0; });
            break;
        }
        default: break;
    }
    // A click in the track column may have unmarked the last track to import, or marked the first.
    UpdateDoneButton();
    m_table.repaint();
}

void CImportDlg::UpdateDoneButton()
{
    bool any = false;
    for (int r = 0; r < getNumRows() && ! any; ++r)
        any = m_info.slots[r].import != 0;
    // Done needs at least one track marked for import.
    m_doneBtn.setEnabled (any);
}

void CImportDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (1);
    else if (button == &m_cancelBtn)
        EndDialog (0);
    else if (button == &m_scoreOrder)
    {
        gImportScoreOrder = m_scoreOrder.getToggleState();
        // Sorting moves the slots but keeps their number, so a repaint is enough.
        SortTracks (m_info, gImportScoreOrder);
        m_table.repaint();
    }
    else if (button == &m_mapChannels)
    {
        // the analysis presets the rows again
        m_info.mapChannelsToStaves = m_mapChannels.getToggleState();
        // The flag is set first because the analysis gets it through m_info. Choices made in the
        // rows can be overwritten by the new presets, and sorting follows as it did when the
        // dialog opened.
        AnalyseTracks (m_info);
        SortTracks (m_info, gImportScoreOrder);
        m_table.updateContent();
        m_table.repaint();
        // The presets may have changed which tracks are marked for import.
        UpdateDoneButton();
    }
    else if (button == &m_hideEmpty)
        m_info.hideEmptyStaves = m_hideEmpty.getToggleState();
}
