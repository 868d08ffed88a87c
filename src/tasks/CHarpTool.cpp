/*
 * Inserts a harp pedal marking at the press and settles its fate at the release. PlaceItem puts a
 * default marking into the track bar; EndDrag runs the dialog on that inserted marking, then
 * either finishes through the base class or deletes it and drops the undo step.
 */
#include "tasks/CHarpTool.h"
#include "commands/ProgramLayoutContext.h"
#include <cstring>
#include <new>
#include "dialogs/CHarpDlg.h"
#include "dialogs/TVoiceSound.h"
#include "items/CHarpPed.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

bool CHarpTool::PlaceItem()
{
    const TInsertRecord rec = Record();
    auto* harp = new (m_proto) CHarpPed();
    harp->IBarItem (rec.voice, (int) rec.clock, rec.slot);
    harp->SetStaff (m_cursor.m_staffRow);
    harp->m_hOffset = (int16_t) m_cursor.m_hOffset;
    // The height is fixed, unlike the horizontal offset, which follows the click.
    harp->m_vOffset = 500;
    Insert (*harp);
    return true;
}

void CHarpTool::EndDrag (TDragInfo* info)
{
    auto* harp = m_pCurItem != nullptr && m_pCurItem->GetStatus() == HARPPED_OBJ ? static_cast<CHarpPed*> (m_pCurItem) : nullptr;
    if (harp == nullptr)
        return;
    CHarpDlg dlg;
    TVoiceSound sound;
    sound.Load (m_pScore->GetTrack (m_cursor.m_track), harp->GetVoice());
    dlg.m_deviceId = sound.deviceId;
    dlg.m_libraryIndex = sound.libraryIndex;
    std::memcpy (dlg.m_soundName, sound.name, sizeof dlg.m_soundName);
    std::memcpy (dlg.m_soundId, sound.soundId, sizeof dlg.m_soundId);
    if (RunHarpDlg (dlg, harp, this))
    {
        CEditTool::EndDrag (info);
        return;
    }
    // cancelled: the track bar as it was before the press
    harp->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
    if (m_pTrkBar != nullptr)
        m_pTrkBar->PackItems();
    // Both pointers still refer to the deleted marking, so they are cleared before anything else
    // can use them.
    m_pCurItem = nullptr;
    info->pItem = nullptr;
    m_bUndoable = false;
    Update();
}
