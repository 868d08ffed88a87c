// A page of text-like items drawn by the page drawing: texts with enclosures, lyrics with
// hyphens, extender and elision, tempo marks with swing, expressions with lines and measure
// numbers, compared with a reviewed reference picture.
#include <gtest/gtest.h>
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"
#include "TestPaths.h"
#include "NoteFixture.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "drawing/CImageArtist.h"
#include "drawing/CRecordingArtist.h"
#include "items/CHitPoint.h"
#include "items/CBarNumber.h"
#include "items/CExpression.h"
#include "items/CLyric.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CPageItemArray.h"
#include "score/CStaff.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TItemPlace.h"
#include "support/DrawingFixture.h"
#include "support/FixturePlace.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"
#include "score/TRecordChain.h"

namespace
{
// Takes a fresh note from CreateItem at the given clock and fills in its position and value
// through the insert record. The stem is then set outright, up for a staff position below 0 and
// down from 0 on, and RedoHeads runs last, once position and stem are settled.
CNote* AddNote (CTrkBar* tb, int sPos, int index, int clock)
{
    auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
    TInsertRecord rec;
    rec.clock = clock;
    rec.value = index;
    rec.sPos = sPos;
    rec.stemDir = 0;
    n->IBarItemAt (ChainOf (*tb), rec);
    n->SetStemUp (sPos < 0);
    n->RedoHeads();
    return n;
}

// Assembles the lyric in local storage and hands it to InsertItem, which relies on the track bar
// keeping no pointer into that storage after the return. The zeroed 128 bytes are ample: a lyric
// takes 44 fixed bytes and at most 32 of text. Verses count from 0, flags replaces m_flags2 as a
// whole, and numNotes counts the notes after the lyric's own that an extender covers.
void AddLyric (CTrkBar* tb, const char* text, int clock, int verse, uint8_t flags, int numNotes)
{
    alignas (8) uint8_t room[128] {};
    auto* l = new (room) CLyric();
    l->IBarItem (0, clock, 0);
    l->m_verse = (int16_t) verse;
    l->SetText (juce::String::fromUTF8 (text));
    l->m_flags2 = flags;
    l->m_numNotes = (uint8_t) numNotes;
    tb->InsertItem (l, false);
}

// The bar item header first: it sets the record length back to the fixed part.
CText* MakeText (uint8_t* room, const char* text, int type, int vOffset, TFontInfo font, int clock)
{
    auto* t = new (room) CText();
    t->IBarItem (0, clock, 0);
    t->m_type = (int16_t) type;
    t->m_vOffset = (int16_t) vOffset;
    t->m_lineSpacing = 100;
    t->m_sequenceStart = -1;
    // The variable part grows in this order, text and then its font. For "dolce" the text takes 6
    // bytes with its terminator and the font 6 more, which makes 80 + 6 + 6 = 92, well inside the
    // caller's room.
    t->SetText (juce::String::fromUTF8 (text));
    t->AddFont (font);
    return t;
}

// Returns a score whose layout has already run, so a test can draw it as soon as it has set the
// zoom. All content goes in first and the layout calls come last. The score's fonts depend on
// gPrefs, so call this after the fixture's SetUp.
std::unique_ptr<CScore> MakeTextScore()
{
    auto score = std::make_unique<CScore>();
    CScore* s = score.get();
    s->SetupNewScore (LayoutContextOf (s, &gScreenArtist, {}), 1, 4, false);
    s->Tracks()[0].SetName ("Voice");
    // Read as four rows of four quarter notes: measure 2, beat 3 is positions[2 * 4 + 3] = 0.
    // Values on both sides of 0 give stems in both directions.
    const int positions[16] = { -2, -1, 0, 1, 2, 1, 0, -1, -3, -2, -1, 0, 2, 2, 1, 0 };
    for (int b = 0; b < 4; ++b)
        for (int q = 0; q < 4; ++q)
            AddNote (s->GetTrkBar (0, b), positions[b * 4 + q], 3, 480 * q);

    CTrkBar* tb0 = s->GetTrkBar (0, 0);
    CTrkBar* tb1 = s->GetTrkBar (0, 1);
    CTrkBar* tb2 = s->GetTrkBar (0, 2);
    // Lyrics share the clocks of the notes, one syllable per quarter. "Sing" and "we" below repeat
    // clocks 0 and 480 in verse 1, so a search for the next syllable has a second verse to tell
    // apart.
    AddLyric (tb0, "Glo", 0, 0, CLyric::kIsDash | CLyric::kShowVerse, 0);
    AddLyric (tb0, "ri", 480, 0, CLyric::kIsDash, 0);
    AddLyric (tb0, "a", 960, 0, 0, 0);
    AddLyric (tb0, "in^ex", 1440, 0, 0, 0);
    AddLyric (tb1, "cel", 0, 0, CLyric::kIsDash, 0);
    // The extender starts at clock 480 and covers three further notes: 960, 1440 and the first
    // note of measure 2. That makes it cross the bar line, which ElisionHyphenAndExtender depends
    // on.
    AddLyric (tb1, "sis", 480, 0, CLyric::kHasUnderline, 3);
    AddLyric (tb0, "Sing", 0, 1, CLyric::kShowVerse, 0);
    AddLyric (tb0, "we", 480, 1, 0, 0);

    alignas (8) uint8_t room[512] {};
    const TFontInfo plain { gDefaultTextFont.index, 11, 0, 0 };
    CText* dolce = MakeText (room, "dolce", 0, 500, TFontInfo { gDefaultTextFont.index, 11, 2, 0 }, 960);
    dolce->m_vOffset = 650;
    tb2->InsertItem (dolce, false);
    // The room is used again for the next record, so it is zeroed first: a byte the next
    // constructor leaves alone then reads 0 and not a remnant of the previous text. Pointers such
    // as dolce are of no use from here on.
    std::memset (room, 0, sizeof room);
    CText* boxed = MakeText (room, "solo", 0, -700, plain, 0);
    boxed->m_showEnclosure = 1;
    boxed->m_enclosure.enclType = 0;
    boxed->m_enclosure.enclThickness = 16;
    tb2->InsertItem (boxed, false);

    CTrkBar* tb3 = s->GetTrkBar (0, 3);
    std::memset (room, 0, sizeof room);
    auto* pizz = new (room) CExpression();
    pizz->IBarItem (0, 0, 0);
    TExprPlayback pb;
    pb.Reset();
    pizz->Init (0, pb);
    pizz->m_font = TFontInfo { gDefaultTextFont.index, 11, 2, 0 };
    pizz->Set (CExpression::kHasText, true);
    // The length is raised for the characters before SetText writes them. The 6 is the length of
    // "cresc." and has to change along with the text.
    pizz->SetLength (CExpression::kFixedLength + CExpression::TextArea (6));
    pizz->SetText ("cresc.");
    pizz->m_vOffset = 700;
    // Slots divide a 4/4 measure of 1920 clocks into 1024 parts, so this line starts at slot 0 and
    // ends a little before the bar line.
    pizz->m_endSlot = 1000;
    pizz->SetLineType (2);
    pizz->SetEndCap (1);
    pizz->Set (CExpression::kShowEnclosure, false);
    tb3->InsertItem (pizz, false);

    // measure-level: swing tempo mark, rehearsal mark, numbers on every measure, rit. line
    CTempo tempo (12000, 3, false);
    tempo.TakeFontsOf (*s);
    tempo.Set (CTempo::kShowText, true);
    tempo.SetText ("Swing");
    tempo.Set2 (CTempo::kShowSwing, true);
    tempo.m_vOffset = -900;
    s->GetBar (0)->AddItem (&tempo);
    // A dotted mark: 6000 on head 3 with a dot amounts to a quarter tempo of 9000, while the mark
    // in measure 0 is undotted and stays at 12000.
    CTempo slow (6000, 3, true);
    slow.TakeFontsOf (*s);
    slow.Set (CTempo::kHasParen, true);
    slow.m_vOffset = -900;
    s->GetBar (2)->AddItem (&slow);
    std::memset (room, 0, sizeof room);
    // The text is empty because a rehearsal mark's label comes from its place in the sequence; an
    // ordinary measure text would have nothing to show.
    CText* mark = MakeText (room, "", CText::kRehearsalText, -1300, TFontInfo { gDefaultTextFont.index, 14, 1, 0 }, 0);
    mark->m_inConductor = 1;
    // A start of 0 continues the running sequence, where a positive start sets it anew. It
    // replaces the -1 that MakeText leaves.
    mark->m_sequenceStart = 0;
    mark->m_showEnclosure = 1;
    mark->m_enclosure.enclThickness = 16;
    s->GetBar (1)->AddItem (mark);
    std::memset (room, 0, sizeof room);
    auto* rit = new (room) CExpression();
    // Clock and slot must name the same spot: 960 * 1024 / 1920 = 512, the middle of the measure.
    rit->IBarItem (0, 960, 512);
    // Init writes defaults for the font, the vertical offset and the end slot among others, so it
    // has to come before the assignments below or it would undo them.
    rit->Init (1, pb);
    rit->Set (CExpression::kBarLevel, true);
    rit->Set (CExpression::kHasText, true);
    rit->SetLength (CExpression::kFixedLength + CExpression::TextArea (4));
    rit->SetText ("rit.");
    rit->m_font = TFontInfo { gDefaultTextFont.index, 11, 2, 0 };
    rit->m_startTempo = 12000;
    rit->m_endTempo = 8000;
    rit->m_endBar = 1;
    rit->m_endSlot = 1024;
    rit->SetLineType (3);
    rit->m_vOffset = -1250;
    s->GetBar (1)->AddItem (rit);
    CBarNumber numbers;
    numbers.m_type = 4;
    numbers.m_vOffset = -500;
    s->GetBar (0)->AddItem (&numbers);
    // The other measures refer to measure 0, whose bar number item thereby rules them as well. A
    // reference to a measure without such an item would be dropped to -1 when looked up.
    for (int b = 1; b < 4; ++b)
        s->GetBar (b)->m_measureNumber.bar = 0;
    std::memset (room, 0, sizeof room);
    auto* page = new (room) CPageText();
    page->m_location = 1;
    page->m_pageAlign = 2;
    page->m_lineSpacing = 100;
    page->SetText ("Score in C");
    page->AddFont (TFontInfo { gDefaultTextFont.index, 10, 2, 0 });
    s->PageItems().InsertItem (0, page);

    // Layout starts here and needs the content complete: first the numbering, then slots and beat
    // chart measure by measure, then the pass over the whole score, and finally the systems that
    // the page count asserted later rests on.
    s->Renumber (false);
    for (int b = 0; b < 4; ++b)
    {
        // The upper bound 0x7fff lies beyond every clock and slot used in this score.
        s->GetTrkBar (0, b)->RedoSlots (0, 0x7fff);
        s->GetBar (b)->BuildBeatChart (LayoutContextOf (s->GetBar (b)->m_pScore, &gScreenArtist, {}), true);
    }
    s->Recalc (LayoutContextOf (s, &gScreenArtist, {}));
    s->FormatSystems (LayoutContextOf (s, &gScreenArtist, {}), false, false, 0, nullptr);
    return score;
}

// Runs page tests under default preferences and puts the previous ones back, so that neither a
// user's settings nor an earlier test can change fonts in the picture, and later tests see gPrefs
// as it was.
class TextItemsPage : public PageFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, so what is saved is gPrefs as the base fixture left it; TearDown
        // undoes the two steps in reverse.
        PageFixture::SetUp();
        // tempo, metronome and measure-number fonts of a new score come from the preferences
        m_savedPrefs = gPrefs;
        TPreferences::SetDefaults (gPrefs);
    }
    void TearDown() override
    {
        gPrefs = m_savedPrefs;
        PageFixture::TearDown();
    }
    TPreferences m_savedPrefs;
};
} // namespace

