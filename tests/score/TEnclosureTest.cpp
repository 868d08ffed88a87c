/*
 * Checks that an enclosure survives reading and writing as XML attributes, and that drawing one
 * produces the expected frame or line calls. The XML test works on plain elements. The drawing
 * tests pass two corners and an enclosure to CBarItem::DrawEnclosure, then read back what the
 * recording artist kept; the context must point at that artist first, which SetUp sees to.
 */
#include <gtest/gtest.h>
#include "score/TEnclosure.h"
#include "score/CBarItem.h"
#include "score/ScoreGlobals.h"
#include "drawing/CRecordingArtist.h"
#include "support/DrawingFixture.h"

TEST (Enclosure, BoundsAttribute)
{
    TEnclosure encl {};
    encl.enclThickness = 7;
    juce::XmlElement e ("Text");
    // Comma, semicolon and tab all separate the numbers on reading; writing puts single blanks
    // between them.
    e.setAttribute ("enclBounds", "10,20;30\t40");
    e.setAttribute ("enclType", 2);
    encl.ReadXML (e);
    EXPECT_EQ (encl.hOffset, 10);
    EXPECT_EQ (encl.vOffset, 20);
    EXPECT_EQ (encl.hMargin, 30);
    EXPECT_EQ (encl.vMargin, 40);
    EXPECT_EQ (encl.enclType, 2);
    EXPECT_EQ (encl.enclThickness, 7); // absent: keeps its value

    juce::XmlElement out ("Text");
    encl.WriteXML (out);
    EXPECT_EQ (out.getStringAttribute ("enclBounds"), "10 20 30 40");

    // Nonzero from the start, so the zeros below must come from reading: missing type and bounds
    // are reset, unlike a missing thickness.
    TEnclosure bare { 5, 0, 1, 2, 3, 4, 9 };
    bare.ReadXML (juce::XmlElement ("Text"));
    EXPECT_EQ (bare.enclType, 0);
    EXPECT_EQ (bare.hOffset + bare.vOffset + bare.hMargin + bare.vMargin, 0);

    // Left uninitialised: the zeros for the two missing numbers have to be written by
    // StringToRect.
    int r[4];
    StringToRect ("  5 6", r);
    EXPECT_EQ (r[0], 5);
    EXPECT_EQ (r[1], 6);
    EXPECT_EQ (r[2], 0);
    EXPECT_EQ (r[3], 0);
}

class EnclosureDraw : public DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        m_dc.artist = &m_artist;
    }
    CRecordingArtist m_artist { 200, 200 };
    TDrawContext m_dc; // no staff: drawn at the page's scale
};

TEST_F (EnclosureDraw, RectangleGrowsByTheLineWidth)
{
    CBarItem item;
    TEnclosure encl {};
    encl.enclThickness = 32; // 2 pixels without a score
    item.DrawEnclosure (m_dc, { 50, 40 }, { 90, 60 }, 60, false, encl);
    const auto frames = m_artist.Calls ("FrameRect");
    ASSERT_EQ (frames.size(), 1u);
    // The box is 40 by 20 at (50, 40). A 2 pixel line moves each side out by 2: 50 - 2 = 48, 40 -
    // 2 = 38, 40 + 4 = 44, 20 + 4 = 24.
    EXPECT_EQ (frames[0].args, (std::vector<double> { 48, 38, 44, 24, 2 }));
}

TEST_F (EnclosureDraw, ThinLineAndEmptyKinds)
{
    CBarItem item;
    TEnclosure encl {};
    encl.enclThickness = 4; // a quarter pixel: drawn as one pixel
    item.DrawEnclosure (m_dc, { 50, 40 }, { 90, 60 }, 60, false, encl);
    ASSERT_EQ (m_artist.Calls ("FrameRect").size(), 1u);
    EXPECT_EQ (m_artist.Calls ("FrameRect")[0].args.back(), 1.0);

    for (int kind : { 3, 11 })
    {
        // Drops the frame recorded earlier, which would otherwise count as drawn by these kinds.
        m_artist.Clear();
        encl.enclType = (int8_t) kind;
        item.DrawEnclosure (m_dc, { 50, 40 }, { 90, 60 }, 60, true, encl);
        EXPECT_TRUE (m_artist.Drawn().isEmpty()) << kind;
    }
}

TEST_F (EnclosureDraw, BracketBorderOfLines)
{
    CBarItem item;
    TEnclosure encl {};
    encl.enclType = 7;
    encl.enclThickness = 16;
    item.DrawEnclosure (m_dc, { 50, 40 }, { 90, 60 }, 60, false, encl);
    // Left side, top edge and the full right side.
    EXPECT_EQ (m_artist.Calls ("DrawVLine").size(), 2u);
    EXPECT_EQ (m_artist.Calls ("DrawHLine").size(), 1u);
}
