/*
 * Stacks the piano roll or the staff lane above the data lane, with a draggable splitter between
 * them. A stretchable layout holds the heights, and resized() applies them and then brings the
 * splitter and the info bar's keys into line. The roll's lane is scrolled through a viewport but
 * is a child of the stack, so each scroll or layout must also place the lane by hand. Wheel events
 * go to the roll or to the outer view, depending on where the mouse is.
 */
#include "views/linear/CGraphicData.h"
#include "commands/CurrentRecords.h"
#include "views/CGraphicViewContainer.h"
#include "views/CMainView.h"
#include "views/linear/CGraphicInfo.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include <algorithm>

CGraphicData::CGraphicData (CGraphicViewContainer* container)
    : m_splitter (&m_layout, 1, true),
      m_dataLane (container),
      m_pianoLane (container),
      m_staffLane (container),
      m_pianoViewport (container),
      m_container (container)
{
    setName ("Lanes");
    // False leaves ownership with this class, as the lane is a member. This call must come before
    // the lane is added to the stack, because it makes the lane a child of the viewport's holder.
    m_pianoViewport.setViewedComponent (&m_pianoLane, false);
    addAndMakeVisible (m_pianoViewport);
    // a direct child of the stack: the viewport still places it, the stack clips it and the
    // later children cover it
    addAndMakeVisible (m_pianoLane);
    addAndMakeVisible (m_staffLane);
    addAndMakeVisible (m_dataLane);
    addAndMakeVisible (m_splitter);
    // Negative sizes are fractions of the total height: the upper lane prefers 60% and the data
    // lane 40%, each at least 1 pixel, around a fixed 8-pixel splitter.
    m_layout.setItemLayout (0, 1, -1.0, -0.6);
    m_layout.setItemLayout (1, 8, 8, 8);
    m_layout.setItemLayout (2, 1, -1.0, -0.4);
}

CGraphicData::~CGraphicData()
{
    removeAllChildren();
}

void CGraphicData::Repaint()
{
    m_container->m_ruler.repaint();
    repaint();
    m_pianoLane.repaint();
}

void CGraphicData::SetPlayPosition (int bar, int clock)
{
    m_container->m_viewPort.FollowPlayPosition (bar);
    m_pianoLane.ShowPlayPosition (bar, clock);
    m_staffLane.ShowPlayPosition (bar, clock);
    m_dataLane.ShowPlayPosition (bar, clock);
}

void CGraphicData::resized()
{
    CGraphicInfo& info = m_container->m_info;
    const int w = getWidth(), h = getHeight();
    if (! info.m_bPianoRoll)
    {
        juce::Component* items[] = { &m_staffLane, &m_splitter, &m_dataLane };
        m_layout.layOutComponents (items, 3, 0, 0, w, h, true, true);
    }
    else
    {
        // Moving the lane to 0, 0 below would lose the scroll position, so it is saved here and
        // put back afterwards.
        const auto pos = m_pianoViewport.getViewPosition();
        m_pianoLane.setBounds (0, 0, w, 128 * info.m_keyHeight);
        m_pianoViewport.setViewPosition (pos);
        juce::Component* items[] = { &m_pianoViewport, &m_splitter, &m_dataLane };
        m_layout.layOutComponents (items, 3, 0, 0, w, h, true, true);
        // the lane is the stack's child: it follows the viewport's scroll itself
        m_pianoLane.setTopLeftPosition (m_pianoViewport.getX() - m_pianoViewport.getViewPositionX(),
                                        m_pianoViewport.getY() - m_pianoViewport.getViewPositionY());
    }
    // Must follow the layout, which stretches the splitter over the full width.
    SyncSplitter();
    info.SetKeysHeight (m_pianoViewport.getHeight());
    info.repaint();
}

// The layout goes by the info bar's m_bPianoRoll and not by `on`, so that flag must already be set
// when this is called.
void CGraphicData::ShowPianoRoll (bool on)
{
    const int x = m_pianoViewport.getViewPositionX();
    int y = m_pianoViewport.getViewPositionY();
    m_pianoViewport.setVisible (on);
    m_pianoLane.setVisible (on);
    m_staffLane.setVisible (! on);
    resized();
    const int keyHeight = m_container->m_info.m_keyHeight;
    // the first time it shows a score, the roll opens on the current track's notes
    if (on && m_centrePitch != 0 && gActiveScore != nullptr)
    {
        // Pitch 127 is the top row. With pitch 60, 10-pixel keys and a 400-pixel viewport, y = 67
        // * 10 - 200 = 470, which puts the note's row at mid-height.
        y = (127 - NotesCentrePitch (m_centrePitch)) * keyHeight - m_pianoViewport.getHeight() / 2;
        // Zero marks the centring as done, so later switches keep the user's scroll position.
        // Without an active score it stays pending.
        m_centrePitch = 0;
    }
    ScrollPianoTo (y);
    (void) x;
    repaint();
}

