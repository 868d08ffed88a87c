/*
 * Scrolls and zooms the track view's body and keeps the track list, the ruler and the two zoom
 * sliders in step with it. Sliders, wheel and gestures end in ApplyZoom, SetTrackHeight or a new
 * view position. When the visible area moves, visibleAreaChanged calls FollowBody, which realigns
 * the list and ruler, and then tells the main view. The sliders are updated without notification
 * throughout, so showing a value does not start another zoom.
 */
#include "views/linear/CTrackViewPort.h"
#include "commands/CurrentRecords.h"
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "views/CMainView.h"
#include "views/CTrackViewContainer.h"
#include "views/linear/CTrackData.h"
#include "views/linear/CTrackDataHeader.h"
#include "views/linear/CTrackList.h"
#include "views/linear/LinearBars.h"

CTrackViewPort::CTrackViewPort (CTrackViewContainer* container) : m_container (container)
{
    setScrollBarsShown (true, true);
    m_hZoom.setSliderStyle (juce::Slider::LinearHorizontal);
    m_hZoom.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    m_hZoom.setRange (2.0, 200.0, 1.0);
    // A skew below 1 gives small zooms more of the slider's travel: the middle of the track is
    // about 37, not 101.
    m_hZoom.setSkewFactor (0.4);
    m_hZoom.setValue (m_zoom, juce::dontSendNotification);
    m_hZoom.setTooltip (TRANS ("Zoom Horizontally"));
    m_vZoom.setSliderStyle (juce::Slider::LinearVertical);
    m_vZoom.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    m_vZoom.setRange (20.0, 240.0, 2.0);
    m_vZoom.setValue (44.0, juce::dontSendNotification);
    m_vZoom.setTooltip (TRANS ("Zoom Vertically"));
    for (auto* s : { &m_hZoom, &m_vZoom })
    {
        s->addListener (this);
        addAndMakeVisible (s);
    }
}

CTrackViewPort::~CTrackViewPort()
{
    m_hZoom.removeListener (this);
    m_vZoom.removeListener (this);
}

// Stores the zoom as given, with no limit and no new bar layout; ApplyZoom does both.
void CTrackViewPort::SetZoom (int zoom, bool repaintNow)
{
    m_zoom = zoom;
    if (repaintNow)
        repaint();
}

// Keeps the same relative place at the left edge. At x = 500 in a body 2000 wide, a new width of
// 3000 moves the view to 750. The old width must be read before the resize, and the resize must
// come before setViewPosition, which JUCE limits to the body's current size.
void CTrackViewPort::ApplyZoom (int zoom)
{
    m_zoom = juce::jlimit (2, 200, zoom);
    if (m_trackData != nullptr)
    {
        const int oldWidth = m_trackData->getWidth();
        const int width = LayoutLinearBars ((float) m_zoom);
        const double fraction = oldWidth > 0 ? (double) getViewPositionX() / oldWidth : 0.0;
        m_trackData->setSize (width, m_trackData->getHeight());
        setViewPosition ((int) (fraction * width), getViewPositionY());
        m_trackData->repaint();
    }
    if (m_ruler != nullptr)
        m_ruler->repaint();
    m_hZoom.setValue (m_zoom, juce::dontSendNotification);
    // the graphic view shares the zoom
    if (gMainView != nullptr && gFlags[kFlagMixerShown] == 0)
        gMainView->SyncLinearView (true, m_zoom, getViewPositionX());
}

// Stores one height in the list, the score and each of its tracks, then resizes the body and
// restores the relative vertical position as ApplyZoom does for x. The heights must be stored
// before GetTotalHeight is asked for the new total.
void CTrackViewPort::SetTrackHeight (int height)
{
    height = juce::jlimit (20, 240, height);
    if (m_trackList != nullptr)
        m_trackList->m_rowHeight = height;
    if (CScore* s = gActiveScore)
    {
        s->m_trackHeight = (int16_t) height;
        for (int t = 0; t < s->GetNumTracks(); ++t)
            s->GetTrack (t)->m_viewHeight = height;
    }
    if (m_trackList != nullptr && m_trackData != nullptr)
    {
        const int oldHeight = m_trackData->getHeight();
        const double fraction = oldHeight > 0 ? (double) getViewPositionY() / oldHeight : 0.0;
        const int total = m_trackList->GetTotalHeight();
        // The extra 10000 pixels make the list reach far below its last row, where a dropped
        // instrument can still land.
        m_trackList->setSize (m_trackList->getWidth(), total + 10000);
        // JUCE calls resized() from setSize just when the size differs, so the explicit call makes
        // sure the rows are laid out.
        m_trackList->resized();
        m_trackData->setSize (m_trackData->getWidth(), total);
        m_trackList->repaint();
        m_trackData->repaint();
        setViewPosition (getViewPositionX(), (int) (fraction * total));
        // Needed even after setViewPosition, which reports no change when the visible area stays
        // the same.
        FollowBody();
    }
    m_vZoom.setValue (height, juce::dontSendNotification);
}

// Takes over a zoom and x position from the caller; a zoom of -1 keeps the present one. The body
// gets its new width first, as otherwise x could be cut off at the old one.
void CTrackViewPort::SyncScroll (int zoom, int x)
{
    if (zoom != -1)
        m_zoom = juce::jlimit (2, 200, zoom);
    if (m_trackData != nullptr)
    {
        const int width = LayoutLinearBars ((float) m_zoom);
        if (width != m_trackData->getWidth())
        {
            m_trackData->setSize (width, m_trackData->getHeight());
            if (m_ruler != nullptr)
                m_ruler->repaint();
        }
    }
    setViewPosition (x, getViewPositionY());
    m_hZoom.setValue (m_zoom, juce::dontSendNotification);
}

