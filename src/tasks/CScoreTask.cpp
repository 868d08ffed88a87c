/*
 * Base of the undoable edits: it copies parts of the score before they change and exchanges the
 * copies with the live data on undo and redo. Begin notes the cursor, counts and settings; the
 * save methods then keep the first copy of each record, and must be called before that record is
 * changed. UndoRedo swaps rather than restores, so the same call serves both directions. When a
 * later task makes its first save, KeepChangesOnly reduces the step before it to what really
 * changed. Repaint requests are gathered along the way and turned into screen rectangles by
 * Update.
 */
#include "tasks/CScoreTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "drawing/CArtist.h"
#include "audio/CTrackDevice.h"
#include "tasks/SavedRecords.h"
#include "panels/CEngraverPanel.h"
#include "audio/CAudioEngine.h"
#include "items/TAttachedItems.h"
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include "app/Flags.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "commands/CDocManager.h"
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CLineArray.h"
#include "score/CPageArray.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/CSelect.h"
#include "views/MainViewHooks.h"
#include "playback/CMidi.h"

namespace
{
using SavedRecords::kBarDataEnd;
using SavedRecords::kBarDataStart;
// Upper limit for the track index in SaveTrkBar: an index of 128 or more fails, while one from the
// score's track count up to 127 counts as saved because there is nothing to copy.
constexpr int kMaxTracks = 128;

// False when the test hook says this copy fails.
bool CopyAllowed() { return gDocManager.TaskCopyAllowed(); }

// Exchanges a saved track bar's contents with the live one; the live record keeps its place
// in the score (number, last flag, score, track).
void SwapTrkBar (CTrkBar* live, CTrkBar* saved)
{
    const int16_t number = live->m_number;
    const uint8_t last = live->CArrayItem::m_flags & CArrayItem::kLastFlag;
    CScore* score = live->m_pScore;
    const int32_t track = live->m_track;
    // The records are exchanged as raw bytes, so the item buffer pointers change sides with them
    // and each buffer keeps a single holder. No constructor or copy assignment may run here.
    uint8_t tmp[sizeof (CTrkBar)];
    std::memcpy (tmp, (const void*) live, sizeof (CTrkBar));
    std::memcpy ((void*) live, (const void*) saved, sizeof (CTrkBar));
    std::memcpy ((void*) saved, tmp, sizeof (CTrkBar));
    live->m_number = number;
    live->SetLast (last != 0);
    live->m_pScore = score;
    live->m_track = track;
}
} // namespace

void CScoreTask::FailCopyAfter (int copies) { gDocManager.FailTaskCopyAfter (copies); }

CScoreTask::CScoreTask() = default;

CScoreTask::~CScoreTask()
{
    // The score must outlive the task: this test and DiscardSaves both read through m_pScore. The
    // pointer is cleared only if it still names this task, as another may have begun since.
    if (m_pScore != nullptr && m_pScore->GetCurrentTask() == this)
        m_pScore->SetCurrentTask (nullptr);
    DiscardSaves();
    delete m_pCompanion;
}

bool CScoreTask::Begin (CScore* score, const juce::String& name, CScoreItem*)
{
    m_bUndoable = m_bSavedOK = m_bAutoDeselect = true;
    m_nextCmd = 0;
    m_bExtendable = m_bUpdateAll = m_bUpdatePage = m_bSaveAll = m_bChanged = false;
    m_bUpdateLinear = m_bRefreshEngraver = false;
    m_bStepBeforeEnded = false;
    m_name = name;
    m_pScore = score;
    m_pCurItem = nullptr;
    m_pMainScore = nullptr;
    // Without a score the task still begins successfully, with its flags reset and the cached
    // position left as it was. The save methods then report failure through Fail or do nothing.
    if (score == nullptr)
        return true;
    // the undo snapshot then carries a current scroll-mode view
    score->SyncScrollPage();
    const TScoreCursor& c = *score->ValidateCurrent();
    m_cursor = c;
    m_fontType = score->m_fontType;
    m_bLeftEdge = score->m_bLeftEdge;
    m_bDoubleBarAtEnd = score->m_bDoubleBarAtEnd;
    m_pPage = c.m_pPage;
    m_pLine = c.m_pLine;
    m_pBar = c.m_pBar;
    m_pStaff = c.m_pStaff;
    m_pTrack = c.m_pTrack;
    m_pTrkBar = c.m_pTrkBar;
    m_curPage = c.m_page;
    m_curLine = c.m_line;
    m_curBar = c.m_bar;
    m_curTrack = c.m_track;
    m_curStaff = c.m_staffRow;
    m_curVoice = c.m_voice;
    // These four counts are more than a cache: ExchangeStructure swaps them with the score's on
    // undo and redo. The copy in m_countsAtBegin stays fixed, and its order of bars, lines, pages
    // and tracks must match the one in RelinksSystemsOnly.
    m_numTracks = score->GetNumTracks();
    m_numPages = score->GetPageCount();
    m_numLines = score->GetLineCount();
    m_numBars = score->GetNumBars();
    m_countsAtBegin = { m_numBars, m_numLines, m_numPages, m_numTracks };
    m_zoom = score->GetZoom();
    score->SetCurrentTask (this);
    m_bScrollMode = score->IsScrollMode();
    score->GetEngraver (&m_savedEngraver);
    score->GetNoteSpacingTable (&m_savedSpacing);
    m_printPct = score->m_printPct;
    if (score->GetSelection() != nullptr)
        m_pSavedSelection = std::make_unique<CSelect> (*score->GetSelection());
    m_pSavedParts.reset();
    // Only a main score's part list is kept. The copied entries drop their part score pointers, so
    // the copy does not refer to scores that belong to the live list.
    if (score->m_pMainScore == nullptr && score->m_pParts != nullptr)
    {
        m_pSavedParts = std::make_unique<std::vector<TPartInfo>> (*score->m_pParts);
        for (auto& part : *m_pSavedParts)
            part.m_pScore = nullptr;
    }
    return true;
}

bool CScoreTask::Fail()
{
    // While the task runs, a failed save must stop the edit at once, hence the throw. Outside a
    // run the caller gets false, and the cleared flag keeps UndoRedo from exchanging an incomplete
    // set of copies.
    if (m_bRunning)
        ThrowMemError();
    m_bSavedOK = false;
    return false;
}

CPage* CScoreTask::GetStaffPage() const { return m_pLine != nullptr ? m_pLine->GetPage() : m_pPage; }

// ---- saves

bool CScoreTask::SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    // With a host the copy goes into the host's lists, so the host's single undo step covers the
    // nested task's changes as well.
    if (m_pHost != nullptr)
        return m_pHost->SaveRange (firstTrack, firstBar, lastTrack, lastBar);
    if (! SavePages() || ! SaveLines() || ! SaveBars (firstBar, lastBar)
        || ! SaveTrkBars (firstTrack, firstBar, lastTrack, lastBar))
        return false;
    return true;
}

bool CScoreTask::SaveTrackRange (int firstTrack, int lastTrack)
{
    return SaveTrkBars (firstTrack, 0, lastTrack, m_pScore != nullptr ? m_pScore->GetNumBars() - 1 : -1);
}

bool CScoreTask::SaveBars (int bar1, int bar2)
{
    if (m_pHost != nullptr)
        return m_pHost->SaveBars (bar1, bar2);
    if (m_pScore == nullptr)
        return Fail();
    // The two ends may come in either order and are clipped to the score: 9 and 6 in a score of
    // eight measures save 6 and 7. A range wholly past the end saves nothing and still succeeds,
    // which SaveLine relies on.
    const int lo = std::max (0, std::min (bar1, bar2));
    const int hi = std::min (std::max (bar1, bar2), m_pScore->GetNumBars() - 1);
    for (int b = lo; b <= hi; ++b)
        if (! SaveBar (b))
            return false;
    return true;
}

