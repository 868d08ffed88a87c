/*
 * Builds, places and runs modal dialogs. The constructor puts the dialog inside its frame window
 * and enters it in gOpenDialogs. The size has to be set before CreateControls and before a run
 * that points at something, since both compute positions from it. Such a run places the frame and
 * its arrow through PlaceCallout; every kind of run ends in RunDialog, which waits in the modal
 * seam for a result. EndDialog supplies that result through the frame, which also forwards keys
 * and outside clicks to the dialog.
 */
#include "controls/CDialog.h"
#include <cmath>
#include <functional>
#include "controls/CLabel.h"
#include "controls/CTheme.h"
#include "platform/CModalSeam.h"
#include "views/CMainWindow.h"

juce::Array<CDialog*> gOpenDialogs;
CDialog::CDlgFrame* gCurDialogFrame = nullptr;
std::function<void (bool)> CDialog::sSetFloatingWindowsOnTop;

namespace
{
// Pixels left free between the target's edge and the near edge of the frame, where the arrow goes.
constexpr int kGap = 9;

// Tests whole display areas, not just the usable part, so a point under a task bar still finds its
// display. A point on none of them is left to JUCE's own lookup, and callers must be ready for
// null.
const juce::Displays::Display* DisplayFor (juce::Point<int> p)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    for (const auto& d : displays.displays)
        if (d.totalArea.contains (p))
            return &d;
    return displays.getDisplayForPoint (p);
}
} // namespace

CDialog::CDialog (const juce::String& title) : m_frame (this)
{
    m_frame.setOpaque (false);
    m_frame.addAndMakeVisible (this);
    // without a screen the dialog is only answered through the modal seam
    if (CTheme::HasDisplay())
        m_frame.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    m_frame.setName (title);
    setVisible (true);
    // Tested before the dialog is added, so only the first open dialog lowers the floating
    // windows. The destructor tests after removal, so only the last one raises them and nested
    // dialogs change nothing.
    if (gOpenDialogs.isEmpty() && sSetFloatingWindowsOnTop)
        sSetFloatingWindowsOnTop (false);
    gOpenDialogs.add (this);
}

CDialog::~CDialog()
{
    stopTimer();
    gCurDialogFrame = nullptr;
    gOpenDialogs.removeFirstMatchingValue (this);
    if (gOpenDialogs.isEmpty() && sSetFloatingWindowsOnTop)
        sSetFloatingWindowsOnTop (true);
    m_frame.setLookAndFeel (nullptr);
    // The frame is a member of the dialog and at the same time its parent component, so the tie is
    // undone here, before the members are destroyed.
    m_frame.removeChildComponent (this);
}

void CDialog::SetDialogSize (int width, int height)
{
    // centring needs a display to centre on
    if (CTheme::HasDisplay())
        m_frame.centreWithSize (width + 20, height + 50);
    else
        m_frame.setSize (width + 20, height + 50);
}

void CDialog::CreateControls()
{
    m_frame.setLookAndFeel (gLookAndFeel);
    m_frame.m_dialogFont = CTheme::UIFont (15.0f);
    const juce::String done = TRANS ("Done"), cancel = TRANS ("Cancel");
    // Both buttons get the width of the longer translated word plus 20. They are placed from the
    // right edge, so the dialog needs its width before this runs.
    const int b = juce::jmax (m_frame.m_dialogFont.getStringWidth (done), m_frame.m_dialogFont.getStringWidth (cancel)) + 20;
    const int W = getWidth();
    AddButton (&m_doneBtn, this, { W - b - 10, 10, b, 22 }, true, done);
    AddButton (&m_cancelBtn, this, { W - b - 10, 36, b, 21 }, true, cancel);
    m_doneBtn.m_bFramed = true;
    m_doneBtn.setExplicitFocusOrder (1);
    m_cancelBtn.setExplicitFocusOrder (2);
}

