// The page's mouse road: hover hit test and cursor, presses with selection, the drag task fed
// while the mouse moves (with a 100 ms repeat for automatic scrolling), and the release.
#include "views/CPagePane.h"
#include "views/CBendAmountMenu.h"
#include "app/CommandIds.h"
#include <algorithm>
#include <cstdlib>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "drawing/CArtist.h"
#include "items/CBend.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "items/CHead.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CDragTask.h"
#include "tasks/CDragSelect.h"
#include "commands/CScorePageImage.h"
#include "score/CSelect.h"
#include "views/CMainView.h"
#include "app/TPreferences.h"
#include "items/CExpression.h"
#include "views/CScoreView.h"
#include "views/CScoreViewPort.h"
#include "views/ChordEntry.h"
#include "views/PageViewGlobals.h"
#include "panels/tools/TToolState.h"
#include "commands/CommandHit.h"
#include "audio/CTrackDevice.h"

namespace
{

// One drag step of the view's drag task. A step that throws (a record that could not grow)
// undoes what the task did and drops it, so the release finds no task and the score is as it
// was before the press; the pointer a note drag hid is shown again.
void FeedPageDragStep (CPagePane& pane, CScoreView& view, juce::Point<int> p)
{
    // The local copy outlives the view's own pointer, which the catch block clears before the task
    // is undone and deleted.
    CDragTask* task = view.m_pDragTask;
    try
    {
        task->MouseDrag ({ p.x, p.y });
        // the staff lane shows a dragged expression where it stands on the page
        if (gDraggedExpression != nullptr && gMainView != nullptr && gPrefs.m_bShowDataExpressions != 0)
            gMainView->RepaintGraphicData();
    }
    catch (...)
    {
        // The view lets go of the task before UndoRedo and the repaint run, so neither can reach a
        // task that is about to be deleted through the view. If another task has taken its place
        // meanwhile, that one is kept.
        if (view.m_pDragTask == task)
            view.m_pDragTask = nullptr;
        task->UndoRedo();
        delete task;
        pane.ShowPointer (true);
        gDocManager.Repaint (false);
    }
}

// Tool number 12 means something only together with its page and palette, because ChooseCursor
// tests the same number for a different palette. That is why all four choices have to match.
bool IsGraphicExportTool (const TToolState& tool)
{
    return tool.gCursorMode == kPencil && tool.gToolPanelPage == kSymbolsPage && tool.gToolSet == kGraphicsPalette
           && tool.gTool == 12;
}

// The tool number is left out on purpose of the test: whichever tool of the notes palette is
// chosen, the answer is true.
bool IsNoteTool (const TToolState& tool)
{
    return tool.gCursorMode == kPencil && tool.gToolPanelPage == kSymbolsPage && tool.gToolSet == kNotesPalette;
}

// The pencil's expression tool with Shift: the expression is chosen and placed at the release.
bool IsShiftExpressionTool (const juce::MouseEvent& e, const TToolState& tool)
{
    return tool.gCursorMode == kPencil && tool.gToolPanelPage == kTextPage && tool.gTool == 4 && e.mods.isShiftDown();
}

// The measure hit test, the items' own hit tests inside it measuring with the current artist
// from its music font up.
THitResult HitTestBarsAt (CScore& s, TPoint pt, const TScoreCursor& at, const TRect& visible, const THitInfo& info)
{
    gArtist->UseMusicFont (-1, 0.0f);
    return s.HitTestBars (*gArtist, pt, at, visible, info);
}

// Notes are selected head by head, so for them the answer concerns one head, and a negative part
// stands for head 0. A part with no head gives false. Other items answer as a whole, and the
// IsAnyNote test has to come first because the cast depends on it.
bool HeadSelected (CScoreItem* item, int part)
{
    if (! item->IsAnyNote())
        return item->IsSelected();
    CHead* h = static_cast<CRawNote*> (item)->GetHead (part < 0 ? 0 : part);
    return h != nullptr && h->IsSelected();
}
} // namespace

