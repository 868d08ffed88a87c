/*
 * Checks the pitch helper gPitchUtil: staff positions against MIDI pitches, pitch names written
 * and read, and transposition of keys, notes and whole intervals. Most tests walk a table of
 * cases, and key, clef and naming style are handed in with each call. Notes are often passed as a
 * step from 0 for C to 6 for B with an accidental code, and the functions change both in place.
 * Each case therefore starts from fresh variables, unless the result of one call is meant to feed
 * the next.
 */
#include <gtest/gtest.h>
#include "items/CPitchUtil.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"

TEST (CPitchUtil, PitchAndStaffPosition)
{
    // The arguments are pitch, clef and key. Positions count lines and spaces from the middle
    // line, so middle C is at -6 in clef 0 and at 6 in clef 1.
    EXPECT_EQ (gPitchUtil.PitchToSPos (60, 0, 0), -6);
    EXPECT_EQ (gPitchUtil.PitchToSPos (60, 1, 0), 6);
    EXPECT_EQ (gPitchUtil.PitchToSPos (60, 0, 8), -6);
    EXPECT_EQ (gPitchUtil.PitchToSPos (71, 0, 12), 0);
    // Keys 1 to 7 have that many flats, and from 8 on the sharps begin with one. In seven flats
    // pitch 59 is written as C flat, so it takes the position of C.
    EXPECT_EQ (gPitchUtil.PitchToSPos (59, 0, 7), -6);
    EXPECT_EQ (gPitchUtil.SPosToPitch (-6, 0, 0), 60);
    EXPECT_EQ (gPitchUtil.SPosToPitch (0, 0, 2), 70);
    EXPECT_EQ (gPitchUtil.SPosToPitch (-4, 0, 15), 63);
    // Every pitch survives the round trip in every key and clef.
    for (int key = 0; key < 15; ++key)
        for (int clef = 0; clef < 14; ++clef)
            for (int p = 0; p < 128; p += 7)
            {
                // Steps of seven semitones reach all twelve pitch classes with only 19 pitches for
                // each key and clef.
                const int pos = gPitchUtil.PitchToSPos (p, clef, key);
                int keyPitch = 0, keyCode = 0;
                gPitchUtil.SPosToPitchEx (pos, clef, key, &keyPitch, &keyCode);
                // Only pitches the key writes without an accidental can come back from the
                // position alone. An altered pitch shares its position with the key's own note.
                if (gPitchUtil.GetKeyAccidental (p, key) == 0)
                {
                    EXPECT_EQ (keyPitch, p) << key << " " << clef << " " << p;
                }
            }
}

TEST (CPitchUtil, FarPositionsFoldIntoMidiRangeKeepingPitchClass)
{
    // Position -80 lies 74 steps below middle C and is an F, which would be pitch -67. Whole
    // octaves are added until it is 5. In the same way 80 is an E, 208 unfolded, and comes down to
    // 124.
    const int low = gPitchUtil.SPosToPitch (-80, 0, 0);
    const int high = gPitchUtil.SPosToPitch (80, 0, 0);
    EXPECT_TRUE (low >= 0 && low <= 11);
    EXPECT_TRUE (high >= 116 && high <= 127);
    const int pc[7] = { 0, 2, 4, 5, 7, 9, 11 };
    EXPECT_EQ (low % 12, pc[gPitchUtil.GetSPosDegree (-80, 0, 0)]);
    EXPECT_EQ (high % 12, pc[gPitchUtil.GetSPosDegree (80, 0, 0)]);
}

TEST (CPitchUtil, PitchTextByStyleAndMiddleC)
{
    struct Case { int pitch, key, style, middleC; const char* text; };
    // The last number sets the octave written for middle C: 3, 4 or 5 for 0, 1 and 2. Style 1
    // calls pitch 70 B and 71 H, the German way, and style 2 uses syllables such as re.
    const Case cases[] = { { 61, 0, 0, 1, "C#4" }, { 61, 0, 0, 0, "C#3" }, { 61, 0, 0, 2, "C#5" }, { 70, 2, 1, 1, "B4" },
                           { 71, 0, 1, 1, "H4" },  { 62, 0, 2, 1, "re4" }, { 0, 0, 0, 1, "C-1" }, { 66, 8, 0, 1, "F#4" },
                           { 71, 1, 0, 1, "B4" } };
    for (const auto& c : cases)
        EXPECT_EQ (gPitchUtil.GetPitchText (c.pitch, c.key, c.style, c.middleC), juce::String (c.text)) << c.text;
}

