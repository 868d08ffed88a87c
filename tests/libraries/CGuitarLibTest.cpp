/*
 * Checks the guitar chord library: its built-in tunings and default frame, its factory and user
 * files, and the search for a frame that fits a chord. Most tests build frames with MakeFrame and
 * first call DropDefaultFrame, so that counts and indexes cover their own chords only. File tests
 * set up a TempHome before they write or load, and loading takes the factory file before the user
 * file. Strings are indexed from the highest one in memory, but from the lowest one in the files.
 * Bad files and out-of-range values must leave the built-in data standing.
 */
#include <gtest/gtest.h>
#include "TempHome.h"
#include "TestPaths.h"
#include "app/Helpers.h"
#include "libraries/CGuitarLib.h"
#include "libraries/ChordKinds.h"

namespace
{
// Frets are given from the highest string down, with -1 for a string that is not played: open C is
// 0, 1, 0, 2, 3, -1. Strings not listed keep the constructor's value, and the list must not be
// longer than fretPos, as nothing checks it here. The unique ID is the mask of the chord kind, the
// value that FindFrameForChord is given.
CGuitarFrame MakeFrame (int root, int kind, int bass, std::initializer_list<int> fretsFromFirst, bool factory = false)
{
    CGuitarFrame f;
    f.root = (uint8_t) root;
    f.type = (uint8_t) kind;
    f.bass = (uint8_t) bass;
    int s = 0;
    for (int fret : fretsFromFirst)
        f.fretPos[s++] = (int8_t) fret;
    f.bDefault = factory ? 1 : 0;
    f.uniqueID = (int16_t) GetChordKindMask (kind);
    return f;
}

// Drops the built-in default frame (a user record) so a test sees only its own chords.
void DropDefaultFrame (CGuitarLib& lib)
{
    // A failing ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ (lib.GetCount(), 1);
    // Deleting works because the default frame is a user record; DeleteItem leaves factory chords
    // in place.
    lib.DeleteItem (0);
    ASSERT_EQ (lib.GetCount(), 0);
}
} // namespace

TEST (CGuitarLib, ConstructionGivesTuningsAndOneDefaultFrame)
{
    CGuitarLib lib;
    EXPECT_EQ (lib.version, 512);
    EXPECT_EQ (lib.GetCount(), 1);
    EXPECT_EQ (lib.numTunings, 15);
    EXPECT_EQ (lib.numKinds, 84);
    EXPECT_STREQ (lib.tunings[0].name, "Guitar");
    EXPECT_EQ (lib.tunings[13].pitches[3], 81);
    EXPECT_EQ (lib.tunings[6].numStrings, 6);
    EXPECT_EQ (lib.chordFont.size, 12);
}

// The first string has -1 and gives no pitch, so five remain. The open strings 71, 67, 62, 57 and
// 52 plus frets 0, 2, 2, 1 and 0 give the first list. A start fret of 3 raises only the fretted
// strings: 67 + 2 + 3 = 72, while the open 71 and 52 stay. A tuning number beyond the table gives
// no pitches.
TEST (CGuitarLib, FramePitches)
{
    CGuitarLib lib;
    auto f = MakeFrame (0, 0, 0, { -1, 0, 2, 2, 1, 0 });
    int out[16];
    ASSERT_EQ (lib.GetFramePitches (f, out), 5);
    EXPECT_EQ (std::vector<int> (out, out + 5), (std::vector<int> { 71, 69, 64, 58, 52 }));
    f.startFret = 3;
    ASSERT_EQ (lib.GetFramePitches (f, out), 5);
    EXPECT_EQ (std::vector<int> (out, out + 5), (std::vector<int> { 71, 72, 67, 61, 52 }));
    f.tuning = 200;
    EXPECT_EQ (lib.GetFramePitches (f, out), 0);
}

TEST (CGuitarLib, MissingFilesLeaveBuiltIns)
{
    TempHome home;
    CGuitarLib lib;
    lib.Load();
    EXPECT_EQ (lib.GetCount(), 1);
    EXPECT_STREQ (lib.tunings[3].name, "Guitar Open D");
}

