// The tool panel's Lyrics page: text split into syllables hung on the notes from the cursor
// on (one undo step), read back from the score, and the page's fields.
#include "../views/LyricScoreFixture.h"
#include "app/Flags.h"
#include "panels/CLyricPanel.h"
#include "score/TScoreFontSet.h"
#include "views/LyricEntry.h"

namespace
{
class LyricPanelTest : public LyricScoreTest
{
protected:
    void SetUp() override
    {
        LyricScoreTest::SetUp();
        m_saved = { gToolPanelPage, gToolSet, gTool };
        m_skip = gPrefs.m_bSkipTiedNotes;
        m_showVerse = gFlags[kFlagShowVerse];
        gLyricVerse = 0;
        ASSERT_NE (gLyricPanel, nullptr);
    }
    void TearDown() override
    {
        gToolPanelPage = m_saved[0];
        gToolSet = m_saved[1];
        gTool = m_saved[2];
        gPrefs.m_bSkipTiedNotes = m_skip;
        gFlags[kFlagShowVerse] = m_showVerse;
        gLyricVerse = 0;
        LyricScoreTest::TearDown();
    }
    static CLyricPanel& Panel() { return *gLyricPanel; }

    // The cursor on note `i` of measure `bar`.
    static void CursorOn (int bar, int i)
    {
        CScore* s = gActiveScore;
        s->SetCurrent (0, 0, bar, 0);
        TScoreCursor c = *s->ValidateCurrent();
        CNote* n = NotesOf (bar)[(size_t) i];
        c.m_slot = n->m_slot;
        c.m_clock = n->GetClock();
        c.m_voice = 0;
        s->SetCursor (c);
    }
    // What each note of the measures carries, "|" between notes: the syllable, "-" for its
    // hyphen, one "_" per extender note.
    static juce::String Placed (int bars)
    {
        juce::StringArray out;
        for (int bar = 0; bar < bars; ++bar)
            for (CNote* n : NotesOf (bar))
            {
                juce::String t;
                for (CLyric* l : Lyrics (bar))
                    if (l->GetClock() == n->GetClock() && l->GetVerse() == gLyricVerse)
                    {
                        t << l->GetText();
                        if (l->Has (CLyric::kIsDash))
                            t << "-";
                        if (l->Has (CLyric::kHasUnderline))
                            t << juce::String::repeatedString ("_", l->m_numNotes);
                    }
                out.add (t);
            }
        return out.joinIntoString ("|");
    }

    std::array<int32_t, 3> m_saved {};
    uint8_t m_skip = 0;
    uint8_t m_showVerse = 0;
};
} // namespace

TEST_F (LyricPanelTest, ApplyHangsTheSyllablesOnTheNotesAsOneUndoStep)
{
    struct Case
    {
        const char* text;
        int fromNote;
        const char* placed; // the eight notes of two measures
    };
    const Case cases[] = {
        { "one two", 0, "one|two||||||" },
        { "one  two", 0, "one||two|||||" },
        { "syl-la ble", 0, "syl-|la|ble|||||" },
        { "long__end", 0, "long__|||end||||" },
        { "a b c d e", 1, "|a|b|c|d|e||" }, // on into the next measure
        { "x\xc2\xa0y z", 0, "x\xc2\xa0y|z||||||" },
        { "last one", 6, "||||||last|one" },
        { "a b c", 6, "||||||a|c" }, // more syllables than notes: the last replaces
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        CScore* s = OpenQuarters (true);
        const std::string before = TaskCheck::Saved (*s);
        const int undos = s->GetUndoCount();
        CursorOn (c.fromNote / 4, c.fromNote % 4);
        const TScoreCursor start = s->GetCursor();
        Panel().ApplyLyrics (juce::String::fromUTF8 (c.text));
        EXPECT_EQ (Placed (2), juce::String::fromUTF8 (c.placed));
        EXPECT_EQ (s->GetUndoCount(), undos + 1);
        EXPECT_EQ (s->GetUndoText(), "Undo Insert Lyric");
        EXPECT_EQ (s->GetCursor().m_bar, start.m_bar) << "the cursor goes back to the start";
        EXPECT_EQ (s->GetCursor().m_slot, start.m_slot);
        s->Undo();
        EXPECT_EQ (TaskCheck::Saved (*s), before);
        CloseAllUnsaved();
    }
}

TEST_F (LyricPanelTest, ASyllableOnANoteWithOneOfTheVerseReplacesItAndOtherVersesStay)
{
    CScore* s = OpenQuarters();
    CursorOn (0, 0);
    Panel().ApplyLyrics ("old words here");
    gLyricVerse = 1;
    CursorOn (0, 0);
    Panel().ApplyLyrics ("second");
    gLyricVerse = 0;
    CursorOn (0, 1);
    Panel().ApplyLyrics ("new");
    EXPECT_EQ (Placed (1), "old|new|here|");
    gLyricVerse = 1;
    EXPECT_EQ (Placed (1), "second|||");
    (void) s;
}

