#include "app/Flags.h"
#include "commands/CurrentRecords.h"
#include "DocManagerFixture.h"
#include <set>
#include <string>
#include "commands/CommandTables.h"
#include "score/CSelect.h"
#include "tasks/CCruise.h"
#include "items/CRawNote.h"
#include "tasks/CTaskFactory.h"
#include "panels/tools/TToolState.h"
#include "tasks/CTaskRunner.h"

namespace
{
class DispatchTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("D.kstx"), false));
        m_score = gActiveScore;
        gToolPanelPage = gToolSet = gTool = 0;
    }

    void TearDown() override
    {
        gToolPanelPage = gToolSet = gTool = 0;
        gCursorMode = kSelectTool;
        gFlags[kFlagNudging] = 0;
        DocManagerTest::TearDown();
    }

    CScore* m_score = nullptr;
};
} // namespace

TEST_F (DispatchTest, NamedCasesBuildTheirTasks)
{
    // a selected note as a click leaves it: its heads selected with it
    const auto addNote = [] {
        auto* note = static_cast<CRawNote*> (AddItem (NOTE_OBJ, true));
        ASSERT_NE (note, nullptr);
        CHead head {};
        head.pitch = 60;
        head.SetSelected (true);
        ASSERT_NE (gActiveScore->GetTrkBar (0, 0)->AddNoteParts (note, &head, 1), nullptr);
    };
    addNote();
    struct Case
    {
        int id, param;
        const char* taskClass;
        const char* undo;
        int cmd, taskParam;
    };
    const Case cases[] = {
        { 9556, -1, "CDeleteTask", "Delete", 9537, -1 },
        { 9654, -1, "CNotateAsTask", "Notate As Cue", 9654, -1 },
        { 9656, -1, "CNotateAsTask", "Notate As Tied Notes", 9656, -1 },
        { 9652, 5, "CAddTupletTask", "Add Tuplet", 9593, 5 },
        { 13577, 5, "CAddTupletTask", "Add Tuplet", 13577, 5 },
        { 20502, 0, "CGraceNoteTask", "Make Grace Note", 9657, 0 },
        { 9683, -1, "CVoiceTask", "Set Voice", 9683, 3 },
        { 9700, -1, "CPlayChannelTask", "Set playback channel", 9700, 4 },
        { 13571, 9, "CAddPedalTask", "Add Pedal", 1, 0 },
        { 20484, -1, "CDurationTask", "Change Note Value", 4, 0 },
        { 8480, -1, "CPasteTask", "Merge", 8480, 1 },
        { 8704, -1, "CInsertPageTask", "Insert Page", 8704, 1 },
        { 9217, 2, "CInsertMeasureTask", "Insert Measure(s)", 9217, 2 },
        { 9252, 2, "CBarNumberTask", "Set Measure Number", 9252, 2 },
    };
    // a task's options dialog is confirmed as it opens
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kDialog ? 1 : 0, {} }; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        gDocManager.DoCommand (c.id, c.param);
        auto* t = dynamic_cast<CCruise*> (m_score->GetUndoEntry (m_score->GetUndoCount() - 1));
        ASSERT_NE (t, nullptr);
        EXPECT_TRUE (CTaskFactory::IsBuilt (c.taskClass));
        EXPECT_EQ (t->GetName(), c.undo);
        EXPECT_EQ (t->GetCommand(), c.cmd);
        EXPECT_EQ (t->GetParam(), c.taskParam);
        EXPECT_EQ (CTaskRunner::GetUndoText (*m_score), juce::String ("Undo ") + c.undo);
        EXPECT_EQ (gLastCommand, c.id);
        // a real task deselects what it edits: the next cases need a selected note
        m_score->GetSelection()->Recount();
        if (m_score->GetSelection()->IsEmpty())
            addNote();
    }
}

TEST_F (DispatchTest, SelectionConditions)
{
    // nothing selected: no task, the last command stays
    gDocManager.DoCommand (9584, -1);
    gDocManager.DoCommand (9618, -1);
    EXPECT_EQ (m_score->GetUndoCount(), 0);
    EXPECT_EQ (gLastCommand, -1);
    // without a selection these run
    m_requests.clear();
    gDocManager.DoCommand (9666, -1);
    ASSERT_FALSE (m_requests.empty());
    EXPECT_EQ (m_requests.back().title, "Problem") << "Notes to Tablature asks for its track";
    // a selected beam is a selection but not a note
    AddItem (BEAM_OBJ, true);
    const int undo = m_score->GetUndoCount();
    gDocManager.DoCommand (9618, -1);
    EXPECT_EQ (m_score->GetUndoCount(), undo);
    gDocManager.DoCommand (9584, -1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*m_score), "Undo Add Tie");
}

