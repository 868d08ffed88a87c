#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>

class CBar;
class CScoreTask;

// The position under the mouse in the linear views. LinearXToPosition fills bar, beat, tick and
// clock; the lanes fill pitch and staff.
struct TLanePos
{
    int32_t bar = 0;
    int32_t beat = 0;
    int32_t tick = 0;   // clocks into the beat
    int32_t clock = 0;  // clocks into the measure, a pickup's offset included
    int32_t pitch = 60;
    int32_t staff = 0;
};
extern TLanePos gLanePos;

// A colour brightened by a (each channel 255 - (255 - c) / (1 + a)) or darkened by a (c / (1 + a)).
juce::Colour LinearBrighter (juce::Colour c, float a);
juce::Colour LinearDarker (juce::Colour c, float a);

// The linear views' horizontal zoom (2..200; a clock is zoom / 200 pixels wide). The graphic
// viewport keeps it; without one it is 20.
int GetLinearZoom();
// True while the linear views follow the score's own measure widths (scroll mode with the score
// above them).
bool IsLinearAligned();
// Width of measure i of the active score in the linear views at a zoom, never below 1 pixel.
float CalcLinearBarWidth (int i, float zoom);
// Writes every measure's m_linearX (from x 2) and m_linearWidth; answers the total width
// (the 2-pixel margin left out), 0 without a score.
int LayoutLinearBars (float zoom);
// The measure position under x, from the measures as last laid out (laid out again at the
// linear zoom when the score or its measure count changed since).
TLanePos LinearXToPosition (int x);
// x in the linear views of a clock of a measure (pickup offset included in the clock).
float LinearClockToX (const CBar& bar, int clock);
// The index of the measure under x (the last one past the end), -1 without a score.
int LinearBarAtX (float x);

// A snapshot task "name" of the current track's current measure, already on the undo list, that
// repaints the linear views with its updates; null without a score.
CScoreTask* BeginLinearTask (const juce::String& name);
// The arrow-key nudge of the linear views: the selected heads' played times move by one pixel's
// worth of clocks, at most one step per 100 ms while the key is held, as one "Nudge". False when
// nothing is selected or the key is not a left or right arrow.
bool NudgeSelection (const juce::KeyPress& key);
