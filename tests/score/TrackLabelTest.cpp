/*
 * Checks how a track's label is split into lines, drawn beside a system, measured for the name
 * column and hit by a point. Drawing goes to a recording artist whose text calls are compared, or
 * to an image whose pixels are counted. CLine::CalcNameWidth turns the shown names into the column
 * width, name offset and left edge that a system's drawing then relies on, so a changed name, flag
 * or setting needs a new call before those fields are read. Several tests measure a baseline
 * without names first and compare later widths with it.
 */
#include <gtest/gtest.h>
#include "PageDrawFixture.h"
#include "score/CTrack.h"
#include "score/THitResult.h"
#include "score/TItemPlace.h"
#include "score/TLayoutContext.h"
#include "app/TPreferences.h"
#include "drawing/CImageArtist.h"
#include "platform/CFontList.h"
#include "platform/CTableKernTypeface.h"
#include "support/ReferenceImage.h"
#include "support/DrawingFixture.h"

TEST (TrackLabel, SplitsMainAndBracketedLines)
{
    struct Case
    {
        const char* text;
        juce::StringArray main, bracketed;
    };
    // A backslash starts a new line, an opening bracket starts the second list and text after the
    // closing bracket is dropped. A trailing backslash still yields an empty last line, so "Cl.\"
    // gives two entries.
    const Case cases[] = {
        { "Violin\\Solo", { "Violin", "Solo" }, {} },
        { "Horns[in F\\in E]ignored", { "Horns" }, { "in F", "in E" } },
        { "Flute", { "Flute" }, {} },
        { "Cl.\\", { "Cl.", "" }, {} },
    };
    for (const auto& c : cases)
    {
        juce::StringArray main, bracketed;
        CTrack::SplitLabel (c.text, main, bracketed);
        EXPECT_EQ (main, c.main) << c.text;
        EXPECT_EQ (bracketed, c.bracketed) << c.text;
    }
}

class TrackLabelDraw : public PageDrawFixture
{
protected:
    void SetUp() override
    {
        PageDrawFixture::SetUp();
        // Each font set gets the same 12 point name font, so the line height computed in the tests
        // holds whichever set is used. The score exists only after the base SetUp.
        for (auto& set : m_score->m_fontSets)
            set.fonts[TScoreFontSet::kTrackName] = Record ("Liberation Sans", 12);
    }
    // A draw into artist (the fixture's unless named) in the fixture's score, inside none of
    // its measures.
    TDrawContext ScoreDrawContext (const TRect& clip = { 0, 0, 4000, 4000 }) { return ScoreDrawContext (m_artist, clip); }
    TDrawContext ScoreDrawContext (CArtist& artist, const TRect& clip)
    {
        TDrawContext dc = ItemDrawContext (artist, *m_score);
        dc.clip = clip;
        return dc;
    }
};

TEST_F (TrackLabelDraw, LinesAndBracketedPart)
{
    TDrawContext dc = ScoreDrawContext();
    dc.page = m_score->GetPage (0);
    CTrack* t = m_score->GetTrack (0);
    t->SetName ("Horns[in F\\in E]not drawn");
    // The name is placed at x 300 and the bracketed lines end at 250; 400 is the y both are
    // centred around, and 60 is the height the bracketed lines may fill.
    t->DrawLabel (dc, 300, 400, 250, 0, 60);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "Horns", "in F", "in E" }));
    const int lh = m_score->ScaleToScreen (12); // line height: the view font size
    const auto centred = m_artist.Calls ("TextCenter");
    ASSERT_EQ (centred.size(), 1u);
    EXPECT_EQ (centred[0].args[0], 300);
    EXPECT_EQ (centred[0].args[1], 400 + lh / 2); // one line centred on y
    const auto right = m_artist.Calls ("TextRight");
    ASSERT_EQ (right.size(), 2u);
    EXPECT_EQ (right[0].args[0], 250);
    // The bracketed lines are spread over the given height around y.
    EXPECT_NEAR (right[1].args[1] - right[0].args[1], 60 - lh, 1.0);
    // The upper bracketed line lies above y, so the pair really straddles it rather than starting
    // there.
    EXPECT_LT (right[0].args[1], 400);

    m_artist.Clear();
    t->SetName ("Violin\\Solo");
    // Switches the main lines from TextCenter to TextRight, with x as their right end.
    m_score->m_bRightJustifyTrackNames = true;
    t->m_nameHOffset = 160; // page units
    t->DrawLabel (dc, 300, 400, 250, 0, 60);
    const auto lines = m_artist.Calls ("TextRight");
    ASSERT_EQ (lines.size(), 2u);
    // A positive offset moves the name right. It is held in page units, so it is converted to
    // pixels before it is added to x.
    EXPECT_EQ (lines[0].args[0], 300 + dc.page->PageToPixels16 (m_score.get(), 160));
    // a whole line of ink apart (the glyphs are taller than the point size), centred as one
    // line is
    EXPECT_GT (lines[1].args[1] - lines[0].args[1], lh);
    // The mean of the two text positions equals the position a single line gets, which shows the
    // block is centred as a whole.
    EXPECT_NEAR ((lines[0].args[1] + lines[1].args[1]) / 2, 400 + lh / 2, 1.0);
}

