// The part list edits of the "Active Parts" page: its toolbar, the table's context menu and
// the "Copy" menu.
#include <cstring>
#include "panels/layout/CPartsPanel.h"
#include "commands/CurrentRecords.h"
#include "app/Helpers.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"

// Changes the part list of gMainScore in place for the toolbar, the context menu and the Copy
// menu; DoPartsCommand sends each button to its edit. A part keeps its entries at the front of
// m_tracks, m_numTracks counts them and m_trackNames runs beside them, so tracks and names must
// move together. Once the list has changed, the table is told first and a row is selected
// afterwards, because the selection brings the panel's current row up to date. The texts below are
// in the order the toolbar and the context menu index them by.
const char* const gPartsToolTips[7] = { "Print Part",
                                        "Save part",
                                        "Create new part",
                                        "Delete part or instrument",
                                        "Add Instrument to part",
                                        "Move part or instrument up",
                                        "Move part or instrument down" };

namespace
{
// The field must hold 64 bytes. It is zeroed first so that nothing of a longer old name stays
// behind the new one.
void StoreName64 (char* field, const juce::String& text)
{
    std::memset (field, 0, 64);
    StringCopyStr (field, text, 64);
}

// Sets the flags for both saving and autosaving. The score is not tested, so callers check for
// null first.
void MarkPartsModified (CScore* main)
{
    main->m_bModified = true;
    main->m_bAutoSaveDirty = true;
}
} // namespace

// Create and add work at the current row, while delete and move look for the rows selected in the
// list.
void CPartsPanel::DoPartsCommand (juce::Button* button)
{
    if (button == &m_printBtn)
        gDocManager.PrintParts();
    else if (button == &m_saveBtn)
        gDocManager.SaveScoreAs (true);
    else if (button == &m_createBtn)
        CreatePart (m_row);
    else if (button == &m_deleteBtn)
        DeleteSelectedRows();
    else if (button == &m_addInstrumentBtn)
        AddInstrumentToPart (m_row);
    else if (button == &m_upBtn || button == &m_downBtn)
        MoveSelectedRow (button == &m_upBtn);
    else if (button == &m_copyBtn)
    {
        if (gMainScore == nullptr)
            return;
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        menu.addItem (1, TRANS ("Page Settings to parts"));
        menu.addItem (2, TRANS ("Layout Settings to parts"));
        const int r = CModalSeam::PopupMenu (menu);
        if (r == 1 || r == 2)
            CopySettingsToParts (r);
    }
}

void CPartsPanel::CopySettingsToParts (int which)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return;
    // Page settings come from the score on show when a part is current, otherwise from the main
    // score.
    CScore* s = m_row > 0 && gActiveScore != nullptr ? gActiveScore : main;
    for (int i = 0; i < main->GetNumParts(); ++i)
    {
        TPartInfo* p = main->GetPart (i);
        // The layout values are read from the controls, the page values from the source score. The
        // loop covers the current part too.
        if (which == 2)
        {
            p->m_minMulti = m_restsMin.GetValue();
            // A maximum is never stored below its minimum: fields of 4 and 2 store 4 and 4. The
            // two pairs below do the same.
            p->m_maxMulti = std::max (m_restsMin.GetValue(), m_restsMax.GetValue());
            p->m_minBarsPerSystem = m_measuresMin.GetValue();
            p->m_maxBarsPerSystem = std::max (m_measuresMin.GetValue(), m_measuresMax.GetValue());
            p->m_minSystemsPerPage = m_systemsMin.GetValue();
            p->m_maxSystemsPerPage = std::max (m_systemsMin.GetValue(), m_systemsMax.GetValue());
            p->m_multiRests = m_multiRestBox.getToggleState();
            p->m_barsPerSystem = m_measuresBox.getToggleState();
            p->m_systemsPerPage = m_systemsBox.getToggleState();
            p->m_barsEvenly = m_evenlyBox.getToggleState();
            p->m_showMRRange = m_showRangeBox.getToggleState();
            p->m_showMRBelow = m_belowBox.getToggleState();
            p->m_fontType = s->m_fontType;
        }
        else
        {
            p->m_landScape = s->m_bLandscape;
            p->m_marginType = s->m_marginType;
            p->m_paperWidth = s->m_paperWidth;
            p->m_paperHeight = s->m_paperHeight;
            p->m_leftMargin = s->m_marginLeft;
            p->m_rightMargin = s->m_marginRight;
            p->m_topMargin = s->m_marginTop;
            p->m_bottomMargin = s->m_marginBottom;
            p->m_scoreSize = s->m_printPct;
        }
    }
    MarkPartsModified (main);
}

