/*
 * Keeps the placement offsets in one vector sorted by item address, so lookups, insertions and the
 * forgetting of a whole record buffer are binary searches. Set and Of must use the same order.
 * ForgetSystem has to run before a system is placed again, as entries outlive the records they
 * were made for.
 */
#include "layout/CPlacedOffsets.h"
#include <algorithm>
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

namespace
{
// Keeps an offset within the entry's 16 bits: 40000 is stored as 32000 and does not wrap to a
// negative move.
int16_t Short (int v) { return (int16_t) std::clamp (v, -32000, 32000); }
} // namespace

CPlacedOffsets::TOffset CPlacedOffsets::Of (const CBarItem& item) const
{
    if (m_entries.empty())
        return {};
    const auto at = std::lower_bound (m_entries.begin(), m_entries.end(), &item, [] (const TEntry& e, const CBarItem* i) { return e.item < i; });
    // The type must match too: another kind of record now at this address does not get the old
    // offset.
    if (at == m_entries.end() || at->item != &item || at->status != item.GetStatus())
        return {};
    return { at->dx, at->dy };
}

void CPlacedOffsets::Set (const CBarItem& item, int line, TOffset offset)
{
    // Gives the item's entry or, without one, the place where inserting keeps the order.
    const auto at = std::lower_bound (m_entries.begin(), m_entries.end(), &item, [] (const TEntry& e, const CBarItem* i) { return e.item < i; });
    const bool found = at != m_entries.end() && at->item == &item;
    if (offset == TOffset {})
    {
        if (found)
            m_entries.erase (at);
        return;
    }
    const TEntry entry { &item, line, Short (offset.dx), Short (offset.dy), (uint8_t) item.GetStatus() };
    if (found)
        *at = entry;
    else
        m_entries.insert (at, entry);
}

void CPlacedOffsets::ForgetSystem (const CLine& line)
{
    // First by system number, which needs no record to exist any more; the loop then drops, by
    // address, entries set under other numbers.
    std::erase_if (m_entries, [n = line.m_number] (const TEntry& e) { return e.line == n; });
    CScore* score = line.m_pScore;
    for (int b = line.m_firstBar; score != nullptr && b < line.m_firstBar + line.m_numBars && ! m_entries.empty(); ++b)
    {
        if (const CBar* bar = score->GetBar (b))
            ForgetWithin (bar->m_pItems);
        for (int t = 0; t < score->GetNumTracks(); ++t)
            if (CTrkBar* tb = score->GetTrkBar (t, b))
                ForgetWithin (tb->GetItems());
    }
}

void CPlacedOffsets::ForgetWithin (const CItemBuffer* records)
{
    if (records == nullptr || records->getSize() == 0)
        return;
    const auto below = [] (const TEntry& e, const void* p) { return (const void*) e.item < p; };
    const auto from = std::lower_bound (m_entries.begin(), m_entries.end(), (const void*) records->begin(), below);
    // Takes the addresses from begin up to but not including end; the second search starts at the
    // first one's result.
    m_entries.erase (from, std::lower_bound (from, m_entries.end(), (const void*) records->end(), below));
}
