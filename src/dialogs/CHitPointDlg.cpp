#include "dialogs/CHitPointDlg.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/TimeCode.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "tasks/CScoreTask.h"

namespace
{
int FrameDivisor (int rate)
{
    static const int div[4] = { 24, 24, 25, 30 };
    return rate >= 0 && rate < 4 ? div[rate] : 30;
}

constexpr int kFieldLeft = 100, kFieldTop = 56, kFieldWidth = 30, kFieldStep = 31;
} // namespace

void SplitTimeCode (int ms, int rate, int* hours, int* minutes, int* seconds, int* frames)
{
    TTimeCode tc {};
    // 29.97 is shown as the plain count at that rate; the drop-frame labels are added below
    MsToTimeCode (ms, rate == 3 ? 2 : rate, tc);
    *hours = tc.hours;
    *minutes = tc.minutes;
    *seconds = tc.seconds;
    *frames = tc.frames;
    if (rate != 3)
        return;
    *frames = (int) ((float) (ms % 1000) * 29.97f / 1000.0f);
    // two frame labels are skipped at each minute but every tenth
    if (ms % 3600000 >= 60000 && *minutes % 10 != 0)
        *frames += 2;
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
    if (! score->GetHitPoint (index, &hp))
        hp = CHitPoint();
    const int rate = score->m_timeCodeFrames;
    int parts[4] = { 0, 0, 0, 0 };
    SplitTimeCode (juce::jmax (0, (int) hp.m_videoPosition), rate, &parts[0], &parts[1], &parts[2], &parts[3]);

    CHitPointDlg dlg;
    dlg.CreateControls();
    dlg.m_title.setText (hp.GetText(), juce::dontSendNotification);
    for (int i = 0; i < 4; ++i)
        dlg.m_fields[i].SetValue (parts[i]);
    if (dlg.RunAtPoint (TRANS ("Edit Hit Point"), { pt[0], pt[1] }) <= 0)
        return;
    for (auto& f : dlg.m_fields)
        f.hideEditor (false);
    // a negative index names no hit point: no undo entry for an edit that stores nothing
    if (index < 0)
        return;
    auto task = std::make_unique<CScoreTask>();
    if (! task->Begin (score, "Edit Hit Point"))
        return;
    task->SaveHitPoints();
    score->AddTask (task.release());
    hp.SetText (dlg.m_title.getText());
    hp.m_videoPosition = dlg.m_fields[0].GetValue() * 3600000.0 + dlg.m_fields[1].GetValue() * 60000.0
                         + dlg.m_fields[2].GetValue() * 1000.0 + dlg.m_fields[3].GetValue() * 1000 / FrameDivisor (rate);
    score->SetHitPoint (index, hp);
    gDocManager.Repaint (false);
}
