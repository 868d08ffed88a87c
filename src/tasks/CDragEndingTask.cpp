/*
 * Drags an ending to other measures, changes its height or number text, and makes a new ending
 * when one of the tools starts the drag. StartDrag finds or makes the ending and notes the measure
 * that holds it, its last measure and its height. Drag can spread the height or text place over
 * the other endings, and EndDrag chooses between MoveStart and MoveEnd by the part that was
 * pressed. Measures are saved before their items change. Inserting or deleting items can move or
 * replace the ending, so m_pEnding is fetched again after such a step.
 */
#include "tasks/CDragEndingTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "items/CEnding.h"
#include "platform/PointerSeam.h"
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/SaveSystemBars.h"
#include "views/PageViewGlobals.h"
#include "score/TLayoutContext.h"

namespace
{
// Pixels a release may lie outside a system and still count as inside.
constexpr int kSlack = 8;
// The last quarter of a measure starts the ending in the next one; the first quarter ends it
// in the measure before.
constexpr int kLateSlot = 768;
// Tested with <, so slots 0 to 256 count as early; kLateSlot is tested with >, so late begins at
// 769.
constexpr int kEarlySlot = 257;
// A first ending's end stands this far left of its last bar line (page units).
constexpr int kFirstEndingEnd = -48;

// A null measure answers false, so the result of GetBar can be passed in unchecked.
bool HasRepeat (CBar* bar)
{
    if (bar == nullptr)
        return false;
    for (CScoreItem* it = nullptr; bar->GetNextItem (it, JUMPER_OBJ);)
        if (static_cast<CJumper*> (it)->m_kind == CJumper::kRepeat)
            return true;
    return false;
}

// If every measure of the system is hidden, its first one is returned after all. That lookup is
// not checked, so callers test the result for null.
CBar* FirstShownBar (CScore& score, const CLine& line)
{
    for (int i = 0; i < line.m_numBars; ++i)
        if (CBar* b = score.GetBar (line.m_firstBar + i); b != nullptr && ! b->IsHidden())
            return b;
    return score.GetBar (line.m_firstBar);
}

// Copies as many bytes as the ending's own GetLength reports. The copy outlives the ending's
// deletion from its measure, which MoveStart depends on.
std::vector<uint8_t> BytesOf (const CEnding& e)
{
    const auto* p = reinterpret_cast<const uint8_t*> (&e);
    return { p, p + e.GetLength() };
}

CEnding* EndingOf (CBar* bar) { return bar != nullptr ? static_cast<CEnding*> (bar->GetEnding()) : nullptr; }
} // namespace

