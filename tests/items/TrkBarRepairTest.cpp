// The track bar's repair pass rebuilds what is marked in the settings of its own score, not in
// the current ones.
#include <gtest/gtest.h>
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"
#include <vector>
#include "SpannerFixture.h"
#include "items/CTuplet.h"

TEST_F (SpannerFixture, RepairedTupletsTakeTheSideTheirScoresSettingsGive)
{
    Build ({ { { 0, 3, 0, 2 }, { 320, 3, 0, 2 }, { 640, 3, 0, 2 } } });
    const auto notes = Notes (0);
    std::vector<CBarItem*> items (notes.begin(), notes.end());
    // A copy of the global tuplet settings, so filling it below leaves the global untouched.
    TTupletInfo info = gTupletInfo;
    const TRecordChain chain = ChainOf (*Bar (0));
    FillTupletInfo (chain.staff, TrackTypeOf (chain), chain.trkBar, items.data(), (int) items.size(), info);
    static_cast<CTuplet*> (Bar (0)->CreateItem (TUPLET_OBJ, info.clock, true))->FillIn (info);
    struct Case
    {
        int side;
        bool above;
    } cases[] = { { 2, true }, { 3, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.side);
        // The side is written to the score alone. A repair that read it from a place this write
        // does not reach would give the same sign in both passes, and one of the two cases would
        // fail.
        score->m_engraver.tupletSide = (int16_t) c.side;
        const auto tuplets = Items<CTuplet> (0, TUPLET_OBJ);
        ASSERT_EQ (tuplets.size(), 1u);
        tuplets[0]->SetRepairMark (true);
        Bar (0)->RepairBeams (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), 0);
        // Fetched again after the repair, since the repair may put a new object in place of the
        // marked one. Zero height counts as above.
        EXPECT_EQ (Items<CTuplet> (0, TUPLET_OBJ)[0]->m_height >= 0, c.above);
    }
}
