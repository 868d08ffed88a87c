// The arrow-key nudge of the graphic view on an opened fixture: the selected heads' played time
// moves by one pixel's worth of clocks, a held key at most every 100 ms, as one "Nudge".
#include "../../commands/DocManagerFixture.h"
#include "TestPaths.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"
#include "views/linear/LinearBars.h"

namespace
{
class LinearNudgeTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        const juce::File f = File ("engraved-pages.kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (f));
        ASSERT_TRUE (gDocManager.OpenScore (f, false));
        CTrkBar* tb = gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, 0);
        CScoreItem* it = nullptr;
        ASSERT_TRUE (tb->GetNextAnyNote (it));
        m_note = static_cast<CRawNote*> (it);
        m_offset = m_note->GetHead (0)->offsetTime;
        gActiveScore->GetSelection()->AddItem (m_note, 0, tb, nullptr);
        m_note->Select();
        m_note->GetHead (0)->SetSelected (true);
        gDocManager.m_nudgeClock = [this] { return m_now; };
        LayoutLinearBars (20.0f); // 192 pixels a 4/4 measure: 10 clocks a pixel
    }
    void TearDown() override
    {
        gDocManager.m_nudgeClock = nullptr;
        gFlags[kFlagNudging] = 0;
        DocManagerTest::TearDown();
    }

    CRawNote* m_note = nullptr;
    int m_offset = 0;
    int64_t m_now = 100000;
};

TEST_F (LinearNudgeTest, AHeldRightArrowStepsOnePixelEveryHundredMilliseconds)
{
    const int undoCount = gActiveScore->GetUndoCount();
    const juce::KeyPress right (juce::KeyPress::rightKey);
    ASSERT_TRUE (NudgeSelection (right));
    EXPECT_EQ (m_note->GetHead (0)->offsetTime, m_offset + 10);
    m_now += 50; // the key repeats too soon: nothing
    EXPECT_TRUE (NudgeSelection (right));
    EXPECT_EQ (m_note->GetHead (0)->offsetTime, m_offset + 10);
    m_now += 60;
    EXPECT_TRUE (NudgeSelection (right));
    EXPECT_EQ (m_note->GetHead (0)->offsetTime, m_offset + 20);
    ASSERT_EQ (gActiveScore->GetUndoCount(), undoCount + 1);
    EXPECT_EQ (gActiveScore->GetUndoEntry (undoCount)->GetName(), "Nudge");
    CTaskRunner::Undo (*gActiveScore);
    // the measure's records are the saved ones again
    CTrkBar* tb = gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, 0);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb->GetNextAnyNote (it));
    EXPECT_EQ (static_cast<CRawNote*> (it)->GetHead (0)->offsetTime, m_offset);
}

TEST_F (LinearNudgeTest, OtherKeysOrNothingSelectedAreNotNudges)
{
    EXPECT_FALSE (NudgeSelection (juce::KeyPress (juce::KeyPress::upKey)));
    gActiveScore->GetSelection()->DeselectAll (gArtist);
    EXPECT_FALSE (NudgeSelection (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (m_note->GetHead (0)->offsetTime, m_offset);
}
} // namespace