// Searches outward from the bar in m_hit: that bar first, then the earlier ones, then the later
// ones, and the first bar that finds an item wins. On success it writes the place, info and code 1
// into m_hit and returns 1. On failure it returns 0 with m_hit unchanged. The caller must have
// filled m_hit.at first.
int CPagePane::FindItemNear (CScore* s, TPoint pt, const TToolState& tool)
{
    CBar* hitBar = m_hit.at.m_pBar;
    if (hitBar == nullptr)
        return 0;
    const int xy[2] { pt.x, pt.y };
    const TItemPlace like = ProgramMeasuring (gArtist);
    auto tryBar = [&] (CBar* bar) {
        if (bar == nullptr)
            return false;
        // Each bar is tried on copies, so a bar that finds nothing leaves no half-changed position
        // for the next one to start from.
        TScoreCursor rec = m_hit.at;
        THitInfo info = m_hit.info;
        if (bar->FindItemAt (xy, &rec, info, like, tool.gInsertController) == nullptr)
            return false;
        // The item may belong to a bar on another page than the one under the mouse, so the page
        // comes from that bar's line. A bar without a line keeps the page already there.
        rec.m_page = bar->GetLine() != nullptr ? bar->GetLine()->m_pageNumber : rec.m_page;
        rec.m_pPage = bar->GetLine() != nullptr ? bar->GetLine()->GetPage() : rec.m_pPage;
        rec.m_pPagePane = this;
        m_hit.at = rec;
        m_hit.code = 1;
        m_hit.info = info;
        return true;
    };
    if (tryBar (hitBar))
        return 1;
    const int page = m_hit.at.m_page;
    for (int b = hitBar->m_number - 1; b >= 0; --b)
    {
        CBar* bar = s->GetBar (b);
        if (bar == nullptr)
            break;
        // An item may extend into later bars, so an earlier bar counts if its reach gets to the
        // hit bar. With hit bar 10, bar 7 with m_maxCrossBar 3 qualifies (7 + 3 >= 10). With 2 it
        // is tried only if it stands on the same page outside scroll mode. The first bar that
        // fails both tests ends the walk back.
        const bool reaches = b + bar->m_maxCrossBar >= hitBar->m_number;
        const bool samePage = ! s->IsScrollMode() && bar->GetLine() != nullptr && bar->GetLine()->m_pageNumber == page;
        if (! reaches && ! samePage)
            break;
        if (tryBar (bar))
            return 1;
    }
    // Going forward there is no reach to consider, so the walk ends at the first bar that is on
    // another page or has no line.
    for (int b = hitBar->m_number + 1; b < s->GetNumBars(); ++b)
    {
        CBar* bar = s->GetBar (b);
        if (bar == nullptr || bar->GetLine() == nullptr || bar->GetLine()->m_pageNumber != page)
            break;
        if (tryBar (bar))
            return 1;
    }
    return 0;
}

// gHoverBusy is set while OnMouseUp runs the command a task left behind, and a hover then must not
// replace m_hit. A press calls HitTestUnder directly and so does not depend on this flag.
void CPagePane::UpdateHover (juce::Point<int> p, const TToolState& tool)
{
    if (! gHoverBusy)
        HitTestUnder (p, tool);
}

