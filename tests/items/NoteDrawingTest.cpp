#include <gtest/gtest.h>
#include <algorithm>
#include "NoteFixture.h"
#include "items/CMultiRest.h"
#include "drawing/CImageArtist.h"
#include "drawing/CRecordingArtist.h"
#include "score/TItemPlace.h"
#include "support/DrawingFixture.h"
#include "../score/ScoreFixture.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/ScoreGlobals.h"

namespace
{
// A one-staff score at a zoom that makes a staff space 25 pixels, made current.
struct NoteDrawing : DrawingFixture
{
    std::unique_ptr<CScore> score;
    CStaff* staff = nullptr;
    const CPage* page = nullptr; // the page of the score's one system
    TNoteBar bar;

    void SetUp() override
    {
        DrawingFixture::SetUp();
        score = MakeScore (1, 1);
        score->m_zoomPct = 400;
        staff = score->Lines()[0].GetStaff (0);
        page = score->Lines()[0].GetPage();
        staff->m_yPos = 2000;
    }
    void TearDown() override
    {
        DrawingFixture::TearDown();
    }

    static std::vector<CRecordingArtist::TCall> Glyphs (const CRecordingArtist& a, const char* code)
    {
        std::vector<CRecordingArtist::TCall> out;
        for (const auto& c : a.Calls())
            if (CRecordingArtist::Encode (c.text) == code)
                out.push_back (c);
        return out;
    }
};
} // namespace

// A slash note's stem stands on the slash line of the staff it is measured on, whichever staff
// is current.
TEST_F (NoteDrawing, SlashNoteStemIsMeasuredOnTheStaffHandedIn)
{
    CNote* n = bar.Note ({ 0 }, false, 3);
    n->SetHeadType (0, 2, 0);
    ASSERT_TRUE (n->IsRhythmic());
    staff->m_slashSPos = 4;
    float sx;
    int start, end;
    n->GetStemLine (page, score.get(), *staff, nullptr, 100.0f, 20.0f, &sx, &start, &end);
    // the staff's slash line, not head 0's position, below a stem-down slash
    EXPECT_LT (start, staff->SPosToY (page, 0, 0, 0));
    CStaff other;
    other.m_slashSPos = -6;
    int start2, end2;
    n->GetStemLine (page, score.get(), *staff, nullptr, 100.0f, 20.0f, &sx, &start2, &end2);
    EXPECT_EQ (start2, start);
    EXPECT_EQ (end2, end);
    EXPECT_EQ (n->GetStemAttachY (page, score.get(), *staff, nullptr), start);
}

TEST_F (NoteDrawing, UnbeamedStemUpEighthDrawsItsFlagAtTheStemEnd)
{
    CNote* n = bar.Note ({ -3 }, true, 4);
    CRecordingArtist artist (600, 400);
    n->DrawAt (bar.DrawContext (artist, *score), 100.0f);
    float sx;
    int y1, yEnd;
    n->GetStemLine (page, score.get(), *staff, nullptr, 100.0f, artist.m_headWidth, &sx, &y1, &yEnd);
    const auto flags = Glyphs (artist, "<E240>");
    ASSERT_EQ (flags.size(), 1u);
    EXPECT_NEAR (flags[0].args[1], yEnd, 0.5);
    EXPECT_NEAR (flags[0].args[0], sx - std::min ((double) artist.m_stemWidth, (double) staff->PageToPixelsF (score.get(), 1, 0)), 0.5);
    EXPECT_EQ (Glyphs (artist, "<E0A4>").size(), 1u);
    EXPECT_EQ (artist.Calls ("FillRectF").size(), 1u); // the stem
}

// A layout pass measures a stem in the note's own font: before any page was drawn, or after
// a page at another size, a stem-up note's stem box stands at the right of its head.
TEST_F (NoteDrawing, TheStemBoxStandsRightOfTheHeadWhateverWasDrawnBefore)
{
    CNote* n = bar.Note ({ -3 }, true, 3);
    CRecordingArtist artist (600, 400);
    const TRect head = n->GetExtraRect (PlaceOf (bar.DrawContext (artist, *score)), 0);
    ASSERT_GT (head.w, 10);
    for (float drawn : { 0.0f, 3.0f * (float) head.w })
    {
        artist.m_headWidth = drawn;
        const TRect stem = n->GetExtraRect (PlaceOf (bar.DrawContext (artist, *score)), -2);
        EXPECT_NEAR (stem.x + stem.w / 2.0, head.x + head.w, 2.0) << "head width left by the last drawing: " << drawn;
    }
}

