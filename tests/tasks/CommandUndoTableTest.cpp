/*
 * Compares whole saved files around an edit, so a field that undo or redo fails to restore shows
 * up if it is written to the file. The tests share one path: build a score, set up the selection,
 * cursor, tool or hit that the edit reads, then pass the edit as a lambda to CheckUndoRedoBytes.
 * That state lives partly in globals and in the fixture's hit, so it must be set before the edit
 * and put back before the next case.
 */
#include "NoteTaskFixture.h"
#include <functional>
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "controls/MakeSnapshotTask.h"
#include "dialogs/CFermataDlg.h"
#include "dialogs/CPctDlg.h"
#include "drawing/CArtist.h"
#include "items/CEnding.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "items/CGuitarFrame.h"
#include "items/TMark.h"
#include "app/Flags.h"
#include "tasks/CInsertDynamicTask.h"
#include "tasks/CTaskRunner.h"
#include "views/PageViewGlobals.h"
#include "score/TRecordChain.h"
#include "score/TLayoutContext.h"

// Every note command of the edit tasks on one saved score: undo then save gives the file's
// bytes, redo then save the edited file's, twice over.
namespace
{
struct CommandUndoTable : NoteTaskTest
{
    juce::File m_file;

    void SetUp() override
    {
        NoteTaskTest::SetUp();
        m_file = juce::File::createTempFile ("kstx");
    }
    void TearDown() override
    {
        m_file.deleteFile();
        // The tool settings are globals that outlive a test, so a palette tool left here would
        // change what commands do in the next one.
        gCursorMode = kSelectTool;
        gToolPanelPage = gToolSet = gTool = 0;
        NoteTaskTest::TearDown();
    }
    juce::MemoryBlock SavedFile()
    {
        // Saving returns 0 on success. EXPECT is used since the ASSERT macros cannot stand in a
        // function that returns a value; a failed save is reported and the caller still gets a
        // block.
        EXPECT_EQ (score->SaveDocument (m_file.getFullPathName()), 0);
        juce::MemoryBlock bytes;
        EXPECT_TRUE (m_file.loadFileAsData (bytes));
        return bytes;
    }
    // Two bars of notes: C4 C4 | C-E-G | C#4, then C4 at the next bar's start; a guitar frame.
    void Build()
    {
        // Make starts a new score, so nothing from the case before, its undo steps included,
        // reaches the next one.
        Make (4, 1);
        NoteIn (0, 0, 0, -6, 60);
        NoteIn (0, 0, 480, -6, 60);
        ChordIn (0, 0, 960, { { -6, 60 }, { -4, 64 }, { -2, 67 } });
        NoteIn (0, 0, 1440, -6, 61)->GetHead (0)->SetAccidental (1);
        // Also pitch 61 with its own accidental, like the last note of the bar before.
        NoteIn (0, 1, 0, -6, 61)->GetHead (0)->SetAccidental (1);
        auto* f = static_cast<CGuitarFrame*> (Bar (1)->CreateItem (GUITARFRAME_OBJ, 960, true));
        // Slot 512 is what NoteIn would compute for this clock: 960 * 1024 / 1920.
        f->IBarItem (0, 960, 512);
        f->SetDefaults();
        f->root = 7;
        f->bass = 1;
        // Selected last, once the items exist. Notes and frame are both selected, so a command for
        // either kind finds something to work on.
        for (int b : { 0, 1 })
            SelectAllNotes (b);
        Select (Items<CGuitarFrame> (1, GUITARFRAME_OBJ)[0], 0, 1);
    }
    // Runs the edit as one undo step: undo then save gives the file saved before it, redo then
    // save the file saved after it, twice over.
    void CheckUndoRedoBytes (const std::function<void()>& edit)
    {
        const juce::MemoryBlock before = SavedFile();
        const int count = score->GetUndoCount();
        edit();
        // One edit has to be one step. If it made two, the single Undo below would take back only
        // part of it. The ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ (score->GetUndoCount(), count + 1);
        const juce::MemoryBlock after = SavedFile();
        // Without this an edit that did nothing would pass, because undo and redo would then be
        // comparing equal files.
        EXPECT_NE (after, before) << "the edit changed nothing";
        // The second round undoes a score that redo has produced, not the one the edit left, so it
        // catches state that redo rebuilds differently.
        for (int round = 0; round < 2; ++round)
        {
            CTaskRunner::Undo (*score);
            EXPECT_EQ (SavedFile(), before) << "undo, round " << round;
            CTaskRunner::Redo (*score);
            EXPECT_EQ (SavedFile(), after) << "redo, round " << round;
        }
    }
};
} // namespace