bool CScoreTask::SaveBar (int bar)
{
    if (m_pHost != nullptr)
        return m_pHost->SaveBar (bar);
    EndStepBefore();
    // This comes before the early returns, so a measure whose copy already exists is still flagged
    // for this task.
    if (m_pScore != nullptr)
        m_pScore->FlaggedBars().Add (bar);
    if (m_tracksSaved.IsSaved())
        return true;
    // a measure the task appended comes and goes whole with undo and redo
    if (m_barsBefore >= 0 && bar >= m_barsBefore)
        return true;
    // The first copy wins. A second one would hold what the task has already changed, and undo
    // would bring that back.
    for (const auto& m : m_savedMeasures)
        if (m.bar == bar)
            return true;
    CBar* live = m_pScore != nullptr ? m_pScore->GetBar (bar) : nullptr;
    if (live == nullptr)
        return Fail();
    // Only the bytes from kBarDataStart up to kBarDataEnd are kept, so undo leaves the fields
    // outside them as they are in the live record. The items need a buffer of their own, since the
    // live one goes on changing.
    TSavedBar saved { bar, {}, nullptr };
    const auto* bytes = reinterpret_cast<const uint8_t*> (static_cast<const void*> (live));
    saved.data.assign (bytes + kBarDataStart, bytes + kBarDataEnd);
    if (live->m_pItems != nullptr)
    {
        saved.items = new CItemBuffer();
        if (! CopyAllowed() || ! live->m_pItems->CopyTo (*saved.items))
        {
            // The buffer is freed before Fail, which may throw and so never return here.
            delete saved.items;
            return Fail();
        }
    }
    m_savedMeasures.push_back (std::move (saved));
    return true;
}

bool CScoreTask::SaveTrkBar (int track, int bar)
{
    if (m_pHost != nullptr)
        return m_pHost->SaveTrkBar (track, bar);
    EndStepBefore();
    // what the task copies into the track bar may bring selected flags
    if (m_pScore != nullptr)
        m_pScore->FlaggedBars().Add (bar);
    if (m_tracksSaved.IsSaved())
        return true;
    if (m_pScore == nullptr || track < 0 || track >= kMaxTracks || bar < 0 || bar >= m_pScore->GetNumBars())
        return Fail();
    if (track >= m_pScore->GetNumTracks() || (m_barsBefore >= 0 && bar >= m_barsBefore))
        return true;
    // The track fills the upper 32 bits and the bar the lower ones: track 2, bar 5 gives
    // 8589934597. The set only speeds up the search for an existing copy, and the list of copies
    // remains the authority. Trimming and discarding shorten that list without touching the set,
    // so a difference in size makes it build again.
    const int64_t key = ((int64_t) track << 32) | (uint32_t) bar;
    if (m_savedTrkBarKeys.size() != m_savedTrkBars.size())
    {
        m_savedTrkBarKeys.clear();
        for (const auto& k : m_savedTrkBars)
            m_savedTrkBarKeys.insert (((int64_t) k.track << 32) | (uint32_t) k.bar);
    }
    if (m_savedTrkBarKeys.count (key) != 0)
        return true;
    CTrkBar* live = m_pScore->GetTrkBar (track, bar);
    if (live == nullptr)
        return Fail();
    // the whole record (staff map included), then its own copy of the items
    auto* copy = new CTrkBar();
    // The byte copy also takes the pointer to the live items. It is cleared right away, before
    // CopyItemsTo can fail, so that the two records never share a buffer when the copy is deleted.
    std::memcpy ((void*) copy, (const void*) live, sizeof (CTrkBar));
    copy->m_pItems = nullptr;
    if (! CopyAllowed() || ! live->CopyItemsTo (copy))
    {
        delete copy;
        return Fail();
    }
    m_savedTrkBars.push_back ({ track, bar, copy });
    m_savedTrkBarKeys.insert (key);
    // Saving a track bar also requests its repaint, so a task that saves what it changes needs no
    // separate call for it.
    AddTrkBarNumRect (track, bar);
    return true;
}

bool CScoreTask::SaveTrkBar (CTrkBar* trkBar)
{
    if (trkBar == nullptr)
        return Fail();
    return SaveTrkBar (trkBar->m_track, trkBar->m_number);
}

bool CScoreTask::SaveTrkBars (int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    if (m_pHost != nullptr)
        return m_pHost->SaveTrkBars (firstTrack, firstBar, lastTrack, lastBar);
    if (m_pScore == nullptr)
        return Fail();
    // Unlike the bars, the tracks are not put in order: a first track above the last gives an
    // empty loop and success.
    const int t1 = std::max (0, firstTrack), t2 = std::min (lastTrack, m_pScore->GetNumTracks() - 1);
    const int b1 = std::max (0, std::min (firstBar, lastBar));
    const int b2 = std::min (std::max (firstBar, lastBar), m_pScore->GetNumBars() - 1);
    for (int t = t1; t <= t2; ++t)
        for (int b = b1; b <= b2; ++b)
            if (! SaveTrkBar (t, b))
                return false;
    return true;
}

bool CScoreTask::SaveAllTrkBars (int bar1, int bar2)
{
    return SaveTrkBars (0, bar1, m_pScore != nullptr ? m_pScore->GetNumTracks() - 1 : -1, bar2);
}

bool CScoreTask::SaveLine (int line)
{
    if (m_pHost != nullptr)
        return m_pHost->SaveLine (line);
    SaveLines();
    SavePages();
    CLine* l = m_pScore != nullptr ? m_pScore->GetLine (line) : nullptr;
    if (l == nullptr)
        return Fail();
    // respacing the system sets the widths of all its measures
    const int first = l->m_firstBar;
    // The range reaches two measures past the system: one that starts at measure 4 with three
    // measures asks for 4 to 8. Measures the score does not have are clipped away by the range
    // methods.
    return SaveBars (first, first + l->m_numBars + 1) && SaveAllTrkBars (first, first + l->m_numBars + 1);
}

bool CScoreTask::SaveRespaced (int bar, bool withSystem)
{
    const CBar* b = m_pScore != nullptr ? m_pScore->GetBar (bar) : nullptr;
    if (b == nullptr)
        return Fail();
    // Respacing moves the other measures of the system too, so withSystem widens the save from one
    // measure to the whole system. A measure without a system falls back to saving itself.
    if (withSystem && b->GetLine() != nullptr)
        return SaveLine (b->GetLine()->m_number);
    return SaveBar (bar) && SaveAllTrkBars (bar, bar);
}

bool CScoreTask::RespaceSystemOf (int bar)
{
    CBar* b = m_pScore != nullptr ? m_pScore->GetBar (bar) : nullptr;
    // The order inside the condition matters: the system is saved before BuildBeatChart changes
    // the measure, and Respace below runs only when the new chart exists.
    if (b == nullptr || ! SaveRespaced (bar, true) || ! b->BuildBeatChart (ProgramLayoutContext (m_pScore), true))
        return false;
    if (CLine* line = b->GetLine())
        line->Respace (ProgramLayoutContext (m_pScore), true, false);
    return true;
}

bool CScoreTask::SavePages()
{
    if (m_pHost != nullptr)
        return m_pHost->SavePages();
    EndStepBefore();
    // Copied once, on the first call. After KeepChangesOnly the array is gone but m_bPagesTrimmed
    // stands for it; a new copy then would hold the edited pages, not the original ones.
    if (m_pSavedPages == nullptr && ! m_bPagesTrimmed && m_pScore != nullptr && m_pScore->m_pPages != nullptr)
        m_pSavedPages = std::make_unique<CPageArray> (*m_pScore->m_pPages);
    // a repagination carries the page-anchored items along with their pages
    if (m_pScore != nullptr && m_pScore->GetNumPageItems() > 0 && ! SavePageItems())
        return false;
    return m_pSavedPages != nullptr || m_bPagesTrimmed;
}

