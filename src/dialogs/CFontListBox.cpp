/*
 * Shows the font names as a temporary modal list under a button and returns the row picked. Run
 * creates the list on the stack, places it in the host and waits; clicks, Return, Escape and input
 * outside the list each end the wait through exitModalState, with a row or -1. The object is its
 * own list model, and rows are read straight from gFontNames.
 */
#include "dialogs/CFontListBox.h"
#include <algorithm>
#include "app/TFontInfo.h"
#include "controls/CTheme.h"
#include "platform/CModalSeam.h"

CFontListBox::CFontListBox() : juce::ListBox ("Font List Box", nullptr)
{
    setModel (this);
    setMultipleSelectionEnabled (true);
    setRowHeight (16);
    setAlwaysOnTop (true);
    setLookAndFeel (&m_scrollBarLF);
    setOutlineThickness (1);
    setColour (juce::ListBox::outlineColourId, juce::Colours::lightgrey);
    setColour (juce::ListBox::backgroundColourId, CTheme::Colour (2));
}

CFontListBox::~CFontListBox()
{
    // The model is this object and the look-and-feel is its member, and both are gone before the
    // ListBox base is destroyed, so the base must drop its pointers here.
    setModel (nullptr);
    setLookAndFeel (nullptr);
}

int CFontListBox::Run (juce::Button& button, int current, int height, juce::Component* host)
{
    CFontListBox list;
    auto* parent = button.getParentComponent();
    if (host == nullptr)
        host = parent;
    juce::Rectangle<int> under = button.getBounds();
    if (host != nullptr)
    {
        // The button's bounds are relative to its parent; another host needs them in its own
        // coordinates before the list can be placed.
        if (parent != nullptr && host != parent)
            under = host->getLocalArea (parent, under);
        host->addAndMakeVisible (list);
    }
    // never past the host's bottom edge, in whole rows: a list cut off there hides the chosen
    // font and the end of its scroll bar
    if (host != nullptr)
        height = std::max (16, std::min (height, (host->getHeight() - under.getBottom()) / 16 * 16));
    // With 150 pixels left below the button, a requested 224 becomes 150 / 16 * 16 = 144, nine
    // whole rows. The minimum of 16 keeps one row even with no room left.
    list.setBounds (under.getX(), under.getBottom(), under.getWidth(), height);
    if (current >= 0 && current < gFontNames.size())
    {
        list.selectRow (current);
        list.scrollToEnsureRowIsOnscreen (current);
    }
    TModalRequest request;
    request.kind = TModalRequest::kDialog;
    request.title = list.getName();
    request.component = &list;
    // the seam's answer is the row + 1, so that 0 stays "dismissed"
    const int result = CModalSeam::Run (request, [&list]
    {
        TModalAnswer answer;
       #if JUCE_MODAL_LOOPS_PERMITTED
        // Row 4 travels as 5 and comes back as 4; a dismissal travels as 0 and comes back as -1.
        answer.result = list.runModalLoop() + 1;
       #endif
        return answer;
    }).result - 1;
    if (auto* parent = list.getParentComponent())
        parent->removeChildComponent (&list);
    // No notification is sent, so clearing the toggle does not reach the button's listeners as
    // another click.
    button.setToggleState (false, juce::dontSendNotification);
    return result >= 0 && result < gFontNames.size() ? result : -1;
}

int CFontListBox::HeightBelow (const juce::Component& button)
{
    const auto* parent = button.getParentComponent();
    const int rest = parent != nullptr ? parent->getHeight() - button.getBottom() : 0;
    // A rest of 203 pixels gives 192; a rest below 16, or a button without a parent, gives 16.
    return std::max (16, rest / 16 * 16);
}

void CFontListBox::mouseUp (const juce::MouseEvent&)
{
    // The flag is set by inputAttemptWhenModal, so releasing a click inside the list does not
    // dismiss it here.
    if (m_bClickedOutside)
        exitModalState (-1);
}

bool CFontListBox::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        exitModalState (-1);
        return true;
    }
    // Return counts only without modifiers. With no row selected getSelectedRow gives -1, the same
    // as a dismissal; with several it gives the lowest. The key still goes on to the base class
    // below.
    if (key.isKeyCode (juce::KeyPress::returnKey) && key.getModifiers().withoutMouseButtons() == juce::ModifierKeys())
        exitModalState (getSelectedRow());
    if (juce::ListBox::keyPressed (key))
        return true;
    // type-ahead on the names' first characters as they are (lower-case initials are not reached)
    const juce::juce_wchar c = juce::CharacterFunctions::toUpperCase (key.getTextCharacter());
    // Keys that carry no character give 0 and skip the search.
    for (int i = 0; c != 0 && i < gFontNames.size(); ++i)
        if (gFontNames[i][0] == c)
        {
            selectRow (i);
            scrollToEnsureRowIsOnscreen (i);
            break;
        }
    return true;
}

void CFontListBox::inputAttemptWhenModal()
{
    exitModalState (-1);
    // Remembered so that a mouseUp that still reaches the list ends the modal state as well.
    m_bClickedOutside = true;
}

int CFontListBox::getNumRows() { return gFontNames.size(); }

void CFontListBox::listBoxItemClicked (int row, const juce::MouseEvent&) { exitModalState (row); }

void CFontListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (CTheme::Colour (5));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", 14.0f, juce::Font::bold));
    g.drawText (row >= 0 && row < gFontNames.size() ? gFontNames[row] : juce::String(), 5, 0, width - 5, height,
                juce::Justification::centredLeft, true);
}
