/*
 * Draws the track view body, with a row per track and a column per measure, and handles selecting,
 * moving and copying measures with the mouse. Painting stores each measure's place in m_linearX
 * and m_linearWidth, and the mouse code later reads those values to build its block rectangles. A
 * press sets the cursor and may change the selection; the first drag then chooses between moving
 * blocks and a rubber band, and the release finishes whichever is under way. That choice is
 * carried by m_bBlockDrag and m_dragRect, and the latter also serves as the rectangle that paint
 * overlays.
 */
#include "views/linear/CTrackData.h"
#include "app/CommandIds.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/CMoveTask.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"
#include "tasks/TCopyRecord.h"
#include "views/CMainView.h"
#include "views/PageViewGlobals.h"
#include "views/linear/CGraphicInfo.h"
#include "views/linear/CTrackViewPort.h"
#include "views/linear/LinearBars.h"
#include "views/linear/TTouchTracker.h"

namespace
{
const juce::Colour kBodyLines (0xff555555);

bool Playing() { return gFlags[kFlagSeqRunning] != 0; }
// Mouse handlers that pass this check can use gActiveScore without testing it for null.
bool Refused() { return gActiveScore == nullptr || gActiveScore->IsEmpty() || gFlags[kFlagSaving] != 0; }
// Control is Ctrl+Alt on Linux (Ctrl alone is Command).
bool ControlHeld (const juce::ModifierKeys& m) { return m.isCtrlDown() && m.isAltDown(); }

// Decides both whether a measure gets a filled block and whether a rubber band can catch it.
bool HoldsNotesOrData (CTrkBar* tb)
{
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        if (it->IsAnyNote() || it->IsData())
            return true;
    return false;
}

// Since a press on a row moves the cursor there first, this tells whether the press landed on a
// selected measure, which is how a drag chooses between moving blocks and a rubber band.
bool CursorBarSelected()
{
    const TScoreCursor& c = gActiveScore->GetCursor();
    CTrkBar* tb = gActiveScore->GetTrkBar (c.m_track, c.m_bar);
    return tb != nullptr && tb->IsStaffSelected (CSelect::kAllParts);
}

// The miniature of a measure's notes and data inside its block.
void PaintMiniature (juce::Graphics& g, CTrkBar* tb, const CBar& bar, int X, int y, float w, int h, juce::Colour c)
{
    const juce::Colour note = c.contrasting (0.5f), data = note.contrasting (0.75f);
    // Clocks are counted from the pickup offset P, so a shortened first measure still starts at
    // its left edge. With P 1440, A 480 and w 100, clock 1680 lands 50 pixels in.
    const int A = std::max<int> (1, bar.m_actualClocks), P = bar.GetPickupOffset(), base = y + h - 2;
    const TScoreCursor& cur = gActiveScore->GetCursor();
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
    {
        if (it->IsAnyNote())
        {
            auto* n = static_cast<CRawNote*> (it);
            g.setColour (note);
            for (int i = 0; i < n->GetNumParts(); ++i)
            {
                const CHead* head = n->GetHead (i);
                const int x = X + (int) ((float) (n->GetHeadClock (i) - P) * w / (float) A);
                // The 128 pitches are spread over the height less 4 pixels: in a row of 36, pitch
                // 64 is drawn 16 pixels above the base.
                const int hy = base - head->pitch * (h - 4) / 128;
                const float len = (float) (int) ((float) head->clocks * w / (float) A);
                g.fillRoundedRectangle ((float) x, (float) hy, len, 2.0f, 8.0f);
            }
        }
        else if (it->IsData())
        {
            auto* bi = static_cast<CBarItem*> (it);
            // Data follows the current voice unless all voices are active, whereas notes of every
            // voice are drawn.
            if (cur.m_bAllVoices == 0 && bi->GetVoice() != cur.m_voice)
                continue;
            const int x = X + (int) ((float) (bi->GetClock() - P) * w / (float) A);
            g.setColour (data);
            if (it->IsPitchBend())
            {
                // Bends are signed, so they grow up or down from the middle. In a row of 36, a
                // value of 4096 reaches 8 pixels above it.
                const int mid = base - (h - 4) / 2;
                const int top = mid - bi->GetValue() * ((h - 4) / 2) / 8192;
                g.drawLine ((float) x + 0.5f, (float) top, (float) x + 0.5f, (float) mid);
            }
            else
            {
                // A negative controller value means falling back to the item's plain value; the
                // clamp keeps the line inside the block.
                const int v = bi->GetCtrlValue() >= 0 ? bi->GetCtrlValue() : bi->GetValue();
                g.drawVerticalLine (x, (float) (base - std::clamp (v, 0, 127) * (h - 4) / 128), (float) base);
            }
        }
    }
}
} // namespace

