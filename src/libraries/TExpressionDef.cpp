/*
 * Fills, names and compares expression templates as raw memory.
 */
#include "libraries/TExpressionDef.h"
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Helpers.h"

TExpressionDef::TExpressionDef()
{
    // Zeroes padding too, since SameBytes compares it; must run before the defaults below, which
    // it would wipe.
    std::memset (static_cast<void*> (this), 0, sizeof (*this));
    bDefault = 1;
    printText = 1;
    tempos[0] = tempos[1] = 12000;
    font = gDefaultTextFont;
    playback.Reset();
}

void TExpressionDef::SetName (const juce::String& s)
{
    // Clears the old name's tail, which SameBytes would otherwise count as a difference.
    std::memset (name, 0, sizeof (name));
    StringCopyStr (name, s, (int) sizeof (name));
}

juce::String TExpressionDef::GetName() const
{
    return juce::String::fromUTF8 (name, (int) strnlen (name, sizeof (name)));
}

bool TExpressionDef::SameBytes (const TExpressionDef& o) const { return std::memcmp (this, &o, sizeof (*this)) == 0; }
