// Guitar frame capo, barres and the chord frame editor on a one-track score, their dialogs
// answered through the modal seam.
#include "NoteTaskFixture.h"
#include "TestPaths.h"
#include "items/CBarre.h"
#include "items/CGuitarFrame.h"
#include "tasks/CBarreDlg.h"
#include "tasks/CCapoDlg.h"
#include "tasks/CFramePane.h"
#include "tasks/CGuitarFrameDlg.h"
#include "tasks/CTaskFactory.h"
#include "tasks/CTaskRunner.h"
#include "tasks/TBarreSettings.h"

namespace
{
// Each test builds items on a one-track score, installs a scripted answer for one dialog class,
// runs a command through the document layer, and then compares the items and the score's own
// fields. The checks on an open dialog sit in the fill callback, which runs before Done or Cancel
// is pressed, so they count only if that dialog really opens. A script answers requests only while
// its object is alive, so it has to be held in a local until the command returns. The chord frame
// tests add a ready frame under the cursor and turn grid columns and rows into mouse points for
// the pane.
struct GuitarTest : NoteTaskTest
{
    CGuitarFrame* FrameIn (int bar, int clock)
    {
        auto* f = static_cast<CGuitarFrame*> (Bar (bar)->CreateItem (GUITARFRAME_OBJ, clock, true));
        // The slot is the clock scaled from 1920 to 1024, so clock 960 gives slot 512.
        f->IBarItem (0, clock, clock * 1024 / 1920);
        f->SetDefaults();
        return f;
    }
    // Answers dialogs of class D with fill, then Done (or Cancel); other requests with 0.
    template <class D>
    std::unique_ptr<CScopedModalScript> Answer (std::function<void (D&)> fill, bool done = true)
    {
        // The callback is kept after Answer returns, so fill and done are captured by value.
        // References to the parameters would dangle by the time a dialog opens.
        return std::make_unique<CScopedModalScript> ([this, fill, done] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<D*> (r.component);
            if (dlg == nullptr)
                return TModalAnswer { 0, {} };
            // Only dialogs of class D are counted and have their titles kept. A request from
            // another component has already been answered with 0.
            ++dialogs;
            titles.push_back (r.title);
            if (fill)
                fill (*dlg);
            dlg->buttonClicked (done ? &dlg->m_doneBtn : &dlg->m_cancelBtn);
            // Any end result that is zero or negative is reported as 0, and a positive one as 1.
            return TModalAnswer { dlg->m_endResult > 0 ? 1 : 0, {} };
        });
    }
    void PointCursorAt (CScoreItem* item, int bar)
    {
        // The cursor is copied, changed and set back, so its other fields keep their values.
        TScoreCursor c = score->GetCursor();
        c.m_track = 0;
        c.m_bar = bar;
        c.m_pItem = item;
        score->SetCursor (c);
    }
    int dialogs = 0;
    std::vector<juce::String> titles;
};
} // namespace

TEST_F (GuitarTest, TheCommandsAreBuilt)
{
    for (const char* c : { "CCapoTask", "CEditBarreTask" })
        EXPECT_TRUE (CTaskFactory::IsBuilt (c)) << c;
    for (int id : { 9667, 13057 })
        EXPECT_TRUE (CDocManager::GetMissingWork (id).isEmpty()) << id;
}

