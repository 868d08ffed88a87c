#include <gtest/gtest.h>
#include "PageDrawFixture.h"
#include "drawing/CImageArtist.h"
#include "app/TPreferences.h"
#include "score/CLine.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"
#include "items/CExpression.h"
#include "support/TextExpression.h"
#include "score/TItemPlace.h"
#include <cstring>
#include "PackedRect.h"
#include "support/DrawingFixture.h"

class PageDraw : public PageDrawFixture
{
protected:
    TFontInfo TextFont() const { return Record ("Liberation Sans", 12); }
};

TEST_F (PageDraw, HeaderPageNumbers)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 100, false);
    ASSERT_EQ (s.GetPageCount(), 5);
    CPage* p = s.GetPage (2);
    const TRect r = p->DrawHeaderFooterText (PageDrawContext (m_artist, s), "Page #P of #L", TextFont(), 1, 0, 0, 0, 0, false, 0);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "Page 3 of 5" }));
    EXPECT_GT (r.w, 0);

    m_artist.Clear();
    p->DrawHeaderFooterText (PageDrawContext (m_artist, s), "page #p of #l", TextFont(), 1, 0, 10, 0, 0, false, 0);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "page 13 of 5" })) << "lower-case codes";

    m_artist.Clear();
    const TRect none = s.GetPage (0)->DrawHeaderFooterText (PageDrawContext (m_artist, s), "Page #P", TextFont(), 1, 1, 0, 0, 0, false, 0);
    EXPECT_TRUE (m_artist.Drawn().isEmpty());
    EXPECT_EQ (none.w, 0);
    EXPECT_EQ (none.h, 0);
}

TEST_F (PageDraw, MirroredHeaderSwapsSides)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 40, true);
    CPage* p0 = s.GetPage (0);
    CPage* p1 = s.GetPage (1);
    ASSERT_NE (p1, nullptr);
    const TRect R = p0->GetPrintableRect();
    p0->DrawHeaderFooterText (PageDrawContext (m_artist, s), "Left", TextFont(), 0, 0, 0, 100, 0, true, 0);
    p1->DrawHeaderFooterText (PageDrawContext (m_artist, s), "Left", TextFont(), 0, 0, 0, 100, 0, true, 0);
    const auto left = m_artist.Calls ("TextLeft");
    const auto right = m_artist.Calls ("TextRight");
    ASSERT_EQ (left.size(), 1u);
    ASSERT_EQ (right.size(), 1u);
    EXPECT_EQ (left[0].args[0], R.x + p0->PageToPixels16 (&s, 100) + 1);
    EXPECT_EQ (right[0].args[0], p1->GetPrintableRect().x + R.w - p1->PageToPixels16 (&s, 100) - 1);
}

TEST_F (PageDraw, InstrumentLines)
{
    CPage* p = m_score->GetPage (0);
    m_artist.SetFontInfo (TextFont());
    const TRect r = p->DrawInstrumentNameText (PageDrawContext (m_artist, *m_score), "Flute\\Oboe", TextFont(), 0, 0);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "Flute", "Oboe" }));
    const auto lines = m_artist.Calls ("TextLeft");
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_GT (lines[1].args[1], lines[0].args[1]);
    EXPECT_EQ (r.h, (int) lines[1].args[1] - (int) lines[0].args[1]); // one line tall
}

// A print or page picture draws into its own artist while the screen's stays current: the
// systems, staves and barlines go to the one the context names.
TEST_F (PageDraw, StavesAndBarlinesGoToTheContextsArtist)
{
    BarlineLog paper { 1400, 1800 };
    m_score->GetPage (0)->Draw (MakeDrawContext (paper, *m_score, { 0, 0, 1400, 1800 }, TDrawMode::kScreen));
    EXPECT_FALSE (paper.kinds.empty());
    EXPECT_TRUE (paper.Texts().contains ("<E050>")) << paper.Texts().joinIntoString ("|"); // the start clefs
    EXPECT_FALSE (paper.Calls ("FillRectF").empty());                                      // staff lines
    EXPECT_TRUE (m_artist.kinds.empty());
    EXPECT_FALSE (m_artist.Texts().contains ("<E050>")) << m_artist.Texts().joinIntoString ("|");
    EXPECT_TRUE (m_artist.Calls ("FillRectF").empty()) << m_artist.Drawn();
}

