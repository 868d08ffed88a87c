#pragma once
#include "tasks/CCruise.h"

class COttava;

// "Edit Ottava": a new ottava line over the selection (9589 asks in CAddOttavaDlg; 13568 8va
// and 13569 8vb do not), or the cursor's ottava edited in place (13068).
class CAddOttavaTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;

    int m_ottavaType = 0; // 0 8va, 1 8vb, 2 15ma, 3 15mb
    bool m_bShowVA = true;
    bool m_bDashed = true;
    bool m_bCourtesy = true;
    bool m_bShowBrackets = true;

private:
    COttava* EditedOttava() const;
    void EditOttava (COttava* ottava);
    void AddOttava();
};
