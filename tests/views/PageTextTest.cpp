// Free texts entered and edited from the page: the pencil on the Text page, the context menu's
// text rows and a double click on a text all run the text dialog as one undo step.
#include <cstring>
#include "commands/CurrentRecords.h"
#include "support/FixturePlace.h"
#include "PageMouseFixture.h"
#include "dialogs/CHeaderItemDlg.h"
#include "dialogs/CTextEditDlg.h"
#include "dialogs/CTitleItemDlg.h"
#include "items/CText.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CTrkBar.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Each test first installs an answer and only then sends the mouse input. The dialog is answered
// while that input is being handled, so the results can be checked as soon as Click or DoubleClick
// returns. An answer stays in force until another one replaces it.
class PageTextTest : public PageMouseTest
{
protected:
    void SetUp() override
    {
        PageMouseTest::SetUp();
        // The order here must match the indices used in TearDown: 0 is the panel page, 1 the tool
        // set, 2 the tool and 3 the extra value.
        m_saved = { gToolPanelPage, gToolSet, gTool, gToolExtra };
        m_auto = CTextEditDlg::gAutoIncrement;
        m_dialogs = 0;
    }
    void TearDown() override
    {
        gToolPanelPage = m_saved[0];
        gToolSet = m_saved[1];
        gTool = m_saved[2];
        gToolExtra = m_saved[3];
        // The auto-increment flag goes back to its saved value, while the bar number flag is
        // simply set to false.
        CTextEditDlg::gAutoIncrement = m_auto;
        CTextEditDlg::gAppendBarNumber = false;
        PageMouseTest::TearDown();
    }

    // Answers the text dialog: `edit` works on it as a user would, then Done (true) or Cancel.
    // Menus are answered with `menuId`.
    void AnswerText (std::function<void (CTextEditDlg&)> edit, bool done, int menuId = 0)
    {
        // The lambda runs after this method has returned, so edit, done and menuId are captured by
        // value. One installed answer can serve two requests in a row: a context menu gets menuId,
        // then the dialog that the menu row opens gets the edit.
        answer = [this, edit, done, menuId] (const TModalRequest& r) {
            if (r.kind == TModalRequest::kPopupMenu)
                return TModalAnswer { menuId, {} };
            if (auto* dlg = dynamic_cast<CTextEditDlg*> (r.component))
            {
                ++m_dialogs;
                m_title = r.title;
                // An empty function is allowed and means that the dialog is left as it opened.
                // Calling an empty std::function would throw.
                if (edit)
                    edit (*dlg);
                return TModalAnswer { done ? 1 : 0, {} };
            }
            // A request that is neither a menu nor the text dialog gets 0, the same result as
            // Cancel. It doesn't count in m_dialogs.
            return TModalAnswer { 0, {} };
        };
    }
    static void Type (CTextEditDlg& dlg, const juce::String& text)
    {
        // The inserted text replaces the selection, so selecting everything first swaps the whole
        // content. With an empty string this clears the field.
        dlg.m_field.selectAll();
        dlg.m_field.insertTextAtCaret (text);
    }
    // Live texts of a track bar and of a measure's own list.
    static std::vector<CText*> TrackTexts (int bar)
    {
        std::vector<CText*> out;
        // The walk starts from null and GetNextItem moves the pointer on until it returns false.
        // Deleted records can still be in the list, so they are skipped here. Otherwise an edited
        // or cleared text would be counted as well.
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (0, bar)->GetNextItem (it, TEXT_OBJ);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CText*> (it));
        return out;
    }
    static std::vector<CText*> BarTexts (int bar)
    {
        std::vector<CText*> out;
        // The same walk over the measure's own list, which is where rehearsal marks are kept. A
        // text found by TrackTexts is not looked for here.
        for (CScoreItem* it = nullptr; gActiveScore->GetBar (bar)->GetNextItem (it, TEXT_OBJ);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CText*> (it));
        return out;
    }
    static juce::Point<int> Bar1()
    {
        CBar* b = gActiveScore->GetBar (1);
        // Halfway between the measure's left and right edges, at the height of the first staff of
        // the first line.
        return { (b->GetLeft() + b->GetRight()) / 2, gActiveScore->GetLine (0)->GetStaff (0)->GetStaffY (gActiveScore->GetPage (0), 0) };
    }
    static void TextPencil (int kind)
    {
        // The cursor mode, the panel page and the tool together decide what a click on the page
        // does, so they must be set before the click. Kind 0 gives a measure text.
        gCursorMode = kPencil;
        gToolPanelPage = kTextPage;
        gTool = kind;
    }
    // A score whose bar 1 holds the measure text "dolce".
    CScore* OpenWithText()
    {
        CScore* s = OpenNotes();
        TextPencil (0);
        AnswerText ([] (CTextEditDlg& d) { Type (d, "dolce"); }, true);
        Click (Bar1());
        // Leaves the pencil, so that a later double click edits the text instead of adding
        // another. The "dolce" answer is still installed at this point, so callers set their own
        // before they click.
        gCursorMode = kSelectTool;
        EXPECT_EQ (TrackTexts (1).size(), 1u);
        return s;
    }
    static juce::Point<int> CentreOf (CText* t, int bar)
    {
        // The rectangle holds a corner and a size, so the centre is the corner plus half the size:
        // x 100 and w 40 give 120.
        const TRect r = t->GetRect (FixturePlace (*gActiveScore->GetTrkBar (0, bar), gArtist));
        return { r.x + r.w / 2, r.y + r.h / 2 };
    }

    std::array<int32_t, 4> m_saved {};
    bool m_auto = true;
    int m_dialogs = 0;
    juce::String m_title;
};
} // namespace

