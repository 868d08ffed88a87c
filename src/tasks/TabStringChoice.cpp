/*
 * Passes once over the strings, keeping the best playable one so far.
 */
#include "tasks/TabStringChoice.h"
#include <cstdlib>

int ChooseTabString (int pitch, int count, const int* tuning, const int8_t* sPos, const bool* used, int capo,
                     int lowFret, int refSPos)
{
    int best = -1, bestFret = 0;
    for (int s = 0; s < count; ++s)
    {
        const int fret = pitch - tuning[s];
        if (used[s] || fret - capo < 0 || fret < lowFret || fret > kMaxTabFret)
            continue;
        if (best >= 0)
        {
            // On equal frets the earlier string stays.
            if (fret >= bestFret)
                continue;
            if (refSPos != kNoTabRef && std::abs (sPos[s] - refSPos) > std::abs (sPos[best] - refSPos))
                continue;
        }
        best = s;
        bestFret = fret;
    }
    return best;
}
