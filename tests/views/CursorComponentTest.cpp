// The note tool's preview: what it draws for the note palette's settings, and where.
#include "support/PagePicture.h"
#include "commands/ProgramLayoutContext.h"
#include "app/AppGlobals.h"
#include "drawing/CImageArtist.h"
#include "score/CTrack.h"
#include "views/CCursorComponent.h"
#include "views/PageViewGlobals.h"
#include "commands/CurrentRecords.h"

namespace
{
// Logs the preview's drawing calls with the colour and font size they were drawn in.
class CPreviewSpy : public CImageArtist
{
public:
    // One record serves every kind of call, so two fields change meaning with the name. In code,
    // heads, glyphs and flags store the glyph, rests their index, stems the y of the tip and
    // ledger lines the staff position. In align, heads store the alignment, flags and stems 1 for
    // up and 0 for down, ledger lines the head width.
    struct TCall
    {
        juce::String name;
        int code = 0;
        float x = 0.0f;
        int y = 0;
        int align = 0;
        juce::Colour colour;
        float size = 0.0f;
        juce::String text;
    };

    // The image has the same 60 by 90 pixels that SetUp gives the preview, so the expected centre
    // is x 30, y 45.
    CPreviewSpy() : CImageArtist (60, 90) {}

    void SetColour (const juce::Colour& c) override
    {
        // Kept here because Log copies it into each record. A test can then check the colour in
        // force at the moment of the call.
        m_colour = c;
        CImageArtist::SetColour (c);
    }
    void DrawGlyphAt (int y, int code, int align, float x, float width) override
    {
        Log ("head", code, x, y, align);
        // The base class does the real drawing. Running it through Inner keeps any drawing methods
        // it calls on this object out of the log.
        Inner ([&] { CImageArtist::DrawGlyphAt (y, code, align, x, width); });
    }
    void DrawGlyph (int code, float x, float y) override
    {
        Log ("glyph", code, x, (int) y, 0);
        Inner ([&] { CImageArtist::DrawGlyph (code, x, y); });
    }
    void DrawGlyphAligned (int y, int code, bool up, float x, float stemWidth) override
    {
        Log ("flag", code, x, y, up ? 1 : 0);
        Inner ([&] { CImageArtist::DrawGlyphAligned (y, code, up, x, stemWidth); });
    }
    void DrawDot (int y, float x) override
    {
        Log ("dot", 0, x, y, 0);
        Inner ([&] { CImageArtist::DrawDot (y, x); });
    }
    void DrawRest (int y, int index, float x) override
    {
        Log ("rest", index, x, y, 0);
        Inner ([&] { CImageArtist::DrawRest (y, index, x); });
    }
    void TextLeft (const juce::String& s, float x, float y) override
    {
        // Log returns null for a nested call, so the text is stored only for a top-level one. The
        // pointer is used at once because a later push_back may move the records.
        if (TCall* c = Log ("text", 0, x, (int) y, 0))
            c->text = s;
        Inner ([&] { CImageArtist::TextLeft (s, x, y); });
    }
    void DrawStem (int yNote, int yTip, bool up, float x, float width) override
    {
        Log ("stem", yTip, x, yNote, up ? 1 : 0);
        Inner ([&] { CImageArtist::DrawStem (yNote, yTip, up, x, width); });
    }
    void DrawLedgerLines (int yMiddle, int staffPos, int headWidth, float x, float space, float t) override
    {
        Log ("ledger", staffPos, x, yMiddle, headWidth);
        Inner ([&] { CImageArtist::DrawLedgerLines (yMiddle, staffPos, headWidth, x, space, t); });
    }

