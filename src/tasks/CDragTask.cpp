/*
 * Carries a drag from press to release. Begin saves what the drag may change and sorts the item as
 * bar-attached or not, a choice that decides units, places and target staff in the later calls.
 * MouseDown records the starting values, MouseDrag turns each pointer position into pixel, unit
 * and slot differences, and MouseUp settles undo and recalculation. These three call StartDrag,
 * Drag and EndDrag, which subclasses may override and which pass the shared m_info to the item.
 * The current item can be replaced on the way, by a copy or by the item's own EndDrag, so it is
 * read again from m_pCurItem.
 */
#include "tasks/CDragTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "tasks/EditRequest.h"
#include "commands/ProgramDrawState.h"
#include <algorithm>
#include <cstdlib>
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"
#include "score/ScoreGlobals.h"
#include "score/CSelect.h"
#include "controls/CBubble.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CScoreViewPort.h"

namespace
{
bool IsNoteLike (const CScoreItem* item) { return item->IsNote() || item->IsRawNote() || item->IsRest(); }

// Slots from the system's first measure to x, 1024 for every measure passed.
int SystemSlot (CLine* line, int track, int x)
{
    CScore* score = line->m_pScore;
    int passed = 0;
    for (int i = 0; i < line->m_numBars; ++i)
    {
        CBar* bar = score->GetBar (line->m_firstBar + i);
        if (bar == nullptr)
            break;
        // The last measure is never passed, so an x to the right of the system is still answered
        // by that measure's own XToSlot.
        if (x > bar->GetRight() && i + 1 < line->m_numBars)
        {
            ++passed;
            continue;
        }
        return passed * 1024 + bar->XToSlot (x, true, line->GetStaff (track));
    }
    return passed * 1024;
}

// Without a bar the clock keeps its earlier value, so callers that need a defined clock there must
// set it themselves.
void ClockFromSlot (TScoreCursor& c)
{
    if (c.m_pBar != nullptr)
        c.m_clock = c.m_pBar->GetChartSlot (c.m_slot);
}
} // namespace

CDragTask::CDragTask() = default;

CDragTask::~CDragTask()
{
    // A companion that was never pushed on the main score's list is ours.
    delete m_pCompanion;
}

void CDragTask::CreateBubble()
{
    if (m_pBubble == nullptr && gScoreView != nullptr)
        m_pBubble = gScoreView->CreatePositionBubble();
}

void CDragTask::ShowBubble (TPoint p, int placement, bool fromLeft)
{
    auto* pane = static_cast<CPagePane*> (m_cursor.m_pPagePane);
    if (m_pBubble != nullptr && pane != nullptr && gScoreView != nullptr)
        gScoreView->ShowPositionBubble (*m_pBubble, *pane, { p.x, p.y }, placement, fromLeft);
}

void CDragTask::HideBubble() { m_pBubble.reset(); }

int CDragTask::ClampToPage (int x) const { return std::clamp (x, m_pageRect.x, m_pageRect.x + m_pageRect.w); }

