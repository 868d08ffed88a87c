/*
 * Tests a score's stored pictures and the items that sit on its pages rather than in its measures.
 * Each test builds its own score, changes it through the score's methods and reads the outcome
 * back from its lists. A picture is stored in m_images and tied to the CGraphicImage items that
 * show it by id alone, so the tests set m_uniqueID by hand. Page items are added at the front of
 * their list, which is why expected orders run from the last one added to the first.
 */
#include <gtest/gtest.h>
#include <memory>
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "items/CGraphicImage.h"
#include "items/CText.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"
#include "ScoreFixture.h"
#include "score/TItemPlace.h"

namespace
{
struct PageItemsTest : ::testing::Test
{
    void SetUp() override {}
};

// Keeps the score's list order, by which the tests tell the texts apart. The pointers are borrowed
// from the score and must not outlive it.
std::vector<CPageText*> PageTexts (CScore& s)
{
    std::vector<CPageText*> out;
    for (int i = 0; i < s.GetNumPageItems(); ++i)
        if (CScoreItem* it = s.GetPageItem (i); it != nullptr && it->IsPageText())
            out.push_back (static_cast<CPageText*> (it));
    return out;
}

// The element returned is a child of the caller's root, so root has to stay alive while it is
// used. It is null if WriteXml made no Images child.
const juce::XmlElement* ImagesOf (CScore& s, juce::XmlElement& root)
{
    s.WriteXml (root);
    return root.getChildByName ("Images");
}
} // namespace

TEST_F (PageItemsTest, AddImageTakesTheSmallestFreeId)
{
    struct Case
    {
        std::vector<int> ids;
        int expected;
    };
    // The id is the first gap and not the highest plus one: { 0, 2 } gives 1 and { 5 } gives 0.
    // The order of the ids does not matter, as { 1, 0 } gives 2.
    const Case cases[] = { { {}, 0 }, { { 1, 0 }, 2 }, { { 0, 2 }, 1 }, { { 3, 2, 1, 0 }, 4 }, { { 5 }, 0 } };
    for (const Case& c : cases)
    {
        CScore s;
        // Ids are planted straight in the list, past AddImage, because gaps and unsorted orders
        // are needed.
        for (int id : c.ids)
            s.m_images.push_back (TScoreImage { {}, (int16_t) id });
        TScoreImage pic;
        // An id already in the caller's record is overwritten: 77 has to give way to the chosen
        // one, both here and in the stored picture.
        pic.uniqueId = 77;
        EXPECT_EQ (s.AddImage (pic), c.expected);
        EXPECT_EQ (pic.uniqueId, c.expected);
        ASSERT_EQ (s.m_images.size(), c.ids.size() + 1);
        EXPECT_EQ (s.m_images.back().uniqueId, c.expected);
        EXPECT_EQ (s.GetImage ((int16_t) c.expected), &s.m_images.back());
    }
}

TEST_F (PageItemsTest, OnlyPicturesShownSomewhereAreSaved)
{
    auto s = MakeScore (2, 3);
    TScoreImage shown { juce::Image (juce::Image::ARGB, 4, 4, true), 0 };
    TScoreImage unused { juce::Image (juce::Image::ARGB, 4, 4, true), 0 };
    const int shownId = s->AddImage (shown);
    const int unusedId = s->AddImage (unused);
    CGraphicImage pic;
    pic.IBarItem (0, 0, 100);
    pic.m_uniqueID = (int16_t) shownId;
    pic.m_pageNumber = -1;
    // The item goes into a measure and not onto a page, so the search for users has to cover the
    // track bars as well.
    ASSERT_NE (s->GetTrkBar (1, 2)->InsertItem (&pic, false), nullptr);
    s->SetCurrent (0, 0, 0, -1); // the cursor is elsewhere
    EXPECT_TRUE (s->IsImageUsed (shownId));
    EXPECT_FALSE (s->IsImageUsed (unusedId));

    juce::XmlElement root ("Score");
    const juce::XmlElement* images = ImagesOf (*s, root);
    ASSERT_NE (images, nullptr);
    ASSERT_EQ (images->getNumChildElements(), 1);
    // The default of -1 makes a missing attribute fail, since it can't equal a real id.
    EXPECT_EQ (images->getChildElement (0)->getIntAttribute ("uniqueId", -1), shownId);

    // a deleted picture item no longer keeps its picture
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s->GetTrkBar (1, 2)->GetNextItem (it, GRAPHICIMAGE_OBJ));
    static_cast<CBarItem*> (it)->Delete (s->GetTrkBar (1, 2));
    EXPECT_FALSE (s->IsImageUsed (shownId));
}

