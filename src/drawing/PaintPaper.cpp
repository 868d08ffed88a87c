/*
 * Sets a Graphics fill to one of the papers in a table: a flat colour or a tiled texture. One
 * texture is cached at a time, with its index beside it. Both are globals without a lock, and
 * PaintPaper and ReleasePaperTexture change them together.
 */
#include "drawing/PaintPaper.h"
#include <memory>
#include "app/Helpers.h"

int32_t gPaperIndex = 0;
int32_t gPaperTextureIndex = -1;

namespace
{
std::unique_ptr<juce::Image> gPaperTexture;

struct TPaperRow
{
    const char* name;
    const char* resource;
};
constexpr TPaperRow kPapers[kNumPapers] = {
    { "White", nullptr },
    { "Light Grey", nullptr },
    { "Grey Stone", "Paper_Grey_Stone_png" },
    { "Off White", "Paper_Off_White_png" },
    { "White Rough", "Paper_White_Rough_png" },
    { "White Grainy", "Paper_White_Grainy_png" },
    { "White Rippled", "Paper_White_Rippled_png" },
    { "White Cotton", "Paper_White_Cotton_png" },
    { "Buff", "Paper_Buff_png" },
    { "Buff Recycled", "Paper_Buff_Recycled_png" },
    { "Cream", "Paper_Cream_png" },
    { "White Cream", "Paper_White_Cream_png" },
    { "Moca Cream", "Paper_Moca_Cream_png" },
    { "Old Rice", "Paper_Old_Rice_png" },
    { "White Rice", "Paper_White_Rice_png" },
    { "Silk", "Paper_Silk_png" },
    { "Old Paper", "Paper_Old_Small_png" },
};
} // namespace

TPaperInfo GetPaperInfo (int index)
{
    if (! juce::isPositiveAndBelow (index, kNumPapers))
        index = 0;
    return { TRANS (kPapers[index].name), kPapers[index].resource };
}

void PaintPaper (juce::Graphics& g, int paper)
{
    // Kept as given, even when it is out of range and painted white.
    gPaperIndex = paper;
    if (paper == 1)
    {
        g.setColour (juce::Colour (0xffeeeeeeu));
        return;
    }
    if (paper >= 2 && paper < kNumPapers)
    {
        // The index is recorded even when the image turns out invalid, so a missing texture is not
        // looked up again on every paint.
        if (paper != gPaperTextureIndex)
        {
            gPaperTextureIndex = paper;
            gPaperTexture = std::make_unique<juce::Image> (GetResourceImage (kPapers[paper].resource));
        }
        if (gPaperTexture != nullptr && gPaperTexture->isValid())
        {
            g.setTiledImageFill (*gPaperTexture, 0, 0, 1.0f);
            return;
        }
    }
    g.setColour (juce::Colours::white);
}

void ReleasePaperTexture()
{
    gPaperTexture.reset();
    // With -1 no texture index matches, so even the same paper is loaded afresh.
    gPaperTextureIndex = -1;
}
