// The piano roll's pitch scale, on a graphic view built on its own.
#include <gtest/gtest.h>
#include "views/CGraphicViewContainer.h"

namespace
{
TEST (PianoLaneTest, RowsRunFromPitch127AtTheTopAtTheKeyHeight)
{
    CGraphicViewContainer view;
    auto& lane = view.m_graphicData.m_pianoLane;
    ASSERT_EQ (view.m_info.m_keyHeight, 14);
    struct Case { int y, pitch; };
    const Case cases[] = { { 0, 127 }, { 13, 127 }, { 14, 126 }, { 27, 126 }, { 127 * 14, 0 }, { 127 * 14 + 13, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (lane.IntValueAtY (c.y, nullptr), c.pitch) << c.y;
    EXPECT_FLOAT_EQ (lane.PitchToY (60, 0, 14.0f), 67.0f * 14.0f);
    EXPECT_EQ (lane.GetValueLabel (0), "G8");
    EXPECT_EQ (lane.GetValueLabel (128 * 14), ""); // below the lowest row
    view.m_info.m_keyHeight = 8;
    EXPECT_EQ (lane.IntValueAtY (8, nullptr), 126);
}
} // namespace
