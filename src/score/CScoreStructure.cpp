/*
 * Structural edits on a score: pages, lines, measures and tracks are put in, taken out or moved
 * while the arrays that mirror each other stay in step. A measure is one entry in m_pBars plus one
 * track bar at the same index in each track, and a track is matched by one staff at the same index
 * in each line. The basic inserts and DeleteLine change arrays and some counts; the larger
 * operations add the missing counts, then call Renumber and lay out again. Inserting or removing
 * may move elements, so positions are kept as indices and looked up again. Track operations switch
 * scroll mode off while they work and restore it at the end.
 */
#include "score/CScore.h"
#include "score/CDocumentHost.h"
#include <algorithm>
#include "app/TEngraverSettings.h"
#include "items/CKeySig.h"
#include "items/CPedal.h"
#include "items/CRawHead.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/RelinkTies.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"

namespace
{
// The end (bars after the start measure, slot) of a line of measure start once the measures
// [at, at + n) go: one ending after them keeps its end measure, one ending in them ends at the
// measure at - 1's end, `lastSlot`. False when the line ends before them.
bool ClipEnd (int start, int at, int n, int lastSlot, int& endBars, int& endSlot)
{
    // Counted in measure indices before the removal. A line from measure 2 with endBars 5 ends in
    // 7: taking 2 measures out at 4 leaves endBars 3, taking out 4 cuts it to 1, the end of
    // measure 3.
    const int end = start + endBars;
    if (start >= at || end < at)
        return false;
    // The end measure survives and only moves back, so its slot stays as the caller passed it.
    if (end >= at + n)
        endBars -= n;
    else
    {
        endBars = at - 1 - start;
        endSlot = lastSlot;
    }
    return true;
}

// A pedal's change points in the removed measures go with them; later ones move back.
void ClipPedalPoints (CPedal& pedal, int start, int at, int n)
{
    // Places are counted from the start of the pedal's own measure, 1024 to a measure. With start
    // 2, at 4 and n 1, the removed stretch is 2048 to 3071: a point at 2100 is deleted, one at
    // 3500 moves to 2476.
    const int first = (at - start) * 1024, past = first + n * 1024;
    // Runs backwards so that a deletion doesn't shift the points still to be visited. GetBendPoint
    // takes k - 1, while DeletePoint takes k itself.
    for (int k = pedal.PointsInRecord(); k >= 1; --k)
    {
        TBendPoint* p = pedal.GetBendPoint (k - 1);
        const int place = pedal.GetSlot() + p->slot;
        if (place >= past)
            p->slot = (int16_t) (p->slot - n * 1024);
        else if (place >= first)
            pedal.DeletePoint (k);
    }
}

// Shortens whatever line an item draws towards later measures when n measures go at `at`. `start`
// is the measure holding the item, and the indices are those from before the removal.
void ClipEndToRemoved (CBarItem& item, int start, int at, int n)
{
    if (item.IsNote())
    {
        // a trill's line
        auto& note = static_cast<CRawHead&> (item);
        for (int i = 0; i < note.GetNumMarks(); ++i)
            if (TMark* m = note.GetMark (i); m != nullptr && m->IsTrill() && m->HasSection() && ! m->IsDeleted())
            {
                // its slot 1024 holds the last note of the measure too
                int bars = m->trill.endBar, slot = m->trill.endSlot;
                if (ClipEnd (start, at, n, 1024, bars, slot))
                    m->SetLineEnd (bars, slot);
            }
        return;
    }
    // a beam is rebuilt from its notes, not cut
    if (item.IsBeam() || ! item.HasEndPoint())
        return;
    // The slot stays -1 unless ClipEnd cuts the line, so an end that merely moves back with its
    // measure keeps the end slot it has.
    int bars = item.GetEndBar(), slot = -1;
    if (! ClipEnd (start, at, n, 1023, bars, slot))
        return;
    // Reached only by a pedal whose end lies in or after the removed measures; one that ends
    // earlier has left above.
    if (item.GetStatus() == PEDAL_OBJ)
        ClipPedalPoints (static_cast<CPedal&> (item), start, at, n);
    item.SetEndBar (bars);
    if (slot >= 0)
        item.SetEndSlot (slot);
}
} // namespace

