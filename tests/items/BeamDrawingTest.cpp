// Beams on laid-out pages: the stems and bands they draw, the reviewed reference picture, hit
// testing and dragging.
#include <gtest/gtest.h>
#include "drawing/CArtist.h"
#include <cmath>
#include "score/TLayoutContext.h"
#include "support/FixturePlace.h"
#include "TestPaths.h"
#include "NoteFixture.h"
#include "items/CAutoBeam.h"
#include "items/CBeam.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CImageArtist.h"
#include "drawing/CRecordingArtist.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "support/DrawingFixture.h"
#include "support/ReferenceImage.h"
#include "score/TDragInfo.h"
#include "score/TRecordChain.h"

namespace
{
// Clocks and `index` go together: in this file value 2 lasts 960 clocks, 4 lasts 240, 5 lasts 120
// and 6 lasts 60. A triplet eighth, `tupletTop` 3 and `tupletBot` 2, takes 240 * 2 / 3 = 160, so
// its neighbours are written 160 apart. The clocks must be worked out by hand; `Build` does not
// derive or check them.
struct TNoteSpec
{
    int clock, index, sPos, dots = 0, tupletTop = 0, tupletBot = 0;
};

// Each test calls `Build`, takes beams from the finished score and draws them through a recording
// artist, or measures them with `CalcEnds`. The beams are raw pointers into `score`, so they are
// valid only until the next `Build` or `TearDown`.
class BeamDrawing : public DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        UseFirstStartFonts();
    }
    void TearDown() override
    {
        // The flags are globals and outlive the test, so they are cleared here, where they are
        // reset even when an ASSERT has left the test early.
        gFlags[kFlagOption] = 0;
        gFlags[kFlagPageImage] = 0;
        // The score goes before the base fixture is torn down, the reverse of the order of setup.
        score.reset();
        DrawingFixture::TearDown();
    }

    // A one-track score of `bars` measures whose notes are given per bar, beamed by the meter
    // and laid out at zoom 200 (a staff space of 12.5 pixels).
    void Build (const std::vector<std::vector<TNoteSpec>>& bars, int zoom = 200)
    {
        // Calling `Build` again in one test destroys the previous score with its bars and beams,
        // so pointers must be fetched afresh.
        score = std::make_unique<CScore>();
        CScore* s = score.get();
        s->SetupNewScore (LayoutContextOf (s, &gScreenArtist, {}), 1, (int) bars.size(), false);
        for (int b = 0; b < (int) bars.size(); ++b)
        {
            CTrkBar* tb = s->GetTrkBar (0, b);
            for (const auto& n : bars[(size_t) b])
            {
                auto* note = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, n.clock, true));
                TInsertRecord rec;
                rec.clock = n.clock;
                rec.value = n.index;
                rec.sPos = n.sPos;
                rec.dots = n.dots;
                // No stem direction is asked for. The tests count on position -4 giving up stems
                // and 4 giving down stems.
                rec.stemDir = 0;
                rec.tupletTop = n.tupletTop;
                rec.tupletBot = n.tupletBot;
                note->IBarItemAt (ChainOf (*tb), rec);
                // The ratio goes on the note as well as in the record. These fields are bytes, so
                // a number above 255 would be cut off.
                note->m_tupletTop = (uint8_t) n.tupletTop;
                note->m_tupletBot = (uint8_t) n.tupletBot;
            }
        }
        // Numbering, slots and beat charts wait until the notes of all bars are in, and the first
        // layout follows them.
        s->Renumber (false);
        for (int b = 0; b < (int) bars.size(); ++b)
        {
            s->GetTrkBar (0, b)->RedoSlots (0, 0x7fff);
            s->GetBar (b)->BuildBeatChart (LayoutContextOf (s->GetBar (b)->m_pScore, &gScreenArtist, {}), true);
        }
        s->Recalc (LayoutContextOf (s, &gScreenArtist, {}));
        s->FormatSystems (LayoutContextOf (s, &gScreenArtist, {}), false, false, 0, nullptr);
        // Beaming runs on a score that has already been laid out once, which is why charts and
        // layout are done a second time below.
        for (int b = 0; b < (int) bars.size(); ++b)
            s->GetTrkBar (0, b)->AutoBeam (LayoutContextOf (s, &gScreenArtist, {}));
        // spaced again now that the notes are beamed: a beamed note asks no room for a flag
        for (int b = 0; b < (int) bars.size(); ++b)
            s->GetBar (b)->BuildBeatChart (LayoutContextOf (s->GetBar (b)->m_pScore, &gScreenArtist, {}), true);
        s->Recalc (LayoutContextOf (s, &gScreenArtist, {}));
        s->FormatSystems (LayoutContextOf (s, &gScreenArtist, {}), false, false, 0, nullptr);
        // The zoom is set last, so both layout passes run at the new score's own zoom and this
        // value affects only later measuring and drawing. At 100 a staff space is half of the 12.5
        // pixels, 6.25.
        s->m_zoomPct = (int16_t) zoom;
    }

    CTrkBar* Bar (int b) { return score->GetTrkBar (0, b); }
    std::vector<CBeam*> Beams (int b)
    {
        std::vector<CBeam*> v;
        // A null `p` starts the walk, and `GetNextItem` moves it on until no beam is left. Beams
        // marked deleted may turn up too, so a test that rebeams a bar has to check `IsDeleted`.
        for (CScoreItem* p = nullptr; Bar (b)->GetNextItem (p, BEAM_OBJ);)
            v.push_back (static_cast<CBeam*> (p));
        return v;
    }
    // The staff of bar b, found from its records.
    CStaff* StaffOf (int b) { return ChainOf (*Bar (b)).staff; }
    // Draws the beam of bar `bar` through artist.
    void DrawBeam (CBeam* beam, int bar, CArtist& artist)
    {
        // The font is chosen on the artist before drawing and stays chosen, so a test can ask the
        // same artist for a glyph width afterwards.
        artist.UseMusicFont (-1, StaffOf (bar)->GetMusicFontSize (score.get(), 0));
        TDrawContext dc = ItemDrawContext (artist, *score, Bar (bar));
        // The clip is larger than the 2000 by 1000 artists used here, so it does not cut the beam
        // off.
        dc.clip = { 0, 0, 4000, 4000 };
        beam->Draw (dc);
    }
    // Stems are recognised by the call that draws them, as x, y, width and height. Counts in the
    // tests hold only while beam drawing uses `FillRectF` for nothing else.
    static std::vector<CRecordingArtist::TCall> Stems (const CRecordingArtist& a) { return a.Calls ("FillRectF"); }
    // Bands are filled paths; the tests read their arguments as the left, top, width and height of
    // the path's bounds.
    static std::vector<CRecordingArtist::TCall> Bands (const CRecordingArtist& a) { return a.Calls ("FillPath"); }

    std::unique_ptr<CScore> score;
};
} // namespace

