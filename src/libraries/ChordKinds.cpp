/*
 * Holds the fixed table of 84 chord kinds with the word and note-name lists that go with it, and
 * answers bounds-checked lookups on them. A kind is its position in the table, and BuildChordName
 * refers to kinds 43 and 78 by number, so rows must keep their order. The lists of spellings are
 * reached through one table of lists, indexed by EChordWordList. Nothing here changes at run time,
 * so the lookups can be called in any order.
 */
#include "libraries/ChordKinds.h"
#include "app/TPreferences.h"

// Masks of kinds 23, 36, 38, 45, 65, 70, 71 and 77 are the intervals their names spell;
// their first published masks lacked the root or a defining tone (see kLegacyMasks).
const TChordKind gChordKinds[kNumChordKinds] = {
    { "major", 0x091, "major", "", "" },
    { "minor", 0x089, "minor", "", "" },
    { "aug", 0x111, "augmented", "", "" },
    { "dim", 0x049, "diminished", "", "" },
    { "dim7", 0x249, "diminished-seventh", "", "" },
    { "sus2", 0x085, "suspended-second", "", "" },
    { "sus4", 0x0A1, "suspended-fourth", "", "" },
    { "sus2, sus4", 0x0A5, "suspended-second", "suspended-fourth", "" },
    { "add2", 0x093, "major", "2", "" },
    { "add9", 0x095, "major", "9", "" },
    { "omit3", 0x081, "major", "no 3", "" },
    { "omit5", 0x011, "major", "no 5", "" },
    { "add4", 0x0B1, "major", "4", "" },
    { "5", 0x081, "power", "", "" },
    { "6", 0x291, "major-sixth", "", "" },
    { "6/9", 0x295, "major-sixth", "9", "" },
    { "7", 0x491, "dominant", "", "" },
    { "7 b5", 0x451, "dominant", "b5", "" },
    { "7 b9", 0x493, "dominant", "b9", "" },
    { "7 #9", 0x499, "dominant", "#9", "" },
    { "7 #11", 0x4D1, "dominant", "#11", "" },
    { "7 b5#9", 0x459, "dominant", "b5", "#9" },
    { "7 b5b9", 0x453, "dominant", "b5", "b9" },
    { "7 b9#5", 0x513, "dominant", "b9", "#5" },
    { "7 b9#11", 0x4D3, "dominant", "b9", "#11" },
    { "7 sus4", 0x4A1, "dominant", "suspended-fourth", "" },
    { "9", 0x495, "dominant-ninth", "", "" },
    { "9 b5", 0x455, "dominant-ninth", "b5", "" },
    { "9 #11", 0x4D5, "dominant-ninth", "#11", "" },
    { "9 sus4", 0x4A5, "dominant-ninth", "suspended-fourth", "" },
    { "11", 0x4B5, "dominant-11th", "", "" },
    { "13", 0x615, "dominant-13th", "", "" },
    { "13 b5", 0x651, "dominant-13th", "b5", "" },
    { "13 b9", 0x693, "dominant-13th", "b9", "" },
    { "13 #9", 0x699, "dominant-13th", "#9", "" },
    { "13 #11", 0x655, "dominant-13th", "#11", "" },
    { "13 sus4", 0x6A5, "dominant-13th", "suspended-fourth", "" },
    { "minor add2", 0x08D, "minor", "2", "" },
    { "minor add9", 0x08D, "minor", "9", "" },
    { "minor maj7", 0x889, "minor", "major-seventh", "" },
    { "minor6", 0x289, "minor-sixth", "", "" },
    { "minor 6/9", 0x28D, "minor-sixth", "9", "" },
    { "minor7", 0x489, "minor-seventh", "", "" },
    { "minor7 b5", 0x449, "minor-seventh", "b5", "" },
    { "minor7 add4", 0x4A9, "minor-seventh", "4", "" },
    { "minor7 add11", 0x4A9, "minor-seventh", "11", "" },
    { "minor9", 0x48D, "minor-ninth", "", "" },
    { "minor9 b5", 0x44D, "minor-ninth", "b5", "" },
    { "minor9 maj7", 0xC8D, "minor-ninth", "major-seventh", "" },
    { "minor11", 0x42D, "minor-11th", "", "" },
    { "minor13", 0x68D, "minor-13th", "", "" },
    { "major7", 0x891, "major-seventh", "", "" },
    { "major7 b5", 0x851, "major-seventh", "b5", "" },
    { "major7 #5", 0x911, "major-seventh", "#5", "" },
    { "major7 6/9", 0xA95, "major-seventh", "major-sixth", "9" },
    { "major7 add9", 0x895, "major-seventh", "9", "" },
    { "major7 #11", 0x8D1, "major-seventh", "#11", "" },
    { "major9", 0x895, "major-ninth", "", "" },
    { "major9 sus4", 0x8A5, "major-ninth", "suspended-fourth", "" },
    { "major9 b5", 0x855, "major-ninth", "b5", "" },
    { "major9 #5", 0x995, "major-ninth", "#5", "" },
    { "major9 #11", 0x855, "major-ninth", "#11", "" },
    { "major13", 0xA95, "major-13th", "", "" },
    { "major13 b5", 0xA55, "major-13th", "b5", "" },
    { "major13 b9", 0xB93, "major-13th", "b9", "" },
    { "major13 b9b5", 0xA53, "major-13th", "b9", "b5" },
    { "major13 #11", 0xAD5, "major-13th", "#11", "" },
    { "aug7", 0x511, "augmented-seventh", "", "" },
    { "aug7 b9", 0x513, "augmented-seventh", "b9", "" },
    { "aug7 #9", 0x519, "augmented-seventh", "#9", "" },
    { "5 add6/9", 0x285, "power", "major-sixth", "9" },
    { "7 #5", 0x511, "dominant", "#5", "" },
    { "7 #5#9", 0x519, "dominant", "#5", "#9" },
    { "7 #11#9", 0x4D9, "dominant", "#11", "#9" },
    { "7 add4", 0x4B1, "dominant", "4", "" },
    { "7 add13", 0x691, "dominant", "13", "" },
    { "7 b5 omit3", 0x441, "dominant", "b5", "no 3" },
    { "aug9", 0x515, "augmented-ninth", "", "" },
    { "half-dim", 0x449, "half-diminished", "", "" },
    { "(#11)", 0x0D1, "major", "#11", "" },
    { "minor b13", 0x189, "minor", "b13", "" },
    { "minor maj9", 0x80D, "major-minor", "9", "" },
    { "(b5)", 0x033, "major", "b5", "" },
    { "7 b13", 0x511, "dominant", "b13", "" },
};

