// A stored document opened from disk and drawn as engraved pages, compared with reviewed pictures.
#include <algorithm>
#include <cstring>
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>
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

// Run by hand (--gtest_also_run_disabled_tests) to regenerate the stored document.
TEST_F (EngravedPages, DISABLED_WriteFixture)
{
    auto s = MakeEngravedScore();
    gScore = gActiveScore = s.get();
    ASSERT_EQ (s->Save (FixtureFile (kFixture).getFullPathName()), 0);
}

// Each head's pitch is the one its staff position means under the clef and key: the notes
// export as their written pitches, and redoing the accidentals (as any edit does) adds none.
TEST_F (EngravedPages, PitchesFollowTheWrittenPositions)
{
    CScore s;
    gScore = gActiveScore = &s;
    ASSERT_EQ (s.Open (FixtureFile (kFixture)), 0);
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
            tb->LinkChain();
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
    gScore = gActiveScore = &s;
    ASSERT_EQ (s.Open (FixtureFile (kFixture)), 0);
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
