// The print artist on a recording print context: what reaches the paper, in device units.
#include <gtest/gtest.h>
#include "app/AppGlobals.h"
#include "drawing/CPrArtist.h"
#include "items/CRawHead.h"
#include "support/CRecordingPrintContext.h"
#include "support/DrawingFixture.h"

namespace
{
// Logs FillRectF as the composite operations call it, then prints it.
class CLoggingPrArtist : public CPrArtist
{
public:
    using CPrArtist::CPrArtist;
    // Records the arguments as they arrive, before the base class handles them, so the log holds
    // unprinted coordinates while m_context holds the marks. Calling the base keeps both in step.
    void FillRectF (float x, float y, float w, float h) override
    {
        m_fillRects.push_back ({ x, y, w, h });
        CPrArtist::FillRectF (x, y, w, h);
    }
    // Grows with each call and is not cleared here. GoogleTest builds a new fixture for each test,
    // so the log starts empty.
    std::vector<std::array<float, 4>> m_fillRects;
};

class PrArtistTest : public DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        gFlags[kFlagPrinting] = 1;
        Geometry (1.0f, 1.0f);
        m_artist.SetGraphics (&m_measure);
        m_artist.SetColour (juce::Colours::black);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body at once, so the jazz test may not reach its own
        // reset. TearDown still runs then.
        m_artist.m_bGroove = 0;
        DrawingFixture::TearDown();
    }
    // Scales are paper units per drawing unit. A test may call this again to change the scale, and
    // the clip stays the same, 2550 by 3300.
    void Geometry (float sx, float sy)
    {
        const int clip[4] = { 0, 0, 2550, 3300 };
        m_artist.SetPageGeometry (clip, sx, sy, 0, 0);
    }

    // Declaration order matters: m_measure draws on the image and m_artist is constructed from
    // m_context, so each must follow what it refers to and be destroyed before it.
    juce::Image m_measureImage { juce::Image::ARGB, 1, 1, true };
    juce::Graphics m_measure { m_measureImage };
    CRecordingPrintContext m_context;
    CLoggingPrArtist m_artist { m_context };
};
} // namespace

TEST_F (PrArtistTest, HorizontalLineBecomesAFilledRectangleAtLeastHalfAUnitThick)
{
    // The ends are given right to left, 100 then 40, and must come out as left edge 40 and width
    // 60. Thickness 0.2 is raised to 0.5, and the rectangle lies above y = 50, from 49.5.
    m_artist.DrawHLine (2, 100.0f, 50.0f, 40.0f, 0.2f);
    ASSERT_EQ (m_artist.m_fillRects.size(), 1u);
    const std::array<float, 4> expected { 40.0f, 49.5f, 60.0f, 0.5f };
    EXPECT_EQ (m_artist.m_fillRects[0], expected);
}

TEST_F (PrArtistTest, ThinRectanglesPrintAtLeastOneAndAHalfUnits)
{
    struct Case { float scale; double side; };
    // The expected sides fit whole units plus a half: 3.2 gives 3 + 0.5 and 10 gives 10.5. At 0.7
    // the whole part would be 0, so it counts as 1 and the side is 1.5.
    for (const Case c : { Case { 0.7f, 1.5 }, Case { 3.2f, 3.5 }, Case { 1.0f, 1.5 }, Case { 10.0f, 10.5 } })
    {
        SCOPED_TRACE (c.scale);
        // Without this, the fills of earlier cases would still be counted and the size check would
        // fail from the second case on.
        m_context.m_marks.clear();
        Geometry (c.scale, c.scale);
        const int r[4] = { 0, 0, 1, 1 };
        m_artist.FillRect (r);
        const auto fills = m_context.Marks ('F');
        ASSERT_EQ (fills.size(), 1u);
        EXPECT_DOUBLE_EQ (fills[0].extents[2] - fills[0].extents[0], c.side);
        EXPECT_DOUBLE_EQ (fills[0].extents[3] - fills[0].extents[1], c.side);
    }
}