TEST_F (GuitarTest, CapoGoesToTheSelectedFramesAndUndoRestoresTheScoresOptions)
{
    FrameIn (0, 0)->capo = 5;
    FrameIn (1, 0)->capo = 5;
    // Both frames start with capo 5 but only the one in measure 0 is selected, which lets the test
    // tell a change to the selection from a change to the whole score.
    Select (Items<CGuitarFrame> (0, GUITARFRAME_OBJ)[0], 0, 0);
    score->m_capoPos = 3;
    score->m_capoTextPos = 1;
    auto script = Answer<CCapoDlg> ([] (CCapoDlg& d) {
        // The dialog opens on the score's options, 3 and text choice 1, and not on the 5 stored in
        // the selected frame.
        EXPECT_EQ (d.m_fret.GetValue(), 3);
        EXPECT_TRUE (d.m_text[1].getToggleState());
        EXPECT_EQ (d.m_frame.getWidth() - 20, 300);
        d.m_fret.SetValue (0);
        // The click handler is called directly. The three text choices exclude each other, so
        // choosing 2 has to switch 1 off.
        d.buttonClicked (&d.m_text[2]);
        EXPECT_FALSE (d.m_text[1].getToggleState());
    });
    Run (9667, "Set Capo Position", 0, true);
    ASSERT_EQ (titles.size(), 1u);
    EXPECT_EQ (titles[0], "Set Capo Position");
    const auto edited = Items<CGuitarFrame> (0, GUITARFRAME_OBJ);
    ASSERT_EQ (edited.size(), 1u);
    EXPECT_EQ (edited[0]->capo, 0);
    // The index of the chosen text button is what the frame and the score both store, here 2.
    EXPECT_EQ (edited[0]->GetShowCapo(), 2);
    EXPECT_EQ (Items<CGuitarFrame> (1, GUITARFRAME_OBJ)[0]->capo, 5) << "only selected frames change";
    EXPECT_EQ (score->m_capoPos, 0);
    EXPECT_EQ (score->m_capoTextPos, 2);
    // One undo has to bring back the frame and the score's two options together, since the command
    // changes both.
    CTaskRunner::Undo (*score);
    EXPECT_EQ (score->m_capoPos, 3);
    EXPECT_EQ (score->m_capoTextPos, 1);
    EXPECT_EQ (Items<CGuitarFrame> (0, GUITARFRAME_OBJ)[0]->capo, 5);
    EXPECT_EQ (Items<CGuitarFrame> (0, GUITARFRAME_OBJ)[0]->GetShowCapo(), 0);
    CTaskRunner::Redo (*score);
    EXPECT_EQ (score->m_capoPos, 0);
    EXPECT_FALSE (Items<CGuitarFrame> (0, GUITARFRAME_OBJ)[0]->IsSelected()) << "the selection is cleared";
}

TEST_F (GuitarTest, CapoCancelAndNothingSelected)
{
    score->m_capoPos = 3;
    {
        // The inner block ends the cancelling script before the next one is installed.
        auto script = Answer<CCapoDlg> ({}, false);
        RunsIdle (9667);
    }
    auto script = Answer<CCapoDlg> ([] (CCapoDlg& d) { d.m_fret.SetValue (7); });
    // The options alone are worth an undo step. The count must rise by exactly one although no
    // frame was selected.
    const int undo = score->GetUndoCount();
    gDocManager.DoNotesCommand (9667, 0);
    EXPECT_EQ (score->m_capoPos, 7) << "the options change without a selected frame";
    ASSERT_EQ (score->GetUndoCount(), undo + 1);
    CTaskRunner::Undo (*score);
    EXPECT_EQ (score->m_capoPos, 3);
}

