#include "views/CMainWindow.h"
#include "app/CommandIds.h"
#include "audio/CPluginWindow.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "controls/CLookAndFeel.h"
#include "platform/FontAliases.h"
#include "views/CMainView.h"
#include "views/CTransport.h"
#include "views/ContentComp.h"
#include "audio/CAudioEngine.h"
#include "controls/CDialog.h"
#include "views/CMIDIkeyboard.h"
#include "views/CVideo.h"
#include "views/CVideoWindow.h"
#include "platform/XEventWake.h"

CMainWindow* gMainWindow = nullptr;
bool gCanCloseWindow = true;
bool gAppWasForeground = false;
int64_t gLastSpacePlayTime = 0;

namespace
{
constexpr int kBorderStrip = 16;
constexpr int kSpaceGuardMs = 100;
constexpr int kForegroundTimerMs = 250;
constexpr int kPlayCommand = kCmdPlay;

// The interface typeface as the framework can find it ("Arial" is not installed here).
juce::String TypefaceName()
{
    return gUIFontName.isNotEmpty() ? ResolveFontAlias (gUIFontName) : juce::String();
}
} // namespace

CMainWindow::CMainWindow()
    : juce::DocumentWindow (gAppName.isEmpty() ? juce::String ("Kestrune 5") : gAppName, juce::Colours::grey,
                            juce::DocumentWindow::allButtons, false)
{
    m_commandManager = std::make_unique<juce::ApplicationCommandManager>();
    m_lookAndFeel = std::make_unique<CMainLookAndFeel>();
    if (gUILanguage == 5)
        m_lookAndFeel->setDefaultSansSerifTypefaceName (TypefaceName());

    setUsingNativeTitleBar (true);
    setResizable (true, false);
    centreWithSize (kMinWidth, kMinHeight);
    setWantsKeyboardFocus (false);
    SetMenuColours();

    juce::LookAndFeel::setDefaultLookAndFeel (m_lookAndFeel.get());
    if (TypefaceName().isNotEmpty())
        m_lookAndFeel->setDefaultSansSerifTypefaceName (TypefaceName());
    if (gLookAndFeel == nullptr)
    {
        gLookAndFeel = new CLookAndFeel(); // takes the interface typeface itself
        m_ownsLookAndFeel = true;
    }

    m_content = new ContentComp (this);
    gContentComp = m_content;
    SetupKeyMappings (*m_commandManager, *m_content);
    setContentOwned (m_content, false);

    // Linux has no global menu bar: the menus are a bar at the top of the window
    setMenuBar (m_content);
    setResizeLimits (kMinWidth, kMinHeight, 32000, 32000);

    addToDesktop();
    setVisible (true);
    if (gPrefs.m_bIsFullScreen != 0)
        setFullScreen (true);
    else if (gPrefs.m_mainWindowBounds.getWidth() > 0 && gPrefs.m_mainWindowBounds.getHeight() > 0)
    {
        const auto& r = gPrefs.m_mainWindowBounds;
        setBounds (r.withSize (std::max (r.getWidth(), kMinWidth), std::max (r.getHeight(), kMinHeight)));
    }
    DropRepeatedWindowManagerConfigures();
    startTimer (kForegroundTimerMs);
}

CMainWindow::~CMainWindow()
{
    stopTimer();
    setMenuBar (nullptr);
    clearContentComponent(); // ContentComp resets the default look-and-feel
    if (gCommandManager == m_commandManager.get())
        gCommandManager = nullptr;
    setLookAndFeel (nullptr);
    if (m_ownsLookAndFeel)
    {
        delete gLookAndFeel;
        gLookAndFeel = nullptr;
    }
}

void CMainWindow::SetMenuColours()
{
    const auto& t = gPrefs.m_theme;
    m_lookAndFeel->setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentWhite);
    m_lookAndFeel->setColour (juce::PopupMenu::highlightedBackgroundColourId, t[3]);
    m_lookAndFeel->setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    m_lookAndFeel->setColour (juce::AlertWindow::backgroundColourId, t[0]);
    m_lookAndFeel->setColour (juce::AlertWindow::textColourId, juce::Colours::white);
}

void CMainWindow::ApplyThemeColours() { SetMenuColours(); }

void CMainWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    if (gPrefs.m_bShowBorder == 0 || gFlags[kFlagFullScreenPlay] != 0)
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colours::coral, 0, 0, juce::Colours::darkred, kBorderStrip, 0, false));
    g.fillRect (0.0f, 0.0f, (float) kBorderStrip, h);
    g.setGradientFill (juce::ColourGradient (juce::Colours::darkred, w - kBorderStrip, 0, juce::Colours::coral, w, 0, false));
    g.fillRect (w - kBorderStrip, 0.0f, (float) kBorderStrip, h);
}

