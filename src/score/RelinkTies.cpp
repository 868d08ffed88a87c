#include "score/RelinkTies.h"
#include "items/CRawNote.h"
#include "items/CTie.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{
// The head of note a tie joins: the one of its pitch on its staff position, else the one of
// its pitch alone (a rhythmic tie's stored position may differ from the head's).
CHead* TiedHead (CRawNote* n, const CTie& tie, int sPos, int staff)
{
    CHead* byPitch = nullptr;
    for (int k = 0; k < n->GetNumParts(); ++k)
    {
        CHead* h = n->GetHead (k);
        if (h->pitch != tie.GetPitch() || h->GetStaff() != staff)
            continue;
        if (h->sPos == sPos)
            return h;
        if (byPitch == nullptr)
            byPitch = h;
    }
    return byPitch;
}

CRawNote* NoteAtSlot (CTrkBar& tb, TItemSV sv, int slot)
{
    for (CScoreItem* it = nullptr; tb.GetNextNote (it, sv);)
        if (static_cast<CBarItem*> (it)->m_slot == slot)
            return static_cast<CRawNote*> (it);
    return nullptr;
}
} // namespace

void RelinkTies (CTrkBar& tb)
{
    for (CScoreItem* it = nullptr; tb.GetNextItem (it, TIE_OBJ);)
    {
        auto& tie = *static_cast<CTie*> (it);
        const TItemSV sv = tie.GetItemSV();
        if (tie.m_slot < 0)
        {
            // Stored before the bar's start, it arrives from the previous bar and ends at the
            // last note at clock 0 (after its grace notes) holding a head of its pitch.
            for (CScoreItem* n = nullptr; tb.GetNextNote (n, sv);)
            {
                auto* note = static_cast<CRawNote*> (n);
                if (note->m_clock != 0)
                    continue;
                if (CHead* h = TiedHead (note, tie, tie.m_endSPos, tie.GetEndStaff()))
                {
                    h->Set (CHead::kTieIn, true);
                    tie.m_endBar = 0;
                    tie.m_endSlot = note->m_slot;
                }
            }
            continue;
        }
        if (CRawNote* start = NoteAtSlot (tb, sv, tie.m_slot))
            if (CHead* h = TiedHead (start, tie, tie.m_startSPos, tie.GetStartStaff()))
                h->Set (CHead::kTieOut, true);
        CTrkBar* endTb = tie.m_endBar == 0 ? &tb : (tb.m_pScore != nullptr ? tb.m_pScore->GetTrkBar (tb.m_track, tb.m_number + tie.m_endBar) : nullptr);
        if (endTb != nullptr)
            if (CRawNote* end = NoteAtSlot (*endTb, sv, tie.m_endSlot))
                if (CHead* h = TiedHead (end, tie, tie.m_endSPos, tie.GetEndStaff()))
                    h->Set (CHead::kTieIn, true);
    }
}


void RelinkTies (CScore& score)
{
    for (auto& t : score.Tracks())
        for (int b = 0; b < t.GetNumTrkBars(); ++b)
            for (CScoreItem* it = nullptr; t.GetTrkBar (b)->GetNextItem (it, NOTE_OBJ);)
            {
                auto* note = static_cast<CRawNote*> (it);
                for (int k = 0; k < note->GetNumParts(); ++k)
                    note->GetHead (k)->Set (CHead::kTieIn | CHead::kTieOut, false);
            }
    for (auto& t : score.Tracks())
        for (int b = 0; b < t.GetNumTrkBars(); ++b)
            RelinkTies (*t.GetTrkBar (b));
}