TEST_F (TrackLabelDraw, ShortNameFallsBackToNameAndEndsAtX)
{
    TDrawContext dc = ScoreDrawContext();
    dc.page = m_score->GetPage (0);
    CTrack* t = m_score->GetTrack (1);
    t->SetName ("Cello");
    // With 2 in place of 0 the short name is asked for. None is set, so the full name is drawn,
    // and it ends at x although the score does not right-align its names.
    t->DrawLabel (dc, 300, 400, 250, 2, 60);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "Cello" }));
    ASSERT_EQ (m_artist.Calls ("TextRight").size(), 1u);
    EXPECT_EQ (m_artist.Calls ("TextRight")[0].args[0], 300);

    m_artist.Clear();
    // With the name empty too, the fallback has no text left, and no text call may be made.
    t->SetName ("");
    t->DrawLabel (dc, 300, 400, 250, 2, 60);
    EXPECT_TRUE (m_artist.Texts().isEmpty());
}

TEST_F (TrackLabelDraw, SystemDrawsNamesInTheNameColumnAndScreenLabelsOnScreenOnly)
{
    m_score->GetTrack (0)->SetName ("Flute");
    m_score->GetTrack (1)->SetName ("Cello");
    m_score->GetTrack (0)->m_flags |= CTrack::kShowName;
    CLine* first = m_score->GetLine (0);
    const TRect clip = { 0, 0, 4000, 4000 };
    first->Draw (InSystem (ScoreDrawContext (clip), *first));
    const auto names = m_artist.Calls ("TextCenter");
    ASSERT_GE (names.size(), 1u);
    EXPECT_EQ (names[0].text, "Flute");
    CPage* page = m_score->GetPage (first->m_pageNumber);
    // m_nameOffset counts leftwards from the system's left edge to the middle of the name, hence
    // the subtraction after both are brought to pixels.
    EXPECT_EQ (names[0].args[0], page->PageXToScreen (first->m_xPos) - page->PageToPixels16 (m_score.get(), first->m_nameOffset));

    // Later systems carry grey helper labels with the full name on screen, never on a page image.
    ASSERT_GE (m_score->GetLineCount(), 2);
    CLine* second = m_score->GetLine (1);
    // The preference is global and outlives this test, so it is put back at the end.
    const uint8_t saved = gPrefs.m_bShowSecondaryNames;
    gPrefs.m_bShowSecondaryNames = 1;
    m_artist.Clear();
    second->Draw (InSystem (ScoreDrawContext(), *second));
    EXPECT_TRUE (m_artist.Texts().contains ("Cello"));
    m_artist.Clear();
    // Raised only around this one draw: the flag is global, and left set it would also suppress
    // the helper labels in later draws.
    gFlags[kFlagPageImage] = 1;
    second->Draw (InSystem (ScoreDrawContext(), *second));
    gFlags[kFlagPageImage] = 0;
    EXPECT_FALSE (m_artist.Texts().contains ("Cello"));
    gPrefs.m_bShowSecondaryNames = saved;
}