TEST_F (CommandUndoTable, UndoAndRedoGiveTheSavedBytes)
{
    struct Case
    {
        int id, param;
    };
    std::vector<Case> cases = { { 9584, -1 }, { 9585, -1 }, { 9586, -1 }, { 9587, -1 }, { 9588, -1 },
                                { 9490, -1 }, { 13570, -1 }, { 13571, -1 }, { 13572, -1 }, { 13573, 0 },
                                { 13574, 0 }, { 13575, 0 }, { 13579, -1 }, { 13580, -1 }, { 13581, -1 },
                                { 13613, -1 }, { 20503, -1 }, { 20504, -1 }, { 20505, -1 }, { 13313, 4 },
                                { 13314, -1 }, { 20498, -1 }, { 9601, -1 }, { 9602, -1 }, { 9605, -1 },
                                // marks, percussion marks, octaves, stems, ottavas
                                { 20992, -1 }, { 21248 + 9, -1 }, { 21248 + 24, -1 }, { 21504, -1 },
                                { 13584, -1 }, { 13585, -1 }, { 13587, -1 }, { 13589, -1 }, { 9473, -1 },
                                { 9474, -1 }, { 9618, -1 }, { 13568, -1 }, { 13569, -1 } };
    // The two loops add 9504 to 9511 and 9520 to 9527, sixteen cases on top of the 38 in the
    // table; the ids between the ranges are not run.
    for (int id = 9504; id <= 9511; ++id)
        cases.push_back ({ id, -1 });
    for (int id = 9520; id <= 9527; ++id)
        cases.push_back ({ id, -1 });
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.id);
        Build();
        if (c.id == 13613)
        {
            // the pencil on the bends palette: tool 39 is the slide
            gCursorMode = kPencil;
            gToolPanelPage = kSymbolsPage;
            gToolSet = kGuitarPalette;
            gTool = 39;
        }
        // The tool is put back inside the edit, so the saves, undo and redo that follow run with
        // the select tool. The panel page and tool set stay as they are until TearDown.
        CheckUndoRedoBytes ([&] {
            gDocManager.DoCommand (c.id, c.param);
            gCursorMode = kSelectTool;
            gTool = 0;
        });
    }
}

