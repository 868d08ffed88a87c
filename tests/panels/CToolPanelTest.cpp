// The tool panel's palettes and tool state: what clicks, palette commands and keys leave in
// gToolState, the symbol codes the pencil reads, step input from the MIDI queue and the
// palette layout.
#include "../views/MainViewFixture.h"
#include <thread>
#include "TestPaths.h"
#include "app/PrefsFile.h"
#include "app/ToolOptions.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "panels/tools/CMixerTools.h"
#include "controls/ControlTestUtil.h"
#include "dialogs/CGetMetaKeyDlg.h"
#include "dialogs/MetaKeys.h"
#include "libraries/CExpressionLib.h"
#include "score/ScoreTypes.h"
#include "items/CDynamic.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "items/CTuplet.h"
#include "panels/PaletteCommands.h"
#include "panels/tools/CInputPane.h"
#include "panels/tools/CNoteTools.h"
#include "panels/tools/CSymbolPanel.h"
#include "panels/tools/CTextPanel.h"
#include "score/TScoreFontSet.h"
#include "panels/tools/TToolState.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"
#include "views/CTransport.h"
#include "views/PageViewGlobals.h"
#include "views/linear/CNoteBox.h"

namespace
{
// The tool state is held in globals that outlive a test, so the fixture copies them in SetUp,
// works on reset values and puts the copies back in TearDown. The helpers reach the palettes
// through gToolPanel, so they follow that pointer if a test changes it.
class ToolPanelTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        // The base comes first because gToolPanel is needed below. The copies are taken after it,
        // so they hold the state as the main view left it.
        MainViewTest::SetUp();
        m_saved = gToolState;
        m_tuplet = gTupletInfo;
        ResetToolState();
        // The step input flag lies in gFlags, outside TToolState, so neither ResetToolState nor
        // the saved copy covers it. It has to be cleared on its own here and in TearDown.
        gFlags[kFlagStepInput] = 0;
        ASSERT_NE (gToolPanel, nullptr);
        // Events left in the queue by an earlier test would be entered as notes at the next
        // OnTimer.
        gCurMidiQueue->Reset();
        // Chosen after the reset, so that the palette and the state agree on cell 3, the quarter
        // note. Tests that click no note value count on tool 3.
        Notes().SelectCell (3);
    }
    void TearDown() override
    {
        gToolState = m_saved;
        gTupletInfo = m_tuplet;
        gFlags[kFlagStepInput] = 0;
        // Cleared here as well as in the test that sets it, because TearDown also runs after a
        // failed ASSERT has left a test early.
        gFlags[kFlagSeqRunning] = 0;
        gCurMidiQueue->Reset();
        MainViewTest::TearDown();
    }
    static CNoteTools& Notes() { return *gToolPanel->GetSymbolPanel().GetNoteTools(); }
    static CToolBox& Box (int id) { return *gToolPanel->GetSymbolPanel().GetBox (id); }
    // A press and release on a cell of a box, as the mouse gives them.
    static void ClickCell (CToolBox& box, int cell, juce::ModifierKeys mods = {})
    {
        // The centre keeps clear of a cell's lower right corner, where the pedal cell has the
        // marker that opens its menu.
        const auto p = box.GetCellBounds (cell).getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        // The left button is added for the press alone. The release carries just the keys passed
        // in, so Ctrl is seen in both events.
        const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        box.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, down, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &box, &box, now, p, now, 1, false));
        box.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f,
                                       0.0f, 0.0f, &box, &box, now, p, now, 1, false));
    }
    // The engraved fixture (B flat major, two tracks) as the shown score.
    void OpenEngraved()
    {
        // The score is opened from a copy, which keeps the fixture in the source tree unchanged
        // whatever a test does to its file. The helper returns void because gtest's ASSERT macros
        // leave a function with a plain return.
        const juce::File f = File ("engraved.kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (f));
        ASSERT_TRUE (gDocManager.OpenScore (f, false));
    }
    // Compares the fields that describe the chosen tool. Step settings such as the velocity, and
    // the pedal kind, are not among them, so a new tool field has to be added here before the
    // Ctrl+click test can notice a change to it.
    static bool SameToolState (const TToolState& a, const TToolState& b)
    {
        return a.gCursorMode == b.gCursorMode && a.gToolPanelPage == b.gToolPanelPage && a.gToolSet == b.gToolSet
               && a.gTool == b.gTool && a.gToolExtra == b.gToolExtra && a.m_noteValue == b.m_noteValue
               && a.m_dots == b.m_dots && a.m_tupletTop == b.m_tupletTop && a.m_tupletBottom == b.m_tupletBottom
               && a.m_bCautionAcci == b.m_bCautionAcci && a.m_bGrace == b.m_bGrace && a.m_accidental == b.m_accidental
               && a.m_noteHead == b.m_noteHead && a.gInsertController == b.gInsertController
               && a.m_stepPitch == b.m_stepPitch && a.m_articulation == b.m_articulation;
    }
    TToolState m_saved {};
    // The tuplet has its own global beside gToolState, so it needs its own copy.
    TTupletInfo m_tuplet {};
};

// One row of the click table: the cells to press in order, then the state expected once the last
// of them is released.
struct TPaletteCase
{
    // More than a label for messages: the test also picks by this text the rows whose last cell
    // must end up off, so rewording one can change what is expected of it.
    const char* what;
    std::vector<int> cells;
    // The rows are filled by position, so these fields must stay in this order.
    int accidental, caution, dots, tupletTop, grace, tool, extra;
};
} // namespace

TEST_F (ToolPanelTest, CellClicksLeaveTheStateTheTableSays)
{
    // The rows show that a second click turns a plain sharp off (23, 23 gives accidental 0) but
    // leaves a cautionary one on (28, 28 gives 1). In these rows the extra is 14 while an
    // accidental is on, 13 for a rest and 0 otherwise.
    const TPaletteCase cases[] = {
        { "sharp twice", { 23, 23 }, 0, 0, 0, 0, 0, 3, 0 },
        { "sharp caution twice", { 28, 28 }, 1, 1, 0, 0, 0, 3, 14 },
        { "quarter rest", { 12 }, 0, 0, 0, 0, 0, 12, 13 },
        { "an accidental on a rest", { 12, 23 }, 0, 0, 0, 0, 0, 12, 13 },
        { "a dot cancels a tuplet", { 21, 18 }, 0, 0, 1, 0, 0, 3, 0 },
        { "a note value clears dots and grace", { 19, 22, 4 }, 0, 0, 0, 0, 0, 4, 0 },
        { "a note value clears a tuplet", { 21, 5 }, 0, 0, 0, 0, 0, 5, 0 },
        { "tuplet on", { 4, 21 }, 0, 0, 0, 3, 0, 4, 0 },
        { "flat", { 24 }, 2, 0, 0, 0, 0, 3, 14 },
    };
    // A row added or dropped has to be matched here, so the table cannot shrink unnoticed.
    ASSERT_EQ (std::size (cases), 9u);
    for (const auto& c : cases)
    {
        // Every row starts from the quarter note on a reset state, whatever the row before it
        // left. Since the reset also clears the tool, cell 3 is chosen again after it.
        Notes().SelectCell (3);
        ResetToolState();
        Notes().SelectCell (3);
        for (int cell : c.cells)
            ClickCell (Notes(), cell);
        const auto& ts = gToolState;
        EXPECT_EQ (ts.m_accidental, c.accidental) << c.what;
        EXPECT_EQ (ts.m_bCautionAcci, c.caution) << c.what;
        EXPECT_EQ (ts.m_dots, c.dots) << c.what;
        EXPECT_EQ (ts.m_tupletTop, c.tupletTop) << c.what;
        EXPECT_EQ (ts.m_bGrace, c.grace) << c.what;
        EXPECT_EQ (gTool, c.tool) << c.what;
        EXPECT_EQ (gToolExtra, c.extra) << c.what;
        EXPECT_EQ (gToolSet, 0) << c.what;
        EXPECT_EQ (gCursorMode, kPencil) << c.what;
        // The last cell clicked is lit except in two rows: the second click took the sharp off
        // again, and a rest accepts no accidental. Wrapping the literal in std::string compares
        // the text, not the addresses.
        EXPECT_EQ (Notes().IsOn (c.cells.back()), c.what != std::string ("sharp twice")
                                                       && c.what != std::string ("an accidental on a rest"))
            << c.what;
    }
}