TEST_F (LyricPanelTest, OnlyTheFirstSyllableShowsTheVerseNumberAndTheBoxStaysOn)
{
    OpenQuarters();
    CursorOn (0, 0);
    Panel().SetVerseNumberFlag (true);
    Panel().ApplyLyrics ("one two");
    const auto lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 2u);
    EXPECT_TRUE (lyrics[0]->Has (CLyric::kShowVerse));
    EXPECT_FALSE (lyrics[1]->Has (CLyric::kShowVerse));
    EXPECT_TRUE (Panel().m_verseNumberBox.getToggleState());
    EXPECT_EQ (gFlags[kFlagShowVerse], 1);
}

TEST_F (LyricPanelTest, TextThatPlacesNothingLeavesNoUndoStep)
{
    CScore* s = OpenQuarters();
    const std::string before = TaskCheck::Saved (*s);
    const int undos = s->GetUndoCount();
    CursorOn (0, 0);
    for (const char* text : { "", "   ", " \t " })
    {
        Panel().ApplyLyrics (text);
        EXPECT_EQ (s->GetUndoCount(), undos) << "'" << text << "'";
    }
    EXPECT_EQ (TaskCheck::Saved (*s), before);
    // with no note after the cursor (the second measure is a rest) nothing is placed either
    s->SetCurrent (0, 0, 1, 0);
    Panel().ApplyLyrics ("lost");
    EXPECT_EQ (s->GetUndoCount(), undos);
    EXPECT_TRUE (Lyrics (1).empty());
}

TEST_F (LyricPanelTest, LoadFromScoreReadsTheVerseBack)
{
    struct Case
    {
        const char* text;
        const char* loaded;
    };
    const Case cases[] = {
        { "one two", "one two" },
        { "syl-la ble", "syl-la ble" },
        { "one  two", "one  two" }, // a note without a syllable is a space
        { "long__end", "long__end" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        OpenQuarters (true);
        CursorOn (0, 0);
        Panel().ApplyLyrics (c.text);
        Panel().m_editor.setText ("something else");
        Panel().LoadFromScore();
        EXPECT_EQ (Panel().m_editor.getText(), c.loaded);
        CloseAllUnsaved();
    }
}

TEST_F (LyricPanelTest, TheFieldsAndButtonsWorkOnTheCursorAndTheText)
{
    CScore* s = OpenQuarters (true);
    gToolPanel->ShowPage (3);
    EXPECT_EQ (gToolPanelPage, 3);
    EXPECT_EQ (gToolSet, 17);
    EXPECT_TRUE (s->GetCursor().m_bShowLyricLines);

    Panel().m_measureField.SetValue (2);
    Panel().labelTextChanged (&Panel().m_measureField);
    EXPECT_EQ (s->GetCursor().m_bar, 1);
    Panel().m_verseField.SetValue (3);
    Panel().labelTextChanged (&Panel().m_verseField);
    EXPECT_EQ (gLyricVerse, 2);

    Panel().m_editor.setText ("a");
    Panel().buttonClicked (&Panel().m_nbSpaceBtn);
    Panel().buttonClicked (&Panel().m_nbDashBtn);
    EXPECT_EQ (Panel().m_editor.getText(), juce::String::fromUTF8 ("a\xc2\xa0\xc2\xad"));

    Panel().m_hyphenSpacesField.SetValue (5);
    Panel().labelTextChanged (&Panel().m_hyphenSpacesField);
    TEngraverSettings e;
    s->GetEngraver (&e);
    EXPECT_EQ (e.hyphenSpaces, 5);

    Panel().m_editor.setText ("sung");
    CursorOn (1, 2);
    Panel().buttonClicked (&Panel().m_applyBtn);
    gLyricVerse = 2;
    EXPECT_EQ (Placed (2), "||||||sung|");

    gToolPanel->ShowPage (2);
    EXPECT_FALSE (s->GetCursor().m_bShowLyricLines);
}

TEST_F (LyricPanelTest, ThePageFollowsTheShownScoresLyricFontAndTheCursor)
{
    CScore* s = OpenNotes (3, [] (CScore& score) {
        for (auto& set : score.m_fontSets)
            set.fonts[TScoreFontSet::kLyric] = { 0, 17, 2, 0 };
    });
    EXPECT_EQ (Panel().m_lyricFont.size, 17);
    EXPECT_EQ (Panel().m_fontPanel.GetFont().style, 2);
    gDocManager.SetCurrentPosition (true, -1, 2, -1);
    EXPECT_EQ (s->GetCursor().m_bar, 2);
    EXPECT_EQ (Panel().m_measureField.GetValue(), 3);
}