// Rebuilds m_hit for the point by running the hit tests from the most specific to the most
// general, then picks the cursor. With no score, during a drag or under a modal window it returns
// at once, and m_hit keeps its last result.
void CPagePane::HitTestUnder (juce::Point<int> p, const TToolState& tool)
{
    CScore* s = GetScore();
    if (s == nullptr || gFlags[kFlagDragging] != 0 || isCurrentlyBlockedByAnotherModalComponent())
        return;
    m_hit = THitResult {};
    m_bOverText = false;
    // This has to follow the reset of m_hit and precede the tests, which receive m_hit.info as
    // their starting value.
    m_hit.info.loopShown = gFlags[kFlagLoop] != 0;
    m_hit.at = *s->ValidateCurrent();
    const TPoint pt { p.x, p.y };
    // An empty score has no bars or staves to search, so only the page items are tested. The
    // cursor is set here without ChooseCursor, so the chosen tool has no influence on it.
    if (s->IsEmpty())
    {
        m_hit = s->HitTestPageItems (*gArtist, pt, m_hit.at, {}, gFlags[kFlagControl] != 0);
        m_hoverKind = m_hit.code;
        const int k = m_hoverKind;
        m_bOverItem = k == 5 || k == 6 || k == 9 || k == 10 || k == 11;
        SetCursor (this, m_bOverItem ? kCursorDrag : kCursorArrow);
        return;
    }
    // gArtist is shared, so it is pointed at this pane's measuring graphics before the tests use
    // it.
    gArtist->SetGraphics (GetMeasureGraphics());
    m_hit.at.m_page = m_page;
    m_hit.at.m_pPagePane = this;
    m_hit.at.m_point = pt;
    // The position was copied from the score's current one. Clearing its item keeps an old item
    // from passing for the one under the mouse, since OnMouseDown decides by m_pItem whether
    // something was pressed.
    m_hit.at.m_pItem = nullptr;
    s->FindStaffAt (pt, &m_hit.at);
    m_bOverItem = false;
    TRect area { 0, 0, getWidth(), getHeight() };
    // In scroll mode the bar test is limited to what the view port shows, instead of the full size
    // of the pane.
    if (s->IsScrollMode() && gScoreViewPort != nullptr)
    {
        const auto v = gScoreViewPort->getViewArea();
        area = { v.getX(), v.getY(), v.getWidth(), v.getHeight() };
    }
    if (m_bBlank)
        m_hit = s->HitTestPageItems (*gArtist, pt, m_hit.at, m_hit.info, gFlags[kFlagControl] != 0);
    else
    {
        // From here on a test runs only while the code is still 0, so the order sets the priority:
        // an item in a bar beats a baseline, a baseline beats a page item, and the parts of the
        // staff come last.
        m_hit = HitTestBarsAt (*s, pt, m_hit.at, area, m_hit.info);
        if (m_hit.code == 0)
            FindItemNear (s, pt, tool);
        if (m_hit.code == 0)
            m_hit = HitTestBarsAt (*s, pt, m_hit.at, area, m_hit.info);
        const TScoreCursor& c = s->GetCursor();
        if (m_hit.code == 0 && (c.m_bShowChordRows || c.m_bShowLyricLines || c.m_bShowSlashChords || c.m_bShowDynamicRows || c.m_bShowTimeCodeRow))
            m_hit = s->HitTestBaselines (pt, m_hit.at, m_hit.info);
        if (m_hit.code == 0)
            m_hit = s->HitTestPageItems (*gArtist, pt, m_hit.at, m_hit.info, gFlags[kFlagControl] != 0);
        if (m_hit.code == 0)
            m_hit = s->HitTestStaffParts (*gArtist, pt, m_hit.at, m_hit.info);
        if (m_hit.code == 4 && s->GetHitTooltip().isNotEmpty())
            setTooltip (s->GetHitTooltip());
    }
    const int kind = m_hit.code;
    m_hoverKind = kind;
    ChooseCursor (s, pt, tool);
}