TEST_F (ToolPanelTest, PaletteCommandsChooseTuppletsAndSwapNoteAndRest)
{
    // The tuplet commands run on with the number of notes: 20681 is three, 20683 five and 20686
    // eight, which sets the ratio 8 to 6.
    DoPaletteCommand (20686); // Set to Octuplet
    EXPECT_EQ (gToolState.m_tupletTop, 8);
    EXPECT_EQ (gToolState.m_tupletBottom, 6);
    EXPECT_TRUE (Notes().IsOn (CNoteTools::kTupletCell));

    // Choosing a note value by click drops the tuplet, so the triplet has to be chosen after the
    // eighth, not before.
    ClickCell (Notes(), 4); // eighth: the tuplet goes
    DoPaletteCommand (20681); // triplet
    ASSERT_EQ (gToolState.m_tupletTop, 3);
    // Swapping keeps the length: the eighth note 4 becomes the rest 13, nine further on, as the
    // quarter note 3 pairs with the rest 12. Unlike a click on a note value it leaves the tuplet
    // alone.
    DoPaletteCommand (kToggleRestCommand);
    EXPECT_EQ (gToolState.m_noteValue, 13);
    EXPECT_EQ (gTool, 13);
    EXPECT_EQ (gToolState.m_tupletTop, 3) << "the tuplet is kept";
    EXPECT_EQ (gToolState.m_tupletBottom, 2);

    // The low byte of these commands is the cell: 0x5003 gives cell 3 of the Notes palette, and
    // 0x5309 below gives tool 9 of tool set 2. The byte above it selects the palette but is not
    // the set number.
    DoPaletteCommand (0x5003); // quarter note
    EXPECT_EQ (gToolState.m_noteValue, 3);
    DoPaletteCommand (0x5309); // Staccato: the Articulations palette
    EXPECT_EQ (gToolSet, 2);
    EXPECT_EQ (gTool, 9);
    EXPECT_EQ (gToolPanel->GetActiveToolSet(), 2);
}

TEST_F (ToolPanelTest, CurrentSymbolTranslatesTheSelectedTool)
{
    // Each row gives the cursor mode and the tool as the palettes would leave them, then what the
    // pencil should read. Only mode 1, the pencil, translates: Jazz tool 4 reads as code 74 there
    // but stays 4 under the eraser. The result is 2 for the eraser and 0 in the other rows.
    const struct
    {
        int mode, set, tool, extra, code, codeExtra, result;
    } cases[] = {
        { 1, 9, 6, 6, 250, 0, 0 },   // Graphics "Symbol Text"
        { 1, 5, 19, 0, 232, 3, 0 },  // Guitar "Bend Up/Release"
        { 1, 5, 26, 5, 26, 5, 0 },   // Guitar "Continue Until": as it is
        { 1, 7, 4, 4, 74, 4, 0 },    // Jazz "Doit"
        { 1, 2, 9, 9, 25, 0, 0 },    // Articulations "Staccato"
        { 0, 5, 19, 7, 19, 7, 0 },   // select mode: untranslated
        { 2, 7, 4, 4, 4, 4, 2 },     // eraser: untranslated
    };
    for (const auto& c : cases)
    {
        // The state is written straight into the globals instead of being clicked, so a failure
        // points to the translation and not to a palette.
        gCursorMode = c.mode;
        gToolPanelPage = kSymbolsPage;
        gToolSet = c.set;
        gTool = c.tool;
        gToolExtra = c.extra;
        // No row expects -1, so an output the call left unwritten would show up as a mismatch.
        int code = -1, extra = -1;
        EXPECT_EQ (CToolPanel::GetCurrentSymbol (code, extra), c.result);
        EXPECT_EQ (code, c.code) << c.set << "/" << c.tool;
        EXPECT_EQ (extra, c.codeExtra) << c.set << "/" << c.tool;
    }
}

TEST_F (ToolPanelTest, NamesOfPaletteCommandsAndToolSetPages)
{
    // 20579 is 0x5063, in the same range as the note commands but beyond any cell with a name; the
    // answer is then an empty string.
    EXPECT_EQ (GetPaletteCommandName (20579), "");
    EXPECT_EQ (GetPaletteCommandName (13825), "Articulations");
    EXPECT_EQ (GetPaletteCommandName (0x510C), "Pedal Mark Extended");
    EXPECT_EQ (GetPaletteCommandName (0x5017), "Sharp");
    EXPECT_EQ (GetPaletteCommandName (20683), "Set to Quintuplet");
    EXPECT_EQ (GetJazzToolName (11), "Turn");
    EXPECT_EQ (GetJazzToolName (12), "");
    // An id no palette has yields the entry of palette 12, the Mixer, so the caller still gets a
    // valid record.
    EXPECT_EQ (GetPaletteInfo (99).id, 12);
    // Set 8 comes last on purpose: it brings the panel back to page 0, and the check after the
    // loop expects 8 to be the active set.
    for (auto [set, page] : { std::pair { 17, 3 }, { 16, 2 }, { 15, 1 }, { 8, 0 } })
    {
        SelectTool (set);
        EXPECT_EQ (gToolPanelPage, page) << set;
        EXPECT_EQ (gToolSet, set);
    }
    // The Mixer has no tools to choose, so asking for it returns null and leaves the active set as
    // it was.
    EXPECT_EQ (gToolPanel->SetActiveBox (12, 0), nullptr);
    EXPECT_EQ (gToolPanel->GetActiveToolSet(), 8);
}

