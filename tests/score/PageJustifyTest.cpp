#include <gtest/gtest.h>
#include "ScoreFixture.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"

// A page can name more systems than the score holds (a score being changed between layouts):
// vertical justification then leaves the page as it is, as laying out the systems does.
TEST (CPage, JustifyVerticallySkipsSystemsTheScoreLacks)
{
    auto score = MakeScore (3, 4);
    CPage& page = score->Pages()[0];
    page.m_numLines = 5; // the score has one system
    const int before = score->GetLine (0)->GetVOffset();
    page.JustifyVertically (LayoutContextOf (page.m_pScore, &gScreenArtist, {}), false);
    page.JustifyVertically (LayoutContextOf (page.m_pScore, &gScreenArtist, {}), true);
    EXPECT_EQ (score->GetLine (0)->GetVOffset(), before);
}
