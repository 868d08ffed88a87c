// The hit point dialog: the time-code split and the undoable edit of one hit point.
#include "../commands/DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "controls/TimeCode.h"
#include "dialogs/CHitPointDlg.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Checks the conversion between milliseconds and hour, minute, second and frame fields, then the
// dialog that edits a hit point through those fields. The first two tests need no score: they
// split times at each rate from 0 to 4 and join them again with JoinFields. The dialog tests call
// Open for a score with one hit point at rate 2, set the reply with AnswerDialog and then call
// RunEditHitPointDlg, which stores its result in the score. A frame lasts many milliseconds, so
// splitting loses the remainder, and much here guards what happens to it.
int JoinFields (int h, int m, int s, int f, int rate)
{
    return (int) TimeCodeToMs (TTimeCode { h, m, s, f }, rate);
}
} // namespace

TEST (HitPointTimeCode, SplitsAtTheScoresRate)
{
    const struct
    {
        int ms, rate;
        int h, m, s, f;
    } cases[] = {
        { 3723500, 2, 1, 2, 3, 12 },  // 12.5 frames truncated
        { 60060, 3, 0, 1, 0, 2 },     // the first label of a minute that drops two
        { 90000, 3, 0, 1, 29, 29 },   // drop-frame labels run behind the clock
        { 61500, 3, 0, 1, 1, 15 },
        { 600000, 3, 0, 10, 0, 0 },   // every tenth minute drops none
        { 59999, 4, 0, 0, 59, 29 },
        { 1001, 0, 0, 0, 1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        int h = -1, m = -1, s = -1, f = -1;
        SplitTimeCode (c.ms, c.rate, &h, &m, &s, &f);
        EXPECT_EQ (h, c.h);
        EXPECT_EQ (m, c.m);
        EXPECT_EQ (s, c.s);
        EXPECT_EQ (f, c.f);
    }
}

TEST (HitPointTimeCode, ReadingTheFieldsBackGivesTheSameFields)
{
    // Several times sit in pairs on either side of an edge: 60059 and 60060 around the start of
    // minute 1 at rate 3, 599999 and 600000 around minute 10.
    const int times[] = { 0, 999, 1001, 41, 42, 59999, 60000, 60059, 60060, 90000, 599999, 600000, 660066, 3723500, 7199999 };
    for (int rate = 0; rate <= 4; ++rate)
        for (int ms : times)
        {
            SCOPED_TRACE (juce::String (rate) + " " + juce::String (ms));
            int f[4], g[4];
            SplitTimeCode (ms, rate, &f[0], &f[1], &f[2], &f[3]);
            // Joining has to round a frame's start up to a whole millisecond. At rate 3 frame 1
            // starts at 33.37 ms, so 33 would split to frame 0 again, while 34 stays in frame 1.
            const int back = JoinFields (f[0], f[1], f[2], f[3], rate);
            EXPECT_LE (back, ms) << "the first millisecond of the shown frame";
            SplitTimeCode (back, rate, &g[0], &g[1], &g[2], &g[3]);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ (g[i], f[i]) << i;
        }
    // no drop-frame label past 29 over the first eleven minutes
    int highest = 0, frames = 0, h, m, sec;
    // A step of 7 ms is shorter than a frame of about 33 ms, so no frame is skipped.
    for (int ms = 0; ms < 660000; ms += 7)
    {
        SplitTimeCode (ms, 3, &h, &m, &sec, &frames);
        highest = std::max (highest, frames);
    }
    EXPECT_EQ (highest, 29);
    // minute 1 starts at label 2, minute 10 at label 0
    SplitTimeCode (JoinFields (0, 1, 0, 2, 3) - 1, 3, &h, &m, &sec, &frames);
    EXPECT_EQ (m, 0);
    // Minute 10 starts with frame 17982, at 599999.4 ms, which joins to 600000. One millisecond
    // less is still the last frame of minute 9.
    SplitTimeCode (JoinFields (0, 10, 0, 0, 3) - 1, 3, &h, &m, &sec, &frames);
    EXPECT_EQ (m, 9);
    EXPECT_EQ (frames, 29);
}

namespace
{
class HitPointDlgTest : public DocManagerTest
{
protected:
    CScore* Open()
    {
        EXPECT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Film.kstx", 1, 2), false));
        CScore* s = gMainScore;
        s->m_timeCodeFrames = 2; // 25 frames a second
        CHitPoint hp;
        hp.SetText ("Door");
        // This is 1:02:03 and 12.5 frames at 25 a second. The half frame cannot be shown, so a
        // time rebuilt from the fields differs from the stored one.
        hp.m_videoPosition = 3723500.0;
        s->AddHitPoint (hp);
        return s;
    }
    // Answers the dialog with Done (after `edit`) or Cancel; keeps the fields it showed.
    void AnswerDialog (bool done, std::function<void (CHitPointDlg&)> edit = {})
    {
        answer = [this, done, edit] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CHitPointDlg*> (r.component);
            if (dlg == nullptr)
                return TModalAnswer {};
            title = r.title;
            shownTitle = dlg->m_title.getText();
            for (int i = 0; i < 4; ++i)
                shown[i] = dlg->m_fields[i].GetValue();
            if (edit)
                edit (*dlg);
            return TModalAnswer { done ? 1 : 0, {} };
        };
    }
    juce::String title, shownTitle;
    // -1 marks fields never read, since 0 is a valid value.
    int shown[4] = { -1, -1, -1, -1 };
    const int pt[2] = { 100, 100 };
};
} // namespace

