/*
 * Pastes the clipboard block into the score at the cursor as a replacement, a merge, a cue or a
 * chosen selection of kinds. Execute first has the block checked and the target range saved for
 * undo, then makes room, clears the target where the mode replaces, and inserts measure items,
 * staves and page items. Pasted records carry a part mark and a selection that the later passes
 * rely on, so RedoClefs must run before RepairStaff, and MergeNotes last. A recalculation follows,
 * narrowed to the touched measures when neither the measure count nor the timing inputs changed,
 * and the cursor then moves past the pasted material.
 */
#include "tasks/CPasteTask.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CDocManager.h"
#include "tasks/TCruiseRange.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "dialogs/CPasteDlg.h"
#include "drawing/CArtist.h"
#include "items/CNote.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "items/CText.h"
#include "items/CTieType.h"
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/RecalcMeasures.h"
#include "score/ScoreGlobals.h"
#include "score/TVoiceRange.h"
#include "tasks/CClipboard.h"
#include "score/TRecordChain.h"

// Read for a special paste alone (m_param 3). By index: 0 notes, rests, beams and their spanners,
// 1 guitar frames, 2 lyrics, 3 meters and beat charts, 4 tempo marks, 5 text. Index 0 also decides
// whether the target is cleared first.
bool gPasteInclude[6] = {};

namespace
{
constexpr int kMaxMarkBytes = 8192; // room past a record for reading its marks while checking it
// A block whose firstNoteClock holds this value has no note to replace anything with, so Execute
// leaves the target's content standing.
constexpr int kNoClock = 0x7fff;
constexpr size_t kBarMeterOffset = 18; // where a measure record holds its meter

// Copied bytewise because the sizes in a block follow records of varying length and need not lie
// on a four-byte boundary.
int32_t ReadInt32 (const uint8_t* p)
{
    int32_t v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

// A copy of a block record with a live dispatch pointer, so its operations can be asked.
// The block's own pointers are never called: the bytes may come from anywhere.
// The room past the record stays zero: only the bytes the last record took are cleared, so
// that a block of many small records costs its size, not 8 KB a record.
struct TScratch
{
    // Reused from record to record, so an item returned by Take is valid only until the next Take
    // on the same scratch.
    std::vector<uint8_t> bytes;
    size_t used = 0;
    // Reads the length at byte 8 and the status at byte 10, copies the record and constructs the
    // item over the copy. It trusts the length, so CheckItems must have compared it with the bytes
    // at hand before calling; the paste loops rely on that earlier check.
    CBarItem* Take (const uint8_t* record)
    {
        int16_t len;
        std::memcpy (&len, record + 8, sizeof (len));
        // A negative length would turn into a huge size_t, so it counts as zero.
        const size_t n = (size_t) std::max<int16_t> (len, 0);
        // A record of 40 bytes asks for 40 + 8192 = 8232 bytes. Growing clears the whole buffer,
        // otherwise clearing the bytes the last record used is enough to keep the tail zero.
        if (bytes.size() < n + kMaxMarkBytes)
            bytes.assign (n + kMaxMarkBytes, 0);
        else
            std::memset (bytes.data(), 0, used);
        std::memcpy (bytes.data(), record, n);
        used = n;
        return static_cast<CBarItem*> (ConstructItem (record[10], bytes.data()));
    }
};

// Every record of an item section: a sane length inside the section, a status an item buffer
// holds, its content inside its length, and the end record last.
bool CheckItems (const uint8_t* p, size_t n)
{
    TScratch scratch;
    size_t off = 0;
    // A section that runs out before an end record leaves the loop and fails, and so does an empty
    // one. Callers that allow an empty section must test for it themselves.
    while (off + (size_t) kBarItemHeaderSize <= n)
    {
        int16_t len;
        std::memcpy (&len, p + off + 8, sizeof (len));
        const int status = p[off + 10];
        // The minimum length also guarantees that the walk moves forward; a length of zero would
        // repeat the same record for ever.
        if (len < kBarItemHeaderSize || (size_t) len > n - off)
            return false;
        // The end record must finish exactly at the section's end, so trailing bytes fail the
        // check.
        if (status == EOB_OBJ)
            return off + (size_t) len == n;
        if (! IsBarItemStatus (status))
            return false;
        // The item's own operations are asked only now that its length and status have passed,
        // since Take copies by the one and constructs by the other.
        CBarItem* it = scratch.Take (p + off);
        if (it->CalcLength() > len)
            return false;
        // Heads take 16 bytes apiece after the fixed part, so a note claiming 3 parts needs
        // kFixedLength + 48 bytes. The later loops over the parts index heads by this count.
        if (it->IsAnyNote() && CRawNote::kFixedLength + 16 * (int) static_cast<CRawNote*> (it)->m_numParts > len)
            return false;
        off += (size_t) len;
    }
    return false;
}

// The kinds that index 0 of gPasteInclude switches together: notes and rests with the beams and
// spanners that depend on them.
bool IsVoiceKind (const CBarItem* it)
{
    return it->IsNoteOrRest() || it->IsRawNote() || it->IsBeam() || it->IsHairpin() || it->IsGlissando() || it->IsSlur()
           || it->IsTie() || it->IsTuplet();
}
} // namespace

// The result is always positive, with 1920 standing in for a missing measure or one without a
// length. The loops that subtract measure lengths would not end on a zero.
int CPasteTask::BarClocks (int bar)
{
    CBar* b = m_pScore->GetBar (bar);
    return b != nullptr && b->GetBarClocks() > 0 ? b->GetBarClocks() : 1920;
}

// Only the special paste asks anything; the other modes go ahead at once. Leaving the dialog with
// a result of 0 returns false.
bool CPasteTask::DoDialog()
{
    if (m_param != 3)
        return true;
    CPasteDlg dlg;
    dlg.CreateControls();
    return dlg.RunAtPoint ("Paste Special", gDocManager.GetCursorScreenPoint (0)) != 0;
}

// Checks the whole block before anything is pasted and fills m_bars, m_trkBars and m_pageItems on
// the way. These are views into m_block rather than copies, so they hold only while the block
// keeps its data. After a false return they may be partly filled and must not be used.
bool CPasteTask::CheckBlock()
{
    const auto* data = static_cast<const uint8_t*> (m_block.getData());
    const size_t size = m_block.getSize();
    m_bars.clear();
    m_trkBars.clear();
    m_pageItems = nullptr;
    m_pageItemSize = 0;
    if (size < sizeof (TClipHeader))
        return false;
    std::memcpy (&m_header, data, sizeof (TClipHeader));
    const TClipHeader& h = m_header;
    const size_t room = size - sizeof (TClipHeader);
    // The tests run in this order so that no subtraction wraps: itemBytes is compared with what
    // barBytes leaves, and pageItemBytes with what both leave, once the earlier sizes are known to
    // fit.
    if (h.headerSize != TClipHeader::kSize || h.barBytes < 0 || h.itemBytes < 0 || h.pageItemBytes < 0
        || (uint64_t) h.barBytes > room || (uint64_t) h.itemBytes > room - (size_t) h.barBytes
        || (uint64_t) h.pageItemBytes > room - (size_t) h.barBytes - (size_t) h.itemBytes)
        return false;
    const uint8_t* p = data + sizeof (TClipHeader);
    for (const uint8_t* end = p + h.barBytes; p < end;)
    {
        if ((size_t) (end - p) < sizeof (CBar) + 8)
            return false;
        // A measure is stored as its CBar record, four bytes, the four-byte size of its items and
        // the items. A measure may have no items at all, whereas a track bar below must hold at
        // least an end record.
        const int32_t bytes = ReadInt32 (p + sizeof (CBar) + 4);
        const uint8_t* items = p + sizeof (CBar) + 8;
        if (bytes < 0 || bytes > end - items || (bytes > 0 && ! CheckItems (items, (size_t) bytes)))
            return false;
        m_bars.push_back ({ p, items, (size_t) bytes });
        p = items + bytes;
    }
    for (const uint8_t* end = p + h.itemBytes; p < end;)
    {
        if ((size_t) (end - p) < sizeof (CTrkBar) + 4)
            return false;
        const int32_t bytes = ReadInt32 (p + sizeof (CTrkBar));
        const uint8_t* items = p + sizeof (CTrkBar) + 4;
        if (bytes < 0 || bytes > end - items || ! CheckItems (items, (size_t) bytes))
            return false;
        m_trkBars.push_back ({ p, items, (size_t) bytes });
        p = items + bytes;
    }
    if (h.pageItemBytes > 0)
    {
        if (! CheckItems (p, (size_t) h.pageItemBytes))
            return false;
        m_pageItems = p;
        m_pageItemSize = (size_t) h.pageItemBytes;
    }
    // the runs: one record per copied measure, track after track, starting at runFirstTrack
    m_numRuns = 0;
    // The track bars form a grid of tracks by measures, so their count must divide evenly: 12
    // records with runBars 4 are 3 tracks. PasteStaff computes its index into m_trkBars from this
    // grid.
    if (! m_trkBars.empty())
    {
        if (h.runBars < 1 || (size_t) h.runBars != m_bars.size() || m_trkBars.size() % (size_t) h.runBars != 0)
            return false;
        m_numRuns = (int) (m_trkBars.size() / (size_t) h.runBars);
        if (h.runFirstTrack < 0 || h.runFirstTrack + m_numRuns > TClipHeader::kMaxTracks)
            return false;
    }
    // A firstTrack above lastTrack marks a block without staves, for instance one with page items
    // alone, and its ranges are not looked at.
    if (h.firstTrack <= h.lastTrack)
    {
        // The copied tracks must lie inside the runs and the copied measures within runBars,
        // because PasteStaff indexes the records with them unchecked.
        if (h.firstTrack < h.runFirstTrack || h.lastTrack >= h.runFirstTrack + m_numRuns || h.firstStaff < 0
            || h.firstStaff > 7 || h.lastStaff < 0 || h.lastStaff > 7 || h.firstVoice < 0 || h.lastVoice > 7
            || h.firstVoice > 7 || h.firstBar < 0 || h.lastBar < h.firstBar || h.lastBar - h.firstBar >= h.runBars)
            return false;
        for (int t = h.firstTrack; t <= h.lastTrack; ++t)
        {
            const TClipTrack& e = h.tracks[t];
            // PasteStaff uses numStaves - 1 as an index, so a track without staves has to fail
            // here. The clef and key limits keep later table lookups on known values.
            if (e.numStaves < 1 || e.numStaves > 3)
                return false;
            for (int s = 0; s < 8; ++s)
                if (e.clefs[s] < 0 || e.clefs[s] > 13 || e.keys[s] < 0 || e.keys[s] > 14)
                    return false;
        }
    }
    return true;
}

// Sets the mode flags, the target position and the size of the paste. With bSave it also saves the
// target for undo. A false return has emptied m_block, and nothing has been pasted by then.
bool CPasteTask::PrepareBlock (bool bSave)
{
    m_bMerge = m_param == 1;
    m_bCue = m_param == 2;
    m_bSpecial = m_param == 3;
    TScoreCursor* cursor = m_pScore->ValidateCurrent();
    m_block = gClipboard.GetBlock();
    if (m_pScore->IsEmpty() || ! CheckBlock() || m_header.hasData == 0)
    {
        m_block.setSize (0);
        return false;
    }
    CBar* bar = m_pScore->GetBar (cursor->m_bar);
    // In a pickup measure the music starts late, so a cursor at clock 0 moves to the first clock
    // in use: with 1920 clocks of which 480 are actual, it goes to 1440.
    if (cursor->m_clock == 0 && bar != nullptr && (bar->m_flags & CBar::kPickup) != 0)
        cursor->m_clock = std::max (0, bar->GetBarClocks() - bar->m_actualClocks);
    m_firstTrack = cursor->m_track;
    m_firstStaff = std::clamp ((int) cursor->m_staffRow, 0, 7);
    m_firstBar = cursor->m_bar;
    m_firstVoice = std::clamp ((int) cursor->m_voice, 0, 7);
    m_firstClock = (int) cursor->m_clock;
    const TClipHeader& h = m_header;
    // The highest voice the paste can reach, which bounds what ClearTarget removes. Copied voices
    // 0 to 3 pasted at voice 2 reach 5; anything beyond 7 is cut to 7.
    m_topVoice = h.lastVoice >= h.firstVoice ? std::min (m_firstVoice + h.lastVoice - h.firstVoice, 7) : m_firstVoice;
    m_numStaves = 0;
    if (h.firstTrack <= h.lastTrack)
    {
        // Tracks before the last count with all their staves, and the last line corrects both ends
        // at once. From staff 1 of a two-staff track to staff 0 of the next: 2 + (0 - 1 + 1) = 2
        // staves.
        for (int t = h.firstTrack; t < h.lastTrack; ++t)
            m_numStaves += h.tracks[t].numStaves;
        m_numStaves += h.lastStaff - h.firstStaff + 1;
        m_numStaves = std::max (m_numStaves, 0);
    }
    // One entry for each track and each of 128 controller numbers, holding where the last pasted
    // event of that controller landed. ClearControllers indexes it as track * 128 + controller.
    m_ctrlEnd.assign ((size_t) m_pScore->GetNumTracks() * 128, TCtrlEnd {});
    if (bSave)
    {
        TSelPos start, end;
        GetTargetRange (start, end);
        // PasteStaff saves its track bars up to this measure before it changes them.
        m_lastBar = end.bar;
        if (! SaveRange (start.track, start.bar, end.track, end.bar) || ! SavePageItems())
        {
            m_block.setSize (0);
            return false;
        }
    }
    m_bUpdateLinear = true;
    return true;
}

// Finds the last track and measure the paste reaches by walking down the staves and along the
// measures, without changing the score. Both ends stop at the score's last track and measure;
// measures still to be appended are saved by MakeRoom.
void CPasteTask::GetTargetRange (TSelPos& start, TSelPos& end)
{
    start.track = end.track = m_firstTrack;
    start.bar = end.bar = m_firstBar;
    int staves = m_numStaves - 1;
    int t = m_firstTrack, row = m_firstStaff;
    // Rows advance one staff at a time and spill into the next track. Three staves from row 1 of a
    // two-staff track end on row 1 of the following track.
    while (staves > 0 && t < m_pScore->GetNumTracks())
    {
        CTrack* track = m_pScore->GetTrack (t);
        ++row;
        if (row >= (track != nullptr ? track->GetNumStaves() : 1))
        {
            row = 0;
            ++t;
        }
        --staves;
    }
    end.track = std::min (t, m_pScore->GetNumTracks() - 1);
    if (m_header.length < 1)
        return;
    int64_t left = m_header.length + m_firstClock;
    int b = m_firstBar;
    // The length is counted from the start of the first measure. With measures of 1920 clocks,
    // 3000 clocks from clock 960 make 3960, which ends two measures on at clock 120.
    while (b < m_pScore->GetNumBars() - 1 && left >= BarClocks (b))
    {
        left -= BarClocks (b);
        ++b;
    }
    end.bar = b;
}

// A paste changes the systems it respaces (those of its measures) and, when it appends
// measures, the layout of all: the pages and every system are saved where a measure is
// appended. What the pass after the paste works out again in later systems (clefs and keys in
// force) is worked out again by undo and redo over the same measures.
bool CPasteTask::SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    // These cases take the general saving of the base class, since the system-by-system saving
    // below assumes a page layout.
    if (IsHosted() || m_pScore->IsScrollMode())
        return CScoreTask::SaveRange (firstTrack, firstBar, lastTrack, lastBar);
    // respaced in place; appending measures saves the arrays, and undo renumbers then
    SetSystemsInPlace (true);
    for (int b = std::max (0, firstBar); b <= lastBar && b < m_pScore->GetNumBars(); ++b)
        if (const CLine* line = m_pScore->GetBar (b)->GetLine(); line != nullptr && ! SaveSystem (line->m_number))
            return false;
    return SaveBars (firstBar, lastBar) && SaveTrkBars (firstTrack, firstBar, lastTrack, lastBar);
}

