// The tool panel's Text page: the expression list (its buttons, typing, the drag), the part-
// extraction words and the text font section.
#include "../views/PageMouseFixture.h"
#include "libraries/CExpressionLib.h"
#include "panels/tools/CTextPanel.h"
#include "panels/tools/TToolState.h"
#include "score/TScoreFontSet.h"
#include "support/ToolPanelPageFixture.h"

namespace
{
// Gives each test a known expression library in place of the global one: four program expressions,
// then two of the user's, shown in a list of fixed size. The tests find entries by name through
// IndexOf and click them through CellOf, so they depend neither on library positions nor on the
// layout of the cells.
class TextPanelTest : public ToolPanelPageTest<PageMouseTest, CTextPanel, &gTextPanel, 1>
{
protected:
    void SetUp() override
    {
        ToolPanelPageTest::SetUp();
        // The library is a global, so a copy is kept here and TearDown puts it back after tests
        // that add or remove entries.
        m_library = gExpressionLib;
        gExpressionLib.Clear();
        // The names come in pairs with the same first letter, so one typed letter is not enough to
        // reach the second of a pair: "l" and "le" fit both legato and lento, "len" only lento.
        for (const char* name : { "forte", "fine", "legato", "lento" })
            AddDef (name, true);
        for (const char* name : { "mine", "more" })
            AddDef (name, false);
        // The typed search lives in globals too; letters left from an earlier test would otherwise
        // go in front of the first key typed here.
        gExprSearchText.clear();
        gExprSearchDeadline = 0;
        Panel().setSize (248, 700);
        Panel().SetTextType (CTextPanel::kExpression);
        Expr().setSize (232, 200);
        Expr().resized();
        Paint();
    }
    void TearDown() override
    {
        gExpressionLib = m_library;
        Panel().SetTextType (0);
        ToolPanelPageTest::TearDown();
    }
    static void AddDef (const char* name, bool factory)
    {
        TExpressionDef d;
        d.SetName (name);
        d.bDefault = factory ? 1 : 0;
        gExpressionLib.Add (d);
    }
    static CExprPanel& Expr() { return Panel().m_exprPanel; }
    static void Paint()
    {
        juce::Image image (juce::Image::ARGB, Expr().getWidth(), Expr().getHeight(), true);
        juce::Graphics g (image);
        Expr().paintEntireComponent (g, false);
    }
    // `at` is where the mouse is now and `down` where the button went down; a plain click passes
    // the same point for both.
    static juce::MouseEvent Event (juce::Component& c, juce::Point<int> at, juce::Point<int> down, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                                 down.toFloat(), now, clicks, false);
    }
    // The display cell of a library index.
    static juce::Point<int> CellOf (int index)
    {
        // A cell's place in the list and its index in the library are separate numbers, so the
        // cell is looked up by the index it carries. Without a match the test is marked failed but
        // runs on with the point 0, 0.
        for (const auto& c : Expr().m_cells)
            if (c.index == index)
                return Expr().CellRect (c.cell).getCentre();
        ADD_FAILURE() << "no cell of " << index;
        return {};
    }
    static int IndexOf (const char* name) { return FindExpressionDef (gExpressionLib, name); }

    CExpressionLib m_library;
};
} // namespace

TEST_F (TextPanelTest, TheListShowsTheProgramsExpressionsFirstAndTheUsersBelow)
{
    ASSERT_EQ (Expr().m_cells.size(), 6u);
    for (size_t n = 0; n < Expr().m_cells.size(); ++n)
        EXPECT_EQ (gExpressionLib[Expr().m_cells[n].index].bDefault != 0, n < 4) << n;
    Expr().mouseDown (Event (Expr(), CellOf (IndexOf ("legato")), CellOf (IndexOf ("legato"))));
    // The tool keeps the library index of the expression, not the number of the cell clicked.
    EXPECT_EQ (gToolExtra, IndexOf ("legato"));
    EXPECT_EQ (gToolSet, 15);
    EXPECT_EQ (gTool, 4);
    EXPECT_FALSE (Expr().m_deleteBtn.isEnabled()) << "the program's own cannot be removed";
}

