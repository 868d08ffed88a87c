#include "layout/CPlacedOffsets.h"
#include <algorithm>
#include "score/CBarItem.h"

namespace
{
int16_t Short (int v) { return (int16_t) std::clamp (v, -32000, 32000); }
} // namespace

CPlacedOffsets::TOffset CPlacedOffsets::Of (const CBarItem& item) const
{
    if (m_entries.empty())
        return {};
    const auto at = std::lower_bound (m_entries.begin(), m_entries.end(), &item, [] (const TEntry& e, const CBarItem* i) { return e.item < i; });
    if (at == m_entries.end() || at->item != &item || at->status != item.GetStatus())
        return {};
    return { at->dx, at->dy };
}

void CPlacedOffsets::Set (const CBarItem& item, int line, TOffset offset)
{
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

void CPlacedOffsets::ForgetLine (int line)
{
    std::erase_if (m_entries, [line] (const TEntry& e) { return e.line == line; });
}
