/*
 * Puts a dynamic or hairpin into the cursor's track bar and lets the same press drag it. Begin
 * notes the modifier keys, builds the item from gTool and the cursor, and points the drag at the
 * inserted item. EndDrag finishes the drag, snaps the item to a note or rest unless it is a
 * dragged hairpin, and then copies it to later tracks. The modifiers are read once in Begin, so
 * letting a key go during the drag does not change where copies land.
 */
#include "tasks/CInsertDynamicTask.h"
#include <algorithm>
#include "app/Flags.h"
#include "app/HairpinWords.h"
#include "app/TError.h"
#include "items/CDynamic.h"
#include "items/CHairpin.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrackExpressions.h"
#include "score/CTrkBar.h"
#include "views/PageViewGlobals.h"
#include "commands/CurrentRecords.h"

bool CInsertDynamicTask::Begin (CScore* score, const juce::String& name, CScoreItem* item)
{
    // The base class gets no item because none exists yet; m_pCurItem and m_info.pItem are set at
    // the end instead.
    if (! CDragTask::Begin (score, name, nullptr))
        return false;
    m_bAllTracks = gFlags[kFlagCommand] != 0;
    m_bTracksWithNotes = gFlags[kFlagOption] != 0;
    // the item goes in at the cursor, into the track bar the task saved: the press's hit
    // may have left another measure's track bar behind (a hover that found nothing keeps it)
    if (m_pTrkBar == nullptr || m_pTrack == nullptr)
        return false;
    const TScoreCursor& c = m_cursor;
    const int volume = GetTrackVolumeController (*m_pTrack, 0);
    CScoreItem* placed = nullptr;
    if (gTool < 16)
    {
        CDynamic d;
        d.IBarItem (c.m_voice, (int) c.m_clock, c.m_slot);
        d.SetStaff (c.m_staffRow);
        d.SetKind (gTool);
        d.SetValue (m_pTrack->m_dynamics[std::clamp<int> (gTool, 0, 15)]);
        d.SetCtrlNum (volume);
        d.SetMute (false);
        d.SetHOffset (c.m_hOffset);
        d.SetPlayType (1);
        d.SetVOffset (CDynamic::EnteredVOffset (c.m_sPos >= 0));
        placed = m_pTrkBar->InsertItem (&d, true);
    }
    else
    {
        CHairpin h;
        h.IBarItem (c.m_voice, (int) c.m_clock, c.m_slot);
        h.SetStaff (c.m_staffRow);
        // Tools 17 and 20 give type 1. Tool 18 keeps type 0 and is told apart by m_isBoth.
        h.m_type = (int16_t) (gTool == 17 || gTool == 20 ? 1 : 0);
        h.m_isBoth = gTool == 18 ? 1 : 0;
        if (gTool == 19 || gTool == 20)
        {
            h.m_useText = 1;
            h.SetText (h.m_type == 0 ? gCrescendoWord : gDecrescendoWord);
        }
        h.m_font = score->m_fontSets[std::clamp<int> (score->m_fontType, 0, 2)].fonts[TScoreFontSet::kTempo];
        h.m_font.style = 3;
        h.m_endBar = 0;
        // Both ends start in the same measure and slot; the end offset of 400 gives the hairpin
        // its first width.
        h.m_endSlot = (int16_t) c.m_slot;
        h.m_startHOffset = (int16_t) c.m_hOffset;
        h.m_endHOffset = 400;
        h.m_vOffset = (int16_t) (c.m_sPos >= 0 ? -800 : 0);
        h.m_topVOffset = h.m_botVOffset = 75;
        h.SetOffsetClock (-10);
        h.m_allVoices = 1;
        // Without a volume controller on the track the hairpin's play type is 0, and the
        // controller falls back to 7, MIDI channel volume.
        h.m_playType = volume >= 0 ? 1 : 0;
        h.m_controller = (int16_t) (volume >= 0 ? volume : 7);
        h.SetDefaultVelocities();
        gFlags[kFlagShift] = 1; // the hairpin is drawn out along its line
        // the drag pulls the open end: a kind left in the press's hit would move the
        // start past the end and turn the wedge round
        m_info.hit.part = 100;
        m_info.hit.kind = 100;
        m_bUpdateAll = true;
        placed = m_pTrkBar->InsertItem (&h, true);
    }
    if (placed == nullptr)
        ThrowMemError();
    m_pCurItem = placed;
    m_info.pItem = placed;
    m_bBarAttached = true;
    return true;
}

