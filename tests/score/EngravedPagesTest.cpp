// A stored document opened from disk and drawn as engraved pages, compared with reviewed pictures.
#include <algorithm>
#include "score/TLayoutContext.h"
#include <cstring>
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>
#include "drawing/CArtist.h"
#include "items/CPitchUtil.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CImageArtist.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "support/DrawingFixture.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"
#include "../items/NoteFixture.h"
#include <cstring>

#include "EngravedPagesFixture.h"
#include "score/TRecordChain.h"

namespace
{
// The fixture's key and each track's clef: the heads' pitches follow from their positions.
constexpr int kEngravedKey = 2; // B flat major
int EngravedClef (const CTrkBar* tb) { return tb->m_track == 1 ? 1 : 0; }

CNote* AddNote (CTrkBar* tb, std::initializer_list<int> positions, int index, int clock)
{
    auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
    TInsertRecord rec;
    rec.clock = clock;
    rec.value = index;
    rec.sPos = *positions.begin();
    rec.stemDir = 0;
    n->IBarItemAt (ChainOf (*tb), rec);
    n = AddChordHeads (*tb, n, positions);
    for (int i = 0; i < n->GetNumParts(); ++i)
        n->GetHead (i)->pitch = (uint8_t) gPitchUtil.SPosToPitch (n->GetHead (i)->sPos, EngravedClef (tb), kEngravedKey);
    n->SetStemUp (*positions.begin() < 0);
    n->RedoHeads();
    return n;
}

void AddRest (CTrkBar* tb, int index, int clock)
{
    auto* r = static_cast<CRest*> (tb->CreateItem (REST_OBJ, clock));
    TInsertRecord rec;
    rec.clock = clock;
    rec.value = index - 7;
    r->IBarItemAt (rec);
}

// Two tracks (treble and bass clef, two flats, 4/4) of quarter notes, chords, half notes and
// rests over two systems, with a title, composer, copyright, header and footer.
std::unique_ptr<CScore> MakeEngravedScore()
{
    auto score = std::make_unique<CScore>();
    CScore* s = score.get();
    s->SetupNewScore (LayoutContextOf (s, &gScreenArtist, {}), 2, 8, false);
    s->Tracks()[0].SetName ("Flute");
    s->Tracks()[1].SetName ("Cello");
    s->Tracks()[1].SetClef (1, true);
    s->Tracks()[1].SetTransposeClef (1, true); // an untransposed track shows its concert clef
    for (int t = 0; t < 2; ++t)
    {
        s->Tracks()[t].SetKey (kEngravedKey);
        for (auto& line : s->Lines())
            line.GetStaff (t)->SetKey (kEngravedKey);
    }
    for (int b = 0; b < 8; ++b)
    {
        CTrkBar* upper = s->GetTrkBar (0, b);
        CTrkBar* lower = s->GetTrkBar (1, b);
        if (b % 4 == 3)
        {
            AddNote (upper, { -2, 0, 2 }, 2, 0); // half-note chords
            AddNote (upper, { -1, 1 }, 2, 960);
            AddRest (lower, 1, 0);               // whole rest
            continue;
        }
        for (int q = 0; q < 4; ++q)
            if (b == 1 && q == 2)
                AddRest (upper, 3, 480 * q);
            else
                AddNote (upper, { (b + q) % 6 - 3 }, 3, 480 * q);
        AddNote (lower, { 2 - b % 3 }, 2, 0);
        AddNote (lower, { -2, 0 }, 2, 960);
    }
    TTitleItem::SetLines (s->m_titleItems[0], 0, "Engraved Pages");
    TTitleItem::SetLines (s->m_titleItems[2], 0, "A. Composer");
    TTitleItem::SetLines (s->m_titleItems[3], 0, "Score^Parts^Print");
    THeaderItem::SetText (s->m_headers[0], "Page #P of #L");
    s->m_headers[0].justification = 2;
    THeaderItem::SetText (s->m_footers[0], "Footer line");
    s->m_footers[0].justification = 1;
    s->Renumber (false);
    for (int b = 0; b < 8; ++b)
    {
        for (int t = 0; t < 2; ++t)
            s->GetTrkBar (t, b)->RedoSlots (0, 0x7fff);
        s->GetBar (b)->BuildBeatChart (LayoutContextOf (s->GetBar (b)->m_pScore, &gScreenArtist, {}), true);
    }
    s->Recalc (LayoutContextOf (s, &gScreenArtist, {}));
    s->FormatSystems (LayoutContextOf (s, &gScreenArtist, {}), false, false, 0, nullptr);
    return score;
}
} // namespace

