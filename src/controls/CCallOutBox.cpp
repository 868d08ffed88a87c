/*
 * Runs a titled call-out modally and decides what ends it. Run starts the loop through CModalSeam;
 * Return and Escape end it at once, while a press outside only sets m_bOutsidePress in
 * inputAttemptWhenModal and leaves the ending to the next Tick. The press count taken at
 * construction tells new presses from the one that opened the box.
 */
#include "controls/CCallOutBox.h"
#include "controls/CTheme.h"
#include "platform/CModalSeam.h"
#include "views/CMainWindow.h"

CCallOutBox::CCallOutBox (juce::Component& content, juce::Rectangle<int> area, juce::Component* parent,
                          const juce::String& title)
    : juce::CallOutBox (content, area, parent), m_content (content),
      m_pressesAtOpen (juce::Desktop::getInstance().getMouseButtonClickCounter())
{
    setName (title);
    m_tick.startTimer (250);
}

CCallOutBox::~CCallOutBox()
{
    m_tick.stopTimer();
    // Focus goes back to the main window, if it is showing, however the box was closed.
    if (gMainWindow != nullptr && gMainWindow->isShowing())
        gMainWindow->grabKeyboardFocus();
}

int CCallOutBox::Run()
{
    TModalRequest request;
    request.kind = TModalRequest::kDialog;
    request.title = getName();
    request.component = &m_content;
    return CModalSeam::Run (request, [this] { return TModalAnswer { runModalLoop(), {} }; }).result;
}

bool CCallOutBox::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        exitModalState (-1);
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        exitModalState (1);
        return true;
    }
    return true;
}

void CCallOutBox::inputAttemptWhenModal()
{
    if (! IsPressOutside())
        return;
    toFront (true);
    if (m_bCloseOnOutsideClick)
        m_bOutsidePress = true;
}

bool CCallOutBox::IsPressOutside() const
{
    // The window system reports a move, raise or resize of a blocked window here too, often
    // while the press that opened the box is still held: only a newer press outside counts.
    auto& desktop = juce::Desktop::getInstance();
    if (desktop.getMouseButtonClickCounter() == m_pressesAtOpen)
        return false;
    // A held button whose pointer is over neither the box nor its children counts; a null
    // component, as over another program's window, is outside too.
    for (const auto& source : desktop.getMouseSources())
        if (source.isDragging())
            if (auto* under = source.getComponentUnderMouse(); under != this && ! isParentOf (under))
                return true;
    return false;
}

void CCallOutBox::Tick()
{
    if (m_bOutsidePress && isCurrentlyModal())
        exitModalState (-1);
    // Cleared even when the box is not modal, so an old press cannot end a later run.
    m_bOutsidePress = false;
}

void CCallOutBox::paint (juce::Graphics& g)
{
    juce::CallOutBox::paint (g);
    const float top = (float) m_content.getY(), left = (float) m_content.getX();
    g.setGradientFill (juce::ColourGradient (CTheme::Colour (5), left, top, CTheme::Colour (6), left, top + 10.0f, false));
    // The content's left offset serves as the margin on both sides, hence twice left off the
    // width.
    g.fillRoundedRectangle ({ left, top, (float) getWidth() - 2.0f * left, (float) kTitleHeight }, 6.0f);
    g.setColour (juce::Colours::white);
    g.setFont (CTheme::UIFont (14.0f, juce::Font::bold));
    g.drawSingleLineText (getName(), getWidth() / 2, (int) top + 13, juce::Justification::horizontallyCentred);
}
