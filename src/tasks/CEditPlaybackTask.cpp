/*
 * Edits the playback record of one item and can then spread it to others like it. DoDialog checks
 * the item against the command, shows its values in the dialog, and on OK saves the track bar and
 * writes the item itself. Execute takes over when a scope was chosen: it reads the values back
 * from the edited item and puts them on the matching items that ItemScope::Walk hands it.
 * PlaybackOf hides from both steps which class holds the record.
 */
#include "tasks/CEditPlaybackTask.h"
#include "app/CommandIds.h"
#include <cstring>
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "dialogs/CPlaybackDlg.h"
#include "items/CBend.h"
#include "items/CGraphic.h"
#include "items/CSlur.h"
#include "items/CSymbol.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/ItemScope.h"

namespace
{
// A symbol's flag is set or cleared to match `on`. The other classes are touched just when `on` is
// true; with false they stay as they are.
void SetAllVoicesFlag (CBarItem& item, bool on)
{
    if (item.GetStatus() == SYMBOL_OBJ)
        static_cast<CSymbol&> (item).Set (CSymbol::kAllVoices, on);
    else if (on)
        item.SetAllVoices();
}
} // namespace

// The status value alone picks the cast. Bends, pedal lines and groups are all read as CBend, and
// each status from GRAPHIC_OBJ to GRWEDGE_OBJ as CGraphic, so a new status value placed inside
// that range would be cast the same way.
TPlayback* CEditPlaybackTask::PlaybackOf (CBarItem* item)
{
    if (item == nullptr)
        return nullptr;
    const int status = item->GetStatus();
    if (status == BEND_OBJ || status == PEDAL_OBJ || status == GROUP_OBJ)
        return &static_cast<CBend*> (item)->m_playback;
    if (status == SLUR_OBJ)
        return &static_cast<CSlur*> (item)->m_playback;
    if (status >= GRAPHIC_OBJ && status <= GRWEDGE_OBJ)
        return &static_cast<CGraphic*> (item)->m_playback;
    if (status == SYMBOL_OBJ)
        return &static_cast<CSymbol*> (item)->m_playback;
    return nullptr;
}

bool CEditPlaybackTask::CommandEdits (int cmd, const CBarItem& item)
{
    const int status = item.GetStatus();
    switch (cmd)
    {
        case kCmdEditBendPedalPlayback: return status == BEND_OBJ || status == PEDAL_OBJ;
        case kCmdEditGraphicPlayback: return status >= GRAPHIC_OBJ && status <= GRWEDGE_OBJ;
        case kCmdEditSlurPlayback: return status == SLUR_OBJ;
        case kCmdEditSymbolPlayback:
            return status == GROUP_OBJ || (status == SYMBOL_OBJ && ! static_cast<const CSymbol&> (item).Has (CSymbol::kIsBarType));
        default: return false;
    }
}

