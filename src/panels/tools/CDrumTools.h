#pragma once
#include "panels/tools/CToolBox.h"

// The Drums palette: "Insert Grace Note" (cell 0) asks how many grace notes it inserts.
class CDrumTools : public CToolBox
{
public:
    void SelectCell (int cell) override;
    void ChooseGraceCount();
};