TEST_F (TextItemsPage, PageMatchesReviewedPicture)
{
    auto s = MakeTextScore();
    s->m_zoomPct = 100;
    ASSERT_GT (s->GetPageCount(), 0);
    const juce::Image page = DrawScorePage (*s, 0, 420);
    const auto output = OutputFile ("text-items-page.png");
    // The picture is saved before it is compared, so a mismatch leaves a file to look at.
    ASSERT_TRUE (CImageArtist::SavePng (page, output));
    const juce::File referenceFile = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("items/text-items-page.png");
    ExpectMatchesReference (page, output, referenceFile, 48, 200);
}

TEST_F (TextItemsPage, HitPointShowsPositionAndTimeCodeButNotInALinkedPart)
{
    auto s = MakeTextScore();
    s->m_zoomPct = 100;
    CBar* bar = s->GetBar (2);
    CHitPoint hp;
    hp.IBarItem (0, 720, 384);
    hp.SetText ("Door");
    hp.m_videoPosition = 61000;
    s->m_timeCodeFrames = 1;

    CRecordingArtist artist (s->GetScreenPageWidth(), 420);
    hp.Draw (InBar (PageDrawContext (artist, *s), *bar));
    // Clock 720 in the measure of index 2 is one whole beat of 480 plus 240, counted from 1 for
    // measure and beat: 3:2:240. The 61000 milliseconds are one minute and one second with no
    // frames left over.
    EXPECT_EQ (artist.Texts().joinIntoString ("|"), "Door|3:2:240|00:01:01:00");
    const TRect box = hp.GetRect (FixturePlace (*s->GetTrkBar (0, 2), &artist));
    EXPECT_GT (box.w, 0);
    EXPECT_EQ (artist.Calls ("FrameRect").size(), 1u);

    // the compact form shows the title only
    s->m_timeCodePos = 1;
    artist.Clear();
    hp.Draw (InBar (PageDrawContext (artist, *s), *bar));
    EXPECT_EQ (artist.Texts().joinIntoString ("|"), "Door");

    CScore part;
    // Setting the main score is what makes this score a linked part. The measure is still the main
    // score's, so the context's score is what differs from the draws above.
    part.m_pMainScore = s.get();
    artist.Clear();
    hp.Draw (InBar (PageDrawContext (artist, part), *bar));
    EXPECT_TRUE (artist.Drawn().isEmpty());
}

