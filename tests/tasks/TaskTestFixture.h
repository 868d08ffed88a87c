#pragma once
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include "commands/CurrentRecords.h"
#include "support/FixturePlace.h"
#include "drawing/CArtist.h"
#include "TestPaths.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CCruise.h"
#include "score/DocumentFixture.h"
#include "tasks/CTaskRunner.h"

// Saving, comparing and the undo-redo round trip of any score.
namespace TaskCheck
{
// The document as it would be saved.
inline std::string Saved (CScore& s)
{
    juce::XmlElement root ("Score");
    s.WriteXml (root);
    return root.toString().toStdString();
}

// Compares two saved documents, reporting the first line that differs.
inline ::testing::AssertionResult SameDocument (const std::string& a, const std::string& b)
{
    if (a == b)
        return ::testing::AssertionSuccess();
    juce::StringArray la, lb;
    la.addLines (juce::String (a));
    lb.addLines (juce::String (b));
    for (int i = 0; i < std::max (la.size(), lb.size()); ++i)
        if (la[i] != lb[i])
            return ::testing::AssertionFailure() << "line " << i << ":\n  " << la[i] << "\n  " << lb[i];
    return ::testing::AssertionFailure() << "documents differ";
}

// Runs the task through the score, then undoes and redoes it twice, comparing the saved
// document with the one before (undone) and the one after the edit (redone). Returns the
// edited document.
inline std::string UndoRedo (CScore& s, CCruise* task, bool expectChange = true)
{
    const std::string before = Saved (s);
    const int count = s.GetUndoCount();
    CTaskRunner::DoTask (s, task);
    const std::string after = Saved (s);
    if (expectChange)
    {
        EXPECT_FALSE (after == before) << "the edit changed nothing";
        EXPECT_EQ (s.GetUndoCount(), count + 1);
    }
    for (int round = 0; round < 2; ++round)
    {
        CTaskRunner::Undo (s);
        EXPECT_TRUE (SameDocument (Saved (s), before)) << "undo, round " << round;
        CTaskRunner::Redo (s);
        EXPECT_TRUE (SameDocument (Saved (s), after)) << "redo, round " << round;
    }
    return after;
}
} // namespace TaskCheck

// Task tests on a real document: the fixture score is opened from its file, and every edit
// is checked by saving the document before and after it and after each undo and redo.
class TaskTest : public DocumentTest
{
protected:
    std::unique_ptr<CScore> m_score;

    void TearDown() override
    {
        if (gActiveScore == m_score.get())
            gActiveScore = nullptr;
        m_score.reset();
        DocumentTest::TearDown();
    }

    // Opens tests/fixtures/<name> (document text) as the active score.
    void OpenFixture (const char* name)
    {
        const juce::File text = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile (name);
        ASSERT_TRUE (text.existsAsFile()) << name;
        const juce::File f = WriteDocumentText ("Start.kstx", text.loadFileAsString());
        m_score = std::make_unique<CScore>();
        ASSERT_EQ (m_score->Open (f, gArtist, {}), 0);
        gActiveScore = m_score.get();
        m_score->Recalc (ProgramLayoutContext (m_score.get()));
        // items keep measures they take when first drawn (a text's box): take them now, as
        // the page view would, so that they do not count as an edit
        for (int t = 0; t < m_score->GetNumTracks(); ++t)
            for (int b = 0; b < m_score->GetNumBars(); ++b)
            {
                CTrkBar* tb = m_score->GetTrkBar (t, b);
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                    it->GetRect (FixturePlace (*tb, gArtist));
            }
    }

    static std::string Saved (CScore& s) { return TaskCheck::Saved (s); }
    static ::testing::AssertionResult SameDocument (const std::string& a, const std::string& b)
    {
        return TaskCheck::SameDocument (a, b);
    }
    std::string CheckUndoRedo (CCruise* task, bool expectChange = true)
    {
        return TaskCheck::UndoRedo (*m_score, task, expectChange);
    }
};
