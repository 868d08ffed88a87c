/*
 * Lets the user set strings, fret position, span and capo for a tablature task, working directly
 * on that task's fields. CreateControls fills the controls from the task and then calls
 * LoadTuning, which a change of instrument calls again. LoadTuning writes to the task at once,
 * while the other choices reach the task and the gTab globals only when Done is pressed.
 */
#include "tasks/CTabDlg.h"
#include "libraries/TabTunings.h"
#include "tasks/CTablatureTask.h"

CTabDlg::CTabDlg (CTablatureTask* task) : CDialog ("Tablature Settings"), m_pTask (task) {}

void CTabDlg::CreateControls()
{
    CTablatureTask& t = *m_pTask;
    SetDialogSize (390, t.m_bNewTrack ? 250 : 210);
    CDialog::CreateControls();
    // The instrument row of a new track takes 30 pixels, so everything below it moves down from 10
    // to 40.
    const int top = t.m_bNewTrack ? 40 : 10;
    if (t.m_bNewTrack)
    {
        AddLabel (&m_instrumentLabel, { 10, 10, 90, 20 }, true, TRANS ("Instrument") + ":", 2);
        AddComboBox (&m_instrument, this, { 104, 10, 230, 20 }, true);
        // Item ids start at 1 because JUCE keeps 0 for no selection.
        for (int i = 0; i < GetNumTabTunings(); ++i)
            m_instrument.addItem (GetTabTuningName (i), i + 1);
        m_instrument.setSelectedItemIndex (t.m_tuningIndex, juce::dontSendNotification);
    }
    AddGroupBox (&m_tuningBox, { 10, top, 150, 8 * 24 + 40 }, true, TRANS ("Tuning"));
    AddLabel (&m_stringHeader, { 20, top + 18, 50, 18 }, true, TRANS ("String"), 1);
    AddLabel (&m_pitchHeader, { 80, top + 18, 60, 18 }, true, TRANS ("Pitch"), 1);
    for (int i = 0; i < 8; ++i)
    {
        AddLabel (&m_stringLabels[i], { 20, top + 40 + 24 * i, 40, 19 }, true, juce::String (i + 1), 1);
        AddNumeric (&m_pitches[i], this, { 80, top + 40 + 24 * i, 40, 19 }, true, false);
        // strings the row leaves out keep what they have
        m_pitches[i].SetRangeAndValue (t.m_stringPitch[i], 0, 127);
    }
    // Must follow the loop above: it sets, shows and hides the pitch fields and shrinks the box
    // around them.
    LoadTuning (t.m_tuningIndex);

    AddGroupBox (&m_fretBox, { 170, top, 210, 110 }, true, TRANS ("Fret Position"));
    AddButton (&m_floating, this, { 180, top + 22, 90, 16 }, false, TRANS ("Floating"));
    AddButton (&m_fixed, this, { 180, top + 44, 70, 16 }, false, TRANS ("Fixed"));
    AddNumeric (&m_fixedFret, this, { 254, top + 42, 36, 19 }, true, false);
    // Frets are shown counting from 1: a low fret of 0 reads as 1, and Done subtracts the 1 again.
    m_fixedFret.SetRangeAndValue (t.m_lowFret + 1, 1, t.m_reachFret + 1);
    m_floating.setToggleState (true, juce::dontSendNotification);
    m_fixedFret.setEnabled (false);
    AddLabel (&m_spanLabel, { 180, top + 66, 110, 19 }, true, TRANS ("Finger span"), 1);
    AddNumeric (&m_span, this, { 294, top + 66, 36, 19 }, true, false);
    m_span.SetRangeAndValue (gTabFingerSpan, 3, 31);
    AddLabel (&m_capoLabel, { 180, top + 88, 110, 19 }, true, TRANS ("Capo on fret"), 1);
    AddNumeric (&m_capo, this, { 294, top + 88, 36, 19 }, true, false);
    m_capo.SetRangeAndValue (t.m_capo, 0, 15);
    AddButton (&m_showStems, this, { 170, top + 118, 210, 18 }, false, TRANS ("Show stems and beams"));
    m_showStems.setToggleState (gTabShowStems, juce::dontSendNotification);
    AddButton (&m_spanners, this, { 170, top + 140, 210, 18 }, false, TRANS ("Include Glissandos, slurs, and ties"));
    m_spanners.setToggleState (gTabIncludeSpanners, juce::dontSendNotification);
}

void CTabDlg::LoadTuning (int row)
{
    CTablatureTask& t = *m_pTask;
    int32_t pitches[8] {};
    int32_t octave = 0;
    GetTabTuning (row, pitches, octave);
    const int count = GetTabTuningStrings (row);
    // A row without strings leaves both the task and the controls as they were.
    if (count <= 0)
        return;
    t.m_numStrings = count;
    t.m_tuningIndex = row;
    for (int i = 0; i < 8; ++i)
    {
        if (i < count)
        {
            t.m_stringPitch[i] = pitches[i];
            m_pitches[i].SetValue (pitches[i]);
        }
        m_stringLabels[i].setVisible (i < count);
        m_pitches[i].setVisible (i < count);
    }
    // The box shrinks to the visible strings: six give 6 * 24 + 40 = 184 pixels, against 232 for
    // eight.
    m_tuningBox.setSize (m_tuningBox.getWidth(), count * 24 + 40);
}

void CTabDlg::buttonClicked (juce::Button* button)
{
    CTablatureTask& t = *m_pTask;
    if (button == &m_doneBtn)
    {
        t.m_lowFret = m_fixedFret.GetValue() - 1;
        t.m_bFloating = m_floating.getToggleState();
        gTabFingerSpan = m_span.GetValue();
        t.m_capo = m_capo.GetValue();
        gTabIncludeSpanners = m_spanners.getToggleState();
        gTabShowStems = m_showStems.getToggleState();
        // Hidden strings are written back too; their fields still hold the pitches they were
        // created with or last given.
        for (int i = 0; i < 8; ++i)
            t.m_stringPitch[i] = m_pitches[i].GetValue();
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
    else if (button == &m_floating || button == &m_fixed)
    {
        // Both buttons are set by hand to keep exactly one on, and the fret field is open only for
        // Fixed.
        m_floating.setToggleState (button == &m_floating, juce::dontSendNotification);
        m_fixed.setToggleState (button == &m_fixed, juce::dontSendNotification);
        m_fixedFret.setEnabled (button == &m_fixed);
    }
}

void CTabDlg::comboBoxChanged (juce::ComboBox* box)
{
    // An index of -1 means that nothing is chosen, and then the tuning stays.
    if (box == &m_instrument && box->getSelectedItemIndex() >= 0)
        LoadTuning (box->getSelectedItemIndex());
}