namespace
{
// The context of drawing one item of track 0's measure `bar` into `artist`.
TDrawContext InBarOf (CArtist& artist, CScore& s, int bar) { return InTrkBar (PageDrawContext (artist, s), *s.GetTrkBar (0, bar)); }

// Returns the first lyric with exactly this text in whichever verse, or null if there is none.
// GetNextItem starts at the front when given null and moves p along.
CLyric* FindLyric (CTrkBar* tb, const char* text)
{
    for (CScoreItem* p = nullptr; tb->GetNextItem (p, LYRIC_OBJ);)
        if (static_cast<CLyric*> (p)->GetText() == text)
            return static_cast<CLyric*> (p);
    return nullptr;
}
} // namespace

TEST_F (TextItemsPage, ElisionHyphenAndExtender)
{
    auto s = MakeTextScore();
    s->m_zoomPct = 100;
    CTrkBar* tb = s->GetTrkBar (0, 0);
    CRecordingArtist artist (s->GetScreenPageWidth(), 420);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);

    // "in^ex": "in", an arc one staff space wide from its end, then "ex" after the arc
    CLyric* elided = FindLyric (tb, "in^ex");
    ASSERT_NE (elided, nullptr);
    elided->Draw (InBarOf (artist, *s, 0));
    const auto texts = artist.Calls ("TextLeft");
    ASSERT_EQ (texts.size(), 2u);
    EXPECT_EQ (texts[0].text, "in");
    EXPECT_EQ (texts[1].text, "ex");
    const auto arcs = artist.Calls ("DrawCurve");
    ASSERT_EQ (arcs.size(), 1u);
    const double arcWidth = arcs[0].args[6] - arcs[0].args[0];
    // Half the space is cut to a whole number before doubling, so a space of 7 would give 6 and
    // not 7.
    EXPECT_EQ (arcWidth, 2 * (int) (space * 0.5f));
    EXPECT_GT (arcs[0].args[0], texts[0].args[0]);
    EXPECT_EQ (texts[1].args[0], arcs[0].args[6]);
    // indexOf looks for an entry that is "^" as a whole; a caret inside a word is already ruled
    // out by the two exact texts.
    EXPECT_TRUE (artist.Texts().indexOf ("^") < 0);

    // "ri" to "a" of the same verse: the gap holds one hyphen, midway
    artist.Clear();
    CLyric* ri = FindLyric (tb, "ri");
    CLyric* a = FindLyric (tb, "a");
    ASSERT_NE (ri, nullptr);
    ASSERT_NE (a, nullptr);
    ri->Draw (InBarOf (artist, *s, 0));
    // The hyphen belongs to "ri", which carries the dash flag; drawing "a" adds its word alone.
    // "Glo" is not drawn, so its own hyphen cannot disturb the count.
    a->Draw (InBarOf (artist, *s, 0));
    const auto centred = artist.Calls ("TextCenter");
    std::vector<double> hyphens, words;
    for (const auto& c : centred)
        (c.text == "-" ? hyphens : words).push_back (c.args[0]);
    ASSERT_EQ (words.size(), 2u);
    const TRect riBox = ri->GetRect (FixturePlace (*tb, &artist)), aBox = a->GetRect (FixturePlace (*tb, &artist));
    EXPECT_EQ (riBox.x + riBox.w / 2, (int) words[0]);
    const double riEnd = riBox.x + riBox.w, aLeft = aBox.x;
    ASSERT_LT (aLeft - riEnd, space * 9) << "the test wants a gap under one hyphen step";
    ASSERT_EQ (hyphens.size(), 1u);
    EXPECT_NEAR (hyphens[0], (riEnd + aLeft) / 2, 1.0);

    // "sis" extends over three notes: the third is in the next measure
    CLyric* sis = FindLyric (s->GetTrkBar (0, 1), "sis");
    ASSERT_NE (sis, nullptr);
    // AddLyric set the underline flag and the note count and nothing more, so the crossing flag
    // and the end measure were worked out while the score was built. m_endBar is relative: 1 means
    // the measure after the lyric's own.
    EXPECT_TRUE (sis->Has (CLyric::kCrossesBar));
    EXPECT_EQ (sis->m_endBar, 1);
    artist.Clear();
    sis->Draw (InBarOf (artist, *s, 1));
    const auto lines = artist.Calls ("DrawLine");
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_GT (lines[0].args[2], s->GetBar (2)->SlotToX (0, s->GetBar (2)->GetStaff (0))) << "the extender reaches into the next measure";
    // drawing does not store what it found
    EXPECT_EQ (sis->m_endBar, 1);
}