bool CEditPlaybackTask::DoDialog()
{
    if (m_pScore == nullptr || m_pScore->IsEmpty())
        return false;
    const TScoreCursor& c = *m_pScore->ValidateCurrent();
    CBarItem* item = ItemScope::EditedItem (m_pScore, 0); // any live record; its class is checked next
    // The whole record is copied to m_saved below, so an item longer than kRecordSize (1024 bytes)
    // cannot be edited.
    if (item == nullptr || item->GetLength() > kRecordSize)
        return false;
    TPlayback* record = PlaybackOf (item);
    if (record == nullptr || ! CommandEdits (m_cmd, *item))
        return false;
    m_pItem = item;
    // This snapshot is what takes the dialog's live preview back, on OK as well as on Cancel.
    std::memcpy (m_saved, (const void*) item, (size_t) item->GetLength());

    CPlaybackDlg dlg;
    dlg.m_offsetClock = item->GetOffsetClock();
    dlg.m_bAllVoices = item->IsAllVoices();
    juce::String title = TRANS ("Edit Playback");
    if (item->GetStatus() == SLUR_OBJ)
    {
        auto* slur = static_cast<CSlur*> (item);
        title = TRANS ("Edit Slur");
        dlg.m_bSlur = true;
        dlg.m_pSlur = slur;
        // A stored 0 is shown as 102. Since OK writes the dialog's value back, such a slur then
        // holds 102, or whatever was entered, in place of 0.
        dlg.m_notePct = slur->m_notePct == 0 ? 102 : slur->m_notePct;
        dlg.m_lineStyle = slur->GetStyle();
    }
    else if (item->GetStatus() == BEND_OBJ)
        dlg.m_pBend = static_cast<CBend*> (item);
    dlg.m_voice = item->GetVoice();
    dlg.m_record = *record;
    dlg.m_bPlay = ! item->IsMute();
    dlg.m_track = c.m_track;
    dlg.CreateControls();
    const int result = dlg.RunPointingAt (title, gDocManager.GetItemScreenRect (item, c.m_bar));
    // the line-style buttons changed the live slur as a preview
    std::memcpy ((void*) item, m_saved, (size_t) item->GetLength());
    // The item already has its old bytes again at this point; Cancel just needs the repaint to
    // take the preview off the screen.
    if (result == 0)
    {
        gDocManager.Repaint (false);
        return false;
    }
    // The save must follow the restore above. Done earlier, it would put the previewed line style
    // into the undo state.
    if (! SaveTrkBar (c.m_track, c.m_bar))
        return false;
    *PlaybackOf (item) = dlg.m_record;
    m_applyScope = dlg.m_applyScope;
    item->SetMute (! dlg.m_bPlay);
    item->SetOffsetClock (dlg.m_offsetClock);
    SetAllVoicesFlag (*item, dlg.m_bAllVoices);
    if (dlg.m_bSlur)
    {
        auto* slur = static_cast<CSlur*> (item);
        m_notePct = dlg.m_notePct;
        // For a slur this replaces the offset set a few lines above: its start and end come from
        // the two offsets in the playback record.
        slur->SetOffsetClock (dlg.m_record.offsetClock0);
        slur->SetEndOffsetClock (dlg.m_record.offsetClock1);
        slur->m_notePct = (int16_t) m_notePct;
        slur->SetStyle (dlg.m_lineStyle);
    }
    else if (dlg.m_pBend != nullptr)
        dlg.m_pBend->m_usesPitchBend = (uint8_t) ((dlg.m_pBend->m_usesPitchBend & ~1) | (dlg.m_pitchBend.getToggleState() ? 1 : 0));
    m_pScore->BuildTempoMap();
    return true;
}

void CEditPlaybackTask::Execute()
{
    // Scope 0 means the one item, which DoDialog has already written, so nothing is left to do.
    if (m_pItem == nullptr || m_applyScope == 0)
        return;
    CBarItem* e = m_pItem;
    // The values are read from the live item after DoDialog has changed it, and the record is held
    // by value while the walk writes to other items.
    const TPlayback record = *PlaybackOf (e);
    const int status = e->GetStatus(), subType = e->GetSubType(), offset = e->GetOffsetClock();
    const bool mute = e->IsMute();
    ItemScope::Walk (
        *this, m_pScore, m_pScore->GetCursor().m_track, m_applyScope == 2, e,
        [status, subType] (const CBarItem& it) {
            // Bends match by status alone, whatever their subtype; other items must also share the
            // subtype, so one kind of symbol does not change another.
            return it.GetStatus() == status && (status == BEND_OBJ || it.GetSubType() == subType);
        },
        [&] (CBarItem& it) {
            it.SetMute (mute);
            *PlaybackOf (&it) = record;
            it.SetOffsetClock (offset);
            if (status == SLUR_OBJ)
            {
                auto& slur = static_cast<CSlur&> (it);
                const auto& from = *static_cast<const CSlur*> (e);
                slur.m_notePct = (int16_t) m_notePct;
                slur.SetEndOffsetClock (from.GetEndOffsetClock());
                slur.SetStyle (from.GetStyle());
            }
            else if (status == BEND_OBJ)
                static_cast<CBend&> (it).m_usesPitchBend = static_cast<const CBend*> (e)->m_usesPitchBend;
        });
}