CTrackData::CTrackData() { setName ("Track Data"); }

int CTrackData::Zoom() const { return m_viewPort != nullptr ? m_viewPort->GetZoom() : GetLinearZoom(); }

// Rows are stacked by their own heights, with each lower edge belonging to the next row: for
// heights 40 and 60, y 40 is track 1 with its top at 40. Returns -1 above or below the rows or
// without a score, and then leaves rowTop untouched.
int CTrackData::TrackAtY (int y, int* rowTop)
{
    CScore* s = gActiveScore;
    if (s == nullptr || y < 0)
        return -1;
    int top = 0;
    for (int t = 0; t < s->GetNumTracks(); ++t)
    {
        const int h = s->GetTrack (t)->m_viewHeight;
        if (y < top + h)
        {
            if (rowTop != nullptr)
                *rowTop = top;
            return t;
        }
        top += h;
    }
    return -1;
}

void CTrackData::paint (juce::Graphics& g)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    const int W = getWidth(), H = getHeight();
    const auto clip = g.getClipBounds();
    const int left = clip.getX(), right = clip.getRight();
    const float zoom = (float) Zoom();
    const int numBars = s->GetNumBars();

    // the grid; the measures' places for the rows below
    g.setColour (kBodyLines);
    g.drawVerticalLine (2, 0.0f, (float) H);
    float x = 2.0f;
    // Every measure is visited, even outside the clip, because each start depends on the widths
    // before it and the stored places are needed by the rows below and the mouse handlers.
    for (int i = 0; i < numBars; ++i)
    {
        CBar* bar = s->GetBar (i);
        const float w = CalcLinearBarWidth (i, zoom);
        bar->m_linearX = x;
        bar->m_linearWidth = w;
        if (x <= (float) right + 2.0f && x + w >= (float) left - 2.0f)
        {
            const int A = std::max<int> (1, bar->m_actualClocks), P = bar->GetPickupOffset();
            // At least 1, since it is both a divisor and the loop step. Beat lines fall on
            // multiples of the beat after the pickup offset: with P 0, A 1920 and a beat of 480
            // they stand at 480, 960 and 1440.
            const int beat = std::max (1, bar->GetBeatClocks());
            g.setColour (kBodyLines.withAlpha (0.5f));
            // the measure's start is the previous bar line, drawn whole
            for (int c = (P / beat + 1) * beat; c < P + A; c += beat)
                g.drawVerticalLine ((int) (x + (float) (c - P) * w / (float) A), 0.0f, (float) H);
            g.setColour (kBodyLines);
            g.drawVerticalLine ((int) (x + w), 0.0f, (float) H);
        }
        // Dropping the fraction starts each measure on a whole pixel, exactly on the bar line just
        // drawn. From 2 with a width of 100.6, the next one starts at 102.
        x = (float) (int) (x + w);
    }

    const TScoreCursor& cur = s->GetCursor();
    const bool stopped = ! Playing();
    int y = 0;
    for (int t = 0; t < s->GetNumTracks() && y <= clip.getBottom(); ++t)
    {
        CTrack* track = s->GetTrack (t);
        const int h = track->m_viewHeight;
        // Rows above the clip are skipped, but their height still has to be added to y.
        if (y + h < clip.getY())
        {
            y += h;
            continue;
        }
        g.setColour (LinearDarker (kBodyLines, 0.75f));
        g.drawHorizontalLine (y + h - 1, 2.0f, (float) W);
        const juce::Colour own = track->GetPaletteColour();
        const juce::Colour c = LinearBrighter (own, 0.4f);
        for (int i = 0; i < numBars; ++i)
        {
            CBar* bar = s->GetBar (i);
            const int X = (int) bar->m_linearX;
            const float w = bar->m_linearWidth;
            if ((float) X + w < (float) left + 2.0f)
                continue;
            // Measures run left to right, so nothing after this one can be visible.
            if (X > right + 2)
                break;
            CTrkBar* tb = s->GetTrkBar (t, i);
            if (tb == nullptr)
                continue;
            const juce::Rectangle<float> block ((float) X + 1.0f, (float) y + 1.0f, w - 1.0f, (float) h - 3.0f);
            // This comes before the check for content so that an empty measure still shows when it
            // is selected.
            if (tb->IsStaffSelected (CSelect::kAllParts))
            {
                g.setColour (juce::Colours::white);
                g.drawRoundedRectangle (block, 4.0f, 2.0f);
            }
            if (! HoldsNotesOrData (tb))
                continue;
            // The cursor's measure is filled flat in the track's own colour while stopped; the
            // other blocks get the gradient.
            if (t == cur.m_track && i == cur.m_bar && stopped)
                g.setColour (own);
            else
                g.setGradientFill (juce::ColourGradient (c, 0.0f, (float) y, LinearDarker (c, 0.4f), 0.0f, (float) (y + h), false));
            g.fillRoundedRectangle (block, 4.0f);
            // a note held past the bar line stays inside its block
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (X + 1, y, (int) w - 1, h);
            PaintMiniature (g, tb, *bar, X, y, w, h, c);
        }
        y += h;
    }

    // While a drag rectangle is shown, the cursor line is left out.
    if (! m_dragRect.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillRect (m_dragRect);
        g.setColour (juce::Colours::white);
        g.drawRect (m_dragRect, 1);
    }
    else if (stopped)
    {
        if (CBar* bar = s->GetBar (cur.m_bar))
        {
            // A cursor clock before the pickup offset is held at the measure's start. Clock 960 of
            // 1920 in a measure 100 wide starting at 202 gives 252.
            const int cx = (int) (bar->m_linearX + (float) std::max (0, (int) cur.m_clock - bar->GetPickupOffset())
                                                        * bar->m_linearWidth / (float) std::max<int> (1, bar->m_actualClocks));
            g.setColour (juce::Colours::red.withAlpha (0.5f));
            g.drawVerticalLine (cx, 0.0f, (float) H);
        }
    }
}

