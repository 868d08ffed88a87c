#include "tasks/CGroupBeamTask.h"
#include "app/TError.h"
#include "commands/ProgramLayoutContext.h"
#include "items/CAutoBeam.h"
#include "items/CBeam.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

void CGroupBeamTask::DoItem()
{
    if (m_pCurItem == nullptr || ! m_pCurItem->IsBeam())
        return;
    auto* beam = static_cast<CBeam*> (m_pCurItem);
    if (beam->Has (CBeam::kIsTremolo))
        return;
    gAutoBeam.Init (ProgramLayoutContext (m_pScore), m_pTrkBar, true, 0, false);
    gAutoBeam.m_bUserSubdivision = true;
    beam->m_firstSecondary = (uint8_t) m_param;
    CBeam* rebuilt = gAutoBeam.RebuildBeam (beam, 0);
    // the user's grouping is the beam's own: later rebuilds of other beams must not keep it
    gAutoBeam.m_bUserSubdivision = false;
    if (rebuilt == nullptr)
        ThrowMemError();
    m_pCurItem = rebuilt;
    SetChanged (true);
}
