#include "tasks/CClefTool.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "items/CClef.h"
#include "items/CPitchUtil.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "views/PageViewGlobals.h"

namespace
{
constexpr int kClefOfTool[9] = { 0, 1, 2, 7, 8, 9, 10, 11, 12 };
constexpr int kMovableC = 2; // the palette's C clef: its line follows the click

// The C clef standing on `line` (-4 .. 4, even).
int CClefForLine (int line)
{
    switch (line)
    {
        case -4: return 4;
        case -2: return 5;
        case 2: return 3;
        case 4: return 6;
        default: return 2;
    }
}
} // namespace

bool CClefTool::PlaceItem()
{
    const int tool = std::clamp ((int) gTool, 0, 8);
    int kind = kClefOfTool[tool];
    int line = gPitchUtil.GetClefSPos (kind);
    if (tool == kMovableC)
    {
        line = std::clamp (m_cursor.m_sPos, -4, 4);
        if (line % 2 != 0)
            line += line > 0 ? -1 : 1;
        kind = CClefForLine (line);
    }
    const int row = m_cursor.m_staffRow;
    const int track = m_cursor.m_track, bar = m_cursor.m_bar;
    int slot = m_cursor.m_slot;
    int clock = m_pTrkBar->SlotToClock ({ row, 0 }, slot, true);
    int fromBar = bar;
    if (bar > 0 && clock == 0)
        if (CTrkBar* before = m_pScore->GetTrkBar (track, bar - 1); before != nullptr && before->GetBarClocks() > 1)
        {
            // a clef at a measure's very start ends the measure before, as a file's clef there
            // is read: a system beginning with that measure starts in the new clef and the
            // system before it ends with the courtesy clef
            fromBar = bar - 1;
            m_pTrkBar = before;
            m_pBar = m_pScore->GetBar (fromBar);
            if (CLine* l = m_pBar != nullptr ? m_pBar->GetLine() : nullptr)
            {
                m_pLine = l;
                if (CStaff* st = l->GetStaff (track))
                    m_pStaff = st;
            }
            clock = before->GetBarClocks() - 1;
            slot = before->ClockToSlotOf (clock);
        }
    SaveLines();
    if (bar == 0)
        SaveTracks();
    else
        SaveTrkBars (track, fromBar, track, m_pScore->GetNumBars() - 1);
    m_bUpdateAll = true;
    if (bar == 0 && m_cursor.m_slot == 0)
    {
        // the start of the score: the staff's clef itself
        if (m_pStaff != nullptr)
            m_pStaff->SetClef (kind, row);
        CTrack* tr = m_pTrack;
        if (tr != nullptr && row == 0 && tr->m_trackType != CTrack::kPercussion && tr->m_trackType != CTrack::kTablature)
        {
            if (m_pScore->m_bTransposed)
                tr->SetTransposeClef (kind, true);
            else
                tr->SetClef (kind, true);
        }
        m_pScore->Recalc (ProgramLayoutContext (m_pScore));
        m_pCurItem = nullptr;
        m_bBarAttached = false;
        return true;
    }
    int oldClef = 0, key = 0;
    m_pTrkBar->FindClefAndKey (slot, row, &oldClef, &key, nullptr);
    CClef clef;
    clef.IBarItem (0, clock, slot);
    clef.SetStaff (row);
    clef.m_index = (uint8_t) kind;
    clef.m_scalePos = (int8_t) line;
    clef.SetScalePct (m_pScore->m_engraver.smallClefPct + (tool == kMovableC ? 5 : 0));
    auto* placed = static_cast<CClef*> (Insert (clef));
    slot = placed->GetSlot();
    m_pTrkBar->RedoClocks (ProgramLayoutContext (m_pTrkBar->m_pScore), nullptr, nullptr);
    m_pTrkBar->ApplyClef (ProgramLayoutContext (m_pTrkBar->m_pScore), slot, row, oldClef);
    // the records may have moved: the clef is found again at its slot
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextItem (it, CLEF_OBJ);)
        if (static_cast<CBarItem*> (it)->GetSlot() == slot && static_cast<CBarItem*> (it)->GetStaff() == row)
        {
            m_pCurItem = m_pPlaced = static_cast<CBarItem*> (it);
            m_info.pItem = m_pCurItem;
        }
    if (m_pTrack != nullptr)
        m_pTrack->ApplyClefStyle();
    return true;
}

void CClefTool::EndDrag (TDragInfo* info)
{
    if (m_pCurItem == nullptr)
    {
        // the staff's own clef changed: nothing to finish
        m_bUndoable = true;
        Update();
        return;
    }
    CEditTool::EndDrag (info);
    if (gPrefs.m_bAutoSpace != 0 && m_pBar != nullptr && SaveRespaced (m_pBar->m_number, true))
    {
        m_pBar->BuildBeatChart (ProgramLayoutContext (m_pBar->m_pScore), true);
        if (m_pTrkBar != nullptr)
            m_pTrkBar->RedoSlots (0, 0x7fff);
        if (CLine* line = m_pBar->GetLine())
            line->Respace (ProgramLayoutContext (line->m_pScore), true, false);
    }
}
