#pragma once
#include <vector>
#include "controls/CPane.h"

// What the item list draws: texts at baselines and lines, in palette colours (0 black, 1 red,
// 10 light grey). The paint builds the list afresh and draws it, so a test can read it.
struct TListText
{
    enum Align { kLeft, kRight, kCentre };
    juce::String text;
    int x = 0, y = 0; // y is the baseline
    Align align = kLeft;
    int colour = 0;
};

struct TListLine
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int colour = 10;
};

struct TListDrawing
{
    std::vector<TListText> texts;
    std::vector<TListLine> lines;
    const TListText* Find (const juce::String& text) const;
    // Texts whose baseline is y, left to right as added.
    std::vector<const TListText*> OnRow (int y) const;
};

// Shared by the header and the list: the UI font and the palette colours.
namespace ListDrawing
{
juce::Font Font();
juce::Colour Colour (int index);
void Draw (juce::Graphics& g, const TListDrawing& d);
} // namespace ListDrawing

// The records of the cursor's track bar, one row per item and per note head.
class CListView : public CPane
{
public:
    static constexpr int kColumnLines[8] = { 100, 210, 242, 274, 306, 338, 370, 402 };

    CListView();
    // The rows of the active score's cursor track bar that fit in `height` pixels.
    static TListDrawing BuildRows (int height);
    // "bbb:ccc": the beat number from 1 and the clock inside the beat, three digits each.
    static juce::String BeatClockText (int clock, int beatLength);
    void paint (juce::Graphics& g) override;
};