// Later pages keep their old numbers and top lines here, so a caller has to run Renumber once its
// lines are in place.
CPage* CScore::InsertPage (int index)
{
    index = std::clamp (index, 0, m_pPages->size());
    CPage fresh;
    fresh.Init (this, index, 0, 0);
    m_pPages->InsertAt (index, fresh);
    CPage* p = m_pPages->Get (index);
    if (p == nullptr)
        return nullptr;
    p->m_pScore = this;
    if (index > 0)
    {
        const CPage& prev = (*m_pPages)[index - 1];
        p->m_topLine = (int16_t) (prev.m_topLine + prev.m_numLines);
    }
    m_numPages = m_pPages->size();
    return p;
}

// Makes an empty line that takes its looks from a neighbour. The caller must count measures into
// it, as it starts with none.
CLine* CScore::InsertLine (int index, CPage* page)
{
    index = std::clamp (index, 0, m_pLines->size());
    const int n = m_pLines->size();
    // The line before serves as model, or the first line when inserting at the front. After
    // InsertAt this pointer is only compared with null, because the insertion may have moved the
    // line it points to.
    const CLine* neighbour = index > 0 ? m_pLines->Get (index - 1) : (n > 0 ? m_pLines->Get (0) : nullptr);
    const int pageNumber = page != nullptr ? page->m_number : m_cursor.m_page;
    CLine fresh;
    fresh.Init (this, index, pageNumber, GetNumTracks());
    if (neighbour != nullptr)
        fresh.Assign (*neighbour);
    m_pLines->InsertAt (index, fresh);
    CLine* l = m_pLines->Get (index);
    if (l == nullptr)
        return nullptr;
    // Without a given page, the line belongs to the page it copied from its neighbour. The page's
    // count grows here, so callers must not add the line a second time.
    CPage* owner = page != nullptr ? page : (neighbour != nullptr ? l->GetPage() : nullptr);
    if (owner != nullptr && ! m_bScrollMode)
        ++owner->m_numLines;
    l->m_hOffset = 0;
    // Assign brought the neighbour's counts along; left in place, they would claim measures that
    // belong to another line.
    l->m_numBars = l->m_numPhysicalBars = 0;
    l->m_number = (int16_t) index;
    l->m_pScore = this;
    m_numLines = m_pLines->size();
    return l;
}

// Adds the measure to the score and to each track, but to no line: callers raise the line's counts
// themselves. With bRenumber false, the caller owes a RenumberBarArray call when its batch ends or
// fails.
CBar* CScore::InsertBar (int index, bool bRenumber)
{
    const int n = GetNumBars();
    index = std::clamp (index, 0, n);
    CBar fresh;
    fresh.Init (this, index, 4);
    m_pBars->InsertAt (index, fresh);
    m_flaggedBars.AddAll(); // the measures after it moved
    for (auto& t : *m_pTracks)
        t.InsertTrkBar (index, this);
    CBar* bar = m_pBars->Get (index);
    if (bar == nullptr)
        return nullptr;
    bar->m_pScore = this;
    if (n > 0)
    {
        // The model is the measure before; at the front it is the former first measure, which the
        // insertion has just pushed to index 1.
        CBar* from = m_pBars->Get (index > 0 ? index - 1 : 1);
        bar->m_actualClocks = from->m_actualClocks;
        bar->m_meter = from->m_meter;
        bar->m_tempo = from->m_tempo;
        bar->m_tempoNoteHead = from->m_tempoNoteHead;
        bar->m_tempoNoteDot = from->m_tempoNoteDot != 0 ? 1 : 0;
        bar->m_pLine = from->m_pLine;
        // Needs the copied meter, so it comes after the assignment above.
        bar->NewBeatChart (bar->m_meter.topNum, true);
        // Both measures now carry the same meter flags, and the later one gives up showing it.
        // Inserted at 5, the new measure hides its meter; inserted at 0, the new one shows it and
        // the old first measure hides it.
        CBar* later = index > 0 ? bar : from;
        later->m_meter.flags &= (uint16_t) ~(TMeter::kShowMain | TMeter::kShowComp);
    }
    if (bRenumber)
        RenumberBarArray();
    m_numBars = m_pBars->size();
    return bar;
}

