/*
 * Builds and tears down the score document and serves everyday access to it: record lookup,
 * cursor, undo list, view scale, paper settings, hit points and group names. The cursor keeps
 * indices together with raw record pointers, so after the record arrays change SetCurrent or
 * ValidateCurrent has to run before those pointers are used. The undo list is split by m_undoPos:
 * entries below it are done, entries from it on can be redone. The paper and engraver setters
 * store their value first and lay the score out again only when they are handed a layout context.
 */
#include "score/CScore.h"
#include <new>
#include "app/Flags.h"
#include <cstring>
#include <algorithm>
#include "app/AppGlobals.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CDocumentHost.h"
#include "score/CPageItemArray.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/CSelect.h"
#include "score/RecalcMeasures.h"
#include "score/RespaceCharts.h"
#include "score/TLayoutContext.h"
#include "drawing/CArtist.h"

void (*CScore::s_whenDestroyed) (CScore*) = nullptr;

namespace
{
// Added to the zoom percentage before scaling: zoom 100 draws at 125 / 100 = 1.25 view pixels per
// unit.
constexpr int kZoomOffset = 25;
} // namespace

CScore::CScore (const TScoreDefaults& defaults) : m_defaults (defaults)
{
    // Kept in whole seconds, not milliseconds.
    m_lastAutoSaveTime = juce::Time::currentTimeMillis() / 1000;
    // Wipes the whole cursor, so the defaults that are not zero have to be set after it.
    std::memset (&m_cursor, 0, sizeof m_cursor);
    m_cursor.m_bAllVoices = 1;
    m_cursor.m_velocity = 100;
    m_cursor.m_velocity2 = 100;
    m_cursor.m_value60 = 60;
    m_version = gProgramVersion;
    m_minVersion = gMinFileVersion;
    m_release = gReleaseNumber;
    m_bShowFrames = defaults.showGuitarFrames;
    m_partBarNumbers.font = gLabelFont;
    m_engraver.SetDefaults();
    SetDefaultNoteSpacing (m_noteSpacing);
    m_pSelect = new CSelect();
    // The record arrays are still null at this point, so track and measure counts asked for during
    // Init answer 0.
    m_pSelect->Init (this);
    m_pTracks = new CTrackArray();
    m_pPages = new CPageArray();
    m_pBars = new CBarArray();
    m_pLines = new CLineArray();
    m_pPageItems = new CPageItemArray();
    // This counter is program-wide: constructing another score, a part score included, starts it
    // again at 0.
    gTrackColorCycle = 0;
}

CScore::~CScore()
{
    Release();
    // The hook runs after Release, so it can use the pointer to recognise the score but finds no
    // record arrays behind it.
    if (s_whenDestroyed != nullptr)
        s_whenDestroyed (this);
    // The map is a member and dies right after this body, so its address must not stay in use
    // beyond this call.
    CArtist::ForgetFontMap (&m_fontMap);
}

void CScore::ClearUndo()
{
    // a task's destructor may look at the list: read the count again after each deletion
    for (size_t i = 0; i < m_undoList.size(); ++i)
    {
        CScoreTask* t = m_undoList[i];
        // Cleared before the task is freed, so code that walks the list during the deletion meets
        // null and not a dying task.
        m_undoList[i] = nullptr;
        DocumentHost().FreeTask (t);
    }
    m_undoList.clear();
    m_undoPos = 0;
}

void CScore::Release()
{
    // The sequencer must not go on reading a score that goes: told while its records are still
    // there.
    DocumentHost().ScoreClosing (*this);
    ClearUndo();
    // a built part score points back at this score: it goes first
    DestroyPartScores();
    delete m_pSelect;
    // Each pointer is nulled after its delete: the track and measure counts then answer 0, and a
    // repeated delete would do nothing.
    m_pSelect = nullptr;
    delete m_pTracks;
    m_pTracks = nullptr;
    delete m_pPages;
    m_pPages = nullptr;
    delete m_pBars;
    m_pBars = nullptr;
    delete m_pLines;
    m_pLines = nullptr;
    delete m_pPageItems;
    m_pPageItems = nullptr;
    m_scrollLine.FreeData();
    // a part score shares its main score's graph
    if (m_pMainScore == nullptr && m_audioGraphSlot != -1)
        DocumentHost().DeleteScoreGraph (m_audioGraphSlot);
    m_audioGraphSlot = -1;
}