TEST_F (PageTextTest, ThePencilOnTheTextPageAddsAMeasureTextAsOneUndoStep)
{
    CScore* s = OpenNotes();
    const std::string before = TaskCheck::Saved (*s);
    TextPencil (0);
    AnswerText ([] (CTextEditDlg& d) { Type (d, "cresc. poco a poco"); }, true);
    Click (Bar1());
    EXPECT_EQ (m_title, "Measure Text");
    const auto texts = TrackTexts (1);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0]->GetText(), "cresc. poco a poco");
    EXPECT_EQ (texts[0]->m_type, CText::kMeasureText);
    EXPECT_EQ (texts[0]->m_noStyles, 1); // one font, one line: no runs, no line table
    // The length stored in the record has to agree with the one worked out from its content.
    EXPECT_EQ (texts[0]->GetLength(), texts[0]->CalcLength());
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Measure Text");
    // The click that opened the dialog must not leave a drag task behind on the view.
    EXPECT_EQ (gScoreView->m_pDragTask, nullptr);

    // saved and read back, the text is the same
    const std::string after = TaskCheck::Saved (*s);
    EXPECT_NE (after.find ("cresc. poco a poco"), std::string::npos);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    CTaskRunner::Redo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), after));
}

TEST_F (PageTextTest, CancelAndAnEmptyNewTextLeaveTheScoreAsItWas)
{
    CScore* s = OpenNotes();
    const std::string before = TaskCheck::Saved (*s);
    const int undo = s->GetUndoCount();
    TextPencil (0);
    AnswerText ([] (CTextEditDlg& d) { Type (d, "never"); }, false);
    Click (Bar1());
    // Shows that the dialog really opened. Without this check, a click that missed would also
    // leave the score unchanged and the test would pass for nothing.
    EXPECT_EQ (m_dialogs, 1);
    EXPECT_TRUE (TrackTexts (1).empty());
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (PageTextTest, TheTextIsDrawnOnThePageWhileItsDialogIsOpen)
{
    CScore* s = OpenNotes();
    TextPencil (0);
    // Paints the whole pane into a cleared image of the pane's size, so two calls can be compared
    // pixel by pixel.
    auto picture = [] {
        juce::Image image (juce::Image::ARGB, Pane()->getWidth(), Pane()->getHeight(), true);
        juce::Graphics g (image);
        Pane()->paintEntireComponent (g, false);
        return image;
    };
    // Counts the pixels that differ. The loops run over the size of the first image, so both must
    // be equally large.
    auto differing = [] (const juce::Image& a, const juce::Image& b) {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };
    juce::Image before, typed;
    bool live = false;
    AnswerText ([&] (CTextEditDlg& d) {
        // Taken with the dialog already open but nothing typed, so that the typed text is what
        // makes the difference to the second picture.
        before = picture();
        Type (d, "espressivo");
        // The text field reports changes through the message queue. Without running the loop for a
        // moment, the picture could be taken before the page has heard of the new text.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the field's change notice
        // While the dialog is open, the track bar points to the dialog's own copy as its pending
        // item. After Cancel this pointer has to be null again.
        live = s->GetTrkBar (0, 1)->m_pPendingItem == d.GetCopy();
        typed = picture();
    }, false);
    Click (Bar1());
    EXPECT_TRUE (live);
    EXPECT_GT (differing (before, typed), 40) << "the typed text shows on the page";
    EXPECT_TRUE (s->GetTrkBar (0, 1)->m_pPendingItem == nullptr);
    EXPECT_EQ (differing (before, picture()), 0) << "cancelled: nothing left drawn";
}

TEST_F (PageTextTest, ALineBreakOrASecondFontGivesTheStyledForm)
{
    OpenNotes();
    TextPencil (0);
    AnswerText ([] (CTextEditDlg& d) { Type (d, "ab\nc"); }, true);
    Click (Bar1());
    auto texts = TrackTexts (1);
    ASSERT_EQ (texts.size(), 1u);
    CText* t = texts[0];
    EXPECT_EQ (t->m_noStyles, 0);
    ASSERT_EQ (t->GetNumBreaks(), 2);
    EXPECT_EQ (t->GetBreak (0).position, 0);
    // Positions count characters including the line break: a is 0, b is 1, the break is 2, so the
    // second line starts at 3. The first line has an entry too, which makes two breaks for two
    // lines.
    EXPECT_EQ (t->GetBreak (1).position, 3);
    EXPECT_GT (t->GetBreak (0).width, 0);
    EXPECT_EQ (t->GetNumStyles(), 1);
    EXPECT_EQ (t->GetLength(), t->CalcLength());

    // the second word made bold: two runs, the text unchanged
    AnswerText ([] (CTextEditDlg& d) {
        Type (d, "molto vivace");
        // "molto " takes six characters, so "vivace" covers 6 up to but not including 12. The
        // second style run must therefore start at 6.
        d.m_field.setHighlightedRegion ({ 6, 12 });
        TFontInfo bold = d.m_field.GetTypingFont();
        bold.style = 1;
        d.ApplyFontToSelection (bold);
        EXPECT_EQ (d.m_field.getText(), "molto vivace");
        EXPECT_EQ (d.m_field.getHighlightedRegion(), juce::Range<int> (6, 12));
    }, true);
    gToolPanelPage = kTextPage;
    gCursorMode = kPencil;
    // Clicks 60 pixels below the first text's point, so that a second text is added beside it.
    Click (Bar1() + juce::Point<int> (0, 60));
    texts = TrackTexts (1);
    ASSERT_EQ (texts.size(), 2u);
    // The test doesn't rely on the order of the two texts in the list, so it picks the styled one
    // by its content.
    CText* styled = texts[0]->GetText() == "molto vivace" ? texts[0] : texts[1];
    ASSERT_EQ (styled->GetNumStyles(), 2);
    EXPECT_EQ (styled->GetStyle (0).startPosition, 0);
    EXPECT_EQ (styled->GetStyle (1).startPosition, 6);
    // Only the lowest bit, the one set for bold above, is compared. Other style bits may have any
    // value.
    EXPECT_EQ (styled->GetStyle (1).font.style & 1, 1);
    EXPECT_EQ (styled->GetStyle (0).font.style & 1, 0);
}

TEST_F (PageTextTest, ADoubleClickEditsTheTextAndCancelKeepsIt)
{
    CScore* s = OpenWithText();
    CText* t = TrackTexts (1)[0];
    const std::string before = TaskCheck::Saved (*s);
    const int undo = s->GetUndoCount();

    juce::String shown;
    AnswerText ([&shown] (CTextEditDlg& d) {
        shown = d.m_field.getText();
        Type (d, "changed");
    }, false);
    DoubleClick (CentreOf (t, 1));
    // The dialog must open with the text that was double clicked, before anything is typed.
    EXPECT_EQ (shown, "dolce");
    ASSERT_EQ (TrackTexts (1).size(), 1u);
    EXPECT_FALSE (TrackTexts (1)[0]->IsDeleted());
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));

    AnswerText ([] (CTextEditDlg& d) { Type (d, "dolcissimo"); }, true);
    // The text is fetched again instead of using the pointer from before the first edit, since an
    // edit may put another record in its place.
    DoubleClick (CentreOf (TrackTexts (1)[0], 1));
    ASSERT_EQ (TrackTexts (1).size(), 1u);
    EXPECT_EQ (TrackTexts (1)[0]->GetText(), "dolcissimo");
    // Counted from before the cancelled edit, so two dialogs together add exactly one undo step.
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (PageTextTest, ClearingAnExistingTextLeavesOnlyDeletedRecords)
{
    CScore* s = OpenWithText();
    AnswerText ([] (CTextEditDlg& d) { Type (d, ""); }, true);
    DoubleClick (CentreOf (TrackTexts (1)[0], 1));
    EXPECT_TRUE (TrackTexts (1).empty());
    // The old word must be gone from the saved document as well, not just from the list of live
    // texts.
    EXPECT_EQ (TaskCheck::Saved (*s).find ("dolce"), std::string::npos);
}