// Tries the four sides of the target in the order below, right, left, above. On each side the
// frame's centre may slide along a segment parallel to that edge. The segment is cut to the area
// where the whole frame fits, and its point nearest the target's centre is scored by the distance
// to the middle of the edge. The lowest score wins.
void CDialog::PlaceCallout (const juce::Rectangle<int>& t, int W, int H, const juce::Rectangle<int>& D,
                            juce::Point<int>& topLeft, juce::Point<float>& tip)
{
    const int tx = t.getX(), ty = t.getY(), tw = t.getWidth(), th = t.getHeight();
    const float cx = (float) (tx + tw / 2), cy = (float) (ty + th / 2);
    const int r = W / 2, u = H / 2;
    // Middles of the bottom, right, left and top edges. The order must match the cases of the
    // switch below; the winner's anchor becomes the arrow tip.
    const float anchors[4][2] = { { (float) (tx + tw / 2), (float) (ty + th) },
                                  { (float) (tx + tw), (float) (ty + th / 2) },
                                  { (float) tx, (float) (ty + th / 2) },
                                  { (float) (tx + tw / 2), (float) ty } };
    // These limits hold for the frame's centre, not its corner. With a usable area of 1920 by 1080
    // at the origin and a frame of 320 by 250, the centre may lie between (160, 125) and (1760,
    // 955). If the frame is larger than the area, the range shrinks to one value and the frame
    // starts at the area's left or top edge.
    const float ax0 = (float) (D.getX() + r), ay0 = (float) (D.getY() + u);
    const float ax1 = ax0 + (float) juce::jmax (0, D.getWidth() - 2 * r);
    const float ay1 = ay0 + (float) juce::jmax (0, D.getHeight() - 2 * u);

    float best = 1e9f;
    for (int side = 0; side < 4; ++side)
    {
        const float ax = anchors[side][0], ay = anchors[side][1];
        float x1, y1, x2, y2;
        switch (side)
        {
            case 0: x1 = ax - (float) r; y1 = ay + (float) (u + kGap); x2 = ax + (float) r; y2 = y1; break;
            case 1: x1 = ax + (float) (kGap + r); y1 = ay - (float) u; x2 = x1; y2 = ay + (float) u; break;
            case 2: x1 = ax - (float) (kGap + r); y1 = ay - (float) u; x2 = x1; y2 = ay + (float) u; break;
            default: x1 = ax - (float) r; y1 = ay - (float) (u + kGap); x2 = ax + (float) r; y2 = y1; break;
        }
        // The unclamped segment misses the allowed area entirely: penalised.
        const bool misses = juce::jmax (x1, x2) < ax0 || juce::jmin (x1, x2) > ax1
                         || juce::jmax (y1, y2) < ay0 || juce::jmin (y1, y2) > ay1;
        x1 = juce::jlimit (ax0, ax1, x1); x2 = juce::jlimit (ax0, ax1, x2);
        y1 = juce::jlimit (ay0, ay1, y1); y2 = juce::jlimit (ay0, ay1, y2);
        const float dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
        float s = 0.0f;
        // Projects the target's centre onto the segment, with s running from 0 to 1 along it. A
        // segment cut down to a single point has no length, so s stays 0 and the division is
        // avoided.
        if (len2 > 0.0f)
            s = juce::jlimit (0.0f, 1.0f, ((cx - x1) * dx + (cy - y1) * dy) / len2);
        const float px = x1 + s * dx, py = y1 + s * dy;
        float score = std::hypot (px - ax, py - ay) + (misses ? 1000.0f : 0.0f);
        // A tie keeps the earlier side. For the 320 by 250 frame and a 100 by 20 target at (500,
        // 300), below and above both score 134 and left and right 169, so below wins: tip (550,
        // 320), top-left (390, 329).
        if (score < best)
        {
            best = score;
            tip = { ax, ay };
            topLeft = { (int) (px - (float) r), (int) (py - (float) u) };
        }
    }
}

