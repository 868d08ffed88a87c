/*
 * Checks the instrument table: finding a row by name, program or drum key, reading a row's texts
 * and picture, and finding a row by its sound id. The expected numbers are fixed row positions, so
 * inserting or moving a row in the table breaks these tests. The sound list has to be built before
 * a search in it can succeed.
 */
#include <gtest/gtest.h>
#include "libraries/InstrumentTable.h"

TEST (InstrumentTable, RowsByName)
{
    struct Case
    {
        const char* name;
        int program, drumKey, row;
    };
    // Numbering such as "1-2" or "II" does not prevent a match. Program 30 or 0 picks between two
    // rows for "Electric Guitar". The unknown name "zzz" is resolved through program 14 or drum
    // key 42, while an empty name gives row 0 even with program 5.
    const Case cases[] = {
        { "Violins 1-2", -1, -1, 40 }, { "Trumpet II", 0, -1, 60 },  { "Flute", 0, -1, 84 },
        { "Electric Guitar", 30, -1, 30 }, { "Electric Guitar", 0, -1, 29 }, { "zzz", 14, -1, 14 },
        { "zzz", -1, 42, 146 },        { "zzz", 99, 99, 0 },         { "", 5, -1, 0 },
        { "Horns III", 0, -1, 0 },     { "Wind Chimes", 0, -1, 195 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FindInstrumentByName (c.name, c.program, c.drumKey), c.row) << c.name << " " << c.program;
}

TEST (InstrumentTable, RowTextsAndPictures)
{
    EXPECT_EQ (GetInstrumentName (84), "Flute");
    // Valid rows run from 0 to 195. Indices on either side give an empty text or -1.
    EXPECT_EQ (GetInstrumentName (196), "");
    EXPECT_EQ (GetInstrumentImageName (-1), "");
    EXPECT_EQ (GetInstrumentProgram (84), 73);
    EXPECT_EQ (GetInstrumentProgram (150), -1);
    EXPECT_EQ (GetInstrumentProgram (500), -1);
    EXPECT_EQ (gInstrumentTable[185].drumKey, 81);
    EXPECT_EQ (gInstrumentTable[188].drumKey, 80);

    CStdArray<int> rows;
    GetInstrumentImageRows (rows);
    ASSERT_GT (rows.GetCount(), 0);
    EXPECT_EQ (rows[0], 72);
    int flutes = 0;
    juce::StringArray seen;
    for (int i = 0; i < rows.GetCount(); ++i)
    {
        // Each picture may be listed once only, however many rows share it.
        EXPECT_FALSE (seen.contains (GetInstrumentImageName (rows[i])));
        seen.add (GetInstrumentImageName (rows[i]));
        flutes += GetInstrumentImageName (rows[i]) == "Flute_01_png" ? 1 : 0;
        if (GetInstrumentImageName (rows[i]) == "Flute_01_png")
        {
            EXPECT_EQ (rows[i], 84);
        }
    }
    // The check for row 84 sits inside a condition, so this count proves that it ran, and ran
    // once.
    EXPECT_EQ (flutes, 1);
}

TEST (InstrumentTable, SoundIds)
{
    TInstrumentSoundList list;
    uint16_t target[8];
    ParseSoundWords ("strings.violin", target);
    // Searching a list that has not been built gives -1.
    EXPECT_EQ (FindInstrumentSound (list, target), -1);

    BuildInstrumentSounds (list);
    ASSERT_EQ (list.GetCount(), 196);
    // Building twice must still leave 196 records, so the second call replaces the first result
    // instead of appending to it.
    BuildInstrumentSounds (list);
    ASSERT_EQ (list.GetCount(), 196);
    EXPECT_STREQ (list[35].soundId, "guitar.bass.electric.fretless");
    EXPECT_STREQ (list[54].soundId, "voice.female.ah");
    EXPECT_STREQ (list[189].soundId, "unpitched.wood.high.castanets");

    EXPECT_EQ (FindInstrumentSound (list, juce::String ("unpitched.metal.hi-hat.closed")), 146);
    EXPECT_EQ (FindInstrumentSound (list, juce::String ("strings.viola")), 41);
    // Misspelt ids still find their row: "retless" leads to the same row 35 as "fretless".
    EXPECT_EQ (FindInstrumentSound (list, juce::String ("guitar.bass.electric.retless")), 35);
    EXPECT_EQ (FindInstrumentSound (list, juce::String ("guitar.bass.electric.fretless")), 35);
    EXPECT_EQ (FindInstrumentSound (list, juce::String ("voice.femal.ah")), 54);
    EXPECT_EQ (FindInstrumentSound (list, juce::String ("unpitched.wood.high.casanets")),
               FindInstrumentSound (list, juce::String ("unpitched.wood.high.castanets")));
    // With no word in common there is no nearest match, and the result is -1.
    EXPECT_EQ (FindInstrumentSound (list, juce::String ("zzzzzzzzzzzz.qqqqqqqqqqqqqq")), -1);
    // One shared word: the first record that has it.
    EXPECT_EQ (FindInstrumentSound (list, juce::String ("keyboard.zzzzzzzzzzzzzz")), 0);
}