// The steps depend on their order: saving comes before any change, room is made before the target
// is cleared, and the recalculation waits until all items are in. When inserting fails, the
// recalculation and the cursor move are skipped, but the selection count and the release of the
// block still happen.
void CPasteTask::Execute()
{
    SetUpdateAll (true);
    if (! PrepareBlock (true))
        return;
    // what the tempo map reads of the measures the paste may reach, to see whether it changes
    const int changedFirst = m_firstBar;
    const int changedLast = std::min (m_lastBar + 2, m_pScore->GetNumBars() - 1);
    const int barsBefore = m_pScore->GetNumBars();
    const std::vector<int> timingBefore = TimingInputs (*m_pScore, changedFirst, changedLast);
    // A negative value makes undo and redo recalculate the whole score. It is replaced only when
    // this paste gets by with the partial recalculation.
    m_recalcLast = -1;
    m_bMarksPasted = false;
    MakeRoom();
    // last target track
    int t = m_firstTrack;
    CTrack* track = m_pScore->GetTrack (t);
    int count = track != nullptr ? track->GetNumStaves() - m_firstStaff : 0;
    while (count < m_numStaves && t + 1 < m_pScore->GetNumTracks())
        count += m_pScore->GetTrack (++t)->GetNumStaves();
    m_lastTrack = std::min (t, m_pScore->GetNumTracks() - 1);
    // Merge and cue keep what stands in the target, and a special paste clears it only when notes
    // are among the chosen kinds.
    if ((m_param == 0 || (m_bSpecial && gPasteInclude[0])) && m_header.firstNoteClock != kNoClock)
        ClearTarget();
    // For a block without staves InsertBlock leaves these untouched, and Advance then counts on
    // from the start position.
    m_endBar = m_firstBar;
    m_endClock = m_firstClock;
    if (InsertBlock() && PastePageItems())
    {
        m_pScore->m_bModified = true;
        m_pScore->m_bAutoSaveDirty = true;
        // appended measures: the systems are linked as undo and redo will link them
        if (m_numBars != m_pScore->GetNumBars())
            m_pScore->Renumber (false);
        // the measures after the pasted ones are worked out again only as far as the paste
        // changes them: the clefs and keys in force, or the times when lengths, tempo marks
        // or pauses changed
        if (barsBefore != m_pScore->GetNumBars() || TimingInputs (*m_pScore, changedFirst, changedLast) != timingBefore)
            m_pScore->Recalc (ProgramLayoutContext (m_pScore));
        else
        {
            m_recalcFirst = changedFirst;
            // PasteStaff may have carried the end past the measures foreseen at the start, so the
            // later of the two ends counts.
            m_recalcLast = std::max (m_endBar, changedLast);
            RecalcChanged();
        }
        Advance();
    }
    if (CSelect* sel = m_pScore->GetSelection())
        sel->CountSelection();
    // The record views point into this block, so it is released only after everything that reads
    // them.
    m_block.setSize (0);
}