TEST_F (PageItemsTest, PageItemsGoFirstAndDeselectAddsTheirSurroundings)
{
    auto s = MakeScore (1, 1);
    CGraphicImage a, b;
    a.m_pageNumber = 0;
    a.m_width = 100;
    a.m_height = 40;
    // Copied before the ids are set, so both items share page and size and m_uniqueID alone tells
    // them apart.
    b = a;
    a.m_uniqueID = 1;
    b.m_uniqueID = 2;
    s->AddPageItem (&a);
    CScoreItem* second = s->AddPageItem (&b);
    ASSERT_EQ (s->GetNumPageItems(), 2);
    EXPECT_EQ (static_cast<CGraphicImage*> (s->GetPageItem (0))->m_uniqueID, 2);
    second->Select();
    s->GetPageItem (1)->Select();
    // Delete leaves the item in the list with its selected state, so index 1 stays valid for the
    // checks below.
    static_cast<CBarItem*> (s->GetPageItem (1))->Delete (nullptr);
    ASSERT_NE (s->GetSelection(), nullptr);
    // Selecting may have queued rectangles already; clearing them means that m_rects later holds
    // only what deselecting adds.
    s->GetSelection()->ClearRects();
    const TRect r = second->GetRect (s->PageItemPlace (&gScreenArtist));
    s->DeselectPageItems (&gScreenArtist);
    EXPECT_FALSE (s->GetPageItem (0)->IsSelected());
    EXPECT_TRUE (s->GetPageItem (1)->IsSelected()); // deleted: left alone
    if (r.w > 0 && r.h > 0)
    {
        ASSERT_EQ (s->GetSelection()->m_rects.size(), 1u);
        const TRepaintRec& rr = s->GetSelection()->m_rects[0];
        // The repaint area is the item's rectangle widened by its own size on every side: x 50 and
        // width 10 give x 40 and width 30.
        EXPECT_EQ (rr.x, r.x - r.w);
        EXPECT_EQ (rr.y, r.y - r.h);
        EXPECT_EQ (rr.w, 3 * r.w);
        EXPECT_EQ (rr.h, 3 * r.h);
    }

    // With the front item gone, the deleted one moves up to index 0; only RemovePageItem shortens
    // the list.
    s->RemovePageItem (s->GetPageItem (0));
    ASSERT_EQ (s->GetNumPageItems(), 1);
    EXPECT_EQ (static_cast<CGraphicImage*> (s->GetPageItem (0))->m_uniqueID, 1);
}

// Without an artist to measure them the page items are deselected all the same, and nothing is
// queued for repaint.
TEST_F (PageItemsTest, DeselectingWithoutAnArtistQueuesNoRepaint)
{
    auto s = MakeScore (1, 1);
    CGraphicImage a;
    a.m_pageNumber = 0;
    a.m_width = 100;
    a.m_height = 40;
    a.m_uniqueID = 1;
    s->AddPageItem (&a)->Select();
    ASSERT_NE (s->GetSelection(), nullptr);
    s->GetSelection()->ClearRects();
    s->DeselectPageItems (nullptr);
    EXPECT_FALSE (s->GetPageItem (0)->IsSelected());
    EXPECT_TRUE (s->GetSelection()->m_rects.empty());
}

