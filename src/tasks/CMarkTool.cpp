/*
 * Adds a mark to a pressed note at once and lets the drag adjust it, or treats the press as a band
 * selection or a free symbol. The constructor decides: it sets m_bOnNote only for a note or rest
 * with a track bar, and Drag and EndDrag branch on that flag. On a note, LastMark looks up the
 * mark again at each move. Off a note, EndDrag leaves the band's notes to m_nextCmd, or on a plain
 * click clears it and calls InsertFreeSymbol.
 */
#include "tasks/CMarkTool.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/TError.h"
#include "drawing/SymbolTables.h"
#include "items/CNote.h"
#include "items/CRawHead.h"
#include "items/CSymbol.h"
#include "items/TMark.h"
#include "panels/CToolPanel.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TVoiceRange.h"
#include "tasks/EditRequest.h"
#include "views/PageViewGlobals.h"
#include "app/ToolOptions.h"

namespace
{
constexpr int kArticulations = 2, kOrnaments = 3, kGuitar = 5, kJazz = 7;
constexpr int kSymbolMark = 250; // a mark that shows the chosen symbol
} // namespace

CMarkTool::CMarkTool (CScore* score, CScoreItem* note, int command, const THitInfo& pressHit)
{
    SetPressHit (pressHit);
    Begin (score, "Insert Mark", note);
    m_bBarAttached = true;
    if (note != nullptr && m_info.hit.trkBar != nullptr)
        m_pTrkBar = static_cast<CTrkBar*> (m_info.hit.trkBar);
    m_toolId = command;
    m_nextCmd = note != nullptr ? 0 : command;
    if (note == nullptr || m_pTrkBar == nullptr || (! note->IsNote() && ! note->IsRest()))
    {
        // m_bOnNote stays false, so later moves go to the rubber band.
        m_pCurItem = nullptr;
        return;
    }
    m_bOnNote = true;
    auto* item = static_cast<CRawHead*> (note);
    int type = 0, index = 0;
    if (gToolSet == kGraphicsPalette)
        type = kSymbolMark; // the symbol chooser's glyph
    else
        CToolPanel::GetCurrentSymbol (type, index);
    // Zero-filled, so fields that InitMark leaves alone read as 0; the space lives only as long as
    // the constructor runs.
    alignas (8) uint8_t room[TMark::kMaxLength * 2] {};
    auto* mark = reinterpret_cast<TMark*> (room);
    TVoiceRange ranges {};
    item->InitMark (m_pScore->GetTrack (m_pTrkBar->m_track), mark, type, index, m_pTrkBar->GetVoiceRanges (item->GetStaff(), &ranges, false) > 1, InputEditRequest());
    if (type == kSymbolMark)
    {
        mark->glyph.symbol = gToolState.m_symbolChar;
        mark->glyph.font = gToolState.m_symbolFont;
    }
    // Saved before either path below changes the note, so undo gets the state without the mark.
    if (! SaveTrkBar (m_pTrkBar))
        ThrowMemError();
    if (mark->IsTrillType() && ! mark->IsTrill())
    {
        // a trill line on a trilled note is that trill's section
        for (int i = 0; i < item->GetNumMarks(); ++i)
            if (TMark* t = item->GetMark (i); t != nullptr && t->IsTrill() && ! t->HasSection())
            {
                // No second mark is added. The section starts 128 slots long: a note at slot 100
                // gets its end at 228.
                t->SetFlag (TMark::kHasSection, true);
                t->trill.sectionHOffset = 200;
                t->trill.endSlot = (int16_t) (item->GetSlot() + 128);
                AddItemRect (item, m_pTrkBar);
                Update();
                return;
            }
    }
    if (item->WasRecorded())
        mark->flags = 0;
    CRawHead* grown = item->AddMark (*m_pTrkBar, mark);
    if (grown == nullptr)
        ThrowMemError();
    // AddMark may return a different item than it was called on, so from here the task and m_info
    // must use the returned pointer.
    m_pCurItem = grown;
    m_info.pItem = grown;
    AddItemRect (grown, m_pTrkBar);
}

TMark* CMarkTool::LastMark() const
{
    if (! m_bOnNote || m_pCurItem == nullptr)
        return nullptr;
    auto* item = static_cast<CRawHead*> (m_pCurItem);
    return item->GetNumMarks() > 0 ? item->GetMark (item->GetNumMarks() - 1) : nullptr;
}

