/*
 * Holds one pane per page of the bound score, places the panes and scrolls the enclosing viewport.
 * SetScore brings the panes into line with the pages and then has them laid out; LayoutPages sets
 * their bounds and the view's size and ends by bringing the cursor into view through
 * ScrollToPosition. The score is not owned, and panes and pages can differ in number until
 * SetScore runs again, so lookups check both counts. Zoom gestures only move the cursor here and
 * leave the zoom itself to gDocManager.
 */
#include "views/CScoreView.h"
#include "commands/ProgramLayoutContext.h"
#include "controls/ControlDrawing.h"
#include "views/CBlankPagePane.h"
#include <algorithm>
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "controls/CBubble.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "views/CMainView.h"
#include "views/CPagePane.h"
#include "views/CScoreViewPort.h"

CScoreView* gScoreView = nullptr;
// Static, so a gesture's timing is shared by all score views.
juce::uint32 CScoreView::sLastMagnifyMs = 0;

namespace
{
constexpr int kScrollModeLead = 279; // pixels kept left of a measure scrolled to in scroll mode
constexpr int kNameStrip = 280;      // the scroll-mode strip beside the system, pixels
constexpr juce::uint32 kGestureGapMs = 1000;

juce::Rectangle<int> ToRect (const TRect& r) { return { r.x, r.y, std::max (0, r.w), std::max (0, r.h) }; }

bool SeqRunning() { return gFlags[kFlagSeqRunning] != 0; }
} // namespace

CScoreView::CScoreView()
{
    setName ("Score View");
    setOpaque (true);
}

CScoreView::~CScoreView() { DeletePanes(); }

void CScoreView::paint (juce::Graphics& g)
{
    if (gScoreBackground.isValid())
    {
        FillWithTiles (g, gScoreBackground, getLocalBounds());
    }
    else
    {
        g.setColour (juce::Colours::grey);
        g.fillRect (getLocalBounds());
    }
}

juce::Viewport* CScoreView::GetPort() const { return findParentComponentOfClass<juce::Viewport>(); }

int CScoreView::PageCount() const { return m_pScore != nullptr ? m_pScore->GetPageCount() : 0; }

// The new pane is a child at once, but the caller must put it in m_panes, which owns it.
CPagePane* CScoreView::MakePane (int page, bool blank)
{
    CPagePane* pane = blank ? new CBlankPagePane() : new CPagePane();
    pane->SetPage (page, blank);
    addAndMakeVisible (pane);
    return pane;
}

// ---- binding

namespace
{
// In scroll mode no page counts as blank, so a blank page gets an ordinary pane there.
bool IsBlankPage (CScore* score, int i)
{
    if (score->IsScrollMode())
        return false;
    CPage* p = score->GetPage (i);
    return p != nullptr && p->m_isBlank != 0;
}
} // namespace

// Checks the two things SetScore brings into line: the number of panes and which of them are
// blank. Without a score the answer is false.
bool CScoreView::PanesMatchPages() const
{
    if (m_pScore == nullptr || m_panes.size() != m_pScore->GetPageCount())
        return false;
    for (int i = 0; i < m_panes.size(); ++i)
        if (m_panes[i]->IsBlank() != IsBlankPage (m_pScore, i))
            return false;
    return true;
}

