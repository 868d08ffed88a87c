// Zoom, scrolling, playback following, deselecting and the edit keys of the shown score.
#include "commands/CDocManager.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "playback/CScorePlayback.h"
#include "app/CommandIds.h"
#include "app/AppGlobals.h"
#include "score/ScoreGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "controls/CRedPlayLine.h"
#include "playback/CMidi.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"
#include "views/CMainView.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CTransport.h"
#include "commands/CommandHit.h"
#include "score/THitResult.h"

// Keeps the view of the active score in step with zooming, playback and the edit keys.
// FollowPlayback is made to be called again and again: it compares the play position with the one
// last shown and moves the cursor, the view and the red line only when that has changed. The key
// handler finds what lies at the cursor, runs the edit command and then sets the cursor anew,
// because an edit can shift the spacing. The caret and mouse methods at the end find the one page
// pane concerned and leave the rest of the view alone.
int CDocManager::GetZoom() const { return gActiveScore != nullptr ? gActiveScore->GetZoom() : 100; }
int CDocManager::GetFitMode() const { return gActiveScore != nullptr ? gActiveScore->GetViewFitType() : 0; }
bool CDocManager::IsScrollMode() const { return gActiveScore != nullptr && gActiveScore->IsScrollMode(); }

juce::String CDocManager::GetZoomText() const
{
    if (gActiveScore == nullptr)
        return "100%";
    // Mode 0 is a plain percentage, such as 75%. The modes with a fitted size show their name
    // instead of the number, and any mode beyond 2 reads as the full view.
    switch (GetFitMode())
    {
        case 0: return juce::String (GetZoom()) + "%";
        case 1: return TRANS ("Fit Width");
        case 2: return TRANS ("Fit Height");
        default: return TRANS ("Fit View");
    }
}

void CDocManager::SetZoom (int percent, bool scrollToCursor)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    // Limits the zoom before the score and the main view receive it, so both hold the same number:
    // 2 becomes 5 and 1000 becomes 800.
    percent = juce::jlimit (5, 800, percent);
    score->SetZoom (percent);
    if (gMainView != nullptr)
        gMainView->SetZoom (percent);
    if (gTransport != nullptr)
        gTransport->m_viewMenu.repaint();
    // Scrolling comes last, so that the cursor's place is looked up at the new zoom.
    if (scrollToCursor && gMainView != nullptr)
    {
        const auto& c = score->GetCursor();
        gMainView->ScrollToPosition (c.m_track, c.m_bar, c.m_staffRow, c.m_slot);
    }
}

void CDocManager::ScrollToPosition (int track, int bar, int position, int tick)
{
    if (gActiveScore != nullptr && gMainView != nullptr)
        gMainView->ScrollToPosition (track, bar, position, tick);
}

namespace
{
// What the play line last showed (clock in steps of 30), and since when the play position has
// lain past the last measure (0: it has not).
struct TFollowState
{
    // The value -1 matches no real position, so the first tick after a reset always draws. A clock
    // of 95 gives step 95 / 30 = 3.
    int bar = -1, beat = -1, clockStep = -1;
    juce::uint32 beyondSinceMs = 0;
};
TFollowState gFollow;

// Page-pane x of a clock in a measure. In a multi-measure rest the elapsed clocks of the whole
// rest are spread over the rest's drawn width.
int PlayX (CScore& score, int barIndex, int clock)
{
    CBar* bar = score.GetBar (barIndex);
    // A multi-measure rest is drawn by its first measure, which holds the number of measures; the
    // ones it covers are hidden and have no place of their own to take an x from.
    if (bar->IsHidden() || bar->m_multiBarAmount > 0)
    {
        int first = barIndex;
        // Walks back over hidden measures to the one carrying the count: from measure 12 of a rest
        // that starts at 10, it stops at 10.
        while (first > 0 && score.GetBar (first)->m_multiBarAmount <= 0 && score.GetBar (first)->IsHidden())
            --first;
        CBar* start = score.GetBar (first);
        const int count = juce::jmax (1, (int) start->m_multiBarAmount);
        int elapsed = 0, total = 0;
        for (int b = first; b < juce::jmin (first + count, score.GetNumBars()); ++b)
        {
            const int clocks = score.GetBar (b)->GetTotalClocks();
            if (b < barIndex)
                elapsed += clocks;
            total += clocks;
        }
        elapsed += clock;
        // A rest without any clocks puts the line at its left edge, which also avoids dividing by
        // zero.
        return start->GetLeft() + (total > 0 ? MulDiv (elapsed, start->GetScreenWidth(), total) : 0);
    }
    // In scroll mode the clock is turned straight into an x. On pages it first becomes a slot,
    // whose x is then looked up on the first staff.
    if (score.IsScrollMode())
        return bar->ClockToX (clock);
    return bar->SlotToX (bar->ClockToSlot (clock, false), bar->GetStaff (0));
}
} // namespace

