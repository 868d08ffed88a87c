// "Choose Score Fonts": the size field's range, the sets the dialog edits, and the "Change
// Fonts" step with and without replacing the fonts of the texts already in the score.
#include "../commands/DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "TestPaths.h"
#include <new>
#include "app/AppGlobals.h"
#include "dialogs/CChangeFontsDlg.h"
#include "tasks/CScoreTask.h"
#include "items/CLyric.h"
#include "items/CText.h"

namespace
{
// Opens a copy of a fixture score through the document manager, plants one lyric and one text at
// size 9, and drives the font dialog over it. A test hands Run a callback that edits the live
// dialog and returns the code that ends it. The test then reads back the score's items, title,
// footer, font sets or undo list. Lyric and Text look the items up in their bars again on each
// call, so the checks read what the score holds after an undo or redo. gReplaceExistingText is a
// global the dialog changes, so it is set to true before and after each test.
class ChangeFontsTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        const juce::File f = File ("fonts.kstx");
        // The document manager opens this copy, never the shared fixture itself.
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (f));
        ASSERT_TRUE (gDocManager.OpenScore (f, false));
        s = gActiveScore;
        // a lyric and a text in the first measure
        CTrkBar* tb = s->GetTrkBar (0, 0);
        m_lyric = static_cast<CLyric*> (tb->CreateItem (LYRIC_OBJ, 0));
        ASSERT_NE (m_lyric, nullptr);
        m_lyric->IBarItem (0, 0, 0);
        m_lyric->SetTextFont (TFontInfo { 0, 9, 0, 0 });
        // The text is built in local storage that ends with SetUp, so later code has to reach it
        // through the bar, as Text() does.
        alignas (8) uint8_t bytes[2048] {};
        auto* text = new (bytes) CText();
        text->m_type = 0;
        text->SetText ("dolce");
        text->AddFont (TFontInfo { 0, 9, 0, 0 });
        ASSERT_NE (s->GetTrkBar (0, 1)->InsertItem (text, false), nullptr);
        gReplaceExistingText = true;
    }
    void TearDown() override
    {
        // WithoutReplacingTextsKeepTheirFonts leaves this false, and a global outlives the
        // fixture.
        gReplaceExistingText = true;
        DocManagerTest::TearDown();
    }
    CText* Text()
    {
        CTrkBar* tb = s->GetTrkBar (0, 1);
        // The body returns at once, so this loop runs at most one time: it yields the bar's first
        // text, or falls through to null when there is none.
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, TEXT_OBJ);)
            return static_cast<CText*> (it);
        return nullptr;
    }
    CLyric* Lyric()
    {
        CTrkBar* tb = s->GetTrkBar (0, 0);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
            return static_cast<CLyric*> (it);
        return nullptr;
    }
    // Runs the dialog; `edit` works on it before Done (result 1) or Cancel (0).
    bool Run (const std::function<int (CChangeFontsDlg&)>& edit)
    {
        // The script holds edit by reference, so the dialog must open and end while Run is still
        // on the stack.
        answer = [&edit] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CChangeFontsDlg*> (r.component);
            return TModalAnswer { dlg != nullptr ? edit (*dlg) : 0, {} };
        };
        return RunChangeFontsDlg (s->m_fontType);
    }
    // The synchronous notification runs the label's listeners before setText returns, so a check
    // on the next line already sees the limited size.
    static void Type (juce::Label& field, const juce::String& text) { field.setText (text, juce::sendNotificationSync); }
    static void Click (CChangeFontsDlg& dlg, juce::Button& b)
    {
        // A real click flips a toggle button before its listeners hear of it. Calling
        // buttonClicked directly skips that, so the state is flipped here, silently, to keep the
        // handler from running twice.
        if (b.getClickingTogglesState())
            b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        dlg.buttonClicked (&b);
    }

    CScore* s = nullptr;
    CLyric* m_lyric = nullptr;
};

TEST_F (ChangeFontsTest, SizesStayBetween6And72)
{
    Run ([] (CChangeFontsDlg& dlg) {
        Type (dlg.m_fontPanel.m_sizeNum, "100");
        // The limit is applied to the dialog's working set: 100 is stored as 72, and 3 below as 6.
        EXPECT_EQ (dlg.m_fontSets[dlg.m_fontSet].fonts[0].size, 72);
        Type (dlg.m_fontPanel.m_sizeNum, "3");
        EXPECT_EQ (dlg.m_fontSets[dlg.m_fontSet].fonts[0].size, 6);
        // another element and another set: the panel follows
        Click (dlg, dlg.m_elementBtns[16]);
        EXPECT_EQ (dlg.m_element, 16);
        // Element numbers run one above font indexes, so button 16 edits fonts[15].
        EXPECT_EQ (dlg.m_fontPanel.m_pFont, &dlg.m_fontSets[dlg.m_fontSet].fonts[15]);
        Click (dlg, dlg.m_musicFontBtns[1]);
        // Changing the set keeps the element: the panel moves to the same index, 15, in set 1.
        EXPECT_EQ (dlg.m_fontPanel.m_pFont, &dlg.m_fontSets[1].fonts[15]);
        EXPECT_FALSE (dlg.m_musicFontBtns[0].getToggleState());
        return 0;
    });
}

