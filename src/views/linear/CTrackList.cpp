/*
 * Shows the tracks as a column of cells and handles selecting, reordering and dropping instruments
 * on them. A fixed set of cells is made once; after a change of tracks UpdateCells refreshes their
 * state and then lays them out by the tracks' own heights. Positions are worked out from the
 * active score's track heights, not from the cells. A press remembers the row, dragging moves an
 * outline that belongs to the main view, and the release turns the outline's place into a new
 * track order. Wheel and zoom gestures go to the view port.
 */
#include "views/linear/CTrackList.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Flags.h"
#include "audio/CTrackDevice.h"
#include "commands/CDocManager.h"
#include "commands/TTrackRequest.h"
#include "controls/CTheme.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "tasks/CScoreTask.h"
#include "views/CInstrumentDropSource.h"
#include "views/CMainView.h"
#include "views/CTransport.h"
#include "controls/CFontCharBtn.h"
#include "views/linear/CTrackData.h"
#include "views/linear/CTrackViewPort.h"

namespace
{
bool ListSaving() { return gFlags[kFlagSaving] != 0; }
} // namespace

CTrackList::CTrackList()
{
    setName ("Track List");
    // Cells are children from the start but hidden, so a change in the number of tracks just shows
    // or hides them.
    for (int i = 0; i < kMaxRows; ++i)
    {
        m_cells[(size_t) i].Init (i, this);
        addChildComponent (m_cells[(size_t) i]);
    }
}

CTrackList::~CTrackList()
{
    // mouseDrag makes this member a child of the main view, so it has to be taken out of that
    // parent before the list goes away.
    if (auto* parent = m_dragRect.getParentComponent())
        parent->removeChildComponent (&m_dragRect);
}

int CTrackList::GetRowTop (int t) const
{
    CScore* s = gActiveScore;
    int top = 0;
    // Sums the heights above row t: heights of 60, 80 and 60 put row 2 at 140. A t equal to the
    // track count gives the total height, and no score gives 0.
    for (int i = 0; s != nullptr && i < t && i < s->GetNumTracks(); ++i)
        top += s->GetTrack (i)->m_viewHeight;
    return top;
}

int CTrackList::GetTotalHeight() const
{
    CScore* s = gActiveScore;
    return s != nullptr ? GetRowTop (s->GetNumTracks()) : 0;
}

void CTrackList::resized()
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    const int n = s->GetNumTracks();
    int y = 0;
    for (int i = 0; i < kMaxRows; ++i)
    {
        auto& cell = m_cells[(size_t) i];
        cell.m_index = i;
        cell.setVisible (i < n);
        // Cells without a track are hidden; the standard height merely gives them some bounds.
        const int h = i < n ? s->GetTrack (i)->m_viewHeight : m_rowHeight;
        cell.setBounds (0, y, getWidth(), h);
        y += h;
    }
}

void CTrackList::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (1));
    g.setColour (juce::Colour (0xff696969));
    g.drawVerticalLine (getWidth() - 1, 0.0f, (float) getHeight());
}

void CTrackList::UpdateCells (int track)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    // Solo is looked up in the main score when there is one, so a soloed track that the active
    // score doesn't contain still makes the others show as muted.
    CScore* m = s->GetMainScore() != nullptr ? s->GetMainScore() : s;
    bool anySolo = false;
    for (int t = 0; t < m->GetNumTracks() && ! anySolo; ++t)
        anySolo = m->GetTrack (t)->IsSoloed (-1);
    const int n = s->GetNumTracks();
    for (int i = 0; i < kMaxRows; ++i)
    {
        auto& cell = m_cells[(size_t) i];
        cell.m_index = i;
        cell.setVisible (i < n);
        // Index and visibility are set for all cells, even when one track is asked for; the button
        // states are limited to that track.
        if (i >= n || (track != -1 && track != i))
            continue;
        const CTrack* t = s->GetTrack (i);
        const bool solo = t->IsSoloed (-1);
        // while any track is soloed the others are heard as muted
        const bool muteShown = anySolo ? ! solo : (solo ? false : t->IsMuted (-1));
        // The buttons only mirror the track here. Sending notifications would make their listeners
        // treat the refresh as a click.
        cell.m_muteBtn.setToggleState (muteShown, juce::dontSendNotification);
        cell.m_soloBtn.setToggleState (solo, juce::dontSendNotification);
        cell.Refresh();
        cell.repaint();
    }
    resized();
}

