/*
 * Checks chord naming in both directions and chord recognition: names are built from frames, text
 * is split into root, kind and bass, and sets of pitches are looked up in a small library. Names
 * depend on global state, namely the document layer's options, the shown score and the note name
 * preference, so a test that builds names first creates an OptionsGuard, which also leaves no
 * score shown until the test sets one.
 */
#include <gtest/gtest.h>
#include "libraries/CGuitarLib.h"
#include "commands/CurrentRecords.h"
#include "libraries/ChordKinds.h"
#include "libraries/ChordNames.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "score/CScore.h"

namespace
{
// Restores the document layer's naming options (kept without a score) after a test.
struct OptionsGuard
{
    // Must stay the first member: members are initialised in order, and the Read calls below clear
    // gActiveScore.
    CScore* shown = gActiveScore;
    bool halfDim = Read (&CDocManager::GetChordHalfDim), omitSus4 = Read (&CDocManager::GetOmitSus4),
         replaceOmit = Read (&CDocManager::GetReplaceOmit);
    // The score pointer goes back last, since the setters must run with no score shown to reach
    // the options that were read.
    ~OptionsGuard()
    {
        gActiveScore = nullptr;
        gDocManager.SetChordHalfDim (halfDim);
        gDocManager.SetOmitSus4 (omitSus4);
        gDocManager.SetReplaceOmit (replaceOmit);
        gActiveScore = shown;
    }
    bool Read (bool (CDocManager::*get)())
    {
        gActiveScore = nullptr;
        return (gDocManager.*get)();
    }
};

// Root and bass count semitones from C, so 4 is E and 8 is G#. A bass equal to the root gives a
// name without a slash.
CGuitarFrame Chord (int root, int kind, int bass)
{
    CGuitarFrame f;
    f.root = (uint8_t) root;
    f.type = (uint8_t) kind;
    f.bass = (uint8_t) bass;
    f.uniqueID = (int16_t) GetChordKindMask (kind);
    return f;
}

juce::String Name (CGuitarLib& lib, const CGuitarFrame& f)
{
    juce::String s;
    BuildChordName (s, lib, f, nullptr);
    return s;
}
} // namespace