// Restores two rules: a measure's number equals its index, and the last flag sits on the final
// measure alone.
void CScore::RenumberBarArray()
{
    for (int i = 0; i < m_pBars->size(); ++i)
    {
        (*m_pBars)[i].m_number = (int16_t) i;
        (*m_pBars)[i].SetLast (i == m_pBars->size() - 1);
    }
}

// Unlike InsertBar, this also counts the measure into the given system, and does so before
// Renumber runs.
CBar* CScore::InsertBarInLine (int index, int system)
{
    if (m_pLines->size() == 0 && ! m_bScrollMode)
    {
        if (InsertLine (0, GetPage (0)) == nullptr)
            return nullptr;
        index = 0;
    }
    CBar* bar = InsertBar (index);
    if (bar == nullptr)
        return nullptr;
    if (CLine* l = GetLine (system))
    {
        ++l->m_numBars;
        ++l->m_numPhysicalBars;
    }
    Renumber (false);
    return GetBar (index);
}

// Leaves the owning page's line count alone. DeleteBars lowers that count itself, and DeletePage
// removes the page afterwards.
void CScore::DeleteLine (int system, bool bWithBars)
{
    CLine* l = m_pLines->Get (system);
    if (l == nullptr)
        return;
    if (bWithBars)
    {
        const int first = l->m_firstBar;
        // A line may claim more measures than are left: with first 10, 4 claimed and 12 in the
        // score, only 2 go.
        const int count = std::min (l->m_numBars, GetNumBars() - first);
        if (count > 0)
        {
            for (int i = first; i < first + count; ++i)
                (*m_pBars)[i].FreeData();
            m_pBars->RemoveRange (first, count);
            m_flaggedBars.AddAll();
            // The index stays at `first` because each removal slides the next track bar into that
            // place.
            for (auto& t : *m_pTracks)
                for (int i = 0; i < count; ++i)
                    t.RemoveTrkBar (first);
            // Done here without waiting for Renumber, since DeletePage deletes several lines in a
            // row and each call reads m_firstBar of the line that moved up.
            for (int k = system + 1; k < m_pLines->size(); ++k)
                (*m_pLines)[k].m_firstBar -= count;
        }
        m_numBars = m_pBars->size();
    }
    (*m_pLines)[system].FreeData();
    m_pLines->RemoveRange (system, 1);
    CCourtesyWidthCache::Forget();
    m_numLines = m_pLines->size();
}

void CScore::ClearPageLineCounts()
{
    for (auto& p : *m_pPages)
        p.m_numLines = 0;
}