// Called on a tick while the sequencer may be running. It settles a stopped sequencer first, then
// a position past the end, then an unchanged position, and only after that moves anything on
// screen.
void CDocManager::FollowPlayback()
{
    CScore* score = gActiveScore;
    if (gFlags[kFlagExporting] != 0 || score == nullptr)
        return;
    if (gFlags[kFlagSeqRunning] == 0)
    {
        // Forgetting the last position makes the next start draw the line even if it begins at the
        // same spot.
        gFollow = {};
        if (gRedPlayLine != nullptr && gRedPlayLine->isVisible())
            gRedPlayLine->setVisible (false);
        return;
    }
    TPlayPosition pos {};
    GetPlayPosition (*score, &pos);
    // A negative measure means there is no position to show, so the line and the stored state stay
    // as they are.
    if (pos.bar < 0)
        return;
    if (pos.bar >= score->GetNumBars())
    {
        // Outside play state 2, running past the end leads to a stop. In state 2 the score is
        // lengthened instead.
        if (gPlayState != 2)
        {
            // The sequencer may still be turning back (a loop or a jump): give it 100 ms, checked
            // on the next ticks rather than by sleeping on the message thread.
            const auto now = juce::Time::getMillisecondCounter();
            // Zero is reserved for not being past the end, so a counter that reads 0 is stored as
            // 1. If the overrun is first seen at 5000 ms, a tick at 5060 still waits and one at
            // 5100 stops playback.
            if (gFollow.beyondSinceMs == 0)
                gFollow.beyondSinceMs = juce::jmax<juce::uint32> (1, now);
            else if (now - gFollow.beyondSinceMs >= 100)
            {
                gFollow = {};
                CTransport::DoCommand (kCmdStop);
            }
            return;
        }
        // Measures count from 0, so with 8 measures and a position in measure 10, three are added
        // and the score has 11. If one cannot be added, playback stops rather than going on
        // without a measure to show.
        while (pos.bar >= score->GetNumBars())
        {
            if (score->AppendBar (ProgramLayoutContext (score)) == nullptr)
            {
                gLastError = 2;
                CTransport::DoCommand (kCmdStop);
                return;
            }
        }
        // The new measures have to be placed in systems before their line is asked for further
        // down.
        score->FormatSystems (ProgramLayoutContext (score), false, false, 0, nullptr);
        if (gScoreView != nullptr)
            gScoreView->repaint();
        if (gMainView != nullptr)
            gMainView->ScrollToPosition (score->GetCursor().m_track, pos.bar, score->GetCursor().m_staffRow, -1);
    }
    // The position is within the score again, so a loop that turned back in time does not count
    // towards a later stop.
    gFollow.beyondSinceMs = 0;

    // Ticks within the same 30 clocks skip the costly part: clocks 60 and 89 are both step 2, and
    // 90 moves the line. The slider is still updated.
    if (pos.bar == gFollow.bar && pos.beat == gFollow.beat && pos.clock / 30 == gFollow.clockStep)
    {
        if (gMainView != nullptr)
            gMainView->SetBarSliderValue (pos.bar);
        return;
    }
    gFollow.bar = pos.bar;
    gFollow.beat = pos.beat;
    gFollow.clockStep = pos.clock / 30;
    // Starts from a copy of the cursor, so its track and staff row survive and only the measure
    // and clock follow the playback.
    TScoreCursor c = score->GetCursor();
    c.m_bar = pos.bar;
    c.m_clock = pos.clock;
    score->SetCursor (c);

    CBar* bar = score->GetBar (pos.bar);
    CLine* line = bar->GetLine();
    // The cursor has moved by now even if there is no view, system or play line to draw with.
    if (gScoreView == nullptr || line == nullptr || gRedPlayLine == nullptr)
        return;
    const int x = PlayX (*score, pos.bar, pos.clock);
    // Scroll mode uses pane 0 for the whole score. Positions inside a pane are turned into view
    // coordinates by adding its origin, which is 0, 0 if no pane was found.
    CPagePane* pane = gScoreView->GetPagePane (score->IsScrollMode() ? 0 : score->GetPageOfBar (pos.bar));
    const juce::Point<int> origin = pane != nullptr ? pane->getPosition() : juce::Point<int>();

    auto* port = gScoreView->findParentComponentOfClass<juce::Viewport>();
    const juce::Rectangle<int> view = port != nullptr ? port->getViewArea() : gScoreView->getLocalBounds();
    // When the measure reaches the right edge of the window, the view jumps so that the play line
    // stands at its left edge. With 0 to 1000 in view, a measure ending at 1040 and the line at
    // 900, the view moves to 900. The second condition stops it from jumping again while the line
    // is still at that edge.
    if (score->IsScrollMode() && port != nullptr && origin.x + bar->GetRight() >= view.getRight()
        && origin.x + x > view.getX())
        port->setViewPosition (origin.x + x, view.getY());
    else if (gMainView != nullptr)
        gMainView->ScrollToPosition (c.m_track, pos.bar, c.m_staffRow, -1);

    if (gMainView != nullptr)
        gMainView->SetPlayPosition (pos.bar, pos.clock);
    const int top = line->GetTopY(), bottom = line->GetBottomY();
    // There is one play line for all score views, so it is moved into the view that is showing
    // now.
    if (gRedPlayLine->getParentComponent() != gScoreView)
        gScoreView->addChildComponent (gRedPlayLine);
    // The line's box is 11 wide, from x - 5 to x + 5, and extends 16 above and below the system,
    // hence the 32 added to the height.
    gRedPlayLine->setBounds (origin.x + x - 5, origin.y + top - 16, 11, juce::jmax (0, bottom - top + 32));
    gRedPlayLine->setVisible (true);
    if (gMainView != nullptr)
        gMainView->SetBarSliderValue (pos.bar);
}

