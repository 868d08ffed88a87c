// The marks measure and draw in the score they belong to (the one their place or drawing
// context names), whatever score the current records name meanwhile.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include "MarkItemsFixture.h"
#include "drawing/CArtist.h"
#include "items/CBarNumber.h"
#include "items/CEnding.h"
#include "items/CGroup.h"
#include "items/CGuitarFrame.h"
#include "items/CHitPoint.h"
#include "items/COttava.h"
#include "items/CText.h"
#include "score/CItemAltered.h"
#include "score/CLine.h"
#include "score/CTrack.h"
#include "score/TItemPlace.h"
#include "score/TLayoutContext.h"
#include "support/TestDocumentHost.h"
#include "score/TRecordChain.h"

namespace
{
class ItemsOwnScore : public MarkItemsFixture
{
protected:
    void TearDown() override
    {
        other.reset();
        MarkItemsFixture::TearDown();
    }


    // A first ending over measure 1 of the marks' score, made for that score.
    CEnding* AddFirstEnding()
    {
        CEnding made;
        made.IBarItem (0, 0, 0);
        made.InitJumper (CJumper::kFirstEnding, LayoutContextOf (score.get(), &gScreenArtist, {}));
        made.m_targetBar = 1;
        return static_cast<CEnding*> (score->GetBar (0)->AddItem (&made));
    }

};
} // namespace

TEST_F (ItemsOwnScore, AnOttavaSignFollowsItsScoresMusicFont)
{
    BuildBars (2);
    score->m_fontType = 2;
    MakeOtherScore();
    COttava o;
    o.IBarItem (0, 0, 100);
    o.SetSubType (1);
    o.Set (COttava::kShowVA, true);
    o.m_endSlot = 600;
    COttava* placed = Insert (0, o);
    CRecordingArtist artist (800, 600);
    placed->Draw (DrawIn (0, artist));
    const auto glyphs = Glyphs (artist);
    ASSERT_FALSE (glyphs.empty());
    EXPECT_EQ (glyphs[0].text, juce::String::charToString ((juce::juce_wchar) 0xE51C));
    EXPECT_NE (placed->GetSignGlyph (other.get()), 0xE51C) << "the other score's font shows another sign";
}

TEST_F (ItemsOwnScore, AShapesGlyphSizeFollowsItsScoresZoom)
{
    BuildBars (2);
    MakeOtherScore (100);
    CGroup g;
    g.m_amount = 20;
    const float own = g.GetSizePixels (score.get());
    EXPECT_FLOAT_EQ (own, score->ScaleToScreenF (20.0f));
    EXPECT_NE (own, g.GetSizePixels (other.get()));
}

TEST_F (ItemsOwnScore, ARehearsalMarkAppendsItsOwnScoresMeasureNumber)
{
    BuildBars (4);
    MakeOtherScore();
    CBarNumber numbers;
    numbers.IBarItem (0, 0, 0);
    numbers.m_numberOffset = 10;
    ASSERT_NE (score->GetBar (3)->AddItem (&numbers), nullptr);
    alignas (8) uint8_t room[2048] {};
    auto* text = new (room) CText();
    text->m_type = CText::kRehearsalText;
    text->m_appendBarNumber = 1;
    text->m_sequenceType = 4;
    text->SetText ("m.");
    text->AddFont (TFontInfo { 0, 12, 0, 0 });
    EXPECT_EQ (text->GetDisplayText (score.get(), 3), "m.14");
    EXPECT_EQ (text->GetDisplayText (other.get(), 3), "m.4");
}

// An ending's line is as thick as its score's staff lines: the place's engraver settings.
TEST_F (ItemsOwnScore, AnEndingsInkFollowsItsPlacesEngraverSettings)
{
    BuildBars (4);
    score->m_engraver.staffLineUnits = 200;
    MakeOtherScore();
    CEnding* ending = AddFirstEnding();
    ASSERT_NE (ending, nullptr);
    CRecordingArtist artist (1600, 1600);
    TItemPlace at = PlaceOf (*score->GetBar (0), &artist);
    at.engraver = &score->m_engraver;
    const std::vector<TRect> boxes = ending->GetInkBoxes (at);
    ASSERT_FALSE (boxes.empty());
    const int t = std::max (1, (int) ending->PageToPixelsF (score.get(), 200));
    EXPECT_EQ (boxes[0].h, 2 * t);
}

