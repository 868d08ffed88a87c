#include "tasks/CInsertMeasureTask.h"
#include <cstdint>
#include "items/CPedal.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include "app/TError.h"
#include "dialogs/CAddBarDlg.h"
#include "drawing/CArtist.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/CSelect.h"

namespace
{
constexpr int kMaxInsert = 100;
constexpr int kMaxCarryTracks = 128;

bool IsLiveKeySig (CScoreItem* it) { return it->IsKeySig() && ! it->IsDeleted(); }
} // namespace

bool CInsertMeasureTask::DoDialog()
{
    if (! CanEditStructure())
        return false;
    const int cmd = GetCommand();
    m_count = 1;
    m_bInsert = cmd >= kCmdInsertMeasure && cmd <= kCmdInsertMeasureAfterwards;
    m_firstBar = m_lastBar = m_pScore->ValidateCurrent()->m_bar;
    CAddBarDlg dlg (this, m_bInsert);
    dlg.m_bAfter = cmd == kCmdInsertMeasureAfterwards;
    if (m_bInsert)
        dlg.m_maximum = kMaxInsert;
    else
    {
        int first = -1, last = -1;
        CSelect* sel = m_pScore->GetSelection();
        if (sel != nullptr && sel->GetSelectedBarRange (&first, &last))
        {
            m_pScore->SetCurrentBar (first, m_pScore->ValidateCurrent()->m_slot);
            m_firstBar = first;
            m_lastBar = last;
        }
        m_count = m_lastBar - m_firstBar + 1;
        dlg.m_maximum = m_pScore->GetNumBars();
    }
    if (cmd == kCmdInsertMeasureBefore || cmd == kCmdInsertMeasureAfterwards)
    {
        if (cmd == kCmdInsertMeasureAfterwards)
            ++m_firstBar;
        return true;
    }
    dlg.CreateControls();
    if (dlg.RunModal (m_bInsert ? TRANS ("Insert Measure") : TRANS ("Delete Measure")) <= 0)
        return false;
    if (m_bInsert && dlg.m_bAfter)
        ++m_firstBar;
    return true;
}

// The change points of a pedal of measure `start` at or after the inserted measures move on by
// them; false (nothing moved) when a point would then lie further than its record reaches.
bool CInsertMeasureTask::MovePedalPoints (CPedal& pedal, int start) const
{
    const int first = (m_firstBar - start) * 1024, by = m_count * 1024;
    for (int k = 0; k < pedal.PointsInRecord(); ++k)
        if (const TBendPoint* p = pedal.GetBendPoint (k); pedal.GetSlot() + p->slot >= first && p->slot + by > INT16_MAX)
            return false;
    for (int k = 0; k < pedal.PointsInRecord(); ++k)
        if (TBendPoint* p = pedal.GetBendPoint (k); pedal.GetSlot() + p->slot >= first)
            p->slot = (int16_t) (p->slot + by);
    return true;
}

void CInsertMeasureTask::RepairSpanners()
{
    const int tracks = m_pScore->GetNumTracks();
    m_pScore->SetFontType (m_pScore->m_fontType, gArtist);
    for (int t = 0; t < tracks; ++t)
        for (int c = 0; c < m_firstBar; ++c)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (t, c);
            if (tb == nullptr)
                continue;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                const int n = it->GetEndBar (ProgramPlace (*tb, gArtist));
                if (it->IsDeleted() || n <= 0 || c + n < m_firstBar)
                    continue;
                auto* item = static_cast<CBarItem*> (it);
                // a pedal line ties no notes: a deletion shortens it with the other lines, an
                // insertion lengthens it, its change points after the new measures moving on
                const bool pedal = it->GetStatus() == PEDAL_OBJ && (! m_bInsert || MovePedalPoints (static_cast<CPedal&> (*item), c));
                if (item->IsTieType() && ! pedal)
                    item->Delete (ProgramLayoutContext (tb->m_pScore), tb);
                // an insertion leaves the spanner its music: its end moves with the measures
                // it reached (a deletion shortens or cuts the others in CScore::DeleteBars)
                else if (m_bInsert && ! item->IsBeam() && item->HasEndPoint())
                    item->SetEndBar (n + m_count);
            }
        }
}