// Besides the cursor this settles m_bOverItem, which HitTestUnder has just cleared. The modes in
// the switch return early, so for them it stays false whatever lies under the mouse. It reads
// m_hoverKind, which must be set before the call.
void CPagePane::ChooseCursor (CScore* s, TPoint pt, const TToolState& tool)
{
    switch (tool.gCursorMode)
    {
        case kEraser: m_cursor.setVisible (false); SetCursor (this, kCursorEraser); return;
        case kScaleTool: m_cursor.setVisible (false); SetCursor (this, kCursorScale); return;
        case kHandTool: m_cursor.setVisible (false); SetCursor (this, kCursorHand); return;
        case kZoomTool:
            m_cursor.setVisible (false);
            SetCursor (this, gFlags[kFlagCommand] != 0 ? kCursorZoomOut : kCursorZoomIn);
            return;
        default: break;
    }
    const bool pencil = tool.gCursorMode == kPencil;
    const int kind = m_hoverKind;
    // Nothing was hit. With a note tool both the cursor and the preview are left as they are.
    if (kind == 0)
    {
        if (! IsNoteTool (tool))
            SetCursor (this, pencil ? kCursorCross : kCursorArrow);
        return;
    }
    CScoreItem* item = m_hit.at.m_pItem;
    const int page = tool.gToolPanelPage, set = tool.gToolSet;
    // These codes count as being over something even when the hit carries no item.
    if (kind == 5 || kind == 6 || kind == 9 || kind == 10 || kind == 11)
        m_bOverItem = true;
    else if (item != nullptr)
    {
        if (item->IsStaff())
            m_bOverItem = kind == 4;
        else if (item->IsNoteOrRest() || item->IsRawNote())
        {
            // With the pencil, the palette decides whether a note can be taken hold of or is only
            // a place to apply the tool. On page 0 with set 3, outside the note tool and with
            // info.kind 0, m_bOverItem becomes false and the cross is shown. Without the pencil,
            // this branch gives true.
            if (IsNoteTool (tool))
                m_bOverItem = tool.gToolExtra == 0 && item->IsNote();
            else if (m_hit.info.kind == 3)
                m_bOverItem = ! (pencil && page == 0 && set == 9 && tool.gTool == 6) && ! (pencil && (page == 2 || page == 3));
            else if (m_hit.info.kind != 0)
                m_bOverItem = true;
            else
                m_bOverItem = ! (pencil && ((page == 0 && set >= 1 && set <= 7) || page == 1));
        }
        else if (item->IsGuitarFrame())
            // the Groups palette's parentheses (13) reach the chord symbol
            m_bOverItem = ! (pencil && page == 0 && set == 1 && (tool.gTool == 12 || tool.gTool == 13));
        else if (item->IsLyric())
        {
            // the Text page's pencil takes a lyric as text: the I-beam, no drag
            m_bOverItem = ! (pencil && (page == kTextPage || page == kLyricsPage));
            m_bOverText = pencil && page == kTextPage;
        }
        else
            m_bOverItem = ! pencil || page != 3;
    }
    if (IsNoteTool (tool))
    {
        CStaff* st = m_hit.at.m_pStaff;
        CLine* line = m_hit.at.m_pLine;
        // The note tool works only near a staff: position 23 or -23 is still accepted, 24 is not,
        // and neither is a point left of the line's start. Outside, m_bOverItem is cleared as
        // well, so an item found there does not bring back the drag cursor.
        const bool outside = pt.x < 0 || pt.y < 0 || pt.x >= getWidth() || pt.y >= getHeight()
                             || std::abs (m_hit.at.m_sPos) > 23 || (line != nullptr && pt.x < line->GetLeft());
        if (outside || st == nullptr)
        {
            m_bOverItem = false;
            SetCursor (this, kCursorArrow);
            m_cursor.setVisible (false);
            return;
        }
    }
    // Kind 14 gets the drag cursor although m_bOverItem may be false. The note preview is the last
    // choice, reached only by a note tool that is over no item and has no controller selected
    // (-1).
    if (m_bOverItem || kind == 14)
    {
        m_cursor.setVisible (false);
        SetCursor (this, kCursorDrag);
    }
    else if (! pencil)
        SetCursor (this, kCursorArrow);
    else if (m_bOverText)
        SetCursor (this, kCursorText);
    else if (! IsNoteTool (tool))
        SetCursor (this, kCursorCross);
    else if (tool.gInsertController == -1)
        ShowNotePreview (*s, { pt.x, pt.y });
}

