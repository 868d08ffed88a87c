/*
 * Draws parentheses, a brace or a bracket around notes by filling in one prototype group. InitItem
 * turns the command into a kind: 0 for parentheses, 1 for a brace, 2 for a bracket. Finish relies
 * on the first and last note and the height range being gathered by then, and works out position
 * and size from them. A bracket over several notes becomes type 3 and runs along them instead of
 * standing upright.
 */
#include "tasks/CAddGroupTask.h"
#include <algorithm>
#include <cstdlib>
#include <new>
#include "items/CGroup.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/TInsertRecord.h"
#include "score/TRecordChain.h"

namespace
{
// trkBar holds the item.
int AttachOf (CRawHead* item, CTrkBar& trkBar, bool above)
{
    const TItemPlace place = PlaceOf (ChainOf (trkBar), nullptr);
    // A note gives a different position for each side; any other item, such as a rest, gives the
    // same one for both.
    if (item->GetStatus() == NOTE_OBJ)
        return static_cast<CNote*> (item)->GetAttachSPos (place.staff, TrackTypeOf (place), above, false, &trkBar);
    return item->GetSPos (place);
}
} // namespace

void CAddGroupTask::InitItem()
{
    m_pGroup = new (m_proto) CGroup();
    m_pProtoItem = m_pGroup;
    const TInsertRecord rec = CursorRecord();
    m_pGroup->IBarItemAt (rec);
    m_pGroup->SetStaff (rec.staff);
    int kind = 0;
    if (m_cmd == kBrace)
    {
        m_name = "Add Brace";
        kind = 1;
    }
    else if (m_cmd == kBracket)
    {
        m_name = "Add Bracket";
        kind = 2;
    }
    m_pGroup->m_type = (uint8_t) kind;
    m_pGroup->m_amount = 0;
    m_pGroup->m_endSlot = m_pGroup->m_slot;
}

void CAddGroupTask::Finish()
{
    CGroup* g = m_pGroup;
    if (g == nullptr || m_pFirstNote == nullptr)
        return;
    const int kind = g->m_type;
    // Halfway between the extremes: -4 and 4 give 0, and the amount below becomes 16.
    const int mid = m_minBelow + (m_maxAbove - m_minBelow) / 2;
    g->m_startSPos = g->m_endSPos = (int16_t) mid;
    g->m_startVOffset = g->m_endVOffset = 0;
    // The amount is held in a signed byte, so a height of 70 would give 140 and is limited to 127.
    g->m_amount = (int8_t) std::clamp (2 * (m_maxAbove - m_minBelow), -128, 127);
    if (kind == 1 || kind == 2)
    {
        g->m_startHOffset = -150;
        g->m_endHOffset = 100;
        g->m_endVOffset = 100;
    }
    else
    {
        g->m_startHOffset = -100;
        g->m_endHOffset = 100;
    }
    // Without a last note the mark encloses a single item, so it ends in its own slot, with the
    // end moved 50 further right.
    if (m_pLastNote == nullptr)
    {
        g->m_endBar = 0;
        g->m_endSlot = g->m_slot;
        g->m_endHOffset = (int16_t) (g->m_endHOffset + 50);
        if (kind == 2)
        {
            g->m_startSPos = (int16_t) AttachOf (m_pFirstNote, *m_pFirstTrkBar, true);
            g->m_endSPos = (int16_t) AttachOf (m_pFirstNote, *m_pFirstTrkBar, false);
            g->m_endVOffset = 0;
        }
        else if (kind == 0)
        {
            g->m_amount = 12;
            int pos = m_pFirstNote->GetSPos (PlaceOf (ChainOf (*m_pFirstTrkBar), nullptr));
            if (m_pFirstNote->GetStatus() == NOTE_OBJ)
            {
                auto* n = static_cast<CNote*> (m_pFirstNote);
                // In a chord, the parentheses take the height of the first selected head; if none
                // is selected, the note's own position stands.
                if (n->GetNumParts() > 1)
                    for (int i = 0; i < n->GetNumParts(); ++i)
                        if (n->GetHead (i)->IsSelected())
                        {
                            pos = n->GetHead (i)->sPos;
                            break;
                        }
            }
            g->m_startSPos = g->m_endSPos = (int16_t) pos;
        }
        return;
    }
    // Parentheses and braces are complete here, and so is a bracket whose first and last note are
    // the same.
    if (kind != 2 || m_pLastNote == m_pFirstNote)
        return;
    // a bracket along the notes
    const bool above = m_pFirstTrkBar->HasOtherVoices (m_pFirstNote->GetItemSV()) ? m_pFirstNote->StemIsUp() : true;
    // The bracket goes above unless the bar has other voices; then it takes the stem side of the
    // first note.
    g->SetAbove (above);
    g->m_type = 3;
    g->m_startHOffset = 0;
    g->m_endHOffset = 132;
    g->m_startVOffset = g->m_endVOffset = -100;
    int startPos = AttachOf (m_pFirstNote, *m_pFirstTrkBar, above);
    int endPos = AttachOf (m_pLastNote, *m_pLastTrkBar, above);
    g->m_endSlot = (int16_t) m_pLastNote->m_slot;
    // With mixed stem directions the end is never nearer the notes than the start: above, 3 and 1
    // become 3 and 3, while 1 and 3 stay sloped.
    if (m_numStemUp > 0 && m_numStemDown > 0)
        endPos = above ? std::max (startPos, endPos) : std::min (startPos, endPos);
    // Tested after the end is adjusted, because that step can make the two positions equal.
    if (startPos == endPos && (std::abs (startPos) == 0 || std::abs (startPos) == 2 || std::abs (startPos) == 4))
    {
        // flat on a staff line: half a space outward
        const int out = above ? -50 : 50;
        g->m_startVOffset = (int16_t) (g->m_startVOffset + out);
        g->m_endVOffset = (int16_t) (g->m_endVOffset + out);
    }
    g->m_startSPos = (int16_t) startPos;
    g->m_endSPos = (int16_t) endPos;
}
