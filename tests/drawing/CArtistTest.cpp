/*
 * Checks the drawing primitives in two ways: CImageArtist is judged by the pixels it leaves, and
 * CRecordingArtist by the list of calls and texts it was given. Pixel tests settle which rows and
 * columns a line covers; recorded calls settle which lower operation a shape turns into and with
 * what numbers. An artist carries a current font and colour, and global flags such as the printing
 * one change what it does. Tests therefore clear the recording after setting up, so that the first
 * recorded call belongs to the operation under test.
 */
#include <gtest/gtest.h>
#include "drawing/CImageArtist.h"
#include "drawing/CRecordingArtist.h"
#include "support/DrawingFixture.h"

namespace
{
// A pixel counts as dark below half brightness, so a faint antialiased edge is taken as empty.
bool IsDark (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getBrightness() < 0.5f; }

// Rows that have at least one dark pixel.
std::vector<int> DarkRows (const juce::Image& image)
{
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (IsDark (image, x, y))
            {
                rows.push_back (y);
                break;
            }
    return rows;
}

std::vector<double> Column (const std::vector<CRecordingArtist::TCall>& calls, size_t arg)
{
    // at() throws when a call has too few arguments, which fails the test instead of reading past
    // the vector.
    std::vector<double> out;
    for (const auto& c : calls)
        out.push_back (c.args.at (arg));
    return out;
}
} // namespace

class ArtistTest : public DrawingFixture
{
};

