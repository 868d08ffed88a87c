/*
 * Runs the whole edit of a harp pedal marking inside DoDialog: save, live editing, and restoring
 * when the dialog is cancelled.
 */
#include "tasks/CHarpTask.h"
#include <cstring>
#include "dialogs/CHarpDlg.h"
#include "dialogs/TVoiceSound.h"
#include "score/CScore.h"
#include "score/ScoreTypes.h"
#include "tasks/ItemScope.h"

bool CHarpTask::DoDialog()
{
    auto* harp = static_cast<CHarpPed*> (ItemScope::EditedItem (m_pScore, HARPPED_OBJ));
    if (harp == nullptr)
        return false;
    const TScoreCursor& c = *m_pScore->ValidateCurrent();
    CHarpDlg dlg;
    TVoiceSound sound;
    sound.Load (c.m_pTrack, harp->GetVoice());
    dlg.m_deviceId = sound.deviceId;
    dlg.m_libraryIndex = sound.libraryIndex;
    std::memcpy (dlg.m_soundName, sound.name, sizeof dlg.m_soundName);
    std::memcpy (dlg.m_soundId, sound.soundId, sizeof dlg.m_soundId);
    // Has to come before the dialog, which changes the live marking; if the save fails, no dialog
    // opens.
    if (! SaveTrkBar (c.m_track, c.m_bar))
        return false;
    std::memcpy ((void*) &m_backup, (const void*) harp, sizeof (CHarpPed));
    if (RunHarpDlg (dlg, harp, this))
        return true;
    // Same type and same object, so the byte copy restores each field; Update then repaints.
    std::memcpy ((void*) harp, (const void*) &m_backup, sizeof (CHarpPed));
    Update();
    return false;
}