TEST_F (BeamDrawing, StemsRunFromTheHeadsToTheBeam)
{
    Build ({ { { 0, 4, -4 }, { 240, 4, -3 }, { 480, 4, -2 }, { 720, 4, -3 } } });
    auto beams = Beams (0);
    ASSERT_EQ (beams.size(), 1u);
    CBeam* beam = beams[0];
    ASSERT_TRUE (beam->IsLeftUp());
    CRecordingArtist artist (2000, 1000);
    DrawBeam (beam, 0, artist);
    const TBeamLine l = beam->CalcEnds (FixturePlace (*Bar (0), &artist));
    // The band's thickness in pixels, taken as at least one pixel.
    const float T = std::max (1.0f, StaffOf (0)->PageToPixelsF (score.get(), score->m_engraver.beamLineUnits, 0));
    const auto stems = Stems (artist);
    ASSERT_EQ (stems.size(), 4u);
    // up stems: FillRectF (x - width, tip, width, length); the end notes reach the top edge
    const auto& first = stems.front().args;
    const auto& last = stems.back().args;
    EXPECT_NEAR (first[1], l.y1, 1.0);
    EXPECT_NEAR (last[1], l.y2, 1.0);
    // the stem stands at the right side of the head
    const float W = artist.GetGlyphWidthF (0xE0A4);
    EXPECT_NEAR (first[0] + first[2], score->GetBar (0)->SlotToX (beam->GetSlot(), StaffOf (0)) + W, 1.5);
    // an inner stem ends in the middle of the band
    const auto& inner = stems[1].args;
    // The beam's line is taken at the stem's right edge, x plus width, since a sloping beam has a
    // different height at each stem.
    const float lineY = (float) YOnLine (l.x1, l.y1, l.x2, l.y2, (int) (inner[0] + inner[2]));
    EXPECT_NEAR (inner[1], lineY + T / 2.0f, 1.5);
    // one band: the primary line
    EXPECT_EQ (Bands (artist).size(), 1u);
}

