#include "items/CPitchUtil.h"
#include <juce_core/juce_core.h>

CPitchUtil gPitchUtil;

namespace
{
struct TClefSign
{
    int glyph;
    int sPos;
};
// treble, bass, C clefs on five lines, French violin, baritone F, octave clefs, percussion, tablature
constexpr TClefSign kClefs[14] = { { 0xE050, -2 }, { 0xE062, 2 },  { 0xE05C, 0 },  { 0xE05C, 2 }, { 0xE05C, -4 },
                                   { 0xE05C, -2 }, { 0xE05C, 4 },  { 0xE053, -2 }, { 0xE065, 2 }, { 0xE052, -2 },
                                   { 0xE064, 2 },  { 0xE069, 0 },  { 0xE06A, 0 },  { 0xE06D, 0 } };
} // namespace

int CPitchUtil::GetClefGlyph (int clef) const { return juce::isPositiveAndBelow (clef, 14) ? kClefs[clef].glyph : 0; }

int CPitchUtil::GetClefSPos (int clef) const { return juce::isPositiveAndBelow (clef, 14) ? kClefs[clef].sPos : 0; }