// A null score is ignored and leaves the current one bound; DeletePanes is the way to unbind.
// Panes that still fit are reused: surplus ones are dropped from the end, missing ones added, and
// those whose blank state changed are replaced.
bool CScoreView::SetScore (CScore* score)
{
    if (score == nullptr)
        return true;
    juce::Viewport* port = GetPort();
    // Laying out resizes the view, which can shift the viewport, so the position is put back at
    // the end.
    const juce::Point<int> kept = port != nullptr ? port->getViewPosition() : juce::Point<int>();
    m_pScore = score;
    const int count = score->GetPageCount();
    const auto blankAt = [score] (int i) { return IsBlankPage (score, i); };
    while (m_panes.size() > count)
    {
        removeChildComponent (m_panes.getLast());
        m_panes.removeLast();
    }
    for (int i = m_panes.size(); i < count; ++i)
        m_panes.add (MakePane (i, blankAt (i)));
    for (int i = 0; i < count; ++i)
        if (m_panes[i]->IsBlank() != blankAt (i))
        {
            // Taken out of the view first, because set() then deletes the old pane.
            removeChildComponent (m_panes[i]);
            m_panes.set (i, MakePane (i, blankAt (i)), true);
        }
    if (gScoreViewPort != nullptr)
        gScoreViewPort->SetScore (score);
    if (gMainView != nullptr)
    {
        gMainView->SetScore (score);
        gMainView->SetZoom (-1);
    }
    else
        LayoutPages();
    if (port != nullptr)
        port->setViewPosition (kept);
    return true;
}

void CScoreView::DeletePanes()
{
    for (auto* pane : m_panes)
        removeChildComponent (pane);
    m_panes.clear();
    m_pScore = nullptr;
    // Only the global view may clear the port's score; deleting another view leaves it bound.
    if (gScoreViewPort != nullptr && gScoreView == this)
        gScoreViewPort->SetScore (nullptr);
}

// Gives null if either the score or the pane array lacks the page, as can happen while the two
// differ in number.
CPagePane* CScoreView::GetPagePane (int page) const
{
    if (page < 0 || page >= PageCount() || page >= m_panes.size())
        return nullptr;
    return m_panes[page];
}

CPagePane* CScoreView::GetShowingPagePane (int page) const
{
    CPagePane* pane = GetPagePane (page);
    return pane != nullptr && pane->isShowing() ? pane : nullptr;
}

// ---- layout

void CScoreView::LayoutPages()
{
    // Places the panes in a row or a column, sizes the view to hold them and sets the viewport's
    // step sizes. The order matters at the end: the old scroll position is restored first, then
    // the cursor's measure is brought into view from there.
    CScore* s = m_pScore;
    if (s == nullptr)
        return;
    juce::Viewport* port = GetPort();
    const juce::Point<int> kept = port != nullptr ? port->getViewPosition() : juce::Point<int>();
    const int W = s->GetScreenPageWidth();
    int H = s->GetScreenPageHeight();
    // Full-screen play shifts the panes by 3 pixels; the preview makes them 2 pixels taller
    // instead.
    int o = 0;
    if (gFlags[kFlagFullScreenPlay] != 0)
        o = 3;
    else if (gFlags[kFlagPreview] != 0)
        H += 2;
    const bool scroll = s->IsScrollMode();
    const bool across = s->IsPagesSideBySide();
    const int w = scroll ? W + 300 : W;
    const int count = std::min (PageCount(), m_panes.size());

    int pos = o, total = 0;
    for (int i = 0; i < count; ++i)
    {
        if (across)
            m_panes[i]->setBounds (pos, o, w + 2, H + 2);
        else
            m_panes[i]->setBounds (o, pos, w + 2, H + 2);
        // facing pages: 2-3, 4-5 ... (counted from 1) touch as spreads
        const int step = across ? (s->m_bShowAsBooklet && (i & 1) != 0 && i < count - 1 ? w + 1 : w + kPageGap)
                                : H + kPageGap;
        // A pane is w + 2 wide, so a booklet step of w + 1 lets the panes at indexes 1 and 2
        // overlap by one pixel. A last page without a partner takes the normal gap.
        pos += step;
        total += step;
    }
    if (gMainView != nullptr)
        gMainView->SetScrollModeControls (scroll);

    int viewW, viewH, stepX = 16, stepY = 16;
    const int portW = port != nullptr ? port->getWidth() : 0, portH = port != nullptr ? port->getHeight() : 0;
    if (scroll)
    {
        if (CPage* page = s->GetPage (0))
            page->LayoutLines (ProgramLayoutContext (page->m_pScore));
        viewW = W + 290;
        viewH = H + kPageGap;
        // Four fifths of the viewport less the strip: 1000 pixels give 800 - 280 = 520. The lower
        // limit of 1 covers narrow viewports and a missing one.
        stepX = std::max (1, (int) ((float) portW * 0.8f) - kNameStrip);
    }
    else if (across)
    {
        viewW = total;
        viewH = H + kPageGap;
        // Based on the smaller of viewport and page, so one step never skips a whole page.
        stepX = std::max (1, (int) ((float) std::min (portW, w + kPageGap) * 0.8f));
    }
    else
    {
        viewW = w + kPageGap;
        viewH = total;
        stepY = std::max (1, (int) ((float) std::min (portH, H + kPageGap) * 0.8f));
    }
    if (port != nullptr)
    {
        // the background fills the viewport when the pages are smaller
        setSize (std::max (viewW, port->getMaximumVisibleWidth()), std::max (viewH, port->getMaximumVisibleHeight()));
        port->setSingleStepSizes (stepX, stepY);
        // Must follow setSize, since the viewport limits its position to the size of its content.
        port->setViewPosition (kept);
    }
    else
        setSize (viewW, viewH);
    if (s->GetNumBars() > 0)
    {
        const auto& c = s->GetCursor();
        // Slot -1 asks for the measure as a whole and not for a place inside it.
        ScrollToPosition (c.m_track, c.m_bar, c.m_staffRow, -1);
    }
}