TEST_F (GuitarTest, EditingABarreWritesTheDialogsSettings)
{
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (0, 0, 960, -6, 60);
    SelectAllNotes (0);
    // The settings are global, so they are reset here. Otherwise the values the dialog opens with
    // would depend on which tests ran earlier.
    gBarreSettings = {};
    // a new barre of kind 0 over the selection, with the first-use settings
    {
        auto script = Answer<CBarreDlg> ([] (CBarreDlg& d) {
            EXPECT_EQ (d.m_frame.getWidth() - 20, 420);
            EXPECT_TRUE (d.m_style[1].getToggleState());
            EXPECT_TRUE (d.m_line[1].getToggleState());
            EXPECT_TRUE (d.m_amount[3].getToggleState());
            EXPECT_TRUE (d.m_brackets.getToggleState());
            EXPECT_EQ (d.m_fret.GetValue(), 1);
            EXPECT_TRUE (d.m_fret.isEnabled());
        });
        // The last argument is the kind of barre to create. The later runs pass -1, which edits
        // the barre under the cursor and leaves the measure with one barre.
        Run (13057, "Edit Barre", 0);
    }
    auto barres = Items<CBarre> (0, BARRE_OBJ);
    ASSERT_EQ (barres.size(), 1u);
    EXPECT_EQ (barres[0]->GetPrefixStyle(), 1);
    EXPECT_EQ (barres[0]->GetLineType(), 1);
    EXPECT_EQ (barres[0]->GetFret(), 1);
    EXPECT_EQ (barres[0]->m_amount, 3);
    EXPECT_TRUE (barres[0]->ShowsBrackets());
    EXPECT_TRUE (barres[0]->ShowsText());
    EXPECT_EQ (barres[0]->GetStartSPos(), 8);
    EXPECT_EQ (barres[0]->GetEndSPos(), 8);

    // the edit of that barre: typed frets are clamped to 1-31
    PointCursorAt (barres[0], 0);
    const struct
    {
        int typed, stored;
    } frets[] = { { 40, 31 }, { 0, 1 }, { 7, 7 } };
    // Each pass edits the barre the pass before left behind, so the single barre goes through
    // frets 31, 1 and 7.
    for (const auto& f : frets)
    {
        SCOPED_TRACE (f.typed);
        // The barre is looked up again in each pass, so the cursor points at the item the score
        // holds now and not at one fetched before the last command.
        PointCursorAt (Items<CBarre> (0, BARRE_OBJ)[0], 0);
        auto script = Answer<CBarreDlg> ([&] (CBarreDlg& d) {
            // Setting the text without a notification calls no listener, so the next line calls
            // the handler by hand and it runs exactly once.
            d.m_fret.setText (juce::String (f.typed), juce::dontSendNotification);
            d.labelTextChanged (&d.m_fret);
            d.buttonClicked (&d.m_line[2]);
            d.buttonClicked (&d.m_amount[0]);
        });
        Run (13057, "Edit Barre", -1);
        barres = Items<CBarre> (0, BARRE_OBJ);
        ASSERT_EQ (barres.size(), 1u);
        // A typed 40 is stored as 31 and a typed 0 as 1, while 7 lies inside the range and passes
        // unchanged.
        EXPECT_EQ (barres[0]->GetFret(), f.stored);
        EXPECT_EQ (barres[0]->GetLineType(), 2);
        EXPECT_EQ (barres[0]->m_amount, 0);
    }
}

TEST_F (GuitarTest, ABarreOfAKindAboveZeroLocksTypeStringsAndFret)
{
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (0, 0, 960, -6, 60);
    SelectAllNotes (0);
    gBarreSettings = {};
    auto script = Answer<CBarreDlg> ([] (CBarreDlg& d) {
        // Kind 1 leaves only the line type and the brackets open to the user. The prefix style,
        // the number of strings and the fret are greyed out.
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE (d.m_style[i].isEnabled());
        for (int i = 0; i < 6; ++i)
            EXPECT_FALSE (d.m_amount[i].isEnabled());
        EXPECT_FALSE (d.m_fret.isEnabled());
        EXPECT_TRUE (d.m_line[0].isEnabled());
        EXPECT_TRUE (d.m_brackets.isEnabled());
    });
    Run (13057, "Edit Barre", 1);
    // Without this check the test could pass with no dialog opened, because the expectations above
    // run only inside the callback.
    ASSERT_EQ (dialogs, 1);
    const auto barres = Items<CBarre> (0, BARRE_OBJ);
    ASSERT_EQ (barres.size(), 1u);
    EXPECT_EQ (barres[0]->GetSubType(), 1);
    EXPECT_FALSE (barres[0]->ShowsText());
}

TEST_F (GuitarTest, EditBarreOnAnItemThatIsNoBarreOpensNothing)
{
    CNote* n = NoteIn (0, 0, 0, -6, 60);
    // The cursor holds a note, which is no barre, so the command has nothing to edit. The script
    // is there only to count a dialog that should not appear.
    PointCursorAt (n, 0);
    auto script = Answer<CBarreDlg> ({});
    RunsIdle (13057);
    EXPECT_EQ (dialogs, 0);
}

// ---- the chord frame editor