TEST (CGuitarLib, SaveAndLoadRoundTrip)
{
    TempHome home;
    CGuitarLib lib;
    DropDefaultFrame (lib);
    lib.majorIndex = 2;
    lib.baseLine[5] = 7;
    lib.parenIndex[2] = 1;
    lib.replaceOmit = true;
    auto c = MakeFrame (0, 0, 0, { 0, 1, 0, 2, 3, -1 }, true);
    c.fingerPos[1] = 2;
    c.barre[0] = 1;
    c.startFret = 2;
    c.SetText ("C");
    c.SetUseInternalText (true);
    ASSERT_NE (lib.AddFrame (c), nullptr);
    ASSERT_NE (lib.AddFrame (MakeFrame (9, 42, 9, { 0, 1, 0, 2, 0, -1 }, true)), nullptr);
    // Differs from the chord before it in the first fret and the factory flag. The fret makes it
    // another frame, so it is not refused as a duplicate.
    ASSERT_NE (lib.AddFrame (MakeFrame (9, 42, 9, { 3, 1, 0, 2, 0, -1 }, false)), nullptr);
    ASSERT_TRUE (lib.Save (true));
    ASSERT_TRUE (lib.Save (false));

    CGuitarLib back;
    back.Load();
    // The built-in default frame is replaced by the factory file's chords.
    ASSERT_EQ (back.GetCount(), 3);
    EXPECT_EQ (back.majorIndex, 2);
    EXPECT_EQ (back.baseLine[5], 7);
    EXPECT_EQ (back.parenIndex[2], 1);
    EXPECT_TRUE (back.replaceOmit);
    const auto* r = back.GetFrame (0);
    ASSERT_NE (r, nullptr);
    EXPECT_TRUE (r->IsSameFrame (c));
    EXPECT_EQ (r->fingerPos[1], 2);
    EXPECT_EQ (r->GetText(), "C");
    EXPECT_TRUE (r->UsesInternalText());
    // Factory chords are loaded first, so the one user chord comes last, at index 2.
    EXPECT_EQ (back.GetFrame (2)->bDefault, 0);
    // The arguments are root, bass, kind and tuning. Both chords on root 9 count, whichever file
    // they came from.
    EXPECT_EQ (back.CountChords (9, 9, 42, 0), 2);

    // Only user chords go to the user file, and only tunings that have them.
    auto user = juce::parseXML (CGuitarLib::GetChordLibraryFile (false));
    ASSERT_NE (user, nullptr);
    // The user file carries neither the version nor string pitches. Library-wide settings such as
    // majorIndex come back from the factory file.
    EXPECT_FALSE (user->hasAttribute ("version"));
    EXPECT_EQ (user->getNumChildElements(), 1);
    EXPECT_EQ (user->getChildElement (0)->getChildByName ("StringInfo"), nullptr);
}

TEST (CGuitarLib, UserChordSameAsFactoryAddsNothing)
{
    TempHome home;
    CGuitarLib lib;
    DropDefaultFrame (lib);
    lib.AddFrame (MakeFrame (0, 0, 0, { 0, 1, 0, 2, 3, -1 }, true));
    lib.Save (true);
    auto user = MakeFrame (0, 0, 0, { 0, 1, 0, 2, 3, -1 }, true);
    lib.AddFrame (user); // refused: same frame
    CGuitarLib other;
    DropDefaultFrame (other);
    // The same frets as the factory chord, but marked as a user chord, so it does get into the
    // user file. On loading, the flag does not make it a different frame: the factory chord stays
    // and this one is refused.
    other.AddFrame (MakeFrame (0, 0, 0, { 0, 1, 0, 2, 3, -1 }, false));
    other.Save (false);

    CGuitarLib back;
    back.Load();
    EXPECT_EQ (back.GetCount(), 1);
    EXPECT_EQ (back.GetFrame (0)->bDefault, 1);
}