bool CScoreTask::SavePageItems()
{
    if (m_pHost != nullptr)
        return m_pHost->SavePageItems();
    EndStepBefore();
    if (m_pSavedPageItems == nullptr && m_pScore != nullptr && m_pScore->m_pPageItems != nullptr)
        m_pSavedPageItems = std::make_unique<CPageItemArray> (*m_pScore->m_pPageItems);
    return m_pSavedPageItems != nullptr || Fail();
}

void CScoreTask::SaveBarArray()
{
    if (m_pHost != nullptr)
        return m_pHost->SaveBarArray();
    EndStepBefore();
    // Only the count is kept, and only by the first call. Measures from this index on are the ones
    // the task appends; the save methods skip them because undo takes them out whole.
    if (m_barsBefore < 0 && m_pScore != nullptr)
        m_barsBefore = m_pScore->GetNumBars();
}

void CScoreTask::TakeAppendedBars()
{
    CScore* s = m_pScore;
    // Goes from the last measure down so the indexes still to be visited stay valid. With 10
    // measures before and 12 now, it takes 11 and then 10. The records leave as raw bytes and
    // their item buffers travel with them; DiscardSaves frees those if the task ends while undone.
    for (int b = s->GetNumBars() - 1; b >= m_barsBefore && b >= 0; --b)
    {
        std::vector<uint8_t> bar (sizeof (CBar));
        s->Bars().TakeOut (b, bar.data());
        m_takenBars.push_back (std::move (bar));
        for (auto& t : s->Tracks())
            if (b < t.m_trkBars.size())
            {
                std::vector<uint8_t> tb (sizeof (CTrkBar));
                t.m_trkBars.TakeOut (b, tb.data());
                m_takenTrkBars.push_back (std::move (tb));
            }
    }
    // The last flag moves to the measure that now ends the score; PutBackAppendedBars clears it
    // there before adding the others.
    if (s->GetNumBars() > 0)
        s->Bars()[s->GetNumBars() - 1].SetLast (true);
}

void CScoreTask::PutBackAppendedBars()
{
    CScore* s = m_pScore;
    if (s->GetNumBars() > 0)
        s->Bars()[s->GetNumBars() - 1].SetLast (false);
    // taken last measure first: put back in the reverse order
    size_t tb = m_takenTrkBars.size();
    // Both lists are read from the back. With two tracks and measures 10 and 11, the track bars
    // were stored as 11/0, 11/1, 10/0, 10/1, so reading backwards gives 10/1, 10/0, 11/1, 11/0.
    // This is why the inner loop counts the tracks down.
    for (size_t i = m_takenBars.size(); i-- > 0;)
    {
        s->Bars().Add (CBar());
        CBar& bar = s->Bars()[s->GetNumBars() - 1];
        // A fresh record is added and then filled from byte 8 on, which leaves its first 8 bytes
        // as the constructor and the array set them.
        std::memcpy ((uint8_t*) (void*) &bar + 8, m_takenBars[i].data() + 8, sizeof (CBar) - 8);
        for (int t = s->GetNumTracks() - 1; t >= 0 && tb > 0; --t)
        {
            --tb;
            CTrack& track = s->Tracks()[t];
            track.m_trkBars.Add (CTrkBar());
            CTrkBar& live = track.m_trkBars[track.m_trkBars.size() - 1];
            std::memcpy ((uint8_t*) (void*) &live + 8, m_takenTrkBars[tb].data() + 8, sizeof (CTrkBar) - 8);
        }
    }
    // The live records hold the item buffers again, so the byte copies are dropped without freeing
    // anything through them.
    m_takenBars.clear();
    m_takenTrkBars.clear();
}

bool CScoreTask::SaveLines()
{
    if (m_pHost != nullptr)
        return m_pHost->SaveLines();
    EndStepBefore();
    if (m_pSavedLines == nullptr && ! m_bSystemsTrimmed && m_pScore != nullptr && m_pScore->m_pLines != nullptr)
    {
        m_pSavedLines = std::make_unique<CLineArray> (*m_pScore->m_pLines);
        // systems saved one by one may have changed since: the whole copy takes them as saved
        for (auto& sys : m_savedSystems)
            if (sys.line < m_pSavedLines->size())
                (*m_pSavedLines)[sys.line].Assign (*sys.copy);
        m_savedSystems.clear();
    }
    return m_pSavedLines != nullptr || m_bSystemsTrimmed || Fail();
}

bool CScoreTask::SaveSystem (int line)
{
    if (m_pHost != nullptr)
        return m_pHost->SaveSystem (line);
    EndStepBefore();
    // Once the whole array is saved, or trimmed to its changed run, this system is covered by it.
    // A single copy as well would exchange the same record twice on undo.
    if (m_pSavedLines != nullptr || m_bSystemsTrimmed)
        return true;
    CLine* live = m_pScore != nullptr ? m_pScore->GetLine (line) : nullptr;
    if (live == nullptr)
        return Fail();
    for (const auto& sys : m_savedSystems)
        if (sys.line == line)
            return true;
    m_savedSystems.push_back ({ line, std::make_unique<CLine> (*live) });
    return true;
}

bool CScoreTask::SaveAll()
{
    if (m_pHost != nullptr)
        return m_pHost->SaveAll();
    // The flag makes UndoRedo re-number and recalculate the whole score after the exchange. It is
    // set on this task only when no host takes the save.
    m_bSaveAll = true;
    if (m_pScore == nullptr)
        return Fail();
    if (! SavePages() || ! SaveLines() || ! SaveBars (0, m_pScore->GetNumBars() - 1))
        return false;
    return SaveTrkBars (0, 0, m_pScore->GetNumTracks() - 1, m_pScore->GetNumBars() - 1);
}

bool CScoreTask::CanEditStructure() const
{
    return m_pScore != nullptr && ! m_pScore->IsEmpty() && gPlayState == 0 && gFlags[kFlagSeqRunning] == 0;
}

bool CScoreTask::SaveTracks()
{
    if (m_pHost != nullptr)
        return m_pHost->SaveTracks();
    EndStepBefore();
    if (m_pScore == nullptr || ! CopyAllowed())
        return Fail();
    // records saved before hold the tracks as they were: the whole copy takes them so
    const bool records = m_bTrackRecordsSaved && ! m_tracksSaved.IsSaved();
    // The old track data is swapped into the live tracks for the time of the copy and swapped out
    // again afterwards. The result is kept in a variable so that the second exchange also runs
    // when the copy fails; otherwise the score would be left with the old data.
    if (records)
        ExchangeTrackRecords();
    const bool saved = m_tracksSaved.Save (*m_pScore);
    if (records)
        ExchangeTrackRecords();
    if (! saved)
        return Fail();
    // The whole copy now contains these records. Keeping them too would make UndoRedo exchange the
    // track data a second time.
    m_savedTrackRecords.clear();
    m_bTrackRecordsSaved = false;
    m_pScore->FlaggedBars().AddAll(); // no track bar is saved one by one from now on
    // undo re-numbers and recomputes the whole score
    m_bSaveAll = true;
    return true;
}

bool CScoreTask::SaveTrackRecords()
{
    if (m_pHost != nullptr)
        return m_pHost->SaveTrackRecords();
    EndStepBefore();
    if (m_pScore == nullptr)
        return Fail();
    if (m_tracksSaved.IsSaved() || m_bTrackRecordsSaved)
        return true;
    try
    {
        SavedRecords::CopyTrackData (m_pScore->Tracks(), m_savedTrackRecords);
    }
    catch (const std::bad_alloc&)
    {
        // A partly filled list is emptied before the failure is reported, so it cannot be
        // exchanged with the tracks later.
        m_savedTrackRecords.clear();
        return Fail();
    }
    m_bTrackRecordsSaved = true;
    return true;
}

