/*
 * Finds where a syllable of a given verse belongs: an existing lyric, or a note that has none yet.
 * The forward and backward searches go through one staff and voice and can run on into
 * neighbouring measures, while the nearest-lyric search stays in its own. The searches compare
 * slots and rely on items coming in slot order.
 */
#include "score/CTrkBar.h"
#include <cstdlib>
#include "drawing/CArtist.h"
#include "items/CLyric.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"

namespace
{
// The horizontal allowance of a staff's lyrics, in pixels.
constexpr int kLyricAllowance = 6;

bool IsLyricOf (const CBarItem* item, int verse)
{
    // The type test must come first, since the cast holds only for a lyric.
    return item->IsLyric() && static_cast<const CLyric*> (item)->GetVerse() == verse;
}
} // namespace

// Looks strictly after slot. With pBar null only this measure is searched; otherwise pBar ends up
// with the number of the last measure searched, even when the result is null.
CBarItem* CTrkBar::FindNextLyricPlace (TItemSV sv, int slot, int verse, int* pBar, bool bSkipTiedIn)
{
    for (CTrkBar* tb = this; tb != nullptr; tb = pBar != nullptr ? tb->GetNextTrkBar() : nullptr)
    {
        if (pBar != nullptr)
            *pBar = tb->m_number;
        CBarItem* candidate = nullptr;
        int bound = slot;
        for (CScoreItem* it = nullptr; tb->GetNextInSV (it, sv);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            if (bi->m_slot <= bound)
                continue;
            if (bi->IsLyric())
            {
                // the syllable of a later note: the note before it has no syllable yet
                if (candidate != nullptr && candidate->m_slot < bi->m_slot)
                    return candidate;
                // With a note at slot 20, a lyric of this verse at 20 is returned in its place; a
                // lyric at 30 returns the note instead.
                if (IsLyricOf (bi, verse))
                    return bi;
            }
            else if (bi->IsNote())
            {
                if (bSkipTiedIn && static_cast<CRawNote*> (bi)->HasTieIn())
                {
                    ++bound;
                    continue;
                }
                if (candidate != nullptr)
                    return candidate;
                candidate = bi;
            }
        }
        if (candidate != nullptr)
            return candidate;
        slot = -32768;
    }
    return nullptr;
}

CBarItem* CTrkBar::FindPrevLyricPlace (TItemSV sv, int slot, int verse, int* pBar, bool bSkipTiedIn)
{
    for (CTrkBar* tb = this; tb != nullptr; tb = pBar != nullptr ? tb->GetPrevTrkBar() : nullptr)
    {
        if (pBar != nullptr)
            *pBar = tb->m_number;
        CBarItem* candidate = nullptr;
        for (CScoreItem* it = nullptr; tb->GetNextInSV (it, sv);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            if (bi->m_slot >= slot)
                continue;
            // A lyric replaces the candidate, but a note must lie at a greater slot. A note and
            // its syllable both at slot 20 therefore give the syllable, whichever comes first.
            if (IsLyricOf (bi, verse))
                candidate = bi;
            else if (bi->IsNote() && ! (bSkipTiedIn && static_cast<CRawNote*> (bi)->HasTieIn())
                     && (candidate == nullptr || bi->m_slot > candidate->m_slot))
                candidate = bi;
        }
        if (candidate != nullptr)
            return candidate;
        // Earlier measures are searched from their end, so the limit rises above their slots.
        slot = 32767;
    }
    return nullptr;
}

CBarItem* CTrkBar::FindNearestLyric (TItemSV sv, int slot, int verse)
{
    CBarItem* best = nullptr;
    int bestDist = 0;
    for (CScoreItem* it = nullptr; GetNextItemSV (it, LYRIC_OBJ, sv);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (! IsLyricOf (bi, verse))
            continue;
        const int d = std::abs (bi->m_slot - slot);
        // On equal distance the first one met stays: for slot 15, lyrics at 10 and 20 give the one
        // at 10. Without a lyric of the verse the result is null.
        if (best == nullptr || d < bestDist)
        {
            best = bi;
            bestDist = d;
        }
    }
    return best;
}

