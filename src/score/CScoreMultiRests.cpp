// Multi-measure rests: runs of empty measures combined into one rest per staff.
#include <algorithm>
#include "items/CJumper.h"
#include "items/CMultiRest.h"
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{
// Stops at the first note that isn't hidden, so a score holding nothing but hidden notes counts as
// one without notes. MakeMultiRests uses the answer to decide whether maxBars applies.
bool ScoreHasNotes (CScore& s)
{
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
            if (CTrkBar* tb = s.GetTrkBar (t, b))
                for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
                    if (it->IsAnyNote() && ! static_cast<CBarItem*> (it)->IsHidden())
                        return true;
    return false;
}

// What a measure's contents do to a run of empty measures.
enum class Content { empty, breaks, filled };

// The measure's own items are checked first, then the items of each track. A note-like item
// returns filled at once because it outranks breaks, while breaks found in one track stays
// provisional until the remaining tracks are scanned. The caller needs the difference: a breaking
// measure may open the next run, a filled one may not.
Content ExamineBar (CScore& s, CBar& bar, bool runStart, bool twoMoreFollow)
{
    for (CScoreItem* it = nullptr; bar.GetNextItem (it, 0);)
    {
        if (it->IsRehearsal() || it->IsSystemText() || it->IsEnding())
            return Content::breaks;
        if (it->IsJumper() && ! (it->GetSubType() == CJumper::kRepeat && twoMoreFollow))
            return Content::breaks;
    }
    Content result = Content::empty;
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        CTrkBar* tb = s.GetTrkBar (t, bar.m_number);
        if (tb == nullptr)
            continue;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            if (bi->IsHidden() || bi->IsPartAlter() || bi->IsRest() || bi->IsData() || bi->IsMultiRest()
                || bi->IsLineBreak())
                continue;
            if (bi->IsText())
                result = Content::breaks;
            else if (bi->IsTempo() || bi->IsKeySig())
            {
                // A tempo or key signature may stand in the first measure of a run, but further in
                // it would disappear under the rest, so there it ends the run.
                if (! runStart)
                    result = Content::breaks;
            }
            else
                return Content::filled;
        }
    }
    return result;
}

// Takes back the rest starting at a measure: its count and its rest items.
void Dissolve (CScore& s, CBar& bar)
{
    // With the count at 0 and the rest items gone from every track, the caller can examine the
    // measure like any other.
    bar.m_multiBarAmount = 0;
    for (int t = 0; t < s.GetNumTracks(); ++t)
        if (CTrkBar* tb = s.GetTrkBar (t, bar.m_number))
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, MULTIREST_OBJ);)
                static_cast<CBarItem*> (it)->Delete (tb);
}
} // namespace

// Covers the half-open range [first, end) once end is cut to the score's length. Too short a range
// or a negative first also returns true, so false means only that an insertion failed. With first
// 4 and end 9, measure 4 gets the amount 5 and measures 5 to 8 become hidden.
bool CScore::MakeMultiRest (int first, int end, int minBars, CMultiRest* item)
{
    end = std::min (end, GetNumBars());
    if (end - first < minBars || end - first < 2 || first < 0)
        return true;
    CBar* bar = GetBar (first);
    bar->m_multiBarAmount = (int16_t) (end - first);
    CMultiRest fallback;
    fallback.m_hOffset = 200;
    CMultiRest& rest = item != nullptr ? *item : fallback;
    for (int t = 0; t < GetNumTracks(); ++t)
    {
        CTrkBar* tb = GetTrkBar (t, first);
        const int staves = GetTrack (t)->GetNumStaves();
        for (int s = 0; s < staves; ++s)
        {
            rest.SetStaff (s);
            if (tb->InsertItem (&rest, false) == nullptr)
                return false;
        }
    }
    CLine* firstLine = bar->GetLine();
    // Stored before the loop below raises m_numPhysicalBars, so it keeps the line's count without
    // the measures taken over from later lines.
    bar->m_numMBLineBars = (int16_t) (firstLine != nullptr ? firstLine->m_numPhysicalBars : 0);
    for (int b = first + 1; b < end; ++b)
    {
        CBar* covered = GetBar (b);
        if (covered->GetLine() != firstLine)
        {
            // The first measure of a later line remembers that line's count, the others get 0.
            // Each measure taken from another line adds one to the first line: a line of 4 whose
            // rest reaches 3 measures into the next ends at 7.
            covered->m_numMBLineBars = (int16_t) (covered->IsFirstInLine() && covered->GetLine() != nullptr
                                                      ? covered->GetLine()->m_numPhysicalBars
                                                      : 0);
            if (firstLine != nullptr)
                ++firstLine->m_numPhysicalBars;
        }
        covered->m_flags |= CBar::kHidden;
    }
    return true;
}