void CScoreTask::ExchangeTrackRecords()
{
    // the tracks are the same ones at undo and redo: later steps that add or remove tracks
    // are undone before this one
    SavedRecords::SwapTrackData (m_savedTrackRecords, m_pScore->Tracks());
}

void CScoreTask::SaveHitPoints()
{
    EndStepBefore();
    if (m_pSavedHitPoints != nullptr || m_pScore == nullptr)
        return;
    m_pSavedHitPoints = std::make_unique<CArray<CHitPoint>>();
    m_pScore->GetHitPoints (m_pSavedHitPoints.get());
    // The saved hit points make Update repaint the whole page of the saved cursor instead of
    // single rectangles.
    m_bUpdatePage = true;
}

void CScoreTask::SaveGroupNames()
{
    EndStepBefore();
    if (m_pSavedGroupNames != nullptr || m_pScore == nullptr)
        return;
    m_pSavedGroupNames = std::make_unique<std::vector<TGroupName>>();
    m_pScore->GetGroupNames (m_pSavedGroupNames.get());
    if (! m_pSavedGroupNames->empty())
        m_bUpdateAll = true;
}

void CScoreTask::DeselectSaves()
{
    // The copies were taken while the objects were still selected. Clearing the flags in the
    // copies, and in the saved selection, lets undo bring the objects back unselected. The live
    // score is not touched here.
    if (m_pSavedSelection != nullptr)
        m_pSavedSelection->ClearSelection();
    for (auto& s : m_savedTrkBars)
    {
        s.copy->SetStaffSelected (CSelect::kAllParts, false);
        CScoreItem* it = nullptr;
        while (s.copy->GetNextItem (it, 0))
            static_cast<CBarItem*> (it)->SetSelected (false);
    }
    for (auto& m : m_savedMeasures)
        if (m.items != nullptr)
            for (CBarItem* it = m.items->First(); it != nullptr && it->m_status != EOB_OBJ; it = it->NextItem())
                it->SetSelected (false);
}

void CScoreTask::AddOrphanNode (int nodeId)
{
    // The value -1 and repeated ids are ignored, so DiscardSaves asks for the release of a node
    // only once.
    if (nodeId != -1 && std::find (m_orphanNodes.begin(), m_orphanNodes.end(), nodeId) == m_orphanNodes.end())
        m_orphanNodes.push_back (nodeId);
}

void CScoreTask::DeleteOrphanPartAlters()
{
    // Works on a main score only: a part score, whose m_pMainScore is another score, returns at
    // once. The search covers the task's current measure in each track.
    if (m_pScore == nullptr || m_pBar == nullptr || (m_pScore->m_pMainScore != nullptr && m_pScore->m_pMainScore != m_pScore))
        return;
    // An alteration belongs to an item when both the kind and the alter id match. Deleted items do
    // not count, so deleting the last match makes the alteration an orphan.
    const auto holds = [] (CItemBuffer* items, int status, int alterId) {
        if (items == nullptr)
            return false;
        for (CBarItem* it = items->First(); it != nullptr && it->m_status != EOB_OBJ; it = it->NextItem())
            if (! it->IsDeleted() && it->m_status == status && it->GetAlterId() == alterId)
                return true;
        return false;
    };
    for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (t, m_curBar);
        if (tb == nullptr)
            continue;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, PARTALTER_OBJ);)
        {
            auto* alt = static_cast<CBarItem*> (it);
            const int kind = alt->GetSubType();
            // the system, the measure and the page texts are no items of a measure: never orphans
            if (kind <= BAR_OBJ || kind >= PARTALTER_OBJ)
                continue;
            // The item may sit among the measure's own items or in the same track bar, so both
            // buffers are searched before the alteration is removed.
            if (holds (m_pBar->m_pItems, kind, alt->GetAlterId()) || holds (tb->GetItems(), kind, alt->GetAlterId()))
                continue;
            // The track bar is saved before the deletion changes it; if that fails, the alteration
            // stays.
            if (! SaveTrkBar (tb))
                throw kErrOutOfMemory;
            alt->Delete (ProgramLayoutContext (tb->m_pScore), tb);
        }
    }
}

void CScoreTask::DiscardSaves()
{
    // These lists hold plain pointers, so the copies are deleted one by one before the list is
    // cleared. After an undo they are the edited versions, and freeing them is just as right,
    // because the exchange moved ownership both ways.
    for (auto& s : m_savedTrkBars)
        delete s.copy;
    m_savedTrkBars.clear();
    for (auto& m : m_savedMeasures)
        delete m.items;
    m_savedMeasures.clear();
    m_patchedTrkBars.clear();
    m_patchedMeasures.clear();
    m_pSavedSelection.reset();
    m_pSavedPages.reset();
    m_pSavedLines.reset();
    m_savedSystems.clear();
    SavedRecords::FreeRun<CPage> (m_pageRun);
    SavedRecords::FreeRun<CLine> (m_systemRun);
    m_stavesInPlace.clear();
    m_bPagesTrimmed = m_bSystemsTrimmed = m_bChangesKept = false;
    m_pSavedPageItems.reset();
    m_pSavedHitPoints.reset();
    m_pSavedGroupNames.reset();
    m_pSavedParts.reset();
    m_tracksSaved.Reset();
    m_savedTrackRecords.clear();
    m_bTrackRecordsSaved = false;
    // measures held while undone own their item buffers
    for (auto& bar : m_takenBars)
        delete SavedRecords::ItemsOfBarBytes (bar.data());
    for (auto& tb : m_takenTrkBars)
        delete SavedRecords::ItemsOfTrkBarBytes (tb.data());
    m_takenBars.clear();
    m_takenTrkBars.clear();
    // Plug-in nodes the tracks let go of leave the graph unless a track uses them again (an
    // undone task). Only the score's own graph is asked: the ids mean nothing in another, and a
    // graph not selected keeps its nodes until its score closes.
    if (! m_orphanNodes.empty() && gAudioEngine != nullptr && m_pScore != nullptr)
    {
        const CScore* main = m_pScore->GetMainScore() != nullptr ? m_pScore->GetMainScore() : m_pScore;
        if (main->m_audioGraphSlot >= 0 && main->m_audioGraphSlot == gAudioEngine->GetCurrentSlot())
            for (int node : m_orphanNodes)
                gAudioEngine->ReleaseNode (node);
    }
    m_orphanNodes.clear();
}