TEST (CPitchUtil, ParsePitchText)
{
    struct Case { const char* text; int style; int pitch; };
    // Digits alone are the pitch itself. C without an octave gives 0, and C flat can't go below
    // that. The last cases hold the result between 0 and 127 even when the octave is too large for
    // an int.
    const Case cases[] = { { "c#4", 0, 61 }, { "Bb3", 0, 58 }, { "B3", 1, 58 }, { "H3", 1, 59 }, { "sol4", 2, 67 },
                           { "64", 0, 64 },  { "C", 0, 0 },    { "Cb", 0, 0 },  { "G9", 0, 127 },
                           // out-of-range input is clamped, not passed on
                           { "300", 0, 127 }, { "-5", 0, 0 }, { "C99999999999", 0, 127 }, { "", 0, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (gPitchUtil.ParsePitchText (c.text, c.style, 1), c.pitch) << c.text;
}

TEST (CPitchUtil, KeysAndKeyChanges)
{
    EXPECT_EQ (gPitchUtil.TransposeKey (0, 7), 8);
    EXPECT_EQ (gPitchUtil.TransposeKey (8, -7), 0);
    // Eleven semitones up from C is written as C flat with seven flats, not as B with five sharps.
    EXPECT_EQ (gPitchUtil.TransposeKey (0, 11), 7);
    struct Case { int from, to, count; };
    // Between sharps and flats both signatures count: three sharps to two flats makes 3 + 2 = 5.
    // Within one kind the larger signature decides, so two flats to one flat gives 2.
    for (auto c : { Case { 10, 2, 5 }, Case { 2, 1, 2 }, Case { 3, 0, 3 }, Case { 8, 9, 2 }, Case { 15, 15, 3 } })
        EXPECT_EQ (gPitchUtil.GetKeyChangeCount (c.from, c.to), c.count) << c.from << "->" << c.to;
}

TEST (CPitchUtil, TransposeByInterval)
{
    struct Case { int step, code, interval, outStep, outCode, semis; };
    // The codes follow from the semitones: 1 is a sharp, 2 a flat, 3 a natural, 4 a double sharp
    // and 5 a double flat. C moved by interval 2 reaches D but no semitone, so D must be doubly
    // flat. Steps may leave the octave, as -4 does.
    const Case cases[] = { { 0, 0, 2, 1, 5, 0 }, { 0, 0, 3, 1, 2, 1 }, { 0, 0, -12, -4, 3, -7 }, { 2, 4, 1, 3, 4, 1 },
                           { 0, 0, 4, 1, 3, 2 } };
    for (const auto& c : cases)
    {
        int step = c.step, code = c.code;
        EXPECT_EQ (gPitchUtil.TransposeByInterval (&step, &code, c.interval), c.semis) << c.interval;
        EXPECT_EQ (step, c.outStep) << c.interval;
        EXPECT_EQ (code, c.outCode) << c.interval;
    }
}

TEST (CPitchUtil, DiatonicAndKeyTransposition)
{
    int step = 6, code = 0;
    // Key 1 has B flat, so a plain B stands a semitone above the key's own note. One step up keeps
    // that distance and gives C sharp, with the step wrapping from 6 to 0.
    gPitchUtil.TransposeStepInKey (&step, &code, 1, 1, false);
    EXPECT_EQ (step, 0);
    EXPECT_EQ (code, 1);
    step = 5, code = 0;
    gPitchUtil.TransposeStepInKey (&step, &code, 1, 1, false);
    EXPECT_EQ (step, 6);
    EXPECT_EQ (code, 2);

    // E (treble, position -4) from C major to D major.
    int pos = -4;
    code = 0;
    // E becomes F sharp, which D major writes without an accidental, so the code stays 0. The last
    // argument is the direction: downwards the same note lies 10 semitones and six positions
    // lower.
    EXPECT_EQ (gPitchUtil.TransposeHeadToKey (&pos, &code, 0, 0, 9, 1), 2);
    EXPECT_EQ (pos, -3);
    pos = -4, code = 0;
    EXPECT_EQ (gPitchUtil.TransposeHeadToKey (&pos, &code, 0, 0, 9, -1), -10);
    EXPECT_EQ (pos, -10);
    pos = -4, code = 4;
    gPitchUtil.TransposeHeadToKey (&pos, &code, 0, 0, 9, 1);
    EXPECT_EQ (code, 4);
}

TEST (CPitchUtil, EnharmonicRespellingRoundTrips)
{
    // C sharp becomes D flat, and the second call takes that result back to C sharp. B turns into
    // C flat, while a plain D stays as it is.
    int step = 0, code = 1;
    gPitchUtil.RespellEnharmonic (&step, &code);
    EXPECT_EQ (step, 1);
    EXPECT_EQ (code, 2);
    gPitchUtil.RespellEnharmonic (&step, &code);
    EXPECT_EQ (step, 0);
    EXPECT_EQ (code, 1);
    step = 6, code = 0;
    gPitchUtil.RespellEnharmonic (&step, &code);
    EXPECT_EQ (step, 0);
    EXPECT_EQ (code, 2);
    step = 1, code = 0;
    gPitchUtil.RespellEnharmonic (&step, &code);
    EXPECT_EQ (step, 1);
    EXPECT_EQ (code, 0);
}

TEST (CPitchUtil, RootDegreeText)
{
    // The text is changed as well: the root is replaced by its degree and the rest, here the 7, is
    // kept.
    juce::String text ("Bb7");
    EXPECT_EQ (gPitchUtil.GetRootDegreeText (text, 0), "7b");
    EXPECT_EQ (text, "7b7");
    juce::String c ("C");
    EXPECT_EQ (gPitchUtil.GetRootDegreeText (c, 8), "4");
}

TEST (CPitchUtil, TextFormsFollowTheMiddleCGiven)
{
    for (int m : { 0, 1, 2 })
    {
        EXPECT_EQ (gPitchUtil.GetPitchText (61, 0, 0, m), juce::String ("C#") + juce::String (3 + m));
        EXPECT_EQ (gPitchUtil.ParsePitchText ((juce::String ("C#") + juce::String (3 + m)).toRawUTF8(), 0, m), 61);
    }
}
