/*
 * Turns the pressed cell into m_extra before the base class selects it. The cell ranges restart
 * their count, so cells 3, 11 and 19 all give 3.
 */
#include "panels/tools/CGuitarTools.h"
#include "app/AppGlobals.h"
#include "app/ToolOptions.h"
#include "panels/tools/ChooseWave.h"

void CGuitarTools::SelectCell (int cell)
{
    if (cell >= 0 && cell <= 7)
        m_extra = cell;
    else if (cell >= 8 && cell <= 15)
        m_extra = cell - 8;
    else if (cell >= 16 && cell <= 22)
        m_extra = cell - 16;
    else if (cell == kSlideCell)
        m_extra = 32;
    else if (cell == kVibratoCell)
    {
        int wave = gGuitarWave;
        // Without a confirmed choice the old wave stays.
        if (ChooseWave (&wave))
            gGuitarWave = wave;
        m_extra = 7;
    }
    else if (cell >= 25 && cell <= 26)
        m_extra = cell - 25;
    CToolBox::SelectCell (cell);
}