void CScoreTask::KeepChangesOnly()
{
    // The comparison needs the live score to hold the result of this edit, so an undone task is
    // left alone. A task with a host has its copies there, and a second run would compare data
    // that is already reduced.
    if (m_pScore == nullptr || ! m_bSavedOK || m_bUndone || m_pHost != nullptr || m_bChangesKept)
        return;
    m_bChangesKept = true;
    CScore* s = m_pScore;
    m_tracksSaved.KeepChangesOnly (*s);
    SavedRecords::KeepChangedTrackData (m_savedTrackRecords, s->Tracks());
    // undo still re-numbers and lays out the score as it would with the copies it drops
    const bool layout = m_pSavedPages != nullptr || m_pSavedLines != nullptr || ! m_savedSystems.empty();
    // First pass: copies equal to the live record are dropped, since undo would change nothing
    // there. The test frees the copy itself before returning true, because the list entry does not
    // own it.
    std::erase_if (m_savedTrkBars, [s] (const TSavedTrkBar& k) {
        const CTrkBar* live = s->GetTrkBar (k.track, k.bar);
        if (live == nullptr || ! SavedRecords::SameTrkBar (*k.copy, *live))
            return false;
        delete k.copy;
        return true;
    });
    std::erase_if (m_savedMeasures, [s] (const TSavedBar& m) {
        const CBar* live = s->GetBar (m.bar);
        if (live == nullptr || std::memcmp (m.data.data(), live->Bytes() + kBarDataStart, m.data.size()) != 0
            || ! SavedRecords::SameItems (m.items, live->m_pItems))
            return false;
        delete m.items;
        return true;
    });
    // A changed record whose items kept their size is held as the bytes that changed. The
    // patch is against the record the score holds at its place now, which undo finds there
    // only when no array exchange runs before the records'.
    const bool patches = ! m_tracksSaved.IsSaved() && m_barsBefore < 0;
    // Second pass over the copies that differ: a record that can be expressed as changed bytes
    // becomes a patch and its full copy is freed. A record PatchTrkBar or PatchBar refuses stays
    // as a full copy.
    std::erase_if (m_savedTrkBars, [this, s, patches] (const TSavedTrkBar& k) {
        if (! patches)
            return false;
        SavedRecords::TRecordPatch patch { k.track, k.bar, {} };
        const CTrkBar* live = s->GetTrkBar (k.track, k.bar);
        if (live == nullptr || ! SavedRecords::PatchTrkBar (*k.copy, *live, patch))
            return false;
        m_patchedTrkBars.push_back (std::move (patch));
        delete k.copy;
        return true;
    });
    std::erase_if (m_savedMeasures, [this, s, patches] (const TSavedBar& m) {
        if (! patches)
            return false;
        SavedRecords::TRecordPatch patch { 0, m.bar, {} };
        const CBar* live = s->GetBar (m.bar);
        if (live == nullptr || m.data.size() != kBarDataEnd - kBarDataStart
            || ! SavedRecords::PatchBar (m.data.data(), m.items, *live, patch))
            return false;
        m_patchedMeasures.push_back (std::move (patch));
        delete m.items;
        return true;
    });
    // the pages and systems the edit changed, in place of the whole arrays
    if (m_pSavedPages != nullptr && s->m_pPages != nullptr)
    {
        // The whole copy is replaced by the run of records that differs from the live array. The
        // flag then tells SavePages that the pages are already saved and ExchangeStructure that a
        // run has to be swapped.
        m_pageRun = SavedRecords::TakeChangedRun (*m_pSavedPages, *s->m_pPages);
        m_pSavedPages.reset();
        m_bPagesTrimmed = true;
    }
    if (m_pSavedLines != nullptr && s->m_pLines != nullptr)
    {
        m_systemRun = SavedRecords::TakeChangedRun (*m_pSavedLines, *s->m_pLines);
        m_pSavedLines.reset();
        m_bSystemsTrimmed = true;
        // a system whose staves did not change leaves them where they are
        const int both = std::min (m_systemRun.held, m_systemRun.live);
        // Only positions present on both sides can be compared: a run that holds three systems
        // against five live ones gives three flags.
        m_stavesInPlace.assign ((size_t) both, false);
        for (int i = 0; i < both; ++i)
        {
            uint8_t* record = m_systemRun.records.data() + sizeof (CLine) * (size_t) i;
            CStaffArray* staves = SavedRecords::PointerAt<CStaffArray> (record, SavedRecords::kStavesOffset);
            if (SavedRecords::SameStaves (staves, (*s->m_pLines)[m_systemRun.first + i].m_pStaves))
            {
                delete staves;
                // The record is raw bytes, so its staves pointer is cleared with memset after the
                // staves are deleted. SwapSystemRun lends it the live pointer during the exchange,
                // guided by the flag set below.
                std::memset (record + SavedRecords::kStavesOffset, 0, sizeof (staves));
                m_stavesInPlace[(size_t) i] = true;
            }
        }
    }
    std::erase_if (m_savedSystems, [s] (const TSavedSystem& sys) {
        const CLine* live = s->GetLine (sys.line);
        return live != nullptr && SavedRecords::SameSystem (*sys.copy, *live);
    });
    // The answer was taken before the copies were dropped; asking here would find them gone and
    // undo would skip the new numbering.
    m_bLayoutSaved = m_bLayoutSaved || layout;
}

bool CScoreTask::SavedRecordsUnchanged() const
{
    CScore* s = m_pScore;
    // False does not prove a change. Tasks with a host, a failed save, whole track copies, saved
    // track records, appended measures or trimmed copies are answered false without a comparison.
    if (s == nullptr || m_pHost != nullptr || ! m_bSavedOK || m_tracksSaved.IsSaved() || m_bTrackRecordsSaved || m_barsBefore >= 0 || m_bChangesKept)
        return false;
    for (const TSavedTrkBar& k : m_savedTrkBars)
        if (const CTrkBar* live = s->GetTrkBar (k.track, k.bar); live == nullptr || ! SavedRecords::SameTrkBar (*k.copy, *live))
            return false;
    for (const TSavedBar& m : m_savedMeasures)
        if (const CBar* live = s->GetBar (m.bar);
            live == nullptr || std::memcmp (m.data.data(), live->Bytes() + kBarDataStart, m.data.size()) != 0 || ! SavedRecords::SameItems (m.items, live->m_pItems))
            return false;
    for (const TSavedSystem& sys : m_savedSystems)
        if (const CLine* live = s->GetLine (sys.line); live == nullptr || ! SavedRecords::SameSystem (*sys.copy, *live))
            return false;
    // a saved array of pages or systems, record by record as the score holds them now
    const auto same = [] (const auto* saved, const auto* live) {
        if (saved == nullptr)
            return true;
        if (live == nullptr || saved->size() != live->size())
            return false;
        for (int i = 0; i < saved->size(); ++i)
            if (! SavedRecords::Same ((*saved)[i], (*live)[i]))
                return false;
        return true;
    };
    return same (m_pSavedPages.get(), s->m_pPages) && same (m_pSavedLines.get(), s->m_pLines);
}

void CScoreTask::TrimLastStep (CScore& score) { TrimStepsBefore (score, nullptr); }

void CScoreTask::TrimStepsBefore (CScore& score, const CScoreTask* self)
{
    // a linked part's steps go to its main score's list; a part's own list is looked at too
    CScore* main = score.GetMainScore() != nullptr ? score.GetMainScore() : &score;
    const auto trimLast = [self, main] (CScore& list) {
        // The newest step sits just below the undo position. If the running task is already listed
        // there, the one before it is meant: at position 5 that is entry 4, or entry 3 when entry
        // 4 is the task itself.
        int i = (int) list.GetUndoPos() - 1;
        if (self != nullptr && list.GetUndoEntry (i) == self)
            --i;
        CScoreTask* step = list.GetUndoEntry (i);
        // A step still being edited is left whole, as more changes may follow and its copies must
        // then still be complete.
        if (step == nullptr || step->m_bEditUnderWay)
            return;
        // a step made on a part score compares with that score only while it is built
        bool built = step->m_pScore == &list;
        for (int p = 0; ! built && p < main->GetNumParts(); ++p)
            built = main->GetPart (p)->m_pScore == step->m_pScore;
        if (built)
            step->KeepChangesOnly();
    };
    trimLast (*main);
    if (main != &score)
        trimLast (score);
}

void CScoreTask::EndStepBefore()
{
    // Runs once per task, at its first save. That is the last moment when the score still holds
    // exactly what the step before left behind, and KeepChangesOnly compares against that state.
    // Any change made before the first save would be taken for part of the earlier step.
    if (m_bStepBeforeEnded || m_pHost != nullptr || m_pScore == nullptr)
        return;
    m_bStepBeforeEnded = true;
    // Inside another edit the step before is not trimmed, but the flag above is already set, so
    // later saves do not ask again.
    if (! m_bInsideEdit)
        TrimStepsBefore (*m_pScore, this);
}