namespace
{
// The bytes of every record the page drawing could reach: the measures' and track bars' items,
// the page items and each staff's measure-number offset.
std::vector<uint8_t> RecordBytes (CScore& s)
{
    std::vector<uint8_t> out;
    auto add = [&out] (const CItemBuffer* items) {
        if (items == nullptr)
            return;
        const auto* p = static_cast<const uint8_t*> (items->getData());
        const size_t from = out.size();
        out.insert (out.end(), p, p + items->getSize());
        // a text's box is the measure its layout keeps of it, drawn or not
        for (size_t at = 0; at + kBarItemHeaderSize <= items->getSize();)
        {
            const auto* rec = reinterpret_cast<const CScoreItem*> (p + at);
            if (rec->GetStatus() == EOB_OBJ || rec->GetLength() <= 0)
                break;
            // Bytes 38 to 41 of a text hold that measured box, so they are blanked in the copy;
            // the record itself stays untouched.
            if (dynamic_cast<const CText*> (rec) != nullptr)
                std::fill_n (out.begin() + (std::ptrdiff_t) (from + at + 38), 4, (uint8_t) 0);
            at += (size_t) rec->GetLength();
        }
    };
    for (int b = 0; b < s.GetNumBars(); ++b)
    {
        add (s.GetBar (b)->m_pItems);
        for (int t = 0; t < s.GetNumTracks(); ++t)
            add (s.GetTrkBar (t, b)->m_pItems);
    }
    for (int i = 0; i < s.GetNumPageItems(); ++i)
    {
        const CScoreItem* item = s.GetPageItem (i);
        const auto* p = reinterpret_cast<const uint8_t*> (item);
        const size_t from = out.size();
        // The copy of a page item starts at its byte 8, so the box at byte 38 lands at 30 behind
        // from, hence the 38 - 8 below.
        out.insert (out.end(), p + 8, p + item->GetLength());
        if (dynamic_cast<const CText*> (item) != nullptr)
            std::fill_n (out.begin() + (std::ptrdiff_t) (from + 38 - 8), 4, (uint8_t) 0);
    }
    for (auto& line : s.Lines())
        for (int t = 0; t < s.GetNumTracks(); ++t)
            if (const CStaff* staff = line.GetStaff (t))
                out.push_back ((uint8_t) staff->m_barNumOffset);
    return out;
}
} // namespace