void CDragEndingTask::StartDrag (TDragInfo* info)
{
    CScore* s = m_pScore;
    m_pStartBar = m_pBar;
    if (m_pCurItem != nullptr && m_pCurItem->IsEnding())
    {
        // An ending can span several measures, so the measure that was hit is only a first guess
        // at the one that holds it.
        if (CBar* hit = m_info.hit.bar; hit != nullptr)
        {
            m_pStartBar = m_pBar = hit;
            m_curBar = hit->m_number;
        }
        m_pEnding = static_cast<CEnding*> (m_pCurItem);
        // The ending is removed and re-inserted by address: it must be the start measure's own.
        if (m_pStartBar == nullptr || m_pStartBar->m_pItems == nullptr || ! m_pStartBar->m_pItems->Holds (m_pEnding))
        {
            m_pStartBar = nullptr;
            // Searches the whole score and stops at the first measure that holds the ending. If
            // none does, m_pStartBar stays null and the method returns before the base drag
            // starts.
            for (int b = 0; b < s->GetNumBars() && m_pStartBar == nullptr; ++b)
                if (CBar* bar = s->GetBar (b); bar->m_pItems != nullptr && bar->m_pItems->Holds (m_pEnding))
                    m_pStartBar = m_pBar = bar;
        }
        if (m_pStartBar != nullptr)
            SaveBar (m_pStartBar->m_number);
    }
    else
    {
        // The ending tools make the ending first and drag its end.
        m_bTool = true;
        TScoreCursor c = s->GetCursor();
        // MoveEnd uses the pointer's exact place only while the cursor has an item, so a tool
        // clears it first.
        c.m_pItem = nullptr;
        s->SetCursor (c);
        if (m_pStartBar == nullptr)
            return;
        const int start = m_pStartBar->m_number;
        SaveBar (start);
        // The span counts the start measure: an old ending of 3 measures from measure 5 saves 5 to
        // 7, capped at the score's last measure.
        if (CEnding* old = EndingOf (m_pStartBar))
            SaveBars (start, std::min (s->GetNumBars() - 1, start + old->GetSpan() - 1));
        CEnding e;
        e.IBarItem (0, 0, 0);
        e.InitJumper (CJumper::kFirstEnding, ProgramLayoutContext (s));
        if (gTool != kFirstEndingTool)
        {
            e.m_kind = CJumper::kFinalEnding;
            e.m_numPasses = 2;
            e.SetText ("2.");
            e.m_endHeight = 0;
        }
        e.m_endHOffset = -2000;
        // These go before the insertion; done afterwards, the loop would delete the new ending as
        // well.
        for (int kind : { CJumper::kFirstEnding, CJumper::kFinalEnding, CJumper::kRepeat })
            m_pStartBar->DeleteJumperOfType (kind);
        // The local e ends with this block, so from here on the task works with the copy that
        // InsertItem returns.
        m_pEnding = static_cast<CEnding*> (m_pStartBar->InsertItem (&e));
        if (m_pEnding == nullptr)
        {
            m_bUndoable = false;
            return;
        }
        m_pCurItem = m_pEnding;
        info->pItem = m_pEnding;
        // EndDrag hands part 2 to MoveEnd, so a tool's drag sets the end of the new ending.
        m_info.hit.kind = 2;
        if (info->pPane != nullptr)
            PointerSeam::MoveTo (info->pPane->localPointToGlobal (juce::Point<int> (info->start.x + 50, info->start.y)));
    }
    if (m_pEnding == nullptr || m_pStartBar == nullptr)
        return;
    // MoveStart writes this height back, so a start moved to another measure keeps the height from
    // before the drag.
    m_savedVOffset = m_pEnding->m_vOffset;
    if (CLine* line = m_pStartBar->GetLine())
        AddLineNumRect (line->m_number);
    // Inclusive: a start at measure 4 with a span of 2 gives 5.
    m_lastBar = m_pStartBar->m_number + m_pEnding->GetSpan() - 1;
    CDragTask::StartDrag (info);
}

void CDragEndingTask::Drag (TDragInfo* info)
{
    AddLineNumRect (m_info.at.m_line);
    CDragTask::Drag (info);
    if (gFlags[kFlagOption] == 0 || (info->dx == 0 && info->dy == 0) || m_pEnding == nullptr)
        return;
    m_bUpdateAll = true;
    const bool text = m_info.hit.kind == 4;
    // This runs after the base drag and copies the dragged ending's present values instead of
    // adding the travel, so endings that differed before become equal.
    for (int b = 0; b < m_pScore->GetNumBars(); ++b)
    {
        CBar* bar = m_pScore->GetBar (b);
        // A measure is saved just before its first change; one without another ending is not saved
        // here.
        bool saved = false;
        for (CScoreItem* it = nullptr; bar != nullptr && bar->GetNextItem (it, ENDING_OBJ);)
        {
            auto* other = static_cast<CEnding*> (it);
            if (other == m_pEnding)
                continue;
            if (! saved)
                saved = SaveBar (b);
            if (text)
            {
                other->m_textHOffset = m_pEnding->m_textHOffset;
                other->m_textVOffset = m_pEnding->m_textVOffset;
            }
            else
                other->m_vOffset = m_pEnding->m_vOffset;
        }
    }
}

// The result may lie beyond the ending's last measure; MoveStart copes with that.
int CDragEndingTask::FindStartBar (TPoint p) const
{
    CLine* line = m_info.at.m_pLine != nullptr ? m_info.at.m_pLine : m_pStartBar->GetLine();
    if (line == nullptr)
        return m_pStartBar->m_number;
    CBar* first = FirstShownBar (*m_pScore, *line);
    // A release left of the system means the measure before it: for a system that begins at
    // measure 8, that is 7. The space before the first shown measure counts the same way, except
    // in system 0, which has no system before it.
    if (p.x < line->GetLeft() - kSlack || (first != nullptr && p.x < first->GetLeft() - kSlack && line->m_number > 0))
        return std::max (0, (int) line->m_firstBar - 1);
    TScoreCursor c = m_info.at;
    const int pt[2] = { p.x, p.y };
    line->XToPosition (pt, &c);
    if (c.m_pBar == nullptr)
        return m_pStartBar->m_number;
    int bar = c.m_bar;
    // Slot 800 in measure 3 gives measure 4, slot 500 gives 3. The score's last measure has no
    // next one and is kept.
    if (c.m_slot > kLateSlot && m_pScore->GetNumBars() > 1)
        bar = std::min (bar + 1, m_pScore->GetNumBars() - 1);
    return bar;
}

