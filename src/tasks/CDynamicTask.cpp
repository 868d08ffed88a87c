/*
 * Edits a dynamic mark through a working copy and can spread the result to other marks. DoDialog
 * finds the mark and lets the dialog change m_copy only, so a cancelled dialog leaves the score as
 * it was. Execute relies on m_pLive and m_copy from that step: it saves for undo, writes the copy
 * back, then walks the track or score if a scope was chosen.
 */
#include "tasks/CDynamicTask.h"
#include <cstring>
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "dialogs/CDynamicDlg.h"
#include "score/CScore.h"
#include "score/ScoreTypes.h"
#include "tasks/ItemScope.h"

bool CDynamicTask::DoDialog()
{
    m_pLive = static_cast<CDynamic*> (ItemScope::EditedItem (m_pScore, DYNAMIC_OBJ));
    if (m_pLive == nullptr)
        return false;
    std::memcpy ((void*) &m_copy, (const void*) m_pLive, sizeof (CDynamic));
    const TScoreCursor& c = *m_pScore->ValidateCurrent();
    CDynamicDlg dlg;
    dlg.m_pDynamic = &m_copy;
    dlg.m_sound.Load (c.m_pTrack, m_pLive->GetVoice());
    return dlg.Run (gDocManager.GetItemScreenRect (m_pLive, c.m_bar));
}

void CDynamicTask::Execute()
{
    if (m_pLive == nullptr)
        return;
    // Read before the copy overwrites the live mark, because the walk below finds the other marks
    // by the kind this one had.
    const int oldKind = m_pLive->GetKind();
    m_bUpdateLinear = true;
    const TScoreCursor& c = m_pScore->GetCursor();
    // a walk over many track bars keeps the whole arrays once rather than a copy of each
    if ((CDynamicDlg::s_bInThisTrack || CDynamicDlg::s_bInEntireScore) && ! SaveTracks())
        ThrowMemError();
    if (! SaveTrkBar (c.m_track, c.m_bar))
        ThrowMemError();
    std::memcpy ((void*) m_pLive, (const void*) &m_copy, sizeof (CDynamic));
    if (! CDynamicDlg::s_bInThisTrack && ! CDynamicDlg::s_bInEntireScore)
        return;
    const CDynamic& e = m_copy;
    ItemScope::Walk (
        *this, m_pScore, c.m_track, CDynamicDlg::s_bInEntireScore, m_pLive,
        [oldKind] (const CBarItem& it) {
            return it.GetStatus() == DYNAMIC_OBJ && static_cast<const CDynamic&> (it).GetKind() == oldKind;
        },
        [&e] (CBarItem& it) {
            auto& d = static_cast<CDynamic&> (it);
            d.SetKind (e.GetKind());
            // The other marks keep their own values unless the dialog asked to include them; mute,
            // play type, channel and controller are copied either way.
            if (CDynamicDlg::s_bIncludeValues)
                d.SetValue (e.m_value);
            d.SetMute (e.IsMute());
            d.SetPlayType (e.GetPlayType());
            d.m_channelNum = e.m_channelNum;
            d.SetCtrlNum (e.GetCtrlNum()); // a velocity mark reads -1, which stores 7
        });
}
