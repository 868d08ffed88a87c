/*
 * Edits one item's playback settings in a copy that the caller fills before CreateControls and
 * reads back after a result of 1. The caller's flags and m_pBend decide which extra controls
 * appear: line styles for a slur, the pitch-bend box for a bend. The shared pane works on
 * m_record, where a slur's note percentage travels in the duration field.
 */
#include "dialogs/CPlaybackDlg.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "items/CBend.h"
#include "items/CSlur.h"

void CPlaybackDlg::CreateControls()
{
    SetDialogSize (640, 350);
    CDialog::CreateControls();
    m_applyScope = 0;
    m_pRecord = &m_record;
    AddButton (&m_play, this, { 10, 8, 150, 16 }, false, TRANS ("Play"));
    m_play.setToggleState (m_bPlay, juce::dontSendNotification);
    AddButton (&m_allVoicesBox, this, { 10, 30, 150, 16 }, false, TRANS ("On All Voices"));
    m_allVoicesBox.setToggleState (m_bAllVoices, juce::dontSendNotification);
    // A slur takes precedence: with m_bSlur set, the bend box is not built even if m_pBend is
    // given.
    if (m_bSlur)
    {
        static const char* const names[3] = { "Solid", "Dashed", "Dotted" };
        const juce::Font font = CTheme::UIFont (15.0f);
        int x = 170;
        for (int i = 0; i < 3; ++i)
        {
            const juce::String text = TRANS (names[i]);
            const int w = font.getStringWidth (text) + 20;
            AddButton (&m_styles[i], this, { x, 8, w, 16 }, false, text);
            m_styles[i].setToggleState (i == m_lineStyle, juce::dontSendNotification);
            x += w + 6;
        }
        // the pane's duration field shows and edits the note percentage
        m_record.durValue = (int16_t) m_notePct;
    }
    else if (m_pBend != nullptr)
    {
        AddButton (&m_pitchBend, this, { 170, 8, 200, 16 }, false, TRANS ("Play using pitch bend"));
        m_pitchBend.setToggleState ((m_pBend->m_usesPitchBend & 1) != 0, juce::dontSendNotification);
    }
    AddChildAt (&m_pane, 0, 54, 640 - 60, 350 - 54);
    m_pane.BuildControls (true, m_bSlur, m_bSlur);
    // Loaded after the slur branch has put the percentage into the record, or the pane would show
    // the old duration.
    m_pane.Load (&m_record);
    m_pane.LoadMidiLists (m_track, m_voice);
}

void CPlaybackDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        m_bPlay = m_play.getToggleState();
        m_bAllVoices = m_allVoicesBox.getToggleState();
        // The way back of the percentage, for slurs only; elsewhere durValue remains a real
        // duration.
        if (m_bSlur)
            m_notePct = m_record.durValue;
        // The wider scope wins when both boxes are on: 2 is the score, 1 the track, 0 neither.
        m_applyScope = m_pane.m_scoreBox.getToggleState() ? 2 : m_pane.m_trackBox.getToggleState() ? 1 : 0;
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    // The style buttons exist only for a slur, so the loop is skipped for other items.
    for (int i = 0; i < 3 && m_bSlur; ++i)
        if (button == &m_styles[i])
        {
            m_lineStyle = i;
            for (int k = 0; k < 3; ++k)
                m_styles[k].setToggleState (k == i, juce::dontSendNotification);
            if (m_pSlur != nullptr)
            {
                // a preview on the live slur; the task puts its bytes back
                m_pSlur->SetStyle (i);
                gDocManager.Repaint (false);
            }
        }
}
