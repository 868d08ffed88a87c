// One staff drawn through the image artist with the installed fonts, compared with a
// reviewed reference picture.
#include <gtest/gtest.h>
#include "TestPaths.h"
#include "drawing/CImageArtist.h"
#include "drawing/SymbolTables.h"
#include "support/DrawingFixture.h"
#include "support/ReferenceImage.h"

namespace
{
constexpr int kSpace = 10;   // staff space in pixels; the music font is three spaces
constexpr int kMiddle = 100; // middle line
constexpr float kLine = 1.0f;

int StaffY (int staffPos) { return kMiddle - staffPos * kSpace / 2; }

// A stemmed black note with its head at staffPos; returns the stem's x.
float BeamedHead (CArtist& artist, float x, int staffPos, int tipY)
{
    const int y = StaffY (staffPos);
    artist.DrawGlyph (0xE0A4, x, (float) y);
    const float stemX = x + (float) artist.GetCharWidth (0xE0A4);
    artist.DrawStem (y, tipY, true, stemX, 1.2f);
    return stemX;
}

void DrawScene (CImageArtist& artist)
{
    artist.SetColorIndex (0);
    artist.DrawStaffLines (0x7C0, 10.0f, (float) kMiddle, 580.0f, (float) kSpace, kLine);
    artist.UseMusicFont (-1, -1.0f);

    artist.DrawClef (0, 0, 18.0f, (float) StaffY (-2));
    artist.DrawGlyph (gAccidentalGlyphs[1], 52.0f, (float) StaffY (4));  // F sharp
    artist.DrawGlyph (gAccidentalGlyphs[1], 62.0f, (float) StaffY (1));  // C sharp
    DrawMeterDigits (artist, 80, StaffY (2), StaffY (-2), 4, 4, false);

    // Quarter notes, one with ledger lines, one with a dot.
    const int headWidth = artist.GetCharWidth (0xE0A4);
    artist.DrawGlyph (0xE1D5, 120.0f, (float) StaffY (-1));
    artist.DrawLedgerLines (kMiddle, -6, headWidth, 160.0f, (float) kSpace, kLine);
    artist.DrawGlyph (0xE1D5, 160.0f, (float) StaffY (-6));
    artist.DrawGlyph (0xE1D6, 200.0f, (float) StaffY (5));
    artist.DrawDot (StaffY (5), 200.0f + (float) headWidth + 3.0f);
    artist.DrawRest (StaffY (0), 3, 240.0f);
    artist.DrawBarline (0, 0, 275.0f, (float) StaffY (4), (float) StaffY (-4), kLine);

    // Four beamed eighths under a slur.
    const int tip = StaffY (6);
    const float x1 = BeamedHead (artist, 295.0f, -1, tip);
    BeamedHead (artist, 325.0f, 0, tip);
    BeamedHead (artist, 355.0f, 1, tip);
    const float x4 = BeamedHead (artist, 385.0f, 2, tip);
    TPoint a { (int) x1 - 1, tip }, b { (int) x4, tip }, c = a, d = b;
    artist.DrawBeamPath (a, b, c, d, 5.0f, false, 0, 0.0f, false, false);
    int slur[8] = { 298, StaffY (-3) + 2, 322, StaffY (-8), 366, StaffY (-8), 392, StaffY (0) + 4 };
    artist.DrawCurve (slur, 0, 3.0f, 0.0f);

    // A flat eighth with its flag, a sixteenth, then the final barline.
    artist.DrawGlyph (gAccidentalGlyphs[2], 420.0f, (float) StaffY (3));
    artist.DrawGlyph (0xE1D7, 432.0f, (float) StaffY (3));
    artist.DrawGlyph (0xE1D9, 470.0f, (float) StaffY (-2));
    artist.DrawBarline (4, 2, 590.0f, (float) StaffY (4), (float) StaffY (-4), kLine);

    // Text: a tempo word and a chord symbol with a glyph accidental.
    artist.SetFontInfo (gDefaultTextFont);
    artist.SetFontStyle (1);
    artist.TextLeft ("Allegro", 20.0f, 40.0f);
    TFontInfo chord = gLabelFont;
    chord.size = 16;
    artist.SetFontInfo (chord);
    artist.DrawChordName ("F# m7", chord, 0, false, 300.0f, 40.0f);
    artist.SetColorIndex (5);
    artist.DrawStyledLine (3, 420.0f, 150.0f, 580.0f, 150.0f, 1.0f);
    artist.NumberRight (12, 580.0f, 175.0f);
}
} // namespace

class ReferenceImageTest : public DrawingFixture
{
};

TEST_F (ReferenceImageTest, StaffMatchesReviewedPicture)
{
    CImageArtist artist (600, 200);
    DrawScene (artist);
    const auto output = OutputFile ("drawing-staff.png");
    ASSERT_TRUE (artist.SavePng (output));

    // Anti-aliasing may shift a little between renderer versions; drawing faults move far more.
    ExpectMatchesReference (artist.GetImage(), output, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("drawing/staff.png"), 48, 20);
}