TEST_F (BeamDrawing, BrokenBeamShowsItsEndsOnly)
{
    Build ({ { { 0, 5, -4 }, { 120, 5, -4 }, { 240, 5, -4 }, { 360, 5, -4 } } });
    auto beams = Beams (0);
    ASSERT_EQ (beams.size(), 1u);
    beams[0]->SetBeamFlag (CBeam::kBroken, true);
    CRecordingArtist artist (2000, 1000);
    DrawBeam (beams[0], 0, artist);
    EXPECT_EQ (Stems (artist).size(), 2u);
    const auto bands = Bands (artist);
    // Sixteenths have two beam lines, and each leaves one piece at either end: 2 * 2 = 4.
    ASSERT_EQ (bands.size(), 4u); // two parts of each of two lines
    // Each piece is one and a half staff spaces long, 12.5 * 1.5 = 18.75 pixels at this zoom.
    const float part = StaffOf (0)->GetSpaceSize (score.get(), 0) * 1.5f;
    for (const auto& b : bands)
        EXPECT_NEAR (b.args[2], part, 2.0);
}

TEST_F (BeamDrawing, TupletNumbersStandBesideTheBeam)
{
    for (bool up : { true, false })
    {
        // Tells which of the two passes failed.
        SCOPED_TRACE (up);
        const int pos = up ? -4 : 4;
        Build ({ { { 0, 4, pos, 0, 3, 2 }, { 160, 4, pos, 0, 3, 2 }, { 320, 4, pos, 0, 3, 2 } } });
        auto beams = Beams (0);
        ASSERT_EQ (beams.size(), 1u);
        ASSERT_EQ (beams[0]->GetSegment (0)->tuplet, 3);
        CRecordingArtist artist (2000, 1000);
        DrawBeam (beams[0], 0, artist);
        const auto texts = artist.Calls ("TextCenter");
        ASSERT_EQ (texts.size(), 1u);
        EXPECT_EQ (CRecordingArtist::Encode (texts[0].text), "<E883>");
        const TBeamLine l = beams[0]->CalcEnds (FixturePlace (*Bar (0), &artist));
        const float space = StaffOf (0)->GetSpaceSize (score.get(), 0);
        ASSERT_GT (space, 7.0f);
        // The line is taken at the number's own x, so this checks only its height, not whether it
        // is centred along the beam.
        const double midY = YOnLine (l.x1, l.y1, l.x2, l.y2, (int) texts[0].args[0]);
        // With a space of 12.5 the number's y is about 3 pixels above the line for up stems and
        // about 29 below it for down stems.
        EXPECT_NEAR (texts[0].args[1], up ? midY - space / 4.0 : midY + 2.3 * space, 1.5);
    }
}