TEST_F (PageItemsTest, BlankPageInsertedAfterAnIndex)
{
    CScore s;
    // 120 measures give enough pages for at least one to follow index 2, so the shift of later
    // pages can be seen.
    ASSERT_TRUE (s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 120, true));
    const int pages = s.GetPageCount();
    ASSERT_GE (pages, 4);
    CPage* page = s.InsertBlankPage (2, true);
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->m_number, 3);
    EXPECT_EQ (s.GetPageCount(), pages + 1);
    EXPECT_EQ (s.GetPage (3)->m_isBlank, 1);
    EXPECT_EQ (s.GetPage (3)->m_numLines, 0);
    EXPECT_EQ (s.GetPage (4)->m_isBlank, 0);
    // A blank page uses up no systems, so the page after it continues where page 2 stopped: a top
    // system of 10 with 5 systems there gives 15 here.
    EXPECT_EQ (s.GetPage (4)->m_topLine, s.GetPage (2)->m_topLine + s.GetPage (2)->m_numLines);
}

TEST_F (PageItemsTest, StarterTextsOfABlankPage)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 4, true));
    const int H = s.GetPageHeight (false);
    s.AddBlankPageTexts (1, false);
    auto texts = PageTexts (s);
    ASSERT_EQ (texts.size(), 3u);
    // each went in first: the last made comes first
    struct Expect
    {
        const char* text;
        double fraction;
    };
    const Expect expect[] = { { "Copyright", 0.85 }, { "Title", 0.3 }, { "Composer", 0.1 } };
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (expect[i].text);
        EXPECT_EQ (texts[i]->GetText(), expect[i].text);
        EXPECT_EQ (texts[i]->m_vOffset, (int) (expect[i].fraction * H));
        EXPECT_EQ (texts[i]->m_pageNumber, 1);
        EXPECT_EQ (texts[i]->m_pageAlign, 1);
        EXPECT_EQ (texts[i]->m_location, 0);
        EXPECT_EQ (texts[i]->GetLength(), texts[i]->CalcLength());
    }
    TTitleItem composer;
    s.GetTitleItem (2, &composer);
    // The composer text was made first and so comes last. Its font is twice the size of the
    // composer title item's first font, so 12 becomes 24.
    EXPECT_EQ (texts[2]->GetStyle (0).font.size, (int) (composer.fonts[0].size * 2.0));

    CScore t;
    ASSERT_TRUE (t.SetupNewScore (LayoutContextOf (&t, &gScreenArtist, {}), 3, 4, true));
    t.GetTrack (1)->SetName ("Flute");
    t.AddBlankPageTexts (0, true);
    texts = PageTexts (t);
    ASSERT_EQ (texts.size(), 2u);
    EXPECT_EQ (texts[1]->GetText(), "INSTRUMENTATION");
    // Tracks without a name of their own appear as "Track" and their number. Each line has a break
    // record: "Track 1" and its separator fill positions 0 to 7, so the second line starts at 8.
    EXPECT_EQ (texts[0]->GetText(), "Track 1\rFlute\rTrack 3");
    EXPECT_EQ (texts[0]->GetNumBreaks(), 3);
    EXPECT_EQ (texts[0]->GetBreak (1).position, 8);
    EXPECT_EQ (texts[0]->m_vOffset, (int) (0.2 * t.GetPageHeight (false)));
}

TEST_F (PageItemsTest, ATrackListLongerThanTheOldFixedRecordFits)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 128, 1, false));
    // The names alone come to 7954 characters, and 127 separators make 8081; the rest of the
    // record takes its length past 8192.
    for (int i = 0; i < 128; ++i)
        s.GetTrack (i)->SetName (juce::String::repeatedString ("x", 60) + juce::String (i));
    s.AddBlankPageTexts (0, true);
    auto texts = PageTexts (s);
    ASSERT_EQ (texts.size(), 2u);
    EXPECT_GT (texts[0]->GetLength(), 8192);
    EXPECT_EQ (texts[0]->GetNumBreaks(), 128);
    // The end of the last name shows that the tail of the list was not cut off.
    EXPECT_TRUE (texts[0]->GetText().endsWith ("x127"));
}
