// Score styles: the file the save writes, what a load changes (one undo step), the chooser's
// previews taken back, and style files with values outside the engraver's ranges.
#include "../commands/DocManagerFixture.h"
#include "../libraries/TempHome.h"
#include "TestPaths.h"
#include "app/Helpers.h"
#include "app/SafeXml.h"
#include "commands/CurrentRecords.h"
#include "dialogs/CHSDlg.h"
#include "dialogs/ScoreStyles.h"
#include "drawing/CArtist.h"
#include "tasks/CStyleTask.h"

namespace
{
class ScoreStylesTest : public DocManagerTest
{
protected:
    // Opens a copy under the given name, so the tests can restyle and save without touching the
    // shared fixture score. The checks are EXPECT because gtest's ASSERT macros cannot be used in
    // a function that returns a value.
    CScore* OpenFixture (const juce::String& copy)
    {
        const juce::File f = File (copy);
        EXPECT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (f));
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        return gActiveScore;
    }
    // A score whose style differs from the defaults in every part a style carries.
    static void Restyle (CScore& s)
    {
        // Each record is read whole, changed in a few fields and set back, so the other values
        // stay as the score had them. The font sizes 17, 19, 31, 13 and 11 all differ, so a size
        // that lands in the wrong slot is noticed.
        TEngraverSettings e;
        s.GetEngraver (&e);
        e.staffSpace = 900;
        e.barsPerLine = 3;
        e.slurThickness = 22;
        e.cueNotePct = 65;
        const TLayoutContext lc = LayoutContextOf (&s, gArtist, {});
        s.SetEngraver (e, &lc);
        TNoteSpacing t;
        s.GetNoteSpacingTable (&t);
        t.rows[3].normal = 777;
        t.graceSpaceAround = 40;
        s.SetNoteSpacingTable (LayoutContextOf (&s, gArtist, {}), t, true);
        // The fonts belong to the set selected by m_fontType; a load that reads or writes another
        // set would leave these sizes unseen.
        auto& set = s.m_fontSets[s.m_fontType];
        set.fonts[TScoreFontSet::kBarNum].size = 17;
        set.fonts[TScoreFontSet::kPage].size = 19;
        TTitleItem title;
        s.GetTitleItem (0, &title);
        title.fonts[0].size = 31;
        s.SetTitleItem (0, title);
        THeaderItem h;
        s.GetHeaderFooter (1, &h);
        h.font.size = 13;
        s.SetHeaderFooter (1, h);
        s.GetFooter (0, &h);
        h.font.size = 11;
        s.SetFooter (0, h);
    }
    static juce::File StyleFile (const juce::String& name) { return GetScoreStyleFolder().getChildFile (name + ".xml"); }

    TempHome m_home;
};

TEST_F (ScoreStylesTest, SaveWritesTheStyleElementsInOrder)
{
    CScore* s = OpenFixture ("a.kstx");
    Restyle (*s);
    ASSERT_TRUE (GetScoreStyleFolder().createDirectory().wasOk());
    answer = [] (const TModalRequest& r) {
        EXPECT_EQ (r.title, "Save Score Style As");
        EXPECT_TRUE (r.warnAboutOverwriting);
        return TModalAnswer { 1, StyleFile ("Mine").withFileExtension ("") }; // typed without ".xml"
    };
    ASSERT_TRUE (SaveScoreStyleAs());
    auto root = ParseXmlFileSafely (StyleFile ("Mine"));
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("ScoreStyle"));
    juce::StringArray children;
    for (const auto* c : root->getChildIterator())
        children.add (c->getTagName());
    // The order of the elements is part of the check, not just their presence.
    EXPECT_EQ (children.joinIntoString (","), "FontStyle,Engraver,NoteSpacing,Fonts");
    EXPECT_EQ (root->getChildByName ("FontStyle")->getStringAttribute ("MainFont"), "Ferunel");
    // This count fails when the Engraver element gains or loses an attribute, and has to be
    // changed together with it.
    EXPECT_EQ (root->getChildByName ("Engraver")->getNumAttributes(), 46);
    EXPECT_EQ (root->getChildByName ("Engraver")->getIntAttribute ("staffSpace"), 900);
    const auto* fonts = root->getChildByName ("Fonts");
    ASSERT_NE (fonts, nullptr);
    // Fonts are counted if they carry a "style" attribute, so an element written without one makes
    // its section fall short.
    const int counts[4] = { 4, 2, 2, 11 };
    const char* const sections[4] = { "Title", "Header", "Footer", "Score" };
    for (int i = 0; i < 4; ++i)
    {
        const auto* section = fonts->getChildByName (sections[i]);
        ASSERT_NE (section, nullptr) << sections[i];
        int n = 0;
        for (const auto* f : section->getChildWithTagNameIterator ("font"))
            n += f->hasAttribute ("style") ? 1 : 0;
        EXPECT_EQ (n, counts[i]) << sections[i];
    }
    const auto* score = fonts->getChildByName ("Score");
    EXPECT_EQ (score->getFirstChildElement()->getStringAttribute ("name"), "BarNumber");
    // Index 10 is the last of the 11 score fonts; with the first one it pins both ends of the
    // list.
    EXPECT_EQ (score->getChildElement (10)->getStringAttribute ("name"), "PageText");
}

