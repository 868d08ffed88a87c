/*
 * Sets or clears the hidden state of the item the pass delivers, going head by head within notes.
 */
#include "tasks/CVisibleTask.h"
#include "app/CommandIds.h"
#include "items/CNote.h"

void CVisibleTask::DoItem()
{
    if (m_pCurItem == nullptr)
        return;
    const bool hide = m_cmd == kCmdMakeInvisible;
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    if (item->IsNote())
    {
        auto* note = static_cast<CNote*> (item);
        // heads already as asked: the note is left alone
        bool any = false;
        for (int p = 0; p < note->GetNumParts(); ++p)
            any = any || (note->GetHead (p)->IsSelected() && note->GetHead (p)->IsHidden() != hide);
        if (! any)
            return;
        bool allHidden = note->GetNumParts() > 0;
        // Unselected heads are counted in allHidden as well: with one of two heads hidden the note
        // stays visible, and hiding the second hides the note too.
        for (int p = 0; p < note->GetNumParts(); ++p)
        {
            CHead* h = note->GetHead (p);
            if (h->IsSelected())
                h->Set (CHead::kHidden, hide);
            allHidden = allHidden && h->IsHidden();
        }
        note->SetHidden (allHidden);
        note->RedoHeads();
    }
    else
        item->SetHidden (hide);
    SetChanged (true);
}