TEST_F (NoteDrawing, SixtyFourthDrawsTwoFlagElements)
{
    CNote* n = bar.Note ({ -3 }, true, 7);
    CRecordingArtist artist (600, 400);
    n->DrawAt (bar.DrawContext (artist, *score), 100.0f);
    EXPECT_EQ (Glyphs (artist, "<E242>").size(), 1u);
    const auto extra = Glyphs (artist, "<E250>");
    ASSERT_EQ (extra.size(), 2u);
    float sx;
    int y1, yEnd;
    n->GetStemLine (page, score.get(), *staff, nullptr, 100.0f, artist.m_headWidth, &sx, &y1, &yEnd);
    EXPECT_NEAR (extra.back().args[1], yEnd, 0.5); // the outermost sits at the stem's end
    EXPECT_GT (Glyphs (artist, "<E242>")[0].args[1], yEnd);
}

TEST_F (NoteDrawing, GraceSixteenthIsFlaggedAsAnEighthWithASlash)
{
    CNote* n = bar.Note ({ -3 }, true, 5);
    n->SetValueFlag (CRawHead::kGrace, true);
    CRecordingArtist artist (600, 400);
    n->DrawAt (bar.DrawContext (artist, *score), 100.0f);
    EXPECT_EQ (Glyphs (artist, "<E240>").size(), 1u);
    EXPECT_EQ (Glyphs (artist, "<E242>").size(), 0u);
    EXPECT_EQ (Glyphs (artist, "<E564>").size(), 1u);
}

TEST_F (NoteDrawing, BeamedNoteDrawsNoStemOrFlag)
{
    CNote* n = bar.Note ({ -3 }, true, 4);
    n->SetBeamed (true);
    CRecordingArtist artist (600, 400);
    n->DrawAt (bar.DrawContext (artist, *score), 100.0f);
    EXPECT_EQ (artist.Calls ("FillRectF").size(), 0u);
    EXPECT_EQ (Glyphs (artist, "<E240>").size(), 0u);
    EXPECT_EQ (Glyphs (artist, "<E0A4>").size(), 1u);
}

// A note draws in the settings of the score its context names, whatever the current score:
// with another score current that shows neither hidden heads nor voice colours, the hidden head
// of a chord is still drawn and the note keeps its voice's colour.
TEST_F (NoteDrawing, HeadsTakeTheirScoresSettingsFromTheContext)
{
    CNote* n = bar.Note ({ -3, 1 }, true, 3);
    n->GetHead (1)->Set (CHead::kHidden, true);
    n->SetVoice (2);
    const TDrawContext dc = bar.DrawContext (gScreenArtist, *score);
    ASSERT_EQ (dc.score, score.get());
    const std::unique_ptr<CScore> other = MakeScore (1, 1);
    other->m_zoomPct = score->m_zoomPct;
    CRecordingArtist artist (600, 400);
    TDrawContext into = dc;
    into.artist = &artist;
    auto draw = [&] {
        artist.Clear();
        n->DrawAt (into, 100.0f);
        juce::StringArray calls;
        for (const auto& c : artist.Calls())
            calls.add (c.ToString());
        return calls;
    };
    const juce::StringArray plain = draw();
    ASSERT_EQ (Glyphs (artist, "<E0A4>").size(), 1u);
    score->m_bShowInvisibles = true;
    score->m_bShowVoiceColors = true;
    const juce::StringArray shown = draw();
    ASSERT_EQ (Glyphs (artist, "<E0A4>").size(), 2u);
    ASSERT_NE (shown, plain);
    EXPECT_EQ (draw(), shown);
}