namespace
{
// A kind's position in gChordKinds with the former mask that goes with it. The pair is needed
// because a former mask alone is ambiguous: 0x513 belongs to kind 77 here but is the present mask
// of kinds 23 and 68.
struct TLegacyMask
{
    int kind;
    int mask;
};
// Kind 71, "7 #5", shows the difference: 0x911 sets bits 0, 4, 8 and 11, while its present 0x511
// sets 0, 4, 8 and 10. The kind numbers are table positions, so a row inserted before one of them
// in gChordKinds would shift them.
constexpr TLegacyMask kLegacyMasks[] = { { 23, 0x2A2 }, { 36, 0x255 }, { 38, 0x281 }, { 45, 0xC89 },
                                         { 65, 0x52B }, { 70, 0x205 }, { 71, 0x911 }, { 77, 0x513 } };

// Entry 0 is empty, so with index 0 a plain major chord shows its root alone.
const char* const kMajorWords[] = { "", "ma", "maj", "M", "MA", "MAJ", "^" };
const char* const kMinorWords[] = { "m", "mi", "min", "-" };
// The words of kMajorWords without the empty one, because "major7" with its word left out would
// read as a dominant "7".
const char* const kMajor7Words[] = { "ma", "maj", "M", "MA", "MAJ", "^" };
// The sus, add and omit lists are picked by one shared index, so their entries must stay in step:
// 0 lower case, 1 upper case.
const char* const kSusWords[] = { "sus", "SUS" };
const char* const kAddWords[] = { "add", "ADD" };
const char* const kOmitWords[] = { "omit", "OMIT" };
// Aug, dim and half-dim share one index as well: entry 0 is the word, entry 1 the sign.
const char* const kAugWords[] = { "aug", "+" };
const char* const kDimWords[] = { "dim", "o" };
// ParseChordNameParts asks for entry 1 by number to recognise the typed sign, so that entry must
// keep its place.
const char* const kHalfDimWords[] = { "half-dim", "\xc3\x98" }; // U+00D8

struct TWordList
{
    const char* const* words;
    int count;
};
// N is deduced from the array, so a word added to a list is counted without a second edit.
template <size_t N>
constexpr TWordList List (const char* const (&w)[N])
{
    return { w, (int) N };
}
// Rows follow the order of EChordWordList. A new enum value needs its row here too: a missing one
// would be zero-filled, and GetChordWord would then read entry 0 through a null pointer.
const TWordList kWordLists[kNumChordWordLists] = { List (kMajorWords), List (kMinorWords), List (kMajor7Words),
                                                   List (kSusWords),   List (kAddWords),   List (kOmitWords),
                                                   List (kAugWords),   List (kDimWords),   List (kHalfDimWords) };

const char* const kSharpNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const char* const kFlatNames[12] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
// Differs from kFlatNames only at pitch classes 10 and 11.
const char* const kGermanFlatNames[12] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "B", "H" };
} // namespace

