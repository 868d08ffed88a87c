#include "views/CMIDIkeyboard.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "playback/DispatchMidiInput.h"
#include "views/CMidiKeyboardComponent.h"

CMIDIkeyboard* gKeyboardWindow = nullptr;
std::atomic<bool> CMIDIkeyboard::sShown { false };

namespace
{
constexpr int kKeyboardTitleHeight = 20;

int MonitorWidth (const juce::Component& c)
{
    const auto* monitor = juce::Desktop::getInstance().getDisplays().getDisplayForRect (c.getScreenBounds());
    return juce::jmax (320, monitor != nullptr ? monitor->userArea.getWidth() : 1920);
}
} // namespace

CMIDIkeyboard::CMIDIkeyboard()
    : juce::DocumentWindow ("Keyboard Window", juce::Colours::silver, juce::DocumentWindow::closeButton, true)
{
    centreWithSize (800, 240);
    setResizable (true, false);
    setAlwaysOnTop (true);
    setTitleBarHeight (kKeyboardTitleHeight);
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
    m_state.addListener (this);
    m_keyboard = std::make_unique<CMidiKeyboardComponent> (m_state);
    m_keyboard->setWantsKeyboardFocus (false);
    m_keyboard->setMouseClickGrabsKeyboardFocus (false);
    m_keyboard->setSize (800, 200);
    m_keyboard->setKeyWidth ((float) kDefaultKeyWidth);
    setContentNonOwned (m_keyboard.get(), false);
    setLookAndFeel (&m_lookAndFeel);
    SetMiddleCOctave (gPrefs.m_middleC);
    setResizeLimits (320, 200, MonitorWidth (*this), 200);
}

CMIDIkeyboard::~CMIDIkeyboard()
{
    m_state.removeListener (this);
    clearContentComponent();
    setLookAndFeel (nullptr);
    sShown.store (false);
}

void CMIDIkeyboard::SetMiddleCOctave (int middleC)
{
    m_keyboard->setOctaveForMiddleC (middleC + 3);
    m_keyboard->repaint();
}

void CMIDIkeyboard::NoteOn (int channel, int note, float velocity) { m_state.noteOn (channel, note, velocity); }

void CMIDIkeyboard::NoteOff (int channel, int note) { m_state.noteOff (channel, note, 0.0f); }

void CMIDIkeyboard::SetKeyHeightLimits (int keyWidth)
{
    setResizeLimits (320, 8 * keyWidth, MonitorWidth (*this), 8 * keyWidth);
}

void CMIDIkeyboard::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    DispatchMidiInput ((const TMidiSource*) nullptr, juce::MidiMessage::noteOn (channel, note, velocity));
}

void CMIDIkeyboard::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float)
{
    DispatchMidiInput ((const TMidiSource*) nullptr, juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
}

void CMIDIkeyboard::resized()
{
    juce::DocumentWindow::resized();
    CVideoWindow::FrontMainWindow();
}

void CMIDIkeyboard::moved()
{
    juce::DocumentWindow::moved();
    CVideoWindow::FrontMainWindow();
}

bool CMIDIkeyboard::keyPressed (const juce::KeyPress& key)
{
    toFront (false);
    return CVideoWindow::PassKeyToMainWindow (key);
}

void CMIDIkeyboard::modifierKeysChanged (const juce::ModifierKeys& modifiers) { SaveModifierKeys (modifiers); }

void CMIDIkeyboard::closeButtonPressed() { setVisible (false); }

void CMIDIkeyboard::setVisible (bool shouldBeVisible)
{
    // A window manager takes the stay-on-top state from a window it stops showing, and the
    // framework does not set it again when the window is shown: the keyboard then came back
    // behind the main window, which it raises whenever it moves. A new native window carries
    // the state, as the first one did. Made here, when no event of the old one is under way.
    // The manager's events for the hidden window can still move it (to its frame's origin, 0,
    // 0): the new one goes where the window stood when it was hidden.
    if (! shouldBeVisible && isVisible() && isOnDesktop())
        m_placeWhenHidden = getBounds();
    if (shouldBeVisible && ! isVisible() && m_shownBefore && isOnDesktop())
    {
        const int style = getPeer() != nullptr ? getPeer()->getStyleFlags() : getDesktopWindowStyleFlags();
        removeFromDesktop();
        if (! m_placeWhenHidden.isEmpty())
            setBounds (m_placeWhenHidden);
        addToDesktop (style);
    }
    const bool again = shouldBeVisible && ! isVisible() && m_shownBefore && ! m_placeWhenHidden.isEmpty();
    m_shownBefore = m_shownBefore || shouldBeVisible;
    juce::DocumentWindow::setVisible (shouldBeVisible);
    // a window manager may place the new native window itself once it maps it, later on a
    // loaded machine: for a second the window is moved back whenever it stands elsewhere
    m_placeKeeper.stopTimer();
    if (again)
    {
        m_placeKeeper.ticksLeft = 20;
        m_placeKeeper.startTimer (50);
    }
}

void CMIDIkeyboard::CPlaceKeeper::timerCallback()
{
    auto* peer = window.getPeer();
    if (--ticksLeft <= 0 || peer == nullptr || ! window.isVisible())
    {
        stopTimer();
        return;
    }
    const auto place = window.m_placeWhenHidden;
    if (peer->getBounds().getPosition() != place.getPosition())
        window.setBounds (place);
}

void CMIDIkeyboard::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    sShown.store (isVisible());
}