TEST_F (PageTextTest, TheMenusTextRowsMakeEachKindWhereItBelongs)
{
    CScore* s = OpenNotes();
    CTextEditDlg::gAutoIncrement = true;
    CTextEditDlg::gAppendBarNumber = false;
    const int tool = gTool, mode = gCursorMode;

    // a rehearsal mark: in the measure's own list, boxed, numbered, six spaces up
    AnswerText ({}, true, 5002);
    Pane()->mouseDown (At (Bar1(), juce::ModifierKeys::rightButtonModifier));
    Pane()->mouseUp (At (Bar1(), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (m_title, "Rehearsal Text");
    const auto marks = BarTexts (1);
    ASSERT_EQ (marks.size(), 1u);
    EXPECT_TRUE (marks[0]->IsRehearsal());
    EXPECT_EQ (marks[0]->m_sequenceStart, 0);
    EXPECT_EQ (marks[0]->m_showEnclosure, 1);
    EXPECT_EQ (marks[0]->m_enclosure.enclThickness, 32);
    // Offsets count 100 to a space and negative values go up, so six spaces up is -600.
    EXPECT_EQ (marks[0]->m_vOffset, -600);
    EXPECT_EQ (marks[0]->GetSlot(), 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Rehearsal Text");
    // the tool state is put back
    EXPECT_EQ (gTool, tool);
    EXPECT_EQ (gCursorMode, mode);

    // a page text: among the score's page items
    const int pageItems = s->GetNumPageItems();
    AnswerText ([] (CTextEditDlg& d) { Type (d, "Score in C"); }, true, 5003);
    Pane()->mouseDown (At (Bar1(), juce::ModifierKeys::rightButtonModifier));
    Pane()->mouseUp (At (Bar1(), juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (s->GetNumPageItems(), pageItems + 1);
    CScoreItem* item = s->GetPageItem (pageItems);
    // Must hold before the casts below, which treat the item as a CText without checking it.
    ASSERT_TRUE (item->IsPageText());
    EXPECT_EQ (static_cast<CText*> (item)->GetText(), "Score in C");
    EXPECT_EQ (static_cast<CText*> (item)->m_pageAlign, 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Page Text");
}

TEST_F (PageTextTest, ANewRehearsalMarkWithoutAutoIncrementStartsAsA)
{
    OpenNotes();
    CTextEditDlg::gAutoIncrement = false;
    juce::String shown;
    // Starts with the opposite of the expected value, so the test fails if the dialog is never
    // shown.
    bool newSequenceEnabled = true;
    AnswerText ([&] (CTextEditDlg& d) {
        shown = d.m_field.getText();
        newSequenceEnabled = d.m_newSeqBox.isEnabled();
        EXPECT_EQ (d.m_thickness.GetValue(), 200); // 2.00
    }, true, 5002);
    Pane()->mouseDown (At (Bar1(), juce::ModifierKeys::rightButtonModifier));
    Pane()->mouseUp (At (Bar1(), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (shown, "A");
    EXPECT_FALSE (newSequenceEnabled);
    const auto marks = BarTexts (1);
    ASSERT_EQ (marks.size(), 1u);
    // Without auto-increment the mark holds -1 and its letter is plain text. A numbered mark, as
    // in the test before, holds 0 here.
    EXPECT_EQ (marks[0]->m_sequenceStart, -1);
    EXPECT_EQ (marks[0]->GetText(), "A");
}

namespace
{
// A rectangle the page drew a title text or header in: its centre. The rectangles sit
// unaligned in the page's packed record, so they are copied out before they are read.
juce::Point<int> CentreOfDrawn (const void* packed)
{
    // The four values are x, y, width and height, so 100, 50, 80, 20 give the point 140, 60. The
    // pointer must lead to at least 16 readable bytes.
    int32_t r[4];
    std::memcpy (r, packed, sizeof r);
    return { r[0] + r[2] / 2, r[1] + r[3] / 2 };
}
} // namespace

TEST_F (PageTextTest, ADoubleClickOnTheTitleEditsItAsOneUndoStepAndCancelPutsItBack)
{
    CScore* s = OpenNotes (2, [] (CScore& score) {
        TTitleItem t;
        // The item is read first and then written back, so only its first line changes and its
        // other values stay as they were.
        score.GetTitleItem (0, &t);
        TTitleItem::SetLines (t, 0, "Sonatina");
        score.SetTitleItem (0, t);
    });
    CPage* page = s->GetPage (0);
    // A width above zero shows that the page has drawn the title. Until then the rectangle gives
    // no usable point to click.
    ASSERT_GT ((int) page->m_titleRects[0][2], 0);
    // Computed once and used for both double clicks, which works because Cancel leaves the title
    // where it was.
    const auto title = CentreOfDrawn (page->m_titleRects[0]);
    const std::string before = TaskCheck::Saved (*s);
    const int undo = s->GetUndoCount();

    // Cancel after changes: the text exactly as it was, fonts and offsets too
    answer = [] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CTitleItemDlg*> (r.component))
        {
            // Setting the text with false sends no change notice, so StoreLines is called by hand
            // to pass the new line on to the dialog.
            dlg->m_lines[0].setText ("Rondo", false);
            dlg->StoreLines();
            dlg->m_size.SetValue (40);
            // Calls the handler directly, as if the user had finished editing the size. Cancel
            // must then take back a change of font as well as one of text.
            dlg->labelTextChanged (&dlg->m_size);
        }
        return TModalAnswer { 0, {} };
    };
    DoubleClick (title);
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));

    juce::String shown;
    answer = [&shown] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CTitleItemDlg*> (r.component))
        {
            shown = r.title;
            // the Copyright buttons belong to the copyright text only
            EXPECT_EQ (dlg->m_breakBtn.getParentComponent(), nullptr);
            dlg->m_lines[0].setText ("Sonata", false);
            dlg->StoreLines();
            return TModalAnswer { 1, {} };
        }
        return TModalAnswer { 0, {} };
    };
    DoubleClick (title);
    EXPECT_EQ (shown, "Edit Title");
    TTitleItem t;
    s->GetTitleItem (0, &t);
    EXPECT_EQ (TTitleItem::GetLine (t, 0), "Sonata");
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Title");
    const std::string after = TaskCheck::Saved (*s);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    CTaskRunner::Redo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), after));
}

