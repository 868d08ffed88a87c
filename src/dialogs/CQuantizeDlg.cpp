/*
 * Edits gQuantizeSettings through radio buttons, check boxes and four number fields.
 * CreateControls lays them out and ShowSettings fills them from the record. A click on an option
 * changes the record first and then refreshes the controls from it, while typed numbers go
 * straight into the record through labelTextChanged.
 */
#include "dialogs/CQuantizeDlg.h"
#include "controls/CTheme.h"
#include "tasks/TPlaybackEditSettings.h"

CQuantizeDlg::CQuantizeDlg() : CDialog ({}) {}

void CQuantizeDlg::CreateControls()
{
    SetDialogSize (470, 242);
    CDialog::CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f);
    AddGroupBox (&m_resolutionBox, { 8, 10, 200, 122 }, true, TRANS ("Resolution"));
    const char* grids[5] = { "Half", "Quarter", "Eighth", "Sixteenth", "ThirtySecond" };
    for (int i = 0; i < 5; ++i)
        AddButton (&m_resolution[i], this, { 16, 30 + 20 * i, 100, 16 }, false, TRANS (grids[i]), &font);
    AddButton (&m_triplet, this, { 106, 50, 100, 16 }, false, TRANS ("Triplet"), &font);
    AddGroupBox (&m_changeBox, { 218, 10, 150, 64 }, true, TRANS ("Change"));
    AddButton (&m_startTimes, this, { 226, 30, 100, 16 }, false, TRANS ("Start Times"), &font);
    AddButton (&m_durations, this, { 226, 50, 100, 16 }, false, TRANS ("Note Durations"), &font);
    AddGroupBox (&m_optionsBox, { 8, 138, 196, 106 }, true, TRANS ("Options"));
    const char* rows[4] = { "Strength", "Swing", "Window", "Offset" };
    const char* units[4] = { "percent", "percent", "percent", "ticks" };
    // The widest translated row name sets the column of the fields, so longer translations push
    // them right. A width of 60 puts the fields at 86 and the units at 126.
    int m = 0;
    for (const char* r : rows)
        m = juce::jmax (m, font.getStringWidth (TRANS (r)));
    for (int i = 0; i < 4; ++i)
    {
        const int y = 158 + 20 * i;
        AddLabel (&m_rowLabels[i], { 16, y, 100, 19 }, true, TRANS (rows[i]), 1, &font);
        AddNumeric (&m_fields[i], this, { m + 26, y, 30, 19 }, true, false);
        AddLabel (&m_unitLabels[i], { m + 66, y, 100, 19 }, true, TRANS (units[i]), 1, &font);
    }
    ShowSettings();
}

void CQuantizeDlg::ShowSettings()
{
    const auto& s = gQuantizeSettings;
    // Exactly the button whose index equals the stored resolution is lit, so 3 lights Sixteenth.
    // Without notifications, this refresh cannot come back as a click.
    for (int i = 0; i < 5; ++i)
        m_resolution[i].setToggleState (s.resolution == i, juce::dontSendNotification);
    m_triplet.setToggleState (s.bTriplet, juce::dontSendNotification);
    m_startTimes.setToggleState (s.bStartTimes, juce::dontSendNotification);
    m_durations.setToggleState (s.bDurations, juce::dontSendNotification);
    // This order has to match the rows in CreateControls and the indexes in labelTextChanged; all
    // four, the offset in ticks included, share the range 0 to 100.
    const int values[4] = { s.strength, s.swing, s.window, s.offset };
    for (int i = 0; i < 4; ++i)
        m_fields[i].SetRangeAndValue (values[i], 0, 100);
}

void CQuantizeDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        return EndDialog (1);
    if (button == &m_cancelBtn)
        return EndDialog (0);
    auto& s = gQuantizeSettings;
    for (int i = 0; i < 5; ++i)
        if (button == &m_resolution[i])
            s.resolution = i;
    // The record is flipped without looking at the button's own state; ShowSettings then makes the
    // button agree with the record.
    if (button == &m_triplet)
        s.bTriplet = ! s.bTriplet;
    else if (button == &m_startTimes)
        s.bStartTimes = ! s.bStartTimes;
    else if (button == &m_durations)
        s.bDurations = ! s.bDurations;
    ShowSettings();
}

// Which field changed does not matter: all four are read again, and each value passes through its
// field's Clamp before it is stored.
void CQuantizeDlg::labelTextChanged (juce::Label*)
{
    auto& s = gQuantizeSettings;
    s.strength = m_fields[0].Clamp (m_fields[0].GetValue());
    s.swing = m_fields[1].Clamp (m_fields[1].GetValue());
    s.window = m_fields[2].Clamp (m_fields[2].GetValue());
    s.offset = m_fields[3].Clamp (m_fields[3].GetValue());
}
