/*
 * Regroups the beam the walk hands it by having the auto-beamer rebuild it, and goes on with the
 * rebuilt beam.
 */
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
    CAutoBeam beamer;
    beamer.Init (ProgramLayoutContext (m_pScore), m_pTrkBar, true, 0, false);
    beamer.m_bUserSubdivision = true;
    beam->m_firstSecondary = (uint8_t) m_param;
    CBeam* rebuilt = beamer.RebuildBeam (beam, 0);
    if (rebuilt == nullptr)
        ThrowMemError();
    // The rebuilt beam takes the old one's place, so later code must not go on using the old
    // pointer.
    m_pCurItem = rebuilt;
    SetChanged (true);
}
