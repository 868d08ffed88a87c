// A beam whose notes run over a system break: drawn once on each system, each part over
// its own notes.
#include "items/SpannerFixture.h"
#include "drawing/CRecordingArtist.h"
#include "items/CAutoBeam.h"
#include "items/CBeam.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/TLayoutContext.h"
#include "support/DrawingFixture.h"

TEST_F (SpannerFixture, BeamAcrossASystemBreakDrawsOnBothSystems)
{
    // two eighths at the end of the first measure, two at the start of the second, one
    // measure a system
    Build ({ { { 0, 1, -1 }, { 1440, 4, -1 }, { 1680, 4, -1 } }, { { 0, 4, -1 }, { 240, 4, -1 }, { 480, 2, -1 } } }, 1);
    CLine* l0 = score->GetBar (0)->GetLine();
    CLine* l1 = score->GetBar (1)->GetLine();
    ASSERT_NE (l0, l1);
    CAutoBeam beamer;
    beamer.Init (LayoutContextOf (score.get(), &gScreenArtist, {}), Bar (0), false, 0, false);
    for (int b = 0; b < 2; ++b)
        for (CNote* n : Notes (b))
            if (n->GetNoteIndex() == 4)
                beamer.AddCandidate (n, Bar (b));
    ASSERT_TRUE (beamer.MakeBeams (nullptr));
    auto beams = Items<CBeam> (0, BEAM_OBJ);
    ASSERT_EQ (beams.size(), 1u);
    ASSERT_EQ (beams[0]->GetEndBar(), 1);

    CRecordingArtist artist (score->GetScreenPageWidth(), score->GetScreenPageHeight());
    const TRect pageClip = { 0, 0, score->GetScreenPageWidth(), score->GetScreenPageHeight() };
    score->GetPage (0)->Draw (PageDrawContext (artist, *score, pageClip));
    ASSERT_TRUE (artist.SavePng (OutputFile ("beam-across-systems.png")));
    // the beam's bands with the clip in force when each was filled: all beam bands lie
    // between stems, so every filled path wider than a notehead here is a beam band
    std::vector<std::pair<CRecordingArtist::TCall, CRecordingArtist::TCall>> bands;
    CRecordingArtist::TCall clip;
    for (const auto& c : artist.Calls())
    {
        if (c.name == "ClipToRect")
            clip = c;
        else if (c.name == "FillPath" && c.args[2] > 2 * l0->GetStaff (0)->GetSpaceSize (score.get(), 0))
            bands.push_back ({ clip, c });
    }
    ASSERT_EQ (bands.size(), 2u);
    // the first system's part starts at its first note and runs off the system's right end
    EXPECT_EQ ((int) (bands[0].first.args[0] + bands[0].first.args[2]), l0->GetRight());
    EXPECT_GT (bands[0].second.args[0], l0->GetStavesLeft());
    EXPECT_GE (bands[0].second.args[0] + bands[0].second.args[2], l0->GetRight());
    // the second system's part comes in from the left of its staves and ends at its last note
    EXPECT_EQ ((int) bands[1].first.args[0], l1->GetStavesLeft());
    EXPECT_LT (bands[1].second.args[0], l1->GetStavesLeft());
    CStaff* st = l1->GetStaff (0);
    const float lastX = (float) score->GetBar (1)->SlotToX (Notes (1)[1]->m_slot, st);
    EXPECT_NEAR (bands[1].second.args[0] + bands[1].second.args[2], lastX, 2 * st->GetSpaceSize (score.get(), 0));
    // each system's part lies on its own system's staff
    EXPECT_GT (bands[1].second.args[1], st->GetStaffY (l1->GetPage(), 0) - 6 * st->GetSpaceSize (score.get(), 0));
    EXPECT_LT (bands[0].second.args[1], l1->GetStaff (0)->GetStaffY (l1->GetPage(), 0));
    EXPECT_EQ (score->GetBar (0)->GetLine(), l0);
}
