/*
 * Walks the items of a score, both those in the track bars and those hanging on the measures, to
 * count, clear or locate the selected ones. The flags on the items are the source and the counters
 * only a tally of them, so code that changes a flag elsewhere needs Recount before the counters
 * are read. GetSelectedBarRange reads the flags themselves and does not depend on the counters.
 */
#include "tasks/CSelect.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemBuffer.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

namespace
{
// Calls f (bar, item) for every live item of every track bar and every measure.
template <typename F>
void ForEachItem (CScore* score, F&& f)
{
    if (score == nullptr)
        return;
    for (int b = 0; b < score->GetNumBars(); ++b)
    {
        for (int t = 0; t < score->GetNumTracks(); ++t)
            if (CTrkBar* tb = score->GetTrkBar (t, b))
            {
                CScoreItem* it = nullptr;
                while (tb->GetNextItem (it, 0))
                    f (b, static_cast<CBarItem*> (it));
            }
        CBar* bar = score->GetBar (b);
        if (bar != nullptr && bar->m_pItems != nullptr)
            for (CBarItem* it = bar->m_pItems->First(); it != nullptr && it->m_status != EOB_OBJ; it = it->NextItem())
                if (! it->IsDeleted())
                    f (b, it);
    }
}
} // namespace

void CSelect::Recount()
{
    m_numSelected = m_numNotes = m_numBeams = m_numFrames = 0;
    ForEachItem (m_pScore, [this] (int, CBarItem* it)
    {
        if (! it->IsSelected())
            return;
        // Counts kinds without a counter of their own too, so the total can exceed the sum of the
        // other three.
        ++m_numSelected;
        if (it->m_status == NOTE_OBJ || it->m_status == REST_OBJ)
            ++m_numNotes;
        else if (it->m_status == BEAM_OBJ)
            ++m_numBeams;
        else if (it->m_status == GUITARFRAME_OBJ)
            ++m_numFrames;
    });
}

void CSelect::DeselectAll()
{
    ForEachItem (m_pScore, [] (int, CBarItem* it) { it->SetSelected (false); });
    m_numSelected = m_numNotes = m_numBeams = m_numFrames = 0;
}

bool CSelect::GetSelectedBarRange (int* first, int* last) const
{
    int lo = -1, hi = -1;
    ForEachItem (m_pScore, [&] (int b, CBarItem* it)
    {
        if (! it->IsSelected())
            return;
        // Measures arrive in ascending order, so the first hit is the lowest and the latest hit
        // the highest: hits in 2, 5 and 5 give 2 and 5. Without a hit both stay -1.
        if (lo < 0)
            lo = b;
        hi = b;
    });
    if (first != nullptr)
        *first = lo;
    if (last != nullptr)
        *last = hi;
    return lo >= 0;
}
