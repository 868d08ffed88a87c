/*
 * Edits a chord frame in place: the controls write straight into the frame, and Changed then has
 * the task repaint the score. RunEditChordDlg brackets this by keeping the frame's bytes, saving
 * the cursor's track bar when there is a score, and running the dialog. Done passes the task to
 * the score; another ending copies the bytes back. The pane works on the same frame and task
 * pointers, so both have to outlive the dialog.
 */
#include "tasks/CGuitarFrameDlg.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include "items/CGuitarFrame.h"
#include "score/CScore.h"
#include "score/TScoreCursor.h"
#include "tasks/CScoreTask.h"

CGuitarFrameDlg::CGuitarFrameDlg() : CDialog ("Edit Chord") {}

void CGuitarFrameDlg::Init (CGuitarFrame* frame, CScoreTask* task)
{
    m_pFrame = frame;
    m_pTask = task;
    SetDialogSize (400, 396);
    CDialog::CreateControls();
    const juce::String always = TRANS ("Always Display") + ":";
    const int b = juce::Font (15.0f).getStringWidth (always);
    AddButton (&m_useText, this, { 10, 10, b + 20, 16 }, false, always);
    // Set without notification, as are the controls below, so that filling the dialog does not run
    // the handlers that write to the frame.
    m_useText.setToggleState (frame->UsesInternalText(), juce::dontSendNotification);
    AddEditBox (&m_text, this, { b + 30, 10, std::max (40, 280 - b), 19 }, true);
    m_text.setText (frame->GetText(), juce::dontSendNotification);
    AddButton (&m_alwaysShow, this, { 10, 34, 150, 16 }, false, TRANS ("Always Show Frame"));
    m_alwaysShow.setToggleState (frame->alwaysShow != 0, juce::dontSendNotification);

    AddLabel (&m_fretLabel, { 10, 64, b + 10, 20 }, true, TRANS ("Fret Position") + ":", 2);
    AddComboBox (&m_startFret, this, { b + 30, 64, 40, 20 }, true);
    for (int i = 1; i <= 24; ++i)
        m_startFret.addItem (juce::String (i), i);
    // startFret counts from zero while the list shows numbers from one: a stored 4 selects the
    // entry "5".
    m_startFret.setSelectedItemIndex (frame->startFret, juce::dontSendNotification);
    AddLabel (&m_fretsLabel, { 10, 88, b + 10, 20 }, true, always, 2);
    AddComboBox (&m_minFrets, this, { b + 30, 88, 150, 20 }, true);
    for (int i = 0; i < 4; ++i)
        m_minFrets.addItem (" " + TRANS ("At Least " + juce::String (i + 3) + " Frets"), i + 1);
    // The entries stand for 3 to 6 frets, so a stored minimum of 5 selects index 2.
    m_minFrets.setSelectedItemIndex (frame->minNumFrets - 3, juce::dontSendNotification);

    m_pane.m_pFrame = frame;
    m_pane.m_pTask = task;
    AddChildAt (&m_pane, 10, 118, 300, 200);
    const char* help[4] = { "Click on fret position to place a dot.", "Click at top to toggle between 0 and X.",
                            "Shift click two dots to connect them with a barre.",
                            "Click rectangles at bottom to add fingering." };
    for (int i = 0; i < 4; ++i)
        AddLabel (&m_help[i], { 10, 118 + 200 + 8 + 15 * i, 380, 15 }, true, TRANS (help[i]), 1);
}

void CGuitarFrameDlg::Changed (bool repaintPane)
{
    // The task is null for a frame without a score; then there is nothing but the pane to repaint.
    if (m_pTask != nullptr)
        m_pTask->Update();
    if (repaintPane)
        m_pane.repaint();
}

void CGuitarFrameDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn || button == &m_cancelBtn)
    {
        // RunEditChordDlg takes a result of 0 or less as Cancel.
        EndDialog (button == &m_doneBtn ? 1 : 0);
        return;
    }
    if (button == &m_useText)
        m_pFrame->SetUseInternalText (m_useText.getToggleState());
    else if (button == &m_alwaysShow)
        m_pFrame->alwaysShow = m_alwaysShow.getToggleState() ? 1 : 0;
    else
        return;
    Changed (true);
}

void CGuitarFrameDlg::labelTextChanged (juce::Label* label)
{
    if (label != &m_text)
        return;
    m_pFrame->SetText (m_text.getText());
    Changed (false);
}

void CGuitarFrameDlg::comboBoxChanged (juce::ComboBox* box)
{
    const int index = box->getSelectedItemIndex();
    // With nothing selected the index is -1, which would wrap to 255 in startFret's byte.
    if (index < 0)
        return;
    if (box == &m_startFret)
        m_pFrame->startFret = (uint8_t) index;
    else if (box == &m_minFrets)
    {
        m_pFrame->minNumFrets = (uint8_t) (index + 3);
        // a dot below the chosen count keeps its row
        int frets = m_pFrame->minNumFrets;
        // The minimum and the drawn count can differ: with "At Least 4 Frets" chosen and a dot at
        // position 6, minNumFrets is 4 and numFrets 6.
        for (int s = 0; s < m_pane.NumColumns(); ++s)
            frets = std::max<int> (frets, m_pFrame->fretPos[s]);
        m_pFrame->numFrets = (uint8_t) frets;
    }
    else
        return;
    Changed (true);
}

bool RunEditChordDlg (CScore* score, CGuitarFrame* frame, const juce::Rectangle<int>& screenRect)
{
    if (frame == nullptr)
        return false;
    // everything after the dispatch pointer
    constexpr size_t kSkip = sizeof (void*);
    uint8_t kept[CGuitarFrame::kLength];
    // Taken before the dialog opens, since the controls change the live frame.
    std::memcpy (kept, frame->Bytes() + kSkip, CGuitarFrame::kLength - kSkip);
    std::unique_ptr<CScoreTask> task;
    if (score != nullptr)
    {
        const TScoreCursor* c = score->ValidateCurrent();
        task = std::make_unique<CScoreTask>();
        // without the snapshot there would be no undo: open nothing
        if (! task->Begin (score, "Edit Chord") || ! task->SaveTrkBar (c->m_track, c->m_bar))
            return false;
    }
    CGuitarFrameDlg dlg;
    dlg.Init (frame, task.get());
    if (dlg.RunPointingAt (TRANS ("Edit Chord"), screenRect) <= 0)
    {
        // Puts back the pane's edits along with the dialog's own; the update after it repaints the
        // score with the restored frame.
        std::memcpy (frame->Bytes() + kSkip, kept, CGuitarFrame::kLength - kSkip);
        if (task != nullptr)
            task->Update();
        return false;
    }
    // release() gives the task up to the score. On the other paths the unique_ptr destroys it, so
    // Cancel adds no undo step.
    if (task != nullptr)
        score->AddTask (task.release());
    return true;
}