// Removes a page with its systems and their measures. The last remaining page is kept, and scroll
// mode has no pages to delete.
void CScore::DeletePage (const TLayoutContext& lc, int page)
{
    if (m_bScrollMode || m_pPages->size() <= 1 || page < 0 || page >= m_pPages->size())
        return;
    const bool hasBars = GetNumBars() > 0;
    // Taken by value before anything goes, because the first system may be among those deleted and
    // its successor is to inherit these offsets.
    int hOffset = 0, vOffset = 0, nameOffset = 0;
    if (hasBars && m_pLines->size() > 0)
    {
        hOffset = (*m_pLines)[0].m_hOffset;
        vOffset = (*m_pLines)[0].m_vOffset;
        nameOffset = (*m_pLines)[0].m_nameOffset;
    }
    CPage& p = (*m_pPages)[page];
    if (hasBars && p.m_isBlank == 0)
    {
        // Both are fixed before the loop. Each deletion brings the next system to index `top`, so
        // the same index is deleted `count` times.
        const int top = p.m_topLine;
        const int count = p.m_numLines;
        for (int i = 0; i < count && top < m_pLines->size(); ++i)
            DeleteLine (top, true);
    }
    m_pPages->RemoveRange (page, 1);
    m_numPages = m_pPages->size();
    Renumber (false);
    // When the first page went, another system now opens the score. It takes over the old opening
    // system's offsets, and its name width is recalculated before the page is laid out.
    if (GetNumBars() > 0 && page == 0 && (*m_pPages)[0].m_isBlank == 0 && m_pLines->size() > 0)
    {
        CLine& l = (*m_pLines)[0];
        l.m_hOffset = hOffset;
        l.m_vOffset = vOffset;
        l.m_nameOffset = nameOffset;
        l.CalcNameWidth (lc);
        (*m_pPages)[0].LayoutLines (lc);
    }
}

// Puts n measures in at `at`, or at the end if that is beyond the score. Wherever they go in, it
// is the last line's count that grows, or that of lines added behind it.
CBar* CScore::InsertBars (const TLayoutContext& lc, int at, int n, bool bFormat)
{
    int pos;
    if (! m_bScrollMode && m_pLines->size() == 0)
    {
        if (m_pPages->size() == 0 && InsertPage (0) == nullptr)
            return nullptr;
        if (InsertLine (0, GetPage (0)) == nullptr)
            return nullptr;
        pos = 0;
    }
    else
        pos = std::min (at, GetNumBars());
    // Lines before this one keep their counts, so the respacing below starts here and runs through
    // the added lines.
    const int formerLast = std::max (0, m_pLines->size() - 1);
    for (int i = 0; i < n; ++i)
    {
        // each after the one made before it: made all at one index, every insertion moved
        // the measures (and every track's bars) made so far, and a file calling for thousands
        // of them took minutes
        if (InsertBar (pos + i, false) == nullptr)
        {
            RenumberBarArray();
            return nullptr;
        }
        CLine& last = (*m_pLines)[m_pLines->size() - 1];
        // With 4 measures per line, a last line holding 3 and n = 3, the first measure fills the
        // line, the second opens a new one and the third joins it. An empty line takes a measure
        // whatever the limit is.
        if (! m_bScrollMode && last.m_numBars > 0 && last.m_numPhysicalBars >= m_engraver.barsPerLine)
        {
            CLine* added = InsertLine (m_pLines->size(), GetPage (last.m_pageNumber));
            if (added == nullptr)
            {
                // The measures made so far stay in the score, so they need their numbers even when
                // the batch stops early.
                RenumberBarArray();
                return nullptr;
            }
            added->m_numBars = added->m_numPhysicalBars = 1;
        }
        else
        {
            ++last.m_numBars;
            ++last.m_numPhysicalBars;
        }
    }
    if (n > 0)
        RenumberBarArray(); // once for the batch: for each measure it made the batch quadratic
    Renumber (false);
    for (int k = formerLast; k < GetLineCount(); ++k)
    {
        CLine* l = GetLine (k);
        l->Respace (lc, false, true);
        l->UpdateGeometry (lc);
    }
    if (bFormat)
        FormatPages (lc, true, false, nullptr);
    Recalc (lc);
    return GetBar (pos);
}

// Works with scroll mode off so that the measure is counted into a line and the pages are
// formatted. The index is carried across the mode switch, and the measure is looked up again
// afterwards.
CBar* CScore::AppendBar (const TLayoutContext& lc)
{
    const bool wasScroll = m_bScrollMode;
    m_bScrollMode = false;
    CBar* bar = InsertBars (lc, GetNumBars(), 1, true);
    const int index = bar != nullptr ? bar->m_number : -1;
    m_bScrollMode = wasScroll;
    return index >= 0 ? GetBar (index) : nullptr;
}

