/*
 * Lets the dialog work on the live glissando, so the track bar is saved for undo and the bytes are
 * kept in m_saved before it opens; on Cancel those bytes go back and the view is updated.
 */
#include "tasks/CEditGlissTask.h"
#include <cstring>
#include "commands/CDocManager.h"
#include "dialogs/CGlissDlg.h"
#include "score/CScore.h"
#include "score/ScoreTypes.h"
#include "tasks/ItemScope.h"

bool CEditGlissTask::DoDialog()
{
    auto* gliss = static_cast<CGlissando*> (ItemScope::EditedItem (m_pScore, GLISSANDO_OBJ));
    // The exact length is required because sizeof (CGlissando) bytes are copied out and back.
    if (gliss == nullptr || gliss->GetLength() != (int) sizeof (CGlissando))
        return false;
    const TScoreCursor& c = *m_pScore->ValidateCurrent();
    m_target = gDocManager.GetItemScreenRect (gliss, c.m_bar);
    if (! SaveTrkBar (c.m_track, c.m_bar))
        return false;
    std::memcpy ((void*) &m_saved, (const void*) gliss, sizeof (CGlissando));
    CGlissDlg dlg;
    dlg.m_pGliss = gliss;
    dlg.m_pTask = this;
    dlg.CreateControls();
    if (dlg.RunPointingAt (m_name, m_target) != 0)
        return true;
    std::memcpy ((void*) gliss, (const void*) &m_saved, sizeof (CGlissando));
    Update();
    return false;
}