// A page draws from its own score's records: with a measure of another score current (drawn
// at another zoom), the shown score's page draws as it does with its own records current, and
// leaves the records the program had current as they were.
TEST_F (PageDraw, DrawsFromItsOwnScoreWhateverScoreIsCurrent)
{
    CScore other;
    other.SetupNewScore (LayoutContextOf (&other, &gScreenArtist, {}), 3, 6, true);
    other.SetZoom (2 * m_score->GetZoom());
    struct TDrawn
    {
        std::vector<CRecordingArtist::TCall> calls;
        float stemWidth;
    };
    auto draw = [&] {
        BarlineLog paper { 1400, 1800 };
        m_score->GetPage (0)->Draw (MakeDrawContext (paper, *m_score, { 0, 0, 1400, 1800 }, TDrawMode::kScreen));
        return TDrawn { paper.Calls(), paper.m_stemWidth };
    };
    const TDrawn own = draw();
    ASSERT_FALSE (own.calls.empty());

    const TDrawn elsewhere = draw();
    EXPECT_EQ (elsewhere.stemWidth, own.stemWidth);
    ASSERT_EQ (elsewhere.calls.size(), own.calls.size());
    for (size_t i = 0; i < own.calls.size(); ++i)
        EXPECT_EQ (elsewhere.calls[i].ToString(), own.calls[i].ToString()) << "call " << i;
    ClearScoreGlobals();
}

// A score drawn while another is the active one draws its glyphs in its own music font and
// through its own font map, and is laid out in its own music font.
TEST_F (PageDraw, AScoreDrawsInItsOwnFontsWhicheverScoreIsActive)
{
    CScore other;
    ASSERT_TRUE (other.SetupNewScore (LayoutContextOf (&other, &m_artist, {}), 2, 8, true));
    other.SetFontType (1, &m_artist);
    ASSERT_EQ (other.m_fontType, 1);
    ASSERT_NE (gGrooveMusicFont.index, gDefaultMusicFont.index);
    // the G clef of the other score is drawn as a letter of the text font
    other.m_fontMap.add ({ 0xE050, (uint16_t) gDefaultTextFont.index, 30, 'G', 0, 0 });
    // the fixture's score is shown: its fonts are the ones the program copies
    m_score->SetFontType (0, &m_artist);
    ASSERT_EQ (m_score->MusicFont(), gDefaultMusicFont);

    EXPECT_EQ (LayoutContextOf (&other, &m_artist, {}).musicFont, gGrooveMusicFont);
    BarlineLog paper { 1400, 1800 };
    other.GetPage (0)->Draw (MakeDrawContext (paper, other, { 0, 0, 1400, 1800 }, TDrawMode::kScreen));
    EXPECT_TRUE (paper.Texts().contains ("G")) << paper.Texts().joinIntoString ("|");
    EXPECT_FALSE (paper.Texts().contains ("<E050>")) << paper.Texts().joinIntoString ("|");
    int groove = 0, standard = 0;
    for (const auto& call : paper.Calls ("SetFont"))
    {
        groove += call.args[0] == gGrooveMusicFont.index ? 1 : 0;
        standard += call.args[0] == gDefaultMusicFont.index ? 1 : 0;
    }
    EXPECT_GT (groove, 0);
    EXPECT_EQ (standard, 0);

    // the shown score keeps its own
    BarlineLog shown { 1400, 1800 };
    m_score->GetPage (0)->Draw (MakeDrawContext (shown, *m_score, { 0, 0, 1400, 1800 }, TDrawMode::kScreen));
    EXPECT_TRUE (shown.Texts().contains ("<E050>")) << shown.Texts().joinIntoString ("|");
    EXPECT_EQ (LayoutContextOf (m_score.get(), &m_artist, {}).musicFont, gDefaultMusicFont);
}

