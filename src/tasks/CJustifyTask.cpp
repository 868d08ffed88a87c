#include "tasks/CJustifyTask.h"
#include "app/TError.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "commands/ProgramLayoutContext.h"

void CJustifyTask::Execute()
{
    CScore* s = m_pScore;
    if (! CanEditStructure())
    {
        SetUndoable (false);
        return;
    }
    const int n = s->GetNumBars();
    int first = s->ValidateCurrent()->m_bar, last = first;
    int f = -1, l = -1;
    if (s->GetSelection() != nullptr && s->GetSelection()->GetSelectedBarRange (&f, &l))
    {
        first = f;
        last = std::min (l, n - 1);
    }
    // the layout changes only after its snapshot: respacing a system moves its measures outside
    // the range too
    if (! SaveRange (0, first, s->GetNumTracks() - 1, last) || ! SaveBars (first, last))
        ThrowMemError();
    for (int b = first; b <= last; ++b)
        if (const CBar* bar = s->GetBar (b); bar != nullptr && (bar->m_flags & CBar::kLocked) == 0 && ! SaveRespaced (b, true))
            ThrowMemError();
    SetAutoDeselect (true);
    for (int b = first; b <= last; ++b)
    {
        CBar* bar = s->GetBar (b);
        if (bar == nullptr || (bar->m_flags & CBar::kLocked) != 0)
            continue;
        if (bar->BuildBeatChart (ProgramLayoutContext (bar->m_pScore), true))
            if (CLine* line = bar->GetLine())
                line->Respace (ProgramLayoutContext (line->m_pScore), true, false);
    }
    if (CSelect* sel = s->GetSelection())
        sel->ClearSelection();
    DeselectSaves();
    // measures already spaced as their charts give them: no step that undoes nothing
    if (SavedRecordsUnchanged())
        SetUndoable (false);
}