bool CDocManager::DeselectAll() { return gActiveScore != nullptr && DeselectAll (*gActiveScore); }

bool CDocManager::DeselectAll (CScore& score)
{
    CSelect* sel = score.GetSelection();
    if (sel == nullptr)
        return false;
    // The result tells whether anything was selected; a repaint is only worth its cost in that
    // case.
    const bool any = sel->DeselectAny (gArtist);
    if (any)
        Repaint (score, true);
    return any;
}

namespace
{
// Moves the cursor one staff row up or down, across tracks and into the neighbouring system.
void MoveStaffRow (CScore& score, bool up)
{
    // Works on local copies and sets the cursor once at the end. At the very top or bottom of the
    // score none of the cases applies, and the same place is set again.
    TScoreCursor c = *score.ValidateCurrent();
    CTrack* track = score.GetTrack (c.m_track);
    const int rows = track != nullptr ? track->GetNumStaves() : 1;
    int trackIndex = c.m_track, row = c.m_staffRow, bar = c.m_bar;
    CBar* b = score.GetBar (bar);
    CLine* line = b != nullptr ? b->GetLine() : nullptr;
    // the measure at the same position in a neighbouring system, clamped to its last
    const auto sameSpotIn = [&] (int lineIndex)
    {
        // Without a neighbouring system the measure stays as it is.
        CLine* other = score.GetLine (lineIndex);
        if (line == nullptr || other == nullptr)
            return bar;
        // The offset within the system is kept where possible: from the fourth measure of one
        // system, offset 3, into a system of three measures, min (3, 2) = 2 gives its last one.
        return other->m_firstBar + juce::jmin (bar - line->m_firstBar, other->m_numBars - 1);
    };
    if (up)
    {
        // Going up tries the staff above in the same track, then the lowest staff of the previous
        // track, then the lowest staff of the last track in the system above.
        if (row > 0)
            --row;
        else if (trackIndex > 0)
        {
            --trackIndex;
            CTrack* prev = score.GetTrack (trackIndex);
            row = prev != nullptr ? prev->GetNumStaves() - 1 : 0;
        }
        else if (line != nullptr && line->m_number > 0)
        {
            bar = sameSpotIn (line->m_number - 1);
            trackIndex = score.GetNumTracks() - 1;
            CTrack* last = score.GetTrack (trackIndex);
            row = last != nullptr ? last->GetNumStaves() - 1 : 0;
        }
    }
    else
    {
        // The mirror of going up: next staff, first staff of the next track, then the top staff of
        // the first track in the system below.
        if (row < rows - 1)
            ++row;
        else if (trackIndex < score.GetNumTracks() - 1)
        {
            ++trackIndex;
            row = 0;
        }
        else if (line != nullptr && line->m_number < score.GetLineCount() - 1)
        {
            bar = sameSpotIn (line->m_number + 1);
            trackIndex = 0;
            row = 0;
        }
    }
    score.SetCurrent (trackIndex, row, bar, -1);
    score.SetCurrentBar (bar, -1);
}
} // namespace