TEST (CGuitarLib, FactoryStringInfoSetsTuningPitchesAndUniqueIdsAreMasks)
{
    TempHome home;
    WriteTestFile (CGuitarLib::GetChordLibraryFile (true),
               R"(<ChordLibrary version="512">
  <Tuning name="x" numStrings="6" index="3">
    <StringInfo><String pitch="40"/><String pitch="45"/><String pitch="50"/>
      <String pitch="55"/><String pitch="59"/><String pitch="64"/></StringInfo>
    <Chords><ChordType index="42"><Chord root="9" bass="9" uniqueId="0">
      <Frame numFrets="4"><String fretPos="-1"/><String fretPos="0"/><String fretPos="2"/></Frame>
      <Frame><String fretPos="3"/></Frame>
    </Chord></ChordType></Chords>
  </Tuning>
</ChordLibrary>)");
    CGuitarLib lib;
    lib.Load();
    // The file lists pitches from the lowest string up and the library stores them from the
    // highest down, so 40 ends up last. Fret positions are reversed too: the first String element,
    // -1, lands in fretPos[5].
    EXPECT_EQ (std::vector<int> (lib.tunings[3].pitches, lib.tunings[3].pitches + 6),
               (std::vector<int> { 64, 59, 55, 50, 45, 40 }));
    // One Chord element with two Frame elements gives two library frames, and they replace the
    // built-in default.
    ASSERT_EQ (lib.GetCount(), 2);
    const auto* a = lib.GetFrame (0);
    // The file says 0, but the mask of kind 42 is used instead.
    EXPECT_EQ (a->uniqueID, 0x489);
    EXPECT_EQ (a->tuning, 3);
    EXPECT_EQ (a->fretPos[5], -1);
    EXPECT_EQ (a->fretPos[3], 2);
    // A later frame builds on the one before it.
    const auto* b = lib.GetFrame (1);
    EXPECT_EQ (b->fretPos[5], 3);
    EXPECT_EQ (b->fretPos[3], 2);
}

// The tuning is matched by neither an index nor a change of pitch: the last string keeps 50 where
// the file's first String would have put 40. The majorIndex is ignored as well. With no chords in
// the file, the built-in default frame stays.
TEST (CGuitarLib, UserFileCannotChangeTunings)
{
    TempHome home;
    WriteTestFile (CGuitarLib::GetChordLibraryFile (false),
               R"(<ChordLibrary majorIndex="3"><Tuning numStrings="6" name="Guitar Open D">
    <StringInfo><String pitch="40"/><String pitch="45"/></StringInfo></Tuning></ChordLibrary>)");
    CGuitarLib lib;
    lib.Load();
    EXPECT_EQ (lib.tunings[3].pitches[5], 50);
    EXPECT_EQ (lib.majorIndex, 0);
    EXPECT_EQ (lib.GetCount(), 1);
}

TEST (CGuitarLib, DamagedFilesLeaveTheLibraryAsItWas)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        { "not xml", "\x01\x02garbage<<" },
        { "truncated", "<ChordLibrary version=\"512\"><Tuning index=\"0\"><Chords>" },
        { "other root", "<Expressions/>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a new home and a new library, so no case can lean on what an earlier one
        // left behind.
        TempHome home;
        WriteTestFile (CGuitarLib::GetChordLibraryFile (true), c.text);
        CGuitarLib lib;
        lib.Load();
        EXPECT_EQ (lib.GetCount(), 1);
        EXPECT_EQ (lib.tunings[0].pitches[0], 76);
    }
}

// Tunings 99 and -5 and kinds 300 and -1 are skipped whole. Kind 1 is valid, so its frame is kept,
// but root 40, bass -3 and start fret 9000 all become 0. The frets 5 and 7 stand beyond the six
// strings and must not turn up anywhere in fretPos.
TEST (CGuitarLib, OutOfRangeValuesFromFilesContributeNothing)
{
    TempHome home;
    WriteTestFile (CGuitarLib::GetChordLibraryFile (true),
               R"(<ChordLibrary>
  <Tuning index="99"><Chords><ChordType index="0"><Chord><Frame/></Chord></ChordType></Chords></Tuning>
  <Tuning index="-5"/>
  <Tuning index="0" numStrings="400"><StringInfo><String pitch="1"/></StringInfo>
    <Chords>
      <ChordType index="300"><Chord><Frame/></Chord></ChordType>
      <ChordType index="-1"><Chord><Frame/></Chord></ChordType>
      <ChordType index="1"><Chord root="40" bass="-3"><Frame startFret="9000">
        <String/><String/><String/><String/><String/><String/><String fretPos="5"/><String/><String/>
        <String/><String/><String/><String/><String/><String/><String/><String/><String fretPos="7"/>
      </Frame></Chord></ChordType>
    </Chords></Tuning>
  <Tuning numStrings="6" index="1"><StringInfo><String pitch="900"/></StringInfo></Tuning>
</ChordLibrary>)");
    CGuitarLib lib;
    lib.Load();
    // A string count of 400 is refused together with its pitch of 1, so the built-in 76 stays.
    EXPECT_EQ (lib.tunings[0].pitches[0], 76);
    // The count of 6 is fine here, but a pitch of 900 is not, so the old value is kept.
    EXPECT_EQ (lib.tunings[1].pitches[5], 50);
    ASSERT_EQ (lib.GetCount(), 1);
    const auto* f = lib.GetFrame (0);
    EXPECT_EQ (f->type, 1);
    EXPECT_EQ (f->root, 0);
    EXPECT_EQ (f->bass, 0);
    EXPECT_EQ (f->startFret, 0);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (f->fretPos[s], 0) << s;
}