bool CDragTask::Begin (CScore* score, const juce::String& name, CScoreItem* item)
{
    CScoreTask::Begin (score, name, item);
    if (score == nullptr)
        return false;
    // Notes, raw notes and rests get no companion, so for them the drag keeps its own undo entry
    // even in a part.
    if (CScore* main = score->GetMainScore(); main != nullptr && item != nullptr && ! IsNoteLike (item))
    {
        // Edits in a part reach the main score: its own track bar is saved by a companion.
        auto companion = std::make_unique<CScoreTask>();
        companion->Begin (main, name);
        score->SetCurrentTask (this);
        // The track is matched by unique id, not by its index in this score. Without a match the
        // companion still exists, but no track bar is saved in it.
        const int uid = m_pTrack != nullptr ? m_pTrack->m_uniqueId : -1;
        for (int t = 0; t < main->GetNumTracks(); ++t)
            if (main->GetTrack (t)->m_uniqueId == uid)
            {
                companion->SaveRange (t, m_curBar, t, m_curBar);
                break;
            }
        m_pMainScore = main;
        m_pCompanion = companion.release();
    }
    m_bLockAllowed = m_bAwaitThreshold = true;
    m_bBarAttached = m_bCopyOnDrag = false;
    m_bAutoScroll = true;
    m_info = TDragInfo {};
    m_info.hit = m_pressHit;
    // Must be set before SaveRange below, which reads m_pCurItem to decide how much to save.
    m_pCurItem = item;
    if (item != nullptr && (item->IsHairpin() || item->IsSlur() || item->IsBarNumber() || item->IsMultiRest()))
        m_bUpdateAll = true;
    SaveRange (m_curTrack, m_curBar, m_curTrack, m_curBar);
    m_info.at = *score->ValidateCurrent();
    m_info.at.m_pItem = item;
    m_toolId = 0;
    if (CPage* page = score->GetPage (m_curPage))
        m_pageRect = page->GetRect();
    m_lastSystem = m_curLine;
    if (item != nullptr)
    {
        // Option is read once, at the press, and turned into a pending copy; the flag is then
        // cleared. The duplicate itself is made later, by CopyItemOnce on the first real move, so
        // a plain Option-click adds nothing.
        if (gFlags[kFlagOption] != 0 && (item->IsBarAttached() || item->IsPageText()) && ! item->IsBeam()
            && ! item->IsBarNumber() && ! item->IsMultiRest() && ! item->IsEnding())
        {
            m_bCopyOnDrag = true;
            if (! item->IsNote() && ! item->IsRawNote())
                m_info.hit.part = -32767;
            gFlags[kFlagOption] = 0;
        }
        // A copying drag ignores the Shift lock and moves freely on both axes.
        m_bLockAllowed = ! m_bCopyOnDrag;
        // An item that is both bar-attached and page-attached counts as a page item: its drag is
        // measured in page units and its cursor is not held back by ChooseTargetStaff.
        m_bBarAttached = item->IsBarAttached() && ! item->IsPageAttached();
        if (item->IsPageAttached())
            m_bUpdatePage = true;
        else if (item->IsClef())
            m_bUpdateAll = true;
        if (m_info.hit.trkBar != nullptr)
            m_pTrkBar = static_cast<CTrkBar*> (m_info.hit.trkBar);
    }
    else if (auto* pane = static_cast<CPagePane*> (m_cursor.m_pPagePane))
        pane->m_hit.at.m_pTrkBar = m_pTrkBar;
    m_info.lockEnabled = true;
    m_info.pTrkBar = m_pTrkBar;
    m_hit = m_info.hit;
    return true;
}

bool CDragTask::SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    // Depends on m_pCurItem and m_pScore being set already; without them the range is saved
    // exactly as given.
    CScoreItem* item = m_pCurItem;
    if (item != nullptr && m_pScore != nullptr)
    {
        if (item->IsBarAttached())
        {
            if (item->IsClef() || item->IsKeySig())
                lastBar = m_pScore->GetNumBars() - 1;
            // with the command key the measure's rests of every track follow the dragged one
            if (item->IsMultiRest())
            {
                firstTrack = 0;
                lastTrack = m_pScore->GetNumTracks() - 1;
            }
        }
        else if (item->IsTrack())
        {
            m_name = "Drag Track Name";
            return SaveTrackRange (0, m_pScore->GetNumTracks() - 1);
        }
        else if (item->IsPageAttached())
        {
            m_name = "Drag Page Item";
            return SavePageItems();
        }
        else if (item->IsStaff())
        {
            // Unlike the track and page cases this does not return: the given range is still saved
            // below, under the new name.
            m_name = "Drag Staff";
            m_bLayoutChanged = true;
        }
        else if (item->IsBar())
        {
            // a barline drag changes the widths of its system's measures and the system
            const CLine* line = static_cast<CBar*> (item)->m_pLine;
            // The system is saved only if its measures were, and both must succeed. A bar without
            // a line falls through to the ordinary range.
            if (line != nullptr)
                return SaveBars (line->m_firstBar, line->m_firstBar + line->m_numBars - 1) && SaveSystem (line->m_number);
        }
    }
    return CScoreTask::SaveRange (firstTrack, firstBar, lastTrack, lastBar);
}

void CDragTask::TakeRecords (TDragInfo& drag) const
{
    drag.score = m_pScore;
    drag.modes = ProgramLayoutModes();
    // The first two cases differ in where the place comes from: a bar item's is built from the
    // chain of its track bar, another item's from the program's place for the press's track bar.
    // With neither track bar nor page the place is left empty.
    if (m_bBarAttached && m_pTrkBar != nullptr)
        drag.place = PlaceOf (ChainOf (*m_pTrkBar), gArtist);
    else if (m_pTrkBar != nullptr)
        drag.place = ProgramPlace (*m_pTrkBar, gArtist); // the press's track bar: its staff, system and page
    else
        drag.place = m_pPage != nullptr ? ProgramPlace (*m_pPage, gArtist) : TItemPlace {};
}

