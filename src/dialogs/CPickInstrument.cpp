#include "dialogs/CPickInstrument.h"

CPickInstrument::CPickInstrument (const TTrackRequest& request, const juce::String& instrumentName, bool insert)
    : CDialog ({}), m_choice (request), m_instrumentName (instrumentName), m_bInsert (insert)
{
}

void CPickInstrument::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (1);
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

void CPickInstrument::GetChoice (TTrackRequest& request) const
{
    request.device = m_choice.device;
    request.libraryIndex = m_choice.libraryIndex;
    request.number = m_choice.number;
    request.insertAfter = m_choice.insertAfter;
    request.optionA = m_choice.optionA;
    request.optionB = m_choice.optionB;
    request.changeDevice = m_choice.changeDevice;
}
