// The items' own hit tests answer from the place they are handed: its measure, staff and track
// bar, whatever measure the current records name meanwhile.
#include <gtest/gtest.h>
#include "MarkItemsFixture.h"
#include "items/CAutoBeam.h"
#include "items/CBarre.h"
#include "items/CBeam.h"
#include "items/CEnding.h"
#include "items/CGrLine.h"
#include "items/CTieType.h"
#include "items/ItemGeometry.h"
#include "score/TInsertRecord.h"
#include "score/TItemPlace.h"
#include "score/TLayoutContext.h"

namespace
{
// Lays out four measures on two systems and beams the first two notes, so that a question about
// one measure can be asked while others, on its own system and on the next, stand beside it.
class ItemHitPlace : public MarkItemsFixture
{
protected:
    // Four measures, two a system; the first starts with two beamed eighths.
    void SetUp() override
    {
        MarkItemsFixture::SetUp();
        const std::vector<TSpanNote> quarters = { { 0, 3, 0 }, { 480, 3, 0 }, { 960, 3, 0 }, { 1440, 3, 0 } };
        Build ({ { { 0, 4, -1 }, { 240, 4, -1 }, { 480, 3, 0 }, { 960, 3, 0 }, { 1440, 3, 0 } }, quarters, quarters, quarters }, 2);
        ASSERT_NE (score->GetBar (0)->GetLine(), score->GetBar (3)->GetLine());
        CAutoBeam beamer;
        beamer.Init (LayoutContextOf (score.get(), &gScreenArtist, {}), Bar (0), false, 0, false);
        // Notes of index 4 are the two eighths at clocks 0 and 240. The quarters are passed over,
        // so the beamer gets one pair to join and the first test can count on a single beam.
        for (CNote* n : Notes (0))
            if (n->GetNoteIndex() == 4)
                beamer.AddCandidate (n, Bar (0));
        ASSERT_TRUE (beamer.MakeBeams (nullptr));
    }

    // The place holds pointers and owns nothing, so the artist and the score must outlive it. The
    // staff is taken from the measure's own line, so bar 3 would get the staff of the second
    // system.
    TItemPlace PlaceOfBar (int b, CArtist& artist)
    {
        CBar* bar = score->GetBar (b);
        return { &artist, bar, bar->GetLine()->GetStaff (0), Bar (b), &score->m_engraver };
    }
};
} // namespace

TEST_F (ItemHitPlace, ItemsAnswerFromTheirPlaceWhateverTheCurrentRecords)
{
    CRecordingArtist artist (1600, 1600);
    MeasureWith (0, artist);
    const TItemPlace at = PlaceOfBar (0, artist);

    CEnding made;
    made.IBarItem (0, 0, 0);
    made.InitJumper (CJumper::kFirstEnding, LayoutContextOf (score.get(), &artist, {}));
    made.m_targetBar = 1;
    auto* ending = static_cast<CEnding*> (score->GetBar (0)->AddItem (&made));
    CGrLine lineRecord;
    lineRecord.IBarItem (0, 0, 100);
    lineRecord.m_endSlot = 800;
    lineRecord.m_penWidth = 16;
    Insert (0, lineRecord);
    TInsertRecord rec;
    rec.slot = 100;
    static_cast<CBarre*> (Bar (0)->CreateItem (BARRE_OBJ, 0, true))->IBarItemAt (rec);
    // the track bar's records stand where the last insertion left them
    const auto beams = Items<CBeam> (0, BEAM_OBJ);
    const auto lines = Items<CGrLine> (0, GRLINE_OBJ);
    const auto barres = Items<CBarre> (0, BARRE_OBJ);
    ASSERT_EQ (beams.size(), 1u);
    ASSERT_EQ (lines.size(), 1u);
    ASSERT_EQ (barres.size(), 1u);
    CBarre* barre = barres[0];
    barre->SetEnd (0, 900, 0);

    // The points to hit come from the items' own geometry at the same place, so the cases need no
    // fixed coordinates and follow the layout.
    const TBeamLine beamLine = beams[0]->CalcEnds (at);
    TPoint endingStart, endingEnd, lineStart, lineEnd, barreStart, barreEnd;
    ending->GetEndPoints (at, endingStart, endingEnd);
    lines[0]->GetEndPoints (at, lineStart, lineEnd);
    barre->GetEndPoints (at, barreStart, barreEnd);

    struct Case
    {
        const char* name;
        CBarItem* item;
        TPoint pt;
        int kind;
    } cases[] = {
        { "beam's start", beams[0], { beamLine.x1, beamLine.y1 }, 0 },
        { "ending's start corner", ending, endingStart, 1 },
        { "line's start", lines[0], lineStart, 1 },
        { "barre's hook", barre, { barreStart.x + 1, barreStart.y - 1 }, 0 },
    };
    auto hitKind = [&at] (const Case& c) {
        THitInfo hit {};
        // -99 stands for a miss, and it also shows up when HitTest reports a hit without setting
        // the kind.
        hit.kind = -99;
        return c.item->HitTest (at, c.pt, hit) ? hit.kind : -99;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (hitKind (c), c.kind);
    }
}

TEST_F (ItemHitPlace, TheMeasureUnderXIsSoughtOnTheGivenMeasuresSystem)
{
    CBar* first = score->GetBar (0);
    CBar* second = score->GetBar (1);
    // The middle of the second measure, asked for from the first: the search has to move along the
    // system instead of answering with the measure it was given.
    const int x = (second->GetLeft() + second->GetRight()) / 2;
    EXPECT_EQ (BarUnderX (*first, x), second);
    // Past the right end nothing is found, although the score goes on with a third measure on the
    // next system.
    EXPECT_EQ (BarUnderX (*first, first->GetLine()->GetRight() + 50), nullptr);
}

TEST_F (ItemHitPlace, HitToleranceFollowsTheZoomOfThePlacesScore)
{
    CRecordingArtist artist (200, 200);
    const TItemPlace at = PlaceOfBar (0, artist);
    ASSERT_EQ (score->GetZoom(), 200);
    CScore other; // the current score is another one, at its own zoom
    // At zoom 200 a tolerance of 2 becomes 4; taken from this other score at 100 it would stay 2.
    // A tolerance of 5 would become 10 and is cut to 6.
    other.m_zoomPct = 100;
    EXPECT_EQ (CTieType::Tolerance (at, 2), 4);
    EXPECT_EQ (CTieType::Tolerance (at, 5), 6); // at most 6
    EXPECT_EQ (CTieType::Tolerance (TItemPlace {}, 2), 2); // no measure: full size
}