TEST_F (DispatchTest, NoteValuesOnBeamsAloneRegroupThem)
{
    AddItem (BEAM_OBJ, true);
    AddItem (NOTE_OBJ, false);
    const auto last = [this] { return dynamic_cast<CCruise*> (m_score->GetUndoEntry (m_score->GetUndoCount() - 1)); };
    gDocManager.DoCommand (20484, -1);
    ASSERT_NE (last(), nullptr);
    EXPECT_EQ (last()->GetName(), "Beam");
    EXPECT_EQ (last()->GetCommand(), 9553);
    EXPECT_EQ (last()->GetParam(), 4);
    const int count = m_score->GetUndoCount();
    gDocManager.DoCommand (20480, -1);
    gDocManager.DoCommand (20488, -1);
    EXPECT_EQ (m_score->GetUndoCount(), count);
    AddItem (BEAM_OBJ, true); // the real task deselected the first
    gDocManager.DoCommand (20501, -1);
    ASSERT_NE (last(), nullptr);
    EXPECT_EQ (last()->GetName(), "Beam");
    EXPECT_EQ (last()->GetParam(), 3);
}

TEST_F (DispatchTest, MarkOrBendByTheTool)
{
    gCursorMode = kPencil;
    gToolPanelPage = kSymbolsPage;
    gToolSet = kGuitarPalette;
    gTool = 17;
    gDocManager.DoCommand (13613, -1);
    auto* bend = dynamic_cast<CCruise*> (m_score->GetUndoEntry (m_score->GetUndoCount() - 1));
    ASSERT_NE (bend, nullptr);
    EXPECT_EQ (bend->GetName(), "Add Bend");
    EXPECT_EQ (bend->GetParam(), 1);
    EXPECT_FALSE (bend->GetAutoDeselect());
    gCursorMode = kSelectTool;
    // the mark task: nothing is selected, so no mark is added and no step is left
    const int count = m_score->GetUndoCount();
    gDocManager.DoCommand (13613, -1);
    EXPECT_EQ (gLastCommand, 13613);
    EXPECT_EQ (m_score->GetUndoCount(), count);
}

TEST_F (DispatchTest, DynamicsPaletteInsertsWithoutBecomingTheLastCommand)
{
    gTool = 3;
    gDocManager.DoCommand (22016 + 15, -1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*m_score), "Undo Insert Dynamic");
    gDocManager.DoCommand (22016 + 16, -1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*m_score), "Undo Insert Hairpin");
    EXPECT_EQ (gTool, 3);
    EXPECT_EQ (gLastCommand, -1);
}

TEST_F (DispatchTest, IdsWithoutActionDoNothing)
{
    AddItem (NOTE_OBJ, true);
    std::vector<int> ids = { 13070, 13576, 13578, 13583, 13612, 13614, 13618, 13620, 9220, 8707, 9269,
                             20489, 20499, 20580, 20680, 9652 + 1000 };
    for (int id = 13322; id <= 13343; ++id)
        ids.push_back (id);
    for (int id : ids)
    {
        SCOPED_TRACE (id);
        gDocManager.DoCommand (id, -1);
        EXPECT_EQ (m_score->GetUndoCount(), 0);
        EXPECT_EQ (gLastCommand, -1);
    }
}

TEST_F (DispatchTest, RepeatLastCommand)
{
    gDocManager.DoEditCommand (8530, -1); // right after start: nothing to repeat
    EXPECT_EQ (m_score->GetUndoCount(), 0);
    AddItem (NOTE_OBJ, true);
    gDocManager.DoCommand (9654, 3);
    AddItem (NOTE_OBJ, true); // the task deselected what it changed
    gDocManager.DoEditCommand (8530, -1);
    ASSERT_EQ (m_score->GetUndoCount(), 2);
    const auto* last = dynamic_cast<CCruise*> (m_score->GetUndoEntry (1));
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->GetName(), "Notate As Cue");
    EXPECT_EQ (last->GetParam(), 9654); // the id is passed as parameter
    EXPECT_EQ (gLastCommand, 9654);
    gDocManager.DoCommand (8530, -1);
    EXPECT_EQ (gLastCommand, 9654); // never stored itself

    // switching scores forgets it until a task has run
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Other.kstx"), false));
    gDocManager.SelectScore (0);
    EXPECT_EQ (gLastCommand, -1);
    const int count = m_score->GetUndoCount();
    gDocManager.DoEditCommand (8530, -1);
    EXPECT_EQ (m_score->GetUndoCount(), count);
}

