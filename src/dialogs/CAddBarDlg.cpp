/*
 * Builds one of two layouts, insert or delete, and keeps the task's bar range and count in step
 * with the fields. Edits arrive in labelTextChanged, which turns printed numbers into indexes and
 * derives the count; buttonClicked handles the end-of-score shortcut and checks the values before
 * closing. The dialog ends with 1 for Done and 0 for Cancel. The before/after choice stays in
 * m_bAfter and is not written to the task here.
 */
#include "dialogs/CAddBarDlg.h"
#include "app/Helpers.h"
#include "controls/CTheme.h"
#include "items/CBarNumber.h"
#include "score/CScore.h"
#include "tasks/CInsertMeasureTask.h"

CAddBarDlg::CAddBarDlg (CInsertMeasureTask* task, bool insert) : CDialog ({}), m_pTask (task), m_bInsert (insert) {}

int CAddBarDlg::NumBars() const
{
    // Gives 0 without a task or score; NumberOf and IndexOf have no such test and need a task.
    return m_pTask != nullptr && m_pTask->GetScore() != nullptr ? m_pTask->GetScore()->GetNumBars() : 0;
}

// The fields show and take the numbers the page prints (a pickup is 0); the task counts indexes.
int CAddBarDlg::NumberOf (int index) const { return CBarNumber::GetPrintedNumber (m_pTask->GetScore(), index); }

int CAddBarDlg::IndexOf (int number) const { return CBarNumber::FindPrintedBar (m_pTask->GetScore(), number); }

juce::Image CAddBarDlg::MakeEndOfScoreImage()
{
    juce::Image image (juce::Image::ARGB, 22, 16, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    g.drawArrow ({ 1.0f, 8.0f, 14.0f, 8.0f }, 1.5f, 7.0f, 7.0f);
    g.fillRect (15, 2, 1, 12);
    g.fillRect (18, 2, 3, 12);
    return image;
}

void CAddBarDlg::CreateControls()
{
    const juce::Font font = CTheme::UIFont (15.0f);
    if (m_bInsert)
    {
        SetDialogSize (310, 80);
        CDialog::CreateControls();
        AddLabel (&m_label1, { 10, 10, 60, 20 }, true, TRANS ("Insert"), 1, &font);
        AddNumeric (&m_count, this, { m_label1.getRight() + 4, 10, 40, 20 }, true, false);
        m_count.SetRangeAndValue (m_pTask->m_count, 1, m_maximum);
        AddLabel (&m_label2, { m_count.getRight() + 4, 10, 100, 20 }, true, TRANS ("measure(s)"), 1, &font);
        AddButton (&m_before, this, { 10, 36, 200, 18 }, false, TRANS ("Before current measure"));
        AddButton (&m_afterBtn, this, { 10, 58, 200, 18 }, false, TRANS ("After current measure"));
        // The two buttons are set as a pair from m_bAfter, without notification, so showing the
        // state does not count as a click.
        m_before.setToggleState (! m_bAfter, juce::dontSendNotification);
        m_afterBtn.setToggleState (m_bAfter, juce::dontSendNotification);
        m_focusOnOpen = &m_count;
    }
    else
    {
        SetDialogSize (390, 60);
        CDialog::CreateControls();
        const int n = NumBars();
        // Both fields share the printed numbers of the first and last bar as limits; jmax keeps
        // the upper limit from falling below the lower one.
        const int lowest = NumberOf (0), highest = juce::jmax (lowest, NumberOf (n - 1));
        AddLabel (&m_label1, { 10, 10, 120, 20 }, true, TRANS ("Delete measure(s)"), 1, &font);
        AddNumeric (&m_from, this, { m_label1.getRight() + 4, 10, 50, 20 }, true, false);
        // the last measure can be the first one deleted; Done refuses a range of all measures
        m_from.SetRangeAndValue (NumberOf (m_pTask->m_firstBar), lowest, highest);
        AddLabel (&m_label2, { m_from.getRight() + 4, 10, 30, 20 }, true, TRANS ("to"), 1, &font);
        AddNumeric (&m_to, this, { m_label2.getRight() + 4, 10, 50, 20 }, true, false);
        m_to.SetRangeAndValue (NumberOf (m_pTask->m_lastBar), lowest, highest);
        m_endBtn.Create ("EOS_png", this, this, 1, 0);
        // The drawn arrow stands in when the named picture gives no valid image.
        if (! m_endBtn.m_image.isValid())
            m_endBtn.m_image = MakeEndOfScoreImage();
        m_endBtn.setBounds (m_to.getRight() + 6, 8, 30, 24);
        m_endBtn.setTooltip (TRANS ("End of score"));
        m_focusOnOpen = &m_from;
    }
    startTimer (100);
}

void CAddBarDlg::buttonClicked (juce::Button* button)
{
    CInsertMeasureTask& t = *m_pTask;
    if (button == &m_doneBtn)
    {
        if (m_bInsert)
        {
            // The field is read once more and clamped, so a value of 250 reaches the task as 100.
            t.m_count = juce::jlimit (1, 100, m_count.GetValue());
        }
        else
        {
            // Running the range handler by hand brings the task up to date with both fields before
            // its count is tested.
            labelTextChanged (&m_to);
            // the score keeps at least one measure
            if (t.m_count >= NumBars())
            {
                // In a score of 4 bars, the range 1 to 4 gives a count of 4 and is refused; the
                // dialog stays open.
                Beep();
                return;
            }
        }
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (button == &m_before)
        m_bAfter = false;
    else if (button == &m_afterBtn)
        m_bAfter = true;
    else if (button == &m_endBtn)
    {
        // The range is set by index here: with 32 bars and first index 28, the last index becomes
        // 31 and the count 4.
        const int n = NumBars();
        m_to.SetValue (NumberOf (n - 1));
        t.m_lastBar = n - 1;
        t.m_count = n - t.m_firstBar;
        return;
    }
    m_before.setToggleState (! m_bAfter, juce::dontSendNotification);
    m_afterBtn.setToggleState (m_bAfter, juce::dontSendNotification);
}

void CAddBarDlg::labelTextChanged (juce::Label* label)
{
    CInsertMeasureTask& t = *m_pTask;
    if (label == &m_count)
    {
        t.m_count = m_count.GetValue();
        // Done is off while the count is outside 1 to 100.
        m_doneBtn.setEnabled (t.m_count > 0 && t.m_count <= 100);
    }
    else if (label == &m_from || label == &m_to)
    {
        const int from = m_from.GetValue();
        // The end follows the start upwards: from 9 with to 5 turns into 9 to 9.
        if (m_to.GetValue() < from)
            m_to.SetValue (from);
        t.m_firstBar = IndexOf (from);
        // Holding the last index at or above the first keeps the count at 1 or more; indexes 4 and
        // 7 give 4.
        t.m_lastBar = juce::jmax (t.m_firstBar, IndexOf (m_to.GetValue()));
        t.m_count = t.m_lastBar - t.m_firstBar + 1;
    }
}
