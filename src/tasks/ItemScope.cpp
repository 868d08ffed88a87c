/*
 * Finds the item an edit command means and applies a change across the tracks. Both lookups walk
 * the live records and compare addresses, returning the record met in the walk, so an item pointer
 * left over from earlier simply finds no match. Walk saves each track bar before its first change,
 * which lets undo restore it.
 */
#include "tasks/ItemScope.h"
#include "score/THitResult.h"
#include "app/TError.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/ScoreGlobals.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "tasks/CScoreTask.h"

CBarItem* ItemScope::EditedItem (CScore* score, int status)
{
    if (score == nullptr || score->IsEmpty())
        return nullptr;
    const TScoreCursor& c = *score->ValidateCurrent();
    // found among the cursor's track bar's live records: a stale pointer is never read
    if (c.m_pItem == nullptr || c.m_pTrkBar == nullptr)
        return nullptr;
    // GetNextItem moves the iterator on from null until it reports the end, visiting records of
    // the given status.
    for (CScoreItem* it = nullptr; c.m_pTrkBar->GetNextItem (it, status);)
        if (it == c.m_pItem)
            return static_cast<CBarItem*> (it);
    return nullptr;
}

CBarItem* ItemScope::HitBarItem (CScore* score, const THitInfo& hit, int status, int* bar)
{
    if (score == nullptr || score->IsEmpty())
        return nullptr;
    const TScoreCursor& c = *score->ValidateCurrent();
    // Order sets priority: the hit item is sought in the hit measure and then the cursor's, and
    // only after that the cursor's item in the same two.
    CBar* bars[2] = { hit.bar, c.m_pBar };
    const CScoreItem* wanted[2] = { hit.item, c.m_pItem };
    for (const CScoreItem* w : wanted)
        for (CBar* b : bars)
        {
            // the hit measure may belong to another score: only one of this score's counts
            if (w == nullptr || b == nullptr || b->m_number < 0 || b->m_number >= score->GetNumBars()
                || score->GetBar (b->m_number) != b)
                continue;
            for (CScoreItem* it = nullptr; b->GetNextItem (it, status);)
                if (it == w)
                {
                    *bar = b->m_number;
                    // The measure number is written only on success; on null the caller's variable
                    // keeps its old value.
                    return static_cast<CBarItem*> (it);
                }
        }
    return nullptr;
}

int ItemScope::Walk (CScoreTask& task, CScore* score, int track, bool allTracks, const CBarItem* skip,
                     const std::function<bool (const CBarItem&)>& match, const std::function<void (CBarItem&)>& change)
{
    // The score must not be null here. With allTracks and 4 tracks the range is 0 to 3, otherwise
    // just the given track.
    const int first = allTracks ? 0 : track, last = allTracks ? score->GetNumTracks() - 1 : track;
    int changed = 0;
    for (int t = first; t <= last; ++t)
        for (int b = 0; b < score->GetNumBars(); ++b)
        {
            CTrkBar* tb = score->GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            bool saved = false;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (item == skip || ! match (*item))
                    continue;
                // Saved once, at the first match: three matches in a track bar make one save and
                // add 3 to the count, and a track bar without matches is not saved.
                if (! saved && ! task.SaveTrkBar (t, b))
                    ThrowMemError();
                saved = true;
                change (*item);
                ++changed;
            }
        }
    return changed;
}
