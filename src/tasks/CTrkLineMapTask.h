#pragma once
#include "dialogs/CLineMapBarDlg.h"
#include "tasks/CCruise.h"

// "Staff Map" (the page menu's measure entries): the staff map of the selected track bars, or
// of the cursor's, through CLineMapBarDlg; a clef at the end goes to the last measure only.
// Message thread.
class CTrkLineMapTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;

    int m_firstTrack = 0, m_lastTrack = 0, m_firstBar = 0, m_lastBar = 0;
    TStaffMap m_staffMap;
};
