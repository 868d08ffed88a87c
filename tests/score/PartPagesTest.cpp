// Linked parts seen on their pages: a main-score edit redraws only its note in the part, and
// layout done in a part stays out of the main score's records and pages, also across a save.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "items/CRawNote.h"
#include "drawing/CArtist.h"
#include "items/CExpression.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CItemAltered.h"
#include "score/CLine.h"
#include "score/CLineBreak.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TTitleItem.h"
#include "score/TRecordChain.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"
#include "score/TDragInfo.h"
#include "LayoutItems.h"

#include "PartPagesFixture.h"
#include "support/TestDocumentHost.h"
#include "score/TLayoutContext.h"

namespace
{
// a part shown is the shown score, laid out again
class PartPagesTest : public PartPagesFixture
{
protected:
    CTestDocumentHost m_host;
};
TEST_F (PartPagesTest, LayoutDoneInAPartStaysOutOfTheMainScore)
{
    m_main->GetPart (1)->m_multiRests = 0;
    m_main->GetBar (3)->m_lineBreak = 2; // the main score's own break where the part sets one
    m_main->FormatSystems (LayoutContextOf (m_main.get(), &gScreenArtist, {}), false, false, 0, nullptr);
    CScore* part = Show (*m_main, 1);
    ASSERT_NE (part, nullptr);
    const juce::Image mainPage = DrawScorePage (*m_main, 0); // drawing caches placements in the records
    const Sections mainLayout = LayoutBytes (*m_main);
    const juce::Image partPage = DrawScorePage (*part, 0);

    part->SetBarBreak (LayoutContextOf (part, &gScreenArtist, {}), 2, 0, 3, 0);
    const int16_t widths[2] = { 900, 1400 };
    part->SetPartAlteration (8, 2, 2, widths, MakeAlterLocation (1, 2, 0, 0));
    TTitleItem title;
    part->GetTitleItem (0, &title);
    title.xOffset += 120;
    title.yOffset -= 40;
    part->SetPartAlteration (PARTALTER_TITLE, 0, 0, &title, 0);

    // the main score gained two hidden records and the part record's offsets, nothing else
    EXPECT_TRUE (Same (LayoutBytes (*m_main), mainLayout));
    EXPECT_EQ (CountDifferentPixels (DrawScorePage (*m_main, 0), mainPage, 0), 0);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (m_main->GetTrkBar (1, 3)->GetNextItem (it, LINEBREAK_OBJ));
    EXPECT_TRUE (static_cast<CLineBreak*> (it)->IsHidden());
    EXPECT_NE (m_main->FindPartAlteration (8, 2, MakeAlterLocation (1, 2, 0, 0), false), nullptr);
    EXPECT_EQ (m_main->GetPart (1)->m_titleItems[0].x, 120);
    EXPECT_EQ (m_main->GetPart (1)->m_titleItems[0].y, -40);
    EXPECT_GT (CountDifferentPixels (DrawScorePage (*part, 0), partPage, 0), 0) << "the part itself changed";

    auto keepsAllThree = [] (CScore& main, CScore* p) {
        ASSERT_NE (p, nullptr);
        EXPECT_TRUE (p->GetBar (3)->IsLastInLine());
        EXPECT_EQ (p->GetBar (2)->m_userWidth, 1400);
        TTitleItem m, t;
        main.GetTitleItem (0, &m);
        p->GetTitleItem (0, &t);
        EXPECT_EQ (t.xOffset, m.xOffset + 120);
        EXPECT_EQ (t.yOffset, m.yOffset - 40);
    };
    {
        SCOPED_TRACE ("rebuilt");
        keepsAllThree (*m_main, Show (*m_main, 1));
        EXPECT_TRUE (Same (LayoutBytes (*m_main), mainLayout));
    }

    m_file = OutputFile ("part-layout-" + juce::Uuid().toString() + ".kstx");
    ASSERT_EQ (m_main->Save (m_file.getFullPathName()), 0);
    m_reopened = std::make_unique<CScore>();
    ASSERT_EQ (m_reopened->Open (m_file, &gScreenArtist, {}), 0);
    {
        SCOPED_TRACE ("saved and reopened");
        keepsAllThree (*m_reopened, Show (*m_reopened, 1));
    }

    // a break set in the main score does not reach the part
    CScore* rebuilt = Show (*m_reopened, 1);
    ASSERT_NE (rebuilt, nullptr);
    const std::vector<int> partSystems = Systems (*rebuilt);
    rebuilt->ShowPart (LayoutContextOf (rebuilt, &gScreenArtist, {}), -2, false);
    m_reopened->SetBarBreak (LayoutContextOf (m_reopened.get(), &gScreenArtist, {}), 2, 1, 1, 0);
    ASSERT_TRUE (m_reopened->GetBar (1)->IsLastInLine());
    rebuilt = Show (*m_reopened, 1);
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (Systems (*rebuilt), partSystems);
    EXPECT_FALSE (rebuilt->GetBar (1)->IsLastInLine());
}
} // namespace