// Remembers the target and the arrow tip in screen coordinates for RunDialog and paint, then moves
// the frame. The frame's present size goes into the placement, so a later resize would leave the
// arrow and position out of step.
void CDialog::PlaceFrameForTarget (const juce::Rectangle<int>& target)
{
    m_frame.m_target[0] = target.getX();
    m_frame.m_target[1] = target.getY();
    m_frame.m_target[2] = target.getWidth();
    m_frame.m_target[3] = target.getHeight();
    const juce::Point<int> centre (target.getX() + target.getWidth() / 2, target.getY() + target.getHeight() / 2);
    const auto* display = DisplayFor (centre);
    const auto usable = display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1920, 1080);
    juce::Point<int> topLeft;
    juce::Point<float> tip;
    PlaceCallout (target, m_frame.getWidth(), m_frame.getHeight(), usable, topLeft, tip);
    m_frame.m_arrowTip[0] = tip.x;
    m_frame.m_arrowTip[1] = tip.y;
    m_frame.setTopLeftPosition (topLeft);
}

int CDialog::RunDialog()
{
    gCurDialogFrame = &m_frame;
    const int displayWidth = CTheme::MainDisplayWidth();
    // A target that runs past the main display's right edge is moved left until it ends there, and
    // the frame is placed again: on a width of 1920, a target at 1900 that is 100 wide moves to
    // 1820. Without a target the sum is 0 and the frame stays where it is.
    if (displayWidth > 0 && m_frame.m_target[0] + m_frame.m_target[2] > displayWidth)
        PlaceFrameForTarget ({ displayWidth - m_frame.m_target[2], m_frame.m_target[1], m_frame.m_target[2],
                               m_frame.m_target[3] });

    TModalRequest request;
    request.kind = TModalRequest::kDialog;
    request.title = m_frame.getName();
    request.component = this;
    request.results = m_results;
    // The seam receives the request together with a callback that runs the frame's modal loop. In
    // a build without JUCE modal loops the callback returns a default answer.
    return CModalSeam::Run (request, [this]
    {
        TModalAnswer answer;
       #if JUCE_MODAL_LOOPS_PERMITTED
        answer.result = m_frame.runModalLoop();
       #endif
        return answer;
    }).result;
}

int CDialog::RunModal (const juce::String& title)
{
    m_frame.setName (title);
    return RunDialog();
}

int CDialog::RunAtPoint (const juce::String& title, juce::Point<int> p)
{
    // The point becomes a 10 by 10 target, because paint draws the arrow only for a target that
    // has a width and a height.
    return RunPointingAt (title, { p.x, p.y, 10, 10 });
}

int CDialog::RunPointingAt (const juce::String& title, const juce::Rectangle<int>& target)
{
    PlaceFrameForTarget (target);
    return RunModal (title);
}

int CDialog::RunNextTo (juce::Component* component, const juce::String& title)
{
    // Without a component the target is empty: the frame is placed against the point (0, 0) and
    // has no arrow.
    return RunPointingAt (title, component != nullptr ? component->getScreenBounds() : juce::Rectangle<int>());
}

void CDialog::HideDoneButton() { m_doneBtn.setVisible (false); }
void CDialog::HideCancelButton() { m_cancelBtn.setVisible (false); }
void CDialog::PressDone() { m_doneBtn.triggerClick(); }

void CDialog::CommitOpenFields()
{
    // The labels are collected first and closed after the walk, because closing an editor removes
    // a child component and would change the lists being walked.
    juce::Array<juce::Component*> open;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isBeingEdited())
                open.add (label);
            walk (*child);
        }
    };
    walk (*this);
    for (auto* c : open)
        static_cast<juce::Label*> (c)->hideEditor (false);
}

void CDialog::EndDialog (int result)
{
    m_endResult = result;
    // The result first: hiding a modal component cancels its run with 0.
    m_frame.exitModalState (result);
    m_frame.setVisible (false);
}

// Works once for each start of the timer: it opens the chosen field, gives the focus to the chosen
// component, and stops. Either pointer may be null, but one that is set must still be valid when
// the timer fires.
void CDialog::timerCallback()
{
    if (m_editOnOpen != nullptr)
        m_editOnOpen->showEditor();
    if (m_focusOnOpen != nullptr)
        m_focusOnOpen->grabKeyboardFocus();
    stopTimer();
}