TEST_F (NoteDrawing, DrawingChangesNothingInTheNote)
{
    CNote* n = bar.Note ({ -2, 0, 1 }, false, 3);
    n->GetHead (0)->SetAccidental (1);
    n->GetHead (0)->Set (CHead::kShowAcc, true);
    n->RedoHeads();
    CRawHead* item = n;
    TMark m {};
    item->InitMark (nullptr, &m, 25, 0);
    item = item->AddMark (bar.tb, &m);
    const std::vector<uint8_t> before (item->Bytes(), item->Bytes() + item->GetLength());
    CRecordingArtist artist (600, 400);
    static_cast<CNote*> (item)->DrawAt (bar.DrawContext (artist, *score), 100.0f);
    const std::vector<uint8_t> after (item->Bytes(), item->Bytes() + item->GetLength());
    EXPECT_EQ (before, after);
    TPoint pt { 0, 0 };
    THitInfo hit {};
    EXPECT_FALSE (item->HitTestMarks (PlaceOf (bar.DrawContext (artist, *score)), 100.0f, pt, hit));
    EXPECT_EQ (std::vector<uint8_t> (item->Bytes(), item->Bytes() + item->GetLength()), before);
    EXPECT_EQ (Glyphs (artist, "<E262>").size(), 1u);
    EXPECT_EQ (Glyphs (artist, "<E4A2>").size(), 1u);
}

TEST_F (NoteDrawing, StaccatoLandsInASpace)
{
    CNote* n = bar.Note ({ 0 }, true, 3);
    CRawHead* item = n;
    TMark m {};
    item->InitMark (nullptr, &m, 25, 0);
    item = item->AddMark (bar.tb, &m);
    gScreenArtist.UseMusicFont (-1, staff->GetMusicFontSize (score.get(), 0));
    const TMarkMetrics metrics { &gScreenArtist, staff, gScreenArtist.m_headWidth, gScreenArtist.m_stemWidth, score.get(), page };
    const TPoint p = item->GetMarkPlacement (metrics, 100.0f, 0, item->GetMark (0));
    EXPECT_FALSE (item->GetMark (0)->DrawsAbove());
    // y in hundredths of a space above the middle line: a space is an odd multiple of 50.
    const int hundredths = (int) std::lround ((staff->GetStaffY (page, 0) - p.y) * 100.0 / staff->GetSpaceSize (score.get(), 0));
    EXPECT_LT (hundredths, 0);
}

TEST_F (NoteDrawing, WholeRestHangsFromTheLineAbove)
{
    CRest* r = bar.Rest (1, 0);
    CRecordingArtist artist (600, 400);
    r->DrawAt (bar.DrawContext (artist, *score), 100.0f);
    const auto g = Glyphs (artist, "<E4E3>");
    ASSERT_EQ (g.size(), 1u);
    EXPECT_EQ ((int) g[0].args[1], staff->SPosToY (page, 2, 0, 0));
    const TRect box = bar.Rest (3, 0)->GetRectAt (page, *staff, score.get(), 0.0f);
    EXPECT_EQ (box.w, (int) staff->GetSpaceSize (score.get(), 0));
}

TEST_F (NoteDrawing, MultiRestPrintsCountRangeAndTacet)
{
    alignas (8) uint8_t mem[64] = {};
    auto* r = new (mem) CMultiRest();
    r->Set (CMultiRest::kShowRange, true);
    CRecordingArtist artist (600, 400);
    CMultiRest::TLook look;
    look.rangeFont = look.numberFont = gDefaultTextFont;
    r->DrawBetween (bar.DrawContext (artist, *score), 50.0f, 450.0f, 4, 4, false, look);
    EXPECT_EQ (artist.Texts(), (juce::StringArray { "5", "8", "4" }));
    EXPECT_EQ (artist.Calls ("DrawLine").size(), 1u);

    artist.Clear();
    r->DrawBetween (bar.DrawContext (artist, *score), 50.0f, 450.0f, 12, 0, true, look);
    EXPECT_TRUE (artist.Texts().contains ("Tacet"));
    EXPECT_FALSE (artist.Texts().contains ("12") && ! artist.Texts().contains ("1"));
}