void CMarkTool::Drag (TDragInfo* info)
{
    if (! m_bOnNote)
    {
        CDragSelect::Drag (info);
        return;
    }
    TMark* m = LastMark();
    auto* item = static_cast<CRawHead*> (m_pCurItem);
    if (m == nullptr)
        return;
    if (m->IsTrillType())
    {
        if (info->hLock && info->slotDX != 0)
        {
            m->SetFlag (TMark::kHasSection, true);
            // The end cannot go below 0: at 50, a move by -80 stops at 0.
            m->trill.endSlot = (int16_t) std::max (0, m->trill.endSlot + info->slotDX);
        }
    }
    else if (m->IsJazz())
    {
        if (m->IsJazzChoice())
            m->jazz.endHOffset = (int16_t) (m->jazz.endHOffset + info->dx);
        // With placement kind 1 on an up stem a dy of 10 adds 10 to the offset, otherwise it takes
        // 10 off.
        const bool add = m->GetPlacementKind() == 1 && item->StemIsUp();
        m->vOffset = (int16_t) (m->vOffset + (add ? info->dy : -info->dy));
    }
    else if (m->IsArpeggio())
    {
        if (info->dy != 0)
        {
            // The arrow follows the latest move, so reversing the drag swaps it.
            m->SetFlag (TMark::kDownArrow, info->dy > 0);
            m->SetFlag (TMark::kUpArrow, info->dy < 0);
        }
    }
    else if (m->DrawsAbove())
    {
        // Changing sides needs the pointer more than one position past the note. With the note's
        // bottom at 2, position 1 still moves the mark and 0 puts it below, with its offset back
        // at 0.
        if (info->sPos < item->GetBottomSPos() - 1)
        {
            m->SetFlag (TMark::kFlip, ! m->IsFlipped());
            m->SetFlag (TMark::kDrawAbove, false);
            m->vOffset = 0;
        }
        else
            m->vOffset = (int16_t) (m->vOffset - info->dy);
    }
    else if (info->sPos > item->GetTopSPos() + 1)
    {
        // The same margin at the top keeps the mark from flickering between sides while the
        // pointer is over the note.
        m->SetFlag (TMark::kFlip, ! m->IsFlipped());
        m->SetFlag (TMark::kDrawAbove, true);
        m->vOffset = 0;
    }
    else
        m->vOffset = (int16_t) (m->vOffset + info->dy);
    AddItemRect (item, m_pTrkBar);
    Update();
}

bool CMarkTool::InsertFreeSymbol()
{
    if (gCursorMode != kPencil || gToolPanelPage != kSymbolsPage || m_pTrkBar == nullptr)
        return false;
    const int set = gToolSet;
    if (set != kArticulations && set != kOrnaments && set != kGuitar && set != kJazz)
        return false;
    const TScoreCursor& c = m_cursor;
    CSymbol sym;
    sym.IBarItem (c.m_voice, (int) c.m_clock, c.m_slot);
    sym.SetStaff (c.m_staffRow);
    sym.m_hOffset = (int16_t) c.m_hOffset;
    sym.m_vOffset = (int16_t) c.m_vOffset;
    sym.Set (CSymbol::kIsBarType, false);
    sym.Set (CSymbol::kIsCentered, false);
    sym.Set (CSymbol::kIsMusicChar, true);
    sym.m_font = gToolState.m_symbolFont;
    // gTool is clamped to 0 to 15 to keep the table index in range.
    if (set == kGuitar)
        sym.m_data = (uint16_t) gGuitarMarkGlyphs[std::clamp ((int) gTool, 0, 15)];
    else
    {
        sym.Set (CSymbol::kIsMarkType, true);
        if (set == kJazz && gTool == 12)
            sym.m_data = (uint16_t) GetLineGlyph (gJazzWave);
        else
        {
            int code = 0, extra = 0;
            CToolPanel::GetCurrentSymbol (code, extra);
            const TSymbolInfo* info = GetSymbolInfo (code);
            // An unknown code gives glyph 0, which is refused below before anything has been
            // saved.
            sym.m_data = (uint16_t) (info != nullptr ? info->glyph : 0);
        }
        if (set == kOrnaments && gTool >= 8)
            sym.m_font.size = 15;
    }
    if (sym.m_data == 0)
        return false;
    // The symbol is muted unless one of the branches below clears this.
    bool mute = true;
    if (sym.m_data == 0xE4C0 || sym.m_data == 0xE4C1)
    {
        sym.AnchorFermata (*m_pTrkBar, { c.m_staffRow, c.m_voice }, c.m_slot);
        sym.m_playback.flags = 0x20;
        sym.m_playback.pauseValue = 5;
    }
    else if (sym.m_data == 0xE4D1)
    {
        mute = false;
        sym.m_playback.flags = 0x20;
        sym.m_playback.pauseValue = 5;
    }
    else if (sym.m_data == 0xE650 || sym.m_data == 0xE655)
    {
        mute = false;
        sym.m_playback.ctrlNum0 = 65 + 1; // stored as the number + 1
        sym.m_playback.ctrlValue0 = sym.m_data == 0xE650 ? 127 : 0;
    }
    sym.SetMute (mute);
    if (! SaveTrkBar (m_pTrkBar))
        ThrowMemError();
    CScoreItem* placed = m_pTrkBar->InsertItem (&sym, true);
    if (placed == nullptr)
        ThrowMemError();
    AddItemRect (placed, m_pTrkBar);
    return true;
}

void CMarkTool::EndDrag (TDragInfo* info)
{
    if (m_bOnNote)
    {
        // Held in a local so that it outlasts whatever the base call does to m_pCurItem.
        CScoreItem* item = m_pCurItem;
        m_bUndoable = true;
        // CDragSelect's own EndDrag is passed over, as no band was drawn.
        CDragTask::EndDrag (info);
        if (item != nullptr && m_pTrkBar != nullptr)
        {
            m_pTrkBar->AutoPlaceItem (ProgramLayoutContext (m_pTrkBar->m_pScore), item);
        }
        if (m_pBar != nullptr)
            RespaceSystemOf (m_pBar->m_number);
        m_bUpdateAll = true;
        Update();
        return;
    }
    CDragSelect::EndDrag (info);
    if (info->moved)
        return; // the band's notes get the mark through the command
    // Without a band there are no notes for the follow-up command, so it is cancelled; an undo
    // step is kept only if a symbol was placed.
    m_nextCmd = 0;
    m_bUndoable = InsertFreeSymbol();
    Update();
}
