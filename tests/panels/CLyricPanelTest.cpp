// The tool panel's Lyrics page: text split into syllables hung on the notes from the cursor
// on (one undo step), read back from the score, and the page's fields.
#include "support/FixturePlace.h"
#include "commands/ProgramLayoutContext.h"
#include "../views/LyricScoreFixture.h"
#include "app/Flags.h"
#include "drawing/CArtist.h"
#include "panels/CLyricPanel.h"
#include "score/TScoreFontSet.h"
#include "support/ToolPanelPageFixture.h"
#include "tasks/CTaskRunner.h"
#include "views/LyricEntry.h"
#include "panels/tools/TToolState.h"
#include "drawing/MeasureGraphics.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"
#include "TestPaths.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"

namespace
{
class LyricPanelTest : public ToolPanelPageTest<LyricScoreTest, CLyricPanel, &gLyricPanel, 3>
{
protected:
    void SetUp() override
    {
        ToolPanelPageTest::SetUp();
        m_skip = gPrefs.m_bSkipTiedNotes;
        m_showVerse = gFlags[kFlagShowVerse];
        gLyricVerse = 0;
    }
    void TearDown() override
    {
        gPrefs.m_bSkipTiedNotes = m_skip;
        gFlags[kFlagShowVerse] = m_showVerse;
        gLyricVerse = 0;
        ToolPanelPageTest::TearDown();
    }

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
        { "a b c", 6, "||||||a|b" }, // more syllables than notes: what fits is placed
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
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Lyric");
        EXPECT_EQ (s->GetCursor().m_bar, start.m_bar) << "the cursor goes back to the start";
        EXPECT_EQ (s->GetCursor().m_slot, start.m_slot);
        CTaskRunner::Undo (*s);
        EXPECT_EQ (TaskCheck::Saved (*s), before);
        CloseAllUnsaved();
    }
}

TEST_F (LyricPanelTest, SyllablesWithoutANoteAreCountedAndTheRestIsPlacedAndRespaced)
{
    CScore* s = OpenQuarters (true);
    TakeRequests();
    CursorOn (1, 2);
    const TScoreCursor start = s->GetCursor();
    const int undos = s->GetUndoCount();
    Panel().ApplyLyrics ("a b-c d__e");
    EXPECT_EQ (Placed (2), "||||||a|b-");
    EXPECT_EQ (s->GetUndoCount(), undos + 1);
    EXPECT_EQ (s->GetCursor().m_bar, start.m_bar) << "the cursor comes back";
    EXPECT_EQ (s->GetCursor().m_slot, start.m_slot);
    const auto said = TakeRequests();
    ASSERT_EQ (said.size(), 1u);
    EXPECT_TRUE (said[0].contains ("3 syllables")) << said[0];

    // a cursor after the last note: nothing is placed, no step, the count of all
    TScoreCursor after = *s->ValidateCurrent();
    after.m_slot = 1023;
    after.m_clock = 1900;
    s->SetCursor (after);
    Panel().ApplyLyrics ("x y");
    EXPECT_EQ (s->GetUndoCount(), undos + 1);
    EXPECT_EQ (s->GetCursor().m_slot, 1023);
    const auto again = TakeRequests();
    ASSERT_EQ (again.size(), 1u);
    EXPECT_TRUE (again[0].contains ("2 syllables")) << again[0];
}

TEST_F (LyricPanelTest, ALongSyllableIsCutBetweenCharacters)
{
    OpenQuarters();
    CursorOn (0, 0);
    juce::String word;
    for (int i = 0; i < 100; ++i)
        word << juce::String::fromUTF8 ("\xc3\xa9"); // 200 bytes of two-byte characters
    Panel().ApplyLyrics (word);
    const auto lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 1u);
    const juce::String kept = lyrics[0]->GetText();
    EXPECT_GT (kept.length(), 10);
    EXPECT_LE ((int) kept.getNumBytesAsUTF8(), 32);
    EXPECT_TRUE (word.startsWith (kept)) << "whole characters only";
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (kept.toRawUTF8(), 64));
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
    ShowPanel();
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

    gToolPanel->SelectTab (2, false);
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