// Does nothing for an empty score, a view without width or a bar out of range. The bars are laid
// out first, since the positions read below depend on the current zoom.
void CTrackViewPort::ScrollToBar (int, int bar)
{
    CScore* s = gActiveScore;
    const int width = getWidth();
    if (s == nullptr || s->IsEmpty() || width == 0 || bar < 0 || bar >= s->GetNumBars())
        return;
    LayoutLinearBars ((float) m_zoom);
    const CBar& b = *s->GetBar (bar);
    // The rightmost 20 pixels count as out of view. With v = 1000 and width 820, r is 1800, so a
    // bar from 1700 to 1900 is scrolled to start at the left edge.
    const int v = getViewPositionX(), u = width - 20, r = v + width - 20;
    const int bx = (int) b.m_linearX;
    const float bw = b.m_linearWidth;
    const bool fits = (float) u >= bw;
    if (fits && (bx < v || (int) ((float) bx + bw) > r))
    {
        setViewPosition (bx, getViewPositionY());
        return;
    }
    // A bar too wide for the view is followed by the cursor's clock instead. One at 1000 and 1600
    // wide, with clock 1440 of 1920, gives px = 2200. The max avoids dividing by zero.
    const int px = (int) ((float) bx + (float) gDocManager.GetCurrentClock() * bw / (float) std::max (1, b.GetBarClocks()));
    if (px < v || px > r)
        setViewPosition (fits ? bx : px, getViewPositionY());
}

// Needs body, list and ruler, and returns early until all three are set.
void CTrackViewPort::FollowBody()
{
    if (m_trackData == nullptr || m_trackList == nullptr || m_ruler == nullptr)
        return;
    const int R = CTrackViewContainer::GetRulerHeight();
    // The body's y is the negative scroll position. Scrolled down by 100 under a ruler of 62, the
    // list starts at -38, level with the body's rows.
    m_trackList->setBounds (0, R + m_trackData->getY(), 280, m_trackList->GetTotalHeight() + 10000);
    m_ruler->SetOffset (m_trackData->getX(), 0, true);
    LayoutScrollBars();
    m_hZoom.setValue (m_zoom, juce::dontSendNotification);
    m_vZoom.setValue (m_trackList->m_rowHeight, juce::dontSendNotification);
}

// The main view is told just while this view is on screen and the mixer flag is off.
void CTrackViewPort::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    FollowBody();
    if (gMainView != nullptr && gFlags[kFlagMixerShown] == 0 && isShowing())
        gMainView->SyncLinearView (true, m_zoom, area.getX());
}

// Shortens each scroll bar by 85 pixels to fit a 7 pixel gap and a 70 pixel zoom slider. At width
// 1000 the bar ends at 915 and the slider covers 922 to 992. It must follow the base class's
// layout, which places the bars itself.
void CTrackViewPort::LayoutScrollBars()
{
    auto& h = getHorizontalScrollBar();
    auto& v = getVerticalScrollBar();
    const int t = getScrollBarThickness();
    h.setBounds (0, getHeight() - t, std::max (0, getWidth() - 85), t);
    m_hZoom.setBounds (h.getRight() + 7, h.getY(), 70, t);
    v.setBounds (getWidth() - t, 0, t, std::max (0, getHeight() - 85));
    m_vZoom.setBounds (v.getX(), v.getBottom() + 7, t, 70);
}

void CTrackViewPort::resized()
{
    juce::Viewport::resized();
    FollowBody();
}

void CTrackViewPort::paint (juce::Graphics& g) { g.fillAll (CTheme::Colour (64)); }

void CTrackViewPort::sliderValueChanged (juce::Slider* s)
{
    if (gActiveScore == nullptr)
        return;
    if (s == &m_hZoom)
        ApplyZoom ((int) s->getValue());
    else
        SetTrackHeight ((int) s->getValue());
}

// Ctrl zooms, Alt changes the row height and Shift scrolls sideways, tested in that order, so Ctrl
// wins when several are held. These cases return before the base class, which would also scroll.
void CTrackViewPort::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int rowHeight = m_trackList != nullptr ? m_trackList->m_rowHeight : 44;
    if (e.mods.isCtrlDown())
    {
        if (gActiveScore != nullptr)
            ApplyZoom (m_zoom + (wheel.deltaY > 0.0f ? 1 : -1));
        return;
    }
    if (e.mods.isAltDown())
    {
        SetTrackHeight (rowHeight + (wheel.deltaY > 0.0f ? 2 : -2));
        return;
    }
    if (e.mods.isShiftDown())
    {
        getHorizontalScrollBar().moveScrollbarInSteps (wheel.deltaY > 0.0f ? -1 : 1);
        return;
    }
    juce::Viewport::mouseWheelMove (e, wheel);
}

// Uses the direction of the pinch and not its size: each event is one step. A scale of exactly 1
// must return early, or it would count as shrinking.
void CTrackViewPort::OnMagnify (const juce::MouseEvent&, float scale, bool horizontal)
{
    if (scale == 1.0f)
        return;
    const int step = scale > 1.0f ? 1 : -1;
    if (horizontal)
        ApplyZoom (m_zoom + step);
    else
        SetTrackHeight ((m_trackList != nullptr ? m_trackList->m_rowHeight : 44) + step);
}

// Moves along the stronger axis alone, so a slightly slanted swipe stays straight; a tie scrolls
// vertically. With dx = 12 and dy = 3 the view moves 12 pixels to the left.
void CTrackViewPort::OnWheel (const juce::MouseEvent&, float dx, float dy)
{
    if (std::abs (dx) > std::abs (dy))
        setViewPosition (getViewPositionX() - (int) dx, getViewPositionY());
    else
        setViewPosition (getViewPositionX(), getViewPositionY() - (int) dy);
}