TEST_F (TrackLabelDraw, GroupNamesShowOnTheFirstSystemOrWithAbbreviations)
{
    TGroupName g;
    // Both ends of the range are included: 1 to 1 covers staff 1 alone.
    g.topTrack = 1;
    g.bottomTrack = 1;
    g.name = "Strings";
    m_score->SetGroupName (0, g);
    CLine* first = m_score->GetLine (0);
    CLine* second = m_score->GetLine (1);
    ASSERT_NE (second, nullptr);
    // Starts at -1 so that the 0 expected later must have been written by FindGroupName. Callers
    // that need no index pass nullptr.
    int index = -1;
    EXPECT_FALSE (first->FindGroupName (1, &index)) << "group names are off";
    m_score->m_bShowGroupNames = true;
    EXPECT_TRUE (first->FindGroupName (1, &index));
    EXPECT_EQ (index, 0);
    EXPECT_FALSE (first->FindGroupName (0, nullptr)) << "staff 0 is in no group";
    EXPECT_FALSE (second->FindGroupName (1, nullptr));
    // Later systems need this setting on top of m_bShowGroupNames, which stays on here.
    m_score->m_bShowGroupAbbr = true;
    EXPECT_TRUE (second->FindGroupName (1, nullptr));
}

TEST_F (TrackLabelDraw, NameColumnMakesRoomForTheWidestShownName)
{
    CLine* first = m_score->GetLine (0);
    CTrack* flute = m_score->GetTrack (0);
    CTrack* cello = m_score->GetTrack (1);
    const int toName = m_score->m_engraver.bracketToName;
    // Sets both names, measures again and returns the new width. The call also refreshes
    // m_nameOffset and m_xPos, so checks on those fields refer to the latest call.
    auto column = [&] (const char* fluteName, const char* celloName) {
        flute->SetName (fluteName);
        cello->SetName (celloName);
        first->CalcNameWidth (LayoutContextOf (m_score.get(), &m_artist, {}));
        return first->m_nameColumn;
    };
    flute->m_flags &= (uint16_t) ~CTrack::kShowName;
    cello->m_flags &= (uint16_t) ~CTrack::kShowName;
    // The width with no name shown, whatever the names are; the later widths build on it.
    const int none = column ("Flute", "Cello");
    flute->m_flags |= CTrack::kShowName;
    // The cello's longer name is set but not shown. If it were measured, this width would already
    // equal the one with both names.
    const int fluteOnly = column ("Flute", "Violoncello");
    EXPECT_GT (fluteOnly, none + toName) << "a shown name takes room and the gap before the brackets";
    // The text fills what is left after the base width and the gap, and its middle is half of that
    // further out. With a base of 100, a gap of 50 and a column of 350, the text takes 200 and the
    // offset is 100 + 50 + 100 = 250.
    EXPECT_EQ (first->m_nameOffset, none + toName + (fluteOnly - none - toName) / 2) << "centred in the column";
    EXPECT_EQ (first->m_xPos, first->m_nameColumn + first->m_hOffset) << "the system moved right of the column";

    cello->m_flags |= CTrack::kShowName;
    const int both = column ("Flute", "Violoncello");
    EXPECT_GT (both, fluteOnly) << "the widest name counts";
    EXPECT_EQ (column ("Fl\\Flute", "Violoncello"), both) << "lines are measured one by one";
    EXPECT_EQ (column ("Flute", "Violoncello[in a very long bracketed part]"), both)
        << "a centred name leaves its bracketed part out";

    // a name moved left widens both sides of a centred column, one side of a right-aligned one
    cello->m_nameHOffset = -100;
    EXPECT_EQ (column ("Flute", "Violoncello"), both + 200);
    m_score->m_bRightJustifyTrackNames = true;
    // Measured while the offset of -100 is still set, so clearing it must give back exactly 100,
    // not the 200 of a centred column.
    const int right = column ("Flute", "Violoncello");
    EXPECT_EQ (first->m_nameOffset, none + toName) << "right-aligned names end at the column's right edge";
    cello->m_nameHOffset = 0;
    EXPECT_EQ (column ("Flute", "Violoncello"), right - 100);

    // a hidden staff's name takes no room; later systems measure abbreviations
    m_score->m_bRightJustifyTrackNames = false;
    cello->m_flags |= CTrack::kHiddenInScore;
    EXPECT_EQ (column ("Flute", "Violoncello"), fluteOnly);
    cello->m_flags &= (uint16_t) ~CTrack::kHiddenInScore;
    CLine* second = m_score->GetLine (1);
    ASSERT_NE (second, nullptr);
    // The second system goes by this flag and the abbreviation. It stays set for both
    // measurements, so only the longer text can widen the column.
    flute->m_flags |= CTrack::kShowAbbr;
    flute->SetAbbr ("Fl.");
    second->CalcNameWidth (LayoutContextOf (m_score.get(), &m_artist, {}));
    const int abbr = second->m_nameColumn;
    flute->SetAbbr ("Flauto piccolo");
    second->CalcNameWidth (LayoutContextOf (m_score.get(), &m_artist, {}));
    EXPECT_GT (second->m_nameColumn, abbr);
}

