/*
 * Shows rows of text while acting as its own list model; AddItem keeps m_texts and m_ids in step,
 * index for index. The edit label and the selection follow each other: a selected row's text is
 * copied to the label, and a typed text that matches a row selects it.
 */
#include "controls/CListBox.h"
#include "controls/CTheme.h"

CListBox::CListBox() : juce::ListBox ("List Box", nullptr)
{
    setModel (this);
    setRowHeight (15);
    setOutlineThickness (1);
    setColour (juce::ListBox::textColourId, juce::Colour (0xFFFFFFFFu));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0xFF555555u));
    setColour (juce::ListBox::backgroundColourId, CTheme::Colour (22));
}

CListBox::~CListBox()
{
    // The ListBoxModel base is destroyed before the ListBox base, which would otherwise be left
    // with a dangling model pointer.
    setModel (nullptr);
}

void CListBox::AddItem (const juce::String& text, int id)
{
    m_texts.add (text);
    m_ids.add (id);
    updateContent();
}

void CListBox::AttachLabel()
{
    // Call this once the list has a parent; without one the label is styled but not shown.
    if (auto* parent = getParentComponent())
        parent->addAndMakeVisible (m_editLabel);
    m_editLabel.addListener (this);
    m_editLabel.setBorderSize ({ m_textIndent, m_textIndent, m_textIndent, m_textIndent });
    m_editLabel.setColour (juce::Label::outlineColourId, juce::Colour (0xFF808080u));
    m_editLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    m_editLabel.setColour (juce::Label::backgroundColourId, CTheme::Colour (5).darker (0.2f));
    m_editLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    m_editLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xFFC0C0C0u));
    m_editLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xFF555555u));
}

void CListBox::resized()
{
    juce::ListBox::resized();
    // The label is a sibling of the list, so its bounds are in the parent's coordinates. For a
    // list at y = 50 it covers 30 to 51, overlapping the list's top edge by one pixel.
    m_editLabel.setBounds (getX(), getY() - 20, getWidth(), 21);
}

int CListBox::getNumRows() { return m_texts.size(); }

void CListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (m_texts.isEmpty())
        return;
    if (selected && isEnabled())
    {
        g.setGradientFill (juce::ColourGradient (CTheme::Colour (5), 0.0f, 0.0f, CTheme::Colour (6), 0.0f, (float) height, false));
        g.fillRect (0, 0, width, height);
    }
    g.setColour (findColour (juce::ListBox::textColourId, false));
    g.drawText (m_texts[row], m_textIndent, 0, width, height - 1, juce::Justification::centredLeft, true);
}

void CListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // Sent without notification, so the change doesn't come back through labelTextChanged.
    m_editLabel.setText (m_texts[row], juce::dontSendNotification);
    if (auto* parent = getParentComponent())
    {
        parent->repaint();
        parent->postCommandMessage (row);
    }
}

void CListBox::selectedRowsChanged (int lastRowSelected)
{
    // When nothing is selected the row is -1; StringArray then returns an empty string and the
    // label is cleared.
    m_editLabel.setText (m_texts[lastRowSelected], juce::dontSendNotification);
}

void CListBox::labelTextChanged (juce::Label* label)
{
    // The match is on the whole text and case-sensitive; among duplicates the first row wins.
    const int row = m_texts.indexOf (label->getText(), false);
    if (row >= 0)
    {
        selectRow (row, false, true);
    }
    if (auto* parent = getParentComponent())
        parent->repaint();
}