// Returns true when the key has been dealt with, even if it changed nothing, and false to leave it
// to the caller.
bool CDocManager::HandleEditKey (const juce::KeyPress& key)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return false;
    const int code = key.getKeyCode();
    CSelect* sel = score->GetSelection();
    if (sel != nullptr)
        sel->Recount();
    const bool selected = sel != nullptr && ! sel->IsEmpty();

    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        // During playback the delete keys are taken but do nothing, so no notes vanish under the
        // running sequencer.
        if (gFlags[kFlagSeqRunning] != 0)
            return true;
        // in step input the note entered last stays selected: Backspace takes it back and the
        // cursor goes back to where it stood, so that the next note takes its place
        const bool stepBack = gFlags[kFlagStepInput] != 0 && code == juce::KeyPress::backspaceKey;
        if (selected && ! stepBack)
            DoEditCommand (kCmdClear, -1);
        else if (gFlags[kFlagStepInput] != 0 && gFlags[kFlagRecordBothHands] != 0 && score->ValidateCurrent()->m_staffRow == 0)
        {
            // both hands entered together: the key takes back the chord on every staff of the
            // track, from the note or rest next to the cursor to the cursor
            DeselectAll();
            TScoreCursor c = *score->ValidateCurrent();
            CTrkBar* tb = score->GetTrkBar (c.m_track, c.m_bar);
            const bool back = code == juce::KeyPress::backspaceKey;
            const TItemSV sv { c.m_staffRow, c.m_voice };
            int bar = c.m_bar;
            // The search going forward starts one slot early so that an item exactly at the cursor
            // is found too. It may end in a neighbouring measure, which it reports through bar.
            CBarItem* item = tb != nullptr ? tb->FindAdjacentNoteRest (sv, back ? c.m_slot : c.m_slot - 1, &bar, ! back) : nullptr;
            if (item != nullptr && sel != nullptr)
            {
                // Both clocks are read before the clear command, after which the item may no
                // longer exist.
                const int at = item->GetClock();
                const int cursorClock = tb->SlotToClock (sv, c.m_slot, true);
                // The span runs from the earlier place to the later one. Going forward it ends at
                // one clock past the item's start, so an item at clock 480 still lies within a
                // span that ends at 481.
                if (back)
                    sel->SelectSpan (c.m_track, bar, at, c.m_track, c.m_bar, cursorClock);
                else
                    sel->SelectSpan (c.m_track, c.m_bar, cursorClock, c.m_track, bar, at + 1);
                sel->Recount();
                if (! sel->IsEmpty())
                {
                    DoEditCommand (kCmdClear, 0);
                    // The cursor is fetched again because the command may have changed it. Its
                    // slot is worked out from the clock, since clearing can alter the slots of the
                    // measure.
                    TScoreCursor moved = score->GetCursor();
                    moved.m_bar = bar;
                    moved.m_clock = at;
                    if (CBar* b = score->GetBar (bar))
                        moved.m_slot = b->ClockToSlot (at, false);
                    score->SetCursor (moved);
                }
            }
        }
        else
        {
            if (stepBack)
                DeselectAll();
            TScoreCursor c = *score->ValidateCurrent();
            CTrkBar* tb = score->GetTrkBar (c.m_track, c.m_bar);
            // Backspace takes the item before the cursor, Delete the one at or after it
            const bool back = code == juce::KeyPress::backspaceKey;
            int bar = c.m_bar;
            CBarItem* item = tb != nullptr ? tb->FindAdjacentNoteRest (TItemSV { c.m_staffRow, c.m_voice }, back ? c.m_slot : c.m_slot - 1,
                                                                      &bar, ! back)
                                           : nullptr;
            if (item != nullptr)
            {
                // Measure, item, staff and voice, clock and slot are set together, so that the
                // cursor describes the found item consistently when the command runs.
                c.m_bar = bar;
                c.m_pItem = item;
                c.m_itemSV = item->GetItemSV();
                c.m_clock = item->GetClock();
                c.m_slot = item->GetSlot();
                score->SetCursor (c);
                // the whole note or rest is erased
                THitInfo hit {};
                hit.item = item;
                hit.part = -32767;
                hit.trkBar = score->GetTrkBar (c.m_track, bar);
                hit.bar = score->GetBar (bar);
                // Kept apart from the item, which must not be read once the command below has
                // erased it.
                const int at = (int) c.m_clock;
                DoCommandOnHit (kCmdDeleteItems, 0, hit);
                // the rest left in its place stands where the spacing now puts that clock
                if (CBar* b = score->GetBar (bar); stepBack && b != nullptr)
                {
                    TScoreCursor moved = score->GetCursor();
                    moved.m_bar = bar;
                    moved.m_clock = at;
                    moved.m_slot = b->ClockToSlot (at, false);
                    score->SetCursor (moved);
                }
            }
            else
            {
                // With nothing to erase in that direction, the cursor only goes to slot 0 of its
                // measure.
                c.m_slot = 0;
                score->SetCursor (c);
            }
        }
        // Read afresh, as each of the branches above may have moved the cursor.
        const auto& c = score->GetCursor();
        score->SetCurrentBar (c.m_bar, -1);
        if (gScoreView != nullptr)
            gScoreView->ScrollToPosition (c.m_track, c.m_bar, c.m_staffRow, c.m_slot);
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const bool up = code == juce::KeyPress::upKey;
        const auto mods = key.getModifiers();
        // Shift with Alt moves the cursor even when something is selected, and so does any arrow
        // press without a selection. With a selection, Shift alone nudges it and the command key
        // shifts it by an octave; a plain arrow falls through and is reported as not handled.
        if ((mods.isShiftDown() && mods.isAltDown()) || ! selected)
        {
            DeselectAll();
            MoveStaffRow (*score, up);
            const auto& c = score->GetCursor();
            if (gScoreView != nullptr)
                gScoreView->ScrollToPosition (c.m_track, c.m_bar, c.m_staffRow, c.m_slot);
            SetCurrentPosition (false, -1, -1, -1);
            // the slot steps back by one, never below the first
            score->SetCurrentSlot (juce::jmax (0, score->GetCursor().m_slot - 1));
            return true;
        }
        if (mods.isShiftDown())
        {
            // The flag is raised before the command, so that it is already set while the command
            // runs.
            gFlags[kFlagNudging] = 1;
            DoEditCommand (up ? kCmdNudgeUp : kCmdNudgeDown, -1);
            return true;
        }
        if (mods.isCommandDown())
        {
            gFlags[kFlagNudging] = 1;
            DoNotesCommand (up ? kCmdUpAnOctave : kCmdDownAnOctave, -1);
            return true;
        }
    }
    return false;
}