namespace
{
// The frame has six strings and four frets and sits under the cursor, where the item command finds
// it.
struct ChordFrameTest : GuitarTest
{
    void SetUp() override
    {
        GuitarTest::SetUp();
        frame = FrameIn (0, 0);
        frame->numStrings = 6;
        frame->numFrets = 4;
        frame->minNumFrets = 4;
        PointCursorAt (frame, 0);
    }
    // Runs the editor through the item command: edit, then Done or Cancel.
    void Edit (const std::function<void (CGuitarFrameDlg&)>& edit, bool done = true)
    {
        auto script = Answer<CGuitarFrameDlg> (edit, done);
        gDocManager.DoCommand (13064, -1);
        // The frame is fetched again after the command, so later checks read the item now in the
        // score and not a pointer taken before the edit.
        frame = Items<CGuitarFrame> (0, GUITARFRAME_OBJ)[0];
    }
    // Pane point in the middle of column i and fret row r (0 the band above the top line).
    static juce::Point<int> At (CFramePane& p, int column, int row)
    {
        // The grid origin is read only after a layout, so it fits the frame's current strings and
        // frets.
        p.Layout();
        // m_gridY is the bottom line of the grid and each fret row is 20 high. With 4 frets the
        // top line lies 80 above it, so row 0 is centred 10 above the top line and row 3 is
        // centred 50 below it.
        const int top = p.m_gridY - p.m_pFrame->numFrets * 20;
        return { p.m_gridX + 20 * column, top - 10 + 20 * row };
    }
    static void Click (CFramePane& p, int column, int row, bool shift = false)
    {
        const auto pt = At (p, column, row);
        p.Click (pt.x, pt.y, shift);
    }
    CGuitarFrame* frame = nullptr;
};
} // namespace

TEST_F (ChordFrameTest, ClicksSetDotsOpenAndMutedStringsAndBarres)
{
    frame->fretPos[5] = -1; // the leftmost column shows string 5
    Edit ([] (CGuitarFrameDlg& d) {
        EXPECT_EQ (d.m_frame.getWidth() - 20, 400);
        EXPECT_EQ (d.m_pane.getWidth(), 300);
        // Clicks above the top line step a string without a dot through -1, -2, 0 and back to -1.
        Click (d.m_pane, 0, 0);
        EXPECT_EQ (d.m_pFrame->fretPos[5], -2);
        Click (d.m_pane, 0, 0);
        EXPECT_EQ (d.m_pFrame->fretPos[5], 0);
        Click (d.m_pane, 0, 0);
        EXPECT_EQ (d.m_pFrame->fretPos[5], -1);
        // Columns run against the string index: with six strings, column 1 is string 4. A click in
        // row 3 stores fret 3 there and no barre.
        Click (d.m_pane, 1, 3);
        EXPECT_EQ (d.m_pFrame->fretPos[4], 3);
        EXPECT_EQ (d.m_pFrame->barre[4], 0);
        Click (d.m_pane, 1, 3, true);
        EXPECT_EQ (d.m_pFrame->barre[4], 3) << "shift marks the barre";
        Click (d.m_pane, 1, 3);
        EXPECT_EQ (d.m_pFrame->barre[4], 0) << "a plain click clears it";
        // A string that has a dot goes straight to 0 and does not enter the cycle that column 0
        // went through.
        Click (d.m_pane, 1, 0);
        EXPECT_EQ (d.m_pFrame->fretPos[4], 0) << "a dot's string becomes open";
    });
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Edit Chord");
    EXPECT_EQ (frame->fretPos[5], -1);
}