// Shared by the paste and by undo and redo, so both recalculate the same measures in the same way.
void CPasteTask::RecalcChanged()
{
    RecalcMeasures (*m_pScore, ProgramLayoutContext (m_pScore), m_recalcFirst, m_recalcLast, false);
    // later marks count on from a pasted one; otherwise none changes its letter
    if (m_bMarksPasted)
        m_pScore->RenumberRehearsalMarks (nullptr);
}

// After undo or redo the measures Execute noted are enough, unless it noted none or everything was
// saved.
void CPasteTask::RecalcAfterExchange()
{
    if (m_recalcLast < 0 || m_bSaveAll)
        m_pScore->Recalc (ProgramLayoutContext (m_pScore));
    else
        RecalcChanged();
}

// Moves a start at or past the end of its measure to the next one, then appends measures until the
// block's length fits. The cursor is set to the resulting start, and the clearing and pasting use
// the same m_firstBar and m_firstClock.
void CPasteTask::MakeRoom()
{
    const bool scroll = m_pScore->IsScrollMode();
    // Measures are appended in page layout, with scroll mode switched back on after the last one.
    // The page and system arrays saved in the lambda are therefore those of the page view.
    if (scroll)
        m_pScore->SetScrollMode (ProgramLayoutContext (m_pScore), false, false);
    auto append = [this] {
        // the last system is spaced again with its new measure
        const CLine* last = m_pScore->GetLine (m_pScore->GetLineCount() - 1);
        // All saving has to precede AppendBar, since afterwards the old layout is gone and undo
        // could not bring it back.
        SaveAllTrkBars (std::min (m_firstBar, last != nullptr ? (int) last->m_firstBar : 0), m_pScore->GetNumBars() - 1);
        // the new measure re-lays out the systems: every measure's layout fields change
        SavePages();
        SaveLines();
        SaveBars (0, m_pScore->GetNumBars() - 1);
        SaveBarArray();
        CBar* added = m_pScore->AppendBar (ProgramLayoutContext (m_pScore));
        if (added == nullptr)
            ThrowMemError();
        AddLineRect (added->GetLine());
        return added;
    };
    // A start at clock 1920 in a measure of 1920 clocks means clock 0 of the next. The measure is
    // appended first when there is none, so that m_firstBar stays a valid index.
    if (m_firstClock >= BarClocks (m_firstBar))
    {
        if (m_firstBar == m_pScore->GetNumBars() - 1)
            append();
        ++m_firstBar;
        m_firstClock = 0;
    }
    int64_t left = m_header.length + m_firstClock;
    // The comparison includes equality: 1920 clocks pasted from clock 0 into a last measure of
    // 1920 leave 0 over and still append a measure, which then holds the end position. The
    // condition reads measure b, which the previous turn appended if it was missing.
    for (int b = m_firstBar; left >= BarClocks (b); ++b)
    {
        left -= BarClocks (b);
        if (b == m_pScore->GetNumBars() - 1)
            append();
        AddUpdateKind (4, m_firstTrack, b + 1);
    }
    if (scroll)
        m_pScore->SetScrollMode (ProgramLayoutContext (m_pScore), true, false);
    m_pScore->SetCurrentClock (m_firstBar, m_firstClock);
}

// Deletes the target's items in the pasted voices and staves over the block's note span, and saves
// each track bar before touching it. Rows and tracks advance as in GetTargetRange, so the staves
// cleared are those the block will fill.
void CPasteTask::ClearTarget()
{
    int t = m_firstTrack, row = m_firstStaff;
    for (int n = 0; n < m_numStaves && t < m_pScore->GetNumTracks(); ++n)
    {
        int64_t left = m_header.noteSpan;
        int from = m_firstClock;
        // A remainder of 0 still visits the measure, because an item exactly at the end clock is
        // cleared too. With noteSpan 2400 from clock 960 in measures of 1920, the first measure is
        // cleared from 960 on, 1440 is left, and the second is cleared from 0 to 1440.
        for (int b = m_firstBar; b < m_pScore->GetNumBars() && left >= 0; ++b)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (t, b);
            SaveTrkBar (tb);
            const int64_t to = from + left; // the end clock is included
            for (CScoreItem* si = nullptr; tb->GetNextItem (si, 0);)
            {
                auto* it = static_cast<CBarItem*> (si);
                const int v = it->GetVoice();
                if (it->m_clock < from || it->m_clock > to || v < m_firstVoice || v > m_topVoice)
                    continue;
                // Clefs, key signatures, text and tempo marks survive a replacing paste.
                if (it->IsClef() || it->IsKeySig() || it->IsText() || it->IsTempo())
                    continue;
                // Controller data is not tested for its staff, so it goes whichever row is being
                // cleared; everything else must stand on the row itself.
                if (it->IsData() || it->GetStaff() == row)
                    it->Delete (ProgramLayoutContext (tb->m_pScore), tb);
            }
            left -= BarClocks (b) - from;
            from = 0;
        }
        CTrack* track = m_pScore->GetTrack (t);
        if (++row >= (track != nullptr ? track->GetNumStaves() : 1))
        {
            row = 0;
            ++t;
        }
    }
}

// Lets everything through unless the paste is special. There the first kind that matches decides,
// so a lyric or a tempo mark does not reach the text test, and an item of no listed kind is left
// out.
bool CPasteTask::Kept (const CBarItem* it) const
{
    if (! m_bSpecial)
        return true;
    if (it->IsLyric())
        return gPasteInclude[2];
    if (it->IsGuitarFrame())
        return gPasteInclude[1];
    if (it->IsTempo())
        return gPasteInclude[4];
    if (it->IsText())
        return gPasteInclude[5];
    if (IsVoiceKind (it))
        return gPasteInclude[0];
    return false;
}

// Pastes what belongs to whole measures rather than to a track. Outside a special paste that is
// the selected text and expressions; a special paste can add tempo marks, beat charts and the
// meter. It returns false only when an item could not be added.
bool CPasteTask::PasteBarItems()
{
    TScratch scratch;
    for (int r = 0; r <= m_header.lastBar - m_header.firstBar && r < (int) m_bars.size(); ++r)
    {
        const int target = m_firstBar + r;
        CBar* bar = m_pScore->GetBar (target);
        if (bar == nullptr)
            break;
        const TRecord& rec = m_bars[(size_t) r];
        // Only the meter's bytes are taken from the copied record; the rest of it describes the
        // layout of the place it came from.
        if (m_bSpecial && gPasteInclude[3])
        {
            SaveBar (target);
            std::memcpy ((void*) &bar->m_meter, rec.record + kBarMeterOffset, sizeof (bar->m_meter));
        }
        for (size_t off = 0; off < rec.size;)
        {
            CBarItem* it = scratch.Take (rec.items + off);
            off += (size_t) it->GetLength();
            if (it->IsEOB())
                break;
            bool take = (it->IsText() || it->IsExpression()) && it->IsSelected();
            if (m_bSpecial && it->IsTempo() && gPasteInclude[4])
                take = true;
            if (m_bSpecial && it->IsBeatChart() && gPasteInclude[3])
            {
                SaveBar (target);
                // The target's first beat chart gives way to the pasted one. The loop leaves at
                // once because its position in the buffer is no longer usable after the removal.
                for (CScoreItem* old = nullptr; bar->GetNextItem (old, BEATCHART_OBJ);)
                {
                    bar->m_pItems->RemoveItem (old);
                    break;
                }
                take = true;
            }
            if (! take)
                continue;
            SaveBar (target);
            // The selection in the copied record marked it for pasting; it is cleared in the
            // scratch copy so that the new item does not arrive selected.
            it->SetSelected (false);
            m_bMarksPasted = m_bMarksPasted || it->IsRehearsal();
            if (bar->AddItem (it) == nullptr)
                return false;
        }
    }
    return true;
}

// Pastes the measure items, then the cue label, then staff by staff, and respaces once at the end.
// A merge leaves the measure items out. False means an insertion failed part way, with earlier
// staves already in the score.
bool CPasteTask::InsertBlock()
{
    if (! m_bMerge && ! PasteBarItems())
        return false;
    const TClipHeader& h = m_header;
    if (h.firstTrack > h.lastTrack)
        return true;
    if (m_bCue && ! PasteCueLabel())
        return false;
    // The source (track i, staff w) and the target (track j, staff s) advance separately, each by
    // its own staff count. Two copied one-staff tracks can thus fill both staves of a single
    // two-staff track.
    int i = h.firstTrack, w = h.firstStaff;
    int j = m_firstTrack, s = m_firstStaff;
    for (int n = 0; n < m_numStaves && j < m_pScore->GetNumTracks() && i <= h.lastTrack; ++n)
    {
        if (! PasteStaff (i, w, j, s))
            return false;
        if (++w >= h.tracks[i].numStaves)
        {
            w = 0;
            ++i;
        }
        if (++s >= m_pScore->GetTrack (j)->GetNumStaves())
        {
            s = 0;
            ++j;
        }
    }
    Respace();

    m_pScore->SetCurrentBar (m_firstBar, -1);
    return true;
}

