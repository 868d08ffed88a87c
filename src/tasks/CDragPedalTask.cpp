/*
 * Moves pedal parts through the base drag, and can first insert a new change point into the
 * pedal's record. Begin decides between the two at the press, grows the record and fills the point
 * in from the press position, and the inherited drag then runs on the grown item. MouseUp sorts
 * the points before the base task finishes.
 */
#include "tasks/CDragPedalTask.h"
#include <cstring>
#include "app/Flags.h"
#include "items/CPedal.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "views/CPagePane.h"

namespace
{
constexpr int kPedalLine = -2; // the hit part of the pedal's line
}

bool CDragPedalTask::Begin (CScore* score, const juce::String&, CScoreItem* item)
{
    if (score == nullptr || item == nullptr || item->GetStatus() != PEDAL_OBJ)
        return false;
    auto* pedal = static_cast<CPedal*> (item);
    // Settled before the base Begin, because it picks the name passed there.
    m_bAddPoint = gFlags[kFlagOption] != 0 && pedal->m_type != 0 && m_pressHit.part == kPedalLine;
    if (! CDragTask::Begin (score, m_bAddPoint ? "add pedal point" : "drag pedal position", item))
        return false;
    if (! m_bAddPoint)
        return true;
    CTrkBar* tb = m_pTrkBar;
    const int n = pedal->GetNumMidPoints();
    if (tb == nullptr || n >= CBend::kMaxMidPoints)
        return false;
    auto* grown = static_cast<CPedal*> (tb->ResizeItem (pedal, CBend::kPointSize));
    if (grown == nullptr)
        return false; // the record cannot grow: nothing changed
    pedal = grown;
    // Growing may return another address, so the task and its drag info must drop the old pointer.
    m_pCurItem = pedal;
    m_info.pItem = pedal;
    gFlags[kFlagOption] = 0;
    // the new point goes first, the others move up one place
    TBendPoint* first = pedal->GetBendPoint (0);
    std::memmove ((uint8_t*) first + CBend::kPointSize, first, (size_t) n * CBend::kPointSize);
    std::memset (first, 0, CBend::kPointSize);
    // the point of the press, as the pressed pane's hit test met it
    const auto* pane = static_cast<const CPagePane*> (m_cursor.m_pPagePane);
    TScoreCursor at = m_cursor;
    m_pScore->FindStaffAt (pane != nullptr ? pane->m_hit.at.m_point : m_cursor.m_point, &at);
    // Counted from the pedal's start at 1024 slots a bar: a press one bar past m_curBar at slot
    // 256, with the pedal at 512, gives 768.
    first->slot = (int16_t) ((at.m_bar - m_curBar) * 1024 + at.m_slot - pedal->GetSlot());
    pedal->m_numMidPoints = (int16_t) (n + 1);
    AddItemRect (pedal, tb);
    return true;
}

void CDragPedalTask::MouseUp (TPoint p)
{
    if (m_pCurItem != nullptr && m_pCurItem->GetStatus() == PEDAL_OBJ)
        static_cast<CPedal*> (m_pCurItem)->SortPoints();
    CDragTask::MouseUp (p);
    if (m_bAddPoint)
        m_bUndoable = true;
}