void CInsertMeasureTask::CarryClefsAndKeys()
{
    const int after = m_firstBar + m_count;
    const int tracks = std::min (m_pScore->GetNumTracks(), kMaxCarryTracks);
    for (int t = 0; t < tracks; ++t)
    {
        // the last clef of the range goes through its own deletion, which re-applies the clef
        // then in force to the notes after it
        CScoreItem* lastClef = nullptr;
        int clefBar = -1;
        CScoreItem* lastKey = nullptr;
        for (int b = m_firstBar; b < after; ++b)
            if (CTrkBar* tb = m_pScore->GetTrkBar (t, b))
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                {
                    if (it->IsClef() && ! it->IsDeleted())
                    {
                        lastClef = it;
                        clefBar = b;
                    }
                    if (IsLiveKeySig (it))
                        lastKey = it;
                }
        if (lastClef != nullptr)
        {
            m_pScore->SetFontType (m_pScore->m_fontType, gArtist);
            static_cast<CBarItem*> (lastClef)->Delete (ProgramLayoutContext (m_pScore), m_pScore->GetTrkBar (t, clefBar));
        }
        // only a key changed inside the range is carried, and only where the next measure
        // sets none of its own
        CTrkBar* next = m_pScore->GetTrkBar (t, after);
        if (lastKey == nullptr || next == nullptr)
            continue;
        bool nextHasKey = false;
        for (CScoreItem* it = nullptr; ! nextHasKey && next->GetNextItem (it, 0);)
            nextHasKey = IsLiveKeySig (it);
        if (nextHasKey)
            continue;
        CScoreItem* copy = lastKey->Clone();
        if (copy == nullptr)
            ThrowMemError();
        copy->SetClock (0, false);
        static_cast<CBarItem*> (copy)->SetSlot (0);
        CScoreItem* placed = next->InsertItem (copy, false);
        CScoreItem::FreeClone (copy);
        if (placed == nullptr)
            ThrowMemError();
    }
}

void CInsertMeasureTask::Execute()
{
    const int n = m_pScore->GetNumBars();
    m_firstBar = std::clamp (m_firstBar, 0, m_bInsert ? n : n - 1);
    m_count = std::clamp (m_count, 1, m_bInsert ? kMaxInsert : n - m_firstBar);
    // the score keeps at least one measure
    if (! m_bInsert && m_count >= n)
    {
        SetUndoable (false);
        return;
    }
    if (m_pScore->GetSelection() != nullptr)
        m_pScore->GetSelection()->ClearSelection();
    SaveTracks();
    SavePages();
    SaveLines();
    SetUpdateAll (true);
    RepairSpanners();
    if (! m_bInsert && m_firstBar + m_count < n)
        CarryClefsAndKeys();
    const bool scroll = m_pScore->SetScrollMode (ProgramLayoutContext (m_pScore), false, false);
    if (m_bInsert)
    {
        if (m_pScore->InsertBars (ProgramLayoutContext (m_pScore), m_firstBar, m_count, true) == nullptr)
            ThrowMemError();
        // the system pass justifies every system again and again and adds no key signature: the
        // measures' courtesy widths are found once (one whose key the recalculation drops is
        // found again)
        const CCourtesyWidthCache courtesy;
        m_pScore->FormatSystems (ProgramLayoutContext (m_pScore), true, false, m_pScore->ValidateCurrent()->m_line, nullptr);
    }
    else
        m_pScore->DeleteBars (ProgramLayoutContext (m_pScore), m_firstBar, m_count);
    m_pScore->SetScrollMode (ProgramLayoutContext (m_pScore), scroll, true);
    // the system pass ended with a whole recalculation, and in page mode nothing changed since:
    // on a wide score each one walks every item
    if (! m_bInsert || scroll)
        m_pScore->Recalc (ProgramLayoutContext (m_pScore));
}
