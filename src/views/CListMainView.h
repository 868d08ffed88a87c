#pragma once
#include "controls/CPane.h"
#include "views/CListHeader.h"
#include "views/CListView.h"

// The item list window's content: the header on top, the list below.
class CListMainView : public CPane
{
public:
    CListMainView();
    void paint (juce::Graphics& g) override;
    void resized() override;
    CListHeader m_header;
    CListView m_list;
};