// Puts the copied track's name above the start of the cue. Having no usable name is not a failure,
// so that returns true and the paste goes on; false means the label could not be saved or
// inserted.
bool CPasteTask::PasteCueLabel()
{
    CTrkBar* tb = m_pScore->GetTrkBar (m_firstTrack, m_firstBar);
    if (tb == nullptr)
        return true;
    // the block's own copy of the name may be unterminated
    const char* name = m_header.tracks[m_header.firstTrack].name;
    const int bytes = (int) strnlen (name, sizeof (m_header.tracks[0].name));
    if (bytes == 0 || ! juce::CharPointer_UTF8::isValidString (name, bytes))
        return true;
    const juce::String text = juce::String::fromUTF8 (name, bytes);
    if (! SaveTrkBar (tb))
        return false;
    // Sized for the longest name the header can hold plus one font entry, and zeroed so that bytes
    // not written below have a known value. The alignment lets the text item be constructed in
    // place.
    alignas (8) uint8_t room[CText::kFixedLength + sizeof (m_header.tracks[0].name) + 2 + sizeof (TFontInfo) + 8] {};
    auto* label = new (room) CText();
    label->IBarItem (m_firstVoice, m_firstClock, tb->ClockToSlotOf (m_firstClock));
    label->SetStaff (m_firstStaff);
    label->m_vOffset = -500; // over the cue notes
    label->m_lineSpacing = 100;
    label->m_sequenceStart = -1;
    label->SetText (text);
    TFontInfo font {};
    m_pScore->GetTrackNameFont (&font);
    font.size = 8;
    label->AddFont (font);
    label->SetCue (m_pScore->m_engraver, true);
    if (tb->InsertItem (label, true) == nullptr)
        return false;
    AddTrkBarRect (tb);
    return true;
}

// Pastes one copied staff onto one target staff: it sets up clefs, keys and transposition, places
// the records measure by measure, then repairs the result. Copied and target measures may differ
// in length, so positions are carried as running clock totals and not by measure number.
bool CPasteTask::PasteStaff (int i, int w, int j, int s)
{
    const TClipHeader& h = m_header;
    CTrack* track = m_pScore->GetTrack (j);
    // the repair of the last staff unmarked its pasted events: they count as the target's now
    m_ctrlHeld.clear();
    SaveTrkBars (j, m_firstBar, j, m_lastBar);
    CTrkBar* cur = m_pScore->GetTrkBar (j, m_firstBar);
    cur->PackItems();
    AddTrkBarRect (cur);
    int clef = 0, key = 0;
    cur->FindClefAndKey (0, s, &clef, &key, nullptr);
    TClipTrack& src = m_header.tracks[i];
    // Clef and key entries 3 and 5 are filled from the first and second staff, for staff numbers
    // above the regular ones. In a one-staff track the index min (1, 0) falls back to staff 0.
    src.clefs[3] = src.clefs[0];
    src.keys[3] = src.keys[0];
    src.clefs[5] = src.clefs[std::min (1, src.numStaves - 1)];
    src.keys[5] = src.keys[std::min (1, src.numStaves - 1)];
    // RepairStaff turns stems anew and places items again when this is set, since heads then sit
    // on other lines than in the source.
    m_bClefKeyDiffer = src.voicesDiffer == 0 && (clef != src.clefs[w & 7] || key != src.keys[w & 7]);
    m_srcClef = m_lastClef = src.clefs[w & 7];
    m_srcKey = src.keys[w & 7];
    const int tgtTranspose = (track->m_flags & CTrack::kTransposed) != 0 ? track->GetTransposeSteps() : 0;
    // Only the difference counts: a block copied at 2 steps and pasted into a track at 2 steps is
    // not transposed, while one from a track at 0 moves by 2.
    m_transpose = tgtTranspose - src.transpose;
    m_bSameLayout = src.numStaves == track->GetNumStaves() && w == s;

    TScratch scratch;
    const bool allVoices = m_pScore->GetCursor().m_bAllVoices != 0;
    int64_t copiedPassed = 0, targetPassed = 0;
    int curBar = m_firstBar;
    const int records = std::min (h.lastBar - h.firstBar + 1, h.runBars);
    for (int r = 0; r < records; ++r)
    {
        // With runFirstTrack 1 and runBars 4, measure 3 of track 2 is record (2 - 1) * 4 + 3 = 7.
        const TRecord& rec = m_trkBars[(size_t) ((i - h.runFirstTrack) * h.runBars + r)];
        TMeter meter;
        // The measure's length comes from the meter in the block, because the target measures may
        // have another one.
        std::memcpy ((void*) &meter, m_bars[(size_t) r].record + kBarMeterOffset, sizeof (meter));
        const int copiedLen = meter.barClocks > 0 ? meter.barClocks : 1920;
        // True when the material no longer starts on the barlines it was written against, by the
        // lengths copied so far or by the distance the start moved. RepairStaff then drops the
        // beams and makes new ones.
        m_bOffBarline = copiedPassed % copiedLen != 0 || (m_firstClock - h.startClock) % BarClocks (curBar) != 0;
        // each copied measure starts in its own clef: a target clef that differs is met again
        m_lastClef = m_srcClef;
        // Two passes over the same records: everything but grace heads first, then the grace heads
        // alone, so that the notes already stand when these come in.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t off = 0; off < rec.size;)
            {
                CBarItem* it = scratch.Take (rec.items + off);
                off += (size_t) it->GetLength();
                if (it->IsEOB())
                    break;
                if ((pass == 1) != (it->IsRawHead() && it->IsGrace()))
                    continue;
                if (it->GetStaff() != w && ! it->IsData())
                    continue;
                // Noted before the voice and kind filters, because the following notes were
                // written in this clef even if the clef itself is not pasted.
                if (it->IsClef())
                    m_srcClef = it->GetValue();
                // Both totals count from the start of the paste. With copied measures of 1920
                // clocks and target measures of 1440, clock 480 of the second copied measure
                // becomes 1920 - 1440 + 480 = 960 in the second target measure.
                int64_t clock = copiedPassed - targetPassed + it->GetClock() - h.startClock + m_firstClock;
                // Steps to the target measure that holds the clock, sorting each measure as it is
                // left. If the score ends first, the layout is saved and a measure appended, as in
                // MakeRoom.
                while (clock >= BarClocks (curBar))
                {
                    cur->SortItems();
                    clock -= BarClocks (curBar);
                    targetPassed += BarClocks (curBar);
                    if (++curBar >= m_pScore->GetNumBars())
                    {
                        SavePages();
                        SaveLines();
                        SaveBars (0, m_pScore->GetNumBars() - 1);
                        const CLine* lastLine = m_pScore->GetLine (m_pScore->GetLineCount() - 1);
                        SaveAllTrkBars (lastLine != nullptr ? (int) lastLine->m_firstBar : 0, m_pScore->GetNumBars() - 1);
                        SaveBarArray();
                        if (m_pScore->AppendBar (ProgramLayoutContext (m_pScore)) == nullptr)
                            return false;
                        SetUpdateAll (true);
                    }
                    SaveTrkBar (j, curBar);
                    cur = m_pScore->GetTrkBar (j, curBar);
                }
                // Voices keep their distance from the first copied voice: copied voices 0 and 1
                // pasted at voice 2 become 2 and 3. With all voices under the cursor they keep
                // their numbers. A result outside 0 to 7 is dropped.
                const int voice = allVoices ? it->GetVoice() : m_firstVoice + it->GetVoice() - h.firstVoice;
                if (voice > 7 || voice < 0 || ! Kept (it))
                    continue;
                CTrkBar* into = cur;
                int at = (int) std::max<int64_t> (clock, 0);
                // A clef standing at the end of its measure would land at clock 0 of the next. It
                // goes back to the end of the measure before, so a change at clock 1920 stays in
                // front of the barline.
                if (it->IsClef() && at == 0 && it->GetClock() >= BarClocks (curBar) && curBar > 0)
                {
                    into = m_pScore->GetTrkBar (j, curBar - 1);
                    SaveTrkBar (into);
                    at = it->GetClock();
                }
                if (! PasteItem (it, i, w, j, s, voice, at, into))
                    return false;
            }
        cur->SortItems();
        AddTrkBarRect (cur);
        copiedPassed += copiedLen;
        m_endBar = curBar;
        // The end is counted from the start of curBar: starting at 960 with a length of 1920 and
        // one measure of 1920 passed gives 960. The loop after the records carries any excess into
        // later measures.
        m_endClock = (int) (m_firstClock + h.length - targetPassed);
    }
    while (m_endBar + 1 < m_pScore->GetNumBars() && m_endClock >= BarClocks (m_endBar))
        m_endClock -= BarClocks (m_endBar++);
    // RedoClefs needs the mark and the selection that PasteItem set, and RepairStaff clears the
    // mark. MergeNotes in turn looks for the notes RepairStaff has marked as deleted.
    RedoClefs (j, s);
    RepairStaff (j, s);
    if (m_bMerge)
        MergeNotes (j, s);
    if (m_pScore->GetTrack (j)->m_trackType == CTrack::kTablature)
        FitTablature (m_pScore->GetTrack (j));
    return true;
}

