#pragma once
#include <string>
#include "ClipboardFixture.h"
#include "commands/CDocManager.h"
#include "commands/CommandHit.h"
#include "items/CBeam.h"
#include "items/CTuplet.h"
#include "platform/CModalSeam.h"
#include "score/THitResult.h"
#include "tasks/CTaskRunner.h"

// One-track scores for the note editing tasks: notes, rests and beams are built in place and
// commands run through the document layer, each checked to undo and redo to the saved bytes.
struct NoteTaskTest : ClipTest
{
    void SetUp() override { Make (4, 1); }

    CRest* RestIn (int bar, int clock, int index, int voice = 0, int sPos = 0)
    {
        auto* r = static_cast<CRest*> (Bar (bar)->CreateItem (REST_OBJ, clock));
        r->IBarItem (voice, clock, clock * 1024 / 1920);
        r->SetNoteIndex (index);
        r->m_sPos = (int8_t) sPos;
        return r;
    }
    // Eighths on the given clocks of a measure, each playing `played` clocks.
    std::vector<CNote*> Eighths (int bar, std::vector<int> clocks, int played = 216)
    {
        for (int c : clocks)
            NoteIn (0, bar, c, -6 + (c / 240) % 4, 60, 4)->GetHead (0)->clocks = (uint16_t) played;
        return Notes (bar);
    }
    template <typename T = CBarItem>
    std::vector<T*> Items (int bar, int type, int track = 0)
    {
        std::vector<T*> out;
        for (CScoreItem* it = nullptr; Bar (bar, track)->GetNextItem (it, type);)
            out.push_back (static_cast<T*> (it));
        return out;
    }
    std::vector<CRest*> Rests (int bar, int voice = 0)
    {
        std::vector<CRest*> out;
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextRestSV (it, { 0, voice });)
            out.push_back (static_cast<CRest*> (it));
        return out;
    }
    void SelectAllNotes (int bar)
    {
        for (CNote* n : Notes (bar))
            Select (n, 0, bar);
    }

    // Runs a command on `hit` through the document layer (or its Notes handler): one undo step named
    // undoName that undoes to the document before and redoes to the one after. Returns the
    // edited document.
    std::string Run (int id, const char* undoName, int param = -1, bool notesHandler = false)
    {
        const std::string before = Saved (*score);
        const int count = score->GetUndoCount();
        if (notesHandler)
            gDocManager.DoNotesCommand (id, param);
        else
            DoCommandOnHit (id, param, hit);
        const std::string after = Saved (*score);
        EXPECT_NE (after, before) << "the edit changed nothing";
        EXPECT_EQ (score->GetUndoCount(), count + 1);
        EXPECT_EQ (CTaskRunner::GetUndoText (*score), juce::String ("Undo ") + undoName);
        for (int round = 0; round < 2; ++round)
        {
            CTaskRunner::Undo (*score);
            EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before)) << "undo, round " << round;
            CTaskRunner::Redo (*score);
            EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), after)) << "redo, round " << round;
        }
        return after;
    }
    // The command leaves no undo step and the document as it was.
    void RunsIdle (int id)
    {
        const std::string before = Saved (*score);
        const int count = score->GetUndoCount();
        DoCommandOnHit (id, -1, hit);
        EXPECT_EQ (score->GetUndoCount(), count);
        EXPECT_EQ (Saved (*score), before);
    }
    static std::string Saved (CScore& s) { return TaskCheck::Saved (s); }

    THitInfo hit {}; // the hit the commands run on, as a press or an item's edit hands it
};