// Returns the track index plus one, or 0 when the menu is dismissed, so callers subtract one after
// testing. Both callers make sure there is a main score. A null target leaves the menu at its
// default place.
int CPartsPanel::PopupTrackMenu (bool withHeader, const juce::Rectangle<int>* target)
{
    CScore* main = gMainScore;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    if (withHeader)
    {
        menu.addSectionHeader (TRANS ("Current Track"));
        menu.addSeparator();
    }
    for (int t = 0; t < main->GetNumTracks(); ++t)
        menu.addItem (t + 1, main->GetTrack (t)->GetName (false));
    juce::PopupMenu::Options options;
    if (target != nullptr)
        options = options.withTargetScreenArea (*target);
    return CModalSeam::PopupMenu (menu, options);
}

void CPartsPanel::CreatePart (int row)
{
    CScore* main = gMainScore;
    // An existing part is needed, since the new record starts as a copy of the last one.
    if (main == nullptr || main->GetNumTracks() == 1 || main->GetNumParts() == 0)
        return;
    // Places the menu at the given row: for row 2, y is 32 + 90 = 122, which is 50 pixels below
    // the list's top at 72.
    const auto at = m_table.localPointToGlobal (juce::Point<int> (6, 16 * row + 90));
    const juce::Rectangle<int> target (at.x, at.y, 10, 1);
    const int chosen = PopupTrackMenu (true, &target);
    CTrack* track = chosen > 0 ? main->GetTrack (chosen - 1) : nullptr;
    if (track == nullptr)
        return;
    TPartInfo record;
    // The copy brings the last part's page and layout settings along; its entries and its name are
    // replaced below.
    main->CopyPart (main->GetNumParts() - 1, &record);
    // The new part must not share the score that belongs to the part it was copied from.
    record.m_pScore = nullptr;
    record.m_numTracks = 1;
    for (auto& t : record.m_tracks)
        t = TPartTrack();
    record.m_tracks[0].unisonType[0] = 1;
    record.m_tracks[0].trackId = track->m_uniqueId;
    StoreName64 (record.m_name, track->GetName (false));
    main->AddPart (record, row);
    MarkPartsModified (main);
    auto& list = m_table.m_list;
    list.deselectRow (row);
    list.updateContent();
    // The row exists for the list only after updateContent, so the selection must come last.
    list.selectRow (row + 1, false, true);
    repaint();
}

void CPartsPanel::AddInstrumentToPart (int row)
{
    CScore* main = gMainScore;
    // Row 0 is the main score and has no entry list to add to.
    if (main == nullptr || row == 0 || main->GetNumTracks() == 1)
        return;
    const int chosen = PopupTrackMenu (false, nullptr);
    CTrack* track = chosen > 0 ? main->GetTrack (chosen - 1) : nullptr;
    int part = -1, entry = 0;
    if (track == nullptr || ! FindRow (row, &part, &entry))
        return;
    TPartInfo* p = main->GetPart (part);
    // Tested before the write, because the new entry goes to index m_numTracks, which must lie
    // inside the array.
    if (p == nullptr || p->m_numTracks >= TPartInfo::kMaxTracks)
        return;
    // A negative count is treated as an empty part.
    const int n = std::max (0, p->m_numTracks);
    p->m_tracks[n] = TPartTrack();
    p->m_tracks[n].trackId = track->m_uniqueId;
    p->m_tracks[n].unisonType[0] = 1;
    p->m_numTracks = n + 1;
    // Called after the count has gone up, so that the new track's name is included.
    ComposePartName (*p);
    // Fills in only names that are still empty; a name already there stays.
    for (int j = 0; j < p->m_numTracks; ++j)
        if (p->m_trackNames[j][0] == 0)
            if (CTrack* t = main->GetTrack (main->FindMainTrackIndex (p->m_tracks[j].trackId)))
                StoreName64 (p->m_trackNames[j], t->GetName (false));
    MarkPartsModified (main);
    ReselectRow (row);
}