TEST_F (ChordFrameTest, FingeringOnTheLeftColumnGoesToTheFirstEntry)
{
    int menus = 0;
    Edit ([&] (CGuitarFrameDlg& d) {
        // This script is nested inside the one that answers the editor. It takes the popup request
        // made while fill runs and is gone before Done is pressed.
        CScopedModalScript menu ([&] (const TModalRequest& r) {
            ++menus;
            EXPECT_EQ (r.kind, TModalRequest::kPopupMenu);
            return TModalAnswer { 5, {} }; // "3"
        });
        // The finger boxes are read from the pane's last layout, so one is made first.
        d.m_pane.Layout();
        const auto box = d.m_pane.m_fingerRects[0];
        EXPECT_EQ (box, juce::Rectangle<int> (d.m_pane.m_gridX - 6, d.m_pane.m_gridY + 16, 16, 16));
        d.m_pane.Click (box.getCentreX(), box.getCentreY(), false);
        Click (d.m_pane, 0, 2);
    });
    EXPECT_EQ (menus, 1);
    // The menu result 5 is stored as 4, one less. The finger box of the left column writes entry
    // 0, whereas the dot in that same column writes entry 5 of fretPos.
    EXPECT_EQ (frame->fingerPos[0], 4);
    EXPECT_EQ (frame->fretPos[5], 2);
    EXPECT_EQ (frame->fingerPos[5], 0);
}

TEST_F (ChordFrameTest, FewerFretsKeepADotsRowAndTheTextKeepsWholeCharacters)
{
    Edit ([] (CGuitarFrameDlg& d) {
        Click (d.m_pane, 2, 4);
        // The frame is set up directly with a dot on fret 5, so that lowering the minimum number
        // of frets meets a dot that needs the fifth row.
        d.m_pFrame->numFrets = 5;
        d.m_pFrame->fretPos[3] = 5;
        d.m_minFrets.setSelectedItemIndex (0, juce::dontSendNotification);
        d.comboBoxChanged (&d.m_minFrets);
        EXPECT_EQ (d.m_minFrets.getText(), " At Least 3 Frets");
        const struct
        {
            const char* typed;
            const char* stored;
        } texts[] = {
            { "Cmaj7add9sus4bxyzuvw", "Cmaj7add9sus4bx" },       // 20 bytes: the first 15
            { "Cmaj7add9sus4b\xc3\xa9xyz", "Cmaj7add9sus4b" }, // a character across byte 15 goes whole
        };
        for (const auto& t : texts)
        {
            d.m_text.setText (juce::String::fromUTF8 (t.typed), juce::dontSendNotification);
            d.labelTextChanged (&d.m_text);
            // The stored text is compared as raw bytes, because the limit counts bytes and not
            // characters.
            EXPECT_EQ (std::string (d.m_pFrame->text), t.stored);
        }
        d.m_startFret.setSelectedItemIndex (4, juce::dontSendNotification);
        d.comboBoxChanged (&d.m_startFret);
    });
    EXPECT_EQ (frame->minNumFrets, 3);
    // The minimum went down to 3, but the frame keeps five rows because the dot on fret 5 would
    // otherwise have no place.
    EXPECT_EQ (frame->numFrets, 5);
    // Item index 4 means start fret 4, unlike the list of minimum frets, whose index 0 means 3.
    EXPECT_EQ (frame->startFret, 4);
    // The second text of the table was typed last, so its 14 bytes are what Done keeps.
    EXPECT_EQ (frame->GetText(), "Cmaj7add9sus4b");
}

TEST_F (ChordFrameTest, CancelRestoresEveryByteAndLeavesNoUndoStep)
{
    frame->uniqueID = 1234;
    // The copy leaves out the first pointer-sized bytes and runs up to kLength, so a field that
    // Cancel failed to put back would show as a difference.
    std::vector<uint8_t> before (frame->Bytes() + sizeof (void*), frame->Bytes() + CGuitarFrame::kLength);
    const int undo = score->GetUndoCount();
    Edit ([] (CGuitarFrameDlg& d) {
        Click (d.m_pane, 0, 1);
        Click (d.m_pane, 3, 2, true);
        d.buttonClicked (&d.m_alwaysShow);
        // Calling the handler does not flip the button, so its state is set by hand between the
        // two calls and both states are handled.
        d.m_alwaysShow.setToggleState (true, juce::dontSendNotification);
        d.buttonClicked (&d.m_alwaysShow);
        d.m_text.setText ("Zz", juce::dontSendNotification);
        d.labelTextChanged (&d.m_text);
        // This proves that the edits reached the frame while the dialog was open. Otherwise the
        // comparison after Cancel could succeed because nothing had ever changed.
        EXPECT_NE (d.m_pFrame->fretPos[5], 0);
    }, false);
    EXPECT_EQ (score->GetUndoCount(), undo);
    std::vector<uint8_t> after (frame->Bytes() + sizeof (void*), frame->Bytes() + CGuitarFrame::kLength);
    EXPECT_EQ (after, before);
}

