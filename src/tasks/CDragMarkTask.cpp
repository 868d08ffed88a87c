/*
 * Moves one mark of a note or rest by changing the offsets stored in the mark itself. StartDrag
 * measures the mark with the music font and settles in m_mode which piece was pressed; Drag
 * applies each step to that piece by kind of mark and direction lock; EndDrag normalises a trill's
 * end and respaces after a sideways arpeggio drag. When the press finds no mark, m_pMark stays
 * null and the later steps only update.
 */
#include "tasks/CDragMarkTask.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "items/CRawHead.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"

namespace
{
constexpr int kArpeggioGlyph = 0xEAAA;

bool Inside (int x, int y, int left, int top, int w, int h) { return x >= left && x < left + w && y >= top && y < top + h; }
} // namespace

void CDragMarkTask::StartDrag (TDragInfo* info)
{
    m_pMark = nullptr;
    m_mode = 0;
    CScoreItem* item = m_pCurItem;
    if (item == nullptr || ! (item->IsNote() || item->IsRest()) || m_pTrkBar == nullptr || m_pBar == nullptr)
        return;
    auto* head = static_cast<CRawHead*> (item);
    const TRecordChain chain = ChainOf (*m_pTrkBar);
    const int trackType = TrackTypeOf (chain);
    m_pMark = head->GetMark (m_hit.part);
    CStaff* staff = chain.staff;
    if (m_pMark == nullptr || staff == nullptr)
        return;
    gArtist->PushFont();
    // The font must have the size the mark is drawn at, or the glyph width used below is wrong. A
    // scale of 0 means none is set; 75 percent turns size 20 into 15.
    float size = staff->GetMusicFontSize (m_pScore, head->GetStaff());
    if (head->GetScalePct() != 0)
        size = size * (float) head->GetScalePct() / 100.0f;
    gArtist->UseMusicFont (-1, size);
    m_noteX = m_pBar->SlotToX (head->GetSlot(), staff);
    const TRect r = head->GetMarkRect (*gArtist, chain.score, chain.page, *staff, trackType, chain.trkBar, (float) m_noteX, m_pMark);
    const int glyph = CRawHead::GetMarkGlyph (m_pMark, m_pMark->DrawsAbove());
    const int w = (int) gArtist->GetGlyphWidthF (glyph);
    const int x = info->start.x, y = info->start.y;
    // Only arpeggios read this: a press in the upper half of the mark takes the top end.
    m_bTopEnd = glyph == kArpeggioGlyph ? y < r.y + r.h / 2 : true;
    // A trill splits into three zones: up to the sign's width is the sign, from there to the
    // middle of the mark is the section, and the rest is the end.
    if (m_pMark->IsTrill())
        m_mode = (int16_t) (x <= r.x + w ? 0 : (x < r.x + r.w / 2 ? 1 : 2));
    else if (m_pMark->IsTrillType())
        m_mode = (int16_t) (x > r.x + w / 2 ? 2 : 0);
    else if (m_pMark->IsArpeggio())
        m_mode = 0;
    else
    {
        m_mode = kWholeMark;
        if (m_pMark->IsJazzChoice())
        {
            // The start zone is centred on the mark's position, half a staff space wide and a full
            // one high: a space of 10 gives 5 by 10 pixels. It is tested first, so it wins where
            // the two zones overlap.
            const int h = (int) (staff->GetSpaceSize (m_pScore, head->GetStaff()) / 2.0f);
            const TPoint p = head->GetMarkPos (head->MarkMetrics (*gArtist, chain.score, chain.page, *staff, trackType, chain.trkBar), (float) m_noteX, head->GetMarkStaff (m_pMark), m_pMark);
            if (Inside (x, y, p.x - h / 2, p.y - h, h, 2 * h))
                m_mode = 0;
            else if (Inside (x, y, r.x + r.w - r.w / 4, r.y, r.w / 2, r.h))
                m_mode = kJazzEnd;
        }
    }
    gArtist->PopFont();
    AddItemRect (item, m_pTrkBar);
}

void CDragMarkTask::DragSide (TDragInfo* info, bool bKeepSide)
{
    auto* head = static_cast<CRawHead*> (m_pCurItem);
    TMark* m = m_pMark;
    const int s = info->sPos;
    // vOffset grows away from the note; past the note the mark turns to the other side
    const bool above = m->DrawsAbove();
    // The pointer may pass the note by one staff position before the mark turns. With the lowest
    // head at 4, a mark above stays at 3 and turns at 2.
    const bool stays = above ? s >= head->GetBottomSPos() - 1 : s <= head->GetTopSPos() + 1;
    if (stays)
    {
        m->vOffset = (int16_t) (above ? m->vOffset - info->dy : m->vOffset + info->dy);
        return;
    }
    m->flags ^= TMark::kFlip;
    // The old distance belonged to the other side, so the mark starts afresh there.
    m->vOffset = 0;
    if (! bKeepSide)
        m->SetFlag (TMark::kDrawAbove, ! above);
}

