/*
 * Turns each pointer move into a stem length: measures from the note's last head to the pointer,
 * turns the stem when that distance is negative, and stores the length as a difference from the
 * standard one. Nothing is kept here between moves.
 */
#include "tasks/CDragStemTask.h"
#include <algorithm>
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "score/TRecordChain.h"

namespace
{
constexpr int kStandardStem = 14; // quarter spaces
constexpr int kMaxStemChange = 63;
}

void CDragStemTask::Drag (TDragInfo* info)
{
    CScoreItem* item = m_pCurItem;
    if (item == nullptr || item->GetStatus() != NOTE_OBJ || m_pTrkBar == nullptr)
        return;
    auto* note = static_cast<CRawNote*> (item);
    const CHead* h = note->GetHead (note->GetNumParts() - 1);
    const TRecordChain chain = ChainOf (*m_pTrkBar);
    CStaff* staff = chain.staff;
    if (h == nullptr || staff == nullptr)
        return;
    const CPage* page = chain.page;
    const int y = staff->SPosToY (page, h->sPos, h->GetStaff(), 0);
    // Measured in the stem's own direction with y growing downwards, so a negative result means
    // the pointer is on the other side of the head.
    int distance = note->StemIsUp() ? y - info->point.y : info->point.y - y;
    if (distance < 0)
    {
        // the pointer crossed the head
        note->SetStemUp (! note->StemIsUp());
        note->RedoHeads();
        distance = -distance;
    }
    const int quarters = staff->PixelsToQuarterSpaces (m_pScore, distance, h->GetStaff());
    // 20 quarter spaces store 20 - 14 = 6 and 5 store -9, a shorter stem; only the upper end is
    // limited here.
    note->SetStemHeight (std::min (quarters - kStandardStem, kMaxStemChange));
    AddItemRect (note, m_pTrkBar);
    Update();
}
