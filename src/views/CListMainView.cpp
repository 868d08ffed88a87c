/*
 * Stacks the header over the list: the header keeps its constant height and the list takes the
 * rest.
 */
#include "views/CListMainView.h"

CListMainView::CListMainView()
{
    addAndMakeVisible (m_header);
    addAndMakeVisible (m_list);
}

void CListMainView::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xFFEEEEEEu)); }

void CListMainView::resized()
{
    m_header.setBounds (0, 0, getWidth(), CListHeader::kHeight);
    m_list.setBounds (0, CListHeader::kHeight, getWidth(), getHeight() - CListHeader::kHeight);
}