// ---- scrolling

void CScoreView::ScrollToPosition (int track, int bar, int staffRow, int slot)
{
    // Moves the viewport only as far as needed to show one staff of a measure. T is that staff, S
    // its system and V the visible area, all in this view's coordinates. During playback page
    // turns and system changes come first; then, unless T is already visible, the horizontal
    // position is settled and after it the vertical one.
    CScore* s = m_pScore;
    juce::Viewport* port = GetPort();
    if (s == nullptr || port == nullptr || s->GetNumTracks() == 0 || s->GetNumBars() == 0)
        return;
    bar = juce::jlimit (0, s->GetNumBars() - 1, bar);
    CPagePane* pane = GetPagePane (s->GetPageOfBar (bar));
    CTrkBar* trkBar = s->GetTrkBar (track, bar);
    CBar* b = s->GetBar (bar);
    if (trkBar == nullptr || b == nullptr)
        return;
    // Stored before the checks below, so the cursor's pane is updated even when nothing scrolls,
    // and becomes null if the page has no pane.
    s->m_cursor.m_pPagePane = pane;
    CLine* line = b->GetLine();
    if (pane == nullptr || line == nullptr)
        return;

    const juce::Point<int> origin = pane->getPosition();
    juce::Rectangle<int> T = ToRect (trkBar->GetPartRect (staffRow)) + origin;
    const int q = T.getHeight() / 4;
    // Adds a quarter of the height above and below: a staff at y 100, 40 high, becomes y 90, 60
    // high.
    T = T.withY (T.getY() - q).withHeight (std::max (0, T.getHeight() + 2 * q));
    const juce::Rectangle<int> S = ToRect (line->GetRect()) + origin;
    const bool scroll = s->IsScrollMode();
    const bool running = SeqRunning();

    juce::Rectangle<int> V = port->getViewArea();
    const juce::Point<int> start = V.getPosition();
    bool moved = false;
    if (running)
    {
        const juce::Rectangle<int> P = pane->getBounds();
        // a page turn: the first measure of a page's first system
        if (line->m_firstBar == bar && line->m_bFirstOnPage != 0)
        {
            // The page runs past the right edge, so the view jumps to its left edge. A page
            // narrower than the view is instead placed near the right: with its right edge at
            // 1500, a view of 1000, a measure of 100 and a margin of 50, x is 700 and 200 pixels
            // remain beyond the page.
            if (P.getRight() > V.getRight())
            {
                juce::Point<int> to (P.getX(), V.getY());
                if (! scroll && V.getHeight() >= S.getHeight())
                    to.y = 0;
                if (P.getWidth() < V.getWidth())
                    to.x = P.getRight() - V.getWidth() + T.getWidth() + 2 * s->GetScreenLeftMargin();
                port->setViewPosition (to);
                return;
            }
            if (T.getWidth() <= V.getWidth())
            {
                port->setViewPosition (P.getX(), V.getY());
                // Stretched left to the page's edge, so the tests below try to keep that edge
                // visible too.
                T = T.withLeft (P.getX()).withWidth (std::max (0, T.getRight() - P.getX()));
                moved = true;
                V = port->getViewArea();
            }
        }
        if (! scroll && ! V.contains (S) && T.getHeight() + S.getHeight() <= V.getHeight()
            && (S.getY() < V.getY() || S.getBottom() > V.getBottom()))
        {
            // Leaves one staff height above the system. T is then stretched up to the new top to
            // keep that space in view.
            const int top = S.getY() - T.getHeight();
            port->setViewPosition (V.getX(), top);
            T = T.withTop (top);
            V = port->getViewArea();
        }
    }
    if (V.contains (T))
        return;

    int x = V.getX(), y = V.getY();
    // The horizontal part is skipped while the main view shows something other than the score.
    if (gMainView == nullptr || gMainView->IsScoreViewShown())
    {
        if (slot >= 0 && ! running)
        {
            const int m = s->ScaleToScreen (5);
            // A narrow strip around the slot. If it is visible, nothing moves, even when parts of
            // the measure are cut off.
            const juce::Rectangle<int> P (b->SlotToX (slot, line->GetStaff (track)) + origin.x - m, T.getY() + m, 1 + 2 * m,
                                          std::max (0, T.getHeight() - 2 * m));
            if (V.contains (P))
                return;
            x = P.getX() - V.getWidth() / 2;
            const int left = std::min ({ T.getX(), V.getX() + 1, V.getRight() - 1 });
            // T is made to end inside the view, so that in page layout a slot further right keeps
            // the centred x. With a view from 0 to 1000 and a measure from 1200 to 1400, T becomes
            // 1 to 999 and passes the edge tests. A measure that starts left of the view still
            // fails them and is aligned by its start.
            T = T.withX (left).withWidth (std::max (0, V.getRight() - 1 - left));
        }
        if (scroll)
        {
            // The left 280 pixels count as covered by the strip. In a view 1000 wide r is 720, so
            // a measure reaching the right edge is moved to start 440 pixels from the left, or 420
            // while playing.
            const int r = std::max (0, V.getWidth() - kNameStrip);
            if (T.getX() <= V.getX() + kNameStrip)
                x = T.getX();
            else if (T.getRight() >= V.getX() + kNameStrip + r)
                x = running ? T.getX() - 420 : T.getX() + kNameStrip - r;
        }
        else if (T.getX() < V.getX() || T.getRight() > V.getRight())
        {
            // Margin beside the measure: a 200 pixel measure in a 1000 pixel view gets min (200,
            // 800) / 4 = 50. One that fills the view gets only a small scaled margin.
            const int m = T.getWidth() >= V.getWidth() ? s->ScaleToScreen (2)
                                                        : std::min (T.getWidth(), V.getWidth() - T.getWidth()) / 4;
            if (T.getX() > V.getX())
                x = moved ? T.getX() : T.getX() - m;
            else
                x = T.getX() - m;
        }
        port->setViewPosition (x, port->getViewPositionY());
        // The viewport may have limited the move, so the vertical part starts from where it really
        // ended up.
        V = port->getViewArea();
        x = V.getX();
        y = V.getY();
    }

    // Playback in scroll mode never changes the vertical position here.
    if (! (scroll && running) && ! V.contains (T))
    {
        if (V.intersects (T))
        {
            // Partly visible staves are brought in with one staff height to spare. With the view
            // at 0 to 600 and T at 550 to 650, y becomes 150 and T ends 100 above the lower edge.
            if (V.getY() < T.getY() && T.getBottom() >= V.getBottom())
                y = y - V.getBottom() + T.getBottom() + T.getHeight();
            else if (V.getY() >= T.getY())
                y = y - V.getY() + T.getY() - T.getHeight();
        }
        else
        {
            // A staff wholly out of view lands one staff height below the top, or centred if there
            // is less room. While playing, or when it is too tall, it gets only a small margin.
            const int m = V.getHeight() > T.getHeight() && ! running
                              ? std::min ((V.getHeight() - T.getHeight()) / 2, T.getHeight())
                              : s->ScaleToScreen (2);
            // If T is out of view only sideways, y stays as it is.
            if (! (V.getY() < T.getY() && T.getBottom() < V.getBottom()))
                y = T.getY() - m;
        }
    }
    if (juce::Point<int> (x, y) != start)
        port->setViewPosition (x, y);
}