size_t CScoreTask::GetSavedBytes() const
{
    // Adds up the records, item buffers, runs and patches held. The saved selection, page items,
    // hit points, group names and part list are not counted.
    size_t n = 0;
    for (const auto& s : m_savedTrkBars)
        n += sizeof (CTrkBar) + (s.copy->m_pItems != nullptr ? s.copy->m_pItems->getSize() : 0);
    for (const auto& m : m_savedMeasures)
        n += m.data.size() + (m.items != nullptr ? m.items->getSize() : 0);
    if (m_pSavedPages != nullptr)
        n += sizeof (CPage) * (size_t) m_pSavedPages->size();
    // a system's copy holds its staves
    const auto systemBytes = [] (const CLine& line) {
        return sizeof (CLine) + (line.m_pStaves != nullptr ? sizeof (CStaff) * (size_t) line.m_pStaves->size() : 0);
    };
    if (m_pSavedLines != nullptr)
        for (const CLine& line : *m_pSavedLines)
            n += systemBytes (line);
    for (const auto& sys : m_savedSystems)
        n += systemBytes (*sys.copy);
    for (const auto& p : m_patchedTrkBars)
        n += p.Bytes();
    for (const auto& p : m_patchedMeasures)
        n += p.Bytes();
    n += SavedRecords::RunBytes<CPage> (m_pageRun) + SavedRecords::RunBytes<CLine> (m_systemRun);
    return n + m_tracksSaved.GetBytes() + SavedRecords::TrackDataBytes (m_savedTrackRecords);
}

// ---- undo and redo

void CScoreTask::ExchangeStructure()
{
    CScore* s = m_pScore;
    // Each value is swapped, so a second call reverses the first. The task then holds the edited
    // state after undo and the earlier state after redo.
    std::swap (m_bLeftEdge, s->m_bLeftEdge);
    std::swap (m_bDoubleBarAtEnd, s->m_bDoubleBarAtEnd);
    std::swap (m_fontType, s->m_fontType);
    std::swap (m_printPct, s->m_printPct);
    std::swap (m_numTracks, s->m_numTracks);
    std::swap (m_numPages, s->m_numPages);
    std::swap (m_numLines, s->m_numLines);
    std::swap (m_numBars, s->m_numBars);
    if (m_pSavedPages != nullptr)
    {
        // The arrays change owner by pointer: the score receives the saved one and the task keeps
        // the live one for the opposite direction. Pointers into the old array, such as the
        // cursor's page, are stale until the score is re-numbered and the cursor validated.
        CPageArray* live = s->m_pPages;
        s->m_pPages = m_pSavedPages.release();
        m_pSavedPages.reset (live);
    }
    if (m_pSavedLines != nullptr)
    {
        CLineArray* live = s->m_pLines;
        s->m_pLines = m_pSavedLines.release();
        m_pSavedLines.reset (live);
    }
    if (m_bPagesTrimmed && s->m_pPages != nullptr)
        SavedRecords::SwapRun (*s->m_pPages, m_pageRun);
    if (m_bSystemsTrimmed && s->m_pLines != nullptr)
        SwapSystemRun();
    // in place: the measures keep pointing at their systems
    for (auto& sys : m_savedSystems)
        if (CLine* live = s->GetLine (sys.line))
        {
            // the record after its vtable, staves pointer included
            uint8_t tmp[CLine::kLength];
            uint8_t* a = live->Bytes();
            uint8_t* b = sys.copy->Bytes();
            // Swapping the staves pointer with the rest gives each record the staves that belong
            // to its state, with no copy and no double owner.
            std::memcpy (tmp, a + 8, CLine::kLength - 8);
            std::memcpy (a + 8, b + 8, CLine::kLength - 8);
            std::memcpy (b + 8, tmp, CLine::kLength - 8);
        }
    if (m_pSavedPageItems != nullptr)
    {
        CPageItemArray* live = s->m_pPageItems;
        s->m_pPageItems = m_pSavedPageItems.release();
        m_pSavedPageItems.reset (live);
    }
    // The contents are swapped and not the pointers, so the score's selection object stays at its
    // address.
    if (m_pSavedSelection != nullptr && s->GetSelection() != nullptr)
        std::swap (*m_pSavedSelection, *s->GetSelection());
    if (m_pSavedHitPoints != nullptr)
        s->SwapHitPoints (*m_pSavedHitPoints);
    if (m_pSavedGroupNames != nullptr)
        s->SwapGroupNames (*m_pSavedGroupNames);
}

void CScoreTask::ExchangeRecords()
{
    for (auto& m : m_savedMeasures)
        if (CBar* live = m_pScore->GetBar (m.bar))
        {
            auto* bytes = reinterpret_cast<uint8_t*> (static_cast<void*> (live));
            // The data bytes are swapped in place. The range ends at kBarDataEnd, so the items
            // pointer is exchanged separately below.
            std::swap_ranges (m.data.begin(), m.data.end(), bytes + kBarDataStart);
            // by value: the packed record's pointer is not aligned for a reference
            CItemBuffer* const items = live->m_pItems;
            live->m_pItems = m.items;
            m.items = items;
            // The measure's links to its ending, number and beat chart point into the buffer
            // just exchanged: relink them, leaving the restored data as it was saved.
            const std::vector<uint8_t> data (bytes + kBarDataStart, bytes + kBarDataStart + m.data.size());
            // LinkItems may write into the data range while it sets the links, which is why the
            // bytes are copied aside first and put back after it.
            live->LinkItems();
            std::copy (data.begin(), data.end(), bytes + kBarDataStart);
        }
    for (auto& s : m_savedTrkBars)
        if (CTrkBar* live = m_pScore->GetTrkBar (s.track, s.bar))
            SwapTrkBar (live, s.copy);
    // Patches go after the full copies. A record is held in only one of the two forms, so nothing
    // is exchanged twice.
    for (auto& p : m_patchedMeasures)
        if (CBar* live = m_pScore->GetBar (p.bar))
            SavedRecords::SwapBarPatch (p, *live);
    for (auto& p : m_patchedTrkBars)
        if (CTrkBar* live = m_pScore->GetTrkBar (p.track, p.bar))
            SavedRecords::SwapTrkBarPatch (p, *live);
}

void CScoreTask::SwapSystemRun()
{
    CLineArray& lines = *m_pScore->m_pLines;
    const auto stavesAt = [this] (size_t i) { return m_systemRun.records.data() + sizeof (CLine) * i + SavedRecords::kStavesOffset; };
    // a system that keeps its staves takes the live ones with it in and leaves them out
    for (size_t i = 0; i < m_stavesInPlace.size(); ++i)
        if (m_stavesInPlace[i])
        {
            // The held record has a null staves pointer here. Writing the live pointer into it
            // means the system gets its own staves back when the run is swapped in. memcpy is used
            // because the pointer lies inside raw bytes.
            CStaffArray* staves = lines[m_systemRun.first + (int) i].m_pStaves;
            std::memcpy (stavesAt (i), (const void*) &staves, sizeof (staves));
        }
    SavedRecords::SwapRun (lines, m_systemRun);
    // After the swap the outgoing record carries the same pointer as the live system. It is
    // cleared so that FreeRun cannot delete staves the score still uses.
    for (size_t i = 0; i < m_stavesInPlace.size(); ++i)
        if (m_stavesInPlace[i])
            std::memset (stavesAt (i), 0, sizeof (CStaffArray*));
}