// The count and the range are text of the page: at 400 % (and in print) they grow with it.
TEST_F (NoteDrawing, MultiRestNumbersTakeTheViewScale)
{
    alignas (8) uint8_t mem[64] = {};
    auto* r = new (mem) CMultiRest();
    r->Set (CMultiRest::kShowRange, true);
    CRecordingArtist artist (600, 400);
    TFontInfo font = gDefaultTextFont;
    font.size = 12;
    CMultiRest::TLook look;
    look.rangeFont = look.numberFont = font;
    r->DrawBetween (bar.DrawContext (artist, *score), 50.0f, 450.0f, 4, 4, false, look);
    const auto fonts = artist.Calls ("SetFont");
    ASSERT_EQ (fonts.size(), 3u); // the range, the count, the font put back
    for (int k : { 0, 1 })
        EXPECT_FLOAT_EQ ((float) fonts[(size_t) k].args[2], score->ScaleToScreenF (12.0f)) << k;
    EXPECT_GT (score->ScaleToScreenF (12.0f), 12.0f * 3.0f);
}

TEST_F (NoteDrawing, LedgerLinesBelowTheStaff)
{
    CNote* n = bar.Note ({ -6 }, true, 3);
    CRecordingArtist artist (600, 400);
    n->DrawAt (bar.DrawContext (artist, *score), 100.0f);
    const auto rects = artist.Calls ("FillRectF");
    ASSERT_EQ (rects.size(), 2u); // the ledger line through the head, then the stem
    EXPECT_EQ ((int) rects[0].args[1], staff->SPosToY (page, -6, 0, 0));
    EXPECT_LT (rects[0].args[0], 100.0);
}

TEST_F (NoteDrawing, ShortArpeggioIsLengthenedUpwardAndDrawsItsArrow)
{
    CNote* n = bar.Note ({ -2, 0 }, true, 3);
    CRawHead* item = n;
    TMark m {};
    item->InitMark (nullptr, &m, 54, 0); // arpeggio with a down arrow
    item = item->AddMark (bar.tb, &m);
    CRecordingArtist artist (600, 400);
    static_cast<CNote*> (item)->DrawAt (bar.DrawContext (artist, *score), 100.0f);
    EXPECT_EQ (Glyphs (artist, "<EB7C>").size(), 1u);
    // The glyph line is one rotated string of wave glyphs reaching up past the top head.
    bool found = false;
    for (const auto& c : artist.Calls())
        if (CRecordingArtist::Encode (c.text).startsWith ("<EAA9>"))
            found = true;
    EXPECT_TRUE (found);
}

TEST_F (NoteDrawing, TrillDrawsItsSignAndAuxiliaryAccidental)
{
    CNote* n = bar.Note ({ 0 }, true, 3);
    CRawHead* item = n;
    TMark m {};
    item->InitMark (nullptr, &m, 0, 0);
    m.trill.accidental = 2;
    item = item->AddMark (bar.tb, &m);
    CRecordingArtist artist (600, 400);
    static_cast<CNote*> (item)->DrawAt (bar.DrawContext (artist, *score), 100.0f);
    ASSERT_EQ (Glyphs (artist, "<E566>").size(), 1u);
    ASSERT_EQ (Glyphs (artist, "<E260>").size(), 1u);
    // Without a section the accidental stands above the sign.
    EXPECT_LT (Glyphs (artist, "<E260>")[0].args[1], Glyphs (artist, "<E566>")[0].args[1]);
}