void CDragTask::MouseDown (TPoint p)
{
    gArtist->SetGraphics (GetMeasureGraphics());
    TDragInfo& d = m_info;
    // All three points start equal, so the first move is measured from the press.
    d.point = d.start = d.prev = p;
    d.dx = d.dy = 0;
    CScoreItem* item = m_pCurItem;
    CBar* bar = m_pBar;
    CStaff* staff = m_pStaff;
    if (m_bBarAttached && item != nullptr && bar != nullptr && staff != nullptr)
    {
        d.staffIndex = static_cast<CBarItem*> (item)->GetStaff();
        // startSlot stays the reference for the whole drag: MouseDrag measures its horizontal
        // offsets from the same slot, so subtracting two of them gives the travel between moves.
        d.startSlot = bar->XToSlot (p.x, false, staff);
        d.lastUnitsX = bar->XToHOffset (p.x, d.startSlot, nullptr, staff);
        d.lastUnitsY = staff->YToOffset (GetStaffPage(), p.y, d.staffIndex);
        d.sPos = d.startSPos = staff->YToSPos (GetStaffPage(), p.y, d.staffIndex);
    }
    else
    {
        d.staffIndex = m_curStaff;
        // Screen pixels for one page unit, taken over a length of 1600. If that length comes back
        // as 3200, one is 2 and x = 300 becomes 150 units. A scale of zero or less gives 0 and
        // avoids the division.
        const float one = m_pScore->PageToScreen (1600.0f) / 1600.0f;
        d.lastUnitsX = one > 0.0f ? (int) ((float) p.x / one) : 0;
        d.lastUnitsY = one > 0.0f ? (int) ((float) p.y / one) : 0;
    }
    d.aux1 = d.aux2 = 0;
    d.itemPos = p;
    d.pPane = reinterpret_cast<juce::Component*> (m_cursor.m_pPagePane);
    if (m_bBarAttached && item != nullptr && bar != nullptr && staff != nullptr)
    {
        d.staff = staff;
        // The horizontal position is the item's own, not the pointer's, so the gap between the two
        // is kept while MouseDrag adds the pixel travel.
        d.itemPos.x = bar->SlotToXOffset (staff, item->GetSlot(), item->GetHOffset());
        d.itemPos.y = staff->SPosToY (GetStaffPage(), d.sPos, d.staffIndex, 0);
        // Has to happen before m_bFollowItem is worked out below, which makes a bar-attached text
        // find its target by its own position wherever it was grabbed.
        if (item->IsText())
            m_info.hit.part = 0;
    }
    else
    {
        m_info.at.m_page = m_curPage;
        m_pScore->FindStaffAt (p, &m_info.at);
        CPage* page = m_pScore->GetPage (m_curPage);
        // On a blank page or in an empty score there is no measure to take a clock from, so it is
        // set to 0.
        if ((page == nullptr || page->m_isBlank == 0) && ! m_pScore->IsEmpty())
            ClockFromSlot (m_info.at);
        else
            m_info.at.m_clock = 0;
    }
    // Decides what MouseDrag searches with: 1 uses the item's x and the pointer's y, 0 uses the
    // pointer for both.
    m_info.at.m_bFollowItem = m_info.hit.part == 0 ? 1 : 0;
    d.item = m_bBarAttached ? static_cast<CBarItem*> (item) : nullptr;
    d.pItem = item;
    TakeModifierKeys (d);
    StartDrag (&d);
    gFlags[kFlagDragging] = 1;
}

