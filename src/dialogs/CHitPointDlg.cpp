/*
 * Edits the title and time of one hit point in a small dialog and stores them as one undo step.
 * RunEditHitPointDlg reads the record, splits its milliseconds at the score's rate, fills the
 * dialog and runs it. The dialog never touches the score; after Done the old hit points are saved
 * in a task before the new record goes in.
 */
#include "dialogs/CHitPointDlg.h"
#include "commands/CurrentRecords.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/TimeCode.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "tasks/CScoreTask.h"

namespace
{
constexpr int kFieldLeft = 100, kFieldTop = 56, kFieldWidth = 30, kFieldStep = 31;
} // namespace

void SplitTimeCode (int ms, int rate, int* hours, int* minutes, int* seconds, int* frames)
{
    TTimeCode tc {};
    // 29.97 drop frame is labelled as video shows it: frames 0 and 1 skipped at each minute
    // but every tenth, so no frame above 29 and the labels keep step with the clock
    MsToTimeCode (ms, rate, tc);
    *hours = tc.hours;
    *minutes = tc.minutes;
    *seconds = tc.seconds;
    *frames = tc.frames;
}

CHitPointDlg::CHitPointDlg() : CDialog ({}) {}

void CHitPointDlg::CreateControls()
{
    SetDialogSize (350, 100);
    CDialog::CreateControls();
    AddLabel (&m_titleLabel, { 10, 20, kFieldLeft - 16, 19 }, true, TRANS ("Title") + ":", 2);
    AddEditBox (&m_title, this, { kFieldLeft, 20, 150, 19 }, true);
    AddLabel (&m_timeLabel, { 10, kFieldTop, kFieldLeft - 16, 19 }, true, TRANS ("Time code") + ":", 2);
    static const int maxima[4] = { 99, 59, 59, 29 };
    for (int i = 0; i < 4; ++i)
    {
        AddNumeric (&m_fields[i], this, { kFieldLeft + i * kFieldStep, kFieldTop, kFieldWidth, 19 }, true, false);
        m_fields[i].SetRangeAndValue (0, 0, maxima[i]);
    }
    m_editOnOpen = &m_title;
    startTimer (100);
}

void CHitPointDlg::paint (juce::Graphics& g)
{
    CDialog::paint (g);
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (CTheme::UIFont (12.0f));
    static const char* letters[4] = { "H", "M", "S", "F" };
    // The letters use the fields' left edge and step, so they stay centred over them. Each box is
    // 14 high and ends 4 pixels above its field.
    for (int i = 0; i < 4; ++i)
        g.drawText (letters[i], kFieldLeft + i * kFieldStep, kFieldTop - 4 - 14, kFieldWidth, 14,
                    juce::Justification::centredBottom);
}

void CHitPointDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (1);
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

void RunEditHitPointDlg (int index, const int* pt)
{
    CScore* score = gMainScore;
    if (score == nullptr)
        return;
    CHitPoint hp;
    // A failed lookup starts from a fresh record, which is how an index past the end opens as a
    // new hit point.
    if (! score->GetHitPoint (index, &hp))
        hp = CHitPoint();
    const int rate = score->m_timeCodeFrames;
    int parts[4] = { 0, 0, 0, 0 };
    SplitTimeCode (juce::jmax (0, (int) hp.m_videoPosition), rate, &parts[0], &parts[1], &parts[2], &parts[3]);

    CHitPointDlg dlg;
    // Must come before the values are filled in, as it sets the four ranges and resets each field
    // to 0.
    dlg.CreateControls();
    dlg.m_title.setText (hp.GetText(), juce::dontSendNotification);
    for (int i = 0; i < 4; ++i)
        dlg.m_fields[i].SetValue (parts[i]);
    if (dlg.RunAtPoint (TRANS ("Edit Hit Point"), { pt[0], pt[1] }) <= 0)
        return;
    // Closes an editor still open in a field and keeps its text, so a number typed just before
    // Done counts.
    for (auto& f : dlg.m_fields)
        f.hideEditor (false);
    // a negative index names no hit point: no undo entry for an edit that stores nothing
    if (index < 0)
        return;
    // The unique_ptr frees the task if Begin fails; after a successful Begin it is released to the
    // score.
    auto task = std::make_unique<CScoreTask>();
    if (! task->Begin (score, "Edit Hit Point"))
        return;
    // Has to precede SetHitPoint, or undo would hold the edited state.
    task->SaveHitPoints();
    score->AddTask (task.release());
    hp.SetText (dlg.m_title.getText());
    // At 25 frames a second, 1030 ms shows as 1 second and 0 frames; converting that back would
    // move the hit point to 1000 ms.
    const TTimeCode typed { dlg.m_fields[0].GetValue(), dlg.m_fields[1].GetValue(), dlg.m_fields[2].GetValue(),
                            dlg.m_fields[3].GetValue() };
    // untouched fields keep the time: the shown frame is truncated
    if (typed.hours != parts[0] || typed.minutes != parts[1] || typed.seconds != parts[2] || typed.frames != parts[3])
        hp.m_videoPosition = (double) TimeCodeToMs (typed, rate);
    score->SetHitPoint (index, hp);
    gDocManager.Repaint (false);
}
