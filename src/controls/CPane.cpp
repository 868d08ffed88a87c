/*
 * Puts controls into a pane: each call makes one control a visible child and, except for AddChild,
 * places it. Depending on the kind, it also sets text, listener, dialog mark and stacking order.
 * Labels, editable fields and combo boxes are registered for theme colour changes too. Adding a
 * child does not hand its ownership to the framework.
 */
#include "controls/CPane.h"
#include "controls/CButton.h"
#include "controls/CColorListenerList.h"
#include "controls/CComboBox.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "controls/CTheme.h"

namespace
{
// FitLabelBounds reads the same codes: 1 is left, 2 is right and any other value is centred.
juce::Justification LabelJustification (int j)
{
    if (j == 1)
        return juce::Justification::centredLeft;
    if (j == 2)
        return juce::Justification::centredRight;
    return juce::Justification::centred;
}

// Edit boxes and numeric fields join a pane alike: tagged for dialogs, shown, placed, listened
// to, recoloured with the theme, and in front.
void AddEditableField (juce::Component& pane, CLabel& field, juce::Label::Listener* listener,
                       const juce::Rectangle<int>& bounds, bool inDialog)
{
    // A non-empty identifier is what marks a component as in a dialog for the look-and-feel.
    if (inDialog)
        field.setComponentID ("dlg");
    pane.addAndMakeVisible (field);
    field.setBounds (bounds);
    if (listener != nullptr) // some fields are read on their own callbacks
        field.addListener (listener);
    CColorListenerList::Get().AddColorListener (&field);
    field.toFront (false);
}
} // namespace

CPane::CPane()
{
    setWantsKeyboardFocus (false);
    // Refusing focus is not enough: without this, a click on the pane could still pass the focus
    // on to a child or the parent.
    setMouseClickGrabsKeyboardFocus (false);
}

void CPane::SetOffset (int x, int y, bool repaintNow)
{
    m_offsetX = x;
    m_offsetY = y;
    if (repaintNow)
        repaint();
}

void CPane::AddChild (juce::Component* child) { addAndMakeVisible (child); }

void CPane::AddChildInRect (juce::Component* child, const juce::Rectangle<int>& bounds)
{
    addAndMakeVisible (child);
    child->setBounds (bounds);
}

void CPane::AddChildAt (juce::Component* child, int x, int y, int width, int height)
{
    addAndMakeVisible (child);
    child->setBounds (x, y, width, height);
}

void CPane::AddButton (CButton* button, juce::Button::Listener* listener, const juce::Rectangle<int>& bounds,
                       bool wantsFocus, const juce::String& text, const juce::Font* measure)
{
    addAndMakeVisible (button);
    button->setBounds (bounds);
    button->setButtonText (text);
    button->addListener (listener);
    button->toFront (false);
    button->m_bWantsFocus = wantsFocus;
    button->setWantsKeyboardFocus (wantsFocus);
    if (! wantsFocus)
    {
        button->setColour (juce::TextButton::textColourOnId, CTheme::Colour (15));
        button->setColour (juce::TextButton::textColourOffId, CTheme::Colour (15));
    }
    // Comes after setBounds because it replaces the width: text 60 pixels wide gives a button of
    // 80, while the left edge and height stay.
    if (measure != nullptr)
        button->setSize (measure->getStringWidth (text) + 20, button->getHeight());
}

void CPane::AddGroupBox (CGroupBox* box, const juce::Rectangle<int>& bounds, bool dialogStyle, const juce::String& title)
{
    addAndMakeVisible (box);
    box->setBounds (bounds);
    box->SetTitle (title);
    // Controls added to the pane are siblings of the box, not its children, so the box must lie
    // behind those it surrounds or it would cover them.
    box->toBack();
    box->SetDialogStyle (dialogStyle);
}

juce::Rectangle<int> CPane::FitLabelBounds (const juce::Rectangle<int>& b, int textWidth, int justification)
{
    // Two spare pixels are added to the text. With x = 100, width 80 and text 40 wide, f is 42:
    // right-aligned gives x = 138 and keeps the right edge at 180, left-aligned stays at 100, and
    // centred gives x = 119 around the middle at 140.
    const int f = textWidth + 2;
    if (justification == 2)
        return { b.getX() + b.getWidth() - f, b.getY(), juce::jmax (0, f), b.getHeight() };
    if (justification == 1)
        return { b.getX(), b.getY(), f, b.getHeight() };
    const int c = b.getX() + b.getWidth() / 2, h = f / 2;
    const int x = juce::jmin (c - h, c + h);
    return { x, b.getY(), (c + h) - x, b.getHeight() };
}

void CPane::AddLabel (CLabel* label, const juce::Rectangle<int>& bounds, bool inDialog, const juce::String& text,
                      int justification, const juce::Font* measure)
{
    if (inDialog)
        label->setComponentID ("dlg");
    addAndMakeVisible (label);
    label->setBounds (bounds);
    CColorListenerList::Get().AddColorListener (label);
    label->setText (text, juce::dontSendNotification);
    // The fitted width leaves only two pixels beside the text, so a border would take room the
    // text needs.
    label->setBorderSize ({ 0, 0, 0, 0 });
    label->setJustificationType (LabelJustification (justification));
    label->toFront (false);
    // The label is drawn in this font whatever measure is, so the fitted width suits the text only
    // when measure matches it.
    label->setFont (CTheme::UIFont (15.0f));
    if (measure != nullptr)
        label->setBounds (FitLabelBounds (bounds, measure->getStringWidth (text), justification));
}

void CPane::AddEditBox (CEditBox* box, juce::Label::Listener* listener, const juce::Rectangle<int>& bounds, bool inDialog)
{
    AddEditableField (*this, *box, listener, bounds, inDialog);
}

void CPane::AddNumeric (CNumeric* field, juce::Label::Listener* listener, const juce::Rectangle<int>& bounds,
                        bool inDialog, bool hundredths)
{
    AddEditableField (*this, *field, listener, bounds, inDialog);
    // This sets only the flag and does not reformat text already shown, so set the value
    // afterwards. Until SetRange is called the range stays 0 to 32767.
    field->SetHundredths (hundredths);
}

void CPane::AddComboBox (CComboBox* box, juce::ComboBox::Listener* listener, const juce::Rectangle<int>& bounds, bool inDialog)
{
    if (inDialog)
    {
        box->setComponentID ("dlg");
        box->setColour (juce::ComboBox::textColourId, CTheme::Colour (48));
    }
    addAndMakeVisible (box);
    box->setBounds (bounds);
    // Unlike AddEditableField, this does not test for null, so the caller must supply a listener.
    box->addListener (listener);
    CColorListenerList::Get().AddColorListener (box);
    box->toFront (false);
}