// The edits that do not come from a command: a fermata edited in its dialog and a direct
// edit behind a snapshot step.
TEST_F (CommandUndoTable, MarkEditAndSnapshotUndoToTheSavedBytes)
{
    // Answers modal dialogs in place of a user while script is in scope. The fermata dialog gets
    // shape 2 and a click on its done button; another dialog would get the default answer.
    CScopedModalScript script ([] (const TModalRequest& r) {
        TModalAnswer a;
        if (auto* dlg = dynamic_cast<CFermataDlg*> (r.component))
        {
            dlg->ChooseShape (2);
            dlg->buttonClicked (&dlg->m_doneBtn);
            a.result = 1;
        }
        return a;
    });
    struct Case
    {
        const char* what;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        { "mark edit",
          [this] {
              // Describes a click on the first mark of the note, the one added in the loop below,
              // since part counts from 0.
              hit = {};
              hit.kind = CRawHead::kMarkHit;
              hit.part = 0;
              hit.trkBar = Bar (0);
              Notes (0)[0]->Edit (hit);
          } },
        { "snapshot",
          [this] {
              // The snapshot has to be taken before the pitch is written. The write goes straight
              // to the head and records nothing itself, so undo can only return to what the
              // snapshot holds.
              ASSERT_NE (MakeSnapshotTask ("Insert Chord Symbol", 0, 1), nullptr);
              Notes (1)[0]->GetHead (0)->pitch = 62;
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        Build();
        // A mark varies in length, so it is built in a zeroed buffer of the greatest length,
        // aligned for the cast to TMark. InitMark has to fill it before AddMark reads it.
        alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
        auto* m = reinterpret_cast<TMark*> (bytes);
        Notes (0)[0]->InitMark (ChainOf (*Bar (0)).track, m, 39, 0);
        ASSERT_NE (Notes (0)[0]->AddMark (*Bar (0), m), nullptr);
        // undoing a whole-score snapshot leaves nothing selected: start from there
        if (std::string (c.what) == "snapshot")
            ClearSelection();
        score->Recalc (ProgramLayoutContext (score.get())); // the measures' times as an undo that repaints everything leaves them
        CheckUndoRedoBytes ([&] {
            c.edit();
            // Cleared as part of the edit because hit holds a raw pointer to a measure, which undo
            // and redo may replace.
            hit = {};
        });
    }
}

// The dynamics palette: below tool 16 a dynamic, from 16 a hairpin, placed at the cursor by
// the insertion drag task itself (not a recording stand-in), one undo step of its own name.
TEST_F (CommandUndoTable, DynamicsPaletteIdsInsertAtTheCursor)
{
    struct Case
    {
        int id, type;
        const char* undoText;
    };
    // Tools 15 and 16 are the two sides of the limit, so an error of one in the comparison would
    // insert the wrong type.
    for (const Case& c : { Case { 22016 + 15, DYNAMIC_OBJ, "Undo Insert Dynamic" },
                           Case { 22016 + 16, HAIRPIN_OBJ, "Undo Insert Hairpin" } })
    {
        SCOPED_TRACE (c.id);
        Build();
        // Puts the cursor in bar 1. The checks at the end rely on it: one new item there and none
        // in bar 0.
        score->SetCurrent (0, 0, 1, 0);
        // A value that neither case uses as its tool, so the check below can tell a restored gTool
        // from one left at 15 or 16.
        gTool = 3;
        CheckUndoRedoBytes ([&] {
            gDocManager.DoCommand (c.id, -1);
            // Tested inside the edit, right after the command, before saving, undo and redo can
            // change which task is current.
            EXPECT_NE (dynamic_cast<CInsertDynamicTask*> (score->GetCurrentTask()), nullptr);
        });
        EXPECT_EQ (gTool, 3) << "the palette's tool is put back";
        EXPECT_EQ (gFlags[kFlagShift], 0);
        // The helper ends on a redo, so the inserted item is again the step that undo would take
        // back, and its name can be read here.
        EXPECT_EQ (CTaskRunner::GetUndoText (*score), juce::String (c.undoText));
        EXPECT_EQ (Items (1, c.type).size(), 1u);
        EXPECT_TRUE (Items (0, c.type).empty());
    }
}

// The commands that come from a tool, a palette cell or the eraser rather than a menu, each
// through the dispatcher on a fixture made for it: the saved file shows the change the command
// makes, undo gives back the bytes before it and redo the edited ones.
TEST_F (CommandUndoTable, ToolPaletteAndEraserCommandsChangeTheFile)
{
    // The percentage dialog is answered with 80, the value that the scaling case checks. Another
    // dialog fails the test and is answered with 0, so it cannot pass unnoticed.
    CScopedModalScript script ([] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CPctDlg*> (r.component))
        {
            dlg->m_field.SetValue (80);
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { 1, {} };
        }
        ADD_FAILURE() << "unexpected dialog " << r.title;
        return TModalAnswer { 0, {} };
    });
    const auto firstMarks = [this] {
        std::vector<std::pair<int, int>> out; // (type, glyph) of the first note's marks
        CNote* n = Notes (0)[0];
        for (int i = 0; i < n->GetNumMarks(); ++i)
            out.push_back ({ n->GetMark (i)->type, n->GetMark (i)->glyph.symbol });
        return out;
    };
    // Moves the cursor to the same bar as the hit, so the two agree. The hit is emptied first to
    // keep fields of an earlier case out of it.
    const auto hitOn = [this] (int bar, int kind, int part, CScoreItem* item) {
        score->SetCurrent (0, 0, bar, 0);
        hit = {};
        hit.kind = kind;
        hit.part = part;
        hit.bar = score->GetBar (bar);
        hit.trkBar = Bar (bar);
        hit.item = item;
    };
    struct Case
    {
        const char* what;
        int id;
        std::function<void()> setup, check; // check runs on the redone file
    };
    const std::vector<Case> cases = {
        { "Attach Right", 13588, [this] { Build(); },
          [&] { EXPECT_EQ (firstMarks(), (std::vector<std::pair<int, int>> { { 250, 'R' } })); } },
        { "Attach Down Arrow", 13590, [this] { Build(); },
          [&] {
              // The glyph is compared with itself, so this line pins the number of marks, one, and
              // the type, 51. With no mark at all, at (0) throws.
              EXPECT_EQ (firstMarks(), (std::vector<std::pair<int, int>> { { 51, firstMarks().at (0).second } }));
              EXPECT_EQ (Notes (0)[0]->GetMark (0)->vOffset, 50);
          } },
        { "Swing Eighths", 9650,
          [this] {
              Make (4, 1);
              // A dotted eighth lasts 240 + 120 = 360 clocks, which is where the second note
              // starts. The command should write two plain eighths, the second at 240 with an
              // offset of 120, so it still sounds at 360.
              NoteIn (0, 0, 0, -6, 60, 4)->SetNumDots (1);
              NoteIn (0, 0, 360, -5, 62, 5);
              SelectAllNotes (0);
          },
          [this] {
              const auto notes = Notes (0);
              ASSERT_EQ (notes.size(), 2u);
              EXPECT_EQ (notes[1]->GetClock(), 240) << "back to the off-beat eighth";
              EXPECT_EQ (notes[1]->GetHead (0)->offsetTime, 120) << "it plays where it did";
              for (CNote* n : notes)
                  EXPECT_TRUE (n->GetNoteIndex() == 4 && n->GetNumDots() == 0);
          } },
        { "Transcribe", 9664,
          [this] {
              Make (4, 1);
              CHead* h = NoteIn (0, 0, 0, -6, 60)->GetHead (0); // a quarter that plays late and short
              h->offsetTime = 120;
              h->clocks = 216;
              SelectAllNotes (0);
          },
          [this] {
              EXPECT_TRUE (Items (0, RAWNOTE_OBJ).empty());
              const auto notes = Notes (0);
              ASSERT_EQ (notes.size(), 1u);
              // Only the sum is fixed: a note written at 120 with no offset passes, and so does
              // one written at 0 that keeps its offset of 120.
              EXPECT_EQ (notes[0]->GetClock() + notes[0]->GetHead (0)->offsetTime, 120) << "written where it plays";
              EXPECT_EQ (notes[0]->GetHead (0)->pitch, 60);
          } },
        { "Move to Previous Staff", 9634,
          [this] {
              Make (4, 1);
              score->GetTrack (0)->m_trackType = 1; // treble and bass staves
              // The layout is computed again for the second staff before a note is put on it.
              score->Recalc (ProgramLayoutContext (score.get()));
              NoteIn (0, 0, 0, 0, 55)->SetStaff (1);
              SelectAllNotes (0);
          },
          [this] {
              const auto notes = Notes (0);
              ASSERT_EQ (notes.size(), 1u);
              EXPECT_EQ (notes[0]->GetStaff(), 0);
              EXPECT_EQ (notes[0]->GetHead (0)->pitch, 55);
          } },
        { "Delete Bracket", 13316,
          [&] {
              Build();
              score->GetLine (0)->SetBracket (ProgramLayoutContext (score.get()), 1, 0, 0);
              // Makes sure there is a bracket to delete; otherwise the check for type 0 would pass
              // without the command doing anything.
              ASSERT_NE (score->GetLine (0)->GetStaff (0)->m_brackets[0].type, 0);
              hitOn (0, 0, 0, score->GetLine (0)->GetStaff (0));
          },
          [this] { EXPECT_EQ (score->GetLine (0)->GetStaff (0)->m_brackets[0].type, 0); } },
        { "Delete Ending", 13317,
          [&] {
              Build();
              CEnding ending;
              ending.InitJumper (CJumper::kFirstEnding, LayoutContextOf (score.get(), gArtist, {}));
              ending.m_numPasses = 1;
              score->GetBar (1)->AddItem (&ending);
              // The hit needs the item as the bar hands it out. The local ending is gone when
              // setup returns, which is before the command runs.
              CScoreItem* it = nullptr;
              ASSERT_TRUE (score->GetBar (1)->GetNextItem (it, ENDING_OBJ));
              hitOn (1, 4, 0, it);
          },
          [this] {
              CScoreItem* it = nullptr;
              EXPECT_FALSE (score->GetBar (1)->GetNextItem (it, ENDING_OBJ));
          } },
        { "Delete Items: one head of the chord", 13318,
          [&] {
              Build();
              CNote* chord = Notes (0)[2];
              int e = 0;
              // Finds the head by pitch, so the case does not depend on the order in which the
              // chord keeps its heads. The loop ends because Build puts a 64 in this chord.
              while (chord->GetHead (e)->pitch != 64)
                  ++e;
              hitOn (0, 0, e, chord);
          },
          [this] {
              CNote* chord = Notes (0)[2];
              std::vector<int> pitches;
              for (int i = 0; i < chord->GetNumParts(); ++i)
                  pitches.push_back (chord->GetHead (i)->pitch);
              std::sort (pitches.begin(), pitches.end());
              EXPECT_EQ (pitches, std::vector<int> ({ 60, 67 }));
          } },
        { "Scale Item on a selected staff", 13319,
          [this] {
              Build();
              score->SetCurrent (0, 0, 0, 0);
              score->GetLine (0)->GetStaff (0)->SetSelected (true);
          },
          [this] { EXPECT_EQ (score->GetLine (0)->GetStaff (0)->GetScalePct(), 80); } },
        { "Set Note Head: the note palette's slash", 13616, [this] { Build(); },
          [this] {
              CNote* n = Notes (0)[0];
              EXPECT_EQ (n->GetHead (0)->GetHeadType(), 2);
              EXPECT_TRUE (n->IsRhythmic());
              EXPECT_EQ (n->m_shapeByte & CRawNote::kHideStem, 0) << "its stem is shown";
          } },
    };
    // A row added to or taken from the table needs this number changed too.
    ASSERT_EQ (cases.size(), 10u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.setup();
        // An ASSERT that fails in a setup lambda returns from that lambda only. Stopping here
        // keeps the command from running on a hit that was never filled in.
        if (HasFatalFailure())
            return;
        CheckUndoRedoBytes ([&] { DoCommandOnHit (c.id, -1, hit); });
        // Runs after the last redo, so it looks at the redone score, and before hit is emptied for
        // the next case.
        c.check();
        hit = {};
    }
}