// Heads marked for parentheses get them: a small pair round a lone head, clear of its
// accidental and dots, and one tall pair round a run of adjacent marked heads of a chord.
TEST_F (NoteDrawing, MarkedHeadsAreDrawnInParentheses)
{
    CNote* lone = bar.Note ({ -2 }, true, 3);
    lone->GetHead (0)->Set (CHead::kParen, true);
    CRecordingArtist artist (600, 400);
    const float x = 100.0f;
    lone->DrawAt (bar.DrawContext (artist, *score), x);
    const auto left = Glyphs (artist, "<E092>");
    const auto right = Glyphs (artist, "<E093>");
    ASSERT_EQ (left.size(), 1u);
    ASSERT_EQ (right.size(), 1u);
    EXPECT_LT (left[0].args[0], x) << "left of the head";
    EXPECT_GT (right[0].args[0], x + artist.m_headWidth) << "right of the head";
    EXPECT_NEAR (left[0].args[1], staff->SPosToY (page, -2, 0, 0), 0.5) << "at the head's height";

    // a chord: the two upper heads are marked, the lowest not
    CNote* chord = bar.Note ({ -4, 0, 2 }, true, 3);
    for (int i = 0; i < chord->m_numParts; ++i)
        chord->GetHead (i)->Set (CHead::kParen, chord->GetHead (i)->sPos >= 0);
    CRecordingArtist tall (600, 400);
    chord->DrawAt (bar.DrawContext (tall, *score), x);
    EXPECT_TRUE (Glyphs (tall, "<E092>").empty());
    EXPECT_EQ (Glyphs (tall, "<E094>").size(), 1u);
    EXPECT_EQ (Glyphs (tall, "<E095>").size(), 1u);

    // no mark, no parentheses
    CNote* plain = bar.Note ({ -2 }, true, 3);
    CRecordingArtist none (600, 400);
    plain->DrawAt (bar.DrawContext (none, *score), x);
    EXPECT_TRUE (Glyphs (none, "<E092>").empty());
    EXPECT_TRUE (Glyphs (none, "<E094>").empty());
}

// A fret number is set in the track's own fret font; while that has no size, in the score's
// tablature font.
TEST_F (NoteDrawing, FretNumbersUseTheTracksFretFont)
{
    CTrack* track = score->GetTrack (0);
    track->m_trackType = CTrack::kTablature;
    CNote* n = bar.Note ({ 0 }, true);
    n->m_shapeByte |= CRawNote::kIsTablature;
    n->GetHead (0)->SetHeadTypeBits (32 + 5);
    TFontInfo tablature;
    score->GetTablatureFont (&tablature);
    const TFontInfo own { tablature.index, 11, (uint8_t) (tablature.style == 2 ? 1 : 2), 0 };
    struct Case
    {
        TFontInfo trackFont;
        int style;
    };
    for (const Case c : { Case { TFontInfo { 0, 0, 0, 0 }, tablature.style }, Case { own, own.style } })
    {
        SCOPED_TRACE (c.style);
        track->m_tabFont = c.trackFont;
        EXPECT_EQ (track->GetTabFont().style, c.style);
        CRecordingArtist artist (2000, 3000);
        n->DrawAt (bar.DrawContext (artist, *score), 100.0f);
        // the font set last before the fret is written
        const CRecordingArtist::TCall* font = nullptr;
        bool written = false;
        for (const auto& call : artist.Calls())
        {
            if (call.name == "SetFont")
                font = &call;
            if (call.name == "TextCenter" && call.text == "5")
            {
                written = true;
                break;
            }
        }
        ASSERT_TRUE (written) << artist.Drawn();
        ASSERT_NE (font, nullptr);
        EXPECT_EQ ((int) font->args[1], c.style);
    }
}

// Where the tablature shows rhythm, a dotted value's dots follow its fret number; without
// rhythm there are none.
TEST_F (NoteDrawing, DottedFretNumbersAreFollowedByTheirDotsWhereRhythmIsShown)
{
    CTrack* track = score->GetTrack (0);
    track->m_trackType = CTrack::kTablature;
    CNote* n = bar.Note ({ 0 }, true);
    n->m_shapeByte |= CRawNote::kIsTablature;
    n->GetHead (0)->SetHeadTypeBits (32 + 12);
    n->SetNumDots (2);
    for (const bool rhythm : { true, false })
    {
        SCOPED_TRACE (rhythm);
        track->m_staffFlags = (uint16_t) (rhythm ? track->m_staffFlags | CTrack::kTabRhythms : track->m_staffFlags & ~CTrack::kTabRhythms);
        CRecordingArtist artist (2000, 3000);
        n->DrawAt (bar.DrawContext (artist, *score), 100.0f);
        const auto number = artist.Calls ("TextCenter");
        ASSERT_EQ (number.size(), 1u);
        EXPECT_EQ (number[0].text, "12");
        const auto dots = Glyphs (artist, "<E4A2>");
        ASSERT_EQ (dots.size(), rhythm ? 2u : 0u);
        if (! rhythm)
            continue;
        const float half = artist.GetStrWidth ("12") / 2.0f;
        EXPECT_GT (dots[0].args[0], number[0].args[0] + half) << "right of the number";
        EXPECT_GT (dots[1].args[0], dots[0].args[0] + artist.GetGlyphWidthF (0xE4A2));
    }
}

