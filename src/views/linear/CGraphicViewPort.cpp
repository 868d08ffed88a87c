/*
 * Keeps the width of the lane stack, the scroll position and the two zoom sliders in step with one
 * another. Slider moves and zoom steps go through SetZoom or SetVerticalZoom, which change the
 * value, lay the lanes out again, restore the place being looked at and refresh the sliders. A
 * change of the visible area comes back through visibleAreaChanged, which moves the ruler and the
 * main view's linear view along. In aligned mode horizontal zooming changes the document manager's
 * zoom instead of m_zoom.
 */
#include "views/linear/CGraphicViewPort.h"
#include "commands/CurrentRecords.h"
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "views/CGraphicViewContainer.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"
#include "views/linear/CGraphicInfo.h"
#include "views/linear/LinearBars.h"
#include "views/linear/TTouchTracker.h"

CGraphicViewPort::CGraphicViewPort (CGraphicViewContainer* container) : m_container (container)
{
    setScrollBarsShown (true, true);
    m_hZoomSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    m_hZoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    m_hZoomSlider.setRange (2.0, 200.0, 1.0);
    // A skew below 1 gives the low zooms more of the travel: 20 sits at about 38% of the track
    // instead of 9%.
    m_hZoomSlider.setSkewFactor (0.4);
    m_hZoomSlider.setValue (20.0, juce::dontSendNotification);
    m_hZoomSlider.setTooltip (TRANS ("Zoom Horizontally"));
    m_vZoomSlider.setSliderStyle (juce::Slider::LinearVertical);
    m_vZoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    m_vZoomSlider.setRange (8.0, 20.0, 1.0);
    m_vZoomSlider.setValue (11.0, juce::dontSendNotification);
    m_vZoomSlider.setTooltip (TRANS ("Zoom Vertically"));
    // The listener is attached only after the starting values are set, so construction never runs
    // a zoom.
    for (auto* s : { &m_hZoomSlider, &m_vZoomSlider })
    {
        s->addListener (this);
        addAndMakeVisible (s);
    }
}

CGraphicViewPort::~CGraphicViewPort()
{
    m_hZoomSlider.removeListener (this);
    m_vZoomSlider.removeListener (this);
}

void CGraphicViewPort::SetZoomValue (int zoom, bool repaintNow)
{
    m_zoom = zoom;
    if (repaintNow)
        repaint();
}

void CGraphicViewPort::SetZoom (int zoom)
{
    if (IsLinearAligned())
    {
        gDocManager.SetZoom (zoom, false);
        UpdateZoomSlider();
        return;
    }
    zoom = juce::jlimit (2, 200, zoom);
    auto& lanes = m_container->m_graphicData;
    // Without a usable cursor bar the left edge of the view is the anchor.
    float anchor = (float) getViewPositionX();
    if (gActiveScore != nullptr && ! gActiveScore->IsEmpty())
    {
        const auto& cur = gActiveScore->GetCursor();
        if (cur.m_bar >= 0 && cur.m_bar < gActiveScore->GetNumBars())
        {
            LinearBarAtX (0.0f);
            anchor = LinearClockToX (*gActiveScore->GetBar (cur.m_bar), (int) cur.m_clock);
        }
    }
    // The anchor is kept as a fraction of the old width, because every bar moves when the zoom
    // changes. With the anchor at 500 of 2000 pixels (0.25), a new width of 4000 and a view 600
    // wide, the scroll goes to 1000 - 300 = 700.
    const float fraction = lanes.getWidth() > 0 ? anchor / (float) lanes.getWidth() : 0.0f;
    if (gMainView != nullptr)
        gMainView->SetLinearZoom (zoom);
    else
        m_zoom = zoom;
    // The layout reads m_zoom and not the local zoom, so the branch through the main view relies
    // on SetLinearZoom having stored the value here.
    const int width = LayoutLinearBars ((float) m_zoom);
    // The lanes take their new width before the scroll, since a viewport limits its position to
    // the size of its content.
    lanes.setSize (width, lanes.getHeight());
    setViewPosition ((int) ((float) width * fraction) - getViewWidth() / 2, getViewPositionY());
    lanes.ShowPianoRoll (m_container->m_info.m_bPianoRoll);
    lanes.Repaint();
    UpdateZoomSlider();
}