TEST_F (ScoreStylesTest, LoadGivesAnotherScoreTheSameStyleAsOneStep)
{
    CScore* styled = OpenFixture ("a.kstx");
    Restyle (*styled);
    ASSERT_TRUE (GetScoreStyleFolder().createDirectory().wasOk());
    ASSERT_TRUE (WriteScoreStyle (StyleFile ("Mine"), *styled, *styled));
    // The expected values are copied before the second score is opened and becomes the active one.
    TEngraverSettings wanted;
    styled->GetEngraver (&wanted);
    TNoteSpacing wantedSpacing;
    styled->GetNoteSpacingTable (&wantedSpacing);

    CScore* s = OpenFixture ("b.kstx");
    ASSERT_NE (s, styled);
    // Taken after opening, so that the load's own step is what the later comparison measures.
    const int steps = s->GetUndoCount();
    TEngraverSettings old;
    s->GetEngraver (&old);
    answer = [] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CHSDlg*> (r.component);
        EXPECT_NE (dlg, nullptr);
        // Accepts when the chooser lists exactly one style, the one written above. Otherwise the
        // answer is 0 and the ASSERT on LoadScoreStyle stops the test.
        return TModalAnswer { dlg != nullptr && dlg->m_paths.size() == 1 ? 1 : 0, {} };
    };
    ASSERT_TRUE (LoadScoreStyle (nullptr));
    TEngraverSettings e;
    s->GetEngraver (&e);
    // GetValue counts from 1, so the loop runs up to and including kNumValues.
    for (int k = 1; k <= TEngraverSettings::kNumValues; ++k)
        EXPECT_EQ (e.GetValue (k), wanted.GetValue (k)) << k;
    TNoteSpacing t;
    s->GetNoteSpacingTable (&t);
    EXPECT_EQ (std::memcmp (&t, &wantedSpacing, sizeof t), 0);
    EXPECT_EQ (s->m_fontSets[s->m_fontType].fonts[TScoreFontSet::kBarNum].size, 17);
    EXPECT_EQ (s->m_fontSets[s->m_fontType].fonts[TScoreFontSet::kPage].size, 19);
    TTitleItem title;
    s->GetTitleItem (0, &title);
    EXPECT_EQ (title.fonts[0].size, 31);
    THeaderItem h;
    s->GetHeaderFooter (1, &h);
    EXPECT_EQ (h.font.size, 13);
    s->GetFooter (0, &h);
    EXPECT_EQ (h.font.size, 11);
    // Engraver, spacing and fonts change together but must form one undo step; one step per part
    // would make the user undo several times.
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (s->GetUndoEntry ((int) s->GetUndoPos() - 1)->GetName(), "Load Score Style");

    // This command takes the step back. Engraver and title font are both looked at afterwards,
    // since one undo must restore the separate parts of the style.
    gDocManager.DoCommand (8448, 0);
    s->GetEngraver (&e);
    EXPECT_EQ (e.staffSpace, old.staffSpace);
    s->GetTitleItem (0, &title);
    EXPECT_NE (title.fonts[0].size, 31);
}

