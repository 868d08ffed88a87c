// Where the selection left a flag in a score, for tests of what clears it.
#pragma once
#include <string>
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"

// The first selected flag in the score (an item's, a head's, a track bar's staff flag or a
// bar-level item's), measure by measure; empty when there is none.
inline std::string SelectedFlagLeft (CScore& s)
{
    for (int b = 0; b < s.GetNumBars(); ++b)
    {
        for (int t = 0; t < s.GetNumTracks(); ++t)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            if (tb->IsStaffSelected (CSelect::kAllParts))
                return "staff flag of track " + std::to_string (t) + " bar " + std::to_string (b);
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                if (it->IsSelected() || it->HasSelection())
                    return "item of track " + std::to_string (t) + " bar " + std::to_string (b);
        }
        for (CScoreItem* it = nullptr; s.GetBar (b)->GetNextItem (it, 0);)
            if (it->IsSelected())
                return "bar item of bar " + std::to_string (b);
    }
    return {};
}