void CTrackList::SetControllerValue (int track, int voice, int controller, int value)
{
    CTrack* t = gActiveScore != nullptr ? gActiveScore->GetTrack (track) : nullptr;
    if (t == nullptr || track < 0 || track >= kMaxRows)
        return;
    auto& cell = m_cells[(size_t) track];
    // 10 is pan and 7 is volume, as in MIDI; other controllers are ignored. The control is set
    // without notification, and the value is then given to the track directly.
    if (controller == 10)
    {
        cell.m_panKnob.setValue (value, juce::dontSendNotification);
        t->SetPan (voice, value, false);
    }
    else if (controller == 7)
    {
        cell.m_volumeSlider.setValue (value, juce::dontSendNotification);
        t->SetVolume (voice, value, false);
    }
}

juce::Rectangle<int> CTrackList::GetCellRect (int track) const
{
    if (track < 0 || track >= kMaxRows)
        return {};
    return m_cells[(size_t) track].getScreenBounds();
}

void CTrackList::ScrollToTrack (int track)
{
    if (m_viewPort != nullptr && gActiveScore != nullptr && track >= 0 && track < gActiveScore->GetNumTracks())
        m_viewPort->setViewPosition (0, GetRowTop (track));
}

void CTrackList::SetTrackHeight (int height)
{
    if (m_viewPort != nullptr)
        m_viewPort->SetTrackHeight (height);
}

// ---- rows: press, drag, drop

void CTrackList::mouseDown (const juce::MouseEvent& e)
{
    if (ListSaving())
        return;
    // Cleared first, so a press below the rows or a double click leaves no track for mouseDrag to
    // move.
    m_dragTrack = -1;
    CScore* s = gActiveScore;
    int hit = -1;
    int top = 0;
    for (int t = 0; s != nullptr && t < s->GetNumTracks(); ++t)
    {
        const int h = s->GetTrack (t)->m_viewHeight;
        // Both edges count, and the upper row is found first: with rows 60 high, y 60 still
        // belongs to row 0.
        if (top <= e.y && e.y <= top + h)
        {
            hit = t;
            break;
        }
        top += h;
    }
    if (hit >= 0)
    {
        gDocManager.SetCurrentPosition (false, hit, -1, -1);
        repaint();
        if (gMainView != nullptr)
        {
            gMainView->RepaintTrackData();
            gMainView->RefreshGraphicInfo();
        }
        if (e.getNumberOfClicks() >= 2)
        {
            // The left 23 pixels press the inspector button, the rest up to the image's right edge
            // opens the instrument window, and further right a double click does no more than
            // select.
            if (e.x <= 23)
            {
                if (gInspectorBtn != nullptr)
                    gInspectorBtn->triggerClick();
            }
            else if (e.x < m_cells[(size_t) hit].m_imageRect.getRight())
                CTrackDevice::ShowInstrumentWindow (*s->GetTrack (hit));
            return;
        }
        m_dragTrack = hit;
    }
    m_bDragging = false;
    m_pressX = e.x;
    m_pressY = e.y;
}