// Tells which controllers a track bar holds from before the paste, walking its items once and then
// answering from the cache. Deletions do not clear the bits, which costs at most a needless walk.
// The cache must be emptied when marks are removed, as PasteStaff does at its start.
const std::bitset<128>& CPasteTask::HeldControllers (CTrkBar* tb)
{
    // The track goes into the upper 32 bits and the measure number into the lower, so no two track
    // bars share a key.
    const int64_t key = (int64_t) tb->m_track << 32 | (uint32_t) tb->m_number;
    auto found = m_ctrlHeld.find (key);
    if (found != m_ctrlHeld.end())
        return found->second;
    std::bitset<128> held;
    for (CScoreItem* si = nullptr; tb->GetNextItem (si, 0);)
    {
        auto* it = static_cast<CBarItem*> (si);
        if (it->IsData() && (it->m_flags & CBarItem::kPartMark) == 0)
            held.set ((size_t) (it->GetCtrlNum() & 127));
    }
    return m_ctrlHeld.emplace (key, held).first->second;
}

// Makes the pasted controller events replace the target's own between one pasted event and the
// next. The first event of a controller deletes nothing and only notes its position, so the
// target's events before the pasted stretch stay.
void CPasteTask::ClearControllers (int track, int ctrl, int bar, int clock)
{
    TCtrlEnd& last = m_ctrlEnd[(size_t) track * 128 + (size_t) (ctrl & 127)];
    if (last.bar >= 0)
        for (int b = last.bar; b <= bar; ++b)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (track, b);
            if (tb == nullptr)
                break;
            // a track bar without events of the controller but the pasted ones is not walked
            // for every pasted event
            if (! HeldControllers (tb).test ((size_t) (ctrl & 127)))
                continue;
            SaveTrkBar (tb);
            for (CScoreItem* si = nullptr; tb->GetNextItem (si, 0);)
            {
                auto* it = static_cast<CBarItem*> (si);
                if (! it->IsData() || it->GetCtrlNum() != ctrl || (it->m_flags & CBarItem::kPartMark) != 0)
                    continue;
                // The stretch excludes its start and includes its end. After an event in measure 3
                // at clock 480, one in measure 4 at 240 removes what lies behind 480 in measure 3
                // and up to 240 in measure 4.
                const bool after = b > last.bar || it->m_clock > last.clock;
                const bool before = b < bar || it->m_clock <= clock;
                if (after && before)
                    it->Delete (ProgramLayoutContext (tb->m_pScore), tb);
            }
        }
    last = { bar, clock };
}

// Inserts one copied record into a track bar and adapts it to its new staff, voice, clock and
// track. Items left out on purpose return true, so the caller goes on; false means that the buffer
// gave no room.
bool CPasteTask::PasteItem (const CBarItem* src, int srcTrack, int w, int j, int s, int voice, int clock, CTrkBar* target)
{
    CTrack* track = m_pScore->GetTrack (j);
    if (track == nullptr || src->IsKeySig())
        return true;
    if (s >= track->GetNumStaves() && ! (s >= 3 && s <= 6 && m_numStaves == 1))
        return true;
    if (m_bMerge)
    {
        // Voice 7 is the parking voice of a merge. MergeNotes later moves the notes from there
        // into voices 0 to 6.
        voice = 7;
        if (! src->IsNote() && ! src->IsTie() && ! src->IsPicture())
            return true;
    }
    // Done before the insertion, while the new event is not yet in the buffer and cannot be taken
    // for one of the target's.
    if (src->IsData() && ! m_bMerge)
        ClearControllers (j, src->GetCtrlNum(), target->m_number, clock);
    if (src->IsTempo())
    {
        // a pasted tempo replaces the tempo marks at its clock, nothing else
        for (CScoreItem* si = nullptr; target->GetNextItem (si, TEMPO_OBJ);)
            if (si->GetClock() == clock)
                static_cast<CBarItem*> (si)->Delete (ProgramLayoutContext (target->m_pScore), target);
    }
    const int len = src->GetLength();
    CScoreItem* place = target->InsertRecord (clock, len, true);
    if (place == nullptr)
        return false;
    // The copy also brings the stale dispatch pointer along, so the item has to be constructed
    // again over the bytes before any of its operations is called. The source lies in the caller's
    // scratch buffer and is not moved by the insertion.
    std::memcpy ((void*) place, (const void*) src, (size_t) len);
    auto* it = static_cast<CBarItem*> (ConstructItem (src->GetStatus(), place));
    if (! it->IsData())
        it->SetSlot (target->ClockToSlotOf (clock));
    it->DeSelect();
    // Mark and selection together identify pasted items for RedoClefs, and the mark alone does for
    // RepairStaff and the controller functions.
    it->m_flags |= CBarItem::kPartMark;
    it->SetSelected (true);
    if (it->IsAnyNote())
    {
        auto* note = static_cast<CRawNote*> (it);
        const int noteStaff = note->GetStaff();
        note->PutStaff (s);
        if (! m_bSameLayout)
        {
            // each head keeps its distance from its note's staff, inside the target's staves
            const int staves = std::max (1, track->GetNumStaves());
            for (int p = 0; p < note->GetNumParts(); ++p)
            {
                CHead* h = note->GetHead (p);
                // A head one staff below its note keeps that distance: note staff 0, head staff 1,
                // pasted on staff 0 gives 1. Pasted on staff 1 of two it would be 2 and is held at
                // 1.
                const int row = s + h->GetStaff() - noteStaff;
                h->SetStaff (s >= staves ? s : std::clamp (row, 0, staves - 1));
            }
        }
    }
    else
    {
        it->SetStaff (s);
        it->SetEndStaff (s);
    }
    if (m_bCue)
        it->SetCue (m_pScore->m_engraver, true);
    const bool voiceChanged = it->GetVoice() != voice;
    it->SetVoice (voice);
    it->SetClock (clock, false);
    // Offsets set for a slur in its old voice are dropped when the voice changes; in the same
    // voice they are kept.
    if (it->IsSlur() && voiceChanged)
    {
        it->SetVOffset (0);
        it->SetEndVOffset (0);
    }
    if (it->HasEndPoint())
    {
        // The copied end is taken as a distance in clocks from the item's start and turned into a
        // measure count and a slot. From clock 1440 a distance of 960 in measures of 1920 gives
        // 2400, so the end is one measure on at clock 480.
        int64_t left = (int64_t) clock + it->GetEndSlot();
        int b = target->m_number, n = 0;
        while (left >= BarClocks (b) && b + 1 < m_pScore->GetNumBars())
        {
            left -= BarClocks (b++);
            ++n;
        }
        it->SetEndBar (n);
        CTrkBar* endTb = m_pScore->GetTrkBar (j, b);
        it->SetEndSlot (endTb->ClockToSlotOf ((int) std::max<int64_t> (0, left)));
    }
    if (it->IsTempo())
        it->DeSelect();
    // Within the same track number the copied channel is left as it is.
    if (j != srcTrack && track != nullptr)
        it->UpdateChannel (*track);
    if (it->IsClef())
    {
        m_lastClef = it->GetValue();
        SetUpdateAll (true);
        return true;
    }
    if (it->IsData())
        return true; // plays in no clef
    int tgtClef = 0, key = 0;
    // Read before the hidden clef is created, since another record in the buffer can move this
    // one.
    const int slot = it->GetSlot();
    target->FindClefAndKey (slot, s, &tgtClef, &key, nullptr);
    // One hidden clef serves a run of items: m_lastClef becomes the target's clef, so the next
    // item finds no difference. PasteStaff resets it for each copied measure, which lets the
    // following measure get a hidden clef of its own.
    if (tgtClef != m_lastClef && tgtClef != m_srcClef)
    {
        // a clef never shown: the repair moves the following pasted heads from the copied
        // staff's clef to the target's
        auto* clef = static_cast<CBarItem*> (target->CreateItem (CLEF_OBJ, clock, false));
        if (clef == nullptr)
            return false;
        clef->IBarItem (0, clock, slot);
        clef->SetStaff (s);
        clef->SetValue (m_srcClef);
        clef->m_flags |= CBarItem::kDeleted | CBarItem::kPartMark | CBarItem::kSelected;
        m_lastClef = tgtClef;
    }
    return true;
}

