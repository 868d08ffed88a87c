/*
 * Looks papers up by name or size through two parallel tables that share one row index. Sizes are
 * compared either as exact inches or as truncated page units, and both searches fall back to the
 * custom row.
 */
#include "panels/layout/PaperSizes.h"

// Row order must match kPaperNames; the zero row is kCustomPaper and stays last.
const TPaperSize gPaperSizes[kNumPaperSizes] = {
    { 8.5f, 11.0f },  { 11.0f, 17.0f }, { 8.5f, 14.0f },  { 11.69f, 16.54f }, { 8.27f, 11.69f },
    { 9.84f, 13.9f }, { 5.87f, 8.27f }, { 6.93f, 9.84f }, { 9.0f, 12.0f },    { 5.0f, 7.0f },
    { 5.75f, 8.25f }, { 8.5f, 13.0f },  { 9.0f, 11.0f },  { 0.0f, 0.0f },
};

namespace
{
const char* const kPaperNames[kNumPaperSizes] = { "Letter", "Tabloid", "Legal",  "A3",    "A4",     "B4",     "A5",
                                                  "B5",     "Concert", "Band",   "Hymn",  "Folio",  "Quarto", "Custom" };
} // namespace

juce::String GetPaperSizeName (int index)
{
    return juce::isPositiveAndBelow (index, kNumPaperSizes) ? TRANS (kPaperNames[index]) : juce::String();
}

int FindPaperSize (float width, float height)
{
    for (int i = 0; i < kNumPaperSizes; ++i)
        if (gPaperSizes[i].width == width && gPaperSizes[i].height == height)
            return i;
    return kCustomPaper;
}

// Truncation shows: 11.69f lies just below 11.69, so A4's height gives 14027, not 14028.
int PaperInchesToUnits (float inches) { return (int) ((double) inches * 1200.0); }

int FindPaperSizeUnits (int width, int height)
{
    for (int i = 0; i < kNumPaperSizes; ++i)
        if (PaperInchesToUnits (gPaperSizes[i].width) == width && PaperInchesToUnits (gPaperSizes[i].height) == height)
            return i;
    return kCustomPaper;
}

// PAPERSIZE wins over the file. The caller fills out beforehand, because an unknown name leaves it
// untouched.
void GetDefaultPaperSize (float out[2])
{
    juce::String name = juce::SystemStats::getEnvironmentVariable ("PAPERSIZE", {}).trim();
    if (name.isEmpty())
    {
        juce::File conf (juce::SystemStats::getEnvironmentVariable ("PAPERCONF", "/etc/papersize"));
        if (conf.existsAsFile() && conf.getSize() < 4096)
        {
            juce::StringArray lines;
            lines.addLines (conf.loadFileAsString());
            // The first line that is neither blank nor a # comment is the name.
            for (auto& l : lines)
                if (l.trim().isNotEmpty() && ! l.trim().startsWithChar ('#'))
                {
                    name = l.trim();
                    break;
                }
        }
    }
    // Stopping before kCustomPaper keeps the name "Custom" from writing a 0 by 0 paper.
    for (int i = 0; i < kCustomPaper; ++i)
        if (name.equalsIgnoreCase (kPaperNames[i]))
        {
            out[0] = gPaperSizes[i].width;
            out[1] = gPaperSizes[i].height;
            return;
        }
}
