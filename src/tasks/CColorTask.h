#pragma once
#include "tasks/CCruise.h"

// "Set Color" (8546): the colour picker's swatch goes to every selected item, the selected
// bar-level items of the walked measures included. Cancel runs nothing. The selection
// stays. Message thread only.
class CColorTask : public CCruise
{
public:
    bool DoDialog() override;
    void DoItem() override;
    void EndVoice() override;

    int m_color = 0; // the colour byte to store: swatch index + 1
};