// Walks the pasted measures in order, moves pasted heads, ties and slurs from the clef they were
// written in to the one in force, and transposes the notes. It also uses up the selection set by
// PasteItem and the marks of the hidden clefs.
void CPasteTask::RedoClefs (int track, int staff)
{
    // The clef the pasted items were written in: a hidden clef names it, a pasted clef changes
    // it, and it carries on into the next measure. -1: written in the target's clef. The shift
    // follows it and the target's clef, whichever of the two clefs at one slot comes first.
    int written = -1;
    for (int b = m_firstBar; b <= m_endBar && b < m_pScore->GetNumBars(); ++b)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (track, b);
        // the clef in force where the measure starts, before any clef of its own
        int key = 0;
        if (CTrkBar* prev = tb->GetPrevTrkBar())
        {
            // Slot 32767 asks for the state at the end of the previous measure. The first measure
            // has none before it and is asked at slot -1, ahead of its own items.
            prev->FindClefAndKey (32767, staff, &m_tgtClef, &key, nullptr);
        }
        else
            tb->FindClefAndKey (-1, staff, &m_tgtClef, &key, nullptr);
        auto shiftNow = [this, &written] { return written < 0 ? 0 : gPitchUtil.GetClefShift (m_tgtClef, written); };
        int shift = shiftNow();
        for (CBarItem* it = tb->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
        {
            if (it->GetStaff() != staff)
                continue;
            const bool marked = (it->m_flags & CBarItem::kPartMark) != 0;
            if (it->IsClef())
            {
                // A hidden clef has done its work once its value is read. It loses its mark here
                // and stays deleted, so RepairStaff passes it over.
                if (it->IsDeleted() && marked && it->IsSelected())
                {
                    it->m_flags &= (uint8_t) ~CBarItem::kPartMark;
                    it->SetSelected (false);
                    written = it->GetValue();
                    shift = shiftNow();
                    continue;
                }
                if (! it->IsDeleted())
                {
                    // A pasted clef that repeats the one in force is redundant and is deleted. The
                    // comparison must come before m_tgtClef takes the new value.
                    if (marked && it->GetValue() == m_tgtClef)
                        it->Delete (ProgramLayoutContext (tb->m_pScore), tb);
                    // A clef of the target's own changes the clef in force but not the one the
                    // pasted notes were written in; a pasted clef changes both, which brings the
                    // shift back to that of equal clefs.
                    m_tgtClef = it->GetValue();
                    if (marked)
                        written = m_tgtClef;
                    shift = shiftNow();
                }
            }
            else if (marked && it->IsSelected() && ! it->IsDeleted())
            {
                if (shift != 0 && it->IsTieType())
                {
                    // a tie or slur keeps to its heads
                    auto* spanner = static_cast<CTieType*> (it);
                    spanner->SetSPos (spanner->GetStartSPos() + shift);
                    spanner->SetEndSPos (spanner->GetEndSPos() + shift);
                }
                if (it->IsAnyNote())
                {
                    auto* note = static_cast<CRawNote*> (it);
                    if (shift != 0) // its ties and slurs were shifted with the block
                    {
                        for (int p = 0; p < note->GetNumParts(); ++p)
                            note->CRawNote::MovePart (tb, p, shift);
                        // on other lines of the staff the stem may point the other way
                        if (it->IsNote())
                            note->SetStemDir (ChainOf (*tb), 3, true);
                    }
                    if (m_transpose != 0)
                    {
                        // All heads are selected for the transposition and deselected after it, so
                        // that the whole chord moves and no selection is left behind.
                        for (int p = 0; p < note->GetNumParts(); ++p)
                            note->GetHead (p)->SetSelected (true);
                        note->TransposeBy (ChainOf (*tb), m_transpose, 2, true);
                        for (int p = 0; p < note->GetNumParts(); ++p)
                            note->GetHead (p)->SetSelected (false);
                    }
                }
            }
            if (! it->IsDeleted() || ! it->IsClef())
                it->SetSelected (false);
        }
    }
}

// Brings the pasted staff into a consistent state measure by measure: overlong notes are split,
// spanners reattached, orphaned tie flags cleared, gaps filled and beams made. It removes the part
// marks as it goes. In a merge it parks the pasted items instead, deleted and marked again for
// MergeNotes.
void CPasteTask::RepairStaff (int track, int staff)
{
    CTrack* t = m_pScore->GetTrack (track);
    for (int b = m_firstBar; b <= m_endBar && b < m_pScore->GetNumBars(); ++b)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (track, b);
        tb->SortItems();
        // In the last measure there is no following one to carry the rest of a note into, so
        // nothing is split there.
        const bool last = b == m_pScore->GetNumBars() - 1;
        bool restem = m_bClefKeyDiffer;
        if (m_firstVoice != 0 && ! m_bMerge)
        {
            TVoiceRange ranges[8];
            // With two or more voices on the staff the stem directions depend on all of them, so
            // RedoStems sets them together and the note-by-note turning is switched off.
            if (tb->GetVoiceRanges (staff, ranges, true) >= 2)
            {
                restem = false;
                tb->RedoStems (ProgramLayoutContext (tb->m_pScore), staff, false);
            }
        }
        bool voiceUsed[8] {}, rebeam[8] {};
        for (CScoreItem* si = nullptr; tb->GetNextItem (si, 0);)
        {
            auto* it = static_cast<CBarItem*> (si);
            if (it->GetStaff() != staff || (it->m_flags & CBarItem::kPartMark) == 0)
                continue;
            if (b + it->GetEndBar (ProgramPlace (*tb, gArtist)) >= m_pScore->GetNumBars())
                it->SetEnd (m_pScore->GetNumBars() - 1 - b, 0, b);
            // Cleared before the splitting below, whose restart would otherwise treat the same
            // item again.
            it->m_flags &= (uint8_t) ~CBarItem::kPartMark;
            it->SetSelected (false);
            if (it->IsNoteOrRest() && ! last)
            {
                auto* head = static_cast<CRawHead*> (it);
                // The small tolerance keeps a rounding remainder in a fractional end clock from
                // counting as overhang. A rest at clock 0 is left whole.
                if (head->GetEndClock() > tb->GetBarClocks() + 0.0001 && (it->IsNote() || it->GetClock() != 0))
                {
                    if (! tb->AddNoteAcrossBars (ProgramLayoutContext (tb->m_pScore), it))
                        ThrowMemError();
                    // Splitting adds records and may move the buffer, so the walk restarts; items
                    // already treated have lost their mark and are skipped.
                    si = nullptr;
                    continue;
                }
            }
            if (it->IsNote())
            {
                auto* note = static_cast<CRawNote*> (it);
                if (restem)
                    note->SetStemDir (ChainOf (*tb), 3, true);
                if (t->m_trackType == CTrack::kPercussion)
                    PlaceDrumHeads (t, tb, note);
            }
            else if (it->IsTie())
            {
                if (m_bCue)
                    it->SetCue (m_pScore->m_engraver, true);
                ReattachTie (tb, static_cast<CTieType*> (it));
            }
            else if (it->IsTieType())
                ReattachEnd (tb, it);
            if (m_bMerge)
                it->m_flags |= CBarItem::kPartMark | CBarItem::kDeleted;
        }
        // This second walk covers every note of the staff, not just the pasted ones, because
        // clearing the target may have cost an old note its tie or its beam partners.
        for (CScoreItem* si = nullptr; tb->GetNextItem (si, 0);)
        {
            auto* it = static_cast<CBarItem*> (si);
            if (it->GetStaff() != staff)
                continue;
            if (it->IsNoteOrRest())
                voiceUsed[it->GetVoice()] = true;
            if (! it->IsNote())
                continue;
            auto* note = static_cast<CRawNote*> (it);
            if (note->HasBeam())
            {
                rebeam[it->GetVoice()] = true;
                if (m_bOffBarline || staff > 2)
                    note->SetBeamed (false);
            }
            for (int p = 0; p < note->GetNumParts(); ++p)
            {
                CHead* h = note->GetHead (p);
                // A tie flag without a tie to go with it is cleared, on the incoming and the
                // outgoing side alike.
                if (h->Has (CHead::kTieIn) && tb->FindTieTo (note, p) == nullptr)
                    note->GetHead (p)->Set (CHead::kTieIn, false);
                if (note->GetHead (p)->Has (CHead::kTieOut) && tb->FindTieFrom (note, p, true) == nullptr)
                    note->GetHead (p)->Set (CHead::kTieOut, false);
            }
        }
        bool anyRebeam = false;
        for (bool r : rebeam)
            anyRebeam = anyRebeam || r;
        if (! m_bMerge)
        {
            tb->RedoAccidentals();
            for (int v = 0; v < 8; ++v)
                if (voiceUsed[v])
                {
                    const TItemSV sv { staff, v };
                    if (! tb->FillGaps (ProgramLayoutContext (tb->m_pScore), sv, 0x7fff, v > 0 && tb->HasOtherVoices (sv), true, 0x7fff))
                        ThrowMemError();
                }
            if (m_bCue)
                MakeCue (tb, staff, voiceUsed);
        }
        if ((anyRebeam || staff > 2) && (m_bOffBarline || staff > 2))
            for (int v = 0; v < 8; ++v)
                if (rebeam[v] || staff > 2)
                    tb->AutoBeam (ProgramLayoutContext (tb->m_pScore), { staff, v }, 0);
        // Clocks are counted again after the gaps are filled and before the beams are repaired;
        // the accidentals follow once the final notes and their order stand.
        tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
        tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), anyRebeam ? 1 : 0);
        tb->RedoAccidentals();
        if ((t->m_flags & CTrack::kTransposed) != 0 || m_bClefKeyDiffer)
            tb->AutoPlaceItems (ProgramLayoutContext (tb->m_pScore));
        // A merge must not pack here: the parked notes are deleted records, and packing would drop
        // them before MergeNotes has read them.
        if (! m_bMerge)
            tb->PackItems();
    }
}