// A bar of -1, or a hidden body, takes the line away. Otherwise the view scrolls to the bar on the
// cursor's track before the line is placed.
void CTrackData::SetPlayPosition (int bar, int clock)
{
    if (bar != -1 && isVisible())
    {
        if (m_viewPort != nullptr && gActiveScore != nullptr)
            m_viewPort->ScrollToBar (gActiveScore->GetCursor().m_track, bar);
        m_playLine.Place (*this, bar, clock);
        if (gMainView != nullptr)
        {
            gMainView->RepaintTrackRuler();
            gMainView->RepaintGraphicRuler();
        }
        return;
    }
    m_playLine.Place (*this, -1, 0);
}

void CTrackData::mouseMove (const juce::MouseEvent& e)
{
    if (gMainView != nullptr && gActiveScore != nullptr)
        gMainView->PassMouseMoveToLane (e);
}

void CTrackData::mouseDown (const juce::MouseEvent& e)
{
    // The touch tracker sees the press first and can claim it, in which case neither cursor nor
    // selection changes.
    if (Refused() || gTouchTracker.MouseDown (e, m_viewPort))
        return;
    CScore* s = gActiveScore;
    // The rectangles of the selected measures are recorded before this press can alter the
    // selection. MovedBlocks shifts them as the mouse moves.
    m_selBlocks.clear();
    {
        int y = 0;
        for (int t = 0; t < s->GetNumTracks(); ++t)
        {
            const int h = s->GetTrack (t)->m_viewHeight;
            for (int i = 0; i < s->GetNumBars(); ++i)
                if (CTrkBar* tb = s->GetTrkBar (t, i); tb != nullptr && tb->IsStaffSelected (CSelect::kAllParts))
                {
                    const CBar* bar = s->GetBar (i);
                    m_selBlocks.add ({ (int) bar->m_linearX, y, (int) bar->m_linearWidth, h });
                }
            y += h;
        }
    }
    if (gArtist != nullptr)
        gArtist->SetGraphics (GetMeasureGraphics());
    SaveModifierKeys (e.mods);
    gClickCount = e.getNumberOfClicks();
    gLanePos = LinearXToPosition (e.x);
    m_bBlockDrag = false;

    const int t = TrackAtY (e.y);
    if (t >= 0)
    {
        // The cursor must move before the test of CursorBarSelected further down, which is meant
        // to look at the measure just pressed. A press below the last row leaves the cursor where
        // it was.
        gDocManager.SetCurrentPosition (false, t, gLanePos.bar, -1);
        s->SetCurrentClock (gLanePos.bar, gLanePos.clock);
        // Opening the menu returns before the deselection below, so a right click keeps the
        // selection for the menu's commands.
        if (e.mods.isPopupMenu())
        {
            if (gGraphicInfo != nullptr)
                gGraphicInfo->ShowLaneMenu (t, gLanePos.bar);
            return;
        }
        // Selecting the measure here also keeps the deselection below from applying to a double
        // click.
        if (e.getNumberOfClicks() >= 2 && ! Playing())
        {
            CSelect* sel = s->GetSelection();
            sel->SetMode (0);
            sel->SelectTrkBar (t, CSelect::kAllParts, gLanePos.bar);
        }
        if (gMainView != nullptr)
            gMainView->RepaintTrackRuler();
        repaint();
    }
    // Pressing an unselected measure drops the old selection, unless Shift or Control asks to
    // extend it. Pressing a selected one keeps it, because a block drag may follow.
    if (! Playing() && ! CursorBarSelected() && ! e.mods.isShiftDown() && ! ControlHeld (e.mods))
    {
        gDocManager.DeselectAll();
        repaint();
    }
}