TEST_F (PageDraw, FirstPageImage)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 8, true);
    gActiveScore = &s;
    CPage* page = s.GetPage (0);
    // The view page is the paper in layout units: larger than the paper below a print scale of 100.
    const int w = s.GetScreenPageWidth(), h = s.GetScreenPageHeight();
    ASSERT_GT (w, (int) s.PageToScreen (10200.0f));
    CImageArtist artist (w, h);
    gFlags[kFlagPageImage] = 1;
    page->Draw (PageDrawContext (artist, s, { 0, 0, w, h }));
    gFlags[kFlagPageImage] = 0;
    ASSERT_TRUE (artist.SavePng (OutputFile ("page-new-score.png")));
    // Systems and measures end at the printable area's right edge.
    const TRect R = page->GetPrintableRect();
    EXPECT_EQ (R.x + R.w, s.GetScreenPageWidth() - s.GetScreenRightMargin());
    for (int i = 0; i < s.GetLineCount(); ++i)
    {
        const CLine* line = s.GetLine (i);
        EXPECT_NEAR (line->GetRight(), R.x + R.w, 1) << "system " << i;
        const CBar* last = s.GetBar (line->m_firstBar + line->m_numBars - 1);
        EXPECT_LE (last->GetRight(), R.x + R.w + 1) << "system " << i;
    }
    // Staves are drawn inside the printable area and nothing outside it.
    int dark = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (artist.GetImage().getPixelAt (x, y).getBrightness() < 0.5f)
            {
                ++dark;
                EXPECT_TRUE (x >= R.x - 40 && x < R.x + R.w + 2 && y >= R.y - 40 && y < R.y + R.h) << x << "," << y;
                if (HasFailure())
                    return;
            }
    EXPECT_GT (dark, 1000);
    gActiveScore = m_score.get();
}

TEST_F (PageDraw, EmptyTextPlaceholdersOnTheFirstPageOnScreenOnly)
{
    gActiveScore = m_score.get();
    for (int i = 0; i < 4; ++i)
    {
        THeaderItem h {};
        m_score->GetHeaderFooter (i, &h);
        h.font = TextFont();
        m_score->SetHeaderFooter (i, h);
    }
    const uint8_t saved = gPrefs.m_bShowTitleHolders;
    gPrefs.m_bShowTitleHolders = 1;
    CPage* page = m_score->GetPage (0);
    page->DrawTitlePage (PageDrawContext (m_artist, *m_score));
    const auto texts = m_artist.Texts();
    for (const char* name : { "[Header]", "[Footer]", "[Title]", "[Instructions]", "[Composer]", "[Copyright]" })
        EXPECT_TRUE (texts.contains (name)) << name << " in " << texts.joinIntoString ("|");
    EXPECT_GT (RectWidth (page->m_titleRects[0]), 0);
    EXPECT_GT (RectWidth (page->m_headerFooterRects[0]), 0);

    // A page image shows none of them, yet the title rectangles are still measured.
    m_artist.Clear();
    gFlags[kFlagPageImage] = 1;
    page->DrawTitlePage (PageDrawContext (m_artist, *m_score));
    gFlags[kFlagPageImage] = 0;
    EXPECT_TRUE (m_artist.Texts().isEmpty()) << m_artist.Texts().joinIntoString ("|");
    EXPECT_GT (RectWidth (page->m_titleRects[0]), 0);
    EXPECT_EQ (RectWidth (page->m_headerFooterRects[0]), 0);
    gPrefs.m_bShowTitleHolders = saved;
}

TEST_F (PageDraw, SystemDividersBetweenSystemsOnTheChosenSides)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 40, true);
    gActiveScore = &s;
    CPage* page = s.GetPage (0);
    ASSERT_GE (page->m_numLines, 3);
    const TRect R = page->GetPrintableRect();
    const juce::String divider = juce::String::charToString ((juce::juce_wchar) 0xE007);
    const struct
    {
        bool left, right;
        int perGap;
    } cases[] = { { false, false, 0 }, { true, false, 1 }, { false, true, 1 }, { true, true, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.left) + "," + juce::String ((int) c.right));
        s.m_bSeparations = c.left;
        s.m_separationsRight = c.right;
        m_artist.Clear();
        page->Draw (PageDrawContext (m_artist, s));
        std::vector<CRecordingArtist::TCall> marks;
        for (const auto& call : m_artist.Calls ("TextLeft"))
            if (call.text == divider)
                marks.push_back (call);
        ASSERT_EQ ((int) marks.size(), c.perGap * (page->m_numLines - 1)) << "none above the first system";
        m_artist.UseMusicFont (-1, page->PageToPixels (&s, (float) gDefaultMusicFont.size));
        const int w = m_artist.GetGlyphWidth (0xE007);
        ASSERT_GT (w, 0);
        for (size_t i = 0; i < marks.size(); ++i)
        {
            const int gap = (int) (i / (size_t) c.perGap);
            const CLine* previous = s.GetLine (page->m_topLine + gap);
            const CLine* line = s.GetLine (page->m_topLine + gap + 1);
            const bool onLeft = c.left && (c.perGap == 1 || i % 2 == 0);
            // the mark sits in the gap between the two systems, against the printable edge
            EXPECT_GT (marks[i].args[1], previous->GetBottomY());
            EXPECT_LT (marks[i].args[1], line->GetTopY() + page->PageToPixels (&s, (float) gDefaultMusicFont.size));
            const double expected = onLeft ? std::max (line->GetLeft(), R.x + w) - w : std::min (line->GetRight(), R.x + R.w - w);
            EXPECT_NEAR (marks[i].args[0], expected, 1.0) << (onLeft ? "left" : "right");
        }
    }
}

