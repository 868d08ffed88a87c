#include <gtest/gtest.h>
#include "TaskTestFixture.h"
#include "audio/CAudioEngine.h"
#include "audio/TBus.h"
#include "tasks/CScoreTask.h"
#include "support/ScopedAudioEngine.h"

namespace
{
class OrphanNodeTest : public TaskTest
{
protected:
    CScopedAudioEngine engine; // outlives the score, whose graph it holds
};
} // namespace

// A task's orphan nodes leave the score's graph when the task goes, unless a track plays one
// again; the graph of a score not selected is not touched.
TEST_F (OrphanNodeTest, DiscardedTaskReleasesTheNodesNoTrackUses)
{
    OpenFixture ("score/EveryRecord.xml");
    CScore& s = *m_score;
    s.InitAudioEngine (true);
    ASSERT_EQ (engine->GetCurrentSlot(), s.m_audioGraphSlot);
    const int unused = engine->CreateEffectNode (2001);
    ASSERT_GT (unused, 0);
    TBus* bus = engine->GetTrackBus (0);
    ASSERT_NE (bus, nullptr);
    const int used = bus->GetSourceNode(); // the instrument track 0 plays
    ASSERT_TRUE (engine->HasNodeProcessor (used));

    {
        CScoreTask t;
        t.Begin (&s, "Orphans");
        t.AddOrphanNode (unused);
        t.AddOrphanNode (used);
        t.AddOrphanNode (-1);
    }
    EXPECT_FALSE (engine->HasNodeProcessor (unused));
    EXPECT_TRUE (engine->HasNodeProcessor (used));

    // another graph selected: the ids of this score's graph are not looked up there
    const int other = engine->CreateScoreGraph();
    ASSERT_GE (other, 0);
    engine->SelectScoreGraph (other);
    const int inOther = engine->CreateEffectNode (2001);
    ASSERT_GT (inOther, 0);
    {
        CScoreTask t;
        t.Begin (&s, "Orphans");
        t.AddOrphanNode (inOther);
    }
    EXPECT_TRUE (engine->HasNodeProcessor (inOther));
    engine->SelectScoreGraph (s.m_audioGraphSlot);
}