void CDragMarkTask::Drag (TDragInfo* info)
{
    TMark* m = m_pMark;
    if (m == nullptr || m_pCurItem == nullptr)
    {
        Update();
        return;
    }
    auto* head = static_cast<CRawHead*> (m_pCurItem);
    // The area the mark covers now is added before its offsets change.
    AddItemRect (head, m_pTrkBar);
    if (m->IsJazz())
    {
        if (m_mode == kWholeMark)
        {
            m->hOffset = (int16_t) (m->hOffset + info->dx);
            m->vOffset = (int16_t) (m->vOffset - info->dy);
        }
        else if (m_mode == 0)
        {
            m->hOffset = (int16_t) (m->hOffset + info->dx);
            m->vOffset = (int16_t) (m->vOffset + info->dy);
            // The end's offsets take the opposite change, so the sum of start and end offsets
            // stays the same.
            m->jazz.endHOffset = (int16_t) (m->jazz.endHOffset - info->dx);
            m->jazz.endVOffset = (int16_t) (m->jazz.endVOffset - info->dy);
        }
        else if (m_mode == kJazzEnd)
        {
            m->jazz.endHOffset = (int16_t) (m->jazz.endHOffset + info->dx);
            m->jazz.endVOffset = (int16_t) (m->jazz.endVOffset + info->dy);
        }
    }
    else if (m_mode == kWholeMark)
    {
        m->hOffset = (int16_t) (m->hOffset + info->dx);
        DragSide (info, false);
    }
    else if (info->hLock)
    {
        if (m_mode == 0)
            m->hOffset = (int16_t) (m->hOffset + info->dx);
        else if (m->IsTrillType() && m_mode == 1)
            m->trill.sectionHOffset = (int16_t) (m->trill.sectionHOffset + info->dx);
        else if (m->IsTrillType() && m_mode == 2)
        {
            // A negative slot steps back one bar: bar 2, slot 10 moved by -15 becomes bar 1, slot
            // 1023. Slots beyond the bar's end are left to build up until EndDrag.
            int end = m->trill.endSlot + info->slotDX;
            if (m->trill.endBar > 0 && end < 0)
            {
                end = 1023;
                --m->trill.endBar;
            }
            else if (m->trill.endBar == 0 && end < head->GetSlot())
                end = head->GetSlot(); // never before its own note
            m->trill.endSlot = (int16_t) end;
        }
    }
    else if (m->IsArpeggio())
    {
        if (gFlags[kFlagOption] != 0)
            m->SetVariant (info->pixelDY > 0 ? 1 : 2); // the down or up arrow
        if (m_bTopEnd)
            m->vOffset = (int16_t) (m->vOffset + info->dy);
        else
            m->arpeggio.endVOffset = (int16_t) (m->arpeggio.endVOffset + info->dy);
        CStaff* st = m_pStaff;
        if (st != nullptr && st->GetNumStaves() >= 2)
        {
            const int space = (int) st->GetSpaceSize (m_pScore, 0);
            const int was = m->arpeggio.endStaff;
            const CPage* page = GetStaffPage();
            // The end changes staff once the pointer comes within a space of the other staff; in
            // the gap between the two zones it keeps the staff it has. A change of staff also
            // resets the end's offset, since the old one was measured from the other staff.
            if (info->point.y > st->GetTopLineY (page, 1) - space)
            {
                m->arpeggio.endStaff = 1;
                if (was == 0)
                    m->arpeggio.endVOffset = 0;
            }
            else if (info->point.y < st->GetBottomLineY (page, 0) + space)
            {
                m->arpeggio.endStaff = 0;
                if (was == 1)
                    m->arpeggio.endVOffset = 100;
            }
        }
        else
            m->arpeggio.endStaff = 0;
    }
    else if (m->IsTrillType())
    {
        if (m_mode == 1 || m_mode == 2)
            m->trill.sectionVOffset = (int16_t) (m->trill.sectionVOffset + info->dy);
        else
            DragSide (info, true);
    }
    Update();
}

void CDragMarkTask::EndDrag (TDragInfo* info)
{
    gArtist->SetGraphics (GetMeasureGraphics());
    if (TMark* m = m_pMark)
    {
        if (m->IsTrill() && m->trill.endSlot >= 1025)
        {
            // whole bars move into endBar; an end of exactly 1024 stays
            const int k = (m->trill.endSlot - 1025) / 1024;
            // Slot 1025 becomes slot 1 of the next bar, 2048 becomes 1024 of the next, and 2049
            // becomes slot 1 two bars on.
            m->trill.endBar = (int16_t) (m->trill.endBar + k + 1);
            m->trill.endSlot = (int16_t) (m->trill.endSlot - 1024 * (k + 1));
        }
        else if (m->IsArpeggio() && info->hLock && gPrefs.m_bAutoSpace != 0 && m_pBar != nullptr)
            RespaceSystemOf (m_pBar->m_number);
    }
    // With no current item, a further Drag call changes nothing.
    m_pCurItem = nullptr;
    info->pItem = nullptr;
    Update();
}