TEST_F (BeamDrawing, LeftFeatheringFansOutToTheRight)
{
    Build ({ { { 0, 5, -4 }, { 120, 5, -4 }, { 240, 5, -4 }, { 360, 5, -4 } } });
    auto beams = Beams (0);
    ASSERT_EQ (beams.size(), 1u);
    CBeam* beam = beams[0];
    ASSERT_EQ (beam->m_numSegments, 2);
    beam->SetBeamFlag (CBeam::kLeftFeathered, true);
    CRecordingArtist artist (2000, 1000);
    DrawBeam (beam, 0, artist);
    const auto bands = Bands (artist);
    ASSERT_EQ (bands.size(), 2u);
    const float T = std::max (1.0f, StaffOf (0)->PageToPixelsF (score.get(), score->m_engraver.beamLineUnits, 0));
    const float G = StaffOf (0)->PageToPixelsF (score.get(), score->m_engraver.beamGapUnits, 0);
    // The gap between lines gets one extra pixel when two thicknesses fit into one staff space.
    const float step = 2.0f * T <= StaffOf (0)->GetSpaceSize (score.get(), 0) ? G + 1.0f : G;
    // a flat beam: the second band's top edge starts at the primary's and ends 4/3 of a line lower
    const double primaryTop = bands[0].args[1];
    const double secondTop = bands[1].args[1];
    const double secondHeight = bands[1].args[3];
    EXPECT_NEAR (secondTop, primaryTop, 1.0);
    // The path's bounds hold the band's thickness plus its fall, so taking off `T` leaves the
    // fall. With `T` 6 and `step` 3 that would be (3 + 6) * 4 / 3 = 12 pixels.
    EXPECT_NEAR (secondHeight - T, (step + T) * 4.0 / 3.0, 1.5);
}

TEST_F (BeamDrawing, BeamIntoADeletedBarEndsAtItsOwnBar)
{
    Build ({ { { 0, 4, -4 }, { 240, 4, -4 } } });
    auto beams = Beams (0);
    ASSERT_EQ (beams.size(), 1u);
    CBeam* beam = beams[0];
    // The score has one bar, number 0, so end bar 1 does not exist.
    beam->SetEnd (1, 100, 0); // its end bar is gone
    // `DrawBeam` is not used here, so the font has to be chosen by hand before widths are
    // measured.
    gScreenArtist.UseMusicFont (-1, StaffOf (0)->GetMusicFontSize (score.get(), 0));
    const TBeamLine l = beam->CalcEnds (FixturePlace (*Bar (0), &gScreenArtist));
    const float W = gScreenArtist.GetGlyphWidthF (0xE0A4);
    // The end falls back to slot 1023 of the beam's own bar, plus the head's width when the last
    // stem points up.
    EXPECT_NEAR (l.x2, score->GetBar (0)->SlotToX (1023, StaffOf (0)) + (beam->IsRightUp() ? W : 0.0f), 1.0);
    EXPECT_EQ (beam->GetEndBar(), 1); // drawing leaves the record alone
}