// A press ends in one of several ways: moving the position during playback, controller input,
// typing a chord again, waiting for the release, or changing the selection and starting a drag
// task. The early returns leave the view's task null, and OnMouseUp tells the cases apart by that,
// by m_pPressedItem and by m_bMouseDown.
void CPagePane::OnMouseDown (const juce::MouseEvent& e)
{
    // Cleared before the early return below, because the drag and release handlers follow these
    // fields to the controller code and would otherwise act on an earlier press.
    m_bDrawingCurve = false;
    m_pDataTrkBar = nullptr;
    m_pDataTask = nullptr;
    CScore* s = GetScore();
    if (s == nullptr || ! m_bPainted)
        return;
    grabKeyboardFocus();
    // The release finishes a drag task only while this is still set. A press that is dealt with
    // completely here clears it again.
    m_bMouseDown = true;
    GetView()->m_pDragTask = nullptr;
    m_pPressedItem = nullptr;
    SaveModifierKeys (e.mods);
    const TPoint pt { e.x, e.y };
    if (gFlags[kFlagSeqRunning] != 0)
    {
        // During playback a click only moves the current position; it hits no item, and an
        // item hovered before may since have been deleted or closed with its score.
        m_hit.at.m_pItem = nullptr;
        m_hit.at.m_page = m_page;
        m_hit.at.m_pPagePane = this;
        s->FindStaffAt (pt, &m_hit.at);
        gDocManager.SetCurrentPosition (false, m_hit.at.m_track, m_hit.at.m_bar, m_hit.at.m_staffRow);
        return;
    }
    m_clicks = e.getNumberOfClicks();
    m_narrow = {};
    gClickCount = m_clicks;
    const TToolState tool = gToolState; // the tool choice of this press, taken once
    // The eraser keeps its normal press even while a controller is selected.
    if (tool.gInsertController != -1 && tool.gCursorMode != kEraser)
    {
        ControllerMouseDown (e, tool);
        return;
    }
    if (! s->IsEmpty())
    {
        m_hit.at.m_page = m_page;
        s->FindStaffAt (pt, &m_hit.at);
        HitTestUnder (e.getPosition(), tool);
        // HitTestUnder may have replaced the page with that of a neighbouring bar found by
        // FindItemNear. The press belongs to this pane's page, so the fields are written again.
        m_hit.at.m_page = m_page;
        m_hit.at.m_pPagePane = this;
        m_hit.at.m_pPage = s->GetPage (m_page);
        // Without a track bar under the mouse, the pitch is worked out with clef 0 and key 0.
        int clef = 0, key = 0;
        if (CTrkBar* tb = m_hit.at.m_pTrkBar)
            tb->FindClefAndKey (m_hit.at.m_slot, m_hit.at.m_staffRow, &clef, &key, nullptr);
        m_hitPitch = gPitchUtil.SPosToPitch (m_hit.at.m_sPos, clef, key);
    }
    CScoreItem* item = m_hit.at.m_pItem;
    const bool otherButton = e.mods.isRightButtonDown() || e.mods.isMiddleButtonDown();
    if (item != nullptr)
        s->SetCursor (m_hit.at);
    else if (! s->IsEmpty())
    {
        gDocManager.SetCurrentPosition (false, m_hit.at.m_track, m_hit.at.m_bar, m_hit.at.m_staffRow);
        // The staff search runs on a copy, so m_hit.at keeps the result of the hit test for the
        // code below.
        TScoreCursor c = m_hit.at;
        c.m_page = m_page;
        s->FindStaffAt (pt, &c);
        s->SetCursor (c);
    }
    // The cursor has moved to the item, but the selection stays as it is for the menu or the
    // middle-click copy at the release. m_pPressedItem is still null, so two quick right clicks do
    // not open the item for editing.
    if (item != nullptr && otherButton)
        return;
    if (item != nullptr && item->IsGuitarFrame() && tool.gCursorMode == kPencil && tool.gToolPanelPage == kChordsPage)
    {
        // the chord symbol is typed again in place
        TScoreCursor c = s->GetCursor();
        // The cursor takes the slot and clock of the chord symbol itself, in place of those found
        // from the mouse point.
        c.m_slot = static_cast<CBarItem*> (item)->m_slot;
        c.m_clock = static_cast<CBarItem*> (item)->GetClock();
        s->SetCursor (c);
        // The entry field takes over from here, so the release must not go on to finish a drag.
        m_bMouseDown = false;
        BeginChordEntry (this, true);
        return;
    }
    if (otherButton || IsShiftExpressionTool (e, tool))
        return; // the release places a Shift-clicked expression
    m_pPressedItem = s->GetCursor().m_pItem;
    if (! s->IsEmpty())
    {
        const TScoreCursor& c = s->GetCursor();
        s->SetCurrent (c.m_track, c.m_staffRow, c.m_bar, c.m_clock);
        gDocManager.SetCurrentPosition (false, c.m_track, c.m_bar, c.m_staffRow);
    }
    CSelect* sel = s->GetSelection();
    const bool shift = e.mods.isShiftDown(), command = e.mods.isCommandDown(), option = e.mods.isAltDown();
    CScoreItem* pressed = m_pPressedItem;
    auto* hitTb = static_cast<CTrkBar*> (m_hit.info.trkBar);
    // The second click of a double click neither changes the selection nor starts a task.
    // OnMouseUp sees m_clicks == 2 and opens the item for editing.
    if (pressed != nullptr && m_clicks == 2)
        return;
    if (pressed != nullptr && sel != nullptr)
    {
        const int part = m_hit.info.part;
        // Command does not build up a selection of tablature notes: the old selection is dropped
        // first and the pressed note starts a new one.
        if (command && pressed->IsNote() && m_hit.at.m_pTrack != nullptr && m_hit.at.m_pTrack->m_trackType == CTrack::kTablature)
            gDocManager.DeselectAll();
        if (pressed->IsSelected() || HeadSelected (pressed, part) || pressed->HasSelection())
        {
            // Command works as a toggle for each head: a selected head is taken out, while an
            // unselected head of a partly selected note is added and played.
            if (command)
            {
                if (pressed->IsBarAttached() && HeadSelected (pressed, part))
                    sel->RemoveItem (pressed, part, hitTb, gArtist);
                else
                {
                    // the head joining the selection is heard (a tablature note is not)
                    CTrack* track = m_hit.at.m_pTrack;
                    if (pressed->IsAnyNote() && track != nullptr && track->m_trackType != CTrack::kTablature)
                        if (const CHead* h = static_cast<CRawNote*> (pressed)->GetHead (std::max (0, part)))
                            CTrackDevice::PlayNote (*track, h->pitch, h->onVelocity, static_cast<CBarItem*> (pressed)->GetVoice(), true);
                    sel->AddItem (pressed, part, hitTb, gArtist);
                }
                gDocManager.Repaint (false);
                sel->CountSelection();
                if (! pressed->IsText())
                {
                    // With the pressed item forgotten and no task started, a Command click cannot
                    // turn into a drag. Text goes on to StartDragTask instead.
                    m_pPressedItem = nullptr;
                    return;
                }
            }
            else if (! shift && pressed->IsAnyNote() && ! HeadSelected (pressed, part))
                gDocManager.DeselectAll();
            else if (! shift && pressed->IsBarAttached() && hitTb != nullptr)
                m_narrow = { pressed, part, hitTb };
        }
        else
        {
            // A plain press on an unselected item replaces the selection, while Shift or Command
            // extends it.
            if (! shift && ! command)
                gDocManager.DeselectAll();
            if (pressed->IsBarAttached())
            {
                // A press on a note with a nonzero info.kind does not select the note itself.
                if (! (pressed->IsAnyNote() && m_hit.info.kind != 0))
                    sel->AddItem (pressed, part, hitTb, gArtist);
            }
            else
                sel->AddItem (pressed, part, nullptr, gArtist);
        }
    }
    else if (pressed == nullptr && ! shift && ! command && ! option)
        gDocManager.DeselectAll();
    // Started last, so the task begins with the selection already settled for this press.
    StartDragTask (e, tool);
}