// What the drawing finds out of range it draws within range, and stores nothing: a measure
// number of interval 0, a staff without a number offset, an expression ending past the last
// measure, a music character without a glyph and an empty text.
TEST_F (TextItemsPage, DrawingStoresNothing)
{
    auto s = MakeTextScore();
    s->m_zoomPct = 100;
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s->GetBar (0)->GetNextItem (it, BARNUMBER_OBJ));
    auto* numbers = static_cast<CBarNumber*> (it);
    numbers->m_type = 2;
    numbers->m_interval = 0;
    s->Lines()[0].GetStaff (0)->m_barNumOffset = 0;
    // The search must start over for another measure: a leftover pointer would continue from an
    // item of measure 0.
    it = nullptr;
    ASSERT_TRUE (s->GetBar (1)->GetNextItem (it, EXPRESSION_OBJ));
    static_cast<CExpression*> (it)->m_endBar = 10;
    CSymbol sym;
    sym.IBarItem (0, 480, 256);
    sym.Set (CSymbol::kIsMusicChar, true);
    sym.m_data = 'x';
    s->GetTrkBar (0, 2)->InsertItem (&sym, false);
    alignas (8) uint8_t room[256] {};
    CText* empty = MakeText (room, "", 0, 400, TFontInfo { gDefaultTextFont.index, 11, 0, 0 }, 480);
    s->GetTrkBar (0, 3)->InsertItem (empty, false);

    // Taken after the last edit, so a difference can come from the drawing alone.
    const std::vector<uint8_t> before = RecordBytes (*s);
    for (int page = 0; page < s->GetPageCount(); ++page)
        DrawScorePage (*s, page, 420);
    EXPECT_TRUE (RecordBytes (*s) == before);
}