TEST_F (TrackLabelDraw, ShownGroupNamesTakeTheirWidthPlus200AndHideTheirTracksNames)
{
    CLine* first = m_score->GetLine (0);
    // Without track names the first measurement is a pure baseline, and any later growth comes
    // from the group name.
    for (int t = 0; t < 2; ++t)
        m_score->GetTrack (t)->m_flags &= (uint16_t) ~CTrack::kShowName;
    first->CalcNameWidth (LayoutContextOf (m_score.get(), &m_artist, {}));
    const int none = first->m_nameColumn;
    TGroupName g;
    g.topTrack = 0;
    g.bottomTrack = 1;
    g.name = "Strings";
    m_score->SetGroupName (0, g);
    first->CalcNameWidth (LayoutContextOf (m_score.get(), &m_artist, {}));
    EXPECT_EQ (first->m_nameColumn, none) << "group names are off";
    m_score->m_bShowGroupNames = true;
    first->CalcNameWidth (LayoutContextOf (m_score.get(), &m_artist, {}));
    const int grouped = first->m_nameColumn;
    // Strictly greater, because the width of the text itself comes on top of the gap and the extra
    // 200.
    EXPECT_GT (grouped, none + m_score->m_engraver.bracketToName + 200);
    // the grouped tracks' own names are not measured
    m_score->GetTrack (0)->m_flags |= CTrack::kShowName;
    // Far longer than the group's name, so measuring it by mistake would show as a wider column.
    m_score->GetTrack (0)->SetName ("A very long track name indeed");
    first->CalcNameWidth (LayoutContextOf (m_score.get(), &m_artist, {}));
    EXPECT_EQ (first->m_nameColumn, grouped);
}

// The column is measured in the system's own score, at its scale and with its settings, whatever
// score and settings are current.
TEST_F (TrackLabelDraw, NameColumnIsMeasuredInItsOwnScoreWhateverTheCurrentRecords)
{
    CLine* first = m_score->GetLine (0);
    CTrack* flute = m_score->GetTrack (0);
    flute->m_flags |= CTrack::kShowName;
    flute->SetName ("Flute");
    const TLayoutContext lc = LayoutContextOf (m_score.get(), &m_artist, {});
    first->CalcNameWidth (lc);
    const int column = first->m_nameColumn;

    CScore other;
    other.SetupNewScore (LayoutContextOf (&other, &m_artist, {}), 1, 1, true);
    // Twice the zoom makes a mix-up visible: text measured at this score's scale would come out at
    // another width.
    other.SetZoom (m_score->GetZoom() * 2);
    first->CalcNameWidth (lc);
    EXPECT_EQ (first->m_nameColumn, column) << "another score's scale and settings do not count";
    // The layout context was made before this change, so the new gap has to be read from the score
    // at measuring time, not from a copy taken earlier.
    m_score->m_engraver.bracketToName = (int16_t) (m_score->m_engraver.bracketToName + 200);
    first->CalcNameWidth (lc);
    EXPECT_EQ (first->m_nameColumn, column + 200) << "the score's own gap before the names";
}

