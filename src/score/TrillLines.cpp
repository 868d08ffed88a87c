/*
 * Follows a trill's extension line from its note through the measures it covers, to find the last
 * note under it or the outermost position it must clear. Both walks stay in one track, go one
 * measure at a time and leave the question of whether the line reaches a note to TMark::LineHolds,
 * given the measure offset and slot. The first walk keeps to the note's own staff and voice, the
 * second takes in the whole staff.
 */
#include "score/TrillLines.h"
#include <algorithm>
#include <vector>
#include "items/CRawNote.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

namespace
{
// the page carries a spanner at most this many measures on
constexpr int kTrillLineReach = 1023;

void NotesOfStream (CTrkBar& tb, TItemSV sv, std::vector<CRawNote*>& out)
{
    // The caller reuses one vector for successive measures, so the previous measure's notes must
    // go first.
    out.clear();
    for (CScoreItem* it = nullptr; tb.GetNextNote (it, sv);)
        if (auto* n = static_cast<CRawNote*> (it); ! n->IsGrace())
            out.push_back (n);
}
} // namespace

const TMark* TrillMarkOf (const CRawNote& note)
{
    for (int i = 0; i < note.GetNumMarks(); ++i)
        if (const TMark* m = note.GetMark (i); m != nullptr && ! m->IsDeleted() && m->IsTrill())
            return m;
    return nullptr;
}

int AccidentalMarkOver (const CRawNote& note)
{
    for (int i = 0; i < note.GetNumMarks(); ++i)
        if (const TMark* m = note.GetMark (i); m != nullptr && ! m->IsDeleted() && m->IsTrillAccidental() && m->DrawsAbove())
            return m->type == 13 ? -1 : m->type == 14 ? 1 : 0;
    return kNoAccidentalMark;
}

CRawNote* LastNoteUnderTrillLine (CScore& score, CTrkBar& tb, CRawNote& note, const TMark& trill)
{
    const TItemSV sv = note.GetItemSV();
    CRawNote* last = &note;
    std::vector<CRawNote*> notes;
    // endBar is an offset and inclusive: 0 stays in the trill's own measure, 2 visits three
    // measures.
    for (int bars = 0; bars <= std::min<int> (trill.trill.endBar, kTrillLineReach); ++bars)
    {
        CTrkBar* at = bars == 0 ? &tb : score.GetTrkBar (tb.m_track, tb.m_number + bars);
        if (at == nullptr)
            break;
        NotesOfStream (*at, sv, notes);
        // Slots are compared with the trill note's only in its own measure; a note in a later
        // measure follows it whatever its slot.
        for (CRawNote* n : notes)
            if ((bars > 0 || n->m_slot > note.m_slot) && trill.LineHolds (bars, n->m_slot))
                last = n;
    }
    return last;
}

void TrillLineOuterPos (CTrkBar& tb, CRawNote& note, const TMark& trill, const CLine& line, const CStaff* staff, int trackType,
                        bool above, int& outer)
{
    CScore* score = tb.m_pScore;
    if (score == nullptr || ! trill.IsTrill() || ! trill.HasSection())
        return;
    const int sub = note.GetStaff();
    for (int bars = 0; bars <= std::min<int> (trill.trill.endBar, kTrillLineReach); ++bars)
    {
        CBar* bar = score->GetBar (tb.m_number + bars);
        CTrkBar* at = bars == 0 ? &tb : score->GetTrkBar (tb.m_track, tb.m_number + bars);
        // A later system ends the walk, while measures on an earlier one are skipped below,
        // because the line may have begun there.
        if (bar == nullptr || at == nullptr || (bar->GetLine() != nullptr && bar->GetLine()->m_number > line.m_number))
            break;
        if (bar->GetLine() != &line)
            continue;
        for (CScoreItem* it = nullptr; at->GetNextNoteAll (it);)
        {
            auto* n = static_cast<CRawNote*> (it);
            if (n->GetStaff() != sub || (bars == 0 && n->m_slot < note.m_slot) || ! trill.LineHolds (bars, n->m_slot) || n->m_numParts == 0)
                continue;
            const int pos = n->GetOuterPos (staff, trackType, at, above);
            // The result only widens from the value passed in, so the caller must initialise
            // outer.
            outer = above ? std::max (outer, pos) : std::min (outer, pos);
        }
    }
}
