#pragma once
#include <algorithm>
#include <climits>

// The measures of a score that may hold a selected flag: an item's, a head's or a track bar's
// staff flags. Whatever sets such a flag (the selection record, an edit step's saves, the
// places that select directly) adds its measure, so that clearing the selection walks these
// measures alone. A new score, or one whose measures moved, is taken to hold flags anywhere
// until a walk of the whole score has cleared them.
struct TFlaggedBars
{
    int first = 0;
    int last = INT_MAX; // first > last: no measure

    void Add (int bar)
    {
        first = std::min (first, bar);
        last = std::max (last, bar);
    }
    void Add (int from, int to)
    {
        if (from <= to)
        {
            Add (from);
            Add (to);
        }
    }
    void AddAll()
    {
        first = 0;
        last = INT_MAX;
    }
    void Clear()
    {
        first = INT_MAX;
        last = INT_MIN;
    }
    bool IsEmpty() const { return first > last; }
    // The measures to walk of a score of `numBars` measures: [from, to], empty when from > to.
    void Span (int numBars, int& from, int& to) const
    {
        from = std::max (0, first);
        to = std::min (last, numBars - 1);
    }
};