void CDragTask::MouseDrag (TPoint p)
{
    TDragInfo& d = m_info;
    // A repeated report of the same position would give zero differences, so it is dropped before
    // any state changes.
    if (p.x == d.prev.x && p.y == d.prev.y)
        return;
    if (m_pCurItem == nullptr)
        m_bBarAttached = false;
    m_info.at.m_point = p;
    d.point = p;
    d.pItem = m_pCurItem;
    if (m_bAwaitThreshold)
    {
        // Three pixels on either axis end the wait: (2, 2) is ignored, (3, 1) starts a horizontal
        // drag, and equal travel counts as horizontal. prev is not updated while waiting, so the
        // first step carries the whole distance from the press.
        const int ax = std::abs (p.x - d.start.x), ay = std::abs (p.y - d.start.y);
        if (! (ax > 2 || ay >= 3))
            return;
        d.hLock = ax >= ay;
        d.vLock = ! d.hLock;
        m_bAwaitThreshold = false;
    }
    gArtist->SetGraphics (GetMeasureGraphics());
    TPoint prev = d.prev;
    // The locked axis is set back to the press in both point and prev. Its pixel difference is
    // therefore 0, even if the pointer had drifted before Shift went down.
    if ((gFlags[kFlagShift] != 0 || d.oneAxis) && m_bLockAllowed && d.lockEnabled)
    {
        if (d.hLock)
            d.point.y = prev.y = d.start.y;
        else
            d.point.x = prev.x = d.start.x;
    }
    d.pixelDX = d.point.x - prev.x;
    d.pixelDY = d.point.y - prev.y;
    m_curStaff = d.staffIndex;
    int unitsX = 0, unitsY = 0;
    CScoreItem* item = m_pCurItem;
    if (m_bBarAttached && item != nullptr && m_pBar != nullptr && m_pStaff != nullptr)
    {
        if (item->IsBeam() || item->IsTieType())
            m_curStaff = static_cast<CBarItem*> (item)->GetStaff();
        // Measured against the press's bar and staff even when the pointer is over another
        // measure, so the value runs on from the one MouseDown stored.
        unitsX = m_pBar->XToHOffset (d.point.x, d.startSlot, nullptr, m_pStaff);
        unitsY = m_pStaff->YToOffset (GetStaffPage(), d.point.y, d.staffIndex);
        d.staff = m_pStaff;
        if (item->IsText())
            m_bUpdateAll = true;
    }
    else
    {
        const float one = m_pScore->PageToScreen (1600.0f) / 1600.0f;
        unitsX = one > 0.0f ? (int) ((float) d.point.x / one) : 0;
        unitsY = one > 0.0f ? (int) ((float) d.point.y / one) : 0;
        m_bUpdateAll = true;
    }
    if (! m_pScore->IsEmpty())
    {
        d.itemPos.x += d.pixelDX;
        if (m_pStaff != nullptr)
            d.sPos = m_pStaff->YToSPos (GetStaffPage(), d.point.y, d.staffIndex);
        // Both ends are measured in the same system, the one the hit cursor held before this
        // move's search, as two systems share no common slot scale.
        if (CLine* line = m_info.at.m_pLine != nullptr ? m_info.at.m_pLine : m_pLine)
            d.slotDX = SystemSlot (line, m_info.at.m_track, d.point.x) - SystemSlot (line, m_info.at.m_track, prev.x);
        // Copied before FindStaffAt overwrites the cursor, because ChooseTargetStaff compares the
        // two and may put the old staff back.
        const TScoreCursor old = m_info.at;
        const TPoint at = m_info.at.m_bFollowItem != 0 ? TPoint { d.itemPos.x, d.point.y } : d.point;
        m_pScore->FindStaffAt (at, &m_info.at);
        ClockFromSlot (m_info.at);
        if (m_bBarAttached)
        {
            ChooseTargetStaff (old);
        }
    }
    // Differences since the last step, not since the press. The new totals are stored right after,
    // so each step hands on only its own travel.
    d.dx = unitsX - d.lastUnitsX;
    d.dy = unitsY - d.lastUnitsY;
    d.lastUnitsX = unitsX;
    d.lastUnitsY = unitsY;
    if (m_bAutoScroll && gScoreViewPort != nullptr && d.pPane != nullptr)
    {
        const auto v = gScoreViewPort->getLocalPoint (d.pPane, juce::Point<int> (d.point.x, d.point.y));
        gScoreViewPort->autoScroll (v.x, v.y, 3, 50);
    }
    TakeModifierKeys (d);
    Drag (&d);
    // Keeps the real pointer position, not the one pinned by the Shift lock, so the test for an
    // unmoved pointer at the top stays correct.
    d.prev = p;
}

// Counts in the same walk as NoteAtIndex, so an index leads back to its note as long as no note is
// added or removed before it.
int CDragTask::NoteIndex (CTrkBar* tb, const CScoreItem* note)
{
    int i = 0;
    for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it); ++i)
        if (it == note)
            return i;
    return -1;
}

// An index that is negative or past the last note gives null, so a failed NoteIndex can be passed
// on and tested here.
CRawNote* CDragTask::NoteAtIndex (CTrkBar* tb, int index)
{
    int i = 0;
    for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it); ++i)
        if (i == index)
            return static_cast<CRawNote*> (it);
    return nullptr;
}