void CScoreView::ScrollToCursor (const TScoreCursor& c) { ScrollToPosition (c.m_track, c.m_bar, c.m_staffRow, c.m_slot); }

// Scrolls sideways only. The first measure goes to x 0, so that what stands before it shows;
// others keep some space on their left.
void CScoreView::ScrollToBar (int bar)
{
    CScore* s = m_pScore;
    juce::Viewport* port = GetPort();
    if (s == nullptr || port == nullptr || s->GetNumBars() == 0)
        return;
    bar = juce::jlimit (0, s->GetNumBars() - 1, bar);
    int x = 0;
    if (bar > 0)
    {
        CBar* b = s->GetBar (bar);
        CPagePane* pane = GetPagePane (s->GetPageOfBar (bar));
        if (b == nullptr || pane == nullptr)
            return;
        x = pane->getX() + b->GetLeft() - (s->IsScrollMode() ? kScrollModeLead : kPageGap);
    }
    port->setViewPosition (x, port->getViewPositionY());
}

// Aligns the page's left edge with the view and keeps the vertical position, unlike
// ScrollToPageCorner, which sets both.
void CScoreView::ScrollToPage (int page)
{
    juce::Viewport* port = GetPort();
    const int count = std::min (PageCount(), m_panes.size());
    if (port == nullptr || count == 0)
        return;
    port->setViewPosition (m_panes[juce::jlimit (0, count - 1, page)]->getX(), port->getViewPositionY());
}