void CScoreTask::UndoRedo()
{
    if (! m_bSavedOK || m_pScore == nullptr)
        return;
    // the shown score, which the parts' branch below may have to change
    CScore* const previous = gActiveScore;
    // the arrays first: the exchanges below re-number and recompute the score on them
    m_tracksSaved.Exchange (*m_pScore);
    ExchangeTrackRecords();
    // undo runs the steps one way, redo the other way back: each step undoes itself
    const bool appended = m_barsBefore >= 0 && (m_bUndone ? ! m_takenBars.empty() : m_pScore->GetNumBars() > m_barsBefore);
    // Undo takes the appended measures out first, so the exchanges meet the score at its earlier
    // length, and then swaps structure before records. Redo puts the measures back and goes the
    // other way round. With 10 measures before and 12 after, undo sees 12 above 10, and redo sees
    // two taken measures waiting.
    if (! m_bUndone)
    {
        if (appended)
            TakeAppendedBars();
        ExchangeStructure();
        ExchangeRecords();
    }
    else
    {
        if (appended)
            PutBackAppendedBars();
        ExchangeRecords();
        ExchangeStructure();
    }
    m_bUndone = ! m_bUndone;
    // the saved systems and pages are exact: they are re-linked, not laid out again
    const bool structure = m_bSaveAll || m_bLayoutSaved || m_pSavedPages != nullptr || m_pSavedLines != nullptr
                        || ! m_savedSystems.empty() || appended;
    // Re-numbering the whole score is needed only if a count or an array changed. When systems
    // were merely swapped in place, their new staves are the only records with outdated numbers.
    if (structure && RelinksSystemsOnly (appended))
    {
        // exchanged in place: only their staves are numbered again
        for (auto& sys : m_savedSystems)
            if (CLine* live = m_pScore->GetLine (sys.line))
                live->RenumberStaves();
    }
    else if (structure)
        m_pScore->Renumber (false);
    // records saved one by one come back exact; what is derived across the score (start
    // clocks, tempo map) is rebuilt when the task changed the structure or recalculated
    if (m_bSaveAll || m_bUpdateAll)
        RecalcAfterExchange();
    if (m_bRelayoutOnUndo)
        m_pScore->RecalcSystemWidths (ProgramLayoutContext (m_pScore));
    // The live cursor is brought into range before it is stored for the opposite direction, and
    // the restored one is checked again after the swap, because its cached pointers may refer to
    // arrays that were just exchanged.
    m_pScore->ValidateCurrent();
    std::swap (m_cursor, m_pScore->m_cursor);
    m_pScore->ValidateCurrent();
    TEngraverSettings engraver;
    m_pScore->GetEngraver (&engraver);
    // The current settings are read into a local first, then the saved ones are applied and the
    // local kept. The note spacing table below is exchanged in the same way.
    m_pScore->SetEngraver (m_savedEngraver, nullptr);
    m_savedEngraver = engraver;
    TNoteSpacing spacing;
    m_pScore->GetNoteSpacingTable (&spacing);
    m_pScore->SetNoteSpacingTable (ProgramLayoutContext (m_pScore), m_savedSpacing, false);
    m_savedSpacing = spacing;
    // The zoom is not undone; the task only takes over the present value.
    m_zoom = m_pScore->GetZoom();
    if (structure || m_bRelayoutOnUndo)
        RebindPageView (m_pScore);
    if (m_pSavedParts != nullptr && m_pScore->m_pMainScore == nullptr)
    {
        // the shown part score goes with the list it belongs to: build it again, or show the
        // main score when the parts changed
        const bool partShown = previous != nullptr && previous != m_pScore && previous->m_pMainScore == m_pScore;
        // The count is taken before the swap. If it is the same afterwards, the parts panel is
        // updated; if it differs, the main score is shown, as the index of the shown part may mean
        // another part now.
        const int partsBefore = m_pScore->GetNumParts();
        m_pScore->SwapPartList (m_pSavedParts);
        if (partShown)
        {
            // The globals are moved to the main score first, so that they no longer name a part
            // score of the list that was swapped out.
            gActiveScore = m_pScore;
            gMainScore = m_pScore;
            if (m_pScore->GetNumParts() == partsBefore)
                m_pScore->UpdatePartsPanel (ProgramLayoutContext (m_pScore));
            else
                m_pScore->ShowPart (ProgramLayoutContext (m_pScore), -1, false);
        }
    }
    // the exchanged records hold the flags they had when they were saved
    MarkSavedBars();
    if (m_bAutoDeselect && m_pScore->GetSelection() != nullptr)
        m_pScore->GetSelection()->DeselectAll (gArtist);
    if (m_bRefreshEngraver && gEngraverPanel != nullptr)
        gEngraverPanel->Refresh();
}

bool CScoreTask::RelinksSystemsOnly (bool appended) const
{
    // a record exchanged in place changes no count: the score's are still those at Begin
    const CScore* s = m_pScore;
    // Each test excludes a case where more than staves needs new numbers: whole arrays, trimmed
    // runs, whole tracks, appended measures or scroll mode. The counts are compared in the same
    // order as they were stored in Begin.
    return m_bSystemsInPlace && ! m_bSaveAll && ! appended && m_pSavedPages == nullptr && m_pSavedLines == nullptr
        && ! m_bPagesTrimmed && ! m_bSystemsTrimmed && ! m_tracksSaved.IsSaved() && ! s->IsScrollMode()
        && m_countsAtBegin == std::array<int, 4> { s->GetNumBars(), s->GetLineCount(), s->GetPageCount(), s->GetNumTracks() };
}

void CScoreTask::RecalcAfterExchange() { m_pScore->Recalc (ProgramLayoutContext (m_pScore)); }

// ---- repaint entries

void CScoreTask::AddUpdateRec (const TUpdateRec& rec)
{
    if (m_pHost != nullptr)
        return m_pHost->AddUpdateRec (rec);
    const auto key = [] (const TUpdateRec& r) { return std::make_tuple (r.kind, r.a, r.b); };
    // The index maps kind, a and b to a position in the list. If the list was changed elsewhere
    // the sizes differ, and the index is built again from it.
    if (m_updateIndex.size() != m_updateList.size())
    {
        m_updateIndex.clear();
        for (size_t i = 0; i < m_updateList.size(); ++i)
            m_updateIndex.emplace (key (m_updateList[i]), i);
    }
    // One call both searches and inserts. The stored position is the list's present size, which is
    // exactly where push_back places the entry below; nothing may be added in between.
    const auto [found, added] = m_updateIndex.emplace (key (rec), m_updateList.size());
    if (! added)
    {
        // A page keeps one rectangle that covers every area asked for on it, so that an
        // item repainting several systems of one page loses none of them.
        if (rec.kind == 8)
        {
            // Two areas on one page, 10 wide and 10 high at x 0 and x 20, become one from x 0 with
            // width 30. For other kinds a repeated key adds nothing.
            auto& r = m_updateList[found->second];
            const auto u = juce::Rectangle<int> (r.x, r.y, r.w, r.h).getUnion ({ rec.x, rec.y, rec.w, rec.h });
            r.x = u.getX();
            r.y = u.getY();
            r.w = u.getWidth();
            r.h = u.getHeight();
        }
        return;
    }
    m_updateList.push_back (rec);
}

void CScoreTask::AddTrkBarRect (CTrkBar* trkBar)
{
    if (trkBar != nullptr)
        AddTrkBarNumRect (trkBar->m_track, trkBar->m_number);
}

void CScoreTask::AddLineRect (CLine* line)
{
    if (line != nullptr)
        AddLineNumRect (line->m_number);
}

