#include <gtest/gtest.h>
#include "PageDrawFixture.h"
#include "app/AppGlobals.h"
#include "items/CHitPoint.h"
#include "items/CMultiRest.h"
#include "items/CSymbol.h"
#include "score/CBeatChart.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"
#include "LayoutItems.h"
#include "support/FixturePlace.h"

class BarDraw : public PageDrawFixture
{
};

TEST_F (BarDraw, DoubleBarOfTheNextMeasureStandsInForThisOne)
{
    CBar* b = Bar (0);
    ASSERT_FALSE (b->IsLastInLine());
    m_score->GetBar (1)->SetLeftType (1);
    b->DrawRightBarline (InBar (PageDrawContext (m_artist, *m_score), *b));
    EXPECT_TRUE (m_artist.kinds.empty());

    m_score->GetBar (1)->SetLeftType (0);
    b->DrawRightBarline (InBar (PageDrawContext (m_artist, *m_score), *b));
    EXPECT_EQ (m_artist.kinds, (std::vector<int> (2, 0))); // one single barline per track group
}

TEST_F (BarDraw, WingedRepeatsDrawWingedKindsAndKeepTheStoredOnes)
{
    m_score->m_bWingedRepeats = true;
    CBar* b = Bar (1);
    b->SetLeftType (2);
    b->SetRightType (3);
    b->DrawLeftBarline (InBar (PageDrawContext (m_artist, *m_score), *b));
    b->DrawRightBarline (InBar (PageDrawContext (m_artist, *m_score), *b));
    ASSERT_FALSE (m_artist.kinds.empty());
    for (int k : m_artist.kinds)
        EXPECT_TRUE (k == 9 || k == 10) << k;
    EXPECT_EQ (b->GetLeftType(), 2);
    EXPECT_EQ (b->GetRightType(), 3);
    // Repeat dots on every sub-staff of both tracks, at each barline.
    int dots = 0;
    for (const auto& t : m_artist.Texts())
        dots += t == "<E043>" ? 1 : 0;
    EXPECT_EQ (dots, 4);
}

TEST_F (BarDraw, InvisibleBarlineOnlyOnScreenWithInvisiblesShown)
{
    CBar* b = Bar (0);
    m_score->m_bShowInvisibles = true;
    b->DrawBarline (m_artist, m_score->m_engraver, 100, 6, 2);
    EXPECT_FALSE (m_artist.Calls ("DrawVLine").empty());
    m_artist.Clear();
    gFlags[kFlagPrinting] = 1;
    b->DrawBarline (m_artist, m_score->m_engraver, 100, 6, 2);
    gFlags[kFlagPrinting] = 0;
    EXPECT_TRUE (m_artist.Drawn().isEmpty());
    m_score->m_bShowInvisibles = false;
    b->DrawBarline (m_artist, m_score->m_engraver, 100, 6, 2);
    EXPECT_TRUE (m_artist.Drawn().isEmpty());
}

TEST_F (BarDraw, LastMeasureGetsAFinalBarline)
{
    CBar* b = Bar (m_score->GetNumBars() - 1);
    b->DrawRightBarline (InBar (PageDrawContext (m_artist, *m_score), *b));
    EXPECT_EQ (m_artist.kinds, (std::vector<int> (2, 4)));
}

TEST_F (BarDraw, BarlineGroupsFollowConnectedStaves)
{
    CBar* b = Bar (0);
    CLine* line = b->GetLine();
    line->GetStaff (0)->m_flags |= CStaff::kConnected;
    b->DrawBarline (m_artist, m_score->m_engraver, 100, 0, 2);
    ASSERT_EQ (m_artist.kinds.size(), 1u);
    const auto calls = m_artist.Calls ("DrawVLine");
    ASSERT_EQ (calls.size(), 1u) << m_artist.Drawn();
    // One line from the first staff's top to the second staff's bottom.
    EXPECT_EQ (calls[0].args[2], line->GetStaff (0)->GetTopLineY (line->GetPage(), -1));
    EXPECT_EQ (calls[0].args[3], line->GetStaff (1)->GetBottomLineY (line->GetPage(), -1));
}