// ---- lookup

CTrack* CScore::GetTrack (int i)
{
    if (i == -1)
        i = m_cursor.m_track;
    return m_pTracks != nullptr ? m_pTracks->Get (i) : nullptr;
}

CTrkBar* CScore::GetTrkBar (int track, int bar)
{
    CTrack* t = GetTrack (track);
    if (t == nullptr)
        return nullptr;
    // Track and measure resolve -1 separately: GetTrkBar (-1, 5) is measure 5 of the cursor's
    // track.
    return t->GetTrkBar (bar == -1 ? m_cursor.m_bar : bar);
}

void CScore::GetTrkBarRow (int bar, std::vector<CTrkBar*>& row)
{
    const int n = GetNumTracks();
    // Resets a row the caller uses again, so no pointer of an earlier measure stays behind for a
    // track without a track bar.
    row.assign ((size_t) n, nullptr);
    CTrack* const tracks = n > 0 ? m_pTracks->GetData() : nullptr;
    for (int t = 0; t < n; ++t)
        if (CTrkBar* tb = tracks[t].GetTrkBar (bar))
        {
            row[(size_t) t] = tb;
            // A prefetch is a hint that cannot fault, so a null m_pItems needs no test; tb itself
            // is read here and does need one.
            __builtin_prefetch (tb->m_pItems);
        }
}

CBar* CScore::GetBar (int i)
{
    if (i == -1)
        i = m_cursor.m_bar;
    return m_pBars != nullptr ? m_pBars->Get (i) : nullptr;
}

CLine* CScore::GetLine (int i)
{
    // The index is not looked at in scroll mode: even one out of range gives the endless system,
    // not null. GetPage does the same with its page.
    if (m_bScrollMode)
        return &m_scrollLine;
    if (i == -1)
        i = m_cursor.m_line;
    return m_pLines != nullptr ? m_pLines->Get (i) : nullptr;
}

CPage* CScore::GetPage (int i)
{
    if (m_bScrollMode)
        return &m_scrollPage;
    if (i == -1)
        i = m_cursor.m_page;
    return m_pPages != nullptr ? m_pPages->Get (i) : nullptr;
}

int CScore::GetNumPageItems() const { return m_pPageItems != nullptr ? m_pPageItems->GetCount() : 0; }

CScoreItem* CScore::GetPageItem (int i)
{
    // The cursor has no page item to stand in, so -1 gives null here, unlike in the lookups above.
    return (m_pPageItems != nullptr && i >= 0 && i < m_pPageItems->GetCount()) ? m_pPageItems->GetItem (i) : nullptr;
}

// Finds the system holding `bar` by adding up the systems' measure counts, then reads the track's
// staff there. With systems of 4, 4 and 3 measures, bar 9 falls in the third, which covers 8 to
// 10. Either output pointer may be null. When no system or staff is found the outputs keep their
// old values, so a caller should preset them.
void CScore::GetClefAndKeyAt (int track, int staff, int bar, int* pClef, int* pKey)
{
    CLine* found = nullptr;
    if (m_bScrollMode)
        found = &m_scrollLine;
    else
    {
        int first = 0;
        for (int i = 0; i < GetLineCount() && found == nullptr; ++i)
        {
            CLine* l = GetLine (i);
            const int n = l->GetNumBars (true);
            if (bar >= first && bar < first + n)
                found = l;
            first += n;
        }
        // A measure that no system holds takes the clef and key of the cursor's system.
        if (found == nullptr)
            found = GetLine (-1);
    }
    if (found == nullptr)
        return;
    if (const CStaff* s = found->GetStaff (track))
    {
        if (pClef != nullptr)
            *pClef = s->GetClef (staff);
        if (pKey != nullptr)
            *pKey = s->m_key;
    }
}

