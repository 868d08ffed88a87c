/*
 * Hosts the video view in a floating window while keyboard work stays with the main window. The
 * constructor has gVideo make the view and shows it as non-owned content; the destructor deletes
 * it, so the view's life ends with this window. Moving or resizing brings the main window forward
 * again, and a key that arrives here is handed to the main window's peer.
 */
#include "views/CVideoWindow.h"
#include "views/CMainWindow.h"
#include "views/CVideo.h"
#include "views/CVideoView.h"

CVideoWindow* gVideoWindow = nullptr;

namespace
{
constexpr int kFloatingTitleHeight = 20;
} // namespace

// The title space and icon arguments are ignored: the name is centred over the full width and may
// be squeezed to 0.7 of its normal width.
void CVideoWindow::CVWLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w,
                                                               int h, int, int, const juce::Image*, bool)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, juce::Colours::silver, 0.0f, (float) h, false));
    g.fillRect (0, 0, w, h);
    g.setColour (juce::Colours::black);
    g.drawLine (0.0f, (float) h - 0.5f, (float) w, (float) h - 0.5f);
    g.setFont (juce::Font ((float) h * 0.65f, juce::Font::bold));
    g.drawFittedText (window.getName(), 0, 0, w, h, juce::Justification::centred, 1, 0.7f);
}

CVideoWindow::CVideoWindow()
    : juce::DocumentWindow ("Video Window", juce::Colours::silver, juce::DocumentWindow::closeButton, true)
{
    centreWithSize (320, 240);
    setResizable (true, false);
    setAlwaysOnTop (true);
    setTitleBarHeight (kFloatingTitleHeight);
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
    gVideo.CreateVideoView();
    // The view gets its size before it becomes the content, because the true argument below fits
    // the window around it.
    gVideoView->setSize (320, 240);
    setContentNonOwned (gVideoView, true);
    setLookAndFeel (&m_lookAndFeel);
    const auto monitor = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    // The fixed area stands in when no display is found for the window.
    const auto area = monitor != nullptr ? monitor->userArea : juce::Rectangle<int> (0, 0, 1920, 1080);
    // jmax keeps the upper limits from falling below the lower ones on a small display.
    setResizeLimits (320, 200, juce::jmax (320, area.getWidth()), juce::jmax (200, area.getHeight()));
}

CVideoWindow::~CVideoWindow()
{
    // The content is detached before it is deleted. The look and feel is unset here because the
    // member is destroyed before the base window that refers to it.
    clearContentComponent();
    setLookAndFeel (nullptr);
    delete gVideoView;
    gVideoView = nullptr;
}

void CVideoWindow::resized()
{
    juce::DocumentWindow::resized();
    FrontMainWindow();
}

void CVideoWindow::moved()
{
    juce::DocumentWindow::moved();
    FrontMainWindow();
}

void CVideoWindow::FrontMainWindow()
{
    // JUCE expects a component to be showing when it grabs the focus, hence the tests before the
    // calls.
    if (gMainWindow != nullptr && gMainWindow->isOnDesktop() && gMainWindow->isVisible())
    {
        gMainWindow->toFront (true);
        gMainWindow->grabKeyboardFocus();
    }
}

bool CVideoWindow::PassKeyToMainWindow (const juce::KeyPress& key)
{
    // One flag serves all callers. It is set while a key is handed over and restored on return; a
    // key that comes back meanwhile is answered with false, which ends the round trip.
    static bool sPassing = false;
    if (sPassing || gMainWindow == nullptr || gMainWindow->getPeer() == nullptr)
        return false;
    const juce::ScopedValueSetter<bool> passing (sPassing, true);
    // The peer hands the key to the focused component: focus left in a floating window (its
    // close button takes it when the window is clicked) would send the key straight back
    // here, without end. Without focus the main window itself takes the key.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        focused != nullptr && focused != gMainWindow && ! gMainWindow->isParentOf (focused))
        focused->giveAwayKeyboardFocus();
    return gMainWindow->getPeer()->handleKeyPress (key);
}

bool CVideoWindow::keyPressed (const juce::KeyPress& key)
{
    // When this grab succeeds, the focus is already in the main window and PassKeyToMainWindow has
    // none to take away.
    if (gMainWindow != nullptr)
        gMainWindow->grabKeyboardFocus();
    return PassKeyToMainWindow (key);
}

void CVideoWindow::closeButtonPressed() { setVisible (false); }
