/*
 * Connects a JUCE table list to the dialog that owns it. The list asks this object, its model, for
 * rows, cells and clicks, and each drawing request or click is passed to whatever Owner finds at
 * that moment.
 */
#include "controls/CDlgTable.h"
#include "controls/CDialog.h"
#include "controls/CDlgTableHeaderComponent.h"

CDlgTable::CDlgTable()
{
    m_list.setModel (this);
    m_list.setHeader (std::make_unique<CDlgTableHeaderComponent>());
    m_list.setHeaderHeight (20);
    m_list.setRowHeight (18);
    m_list.setLookAndFeel (&m_lookAndFeel);
    m_list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentWhite);
    addAndMakeVisible (m_list);
}

CDlgTable::~CDlgTable()
{
    // The list is a member and outlives this body, so it drops its pointers to the model and the
    // look and feel while both still exist.
    m_list.setModel (nullptr);
    m_list.setLookAndFeel (nullptr);
}

CDialog* CDlgTable::Owner() const
{
    // Looked up at each call, so the owner may be set, or the table added to a dialog, after
    // construction.
    return m_owner != nullptr ? m_owner : dynamic_cast<CDialog*> (getParentComponent());
}

void CDlgTable::paint (juce::Graphics& g)
{
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, getWidth(), getHeight(), 2, juce::Colours::grey, juce::Colours::white, true,
                                     true);
}

// Two pixels on each side stay free for the bevel that paint draws.
void CDlgTable::resized() { m_list.setBounds (getLocalBounds().reduced (2)); }

void CDlgTable::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    if (auto* owner = Owner())
        owner->PaintTableRow (g, row, width, height, selected);
}

void CDlgTable::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    if (auto* owner = Owner())
        owner->PaintTableCell (g, row, columnId, width, height, selected);
}

void CDlgTable::cellClicked (int row, int columnId, const juce::MouseEvent& e)
{
    // The position is converted to the list's coordinates, so the dialog gets one origin whichever
    // row was clicked.
    if (auto* owner = Owner())
        owner->TableCellClicked (row, columnId, e.getEventRelativeTo (&m_list).getPosition(), e.mods);
}