// Shortens the lines that reach into the removed measures, then takes the measures out one by one,
// and finally relinks ties and formats the pages.
void CScore::DeleteBars (const TLayoutContext& lc, int at, int n)
{
    // Only what exists counts: 5 measures from index 8 of a 10-measure score make 2, and a start
    // beyond the end makes 0.
    const int removed = std::clamp (std::min (n, GetNumBars() - at), 0, GetNumBars());
    // Has to run before the removal, as the clipping works with the old indices. Only measures
    // before `at` are visited: items inside the range go with it, and those after it move together
    // with their ends.
    if (at >= 0 && removed > 0)
        for (int b = 0; b < at; ++b)
        {
            CBar* bar = GetBar (b);
            for (CScoreItem* it = nullptr; bar != nullptr && bar->GetNextItem (it, 0);)
                ClipEndToRemoved (*static_cast<CBarItem*> (it), b, at, removed);
            for (auto& t : *m_pTracks)
                if (CTrkBar* tb = t.GetTrkBar (b))
                    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                        ClipEndToRemoved (*static_cast<CBarItem*> (it), b, at, removed);
        }
    // The same index is removed each time, since the following measure slides into it; the bound
    // is tested afresh, so a large n stops at the end of the score.
    for (int i = 0; i < n && at >= 0 && at < GetNumBars(); ++i)
    {
        (*m_pBars)[at].FreeData();
        m_pBars->RemoveRange (at, 1);
        m_flaggedBars.AddAll();
        for (auto& t : *m_pTracks)
            t.RemoveTrkBar (at);
        if (m_pLines->size() == 0)
            continue;
        // The last line gives up one measure per removal, wherever the measure stood, mirroring
        // how InsertBars lets the last line grow.
        CLine& last = (*m_pLines)[m_pLines->size() - 1];
        --last.m_numBars;
        if (last.m_numBars <= 0)
        {
            // Read before DeleteLine, which destroys the line that `last` refers to.
            const int pageIndex = last.m_pageNumber;
            DeleteLine (m_pLines->size() - 1, false);
            if (CPage* p = m_pPages->Get (pageIndex))
            {
                --p->m_numLines;
                // The page has no lines left in its count, so DeletePage takes no further measures
                // with it.
                if (p->m_numLines <= 0 && m_pPages->size() > 1)
                    DeletePage (lc, pageIndex);
            }
        }
    }
    m_numBars = m_pBars->size();
    Renumber (false);
    if (removed > 0)
        RelinkTies (*this); // a note after the removed measures may have been tied from them
    if (GetNumBars() > 0)
    {
        FormatPages (lc, true, false, nullptr);
        // The cursor may have stood in a removed measure, so it is held to the last one that
        // remains.
        SetCurrent (m_cursor.m_track, m_cursor.m_staffRow, std::min (m_cursor.m_bar, GetNumBars() - 1), -1);
    }
}

