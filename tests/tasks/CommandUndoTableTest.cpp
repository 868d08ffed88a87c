#include "NoteTaskFixture.h"
#include <functional>
#include "controls/MakeSnapshotTask.h"
#include "dialogs/CFermataDlg.h"
#include "items/CGuitarFrame.h"
#include "items/TMark.h"
#include "app/Flags.h"
#include "tasks/CInsertDynamicTask.h"
#include "views/PageViewGlobals.h"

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
        gCursorMode = 0;
        gToolPanelPage = gToolSet = gTool = 0;
        NoteTaskTest::TearDown();
    }
    juce::MemoryBlock SavedFile()
    {
        EXPECT_EQ (score->SaveDocument (m_file.getFullPathName()), 0);
        juce::MemoryBlock bytes;
        EXPECT_TRUE (m_file.loadFileAsData (bytes));
        return bytes;
    }
    // Two bars of notes: C4 C4 | C-E-G | C#4, then C4 at the next bar's start; a guitar frame.
    void Build()
    {
        Make (4, 1);
        NoteIn (0, 0, 0, -6, 60);
        NoteIn (0, 0, 480, -6, 60);
        ChordIn (0, 0, 960, { { -6, 60 }, { -4, 64 }, { -2, 67 } });
        NoteIn (0, 0, 1440, -6, 61)->GetHead (0)->SetAccidental (1);
        NoteIn (0, 1, 0, -6, 61)->GetHead (0)->SetAccidental (1);
        auto* f = static_cast<CGuitarFrame*> (Bar (1)->CreateItem (GUITARFRAME_OBJ, 960, true));
        f->IBarItem (0, 960, 512);
        f->SetDefaults();
        f->root = 7;
        f->bass = 1;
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
        ASSERT_EQ (score->GetUndoCount(), count + 1);
        const juce::MemoryBlock after = SavedFile();
        EXPECT_NE (after, before) << "the edit changed nothing";
        for (int round = 0; round < 2; ++round)
        {
            score->Undo();
            EXPECT_EQ (SavedFile(), before) << "undo, round " << round;
            score->Redo();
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
            gCursorMode = 1;
            gToolPanelPage = 0;
            gToolSet = 5;
            gTool = 39;
        }
        CheckUndoRedoBytes ([&] {
            gDocManager.DoCommand (c.id, c.param);
            gCursorMode = 0;
            gTool = 0;
        });
    }
}

// The edits that do not come from a command: a fermata edited in its dialog and a direct
// edit behind a snapshot step.
TEST_F (CommandUndoTable, MarkEditAndSnapshotUndoToTheSavedBytes)
{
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
              gHitInfo = {};
              gHitInfo.kind = CRawHead::kMarkHit;
              gHitInfo.part = 0;
              gHitInfo.trkBar = Bar (0);
              Notes (0)[0]->Edit();
          } },
        { "snapshot",
          [this] {
              ASSERT_NE (MakeSnapshotTask ("Insert Chord Symbol", 0, 1), nullptr);
              Notes (1)[0]->GetHead (0)->pitch = 62;
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        Build();
        Bar (0)->LinkChain();
        alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
        auto* m = reinterpret_cast<TMark*> (bytes);
        Notes (0)[0]->InitMark (m, 39, 0);
        ASSERT_NE (Notes (0)[0]->AddMark (m), nullptr);
        // undoing a whole-score snapshot leaves nothing selected: start from there
        if (std::string (c.what) == "snapshot")
            ClearSelection();
        score->Recalc(); // the measures' times as an undo that repaints everything leaves them
        CheckUndoRedoBytes ([&] {
            c.edit();
            gHitInfo = {};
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
    for (const Case& c : { Case { 22016 + 15, DYNAMIC_OBJ, "Undo Insert Dynamic" },
                           Case { 22016 + 16, HAIRPIN_OBJ, "Undo Insert Hairpin" } })
    {
        SCOPED_TRACE (c.id);
        Build();
        score->SetCurrent (0, 0, 1, 0);
        gTool = 3;
        CheckUndoRedoBytes ([&] {
            gDocManager.DoCommand (c.id, -1);
            EXPECT_NE (dynamic_cast<CInsertDynamicTask*> (score->GetCurrentTask()), nullptr);
        });
        EXPECT_EQ (gTool, 3) << "the palette's tool is put back";
        EXPECT_EQ (gFlags[kFlagShift], 0);
        EXPECT_EQ (score->GetUndoText(), juce::String (c.undoText));
        EXPECT_EQ (Items (1, c.type).size(), 1u);
        EXPECT_TRUE (Items (0, c.type).empty());
    }
}
