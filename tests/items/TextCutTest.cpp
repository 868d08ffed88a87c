// Typed lyrics and chord-symbol texts are cut to their records' room on a character boundary.
#include <gtest/gtest.h>
#include <cstring>
#include "app/Helpers.h"
#include "items/CGuitarFrame.h"
#include "items/CLyric.h"

TEST (TextCutTest, LongTextsAreCutWholeCharactersAtATime)
{
    const juce::String wide = juce::String::fromUTF8 ("\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84"); // 9 x "Ä"
    // a chord symbol's own text keeps 15 bytes: seven two-byte letters, not seven and a half
    CGuitarFrame f;
    f.SetDefaults();
    f.SetText (wide);
    EXPECT_EQ (f.GetText(), wide.substring (0, 7));

    // a lyric syllable keeps 31 bytes and its terminator: "aa" and fifteen two-byte letters
    // would reach 32, so the last letter goes whole
    char room[64];
    std::memset (room, 'x', sizeof room);
    const juce::String syllable = "aa" + wide + wide;
    const int n = StringCopyStr (room, syllable, CLyric::kMaxText);
    EXPECT_LT (n, CLyric::kMaxText);
    EXPECT_EQ (juce::String::fromUTF8 (room, n), syllable.substring (0, 16));
}