void CScore::MakeMultiRests (const TLayoutContext& lc, int first, int count, int minBars, int maxBars, CMultiRest* item)
{
    const int numBars = GetNumBars();
    if (numBars == 0 || first < 0 || first >= numBars || count < 0)
        return;
    CMultiRest fallback;
    fallback.m_hOffset = 200;
    CMultiRest& rest = item != nullptr ? *item : fallback;
    const int longest = ScoreHasNotes (*this) ? std::max (1, maxBars) : 32767;

    int start = first;
    // One measure more than asked for is visited, just to close the open run. With first 2 and
    // count 3, measures 2 to 4 are examined and measure 5 ends the run.
    int remaining = count + 1;
    bool noMore = false;
    bool ok = true;
    // Ends the run [start, p) and sets where the next begins: at p after a break, behind p when
    // that measure holds notes. With measures 0 to 3 empty and 4 filled, the rest covers 0 to 3
    // and start becomes 5.
    auto close = [&] (int p, bool filled)
    {
        if (! noMore && p > start + 1)
            ok = MakeMultiRest (start, p, minBars, &rest) && ok;
        start = filled ? p + 1 : p;
    };
    int p = first;
    for (; p < numBars && remaining > 0; ++p)
    {
        CBar* bar = GetBar (p);
        SetCurrentBar (p, -1);
        bar->m_flags &= (uint16_t) ~CBar::kHidden;
        --remaining;
        if (bar->m_multiBarAmount > 0 && p != first + count)
        {
            if (bar->m_multiBarAmount < minBars)
                noMore = true;
            Dissolve (*this, *bar);
        }
        if (remaining == 0)
        {
            close (p, false);
            break;
        }
        const Content c = ExamineBar (*this, *bar, p == start, remaining > 2);
        CBar* prev = p > 0 ? GetBar (p - 1) : nullptr;
        // Changes of meter and the previous right barline count only inside a run, since a run may
        // begin at either. The length test closes a run at exactly longest measures.
        const bool breakHere = c != Content::empty
                               || (prev != nullptr && p > start && ! bar->m_meter.Equals (prev->m_meter))
                               || bar->GetLeftType() != 0 || (prev != nullptr && p > start && prev->GetRightType() != 0)
                               || p - start >= longest;
        if (breakHere)
            close (p, c == Content::filled);
    }
    // the range ran past the score's last measure: the open run ends with the score
    if (remaining > 0 && p >= numBars && start < numBars)
    {
        // A rest that starts at the first measure and runs to the end of the score takes the full
        // width.
        rest.m_pctWidth = (uint8_t) (start == 0 ? 100 : m_multiRestPct);
        if (! noMore && numBars - start >= 2)
            ok = MakeMultiRest (start, numBars, minBars, &rest) && ok;
    }
    (void) ok;

    Renumber (true);
    const CBar* firstBar = GetBar (first);
    const int fromLine = firstBar != nullptr && firstBar->GetLine() != nullptr ? firstBar->GetLine()->m_number : 0;
    for (int l = fromLine; l < (m_pLines != nullptr ? m_pLines->size() : 0); ++l)
        (*m_pLines)[l].Respace (lc, false, false);
    const bool redraw = m_pMainScore == nullptr;
    FormatSystems (lc, redraw, false, 0, nullptr);
    FormatPages (lc, redraw, false, nullptr);
}