// Returns the midpoint of the track's lowest and highest pitch, e.g. 48 and 71 give 59, or `none`
// when the track is out of range or has no undeleted heads. Needs an active score, which
// ShowPianoRoll checks first.
int CGraphicData::NotesCentrePitch (int none) const
{
    CScore* s = gActiveScore;
    const int track = s->GetCursor().m_track;
    if (track < 0 || track >= s->GetNumTracks())
        return none;
    int low = 128, high = -1;
    for (int b = 0; b < s->GetNumBars(); ++b)
        if (CTrkBar* tb = s->GetTrkBar (track, b))
            for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
            {
                auto* n = static_cast<CRawNote*> (it);
                if (n->IsDeleted())
                    continue;
                for (int h = 0; h < n->m_numParts; ++h)
                    if (const CHead* head = n->GetHead (h))
                    {
                        low = std::min (low, (int) head->pitch);
                        high = std::max (high, (int) head->pitch);
                    }
            }
    return high < 0 ? none : (low + high) / 2;
}

void CGraphicData::ScrollPianoTo (int y)
{
    // The viewport may limit y, so the lane and the keys are placed from the position read back,
    // not from the argument.
    m_pianoViewport.setViewPosition (m_pianoViewport.getViewPositionX(), y);
    m_pianoLane.setTopLeftPosition (m_pianoViewport.getX() - m_pianoViewport.getViewPositionX(),
                                    m_pianoViewport.getY() - m_pianoViewport.getViewPositionY());
    m_container->m_info.SetKeysScroll (m_pianoViewport.getViewPositionY());
}

void CGraphicData::SyncSplitter()
{
    auto& vp = m_container->m_viewPort;
    // The stack can be wider than the visible part, so the splitter is kept to the visible slice;
    // this has to be repeated after a horizontal scroll.
    m_splitter.setBounds (vp.getViewPositionX(), m_splitter.getY(), std::max (1, vp.getViewWidth()), 8);
}

int CGraphicData::GetDataTop() const { return (int) (const_cast<CDataLane&> (m_dataLane).GetTopY() + (float) m_dataLane.getY()); }
int CGraphicData::GetDataBottom() const { return (int) (const_cast<CDataLane&> (m_dataLane).GetBottomY() + (float) m_dataLane.getY()); }

void CGraphicData::PassMouseMove (const juce::MouseEvent& e) { m_pianoLane.mouseMove (e.getEventRelativeTo (&m_pianoLane)); }

void CGraphicData::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto& vp = m_container->m_viewPort;
    const auto p = e.getPosition();
    if (m_dataLane.getBounds().contains (p) || ! m_container->m_info.m_bPianoRoll)
    {
        vp.mouseWheelMove (e.getEventRelativeTo (&vp), wheel);
        return;
    }
    if (m_pianoViewport.getBounds().contains (p))
    {
        // the roll scrolls vertically while it can, the view otherwise
        const int before = m_pianoViewport.getViewPositionY();
        if (! e.mods.isAnyModifierKeyDown() && wheel.deltaY != 0.0f)
        {
            // A deltaY of 0.25 moves the roll up 25 pixels, from 200 to 175. The inner max keeps
            // the range valid when the lane is shorter than the viewport.
            ScrollPianoTo (juce::jlimit (0, std::max (0, m_pianoLane.getHeight() - m_pianoViewport.getHeight()),
                                         before - (int) (wheel.deltaY * 100.0f)));
            if (m_pianoViewport.getViewPositionY() != before)
                return;
        }
        vp.mouseWheelMove (e.getEventRelativeTo (&vp), wheel);
    }
}

void CGraphicData::handleCommandMessage (int id)
{
    if (id != CSplitter::kToggleMessage)
        return;
    const int p = (int) m_layout.getItemCurrentPosition (1), h = getHeight();
    if (h <= 0)
        return;
    // A collapsed data lane keeps its minimum of 1 pixel, so a height below 2 means closed.
    if (m_dataLane.getHeight() < 2)
        m_layout.setItemPosition (1, h * m_dataSplitPct / 100);
    else
    {
        // Remembered as a percentage so that reopening suits a changed height: a splitter at 300
        // of 500 stores 60 and reopens at 480 of 800.
        m_dataSplitPct = p * 100 / h;
        // The layout limits this to the lowest position that still leaves room for the splitter
        // and the data lane's 1 pixel.
        m_layout.setItemPosition (1, h);
    }
    resized();
}