// With Show Handles on, each system's extent (its staves widened to their items) is framed in
// sky blue on screen; not with handles off, nor on paper.
TEST_F (PageDraw, ShownHandlesFrameEachSystemsExtent)
{
    const auto framedSystems = [&] {
        m_artist.Clear();
        m_score->GetPage (0)->Draw (PageDrawContext (m_artist, *m_score));
        const auto& calls = m_artist.Calls();
        int framed = 0;
        for (int i = 0; i < m_score->GetPage (0)->m_numLines; ++i)
        {
            CLine* line = m_score->GetLine (m_score->GetPage (0)->m_topLine + i);
            TRect e;
            line->GetExtentRect (LayoutContextOf (m_score.get(), &m_artist, {}), &e);
            const std::vector<double> args { (double) e.x, (double) e.y, (double) e.w, (double) e.h, 1.0 };
            for (size_t k = 1; k < calls.size(); ++k)
                if (calls[k].name == "FrameRect" && calls[k].args == args && calls[k - 1].name == "SetColour"
                    && calls[k - 1].args[0] == (double) juce::Colours::skyblue.getARGB())
                {
                    ++framed;
                    break;
                }
        }
        return framed;
    };
    const int systems = m_score->GetPage (0)->m_numLines;
    ASSERT_GE (systems, 2);
    EXPECT_EQ (framedSystems(), 0);
    TScoreCursor c = m_score->GetCursor();
    c.m_bShowHandles = 1;
    m_score->SetCursor (c);
    EXPECT_EQ (framedSystems(), systems);
    gFlags[kFlagPrinting] = 1;
    EXPECT_EQ (framedSystems(), 0) << "not on paper";
    gFlags[kFlagPrinting] = 0;
}

// A measure whose stored place and width were damaged reaches far past the page: the cursor's
// shading of it stays on the page (the graphics context refuses such coordinates).
TEST_F (PageDraw, CursorShadingOfADamagedMeasureStaysOnThePage)
{
    CBar* bar = Bar (1);
    bar->m_xPos = -5000000;
    bar->m_width = 20000000;
    TScoreCursor c = m_score->GetCursor();
    c.m_track = 0;
    c.m_staffRow = 0;
    c.m_bar = 1;
    m_score->SetCursor (c);
    const TRect r = m_score->GetTrkBar (0, 1)->GetPartRect (0);
    ASSERT_LT (r.x, 0) << "the damage reaches left of the page";
    m_artist.Clear();
    m_score->GetPage (0)->Draw (PageDrawContext (m_artist, *m_score));
    const auto fills = m_artist.Calls ("FillRect");
    ASSERT_FALSE (fills.empty());
    const double w = m_score->GetPageWidth (false), h = m_score->GetPageHeight (false);
    for (const auto& f : fills)
    {
        ASSERT_EQ (f.args.size(), 4u);
        EXPECT_GE (f.args[0], 0.0);
        EXPECT_GE (f.args[1], 0.0);
        EXPECT_LE (f.args[0] + f.args[2], w);
        EXPECT_LE (f.args[1] + f.args[3], h);
    }
}