bool CDialog::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
        EndDialog (0);
    else if (code == juce::KeyPress::returnKey || code == 0x50003)
        PressDone();
    return false;
}

// ---------------------------------------------------------------- frame
void CDialog::CDlgFrame::mouseDown (const juce::MouseEvent&)
{
    m_dragOrigin[0] = getScreenX();
    m_dragOrigin[1] = getScreenY();
}

void CDialog::CDlgFrame::mouseDrag (const juce::MouseEvent& e)
{
    // A dragged frame no longer sits beside its target, so the target is cleared and paint leaves
    // the arrow out.
    m_target[0] = m_target[1] = m_target[2] = m_target[3] = 0;
    // Counted from the position saved at the press plus the whole distance dragged, so successive
    // events do not accumulate.
    setTopLeftPosition (m_dragOrigin[0] + e.getDistanceFromDragStartX(), m_dragOrigin[1] + e.getDistanceFromDragStartY());
    repaint();
}

bool CDialog::CDlgFrame::keyPressed (const juce::KeyPress& key)
{
    return m_owner != nullptr && m_owner->keyPressed (key);
}

void CDialog::CDlgFrame::resized()
{
    // Leaves 10 pixels at the left, right and bottom and 34 at the top for the title bar: a frame
    // of 320 by 250 gives the dialog 300 by 206.
    if (m_owner != nullptr)
        m_owner->setBounds (10, 34, getWidth() - 20, getHeight() - 44);
}

bool CDialog::CDlgFrame::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Compares the components themselves, so a child of the main window does not pass this test.
    return target == gCurDialogFrame || (target != nullptr && target == (const juce::Component*) gMainWindow);
}

void CDialog::CDlgFrame::inputAttemptWhenModal()
{
    if (m_bCloseOnOutsideClick && m_owner != nullptr)
        m_owner->EndDialog (0);
    else
        CPane::inputAttemptWhenModal();
}

void CDialog::CDlgFrame::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    // The image below is 5 pixels smaller than the frame each way, so a smaller frame would leave
    // it without pixels.
    if (W <= 5 || H <= 5)
        return;
    juce::Image image (juce::Image::ARGB, W - 5, H - 5, true);
    {
        juce::Graphics ig (image);
        const juce::Rectangle<float> body (9.0f, 9.0f, (float) juce::jmax (0, W - 18), (float) juce::jmax (0, H - 18));
        juce::Point<float> tip (0.0f, 0.0f);
        float arrowBase = 0.0f;
        if (m_target[2] > 0 && m_target[3] > 0)
        {
            // Turns the screen position into the frame's own and shifts it by 9. With the frame at
            // (390, 329) and the tip at (550, 320) the result is (169, 0), on the image's top
            // edge.
            tip = juce::Point<float> (m_arrowTip[0] - (float) getScreenX() + 9.0f, m_arrowTip[1] - (float) getScreenY() + 9.0f);
            arrowBase = 10.0f;
        }
        juce::Path bubble;
        bubble.addBubble (body, { 0.0f, 0.0f, (float) W, (float) H }, tip, 5.0f, arrowBase);
        ig.setColour (CTheme::Colour (0));
        ig.fillPath (bubble);
        ig.setGradientFill (juce::ColourGradient (CTheme::Colour (5), 0.0f, 14.0f, CTheme::Colour (6), 0.0f, 34.0f, false));
        ig.fillRoundedRectangle (14.0f, 14.0f, (float) (W - 28), 20.0f, 5.0f);
        ig.setColour (juce::Colours::white);
        ig.setFont (juce::Font (14.0f, juce::Font::bold));
        ig.drawText (getName(), juce::Rectangle<int> (14, 14, W - 28, 20), juce::Justification::centred, true);
        ig.setColour (juce::Colours::white.withAlpha (0.8f));
        ig.strokePath (bubble, juce::PathStrokeType (2.0f));
    }
    // The shadow is made from the image's opaque shape, arrow included, which is why the bubble is
    // drawn into an image first.
    juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 5, { 2, 2 }).drawForImage (g, image);
    g.drawImageAt (image, 0, 0);
}