TEST_F (BarDraw, HandleAtTheTopOfTheRightBarline)
{
    for (int zoom : { 50, 100, 200, 400 })
    {
        SCOPED_TRACE (zoom);
        m_score->m_zoomPct = (int16_t) zoom;
        CBar* b = Bar (0);
        CStaff* second = b->GetLine()->GetStaff (1);
        const TPoint top { b->GetRight(), second->GetTopLineY (b->GetPage(), -1) };
        THitInfo hit {};
        hit.kind = -1;
        const TItemPlace at = FixturePlace (*m_score->GetTrkBar (0, b->m_number), &m_artist);
        ASSERT_TRUE (b->PtInItem (at, { top.x + 1, top.y }, hit));
        EXPECT_EQ (hit.kind, 0);
        EXPECT_EQ (hit.part, 1);
        EXPECT_EQ (hit.bar, b);
        EXPECT_FALSE (b->PtInItem (at, { top.x + 7, top.y }, hit));
        EXPECT_FALSE (b->PtInItem (at, { top.x, top.y + 7 }, hit));
    }
}

TEST_F (BarDraw, BarlineDragSharesTheWidthWithTheFollowingMeasures)
{
    CLine* line = m_score->GetLine (0);
    ASSERT_GE (line->m_numBars, 4);
    // Hidden measures do not pay.
    for (int i = 4; i < line->m_numBars; ++i)
        m_score->GetBar (i)->m_flags |= CBar::kHidden;
    for (int i = 0; i < 4; ++i)
    {
        CBar* b = m_score->GetBar (i);
        b->m_userWidth = 1000;
        b->m_bcWidth = 1000;
    }
    m_score->GetBar (0)->DragBarlineBy (LayoutContextOf (m_score->GetBar (0)->m_pScore, &gScreenArtist, {}), 300, false);
    EXPECT_EQ (m_score->GetBar (0)->m_userWidth, 1300);
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ (m_score->GetBar (i)->m_userWidth, 900);
        EXPECT_EQ (m_score->GetBar (i)->m_bcWidth, 900);
    }

    // With Control only the next measure pays, and not below 100.
    m_score->GetBar (2)->m_userWidth = 350;
    m_score->GetBar (1)->DragBarlineBy (LayoutContextOf (m_score->GetBar (1)->m_pScore, &gScreenArtist, {}), 300, true);
    EXPECT_EQ (m_score->GetBar (1)->m_userWidth, 900);
    EXPECT_EQ (m_score->GetBar (2)->m_userWidth, 350);
}