TEST (ChordNames, BuiltNames)
{
    OptionsGuard guard;
    CGuitarLib lib;
    struct Case
    {
        int root, kind, bass;
        const char* name;
    };
    const Case cases[] = {
        { 0, 42, 0, "Cm7" },     { 0, 51, 0, "Cma7" },       { 0, 0, 0, "C" },         { 0, 25, 0, "C7 sus4" },
        { 4, 16, 8, "E7/G#" },   { 0, 39, 0, "Cm ma7" },     { 0, 4, 0, "Cdim7" },     { 0, 2, 0, "Caug" },
        { 0, 9, 0, "Cadd9" },    { 0, 10, 0, "Comit3" },     { 9, 1, 4, "Am/E" },      { 0, 43, 0, "Cm7 b5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Name (lib, Chord (c.root, c.kind, c.bass)), c.name) << c.kind;

    // The same string takes the whole name and the root part; the root part is what must remain in
    // it.
    juce::String root, kind, bass;
    BuildChordName (root, lib, Chord (4, 16, 8), nullptr, &root, &kind, &bass);
    EXPECT_EQ (root, "E");
    EXPECT_EQ (kind, "7");
    EXPECT_EQ (bass, "G#");
}

TEST (ChordNames, OptionsAndSpellings)
{
    OptionsGuard guard;
    CGuitarLib lib;
    // Each option stays on for the checks after it.
    gDocManager.SetReplaceOmit (true);
    EXPECT_EQ (Name (lib, Chord (0, 10, 0)), "Cno3");
    gDocManager.SetChordHalfDim (true);
    EXPECT_EQ (Name (lib, Chord (0, 43, 0)), "Chalf-dim");
    gDocManager.SetOmitSus4 (true);
    EXPECT_EQ (Name (lib, Chord (0, 25, 0)), "C7 sus");

    // The shown score's words win over the library's.
    CScore score;
    // Each entry picks a word by index: here entry 1 turns "m" into "-", entry 2 "ma" into "^" and
    // entry 4 "aug" into "+".
    score.m_chordSpelling[1] = 3;
    score.m_chordSpelling[2] = 5;
    score.m_chordSpelling[4] = 1;
    score.m_bHalfDim = true;
    gActiveScore = &score;
    EXPECT_EQ (Name (lib, Chord (0, 39, 0)), "C- ^7");
    EXPECT_EQ (Name (lib, Chord (0, 2, 0)), "C+");
    EXPECT_EQ (Name (lib, Chord (0, 78, 0)), juce::String::fromUTF8 ("C\xc3\x98"));
    // Indices from files can be anything: they fall back to the first word.
    score.m_chordSpelling[1] = 200;
    EXPECT_EQ (Name (lib, Chord (0, 1, 0)), "Cm");
    gActiveScore = nullptr;

    auto flat = Chord (10, 16, 2);
    flat.enharmonic = 1;
    // With both flags set the German names apply, 10 being B and 11 H; without the first flag 11
    // stays B. A pitch of -1 wraps round to 11.
    EXPECT_EQ (GetNoteName (10, true, false), "Bb");
    EXPECT_EQ (GetNoteName (10, true, true), "B");
    EXPECT_EQ (GetNoteName (11, true, true), "H");
    EXPECT_EQ (GetNoteName (11, false, true), "B");
    EXPECT_EQ (GetNoteName (-1, false, false), "B");
    // The guard does not cover this preference, so it is put back by hand.
    const int savedType = gPrefs.m_noteNameType;
    gPrefs.m_noteNameType = 1;
    EXPECT_EQ (Name (lib, flat), "B7/D");
    gPrefs.m_noteNameType = savedType;
}

TEST (ChordNames, Split)
{
    CGuitarLib lib;
    struct Case
    {
        const char* text;
        const char *root, *kind, *bass;
        bool hasBass;
    };
    // A slash starts a bass only when a note name follows: the 9 of "C6/9" stays in the kind,
    // while "C6/9/E" splits at its last slash. A lone trailing slash is dropped.
    const Case cases[] = {
        { "Bb7/D", "Bb", "7", "D", true }, { "C6/9", "C", "6/9", "", false }, { "Hm", "H", "m", "", false },
        { "Fx", "Fx", "", "", false },     { "Abbmaj7", "Abb", "maj7", "", false }, { "m7", "", "m7", "", false },
        { "", "", "", "", false },         { "G/", "G", "", "", false },        { "C6/9/E", "C", "6/9", "E", true },
    };
    for (const auto& c : cases)
    {
        // Filled beforehand so that an output left unwritten fails, even for empty text.
        juce::String root = "x", kind = "x", bass = "x";
        EXPECT_EQ (SplitChordName (lib, c.text, root, kind, bass), c.hasBass) << c.text;
        EXPECT_EQ (root, c.root) << c.text;
        EXPECT_EQ (kind, c.kind) << c.text;
        EXPECT_EQ (bass, c.bass) << c.text;
    }
}

TEST (ChordKinds, TableAndCorrectedMasks)
{
    EXPECT_EQ (GetChordTypeName (42), "minor7");
    EXPECT_EQ (GetChordTypeName (84), "");
    EXPECT_EQ (GetChordTypeName (-1), "");
    juce::String k, d1, d2;
    GetChordKindInfo (54, k, d1, d2);
    EXPECT_EQ (k, "major-seventh");
    EXPECT_EQ (d1, "major-sixth");
    EXPECT_EQ (d2, "9");
    GetChordKindInfo (99, k, d1, d2);
    EXPECT_TRUE (k.isEmpty());
    // Every kind has its root, so every kind can be recognised.
    for (int kind = 0; kind < kNumChordKinds; ++kind)
        EXPECT_TRUE ((GetChordKindMask (kind) & 1) != 0) << kind;
    // Bit n stands for the note n semitones above the root: 0x513 has bits 0, 1, 4, 8 and 10,
    // while the legacy 0x2A2 has 1, 5, 7 and 9 and so lacks the root.
    EXPECT_EQ (GetChordKindMask (23), 0x513);
    EXPECT_EQ (GetChordKindLegacyMask (23), 0x2A2);
    EXPECT_EQ (GetChordKindLegacyMask (0), 0x091);
}

TEST (ChordRecognition, FromPitches)
{
    OptionsGuard guard;
    CGuitarLib lib;
    // Empties the library, so the indices expected below follow the order of the list: 0 is C, 1
    // is C/E, 2 is Dm.
    lib.DeleteItem (0);
    for (auto c : { Chord (0, 0, 0), Chord (0, 0, 4), Chord (2, 1, 2), Chord (0, 5, 0), Chord (0, 43, 0),
                    Chord (0, 78, 0) })
        lib.AddFrame (c);
    int root = -1, bass = -1, mask = -1;
    const int major[] = { 60, 64, 67 };
    EXPECT_EQ (lib.RecognizeChord (major, 3, root, bass, mask), 0);
    EXPECT_EQ (root, 0);
    EXPECT_EQ (bass, 0);
    EXPECT_EQ (mask, 0x091);

    // The lowest note, 64, gives bass 4, so the C/E entry is preferred to plain C.
    const int inversion[] = { 64, 67, 72 };
    EXPECT_EQ (lib.RecognizeChord (inversion, 3, root, bass, mask), 1);
    EXPECT_EQ (bass, 4);

    // A third alone is enough: 4 semitones find the major chord, 3 the minor one.
    const int twoNotes[] = { 60, 64 };
    EXPECT_EQ (lib.FindChordIndex (60, twoNotes, 2), 0);
    const int minorThird[] = { 62, 65 };
    EXPECT_EQ (lib.FindChordIndex (62, minorThird, 2), 2);
    const int second[] = { 60, 62 };
    EXPECT_EQ (lib.FindChordIndex (60, second, 2), -1); // stays 0x005, no sus2 added
    const int single[] = { 48 };
    EXPECT_EQ (lib.FindChordIndex (48, single, 1), 0);

    const int halfDim[] = { 60, 63, 66, 70 };
    EXPECT_EQ (lib.FindChordIndex (60, halfDim, 4), 4);
    // 72 repeats the root an octave up, adding no new pitch class, yet five notes select entry 5
    // instead of 4. With the option on, four notes do too.
    const int halfDimFive[] = { 60, 63, 66, 70, 72 };
    EXPECT_EQ (lib.FindChordIndex (60, halfDimFive, 5), 5);
    gDocManager.SetChordHalfDim (true);
    EXPECT_EQ (lib.FindChordIndex (60, halfDim, 4), 5);

    const int nothing[] = { 61 };
    EXPECT_EQ (lib.RecognizeChord (nothing, 1, root, bass, mask), -1);
    EXPECT_EQ (lib.RecognizeChord (nothing, 0, root, bass, mask), -1);
}