TEST_F (PrArtistTest, DashedSlurIsStrokedOncePerUnitOfThicknessEachOneUnitLower)
{
    // The dash lengths follow from this width, so it is set before drawing: 0.4 x 20 gives a dash
    // of 8 units, followed by a gap of 4.
    m_artist.m_headWidth = 20.0f;
    int curve[8] = { 100, 200, 140, 160, 220, 160, 260, 200 };
    // The thickness of 2.6 counts as two whole units, hence two strokes.
    m_artist.DrawCurve (curve, 1, 2.6f, 0.0f);
    const auto strokes = m_context.Marks ('S');
    ASSERT_EQ (strokes.size(), 2u);
    for (const auto& s : strokes)
    {
        EXPECT_DOUBLE_EQ (s.width, 0.75);
        ASSERT_EQ (s.dashes.size(), 2u);
        EXPECT_NEAR (s.dashes[0], 0.4 * 20.0, 1e-6);
        EXPECT_NEAR (s.dashes[1], 0.4 * 10.0, 1e-6);
    }
    // move_to start, curve_to c1 c2 end: the ends stay, both control points drop by one.
    const auto& a = strokes[0].points;
    const auto& b = strokes[1].points;
    ASSERT_EQ (a.size(), 8u);
    ASSERT_EQ (b.size(), 8u);
    // Even slots are x and odd slots are y, so entries 3 and 5 are the heights of the two control
    // points.
    const double dy[8] = { 0, 0, 0, 1, 0, 1, 0, 0 };
    for (size_t i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ (b[i] - a[i], dy[i]) << i;
}

TEST_F (PrArtistTest, JazzStyleTieIsHeavierWithRoundCaps)
{
    m_artist.m_bGroove = 1;
    int curve[8] = { 100, 200, 140, 160, 220, 160, 260, 200 };
    m_artist.DrawCurve (curve, 0, 10.0f, 0.0f);
    const auto fills = m_context.Marks ('F');
    const auto strokes = m_context.Marks ('S');
    ASSERT_EQ (fills.size(), 1u);
    ASSERT_EQ (strokes.size(), 1u);
    // Fill: start, c1, c2, end, then back through c2 and c1 32 units (2 x 16) lower.
    const auto& p = fills[0].points;
    // Seven points of two numbers each: four along the upper edge and three back to the start.
    // Slots 8 to 11 are therefore the returning control points.
    ASSERT_GE (p.size(), 14u);
    EXPECT_DOUBLE_EQ (p[8], 220.0);
    EXPECT_DOUBLE_EQ (p[9], 160.0 + 32.0);
    EXPECT_DOUBLE_EQ (p[10], 140.0);
    EXPECT_DOUBLE_EQ (p[11], 160.0 + 32.0);
    EXPECT_DOUBLE_EQ (strokes[0].width, 8.0);
    EXPECT_EQ (strokes[0].cap, CAIRO_LINE_CAP_ROUND);

    m_context.m_marks.clear();
    m_artist.m_bGroove = 0;
    // Reuses the same array, so the expected 160 + 20 also relies on the first call leaving the
    // curve unchanged. The plain style drops by 2 x 10, the thickness as passed.
    m_artist.DrawCurve (curve, 0, 10.0f, 0.0f);
    ASSERT_EQ (m_context.Marks ('S').size(), 1u);
    EXPECT_DOUBLE_EQ (m_context.Marks ('S')[0].width, 0.75);
    EXPECT_DOUBLE_EQ (m_context.Marks ('F')[0].points[9], 160.0 + 20.0);
}

TEST_F (PrArtistTest, ShapesWithoutAKindOrAnAreaPrintNothing)
{
    struct Case { int kind; int w; int h; bool marks; };
    for (const Case c : { Case { 3, 50, 40, false }, Case { 4, 50, 40, false }, Case { 0, 0, 40, false },
                          Case { 2, 50, 0, false }, Case { 0, 50, 40, true }, Case { 1, 50, 40, true },
                          Case { 2, 50, 40, true }, Case { 5, 50, 40, true } })
    {
        SCOPED_TRACE (testing::Message() << "kind " << c.kind << " " << c.w << "x" << c.h);
        m_context.m_marks.clear();
        // The last two entries are a width and a height, not a far corner, so a zero in either
        // means no area.
        int r[4] = { 10, 10, c.w, c.h };
        m_artist.DrawShape (r, c.kind, 0, false, 1.0f, 1.0f);
        EXPECT_EQ (! m_context.m_marks.empty(), c.marks);
    }
}

TEST_F (PrArtistTest, ColourBytesMapOntoTheFullRange)
{
    m_artist.SetColour (juce::Colours::white);
    const int r[4] = { 0, 0, 10, 10 };
    m_artist.FillRect (r);
    // The bytes are alpha 80, red 40, green 20, blue 10. Red must print as 0x40 / 255, about
    // 0.251, so alpha neither reaches the paper nor darkens the colour.
    m_artist.SetColour (juce::Colour (0x80402010u)); // half alpha prints opaque
    m_artist.FillRect (r);
    const auto fills = m_context.Marks ('F');
    ASSERT_EQ (fills.size(), 2u);
    // Exact equality catches a division by 256, which would make white 0.996.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (fills[0].rgba[i], 1.0) << i;
    EXPECT_NEAR (fills[1].rgba[0], 0x40 / 255.0, 1e-6);
    EXPECT_NEAR (fills[1].rgba[2], 0x10 / 255.0, 1e-6);
    EXPECT_EQ (fills[1].rgba[3], 1.0);
}

TEST_F (PrArtistTest, SavedStateBringsTheColourBack)
{
    m_artist.SetColour (juce::Colours::red);
    m_artist.SaveState();
    m_artist.SetColour (juce::Colours::blue);
    m_artist.RestoreState();
    EXPECT_EQ (m_artist.GetCurrentColour(), juce::Colours::red);
    // The getter shows only the remembered colour. Printing a fill shows that the context went
    // back to red as well.
    const int r[4] = { 0, 0, 10, 10 };
    m_artist.FillRect (r);
    EXPECT_EQ (m_context.Marks ('F').at (0).rgba[0], 1.0);
    EXPECT_EQ (m_context.Marks ('F').at (0).rgba[2], 0.0);
}

TEST_F (PrArtistTest, PathsOfAnyLengthAreFilledWhole)
{
    // Far longer than a fixed sampling buffer of 8,000 points would hold.
    Geometry (0.5f, 0.5f);
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 30000.0f, 10.0f);
    // The ellipse is added last and alone reaches x = 31000 and y = 400, which halve to 15500 and
    // 200. Losing the tail of the path would leave the rectangle's 15000 and 5.
    p.addEllipse (29000.0f, 0.0f, 2000.0f, 400.0f);
    m_artist.FillPath (p);
    const auto fills = m_context.Marks ('F');
    ASSERT_EQ (fills.size(), 1u);
    EXPECT_DOUBLE_EQ (fills[0].extents[0], 0.0);
    EXPECT_NEAR (fills[0].extents[2], 15500.0, 0.01);
    EXPECT_NEAR (fills[0].extents[3], 200.0, 0.01);
}