juce::String GetChordTypeName (int kind)
{
    return juce::isPositiveAndBelow (kind, kNumChordKinds) ? juce::String (gChordKinds[kind].name) : juce::String();
}

int GetChordKindMask (int kind)
{
    return juce::isPositiveAndBelow (kind, kNumChordKinds) ? (int) gChordKinds[kind].mask : 0;
}

// Searches the short list first and falls back to GetChordKindMask, so a kind outside the table
// answers 0 here too.
int GetChordKindLegacyMask (int kind)
{
    for (const auto& m : kLegacyMasks)
        if (m.kind == kind)
            return m.mask;
    return GetChordKindMask (kind);
}

void GetChordKindInfo (int kind, juce::String& kindValue, juce::String& degree1, juce::String& degree2)
{
    // Cleared before the range check, so an unknown kind does not leave the caller's earlier texts
    // in place.
    kindValue = degree1 = degree2 = {};
    if (! juce::isPositiveAndBelow (kind, kNumChordKinds))
        return;
    kindValue = gChordKinds[kind].xmlKind;
    degree1 = juce::String::fromUTF8 (gChordKinds[kind].degree1);
    degree2 = juce::String::fromUTF8 (gChordKinds[kind].degree2);
}

juce::String GetChordWord (int list, int index)
{
    if (! juce::isPositiveAndBelow (list, (int) kNumChordWordLists))
        return {};
    const auto& l = kWordLists[list];
    // The lists differ in length, seven major words but four minor ones, so an index that fits one
    // can be past the end of another.
    if (! juce::isPositiveAndBelow (index, l.count))
        index = 0;
    // The half-diminished sign is stored as two UTF-8 bytes and has to be decoded into one
    // character.
    return juce::String::fromUTF8 (l.words[index]);
}

juce::String GetNoteName (int pitchClass, bool bFlat, bool germanNames)
{
    // In C++ the remainder keeps the sign of the dividend, so -1 % 12 is -1; adding 12 and taking
    // the remainder again gives 11.
    const int pc = ((pitchClass % 12) + 12) % 12;
    if (! bFlat)
        return kSharpNames[pc];
    return germanNames ? kGermanFlatNames[pc] : kFlatNames[pc];
}
