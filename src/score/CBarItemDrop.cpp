#include "score/CBarItem.h"
#include "score/CSelect.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "app/AppGlobals.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"
#include "score/TRecordChain.h"

namespace
{
// The cursor's records for a track and measure of its score.
void SetTrkBar (CScore& score, TScoreCursor& c, CTrkBar* trkBar)
{
    c.m_pTrkBar = trkBar;
    if (trkBar == nullptr)
        return;
    c.m_track = trkBar->m_track;
    c.m_bar = trkBar->m_number;
    c.m_pBar = score.GetBar (c.m_bar);
    c.m_pTrack = score.GetTrack (c.m_track);
    c.m_pLine = c.m_pBar != nullptr ? c.m_pBar->GetLine() : nullptr;
    c.m_line = c.m_pLine != nullptr ? c.m_pLine->m_number : c.m_line;
    c.m_pStaff = c.m_pLine != nullptr ? c.m_pLine->GetStaff (c.m_track) : nullptr;
}

// The page of the cursor's system: its page field may be older than the measure set in it.
const CPage* PageOf (const TScoreCursor& c) { return c.m_pLine != nullptr ? c.m_pLine->GetPage() : nullptr; }

// Measure, slot, clock, staff and offsets under the cursor's point. Items that do not sit on
// a track staff stay with track 0 of the measure found.
void FindDropPlace (CScore& score, TScoreCursor& c, bool onTrackStaff)
{
    score.FindStaffAt (c.m_point, &c);
    if (! onTrackStaff && c.m_track != 0)
    {
        SetTrkBar (score, c, score.GetTrkBar (0, c.m_bar));
        c.m_staffRow = 0;
        if (c.m_pStaff != nullptr)
            c.m_vOffset = c.m_pStaff->YToOffset (c.m_pPage, c.m_point.y, 0);
    }
    if (c.m_pBar != nullptr)
        c.m_clock = c.m_pBar->GetChartSlot (c.m_slot);
}

// Jumpers and measure numbers live in the measure's own item list, and so do the texts, tempo
// marks and tempo expressions that belong to the whole measure rather than a track's staff.
bool InMeasureList (const CBarItem& item)
{
    return item.IsJumper() || item.IsBarNumber()
           || (! item.IsOnTrackStaff() && (item.IsText() || item.IsTempo() || item.IsExpression()));
}

// The records of trkBar's measure and staff, measured as `like` is.
TItemPlace PlaceInTrkBar (CTrkBar& trkBar, const TItemPlace& like)
{
    const TRecordChain c = ChainOf (trkBar);
    TItemPlace at { like.artist, c.bar, c.staff, &trkBar, like.engraver, c.line, c.page, like.editMidi, c.score };
    at.rawHeads = like.rawHeads;
    return at;
}
} // namespace

// Unclamped while the drag runs, so that the item follows the pointer over the bar line; the
// drop puts a valid slot back.
void CBarItem::DragBy (TDragInfo& drag) { ChangeSlot (drag.place.trkBar, GetSlot() + drag.slotDX); }

void CBarItem::NudgeBy (const TItemPlace& at, int dx, int dy)
{
    if (dx != 0 && at.bar != nullptr)
        ChangeSlot (at.trkBar, at.bar->NextDistinctSlot (GetSlot(), dx, at.staff));
    if (dy != 0)
        SetVOffset (GetVOffset() - dy);
}

void CBarItem::DrawDragFeedback (const TDrawContext& dc, const TScoreCursor& at, int dx, int y)
{
    CBar* bar = at.m_pBar;
    CStaff* staff = at.m_pStaff;
    if (dc.artist == nullptr || bar == nullptr || staff == nullptr)
        return;
    const int row = at.m_staffRow;
    const float x = (float) bar->SlotToX (bar->ClockToSlot ((int) at.m_clock, true), staff);
    const float s = staff->GetSpaceSize (dc.score, row);
    // The marker stands two spaces from the pointer, toward the staff's middle.
    const float markY = staff->GetStaffY (dc.page, row) > y ? (float) y + 2.0f * s : (float) y - 2.0f * s;
    juce::Point<float> from (x, markY), to (x, markY);
    dc.artist->DrawArrow (from, to, true, s, staff->UnitsToScreen16 (dc.score, row, 1.0f));
}