// ---- cursor

void CScore::SetCurrent (int track, int staffRow, int bar, double clock)
{
    // Moves the cursor, renews its record pointers and tells the host; when nothing plays or is
    // being written, the instrument and the video follow too. Passing -1 for track, row, bar or
    // clock keeps the present value.
    auto& c = m_cursor;
    // Has to come before the limits below: with a count of 0 they would give -1, which the lookups
    // read as the cursor's own index.
    if (GetNumBars() == 0 || GetNumTracks() == 0)
    {
        c.m_bar = c.m_track = c.m_line = 0;
        c.m_pPage = nullptr;
        c.m_pLine = nullptr;
        c.m_pStaff = nullptr;
        c.m_pBar = nullptr;
        c.m_pTrkBar = nullptr;
        c.m_pTrack = nullptr;
        return;
    }
    if (track == -1)
        track = c.m_track;
    if (bar == -1)
        bar = c.m_bar;
    if (staffRow != -1)
        c.m_staffRow = staffRow;
    // An index past the end means the last record: with 10 measures, bar 12 becomes 9.
    bar = std::min (bar, GetNumBars() - 1);
    track = std::min (track, GetNumTracks() - 1);
    CTrack* t = GetTrack (track);
    if (t != nullptr && t->IsHiddenInScore())
    {
        // The cursor does not rest on a hidden track. The first visible track from the top takes
        // it, not the nearest one.
        int visible = -1;
        for (int i = 0; i < GetNumTracks() && visible < 0; ++i)
            if (! (*m_pTracks)[i].IsHiddenInScore())
                visible = i;
        // With every track hidden there is nowhere to go, so the wanted track is made visible
        // instead by clearing its flag.
        if (visible >= 0)
        {
            track = visible;
            t = GetTrack (track);
        }
        else
            t->m_flags &= (uint16_t) ~CTrack::kHiddenInScore;
    }
    c.m_pTrack = t;
    c.m_bar = bar;
    c.m_track = track;
    c.m_pBar = GetBar (bar);
    c.m_pTrkBar = t != nullptr ? t->GetTrkBar (bar) : nullptr;
    // System, staff and page are derived from the measure and not from m_line, which may still
    // name the system of the old place.
    c.m_pLine = c.m_pBar != nullptr ? c.m_pBar->GetLine() : nullptr;
    if (c.m_pLine != nullptr)
    {
        c.m_line = c.m_pLine->m_number;
        c.m_pStaff = c.m_pLine->GetStaff (track);
        c.m_pPage = c.m_pLine->GetPage();
        if (c.m_pPage != nullptr)
            c.m_page = c.m_pPage->m_number;
    }
    if (clock != -1)
        c.m_clock = clock;
    if (t != nullptr)
    {
        // Limits a copy to 0 to 7 for the track's lookups; the cursor's own m_voice stays as it
        // is.
        const int voice = std::clamp<int> (c.m_voice, 0, 7);
        DocumentHost().CursorSoundChosen (t->GetOutputDevice(), t->GetChannel (voice), t->GetPatch (voice), t->GetPort (voice));
    }
    DocumentHost().ShowBarOnSlider (bar);
    // The cursor is complete by now, so leaving here skips only the chase and the video;
    // m_channelOverride then keeps its value as well.
    if (IsSeqRunning() || m_bWriting || t == nullptr)
        return;
    // the instrument sounds as at the cursor: every switch from the start up to it
    m_channelOverride = -1;
    // Goes through the measures in order, so that a later switch replaces an earlier one; only the
    // last measure is limited to the cursor's slot. The work grows with the position: a move to
    // bar 200 visits 201 measures.
    for (int b = 0; b <= bar; ++b)
        if (CTrkBar* tb = t->GetTrkBar (b))
            tb->ChasePlayback (b == bar ? c.m_slot : 1024, c.m_staffRow, c.m_voice);
    // The video has its own zero point: a cursor at 12000 ms with m_videoAtTime 2000 seeks to
    // 10000.
    DocumentHost().SeekVideo ((long) (GetTimeAt (bar, (int) c.m_clock) - m_videoAtTime));
}

