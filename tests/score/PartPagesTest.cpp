// Linked parts seen on their pages: a main-score edit redraws only its note in the part, and
// layout done in a part stays out of the main score's records and pages, also across a save.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "items/CRawNote.h"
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
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"
#include "tasks/CScoreTask.h"
#include "score/TDragInfo.h"
#include "LayoutItems.h"

namespace
{
// G4 to D5 in treble clef and their staff positions.
constexpr int kPitch[5] = { 67, 69, 71, 72, 74 };

class PartPagesTest : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        m_main = Build();
    }
    void TearDown() override
    {
        for (auto* s : { m_main.get(), m_reopened.get() })
            if (s != nullptr)
                s->DestroyPartScores();
        m_reopened.reset();
        m_main.reset();
        m_file.deleteFile();
        PageFixture::TearDown();
    }

    // Two tracks of eight measures, quarter notes in every measure, a title; one part per track.
    static std::unique_ptr<CScore> Build()
    {
        auto s = std::make_unique<CScore>();
        EXPECT_TRUE (s->SetupNewScore (2, 8, false));
        s->GetTrack (0)->SetName ("Flute");
        s->GetTrack (1)->SetName ("Oboe");
        for (int t = 0; t < 2; ++t)
            for (int b = 0; b < 8; ++b)
                for (int q = 0; q < 4; ++q)
                {
                    const int step = (b + q + t) % 5;
                    AddLayoutNote (s->GetTrkBar (t, b), 0, 480 * q, 256 * q, step - 2, kPitch[step]);
                }
        TTitleItem::SetLines (s->m_titleItems[0], 0, "Sonata");
        s->SetName ("Sonata");
        s->Renumber (false);
        for (int b = 0; b < 8; ++b)
        {
            for (int t = 0; t < 2; ++t)
                s->GetTrkBar (t, b)->RedoSlots (0, 0x7fff);
            s->GetBar (b)->BuildBeatChart (true);
        }
        s->Recalc();
        s->FormatSystems (false, false, 0, nullptr);
        s->MakeDefaultParts();
        gScore = gActiveScore = gMainScore = s.get();
        return s;
    }

    static CScore* Show (CScore& main, int part)
    {
        gActiveScore = gMainScore = &main;
        main.ShowPart (part, false);
        return main.GetPart (part) != nullptr ? main.GetPart (part)->m_pScore : nullptr;
    }

    // The n-th note of a track bar.
    static CRawNote* Note (CTrkBar* tb, int n)
    {
        CScoreItem* it = nullptr;
        for (int i = 0; i <= n; ++i)
            if (! tb->GetNextNoteAll (it))
                return nullptr;
        return static_cast<CRawNote*> (it);
    }

    // The measures (records and item buffers), systems (records and staves) and title items,
    // one labelled section each.
    using Sections = std::vector<std::pair<std::string, std::string>>;
    static Sections LayoutBytes (CScore& s)
    {
        Sections out;
        auto add = [&] (const std::string& label, const void* p, size_t n) {
            out.emplace_back (label, std::string (static_cast<const char*> (p), n));
        };
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CBar* bar = s.GetBar (b);
            add ("measure " + std::to_string (b), bar, CBar::kLength);
            for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
                add ("measure " + std::to_string (b) + " item", it, (size_t) it->GetLength());
        }
        for (int l = 0; l < s.GetLineCount(); ++l)
        {
            CLine* line = s.GetLine (l);
            add ("system " + std::to_string (l), line, sizeof (CLine));
            for (int k = 0; k < line->m_numStaves; ++k)
                add ("system " + std::to_string (l) + " staff " + std::to_string (k), line->GetStaff (k), sizeof (CStaff));
        }
        for (int k = 0; k < 4; ++k)
            add ("title " + std::to_string (k), &s.m_titleItems[k], sizeof (s.m_titleItems[k]));
        return out;
    }

    static ::testing::AssertionResult Same (const Sections& now, const Sections& before)
    {
        if (now.size() != before.size())
            return ::testing::AssertionFailure() << now.size() << " sections, " << before.size() << " before";
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != before[i])
            {
                const std::string &a = now[i].second, &b = before[i].second;
                size_t at = 0;
                while (at < a.size() && at < b.size() && a[at] == b[at])
                    ++at;
                return ::testing::AssertionFailure() << now[i].first << " differs at byte " << at;
            }
        return ::testing::AssertionSuccess();
    }

    // Measures per system, in order.
    static std::vector<int> Systems (CScore& s)
    {
        std::vector<int> counts;
        for (int l = 0; l < s.GetLineCount(); ++l)
            counts.push_back (s.GetLine (l)->m_numBars);
        return counts;
    }

    std::unique_ptr<CScore> m_main, m_reopened;
    juce::File m_file;
};

