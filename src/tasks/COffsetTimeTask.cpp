/*
 * Sets how the selected items play, using one settings record that outlives the task. DoDialog
 * fills the record from the selection when exactly one item is selected and lets the dialog edit
 * it; DoItem then writes it to the items one by one. The switches bOffset, bHold, bRoll and
 * bVelocity decide which values are written.
 */
#include "tasks/COffsetTimeTask.h"
#include "app/AppGlobals.h"
#include "dialogs/COffsetDlg.h"
#include "items/CGuitarFrame.h"
#include "items/CRawNote.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/ScoreTypes.h"
#include "score/CSelect.h"

TPlaybackTimeSettings gPlaybackTimeSettings;

bool COffsetTimeTask::DoDialog()
{
    auto& s = gPlaybackTimeSettings;
    CSelect* sel = m_pScore != nullptr ? m_pScore->GetSelection() : nullptr;
    CScoreItem* one = sel != nullptr ? sel->CountSelection() : nullptr;
    // With several items selected, the dialog starts from the last choices instead.
    if (sel != nullptr && sel->m_numSelected == 1 && one != nullptr)
    {
        auto* item = static_cast<CBarItem*> (one);
        s.bPlay = ! item->IsMute();
        if (item->IsNote())
        {
            auto* note = static_cast<CRawNote*> (item);
            for (int i = 0; i < note->GetNumParts(); ++i)
                if (note->GetHead (i)->IsSelected())
                    s.offset = note->GetHead (i)->offsetTime;
        }
        else
            s.offset = (int16_t) item->GetOffsetClock();
        if (item->GetStatus() == GUITARFRAME_OBJ)
        {
            auto* frame = static_cast<CGuitarFrame*> (item);
            s.holdClocks = frame->duration;
            s.rollStart = frame->rollStartClock;
            s.rollEnd = frame->rollEndClock;
            s.velocity = (int16_t) frame->velocity;
        }
    }
    COffsetDlg dlg;
    dlg.CreateControls();
    return dlg.RunModal (TRANS ("Set Playback Time")) > 0;
}

void COffsetTimeTask::DoItem()
{
    if (m_pCurItem == nullptr)
        return;
    const auto& s = gPlaybackTimeSettings;
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    if (item->IsAnyNote())
    {
        if (s.bOffset)
        {
            auto* note = static_cast<CRawNote*> (item);
            for (int i = 0; i < note->GetNumParts(); ++i)
                if (note->GetHead (i)->IsSelected())
                    note->GetHead (i)->offsetTime = s.offset;
        }
    }
    else
    {
        if (s.bOffset)
            item->SetOffsetClock (juce::jlimit (-127, 127, (int) s.offset));
        if (item->GetStatus() == GUITARFRAME_OBJ)
        {
            auto* frame = static_cast<CGuitarFrame*> (item);
            if (s.bHold)
                frame->duration = (int16_t) std::max (1, (int) s.holdClocks);
            if (s.bRoll)
            {
                // The roll limits are stored in eight signed bits, hence the clamp before the
                // cast.
                frame->rollStartClock = (int8_t) juce::jlimit (-127, 127, (int) s.rollStart);
                frame->rollEndClock = (int8_t) juce::jlimit (-127, 127, (int) s.rollEnd);
            }
            if (s.bVelocity)
                frame->velocity = (uint8_t) juce::jlimit (1, 127, (int) s.velocity);
        }
    }
    // Playing or muted has no switch of its own, so it is written to notes and other items alike,
    // whatever else is chosen.
    item->SetMute (! s.bPlay);
    SetChanged (true);
}