void CScore::SetCurrentBar (int bar, int slot)
{
    SetCurrent (m_cursor.m_track, m_cursor.m_staffRow, bar == -1 ? m_cursor.m_bar : bar, -1);
    if (slot != -1)
        m_cursor.m_slot = slot;
}

// Brings the indices into range and fetches the pointers anew, without SetCurrent's host calls,
// chase or rule for hidden tracks. It starts from the stored m_line and m_page and does not derive
// them from the measure. The result points at m_cursor itself, so a change made through it moves
// the cursor.
TScoreCursor* CScore::ValidateCurrent()
{
    auto& c = m_cursor;
    if (GetNumTracks() > 0 && GetNumBars() > 0)
    {
        // The inner max keeps the upper limit at 0 or more when there are no pages yet; std::clamp
        // is undefined when its upper limit lies below the lower one.
        c.m_page = m_bScrollMode ? 0 : std::clamp (c.m_page, 0, std::max (0, GetPageCount() - 1));
        c.m_line = m_bScrollMode ? 0 : std::clamp (c.m_line, 0, std::max (0, GetLineCount() - 1));
        c.m_track = std::clamp (c.m_track, 0, GetNumTracks() - 1);
        c.m_bar = std::clamp (c.m_bar, 0, GetNumBars() - 1);
        c.m_pPage = GetPage (c.m_page);
        c.m_pLine = GetLine (c.m_line);
        // an undo or a new layout replaces the systems' staves: a kept pointer would dangle
        c.m_pStaff = c.m_pLine != nullptr ? c.m_pLine->GetStaff (c.m_track) : nullptr;
        c.m_pTrack = GetTrack (c.m_track);
        c.m_pBar = GetBar (c.m_bar);
        c.m_pTrkBar = c.m_pTrack != nullptr ? c.m_pTrack->GetTrkBar (c.m_bar) : nullptr;
    }
    else
    {
        c.m_bar = c.m_track = c.m_line = 0;
        // An empty score still gets its first page here, whereas SetCurrent sets the page to null.
        c.m_pPage = m_bScrollMode ? &m_scrollPage : (m_pPages != nullptr ? m_pPages->Get (0) : nullptr);
        c.m_pLine = nullptr;
        c.m_pStaff = nullptr;
        c.m_pBar = nullptr;
        c.m_pTrkBar = nullptr;
        c.m_pTrack = nullptr;
    }
    return &c;
}

bool CScore::IsActiveVoice (int voice) const { return m_cursor.m_bAllVoices || voice == m_cursor.m_voice; }

bool CScore::IsItemActive (const CScoreItem* item) const
{
    // Tested first, so a deleted item is inactive even when all voices are on.
    if (item->IsDeleted())
        return false;
    if (m_cursor.m_bAllVoices)
        return true;
    // voices belong to bar items (bits 5-7 of their flag byte, read as a field because a code
    // without a class has no bar-item dispatch); other records answer voice 0
    const int voice = item->GetStatus() > BAR_OBJ ? (static_cast<const CBarItem*> (item)->m_flags >> 5) & 7 : 0;
    // For example, a flag byte of 0x60 gives (0x60 >> 5) & 7 = voice 3.
    return voice == m_cursor.m_voice;
}

// ---- undo list

