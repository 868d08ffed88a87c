/*
 * Checks how the expression library is read from a factory file and a user file, kept sorted in
 * memory and written back. The file tests set up a TempHome first, then write small XML texts,
 * load them and compare names, fields and counts. The factory flag of an entry decides which file
 * it belongs to, and loading drops entries found in the wrong one. The built-in set has 46
 * entries, so a count of 47 means that set plus one user entry. The remaining tests work in memory
 * and pin down sort order, storage growth and index handling.
 */
#include <gtest/gtest.h>
#include <vector>
#include "TempHome.h"
#include "libraries/CExpressionLib.h"

namespace
{
// Leaves all but the name and the factory flag at the constructor's values. The flag matters when
// saving: entries made with false are the ones written to the user file.
TExpressionDef Def (const char* name, bool factory)
{
    TExpressionDef d;
    d.SetName (name);
    d.bDefault = factory ? 1 : 0;
    return d;
}

// Lists the names in library order, so comparing the result checks sorting as well as content. The
// comparison is case-sensitive, which keeps "m" and "M" apart.
std::vector<juce::String> Names (const CExpressionLib& lib)
{
    std::vector<juce::String> out;
    for (int i = 0; i < lib.GetCount(); ++i)
        out.push_back (lib[i].GetName());
    return out;
}
} // namespace

TEST (ExpressionLib, FirstStartWritesTheFactoryFileSorted)
{
    TempHome home;
    WriteTestFile (GetExpressionsFile (false), R"(<Expressions><Expression name="mine" default="0"/></Expressions>)");
    CExpressionLib lib;
    LoadExpressionLibrary (lib);
    // the user's file is read after the factory file is made: the next save keeps "mine"
    ASSERT_EQ (lib.GetCount(), 47);
    ASSERT_GE (FindExpressionDef (lib, "mine"), 0);

    auto root = juce::parseXML (GetExpressionsFile (true));
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->getTagName(), "Expressions");
    // One fewer than the library holds: "mine" came from the user file and must not leak into the
    // factory file.
    ASSERT_EQ (root->getNumChildElements(), 46);
    // The order ignores case but counts punctuation: the space puts "a tempo" before
    // "Accelerando", and the full stop puts "ad. lib" before "Adagietto".
    const char* first[] = { "a tempo", "Accelerando", "ad. lib", "Adagietto", "Adagio", "Adante", "agitato" };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (root->getChildElement (i)->getStringAttribute ("name"), first[i]);
    for (auto* e : root->getChildIterator())
    {
        EXPECT_EQ (e->getStringAttribute ("default"), "1");
        EXPECT_EQ (e->getStringAttribute ("printText"), "1");
        EXPECT_EQ (e->getStringAttribute ("tempos"), "12000,12000");
        EXPECT_NE (e->getChildByName ("Playback"), nullptr);
    }
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("font").fromLastOccurrenceOf (",", false, false), "3");

    // Sorted by name, case ignored.
    for (int i = 1; i < lib.GetCount(); ++i)
        EXPECT_LE (lib[i - 1].GetName().compareIgnoreCase (lib[i].GetName()), 0);

    // The next start reads the factory file it wrote, then the user file: the same list.
    CExpressionLib again;
    LoadExpressionLibrary (again);
    EXPECT_EQ (Names (again), Names (lib));
}

