/*
 * Drags a staff outline over the page and moves the staff's track to where it is dropped.
 * StartDrag places the outline over the staff, Drag shifts it vertically, and EndDrag takes it
 * away and asks FindTarget for the new position from the outline's top edge.
 */
#include "tasks/CMoveTrackTask.h"
#include "commands/ProgramLayoutContext.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "views/CPagePane.h"

void CMoveTrackTask::CDragStaff::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF87CEEBu).withAlpha (0.5f));
    g.fillAll();
    g.setColour (juce::Colour (0xFF808080u));
    g.drawRect (getLocalBounds(), 1);
}

CMoveTrackTask::~CMoveTrackTask()
{
    if (auto* parent = m_outline.getParentComponent())
        parent->removeChildComponent (&m_outline);
}

void CMoveTrackTask::StartDrag (TDragInfo*)
{
    CPagePane* pane = m_cursor.m_pPagePane;
    if (pane == nullptr || m_pStaff == nullptr)
        return;
    const TRect r = m_pStaff->GetRect (GetStaffPage());
    m_outline.setBounds (r.x, r.y, r.w, r.h);
    // Lets the mouse events through to the pane underneath the outline.
    m_outline.setInterceptsMouseClicks (false, false);
    pane->addAndMakeVisible (m_outline);
    m_outline.toFront (false);
}

void CMoveTrackTask::Drag (TDragInfo* info)
{
    m_outline.setTopLeftPosition (m_outline.getX(), m_outline.getY() + info->pixelDY);
}

int CMoveTrackTask::FindTarget (int topY, int from) const
{
    CLine* line = m_pLine;
    int c = -1;
    for (int i = 0; line != nullptr && i < line->m_numStaves; ++i)
    {
        CStaff* st = line->GetStaff (i);
        CTrack* tr = m_pScore->GetTrack (i);
        if (st == nullptr || ! line->IsStaffVisible (i) || (tr != nullptr && tr->IsHiddenInScore()))
            continue;
        if (st->GetTopLineY (line->GetPage(), -1) < topY)
            c = i;
    }
    // With staff tops at 0, 100, 200 and 300, track 3 dropped at 150 finds staff 1 above it and
    // goes to 2. Track 0 dropped at 250 finds staff 2 and takes 2, because its own place falls
    // free. Above the first staff the result is 0.
    return c < from ? c + 1 : c;
}

void CMoveTrackTask::EndDrag (TDragInfo*)
{
    const int top = m_outline.getY();
    if (auto* parent = m_outline.getParentComponent())
        parent->removeChildComponent (&m_outline);
    if (m_pStaff == nullptr)
    {
        m_bUndoable = false;
        return;
    }
    const int from = m_pStaff->m_number;
    const int target = FindTarget (top, from);
    if (target == from)
    {
        m_bUndoable = false;
        return;
    }
    // Must come before MoveTrack, so that undo has the old order to go back to.
    SaveTracks();
    SaveAll();
    m_pScore->MoveTrack (ProgramLayoutContext (m_pScore), from, target);
    m_bUndoable = true;
    m_bUpdateAll = true;
    Update();
}