void CScore::AddTask (CScoreTask* task)
{
    // the saved state lay in the redo part that goes now
    if (m_savedUndoPos > m_undoPos)
        m_savedUndoPos = -1;
    // Frees the redo part from the back until m_undoPos is the end of the list: with 8 entries and
    // position 5, entries 7, 6 and 5 go.
    while ((int64_t) m_undoList.size() > m_undoPos)
    {
        DocumentHost().FreeTask (m_undoList.back());
        m_undoList.pop_back();
    }
    // Drops the oldest 99 entries at once, so the costly erase at the front is needed only once in
    // 99 further tasks. Position 1000 becomes 901; a save at 950 becomes 851, while one at 50
    // becomes -1 because undo can no longer reach it.
    if (m_undoPos >= kUndoLimit)
    {
        for (int i = 0; i < kUndoDrop; ++i)
            DocumentHost().FreeTask (m_undoList[(size_t) i]);
        m_undoList.erase (m_undoList.begin(), m_undoList.begin() + kUndoDrop);
        m_undoPos = (int64_t) m_undoList.size();
        m_savedUndoPos = m_savedUndoPos >= kUndoDrop ? m_savedUndoPos - kUndoDrop : -1;
    }
    // The redo part is gone, so this appends. The list owns the task from here on and frees it
    // through the host.
    m_undoList.insert (m_undoList.begin() + (ptrdiff_t) m_undoPos, task);
    ++m_undoPos;
    m_pCurTask = task;
    m_bModified = true;
    m_bAutoSaveDirty = true;
}

// m_undoPos lies between the last done entry and the next one to redo, so undo moves first and
// then reads, while redo reads and then moves. With 5 entries and position 3, undo answers entry 2
// and redo entry 3. Running the task is left to the caller.
CScoreTask* CScore::StepUndoPos (int step)
{
    if (step < 0 ? m_undoPos <= 0 : m_undoPos >= (int64_t) m_undoList.size())
        return nullptr;
    if (step < 0)
        --m_undoPos;
    CScoreTask* t = m_undoList[(size_t) m_undoPos];
    if (step > 0)
        ++m_undoPos;
    // Coming back to the position of the last save makes the score unmodified again. A saved
    // position of -1 matches no real one, so the score then stays modified.
    m_bModified = m_undoPos != m_savedUndoPos;
    return t;
}

void CScore::DeleteLastTask()
{
    if (m_undoList.empty())
    {
        m_undoPos = 0;
        return;
    }
    // The task leaves the list, and m_pCurTask if it is there, before it is freed, so its
    // destructor finds no pointer to itself in either.
    CScoreTask* t = m_undoList.back();
    m_undoList.pop_back();
    m_undoPos = (int64_t) m_undoList.size();
    if (m_pCurTask == t)
        m_pCurTask = nullptr; // no pointer to the deleted task stays behind
    DocumentHost().FreeTask (t);
}

void CScore::RecalcDuringTask (const TLayoutContext& lc)
{
    Recalc (lc);
    DocumentHost().SetTaskUpdateAll (m_pCurTask);
}

void CScore::Activate (CArtist* artist)
{
    m_cursor.m_bScrollMode = m_bScrollMode ? 1 : 0;
    DocumentHost().KeepChordOptions (*this);
    DocumentHost().BindScoreToMainView (this);
    if (m_pMainScore == nullptr)
        DocumentHost().SelectScoreGraph (m_audioGraphSlot);
    // Handing the cursor its own place keeps the indices but renews the pointers and gives the
    // host this score's sound and measure. It follows the binding to the main view, so the host
    // already has this score.
    SetCurrent (m_cursor.m_track, m_cursor.m_staffRow, m_cursor.m_bar, -1);
    if (DocumentHost().PalettesWithScore() && m_pToolPanelXml != nullptr)
        DocumentHost().LoadPaletteLayout (*m_pToolPanelXml);
    SetFontType (m_fontType, artist);
}