// The name font has no flat, sharp or natural: an abbreviation holding one still draws it, in
// the place the sign takes between the letters.
TEST_F (TrackLabelDraw, AnAbbreviationDrawsTheMusicSignsItsFontLacks)
{
    CLine* second = m_score->GetLine (1);
    ASSERT_NE (second, nullptr);
    // the program's typefaces, which draw a code their face lacks as the face's missing glyph
    ASSERT_TRUE (RegisterFontFamily ("Liberation Sans"));
    // JUCE keeps only a pointer to the default look-and-feel. The destructor therefore resets it
    // before the object goes, even when a failed assertion leaves the test early.
    struct TProgramTypefaces : CTypefaceLookAndFeel
    {
        TProgramTypefaces() { juce::LookAndFeel::setDefaultLookAndFeel (this); }
        ~TProgramTypefaces() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    } typefaces;
    // Typefaces cached under the previous look-and-feel would otherwise be reused; this has to
    // follow the installation above.
    juce::Typeface::clearTypefaceCache();
    CTrack* t = m_score->GetTrack (0);
    t->m_flags |= CTrack::kShowAbbr;
    CStaff* staff = second->GetStaff (0);
    // the name column of the second system, beside the first staff
    const auto labelOf = [&] (const juce::String& abbr) {
        t->SetAbbr (abbr);
        // Measured before drawing, since the abbreviation's width moves the system's left edge,
        // and the crop below ends one staff space short of that edge.
        second->CalcNameWidth (LayoutContextOf (m_score.get(), &m_artist, {}));
        CImageArtist artist (1400, 1800);
        const TRect clip = { 0, 0, 4000, 4000 };
        second->Draw (InSystem (ScoreDrawContext (artist, clip), *second));
        const int space = (int) staff->GetSpaceSize (m_score.get(), 0);
        const CPage* page = second->GetPage();
        const int top = staff->GetTopLineY (page, 0) - 3 * space, bottom = staff->GetBottomLineY (page, 0) + 3 * space;
        // A clipped JUCE image shares its pixels with the source, so the copy gives the label
        // pixels of its own.
        return artist.GetImage().getClippedImage ({ 0, top, second->GetLeft() - space, bottom - top }).createCopy();
    };
    // Counts the pixels darker than mid grey as a measure of how much was drawn.
    const auto ink = [] (const juce::Image& image) {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
        return n;
    };
    // The same letters without a sign, so ink beyond this count belongs to the sign.
    const int plain = ink (labelOf ("E Cl."));
    ASSERT_GT (plain, 20) << "the abbreviation is drawn";
    // a code no installed face has: the missing glyph's box
    const juce::Image missing = labelOf ("E" + juce::String::charToString ((juce::juce_wchar) 0x10fffd) + " Cl.");
    struct Case
    {
        const char* name;
        juce::juce_wchar sign;
    };
    const Case cases[] = { { "flat", 0x266d }, { "sharp", 0x266f }, { "natural", 0x266e } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::Image label = labelOf ("E" + juce::String::charToString (c.sign) + " Cl.");
        WritePicture (label, juce::String ("abbreviation-") + c.name + ".png");
        EXPECT_GT (ink (label), plain + 10) << "the sign has ink";
        // More ink alone proves little, as the missing glyph's box has ink too; the label must
        // also differ from the one holding that box.
        EXPECT_GT (CountDifferentPixels (label, missing, 96), 10) << "the sign is drawn, not the missing glyph";
    }
}

// A label's box and its hit test are measured with the artist they are handed: between paints
// the screen's artist has nothing to measure text on, and a label measured there would have no
// width.
TEST_F (TrackLabelDraw, LabelIsMeasuredWithTheArtistItIsHanded)
{
    CTrack* flute = m_score->GetTrack (0);
    flute->SetName ("Flute");
    flute->m_flags |= CTrack::kShowName;
    CLine* first = m_score->GetLine (0);
    const TRect own = flute->GetLabelRect (m_artist, first);
    ASSERT_GT (own.w, 0);
    ASSERT_GT (own.h, 0);

    // A precondition of the test: the screen's artist must have no graphics at this point, or a
    // measurement taken there by mistake could still succeed.
    ASSERT_EQ (gScreenArtist.GetGraphics(), nullptr);
    const TRect handed = flute->GetLabelRect (m_artist, first);
    EXPECT_EQ (handed.x, own.x);
    EXPECT_EQ (handed.y, own.y);
    EXPECT_EQ (handed.w, own.w);
    EXPECT_EQ (handed.h, own.h);
    // The place carries the artist along, and PtInItem gets no other one to measure the label
    // with.
    TItemPlace at = PlaceOf (*first->GetFirstBar(), &m_artist);
    THitInfo hit {};
    EXPECT_TRUE (flute->PtInItem (at, { own.x + own.w / 2, own.y + own.h / 2 }, hit));
    // Five pixels beyond the right edge. With a box at x 100 and 40 wide, the hit above is at 120
    // and this miss at 145.
    EXPECT_FALSE (flute->PtInItem (at, { own.x + own.w + 5, own.y + own.h / 2 }, hit));
}
