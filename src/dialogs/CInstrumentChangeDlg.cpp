/*
 * Ends with 1 on Done and 0 on Cancel, while the choose button pops up a menu and leaves the
 * dialog open.
 */
#include "dialogs/CInstrumentChangeDlg.h"
#include "commands/CurrentRecords.h"
#include "app/AppGlobals.h"
#include "audio/CDevices.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"

CInstrumentChangeDlg::CInstrumentChangeDlg() : CDialog ({}) {}

void CInstrumentChangeDlg::CreateControls()
{
    SetDialogSize (440, 310);
    CDialog::CreateControls();
    AddButton (&m_chooseBtn, this, { 20, 16, 200, 22 }, true, TRANS ("Choose Instrument"));
    AddButton (&m_addClef, this, { 20, 50, 260, 18 }, false, TRANS ("Add clef if necessary"));
}

void CInstrumentChangeDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (1);
    else if (button == &m_cancelBtn)
        EndDialog (0);
    else if (button == &m_chooseBtn)
    {
        CScore* score = gActiveScore;
        // Without a score that has content there is no current track to take a device from, so the
        // click does nothing.
        if (score == nullptr || score->IsEmpty())
            return;
        CTrack* track = score->GetTrack (score->ValidateCurrent()->m_track);
        if (track == nullptr)
            return;
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        // The popup opens only when filling the menu returns more than 0; otherwise m_lastChoice
        // keeps its earlier value.
        if (gDevices.ShowInstrumentMenu (track->m_voices[0].deviceId, track->GetLibraryIndex (0), menu, 0) > 0)
            m_lastChoice = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (&m_chooseBtn));
    }
}