void CInsertDynamicTask::Snap (CBarItem* item, CTrkBar* tb)
{
    // If no note or rest is found, the item stays where it was put.
    CBarItem* n = tb->FindNearestNoteRest (item->GetItemSV(), item->GetSlot(), false, false);
    if (n == nullptr)
        return;
    item->SetClock (n->GetClock(), false);
    item->ChangeSlot (tb, n->GetSlot());
    // Dynamics are finished here, and a hairpin on an unselected note keeps its ends.
    if (! item->IsHairpin() || ! n->IsSelected())
        return;
    // Over the run of selected notes that follows, across measures.
    CBarItem* last = n;
    int lastBar = tb->m_number;
    // Stops at the first unselected note or rest in the item's voice; a measure with none in that
    // voice does not break the run.
    for (int b = tb->m_number; b < m_pScore->GetNumBars(); ++b)
    {
        CTrkBar* t = m_pScore->GetTrkBar (tb->m_track, b);
        bool broken = false;
        for (CScoreItem* it = nullptr; t != nullptr && t->GetNextNoteRest (it, item->GetItemSV());)
        {
            auto* bi = static_cast<CBarItem*> (it);
            // The walk starts at the beginning of the measure, so whatever lies at or before the
            // snapped note is passed over.
            if (b == tb->m_number && bi->GetClock() <= n->GetClock())
                continue;
            if (! bi->IsSelected())
            {
                broken = true;
                break;
            }
            last = bi;
            lastBar = b;
        }
        if (broken)
            break;
    }
    auto* h = static_cast<CHairpin*> (item);
    // The end measure is relative to the start: a run from measure 4 into measure 5 stores 1. If
    // no selected note follows, the hairpin ends on the note it starts from.
    h->m_endBar = (int16_t) (lastBar - tb->m_number);
    h->m_endSlot = (int16_t) last->GetSlot();
    h->m_endHOffset = 100;
}

void CInsertDynamicTask::CopyToTracks (CBarItem* item, bool click)
{
    if (! m_bAllTracks && ! m_bTracksWithNotes)
        return;
    CLine* line = m_pLine;
    // Copies go only to tracks after the current one.
    for (int t = m_curTrack + 1; t < m_pScore->GetNumTracks(); ++t)
    {
        CTrack* track = m_pScore->GetTrack (t);
        CTrkBar* tb = m_pScore->GetTrkBar (t, m_curBar);
        if (track == nullptr || tb == nullptr || track->IsHiddenInScore() || (line != nullptr && ! line->IsStaffVisible (t)))
            continue;
        // Command wins when both keys were held: the check for notes applies to Option alone.
        if (! m_bAllTracks)
        {
            CScoreItem* it = nullptr;
            if (! tb->GetNextNoteAll (it))
                continue;
        }
        // Each target track bar is saved before its copy goes in, so that undo covers it too.
        SaveTrkBar (tb);
        auto* copy = static_cast<CBarItem*> (tb->InsertItem (item, true));
        if (copy == nullptr)
            ThrowMemError();
        copy->DeSelect();
        // A clicked item or a dynamic is fitted to this track's own notes; a dragged hairpin keeps
        // the shape it was drawn with.
        if (click || copy->IsDynamic())
            Snap (copy, tb);
    }
}

void CInsertDynamicTask::EndDrag (TDragInfo* info)
{
    CDragTask::EndDrag (info);
    Update();
    m_bUndoable = true;
    // Releases the Shift that Begin forced on for a hairpin's drag.
    gFlags[kFlagShift] = 0;
    auto* item = static_cast<CBarItem*> (m_pCurItem != nullptr ? m_pCurItem : info->pItem);
    if (item == nullptr || m_pTrkBar == nullptr)
        return;
    item->DeSelect();
    if (item->IsHairpin())
    {
        // A hairpin that was dragged keeps the ends the user gave it, while a dynamic is snapped
        // either way.
        if (! info->moved)
            Snap (item, m_pTrkBar);
    }
    else
        Snap (item, m_pTrkBar);
    CopyToTracks (item, ! info->moved);
    Update();
}