// The time-code settings of the Score tab show on the page: where the time stands, the total
// time at the end, film cues and a video hit point.
TEST_F (BarDraw, TheTimeRulerShowsWhatTheTimeCodeSettingsAsk)
{
    CScore& s = *m_score;
    const int last = s.GetNumBars() - 1;
    ASSERT_GE (last, 3);
    for (int i = 0; i <= last; ++i)
        s.GetBar (i)->m_smpteTime = 2000 * i; // two seconds a measure
    s.m_timeCodeFrames = 2; // 25 frames
    s.m_totalTime = 2000 * (last + 1) + 500;
    const juce::String total = "00:00:" + juce::String (2 * (last + 1)).paddedLeft ('0', 2) + ":12";
    ASSERT_TRUE (s.GetBar (1)->GetLine() == s.GetBar (0)->GetLine()) << "measures 1 and 2 share a system";
    struct TCase
    {
        int pos;
        bool hideFirst, atEnd;
        int bar;
        juce::StringArray texts;
    };
    const TCase cases[] = {
        { 0, false, false, 1, {} },
        { 1, false, false, 0, { "00:00:00:00" } },
        { 1, true, false, 0, {} },
        { 1, false, false, 1, { "00:00:02:00" } },
        { 2, false, false, 1, {} }, // above every system: the system's first measure only
        { 2, false, false, 0, { "00:00:00:00" } },
        { 0, false, true, last, { total } },
        { 0, false, true, 1, {} },
    };
    for (const TCase& c : cases)
    {
        s.m_timeCodePos = (uint8_t) c.pos;
        s.m_bTimeCodeHideFirst = c.hideFirst;
        s.m_bTimeCodeAtEnd = c.atEnd;
        m_artist.Clear();
        Bar (c.bar)->DrawTimeRuler (InBar (PageDrawContext (m_artist, *m_score), *Bar (c.bar)));
        EXPECT_EQ (m_artist.Texts(), c.texts) << "pos " << c.pos << " measure " << c.bar;
    }

    // film cues: a ruler line, the measure's number and a tick at each beat
    s.m_timeCodePos = 0;
    s.m_bTimeCodeAtEnd = false;
    s.m_bTimeCodeDrawGrid = true;
    m_artist.Clear();
    Bar (1)->DrawTimeRuler (InBar (PageDrawContext (m_artist, *m_score), *Bar (1)));
    EXPECT_EQ (m_artist.Calls ("DrawHLine").size(), 1u);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ("2"));
    EXPECT_EQ (m_artist.Calls ("DrawVLine").size(), 4u) << "the measure's start and three more beats of 4/4";
    s.m_bTimeCodeDrawGrid = false;

    // a hit point at 5 s falls in measure 3 (4-6 s), nowhere else
    CHitPoint hp;
    hp.SetText ("Door slam");
    hp.m_videoPosition = 5000.0;
    s.AddHitPoint (hp);
    for (int i = 0; i <= last; ++i)
    {
        m_artist.Clear();
        Bar (i)->DrawTimeRuler (InBar (PageDrawContext (m_artist, *m_score), *Bar (i)));
        EXPECT_EQ (m_artist.Texts().contains ("Door slam"), i == 2) << "measure " << i + 1;
    }
}

namespace
{
int CountGlyph (const BarlineLog& artist, const char* glyph)
{
    int n = 0;
    for (const auto& t : artist.Texts())
        n += t == glyph ? 1 : 0;
    return n;
}

CSymbol RepeatSign (int glyph)
{
    CSymbol sym;
    sym.IBarItem (0, 0, glyph == 0xE500 ? 512 : 1023);
    sym.Set (CSymbol::kIsMusicChar, true);
    sym.Set (CSymbol::kIsCentered, true);
    sym.m_data = (uint16_t) glyph;
    return sym;
}
} // namespace

// An empty measure of a track that asks for them gets a whole rest; a one-measure repeat sign,
// or a two-measure one in this or the previous measure, stands for the music instead.
TEST_F (BarDraw, RepeatSignsTakeThePlaceOfFilledRests)
{
    m_score->m_bFilledRests = true;
    m_score->GetTrack (0)->m_staffFlags |= CTrack::kDrawFillRests;
    CSymbol one = RepeatSign (0xE500), two = RepeatSign (0xE501);
    ASSERT_NE (m_score->GetTrkBar (0, 1)->InsertItem (&one, false), nullptr);
    ASSERT_NE (m_score->GetTrkBar (0, 2)->InsertItem (&two, false), nullptr);
    struct Case
    {
        int bar, rests;
    };
    for (const Case c : { Case { 0, 1 }, Case { 1, 0 }, Case { 2, 0 }, Case { 3, 0 }, Case { 4, 1 } })
    {
        SCOPED_TRACE (c.bar);
        m_artist.Clear();
        CBar* b = Bar (c.bar);
        m_score->GetTrkBar (0, c.bar)->Draw (InBar (PageDrawContext (m_artist, *m_score), *b));
        EXPECT_EQ (CountGlyph (m_artist, "<E4E3>"), c.rests);
    }
}