void CBarItem::EndDrag (TDragInfo& drag)
{
    m_flags &= (uint8_t) ~kDeleted;
    // However the drop ends, the dragged record keeps a slot inside its measure.
    struct TSlotGuard
    {
        CBarItem* item;
        ~TSlotGuard() { item->SetSlot (item->GetSlot()); }
    } const guard { this };
    CScore* score = drag.score;
    if (! drag.moved || IsPageAttached() || score == nullptr || score->IsEmpty())
        return;
    TScoreCursor a = *score->ValidateCurrent();
    if (CPage* page = score->GetPage (a.m_page); page != nullptr && page->m_isBlank != 0)
        return;
    drag.item = this;
    if (! CanMove() && ! (drag.option && CanDragFree()))
        return;
    TPoint start {}, end {};
    GetEndPoints (drag.place, start, end);
    ClearRepel();

    TScoreCursor b {};
    CTrkBar* target = drag.pTrkBar != nullptr ? drag.pTrkBar : drag.place.trkBar;
    if (! IsOnTrackStaff() && target != nullptr)
    {
        target = score->GetTrkBar (0, target->m_number);
        drag.hit.trkBar = target;
        if (drag.at.m_pBar != nullptr && target != nullptr && drag.at.m_bar == target->m_number)
        {
            drag.at.m_track = 0;
            drag.at.m_pTrkBar = target;
        }
    }
    if (target == nullptr)
        return;
    SetTrkBar (*score, a, target);
    drag.place = PlaceInTrkBar (*target, drag.place);
    a.m_point = start;
    b.m_point = end;
    CBarItem* result = DragTo (a, b, drag);
    if (result != nullptr && a.m_pTrkBar != nullptr)
        drag.place = PlaceInTrkBar (*a.m_pTrkBar, drag.place);
    drag.item = result;
    drag.dropped = result;
    drag.pItem = result;
    if (drag.hit.part == -32767 || drag.hit.part == 0)
        score->SetCursor (a);
    if (result != nullptr)
    {
        if (result->IsHairpin())
            drag.pTrkBar = a.m_pTrkBar;
        result->AddUpdateRect (drag.place);
    }
}

CBarItem* CBarItem::DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag)
{
    // read by value: a track bar's score pointer is a packed member, no reference may bind to it
    CScore* score = drag.score;
    if (a.m_pTrkBar != nullptr)
        score = a.m_pTrkBar->m_pScore;
    if (score == nullptr)
        return nullptr;
    const int keptVoice = a.m_voice;
    b.m_track = a.m_track;
    b.m_staffRow = drag.at.m_staffRow;
    CTrkBar* const remembered = a.m_pTrkBar;
    a.m_voice = GetVoice();
    if (a.m_pBar != nullptr)
        a.m_page = a.m_pBar->GetPageNumber();
    a.m_clock = (double) (int) drag.at.m_clock;

    const bool samePlace = (IsSlur() && ! drag.option)
                           || (a.m_track == drag.at.m_track && a.m_line == drag.at.m_line);
    if (samePlace && IsBendType())
    {
        // Bends keep to their staff row: only the measure and slot follow the point.
        a.m_staffRow = drag.at.m_staffRow;
        CLine* line = a.m_pLine;
        if (line != nullptr)
        {
            const int pt[2] = { a.m_point.x, a.m_point.y };
            line->XToPosition (pt, &a);
            SetTrkBar (*score, a, score->GetTrkBar (a.m_track, a.m_bar));
        }
        if (a.m_pStaff != nullptr)
            a.m_vOffset = a.m_pStaff->YToOffset (PageOf (a), a.m_point.y, a.m_staffRow);
        if (a.m_pBar != nullptr)
            a.m_clock = a.m_pBar->GetChartSlot (a.m_slot);
    }
    else
        FindDropPlace (*score, a, IsOnTrackStaff());
    if (a.m_pTrkBar == nullptr || a.m_pBar == nullptr)
    {
        a.m_voice = keptVoice;
        return nullptr;
    }
    SetStaff (a.m_staffRow);

    if (a.m_slot < 0)
        a.m_slot = 0;
    CScoreItem* ref = IsPageAnchored() ? nullptr : (CScoreItem*) a.m_pStaff;
    a.m_hOffset = a.m_pBar->XToHOffset (a.m_point.x, a.m_slot, ref, a.m_pStaff);

    // The end: walk right from the start measure by the measures' widths.
    CBar* endBar = a.m_pBar;
    int dx = b.m_point.x - endBar->GetLeft();
    for (;;)
    {
        const int width = endBar->GetRight() - endBar->GetLeft();
        CBar* next = endBar->GetNextBar();
        if (dx <= width || next == nullptr)
            break;
        dx -= width;
        endBar = next;
    }
    b.m_point.x = endBar->GetNextBar() == nullptr ? std::min (endBar->GetLeft() + dx, endBar->GetRight()) : endBar->GetLeft() + dx;
    b.m_pBar = endBar;
    b.m_bar = endBar->m_number;
    b.m_pTrkBar = score->GetTrkBar (a.m_track, b.m_bar);
    if (endBar->GetLine() == a.m_pLine && a.m_pLine != nullptr)
    {
        b.m_voice = a.m_voice;
        b.m_page = a.m_page;
        const int pt[2] = { b.m_point.x, b.m_point.y };
        a.m_pLine->XToPosition (pt, &b);
    }
    else
        b.m_slot = std::clamp (endBar->XToSlot (b.m_point.x, false, endBar->GetStaff (a.m_track)), 0, 1023);
    b.m_vOffset = a.m_pStaff != nullptr ? a.m_pStaff->YToOffset (PageOf (a), b.m_point.y, GetStaff()) : 0;
    b.m_hOffset = b.m_pBar->XToHOffset (b.m_point.x, b.m_slot, ref, b.m_pBar->GetStaff (a.m_track));

    CBarItem* result = this;
    if (a.m_pTrkBar == remembered)
    {
        SetClock ((int) a.m_clock, false);
        SetSlot (a.m_slot);
    }
    else
    {
        result = MoveTo (a);
        if (result == nullptr)
        {
            a.m_voice = keptVoice;
            return nullptr;
        }
    }
    if (result->IsSelected() && score->GetSelection() != nullptr)
        score->GetSelection()->AddItem (result, -32767, a.m_pTrkBar, drag.place.artist);

    result->SetHOffset (a.m_hOffset);
    result->SetVOffset (a.m_vOffset);
    result->SetEnd (b.m_bar - a.m_bar, b.m_slot, a.m_bar);
    result->SetEndHOffset (b.m_hOffset);
    result->SetEndVOffset (b.m_vOffset);
    if (result->HasGraphicFlag())
    {
        // A shape may end on another staff of the system: the staff under its end point.
        TScoreCursor under = a;
        score->FindStaffAt (b.m_point, &under);
        if (under.m_pLine == a.m_pLine && under.m_pStaff != nullptr)
        {
            result->SetEndStaff (under.m_track - a.m_track);
            result->SetEndVOffset (under.m_pStaff->YToOffset (under.m_pPage, b.m_point.y, GetStaff()));
        }
    }
    else
        result->SetEndStaff (b.m_staffRow);
    // A moved tempo mark or expression changes the timing. Their first-track flags (a tempo
    // mark's isReal, an expression's barLevel) also say that the record is held in the
    // measure's list: such a record always drops on track 0 and a staff's own never moves
    // there, so the drop keeps the flags as they are.
    if (result->IsTempo() || result->IsExpression())
        score->RecalcDuringTask (LayoutContextOf (score, drag.place.artist, drag.modes));
    a.m_voice = keptVoice;
    return result;
}