// Returns the new track's index, or -1 when the limit is reached. In an empty score a new one is
// set up instead, and its track 0 is the answer.
int CScore::InsertTrack (const TLayoutContext& lc, int index, bool bAfter, int staffType)
{
    if (index >= kMaxTracks || GetNumTracks() >= kMaxTracks)
        return -1;
    if (IsEmpty())
    {
        SetupNewScore (lc, 1, 4, false);
        return 0;
    }
    // Index 2 gives position 3 with bAfter and 2 without it; -1 appends after the last track.
    int pos = index == -1 ? GetNumTracks() : (bAfter ? index + 1 : index);
    pos = std::clamp (pos, 0, GetNumTracks());
    const bool wasScroll = m_bScrollMode;
    m_bScrollMode = false;
    const int refIndex = index == -1 ? m_cursor.m_track : std::min (index, GetNumTracks() - 1);
    // The track asked for, or the cursor's track when appending, is the model. Its values are
    // copied out now because the insertion below may move it.
    CTrack* ref = GetTrack (std::clamp (refIndex, 0, GetNumTracks() - 1));
    const int key = ref->GetKey();
    const int staffSize = ref->m_staffSize;
    const int clef = ref->GetClef();
    const int tclef = ref->GetTransposedClef();
    const uint16_t refFlags = ref->m_flags;

    FollowGroupNames (m_pLines->size() > 0 ? &(*m_pLines)[0] : nullptr, pos, 1);
    CTrack fresh;
    fresh.Init (this, pos);
    m_pTracks->InsertAt (pos, fresh);
    CTrack& t = (*m_pTracks)[pos];
    // Each track must hold as many track bars as the score has measures, since both are addressed
    // by the same index.
    t.SetNumBars (GetNumBars());
    for (int b = 0; b < GetNumBars(); ++b)
        t.m_trkBars[b].Init (this, pos, b);
    t.SetStaffSize (staffSize, false);
    t.SetStaffType (staffType, clef, tclef, false);
    // Only the two name flags follow the model; the others stay as the staff type left them.
    t.m_flags = (uint16_t) ((t.m_flags & ~(CTrack::kShowName | CTrack::kShowAbbr)) | (refFlags & (CTrack::kShowName | CTrack::kShowAbbr)));
    t.SetKey (key);
    // measure numbers shown on the top staff stay on the top staff: the staff pushed down gives
    // them up, or each system would number its measures twice
    if (pos == 0 && GetNumTracks() > 1)
    {
        CTrack& below = (*m_pTracks)[1];
        if ((below.m_staffFlags & CTrack::kDrawBarNumbers) != 0)
        {
            below.m_staffFlags = (uint16_t) (below.m_staffFlags & ~CTrack::kDrawBarNumbers);
            t.m_staffFlags = (uint16_t) (t.m_staffFlags | CTrack::kDrawBarNumbers);
        }
    }
    for (auto& line : *m_pLines)
    {
        line.InsertStaff (pos, staffType, clef);
        line.JoinAdjacentBracket (pos, false);
    }
    if (m_pLines->size() > 0)
        if (CStaff* s = (*m_pLines)[0].GetStaff (pos))
            s->SetKey (key);
    GrowBrackets (pos);
    // Key changes of later measures: the first track holding one lends it at its concert key.
    // The copy takes the concert key, so a transposing lender keeps its written one.
    bool lent = true;
    // Starts at measure 1 because the opening key was set with SetKey above. One track lends per
    // measure, and the first copy that can't be inserted ends the search.
    for (int b = 1; b < GetNumBars() && lent; ++b)
        for (int tr = 0; tr < GetNumTracks(); ++tr)
        {
            CScoreItem* change = nullptr;
            for (CScoreItem* it = nullptr; tr != pos && GetTrkBar (tr, b)->GetNextItem (it, KEYSIG_OBJ);)
                if (it->IsKeySigChange())
                {
                    change = it;
                    break;
                }
            if (change == nullptr)
                continue;
            CKeySig copy = *static_cast<const CKeySig*> (change);
            copy.m_key = copy.m_concertKey;
            lent = t.m_trkBars[b].InsertItem (&copy, false) != nullptr;
            break;
        }
    m_scrollLine.InsertStaff (pos, staffType, clef);
    Renumber (false);
    t.m_uniqueId = m_nextUniqueId++;
    Recalc (lc);
    m_bScrollMode = wasScroll;
    return lent ? pos : 0; // 0: the track stays, without the key change that found no room
}

// Returns how many tracks were really made, with `first` as the index of the topmost or -1 if
// there are none. Index 2 with bAfter and a count of 3 gives tracks 3, 4 and 5.
int CScore::InsertTracks (const TLayoutContext& lc, int index, bool bAfter, int count, int& first)
{
    first = -1;
    const int before = IsEmpty() ? 0 : GetNumTracks();
    // Repeats the position InsertTrack works out for the first track, so the two must be changed
    // together.
    const int at = before == 0 ? 0 : std::clamp (index == -1 ? before : index + (bAfter ? 1 : 0), 0, before);
    int inserted = 0;
    // each further track goes after the one made before it (which is its model too), so the
    // tracks stand in the order they were made and their default names count down the staves
    for (; inserted < count; ++inserted)
        if (InsertTrack (lc, inserted == 0 ? index : at + inserted - 1, inserted == 0 ? bAfter : true, 0) < 0)
            break;
    if (inserted > 0)
        first = at;
    return inserted;
}