void CScore::SavePaletteLayout()
{
    if (! DocumentHost().PalettesWithScore())
        return;
    if (m_pToolPanelXml != nullptr)
    {
        // Starts from an empty element, so nothing of the former layout is left in the new one.
        m_pToolPanelXml = std::make_unique<juce::XmlElement> ("ToolPanel");
        DocumentHost().SavePaletteLayout (*m_pToolPanelXml);
        return;
    }
    // A score without a layout of its own takes the stored one here, not the panel's present
    // state.
    TakeStoredPaletteLayout();
}

void CScore::TakeStoredPaletteLayout()
{
    if (m_pToolPanelXml != nullptr)
        return;
    // Filled aside first, so m_pToolPanelXml stays null, meaning no layout, when nothing is
    // stored.
    juce::XmlElement stored ("ToolPanel");
    if (DocumentHost().StoredPaletteLayout (stored))
        m_pToolPanelXml = std::make_unique<juce::XmlElement> (stored);
}

// ---- view scale

float CScore::PageToScreen (float v) const
{
    // A sixteenth of ScaleToScreenF in both cases. At zoom 100, 1600 becomes 1600 * 125 / 1600 =
    // 125.
    if (IsPrinting())
        return v * 4.0f * 0.0625f;
    return v * (float) (GetZoom() + kZoomOffset) / 1600.0f;
}

float CScore::ScaleToScreenF (float v) const
{
    // Printing uses the fixed factor 4 whatever the zoom is.
    if (IsPrinting())
        return v * 4.0f;
    return v * (float) (GetZoom() + kZoomOffset) / 100.0f;
}

int CScore::ScaleToScreen (int v) const
{
    if (IsPrinting())
        return v * 4;
    // The cast cuts towards zero: at zoom 100, 3 gives 3.75 and so 3. Parts scaled one by one can
    // therefore add up to less than their scaled sum.
    return (int) ((float) v * (float) (GetZoom() + kZoomOffset) / 100.0f);
}

float CScore::ScreenToScaleF (float v) const
{
    if (IsPrinting())
        return v * 0.25f;
    // Reverses ScaleToScreenF, not PageToScreen: at zoom 100, 125 pixels give 100 units.
    return v * 100.0f / (float) (GetZoom() + kZoomOffset);
}

// A smaller print scale fits more layout units on the same paper: at 85 percent, 850 stored units
// become 1000.
int CScore::ToLayoutUnits (int v) const { return MulDiv (v, 100, m_printPct); }

int CScore::GetPageLeftMargin (int page) const
{
    // Page indices start at 0, so with margin type 1 it is the second page, index 1, that has the
    // right margin's width on its left.
    return (m_marginType == 1 && (page & 1) != 0) ? m_marginRight : m_marginLeft;
}

void CScore::SetEngraver (const TEngraverSettings& e, const TLayoutContext* relayoutIn)
{
    m_engraver = e;
    if (relayoutIn == nullptr)
        return;
    // Works outwards from the measures' margins to the systems' geometry and then the layout of
    // the systems, so each step finds the one before it renewed.
    for (auto& bar : *m_pBars)
        bar.CalcMargins (*relayoutIn);
    for (int i = 0; i < GetLineCount(); ++i)
        GetLine (i)->UpdateGeometry (*relayoutIn);
    FormatSystems (*relayoutIn, true, false, 0, nullptr);
}

namespace
{
// A respacing's layout of the systems and pages, from the measures' charts.
void LayOutRespaced (const TLayoutContext& lc, CScore& s)
{
    for (int i = 0; i < s.GetLineCount(); ++i)
        s.GetLine (i)->Respace (lc, false, false);
    s.FormatSystems (lc, true, false, 0, nullptr);
}

} // namespace