void CPartsPanel::DeleteSelectedRows()
{
    CScore* main = gMainScore;
    // Nothing is deleted while the main score is the current row.
    if (m_row == 0 || main == nullptr)
        return;
    // the rows are read before anything goes: deleting shifts the rows after it
    std::vector<std::pair<int, int>> doomed;
    const int rows = GetRowCount();
    // Starts at 1, so the main score's row is never on the list even when it is selected too.
    for (int i = 1; i < rows; ++i)
        if (m_table.m_list.isRowSelected (i))
        {
            int part = -1, entry = 0;
            if (FindRow (i, &part, &entry))
                doomed.emplace_back (part, entry);
        }
    // backwards, so that each (part, entry) still names what it named
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    {
        const auto [b, m] = *it;
        TPartInfo* p = main->GetPart (b);
        if (p == nullptr)
            continue;
        // A part cannot stay without entries: deleting its last one deletes the part.
        if (p->m_numTracks <= 1)
        {
            main->DeletePart (b);
            if (m_part == b)
            {
                // The current part itself is gone, so the row above takes its place: current row 3
                // becomes 2.
                m_row = std::max (0, m_row - 1);
                m_part = b - 1;
                m_instrument = 0;
            }
            else if (m_part > b)
            {
                // A part after the deleted one moves up by one row and one index, so both numbers
                // drop.
                m_row = std::max (0, m_row - 1);
                m_part -= 1;
            }
        }
        else
        {
            // the current row follows its entry; a deleted current entry gives the one above
            if (b < m_part)
                m_row = std::max (0, m_row - 1);
            else if (b == m_part && m <= m_instrument && m_instrument > 0)
            {
                // With entry 2 current and entry 1 deleted, the same instrument is now entry 1,
                // one row higher.
                m_row = std::max (0, m_row - 1);
                m_instrument -= 1;
            }
            // Closes the gap: deleting entry 0 of three moves 1 to 0 and 2 to 1, names included.
            // The bound keeps k + 1 inside the array even if the count is too large.
            for (int k = m; k + 1 < std::min (p->m_numTracks, (int) TPartInfo::kMaxTracks); ++k)
            {
                p->m_tracks[k] = p->m_tracks[k + 1];
                std::memcpy (p->m_trackNames[k], p->m_trackNames[k + 1], 64);
            }
            // Lowered first, so that the count is now the index of the freed last slot, which is
            // then cleared.
            p->m_numTracks -= 1;
            p->m_tracks[p->m_numTracks] = TPartTrack();
            std::memset (p->m_trackNames[p->m_numTracks], 0, 64);
            ComposePartName (*p);
            MarkPartsModified (main);
        }
    }
    // Keeps the row inside the shorter table.
    m_row = std::min (m_row, GetRowCount() - 1);
    auto& list = m_table.m_list;
    // The selected row numbers now stand for other entries, so the selection is dropped before the
    // list learns its new length.
    list.deselectAllRows();
    list.updateContent();
    list.selectRow (m_row, false, true);
    repaint();
}

void CPartsPanel::MoveSelectedRow (bool up)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return;
    auto& list = m_table.m_list;
    const int rows = GetRowCount();
    if (rows > 1)
    {
        int i = -1;
        // Takes the first selected row. Moving up starts at 2, because row 1 is the topmost entry
        // and has nowhere to go.
        for (int r = up ? 2 : 1; r < rows && i < 0; ++r)
            if (list.isRowSelected (r))
                i = r;
        int part = -1, l = 0;
        if (i > 0 && FindRow (i, &part, &l))
        {
            TPartInfo* p = main->GetPart (part);
            int target = -1;
            // Any entry but the first moves within its part; the first entry's row moves the whole
            // part.
            if (l > 0)
            {
                const int other = up ? l - 1 : l + 1;
                // The last entry has no neighbour below, so moving it down changes nothing. Moving
                // up needs no test, as l is at least 1.
                if (other < p->m_numTracks)
                {
                    std::swap (p->m_tracks[l], p->m_tracks[other]);
                    char name[64];
                    std::memcpy (name, p->m_trackNames[l], 64);
                    std::memcpy (p->m_trackNames[l], p->m_trackNames[other], 64);
                    std::memcpy (p->m_trackNames[other], name, 64);
                    ComposePartName (*p);
                    target = up ? i - 1 : i + 1;
                }
            }
            else
            {
                const int other = up ? part - 1 : part + 1;
                if (other >= 0 && other < main->GetNumParts() && (up ? i >= 2 : i < rows - 1))
                {
                    // the part keeps its rows together: it lands on the other part's first row
                    std::swap (*main->GetPart (part), *main->GetPart (other));
                    // Asked after the swap, because the rows above have changed. Parts of 2 and 3
                    // entries, the first moved down: it now starts at row 1 + 3 = 4.
                    target = GetPartRow (other);
                }
            }
            if (target >= 0)
            {
                MarkPartsModified (main);
                // Moves the selection without scrolling and without dropping other selected rows;
                // the loop at the end then settles on one.
                list.deselectRow (i);
                list.selectRow (target, true, false);
            }
        }
        list.updateContent();
        repaint();
    }
    // The first selected row is deselected and selected alone, which runs the selection step on
    // the moved records. The row count is still valid, since a move adds or removes no rows.
    for (int r = 1; r < rows; ++r)
        if (list.isRowSelected (r))
        {
            list.deselectRow (r);
            list.selectRow (r, false, true);
            break;
        }
}

// Rebuilds the name from the tracks in entry order, such as "Flute, Oboe", and stores it over the
// old one. It stops at the first entry whose track is not found.
void CPartsPanel::ComposePartName (TPartInfo& part)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return;
    juce::StringArray names;
    for (int j = 0; j < std::clamp (part.m_numTracks, 0, (int) TPartInfo::kMaxTracks); ++j)
    {
        CTrack* t = main->FindTrackById (part.m_tracks[j].trackId);
        if (t == nullptr)
            break;
        names.add (t->GetName (false));
    }
    StoreName64 (part.m_name, names.joinIntoString (", "));
}