void CTrackList::mouseDrag (const juce::MouseEvent& e)
{
    // Sideways movement alone doesn't begin a drag, so the outline first appears once the pointer
    // leaves the height of the press.
    if (ListSaving() || gFlags[kFlagSeqRunning] != 0 || e.mods.isPopupMenu() || e.y == m_pressY || m_dragTrack == -1
        || gMainView == nullptr || gActiveScore == nullptr)
        return;
    m_bDragging = true;
    // The outline is wider than the list, so it lives in the main view, where it can extend over
    // the track rows beside it.
    if (m_dragRect.getParentComponent() != gMainView)
        gMainView->addChildComponent (m_dragRect);
    m_dragRect.setVisible (true);
    m_dragRect.toFront (false);
    const int width = gMainView->GetMiddleWidth() - 32;
    const auto at = gMainView->getLocalPoint (this, juce::Point<int> (0, gActiveScore->GetCursor().m_track * m_rowHeight));
    m_dragRect.setBounds (at.x, at.y, width, m_rowHeight);
    // Converted to the main view's coordinates, because the outline is positioned there. The range
    // begins 40 pixels above the list.
    const auto limits = gMainView->getLocalArea (getParentComponent(), juce::Rectangle<int> (getX(), getY() - 40, width, getHeight()));
    m_dragRect.DragTo (e, limits);
}

void CTrackList::mouseUp (const juce::MouseEvent& e)
{
    if (ListSaving() || ! m_bDragging)
        return;
    m_bDragging = false;
    m_dragRect.setVisible (false);
    CScore* s = gActiveScore;
    if (s == nullptr || gMainView == nullptr)
        return;
    // The middle of the outline decides, brought back into list coordinates.
    const int y = getLocalPoint (gMainView, juce::Point<int> (0, m_dragRect.getY() + m_rowHeight / 2)).y;
    int target = -1;
    // The last row starting at or above y: with rows 60 high, y 130 gives 2. Below the last row
    // the last track stays the target, and above the first it remains -1.
    for (int t = 0; t < s->GetNumTracks(); ++t)
        if (GetRowTop (t) <= y)
            target = t;
    // above the first row, or back on its own place: nothing to reorder
    if (target < 0 || target == m_dragTrack)
        return;
    CScoreTask* task = gDocManager.BeginTaskRange (TRANS ("Reorder Tracks"), 0, -1, 0, -1);
    if (task == nullptr)
        return;
    task->SetUpdateAll (true);
    // The tracks are saved before MoveTrack changes their order.
    task->SaveTracks();
    s->MoveTrack (ProgramLayoutContext (s), m_dragTrack, target);
    gDocManager.SetCurrentPosition (false, s->GetCursor().m_track, -1, -1);
    repaint();
    UpdateCells (-1);
    gMainView->RepaintTrackData();
}

void CTrackList::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The event is converted to the view port's coordinates, so the wheel works over the list as
    // it does over the port itself.
    if (m_viewPort != nullptr)
        m_viewPort->mouseWheelMove (e.getEventRelativeTo (m_viewPort), wheel);
}

void CTrackList::OnMagnify (const juce::MouseEvent& e, float scale, bool horizontal)
{
    if (m_viewPort != nullptr && ! horizontal)
        m_viewPort->OnMagnify (e, scale, false);
}

void CTrackList::OnWheel (const juce::MouseEvent& e, float, float dy)
{
    if (m_viewPort != nullptr && dy != 0.0f)
        m_viewPort->OnWheel (e, 0.0f, dy);
}

// ---- instrument drops

bool CTrackList::AcceptsDrops() const
{
    CScore* s = gActiveScore;
    // Drops are taken by a main score alone; a score that has a main score of its own refuses
    // them.
    return s != nullptr && s->GetMainScore() == nullptr;
}

bool CTrackList::isInterestedInDragSource (const SourceDetails& details)
{
    return AcceptsDrops() && details.description.toString() == "InstrumentDrop";
}