void CDocManager::RepaintCaret()
{
    CScore* s = gActiveScore;
    if (s == nullptr || gScoreView == nullptr || s->GetNumTracks() == 0 || m_caret.bar < 0
        || m_caret.bar >= s->GetNumBars())
        return;
    // A track out of range is brought to the nearest one, whereas a measure out of range has
    // already ended the method, since there would be no page to look up.
    const int track = juce::jlimit (0, s->GetNumTracks() - 1, m_caret.track);
    CPagePane* pane = gScoreView->GetShowingPagePane (s->GetPageOfBar (m_caret.bar));
    CTrkBar* trkBar = s->GetTrkBar (track, m_caret.bar);
    CBar* bar = s->GetBar (m_caret.bar);
    CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    CStaff* staff = line != nullptr ? line->GetStaff (track) : nullptr;
    if (pane == nullptr || trkBar == nullptr || staff == nullptr)
        return;
    const TRect r = trkBar->GetPartRect (m_caret.staffRow);
    // A margin of two staff spaces on each side takes in what is drawn beyond the staff itself.
    // With a space of 8 the margin is 16, so a part 100 wide is repainted 132 wide from 16 further
    // left.
    const int m = (int) (staff->GetSpaceSize (s, 0) * 2.0f);
    pane->repaint (r.x - m, r.y - m, std::max (0, r.w + 2 * m), std::max (0, r.h + 2 * m));
}