// Shifts the union of the recorded blocks by the whole distance since the press, so errors don't
// add up between events. Blocks at (102, 0) and (202, 40), each 100 by 40, dragged 30 to the right
// give a rectangle at (132, 0) of 200 by 80.
juce::Rectangle<int> CTrackData::MovedBlocks (const juce::MouseEvent& e) const
{
    juce::Rectangle<int> all;
    for (const auto& r : m_selBlocks)
        all = all.isEmpty() ? r : all.getUnion (r);
    return all.translated (e.getDistanceFromDragStartX(), e.getDistanceFromDragStartY());
}

void CTrackData::AutoScroll (const juce::MouseEvent& e)
{
    if (m_viewPort == nullptr)
        return;
    const auto p = e.getEventRelativeTo (m_viewPort).getPosition();
    m_viewPort->autoScroll (p.x, p.y, 3, 50);
    // Repeats drag events every 100 ms while the button is held, so scrolling goes on when the
    // mouse rests at the edge. It is renewed with each call.
    beginDragAutoRepeat (100);
}

void CTrackData::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || Playing() || Refused() || gTouchTracker.MouseDrag (e, m_viewPort))
        return;
    // Until a block drag has begun, each event decides again from the cursor's measure; once it
    // has, only the rectangle moves.
    if (! m_bBlockDrag)
    {
        if (! CursorBarSelected())
        {
            AutoScroll (e);
            // The band runs from the press to the pointer in either direction. A perfectly
            // straight drag yields a rectangle without area, which mouseUp treats as a click.
            const auto from = e.getMouseDownPosition(), to = e.getPosition();
            // limited to the body's height
            m_dragRect = juce::Rectangle<int>::leftTopRightBottom (std::min (from.x, to.x), std::clamp (std::min (from.y, to.y), 0, getHeight()),
                                                                    std::max (from.x, to.x), std::clamp (std::max (from.y, to.y), 0, getHeight()));
        }
        else if (gActiveScore->GetSelection()->CountSelectedTrkBars() > 0)
        {
            // The selected measures are copied once, as the drag starts; setting m_bBlockDrag
            // keeps later events from copying again.
            CopyToClipboard (gCopyRecord);
            m_dragRect = MovedBlocks (e);
            m_bBlockDrag = true;
        }
    }
    else
    {
        m_dragRect = MovedBlocks (e);
        AutoScroll (e);
    }
    repaint();
}

// The target is the first measure that the dragged rectangle touches, searched row by row from the
// top left. With measures at 2, 102 and 202, each 100 wide, a left edge at 132 picks the second
// and one at 95 the first.
void CTrackData::DropBlocks (bool copy)
{
    CScore* s = gActiveScore;
    CSelect* sel = s->GetSelection();
    // The range is kept by value and written back after the edit, followed by a recount, so it
    // survives whatever the command does to the selection.
    const TSelPos start = sel->m_start, end = sel->m_end;
    int target = -1, targetBar = -1;
    int y = 0;
    for (int t = 0; t < s->GetNumTracks() && target < 0; ++t)
    {
        const int h = s->GetTrack (t)->m_viewHeight;
        for (int i = 0; i < s->GetNumBars(); ++i)
        {
            const CBar* bar = s->GetBar (i);
            const juce::Rectangle<int> block ((int) bar->m_linearX, y, (int) bar->m_linearWidth, h);
            if (block.intersects (m_dragRect))
            {
                target = t;
                targetBar = i;
                break;
            }
        }
        y += h;
    }
    m_bBlockDrag = false;
    m_dragRect = {};
    if (target >= 0)
    {
        // Both the move and the paste work from the current position, so the target has to be set
        // first.
        s->SetCurrent (target, 0, targetBar, 0);
        if (! copy)
        {
            auto* task = new CMoveTask();
            task->BeginCruise (s, TRANS ("Move Measures"), kCmdCut, 0);
            CTaskRunner::DoTask (*s, task);
        }
        else
            gDocManager.DoEditCommand (kCmdPaste, -1);
        sel->m_start = start;
        sel->m_end = end;
        sel->CountSelection();
    }
    if (gMainView != nullptr)
        gMainView->RepaintTrackData();
    repaint();
}