CBarItem* CBarItem::MoveTo (TScoreCursor& a)
{
    const bool inMeasure = InMeasureList (*this);
    if (a.m_pBar == nullptr || (! inMeasure && a.m_pTrkBar == nullptr))
        return nullptr;
    const int length = GetLength();
    if (length < kBarItemHeaderSize)
        return nullptr;
    std::vector<uint8_t> copy ((const uint8_t*) this, (const uint8_t*) this + length);
    CScore* score = a.m_pBar->m_pScore;
    if (score != nullptr)
        if (CScoreTask* task = score->GetCurrentTask())
        {
            CDocumentHost& host = DocumentHost();
            host.SaveBarInTask (task, a.m_bar);
            if (a.m_pTrkBar != nullptr)
                host.SaveTrkBarInTask (task, a.m_pTrkBar->m_track, a.m_pTrkBar->m_number);
            host.AddTaskUpdate (task, { TUpdateRec::kTrkBar, a.m_track, a.m_bar });
        }
    m_flags |= kDeleted;
    CScoreItem* stored = nullptr;
    if (! inMeasure)
    {
        stored = a.m_pTrkBar->InsertRecord ((int) a.m_clock, length, true);
        if (stored != nullptr)
            std::memcpy ((void*) stored, copy.data(), (size_t) length);
    }
    else
        stored = a.m_pBar->AddItem ((const CScoreItem*) copy.data());
    if (stored == nullptr)
    {
        m_flags &= (uint8_t) ~kDeleted;
        return nullptr;
    }
    auto* item = static_cast<CBarItem*> (stored);
    item->m_flags &= (uint8_t) ~kDeleted;
    item->SetClock ((int) a.m_clock, false);
    item->SetSlot (a.m_slot);
    item->SetHOffset (a.m_hOffset);
    item->SetVOffset (a.m_vOffset);
    return item;
}