TEST (CGuitarLib, DeleteKeepsFactoryChords)
{
    CGuitarLib lib;
    DropDefaultFrame (lib);
    lib.AddFrame (MakeFrame (2, 0, 2, { 2, 3, 2, 0, -1, -1 }, true));
    lib.AddFrame (MakeFrame (2, 1, 2, { 1, 3, 2, 0, -1, -1 }, false));
    // Index 0 holds a factory chord, and -1 and 99 do not exist: none of the three calls may
    // change the count. Only index 1, the user chord, can be deleted.
    lib.DeleteItem (0);
    lib.DeleteItem (-1);
    lib.DeleteItem (99);
    EXPECT_EQ (lib.GetCount(), 2);
    lib.DeleteItem (1);
    ASSERT_EQ (lib.GetCount(), 1);
    EXPECT_EQ (lib.GetFrame (0)->type, 0);
}

TEST (CGuitarLib, IterationAndSameFrame)
{
    CGuitarLib lib;
    DropDefaultFrame (lib);
    lib.AddFrame (MakeFrame (2, 0, 2, { 2, 3, 2, 0, -1, -1 }));
    lib.AddFrame (MakeFrame (7, 0, 7, { 3, 0, 0, 0, 2, 3 }));
    lib.AddFrame (MakeFrame (2, 0, 2, { 5, 7, 7, 7, 5, -1 }));
    // An argument of -1 matches anything, so the second call counts both chords on root 2 whatever
    // their bass, kind or tuning.
    EXPECT_EQ (lib.CountChords (-1, -1, -1, 0), 3);
    EXPECT_EQ (lib.CountChords (2, -1, -1, -1), 2);

    auto* f = lib.FindFirstChord (2, 2, 0, 0);
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->fretPos[0], 2);
    // The search goes on from the given frame with the same root, bass and kind. It passes over
    // the chord on root 7 and returns null after the last match.
    f = lib.FindNextChord (*f);
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->fretPos[0], 5);
    EXPECT_EQ (lib.FindNextChord (*f), nullptr);

    // A separate object with equal content, so the match cannot rest on the address. Both outputs
    // start at -1, a value that fails the checks if the call does not write them.
    const auto probe = MakeFrame (2, 0, 2, { 5, 7, 7, 7, 5, -1 });
    int index = -1, count = -1;
    EXPECT_TRUE (lib.FindSameFrame (probe, index, count));
    EXPECT_EQ (index, 2);
    EXPECT_EQ (count, 1);
}

TEST (CGuitarLib, FrameForChord)
{
    CGuitarLib lib;
    DropDefaultFrame (lib);
    lib.AddFrame (MakeFrame (0, 0, 0, { 0, 1, 0, 2, 3, -1 }));
    lib.AddFrame (MakeFrame (7, 0, 7, { 3, 0, 0, 0, 2, 3 }));
    CGuitarFrame out;
    lib.FindFrameForChord (out, 0, 7, 7, 0x091);
    EXPECT_EQ (out.fretPos[0], 3);
    // No frame has root 7 with bass 11, so the one with bass 7 is used and the wanted bass is
    // written into the result.
    lib.FindFrameForChord (out, 0, 7, 11, 0x091);
    EXPECT_EQ (out.fretPos[0], 3);
    EXPECT_EQ (out.bass, 11);
    // Root 14 is folded into the octave, 14 - 12 = 2. No frame has that root, so another root's
    // shape of the same kind serves.
    lib.FindFrameForChord (out, 0, 14, 14, 0x091);
    EXPECT_EQ (out.root, 2);
    EXPECT_EQ (out.fretPos[4], 3); // the C shape, moved to D
    // Old files carry the first published mask of a corrected kind.
    lib.AddFrame (MakeFrame (5, 23, 5, { 1, 2, 1, 2, 0, -1 }));
    // The old mask 0x2A2 still finds kind 23, but the result carries the current mask, 0x513.
    lib.FindFrameForChord (out, 0, 5, 5, 0x2A2);
    EXPECT_EQ (out.type, 23);
    EXPECT_EQ (out.uniqueID, 0x513);
    EXPECT_EQ (lib.SetChordUniqueId (out), 0x513);
    // Valid tunings run from 0 to 14, so 15 is the first one out of range and gives an ID of 0.
    out.tuning = 15;
    EXPECT_EQ (lib.SetChordUniqueId (out), 0);

    // A mask that fits no known kind still gets a text: root, question mark, and the bass after a
    // slash because it differs from the root. In the next call bass and root are equal, so there
    // is no slash.
    lib.FindFrameForChord (out, 0, 1, 4, 0x7FF);
    EXPECT_EQ (out.GetText(), "C#?/E");
    EXPECT_TRUE (out.UsesInternalText());
    lib.FindFrameForChord (out, 0, 1, 1, 2769);
    EXPECT_EQ (out.GetText(), "C#m9(add13)");
}