    // Returns copies in drawing order, so a result stays usable after the next Paint has cleared
    // the log.
    std::vector<TCall> Of (const char* name) const
    {
        std::vector<TCall> out;
        for (const auto& c : m_calls)
            if (c.name == name)
                out.push_back (c);
        return out;
    }
    std::vector<TCall> m_calls;

private:
    // Calls made by a logged call are its own.
    TCall* Log (const char* name, int code, float x, int y, int align)
    {
        if (m_depth > 0)
            return nullptr;
        m_calls.push_back ({ name, code, x, y, align, m_colour, GetFontSpec().size, {} });
        return &m_calls.back();
    }
    template <typename F>
    void Inner (F draw)
    {
        // A counter rather than a flag: when drawing nests several levels deep, logging resumes
        // only after the outermost call has returned.
        ++m_depth;
        draw();
        --m_depth;
    }
    juce::Colour m_colour;
    int m_depth = 0;
};

// Each test sets gToolState, calls Paint and reads the spy's log. SetUp starts them all from a
// plain quarter note with the pencil, so a test changes only the settings it is about.
class CursorComponentTest : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        ASSERT_TRUE (m_score.SetupNewScore (ProgramLayoutContext (&m_score), 2, 4, true));
        gActiveScore = gMainScore = &m_score;
        gCursorMode = kPencil;
        gToolPanelPage = kSymbolsPage;
        gToolSet = kNotesPalette;
        gInsertController = -1;
        gToolState.m_noteValue = 3;
        gToolState.m_dots = gToolState.m_tupletTop = gToolState.m_accidental = 0;
        gToolState.m_bCautionAcci = gToolState.m_bGrace = false;
        // Must match the size of the spy's image, since the expectations count from the centre of
        // both.
        m_preview.setSize (60, 90);
        m_preview.setVisible (true);
    }

    void TearDown() override
    {
        // These globals outlive the fixture, so the tool settings go back to the select tool and a
        // plain quarter note for whatever test runs next.
        gCursorMode = kSelectTool;
        gInsertController = -1;
        gToolState.m_noteValue = 3;
        gToolState.m_dots = gToolState.m_tupletTop = gToolState.m_accidental = 0;
        gToolState.m_bCautionAcci = gToolState.m_bGrace = false;
        PageFixture::TearDown();
    }

    CStaff* Staff (int track = 0) { return m_score.GetLine (0)->GetStaff (track); }

    // Paints the preview of track 0 (or `track`) at a staff position, centred on its height.
    void Paint (int sPos, int track = 0)
    {
        TScoreCursor& r = m_preview.m_record;
        r = m_score.GetCursor();
        r.m_page = 0;
        r.m_line = 0;
        r.m_bar = 0;
        r.m_track = track;
        r.m_staffRow = 0;
        r.m_sPos = sPos;
        // The pointer's height is taken from the requested position, so a note drawn exactly there
        // lands at y 45. If paint moves the note, it appears off centre by the difference.
        m_preview.m_pointerY = Staff (track)->SPosToY (m_score.GetPage (0), sPos, 0, 0);
        // The preview draws through the global artist, so the spy takes its place for this one
        // paint and the previous artist returns afterwards.
        CArtist* saved = gArtist;
        gArtist = &m_spy;
        // Without this, calls from an earlier Paint in the same test would be counted again.
        m_spy.m_calls.clear();
        juce::Graphics g (m_spy.GetImage());
        m_preview.paint (g);
        gArtist = saved;
    }

    CScore m_score;
    CCursorComponent m_preview;
    CPreviewSpy m_spy;
};
} // namespace

TEST_F (CursorComponentTest, QuarterNoteIsTheBlackHeadInTranslucentGrey)
{
    Paint (-2);
    const auto heads = m_spy.Of ("head");
    ASSERT_EQ (heads.size(), 1u);
    EXPECT_EQ (heads[0].code, 0xE0A4);
    EXPECT_EQ (heads[0].colour.getARGB(), juce::Colour (0xff808080).withAlpha (0.75f).getARGB());
    EXPECT_EQ (heads[0].align, 2) << "stem up below the middle line: the head's right edge at the stem";
    EXPECT_EQ (heads[0].y, 45) << "the staff position under the pointer, at the component's centre";
    const auto stems = m_spy.Of ("stem");
    ASSERT_EQ (stems.size(), 1u);
    EXPECT_EQ (stems[0].align, 1);
    // Head and stem are given the same x; the alignment alone decides on which side of the stem
    // the head lies.
    EXPECT_EQ (stems[0].x, heads[0].x);

    Paint (2);
    EXPECT_EQ (m_spy.Of ("head").at (0).align, 1) << "stem down from the middle line up";
    EXPECT_EQ (m_spy.Of ("stem").at (0).align, 0);
}

TEST_F (CursorComponentTest, DotsAndTupletNumberFollowTheNote)
{
    gToolState.m_noteValue = 4; // eighth
    gToolState.m_dots = 1;
    gToolState.m_tupletTop = 3;
    Paint (-1);
    // Distances are measured in staff spaces, so the expectations follow the staff's size instead
    // of fixed pixels.
    const float sp = Staff()->GetSpaceSize (&m_score, 0);
    const auto dots = m_spy.Of ("dot");
    ASSERT_EQ (dots.size(), 1u);
    // each step is truncated to a whole pixel
    EXPECT_NEAR (dots[0].x, 30.0f + 1.5f * sp, 2.0f) << "1.5 spaces right of the note";
    EXPECT_NEAR ((float) dots[0].y, 45.0f - sp / 2.0f, 1.0f);
    const auto texts = m_spy.Of ("text");
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0].text, "3");
    EXPECT_NEAR (texts[0].x - dots[0].x, sp / 2.0f, 1.0f) << "half a space after the dot";

    gToolState.m_dots = 2;
    Paint (-1);
    ASSERT_EQ (m_spy.Of ("dot").size(), 2u);
    // The second dot goes half a space after the first, and the tuplet number moves on to stay
    // half a space after the last dot.
    EXPECT_NEAR (m_spy.Of ("dot")[1].x - m_spy.Of ("dot")[0].x, sp / 2.0f, 1.0f);
    EXPECT_NEAR (m_spy.Of ("text")[0].x - m_spy.Of ("dot")[1].x, sp / 2.0f, 1.0f);
}

