// The rests of a track bar, for the tests of the rest passes.
#pragma once
#include <vector>
#include <gtest/gtest.h>
#include "TrkBarPassFixture.h"
#include "items/CRest.h"

struct R
{
    int clock, index, dots;
};

// Lists the rests in buffer order, by default those of staff 0 and voice 0; other streams are left
// out.
inline std::vector<R> RestsOf (CTrkBar* tb, TItemSV sv = { 0, 0 })
{
    std::vector<R> out;
    for (CScoreItem* it = nullptr; tb->GetNextRestSV (it, sv);)
    {
        auto* r = static_cast<CRest*> (it);
        out.push_back ({ r->GetClock(), r->GetNoteIndex(), r->GetNumDots() });
    }
    return out;
}

inline void ExpectRests (CTrkBar* tb, std::vector<R> expected)
{
    const auto got = RestsOf (tb);
    // A differing count ends this helper here, before the loop could index past the shorter list;
    // the calling test itself goes on.
    ASSERT_EQ (got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (got[i].clock, expected[i].clock);
        EXPECT_EQ (got[i].index, expected[i].index);
        EXPECT_EQ (got[i].dots, expected[i].dots);
    }
}