TEST_F (ScoreStylesTest, BrowsingStylesThenCancelLeavesTheScoreAsItWas)
{
    CScore* styled = OpenFixture ("a.kstx");
    ASSERT_TRUE (GetScoreStyleFolder().createDirectory().wasOk());
    for (int i = 0; i < 3; ++i)
    {
        Restyle (*styled);
        TEngraverSettings e;
        styled->GetEngraver (&e);
        // Replaces the 900 from Restyle, giving styles with 1000, 1100 and 1200, so a staff space
        // of 1000 or more means that a preview reached the score.
        e.staffSpace = (int16_t) (1000 + 100 * i);
        const TLayoutContext lc = LayoutContextOf (styled, gArtist, {});
        styled->SetEngraver (e, &lc);
        ASSERT_TRUE (WriteScoreStyle (StyleFile ("Style" + juce::String (i)), *styled, *styled));
    }
    CScore* s = OpenFixture ("b.kstx");
    // The saved form is taken before the chooser opens and compared after Cancel, which covers the
    // whole saved score and not just the fields a style names.
    const juce::MemoryBlock before = SavedBytes (s);
    int previews = 0;
    answer = [&previews, s] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CHSDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        for (int row = 0; row < dlg->m_paths.size(); ++row)
        {
            dlg->m_list.selectRow (row);
            // Selecting a row does not rely on the message loop here: the handler is called
            // directly with the row number, so the preview has been applied before the engraver is
            // read.
            dlg->handleCommandMessage (row);
            TEngraverSettings e;
            s->GetEngraver (&e);
            previews += e.staffSpace >= 1000 ? 1 : 0; // the preview shows on the score
        }
        // Result 0 stands for Cancel, given while the last style is still being previewed.
        return TModalAnswer { 0, {} };
    };
    bool fonts = true, engraver = true, spacing = true;
    juce::File chosen;
    EXPECT_FALSE (RunScoreStylesDlg (chosen, nullptr, fonts, engraver, spacing));
    EXPECT_EQ (previews, 3);
    EXPECT_TRUE (SavedBytes (s) == before);
}

TEST_F (ScoreStylesTest, ValuesOutsideTheRangesLoadClamped)
{
    ASSERT_TRUE (GetScoreStyleFolder().createDirectory().wasOk());
    WriteTestFile (StyleFile ("Broken"), "<ScoreStyle><FontStyle MainFont=\"Nothing\"/>"
                                         "<Engraver barsPerLine=\"0\" staffSpace=\"-5\"/>"
                                         "<NoteSpacing QuarterNormal=\"-1\" EighthTriplet=\"-1\"/></ScoreStyle>");
    CScore* s = OpenFixture ("a.kstx");
    const int type = s->m_fontType;
    answer = [] (const TModalRequest& r) {
        return TModalAnswer { dynamic_cast<CHSDlg*> (r.component) != nullptr ? 1 : 0, {} };
    };
    ASSERT_TRUE (LoadScoreStyle (nullptr));
    TEngraverSettings e;
    s->GetEngraver (&e);
    // Each value is moved to the lower end of its range: 0 bars becomes 1, a staff space of -5
    // becomes 100, and both spacings of -1 become 100.
    EXPECT_EQ (e.barsPerLine, 1);
    EXPECT_EQ (e.staffSpace, 100);
    TNoteSpacing t;
    s->GetNoteSpacingTable (&t);
    // QuarterNormal lands in row 3 and EighthTriplet in row 4.
    EXPECT_EQ (t.rows[3].normal, 100);
    EXPECT_EQ (t.rows[4].triplet, 100);
    EXPECT_EQ (s->m_fontType, type) << "an unknown music font keeps the score's";
    // The pages must still be laid out with the clamped values.
    EXPECT_GT (s->GetPageCount(), 0);
}

TEST_F (ScoreStylesTest, OlderAttributeFontsStillLoad)
{
    ASSERT_TRUE (GetScoreStyleFolder().createDirectory().wasOk());
    // Fonts are given here as attributes in the form "name,size,number" instead of child elements.
    // The attribute numbers count from 1 while the records count from 0: font1 is read back from
    // title.fonts[0] and font2 from header item 1. The other style elements are absent, and the
    // load still succeeds.
    WriteTestFile (StyleFile ("Old"), "<ScoreStyle><Fonts><Title font1=\"Arial,29,1\"/><Header font2=\"Arial,9,0\"/>"
                                      "</Fonts></ScoreStyle>");
    CScore* s = OpenFixture ("a.kstx");
    answer = [] (const TModalRequest& r) {
        return TModalAnswer { dynamic_cast<CHSDlg*> (r.component) != nullptr ? 1 : 0, {} };
    };
    ASSERT_TRUE (LoadScoreStyle (nullptr));
    TTitleItem title;
    s->GetTitleItem (0, &title);
    EXPECT_EQ (title.fonts[0].size, 29);
    THeaderItem h;
    s->GetHeaderFooter (1, &h);
    EXPECT_EQ (h.font.size, 9);
}
} // namespace
