/*
 * Places a new symbol at the score cursor, or takes hold of an existing one, and lets the base
 * class drag it. The constructor does all the placing: it fills a local symbol according to the
 * palette and tool, then inserts it into the measure. The repeat tools also clear rests from the
 * measures they cover. A refusal is kept in m_bRefused, so that EndDrag leaves no undo step for
 * it.
 */
#include "tasks/CSymbolTool.h"
#include "commands/ProgramLayoutContext.h"
#include <cstdlib>
#include "app/TError.h"
#include "items/CSymbol.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "views/PageViewGlobals.h"
#include "commands/CurrentRecords.h"

namespace
{

void DeleteRests (CTrkBar* tb)
{
    if (tb == nullptr)
        return;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        if (it->IsRest())
            static_cast<CBarItem*> (it)->Delete (ProgramLayoutContext (tb->m_pScore), tb);
}
} // namespace

CSymbolTool::CSymbolTool (CScore* score, CScoreItem* item, int toolId, const THitInfo& pressHit)
{
    SetPressHit (pressHit);
    Begin (score, "Insert Symbol", item);
    m_toolId = toolId;
    m_bBarAttached = true;
    if (m_info.hit.trkBar != nullptr)
        m_pTrkBar = static_cast<CTrkBar*> (m_info.hit.trkBar);
    m_info.hit.part = -32767;
    if (item != nullptr || m_pTrkBar == nullptr)
        return;
    const TScoreCursor& c = m_cursor;
    const bool barLines = gToolPanelPage == kSymbolsPage && gToolSet == kBarLinePalette;
    const bool twoBars = barLines && gTool == 6;
    CTrkBar* next = twoBars ? score->GetTrkBar (m_pTrkBar->m_track, m_pTrkBar->m_number + 1) : nullptr;
    // The refusal comes before any measure is saved or changed, so there is nothing to take back.
    if (twoBars && next == nullptr)
    {
        m_bRefused = true;
        m_bUndoable = false;
        return;
    }
    CSymbol sym;
    sym.IBarItem (c.m_voice, (int) c.m_clock, c.m_slot);
    sym.SetStaff (c.m_staffRow);
    sym.Set (CSymbol::kIsMusicChar, false);
    sym.Set (CSymbol::kIsCentered, false);
    sym.m_hOffset = (int16_t) c.m_hOffset;
    if (barLines && (gTool == 5 || gTool == 6))
    {
        sym.Set (CSymbol::kIsMusicChar, true);
        sym.Set (CSymbol::kIsCentered, true);
        sym.m_vOffset = 0;
        // The measure is saved before its rests go, so that undo can bring them back.
        SaveTrkBar (m_pTrkBar);
        DeleteRests (m_pTrkBar);
        if (gTool == 5)
        {
            sym.m_data = 0xE500;
            sym.m_slot = 512;
        }
        else
        {
            SaveTrkBar (next);
            DeleteRests (next);
            sym.m_data = 0xE501;
            sym.m_slot = 1023;
            sym.m_hOffset = 100;
        }
    }
    else if (barLines && gTool == 4)
        sym.Set (CSymbol::kIsBarType, true);
    else
    {
        sym.m_data = gToolState.m_symbolChar;
        sym.m_font = gToolState.m_symbolFont;
        sym.Set (CSymbol::kIsBarType, false);
        sym.m_vOffset = (int16_t) c.m_vOffset;
        bool mute = true;
        if (sym.m_data == 0xE4C0 || sym.m_data == 0xE4C1)
        {
            sym.AnchorFermata (*m_pTrkBar, { c.m_staffRow, c.m_voice }, c.m_slot);
            sym.m_offsetClock = 10;
        }
        else if (sym.m_data == 0xE650 || sym.m_data == 0xE655)
        {
            // These two symbols alone stay unmuted, since they carry a controller value: 64 for
            // 0xE650 and 0 for 0xE655.
            mute = false;
            sym.m_playback.ctrlNum0 = 65 + 1;
            sym.m_playback.ctrlValue0 = sym.m_data == 0xE650 ? 64 : 0;
        }
        sym.SetMute (mute);
    }
    CScoreItem* placed = m_pTrkBar->InsertItem (&sym, true);
    if (placed == nullptr)
        ThrowMemError();
    // The task must point at the placed item, as the local symbol ends with the constructor.
    m_pCurItem = placed;
    m_info.pItem = placed;
}

void CSymbolTool::EndDrag (TDragInfo* info)
{
    CDragTask::EndDrag (info);
    // Set after the base call, so that a refused tool stays off the undo list whatever the base
    // decided.
    m_bUndoable = ! m_bRefused;
    Update();
}
