#pragma once
#include <juce_core/juce_core.h>

// One paper of the page settings' paper box: portrait width and height in inches.
struct TPaperSize
{
    float width;
    float height;
};

constexpr int kNumPaperSizes = 14;
constexpr int kCustomPaper = 13;
extern const TPaperSize gPaperSizes[kNumPaperSizes];

// "Letter" ... "Custom"; an empty text outside 0..13.
juce::String GetPaperSizeName (int index);
// The first row whose inch width and height equal the given ones exactly; 13 ("Custom") when none.
int FindPaperSize (float width, float height);
// Page units (1/1200 inch) of an inch value as the page settings store it: truncated.
int PaperInchesToUnits (float inches);
// The first row whose page units equal (width, height); 13 when none.
int FindPaperSizeUnits (int width, int height);
// Writes the inch width and height of the system's default paper (libpaper's paper name:
// PAPERSIZE, PAPERCONF, /etc/papersize); writes nothing when none is set or it is not a paper
// of the table.
void GetDefaultPaperSize (float out[2]);