TEST_F (ChangeFontsTest, ReplacingGivesTextsTheNewFontsAsOneUndoableStep)
{
    const int steps = s->GetUndoCount();
    TTitleItem title;
    s->GetTitleItem (0, &title);
    // The title and footer sizes come from the fixture, so they are noted here for the undo check.
    const int16_t titleSize = title.fonts[0].size;
    THeaderItem footer;
    s->GetFooter (0, &footer);
    const int16_t footerSize = footer.font.size;
    ASSERT_TRUE (Run ([] (CChangeFontsDlg& dlg) {
        auto& set = dlg.m_fontSets[dlg.m_fontSet];
        // Four different sizes, so a font that reached the wrong kind of item would show up in the
        // checks below.
        set.fonts[TScoreFontSet::kLyric].size = 21;
        set.fonts[TScoreFontSet::kMeasure].size = 23;
        set.fonts[TScoreFontSet::kTitle].size = 41;
        set.fonts[TScoreFontSet::kFooter].size = 15;
        return 1;
    }));
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    // The undo position stands one past the newest step, hence the minus one.
    EXPECT_EQ (s->GetUndoEntry ((int) s->GetUndoPos() - 1)->GetName(), "Change Fonts");
    ASSERT_NE (Lyric(), nullptr);
    EXPECT_EQ (Lyric()->m_font.size, 21);
    ASSERT_NE (Text(), nullptr);
    // A text in a bar takes its size from the kMeasure entry, 23, not from the lyric's 21.
    EXPECT_EQ (Text()->GetTextFont()->size, 23);
    s->GetTitleItem (0, &title);
    EXPECT_EQ (title.fonts[0].size, 41);
    s->GetFooter (0, &footer);
    EXPECT_EQ (footer.font.size, 15);

    // Command 8448 takes the whole step back: the lyric and text return to 9, the title and footer
    // to the sizes noted above.
    gDocManager.DoCommand (8448, 0);
    EXPECT_EQ (Lyric()->m_font.size, 9);
    EXPECT_EQ (Text()->GetTextFont()->size, 9);
    s->GetTitleItem (0, &title);
    EXPECT_EQ (title.fonts[0].size, titleSize);
    s->GetFooter (0, &footer);
    EXPECT_EQ (footer.font.size, footerSize);
    // The set's earlier lyric size was not noted, so this only checks that 21 is gone.
    EXPECT_EQ (s->m_fontSets[s->m_fontType].fonts[TScoreFontSet::kLyric].size == 21, false);

    // Command 8449 applies the step again.
    gDocManager.DoCommand (8449, 0);
    EXPECT_EQ (Lyric()->m_font.size, 21);
    s->GetTitleItem (0, &title);
    EXPECT_EQ (title.fonts[0].size, 41);
}

TEST_F (ChangeFontsTest, WithoutReplacingTextsKeepTheirFonts)
{
    ASSERT_TRUE (Run ([] (CChangeFontsDlg& dlg) {
        Click (dlg, dlg.m_replaceBox);
        // The click changes the global at once, before the dialog is accepted.
        EXPECT_FALSE (gReplaceExistingText);
        dlg.m_fontSets[dlg.m_fontSet].fonts[TScoreFontSet::kLyric].size = 21;
        return 1;
    }));
    EXPECT_EQ (Lyric()->m_font.size, 9);
    // The score's own font set takes the new size even though the existing lyric stays at 9.
    EXPECT_EQ (s->m_fontSets[s->m_fontType].fonts[TScoreFontSet::kLyric].size, 21);
}

TEST_F (ChangeFontsTest, CancelChangesNothing)
{
    const int steps = s->GetUndoCount();
    // Comparing the whole saved image catches a change in anything the score writes, not just in
    // the fonts.
    const juce::MemoryBlock before = SavedBytes (s);
    EXPECT_FALSE (Run ([] (CChangeFontsDlg& dlg) {
        Type (dlg.m_fontPanel.m_sizeNum, "40");
        return 0;
    }));
    EXPECT_EQ (s->GetUndoCount(), steps);
    EXPECT_TRUE (SavedBytes (s) == before);
}
} // namespace
