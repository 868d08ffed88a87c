#include <algorithm>
#include "score/CTrkBar.h"
#include "score/CScore.h"
#include "items/CHairpin.h"

namespace
{
// Levels are MIDI values: kept in 0-127 rather than wrapped into a byte.
int Level (int v) { return std::clamp (v, 0, 127); }
} // namespace

void CTrkBar::FitHairpinLevels (CHairpin* hairpin)
{
    const int start = hairpin->m_slot + m_number * 1024;
    const int end = hairpin->m_endSlot + (m_number + hairpin->m_endBar) * 1024;
    const bool decreasing = hairpin->GetSubType() == 1;
    const bool both = hairpin->IsBoth();
    const TItemSV sv = hairpin->GetItemSV();
    const int ctrl = hairpin->GetCtrlNum();
    int startLevel = -1, endLevel = -1;
    const CBarItem* lastSeen = nullptr;
    const int lastBar = m_number + hairpin->m_endBar + 1;
    bool stop = false;
    for (int b = 0; b <= lastBar && ! stop && m_pScore != nullptr; ++b)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (m_track, b);
        if (tb == nullptr)
            break;
        for (CScoreItem* it = nullptr; ! stop && tb->GetNextInSV (it, sv);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            const int status = bi->GetStatus();
            if (bi == hairpin || (status != DYNAMIC_OBJ && status != HAIRPIN_OBJ) || bi->GetCtrlNum() != ctrl)
                continue;
            const int pos = bi->m_slot + b * 1024;
            const int endPos = status == HAIRPIN_OBJ ? static_cast<CHairpin*> (bi)->m_endSlot + (b + static_cast<CHairpin*> (bi)->m_endBar) * 1024 : pos;
            if (status == DYNAMIC_OBJ && pos <= start)
            {
                startLevel = bi->GetValue();
                endLevel = both ? startLevel : decreasing ? startLevel - 10 : startLevel + 10;
                lastSeen = bi;
            }
            else if (status == HAIRPIN_OBJ && endPos <= start)
            {
                startLevel = static_cast<CHairpin*> (bi)->m_values[6];
                lastSeen = bi;
            }
            else if (pos >= end)
            {
                const int value = status == HAIRPIN_OBJ ? static_cast<CHairpin*> (bi)->m_values[0] : bi->GetValue();
                if (pos - end >= 256)
                {
                    if (value - startLevel > 0 && endLevel >= 0)
                        endLevel += (value - startLevel) / 2;
                }
                else
                    endLevel = value;
                lastSeen = bi;
                stop = true;
            }
        }
    }
    if (lastSeen != nullptr && lastSeen->GetStatus() == HAIRPIN_OBJ && (lastSeen->GetSubType() == 1) == decreasing)
        return;
    if (startLevel < 0 && endLevel < 0)
        return;
    if (startLevel >= 0)
        hairpin->m_values[0] = (int16_t) Level (startLevel);
    if (endLevel >= 0)
        hairpin->m_values[6] = (int16_t) Level (endLevel);
    if (both)
    {
        const int s = hairpin->m_values[0], e = hairpin->m_values[6];
        int t = 2 * e - s + 20;
        if (t >= 128)
            t = 127;
        if (decreasing)
            t = 2 * s - t;
        hairpin->m_values[3] = (int16_t) Level (t);
    }
    hairpin->InterpolateValues();
}