// With halfSpace 4 and travel 0, a move of -10 pixels returns 1 and leaves -10 + 4 = -6, limited
// to -4. A further -1 makes -5, which returns 1 again and leaves -1. A halfSpace of zero or less
// still adds up the travel but never steps.
int CDragTask::StaffStepFromTravel (const TDragInfo& info, float& travel, float halfSpace)
{
    travel += (float) info.pixelDY;
    if (halfSpace <= 0.0f || std::abs (travel) < halfSpace)
        return 0;
    const int step = travel < 0.0f ? 1 : -1;
    // one step a move; what a long move has left over waits for the next, at most one more step
    travel = std::clamp (travel + (float) step * halfSpace, -halfSpace, halfSpace);
    return step;
}

// Keeps a bar item on its staff until the pointer has really reached the next one. Staff positions
// grow upwards: going down a track, position 5 on the new staff is still above it and is refused,
// while 3 is accepted; going up, -4 is refused and -3 accepted. A change of system is tested
// before track and row, and only against its first or last visible staff.
void CDragTask::ChooseTargetStaff (const TScoreCursor& old)
{
    CScoreItem* item = m_pCurItem;
    const TScoreCursor& n = m_info.at;
    const int s = n.m_sPos;
    bool refuse = false;
    // A slur keeps its staff on every move unless it is being copied or was pressed at part 100.
    if (item != nullptr && item->IsSlur() && ! m_bCopyOnDrag && m_info.hit.part != 100)
        refuse = true;
    else if (n.m_line > old.m_line && n.m_pLine != nullptr)
        refuse = s >= 4 && n.m_track == n.m_pLine->GetFirstVisibleStaff();
    else if (n.m_line < old.m_line && n.m_pLine != nullptr)
        refuse = s <= -4 && n.m_track == n.m_pLine->GetLastVisibleStaff();
    else if (n.m_track != old.m_track)
        refuse = (n.m_track > old.m_track && s > 3) || (n.m_track < old.m_track && s < -3);
    else if (n.m_staffRow != old.m_staffRow)
        refuse = (n.m_staffRow > old.m_staffRow && s > 3) || (n.m_staffRow < old.m_staffRow && s < -3);
    if (refuse)
    {
        // Only system, track, row and their records go back. The new measure and slot stay, so the
        // item still follows the pointer sideways, and the track bar is looked up from the old
        // track and the new measure.
        m_info.at.m_line = old.m_line;
        m_info.at.m_track = old.m_track;
        m_info.at.m_staffRow = old.m_staffRow;
        m_info.at.m_pLine = old.m_pLine;
        m_info.at.m_pTrack = old.m_pTrack;
        m_info.at.m_pStaff = old.m_pStaff;
        m_info.at.m_pTrkBar = m_pScore->GetTrkBar (old.m_track, m_info.at.m_bar);
        return;
    }
    // The accepted row becomes the one the next move converts its y with.
    m_info.staffIndex = n.m_staffRow;
}

void CDragTask::MouseUp (TPoint p)
{
    gFlags[kFlagDragging] = 0;
    TDragInfo& d = m_info;
    d.point = p;
    // A drag that never left the threshold did not move, wherever it was released.
    d.moved = ! m_bAwaitThreshold && (p.x != d.start.x || p.y != d.start.y);
    m_bUndoable = d.moved;
    gArtist->SetGraphics (GetMeasureGraphics());
    CScoreItem* item = m_pCurItem;
    if (item != nullptr && item->IsTempo())
        m_bWholeScore = true;
    if (m_pCompanion != nullptr)
    {
        // The main score's list takes over the companion; otherwise it is deleted here. The
        // pointer is cleared in both cases so that the destructor cannot delete it again, and this
        // task gives up its own undo entry.
        if (m_bUndoable && m_pMainScore != nullptr)
            m_pMainScore->AddTask (m_pCompanion);
        else
            delete m_pCompanion;
        m_pCompanion = nullptr;
        m_bUndoable = false;
    }
    d.pItem = item;
    // Read before EndDrag runs. Still set when no step was made, or when the item is a note or
    // rest, which CopyItemOnce leaves alone; either way the recalculation below is done.
    const bool copyPending = m_bCopyOnDrag;
    TakeModifierKeys (d);
    EndDrag (&d);
    if (m_bBarAttached && gPrefs.m_bAdvanceCursor == 0)
    {
        m_pScore->SetCurrentBar (m_info.at.m_bar, m_info.at.m_slot);
        m_pScore->SetCurrentSlot (m_info.at.m_slot);
    }
    // Let go only after EndDrag, which needs the item; the score's cursor drops its item pointer
    // below as well.
    m_pCurItem = nullptr;
    if (d.moved || copyPending)
    {
        if (m_bBarAttached && m_pTrkBar != nullptr)
            m_pTrkBar->RedoClocks (ProgramLayoutContext (m_pTrkBar->m_pScore), nullptr, nullptr);
        if (m_bWholeScore)
            m_pScore->Recalc (ProgramLayoutContext (m_pScore));
        TScoreCursor c = m_pScore->GetCursor();
        c.m_pItem = nullptr;
        m_pScore->SetCursor (c);
    }
    // Set again because EndDrag ran in between and can be overridden.
    if (m_pMainScore != nullptr)
        m_bUndoable = false;
    Update();
}