// What the drags in a part record through the items (a text moved, a barline dragged, a system
// moved) is kept in the main score and given back when the part is built again; the main
// score's own items stay where they were.
TEST_F (PartPagesTest, MovesInAPartComeBackWhenThePartIsBuiltAgain)
{
    alignas (8) uint8_t textBytes[256] {};
    auto* made = new (textBytes) CText();
    made->SetText ("dolce");
    made->AddFont (TFontInfo { 0, 12, 0, 0 });
    made->m_hOffset = 100;
    ASSERT_NE (m_main->GetTrkBar (1, 2)->InsertItem (made, false), nullptr);
    auto textIn = [] (CScore& s, int track) {
        CScoreItem* it = nullptr;
        return s.GetTrkBar (track, 2)->GetNextItem (it, TEXT_OBJ) ? static_cast<CText*> (it) : nullptr;
    };

    alignas (8) uint8_t exprBytes[256] {};
    auto* expr = new (exprBytes) CExpression();
    expr->IBarItem (0, 0, 0);
    TExprPlayback pb;
    pb.Reset();
    expr->Init (0, pb);
    expr->Set (CExpression::kHasText, true);
    expr->SetLength (CExpression::kFixedLength + CExpression::TextArea (6));
    expr->SetText ("cresc.");
    expr->m_vOffset = 700;
    ASSERT_NE (m_main->GetTrkBar (1, 3)->InsertItem (expr, false), nullptr);
    auto exprIn = [] (CScore& s, int track) {
        CScoreItem* it = nullptr;
        return s.GetTrkBar (track, 3)->GetNextItem (it, EXPRESSION_OBJ) ? static_cast<CExpression*> (it) : nullptr;
    };

    CScore* part = Show (*m_main, 1); // the Oboe: its track 0 is the main score's track 1
    ASSERT_NE (part, nullptr);
    CExpression* partExpr = exprIn (*part, 0);
    ASSERT_NE (partExpr, nullptr);
    partExpr->m_vOffset = 1000;
    partExpr->UpdateLinkedItem (PlaceOf (ChainOf (*part->GetTrkBar (0, 3)), nullptr));
    CText* text = textIn (*part, 0);
    ASSERT_NE (text, nullptr);
    text->m_hOffset = (int16_t) (text->m_hOffset + 150);
    const int moved = text->m_hOffset;
    text->UpdateLinkedItem (PlaceOf (ChainOf (*part->GetTrkBar (0, 2)), nullptr));
    EXPECT_NE (m_main->FindPartAlteration (TEXT_OBJ, 0, MakeAlterLocation (1, 2, text->GetVoice(), text->GetAlterId()), false), nullptr);

    CBar* bar = part->GetBar (2);
    bar->m_bcWidth = 1111;
    bar->m_userWidth = 1222;
    TDragInfo drag;
    drag.score = part;
    drag.place.bar = bar;
    drag.place.trkBar = part->GetTrkBar (0, 2);
    drag.moved = true;
    bar->EndDrag (drag);

    CLine* line = part->GetLine (0);
    line->m_vOffset += 300;
    const int vOffset = line->m_vOffset;
    line->StoreOffsetsInPart (*line->GetTrack (0));

    EXPECT_EQ (textIn (*m_main, 1)->m_hOffset, 100) << "the main score's text stays";
    part = Show (*m_main, 1);
    ASSERT_NE (part, nullptr);
    ASSERT_NE (textIn (*part, 0), nullptr);
    EXPECT_EQ (textIn (*part, 0)->m_hOffset, moved);
    EXPECT_EQ (part->GetBar (2)->m_bcWidth, 1111);
    EXPECT_EQ (part->GetBar (2)->m_userWidth, 1222);
    EXPECT_EQ (part->GetLine (0)->m_vOffset, vOffset);
    ASSERT_NE (exprIn (*part, 0), nullptr);
    EXPECT_EQ (exprIn (*part, 0)->m_vOffset, 1000);
    EXPECT_EQ (exprIn (*m_main, 1)->m_vOffset, 700);
}