TEST_F (ArtistTest, StaffLinesFillExactlyTheirRows)
{
    struct Case
    {
        int16_t map;
        std::vector<int> rows;
    };
    // Bit b of the map draws the row 180 - 10 * b. Bit 8 is the middle line at 100, bits 6 to 10
    // (0x7C0) give 120 up to 80, and bits 0 and 15 give 180 and 30. In 0x8001 the top bit is the
    // sign bit of int16_t and must still count as a line.
    const Case cases[] = { { 0x7C0, { 80, 90, 100, 110, 120 } }, { 0x100, { 100 } }, { 0, {} },
                           { (int16_t) 0x8001, { 30, 180 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.map);
        CImageArtist artist (200, 200);
        artist.DrawStaffLines (c.map, 10.0f, 100.0f, 100.0f, 10.0f, 1.0f);
        const auto& image = artist.GetImage();
        EXPECT_EQ (DarkRows (image), c.rows);
        for (int y : c.rows)
        {
            // Starting at 10 with length 100, the line covers columns 10 to 109 and stops before
            // 110.
            EXPECT_FALSE (IsDark (image, 9, y));
            EXPECT_TRUE (IsDark (image, 10, y));
            EXPECT_TRUE (IsDark (image, 109, y));
            EXPECT_FALSE (IsDark (image, 110, y));
        }
    }
}

TEST_F (ArtistTest, StemsFillTheirRectangles)
{
    CRecordingArtist artist;
    artist.DrawStem (100, 60, true, 50.0f, 1.0f);
    // An up stem lies left of x, in column 49, and fills rows 60 to 99. A down stem starts at
    // column 50 and fills rows 101 to 138. Both leave out the note's own row, 100.
    EXPECT_EQ (artist.Drawn(), "FillRectF(49,60,1,40)");
    artist.Clear();
    artist.DrawStem (100, 140, false, 50.0f, 1.0f);
    EXPECT_EQ (artist.Drawn(), "FillRectF(50,101,1,38)");
}

TEST_F (ArtistTest, GrooveStemsAreSlantedRoundedLines)
{
    CRecordingArtist artist;
    artist.m_bGroove = 1;
    artist.DrawStem (100, 60, true, 51.0f, 1.0f); // odd x: no widening; x' = 50 is even
    ASSERT_EQ (artist.Calls().size(), 1u);
    EXPECT_EQ (artist.Calls()[0].name, "DrawThickLine");
    EXPECT_EQ (artist.Calls()[0].args[0], 1); // rounded
}

TEST_F (ArtistTest, LedgerLinesByStaffPosition)
{
    struct Case
    {
        int staffPos;
        std::vector<double> tops;
    };
    // Position p lies at y = 100 - 5 * p, so 6 is at 70 and -8 at 140. Ledger lines belong to even
    // positions from 6 outwards: 7 needs the same line as 6, and 9 the same two as 8. They are
    // listed from the staff outwards.
    const Case cases[] = { { 5, {} }, { 6, { 70 } }, { 7, { 70 } }, { 8, { 70, 60 } }, { 9, { 70, 60 } },
                           { -5, {} }, { -6, { 130 } }, { -8, { 130, 140 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.staffPos);
        CRecordingArtist artist;
        artist.DrawLedgerLines (100, c.staffPos, 11, 50.0f, 10.0f, 1.0f);
        const auto lines = artist.Calls ("FillRectF");
        // Equal counts show that nothing but rectangles was drawn.
        EXPECT_EQ (lines.size(), artist.Calls().size());
        EXPECT_EQ (Column (lines, 1), c.tops);
        for (const auto& line : lines)
        {
            EXPECT_EQ (line.args[0], 46);  // extends a third of (1 + head width) each side
            // For a head of 11 the overhang is (1 + 11) / 3 = 4, so the line starts at 50 - 4 = 46
            // and is 11 + 2 * 4 = 19 wide.
            EXPECT_EQ (line.args[2], 19);
        }
    }
}

TEST_F (ArtistTest, StyledLinesDivideTheirLength)
{
    CRecordingArtist artist;
    artist.DrawStyledLine (2, 0.0f, 10.0f, 60.0f, 10.0f, 1.0f);
    const auto dots = artist.Calls ("FillOval");
    ASSERT_EQ (dots.size(), 10u);
    // Ten dots have nine steps between them. The last dot starts one line width before the end, at
    // 59, so a step is 59 / 9 and not the plain pitch of 6.
    EXPECT_NEAR (dots[1].args[0], 59.0 / 9.0, 1e-4);
    EXPECT_NEAR (dots[9].args[0], 59.0, 1e-3);
    EXPECT_EQ (dots[0].args[2], 1.5); // pitch 6 / 4

    artist.Clear();
    artist.DrawStyledLine (3, 0.0f, 10.0f, 60.0f, 10.0f, 1.0f);
    const auto dashes = artist.Calls ("DrawLine");
    // The line begins and ends with a dash, so the dashes and gaps are fitted to the length
    // instead of being cut off at its end.
    ASSERT_EQ (dashes.size(), 5u);
    EXPECT_EQ (dashes[0].args[0], 0);
    EXPECT_NEAR (dashes[4].args[2], 60.0, 1e-3); // ends with a dash

    // A line of length 1 is too short to divide, and the other styles leave it out as well.
    for (int style : { 0, 1, 2, 3 })
    {
        artist.Clear();
        artist.DrawStyledLine (style, 0.0f, 10.0f, 1.0f, 10.0f, 1.0f);
        EXPECT_TRUE (artist.Calls().empty()) << style;
    }
}

TEST_F (ArtistTest, LinesCoverTheirPixels)
{
    CImageArtist artist (40, 40);
    // The ends are given right to left, and must cover the same pixels as a line drawn left to
    // right.
    artist.DrawLine (10.0f, 5.0f, 2.0f, 5.0f, 3.0f); // rows 4-6, x 2-9
    // The first argument chooses the side: 2 puts the thickness before the coordinate and 1
    // centres it. The remaining order differs between the two calls: left, y, right here, but x,
    // top, bottom for the vertical line.
    artist.DrawHLine (2, 20.0f, 10.0f, 30.0f, 2.0f); // above y: rows 8-9
    artist.DrawVLine (1, 20.0f, 20.0f, 30.0f, 2.0f); // centred: columns 19-20, rows 20-30
    const auto& image = artist.GetImage();
    EXPECT_FALSE (IsDark (image, 5, 3));
    EXPECT_TRUE (IsDark (image, 2, 4) && IsDark (image, 9, 6));
    EXPECT_FALSE (IsDark (image, 10, 5) || IsDark (image, 1, 5) || IsDark (image, 5, 7));
    EXPECT_TRUE (IsDark (image, 25, 8) && IsDark (image, 25, 9));
    EXPECT_FALSE (IsDark (image, 25, 7) || IsDark (image, 25, 10));
    EXPECT_TRUE (IsDark (image, 19, 20) && IsDark (image, 20, 30));
    // The vertical line includes its end row: 30 is dark and 31 is not.
    EXPECT_FALSE (IsDark (image, 18, 25) || IsDark (image, 21, 25) || IsDark (image, 19, 31));
}

TEST_F (ArtistTest, HairlinesFadeInsteadOfVanishing)
{
    CImageArtist artist (20, 20);
    artist.DrawVLine (0, 5.0f, 0.0f, 10.0f, 0.5f);
    artist.DrawVLine (0, 10.0f, 0.0f, 10.0f, 0.7f);
    const float faint = artist.GetImage().getPixelAt (5, 5).getBrightness();
    const float fuller = artist.GetImage().getPixelAt (10, 5).getBrightness();
    // Widths below one pixel are shown as lighter lines, so 0.5 must leave a mark and still be
    // brighter than 0.7.
    EXPECT_LT (faint, 1.0f);
    EXPECT_GT (faint, fuller);
}

TEST_F (ArtistTest, DashedPathDefaultsToDashesOf14And7)
{
    CImageArtist artist (120, 20);
    juce::Path p;
    p.startNewSubPath (10.0f, 10.0f);
    p.lineTo (110.0f, 10.0f);
    // Both dash lengths are 0, which selects the defaults named in the test. The samples at 15, 28
    // and 35 lie well inside their dash or gap, away from blurred edges.
    artist.StrokePath (p, 1, 0, 0, 4.0f);
    const auto& image = artist.GetImage();
    EXPECT_TRUE (IsDark (image, 15, 10));  // first dash 10-24
    EXPECT_FALSE (IsDark (image, 28, 10)); // gap 24-31
    EXPECT_TRUE (IsDark (image, 35, 10));  // second dash 31-45
}

TEST_F (ArtistTest, ChordNamesDrawTheirAccidentalAsAGlyph)
{
    struct Case
    {
        const char* text;
        juce::StringArray drawn;
    };
    // The expected pieces also tell whether the name has an accidental: more than one piece means
    // that a glyph was split off. In "C7/F#" it follows the bass letter and not the root.
    const Case cases[] = {
        { "Bb", { "B", "<E260>" } },
        { "C7/F#", { "C7/F", "<E262>" } },
        { "Bb maj7", { "B", "<E260>", " maj7" } },
        { "Bb7", { "Bb7" } },  // the flat is followed by a digit: plain text
        { "Cmaj7", { "Cmaj7" } },
    };
    const TFontInfo chordFont = Record ("Liberation Sans", 16);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        CRecordingArtist artist;
        artist.SetFontInfo (chordFont);
        const TFontSpec before = artist.GetFontSpec();
        // Drops the calls made by SetFontInfo, so that the first recorded SetFont below is the
        // change to the music font.
        artist.Clear();
        artist.DrawChordName (c.text, chordFont, 0, false, 20.0f, 50.0f);
        EXPECT_EQ (artist.Texts(), c.drawn);
        EXPECT_EQ (artist.ChordTextHasAccidental (c.text), c.drawn.size() > 1);
        // The music font is a temporary change; leaving it set would make the caller's next text
        // come out in the wrong font.
        EXPECT_EQ (artist.GetFontSpec().index, before.index);
        EXPECT_EQ (artist.GetFontSpec().size, before.size);
        if (c.drawn.size() < 2)
            continue;
        const auto texts = artist.Calls ("TextLeft");
        // The glyph follows the root letter in the music font, raised to the letter's middle:
        // a flat by 9/32 of the chord font size, a sharp (centred on its baseline) by 9/16.
        EXPECT_GT (texts[1].args[0], texts[0].args[0]);
        // Integer arithmetic applies: the flat is raised by 144 / 32 = 4 to y 46, and the sharp by
        // 144 / 16 = 9 to y 41.
        EXPECT_EQ (texts[1].args[1], c.drawn[1] == "<E260>" ? 50 - 9 * 16 / 32 : 50 - 9 * 16 / 16);
        const auto fonts = artist.Calls ("SetFont");
        ASSERT_FALSE (fonts.empty());
        EXPECT_EQ (fonts[0].args[0], gDefaultMusicFont.index);
        // The accidental is set larger than the name, 16 * 1.3 = 20.8.
        EXPECT_NEAR (fonts[0].args[2], 16 * 1.3, 1e-4);
    }
}

TEST_F (ArtistTest, RightAlignedChordNameEndsAtX)
{
    CRecordingArtist artist;
    const TFontInfo chordFont = Record ("Liberation Sans", 16);
    artist.SetFontInfo (chordFont);
    // The width is that of the plain string "Bb" less half an 'n', since the flat glyph is placed
    // tighter than a letter. It has to be measured while the chord font is current.
    const int width = artist.GetStrWidth (juce::String ("Bb")) - artist.GetCharWidth ('n') / 2;
    artist.DrawChordName ("Bb", chordFont, 2, false, 100.0f, 50.0f);
    EXPECT_EQ (artist.Calls ("TextLeft")[0].args[0], 100 - width);
}

TEST_F (ArtistTest, ColourIndices)
{
    // A transparent background is needed to tell an invisible fill from a white one. The fills
    // below go to separate squares, so none is seen through another.
    CImageArtist artist (20, 20, juce::Colours::transparentBlack);
    artist.SetColorIndex (5);
    artist.FillRectF (0, 0, 5, 5);
    EXPECT_EQ (artist.GetImage().getPixelAt (2, 2).getARGB(), 0xFF0000FFu);

    artist.SetColorIndex (1);
    artist.SetColorIndex (256); // outside the palette: still red
    artist.SetColorIndex (-1);
    artist.FillRectF (5, 0, 5, 5);
    EXPECT_EQ (artist.GetImage().getPixelAt (7, 2).getARGB(), 0xFFFF0000u);

    artist.SetColorIndex (200); // an empty slot: transparent
    artist.FillRectF (10, 0, 5, 5);
    EXPECT_EQ (artist.GetImage().getPixelAt (12, 2).getAlpha(), 0);

    artist.SetColorIndexAlpha (1, 0.5f);
    artist.FillRectF (0, 10, 5, 5);
    const auto half = artist.GetImage().getPixelAt (2, 12);
    // Half of 255 is 127.5, and the result is 127. getPixelAt undoes the premultiplied storage, so
    // red still reads as 255.
    EXPECT_EQ (half.getAlpha(), 127);
    EXPECT_EQ (half.getRed(), 255);
}

TEST_F (ArtistTest, PrintingSendsOpaqueColoursThroughSetColour)
{
    CRecordingArtist artist;
    gFlags[kFlagPrinting] = 1;
    artist.SetColorIndexAlpha (1, 0.5f);
    artist.SetColorIndex (5);
    ASSERT_EQ (artist.Calls ("SetColour").size(), 2u);
    // While printing, the alpha of 0.5 is dropped and the colour goes out with full alpha.
    EXPECT_EQ ((uint32_t) artist.Calls ("SetColour")[0].args[0], 0xFFFF0000u);
    EXPECT_EQ ((uint32_t) artist.Calls ("SetColour")[1].args[0], 0xFF0000FFu);
}

TEST_F (ArtistTest, PaletteTable)
{
    EXPECT_EQ (gPalette[0].getARGB(), 0xFF000000u);
    EXPECT_EQ (gPalette[16].getARGB(), 0xFF818181u);
    EXPECT_EQ (gPalette[17].getARGB(), 0xFFED1C24u);
    EXPECT_EQ (gPalette[121].getARGB(), 0xFF603913u);
    // 143 still holds a colour, an opaque black, while 144 is a fully transparent empty slot. The
    // two look alike apart from their alpha.
    EXPECT_EQ (gPalette[143].getARGB(), 0xFF000000u);
    EXPECT_EQ (gPalette[144].getARGB(), 0x00000000u);
}

TEST_F (ArtistTest, FontState)
{
    CImageArtist artist (10, 10);
    // Popping with nothing pushed must leave the initial font state, index 0, size 0 and style 0,
    // untouched.
    artist.PopFont(); // empty stack
    EXPECT_EQ (artist.GetFontSpec().index, 0);
    EXPECT_EQ (artist.GetFontSpec().size, 0.0f);
    EXPECT_EQ (artist.GetFontSpec().style, 0);

    struct Case
    {
        int percent;
        float size;
        float expected;
    };
    // A percentage of 0 means no scaling, and the result is cut to a whole number: 12.7 gives 12,
    // and half of 13 is 6.5 and gives 6.
    for (const auto& c : { Case { 0, 12.7f, 12.0f }, Case { 50, 12.0f, 6.0f }, Case { 50, 13.0f, 6.0f },
                           Case { 150, 10.0f, 15.0f } })
    {
        artist.SetFontSizePercent (c.percent, c.size);
        EXPECT_EQ (artist.GetFontSpec().size, c.expected) << c.percent << " " << c.size;
    }

    artist.SetFontSize (10.9f);
    // GetFont reports the size as a whole number, while GetFontSpec keeps the fraction, as the
    // 14.5 further down shows.
    EXPECT_EQ (artist.GetFont().size, 10);

    artist.SetFont (gDefaultTextFont.index, 2, 14.5f);
    artist.PushFont();
    // Negative arguments ask for the defaults, which give the default music font at size 30.
    artist.UseMusicFont (-1, -1.0f);
    EXPECT_EQ (artist.GetFontSpec().index, gDefaultMusicFont.index);
    EXPECT_EQ (artist.GetFontSpec().size, 30.0f);
    EXPECT_EQ (artist.GetFontSpec().style, 0);
    artist.PopFont();
    EXPECT_EQ (artist.GetFontSpec().index, gDefaultTextFont.index);
    EXPECT_EQ (artist.GetFontSpec().size, 14.5f);
    EXPECT_EQ (artist.GetFontSpec().style, 2);

    // The context's font is 1.3 times the framework's font of the point size.
    EXPECT_NEAR (artist.GetGraphics()->getCurrentFont().getHeightInPoints(), 14.5f * 1.3f, 0.01f);
}

TEST_F (ArtistTest, CharBoundsOfLowSymbolsInTheMusicFont)
{
    CImageArtist artist (10, 10);
    artist.UseMusicFont (-1, -1.0f);
    TFontMetrics plain {}, finger {}, other {};
    artist.GetFontMetrics (plain);
    artist.GetCharBounds (finger, 0xE880);
    artist.GetCharBounds (other, 0xE530);
    // Some symbols do not use the font's full extent. 0xE880 counts a quarter of the ascent and no
    // descent; 0xE530 keeps the ascent but takes half of the descent.
    EXPECT_FLOAT_EQ (finger.ascent, plain.ascent / 4.0f);
    EXPECT_EQ (finger.descent, 0.0f);
    EXPECT_GT (finger.width, 0);
    EXPECT_FLOAT_EQ (other.ascent, plain.ascent);
    EXPECT_FLOAT_EQ (other.descent, plain.descent / 2.0f);
    // The height carries both factors: 30 * 1.3 * 1.1 = 42.9.
    EXPECT_NEAR (plain.height, 30.0f * 1.3f * 1.1f, 0.01f);
}

TEST_F (ArtistTest, BarlineKinds)
{
    {
        CRecordingArtist artist;
        artist.UseMusicFont (-1, -1.0f);
        // These kinds, among them the invalid -1, must produce no drawing calls.
        for (int kind : { 5, 6, 11, -1 })
            artist.DrawBarline (kind, 0, 50.0f, 10.0f, 50.0f, 1.0f);
        EXPECT_EQ (artist.Drawn(), "");
        artist.DrawBarline (0, 1, 50.0f, 10.0f, 50.0f, 2.0f);
        EXPECT_EQ (artist.Drawn(), "DrawVLine(1,50,10,50,2)");
        const auto& image = artist.GetImage();
        // Centred on 50, a width of 2 fills columns 49 and 50. The recording artist also keeps an
        // image, so call and pixels are checked on one drawing.
        EXPECT_TRUE (IsDark (image, 49, 30) && IsDark (image, 50, 30));
        EXPECT_FALSE (IsDark (image, 48, 30) || IsDark (image, 51, 30));
    }
    {
        // Final barline ending at x: the heavy line's right edge meets x, the thin line stands left of it.
        CRecordingArtist artist;
        artist.UseMusicFont (-1, -1.0f);
        const int W = artist.GetCharWidth (0xE034);
        artist.DrawBarline (4, 2, 100.0f, 10.0f, 50.0f, 1.0f);
        const auto rects = artist.Calls ("FillRect");
        ASSERT_EQ (rects.size(), 1u);
        EXPECT_EQ (rects[0].args[0], 100 - W);
        EXPECT_EQ (rects[0].args[2], W);
        // Both end rows count: 50 - 10 + 1 = 41.
        EXPECT_EQ (rects[0].args[3], 41);
        const auto thin = artist.Calls ("DrawVLine");
        ASSERT_EQ (thin.size(), 1u);
        EXPECT_LT (thin[0].args[1], 100 - W);
    }
}

TEST_F (ArtistTest, FontMapSubstitutesAndDisablesBrokenEntries)
{
    TFontMap map;
    map.add ({ 0xE050, (uint16_t) gDefaultTextFont.index, 15, 'G', 96, 0 });
    // This font index lies past the end of gFontNames, so the entry cannot be used.
    map.add ({ 0xE062, (uint16_t) (gFontNames.size() + 5), 30, 'F', 10, 10 });

    CRecordingArtist artist;
    artist.SetScoreFonts (&map, gDefaultMusicFont);
    artist.UseMusicFont (-1, -1.0f);
    artist.Clear();
    artist.DrawGlyph (0xE050, 10.0f, 50.0f);
    EXPECT_EQ (artist.Texts(), juce::StringArray ({ "G" }));
    const auto fonts = artist.Calls ("SetFont");
    // The two calls are the change to the substitute font and the change back.
    ASSERT_EQ (fonts.size(), 2u);
    EXPECT_EQ (fonts[0].args[0], gDefaultTextFont.index);
    EXPECT_EQ (fonts[0].args[2], 15); // 15 at the music font's own size
    // The x offset of 96 is one full size. Adding 24 before the division hardly moves it: (15 * 96
    // + 24) / 96 = 15 in integers, so the text starts at 25.
    EXPECT_EQ (artist.Calls ("TextLeft")[0].args[0], 10 + (15 * 96 + 24) / 96); // offsets in 1/96 of the size
    EXPECT_EQ (artist.GetFontSpec().index, gDefaultMusicFont.index); // restored

    artist.Clear();
    artist.DrawGlyph (0xE062, 10.0f, 50.0f);
    // With an unusable entry the glyph comes from the music font itself. The entry in the caller's
    // map is zeroed as well, so the map passed to SetScoreFonts is written to and must outlive the
    // artist's use of it.
    EXPECT_EQ (artist.Texts(), juce::StringArray ({ "<E062>" }));
    EXPECT_EQ (map[1].symbol, 0);
    EXPECT_EQ (map[1].xOffset, 0);
    EXPECT_EQ (map[1].yOffset, 0);
}

TEST_F (ArtistTest, SmallOperations)
{
    CRecordingArtist artist;
    artist.SetFontInfo (gDefaultTextFont);
    artist.Clear();

    // With the second and third arguments equal there is no span to fill, and nothing is drawn.
    artist.DrawBrace (10, 50, 50, 20);
    EXPECT_TRUE (artist.Calls().empty());

    artist.DrawHandle (100, 100, 10, true, false);
    // For size 10 the square reaches one pixel further on each side, 12 wide, and is centred on
    // the point: 100 - 6 = 94. While printing, handles are left out.
    EXPECT_EQ (artist.Drawn(), "FillRect(94,94,12,12)\nFillRect(94,94,12,12)");
    artist.Clear();
    gFlags[kFlagPrinting] = 1;
    artist.DrawHandle (100, 100, 10, true, false);
    EXPECT_TRUE (artist.Calls().empty());
    gFlags[kFlagPrinting] = 0;

    TPoint a { 40, 20 }, b { 40, 20 };
    artist.UseMusicFont (-1, -1.0f);
    const float w = artist.GetCharWidthF (0xEAA4);
    // With both ends on the same point one glyph is still drawn, and its width is returned cut to
    // a whole number.
    EXPECT_EQ (artist.DrawGlyphLine (a, b, 0xEAA4), (int) w);
    EXPECT_EQ (artist.Calls ("TextRotated").size(), 1u);

    TPoint c { 100, 10 }, d { 10, 10 };
    // The points are passed by reference and come back swapped if they ran right to left, so a
    // caller that needs its original order must keep copies.
    artist.DrawGlyphLine (c, d, 0);
    EXPECT_EQ (c.x, 10); // ordered left to right in place
}

TEST_F (ArtistTest, EraseRectLeavesBlack)
{
    CImageArtist artist (20, 20, juce::Colours::transparentBlack);
    artist.SetColorIndex (1);
    const int r[4] = { 0, 0, 5, 5 };
    // Erasing paints white and leaves black as the current colour, replacing the red set above. A
    // caller that goes on drawing in colour has to set it again.
    artist.EraseRect (r);
    EXPECT_EQ (artist.GetImage().getPixelAt (2, 2).getARGB(), 0xFFFFFFFFu);
    artist.FillRectF (10, 10, 5, 5);
    EXPECT_EQ (artist.GetImage().getPixelAt (12, 12).getARGB(), 0xFF000000u);
}

TEST_F (ArtistTest, FitTextScalesTheContextFontOnly)
{
    CImageArtist artist (10, 10);
    artist.SetFontInfo (gDefaultTextFont);
    const float plain = artist.GetGraphics()->getCurrentFont().getStringWidthFloat ("Wide");
    artist.FitText ("Wide", plain * 2.0f);
    // The drawn width may miss the target by up to 0.11 of the unscaled width.
    EXPECT_NEAR (artist.GetGraphics()->getCurrentFont().getStringWidthFloat ("Wide"), plain * 2.0f, plain * 0.11f);
    // The recorded font stays at size 10, because fitting changes the graphics context and not the
    // artist's own font state.
    EXPECT_EQ (artist.GetFontSpec().size, 10.0f);
    artist.FitText ("Wide", 0.2f); // below a pixel: stops at the smallest scale
    // An empty string has no width to scale from; the call just has to return.
    artist.FitText ("", 50.0f);
}