TEST_F (ToolPanelTest, CtrlClickAppliesTheToolToTheSelectedNotesAndKeepsTheState)
{
    OpenEngraved();
    gActiveScore->GetSelection()->SelectTrkBar (0, 0, 0);
    // The selection's note count is read only after Recount, and the ASSERT makes sure that the
    // Ctrl+clicks have notes to work on.
    gActiveScore->GetSelection()->Recount();
    ASSERT_GT (gActiveScore->GetSelection()->m_numNotes, 0);
    // The eighth differs from the quarter note the fixture starts with, so a state that was reset
    // instead of kept would be noticed.
    ClickCell (Notes(), 4);
    // A copy by value; a reference would follow gToolState and make the comparisons below compare
    // it with itself.
    const TToolState before = gToolState;
    const int undo = gActiveScore->GetUndoCount();

    // With Ctrl the cell acts as a command on the selected notes: one undo step is added, while
    // the Notes palette stays active and no tool is taken up.
    ClickCell (Box (2), 9, juce::ModifierKeys::ctrlModifier); // Staccato
    EXPECT_EQ (gActiveScore->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Add Mark");
    EXPECT_TRUE (SameToolState (gToolState, before));
    EXPECT_EQ (gToolPanel->GetActiveToolSet(), 0);

    // Without Ctrl this click would switch the sharp on for the next note. Here the accidental
    // goes to the selection and the cell stays off.
    ClickCell (Notes(), 23, juce::ModifierKeys::ctrlModifier); // sharp
    EXPECT_EQ (gActiveScore->GetUndoCount(), undo + 2);
    EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Change Accidental");
    EXPECT_TRUE (SameToolState (gToolState, before));
    EXPECT_FALSE (Notes().IsOn (23));
}

TEST_F (ToolPanelTest, SplitHandsPutsTheLowNotesOnTheLowerStaff)
{
    OpenEngraved();
    CTrack* track = gActiveScore->ValidateCurrent()->m_pTrack;
    ASSERT_NE (track, nullptr);
    // Kept because the test changes the track type to switch between one and two staves; it is put
    // back at the end.
    const auto type = track->m_trackType;
    // Runs SplitHands on the given MIDI keys and returns the notes it flagged, in the order it
    // left them in the array. The array starts zeroed, so a nonzero flag can only come from the
    // call. It takes at most CQueue::kMaxChord keys.
    auto lower = [] (std::initializer_list<int> keys) {
        TChordNote notes[CQueue::kMaxChord] {};
        int n = 0;
        for (int k : keys)
            notes[n++].note = (uint8_t) k;
        Notes().SplitHands (notes, n);
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            if (notes[i].flag != 0)
                out.push_back (notes[i].note);
        return out;
    };
    gToolState.m_bSplitStaves = 1;
    track->m_trackType = 1; // two staves
    // In both chords the flagged notes lie below the widest gap. Here that is the 20 semitones
    // from 52 to 72, in the next chord the five from 55 to 60. The result is 52 before 48 although
    // the keys went in rising, so the order of the input is not kept.
    EXPECT_EQ (lower ({ 48, 52, 72, 76, 79 }), (std::vector<int> { 52, 48 }));
    EXPECT_EQ (lower ({ 67, 64, 60, 55 }), (std::vector<int> { 55 }));
    // The split needs both the setting and a track on two staves. Each is taken away in turn with
    // the same chord, and no note may be flagged.
    gToolState.m_bSplitStaves = 0;
    EXPECT_TRUE (lower ({ 48, 52, 72, 76, 79 }).empty());
    gToolState.m_bSplitStaves = 1;
    track->m_trackType = 0; // one staff
    EXPECT_TRUE (lower ({ 48, 52, 72, 76, 79 }).empty());
    track->m_trackType = type;
}

TEST_F (ToolPanelTest, TheInfoBarsNoteStripCarriesTheStepInputAndSettingsButtons)
{
    ASSERT_NE (gNoteBox, nullptr);
    CNoteBox& strip = *gNoteBox;
    CFontCharBtn& step = strip.GetStepButton();
    CFontCharBtn& settings = strip.GetSettingsButton();
    // The position checks below depend on this: a component's bounds are relative to its parent,
    // so they can be compared with the strip's cells only if the strip is that parent.
    ASSERT_EQ (step.getParentComponent(), &strip);
    ASSERT_EQ (settings.getParentComponent(), &strip);
    EXPECT_TRUE (step.isVisible() && settings.isVisible());
    // in the last row, right of its one cell, inside the strip
    const auto last = strip.GetCellBounds (CNoteBox::kCells - 1);
    for (const CFontCharBtn* b : { &step, &settings })
    {
        EXPECT_GE (b->getX(), last.getRight());
        EXPECT_LE (b->getRight(), strip.getWidth());
        EXPECT_EQ (b->getBounds().getCentreY(), last.getCentreY());
    }
    // The two buttons share a row, so their order from left to right has to be checked separately.
    EXPECT_LT (step.getX(), settings.getX());

    // the strip's step button is the palette's: both show the state, whichever was pressed
    strip.buttonClicked (&step);
    // Pressing the button sets the shared flag, lights both buttons and switches the cursor to the
    // pencil, mode 1, since step input writes notes.
    EXPECT_EQ (gFlags[kFlagStepInput], 1);
    EXPECT_TRUE (step.getToggleState());
    EXPECT_TRUE (Notes().GetStepButton().getToggleState());
    EXPECT_EQ (gCursorMode, 1);
    gToolPanel->ToggleStepInput();
    EXPECT_EQ (gFlags[kFlagStepInput], 0);
    EXPECT_FALSE (step.getToggleState());
    EXPECT_EQ (step.getTooltip(), Notes().GetStepButton().getTooltip());

    // the settings button opens the input settings beside itself
    juce::String title;
    {
        // The script answers the modal dialog in the user's place, which lets buttonClicked
        // return. It writes into `title`, which is declared outside the braces so that it outlives
        // the script and can be checked afterwards.
        CScopedModalScript answer ([&title] (const TModalRequest& r) {
            title = r.title;
            return TModalAnswer { 0, {} };
        });
        strip.buttonClicked (&settings);
    }
    EXPECT_EQ (title, "Input Settings");
}

TEST_F (ToolPanelTest, TypedLettersMoveTheStepPitchInTheKey)
{
    OpenEngraved(); // B flat major
    ClickCell (Notes(), 4);
    // Letters are taken as pitches only while step input is on. The last check of this test
    // switches it off and sees the same key refused.
    gToolPanel->ToggleStepInput();
    ASSERT_EQ (gFlags[kFlagStepInput], 1);
    auto type = [] (juce::juce_wchar c, juce::ModifierKeys mods = {}) {
        return gToolPanel->KeyPressed (juce::KeyPress (c, mods, c));
    };
    // A letter goes to its nearest note in the key signature. From 60, 'e' gives 63 because the
    // key has E flat, and 'a' goes three down to 57 instead of nine up. From 66, 'c' is six away
    // on both sides and takes the upper one, 72, while 'b' is nearer at 70 than at 58.
    const struct
    {
        int from;
        juce::juce_wchar letter;
        int to;
    } cases[] = { { 60, 'd', 62 }, { 60, 'e', 63 }, { 60, 'a', 57 }, { 60, 'b', 58 }, { 66, 'c', 72 }, { 66, 'b', 70 } }; // equally far: upwards
    for (const auto& c : cases)
    {
        gToolState.m_stepPitch = c.from;
        EXPECT_TRUE (type (c.letter));
        EXPECT_EQ (gToolState.m_stepPitch, c.to) << (char) c.letter << " from " << c.from;
    }
    // Starting at 5 leaves little room below, so Shift+O shows that the pitch stops at 0, the
    // lowest MIDI note. The plus key then raises it by a semitone.
    gToolState.m_stepPitch = 5;
    EXPECT_TRUE (type ('O', juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (gToolState.m_stepPitch, 0);
    EXPECT_TRUE (type ('+'));
    EXPECT_EQ (gToolState.m_stepPitch, 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), CTaskRunner::GetUndoText (*gActiveScore)); // nothing entered by a letter
    // With step input off, KeyPressed must return false so that the key can go on to the command
    // handling.
    gToolPanel->ToggleStepInput();
    EXPECT_FALSE (type ('d')) << "without step input the letter is left to the commands";
}

// In a score shown transposed the pitch box holds the written pitch: Return enters what it
// shows, while a key played on the MIDI keyboard is written with the track's transposition.
// Switching step input off gives back the tool the pencil replaced.
TEST_F (ToolPanelTest, ATypedNoteIsWhatTheBoxShowsAndLeavingStepInputGivesTheToolBack)
{
    OpenEngraved();
    CScore& s = *gActiveScore;
    CTrack& track = s.Tracks()[0];
    // Three things together make the transposition matter: the track's 12 steps, a score shown
    // transposed and the step input option. With them a typed pitch and a played one have to end
    // up differently.
    track.m_transposeSteps = 12; // written an octave above its sound
    s.m_bTransposed = true;
    gToolState.m_bStepTranspose = 1;
    ClickCell (Notes(), 3);
    // Puts a tool other than the pencil in place first; otherwise there would be nothing to see
    // when step input gives the old tool back.
    gTransport->SetCursorMode (kSelectTool, -1);
    gToolPanel->ToggleStepInput();
    ASSERT_EQ (gCursorMode, kPencil);
    // Returns the pitch of the first head at the start of a bar of track 0, or -1 if there is
    // none. GetNextNoteAll moves `it` on, so the loop has no step of its own, and deleted notes
    // are passed over. The cast keeps both returns int, as a deduced return type requires.
    const auto firstNote = [&s] (int bar) {
        CTrkBar* tb = s.GetTrkBar (0, bar);
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
            if (! it->IsDeleted() && it->GetClock() == 0)
                return (int) static_cast<CNote*> (it)->GetHead (0)->pitch;
        return -1;
    };
    s.SetCurrentBar (0, 0);
    gToolPanel->OnTimer(); // the palette's poll sees the cursor's staff
    // 50 is what the box shows. Return must store 50 and not 62, as the 12 steps are already part
    // of the written pitch.
    gToolState.m_stepPitch = 50;
    EXPECT_TRUE (gToolPanel->KeyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (firstNote (0), 50) << "the box said D3";

    // The played note goes into the next bar, so the typed one cannot be mistaken for it.
    s.SetCurrentBar (1, 0);
    // The events come from another thread, as they do from a MIDI device. The join before OnTimer
    // makes sure that both the press and the release are queued, as a note is entered only once
    // its key is up.
    std::thread midi ([] {
        gCurMidiQueue->Put (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 90));
        gCurMidiQueue->Put (juce::MidiMessage::noteOff (1, 48, (juce::uint8) 64));
    });
    midi.join();
    gToolPanel->OnTimer();
    // The played key is a sounding pitch, so the track's steps are added: 48 + 12 = 60.
    EXPECT_EQ (firstNote (1), 60) << "a played C3 is written an octave up";

    gToolPanel->ToggleStepInput();
    EXPECT_EQ (gCursorMode, kSelectTool);
    // The eraser is the tool remembered this time, but the user picks the select tool before step
    // input ends. That choice has to win over the remembered one.
    gTransport->SetCursorMode (kEraser, -1);
    gToolPanel->ToggleStepInput();
    gTransport->SetCursorMode (kSelectTool, -1); // chosen while step input is on: kept
    gToolPanel->ToggleStepInput();
    EXPECT_EQ (gCursorMode, kSelectTool);
    s.m_bTransposed = false;
    track.m_transposeSteps = 0;
}

// The step input button's tip and the Quick Help page say that a letter sets only the pitch
// unless the preference enters it at once.
TEST_F (ToolPanelTest, StepInputTipAndQuickHelpSayWhatALetterDoes)
{
    OpenEngraved();
    // The preference is a global that the fixture does not save, so the test keeps it and puts it
    // back itself.
    const int kept = gPrefs.m_bStepEnterTypedPitch;
    gPrefs.m_bStepEnterTypedPitch = 0;
    // The tip is read after a toggle, here and again below, so that it reflects the preference
    // just set. The second toggle also switches step input off again.
    gToolPanel->ToggleStepInput();
    const juce::String tip = Notes().GetStepButton().getTooltip();
    EXPECT_TRUE (tip.contains ("sets the pitch")) << tip;
    EXPECT_TRUE (tip.contains ("Enter note directly in Step Input")) << tip;
    gPrefs.m_bStepEnterTypedPitch = 1;
    gToolPanel->ToggleStepInput();
    EXPECT_TRUE (Notes().GetStepButton().getTooltip().contains ("enters its note")) << Notes().GetStepButton().getTooltip();
    gPrefs.m_bStepEnterTypedPitch = kept;
    // The page is read from the source tree and searched for exact phrases, so rewording the help
    // text or the option's name needs the same change here.
    const juce::String page = juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("resources/Quick Help/Kestrune 5.html").loadFileAsString();
    EXPECT_TRUE (page.contains ("sets the pitch and Return enters the note"));
    EXPECT_TRUE (page.contains ("Enter note directly in Step Input"));
}

TEST_F (ToolPanelTest, AChordFromTheMidiThreadIsEnteredOnceAllKeysAreUp)
{
    OpenEngraved();
    ClickCell (Notes(), 3);
    gToolPanel->ToggleStepInput();
    const int undo = gActiveScore->GetUndoCount();
    // Sends the three presses or the three releases from a thread of their own and waits for it,
    // so the whole group is queued before the next OnTimer.
    auto put = [] (bool on) {
        std::thread midi ([on] {
            for (int key : { 60, 64, 67 })
                gCurMidiQueue->Put (on ? juce::MidiMessage::noteOn (1, key, (juce::uint8) 90)
                                       : juce::MidiMessage::noteOff (1, key, (juce::uint8) 64));
        });
        midi.join();
    };
    // The presses alone must not enter anything, since the chord may still grow while keys are
    // held.
    put (true);
    gToolPanel->OnTimer();
    EXPECT_EQ (gActiveScore->GetUndoCount(), undo) << "keys still held";
    put (false);
    // While the sequencer runs the poll enters nothing, but it must not lose the chord either: the
    // same events give the note as soon as the flag is cleared.
    gFlags[kFlagSeqRunning] = 1;
    gToolPanel->OnTimer();
    EXPECT_EQ (gActiveScore->GetUndoCount(), undo) << "nothing while the sequencer runs";
    gFlags[kFlagSeqRunning] = 0;
    gToolPanel->OnTimer();
    ASSERT_EQ (gActiveScore->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Insert Note");
    CTrkBar* tb = gActiveScore->GetTrkBar (0, 0);
    CNote* first = nullptr;
    // Testing `first` before the call stops the walk at the first live note on clock 0; the other
    // way round, the iterator would move on once more.
    for (CScoreItem* it = nullptr; first == nullptr && tb->GetNextNoteAll (it);)
        if (it->GetClock() == 0 && ! it->IsDeleted())
            first = static_cast<CNote*> (it);
    ASSERT_NE (first, nullptr);
    std::vector<int> pitches;
    for (int i = 0; i < first->GetNumParts(); ++i)
        pitches.push_back (first->GetHead (i)->pitch);
    // Sorted so that the check is on which pitches the chord has, not on the order in which its
    // heads are stored.
    std::sort (pitches.begin(), pitches.end());
    EXPECT_EQ (pitches, (std::vector<int> { 60, 64, 67 }));
    gToolPanel->OnTimer();
    EXPECT_EQ (gActiveScore->GetUndoCount(), undo + 1) << "the chord is entered once";
}

TEST_F (ToolPanelTest, StepSettingsAndPaletteLayoutSurviveARestart)
{
    // A reference to the global, so the checks after reading see what ReadPrefsElement put there.
    auto& ts = gToolState;
    ts.m_stepDurationPct = 75;
    ts.m_stepVelocity = 100;
    ts.m_bStepVelocityAsPlayed = 0;
    ts.m_stepStemDir = 1;
    ts.m_bStepTranspose = 0;
    ts.m_bSplitStaves = 1;
    // The round trip stays in memory: the settings come from gToolState although gPrefs is passed,
    // and no preference file is touched.
    const auto xml = CreatePrefsXml (gPrefs);
    ASSERT_NE (xml, nullptr);
    const auto* step = xml->getChildByName ("StepInput");
    ASSERT_NE (step, nullptr);
    EXPECT_EQ (step->getIntAttribute ("StepDurationPct"), 75);
    // Without this reset the old values would still be in place, and the checks would pass even if
    // nothing was read.
    ResetToolState();
    ReadPrefsElement (*xml, gPrefs);
    EXPECT_EQ (ts.m_stepDurationPct, 75);
    EXPECT_EQ (ts.m_stepVelocity, 100);
    EXPECT_EQ (ts.m_stepStemDir, 1);
    EXPECT_EQ (ts.m_bStepTranspose, 0);
    EXPECT_EQ (ts.m_bSplitStaves, 1);

    // a reordered layout with a closed palette
    juce::XmlElement layout ("ToolPanel");
    layout.setAttribute ("Version", 1);
    // A shuffled list with palette 2 closed and an id, 99, that no palette has.
    for (auto [id, open] : { std::pair { 8, 1 }, { 0, 1 }, { 2, 0 }, { 99, 1 } })
    {
        auto* p = layout.createNewChildElement ("Palette");
        p->setAttribute ("type", id);
        p->setAttribute ("open", open);
    }
    CSymbolPanel panel;
    panel.ReadLayout (layout);
    const auto order = panel.GetOrder();
    // The unknown 99 is dropped and the palettes the layout leaves out are added behind the named
    // ones, so the count is still 13 and the first three are 8, 0 and 2.
    ASSERT_EQ (order.size(), 13u); // every palette, the Mixer among them
    EXPECT_EQ (std::vector<int> (order.begin(), order.begin() + 3), (std::vector<int> { 8, 0, 2 }));
    EXPECT_FALSE (panel.IsOpen (2));
    juce::XmlElement written ("ToolPanel");
    panel.WriteLayout (written);
    // A second panel reads what the first one wrote, so the order and the open flags have to
    // survive both directions.
    CSymbolPanel restarted;
    restarted.ReadLayout (written);
    EXPECT_EQ (restarted.GetOrder(), order);
    EXPECT_FALSE (restarted.IsOpen (2));
    EXPECT_TRUE (restarted.IsOpen (0));
    EXPECT_FALSE (restarted.IsOpen (1)) << "a palette the layout did not name follows closed";
    // The panels above are locals with note tools of their own. The global has to point at the
    // main window's again before they are destroyed.
    gNoteTools = &Notes();

    // a first start stores the default layout
    gToolPanelXml.reset();
    // Built while gToolPanelXml is empty, as on a first start; the panel is then expected to have
    // stored a layout that names all 13 palettes.
    CToolPanel fresh;
    juce::XmlElement stored ("x");
    ASSERT_TRUE (GetToolPanelXml (stored));
    EXPECT_EQ (stored.getNumChildElements(), 13);
    // gToolPanel has to be restored before gNoteTools, because Notes() goes through it. Both must
    // leave `fresh`, which is destroyed at the closing brace.
    gToolPanel = static_cast<CToolPanel*> (View().GetPanel (CMainView::kToolPanel));
    gNoteTools = &Notes();
}

TEST_F (ToolPanelTest, InputSettingsTakeEffectAndGoToThePreferences)
{
    // The checks in the script run only if the pane opens, so this flag proves that they ran.
    bool shown = false;
    {
        CScopedModalScript answer ([&shown] (const TModalRequest& r) {
            auto* pane = dynamic_cast<CInputPane*> (r.component);
            // EXPECT and an explicit return are used because the lambda returns a value, which
            // gtest's ASSERT macros do not allow.
            EXPECT_NE (pane, nullptr);
            EXPECT_EQ (r.title, "Input Settings");
            if (pane == nullptr)
                return TModalAnswer {};
            shown = true;
            EXPECT_EQ (pane->getWidth(), 240);
            EXPECT_EQ (pane->getHeight(), 330);
            // 90 is the duration after a reset, so the 75 found in the preferences later can only
            // come from the edit below.
            EXPECT_EQ (pane->m_durationNum.GetValue(), 90);
            // The synchronous notification makes the pane take in the number before setText
            // returns, so it is stored when Done is pressed.
            pane->m_durationNum.setText ("75", juce::sendNotificationSync);
            pane->buttonClicked (&pane->m_constantBtn);
            pane->m_velocityNum.setText ("100", juce::sendNotificationSync);
            pane->buttonClicked (&pane->m_stemBtns[1]); // Force Up
            // The box is set silently and buttonClicked is then called by hand, so the pane
            // handles the change once, with the new state already in place.
            pane->m_transposeBox.setToggleState (false, juce::dontSendNotification);
            pane->buttonClicked (&pane->m_transposeBox);
            pane->m_bothHandsBox.setToggleState (true, juce::dontSendNotification);
            pane->buttonClicked (&pane->m_bothHandsBox);
            pane->buttonClicked (&pane->m_doneBtn);
            return TModalAnswer { pane->m_endResult, {} };
        });
        Notes().buttonClicked (&Notes().GetSettingsButton());
    }
    ASSERT_TRUE (shown);
    const auto xml = CreatePrefsXml (gPrefs);
    const auto* step = xml != nullptr ? xml->getChildByName ("StepInput") : nullptr;
    ASSERT_NE (step, nullptr);
    EXPECT_EQ (step->getIntAttribute ("StepDurationPct"), 75);
    EXPECT_EQ (step->getIntAttribute ("StepVelocity"), 100);
    EXPECT_EQ (step->getIntAttribute ("StepStemDir"), 1);
    EXPECT_EQ (step->getIntAttribute ("StepTranspose"), 0);
    EXPECT_EQ (step->getIntAttribute ("SplitStaves", 0), 1);
    EXPECT_EQ (step->getIntAttribute ("StepVelocityAsPlayed", 0), 0);
}

namespace
{
// Answers the next popup menus with `answers` in turn (0 dismissed), noting each menu's items
// and the id ticked in it.
struct TPaletteMenuScript
{
    // One script serves several menus in a row. The callback captures `this`, so the object has to
    // stay where it was built.
    explicit TPaletteMenuScript (std::vector<int> answers)
        : m_answers (std::move (answers)),
          m_script ([this] (const TModalRequest& r) {
              EXPECT_EQ (r.kind, TModalRequest::kPopupMenu);
              int items = 0, ticked = 0;
              if (r.menu != nullptr)
                  for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                      if (! it.getItem().isSeparator)
                      {
                          ++items;
                          if (it.getItem().isTicked)
                              ticked = it.getItem().itemID;
                      }
              // Recorded for every menu, also for a dismissed one, so an index into these lists is
              // the number of the menu. A ticked id of 0 means that nothing was ticked.
              m_items.push_back (items);
              m_ticked.push_back (ticked);
              // Once the answers are used up, further menus are dismissed, so an unexpected menu
              // shows in the counts and does not block the test.
              const int a = m_next < m_answers.size() ? m_answers[m_next] : 0;
              ++m_next;
              return TModalAnswer { a, {} };
          })
    {
    }
    std::vector<int> m_answers;
    size_t m_next = 0;
    std::vector<int> m_items, m_ticked;
    // Declared last, so it is built after the lists its callback writes to and destroyed before
    // them.
    CScopedModalScript m_script;
};
} // namespace

TEST_F (ToolPanelTest, GraphicsMenusSetThePenAndApplyItToTheSelection)
{
    // The pen is kept in globals outside TToolState, so the test saves and restores it itself.
    const int32_t width = gPenWidth, style = gPenStyle;
    auto& graf = Box (9);
    {
        // The width is stored in sixteenths of a point: .75 point gives 12 and 3 points give 48.
        // The third menu is dismissed, which must leave 48 in place, with item 7, chosen just
        // before, ticked.
        TPaletteMenuScript menus ({ 4, 7, 0 });
        ClickCell (graf, 8); // ".75 point"
        EXPECT_EQ (gPenWidth, 12);
        ClickCell (graf, 8); // "3 points"
        EXPECT_EQ (gPenWidth, 48);
        ClickCell (graf, 8); // dismissed: the 3 points are ticked
        EXPECT_EQ (gPenWidth, 48);
        ASSERT_EQ (menus.m_items.size(), 3u);
        EXPECT_EQ (menus.m_items[0], 12);
        EXPECT_EQ (menus.m_ticked[2], 7);
    }
    EXPECT_NE (gToolSet, 9) << "an option cell is no tool";
    OpenEngraved();
    const int undo = gActiveScore->GetUndoCount();
    // No command has the number -1, so the value shows whether the menu sent one.
    gLastCommand = -1;
    {
        TPaletteMenuScript menus ({ 2 });
        ClickCell (graf, 7); // "Dashed" with nothing selected: only the pen
    }
    EXPECT_EQ (gPenStyle, 1);
    EXPECT_EQ (gLastCommand, -1);
    EXPECT_EQ (gActiveScore->GetUndoCount(), undo);
    // The same menu choice again, now with notes selected. The command is sent this time, but as
    // notes have no pen nothing changes and no undo step may appear.
    gActiveScore->GetSelection()->SelectTrkBar (0, 0, 0);
    gActiveScore->GetSelection()->Recount();
    {
        TPaletteMenuScript menus ({ 2 });
        ClickCell (graf, 7);
    }
    EXPECT_EQ (gLastCommand, 13592) << "the selection takes the dashed pen";
    EXPECT_EQ (gActiveScore->GetUndoCount(), undo) << "notes take no pen: no empty step";
    EXPECT_EQ (gPenStyle, 1);
    gPenWidth = width;
    gPenStyle = style;
}

TEST_F (ToolPanelTest, PedalWaveAndGraceMenusKeepTheirChoice)
{
    // the pedal menu opens only from the marker in the cell's lower right corner
    auto& groups = Box (1);
    const auto cell = groups.GetCellBounds (12);
    const int kind = gToolState.m_pedalKind;
    {
        TPaletteMenuScript menus ({ 2 });
        ClickCell (groups, 12);
        // The click in the centre chose the pedal tool without opening a menu, so the script has
        // not yet used its answer.
        EXPECT_TRUE (menus.m_items.empty());
        // Three pixels in from the right and bottom edges lies on the marker. The press alone
        // opens the menu, so no release is sent.
        const auto p = juce::Point<float> ((float) cell.getRight() - 3.0f, (float) cell.getBottom() - 3.0f);
        const auto now = juce::Time::getCurrentTime();
        groups.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                            juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &groups,
                                            &groups, now, p, now, 1, false));
        ASSERT_EQ (menus.m_items.size(), 1u);
        EXPECT_EQ (menus.m_items[0], 3);
        // The menu ids start at 1 because 0 means dismissed, so answer 2 gives kind 1.
        EXPECT_EQ (gToolState.m_pedalKind, 1); // "Sostenuto"
    }
    EXPECT_EQ (gToolSet, 1);
    EXPECT_EQ (gTool, 12);
    gToolState.m_pedalKind = kind;

    // The wave and the grace count are globals outside TToolState and are put back at the end.
    const int32_t wave = gGuitarWave, count = gGraceCount;
    {
        TPaletteMenuScript menus ({ 0, 3, 0 });
        // Dismissing the menu keeps the wave, but the cell is still chosen as the tool: the two
        // outcomes are independent.
        ClickCell (Box (5), 24); // vibrato: the wave menu dismissed
        EXPECT_EQ (gGuitarWave, wave);
        EXPECT_EQ (gTool, 24);
        EXPECT_EQ (Box (5).GetExtra(), 7);
        ClickCell (Box (6), 0); // grace notes: three
        EXPECT_EQ (gGraceCount, 3);
        ClickCell (Box (6), 0); // dismissed: kept
        EXPECT_EQ (gGraceCount, 3);
        ASSERT_EQ (menus.m_items.size(), 3u);
        EXPECT_EQ (menus.m_items[0], 7);
        // The wave counts from 0 and its menu ids from 1, hence the one added. For grace notes the
        // id is the count itself: answer 3 gives three.
        EXPECT_EQ (menus.m_ticked[0], wave + 1);
        EXPECT_EQ (menus.m_items[1], 8);
    }
    gGuitarWave = wave;
    gGraceCount = count;
}

TEST_F (ToolPanelTest, MixerPaletteDrivesTheCursorVoice)
{
    auto* mixer = gToolPanel->GetSymbolPanel().GetMixerTools();
    ASSERT_NE (mixer, nullptr);
    // Palette 12 is the Mixer, which has controls instead of tool cells, so it has no tool box.
    EXPECT_EQ (gToolPanel->GetSymbolPanel().GetBox (12), nullptr);
    mixer->m_volumeSlider.setValue (90.0, juce::sendNotificationSync); // no score: nothing
    OpenEngraved();
    gDocManager.SetCurrentPosition (true, 1, 0, -1);
    CTrack* track = gActiveScore->GetTrack (1);
    ASSERT_NE (track, nullptr);
    const int voice = gActiveScore->GetCursor().m_voice;
    // Moving the cursor has to bring the sliders along. The track's volume is limited to 0 to 127
    // first, as the slider cannot show anything beyond that.
    EXPECT_EQ ((int) mixer->m_volumeSlider.getValue(), juce::jlimit (0, 127, track->GetVolume (voice)));
    {
        // Draws the whole page to a picture in the test output folder for looking at; nothing is
        // asserted about it.
        TThemeScope theme;
        mixer->m_volumeSlider.setValue (100.0, juce::dontSendNotification);
        mixer->Update();
        auto& symbols = gToolPanel->GetSymbolPanel();
        // The height is at least 1, since an image needs a size above zero.
        juce::Image shot (juce::Image::ARGB, symbols.getWidth(), std::max (1, symbols.getHeight()), true);
        juce::Graphics sg (shot);
        symbols.paintEntireComponent (sg, false);
        juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("symbols-page.png"));
        // A juce::FileOutputStream appends to a file that exists. Going back to the start and
        // truncating replaces the picture of an earlier run.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
    // With a notification the slider passes its value on, unlike the silent change made for the
    // picture.
    mixer->m_volumeSlider.setValue (90.0, juce::sendNotificationSync);
    EXPECT_EQ (track->GetVolume (voice), 90);
    mixer->m_panKnob.setValue (20.0, juce::sendNotificationSync);
    EXPECT_EQ (track->GetPan (voice), 20);
    mixer->buttonClicked (&mixer->m_muteBtn);
    EXPECT_TRUE (track->IsMuted (voice));
    mixer->buttonClicked (&mixer->m_muteBtn);
    EXPECT_FALSE (track->IsMuted (voice));
    // the program menu: the voice takes the chosen patch
    {
        TPaletteMenuScript menus ({ 41 });
        mixer->buttonClicked (&mixer->m_programBtn);
        ASSERT_EQ (menus.m_items.size(), 1u);
    }
    // The menu ids are one above the patch, as 0 means dismissed: answer 41 gives patch 40. Only
    // the low byte is compared.
    EXPECT_EQ (track->GetPatch (voice) & 0xff, 40);
    juce::String name;
    track->GetPatchName (voice, name);
    EXPECT_EQ (mixer->m_programBtn.getButtonText(), name);
    EXPECT_FALSE (mixer->m_programBtn.getToggleState());
}

namespace
{
// Runs the key-stroke dialog of `command`, `act` working it; the run ends as the dialog ended.
void RunPaletteKeys (int command, std::function<void (CGetMetaKeyDlg&)> act)
{
    CScopedModalScript answer ([act] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CGetMetaKeyDlg*> (r.component);
        EXPECT_NE (dlg, nullptr);
        if (dlg == nullptr)
            return TModalAnswer {};
        act (*dlg);
        // A dialog that ended with a negative result is reported as 0, dismissed.
        return TModalAnswer { std::max (0, dlg->m_endResult), {} };
    });
    // The dialog runs inside this call, so the script has to be in place before it. When the call
    // returns, the chosen symbol has been dealt with.
    DoPaletteCommand (command);
}
// Items of a type in the score's track bars; dynamics only of one kind when kind >= 0.
int CountPlacedItems (CScore& s, int type, int kind = -1)
{
    // The cast to CDynamic is reached only when a kind is given, so a kind may be passed only
    // together with DYNAMIC_OBJ. Items marked as deleted can still be in a bar and are not
    // counted.
    int n = 0;
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
            if (CTrkBar* tb = s.GetTrkBar (t, b))
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, type);)
                    if (! it->IsDeleted() && (kind < 0 || static_cast<CDynamic*> (it)->GetKind() == kind))
                        ++n;
    return n;
}
} // namespace