// Runs after the staff is in. A bracket on staff 1 with span 2 reaches staff 3, so a staff
// inserted at 3 raises the span to 3, while one inserted at 4 leaves it alone.
void CScore::GrowBrackets (int track)
{
    for (auto& line : *m_pLines)
        for (int j = 0; j <= track && j < line.m_numStaves; ++j)
            for (auto& b : line.GetStaff (j)->m_brackets)
                if (b.type != 0 && b.type != 7 && j != track && j + b.staffSpan >= track)
                    ++b.staffSpan;
}

void CScore::AssignTrackId (int track)
{
    if (CTrack* t = GetTrack (track))
        t->m_uniqueId = m_nextUniqueId++;
}

void CScore::DeleteTrack (int row)
{
    if (row < 0 || row >= GetNumTracks())
        return;
    const bool wasScroll = m_bScrollMode;
    m_bScrollMode = false;
    for (auto& line : *m_pLines)
    {
        line.RemoveStaffBrackets (row);
        // If the staff to go is the only visible one in its line, a neighbour is shown instead, so
        // the line isn't left without a visible staff. The neighbour is the staff below, or the
        // one above for the bottom staff.
        if (line.m_numStaves > 1 && line.CountVisibleStaves() == 1 && line.IsStaffVisible (row))
        {
            const int other = row == line.m_numStaves - 1 ? row - 1 : row + 1;
            line.GetStaff (other)->m_flags |= CStaff::kVisible;
        }
    }
    FollowGroupNames (GetLine (m_cursor.m_line), row, -1);
    (*m_pTracks)[row].SetNumBars (0);
    m_pTracks->RemoveRange (row, 1);
    m_numTracks = m_pTracks->size();
    for (auto& line : *m_pLines)
        line.RemoveStaff (row);
    // Without tracks there is no music: lines go from the last to the first, then leftover
    // measures, and one page without lines remains.
    if (GetNumTracks() == 0)
    {
        while (m_pLines->size() > 0)
            DeleteLine (m_pLines->size() - 1, true);
        for (auto& b : *m_pBars)
            b.FreeData();
        m_pBars->Resize (0);
        if (m_pPages->size() > 1)
            m_pPages->RemoveRange (1, m_pPages->size() - 1);
        if (m_pPages->size() > 0)
            (*m_pPages)[0].m_numLines = 0;
    }
    Renumber (false);
    m_scrollLine.RemoveStaff (row);
    m_bScrollMode = wasScroll;
    if (GetNumTracks() > 0)
        SetCurrent (std::max (0, row - 1), -1, -1, -1);
    RemoveMissingPartTracks();
}

void CScore::MoveTrack (const TLayoutContext& lc, int from, int to)
{
    if (from == to || from < 0 || from >= GetNumTracks())
        return;
    const bool wasScroll = m_bScrollMode;
    m_bScrollMode = false;
    to = std::min (to, GetNumTracks() - 1);
    // measure numbers shown on the top staff stay on the top staff, as when a track is
    // inserted on top
    const bool topNumbers = (GetTrack (0)->m_staffFlags & CTrack::kDrawBarNumbers) != 0;
    m_pTracks->Move (from, to);
    if (topNumbers && (from == 0 || to == 0))
    {
        // Finds the former top track after the move: taken from 0 to 2 it stands at 2, while a
        // track moved from 3 to 0 has pushed it to 1.
        CTrack& down = (*m_pTracks)[from == 0 ? to : 1];
        down.m_staffFlags = (uint16_t) (down.m_staffFlags & ~CTrack::kDrawBarNumbers);
        (*m_pTracks)[0].m_staffFlags = (uint16_t) ((*m_pTracks)[0].m_staffFlags | CTrack::kDrawBarNumbers);
    }
    for (auto& line : *m_pLines)
        line.MoveStaff (from, to);
    // the mixer's strip goes along, one neighbour exchange at a time
    for (int i = from; i != to; i += to > from ? 1 : -1)
        DocumentHost().SwapMixerStrips (*this, i, to > from ? i + 1 : i - 1);
    Renumber (false);
    Relayout (lc);
    m_bScrollMode = wasScroll;
    SetCurrent (to, -1, -1, -1);
    SortParts();
}