// The value means the staff space in the staff view and the key height in the piano roll; both are
// held to 8..20.
void CGraphicViewPort::SetVerticalZoom (int value)
{
    CGraphicInfo& info = m_container->m_info;
    auto& lanes = m_container->m_graphicData;
    if (! info.m_bPianoRoll)
    {
        info.m_prefStaffSpace = juce::jlimit (8, 20, value);
        lanes.Repaint();
        info.repaint();
    }
    else
    {
        auto& pv = lanes.m_pianoViewport;
        // The fraction of the roll at the middle of the view has to be taken with the old key
        // height. At height 10 (1280 pixels), scrolled to 400 in a view 300 high, the middle is
        // 550 or about 0.43; at height 20 that is pixel 1100, so the roll scrolls to 950.
        const float f = ((float) pv.getViewPositionY() + (float) pv.getHeight() / 2.0f) / (float) (info.m_keyHeight * 128);
        info.m_keyHeight = juce::jlimit (8, 20, value);
        info.SetDataType (-1, -1);
        // The roll gets its new height first, so that the scroll below is measured against the new
        // rows.
        lanes.resized();
        lanes.ScrollPianoTo ((int) (f * (float) (info.m_keyHeight * 128)) - pv.getHeight() / 2);
    }
    UpdateZoomSlider();
}

void CGraphicViewPort::StepZoom (bool horizontal, bool zoomIn)
{
    // The steps differ by mode: 5 for the aligned zoom, 1 for the linear zoom and the key height,
    // 2 for the staff space. The limits of the linear and vertical zooms are applied by the
    // setters called here.
    if (horizontal)
    {
        if (IsLinearAligned())
            SetZoom (gDocManager.GetZoom() + (zoomIn ? 5 : -5));
        else
            SetZoom (m_zoom + (zoomIn ? 1 : -1));
        return;
    }
    const CGraphicInfo& info = m_container->m_info;
    if (info.m_bPianoRoll)
        SetVerticalZoom (info.m_keyHeight + (zoomIn ? 1 : -1));
    else
        SetVerticalZoom (info.m_prefStaffSpace + (zoomIn ? 2 : -2));
}

void CGraphicViewPort::ApplyZoom (int zoom, int x)
{
    // Nothing is re-laid while either of these flags is set, so callers can't count on the zoom or
    // x having been taken over.
    if (gFlags[kFlagSeqRunning] != 0 || gFlags[kFlagMixerShown] != 0)
        return;
    if (zoom != -1)
        m_zoom = juce::jlimit (2, 200, zoom);
    auto& lanes = m_container->m_graphicData;
    // Aligned lanes take their width from the score view, less 280 pixels, and not from m_zoom.
    const int width = IsLinearAligned() && gScoreView != nullptr ? gScoreView->getWidth() - 280 : LayoutLinearBars ((float) m_zoom);
    if (width != lanes.getWidth())
    {
        lanes.setSize (width, lanes.getHeight());
        m_container->m_ruler.repaint();
    }
    setViewPosition (x, getViewPositionY());
    // Called directly because visibleAreaChanged does not run when the scroll leaves the visible
    // area as it was.
    lanes.SyncSplitter();
}

void CGraphicViewPort::UpdateZoomSlider()
{
    if (IsLinearAligned())
    {
        // The range is switched before the value, which the slider would otherwise limit to the
        // old mode's range. The value is rounded down to the slider's step of 5, so a zoom of 127
        // shows as 125. Without dontSendNotification the update would call SetZoom again.
        m_hZoomSlider.setRange (25.0, 800.0, 5.0);
        m_hZoomSlider.setValue (juce::jlimit (25, 800, gDocManager.GetZoom() / 5 * 5), juce::dontSendNotification);
    }
    else
    {
        m_hZoomSlider.setRange (2.0, 200.0, 1.0);
        m_hZoomSlider.setValue (juce::jlimit (2, 200, m_zoom), juce::dontSendNotification);
    }
    const CGraphicInfo& info = m_container->m_info;
    m_vZoomSlider.setValue (info.m_bPianoRoll ? info.m_keyHeight : info.m_prefStaffSpace, juce::dontSendNotification);
}

void CGraphicViewPort::FollowPlayPosition (int bar)
{
    if (gFlags[kFlagMixerShown] != 0 || gActiveScore == nullptr || gActiveScore->IsEmpty() || ! isVisible()
        || getViewWidth() == 0 || bar < 0 || bar >= gActiveScore->GetNumBars())
        return;
    LinearBarAtX (0.0f);
    const CBar& b = *gActiveScore->GetBar (bar);
    // R stops 20 pixels short of the view's right edge, so the view moves on before the play
    // position reaches it.
    const int W = getViewWidth(), V = getViewPositionX(), R = V + W - 20;
    const int bx = (int) b.m_linearX, bw = (int) b.m_linearWidth;
    // A bar that fits is shown whole, 10 pixels in from the left edge, as soon as part of it lies
    // outside V..R.
    if (bw <= W - 20 && (bx < V || bx + bw > R))
    {
        setViewPosition (bx - 10, getViewPositionY());
        return;
    }
    // The clock is turned into a share of the bar's width: at clock 960 of 1920, a bar at x 1000
    // and 1600 wide gives 1800. The lower limit of 1 keeps a bar without clocks from dividing by
    // zero.
    const int px = bx + (int) ((float) gDocManager.GetCurrentClock() * b.m_linearWidth / (float) std::max<int> (1, b.m_actualClocks));
    if (px >= V && px <= R)
        return;
    // A bar too wide for the view is paged, with the play position becoming the new left edge. A
    // fitting bar gets here only if the clock lies outside the bar's own span.
    setViewPosition (bw <= W - 20 ? bx : px, getViewPositionY());
}