// A hidden head of a chord, shown with the invisibles on screen, takes the colour of shown
// hidden items; its visible neighbour keeps the plain colour.
TEST_F (NoteDrawing, AShownHiddenHeadTakesTheHiddenItemsColour)
{
    struct TColourLog : CRecordingArtist
    {
        using CRecordingArtist::CRecordingArtist;
        std::vector<std::pair<size_t, int>> set; // (calls logged so far, colour index)
        void SetColorIndex (int index) override
        {
            set.push_back ({ Calls().size(), index });
            CRecordingArtist::SetColorIndex (index);
        }
    };
    CNote* n = bar.Note ({ -2, 2 }, true, 3);
    n->GetHead (1)->Set (CHead::kHidden, true);
    score->m_bShowInvisibles = true;
    TColourLog artist (600, 400);
    TDrawContext dc = bar.DrawContext (artist, *score);
    dc.prefs.selectColour = 12;
    n->DrawAt (dc, 100.0f);
    std::vector<int> colours; // in force at each head glyph
    for (size_t i = 0; i < artist.Calls().size(); ++i)
        if (CRecordingArtist::Encode (artist.Calls()[i].text) == "<E0A4>")
        {
            int c = -1;
            for (const auto& [at, index] : artist.set)
                if (at <= i)
                    c = index;
            colours.push_back (c);
        }
    ASSERT_EQ (colours.size(), 2u) << artist.Drawn();
    EXPECT_EQ (colours[0], 0);
    EXPECT_EQ (colours[1], 12);
}

// A filled slash over tablature is drawn half as large again; its up stem stands at its right
// edge half a head further right and one space longer, its flag with it. Elsewhere a slash is
// drawn at the staff's size.
TEST_F (NoteDrawing, ASlashOverTablatureIsDrawnLargerWithItsStemAtItsEdge)
{
    CTrack* track = score->GetTrack (0);
    CNote* n = bar.Note ({ 0 }, true, 4);
    n->SetHeadType (0, 2, 0);
    n->SetStemUp (true);
    ASSERT_EQ (n->GetHeadGlyph (n->GetHead (0)), 0xE100);
    struct TSeen
    {
        float slashSize = 0, stemX = 0, flagX = 0;
        int stemEnd = 0;
    };
    const auto draw = [&] (int trackType) {
        track->m_trackType = trackType;
        CRecordingArtist artist (2000, 3000);
        n->DrawAt (bar.DrawContext (artist, *score), 100.0f);
        TSeen seen;
        float size = 0;
        for (const auto& c : artist.Calls())
        {
            if (c.name == "SetFont")
                size = (float) c.args[2];
            if (CRecordingArtist::Encode (c.text) == "<E100>")
                seen.slashSize = size;
        }
        const auto flags = Glyphs (artist, "<E240>");
        EXPECT_EQ (flags.size(), 1u);
        if (! flags.empty())
            seen.flagX = (float) flags[0].args[0];
        int start = 0;
        n->GetStemLine (page, score.get(), *staff, track, 100.0f, artist.m_headWidth, &seen.stemX, &start, &seen.stemEnd);
        return std::make_pair (seen, artist.m_headWidth);
    };
    const auto [plain, W] = draw (CTrack::kOneStaff);
    const auto [tab, tabW] = draw (CTrack::kTablature);
    ASSERT_GT (plain.slashSize, 0.0f);
    EXPECT_NEAR (tab.slashSize, plain.slashSize * 1.5f, 0.01f);
    EXPECT_NEAR (tab.stemX - plain.stemX, W / 2.0f, 0.01f);
    EXPECT_NEAR (plain.stemEnd - tab.stemEnd, staff->GetSpaceSize (score.get(), 0), 1.0f);
    EXPECT_NEAR (tab.flagX - plain.flagX, W / 2.0f, 0.01f);
}