// Run by hand (--gtest_also_run_disabled_tests) to regenerate the stored document.
TEST_F (EngravedPages, DISABLED_WriteFixture)
{
    auto s = MakeEngravedScore();
    ASSERT_EQ (s->Save (FixtureFile (kFixture).getFullPathName()), 0);
}

// Each head's pitch is the one its staff position means under the clef and key: the notes
// export as their written pitches, and redoing the accidentals (as any edit does) adds none.
TEST_F (EngravedPages, PitchesFollowTheWrittenPositions)
{
    CScore s;
    ASSERT_EQ (s.Open (FixtureFile (kFixture), &gScreenArtist, {}), 0);
    int heads = 0;
    std::set<int> pitches;
    ASSERT_EQ (s.GetNumTracks(), 2);
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        // neither track is transposing: the clef shown transposed is the concert clef
        EXPECT_EQ (s.GetTrack (t)->GetClef(), t == 1 ? 1 : 0) << t;
        EXPECT_EQ (s.GetTrack (t)->GetTransposedClef(), s.GetTrack (t)->GetClef()) << t;
    }
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            ASSERT_NE (tb, nullptr);
            tb->RedoAccidentals();
            for (CScoreItem* p = nullptr; tb->GetNextItem (p, NOTE_OBJ);)
            {
                auto* n = static_cast<CNote*> (p);
                for (int i = 0; i < n->GetNumParts(); ++i)
                {
                    const CHead* h = n->GetHead (i);
                    ++heads;
                    pitches.insert (h->pitch);
                    EXPECT_EQ (h->pitch, gPitchUtil.SPosToPitch (h->sPos, EngravedClef (tb), kEngravedKey)) << t << " " << b;
                    EXPECT_FALSE (h->ShowsAccidental()) << t << " " << b;
                }
            }
        }
    EXPECT_EQ (heads, 51);
    EXPECT_EQ (pitches.size(), 10u);
    EXPECT_TRUE (std::any_of (pitches.begin(), pitches.end(), [] (int p) { return p % 12 == 10; })) << "a B flat";
    EXPECT_FALSE (std::any_of (pitches.begin(), pitches.end(), [] (int p) { return p % 12 == 11; })) << "no B natural";
}

TEST_F (EngravedPages, OpenedDocumentMatchesReviewedPages)
{
    CScore s;
    ASSERT_EQ (s.Open (FixtureFile (kFixture), &gScreenArtist, {}), 0);
    ASSERT_EQ (s.GetNumTracks(), 2);
    ASSERT_EQ (s.GetNumBars(), 8);
    ASSERT_GE (s.GetLineCount(), 2);
    const auto images = DrawPages (s, "engraved-page-");
    ASSERT_EQ ((int) images.size(), s.GetPageCount());
    for (size_t p = 0; p < images.size(); ++p)
    {
        const juce::String name = "engraved-page-" + juce::String ((int) p + 1) + ".png";
        ExpectMatchesReference (images[p], OutputFile (name), FixtureFile ("score/" + name), 48, 200);
    }
    // The page texts are the document's.
    const CPage* first = s.GetPage (0);
    EXPECT_GT (RectWidth (first->m_titleRects[0]), 0);
    EXPECT_GT (RectWidth (first->m_titleRects[3]), 0);
    EXPECT_GT (RectWidth (first->m_headerFooterRects[0]), 0);
    EXPECT_GT (RectWidth (first->m_headerFooterRects[2]), 0);
}
