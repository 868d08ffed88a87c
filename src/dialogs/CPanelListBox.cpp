/*
 * Draws one browser column and passes its newly selected row to the parent CBrowsePane.
 * gBrowseGuard is shared by all columns and is held during RowSelected, so selections made in
 * there do not call back into it.
 */
#include "dialogs/CPanelListBox.h"
#include "dialogs/CBrowsePane.h"
#include "dialogs/CPickInstrument.h"

bool gBrowseGuard = false;

CPanelListBox::CPanelListBox()
{
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::ListBox::textColourId, juce::Colours::white);
}

void CPanelListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A row outside m_ids is not a folder, and one outside m_texts draws empty text.
    const bool folder = row >= 0 && row < m_ids.size() && m_ids[row] == -1;
    juce::Colour text = folder ? juce::Colours::white : juce::Colours::skyblue;
    if (selected)
    {
        g.setColour (juce::Colour (0xffeeeeeeu));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);
        text = juce::Colours::darkgrey;
    }
    g.setColour (text);
    g.drawText (row >= 0 && row < m_texts.size() ? m_texts[row] : juce::String(), 0, 0, width - 16, height,
                juce::Justification::centredLeft, true);
    if (folder)
    {
        // Centres the 8 high arrow: a row height of 20 puts its corners at y 6, 10 and 14.
        const float a = (float) ((height - 8) / 2);
        juce::Path arrow;
        arrow.addTriangle ((float) width - 10.0f, a, (float) width - 2.0f, a + 4.0f, (float) width - 10.0f, a + 8.0f);
        g.fillPath (arrow);
    }
}

void CPanelListBox::listBoxItemClicked (int row, const juce::MouseEvent& e) { CListBox::listBoxItemClicked (row, e); }

void CPanelListBox::selectedRowsChanged (int lastRowSelected)
{
    if (gBrowseGuard)
        return;
    CListBox::selectedRowsChanged (lastRowSelected);
    // Deselecting also arrives here, so the row must still be selected to be passed on.
    if (auto* browser = dynamic_cast<CBrowsePane*> (getParentComponent()); browser != nullptr && isRowSelected (lastRowSelected))
    {
        gBrowseGuard = true;
        browser->RowSelected (m_column, lastRowSelected);
        gBrowseGuard = false;
    }
}

void CPanelListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    // The click is handled before the dialog is told to end.
    listBoxItemClicked (row, e);
    if (gPickInstrument != nullptr)
        gPickInstrument->EndDialog (1);
}