TEST_F (PartPagesTest, MainPitchChangeRedrawsOnlyItsNoteInThePart)
{
    CScore* part = Show (*m_main, 1);
    ASSERT_NE (part, nullptr);
    const juce::Image before = DrawScorePage (*part, 0);
    part->ShowPart (-2, false);
    ASSERT_EQ (gActiveScore, m_main.get());

    // G4 becomes A4 (the stem stays up, no accidental) in measure 1 of the oboe
    auto* task = new CScoreTask();
    ASSERT_TRUE (task->Begin (m_main.get(), "Change Pitch"));
    ASSERT_TRUE (task->SaveTrkBar (1, 1));
    CRawNote* mainNote = Note (m_main->GetTrkBar (1, 1), 3);
    ASSERT_NE (mainNote, nullptr);
    ASSERT_EQ (mainNote->GetHead (0)->pitch, 67);
    mainNote->GetHead (0)->pitch = 69;
    mainNote->GetHead (0)->sPos = -1;
    m_main->AddTask (task);

    part = Show (*m_main, 1);
    ASSERT_NE (part, nullptr);
    CRawNote* partNote = Note (part->GetTrkBar (0, 1), 3);
    ASSERT_NE (partNote, nullptr);
    EXPECT_EQ (partNote->GetHead (0)->pitch, 69);
    const juce::Image after = DrawScorePage (*part, 0);
    EXPECT_TRUE (CImageArtist::SavePng (after, OutputFile ("part-pitch-changed.png")));

    // a few spaces on either side of the note's slot, over the staff with room for stem and ledger lines
    CBar* bar = part->GetBar (1);
    bar->SetCurrent();
    const CStaff* staff = bar->GetLine()->GetStaff (0);
    const int space = (staff->GetBottomLineY (0) - staff->GetTopLineY (0)) / 4;
    ASSERT_GT (space, 0);
    const int x = bar->SlotToX (partNote->GetSlot());
    const int top = staff->GetTopLineY (0) - 4 * space, bottom = staff->GetBottomLineY (0) + 4 * space;
    const juce::Rectangle<int> around (x - 2 * space, top, 5 * space, bottom - top);
    juce::Rectangle<int> changed;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            if (after.getPixelAt (x, y) != before.getPixelAt (x, y))
                changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });
    ASSERT_FALSE (changed.isEmpty()) << "the part's page shows the new pitch";
    EXPECT_TRUE (around.contains (changed)) << "changed " << changed.toString() << " around the note " << around.toString();

    part->ShowPart (-2, false);
    m_main->Undo();
    part = Show (*m_main, 1);
    ASSERT_NE (part, nullptr);
    EXPECT_EQ (Note (part->GetTrkBar (0, 1), 3)->GetHead (0)->pitch, 67);
    EXPECT_EQ (CountDifferentPixels (DrawScorePage (*part, 0), before, 0), 0);
}

TEST_F (PartPagesTest, LayoutDoneInAPartStaysOutOfTheMainScore)
{
    m_main->GetPart (1)->m_multiRests = 0;
    m_main->GetBar (3)->m_lineBreak = 2; // the main score's own break where the part sets one
    m_main->FormatSystems (false, false, 0, nullptr);
    CScore* part = Show (*m_main, 1);
    ASSERT_NE (part, nullptr);
    const juce::Image mainPage = DrawScorePage (*m_main, 0); // drawing caches placements in the records
    const Sections mainLayout = LayoutBytes (*m_main);
    const juce::Image partPage = DrawScorePage (*part, 0);

    part->SetBarBreak (2, 0, 3, 0);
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
    gScore = gActiveScore = gMainScore = m_reopened.get();
    ASSERT_EQ (m_reopened->Open (m_file), 0);
    {
        SCOPED_TRACE ("saved and reopened");
        keepsAllThree (*m_reopened, Show (*m_reopened, 1));
    }

    // a break set in the main score does not reach the part
    CScore* rebuilt = Show (*m_reopened, 1);
    ASSERT_NE (rebuilt, nullptr);
    const std::vector<int> partSystems = Systems (*rebuilt);
    rebuilt->ShowPart (-2, false);
    m_reopened->SetBarBreak (2, 1, 1, 0);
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
    gActiveScore = part;
    CExpression* partExpr = exprIn (*part, 0);
    ASSERT_NE (partExpr, nullptr);
    part->GetTrkBar (0, 3)->LinkChain();
    partExpr->m_vOffset = 1000;
    partExpr->UpdateLinkedItem();
    CText* text = textIn (*part, 0);
    ASSERT_NE (text, nullptr);
    part->GetTrkBar (0, 2)->LinkChain();
    text->m_hOffset = (int16_t) (text->m_hOffset + 150);
    const int moved = text->m_hOffset;
    text->UpdateLinkedItem();
    EXPECT_NE (m_main->FindPartAlteration (TEXT_OBJ, 0, MakeAlterLocation (1, 2, text->GetVoice(), text->GetAlterId()), false), nullptr);

    CBar* bar = part->GetBar (2);
    bar->SetCurrent();
    part->GetTrkBar (0, 2)->LinkChain();
    bar->m_bcWidth = 1111;
    bar->m_userWidth = 1222;
    TDragInfo drag;
    drag.moved = true;
    bar->EndDrag (drag);

    CLine* line = part->GetLine (0);
    line->SetCurrent();
    line->m_vOffset += 300;
    const int vOffset = line->m_vOffset;
    line->StoreOffsetsInPart();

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
    gActiveScore = m_main.get();
}
