#include <gtest/gtest.h>
#include <cstring>
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "items/CKeySig.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"

// Courtesy key-signature widths while layout keeps them (CCourtesyWidthCache): each must equal
// the width found without the cache, whatever changed since the first was asked.
namespace
{
struct CourtesyWidthTest : ::testing::Test
{
    void SetUp() override {}

    // A warning key change of `key` at slot 0 of the track's measure `bar`.
    static void AddWarningKey (CScore& s, int track, int bar, int key)
    {
        auto* k = static_cast<CKeySig*> (s.GetTrkBar (track, bar)->CreateItem (KEYSIG_OBJ, 0));
        k->IBarItem (0, 0, 0);
        std::memset (k->Bytes() + kBarItemHeaderSize, 0, CKeySig::kLength - kBarItemHeaderSize);
        k->m_key = (int8_t) key;
        k->SetKeyFlag (CKeySig::kWarning, true);
    }
    static int Width (CScore& s, int bar) { return s.GetBar (bar)->GetCourtesyWidth (LayoutContextOf (&s, &gScreenArtist, {})); }
};
} // namespace

// Which track's warning counts is decided by the staves of the measure's system at each asking:
// two tracks warn with different keys, and hiding the key signatures of the wider one's staff
// leaves the other's width.
TEST_F (CourtesyWidthTest, FollowsTheStavesOfTheSystem)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 4, false);
    AddWarningKey (s, 0, 2, 2);  // two sharps
    AddWarningKey (s, 1, 2, 12); // five sharps
    const int bare = Width (s, 3);
    const int two = [&] {
        CStaff* staff = s.GetBar (2)->m_pLine->GetStaff (1);
        staff->m_flags &= (uint16_t) ~CStaff::kShowKeySig;
        const int w = Width (s, 2);
        staff->m_flags |= CStaff::kShowKeySig;
        return w;
    }();
    const int five = Width (s, 2);
    ASSERT_GT (two, bare);
    ASSERT_GT (five, two);

    const CCourtesyWidthCache cache;
    EXPECT_EQ (Width (s, 2), five);
    EXPECT_EQ (Width (s, 3), bare);
    CStaff* staff = s.GetBar (2)->m_pLine->GetStaff (1);
    staff->m_flags &= (uint16_t) ~CStaff::kShowKeySig;
    EXPECT_EQ (Width (s, 2), two);
    staff->m_flags |= CStaff::kShowKeySig;
    EXPECT_EQ (Width (s, 2), five);
}

// Two scores laid out under one cache keep their own warnings: the same measure number warns
// in one and not in the other.
TEST_F (CourtesyWidthTest, EachScoreKeepsItsOwnWarnings)
{
    CScore a, b;
    a.SetupNewScore (LayoutContextOf (&a, &gScreenArtist, {}), 1, 4, false);
    b.SetupNewScore (LayoutContextOf (&b, &gScreenArtist, {}), 1, 4, false);
    AddWarningKey (a, 0, 2, 10);
    const int warned = Width (a, 2);
    const int bare = Width (b, 2);
    ASSERT_GT (warned, bare);

    const CCourtesyWidthCache cache;
    EXPECT_EQ (Width (a, 2), warned);
    EXPECT_EQ (Width (b, 2), bare);
    EXPECT_EQ (Width (a, 2), warned);
}

// Measures inserted while a cache lives move the later ones to other records: each measure is
// found again, not given the warnings of the measure that stood in its record before.
TEST_F (CourtesyWidthTest, MeasuresInsertedMeanwhileAreFoundAgain)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 4, false);
    AddWarningKey (s, 0, 2, 10);
    const int warned = Width (s, 2);
    const int bare = Width (s, 1);
    ASSERT_GT (warned, bare);

    const CCourtesyWidthCache cache;
    ASSERT_EQ (Width (s, 2), warned);
    ASSERT_NE (s.InsertBarInLine (0, 0), nullptr); // the warning moves to measure 3
    EXPECT_EQ (Width (s, 2), bare);
    EXPECT_EQ (Width (s, 3), warned);
}

// A warning added to a measure after the cache was filled, once that measure is forgotten (as
// the measure pass forgets the measures whose keys it changes), is counted.
TEST_F (CourtesyWidthTest, AForgottenMeasureIsFoundAgain)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 4, false);
    const CCourtesyWidthCache cache;
    const int bare = Width (s, 2);
    AddWarningKey (s, 0, 2, 10);
    EXPECT_EQ (Width (s, 2), bare); // kept: nothing told the cache
    CCourtesyWidthCache::Forget (s.GetBar (2));
    EXPECT_GT (Width (s, 2), bare);
    EXPECT_EQ (Width (s, 1), bare);
}
