/*
 * Edits a copy of the cursor's tuplet and writes it back in one of two ways. Normally the copy
 * replaces the tuplet's contents; with m_bApplyToAll set, Execute walks all tracks and bars and
 * changes just the style bits of the tuplets it finds.
 */
#include "tasks/CEditTupletTask.h"
#include <cstring>
#include "dialogs/CTupletDlg.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

namespace
{
constexpr uint8_t kStyleBits = CTuplet::kHasBracket | CTuplet::kHasSlur | CTuplet::kBreakIt | CTuplet::kShowSecond;
// Byte copies start behind the dispatch pointer, so each CTuplet object keeps its own and takes
// just the data.
constexpr size_t kDispatch = sizeof (void*);
} // namespace

bool CEditTupletTask::DoDialog()
{
    CScoreItem* item = m_pScore->GetCursor().m_pItem;
    // The length must be exactly CTuplet::kLength, since that fixed size is copied in both
    // directions.
    if (item == nullptr || ! item->IsTuplet() || item->GetLength() != CTuplet::kLength)
        return false;
    m_pTarget = static_cast<CTuplet*> (item);
    std::memcpy (m_tuplet.Bytes() + kDispatch, m_pTarget->Bytes() + kDispatch, CTuplet::kLength - kDispatch);
    m_bApplyToAll = false;
    return RunAddTupletDlg (&m_tuplet, nullptr, &m_bApplyToAll);
}

void CEditTupletTask::Execute()
{
    if (m_pTarget == nullptr)
        return;
    if (m_bApplyToAll)
    {
        for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
            for (int b = 0; b < m_pScore->GetNumBars(); ++b)
            {
                CTrkBar* tb = m_pScore->GetTrkBar (t, b);
                bool saved = false;
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, TUPLET_OBJ);)
                {
                    // A track bar is saved once, at its first tuplet and before that tuplet
                    // changes; bars without tuplets are neither saved nor redrawn.
                    if (! saved && ! SaveTrkBar (t, b))
                        return;
                    saved = true;
                    auto* tuplet = static_cast<CTuplet*> (it);
                    // The four style bits are cleared and then taken from the edited copy, while
                    // the tuplet's other flags stay.
                    tuplet->m_tupletFlags = (uint8_t) ((tuplet->m_tupletFlags & ~kStyleBits) | (m_tuplet.m_tupletFlags & kStyleBits));
                }
                if (saved)
                    AddTrkBarRect (tb);
            }
        return;
    }
    CTrkBar* tb = m_pScore->GetCursor().m_pTrkBar;
    if (tb == nullptr || ! SaveTrkBar (tb))
        return;
    std::memcpy (m_pTarget->Bytes() + kDispatch, m_tuplet.Bytes() + kDispatch, CTuplet::kLength - kDispatch);
    AddTrkBarRect (tb);
}
