/*
 * Walks the selection and respells each item that belongs to a measure in the key found there.
 * CruiseTracks saves the tied bars before the walk starts, and CruiseTrkBar notes whether the
 * staff has fewer than two voices. DoItem respells one item and raises the changed flag for notes,
 * and EndVoice acts on that flag to repair beams and accidentals after the items.
 */
#include "tasks/CEnharmonicTask.h"
#include "commands/ProgramLayoutContext.h"
#include <vector>
#include "items/CGuitarFrame.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/TVoiceRange.h"
#include "score/TRecordChain.h"

void CEnharmonicTask::CruiseTracks()
{
    SetAutoDeselect (false);
    SaveTiedBars();
    CCruise::CruiseTracks();
}

void CEnharmonicTask::CruiseTrkBar()
{
    TVoiceRange ranges[8];
    m_bSingleVoice = m_pTrkBar->GetVoiceRanges (m_curStaff, ranges, false) < 2;
    CCruise::CruiseTrkBar();
}

void CEnharmonicTask::DoItem()
{
    CScoreItem* item = m_pCurItem;
    if (item == nullptr || ! item->IsBarAttached())
        return;
    const int status = item->GetStatus();
    if (m_cmd == kBassEnharmonic)
    {
        // a guitar frame's bass alone takes its next spelling; nothing else changes
        if (status == GUITARFRAME_OBJ)
        {
            static_cast<CGuitarFrame*> (item)->CycleSpelling (false);
            AddItemRect (item, m_pTrkBar);
        }
        return;
    }
    const bool isNote = status == NOTE_OBJ || status == RAWNOTE_OBJ;
    auto* note = isNote ? static_cast<CRawNote*> (item) : nullptr;
    if (note != nullptr && note->IsTablature())
        return;
    std::vector<bool> selected;
    if (note != nullptr && (m_cmd == kSharpsToFlats || m_cmd == kFlatsToSharps))
    {
        const int wanted = m_cmd == kSharpsToFlats ? 1 : 2;
        // RespellInKey takes no accidental filter, so heads without the wanted accidental are
        // deselected for the call. With wanted 1, selected heads carrying 1, 2 and 1 leave only
        // the first and third selected.
        for (int i = 0; i < note->GetNumParts(); ++i)
        {
            CHead* h = note->GetHead (i);
            selected.push_back (h->IsSelected());
            if (h->IsSelected() && h->GetAccidental() != wanted)
                h->SetSelected (false);
        }
    }
    static_cast<CBarItem*> (item)->RespellInKey (ChainOf (*m_pTrkBar));
    AddItemRect (item, m_pTrkBar);
    if (note == nullptr)
        return;
    // The old selection goes back by head index, before RedoHeads; the second bound covers a chord
    // that now has fewer heads.
    for (size_t i = 0; i < selected.size() && (int) i < note->GetNumParts(); ++i)
        note->GetHead ((int) i)->SetSelected (selected[i]);
    SetChanged (true);
    note->RedoHeads();
    // With two or more voices the stem direction is left as it was.
    if (m_bSingleVoice)
        note->SetStemDir (ChainOf (*m_pTrkBar), 3, true);
    if (note->HasBeam())
        if (CBarItem* beam = m_pTrkBar->FindBeam (note))
            beam->SetRepairMark (true);
}

void CEnharmonicTask::EndVoice()
{
    if (! m_bChanged)
        return;
    SetChanged (false);
    m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 0);
    m_pTrkBar->RedoAccidentals();
}
