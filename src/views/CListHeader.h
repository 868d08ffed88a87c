#pragma once
#include "controls/CPane.h"
#include "views/CListView.h"

// The item list's header: the cursor measure's widths and length, then the column titles.
class CListHeader : public CPane
{
public:
    static constexpr int kHeight = 30;
    CListHeader();
    static TListDrawing BuildHeader (int width, int height);
    void paint (juce::Graphics& g) override;
};
