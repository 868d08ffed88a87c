/*
 * Drags all selected items together. Begin saves the score and takes the range of tracks and
 * measures from the selection, and StartDrag sounds the pressed note and marks its head as held.
 * Each Drag then changes velocities, played times, slots or pitches in that range, depending on
 * the pressed part, the locked direction and the MIDI editing flag. EndDrag stops the sound and
 * clears the mark. The pressed note is remembered by measure and index and looked up whenever it
 * is needed.
 */
#include "tasks/CDragGroupTask.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"
#include "views/CPagePane.h"
#include "tasks/CDragNoteTask.h"

bool CDragGroupTask::Begin (CScore* score, const juce::String& name, CScoreItem* item)
{
    // Not the drag begin: the group drag has no companion and saves everything.
    CScoreTask::Begin (score, name, item);
    if (score == nullptr)
        return false;
    SaveAll();
    m_pCurItem = item;
    m_bAwaitThreshold = m_bAutoScroll = m_bLockAllowed = true;
    m_bCopyOnDrag = m_bBarAttached = false;
    m_lastSystem = m_curLine;
    m_info = TDragInfo {};
    m_info.lockEnabled = true;
    m_info.pTrkBar = m_pTrkBar;
    m_info.hit = m_hit = m_pressHit;
    m_info.at = *score->ValidateCurrent();
    if (CSelect* sel = score->GetSelection())
    {
        sel->CountSelection();
        int b1 = 0, b2 = 0, t1 = 0, t2 = 0;
        // Unless both ranges are found, the fields keep their initial 0x7fff and -1, which Drag
        // takes as nothing to move.
        if (sel->GetBarRange (b1, b2) && sel->GetTrackRange (t1, t2))
        {
            m_firstBar = b1;
            m_lastBar = b2;
            m_firstTrack = t1;
            m_lastTrack = t2;
            // Ties reach one measure beyond the range on either side.
            m_firstBar = std::max (0, m_firstBar - 1);
            // A selection in measures 0 to 3 of a longer score is widened to 0 to 4. The extra
            // measures change only where something in them is selected.
            m_lastBar = std::min (score->GetNumBars() - 1, m_lastBar + 1);
        }
        m_selCount = (int) sel->m_numSelected;
    }
    return true;
}

void CDragGroupTask::StartDrag (TDragInfo* info)
{
    m_vAccum = 0.0f;
    m_noteIndex = -1;
    m_noteBar = m_curBar;
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    if (item != nullptr && item->IsAnyNote() && m_pTrkBar != nullptr)
    {
        m_noteIndex = NoteIndex (m_pTrkBar, item);
        auto* note = static_cast<CRawNote*> (item);
        // Kind 18 is left out because Drag treats it as a velocity drag, which has no start or end
        // to choose.
        if (gFlags[kFlagEditMidiData] != 0 && m_hit.kind != 18)
            ChooseDraggedEdge (note, m_hit.part, m_pTrkBar, info->start, info->at);
        Sound (true);
        // The part can be negative when no single head was hit; the first head then stands in.
        if (CHead* h = note->GetHead (std::max (0, m_hit.part)))
            h->Set (CHead::kDragHeld, true);
    }
}

// Null if the drag did not begin on a note or its track bar is not found, so callers test the
// result.
CRawNote* CDragGroupTask::DraggedNote() const
{
    CTrkBar* tb = m_noteIndex >= 0 ? m_pScore->GetTrkBar (m_curTrack, m_noteBar) : nullptr;
    return tb != nullptr ? NoteAtIndex (tb, m_noteIndex) : nullptr;
}

void CDragGroupTask::Sound (bool on)
{
    CRawNote* n = DraggedNote();
    if (n == nullptr)
        return;
    // With m_bDragChord the whole chord sounds, otherwise only its selected heads.
    for (int i = 0; i < n->GetNumParts(); ++i)
        if (gPrefs.m_bDragChord != 0 || n->GetHead (i)->IsSelected())
            on ? PlayNoteParts (n, i) : StopNoteParts (n, i);
}

template <typename F>
void CDragGroupTask::ForEachSelectedHead (F&& f)
{
    // A track bar is saved once, just before its first selected head goes to f, so f may change
    // the head freely.
    for (int t = m_firstTrack; t <= m_lastTrack; ++t)
        for (int b = m_firstBar; b <= m_lastBar; ++b)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            bool saved = false;
            for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
            {
                auto* note = static_cast<CRawNote*> (it);
                for (int i = 0; i < note->GetNumParts(); ++i)
                    if (note->GetHead (i)->IsSelected())
                    {
                        if (! saved)
                        {
                            SaveTrkBar (tb);
                            saved = true;
                        }
                        f (note, i);
                    }
            }
        }
}

void CDragGroupTask::DragVelocities (TDragInfo* info)
{
    // Screen y grows downwards, so a move from 200 to 195 gives +5.
    const int change = info->prev.y - info->point.y; // upwards is louder
    ForEachSelectedHead ([change] (CRawNote* note, int part) {
        CHead* h = note->GetHead (part);
        // The sum is limited before it is narrowed to a byte. Heads at 120 and 126 raised by 10
        // both end at 127, and their difference does not come back when the drag turns round.
        h->onVelocity = (uint8_t) std::clamp ((int) h->onVelocity + change, 1, 127);
    });
}