TEST_F (PrArtistTest, TextSitsOnTheScaledBaselineAtTheScreenWidth)
{
    Geometry (0.96f, 0.96f);
    m_artist.SetFont (gDefaultTextFont.index, 0, 40.0f);
    const juce::String s ("Engraved Pages");
    m_artist.TextLeft (s, 100.5f, 200.0f);
    m_artist.TextRight (s, 1000.0f, 300.0f);
    const auto texts = m_context.Marks ('T');
    ASSERT_EQ (texts.size(), 2u);
    // 100.5 x 0.96 is 96.48, and the position is cut to whole units.
    EXPECT_EQ (texts[0].x, 96.0);
    EXPECT_EQ (texts[0].y, 192.0);
    const int width = m_artist.GetStrWidth (s);
    // The start lies one text width left of 1000, then is scaled and cut: a width of 250 would
    // give 720. The comparison is exact, so the expected value uses the same float steps.
    EXPECT_EQ (texts[1].x, (double) (int) ((1000.0f - (float) width) * 0.96f));
    // The printed line is as wide as the screen measures it, scaled to the paper.
    const float expected = (float) width * 0.96f;
    EXPECT_NEAR (m_context.MeasureText (s), expected, expected * 0.01f);
}

TEST_F (PrArtistTest, FittedTextIsStretchedUntilTheNextStateChange)
{
    m_artist.SetFont (gDefaultTextFont.index, 0, 40.0f);
    const juce::String s ("Fit");
    const int width = m_artist.GetStrWidth (s);
    m_artist.FitText (s, (float) (2 * width));
    // The stretch aims one unit past the requested width: a text 60 wide fitted to 120 gives 121 /
    // 60, not 2.
    EXPECT_FLOAT_EQ (m_context.GetTextScaleX(), (2.0f * (float) width + 1.0f) / (float) width);
    // The stretch is already in force at the push, yet the pair must end at 1.0, so it is dropped
    // rather than restored with the saved state.
    m_artist.PushState();
    m_artist.PopState();
    EXPECT_EQ (m_context.GetTextScaleX(), 1.0f);
}