// Gives each head the staff position the target's drum map assigns to its pitch. A pitch the map
// has in no voice keeps the position it came with.
void CPasteTask::PlaceDrumHeads (CTrack* track, CTrkBar* tb, CRawNote* note)
{
    int clef = 0, key = 0;
    tb->FindClefAndKey (0, note->GetStaff(), &clef, &key, nullptr);
    for (int p = 0; p < note->GetNumParts(); ++p)
    {
        CHead* h = note->GetHead (p);
        // the note's own voice first, then every voice in turn
        int voice = note->GetVoice();
        if (track->FindDrumPart (h->pitch, voice) < 0)
        {
            voice = -1;
            for (int v = 0; v < 8 && voice < 0; ++v)
                if (track->FindDrumPart (h->pitch, v) >= 0)
                    voice = v;
        }
        if (voice >= 0)
            h->sPos = (int8_t) track->PitchToSPos (h->pitch, voice, clef, key);
    }
}

// Looks for the head a pasted tie should lead to: the same pitch and staff position in the same
// staff and voice, first later in the measure, then at slot 0 of the next. If there is none the
// tie is left as it is. Both kinds of match need the heads already shifted by RedoClefs.
void CPasteTask::ReattachTie (CTrkBar* tb, CTieType* tie)
{
    const TItemSV sv { tie->GetStaff(), tie->GetVoice() };
    auto headAt = [tie] (CScoreItem* it) {
        auto* note = static_cast<CRawNote*> (it);
        for (int p = 0; p < note->GetNumParts(); ++p)
            if (note->GetHead (p)->pitch == tie->GetPitch() && note->GetHead (p)->sPos == tie->GetStartSPos())
                return p;
        return -1;
    };
    CScoreItem* found = nullptr;
    int part = -1, endBar = 0;
    // The assignment inside the condition keeps the matching part's number for the flag set below;
    // it runs only for notes behind the tie's start.
    for (CScoreItem* it = nullptr; found == nullptr && tb->GetNextNote (it, sv);)
        if (it->GetSlot() > tie->GetSlot() && (part = headAt (it)) >= 0)
            found = it;
    if (found == nullptr && tb->m_number + 1 < m_pScore->GetNumBars())
    {
        CTrkBar* next = m_pScore->GetTrkBar (tb->m_track, tb->m_number + 1);
        for (CScoreItem* it = nullptr; found == nullptr && next->GetNextNote (it, sv);)
            if (it->GetSlot() == 0 && (part = headAt (it)) >= 0)
                found = it;
        endBar = 1;
    }
    if (found == nullptr)
        return;
    static_cast<CRawNote*> (found)->GetHead (part)->Set (CHead::kTieIn, true);
    tie->SetEndBar (endBar);
    tie->SetEndSlot (found->GetSlot());
}

// Moves the end of a slur-like spanner onto the nearest note or rest of its staff and voice in the
// end measure. With no such note, or no such measure, the end stays where it was.
void CPasteTask::ReattachEnd (CTrkBar* tb, CBarItem* spanner)
{
    const int span = spanner->GetEndBar (ProgramPlace (*tb, gArtist));
    const int endBar = tb->m_number + span;
    CTrkBar* endTb = m_pScore->GetTrkBar (tb->m_track, endBar);
    if (endTb == nullptr)
        return;
    CBarItem* end = endTb->FindNearestNoteRest ({ spanner->GetStaff(), spanner->GetVoice() }, spanner->GetEndSlot(),
                                                false, ! spanner->IsTuplet());
    // Within one measure the new end must lie behind the start, otherwise a spanner could shrink
    // to nothing or run backwards.
    if (end != nullptr && (span > 0 || end->GetSlot() > spanner->GetSlot()))
        spanner->SetEndSlot (end->GetSlot());
}

// Marks the pasted stretch as cue, including the rests FillGaps has just added, which is why it
// runs after the filling. The start clock belongs to the stretch and the end clock does not.
void CPasteTask::MakeCue (CTrkBar* tb, int staff, const bool voiceUsed[8])
{
    const int bar = tb->m_number;
    for (CScoreItem* si = nullptr; tb->GetNextItem (si, 0);)
    {
        auto* it = static_cast<CBarItem*> (si);
        const int v = it->GetVoice();
        if (it->GetStaff() != staff || v < 0 || v > 7 || ! voiceUsed[v] || ! it->IsVoiceItem())
            continue;
        const bool afterStart = bar > m_firstBar || it->GetClock() >= m_firstClock;
        const bool beforeEnd = bar < m_endBar || it->GetClock() < m_endClock;
        if (afterStart && beforeEnd)
            it->SetCue (m_pScore->m_engraver, true);
    }
}

namespace
{
// A record the merge parked: deleted, marked and in the parking voice of the staff.
bool IsParked (const CBarItem* it, int staff)
{
    return it->IsDeleted() && (it->m_flags & CBarItem::kPartMark) != 0 && it->GetVoice() == 7 && it->GetStaff() == staff;
}

// Whether a note from clock to end can stand in a voice of the staff: no note there overlaps
// it but one of exactly the same clock and end.
bool VoiceFits (CTrkBar* tb, int staff, int voice, int clock, int end)
{
    for (CScoreItem* o = nullptr; tb->GetNextNoteRest (o, { staff, voice });)
    {
        auto* h = static_cast<CRawHead*> (o);
        if (! h->IsNote())
            continue;
        const int oc = h->GetClock(), oe = (int) h->GetEndClock();
        const bool same = oc == clock && oe == end;
        // Notes that merely touch do not overlap: one from 0 to 480 leaves room for one from 480
        // to 960. Equal clock and end are accepted because the two can then share a chord.
        if (! same && oc < end && oe > clock)
            return false;
    }
    return true;
}

// Where a tie chain of the merge has to go: the tied head of a continuation, and the voice
// its chain's first note took.
struct TChainVoice
{
    int bar, slot, sPos, pitch, voice;
};
} // namespace

