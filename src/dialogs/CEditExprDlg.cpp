#include "dialogs/CEditExprDlg.h"
#include <algorithm>

CEditExprDlg::CEditExprDlg (int deviceId, int libraryIndex, int channel, const int16_t soundId[8], TExpressionDef* def, bool showTempo)
    : CDialog ({}), m_work (def != nullptr ? *def : TExpressionDef()), m_pDef (def), m_deviceId (deviceId),
      m_libraryIndex (libraryIndex), m_channel (channel), m_bShowTempo (showTempo)
{
    if (soundId != nullptr)
        std::copy (soundId, soundId + 8, m_soundId);
}

int CEditExprDlg::RunDialog()
{
    const int result = CDialog::RunDialog();
    // Done with an empty text counts as Cancel
    if (result == 1 && m_work.GetName().isEmpty())
        return 0;
    if (result == 1 && m_pDef != nullptr)
        *m_pDef = m_work;
    return result;
}

void CEditExprDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (1);
    else if (button == &m_cancelBtn)
        EndDialog (0);
}