void CScoreView::ScrollToPageCorner (int page)
{
    juce::Viewport* port = GetPort();
    const int count = std::min (PageCount(), m_panes.size());
    if (port == nullptr || count == 0)
        return;
    // Scroll mode goes to the first pane whatever page is asked for.
    const int i = m_pScore->IsScrollMode() ? 0 : juce::jlimit (0, count - 1, page);
    port->setViewPosition (m_panes[i]->getPosition() - juce::Point<int> (kPageGap, kPageGap));
}

// ---- gestures

void CScoreView::OnMagnify (const juce::MouseEvent& e, float scale)
{
    CScore* s = m_pScore;
    if (s == nullptr)
        return;
    const int z = (int) ((float) s->GetZoom() * scale);
    // A zoom out of range is dropped, not limited, and does not count as part of the gesture.
    if (z < kMinZoom || z > kMaxZoom)
        return;
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    // the first event of a gesture makes the place under the pointer current
    if (now - sLastMagnifyMs > kGestureGapMs && ! s->IsEmpty())
    {
        const juce::Point<int> p = e.getEventRelativeTo (this).getPosition();
        for (int i = 0; i < m_panes.size(); ++i)
        {
            CPagePane* pane = GetPagePane (i);
            if (pane == nullptr)
                continue;
            // Each pane tests the point in its own coordinates, and the same point then serves to
            // find the staff.
            const juce::Point<int> local = pane->getLocalPoint (this, p);
            if (! pane->getLocalBounds().contains (local))
                continue;
            TScoreCursor c = s->GetCursor();
            c.m_page = pane->GetPage();
            s->FindStaffAt ({ local.x, local.y }, &c);
            s->SetCursor (c);
            break;
        }
    }
    // Renewed by each accepted event, so a gesture lasts as long as its pauses stay within a
    // second. The cursor therefore does not jump while pages move under the pointer.
    sLastMagnifyMs = now;
    gDocManager.SetZoom (z, false);
}