// Four of the seven entries survive. The user's "Allegro" replaces the factory one of the same
// name, while "PIZZ." differs in case and so stands beside "pizz.". The two entries whose flag
// contradicts their file are dropped. The element called Other is read all the same, so the tag
// name does not matter.
TEST (ExpressionLib, UserFileRulesOnLoad)
{
    TempHome home;
    WriteTestFile (GetExpressionsFile (true), R"(<Expressions>
  <Expression name="Allegro" default="1" printText="0" tempos="9000,9000"/>
  <Expression name="pizz." default="1"/>
  <Expression name="user in factory" default="0"/>
</Expressions>)");
    WriteTestFile (GetExpressionsFile (false), R"(<Expressions>
  <Expression name="Allegro" default="0" type="1" tempos="15000,15000"><Playback ksPitch="5"/></Expression>
  <Expression name="PIZZ." default="0"/>
  <Expression name="factory in user" default="1"/>
  <Other name="no tempos" default="false"/>
</Expressions>)");
    CExpressionLib lib;
    LoadExpressionLibrary (lib);
    EXPECT_EQ (Names (lib), (std::vector<juce::String> { "Allegro", "no tempos", "pizz.", "PIZZ." }));
    const int allegro = FindExpressionDef (lib, "Allegro");
    ASSERT_GE (allegro, 0);
    EXPECT_EQ (lib[allegro].bDefault, 0);
    EXPECT_EQ (lib[allegro].type, 1);
    EXPECT_EQ (lib[allegro].tempos[0], 15000);
    EXPECT_EQ (lib[allegro].playback.ksPitch, 5);
    const int noTempos = FindExpressionDef (lib, "no tempos");
    // A missing tempos attribute gives zeros, and a missing Playback element gives the default
    // velocity of 80. Neither value is carried over from the "Allegro" read before it.
    EXPECT_EQ (lib[noTempos].tempos[0], 0);
    EXPECT_EQ (lib[noTempos].tempos[1], 0);
    EXPECT_EQ (lib[noTempos].playback.ksVelocity, 80);
}

// The value "yes" counts as true: read as false, the entry would be dropped from a factory file
// and the count would be 0. Its printText of 0 is overridden with 1.
TEST (ExpressionLib, FactoryEntriesAlwaysPrint)
{
    TempHome home;
    WriteTestFile (GetExpressionsFile (true), R"(<Expressions><Expression name="x" default="yes" printText="0"/></Expressions>)");
    CExpressionLib lib;
    LoadExpressionLibrary (lib);
    ASSERT_EQ (lib.GetCount(), 1);
    EXPECT_EQ (lib[0].printText, 1);
}

TEST (ExpressionLib, DamagedFilesLeaveTheBuiltInSet)
{
    // Cut-off XML, well-formed XML with another root, and bytes that are no XML at all must end
    // the same way.
    for (const char* text : { "<Expressions><Expression name=", "<Other/>", "\xff\xfe" })
    {
        SCOPED_TRACE (text);
        TempHome home;
        WriteTestFile (GetExpressionsFile (true), text);
        WriteTestFile (GetExpressionsFile (false), R"(<Expressions><Expression name="u" default="0"/></Expressions>)");
        CExpressionLib lib;
        // Proves that loading empties the library first; otherwise this entry would still be found
        // afterwards.
        lib.Add (Def ("left over", true));
        LoadExpressionLibrary (lib);
        EXPECT_EQ (lib.GetCount(), 47);
        EXPECT_EQ (FindExpressionDef (lib, "left over"), -1);
        EXPECT_GE (FindExpressionDef (lib, "Allegro"), 0);
        EXPECT_GE (FindExpressionDef (lib, "u"), 0);
        EXPECT_EQ (GetExpressionsFile (true).loadFileAsString(), juce::String (text)); // kept as it was

        // A damaged user file is skipped.
        WriteTestFile (GetExpressionsFile (false), text);
        LoadExpressionLibrary (lib);
        // The same library object is loaded again, so 46 also shows that "u" from the first load
        // is gone.
        EXPECT_EQ (lib.GetCount(), 46);
    }
}