// With add set, the caught measures join the existing selection; otherwise that is cleared first.
void CTrackData::EndRubberBand (bool add)
{
    CScore* s = gActiveScore;
    CSelect* sel = s->GetSelection();
    if (! add)
    {
        sel->DeselectAll (gArtist);
        m_selBlocks.clear();
    }
    int y = 0;
    for (int t = 0; t < s->GetNumTracks(); ++t)
    {
        const int h = s->GetTrack (t)->m_viewHeight;
        if (y < m_dragRect.getBottom() && y + h > m_dragRect.getY())
            for (int i = 0; i < s->GetNumBars(); ++i)
            {
                const CBar* bar = s->GetBar (i);
                const juce::Rectangle<int> block ((int) bar->m_linearX, y, (int) bar->m_linearWidth, h);
                // Measures are in ascending order, so the first one past the right edge ends the
                // row.
                if (block.getX() > m_dragRect.getRight())
                    break;
                CTrkBar* tb = s->GetTrkBar (t, i);
                // Measures without notes or data are passed over, so a band across empty space
                // selects nothing.
                if (tb != nullptr && block.intersects (m_dragRect) && HoldsNotesOrData (tb))
                    sel->SelectTrkBar (t, CSelect::kAllParts, i);
            }
        y += h;
    }
    sel->CountSelection();
    // Cleared only now, because the search above still reads it.
    m_dragRect = {};
    if (gMainView != nullptr)
        gMainView->RepaintGraphicData();
    repaint();
}

void CTrackData::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || Playing() || Refused())
        return;
    const bool control = ControlHeld (e.mods);
    // A block drag is checked first because it fills m_dragRect too and would otherwise be taken
    // for a rubber band. Control is read at release, so it can be pressed during the drag to copy
    // instead of move.
    if (m_bBlockDrag)
    {
        DropBlocks (control);
        return;
    }
    if (! m_dragRect.isEmpty())
    {
        EndRubberBand (e.mods.isShiftDown() || control);
        return;
    }
    gTouchTracker.MouseUp (e, m_viewPort);
    CScore* s = gActiveScore;
    CSelect* sel = s->GetSelection();
    const TScoreCursor& cur = s->GetCursor();
    // Shift with a double click extends the selection; a plain single click clears it. That
    // clearing waits for the release because mouseDown keeps a selected measure ready for
    // dragging. A double click without Shift leaves the measure chosen at the press.
    if (e.getNumberOfClicks() >= 2 && e.mods.isShiftDown())
    {
        // the selected area grows to the clicked measure
        int t1 = cur.m_track, b1 = cur.m_bar, t2 = cur.m_track, b2 = cur.m_bar;
        int st1 = 0, sb1 = 0, st2 = 0, sb2 = 0;
        // Without a selected area only the cursor's measure is taken. With tracks 1 to 2 and
        // measures 3 to 4 selected, a click on track 0, measure 6 selects tracks 0 to 2 and
        // measures 3 to 6.
        if (sel->GetSelectedArea (st1, sb1, st2, sb2))
        {
            t1 = std::min (t1, st1), b1 = std::min (b1, sb1);
            t2 = std::max (t2, st2), b2 = std::max (b2, sb2);
        }
        for (int t = t1; t <= t2; ++t)
            for (int b = b1; b <= b2; ++b)
                sel->SelectTrkBar (t, CSelect::kAllParts, b);
    }
    else if (e.getNumberOfClicks() < 2 && ! e.mods.isShiftDown() && ! control)
        gDocManager.DeselectAll();
    if (gMainView != nullptr)
        gMainView->RepaintGraphicData();
    repaint();
}
