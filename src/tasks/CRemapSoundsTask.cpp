#include "tasks/CRemapSoundsTask.h"
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "dialogs/CSoundsDlg.h"
#include "score/CScore.h"

CRemapSoundsTask* gRemapTask = nullptr;

bool CRemapSoundsTask::DoDialog()
{
    if (m_pScore == nullptr || m_pScore->IsEmpty())
        return false;
    gRemapTask = this;
    CSoundsDlg dlg (m_pScore);
    dlg.CreateControls();
    // the track records change, not only their measures: the whole arrays are kept
    if (! SavePages() || ! SaveLines() || ! SaveTracks())
    {
        gRemapTask = nullptr;
        ThrowMemError();
    }
    SaveGroupNames();
    SetUpdateAll (true);
    m_bUpdateLinear = true;
    const int result = dlg.RunModal (TRANS ("Remap Playback"));
    if (result > 0)
    {
        dlg.Apply();
        m_pScore->m_bModified = true;
        m_pScore->m_bAutoSaveDirty = true;
        // the cursor's track gives the current instrument and the inspector follows
        gDocManager.SetCurrentPosition (true, -1, -1, -1);
    }
    gRemapTask = nullptr;
    return result > 0;
}

void CRemapSoundsTask::UndoRedo()
{
    CTrackEditTask::UndoRedo();
    gDocManager.RebuildTrackRouting();
    gDocManager.SetCurrentPosition (true, -1, -1, -1);
}
