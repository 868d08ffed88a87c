/*
 * Converts between note values and clocks through one table in falling order; the reverse look-ups
 * rely on that order, because they take the first entry that fits.
 */
#include "items/CDurationUtil.h"

CDurationUtil gDurationUtil;

namespace
{
constexpr int kDurations[9] = { 3840, 1920, 960, 480, 240, 120, 60, 30, 15 };
}

int CDurationUtil::GetClocks (int index) const { return index >= 0 && index < 9 ? kDurations[index] : 0; }

double CDurationUtil::GetDuration (int index, int numDots, int tupletTop, int tupletBot) const
{
    double value = GetClocks (index);
    double added = value;
    for (int i = 0; i < numDots; ++i)
    {
        added *= 0.5;
        value += added;
    }
    if (tupletTop != 0)
        value = tupletBot * value / tupletTop;
    return value;
}

int CDurationUtil::GetIndex (int clocks) const
{
    // The reverse look-ups never answer a 128th.
    for (int i = 0; i < 8; ++i)
        if (kDurations[i] <= clocks)
            return i;
    return 7;
}

void CDurationUtil::GetIndexAndDots (int clocks, int* pIndex, int* pDots) const
{
    const int i = GetIndex (clocks);
    const int a = kDurations[i];
    *pIndex = i;
    *pDots = 0;
    // With a base of 480, 700 clocks stay undotted and 720 leave rest 0, one dot; from 840 rest
    // reaches 120, a quarter of the base, which gives two.
    if (clocks == a || clocks < a + a / 2)
        return;
    const int rest = clocks - a - a / 2;
    *pDots = rest < a / 4 ? 1 : 2;
}