TEST_F (TextPanelTest, TypedLettersSelectTheLongestMatchingStart)
{
    // The time of each key is passed in, so the pauses between keys are exact and the test never
    // has to wait.
    const juce::int64 t = 100000;
    auto key = [] (char c) { return juce::KeyPress (c, {}, c); };
    EXPECT_TRUE (Expr().FindByTypingAt (key ('l'), t));
    EXPECT_EQ (Expr().GetSelection(), IndexOf ("legato"));
    // Keys 700 ms apart still build one word: "l", "le", "len".
    EXPECT_TRUE (Expr().FindByTypingAt (key ('e'), t + 700));
    EXPECT_TRUE (Expr().FindByTypingAt (key ('n'), t + 1400));
    EXPECT_EQ (Expr().GetSelection(), IndexOf ("lento"));
    EXPECT_EQ (gToolExtra, IndexOf ("lento"));
    EXPECT_TRUE (Expr().FindByTypingAt (key ('x'), t + 2000)) << "taken though nothing matches";
    EXPECT_EQ (Expr().GetSelection(), IndexOf ("lento"));
    // This key comes 1000 ms after the last one and starts over with "m"; the "o" 500 ms later
    // extends it to "mo", which passes over mine and lands on more.
    EXPECT_TRUE (Expr().FindByTypingAt (key ('m'), t + 3000)) << "after a pause a new search";
    EXPECT_EQ (Expr().GetSelection(), IndexOf ("mine"));
    EXPECT_TRUE (Expr().FindByTypingAt (key ('o'), t + 3500));
    EXPECT_EQ (Expr().GetSelection(), IndexOf ("more"));
    // the page passes keys only for expressions and without shift
    EXPECT_FALSE (Panel().HandleKey (juce::KeyPress ('f', juce::ModifierKeys::shiftModifier, 'F')));
    // The same letter without shift is refused as well once the type is not expressions. Two names
    // start with "f", so a key let through would have moved the selection away from more.
    Panel().SetTextType (0);
    EXPECT_FALSE (Panel().HandleKey (key ('f')));
    EXPECT_EQ (Expr().GetSelection(), IndexOf ("more"));
}

TEST_F (TextPanelTest, DeleteAsksThenRemovesTheUsersExpressionAndSavesTheFile)
{
    const juce::Point<int> at = CellOf (IndexOf ("mine"));
    Expr().mouseDown (Event (Expr(), at, at));
    Expr().mouseUp (Event (Expr(), at, at));
    ASSERT_TRUE (Expr().m_deleteBtn.isEnabled());
    // Drops whatever was asked before, so that the single request counted below is the delete
    // button's.
    TakeRequests();
    answer = [] (const TModalRequest&) { return TModalAnswer { 0, {} }; }; // "No"
    Expr().buttonClicked (&Expr().m_deleteBtn);
    auto asked = TakeRequests();
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0], "Remove Expression|Are you sure you want to remove the expression?");
    // After "No" the expression must still be in the library; -1 is the index of a name that is
    // not found.
    EXPECT_NE (IndexOf ("mine"), -1);
    answer = [] (const TModalRequest&) { return TModalAnswer { 1, {} }; }; // "Yes"
    Expr().buttonClicked (&Expr().m_deleteBtn);
    answer = {};
    EXPECT_EQ (IndexOf ("mine"), -1);
    // The file is parsed again from disk, because the library in memory would not show whether the
    // removal was saved.
    auto xml = juce::XmlDocument::parse (GetExpressionsFile (false));
    ASSERT_NE (xml, nullptr);
    juce::StringArray names;
    for (auto* e : xml->getChildIterator())
        names.add (e->getStringAttribute ("name"));
    EXPECT_FALSE (names.contains ("mine"));
    EXPECT_TRUE (names.contains ("more"));
}

TEST_F (TextPanelTest, FontButtonsChangeTheScoreOrThePreferencesOfTheType)
{
    CScore* s = OpenNotes();
    ASSERT_NE (s, nullptr);
    CTextFontPanel& fonts = Panel().m_fontPanel;
    const int undos = s->GetUndoCount();
    Panel().SetTextType (CTextPanel::kPage);
    fonts.buttonClicked (&fonts.m_replaceBtn);
    EXPECT_EQ (s->GetUndoCount(), undos) << "page texts are not replaced";

    Panel().SetTextType (CTextPanel::kMeasure);
    // These are copies taken before the button is pressed, to compare with the score and the
    // preferences afterwards.
    const TFontInfo scoreFont = s->m_fontSets[s->m_fontType].fonts[TScoreFontSet::kMeasure];
    const TFontInfo prefSystem = gPrefs.m_fonts[kFontSystemText];
    TFontInfo f = fonts.GetFont();
    // The new size has to differ from the present one or the checks would prove nothing: 20
    // becomes 21, any other size becomes 20.
    f.size = (int16_t) (f.size == 20 ? 21 : 20);
    fonts.ShowFont (f);
    fonts.buttonClicked (&fonts.m_defaultBtn);
    // With measure text chosen, the default button writes only that type's preference; the system
    // text's size and the open score's font stay as they were.
    EXPECT_EQ (gPrefs.m_fonts[kFontBarText].size, f.size);
    EXPECT_EQ (gPrefs.m_fonts[kFontSystemText].size, prefSystem.size);
    EXPECT_EQ (s->m_fontSets[s->m_fontType].fonts[TScoreFontSet::kMeasure].size, scoreFont.size) << "the score keeps its font";
}