// Add returns the index where the entry landed. Storage starts at 8 and doubles to 16 for the
// ninth entry. Removal shrinks it to the exact count once less than half is in use: 8 of 16 stays,
// 7 of 16 becomes 7, and 6 of 7 stays.
TEST (ExpressionLib, SortedInsertionAndStorage)
{
    CExpressionLib lib;
    EXPECT_EQ (lib.Add (Def ("m", true)), 0); // the first entry into an empty library
    EXPECT_EQ (lib.GetCapacity(), 8);
    EXPECT_EQ (lib.Add (Def ("b", true)), 0);
    EXPECT_EQ (lib.Add (Def ("z", true)), 2);
    EXPECT_EQ (lib.Add (Def ("M", true)), 2); // equal name goes after it
    EXPECT_EQ (lib.Add (Def ("c", true)), 1);
    for (const char* n : { "d", "e", "f", "g" })
        lib.Add (Def (n, true));
    EXPECT_EQ (lib.GetCount(), 9);
    EXPECT_EQ (lib.GetCapacity(), 16);
    EXPECT_EQ (Names (lib), (std::vector<juce::String> { "b", "c", "d", "e", "f", "g", "m", "M", "z" }));

    RemoveExpressionDef (lib, 0); // 8 of 16 in use
    EXPECT_EQ (lib.GetCapacity(), 16);
    RemoveExpressionDef (lib, 0); // 7 of 16
    EXPECT_EQ (lib.GetCapacity(), 7);
    RemoveExpressionDef (lib, 0);
    EXPECT_EQ (lib.GetCapacity(), 7);
    // Indexes outside the list are ignored, so the count stays at 6.
    RemoveExpressionDef (lib, 99);
    RemoveExpressionDef (lib, -1);
    EXPECT_EQ (lib.GetCount(), 6);
    while (lib.GetCount() > 0)
        RemoveExpressionDef (lib, lib.GetCount() - 1);
    EXPECT_EQ (lib.GetCapacity(), 0);
}

TEST (ExpressionLib, GetFindReplace)
{
    CExpressionLib lib;
    for (const char* n : { "Allegro", "Largo", "Presto" })
        lib.Add (Def (n, true));
    TExpressionDef out;
    // An index out of range yields an entry of zero bytes. The expected value is made with memset,
    // so it owes nothing to the constructor's defaults.
    GetExpressionDef (out, lib, -1);
    TExpressionDef zero;
    std::memset (static_cast<void*> (&zero), 0, sizeof (zero));
    EXPECT_TRUE (out.SameBytes (zero));
    GetExpressionDef (out, lib, 1);
    EXPECT_EQ (out.GetName(), "Largo");

    // Finding is case-sensitive although sorting is not.
    EXPECT_EQ (FindExpressionDef (lib, "largo"), -1);
    auto renamed = Def ("Zingaresca", false);
    // Replacing can move an entry: "Allegro" leaves index 0, and its successor sorts last, at 2.
    // An index out of range is handed back unchanged.
    EXPECT_EQ (ReplaceExpressionDef (lib, 0, renamed), 2);
    EXPECT_EQ (Names (lib), (std::vector<juce::String> { "Largo", "Presto", "Zingaresca" }));
    EXPECT_EQ (ReplaceExpressionDef (lib, 2, renamed), 2);
    EXPECT_EQ (ReplaceExpressionDef (lib, 7, renamed), 7);

    // Long names are cut to 63 bytes.
    lib.Add (Def (juce::String::repeatedString ("x", 100).toRawUTF8(), true));
    // The cut name starts with "x", so it sorts between "Presto" and "Zingaresca", at index 2.
    EXPECT_EQ (lib[2].GetName().length(), 63);
}

TEST (ExpressionLib, UserFileHoldsOnlyUserEntriesSorted)
{
    TempHome home;
    CExpressionLib lib;
    lib.Add (Def ("Allegro", true));
    lib.Add (Def ("zeta", false));
    // Values are set in several parts of the entry, so the byte comparison at the end would notice
    // a field lost in writing or reading.
    auto alpha = Def ("Alpha", false);
    alpha.hasLine = 1;
    alpha.lineType = 2;
    alpha.numBars = 3;
    alpha.tempos[1] = 6000;
    alpha.playback.prgChg = 9;
    lib.Add (alpha);
    ASSERT_TRUE (SaveUserExpressions (lib, false));
    auto root = juce::parseXML (GetExpressionsFile (false));
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->getNumChildElements(), 2);
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("name"), "Alpha");
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("name"), "zeta");

    CExpressionLib back;
    // Reads the parsed file directly instead of loading the whole library, so no factory entries
    // are mixed into the count.
    ReadExpression (back, *root, false);
    ASSERT_EQ (back.GetCount(), 2);
    EXPECT_TRUE (back[0].SameBytes (alpha));
}