// Adds a page shaped like `page`: as many systems, with the same measure counts and offsets, but
// new measures without the model's music.
bool CScore::InsertPageWithBars (const TLayoutContext& lc, int page, bool after)
{
    if (m_bScrollMode || page < 0 || page >= m_pPages->size())
        return false;
    struct TModel
    {
        int hOffset = 0, vOffset = 0, nameOffset = 0, bars = 1;
    };
    // Read only before InsertPage, which may move the pages; what is needed later is gathered in
    // `systems`.
    const CPage& model = (*m_pPages)[page];
    std::vector<TModel> systems;
    int lineAt = model.m_topLine;
    for (int l = 0; l < model.m_numLines && model.m_isBlank == 0; ++l)
        if (const CLine* line = m_pLines->Get (model.m_topLine + l))
            systems.push_back ({ line->m_hOffset, line->m_vOffset, line->m_nameOffset, line->m_numBars });
    if (systems.empty())
        systems.push_back ({}); // a page without systems stands for one system of one measure
    else if (after)
        lineAt += model.m_numLines;
    // The new measures start after those of all lines ahead: lines of 4, 4 and 3 measures put them
    // at index 11.
    int barAt = 0;
    for (int l = 0; l < std::min (lineAt, m_pLines->size()); ++l)
        barAt += (*m_pLines)[l].m_numBars;
    barAt = std::min (barAt, GetNumBars());
    const bool modelIsFirst = page == 0;

    CPage* fresh = InsertPage (after ? page + 1 : page);
    if (fresh == nullptr)
        return false;
    // Starts from zero because each InsertLine below adds one to the page it is given.
    fresh->m_numLines = 0;
    fresh->m_isBlank = 0;
    const int newPage = fresh->m_number;
    for (size_t k = 0; k < systems.size(); ++k)
    {
        CLine* line = InsertLine (lineAt + (int) k, m_pPages->Get (newPage));
        if (line == nullptr)
            return false;
        line->m_numBars = line->m_numPhysicalBars = systems[k].bars;
        for (int m = 0; m < systems[k].bars; ++m)
            if (InsertBar (barAt++) == nullptr)
                return false;
    }
    Renumber (false);
    // InsertLine cleared the horizontal offset and copied the rest from a neighbour, so the
    // model's offsets are written over them here.
    for (size_t k = 0; k < systems.size(); ++k)
        if (CLine* line = m_pLines->Get (lineAt + (int) k))
        {
            line->m_hOffset = systems[k].hOffset;
            line->m_vOffset = systems[k].vOffset;
            line->m_nameOffset = systems[k].nameOffset;
            line->CalcNameWidth (lc);
        }
    const int following = lineAt + (int) systems.size();
    // The system after the new ones takes the indent of the one behind it, or none if it is the
    // last.
    if (modelIsFirst)
        if (CLine* line = m_pLines->Get (following))
        {
            const CLine* next = m_pLines->Get (following + 1);
            line->m_hOffset = next != nullptr ? next->m_hOffset : 0;
            line->m_vOffset = 1200;
            line->CalcNameWidth (lc);
        }
    if (CPage* p = m_pPages->Get (newPage))
        p->LayoutLines (lc);
    if (CPage* p = m_pPages->Get (newPage + 1))
        p->LayoutLines (lc);
    return true;
}