// An ending's and a text's page-unit offsets turn into pixels at their own score's zoom (175 %,
// two pixels a unit's sixteenth) while the current score shows 75 % (one).
TEST_F (ItemsOwnScore, OffsetsTurnIntoPixelsAtTheItemsOwnScoresZoom)
{
    BuildBars (4);
    score->m_zoomPct = 175;
    MakeOtherScore (75);
    ASSERT_NE (score->ScaleToScreenF (16.0f), other->ScaleToScreenF (16.0f));
    CRecordingArtist artist (1600, 1600);
    TItemPlace at = PlaceOf (*score->GetBar (0), &artist);
    at.engraver = &score->m_engraver;

    CEnding* ending = AddFirstEnding();
    ASSERT_NE (ending, nullptr);
    const TRect before = ending->GetRect (at);
    ending->m_startHOffset = 320;
    EXPECT_EQ (ending->GetRect (at).x - before.x, 40);
    // its height goes through the staff's scale (here none) at the same zoom
    ASSERT_FLOAT_EQ (score->GetBar (0)->GetLine()->GetStaff (0)->ScaleUnits (320.0f), 320.0f);
    ending->m_vOffset = 0;
    const int low = ending->GetRect (at).y;
    ending->m_vOffset = 320;
    EXPECT_EQ (low - ending->GetRect (at).y, 40);

    CText page;
    page.m_type = CText::kPageText;
    page.m_boxWidth = 320;
    page.m_boxHeight = 160;
    const TRect box = page.GetRect (at);
    EXPECT_EQ (box.w, 40);
    EXPECT_EQ (box.h, 20);
}

// A track bar's place measures with its own score's settings, whichever score was set up or
// shown last.
TEST_F (ItemsOwnScore, ATrackBarsPlaceHasItsOwnScoresSettings)
{
    BuildBars (2);
    MakeOtherScore();
    other->Activate (&gScreenArtist);
    CRecordingArtist artist;
    EXPECT_EQ (PlaceOf (ChainOf (*Bar (1)), &artist).engraver, &score->m_engraver);
    EXPECT_EQ (PlaceOf (*score->GetBar (1), &artist).engraver, &score->m_engraver);
}

// An ending is saved with its own score's ending font, not that of the score current meanwhile.
TEST_F (ItemsOwnScore, AnEndingIsSavedWithItsOwnScoresFont)
{
    BuildBars (2);
    MakeOtherScore();
    auto endingFont = [] (CScore& s) -> TFontInfo& { return s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)].fonts[TScoreFontSet::kEndings]; };
    endingFont (*score).size = 17;
    endingFont (*other).size = 23;
    CEnding made;
    made.IBarItem (0, 0, 0);
    made.InitJumper (CJumper::kFirstEnding, LayoutContextOf (other.get(), &gScreenArtist, {}));
    ASSERT_NE (score->GetBar (0)->AddItem (&made), nullptr);
    juce::XmlElement parent ("Measures");
    score->GetBar (0)->WriteXML (parent);
    std::vector<juce::String> fonts;
    std::function<void (const juce::XmlElement&)> find = [&] (const juce::XmlElement& e) {
        if (e.hasTagName ("Ending"))
            fonts.push_back (e.getStringAttribute ("font"));
        for (auto* child : e.getChildIterator())
            find (*child);
    };
    find (parent);
    ASSERT_EQ (fonts.size(), 1u);
    EXPECT_EQ (fonts[0].fromFirstOccurrenceOf (",", false, false).upToFirstOccurrenceOf (",", false, false), "17");
}

