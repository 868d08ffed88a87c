// A score with and without the document layer around it: what the model hands to its host.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>
#include "../score/ScoreFixture.h"
#include "items/CRawNote.h"
#include "playback/CMidiDrop.h"
#include "playback/TImportInfo.h"
#include "score/CDocumentHost.h"
#include "tasks/CScoreTask.h"

namespace
{
// Installs a host (null: none) for a test's lifetime and puts back the one it replaced.
struct TScopedHost
{
    explicit TScopedHost (CDocumentHost* host) : previous (InstallDocumentHost (host)) {}
    ~TScopedHost() { InstallDocumentHost (previous); }
    CDocumentHost* previous;
};

// Frees tasks as the document manager does and keeps the order it was asked to.
struct TFreeingHost : CDocumentHost
{
    void FreeTask (CScoreTask* task) override
    {
        freed.push_back (task);
        delete task;
    }
    std::vector<const CScoreTask*> freed;
};

int Heads (CTrkBar* tb)
{
    int n = 0;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        if (it->IsLive() && (it->IsNote() || it->IsRawNote()))
            n += static_cast<CRawNote*> (it)->m_numParts;
    return n;
}
} // namespace

TEST (DocumentHostTest, WithoutADocumentLayerADroppedFileIsNotatedWithoutAnUndoStep)
{
    TScopedHost none (nullptr);
    auto s = MakeScore (1, 4);
    TImportInfo info;
    TImportInfo::TNote n;
    n.event.tick = 0;
    n.event.status = 0x90;
    n.event.data1 = 60;
    n.event.data2 = 100;
    n.length = 480;
    info.notes.push_back (n);
    n.event.tick = 960;
    n.event.data1 = 64;
    info.notes.push_back (n);
    s->SetCurrent (0, 0, 1, -1);
    CMidiDrop::ImportDroppedNotes (*s, info);
    EXPECT_EQ (s->GetUndoCount(), 0);
    EXPECT_EQ (s->GetCurrentTask(), nullptr);
    EXPECT_EQ (Heads (s->GetTrkBar (0, 1)), 2);
    EXPECT_EQ (Heads (s->GetTrkBar (0, 0)), 0);
}

// The undo list holds program-layer tasks: it frees them through the host, each exactly once,
// when the list is trimmed at its limit, when the last step is dropped and when the score goes.
TEST (DocumentHostTest, TheUndoListFreesEveryStepOnceThroughTheHost)
{
    TFreeingHost host;
    TScopedHost installed (&host);
    std::vector<const CScoreTask*> made;
    {
        auto s = MakeScore (1, 2);
        for (int i = 0; i <= CScore::kUndoLimit; ++i)
        {
            auto* task = new CScoreTask();
            made.push_back (task);
            s->AddTask (task);
        }
        // the list was full: the oldest steps went to make room
        ASSERT_EQ ((int) host.freed.size(), CScore::kUndoDrop);
        EXPECT_TRUE (std::equal (host.freed.begin(), host.freed.end(), made.begin()));
        EXPECT_EQ (s->GetUndoCount(), CScore::kUndoLimit + 1 - CScore::kUndoDrop);

        s->DeleteLastTask();
        ASSERT_EQ ((int) host.freed.size(), CScore::kUndoDrop + 1);
        EXPECT_EQ (host.freed.back(), made.back());
        EXPECT_EQ (s->GetCurrentTask(), nullptr);
    }
    ASSERT_EQ (host.freed.size(), made.size());
    EXPECT_EQ (std::set<const CScoreTask*> (host.freed.begin(), host.freed.end()).size(), made.size());
}