void CDragGroupTask::DragPlayTimes (TDragInfo* info)
{
    CRawNote* dragged = DraggedNote();
    // Worked out once, from the dragged note's track bar, so all heads move by the same amount.
    const int change = PlayTimeChange (m_pScore, m_pScore->GetTrkBar (m_curTrack, m_noteBar), info->pixelDX);
    const bool start = info->at.m_bFollowItem != 0, shift = gFlags[kFlagShift] != 0;
    const int hitPart = std::max (0, m_hit.part);
    ForEachSelectedHead ([&] (CRawNote* note, int part) {
        const int edge = DragHeadPlayTime (note, part, change, start, shift);
        // Records where the edge of the pressed head ended up.
        if (note == dragged && part == hitPart)
            info->at.m_clock = edge;
    });
}

void CDragGroupTask::Drag (TDragInfo* info)
{
    if (CPagePane* pane = m_cursor.m_pPagePane)
        pane->ShowPointer (false);
    if (m_firstTrack == 0x7fff || m_lastBar < 0)
        return;
    auto* dragged = static_cast<CBarItem*> (m_pCurItem);
    if (m_hit.kind == 18 && info->vLock)
    {
        DragVelocities (info);
        Update();
        return;
    }
    if (gFlags[kFlagEditMidiData] != 0 && info->hLock && dragged != nullptr && dragged->IsAnyNote())
    {
        DragPlayTimes (info);
        Update();
        return;
    }
    int step = 0;
    if (info->vLock)
    {
        // One step is half a staff space. Travel too short for a step gives 0 and returns before
        // the sound or any item changes. Without a staff, each event counts as a full step.
        step = m_pStaff != nullptr ? StaffStepFromTravel (*info, m_vAccum, m_pStaff->GetSpaceSize (m_pScore, 0) / 2.0f)
                                   : (info->pixelDY < 0 ? 1 : -1);
        if (step == 0)
            return;
    }
    const bool chromatic = gPrefs.m_bDragChromatic != 0;
    // Must stop before the pitches change, because Sound works from the note as it is now; the new
    // pitches start after the loop.
    if (info->vLock)
        Sound (false);
    for (int t = m_firstTrack; t <= m_lastTrack; ++t)
        for (int b = m_firstBar; b <= m_lastBar; ++b)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            bool touched = false;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                auto* bi = static_cast<CBarItem*> (it);
                CRawNote* note = bi->IsAnyNote() ? static_cast<CRawNote*> (bi) : nullptr;
                // A note also counts as selected when only one of its heads is.
                bool selected = bi->IsSelected();
                if (note != nullptr)
                    for (int i = 0; i < note->GetNumParts() && ! selected; ++i)
                        selected = note->GetHead (i)->IsSelected();
                // In a selection of several items, rests follow a horizontal drag but not a
                // vertical one.
                if (! selected || (bi->IsRest() && m_selCount > 1 && ! info->hLock))
                    continue;
                if (! touched)
                {
                    SaveTrkBar (tb);
                    touched = true;
                }
                if (info->hLock)
                {
                    // The slot is kept within 0 to 1023, so a note at 1000 moved by 50 stops at
                    // 1023 and stays in its measure. Items that are neither notes nor rests shift
                    // their horizontal offset instead.
                    if (CBar* bar = m_pScore->GetBar (b); bar != nullptr && (bi->IsNoteOrRest() || note != nullptr))
                        // a note takes the linked items of its own track bar along
                        bi->ChangeSlot (tb, std::clamp (bi->GetSlot() + info->slotDX, 0, 1023));
                    else
                        bi->SetHOffset (bi->GetHOffset() + info->dx);
                }
                else if (note != nullptr)
                {
                    int clef = 0, key = 0;
                    // Clef and key are taken at the note's own slot and staff, since both can
                    // change within a measure.
                    tb->FindClefAndKey (note->GetSlot(), note->GetStaff(), &clef, &key, nullptr);
                    for (int i = 0; i < note->GetNumParts(); ++i)
                        if (note->GetHead (i)->IsSelected())
                            note->StepPitch (ChainOf (*tb).track, i, clef, key, step > 0, chromatic);
                }
                else if (! bi->IsRest())
                    bi->SetVOffset (bi->GetVOffset() - 25 * step);
            }
            // Done once per track bar after all its items have changed, because heads and
            // accidentals depend on the neighbouring notes.
            if (touched)
            {
                for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
                    static_cast<CRawNote*> (it)->RedoHeads();
                tb->RedoAccidentals();
            }
        }
    if (info->vLock)
        Sound (true);
    m_bUpdateAll = true;
    Update();
}

void CDragGroupTask::EndDrag (TDragInfo* info)
{
    if (CPagePane* pane = m_cursor.m_pPagePane)
        pane->ShowPointer (true);
    // Stops the sound that the last vertical step or StartDrag left on.
    Sound (false);
    if (CRawNote* n = DraggedNote())
        for (int p = 0; p < n->GetNumParts(); ++p)
            n->GetHead (p)->Set (CHead::kDragHeld, false);
    info->pItem = m_pCurItem;
    Update();
}
