/*
 * Stores the playback channel in the selected heads of each note, clamped to 0-16, so a parameter
 * of 20 gives 16.
 */
#include "tasks/CPlayChannelTask.h"
#include <algorithm>
#include "items/CRawNote.h"

void CPlayChannelTask::DoItem()
{
    if (m_pCurItem == nullptr || ! m_pCurItem->IsAnyNote())
        return;
    auto* note = static_cast<CRawNote*> (m_pCurItem);
    for (int p = 0; p < note->GetNumParts(); ++p)
        if (CHead* h = note->GetHead (p); h->IsSelected())
            h->channel = (uint8_t) std::clamp (m_param, 0, 16);
    SetChanged (true);
}
