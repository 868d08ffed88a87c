/*
 * Turns a table of widths into pulses by scaling running positions to 1024 slots. SetNumPulses or
 * the like must have fixed the count first, as it decides how many entries are read.
 */
#include "score/CBeatChart.h"
#include <algorithm>
#include "score/CScore.h"
#include "score/TSpacingEntry.h"

void CBeatChart::BuildFromSpacing (const TSpacingEntry* entries, int totalWidth, bool centreSingle)
{
    const int n = m_numPulses;
    if (n <= 0 || entries == nullptr)
        return;
    TPulse* p = Pulses();
    if (n == 1 && centreSingle)
    {
        p[0].slot = 410;
        p[0].numSlots = 614;
        return;
    }
    const int total = std::max (totalWidth, 1);
    int s = 0;
    for (int i = 0; i < n; ++i)
    {
        const TSpacingEntry& e = entries[i];
        // With a total of 400, an entry of lead 20 and width 180 starts at slot 51, and a next one
        // without lead at 512.
        p[i].slot = (int16_t) ((int64_t) (e.lead + s) * 1024 / total);
        p[i].space = e.width;
        p[i].clock = e.clock;
        if (i > 0)
        {
            p[i - 1].space = (int16_t) (p[i - 1].space + e.lead);
            p[i - 1].numSlots = (int16_t) (p[i].slot - p[i - 1].slot);
        }
        s += e.lead + e.width;
    }
    p[n - 1].numSlots = (int16_t) (1024 - p[n - 1].slot);
    // Here the last pulse may stop short of slot 1024.
    if (entries[0].endClefSpace != 0 && n > 1)
        p[n - 1].numSlots = std::min (p[n - 1].numSlots, p[n - 2].numSlots);
}