int CTrackList::DropZone (int y, bool inclusive, bool& onRow)
{
    onRow = false;
    CScore* s = gActiveScore;
    const int n = s != nullptr ? s->GetNumTracks() : 0;
    int top = 0;
    for (int t = 0; t < n; ++t)
    {
        // Rows are split into thirds: the middle one means the track itself, the outer ones the
        // gap next to it. With rows 60 high, y 5 gives 0 as an insertion, 30 gives row 0 itself,
        // and 50 passes on to the next row and gives 1 as an insertion. Below the last row the
        // result is the track count.
        const int h = s->GetTrack (t)->m_viewHeight, third = h / 3;
        const bool pastTop = inclusive ? y >= top + third : y > top + third;
        if (pastTop && y < top + h - third)
        {
            onRow = true;
            return t;
        }
        if (y < top + third)
            return t;
        top += h;
    }
    return n;
}

int CTrackList::DropChannel (const TTrackRequest& request, int track, bool onRow)
{
    CScore* s = gActiveScore;
    CScore* main = s->GetMainScore() != nullptr ? s->GetMainScore() : s;
    const CTrack* t = onRow ? s->GetTrack (track) : nullptr;
    // Dropping the device a track already uses keeps its channel instead of looking for a new one.
    if (t != nullptr && request.device < 2000 && t->m_voices[0].deviceId == request.device)
        return t->GetChannel (0);
    // Devices from 2000 to 2999 skip the search and get channel 0, as does a search that finds
    // none free. The search runs over the main score.
    if (request.device < 2000 || request.device >= 3000)
    {
        bool free[16];
        const int channel = main->FindFreeChannel (request.device, free);
        if (channel >= 0)
            return channel;
    }
    return 0;
}

void CTrackList::ClearHighlights (int except)
{
    for (int i = 0; i < kMaxRows; ++i)
    {
        auto& cell = m_cells[(size_t) i];
        const bool on = i == except;
        // Cells whose state stays the same are not repainted, as this runs on each drag movement.
        // With -1 no index matches and all highlights go.
        if (cell.m_bDropTarget != on)
        {
            cell.m_bDropTarget = on;
            cell.repaint();
        }
    }
}

void CTrackList::itemDragMove (const SourceDetails& details)
{
    if (! AcceptsDrops())
        return;
    bool onRow = false;
    const int t = DropZone (details.localPosition.toInt().y, false, onRow);
    // A row lights up when the drop would change its instrument; a position between rows shows no
    // highlight.
    ClearHighlights (onRow ? t : -1);
}

void CTrackList::itemDragExit (const SourceDetails&)
{
    if (AcceptsDrops())
        ClearHighlights (-1);
}

void CTrackList::itemDropped (const SourceDetails& details)
{
    if (! AcceptsDrops() || details.description.toString() != "InstrumentDrop")
        return;
    TTrackRequest request;
    if (gInstrumentDropSource == nullptr || ! gInstrumentDropSource->GetDropSettings (request))
    {
        ClearHighlights (-1);
        return;
    }
    CScore* s = gActiveScore;
    bool onRow = false;
    const int i = DropZone (details.localPosition.toInt().y, true, onRow);
    // Needs the device filled in by GetDropSettings above, and is set for both outcomes, change
    // and insertion.
    request.channel = DropChannel (request, i, onRow);
    ClearHighlights (-1);
    request.voice = -1;
    if (onRow)
    {
        request.track = i;
        request.changeDevice = 1;
        gDocManager.ChangeTrackInstrument (request);
    }
    else
    {
        const int n = s->GetNumTracks();
        // A request may bring several tracks, and they are accepted or refused together: at the
        // 128 named in the message, 126 and 2 fit while 127 and 2 do not.
        if (n + request.TrackCount() > CScore::kMaxTracks)
        {
            CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Insert Track"),
                                    TRANS ("A score holds at most 128 tracks."));
            return;
        }
        // Past the last row the new track goes after the last one: with 3 tracks and i 3, track is
        // 2 and insertAfter 1. In a score without tracks both are 0.
        request.track = i >= n ? std::max (0, n - 1) : i;
        request.insertAfter = i >= n && n > 0 ? 1 : 0;
        gDocManager.InsertTracks (request);
    }
    UpdateCells (-1);
    if (gMainView != nullptr)
        gDocManager.RepaintLinearViews();
}