// The tests at the top mirror those of the press: playback, the right button and a Shift-clicked
// expression have no drag. Controller input goes to its own handlers, and everything else feeds
// the view's task or, without one, scrolls with the hand tool.
void CPagePane::OnMouseDrag (const juce::MouseEvent& e)
{
    CScore* s = GetScore();
    if (s == nullptr || gFlags[kFlagSeqRunning] != 0 || e.mods.isRightButtonDown() || IsShiftExpressionTool (e, gToolState))
        return;
    if (m_bDrawingCurve)
    {
        ExtendDataCurve (*this, e);
        return;
    }
    if (m_pDataTrkBar != nullptr)
    {
        ControllerDrag (e);
        return;
    }
    if (gMainView != nullptr)
        gMainView->MoveRulerMarks (e.getPosition());
    gArtist->SetGraphics (GetMeasureGraphics());
    // layout drags spread by the keys held at each step
    gFlags[kFlagCommand] = e.mods.isCommandDown() ? 1 : 0;
    gFlags[kFlagOption] = e.mods.isAltDown() ? 1 : 0;
    if (CScoreView* view = GetView(); view->m_pDragTask != nullptr)
        FeedPageDragStep (*this, *view, e.getPosition());
    else if (gCursorMode == kHandTool && gScoreViewPort != nullptr)
        gScoreViewPort->DragScroll (e);
    // This also starts when there is no task, in which case the first tick stops the timer again.
    m_dragRepeat.Start (e.getPosition());
}

void CPagePane::TDragRepeat::Start (juce::Point<int> at)
{
    // The point is updated on each move, but a running timer is not started again. That would
    // reset its countdown, and moves less than 100 ms apart would keep it from ever firing.
    m_last = at;
    if (! isTimerRunning())
        startTimer (100);
}

void CPagePane::TDragRepeat::timerCallback()
{
    // Feeds the last point again while the mouse stands still. It stops itself when the task is
    // gone, for instance after a step that threw, or when no button is down any more, which covers
    // a release this pane was not told about.
    CScoreView* view = m_pane.GetView();
    if (view == nullptr || view->m_pDragTask == nullptr || ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        stopTimer();
        return;
    }
    FeedPageDragStep (m_pane, *view, m_last);
}