TEST_F (DispatchTest, EveryTableRowIsReachedAndNamed)
{
    AddItem (NOTE_OBJ, true);
    // options dialogs of the real tasks end with Done
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kDialog ? 1 : 0, {} }; };
    int rows = 0;
    for (const TCommandTable* table : kAllCommandTables)
        for (int r = 0; r < table->count; ++r)
        {
            const TCommandRow& row = table->rows[r];
            for (int id : { row.first, row.last })
            {
                SCOPED_TRACE (id);
                if ((id >= 8592 && id <= 8595) || id == 13376 || id == 13377)
                    gFlags[kFlagNudging] = 0; // each nudge starts a series of its own
                // the item-mark beams are reached only through the Notes handler
                const int before = m_score->GetUndoCount();
                if (id >= 13075 && id <= 13082)
                    gDocManager.DoNotesCommand (id, 1);
                else
                    gDocManager.DoCommand (id, 1);
                EXPECT_EQ (gLastCommand, id);
                ++rows;
                ASSERT_TRUE (CTaskFactory::IsBuilt (row.taskClass)) << row.taskClass;
                // "Edit Tuplet" needs a tuplet under the cursor: without one it declines
                if (std::string (row.taskClass) == "CEditTupletTask")
                {
                    EXPECT_EQ (m_score->GetUndoCount(), before);
                    continue;
                }
                // a real task that found nothing to change for this selection leaves no step
                // (and may still have cleared the selection)
                if (m_score->GetUndoCount() == before)
                {
                    m_score->GetSelection()->Recount();
                    if (m_score->GetSelection()->IsEmpty())
                        AddItem (NOTE_OBJ, true);
                    continue;
                }
                // a real task: it ran and went on the list under its name
                CScoreTask* last = m_score->GetUndoEntry (m_score->GetUndoCount() - 1);
                ASSERT_NE (last, nullptr);
                // the group task names itself by its kind, the break task splitting a system too
                const bool renamed = (std::string (row.taskClass) == "CAddGroupTask"
                                      && (last->GetName() == "Add Brace" || last->GetName() == "Add Bracket"))
                                     || (std::string (row.taskClass) == "CBreaksTask" && last->GetName() == "Split System");
                EXPECT_TRUE (renamed || last->GetName().startsWith (row.undoName)) << last->GetName();
                // a real delete took the selected note: the next rows need one
                m_score->GetSelection()->Recount();
                if (m_score->GetSelection()->IsEmpty())
                    AddItem (NOTE_OBJ, true);
            }
        }
    EXPECT_GT (rows, 200);
}

TEST_F (DispatchTest, TablesHoldEachIdOnce)
{
    for (const TCommandTable* table : kAllCommandTables)
    {
        std::set<int> seen;
        for (int r = 0; r < table->count; ++r)
            for (int id = table->rows[r].first; id <= table->rows[r].last; ++id)
                EXPECT_TRUE (seen.insert (id).second) << id;
    }
}

TEST_F (DispatchTest, NudgeSeriesIsOneUndoStep)
{
    AddItem (NOTE_OBJ, true);
    gFlags[kFlagNudging] = 0;
    gDocManager.DoEditCommand (8593, -1);
    ASSERT_EQ (m_score->GetUndoCount(), 1);
    EXPECT_EQ (gFlags[kFlagNudging], 1);
    // a repeat of the held key within 100 ms is dropped, a later one extends the same task
    gDocManager.DoEditCommand (8593, -1);
    juce::Thread::sleep (120);
    gDocManager.DoEditCommand (8592, -1);
    EXPECT_EQ (m_score->GetUndoCount(), 1);
    auto* nudge = dynamic_cast<CCruise*> (m_score->GetUndoEntry (m_score->GetUndoCount() - 1));
    ASSERT_NE (nudge, nullptr);
    EXPECT_EQ (nudge->GetCommand(), 8592);
    // released and pressed again: a new step
    gFlags[kFlagNudging] = 0;
    gDocManager.DoEditCommand (8593, -1);
    EXPECT_EQ (m_score->GetUndoCount(), 2);
    gFlags[kFlagNudging] = 0;
}

TEST_F (DispatchTest, DirectEditsGoOnTheUndoListAtOnce)
{
    CScoreTask* task = gDocManager.BeginTaskRange ("Move Things", 0, 1, 1, 2);
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (CTaskRunner::GetUndoText (*m_score), "Undo Move Things");
    EXPECT_EQ (m_score->GetCurrentTask(), task);
    gDocManager.SaveTrkBarInCurrentTask (0, 3);
    EXPECT_EQ (gLastCommand, -1);
}
