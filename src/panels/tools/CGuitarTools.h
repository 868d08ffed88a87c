#pragma once
#include "panels/tools/CToolBox.h"

// The Guitar palette: each cell publishes the mark or bend kind it stands for as the box's
// extra value; the vibrato (cell 24) first asks for its wave line.
class CGuitarTools : public CToolBox
{
public:
    static constexpr int kSlideCell = 23, kVibratoCell = 24;
    void SelectCell (int cell) override;
};
