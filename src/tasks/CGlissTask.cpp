/*
 * Adds a glissando between two notes found by a walk over the selection. DoItem only notes down
 * the ends; Execute runs the walk, supplies a second note if just one was met, puts the two in
 * time order, and then flags the heads and inserts the new record in the first note's track bar.
 * If either end is missing it returns before any glissando is made.
 */
#include "tasks/CGlissTask.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "app/CommandIds.h"
#include <utility>
#include "app/TError.h"
#include "items/CGlissando.h"
#include "items/CNote.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreTypes.h"

namespace
{
int FirstSelectedHead (const CNote* note)
{
    for (int p = 0; p < note->GetNumParts(); ++p)
        if (note->GetHead (p)->IsSelected())
            return p;
    return -1;
}
} // namespace

void CGlissTask::DoItem()
{
    if (m_pCurItem == nullptr || ! m_pCurItem->IsNote())
        return;
    auto* note = static_cast<CNote*> (m_pCurItem);
    if (m_pFirstNote == nullptr)
    {
        m_pFirstNote = note;
        m_pFirstTrkBar = m_pTrkBar;
        m_pFirstStaff = m_pStaff;
    }
    else
    {
        // Each further note overwrites the last, so notes between the first and the last met play
        // no part.
        m_pLastNote = note;
        m_pLastTrkBar = m_pTrkBar;
    }
}

void CGlissTask::Execute()
{
    m_pFirstNote = m_pLastNote = nullptr;
    m_pFirstTrkBar = m_pLastTrkBar = nullptr;
    m_pFirstStaff = nullptr;
    SetUpdateItems (false);
    SetAutoRepair (false);
    // The selection has to outlive the walk, because FirstSelectedHead reads it afterwards;
    // DeselectRange clears it at the end.
    SetAutoDeselect (false);
    CCruise::Execute();
    if (m_pFirstNote != nullptr && m_pLastNote == nullptr)
    {
        CScoreItem* next = m_pFirstNote;
        // The search stays in the same track bar, staff and voice, so a single note at the end of
        // its measure finds no partner. Head 0 of the note found is selected so that the later
        // search for a selected head succeeds.
        if (m_pFirstTrkBar->GetNextNote (next, m_pFirstNote->GetItemSV()))
        {
            m_pLastNote = static_cast<CNote*> (next);
            m_pLastTrkBar = m_pFirstTrkBar;
            m_pLastNote->SelectPart (0);
        }
    }
    if (m_pFirstNote == nullptr || m_pLastNote == nullptr)
        return;
    // The walk need not meet notes in time order across voices. The key puts the measure above the
    // slot: measure 1, slot 40 gives 65576 and sorts before measure 2, slot 5, which gives 131077.
    const auto order = [] (CTrkBar* tb, CNote* n) { return (int64_t) tb->m_number * 65536 + n->GetSlot(); };
    if (order (m_pLastTrkBar, m_pLastNote) < order (m_pFirstTrkBar, m_pFirstNote))
    {
        std::swap (m_pFirstNote, m_pLastNote);
        std::swap (m_pFirstTrkBar, m_pLastTrkBar);
    }
    const int p = FirstSelectedHead (m_pFirstNote), q = FirstSelectedHead (m_pLastNote);
    // a chord with no selected head gives the glissando no end
    if (p < 0 || q < 0)
        return;
    CHead* from = m_pFirstNote->GetHead (p);
    CHead* to = m_pLastNote->GetHead (q);
    from->SetSelected (false);
    to->SetSelected (false);
    from->Set (CHead::kGlissOut, true);
    to->Set (CHead::kGlissIn, true);

    CGlissando g;
    g.IBarItem (m_pFirstNote->GetVoice(), m_pFirstNote->GetClock(), m_pFirstNote->GetSlot());
    g.m_font.size = 12;
    g.m_lineThickness = 16;
    g.SetWavy (m_cmd == kCmdGlissandoWavy ? 1 : 0);
    g.CBarItem::SetStaff (m_pFirstNote->GetStaff());
    g.SetText ("gliss.");
    g.SetStartStaff (from->GetStaff());
    g.SetSPos (from->sPos);
    g.SetHOffset (175);
    g.SetPitch (from->pitch);
    g.SetEndStaff (to->GetStaff());
    g.SetEndSlot (m_pLastNote->GetSlot());
    g.SetEndSPos (to->sPos);
    g.SetEndHOffset (-50);
    g.SetEndVOffset (50);
    // the notes may lie more than one measure apart
    g.SetEndBar (m_pLastTrkBar->m_number - m_pFirstTrkBar->m_number);
    const int clock = g.GetClock();
    CScoreItem* room = m_pFirstTrkBar->InsertRecord (clock, g.GetLength(), true);
    if (room == nullptr)
        ThrowMemError();
    // The glissando was built on the stack. Its contents go into the new room first, and
    // ConstructItem then makes that record a live item.
    g.CopyTo (room);
    ConstructItem (GLISSANDO_OBJ, room);
    room->AddUpdateRect (ProgramPlace (*m_pFirstTrkBar, gArtist));
    AddTrkBarRect (m_pFirstTrkBar);
    DeselectRange();
}
