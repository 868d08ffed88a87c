#include "tasks/CAddIntervalTask.h"
#include "app/CommandIds.h"
#include <cstdint>
#include <cstring>
#include <vector>
#include "app/TError.h"
#include "items/CBeam.h"
#include "items/CHead.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "items/TAttachedItems.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "score/TVoiceRange.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"

int CAddIntervalTask::IntervalOf (int cmd)
{
    if (cmd >= kCmd9thAbove && cmd <= kCmd2ndAbove)
        return kCmd2ndAbove + 1 - cmd;
    if (cmd >= kCmd2ndBelow && cmd <= kCmd9thBelow)
        return kCmd2ndBelow - 1 - cmd;
    return 0;
}

void CAddIntervalTask::DoItem()
{
    SetAutoDeselect (false);
    if (m_pCurItem == nullptr || m_pCurItem->GetStatus() != NOTE_OBJ)
        return;
    MarkAttached (static_cast<CRawNote*> (m_pCurItem));
    CRawNote* note = BuildNote (static_cast<CRawNote*> (m_pCurItem));
    note->RedoHeads();
    AddItemRect (note, m_pTrkBar);
    TVoiceRange ranges[8];
    if (m_pTrkBar->GetVoiceRanges (note->GetStaff(), ranges, true) <= 1 && m_pTrack != nullptr
        && m_pTrack->IsStemAuto (note->GetVoice()))
        note->SetStemDir (ChainOf (*m_pTrkBar), 3, true);
    note->SetRepairMark (true);
    SetChanged (true);
    m_pCurItem = note;
}

void CAddIntervalTask::MarkAttached (CRawNote* note)
{
    // the slurs over the note and everything hanging on it follow its new heads; those lying
    // in other bars are saved before they are marked
    TAttachedItems attached;
    m_pTrkBar->CollectSlursOver (note, &attached);
    note->GetAttachedItems (m_pTrkBar, &attached, ALL_PARTS);
    SaveAttached (attached, true);
}

CRawNote* CAddIntervalTask::BuildNote (CRawNote* note)
{
    const int interval = IntervalOf (m_cmd);
    const bool up = note->StemIsUp();
    int ref = -1;
    const int n = note->GetNumParts();
    if (n == 0 || interval == 0)
        return note; // no head to build on
    if (interval > 0)
    {
        if (up)
        {
            for (int i = 0; i < n; ++i)
                if (note->GetHead (i)->IsSelected())
                {
                    note->GetHead (i)->SetSelected (false);
                    ref = i;
                }
        }
        else
            for (int i = 0; i < n && ref < 0; ++i)
                if (note->GetHead (i)->IsSelected())
                {
                    note->GetHead (i)->SetSelected (false);
                    ref = i;
                }
    }
    else if (up)
    {
        for (int i = 0; i < n && ref < 0; ++i)
            if (note->GetHead (i)->IsSelected())
                ref = i;
    }
    else
        for (int i = 0; i < n; ++i)
            if (note->GetHead (i)->IsSelected())
            {
                note->GetHead (i)->SetSelected (false);
                ref = i;
            }
    if (ref < 0)
    {
        // the highest visible head
        int visible = 0;
        while (visible < n && ! note->GetHead (visible)->IsHidden())
            ++visible;
        ref = up ? std::max (0, visible - 1) : 0;
    }
    const int refSPos = note->GetHead (ref)->sPos;
    int clef = 0, key = 0;
    m_pTrkBar->FindClefAndKey (note->GetSlot(), note->GetStaff(), &clef, &key, nullptr);
    CRawNote* grown = m_pTrkBar->AddNoteParts (note, nullptr, 1);
    if (grown == nullptr)
        ThrowMemError();
    const int last = grown->GetNumParts() - 1;
    // the heads lie past the record's class: their address is counted as an integer so that
    // the optimiser's object-size check does not take the copy for a write past the class
    const uintptr_t heads = reinterpret_cast<uintptr_t> (grown->Bytes()) + (uintptr_t) CRawNote::kFixedLength;
    std::memcpy (reinterpret_cast<void*> (heads + 16u * (uintptr_t) last),
                 reinterpret_cast<const void*> (heads + 16u * (uintptr_t) (last - 1)), sizeof (CHead));
    CHead* h = grown->GetHead (last);
    // the copy takes the look and sound of the head before it, not its ties, glissandi or
    // slides (spanners of that head) nor its hiding (hidden heads come last)
    h->Set (CHead::kHidden | CHead::kTieIn | CHead::kTieOut | CHead::kGlissIn | CHead::kGlissOut | CHead::kSlideIn | CHead::kSlideOut, false);
    h->sPos = (int8_t) (refSPos + interval);
    int pitch = 0, code = 0;
    gPitchUtil.SPosToPitchEx (h->sPos, clef, key, &pitch, &code);
    h->pitch = (uint8_t) pitch;
    h->SetAccidental (code);
    return grown;
}

void CAddIntervalTask::EndVoice()
{
    if (m_bChanged)
    {
        for (CScoreItem* it = nullptr; m_pTrkBar->GetNextNote (it, kAllSV);)
        {
            auto* note = static_cast<CRawNote*> (it);
            if (note->HasRepairMark())
            {
                if (note->HasBeam())
                {
                    // the beam is laid out again over the changed note
                    CTrkBar* where = m_pTrkBar;
                    CBarItem* beam = m_pTrkBar->FindBeam (note, &where);
                    if (beam != nullptr && where == m_pTrkBar)
                    {
                        auto* b = static_cast<CBeam*> (beam);
                        AddItemRect (b, m_pTrkBar);
                        b->m_beamFlags = (uint16_t) (b->m_beamFlags & ~CBeam::kNeedsPlacement);
                        b->SetRepairMark (true);
                    }
                }
                AddItemRect (note, m_pTrkBar);
                note->SetRepairMark (false);
            }
        }
        m_pTrkBar->RedoAccidentals();
        m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 1);
        // the new chart moves the items of every track in the measure
        if (m_pBar != nullptr && (! SaveAllTrkBars (m_curBar, m_curBar) || ! m_pBar->BuildBeatChart (ProgramLayoutContext (m_pBar->m_pScore), true)))
            ThrowMemError();
    }
    SetChanged (false);
}