// A repaint of a part of the page redraws what reaches into it from a measure outside it: a
// long expression of the first measure stays whole when a window uncovers the third.
TEST_F (PageDraw, PartialRepaintRedrawsItemsReachingInFromOtherMeasures)
{
    const juce::String words = "molto espressivo e cantabile, sempre legato";
    CTrkBar* tb = m_score->GetTrkBar (0, 0);
    alignas (8) uint8_t room[256] {};
    CExpression* expr = BuildTextExpression (room, words, 700);
    ASSERT_NE (tb->InsertItem (expr, false), nullptr);

    auto drawn = [&] (const TRect& clip) {
        BarlineLog paper { 1400, 1800 };
        m_score->GetPage (0)->Draw (MakeDrawContext (paper, *m_score, clip, TDrawMode::kScreen));
        return paper.Texts().joinIntoString ("|");
    };
    ASSERT_TRUE (drawn ({ 0, 0, 1400, 1800 }).contains (words));

    CBar* third = m_score->GetBar (2);
    ASSERT_EQ (third->GetLine(), m_score->GetBar (0)->GetLine());
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb->GetNextItem (it, EXPRESSION_OBJ));
    TDrawContext dc = InTrkBar (MakeDrawContext (m_artist, *m_score, { 0, 0, 1400, 1800 }, TDrawMode::kScreen), *tb);
    const TRect r = it->GetRect (PlaceOf (dc));
    ASSERT_GT (r.x + r.w, third->GetLeft() + 10) << "the words reach into the third measure";
    const CLine* line = third->GetLine();
    const TRect uncovered { third->GetLeft() + 4, line->GetTopY() - 200, 8, line->GetBottomY() - line->GetTopY() + 400 };
    EXPECT_TRUE (drawn (uncovered).contains (words));

    // what lies wholly outside the repaint is still left alone
    const TRect far { m_score->GetBar (3)->GetRight() - 6, line->GetTopY() - 200, 4, 40 };
    EXPECT_FALSE (drawn (far).contains (words));
}

// A page prints its own score's titles whichever score is active, and leaves the active
// score's title records alone.
TEST_F (PageDraw, APagePrintsItsOwnScoresTitlesWhileAnotherIsActive)
{
    CScore other;
    ASSERT_TRUE (other.SetupNewScore (LayoutContextOf (&other, &gScreenArtist, {}), 2, 8, true));
    TTitleItem::SetLines (other.m_titleItems[0], 0, "Second Sonata");
    TTitleItem::SetLines (m_score->m_titleItems[0], 0, "First Sonata");
    gActiveScore = gMainScore = m_score.get();
    const TTitleItem before = m_score->m_titleItems[0];
    BarlineLog paper { 1400, 1800 };
    other.GetPage (0)->Draw (MakeDrawContext (paper, other, { 0, 0, 1400, 1800 }, TDrawMode::kPrint));
    const juce::String texts = paper.Texts().joinIntoString ("|");
    EXPECT_TRUE (texts.contains ("Second Sonata")) << texts;
    EXPECT_FALSE (texts.contains ("First Sonata")) << texts;
    EXPECT_EQ (std::memcmp (&before, &m_score->m_titleItems[0], sizeof before), 0) << "the active score's titles are untouched";
    ClearScoreGlobals();
}

// Staves keep no tablature size of their own in a file: a read score's tablature staves are
// drawn at their track's size, as they were before it was saved.
TEST_F (PageDraw, TablatureStavesTakeTheirTracksSpacing)
{
    CTrack* tab = m_score->GetTrack (0);
    tab->SetStaffType (4, 13, 13, true);
    tab->m_tablatureSize = 30;
    CStaff* st = m_score->GetLine (0)->GetStaff (0);
    st->m_tablatureSize = 0; // as read
    const float plain = st->GetLineSpacing (m_score.get(), 0);
    m_score->GetPage (0)->Draw (PageDrawContext (m_artist, *m_score));
    EXPECT_EQ (st->m_tablatureSize, 30);
    EXPECT_NEAR (st->GetLineSpacing (m_score.get(), 0), plain * 1.2f, 0.01f);
}

// The tuning stands above its staff, as far up as the user dragged it: a repaint of the label
// alone draws it, though the staff itself lies outside the repainted area.
TEST_F (PageDraw, ATuningLabelAboveItsStaffIsRepaintedOnItsOwn)
{
    CTrack* tab = m_score->GetTrack (1);
    tab->SetStaffType (4, 13, 13, true);
    tab->m_staffFlags |= CTrack::kShowTuning;
    CStaff* st = m_score->GetLine (0)->GetStaff (1);
    st->m_tuningVOffset = 900; // dragged up to the staff above
    m_score->GetPage (0)->Draw (PageDrawContext (m_artist, *m_score));
    const TRect label { st->m_labelRect[0], st->m_labelRect[1], st->m_labelRect[2], st->m_labelRect[3] };
    ASSERT_GT (label.w, 0);
    m_artist.Clear();
    m_score->GetPage (0)->Draw (PageDrawContext (m_artist, *m_score, label));
    ASSERT_EQ (st->m_flags & 1, 0) << "the tablature staff itself is not repainted";
    EXPECT_TRUE (m_artist.Texts().contains ("<E834>")) << m_artist.Texts().joinIntoString ("|");
}