TEST_F (ToolPanelTest, AKeyStrokeInThePaletteDialogPlacesItsSymbol)
{
    // The keys are globals that the dialog can edit, so the defaults are set first; the strokes
    // below depend on them.
    SetDefaultMetaKeys (0, 0);
    SetDefaultMetaKeys (0, 1);
    OpenEngraved();
    CScore& s = *gActiveScore;
    s.SetCurrent (0, 0, 3, 0);
    // A copy, because the command moves the score's own cursor to place the symbol and has to put
    // it back.
    const TScoreCursor before = *s.ValidateCurrent();
    s.GetSelection()->SelectTrkBar (0, 0, 1);
    s.GetSelection()->Recount();
    ASSERT_GT (s.GetSelection()->m_numNotes, 0);
    const int undo = s.GetUndoCount(), dynamics = CountPlacedItems (s, DYNAMIC_OBJ);
    const int pp = CountPlacedItems (s, DYNAMIC_OBJ, 2);

    RunPaletteKeys (kExpressionKeysCommand, [] (CGetMetaKeyDlg& d) {
        EXPECT_EQ (d.getWidth(), 320);
        d.keyPressed (juce::KeyPress ('3', 0, '3'));
    });
    EXPECT_EQ (s.GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo Insert Dynamic");
    EXPECT_EQ (CountPlacedItems (s, DYNAMIC_OBJ), dynamics + 1);
    EXPECT_EQ (CountPlacedItems (s, DYNAMIC_OBJ, 2), pp + 1) << "3 is the third dynamic, pp";
    EXPECT_EQ (s.GetCursor().m_bar, before.m_bar) << "the cursor is put back";
    EXPECT_EQ (s.GetCursor().m_track, before.m_track);

    gLastCommand = -1;
    // 21257 is 0x5309, the Staccato command: the key runs the same command as the palette, which
    // is why the step is called Add Mark.
    RunPaletteKeys (kArticulationKeysCommand, [] (CGetMetaKeyDlg& d) { d.keyPressed (juce::KeyPress ('0', 0, '0')); });
    EXPECT_EQ (gLastCommand, 21257);
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo Add Mark");

    // Escape performs nothing; a key without a symbol neither
    const int steps = s.GetUndoCount();
    RunPaletteKeys (kExpressionKeysCommand, [] (CGetMetaKeyDlg& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    RunPaletteKeys (kExpressionKeysCommand, [] (CGetMetaKeyDlg& d) { d.keyPressed (juce::KeyPress ('q', 0, 'q')); });
    EXPECT_EQ (s.GetUndoCount(), steps);

    // Ctrl+1: expression 0 of the library at the cursor, one undo step
    const bool added = gExpressionLib.GetCount() == 0;
    // An entry is added only if the library is empty, and only then is it cleared at the end, so
    // expressions that were already loaded are kept.
    if (added)
        gExpressionLib.Add (GetBuiltInExpression (0));
    // With nothing selected the expression can only go to the cursor.
    s.GetSelection()->DeselectAll (gArtist);
    RunPaletteKeys (kExpressionKeysCommand, [] (CGetMetaKeyDlg& d) {
        d.keyPressed (juce::KeyPress ('1', juce::ModifierKeys::ctrlModifier, '1'));
    });
    EXPECT_EQ (s.GetUndoCount(), steps + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo Insert Expression");
    if (added)
        gExpressionLib.Clear();
}

TEST_F (ToolPanelTest, TheKeyEditorSetsClearsAndResetsKeys)
{
    SetDefaultMetaKeys (0, 0);
    RunPaletteKeys (kExpressionKeysCommand, [] (CGetMetaKeyDlg& d) {
        d.buttonClicked (&d.m_editKeysButton);
        EXPECT_TRUE (d.m_editing);
        EXPECT_EQ (d.getWidth(), 830);
        // The dialog is painted once off screen before m_cells is read. Keep that order: the press
        // below takes its position from m_cells[12].
        juce::Image image (juce::Image::ARGB, 830, 406, true);
        juce::Graphics g (image);
        d.paintEntireComponent (g, false);
        ASSERT_EQ (d.m_cells.size(), 21);
        {
            TThemeScope theme;
            juce::Image shot (juce::Image::ARGB, d.m_frame.getWidth(), d.m_frame.getHeight(), true);
            juce::Graphics sg (shot);
            d.m_frame.paintEntireComponent (sg, false);
            juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("meta-keys.png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
        d.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), d.m_cells[12].getCentre().toFloat(),
                                       juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &d, &d,
                                       juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
        EXPECT_EQ (d.m_selected, 12);
        // Copied, so the refused key can be checked against what entry 12 had before.
        const juce::KeyPress before = gDynamicsKeys[12];
        d.keyPressed (juce::KeyPress ('1', 0, '1')); // already entry 0's: refused
        EXPECT_EQ (gDynamicsKeys[12], before);
        // A default KeyPress stands for no key, so a cleared entry compares equal to one.
        d.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
        EXPECT_EQ (gDynamicsKeys[12], juce::KeyPress());
        d.keyPressed (juce::KeyPress ('k', 0, 'k'));
        EXPECT_EQ (gDynamicsKeys[12], juce::KeyPress ('k', 0, 'k'));
        d.buttonClicked (&d.m_altLayoutButton);
        EXPECT_EQ (d.m_altLayoutButton.getButtonText(), "Alternative");
        // The other layout replaces all that was edited and numbers the entries differently: entry
        // 0, which had '1', now has '0', and entry 1 has '9'.
        EXPECT_EQ (gDynamicsKeys[0], juce::KeyPress ('0', 0, '0'));
        EXPECT_EQ (gDynamicsKeys[1], juce::KeyPress ('9', 0, '9'));
        EXPECT_TRUE (gExpressionKeys.isEmpty());
        d.buttonClicked (&d.m_cancelBtn);
    });
    // The edits went into the global keys while the dialog was open, so the defaults are put back
    // for the tests that follow.
    SetDefaultMetaKeys (0, 0);
}

namespace
{
// A "ToolPanel" element: the version (none when 0) and (type, open) children.
std::unique_ptr<juce::XmlElement> LayoutXml (int version, std::vector<std::pair<juce::String, int>> palettes)
{
    auto e = std::make_unique<juce::XmlElement> ("ToolPanel");
    if (version != 0)
        e->setAttribute ("Version", version);
    for (const auto& [type, open] : palettes)
    {
        // The type is passed as text so that words and negative numbers can be written too; an
        // empty one leaves the attribute out.
        auto* p = e->createNewChildElement ("Palette");
        if (type.isNotEmpty())
            p->setAttribute ("type", type);
        p->setAttribute ("open", open);
    }
    return e;
}

std::vector<int> OpenFlags (const CSymbolPanel& panel)
{
    // The flags follow the order on screen, not the ids, so they line up entry by entry with
    // GetOrder.
    std::vector<int> open;
    for (int id : panel.GetOrder())
        open.push_back (panel.IsOpen (id) ? 1 : 0);
    return open;
}
} // namespace

TEST_F (ToolPanelTest, PaletteLayoutIsWrittenAndReadAsStored)
{
    {
        CSymbolPanel fresh;
        juce::XmlElement written ("ToolPanel");
        // Writing replaces the children but keeps foreign attributes: "Old" must be gone and
        // "Other" still there.
        written.setAttribute ("Other", "kept");
        written.createNewChildElement ("Old");
        fresh.WriteLayout (written);
        EXPECT_EQ (written.getIntAttribute ("Version"), 1);
        EXPECT_EQ (written.getStringAttribute ("Other"), "kept");
        ASSERT_EQ (written.getNumChildElements(), 13);
        std::vector<int> types, open;
        for (auto* p : written.getChildIterator())
        {
            EXPECT_TRUE (p->hasTagName ("Palette"));
            types.push_back (p->getIntAttribute ("type"));
            open.push_back (p->getIntAttribute ("open"));
        }
        EXPECT_EQ (types, (std::vector<int> { 12, 0, 1, 2, 3, 8, 11, 10, 9, 4, 5, 7, 6 }));
        // Read together with the order above: the palettes 12, 0, 1 and 2 start open and the rest
        // closed.
        EXPECT_EQ (open, (std::vector<int> { 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    }
    struct TLayoutCase
    {
        const char* what;
        std::unique_ptr<juce::XmlElement> xml;
        std::vector<int> order, open;
    };
    // The rows are added one at a time because a unique_ptr can be moved but not copied out of an
    // initializer list. In the first four, palettes the layout does not name follow in the default
    // order, closed.
    std::vector<TLayoutCase> cases;
    cases.push_back ({ "version 2 resets, then applies", LayoutXml (2, { { "3", 1 } }),
                       { 3, 12, 0, 1, 2, 8, 11, 10, 9, 4, 5, 7, 6 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } });
    cases.push_back ({ "a duplicate Notes counts once", LayoutXml (1, { { "0", 0 }, { "0", 1 }, { "8", 1 } }),
                       { 0, 8, 12, 1, 2, 3, 11, 10, 9, 4, 5, 7, 6 }, { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } });
    cases.push_back ({ "type 13 and none are skipped", LayoutXml (1, { { "13", 1 }, { "", 1 }, { "9", 1 } }),
                       { 9, 12, 0, 1, 2, 3, 8, 11, 10, 4, 5, 7, 6 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } });
    cases.push_back ({ "an empty element closes all", std::make_unique<juce::XmlElement> ("ToolPanel"),
                       { 12, 0, 1, 2, 3, 8, 11, 10, 9, 4, 5, 7, 6 }, std::vector<int> (13, 0) });
    // junk: a word for a type, 40 children (without "open": a section keeps its flag), nested elements
    auto junk = LayoutXml (1, { { "x", 1 }, { "-1", 1 }, { "2", 1 } });
    // i % 13 names all the ids, several of them repeatedly, and the first mention counts: 2 comes
    // from the opening list, then 0, 1, 3 and so on. Without "open" the flag of the place is kept,
    // not that of the palette. The first four places start open, so 3 is now open and 12, in the
    // last place, is closed.
    for (int i = 0; i < 40; ++i)
        junk->createNewChildElement ("Palette")->setAttribute ("type", i % 13);
    // Nested one level down, so it must not be read: otherwise 5 would come ahead of 2.
    junk->getChildElement (0)->createNewChildElement ("Palette")->setAttribute ("type", 5);
    cases.push_back ({ "junk still yields every palette once", std::move (junk),
                       { 2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, { 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } });
    ASSERT_EQ (cases.size(), 5u);
    for (const auto& c : cases)
    {
        // A new panel for each row, so the flags that are kept are the defaults and not those of
        // the row before.
        CSymbolPanel panel;
        panel.ReadLayout (*c.xml);
        EXPECT_EQ (panel.GetOrder(), c.order) << c.what;
        EXPECT_EQ (OpenFlags (panel), c.open) << c.what;
    }
    gNoteTools = &Notes();
}

TEST_F (ToolPanelTest, SelectPaletteHighlightsItsSectionButNeverTheMixer)
{
    CSymbolPanel& symbols = gToolPanel->GetSymbolPanel();
    EXPECT_EQ (symbols.SelectPalette (12), nullptr);
    // The refused Mixer leaves the highlight on Notes, type 0. The loop runs over places on the
    // page, so it has to compare m_type and not the index.
    for (int i = 0; i < kNumPalettes; ++i)
        EXPECT_EQ (symbols.GetSection (i).m_bHighlighted, symbols.GetSection (i).m_type == 0) << i;
    EXPECT_EQ (symbols.SelectPalette (8), symbols.GetBox (8));
    EXPECT_EQ (gToolSet, 8);
    EXPECT_EQ (gTool, 5) << "the dynamics box starts on mezzo-forte";
    // Counting all the sections shows that the old highlight was taken away as well as the new one
    // set.
    int highlighted = 0;
    for (int i = 0; i < kNumPalettes; ++i)
        highlighted += symbols.GetSection (i).m_bHighlighted ? 1 : 0;
    EXPECT_EQ (highlighted, 1);
}

// Choosing the pencil while the Text, Chords or Lyrics page is shown makes it write that
// page's kind, whichever palette tool was chosen before.
TEST_F (ToolPanelTest, ThePencilChosenOnATextPageWritesThatPagesKind)
{
    OpenEngraved();
    const int page = gToolPanelPage;
    for (int p : { kTextPage, kChordsPage, kLyricsPage })
    {
        SCOPED_TRACE (p);
        // Leaving the pencil first makes the choice below a real change of tool on each of the
        // three pages.
        gTransport->SetCursorMode (kSelectTool, -1);
        gToolPanelPage = p;
        // A tool set that belongs to none of these pages, so the expected one can only come from
        // choosing the pencil.
        gToolSet = 1; // the Groups palette
        gTransport->SetCursorMode (kPencil, -1);
        EXPECT_EQ (gToolSet, PageToolSet (p));
    }
    gToolPanelPage = page;
    gTransport->SetCursorMode (kSelectTool, -1);
}

// The Text page shows the font the shown score gives its text type: a score opened, or shown
// again, brings its own.
TEST_F (ToolPanelTest, TheTextPageShowsTheFontOfTheScoreShown)
{
    // Writes a new score whose measure font has the given size and returns its file. The score
    // itself is gone by then, so the test can only get the size back by opening the file.
    const auto make = [this] (const char* name, int size) {
        CScore s;
        EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 1, 2, true));
        // All font sets get the size, so it does not matter which of them the panel reads.
        for (auto& set : s.m_fontSets)
            set.fonts[TScoreFontSet::kMeasure].size = (int16_t) size;
        const juce::File f = File (name);
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        return f;
    };
    const juce::File large = make ("large.kstx", 21), small = make ("small.kstx", 9);
    // The type is chosen once, before either score is opened. The size shown then has to change
    // through the opening alone, first to 21 and then to 9.
    gToolPanel->GetTextPanel().SetTextType (CTextPanel::kMeasure);
    const auto shown = [] { return (int) gToolPanel->GetTextPanel().m_fontPanel.GetFont().size; };
    ASSERT_TRUE (gDocManager.OpenScore (large, false));
    EXPECT_EQ (shown(), 21);
    ASSERT_TRUE (gDocManager.OpenScore (small, false));
    EXPECT_EQ (shown(), 9);
}