// With Ctrl only the wheel's direction counts, 10 percent per event. Other wheel events go to the
// base class, which passes them to the parent so that the viewport can scroll.
void CScoreView::OnWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
    {
        if (wheel.deltaY != 0.0f)
            OnMagnify (e, wheel.deltaY > 0.0f ? 1.1f : 0.9f);
        return;
    }
    Component::mouseWheelMove (e, wheel);
}

// ---- drags from the file tree

bool CScoreView::isInterestedInDragSource (const SourceDetails& details)
{
    // Gives null for a drag from any other kind of component, which is then refused. One folder in
    // the selection refuses the whole drag.
    auto* tree = dynamic_cast<juce::FileTreeComponent*> (details.sourceComponent.get());
    if (tree == nullptr || tree->getNumSelectedFiles() == 0)
        return false;
    for (int i = 0; i < tree->getNumSelectedFiles(); ++i)
        if (tree->getSelectedFile (i).isDirectory())
            return false;
    return true;
}

void CScoreView::itemDragEnter (const SourceDetails& details)
{
    if (isInterestedInDragSource (details))
        repaint();
}

void CScoreView::itemDragExit (const SourceDetails&) { repaint(); }

void CScoreView::itemDropped (const SourceDetails& details)
{
    if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (details.sourceComponent.get()))
        tree->clearSelectedItems();
    repaint();
}

// ---- the position bubble

juce::String CScoreView::GetPositionText (const CScore& score, juce::Point<int> p, bool fromLeft)
{
    const double w = score.GetScreenPageWidth(), h = score.GetScreenPageHeight();
    // Also keeps the divisions below from dividing by zero.
    if (w <= 0.0 || h <= 0.0)
        return {};
    // The share of the page's width times its size at 1200 units per inch: 425 of 850 pixels on a
    // page 10200 units wide is 4.25 inches. Without fromLeft the distance is taken from the right
    // edge.
    const double x = (fromLeft ? p.x : w - p.x) / w * score.GetPageWidth (true) / 1200.0;
    const double y = p.y / h * score.GetPageHeight (true) / 1200.0;
    return juce::String::formatted ("X = %.2f\"\nY = %.2f\"", x, y);
}

std::unique_ptr<CBubble> CScoreView::CreatePositionBubble()
{
    if (gMainView == nullptr)
        return {};
    auto bubble = std::make_unique<CBubble> (this);
    bubble->setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::steelblue);
    bubble->setColour (juce::BubbleComponent::outlineColourId, juce::Colours::skyblue);
    bubble->setColour (juce::TooltipWindow::textColourId, juce::Colours::white);
    // Added as a hidden child; ShowPositionBubble makes it visible. The caller owns it, and it is
    // null without a main view.
    gMainView->addChildComponent (bubble.get(), -1);
    return bubble;
}

void CScoreView::ShowPositionBubble (CBubble& bubble, CPagePane& pane, juce::Point<int> p, int placement, bool fromLeft)
{
    if (m_pScore == nullptr || bubble.getParentComponent() == nullptr)
        return;
    bubble.m_text = GetPositionText (*m_pScore, p, fromLeft);
    bubble.setAllowedPlacement (placement);
    // The point is given in the pane's coordinates, but a bubble is placed in those of its parent.
    bubble.setPosition (bubble.getParentComponent()->getLocalPoint (&pane, p), 0);
    bubble.setVisible (true);
    bubble.repaint();
}