bool CMainWindow::keyPressed (const juce::KeyPress& key)
{
    const auto mouse = juce::ModifierKeys::getCurrentModifiers();
    if (mouse.isAnyMouseButtonDown())
        return true;
    const bool plainSpace = key.getKeyCode() == juce::KeyPress::spaceKey && ! key.getModifiers().isAnyModifierKeyDown();
    const int64_t now = juce::Time::currentTimeMillis();
    if (plainSpace && now - gLastSpacePlayTime > kSpaceGuardMs)
    {
        CTransport::DoCommand (kPlayCommand);
        gLastSpacePlayTime = now;
        return true;
    }
    if (gMainView != nullptr && gMainView->HandleKey (key))
        return true;
    // a plain Space inside the guard must not reach Play through its binding either
    if (plainSpace || gCommandManager == nullptr)
        return false;
    return gCommandManager->getKeyMappings()->keyPressed (key, this);
}

void CMainWindow::broughtToFront()
{
    CPluginWindow::ArrangeWindows();
}

void CMainWindow::closeButtonPressed()
{
    if (! gCanCloseWindow)
        return;
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

// JUCE's foreground flag drops for a moment when the focus passes from one of the program's
// windows to another (the one losing it hears first): the windows themselves are asked too, or
// the floating windows would vanish under the click that moved the focus.
static bool IsProgramInFront()
{
    if (juce::Process::isForegroundProcess())
        return true;
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (juce::ComponentPeer::getPeer (i)->isFocused())
            return true;
    return false;
}

void CMainWindow::timerCallback()
{
    WakeForQueuedXEvents();
    const bool foreground = IsProgramInFront();
    if (foreground == gAppWasForeground)
        return;
    gAppWasForeground = foreground;
    HideFloatingWindows (! foreground);
}

void CreateFloatingWindows()
{
    if (gVideoWindow == nullptr)
        gVideoWindow = new CVideoWindow();
    if (gKeyboardWindow == nullptr)
        gKeyboardWindow = new CMIDIkeyboard();
    // A dialog is never covered by them. Where a window cannot change its always-on-top in
    // place (X11), the framework would make each a new window and activate it whenever a
    // dialog closes: the new window took the focus from the main window and the next menu
    // click, and a keyboard window closed by its close box came back behind. There they stay
    // on top, and the dialog, a temporary window shown after them, stands above them anyway.
    CDialog::sSetFloatingWindowsOnTop = [] (bool onTop)
    {
        for (juce::DocumentWindow* w : { (juce::DocumentWindow*) gVideoWindow, (juce::DocumentWindow*) gKeyboardWindow })
            if (w != nullptr && w->isAlwaysOnTop() != onTop)
                if (auto* peer = w->getPeer(); peer == nullptr || peer->setAlwaysOnTop (onTop))
                    w->setAlwaysOnTop (onTop);
    };
}

void DestroyFloatingWindows()
{
    CDialog::sSetFloatingWindowsOnTop = nullptr;
    if (gVideoWindow != nullptr)
    {
        gVideoWindow->setVisible (false);
        delete gVideoWindow;
        gVideoWindow = nullptr;
    }
    if (gKeyboardWindow != nullptr)
    {
        gKeyboardWindow->setVisible (false);
        delete gKeyboardWindow;
        gKeyboardWindow = nullptr;
    }
}

void HideFloatingWindows (bool inactive)
{
    static bool videoHidden = false, keyboardHidden = false, lastInactive = false;
    if (gAudioEngine != nullptr && inactive != lastInactive)
    {
        lastInactive = inactive;
        CPluginWindow::ArrangeWindows();
    }
    const auto follow = [inactive] (juce::DocumentWindow* w, bool& hidden)
    {
        if (w == nullptr)
            return false;
        if (inactive && w->isVisible())
        {
            w->setVisible (false);
            hidden = true;
        }
        else if (! inactive && hidden)
        {
            hidden = false;
            w->setVisible (true);
            return true;
        }
        return false;
    };
    follow (gKeyboardWindow, keyboardHidden);
    if (follow (gVideoWindow, videoHidden))
        gVideo.RefreshVideoFrame();
}

bool IsVideoWindowVisible() { return gVideoWindow != nullptr && gVideoWindow->isVisible(); }

void ShowVideoWindow()
{
    if (gVideoWindow == nullptr)
        return;
    gVideoWindow->setVisible (true);
    gVideo.RefreshVideoFrame();
}

void HideVideoWindow()
{
    if (gVideoWindow != nullptr)
        gVideoWindow->setVisible (false);
}
