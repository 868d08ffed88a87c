/*
 * Edits one shared params record through the dialog's controls. Setup stores the record, builds
 * the controls and fills them from it; a click or a number change then writes straight into the
 * record and repaints the preview, which reads the same record. The record must therefore outlive
 * the dialog. Cancel restores nothing here, so the caller has to decide from the dialog's result
 * whether to take the edits over.
 */
#include "tasks/CMultiBarDlg.h"
#include "tasks/TMultiBarParams.h"

void CMultiBarDlg::Setup (TMultiBarParams* params)
{
    m_pParams = params;
    SetDialogSize (520, 260);
    CDialog::CreateControls();
    const auto check = [this] (CCheckBox& b, juce::Rectangle<int> r, const char* text) {
        AddButton (&b, this, r, false, TRANS (text));
    };
    AddGroupBox (&m_numberBox, { 10, 10, 180, 92 }, true, TRANS ("Number"));
    check (m_showNumber, { 20, 32, 160, 18 }, "Show number");
    check (m_showRange, { 20, 54, 160, 18 }, "Show range");
    check (m_below, { 20, 76, 160, 18 }, "Below staff");
    AddGroupBox (&m_styleBox, { 10, 108, 180, 64 }, true, TRANS ("Style"));
    check (m_normal, { 20, 128, 160, 18 }, "Normal");
    check (m_jazz, { 20, 148, 160, 18 }, "Jazz");
    AddGroupBox (&m_capBox, { 10, 178, 180, 76 }, true, TRANS ("End Cap"));
    check (m_thin, { 20, 196, 160, 18 }, "Thin");
    check (m_thick, { 20, 214, 160, 18 }, "Thick");
    check (m_none, { 20, 232, 160, 18 }, "None");

    m_preview.m_pParams = params;
    AddChildAt (&m_preview, 200, 10, CMultiBarPane::kWidth, CMultiBarPane::kHeight);

    AddLabel (&m_combineLabel, { 200, 130, 70, 20 }, true, TRANS ("Combine"), 2);
    AddNumeric (&m_count, this, { 274, 130, 40, 20 }, true, false);
    // The upper limit is held at 1 or more, so the range stays valid even if maxBars is 0.
    m_count.SetRangeAndValue (*params->pNumBars, 1, juce::jmax (1, params->maxBars));
    AddLabel (&m_barsLabel, { 318, 130, 140, 20 }, true, TRANS ("bars into a rest"), 1);
    AddLabel (&m_fillLabel, { 200, 160, 70, 20 }, true, TRANS ("Fill"), 2);
    AddNumeric (&m_fill, this, { 274, 160, 40, 20 }, true, false);
    m_fill.SetRangeAndValue (params->rest.m_pctWidth, 10, 100);
    AddLabel (&m_pctLabel, { 318, 160, 140, 20 }, true, TRANS ("% of measure"), 1);
    RefreshButtons();
    m_editOnOpen = &m_count;
    startTimer (100);
}

void CMultiBarDlg::RefreshButtons()
{
    const CMultiRest& r = m_pParams->rest;
    // Without a notification the refresh does not come back as another click.
    const auto set = [] (juce::Button& b, bool on) { b.setToggleState (on, juce::dontSendNotification); };
    // This flag is stored inverted: it hides the number, so a rest without it shows the count.
    set (m_showNumber, ! r.Has (CMultiRest::kHideMain));
    set (m_showRange, r.Has (CMultiRest::kShowRange));
    set (m_below, r.Has (CMultiRest::kShowBelow));
    set (m_normal, ! r.Has (CMultiRest::kJazz));
    set (m_jazz, r.Has (CMultiRest::kJazz));
    set (m_thin, r.GetEndCap() == 0);
    set (m_thick, r.GetEndCap() == 1);
    set (m_none, r.GetEndCap() == 2);
}

void CMultiBarDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn || button == &m_cancelBtn)
    {
        EndDialog (button == &m_doneBtn ? 1 : 0);
        return;
    }
    CMultiRest& r = m_pParams->rest;
    const bool on = button->getToggleState();
    if (button == &m_showNumber)
        r.Set (CMultiRest::kHideMain, ! on);
    else if (button == &m_showRange)
        r.Set (CMultiRest::kShowRange, on);
    else if (button == &m_below)
        r.Set (CMultiRest::kShowBelow, on);
    else if (button == &m_normal || button == &m_jazz)
        r.Set (CMultiRest::kJazz, button == &m_jazz);
    else if (button == &m_thin || button == &m_thick || button == &m_none)
    {
        // The order 0, 1, 2 must match the tests in RefreshButtons and the pane's drawing.
        const int cap = button == &m_thin ? 0 : button == &m_thick ? 1 : 2;
        // The cap value sits from bit 3 up and the other bits are kept: thick stores 1 << 3 = 8,
        // none 2 << 3 = 16.
        r.m_flags2 = (uint8_t) ((r.m_flags2 & ~CMultiRest::kEndCapMask) | (cap << 3));
    }
    // Setting all buttons again from the flags is what turns off the previous choice of a radio
    // group.
    RefreshButtons();
    m_preview.repaint();
}

void CMultiBarDlg::labelTextChanged (juce::Label* label)
{
    // This writes through the pointer into the caller's own variable, before the dialog is closed.
    if (label == &m_count)
        *m_pParams->pNumBars = m_count.GetValue();
    else if (label == &m_fill)
        m_pParams->rest.m_pctWidth = (uint8_t) m_fill.GetValue();
    m_preview.repaint();
}
