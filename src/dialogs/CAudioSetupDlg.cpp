/*
 * Acts on Done alone; a click on another button changes nothing here.
 */
#include "dialogs/CAudioSetupDlg.h"

void CAudioSetupDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (1);
}