// Builds all measure charts, lays the score out, then builds the charts again from what that
// layout left. A second layout follows unless it could only repeat the first. Without respace only
// the table is stored and the present layout stays.
void CScore::SetNoteSpacingTable (const TLayoutContext& lc, const TNoteSpacing& table, bool respace)
{
    m_noteSpacing = table;
    if (! respace)
        return;
    // respacing adds and removes no key signature: their courtesy widths are found once
    const CCourtesyWidthCache courtesy;
    CRespaceCharts charts (*this, lc);
    // Made before the first layout, so that LastStart() can tell what that layout's page pass
    // started from.
    const CPagePassWatch pages;
    {
        // spacing changes no time: the second layout finds the times
        const CTimingKept timing;
        // The braces end `timing` right after the first layout, which leaves the times free to be
        // found further down.
        for (auto& bar : *m_pBars)
            charts.BuildFirst (bar);
        LayOutRespaced (lc, *this);
    }
    // Every measure has to pass through here before KeptEveryChart() is asked, since one changed
    // chart is enough to need the second layout.
    for (auto& bar : *m_pBars)
        charts.BuildSecond (bar);
    // Every chart is the one the first layout was given: a second layout would lay out the
    // systems and measures as the first left them. Its page pass would too when it starts from
    // what the first one started from (the distances of the systems above the pages' first).
    // In scroll mode the systems and pages are the scroll view's.
    if (! charts.KeptEveryChart() || m_bScrollMode || IsEmpty() || pages.LastStart() != PagePassHistory (*this))
    {
        LayOutRespaced (lc, *this);
        return;
    }
    // The times were held back during the first layout, so leaving out the second means making
    // them here.
    BuildExactTempoMap (*this);
#if JUCE_DEBUG
    // the layout left out gives what the score holds
    const std::vector<uint8_t> kept = LaidOutBytes (*this);
    // Debug builds run the second layout after all and compare the bytes, so a layout left out
    // wrongly stops at the assertion.
    LayOutRespaced (lc, *this);
    jassert (LaidOutBytes (*this) == kept);
#endif
}

namespace
{
// Relayout after a paper or margin change; a width change leaves scroll mode around it.
void PaperChanged (CScore& s, const TLayoutContext& lc, bool pages, bool leaveScroll = false)
{
    const bool scroll = leaveScroll && s.m_bScrollMode;
    // In scroll mode GetLine and GetPage answer only the endless system and its page, so the real
    // ones are brought back before the relayout.
    if (scroll)
        s.SetScrollMode (lc, false, true);
    s.Relayout (lc);
    if (pages)
        s.FormatPages (lc, true, false, nullptr);
    if (scroll)
        s.SetScrollMode (lc, true, true);
    // Comes after the return to scroll mode because GetZoom answers a different percentage in each
    // mode.
    DocumentHost().ApplyZoom (s);
}
} // namespace

// Of the paper setters only this one asks PaperChanged to leave scroll mode; the others lay out in
// the mode that is on.
void CScore::SetPaperWidth (int v, const TLayoutContext* relayout)
{
    m_paperWidth = v;
    if (relayout)
        PaperChanged (*this, *relayout, true, true);
}

void CScore::SetPaperHeight (int v, const TLayoutContext* relayout)
{
    m_paperHeight = v;
    if (relayout)
        PaperChanged (*this, *relayout, true);
}

void CScore::SetTopMargin (int v, const TLayoutContext* relayout)
{
    m_marginTop = v;
    if (relayout)
        PaperChanged (*this, *relayout, true);
}

void CScore::SetLeftMargin (int v, const TLayoutContext* relayout)
{
    m_marginLeft = v;
    if (relayout)
        PaperChanged (*this, *relayout, true);
}

void CScore::SetBottomMargin (int v, const TLayoutContext* relayout)
{
    m_marginBottom = v;
    if (relayout)
        PaperChanged (*this, *relayout, true);
}

void CScore::SetRightMargin (int v, const TLayoutContext* relayout)
{
    m_marginRight = v;
    if (relayout)
        PaperChanged (*this, *relayout, false);
}