// The "Lyric Font" section as a user works it: size, style and the font list change the font new
// syllables get and the score's lyric font at once; "Replace in score" gives it to the lyrics
// already there as one undo step.
TEST_F (LyricPanelTest, TheLyricFontSectionSetsTheScoresLyricFontAndReplacesItInItsLyrics)
{
    ASSERT_GE (GetFontCount (gFontNames), 2);
    CScore* s = OpenQuarters();
    CursorOn (0, 0);
    Panel().ApplyLyrics ("one two");
    const TFontInfo old = Lyrics (0)[0]->m_font;
    const int undos = s->GetUndoCount();
    CLyricFontPanel& section = Panel().m_fontPanel;
    const auto scoreFont = [s] { return s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[TScoreFontSet::kLyric]; };

    section.m_sizeField.SetValue (20);
    section.labelTextChanged (&section.m_sizeField);
    section.m_styleBox.setSelectedItemIndex (3, juce::sendNotificationSync); // "Bold Italic"
    EXPECT_EQ (scoreFont().size, 20);
    EXPECT_EQ (scoreFont().style, 3);

    // the font list opens under the button on the current font (the last one: far down the
    // list); a row chosen is the font
    const int from = GetFontCount (gFontNames) - 1;
    const int chosen = 0;
    TFontInfo last = section.GetFont();
    last.index = (int16_t) from;
    section.SetFont (last);
    {
        CScopedModalScript script ([&] (const TModalRequest& r) {
            TModalAnswer a;
            if (auto* list = dynamic_cast<juce::ListBox*> (r.component))
            {
                EXPECT_EQ (list->getSelectedRow(), from);
                // on the Lyrics page under the button (the section is 180 pixels high), up to
                // 320 high in whole rows and not past the page's bottom
                EXPECT_EQ (list->getParentComponent(), &Panel());
                const auto button = Panel().getLocalArea (&section, section.m_fontBtn.getBounds());
                EXPECT_EQ (list->getBounds().withHeight (0), button.withY (button.getBottom()).withHeight (0));
                EXPECT_EQ (list->getHeight(), std::min (320, (Panel().getHeight() - button.getBottom()) / 16 * 16));
                // the current font's row is in sight
                EXPECT_TRUE (list->getLocalBounds().contains (list->getRowPosition (from, true))) << list->getRowPosition (from, true).toString();
                a.result = chosen + 1;
            }
            return a;
        });
        section.buttonClicked (&section.m_fontBtn);
        EXPECT_EQ (CModalSeam::GetLog().size(), 1u);
    }
    EXPECT_EQ (scoreFont().index, chosen);
    EXPECT_EQ (section.m_fontBtn.getButtonText(), GetFontName (gFontNames, chosen));
    EXPECT_FALSE (section.m_fontBtn.getToggleState());
    {
        CScopedModalScript closed ([] (const TModalRequest&) { return TModalAnswer {}; });
        section.buttonClicked (&section.m_fontBtn);
    }
    const TFontInfo font = scoreFont();
    EXPECT_EQ (font.index, chosen) << "closing the list without a row keeps the font";
    EXPECT_EQ (Panel().m_lyricFont, font);

    // the lyrics on the score keep theirs; a new syllable takes the section's font
    EXPECT_EQ (s->GetUndoCount(), undos);
    EXPECT_EQ (Lyrics (0)[0]->m_font, old);
    CursorOn (0, 2);
    Panel().ApplyLyrics ("three");
    ASSERT_EQ (Lyrics (0).size(), 3u);
    EXPECT_EQ (Lyrics (0)[2]->m_font, font);

    const std::string before = TaskCheck::Saved (*s);
    section.buttonClicked (&section.m_replaceBtn);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Change Lyric Font");
    EXPECT_EQ (s->GetUndoCount(), undos + 2);
    const juce::File saved = File ("LyricFont.kstx");
    ASSERT_EQ (s->Save (saved.getFullPathName()), 0);
    CScore reread;
    ASSERT_EQ (reread.Open (saved, gArtist, {}), 0);
    int lyrics = 0;
    for (CScoreItem* it = nullptr; reread.GetTrkBar (0, 0)->GetNextItem (it, LYRIC_OBJ); ++lyrics)
        EXPECT_EQ (static_cast<CLyric*> (it)->m_font, font) << static_cast<CLyric*> (it)->GetText();
    EXPECT_EQ (lyrics, 3);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

// The wheel over the font button steps through the installed fonts, and stops at either end.
TEST_F (LyricPanelTest, TheWheelOverTheFontButtonStepsTheFont)
{
    CScore* s = OpenQuarters();
    CLyricFontPanel& section = Panel().m_fontPanel;
    const int count = GetFontCount (gFontNames);
    ASSERT_GE (count, 2);
    const auto wheel = [&section] (float deltaY) {
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &section.m_fontBtn, &section.m_fontBtn, now, {}, now, 0, false);
        section.m_fontBtn.mouseWheelMove (e, w);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };
    struct Case
    {
        int start;
        float deltaY;
        int index;
    };
    const Case cases[] = {
        { 0, -1.0f, 1 },                 // down: the next font
        { 1, 1.0f, 0 },                  // up: the one before
        { 0, 1.0f, 0 },                  // up at the first font
        { count - 1, -1.0f, count - 1 }, // down at the last
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.start << " by " << c.deltaY);
        TFontInfo f = section.GetFont();
        f.index = (int16_t) c.start;
        section.SetFont (f);
        wheel (c.deltaY);
        EXPECT_EQ (section.GetFont().index, c.index);
        EXPECT_EQ (s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[TScoreFontSet::kLyric].index, c.index);
    }
}

