// Document-layer tests: real score files in a private folder, the modal seam answered by a
// script the test sets, and the document list emptied afterwards.
#pragma once
#include <functional>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "app/Flags.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "../score/DocumentFixture.h"
#include "../support/TempHomeFolder.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/CTaskRunner.h"
#include "views/PageViewGlobals.h"

class DocManagerTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // the main view makes and reads library files there, never in the real home
        m_tempHome = std::make_unique<TempHome>();
        m_prefs = gPrefs;
        gPrefs.m_autoSaveFolder = File ("Backups").getFullPathName();
        gPrefs.m_bNewDialog = 0;
        gLastCommand = -1;
        gCursorMode = kSelectTool;
        m_script = std::make_unique<CScopedModalScript> ([this] (const TModalRequest& r) {
            m_requests.push_back (r);
            return answer ? answer (r) : TModalAnswer {};
        });
    }

    void TearDown() override
    {
        // whatever is left closes without saving
        answer = [] (const TModalRequest&) { return TModalAnswer { -1, {} }; };
        gFlags[kFlagClosingAll] = 0;
        gFlags[kFlagPreview] = 0;
        gDocManager.CloseAll();
        gFlags[kFlagClosingAll] = 0;
        EXPECT_EQ (gDocManager.GetNumScores(), 0);
        gDocManager.WaitForBackups(); // nothing written into the folder after it is gone
        m_script.reset();
        gRecentFiles.clear();
        gPrefs = m_prefs;
        gLastCommand = -1;
        m_tempHome.reset();
        DocumentTest::TearDown();
    }

    // A saved score of `tracks` x `bars` in the test folder.
    juce::File MakeScoreFile (const juce::String& name, int tracks = 2, int bars = 4)
    {
        CScore s (ScoreDefaultsOf (gPrefs)); // as the program makes a score
        EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), tracks, bars, true));
        const juce::File f = File (name);
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        return f;
    }

    // A saved score of `tracks` tracks named T0, T1 ... opened as the shown score.
    CScore* OpenNamedTracks (const juce::String& name, int tracks, int bars = 2)
    {
        CScore s;
        EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), tracks, bars, true));
        for (int t = 0; t < tracks; ++t)
            s.GetTrack (t)->SetName ("T" + juce::String (t));
        const juce::File f = File (name);
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        return gActiveScore;
    }

    // The document's bytes as the writer puts them on disk.
    juce::MemoryBlock SavedBytes (CScore* s)
    {
        const juce::File f = File ("bytes.kstx");
        EXPECT_EQ (s->SaveDocument (f.getFullPathName()), 0);
        juce::MemoryBlock bytes;
        EXPECT_TRUE (f.loadFileAsData (bytes));
        return bytes;
    }

    // Undo gives the document's bytes before the edit, redo those after it, twice over.
    void CheckUndoRedo (CScore* s, const juce::MemoryBlock& before)
    {
        const juce::MemoryBlock after = SavedBytes (s);
        EXPECT_NE (after, before) << "the edit changed nothing";
        for (int round = 0; round < 2; ++round)
        {
            CTaskRunner::Undo (*s);
            EXPECT_EQ (SavedBytes (s), before) << "undo, round " << round;
            CTaskRunner::Redo (*s);
            EXPECT_EQ (SavedBytes (s), after) << "redo, round " << round;
        }
    }

    // Closes every open score without saving.
    void CloseAllUnsaved()
    {
        answer = [] (const TModalRequest&) { return TModalAnswer { -1, {} }; };
        gDocManager.CloseAll();
        answer = nullptr;
    }

    static juce::String XmlOf (CScore* s)
    {
        juce::XmlElement root ("Score");
        s->WriteXml (root);
        return root.toString();
    }

    // Alerts and dialogs seen since the last call, as "title|message".
    std::vector<juce::String> TakeRequests()
    {
        std::vector<juce::String> out;
        for (const auto& r : m_requests)
            out.push_back (r.title + "|" + r.message);
        m_requests.clear();
        return out;
    }

    // A note at clock 0 of track 0, bar 0 of the shown score, selected or not.
    static CScoreItem* AddItem (int type, bool selected, int track = 0, int bar = 0)
    {
        CTrkBar* tb = gActiveScore->GetTrkBar (track, bar);
        CScoreItem* it = tb != nullptr ? tb->CreateItem (type, 0) : nullptr;
        if (it != nullptr)
            it->SetSelected (selected);
        if (selected)
            gActiveScore->FlaggedBars().Add (bar); // as the selection record would
        return it;
    }

    std::function<TModalAnswer (const TModalRequest&)> answer;
    std::vector<TModalRequest> m_requests;

private:
    std::unique_ptr<CScopedModalScript> m_script;
    TPreferences m_prefs;
    std::unique_ptr<TempHome> m_tempHome;
};