// The special releases come first and each returns by itself. Only a press that is still open
// reaches the general part, which finishes the task, narrows the selection, and then zooms or runs
// the command the task left.
void CPagePane::OnMouseUp (const juce::MouseEvent& e)
{
    m_dragRepeat.stopTimer();
    ShowPointer (true); // a drag that ended without showing it again (a step that threw, a cancel)
    // Cleared ahead of the early returns, because HitTestUnder does nothing while this flag is
    // set.
    gFlags[kFlagDragging] = 0;
    CScore* s = GetScore();
    if (s == nullptr || ! m_bPainted)
        return;
    SaveModifierKeys (e.mods);
    if (m_bDrawingCurve)
    {
        m_bDrawingCurve = false;
        m_bMouseDown = false;
        CommitDataCurve (*this);
        return;
    }
    if (m_pDataTrkBar != nullptr)
    {
        m_bMouseDown = false;
        ControllerMouseUp();
        return;
    }
    // With the select tool, Option zooms only after a real drag: a distance of 2 is still a click,
    // 3 is a zoom.
    bool zoom = gCursorMode == kZoomTool
                || (gCursorMode == kSelectTool && e.mods.isAltDown() && e.getDistanceFromDragStart() > 2);
    CDragTask* running = GetView() != nullptr ? GetView()->m_pDragTask : nullptr;
    // The band is copied now because the task is deleted further down, before the picture export
    // or the zoom uses the rectangle.
    const TRect swept = running != nullptr ? running->GetBand() : TRect {};
    const juce::Rectangle<int> kept (swept.x, swept.y, swept.w, swept.h);
    // Option + Control (Ctrl + Alt here) clicked off the items: the selection is copied to the click
    CSelect* mainSel = (s->GetMainScore() != nullptr ? s->GetMainScore() : s)->GetSelection();
    // (a press that began another drag, a staff's or a name's, ends as that drag)
    const bool band = running == nullptr || dynamic_cast<CDragSelect*> (running) != nullptr;
    if (gFlags[kFlagControl] != 0 && m_pPressedItem == nullptr && band && ! e.mods.isShiftDown() && ! zoom
        && mainSel != nullptr && ! mainSel->IsEmpty())
    {
        DropPressTask();
        gDocManager.DoCommand (kCmdQuickCopy, -1);
        return;
    }
    // A press that began on an item is never a zoom, so dragging an item with Option held remains
    // a drag.
    if (! s->IsEmpty() && m_pPressedItem != nullptr)
        zoom = false;
    // the Graphics palette's export band: the banded part of the page becomes a picture
    if (! s->IsEmpty() && IsGraphicExportTool (gToolState) && dynamic_cast<CDragSelect*> (running) != nullptr)
    {
        DropPressTask();
        // A band under 4 in either direction counts as a click: one of 200 by 3 passes the zero
        // rectangle instead of the swept one.
        const bool whole = swept.w < 4 || swept.h < 4;
        SavePageImage (*s, whole ? TRect { 0, 0, 0, 0 } : swept);
        return;
    }
    if (m_pPressedItem != nullptr && m_clicks == 2)
    {
        gDocManager.DeselectAll();
        // The item is kept in a local and the press state cleared first, so the press is already
        // closed when editing begins.
        CScoreItem* item = m_pPressedItem;
        m_pPressedItem = nullptr;
        m_bMouseDown = false;
        EditOnDoubleClick (e.getPosition(), item);
        return;
    }
    // JUCE still reports the button being released in a mouse-up event, so this test works here.
    // isPopupMenu also covers a Control click on the Mac.
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
    {
        CScoreItem* hit = m_hit.at.m_pItem;
        if (hit != nullptr && hit->IsBend())
        {
            // a bend point after the first: its amount menu; elsewhere on a bend nothing
            auto* bend = static_cast<CBend*> (hit);
            const auto screen = localPointToGlobal (e.getPosition());
            const int kind = m_hit.info.kind;
            const int amount = ChooseBendAmount (*bend, { screen.x, screen.y }, kind);
            // A negative amount leaves the bend as it is. Otherwise the change is made only if the
            // undo range for this one bar could be opened.
            if (amount >= 0)
            {
                const TScoreCursor& c = s->GetCursor();
                if (gDocManager.BeginTaskRange ("Set Bend Amount", c.m_track, c.m_bar, c.m_track, c.m_bar) != nullptr)
                    bend->SetPointAmount (kind, amount);
                repaint();
            }
            return;
        }
        ShowPageMenu (e);
        return;
    }
    if (e.mods.isMiddleButtonDown())
    {
        // A middle click copies the selection and pastes it at the click.
        gDocManager.DoCommand (kCmdCopy, -1);
        gDocManager.DoCommand (kCmdPaste, -1);
        return;
    }
    CScoreView& view = *GetView();
    // The press returned before starting a task for this tool, so a null task together with Shift
    // identifies it.
    if (view.m_pDragTask == nullptr && IsShiftExpressionTool (e, gToolState) && ! s->IsEmpty())
    {
        InsertExpression (e.getPosition());
        m_bMouseDown = false;
        return;
    }
    if (! m_bMouseDown)
        return;
    m_bMouseDown = false;
    m_cursor.setVisible (false);
    int next = 0;
    THitInfo nextHit {}; // the press's, for the command the task leaves
    if (CDragTask* task = view.m_pDragTask)
    {
        // The view gives up the task before MouseUp is called, so from here on this function alone
        // is responsible for handing it over or deleting it.
        view.m_pDragTask = nullptr;
        try
        {
            task->MouseUp ({ e.x, e.y });
        }
        catch (...)
        {
            // A failed release is undone like a failed drag step. With task set to null no command
            // follows, but the rest of the release still runs.
            task->UndoRedo();
            delete task;
            task = nullptr;
        }
        if (task != nullptr)
        {
            CScore* main = s->GetMainScore() != nullptr ? s->GetMainScore() : s;
            // An undoable task is handed to the main score and must not be deleted here. For the
            // others, the next command and the press hit are read out before the delete.
            if (task->IsUndoable())
                main->AddTask (task);
            else
            {
                next = task->m_nextCmd;
                nextHit = task->GetPressHit();
                // A follow-up command needs a selection to work on, so it is dropped when there is
                // none. Only kCmdScaleItem goes ahead without one.
                if (next != kCmdScaleItem && (main->GetSelection() == nullptr || main->GetSelection()->IsEmpty()))
                    next = 0;
                delete task;
            }
        }
        gDocManager.RepaintLinearViews();
    }
    // A plain press on one of several selected items keeps them all, since it may begin a drag of
    // the whole group. If the mouse moved no more than 2, it was a click: with three notes
    // selected, only the pressed one stays selected.
    if (m_narrow.item != nullptr && e.getDistanceFromDragStart() <= 2 && ! e.mods.isShiftDown() && ! e.mods.isCommandDown())
        if (CSelect* sel = s->GetSelection(); sel != nullptr && sel->m_numSelected > 1)
        {
            gDocManager.DeselectAll();
            sel->AddItem (m_narrow.item, m_narrow.part, m_narrow.trkBar, gArtist);
        }
    m_narrow = {};
    repaint();
    if (IsNoteTool (gToolState))
        m_cursor.setVisible (true);
    if (zoom)
    {
        gDocManager.DeselectAll();
        if (e.mods.isCommandDown())
            gDocManager.DoCommand (kCmdZoomOut, -1);
        else if (gMainView != nullptr)
            gMainView->ZoomToRect (kept, m_page);
    }
    else if (next != 0)
    {
        // While the command runs, UpdateHover must not replace m_hit. The command gets the hit of
        // the press, not whatever lies under the mouse at the release.
        gHoverBusy = true;
        DoCommandOnHit (next, -1, nextHit);
        gHoverBusy = false;
    }
    // The cursor is read again here because the task or command may have moved it.
    const TScoreCursor& c = s->GetCursor();
    gDocManager.SetCurrentPosition (false, c.m_track, c.m_bar, c.m_staffRow);
}

// For releases that do something other than finish the drag: the task gets no MouseUp, is not
// added to the score, and is simply deleted.
void CPagePane::DropPressTask()
{
    m_bMouseDown = false;
    if (CScoreView* view = GetView(); view != nullptr && view->m_pDragTask != nullptr)
    {
        // what the press began goes with the band it drew
        CDragTask* task = view->m_pDragTask;
        view->m_pDragTask = nullptr;
        gFlags[kFlagDragging] = 0;
        delete task;
    }
    repaint();
}

// Empty because double clicks are counted in OnMouseDown and carried out in OnMouseUp.
void CPagePane::OnMouseDoubleClick (const juce::MouseEvent&) {}

void CPagePane::OnMouseWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    // The event's position is relative to this pane, so it is converted for the view. Without a
    // view, the Component default passes the wheel on to the parent.
    if (CScoreView* view = GetView())
        view->OnWheel (e.getEventRelativeTo (view), w);
    else
        Component::mouseWheelMove (e, w);
}
