/*
 * Edits a hairpin through a working copy. DoDialog finds the cursor's hairpin and opens the dialog
 * on m_copy; Execute saves the music for undo, writes the copy over the live hairpin and, if a
 * scope was chosen, walks the others. m_pLive carries the target between the two, so DoDialog has
 * to run first.
 */
#include "tasks/CHairpinTask.h"
#include <cstring>
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "dialogs/CHairpinDlg.h"
#include "score/CScore.h"
#include "score/ScoreTypes.h"
#include "tasks/ItemScope.h"

bool CHairpinTask::DoDialog()
{
    m_pLive = static_cast<CHairpin*> (ItemScope::EditedItem (m_pScore, HAIRPIN_OBJ));
    if (m_pLive == nullptr)
        return false;
    // The dialog sees just this copy, so Cancel has nothing to put back.
    std::memcpy ((void*) &m_copy, (const void*) m_pLive, sizeof (CHairpin));
    const TScoreCursor& c = *m_pScore->ValidateCurrent();
    CHairpinDlg dlg;
    dlg.m_pHairpin = &m_copy;
    dlg.m_pTrack = c.m_pTrack;
    dlg.m_sound.Load (c.m_pTrack, m_pLive->GetVoice());
    return dlg.Run (gDocManager.GetItemScreenRect (m_pLive, c.m_bar));
}

void CHairpinTask::Execute()
{
    if (m_pLive == nullptr)
        return;
    // Read before the copy overwrites the live hairpin: the walk matches the kind it had, even if
    // the dialog changed it.
    const int oldKind = m_pLive->m_type;
    m_bUpdateLinear = true;
    const TScoreCursor& c = m_pScore->GetCursor();
    // a walk over many track bars keeps the whole arrays once rather than a copy of each
    if ((CHairpinDlg::s_bInThisTrack || CHairpinDlg::s_bInEntireScore) && ! SaveTracks())
        ThrowMemError();
    if (! SaveTrkBar (c.m_track, c.m_bar))
        ThrowMemError();
    std::memcpy ((void*) m_pLive, (const void*) &m_copy, sizeof (CHairpin));
    if (! CHairpinDlg::s_bInThisTrack && ! CHairpinDlg::s_bInEntireScore)
        return;
    const CHairpin& e = m_copy;
    ItemScope::Walk (
        *this, m_pScore, c.m_track, CHairpinDlg::s_bInEntireScore, m_pLive,
        [oldKind] (const CBarItem& it) {
            return it.GetStatus() == HAIRPIN_OBJ && static_cast<const CHairpin&> (it).m_type == oldKind;
        },
        [&e] (CBarItem& it) {
            auto& h = static_cast<CHairpin&> (it);
            if (CHairpinDlg::s_bIncludeValues)
                for (int i = 0; i < 7; ++i)
                    h.m_values[i] = (int16_t) (int8_t) e.m_values[i];
            // Each other hairpin keeps its own kind, position and ends.
            h.m_font = e.m_font;
            h.SetMute (e.IsMute());
            h.m_playType = e.m_playType;
            h.SetCtrlNum (e.GetCtrlNum());
        });
}