// On paper a cue note of the full score is left out unless the score prints its cue notes.
TEST_F (BarDraw, CueNotesPrintOnlyWhenTheScoreAsksForThem)
{
    CTrkBar* tb = m_score->GetTrkBar (0, 0);
    CRawNote* note = AddLayoutNote (tb, 0, 0, 0, 0, 72);
    note->SetCue (m_score->m_engraver, true);
    ASSERT_TRUE (note->IsCue (m_score->m_engraver));
    struct Case
    {
        TDrawMode mode;
        bool printCues;
        int heads;
    };
    for (const Case c : { Case { TDrawMode::kScreen, false, 1 }, Case { TDrawMode::kPrint, true, 1 }, Case { TDrawMode::kPrint, false, 0 } })
    {
        SCOPED_TRACE (::testing::Message() << (int) c.mode << c.printCues);
        m_score->m_bPrintCueNotes = c.printCues;
        m_artist.Clear();
        CBar* b = Bar (0);
        TDrawContext dc = PageDrawContext (m_artist, *m_score);
        dc.mode = c.mode;
        tb->Draw (InBar (dc, *b));
        EXPECT_EQ (CountGlyph (m_artist, "<E0A4>"), c.heads) << m_artist.Texts().joinIntoString ("|");
    }
}

// A note drawn at a size too small to see keeps the smallest size it is drawn at.
TEST_F (BarDraw, ATinyNoteIsRaisedToAQuarterSize)
{
    CTrkBar* tb = m_score->GetTrkBar (0, 0);
    CRawNote* note = AddLayoutNote (tb, 0, 0, 0, 0, 72);
    note->SetScalePct (10);
    CBar* b = Bar (0);
    tb->Draw (InBar (PageDrawContext (m_artist, *m_score), *b));
    EXPECT_EQ (note->GetScalePct(), 25);
}

// A multi-measure rest that shows its range of measures takes the place of the measure number.
TEST_F (BarDraw, AMultiRestShowingItsRangeSuppressesTheMeasureNumber)
{
    CMultiRest rest;
    rest.IBarItem (0, 0, 0);
    ASSERT_NE (m_score->GetTrkBar (0, 1)->InsertItem (&rest, false), nullptr);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (m_score->GetTrkBar (0, 1)->GetNextItem (it, MULTIREST_OBJ));
    for (const bool range : { false, true })
    {
        SCOPED_TRACE (range);
        static_cast<CMultiRest*> (it)->Set (CMultiRest::kShowRange, range);
        gSuppressBarNumber = 0;
        CBar* b = Bar (1);
        m_score->GetTrkBar (0, 1)->Draw (InBar (PageDrawContext (m_artist, *m_score), *b));
        EXPECT_EQ (gSuppressBarNumber, range ? 1 : 0);
    }
    gSuppressBarNumber = 0;
}

// While MIDI data is edited on the score each measure shows its pulses as lines through the
// system, the beats stronger than the pulses between them; never on paper.
TEST_F (BarDraw, EditingMidiDataShowsEachMeasuresPulses)
{
    CTrkBar* tb = m_score->GetTrkBar (0, 0);
    for (int i = 0; i < 8; ++i) // eighths through a 4/4 measure
        AddLayoutNote (tb, 0, 240 * i, 128 * i, 0, 72, 0, 4);
    CBar* b = Bar (0);
    b->BuildBeatChart (LayoutContextOf (m_score.get(), &m_artist, {}), true);
    CBeatChart* chart = b->GetBeatChart();
    ASSERT_NE (chart, nullptr);
    ASSERT_EQ (chart->GetNumPulses(), 8);
    const auto lines = [&] (bool editMidi, TDrawMode mode, float alpha) {
        m_artist.Clear();
        TDrawContext dc = PageDrawContext (m_artist, *m_score);
        dc.editMidi = editMidi;
        dc.mode = mode;
        b->DrawItems (InBar (dc, *b));
        const auto& calls = m_artist.Calls();
        int n = 0;
        for (size_t k = 1; k < calls.size(); ++k)
            if (calls[k].name == "DrawLine" && calls[k - 1].name == "SetColour"
                && calls[k - 1].args[0] == (double) juce::Colours::grey.withAlpha (alpha).getARGB())
                ++n;
        return n;
    };
    EXPECT_EQ (lines (true, TDrawMode::kScreen, 0.25f), 4);
    EXPECT_EQ (lines (true, TDrawMode::kScreen, 0.1f), 4);
    EXPECT_EQ (lines (false, TDrawMode::kScreen, 0.25f), 0);
    EXPECT_EQ (lines (true, TDrawMode::kPrint, 0.25f), 0);
}