// A library file that ends inside a multi-byte character once made the XML parser read past
// its buffer (kept in tests/fixtures/fuzz-findings): it is refused, the built-ins stay.
TEST (CGuitarLib, DamagedFileIsRefused)
{
    TempHome home;
    const juce::File finding = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings/utf8-tail-guitar-frames.xml");
    CGuitarLib lib;
    const auto file = CGuitarLib::GetChordLibraryFile (false);
    // The home is new, so the folder has to be made before the file can be copied into it.
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (finding.copyFileTo (file));
    // Called directly, so that the refusal itself can be seen in the return value.
    EXPECT_FALSE (lib.LoadChordLibrary (false));
    EXPECT_EQ (lib.GetCount(), 1);
}

namespace
{
// Looks up a kind by its exact name, so the cases below need no fixed index numbers. An unknown
// name is reported as a failure and gives 0, a valid index, so the test can run on.
int KindIndex (const char* name)
{
    for (int k = 0; k < kNumChordKinds; ++k)
        if (GetChordTypeName (k) == name)
            return k;
    ADD_FAILURE() << name;
    return 0;
}
} // namespace

// The factory file shipped with the program goes to its place at start-up and gives every root
// its common guitar voicings, the open shape first: D major is x x 0 2 3 2.
TEST (CGuitarLib, TheShippedFactoryFileIsInstalledAndGivesTheOpenShapes)
{
    TempHome home;
    // Makes sure the file found after the next call was put there by that call.
    ASSERT_FALSE (CGuitarLib::GetChordLibraryFile (true).exists());
    CGuitarLib::InstallShippedLibrary();
    ASSERT_TRUE (CGuitarLib::GetChordLibraryFile (true).existsAsFile()) << "the build ships the file";
    CGuitarLib lib;
    lib.Load();
    struct Case { int root, kind; const char* shape; };
    const Case cases[] = { { 2, KindIndex ("major"), "x x 0 2 3 2" }, { 0, KindIndex ("major"), "x 3 2 0 1 0" },
                           { 9, KindIndex ("minor"), "x 0 2 2 1 0" }, { 7, KindIndex ("7"), "3 2 0 0 0 1" } };
    ASSERT_EQ ((int) std::size (cases), 4);
    for (const Case& c : cases)
    {
        CGuitarFrame* f = lib.FindFirstChord (c.root, c.root, c.kind, 0);
        ASSERT_NE (f, nullptr) << c.shape;
        juce::StringArray shape;
        // Walks the strings from the last index down, since the expected shapes are written from
        // the lowest string up. With a start fret of 0, stored frets 2, 3, 2, 0, -1, -1 read x x 0
        // 2 3 2.
        for (int j = 0; j < f->numStrings; ++j)
        {
            const int pos = f->fretPos[f->numStrings - 1 - j];
            // Fretted strings are counted from the start fret: position 1 with a start fret of 2
            // reads 3. Open strings read 0 whatever the start fret is.
            shape.add (pos < 0 ? juce::String ("x") : juce::String (pos == 0 ? 0 : pos + f->startFret));
        }
        EXPECT_EQ (shape.joinIntoString (" "), c.shape);
        EXPECT_NE (f->bDefault, 0) << "a factory chord";
    }
    for (int root = 0; root < 12; ++root)
        EXPECT_GE (lib.CountChords (root, root, KindIndex ("minor7"), 0), 2) << root;
    // an installed file is the user's to keep
    ASSERT_TRUE (CGuitarLib::GetChordLibraryFile (true).replaceWithText ("<ChordLibrary/>"));
    // A second install must leave the existing file alone, even one with no chords in it.
    CGuitarLib::InstallShippedLibrary();
    EXPECT_EQ (CGuitarLib::GetChordLibraryFile (true).loadFileAsString(), "<ChordLibrary/>");
}