TEST_F (HitPointDlgTest, DoneStoresTheTitleAndTimeAsOneUndoStep)
{
    CScore* s = Open();
    AnswerDialog (true, [] (CHitPointDlg& d) { d.m_title.setText ("Window", juce::dontSendNotification); });
    RunEditHitPointDlg (0, pt);
    EXPECT_EQ (title, "Edit Hit Point");
    EXPECT_EQ (shownTitle, "Door");
    EXPECT_EQ (shown[0], 1);
    EXPECT_EQ (shown[1], 2);
    EXPECT_EQ (shown[2], 3);
    EXPECT_EQ (shown[3], 12);
    CHitPoint hp;
    ASSERT_TRUE (s->GetHitPoint (0, &hp));
    EXPECT_EQ (hp.GetText(), "Window");
    // Joining the shown fields would give 3723480, because 12 frames are 480 ms; the stored time
    // survives only if unchanged fields are not written back.
    EXPECT_DOUBLE_EQ (hp.m_videoPosition, 3723500.0) << "untouched fields keep the time";
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Hit Point");
    CTaskRunner::Undo (*s);
    ASSERT_TRUE (s->GetHitPoint (0, &hp));
    EXPECT_EQ (hp.GetText(), "Door");
    EXPECT_DOUBLE_EQ (hp.m_videoPosition, 3723500.0);
}

TEST_F (HitPointDlgTest, AChangedFrameIsReadBackAtItsFirstMillisecond)
{
    CScore* s = Open();
    AnswerDialog (true, [] (CHitPointDlg& d) { d.m_fields[3].SetValue (13); });
    RunEditHitPointDlg (0, pt);
    CHitPoint hp;
    ASSERT_TRUE (s->GetHitPoint (0, &hp));
    // 13 frames of 40 ms are 520 ms, and the old half frame is dropped.
    EXPECT_DOUBLE_EQ (hp.m_videoPosition, 3723520.0);

    // at 29.97 drop frame a time that is not changed stays where it was
    s->m_timeCodeFrames = 3;
    hp.m_videoPosition = 90000.0;
    s->SetHitPoint (0, hp);
    AnswerDialog (true);
    RunEditHitPointDlg (0, pt);
    EXPECT_EQ (shown[3], 29);
    ASSERT_TRUE (s->GetHitPoint (0, &hp));
    // The shown label, 1:29 and 29 frames, starts at about 89990 ms, so writing it back would move
    // the hit point by 10 ms.
    EXPECT_DOUBLE_EQ (hp.m_videoPosition, 90000.0);
}

TEST_F (HitPointDlgTest, CancelAndANegativeIndexChangeNothingAndAnIndexPastTheEndAppends)
{
    CScore* s = Open();
    const int undo = s->GetUndoCount();
    AnswerDialog (false);
    RunEditHitPointDlg (0, pt);
    // The reply is Done this time, so it is the index of -1 alone that prevents a change.
    AnswerDialog (true);
    RunEditHitPointDlg (-1, pt);
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (s->GetNumHitPoints(), 1);

    AnswerDialog (true, [] (CHitPointDlg& d) {
        d.m_title.setText ("Crash", juce::dontSendNotification);
        d.m_fields[2].SetValue (5);
    });
    // With one hit point stored, index 7 adds the new one at index 1 and leaves no gap.
    RunEditHitPointDlg (7, pt);
    EXPECT_EQ (shownTitle, ""); // a default hit point
    ASSERT_EQ (s->GetNumHitPoints(), 2);
    CHitPoint hp;
    ASSERT_TRUE (s->GetHitPoint (1, &hp));
    EXPECT_EQ (hp.GetText(), "Crash");
    EXPECT_DOUBLE_EQ (hp.m_videoPosition, 5000.0);
}