int CScore::GetNoteWidth (int durationIndex, bool dotted, bool triplet) const
{
    int w = GetNoteSpacing (m_noteSpacing, durationIndex, dotted, triplet);
    // The flag is program-wide, not this score's m_fontType. It adds a fifth and cuts to a whole
    // unit: 33 becomes 39.6 and so 39.
    if (gGrooveFontSet)
        w = (int) ((float) w * 1.2f);
    return w;
}

// ---- hit points and group names

void CScore::AddHitPoint (const CHitPoint& hp) { m_hitPoints.Add (hp); }

void CScore::SetHitPoint (int index, const CHitPoint& hp)
{
    if (index < 0)
        return;
    // An index past the end appends and leaves no gap: with 3 points, index 7 is stored at 3.
    // SetGroupName follows the same rule.
    if (index >= m_hitPoints.size())
        m_hitPoints.Add (hp);
    else
        m_hitPoints[index] = hp;
}

void CScore::RemoveHitPoint (int index)
{
    if (index >= 0 && index < m_hitPoints.size())
        m_hitPoints.RemoveRange (index, 1);
}

bool CScore::GetHitPoint (int index, CHitPoint* out) const
{
    // A null `out` counts as a failure, and on failure `out` is left unchanged.
    if (index < 0 || index >= m_hitPoints.size() || out == nullptr)
        return false;
    *out = m_hitPoints[index];
    return true;
}

void CScore::GetHitPoints (CArray<CHitPoint>* out) const
{
    if (out != nullptr)
        *out = m_hitPoints;
}

// Exchanges the two lists, so a second call with the same list restores both.
void CScore::SwapHitPoints (CArray<CHitPoint>& list)
{
    CArray<CHitPoint> aside (m_hitPoints);
    m_hitPoints = list;
    list = aside;
}

void CScore::GetGroupNames (std::vector<TGroupName>* out) const
{
    if (out != nullptr)
        *out = m_groupNames;
}

void CScore::SwapGroupNames (std::vector<TGroupName>& list)
{
    std::vector<TGroupName> aside (m_groupNames);
    m_groupNames = list;
    list = std::move (aside);
}

void CScore::SetGroupName (int index, const TGroupName& g)
{
    if (index < 0)
        return;
    if (index >= (int) m_groupNames.size())
        m_groupNames.push_back (g);
    else
        m_groupNames[(size_t) index] = g;
}

// Keeps the stored track ranges right when a track comes or goes. With groups 0-2 and 3-5, a track
// inserted at 1 inside the first gives 0-3 and 4-6. The group around the track is looked up on
// `line`, not from the ranges; with a null line no group counts as being around it.
void CScore::FollowGroupNames (const CLine* line, int track, int delta)
{
    int found = -1;
    if (line == nullptr || ! line->FindGroupName (track, &found))
        found = -1;
    // Runs backwards, so an erase shifts only entries already handled and `found` stays valid.
    for (int i = (int) m_groupNames.size() - 1; i >= 0; --i)
    {
        TGroupName& g = m_groupNames[(size_t) i];
        if (i == found)
        {
            // bottomTrack is inclusive: group 3-4 has two tracks, and losing one would leave a
            // single track, so the name is removed.
            if (delta < 0 && g.bottomTrack - g.topTrack <= 1)
                m_groupNames.erase (m_groupNames.begin() + i);
            else
                g.bottomTrack += delta;
        }
        else if (g.topTrack > track || (delta > 0 && g.topTrack == track))
        {
            // Both ends move, so the group keeps its size. On an insert this includes a group that
            // began at the new track's index, as that track took its place.
            g.topTrack += delta;
            g.bottomTrack += delta;
        }
    }
}

bool CScore::GetGroupName (int index, TGroupName* out) const
{
    // The result tells only whether the index exists, so a null `out` is allowed. A bad index
    // resets `out` to an empty record, unlike GetHitPoint.
    if (index < 0 || index >= (int) m_groupNames.size())
    {
        if (out != nullptr)
            *out = TGroupName();
        return false;
    }
    if (out != nullptr)
        *out = m_groupNames[(size_t) index];
    return true;
}