void CDragTask::StartDrag (TDragInfo* info)
{
    CScoreItem* item = m_pCurItem;
    if (item == nullptr)
        return;
    TakeModifierKeys (*info);
    // The item's BeginDrag reads its score and place from info, so they are filled in first.
    TakeRecords (*info);
    item->BeginDrag (*info);
    if (item == m_pBar)
        AddLineNumRect (m_curLine);
    if (m_bBarAttached)
    {
        AddItemRect (item, m_pTrkBar);
        if (item->IsExpression() || item->IsDynamic() || item->IsTempo() || item->IsHairpin())
            m_bUpdateLinear = true;
    }
    if (item->IsTrack())
        AddLineNumRect (m_curLine);
}

void CDragTask::CopyItemOnce()
{
    CScoreItem* item = m_pCurItem;
    if (! m_bCopyOnDrag || item == nullptr || IsNoteLike (item))
        return;
    CScoreItem* copy = nullptr;
    // The copy is made by whichever owner holds the item: the page's items, the bar, or the track
    // bar.
    if (item->IsPageText() && m_pScore->m_pPageItems != nullptr)
        copy = m_pScore->PageItems().DuplicateItem (item);
    else if (item->IsJumper() || item->IsSystemText() || item->IsBarNumber())
        copy = m_pBar != nullptr ? m_pBar->DuplicateItem (item) : nullptr;
    else if (m_pTrkBar != nullptr)
        copy = m_pTrkBar->DuplicateItem (item);
    if (copy != nullptr)
    {
        // The duplicate answers the original's (possibly moved) record, the copy lying right
        // after it: the original is dragged on and the copy stays behind, deselected.
        reinterpret_cast<CScoreItem*> (reinterpret_cast<uint8_t*> (copy) + copy->GetLength())->DeSelect();
        m_pCurItem = copy;
        if (m_pCurItem->IsJumper())
            m_info.hit.part = 4;
        // the record may have moved with the growth: the item begins its drag again where it is
        TakeRecords (m_info);
        m_pCurItem->BeginDrag (m_info);
    }
    // Cleared even if no duplicate could be made: the copy is tried once, and after a failure the
    // original itself is dragged.
    m_bCopyOnDrag = false;
    m_info.pItem = m_pCurItem;
}

void CDragTask::Drag (TDragInfo* info)
{
    CScoreItem* item = m_pCurItem;
    if (item == nullptr)
        return;
    CopyItemOnce();
    gArtist->SetGraphics (GetMeasureGraphics());
    // m_lastSystem starts as the press's system, so TargetChanged runs only when the target system
    // differs from that of the step before.
    if (m_info.at.m_line != m_lastSystem)
    {
        TargetChanged();
        m_lastSystem = m_info.at.m_line;
    }
    TakeModifierKeys (*info);
    TakeRecords (*info);
    // Goes through m_pCurItem, not the local item, because CopyItemOnce may have replaced it.
    m_pCurItem->DragBy (*info);
    AddTrkBarNumRect (m_info.at.m_track, m_info.at.m_bar);
    Update();
}

void CDragTask::EndDrag (TDragInfo* info)
{
    gArtist->SetGraphics (GetMeasureGraphics());
    info->pItem = m_pCurItem;
    if (CScoreItem* item = m_pCurItem)
    {
        TakeModifierKeys (*info);
        TakeRecords (*info);
        item->EndDrag (*info);
        // The item may leave a different record in info->pItem when it ends its drag; later code
        // must use that one.
        m_pCurItem = info->pItem;
    }
    Update();
}