// With the pencil, the Lyrics page makes the page's clicks lyric entry; back on the Symbols page
// the pencil enters notes again.
TEST_F (LyricPanelTest, BackOnTheSymbolsPageThePencilInsertsNotesAgain)
{
    CScore* s = OpenQuarters();
    gCursorMode = kPencil;
    ShowPanel();
    EXPECT_EQ (gToolSet, 17);
    gToolPanel->SelectTab (0, false);
    EXPECT_EQ (gToolPanelPage, 0);
    EXPECT_EQ (gToolSet, 0);
    // the second measure is empty: a click there with the pencil inserts a note
    CBar* bar = s->GetBar (1);
    ASSERT_NE (bar, nullptr);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const int undos = s->GetUndoCount();
    Click ({ bar->SlotToX (bar->ClockToSlot (480, false), st), st->SPosToY (bar->GetPage(), 0, 0, 0) });
    EXPECT_EQ (s->GetUndoCount(), undos + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Note");
}

namespace
{
// Measures of eighths and quarters (clocks), as a tune is typed.
const std::vector<std::vector<int>> kTune = { { 240, 240, 480, 240, 240, 480 },
                                              { 240, 240, 240, 240, 240, 240, 480 },
                                              { 240, 240, 240, 240, 960 },
                                              { 240, 240, 240, 240, 480, 480 } };

void WriteTune (CScore& s)
{
    for (int bar = 0; bar < (int) kTune.size(); ++bar)
    {
        CTrkBar* tb = s.GetTrkBar (0, bar);
        for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
            static_cast<CBarItem*> (it)->Delete (tb);
        tb->PackItems();
        int clock = 0, i = 0;
        for (const int length : kTune[(size_t) bar])
        {
            const int sPos = (i++ % 5) - 2;
            auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
            TInsertRecord rec;
            rec.clock = clock;
            rec.slot = clock * 1024 / 1920;
            rec.sPos = sPos;
            rec.pitch = 71 + sPos;
            rec.value = length == 240 ? 4 : length == 480 ? 3 : 2;
            rec.headClocks = length;
            n->IBarItemAt (ChainOf (*tb), rec);
            n = AddChordHeads (*tb, n, { sPos });
            n->GetHead (0)->pitch = (uint8_t) (71 + sPos);
            clock += length;
        }
        tb->RedoSlots (0, 0x7fff);
        s.GetBar (bar)->BuildBeatChart (ProgramLayoutContext (s.GetBar (bar)->m_pScore), true);
    }
}
} // namespace

// A tune of eighths and quarters typed, its verse applied from the page: the syllables of the
// line never run into each other. A word keeps a word space from the next one, a hyphenated
// syllable the room of its hyphen; measures too wide for the system go on to the next system
// rather than being squeezed under their words.
TEST_F (LyricPanelTest, TheSyllablesOfAVerseKeepAWordSpaceAndTheirHyphensRoom)
{
    const uint8_t wrap = gPrefs.m_bAutoWrap;
    gPrefs.m_bAutoWrap = 1; // the program's default
    CScore* s = OpenNotes ((int) kTune.size(), WriteTune);
    CursorOn (0, 0);
    Panel().ApplyLyrics ("Sum-mer days are com-ing when the mead-ows are turn-ing gold-en and the swallows "
                         "wan-der-ing through bright skies");
    gPrefs.m_bAutoWrap = wrap;

    struct TBox
    {
        juce::String text;
        int line, left, right;
        bool hyphen;
    };
    std::vector<TBox> boxes;
    for (int bar = 0; bar < (int) kTune.size(); ++bar)
    {
        for (CLyric* l : Lyrics (bar))
        {
            const TRect r = l->GetRect (FixturePlace (*s->GetTrkBar (0, bar), gArtist));
            boxes.push_back ({ l->GetText(), s->GetBar (bar)->GetLine()->m_number, r.x, r.x + r.w, l->Has (CLyric::kIsDash) });
        }
    }
    ASSERT_EQ (boxes.size(), 24u);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s, 0);
    ASSERT_GT (space, 4.0f);
    for (size_t i = 1; i < boxes.size(); ++i)
    {
        const TBox& a = boxes[i - 1];
        const TBox& b = boxes[i];
        if (a.line != b.line)
            continue;
        SCOPED_TRACE ((a.text + (a.hyphen ? "-" : " ") + b.text).toStdString());
        const int gap = b.left - a.right;
        // a hyphen is drawn in a staff space or more; a word space is at least a third of one
        EXPECT_GE (gap, (int) (a.hyphen ? space : space / 3.0f));
    }
    EXPECT_GT (s->GetLineCount(), 1) << "four measures of words do not fit one system";

    const int pageImage = gFlags[kFlagPageImage];
    gFlags[kFlagPageImage] = 1; // as printed: no cursor, no selection
    const juce::Image page = DrawScorePage (*s, 0);
    gFlags[kFlagPageImage] = pageImage;
    CLine* first = s->GetLine (0);
    const juce::Image systems = CropSystems (page, first, s->GetLine (s->GetLineCount() - 1), 60, 60);
    const juce::File out = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("typed-verse.png");
    out.deleteFile();
    {
        juce::FileOutputStream stream (out);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (systems, stream));
    }
    ExpectMatchesReference (systems, out, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("views/typed-verse.png"), 48, 200);
}
