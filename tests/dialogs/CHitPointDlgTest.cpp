// The hit point dialog: the time-code split and the undoable edit of one hit point.
#include "../commands/DocManagerFixture.h"
#include "dialogs/CHitPointDlg.h"

TEST (HitPointTimeCode, SplitsAtTheScoresRate)
{
    const struct
    {
        int ms, rate;
        int h, m, s, f;
    } cases[] = {
        { 3723500, 2, 1, 2, 3, 12 },  // 12.5 frames truncated
        { 90000, 3, 0, 1, 29, 29 },   // fewer real frames pass at 29.97 than 30 a second
        { 61500, 3, 0, 1, 1, 15 },    // the minute's first two labels are skipped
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
    EXPECT_DOUBLE_EQ (hp.m_videoPosition, 3723480.0); // 12 frames at 25 a second
    EXPECT_EQ (s->GetUndoText(), "Undo Edit Hit Point");
    s->Undo();
    ASSERT_TRUE (s->GetHitPoint (0, &hp));
    EXPECT_EQ (hp.GetText(), "Door");
    EXPECT_DOUBLE_EQ (hp.m_videoPosition, 3723500.0);
}

TEST_F (HitPointDlgTest, CancelAndANegativeIndexChangeNothingAndAnIndexPastTheEndAppends)
{
    CScore* s = Open();
    const int undo = s->GetUndoCount();
    AnswerDialog (false);
    RunEditHitPointDlg (0, pt);
    AnswerDialog (true);
    RunEditHitPointDlg (-1, pt);
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (s->GetNumHitPoints(), 1);

    AnswerDialog (true, [] (CHitPointDlg& d) {
        d.m_title.setText ("Crash", juce::dontSendNotification);
        d.m_fields[2].SetValue (5);
    });
    RunEditHitPointDlg (7, pt);
    EXPECT_EQ (shownTitle, ""); // a default hit point
    ASSERT_EQ (s->GetNumHitPoints(), 2);
    CHitPoint hp;
    ASSERT_TRUE (s->GetHitPoint (1, &hp));
    EXPECT_EQ (hp.GetText(), "Crash");
    EXPECT_DOUBLE_EQ (hp.m_videoPosition, 5000.0);
}