TEST_F (BeamDrawing, HitKindsWithinTwoPixelsAtFullSize)
{
    Build ({ { { 0, 4, -4 }, { 240, 4, -2 } } }, 100);
    auto beams = Beams (0);
    ASSERT_EQ (beams.size(), 1u);
    CBeam* beam = beams[0];
    const TBeamLine l = beam->CalcEnds (FixturePlace (*Bar (0), &gScreenArtist));
    // The reach of a hit is two page units turned into pixels, so the points below follow the
    // zoom.
    const int r = (int) beam->PageToPixels (score.get(), 2.0f);
    ASSERT_LE (r, 6);
    struct Case
    {
        const char* name;
        TPoint pt;
        int kind; // -1 no hit
    };
    const int mx = (l.x1 + l.x2) / 2;
    const int my = YOnLine (l.x1, l.y1, l.x2, l.y2, mx);
    // The end points are probed at exactly `r`, which must still hit, and at `r` + 1, which must
    // miss. Kinds 0, 100 and 1 stand for the start, the end and the body; the drag tests pass the
    // same numbers.
    const Case cases[] = {
        { "start", { l.x1 + r, l.y1 - r }, 0 },
        { "end", { l.x2 - r, l.y2 + r }, 100 },
        { "body", { mx, my + 1 }, 1 },
        { "above the body", { mx, my - 3 }, -1 },
        { "beyond the end", { l.x2 + r + 1, l.y2 }, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        THitInfo hit {};
        // A value that no case expects, so a hit that returns true without setting `kind` fails.
        hit.kind = -99;
        EXPECT_EQ (beam->HitTest (FixturePlace (*Bar (0), &gScreenArtist), c.pt, hit), c.kind >= 0);
        if (c.kind >= 0)
        {
            EXPECT_EQ (hit.kind, c.kind);
        }
    }
    const TRect box = beam->GetRect (FixturePlace (*Bar (0), &gScreenArtist));
    EXPECT_LE (box.x, l.x1);
    EXPECT_GE (box.x + box.w, l.x2);
    EXPECT_TRUE (beam->IsInRect (FixturePlace (*Bar (0), &gScreenArtist), TRect { mx - 2, my - 2, 4, 4 }));
    EXPECT_FALSE (beam->IsInRect (FixturePlace (*Bar (0), &gScreenArtist), TRect { mx - 2, my - 200, 4, 4 }));
}

TEST_F (BeamDrawing, AltDragTogglesFeatheringOnce)
{
    Build ({ { { 0, 5, -4 }, { 120, 5, -4 }, { 240, 5, -4 }, { 360, 5, -4 } } });
    CBeam* beam = Beams (0)[0];
    ASSERT_EQ (beam->m_numSegments, 2);
    const int startPos = beam->m_startSPos;
    TDragInfo drag;
    drag.option = true;
    drag.hit.kind = 100;
    // Ten moves of one drag share one `TDragInfo`. If each move toggled the flag, an even number
    // would leave it off, so finding it on shows that the drag remembers its toggle.
    for (int i = 0; i < 10; ++i)
    {
        drag.dy = 40;
        drag.pixelDY = 5;
        beam->DragBy (drag);
    }
    EXPECT_TRUE (beam->Has (CBeam::kRightFeathered));
    EXPECT_FALSE (beam->Has (CBeam::kLeftFeathered));
    // The moves carried a vertical distance, yet with the modifier held the beam's start position
    // stays put.
    EXPECT_EQ (beam->m_startSPos, startPos);
    // a new drag toggles it back
    TDragInfo again;
    again.option = true;
    again.hit.kind = 100;
    beam->DragBy (again);
    EXPECT_FALSE (beam->Has (CBeam::kRightFeathered));

    // without modifiers the end follows the pointer
    TDragInfo plain;
    plain.place = PlaceOf (ChainOf (*Bar (0)), &gScreenArtist);
    plain.hit.kind = 100;
    // A staff space of 12.5 is cut to 12, so the end should rise by 12 pixels while the start
    // stays exactly where it was.
    plain.pixelDY = -(int) StaffOf (0)->GetSpaceSize (score.get(), 0);
    plain.dy = -100;
    const TBeamLine before = beam->CalcEnds (FixturePlace (*Bar (0), &gScreenArtist));
    beam->DragBy (plain);
    const TBeamLine after = beam->CalcEnds (FixturePlace (*Bar (0), &gScreenArtist));
    EXPECT_NEAR (after.y2, before.y2 + plain.pixelDY, 1.0);
    EXPECT_EQ (after.y1, before.y1);
    // Finishing the drag must keep the end where the last move left it, to within a pixel.
    beam->EndDrag (plain);
    EXPECT_NEAR (beam->CalcEnds (FixturePlace (*Bar (0), &gScreenArtist)).y2, after.y2, 1.0);
}

TEST_F (BeamDrawing, TremoloStrokesStayBetweenTheStems)
{
    Build ({ { { 0, 2, -4 }, { 960, 2, -4 } } });
    CAutoBeam beamer;
    // Two notes of 960 clocks are beamed here by hand: `Init`, then the candidates in bar order,
    // then `MakeBeams`.
    beamer.Init (LayoutContextOf (score.get(), &gScreenArtist, {}), Bar (0), false, 2, false);
    for (CScoreItem* p = nullptr; Bar (0)->GetNextNoteRestAll (p);)
        beamer.AddCandidate (static_cast<CBarItem*> (p), Bar (0));
    ASSERT_TRUE (beamer.MakeBeams (nullptr));
    CBeam* beam = nullptr;
    // The bar may still hold other or deleted beams, so the live tremolo beam is looked up by its
    // flag.
    for (CBeam* b : Beams (0))
        if (! b->IsDeleted() && b->Has (CBeam::kIsTremolo))
            beam = b;
    ASSERT_NE (beam, nullptr);
    // Both ends are pulled far in both directions. The start offset may not drop below 0 nor the
    // end offset rise above 0, which would carry a stroke past its note. The offsets carry over
    // from one drag to the next.
    for (int kind : { 0, 100 })
        for (int dx : { -500, 500 })
        {
            TDragInfo drag;
            drag.hit.kind = kind;
            drag.dx = dx;
            beam->DragBy (drag);
            for (int i = 0; i < beam->m_numSegments; ++i)
            {
                EXPECT_GE (beam->GetSegment (i)->startHOffset, 0);
                EXPECT_LE (beam->GetSegment (i)->endHOffset, 0);
            }
        }
    CRecordingArtist artist (2000, 1000);
    DrawBeam (beam, 0, artist);
    EXPECT_GE (Bands (artist).size(), 2u);
}

// Two measures of beamed groups drawn on the page, compared with the reviewed picture.
TEST_F (BeamDrawing, MeasureMatchesReviewedPicture)
{
    // Both bars fill 1920 clocks. In the first, the dotted eighth lasts 240 * 1.5 = 360, so the
    // sixteenth after it starts at 1440 + 360 = 1800 and ends at 1920.
    Build ({ { { 0, 4, -4 }, { 240, 4, -3 }, { 480, 4, -1 }, { 720, 4, 1 }, // rising eighths
               { 960, 5, 4 }, { 1080, 5, 3 }, { 1200, 5, 2 }, { 1320, 5, 1 }, // falling 16ths, stems down
               { 1440, 4, -2, 1 }, { 1800, 5, -1 } },                         // dotted eighth + 16th
             { { 0, 4, 0, 0, 3, 2 }, { 160, 4, 1, 0, 3, 2 }, { 320, 4, 2, 0, 3, 2 }, // triplet
               { 480, 4, -5 }, { 720, 5, -3 }, { 840, 5, -3 },                     // eighth and two 16ths
               { 960, 6, -2 }, { 1020, 6, -1 }, { 1080, 6, 0 }, { 1140, 6, 1 },     // 32nds
               { 1200, 5, -2 }, { 1320, 5, -2 }, { 1440, 4, 3 }, { 1680, 4, 5 } } },
           100);
    gFlags[kFlagPageImage] = 1;
    CScore* s = score.get();
    const int w = s->GetScreenPageWidth(), h = s->GetScreenPageHeight();
    CImageArtist artist (w, h);
    const TRect clip = { 0, 0, w, h };
    s->GetPage (0)->Draw (PageDrawContext (artist, *s, clip));
    // the first system
    CLine& line = s->Lines()[0];
    CStaff* staff = line.GetStaff (0);
    // The crop starts 90 pixels above the staff's top line, or at the page edge if that is nearer,
    // and is 200 high, leaving 110 below that line when not clamped.
    const int top = std::max (0, staff->GetTopLineY (line.GetPage(), 0) - 90);
    const int left = std::max (0, s->GetBar (0)->GetLeft() - 10);
    const int right = std::min (w, s->GetBar (1)->GetRight() + 10);
    // A clipped JUCE image shares its pixels with the page; the copy makes the crop independent.
    const juce::Image crop = artist.GetImage().getClippedImage ({ left, top, right - left, 200 }).createCopy();
    const auto output = OutputFile ("items-beams-measure.png");
    {
        // JUCE opens an existing file at its end, so the position is reset and the old content cut
        // before writing. The inner block closes the stream before the comparison gets the file,
        // and the picture is on disk even when the comparison fails.
        juce::FileOutputStream out (output);
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (crop, out));
    }
    const juce::File referenceFile = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("items/beams-measure.png");
    ExpectMatchesReference (crop, output, referenceFile, 48, 40);
}