// pointerX returns the x that MoveEnd measures the end's offset from: the pointer's own, or the
// last measure's right edge when the release lies past the score's end.
int CDragEndingTask::FindEndBar (TPoint p, int* pointerX) const
{
    const int numBars = m_pScore->GetNumBars();
    CStaff* staff = m_info.at.m_pStaff != nullptr ? m_info.at.m_pStaff : m_pStaff;
    const int space = staff != nullptr ? (int) staff->GetSpaceSize (m_pScore, 0) : 0;
    TScoreCursor c = m_info.at;
    c.m_page = m_curPage;
    m_pScore->FindStaffAt ({ p.x, p.y + 2 * space }, &c);
    *pointerX = p.x;
    // Without a system and measure under the pointer, the end stays where it was.
    int end = m_lastBar;
    if (CLine* line = c.m_pLine; line != nullptr && c.m_pBar != nullptr)
    {
        CBar* first = FirstShownBar (*m_pScore, *line);
        // Right of the system means the first measure of the next one, left of it the last measure
        // of the one before. Inside, slot 100 in measure 6 gives 5 and slot 300 gives 6.
        if (p.x > line->GetRight() + kSlack)
            end = line->m_firstBar + line->m_numBars;
        else if (first != nullptr && p.x < first->GetLeft() - kSlack)
            end = line->m_firstBar - 1;
        else
            end = c.m_slot < kEarlySlot ? c.m_bar - 1 : c.m_bar;
    }
    if (end >= numBars)
    {
        end = numBars - 1;
        if (CBar* last = m_pScore->GetBar (end))
            *pointerX = last->GetRight();
    }
    const int start = m_pStartBar->m_number;
    // An end before the start becomes the start, so the span is at least 1. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp requires.
    return std::clamp (end, start, std::max (start, numBars - 1));
}

CEnding* CDragEndingTask::Reinsert (CBar* bar, const std::vector<uint8_t>& bytes)
{
    if (bar == nullptr)
        return nullptr;
    return static_cast<CEnding*> (bar->InsertItem (reinterpret_cast<const CScoreItem*> (bytes.data())));
}

// Moves the ending by deleting it and inserting an edited copy of its bytes into the new measure,
// while its last measure stays the same. The old start measure was already saved in StartDrag.
void CDragEndingTask::MoveStart (int newStart)
{
    CBar* target = m_pScore->GetBar (newStart);
    if (target == nullptr || m_pEnding == nullptr)
        return;
    SaveBar (newStart);
    SaveBar (m_lastBar);
    std::vector<uint8_t> bytes = BytesOf (*m_pEnding);
    // Only an ending that ended at a repeat takes it along (a final ending usually has none).
    const bool repeat = HasRepeat (m_pScore->GetBar (m_lastBar));
    // The pointer is dead after this call, and only bytes still holds the ending.
    m_pStartBar->DeleteJumper (m_pEnding);
    m_pEnding = nullptr;
    auto* moved = reinterpret_cast<CEnding*> (bytes.data());
    // With the last measure at 6, a new start at 4 gives 3. A start past the last measure would
    // give zero or less, so it becomes an ending of one measure.
    moved->m_targetBar = (int16_t) std::max (1, m_lastBar - newStart + 1);
    moved->m_startHOffset = 0;
    moved->m_vOffset = (int16_t) m_savedVOffset;
    CEnding* stored = Reinsert (target, bytes);
    if (stored == nullptr)
    {
        // No room there: the ending stays where it was.
        moved->m_targetBar = (int16_t) (m_lastBar - m_pStartBar->m_number + 1);
        m_pEnding = Reinsert (m_pStartBar, bytes);
        if (repeat)
            if (CBar* last = m_pScore->GetBar (m_lastBar))
                last->AddEndRepeat (ProgramLayoutContext (last->m_pScore));
        return;
    }
    m_pStartBar = target;
    m_pBar = target;
    m_curBar = newStart;
    // The repeat goes to the last measure of the new span, which is m_lastBar unless the start has
    // passed it; then it is newStart.
    if (repeat)
        if (CBar* last = m_pScore->GetBar (newStart + std::max (1, m_lastBar - newStart + 1) - 1))
            last->AddEndRepeat (ProgramLayoutContext (last->m_pScore));
    // Looked up again because adding the repeat may have moved the ending when both are in the
    // same measure.
    m_pEnding = EndingOf (target);
    AddTrkBarNumRect (0, newStart);
}