void CGraphicViewPort::LayoutScrollBars()
{
    const bool mixer = m_container->IsMixerShown();
    m_hZoomSlider.setVisible (! mixer);
    m_vZoomSlider.setVisible (! mixer);
    auto& h = getHorizontalScrollBar();
    auto& v = getVerticalScrollBar();
    if (mixer)
        return;
    // The 85 pixels taken off each bar hold a gap of 7, the slider's 70 and 8 to spare. With a
    // width of 800 and a thickness of 18 the bar ends at 697 and the slider covers 704..774, clear
    // of the corner at 782.
    const int t = getScrollBarThickness();
    h.setBounds (0, getHeight() - t, std::max (0, getWidth() - t - 85), t);
    m_hZoomSlider.setBounds (h.getRight() + 7, h.getY(), 70, t);
    v.setBounds (getWidth() - t, 0, t, std::max (0, getHeight() - t - 85));
    m_vZoomSlider.setBounds (v.getX(), v.getBottom() + 7, t, 70);
}

void CGraphicViewPort::resized()
{
    // The base class places the scroll bars at full length, so they are shortened after it.
    juce::Viewport::resized();
    LayoutScrollBars();
}

void CGraphicViewPort::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    auto& lanes = m_container->m_graphicData;
    lanes.SyncSplitter();
    m_container->m_ruler.SetOffset (-area.getX(), 0, true);
    LayoutScrollBars();
    m_container->m_info.repaint();
    // the track view keeps the same zoom and horizontal position
    if (gMainView != nullptr && ! m_container->IsMixerShown() && ! IsLinearAligned())
        gMainView->SyncLinearView (false, m_zoom, area.getX());
}

void CGraphicViewPort::paint (juce::Graphics& g) { g.fillAll (CTheme::Colour (57).darker (0.5f)); }

void CGraphicViewPort::sliderValueChanged (juce::Slider* s)
{
    if (gActiveScore == nullptr)
        return;
    if (s == &m_hZoomSlider)
        SetZoom ((int) s->getValue());
    else
        SetVerticalZoom ((int) s->getValue());
}

void CGraphicViewPort::ScrollHorizontallyBy (int steps)
{
    auto& h = getHorizontalScrollBar();
    h.moveScrollbarInSteps (steps);
}

void CGraphicViewPort::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // One modifier is acted on, Ctrl before Alt before Shift. Without a modifier only deltaX
    // scrolls; vertical movement does nothing here.
    if (e.mods.isCtrlDown())
    {
        StepZoom (true, wheel.deltaY > 0.0f);
        return;
    }
    if (e.mods.isAltDown())
    {
        if (wheel.deltaY != 0.0f)
            StepZoom (false, wheel.deltaY > 0.0f);
        return;
    }
    if (e.mods.isShiftDown())
    {
        ScrollHorizontallyBy (wheel.deltaY > 0.0f ? -1 : 1);
        return;
    }
    if (wheel.deltaX < 0.0f)
        ScrollHorizontallyBy (1);
    else if (wheel.deltaX > 0.0f)
        ScrollHorizontallyBy (-1);
}

void CGraphicViewPort::mouseDown (const juce::MouseEvent& e) { gTouchTracker.MouseDown (e, this); }
void CGraphicViewPort::mouseDrag (const juce::MouseEvent& e) { gTouchTracker.MouseDrag (e, this); }
void CGraphicViewPort::mouseUp (const juce::MouseEvent& e) { gTouchTracker.MouseUp (e, this); }

void CGraphicViewPort::OnMagnify (const juce::MouseEvent&, float scale, bool horizontal)
{
    if (scale == 1.0f)
        return;
    if (horizontal && IsLinearAligned())
    {
        const int z = gDocManager.GetZoom();
        // Goes to the next multiple of 5 above or below, also from a zoom between two steps: 127
        // becomes 130 or 125, and 125 becomes 130 or 120. A result outside 5..800 is dropped, not
        // clamped.
        const int next = scale > 1.0f ? (z / 5 + 1) * 5 : ((z + 4) / 5 - 1) * 5;
        if (next >= 5 && next <= 800)
            gDocManager.SetZoom (next, false);
        UpdateZoomSlider();
        return;
    }
    StepZoom (horizontal, scale > 1.0f);
}

void CGraphicViewPort::OnWheel (const juce::MouseEvent&, float dx, float dy)
{
    // Only the larger movement counts, so a slightly slanted swipe stays on one axis; a tie
    // scrolls vertically.
    if (std::abs (dx) > std::abs (dy))
        setViewPosition (getViewPositionX() - (int) dx, getViewPositionY());
    else
        setViewPosition (getViewPositionX(), getViewPositionY() - (int) dy);
}