TEST_F (CursorComponentTest, TablatureMovesOddPositionsDownWithoutLedgerLines)
{
    // Only track 1 becomes tablature; track 0 stays a standard staff for the ledger line check at
    // the end.
    m_score.GetTrack (1)->m_trackType = 4;
    struct Case
    {
        int sPos, shown;
    };
    // Odd positions go down by one, not towards zero: 3 becomes 2 and -3 becomes -4, while the
    // even 2 stays. Rounding towards zero would give -2 for -3.
    for (const Case& c : { Case { 3, 2 }, Case { -3, -4 }, Case { 2, 2 } })
    {
        SCOPED_TRACE (c.sPos);
        Paint (c.sPos, 1);
        // Paint writes the moved position back into the preview's own record.
        EXPECT_EQ (m_preview.m_record.m_sPos, c.shown);
        ASSERT_EQ (m_spy.Of ("head").size(), 1u);
        EXPECT_EQ (m_spy.Of ("head")[0].y, Staff (1)->SPosToY (m_score.GetPage (0), c.shown, 0, 0) - m_preview.m_pointerY + 45);
        EXPECT_TRUE (m_spy.Of ("ledger").empty());
    }
    Paint (9, 0);
    ASSERT_EQ (m_spy.Of ("ledger").size(), 1u) << "a standard staff draws the ledger lines";
    EXPECT_EQ (m_spy.Of ("ledger")[0].code, 9);
}

TEST_F (CursorComponentTest, ParenthesisedFlatStandsLeftOfTheNote)
{
    gToolState.m_accidental = 2; // flat
    gToolState.m_bCautionAcci = true;
    gToolState.m_dots = 1;
    Paint (0);
    const auto glyphs = m_spy.Of ("glyph");
    ASSERT_EQ (glyphs.size(), 3u);
    EXPECT_EQ (glyphs[0].code, 0xE26A);
    EXPECT_EQ (glyphs[1].code, 0xE260);
    EXPECT_EQ (glyphs[2].code, 0xE26B);
    EXPECT_LT (glyphs[0].x, glyphs[1].x);
    EXPECT_LT (glyphs[1].x, glyphs[2].x);
    EXPECT_LE (glyphs[2].x, 30.0f) << "the closing parenthesis ends before the note";
    // after the opening parenthesis, a flat sits at least a pixel further right than a sharp
    gToolState.m_accidental = 1;
    Paint (0);
    const auto sharp = m_spy.Of ("glyph");
    ASSERT_EQ (sharp.size(), 3u);
    // Compares the gaps after the parenthesis rather than the accidentals' x, because the whole
    // group may start elsewhere for a different accidental.
    EXPECT_GE ((glyphs[1].x - glyphs[0].x) - (sharp[1].x - sharp[0].x), 1.0f);
    EXPECT_NEAR (m_spy.Of ("dot").at (0).x, 30.0f + 1.5f * Staff()->GetSpaceSize (&m_score, 0), 2.0f) << "dots keep their place";
}

TEST_F (CursorComponentTest, RestsGraceNotesAndOtherTools)
{
    gToolState.m_noteValue = 12; // quarter rest
    gToolState.m_accidental = 1;
    Paint (0);
    ASSERT_EQ (m_spy.Of ("rest").size(), 1u);
    // Palette value 12 arrives as rest index 3, the same number noteValue uses for a quarter note.
    EXPECT_EQ (m_spy.Of ("rest")[0].code, 3);
    EXPECT_TRUE (m_spy.Of ("head").empty());
    ASSERT_EQ (m_spy.Of ("glyph").size(), 1u) << "the accidental is drawn with a rest too";
    EXPECT_LT (m_spy.Of ("glyph")[0].x, 30.0f);

    gToolState.m_noteValue = 5; // sixteenth as a grace note: a slashed eighth at 70 % with its stem up
    gToolState.m_accidental = 0;
    gToolState.m_bGrace = true;
    Paint (4);
    ASSERT_EQ (m_spy.Of ("head").size(), 1u);
    const auto head = m_spy.Of ("head")[0];
    // The full size is cut to a whole number before the 70 % is applied, so the expectation does
    // the same.
    const float full = (float) (int) Staff()->GetMusicFontSize (&m_score, 0);
    EXPECT_NEAR (head.size, full * 0.7f, 0.01f);
    // At position 4 an ordinary note would have its stem down, as position 2 shows in the first
    // test.
    EXPECT_EQ (head.align, 2) << "stem up wherever the pointer is";
    bool slash = false;
    for (const auto& g : m_spy.Of ("glyph"))
        slash = slash || g.code == 0xE564;
    EXPECT_TRUE (slash);

    // a controller on the pencil: visible, nothing drawn
    gToolState.m_bGrace = false;
    gToolState.m_noteValue = 3;
    // The note value is a quarter again, which would draw a head; the controller alone keeps the
    // log empty.
    gInsertController = 7;
    Paint (0);
    EXPECT_TRUE (m_spy.m_calls.empty());
    EXPECT_TRUE (m_preview.isVisible());

    // another tool: the preview hides itself
    gInsertController = -1;
    gCursorMode = kSelectTool;
    // The preview was still visible after the previous paint, so the hiding checked below comes
    // from this one.
    Paint (0);
    EXPECT_TRUE (m_spy.Of ("head").empty());
    EXPECT_FALSE (m_preview.isVisible());
}