void CDragEndingTask::MoveEnd (TDragInfo* info)
{
    const TPoint p = info->point;
    CEnding* e = m_pEnding;
    const int start = m_pStartBar->m_number;
    int pointerX = p.x;
    const int end = FindEndBar (p, &pointerX);
    SaveBars (start, end);
    // When the ending shrinks, its old last measure lies outside the new span but may still lose
    // its repeat below. From 4 to 7 shortened to 4 to 5, this saves 7 as well.
    if (m_lastBar < start || m_lastBar > end)
        SaveBar (m_lastBar);
    CBar* endBar = m_pScore->GetBar (end);
    if (endBar == nullptr)
        return;
    AddTrkBarNumRect (0, end);
    const bool first = e->m_kind == CJumper::kFirstEnding;
    // The exact pointer distance from the bar line counts only if the end stays in its measure; in
    // a new measure the end takes its standard place.
    if (m_pScore->GetCursor().m_pItem != nullptr && end == m_lastBar)
        e->m_endHOffset = (int16_t) std::clamp (CScoreItem::PixelsToPage16 (m_pScore, pointerX - endBar->GetRight()), -32768, 32767);
    else
        e->m_endHOffset = (int16_t) (first ? kFirstEndingEnd : 0);
    e->m_targetBar = (int16_t) (end - start + 1);
    TakeRecords (*info);
    e->EndDrag (*info);
    if (! first)
        return;
    e->m_numPasses = 1;
    // Removing and adding jumpers may move the ending within its measure's list.
    if (CBar* old = m_pScore->GetBar (m_lastBar))
        old->DeleteJumperOfType (CJumper::kRepeat);
    // Added only after the old repeat is deleted: if the end has not changed measure, the other
    // order would delete the new one.
    endBar->AddEndRepeat (ProgramLayoutContext (endBar->m_pScore));
    m_pEnding = EndingOf (m_pStartBar);
}

void CDragEndingTask::EndDrag (TDragInfo* info)
{
    CScore* s = m_pScore;
    CEnding* e = m_pEnding;
    if (e == nullptr || m_pStartBar == nullptr || s == nullptr)
    {
        m_bUndoable = false;
        Update();
        return;
    }
    // A tool's click is left out here, since making the ending is already a change that must be
    // undoable.
    if (! info->moved && ! m_bTool && s->GetCursor().m_pItem != nullptr)
    {
        // An ending clicked without moving: shown again, nothing changed.
        e->EndDrag (m_info.hit.kind);
        e->m_flags &= (uint8_t) ~CBarItem::kDeleted;
        TRect r = e->GetRect (PlaceOf (*m_pStartBar, gArtist));
        if (CTrkBar* tb = s->GetTrkBar (0, m_pStartBar->m_number))
        {
            const TRect t = tb->GetRect();
            const int x = std::min (r.x, t.x), y = std::min (r.y, t.y);
            // The smallest rectangle around both the ending and its track bar; the next step
            // widens it by 50 on each side.
            r = { x, y, std::max (r.x + r.w, t.x + t.w) - x, std::max (r.y + r.h, t.y + t.h) - y };
        }
        AddPageRect ({ r.x - 50, r.y - 50, std::max (0, r.w + 100), std::max (0, r.h + 100) }, m_curPage);
        m_bUndoable = false;
        Update();
        return;
    }
    m_bUndoable = true;
    const int kind = m_info.hit.kind;
    if (kind == 0 || kind == 1)
    {
        const int newStart = FindStartBar (info->point);
        TakeRecords (*info);
        e->EndDrag (*info);
        // Comes after e->EndDrag because MoveStart deletes the item that e points to.
        if (newStart != m_pStartBar->m_number)
            MoveStart (newStart);
    }
    else if (kind == 2)
        MoveEnd (info);
    else
    {
        TakeRecords (*info);
        e->EndDrag (*info);
    }
    // the margins re-justify the start measure's system
    SaveSystemBars (*this, *s, m_pStartBar->m_number, m_pStartBar->m_number);
    m_pStartBar->CalcMargins (ProgramLayoutContext (m_pStartBar->m_pScore));
    s->Renumber (false);
    s->Relayout (ProgramLayoutContext (s));
    m_pStartBar->LinkItems();
    // the timing follows the endings: recalculated now, and by undo and redo
    m_bWholeScore = true;
    m_bUpdateAll = true;
    // Uses m_pEnding, not e, since the moves above may have replaced it.
    info->pItem = m_pEnding;
    m_pCurItem = m_pEnding;
    Update();
}