// Collects the parked notes that the start note leads to through its ties, across barlines and
// through every tied head. The start itself is not put in the list. The pointers refer to the
// track bars' buffers and are void after the next merge or insertion.
std::vector<std::pair<CTrkBar*, CBarItem*>> CPasteTask::ParkedTieChain (CTrkBar* tb, CBarItem* start, int staff)
{
    std::vector<std::pair<CTrkBar*, CBarItem*>> chain;
    std::vector<std::pair<CTrkBar*, CBarItem*>> open { { tb, start } };
    while (! open.empty())
    {
        auto [bar, item] = open.back();
        open.pop_back();
        auto* note = static_cast<CRawNote*> (item);
        for (int p = 0; p < note->GetNumParts(); ++p)
        {
            const CHead* h = note->GetHead (p);
            if (! h->Has (CHead::kTieOut))
                continue;
            CTieType* tie = nullptr;
            for (CBarItem* it = bar->GetFirstItem(); tie == nullptr && it != nullptr && ! it->IsEOB(); it = it->NextItem())
                if (it->GetStatus() == TIE_OBJ && IsParked (it, staff) && it->m_slot == note->m_slot)
                    if (auto* t = static_cast<CTieType*> (it); t->GetPitch() == h->pitch && t->GetStartSPos() == h->sPos)
                        tie = t;
            // only forward: a damaged tie could lead back to where the chain came from
            if (tie == nullptr || tie->m_endBar < 0 || (tie->m_endBar == 0 && tie->m_endSlot <= note->m_slot))
                continue;
            CTrkBar* endBar = m_pScore->GetTrkBar (bar->m_track, bar->m_number + tie->m_endBar);
            if (endBar == nullptr)
                continue;
            for (CBarItem* it = endBar->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
            {
                if (! it->IsNote() || ! IsParked (it, staff) || it->m_slot != tie->m_endSlot)
                    continue;
                auto* next = static_cast<CRawNote*> (it);
                bool tied = false;
                for (int q = 0; q < next->GetNumParts() && ! tied; ++q)
                    tied = next->GetHead (q)->sPos == tie->GetEndSPos() && next->GetHead (q)->Has (CHead::kTieIn);
                if (! tied)
                    continue;
                // A chord reached through several ties is entered once, which also keeps the work
                // list finite.
                if (std::find (chain.begin(), chain.end(), std::make_pair (endBar, it)) == chain.end())
                {
                    chain.emplace_back (endBar, it);
                    open.emplace_back (endBar, it);
                }
                break;
            }
        }
    }
    return chain;
}

// Moves the notes RepairStaff parked in voice 7 into the first voice where they and their tied
// continuations fit, and then ties them again. A note that fits in no voice is dropped.
void CPasteTask::MergeNotes (int track, int staff)
{
    bool anyMerged = false;
    // a tied continuation goes into the voice its chain's first note took
    std::vector<TChainVoice> chainVoices;
    for (int b = m_firstBar; b <= m_endBar && b < m_pScore->GetNumBars(); ++b)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (track, b);
        bool voiceGot[8] {};
        bool otherVoice = false;
        // each parked note is taken once (its mark goes); the buffer moves with every merge,
        // so the search starts again from the first record
        for (;;)
        {
            CBarItem* it = tb->GetFirstItem();
            for (; it != nullptr && ! it->IsEOB(); it = it->NextItem())
                if (it->IsNote() && it->IsDeleted() && (it->m_flags & CBarItem::kPartMark) != 0 && it->GetVoice() == 7
                    && it->GetStaff() == staff)
                    break;
            if (it == nullptr || it->IsEOB())
                break;
            it->m_flags &= (uint8_t) ~CBarItem::kPartMark;
            // A separate copy, because MergeNote changes the buffer the record lies in and the
            // note is still needed during the call.
            std::vector<uint8_t> parked ((const uint8_t*) it, (const uint8_t*) it + it->GetLength());
            auto* note = static_cast<CNote*> (ConstructItem (NOTE_OBJ, parked.data()));
            const int clock = note->GetClock();
            const int end = (int) note->GetEndClock();
            // the note and the notes its ties lead to must all fit the voice
            const auto chain = ParkedTieChain (tb, it, staff);
            const auto fits = [&] (int v) {
                if (! VoiceFits (tb, staff, v, clock, end))
                    return false;
                for (const auto& [where, next] : chain)
                {
                    auto* n = static_cast<CRawHead*> (next);
                    if (! VoiceFits (where, staff, v, n->GetClock(), (int) n->GetEndClock()))
                        return false;
                }
                return true;
            };
            int fit = -1;
            // A continuation first tries the voice its chain started in, recognised by measure,
            // slot, staff position and pitch, so a tied note does not change voice at the barline.
            for (const TChainVoice& c : chainVoices)
                for (int p = 0; p < note->GetNumParts() && fit < 0; ++p)
                    if (const CHead* h = note->GetHead (p); h->Has (CHead::kTieIn) && c.bar == b && c.slot == note->m_slot
                                                             && c.sPos == h->sPos && c.pitch == h->pitch && fits (c.voice))
                        fit = c.voice;
            // Voices 0 to 6 are tried in order and the lowest that fits wins; 7 is left out as the
            // parking voice.
            for (int v = 0; v < 7 && fit < 0; ++v)
                if (fits (v))
                    fit = v;
            if (fit < 0)
                continue; // no free voice: the parked note is dropped with the next packing
            for (const auto& [where, next] : chain)
            {
                auto* n = static_cast<CRawNote*> (next);
                for (int p = 0; p < n->GetNumParts(); ++p)
                    if (n->GetHead (p)->Has (CHead::kTieIn))
                        chainVoices.push_back ({ where->m_number, n->m_slot, n->GetHead (p)->sPos, n->GetHead (p)->pitch, fit });
            }
            note->SetStartSlur (false);
            note->SetEndSlur (false);
            for (int p = 0; p < note->GetNumParts(); ++p)
            {
                CHead* h = note->GetHead (p);
                if (h->Has (CHead::kTieOut) || h->Has (CHead::kTieIn))
                    note->SelectPart (p); // the head and the note: the re-tie walks selected notes
                // The flags refer to ties and lines that stay behind as deleted records, so the
                // merged heads must not carry them.
                h->Set (CHead::kTieOut | CHead::kTieIn | CHead::kGlissIn | CHead::kGlissOut | CHead::kSlideIn | CHead::kSlideOut,
                        false);
            }
            note->m_flags &= (uint8_t) ~CBarItem::kDeleted;
            note->SetVoice (fit);
            if (tb->MergeNote (note, end - clock, fit, gArtist) == nullptr)
                ThrowMemError();
            voiceGot[fit] = true;
            otherVoice = otherVoice || fit != 0;
            anyMerged = true;
        }
        // Once a note went into a voice other than 0, stems on the staff have to be set with all
        // voices in view.
        if (otherVoice)
            tb->RedoStems (ProgramLayoutContext (tb->m_pScore), staff, false);
        for (int v = 0; v < 8; ++v)
            if (voiceGot[v])
            {
                // every stream is filled before the clocks are counted again from the slots
                if (! tb->FillGaps (ProgramLayoutContext (tb->m_pScore), { staff, v }, -1, v > 0, false, 0x7fff))
                    ThrowMemError();
                AddTrkBarRect (tb);
            }
        for (int v = 0; v < 8; ++v)
            if (voiceGot[v])
                tb->AutoBeam (ProgramLayoutContext (tb->m_pScore), { staff, v }, 0);
        // Drops the parked records and the notes that found no voice. The clocks are counted
        // afterwards over what remains.
        tb->PackItems();
        tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
    }
    if (! anyMerged)
        return;
    // the heads whose ties the parking took off were selected: they are tied again
    TCruiseRange range;
    range.start.track = range.end.track = track;
    range.start.bar = m_firstBar;
    range.end.bar = std::min (m_endBar, m_pScore->GetNumBars() - 1);
    // Runs after all measures are merged, so that a tie over a barline finds both of its notes.
    gDocManager.TieNote (range);
}

// Rebuilds the beat charts and slots of the pasted measures first and then spaces each affected
// system once, however many of its measures were pasted. Without automatic spacing the list of
// systems stays empty and only charts and slots are renewed.
void CPasteTask::Respace()
{
    std::vector<int> lines;
    const int tracks = m_header.lastTrack - m_header.firstTrack + 1;
    for (int b = m_firstBar; b <= m_endBar && b < m_pScore->GetNumBars(); ++b)
    {
        CBar* bar = m_pScore->GetBar (b);
        SaveBar (b);
        bar->BuildBeatChart (ProgramLayoutContext (bar->m_pScore), true);
        if (gPrefs.m_bAutoSpace && bar->GetLine() != nullptr
            && std::find (lines.begin(), lines.end(), bar->GetLine()->m_number) == lines.end())
            lines.push_back (bar->GetLine()->m_number);
        for (int t = m_firstTrack; t < m_firstTrack + tracks && t < m_pScore->GetNumTracks(); ++t)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (t, b);
            tb->RedoSlots (0, 32767);
        }
    }
    if (! m_pScore->IsScrollMode())
        for (int l : lines)
            if (CLine* line = m_pScore->GetLine (l))
            {
                // as SaveLine, without copying every other system
                SaveSystem (l);
                SaveAllTrkBars (line->m_firstBar, line->m_firstBar + line->m_numBars + 1);
                line->Respace (ProgramLayoutContext (line->m_pScore), true, false);
            }
}

// Adds the copied page items to the page under the cursor, at the last clicked point. A block
// without page items passes straight through and returns true.
bool CPasteTask::PastePageItems()
{
    TScratch scratch;
    for (size_t off = 0; off < m_pageItemSize;)
    {
        CBarItem* it = scratch.Take (m_pageItems + off);
        off += (size_t) it->GetLength();
        if (it->IsEOB())
            break;
        it->SetSelected (false);
        // at the point of the last click on the cursor's page; a centred or right-aligned
        // text is centred on it or ends there, a quarter of its height above it
        const TScoreCursor& cursor = m_pScore->GetCursor();
        it->SetPageNumber (cursor.m_page);
        int h = cursor.m_pagePos.x, v = cursor.m_pagePos.y;
        if (it->IsPageText())
        {
            const auto* text = static_cast<const CText*> (it);
            const CPage* page = m_pScore->GetPage (cursor.m_page);
            const int printable = page != nullptr ? page->GetPrintableWidth() : m_pScore->GetPrintableWidth (false);
            // The offset of an aligned text counts from its aligned place, so the click is
            // converted. With 6000 units of printable width and a click at 4000, a centred text
            // gets 4000 - 3000 = 1000 and a right-aligned one 4000 - 6000 = -2000.
            if (text->m_pageAlign == 1)
                h -= printable / 2;
            else if (text->m_pageAlign == 2)
                h -= printable;
            v -= text->m_boxHeight / 4;
        }
        it->SetHOffset (h);
        it->SetVOffset (v);
        CPageItemArray& items = m_pScore->PageItems();
        if (items.InsertItem (items.GetCount(), it) == nullptr)
            return false;
    }
    return true;
}

// Places the cursor one clock behind the pasted material if the preference asks for it. A block
// without measures, holding page items alone, leaves the cursor alone.
void CPasteTask::Advance()
{
    if (m_bars.empty() || ! gPrefs.m_bAdvanceAfterPaste)
        return;
    int bar = m_endBar, clock = m_endClock + 1;
    // An end at clock 1919 of 1920 becomes 1920 and turns into clock 0 of the next measure. In the
    // last measure the cursor stops at the measure's end instead, and no measure is appended for
    // it.
    if (clock >= BarClocks (bar))
    {
        if (bar + 1 < m_pScore->GetNumBars())
            clock -= BarClocks (bar++);
        else
            clock = BarClocks (bar);
    }
    m_pScore->SetCurrentClock (bar, clock);
    // the document's position follows, and the view shows where the pasted material ends
    if (m_pScore == gActiveScore)
    {
        gDocManager.SetCurrentPosition (true, m_firstTrack, bar, -1);
        gDocManager.ScrollToPosition (m_lastTrack, bar, 0, m_pScore->GetCursor().m_slot);
    }
}