void CScoreTask::AddItemRect (CScoreItem* item, CTrkBar* trkBar)
{
    if (item == nullptr || m_pScore == nullptr)
        return;
    const int status = item->GetStatus();
    if (status == LINE_OBJ)
    {
        AddLineNumRect (static_cast<CLine*> (item)->m_number);
        return;
    }
    if (status == TRACK_OBJ)
    {
        // a track's names show at the start of every system
        SetUpdateAll (true);
        return;
    }
    if (m_pScore->GetNumBars() == 0)
        return;
    int firstTrack, lastTrack, first, last;
    if (status == BAR_OBJ)
    {
        // A measure item covers each track over the whole system, because a change in one measure
        // can shift its neighbours. The system is the one the task holds, not one looked up from
        // the item.
        firstTrack = 0;
        lastTrack = m_pScore->GetNumTracks() - 1;
        CLine* line = m_pLine;
        first = line != nullptr ? line->m_firstBar : 0;
        last = line != nullptr ? first + line->m_numBars - 1 : first;
    }
    else
    {
        if (! item->IsBarAttached() || trkBar == nullptr)
            return;
        firstTrack = lastTrack = trkBar->m_track;
        first = trkBar->m_number;
        // GetEndBar counts from the start measure: an item starting in measure 4 with a result of
        // 2 requests 4 to 6. The line below keeps the end at or after the start and inside the
        // score.
        last = first + item->GetEndBar (ProgramPlace (*trkBar, gArtist));
    }
    last = std::min (std::max (last, first), m_pScore->GetNumBars() - 1);
    for (int t = firstTrack; t <= lastTrack; ++t)
        for (int b = first; b <= last; ++b)
            AddTrkBarNumRect (t, b);
}

bool CScoreTask::SaveAttached (const TAttachedItems& list, bool bMark)
{
    // All track bars are saved before the first item is marked. Doing both in one loop could put
    // repair marks into later copies of the same edit, and a failed save would leave some items
    // marked.
    for (const TAttachedItems::TEntry& e : list.entries)
        if (e.trkBar != nullptr && ! SaveTrkBar (e.trkBar))
            return false;
    for (const TAttachedItems::TEntry& e : list.entries)
    {
        AddItemRect (e.item, e.trkBar);
        if (bMark)
            e.item->SetRepairMark (true);
    }
    return true;
}

void CScoreTask::MarkSavedBars()
{
    // With a host the copies, and therefore their measures, are recorded in the host's lists.
    if (m_pScore == nullptr || m_pHost != nullptr)
        return;
    TFlaggedBars& flagged = m_pScore->FlaggedBars();
    for (const auto& s : m_savedTrkBars)
        flagged.Add (s.bar);
    for (const auto& m : m_savedMeasures)
        flagged.Add (m.bar);
    for (const auto& p : m_patchedTrkBars)
        flagged.Add (p.bar);
    for (const auto& p : m_patchedMeasures)
        flagged.Add (p.bar);
    // the measures the task appended are saved as a whole
    if (m_barsBefore >= 0)
        flagged.Add (m_barsBefore, m_pScore->GetNumBars() - 1);
}

void CScoreTask::Update()
{
    if (m_pScore == nullptr)
        return;
    MarkSavedBars();
    // A full repaint makes the single entries pointless, so the gathered list is not even read.
    if (m_bUpdateAll)
    {
        gDocManager.Repaint (m_bUpdateLinear);
        return;
    }
    m_repaintList.clear();
    if (m_bUpdatePage)
    {
        // The page rectangle replaces the single entries, and it is the page of the cursor saved
        // in the task that is repainted.
        const TRect r { 0, 0, m_pScore->GetScreenPageWidth(), m_pScore->GetScreenPageHeight() };
        m_repaintList.push_back ({ m_cursor.m_page, r.x, r.y, r.w, r.h });
    }
    else
    {
        // Screen rectangles make sense only for the score on display; a task on another score
        // requests no repaint here, in the linear views either.
        if (gActiveScore != m_pScore)
            return;
        const int m = (int) m_pScore->PageToScreen (1200.0f);
        for (const auto& e : m_updateList)
        {
            std::vector<TRepaintRec> found;
            // The kind decides what a and b mean: 2 is a system by index, 4 a track and bar, 5 to
            // 7 stored text rectangles of the task's page, and 8 a finished rectangle on page a.
            if (e.kind == 2)
            {
                if (CLine* line = m_pScore->GetLine (e.a))
                {
                    const TRect r = line->GetRect();
                    CPage* page = line->GetPage();
                    found.push_back ({ page != nullptr ? (int) page->m_number : 0, r.x, r.y, r.w, r.h });
                }
            }
            else if (e.kind == 4)
            {
                CTrkBar* tb = m_pScore->GetTrkBar (e.a, e.b);
                if (tb == nullptr)
                    continue;
                TRect r = tb->GetRect();
                // The staff's area grows by half its height above and below: a height of 41
                // becomes 81. Items reaching further out are added with their own rectangles in
                // the loop below.
                const int half = r.h / 2;
                r.y -= half;
                r.h += 2 * half;
                const int page = m_pScore->GetPageOfBar (e.b);
                found.push_back ({ page, r.x, r.y, r.w, r.h });
                CScoreItem* it = nullptr;
                while (tb->GetNextItem (it, 0))
                {
                    const TRect ir = it->GetRect (ProgramPlace (*tb, gArtist));
                    found.push_back ({ page, ir.x, ir.y, ir.w, ir.h });
                }
            }
            else if (e.kind >= 5 && e.kind <= 7 && m_pPage != nullptr && e.a >= 0 && e.a < 4)
            {
                // the page record is packed: read the stored rectangle through its bytes
                const void* src = e.kind == 5   ? (const void*) &m_pPage->m_titleRects[e.a][0]
                                  : e.kind == 6 ? (const void*) &m_pPage->m_headerFooterRects[e.a][0]
                                                : (const void*) &m_pPage->m_instrumentNameRect[0];
                int32_t r[4];
                std::memcpy (r, src, sizeof r);
                found.push_back ({ m_pPage->m_number, r[0], r[1], r[2], r[3] });
            }
            else if (e.kind == 8)
                found.push_back ({ e.a, e.x, e.y, e.w, e.h });
            for (auto f : found)
            {
                // Empty rectangles are dropped before the margin is added, which would otherwise
                // make them visible. With a margin of 5, an area at 10, 10 of size 20 by 20
                // becomes 5, 5 with 30 by 30.
                if (f.w <= 0 || f.h <= 0)
                    continue;
                f.x -= m;
                f.y -= m;
                f.w = std::max (0, f.w + 2 * m);
                f.h = std::max (0, f.h + 2 * m);
                m_repaintList.push_back (f);
            }
        }
    }
    gDocManager.RepaintRects (m_repaintList.data(), (int) m_repaintList.size());
    if (m_bUpdateLinear)
        gDocManager.RepaintLinearViews();
}

namespace
{
void SoundParts (CTrack* track, CScoreItem* item, int part, bool on)
{
    // Stays silent for anything but notes, when the preference is off, without a track and on
    // tablature tracks. Starting and stopping pass through the same test.
    if (item == nullptr || ! item->IsAnyNote() || gPrefs.m_bDragNote == 0 || track == nullptr
        || track->m_trackType == CTrack::kTablature)
        return;
    auto* note = static_cast<CRawNote*> (item);
    // ALL_PARTS covers heads 0 to the count less one; another value means that single head, and a
    // head that does not exist is skipped.
    const int first = part == ALL_PARTS ? 0 : part;
    const int last = part == ALL_PARTS ? note->GetNumParts() - 1 : part;
    for (int i = first; i <= last; ++i)
        if (const CHead* h = note->GetHead (i))
            CTrackDevice::PlayNote (*track, h->pitch, on ? h->onVelocity : 0, note->GetVoice(), false);
}
} // namespace

// The sound goes to the task's current track, not to one looked up from the item.
void CScoreTask::PlayNoteParts (CScoreItem* item, int part) { SoundParts (m_pTrack, item, part, true); }

void CScoreTask::StopNoteParts (CScoreItem* item, int part) { SoundParts (m_pTrack, item, part, false); }