namespace
{
// The page pane of the shown score under the mouse and the mouse's place in it; null when the
// pointer is over no page.
CPagePane* PagePaneAtMouse (juce::Point<int>& local)
{
    if (gScoreView == nullptr)
        return nullptr;
    auto& desktop = juce::Desktop::getInstance();
    const juce::Point<int> screen = desktop.getMainMouseSource().getScreenPosition().roundToInt();
    juce::Component* under = desktop.findComponentAt (screen);
    auto* pane = dynamic_cast<CPagePane*> (under);
    // The mouse may be over a child component of the page, so the pane is also sought among the
    // parents.
    if (pane == nullptr && under != nullptr)
        pane = under->findParentComponentOfClass<CPagePane>();
    // A pane that belongs to another score view does not count, even if the mouse is over it.
    if (pane == nullptr || pane->GetView() != gScoreView || ! pane->isShowing())
        return nullptr;
    // The point is filled in before the last test, so callers may rely on it only when a pane is
    // returned.
    local = pane->getLocalPoint (nullptr, screen);
    return pane->getLocalBounds().contains (local) ? pane : nullptr;
}
} // namespace

void CDocManager::RepaintPageAtMouse()
{
    juce::Point<int> p;
    if (CPagePane* pane = PagePaneAtMouse (p))
        pane->FollowToolAtMouse (p);
}

void CDocManager::HoverAtMouse()
{
    static bool busy = false; // a hit test that runs the message loop comes back here
    juce::Point<int> p;
    if (busy)
        return;
    // Each way out after this line has to pass the reset at the end; a return in between would
    // switch hovering off for good.
    busy = true;
    if (CPagePane* pane = PagePaneAtMouse (p))
        pane->UpdateHover (p);
    busy = false;
}