TEST_F (ChordFrameTest, DoneIsOneUndoStep)
{
    const std::string before = Saved (*score);
    Edit ([] (CGuitarFrameDlg& d) { Click (d.m_pane, 2, 1); });
    EXPECT_EQ (titles.back(), "Edit Chord");
    const std::string after = Saved (*score);
    // The edit has to alter the saved document, or the undo and redo comparisons below would prove
    // nothing.
    EXPECT_NE (after, before);
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Edit Chord");
    CTaskRunner::Undo (*score);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
    CTaskRunner::Redo (*score);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), after));
}

TEST_F (ChordFrameTest, AFrameWithTooManyStringsShowsSixteenColumns)
{
    // 40 strings are more than the pane can show. The column count, the hit test and the painting
    // all have to stop at 16.
    frame->numStrings = 40;
    Edit ([] (CGuitarFrameDlg& d) {
        EXPECT_EQ (d.m_pane.NumColumns(), 16);
        d.m_pane.Layout();
        // one column past the sixteenth hits nothing
        const auto pt = At (d.m_pane, 16, 2);
        const std::vector<uint8_t> was (d.m_pFrame->Bytes(), d.m_pFrame->Bytes() + CGuitarFrame::kLength);
        d.m_pane.Click (pt.x, pt.y, false);
        EXPECT_EQ (std::vector<uint8_t> (d.m_pFrame->Bytes(), d.m_pFrame->Bytes() + CGuitarFrame::kLength), was);
        Click (d.m_pane, 15, 2);
        // The string index is counted from the sixteen columns shown and not from the 40 in the
        // frame, so column 15 is string 0.
        EXPECT_EQ (d.m_pFrame->fretPos[0], 2);
        // painting reads no further than the arrays either
        juce::Image img (juce::Image::ARGB, 300, 200, true);
        juce::Graphics g (img);
        d.m_pane.paint (g);
    });
}

TEST_F (ChordFrameTest, ThePanePaintsTheFrameLargeWithItsFingeringBoxes)
{
    frame->fretPos[5] = -1;
    frame->fretPos[4] = 3;
    frame->fretPos[3] = 2;
    frame->fretPos[2] = 0;
    frame->fingerPos[1] = 4;
    const std::vector<uint8_t> before (frame->Bytes(), frame->Bytes() + CGuitarFrame::kLength);
    CFramePane pane;
    // The pane is tested without its dialog, so it gets its frame and its size by hand.
    pane.m_pFrame = frame;
    pane.setSize (300, 200);
    juce::Image img (juce::Image::RGB, 300, 200, true);
    {
        // The graphics context lives in its own block so that drawing has ended before the pixels
        // are read.
        juce::Graphics g (img);
        pane.paint (g);
    }
    EXPECT_EQ (std::vector<uint8_t> (frame->Bytes(), frame->Bytes() + CGuitarFrame::kLength), before)
        << "painting puts the fingering and the options back";
    // The image starts out cleared to black, so this colour shows that the pane filled its own
    // background.
    EXPECT_EQ (img.getPixelAt (5, 5), juce::Colour (0xFFEEEEEE));
    // the leftmost string line runs through the grid
    const int x = pane.m_gridX, y = pane.m_gridY - 30;
    int dark = 0;
    // Four neighbouring pixels are tried, because the line's exact position and smoothing may
    // shift it slightly from m_gridX.
    for (int dx = -1; dx <= 2; ++dx)
        dark += img.getPixelAt (x + dx, y).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT (dark, 0);
    const juce::File f = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("chord-frame-pane.png");
    // A file output stream appends to an existing file, so an image left by an earlier run is
    // deleted first.
    f.deleteFile();
    juce::FileOutputStream out (f);
    juce::PNGImageFormat().writeImageToStream (img, out);
}
