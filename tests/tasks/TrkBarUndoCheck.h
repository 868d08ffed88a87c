// Checks that an edit of a track bar undoes, through its task, to the very bytes it started from.
#pragma once
#include <vector>
#include "../score/TrkBarPassFixture.h"
#include "tasks/CScoreTask.h"

// Saves measures first..last of the track (and the measures in `bars`) before an edit;
// Verify undoes the edit and compares every saved track bar with its bytes before.
struct UndoCheck
{
    TrkBarPassTest& t;
    CScoreTask task;
    int first, last, track;
    std::vector<std::vector<uint8_t>> before;
    std::vector<uint16_t> barFlags;
    std::vector<int> bars;

    UndoCheck (TrkBarPassTest& test, int firstBar, int lastBar, std::vector<int> measures = {}, int trk = 0)
        : t (test), first (firstBar), last (lastBar), track (trk), bars (std::move (measures))
    {
        task.Begin (t.score.get(), "Edit");
        task.SetAutoDeselect (false); // the bytes compared include selected flags
        for (int b = first; b <= last; ++b)
        {
            before.push_back (TrkBarPassTest::BytesOf (t.Bar (b, track)));
            EXPECT_TRUE (task.SaveTrkBar (track, b));
        }
        for (int b : bars)
        {
            barFlags.push_back (t.score->GetBar (b)->m_flags);
            EXPECT_TRUE (task.SaveBar (b));
        }
    }
    void Verify()
    {
        task.UndoRedo();
        for (int b = first; b <= last; ++b)
            EXPECT_EQ (TrkBarPassTest::BytesOf (t.Bar (b, track)), before[(size_t) (b - first)]) << "measure " << b;
        for (size_t i = 0; i < bars.size(); ++i)
            EXPECT_EQ (t.score->GetBar (bars[i])->m_flags, barFlags[i]) << "measure " << bars[i];
    }
};