// A chord frame's name is drawn in its own score's chord font, whichever score is shown.
TEST_F (ItemsOwnScore, AChordFramesNameTakesItsOwnScoresChordFont)
{
    CTestDocumentHost host; // answers the shown score's chord options, as the program does
    BuildBars (2);
    MakeOtherScore();
    auto chordFont = [] (CScore& s) -> TFontInfo& { return s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)].fonts[TScoreFontSet::kGuitar]; };
    chordFont (*score) = { gDefaultTextFont.index, 13, 0, 0 };
    chordFont (*other) = { gDefaultTextFont.index, 31, 1, 0 };
    CGuitarFrame f;
    f.root = f.bass = 2;
    auto drawn = [&] (CScore* shown) {
        CRecordingArtist artist (800, 600);
        int pos[2] = { 200, 300 };
        f.DrawFrame (DrawIn (0, artist), pos, 10, true, 0, 100);
        std::vector<juce::String> fonts;
        for (const auto& c : artist.Calls ("SetFont"))
            fonts.push_back (c.ToString());
        return fonts;
    };
    const auto own = drawn (score.get());
    ASSERT_FALSE (own.empty());
    EXPECT_EQ (drawn (other.get()), own);
}

// A system's group names and the short label of a grouped track are its own score's, whatever
// other score is laid out and activated meanwhile.
TEST_F (ItemsOwnScore, GroupNamesAreTheSystemsOwnScores)
{
    BuildBars (2);
    score->m_bShowGroupNames = true;
    TGroupName g;
    g.topTrack = 0, g.bottomTrack = 0, g.name = "Winds";
    score->SetGroupName (0, g);
    CTrack* track = score->GetTrack (0);
    track->SetName ("Flute");
    track->SetShortName ("Fl."); // a grouped track is labelled with it
    track->m_flags = (uint16_t) (track->m_flags | CTrack::kShowName);
    score->m_fontSets[std::clamp<int> (score->m_fontType, 0, 2)].fonts[TScoreFontSet::kTrackName] = { gDefaultTextFont.index, 12, 0, 0 };
    MakeOtherScore(); // without groups
    CLine* line = score->GetLine (0);
    ASSERT_NE (line, nullptr);
    CRecordingArtist artist (800, 600);
    line->DrawGroupNames (DrawIn (0, artist));
    std::vector<juce::String> texts;
    for (const auto& c : artist.Calls ("TextCenter"))
        texts.push_back (c.text);
    EXPECT_EQ (texts, std::vector<juce::String> { "Winds" });
    const int grouped = track->GetLabelRect (artist, line).w;
    score->m_bShowGroupNames = false;
    const int plain = track->GetLabelRect (artist, line).w;
    EXPECT_GT (plain, 0);
    EXPECT_LT (grouped, plain) << "the grouped track shows its short name";
}

// A linked part's altered measure number moves the measure the alteration names.
TEST_F (ItemsOwnScore, ABarNumbersAlterationMovesTheMeasureItIsHanded)
{
    BuildBars (4);
    MakeOtherScore();
    CBarNumber n;
    n.IBarItem (0, 0, 0);
    CItemAltered alt;
    const int16_t values[4] = { 10, 20, 30, 40 };
    alt.SetValues (4, values);
    CBar& bar = *score->GetBar (2);
    n.ApplyPartAlter (&alt, bar);
    EXPECT_EQ (n.m_enclosure.hOffset, 10);
    EXPECT_EQ (n.m_enclosure.vOffset, 20);
    EXPECT_EQ (bar.m_measureNumber.hOffset, 30);
    EXPECT_EQ (bar.m_measureNumber.vOffset, 40);
}

// A hit point's box is the compact one when its own score's time-code line shows a position.
TEST_F (ItemsOwnScore, AHitPointsBoxFollowsItsScoresTimeCodeLine)
{
    BuildBars (2);
    score->m_timeCodePos = 1;
    MakeOtherScore();
    ASSERT_EQ (other->m_timeCodePos, 0);
    CHitPoint hp;
    hp.IBarItem (0, 0, 100);
    hp.SetText ("Hit");
    CRecordingArtist artist (800, 600);
    TItemPlace at = PlaceOf (ChainOf (*Bar (0)), &artist);
    const TRect compact = hp.GetRect (at);
    score->m_timeCodePos = 0;
    const TRect framed = hp.GetRect (at);
    EXPECT_LT (compact.h, framed.h) << "the compact box holds the title alone";
}