TEST_F (PageTextTest, ADoubleClickOnAFooterEditsItsFirstPage)
{
    CScore* s = OpenNotes (2, [] (CScore& score) {
        THeaderItem h;
        // Index 2 is a footer, as the dialog's title confirms below. The same index picks the
        // rectangle to double click.
        score.GetHeaderFooter (2, &h);
        THeaderItem::SetText (h, "Page #P of #L");
        score.SetHeaderFooter (2, h);
    });
    CPage* page = s->GetPage (0);
    ASSERT_GT ((int) page->m_headerFooterRects[2][2], 0);
    const std::string before = TaskCheck::Saved (*s);
    juce::String shown;
    answer = [&shown] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CHeaderItemDlg*> (r.component))
        {
            shown = r.title;
            // The dialog shows the codes as they were entered, not the page numbers they stand for
            // on the page.
            EXPECT_EQ (dlg->m_pane.m_text.getText(), "Page #P of #L");
            // The dialog counts pages from 1 and the record from 0, so the 3 entered here is
            // stored as 2.
            dlg->m_pane.m_start.SetValue (3);
            dlg->m_pane.labelTextChanged (&dlg->m_pane.m_start);
            return TModalAnswer { 1, {} };
        }
        return TModalAnswer { 0, {} };
    };
    DoubleClick (CentreOfDrawn (page->m_headerFooterRects[2]));
    EXPECT_EQ (shown, "Edit Footer");
    THeaderItem h;
    s->GetHeaderFooter (2, &h);
    EXPECT_EQ (h.startingPage, 2); // the third page, counted from 0
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Footer");
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}
