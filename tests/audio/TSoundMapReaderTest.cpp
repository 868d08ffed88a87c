// The tag scanner of sound-map documents and old plug-in chunks, the instrument definition
// documents it reads, and the queries on them.
#include <gtest/gtest.h>
#include <tuple>
#include "TestPaths.h"
#include "app/CBuffer.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "audio/CMidiOutputSink.h"
#include "audio/AudioUnitProperties.h"
#include "audio/CReverbProcessor.h"
#include "playback/CMidi.h"
#include "libraries/CSoundMaps.h"
#include "audio/TMidiDevice.h"
#include "libraries/TSoundMap.h"
#include "libraries/TSoundMapReader.h"
#include "platform/CModalSeam.h"
#include "score/TPlayback.h"
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Runs the scanner over a whole text and returns the tags in order, each as ReadNextTag left it in
// the buffer. If closed is given, it gets one flag per tag, so the two vectors share their
// indexes.
std::vector<std::string> Tags (const char* text, std::vector<bool>* closed = nullptr)
{
    TSoundMapReader r;
    // The reader is set up with bare pointers into text, so the text has to stay alive until the
    // loop ends. Both pointers begin at the first character.
    r.start = r.pos = text;
    char tag[kTagBufferSize];
    std::vector<std::string> out;
    while (ReadNextTag (r, tag))
    {
        out.emplace_back (tag);
        // Byte 256 lies beyond the 255 characters a tag may keep and their NUL. The scanner uses
        // it for the flag, so a buffer for ReadNextTag needs kTagBufferSize bytes even when short
        // tags are expected.
        if (closed != nullptr)
            closed->push_back (tag[256] != 0);
    }
    return out;
}
} // namespace

TEST (TSoundMapReader, TagsQuotesAndTheClosedFlag)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        { "text <a x=\"1\"> between <b/>", { "<a x=\"1\">", "<b/>" } },
        { "<a x=\"1>2\">", { "<a x=\"1>2\">" } },       // a quoted ">" does not end the tag
        { "> <a>", { "", "<a>" } },                       // a ">" between tags ends an empty tag
        { "<a><b", { "<a>" } },                          // the text ends inside a tag
        { "", {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (Tags (c.text), c.tags);
    }
    std::vector<bool> closed;
    // The element that closes itself and the comment both count as closed. Since Tags reuses one
    // buffer, the false for <b> after the true for <a/> also shows that the scanner rewrites the
    // flag and does not leave the old one standing.
    Tags ("<a/><b><!-- c --><d>", &closed);
    EXPECT_EQ (closed, (std::vector<bool> { true, false, true, false }));

    // a tag longer than 255 characters is cut, and the scanner still finds its end
    const std::string longTag = "<x " + std::string (400, 'y') + "><z>";
    // The long tag is 3 + 400 + 1 = 404 characters. The buffer takes the first 255, and the rest
    // up to the ">" is consumed without being stored, so the next call begins at <z> and not in
    // the middle of the y's.
    const auto tags = Tags (longTag.c_str());
    ASSERT_EQ (tags.size(), 2u);
    EXPECT_EQ (tags[0].size(), 255u);
    EXPECT_EQ (tags[1], "<z>");
}

TEST (TSoundMapReader, FindTellsWhetherTheTagHoldsTheText)
{
    const char* text = "<Device name=\"A\"><Patch>";
    TSoundMapReader r;
    r.start = r.pos = text;
    char tag[kTagBufferSize];
    EXPECT_TRUE (ReadNextTag (r, tag, "name="));
    // False has two meanings here: a tag was read that lacks the text, or the document has ended.
    // The buffer still gets <Patch> in the first case, so a loop that passes a text to look for
    // cannot take false as the end.
    EXPECT_FALSE (ReadNextTag (r, tag, "name="));
    EXPECT_STREQ (tag, "<Patch>");
    EXPECT_FALSE (ReadNextTag (r, tag, "name="));
}

TEST (TSoundMapReader, AttributesAndNumbers)
{
    // One tag with the forms a value can take: entities, blanks and letters around a number, a
    // number too big for 32 bits, a value without quotes and one whose quote is not closed.
    const char* tag = "<VSTI Name=\"A &lt;b&gt; &amp; c\" Slot=\" -12x\" Big=\"123456789012\" Bare=5 Open=\"abc>";
    // TagIs compares the beginning of the tag and ignores case, so the tag may carry attributes
    // after the name that is asked for.
    EXPECT_TRUE (TagIs (tag, "<vsti"));
    EXPECT_FALSE (TagIs (tag, "<VSTFX"));

    char value[kTagBufferSize] = "kept";
    EXPECT_FALSE (GetTagAttr (tag, "Missing", value));
    EXPECT_STREQ (value, "kept") << "an absent attribute leaves the value";
    EXPECT_TRUE (GetTagAttr (tag, "Name", value));
    EXPECT_STREQ (value, "A <b> & c");
    EXPECT_FALSE (GetTagAttr (tag, "Bare", value)) << "values are quoted";
    // False does not promise an untouched output. An absent attribute leaves the buffer as it was,
    // but an unclosed value clears it, so a default put in beforehand survives just the first
    // case.
    EXPECT_FALSE (GetTagAttr (tag, "Open", value));
    EXPECT_STREQ (value, "") << "an unclosed value reads empty";

    int16_t slot = 99;
    // Leading blanks are skipped, the sign is read and the number ends at the first character that
    // is no digit: " -12x" gives -12.
    EXPECT_TRUE (GetTagAttrInt (tag, "Slot", &slot));
    EXPECT_EQ (slot, -12);
    int16_t none = 99;
    EXPECT_FALSE (GetTagAttrInt (tag, "Missing", &none));
    EXPECT_EQ (none, 99);
    int64_t big = 0;
    EXPECT_TRUE (GetTagAttrLong (tag, "Big", &big));
    EXPECT_EQ (big, 123456789012);
    // The result tells that the attribute is there, not that its value is a number. The output is
    // written as well: big held 123456789012 and becomes 0.
    EXPECT_TRUE (GetTagAttrLong ("<a n=\"x\">", "n", &big));
    EXPECT_EQ (big, 0) << "no digits give 0";
}

// A tag read once for its "=" signs answers every attribute as the search of the tag text does:
// the first "attr=" wherever it stands, also inside another name or a value.
TEST (TSoundMapReader, AnIndexedTagAnswersAsItsText)
{
    const char* const tags[] = {
        "<Instrument name=\"Violin\" prgChg=\"41\" soundID=\"strings.violin\" lownote=\"G2\">",
        "<Instrument fullname=\"A\" name=\"B\">",            // "name=" first inside "fullname="
        "<Instrument title=\"x name=y\" name=\"Z\">",         // and inside a value
        "<Instrument name=\"One\" name=\"Two\" clef=\"bass\" legato=\"off\" portamento=\"yes\">",
        "<Instrument name=\"open>",
        "<Instrument a=b=\"c\" =\"lead\" ksoctave=\"C3\">",
        "<Instrument>",
        "<=\"x\">",
    };
    // The names include an empty one, one with "=" in it, a shortened one and one in another case.
    // These are where a lookup by whole attribute names could part from a plain search for "attr="
    // in the text.
    const char* const attrs[] = { "name", "prgChg", "soundID", "lownote", "title", "clef", "legato", "portamento",
                                  "ksoctave", "a", "a=b", "b", "", "Name", "nam", "missing" };
    int compared = 0;
    for (const char* tag : tags)
    {
        const TTagAttrs indexed (tag);
        for (const char* attr : attrs)
        {
            SCOPED_TRACE (juce::String (tag) + " / " + attr);
            // Both sides start from the same filler, "kept" here and 7 for the numbers below. A
            // reader that leaves its output alone for one form of the tag but writes it for the
            // other is therefore caught, even when both return the same result.
            char a[kTagBufferSize] = "kept", b[kTagBufferSize] = "kept";
            EXPECT_EQ (GetTagAttr (indexed, attr, a), GetTagAttr (tag, attr, b));
            EXPECT_STREQ (a, b);
            int16_t n1 = 7, n2 = 7, s1 = 7, s2 = 7, p1 = 7, p2 = 7;
            int8_t f1 = 7, f2 = 7;
            EXPECT_EQ (GetTagAttrInt (indexed, attr, &n1), GetTagAttrInt (tag, attr, &n2));
            EXPECT_EQ (GetTagAttrSwitch (indexed, attr, &s1), GetTagAttrSwitch (tag, attr, &s2));
            EXPECT_EQ (GetTagAttrPitch (indexed, attr, &p1, 1), GetTagAttrPitch (tag, attr, &p2, 1));
            EXPECT_EQ (GetTagAttrFlag (indexed, attr, &f1), GetTagAttrFlag (tag, attr, &f2));
            EXPECT_EQ (std::make_tuple (n1, s1, p1, f1), std::make_tuple (n2, s2, p2, f2));
            ++compared;
        }
    }
    // Eight tags by sixteen names give 128 comparisons. Adding a tag or a name means changing this
    // product too.
    EXPECT_EQ (compared, 8 * 16);
    char value[kTagBufferSize] = {};
    ASSERT_TRUE (GetTagAttr (TTagAttrs (tags[1]), "name", value));
    EXPECT_STREQ (value, "A") << "the first name= of the text";
}

// Instrument definition documents: what the loader keeps of a document, which documents apply
// to the devices present, and broken documents.

namespace
{
// Gives a test its own home folder through KESTRUNE_HOME. A test puts its documents there with
// Install or Write, then calls LoadInstrumentDefinitions and looks at the global gSoundMapTable.
// The files must be in place before the load, since the table is filled from what the folder holds
// at that moment.
class SoundMapDocumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder carries the test's name, and getNonexistentChildFile picks a new one if it
        // exists, so documents left by an earlier run are not loaded along with this run's.
        m_home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home").getNonexistentChildFile (
            juce::String ("soundmaps-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), "");
        ASSERT_TRUE (m_home.createDirectory().wasOk());
        ::setenv ("KESTRUNE_HOME", m_home.getFullPathName().toRawUTF8(), 1);
        m_savedMiddleC = gPrefs.m_middleC;
    }
    // The variable has to be unset before the reload. Otherwise the load would read this test's
    // folder again and leave its documents in the global table for the next test.
    void TearDown() override
    {
        gPrefs.m_middleC = m_savedMiddleC;
        ::unsetenv ("KESTRUNE_HOME");
        gSoundMaps.LoadInstrumentDefinitions(); // empty again
    }

    // Just builds the path below the home folder. Nothing is created here, so Install and Write
    // make the directory themselves, and a test that calls neither runs without a Sound Maps
    // folder of its own.
    juce::File Folder() const { return m_home.getChildFile (".config/Tellwick/Kestrune 5/Sound Maps"); }

    // Copies fixture documents into the folder, or into a subfolder of it if sub is given. A
    // failing ASSERT leaves this helper and not the test that called it, so the test goes on and
    // fails again at its own checks.
    void Install (std::initializer_list<const char*> fixtures, const juce::String& sub = {})
    {
        const juce::File dir = sub.isEmpty() ? Folder() : Folder().getChildFile (sub);
        ASSERT_TRUE (dir.createDirectory().wasOk());
        for (const char* name : fixtures)
            ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("soundmaps").getChildFile (name)
                             .copyFileTo (dir.getChildFile (name)));
    }

    void Write (const juce::String& name, const std::string& text)
    {
        ASSERT_TRUE (Folder().createDirectory().wasOk());
        // The length is passed along, so the bytes reach the file as they are, including those
        // that are not valid UTF-8.
        ASSERT_TRUE (Folder().getChildFile (name).replaceWithData (text.data(), text.size()));
    }

    // The index is not checked, so tests assert the table's count first. The reference points into
    // the global table, whose records are filled anew by a load, so it should be taken again after
    // one.
    static const TSoundMap& Map (int i) { return gSoundMapTable->maps[i]; }
    // Returns the first instrument with exactly this name, or nullptr. The pointer goes into the
    // map's own vector and holds until that vector changes.
    static const TSoundMapEntry* Instrument (const TSoundMap& map, const char* name)
    {
        for (const auto& e : map.instruments)
            if (std::strcmp (e.name, name) == 0)
                return &e;
        return nullptr;
    }

    juce::File m_home;
    int32_t m_savedMiddleC = 0;
};
} // namespace

TEST_F (SoundMapDocumentsTest, ADocumentGivesItsInstrumentsListsAndMenus)
{
    // Set before the load, so that the check further down can tell whether the loader puts the
    // preference back after reading note names in the document's own numbering.
    gPrefs.m_middleC = 2;
    Install ({ "strings.xml" });
    gSoundMaps.LoadInstrumentDefinitions();
    ASSERT_EQ (gSoundMapTable->count, 1);
    const TSoundMap& map = Map (0);
    EXPECT_STREQ (map.deviceName, "General MIDI");
    EXPECT_STREQ (map.libraryName, "Studio Strings");
    EXPECT_EQ (map.usesPatchNames, 1);
    EXPECT_EQ (map.hasBankAttributes, 1);
    EXPECT_EQ (gPrefs.m_middleC, 2); // the user's preference is back

    // "*Violin": the star marks the preferred one and goes; the title is the name
    ASSERT_EQ (map.instruments.size(), 3u);
    const TSoundMapEntry* violin = Instrument (map, "Violin");
    ASSERT_NE (violin, nullptr);
    EXPECT_EQ (violin->preferred, 1);
    EXPECT_STREQ (violin->title, "Violin");
    // Documents count programs from 1 and entries from 0: the violin's prgChg 41 is stored as 40.
    EXPECT_EQ (violin->program, 40);
    EXPECT_EQ (violin->patchWord, 0x0102ffffu); // the menu's banks, no bank100, program byte 255
    EXPECT_EQ (violin->ksOctave, 5);            // "4" in C4 numbering
    // These fields are positions in the map's own lists, so 0 is the first list and not "none".
    // None is -1, as the viola's section and group show below.
    EXPECT_EQ (violin->keySwitchList, 0);
    EXPECT_EQ (violin->noteNameList, 0);
    EXPECT_EQ (violin->menuIndex, 0);
    EXPECT_EQ (violin->sectionIndex, 0);
    EXPECT_EQ (violin->groupIndex, 0);
    const TSoundMapEntry* pizz = Instrument (map, "Violin Pizz");
    ASSERT_NE (pizz, nullptr);
    EXPECT_STREQ (pizz->title, "Pizz. Violin");
    EXPECT_EQ (pizz->index, 1);
    // an instrument after a closed group has neither section nor group
    const TSoundMapEntry* viola = Instrument (map, "Viola");
    ASSERT_NE (viola, nullptr);
    EXPECT_EQ (viola->sectionIndex, -1);
    EXPECT_EQ (viola->groupIndex, -1);
    EXPECT_EQ (viola->clef, 2);
    EXPECT_EQ (viola->lowNote, 48); // C3 in C4 numbering

    // prgChg 45 without prgChgOff: program 44 on, none (255) off
    ASSERT_EQ (map.articulationNames.size(), 1u);
    ASSERT_EQ (map.articulationNames[0].entries.size(), 2u);
    const TPlayback& a = map.articulationNames[0].entries[0].pb;
    // The byte for "none" is 255, which a signed char reads as -1. The casts let the checks
    // compare the byte's value whichever way the field is signed.
    EXPECT_EQ ((uint8_t) a.prgSwitch0, 44);
    EXPECT_EQ ((uint8_t) a.prgSwitch1, 255);
    EXPECT_EQ ((uint8_t) a.keySwitch0, 255);
    const TPlayback& t = map.articulationNames[0].entries[1].pb;
    EXPECT_EQ (t.keySwitch0, 24);
    EXPECT_EQ (t.flags, 2 | 4);
    EXPECT_EQ (t.velocityType, 2);
    EXPECT_EQ (t.velValue, 80);

    // 16 pitched note names are all default; 17 none
    ASSERT_EQ (map.noteNameLists.size(), 2u);
    const auto& sixteen = map.noteNameLists[0].entries;
    ASSERT_EQ (sixteen.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (sixteen[i].isDefault, 1) << i;
    const auto& seventeen = map.noteNameLists[1].entries;
    ASSERT_EQ (seventeen.size(), 17u);
    for (const auto& n : seventeen)
        EXPECT_EQ (n.isDefault, 0);

    ASSERT_EQ (map.menus.size(), 1u);
    ASSERT_EQ (map.sections.size(), 1u);
    ASSERT_EQ (map.groups.size(), 1u);
    EXPECT_STREQ (map.groups[0].name, "Violins");
}

TEST_F (SoundMapDocumentsTest, TwoDeviceTagsListsCapsAndTheMiddleCConvention)
{
    Install ({ "two-devices.xml", "long-list.xml" }, {});
    Install ({ "middle-c3.xml" }, "Deeper/Still");
    gSoundMaps.LoadInstrumentDefinitions();
    // Three files give four records: two for the document with two Device tags and one for each of
    // the others. The fourth is found just if the loader also goes down into subfolders, two
    // levels here.
    ASSERT_EQ (gSoundMapTable->count, 4);
    // The records are told apart by library name and not by position, so the checks do not depend
    // on the order in which the directory lists its files.
    int twins = 0;
    for (int i = 0; i < gSoundMapTable->count; ++i)
    {
        const TSoundMap& map = Map (i);
        const std::string library = map.libraryName;
        SCOPED_TRACE (library);
        if (library == "Twins")
        {
            // each record is the whole document: the second Device tag's "C3" counts for both
            ++twins;
            ASSERT_EQ (map.instruments.size(), 1u);
            EXPECT_EQ (map.instruments[0].lowNote, 60);
        }
        else if (library == "Low C")
        {
            ASSERT_EQ (map.instruments.size(), 1u);
            // The same "C3" is 48 for the viola of strings.xml and 60 here, one octave apart,
            // because each document brings its own numbering of middle C.
            EXPECT_EQ (map.instruments[0].lowNote, 60);  // "C3" is middle C here
            EXPECT_EQ (map.instruments[0].highNote, 72);
        }
        else if (library == "Long")
        {
            // a list keeps 128 names; the 129th is dropped
            ASSERT_EQ (map.noteNameLists.size(), 1u);
            EXPECT_EQ (map.noteNameLists[0].entries.size(), 128u);
            EXPECT_STREQ (map.noteNameLists[0].entries.back().name, "k127");
            ASSERT_EQ (map.instruments.size(), 1u);
            EXPECT_EQ (map.instruments[0].channel, 9);
            EXPECT_EQ (map.instruments[0].clef, 11);
        }
        else
            ADD_FAILURE() << "unexpected library";
    }
    EXPECT_EQ (twins, 2);

    // loading again gives the same table
    std::vector<std::string> first;
    for (int i = 0; i < gSoundMapTable->count; ++i)
        first.push_back (Map (i).libraryName + std::string ("/") + std::to_string (Map (i).instruments.size()));
    // The second load has to start the table afresh. If it appended, the list would have eight
    // lines instead of four. The strings hold library name and instrument count, so a change of
    // order or a doubled instrument shows as well.
    gSoundMaps.LoadInstrumentDefinitions();
    std::vector<std::string> second;
    for (int i = 0; i < gSoundMapTable->count; ++i)
        second.push_back (Map (i).libraryName + std::string ("/") + std::to_string (Map (i).instruments.size()));
    EXPECT_EQ (first, second);
    EXPECT_TRUE (gSoundMapTable->maps[gSoundMapTable->count].instruments.empty());
}

TEST_F (SoundMapDocumentsTest, OnlyDocumentsOfDevicesPresentAreLoaded)
{
    // no output or plug-in is called "Foo": only the General MIDI document applies
    Install ({ "absent-device.xml", "middle-c3.xml" });
    gSoundMaps.LoadInstrumentDefinitions();
    ASSERT_EQ (gSoundMapTable->count, 1);
    EXPECT_STREQ (Map (0).libraryName, "Low C");
}

// A sound id of a keyboard or of a harp (its words in any case) gives a grand staff.
TEST_F (SoundMapDocumentsTest, KeyboardAndHarpSoundsTakeAGrandStaff)
{
    // The ids try the words in lower and mixed case and with an accented byte among them, which
    // does not stop the match. The lute's id ends in "har", one letter short of the harp, and gets
    // a single staff.
    Write ("staves.xml", "<VSTNameDocument name=\"Staves\"><Device name=\"General MIDI\"/><Instruments>"
                         "<Instrument name=\"Harp\" soundID=\"pitched percussion.stringed.harp\"/>"
                         "<Instrument name=\"Loud Harp\" soundID=\"Pitched Percussion.STRINGED.Harp\"/>"
                         "<Instrument name=\"Accented Harp\" soundID=\"pitched percussion.str\xC3\xAFnged.harp.stringed.HARP\"/>"
                         "<Instrument name=\"Organ\" soundID=\"keyboard.organ\"/>"
                         "<Instrument name=\"Lute\" soundID=\"pitched percussion.stringed.har\"/>"
                         "<Instrument name=\"Violin\" soundID=\"strings.violin\"/></Instruments></VSTNameDocument>");
    gSoundMaps.LoadInstrumentDefinitions();
    ASSERT_GE (gSoundMapTable->count, 1);
    const TSoundMap* map = nullptr;
    for (int i = 0; i < gSoundMapTable->count; ++i)
        if (std::strcmp (Map (i).libraryName, "Staves") == 0)
            map = &Map (i);
    ASSERT_NE (map, nullptr);
    const std::pair<const char*, int> expected[] = { { "Harp", 1 }, { "Loud Harp", 1 }, { "Accented Harp", 1 },
                                                     { "Organ", 1 }, { "Lute", 0 }, { "Violin", 0 } };
    for (const auto& [name, grand] : expected)
    {
        const TSoundMapEntry* e = Instrument (*map, name);
        ASSERT_NE (e, nullptr) << name;
        EXPECT_EQ (e->grandStaff, grand) << name;
    }
}

TEST_F (SoundMapDocumentsTest, AttributeReadersTakeWhatDocumentsWrite)
{
    struct Case
    {
        const char* tag;
        int flag;   // GetTagAttrFlag of "a", starting from 7
        int sw;     // GetTagAttrSwitch, starting from 7
        int number; // GetTagAttrByte
    };
    // A 7 means that the reader left its output alone. The flag reader takes the words and the
    // digits 1 and 0, the switch reader takes the words but not the digits, and the byte reader
    // gives 0 for a word. 300 keeps its low eight bits: 300 - 256 = 44.
    const Case cases[] = {
        { "<x a=\"YES\">", 1, 1, 0 },    { "<x a=\"off\">", 0, 0, 0 },  { "<x a=\"1\">", 1, 7, 1 },
        { "<x a=\"0\">", 0, 7, 0 },      { "<x a=\"maybe\">", 7, 7, 0 }, { "<x a=\"-3\">", 7, 7, -3 },
        { "<x a=\"300\">", 7, 7, 44 },   // bytes wrap
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.tag);
        int8_t flag = 7, byte = 0;
        int16_t sw = 7;
        // The three readers return true even for "maybe", which two of them cannot use. The result
        // tells that the attribute exists, so a caller has to set its default beforehand to notice
        // a value that was not understood.
        EXPECT_TRUE (GetTagAttrFlag (c.tag, "a", &flag));
        EXPECT_TRUE (GetTagAttrSwitch (c.tag, "a", &sw));
        EXPECT_TRUE (GetTagAttrByte (c.tag, "a", &byte));
        EXPECT_EQ (flag, c.flag);
        EXPECT_EQ (sw, c.sw);
        EXPECT_EQ (byte, c.number);
    }
    int16_t pitch = 0;
    // With this last argument C4 is 60, which makes C#4 61. A value written as a number is taken
    // as the pitch itself, and an absent attribute leaves the pitch from the call before.
    EXPECT_TRUE (GetTagAttrPitch ("<x key=\"C#4\">", "key", &pitch, 1));
    EXPECT_EQ (pitch, 61);
    EXPECT_TRUE (GetTagAttrPitch ("<x key=\"100\">", "key", &pitch, 1));
    EXPECT_EQ (pitch, 100);
    EXPECT_FALSE (GetTagAttrPitch ("<x>", "key", &pitch, 1));
    EXPECT_EQ (pitch, 100);

    // names are cut to their field at a character boundary
    char field[8];
    // The field has room for seven bytes and the NUL. Here "abcde" and the first two-byte letter
    // fill the seven exactly. In the next case six bytes are taken and the letter would need two
    // more, so it is dropped whole and the result has six.
    CopyTextField (field, sizeof field, "abcde\xC3\xA9\xC3\xA9");
    EXPECT_STREQ (field, "abcde\xC3\xA9");
    CopyTextField (field, sizeof field, "abcdef\xC3\xA9");
    EXPECT_STREQ (field, "abcdef");
    // bytes that are not UTF-8 do not reach the framework's text conversion
    CopyTextField (field, sizeof field, "ab\xFF\xC3z");
    EXPECT_STREQ (field, "ab??z");
}

TEST_F (SoundMapDocumentsTest, BrokenDocumentsAreReadWithoutHarm)
{
    std::string text;
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("soundmaps/strings.xml").loadFileAsData (bytes));
        text.assign (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }
    // every cut of a document parses
    for (size_t n = 0; n <= text.size(); ++n)
    {
        CBuffer buffer;
        // One byte more than the cut leaves room for the NUL that ends the text. The buffer with
        // four bytes further down has no such room.
        buffer.SetSize (n + 1, true);
        std::memcpy (buffer.GetData(), text.data(), n);
        TSoundMap map;
        map.Reset();
        TMenuCursor cursor {};
        gSoundMaps.ParseDeviceDocument (buffer, cursor, map);
        // The whole document has three instruments, so a cut may give fewer but not more. A higher
        // number would mean that a broken tag was counted as an extra instrument.
        ASSERT_LE (map.instruments.size(), 3u);
    }

    // unclosed quotes, 300-byte names and tags, a missing NUL
    const std::string longName (300, 'x');
    // The names are longer than the 255 characters a tag keeps, so their closing quotes are cut
    // off. The "Broken" name runs on over "/><Instrument name=" up to the next quote, since a
    // quoted ">" does not end a tag, and so two tags are read as one.
    const std::string odd = "<VSTNameDocument name=\"" + longName + "\"><Device name=\"General MIDI\">"
                            "<Instruments><Instrument name=\"\xC3\xA9" + longName + "\" title=\"" + longName + "\"/>"
                            "<Instrument name=\"Broken /><Instrument name=\"Last\" prgChg=\"9999999\"/>"
                            "<KeySwitch name=\"" + longName + "\" key=\"C#x\"/></Instruments>";
    Write ("odd.xml", odd);
    gSoundMaps.LoadInstrumentDefinitions();
    ASSERT_EQ (gSoundMapTable->count, 1);
    const TSoundMap& map = Map (0);
    // the document name came from a cut tag: no closing quote, so none
    EXPECT_STREQ (map.libraryName, "");
    // How many instruments come out of this text is left open. What must hold for those that do is
    // that the name ends with a NUL inside its field and is valid UTF-8, because the framework's
    // text conversion relies on both.
    for (const auto& e : map.instruments)
    {
        EXPECT_LT (std::strlen (e.name), sizeof e.name);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (e.name, (int) sizeof e.name));
    }

    CBuffer noNul;
    // Exactly four bytes and no terminator: the parser has to stop at the buffer's size. An
    // unfinished tag at the end gives no instrument.
    noNul.SetSize (4, false);
    std::memcpy (noNul.GetData(), "<Ins", 4);
    TSoundMap empty;
    empty.Reset();
    TMenuCursor cursor {};
    gSoundMaps.ParseDeviceDocument (noNul, cursor, empty);
    EXPECT_TRUE (empty.instruments.empty());
}

TEST_F (SoundMapDocumentsTest, MoreThanTheTableHoldsIsIgnored)
{
    // 300 has to stay above kMaxSoundMaps for this test to mean anything. The documents also leave
    // out their closing tag, which does not keep them from being loaded.
    for (int i = 0; i < 300; ++i)
        Write ("doc" + juce::String (i) + ".xml",
               "<VSTNameDocument name=\"Doc " + std::to_string (i) + "\"><Device name=\"General MIDI\"/><Instruments>"
               "<Instrument name=\"I\"/></Instruments>");
    gSoundMaps.LoadInstrumentDefinitions();
    EXPECT_EQ (gSoundMapTable->count, kMaxSoundMaps);
    int filled = 0;
    // Goes over the whole array and not just up to the count, so the sum also covers records
    // beyond it. It matches when the kept documents have one instrument each and the surplus has
    // not been added to a record already filled.
    for (const auto& map : gSoundMapTable->maps)
        filled += map.instruments.size() == 1 ? 1 : 0;
    EXPECT_EQ (filled, kMaxSoundMaps);
}

// Queries on loaded instrument definition documents: libraries of a device, instruments by
// sound id, key switches, controllers, articulations, banks, patches and the menu tree.

namespace
{
// Works like the fixture above, with its own home folder and a reload at the end, but also saves
// the engine pointer, the list of MIDI outputs and the preferences. Which documents are loaded
// depends on the devices present, so a test calls Engine and fills the output list before it
// loads.
class SoundMapQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home").getNonexistentChildFile (
            juce::String ("soundmapq-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), "");
        ASSERT_TRUE (m_home.createDirectory().wasOk());
        ::setenv ("KESTRUNE_HOME", m_home.getFullPathName().toRawUTF8(), 1);
        m_saved = gAudioEngine;
        m_savedOutputs = gMidiOutputList;
        m_savedPrefs = gPrefs;
    }
    // The test's engine is destroyed while gAudioEngine still points to it, and then the saved
    // globals come back. The reload comes last, so that it sees the restored devices and no longer
    // this test's folder.
    void TearDown() override
    {
        m_engine.reset();
        gAudioEngine = m_saved;
        gMidiOutputList = m_savedOutputs;
        gPrefs = m_savedPrefs;
        ::unsetenv ("KESTRUNE_HOME");
        gSoundMaps.LoadInstrumentDefinitions();
    }

    juce::File Folder() const { return m_home.getChildFile (".config/Tellwick/Kestrune 5/Sound Maps"); }
    void Install (const char* fixture)
    {
        ASSERT_TRUE (Folder().createDirectory().wasOk());
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("soundmaps").getChildFile (fixture)
                         .copyFileTo (Folder().getChildFile (fixture)));
    }
    void Write (const juce::String& name, const juce::String& text)
    {
        ASSERT_TRUE (Folder().createDirectory().wasOk());
        ASSERT_TRUE (Folder().getChildFile (name).replaceWithText (text));
    }
    // An engine whose known list holds these instrument plug-ins (no files behind them).
    void Engine (std::initializer_list<const char*> plugins)
    {
        m_engine = std::make_unique<CAudioEngine>();
        gAudioEngine = m_engine.get();
        for (const char* name : plugins)
        {
            juce::PluginDescription d;
            d.name = d.descriptiveName = name;
            d.fileOrIdentifier = juce::String ("/nowhere/") + name + ".vst3";
            // ARIA's documents name the plug-in without the " (VST3)" ending
            d.pluginFormatName = juce::String (name).startsWith ("ARIA") ? "VST" : "VST3";
            d.isInstrument = true;
            d.manufacturerName = "Maker";
            m_engine->GetKnownPlugins().addType (d);
        }
    }
    // Looks through ten device ids from 2000 up for the first plug-in whose name begins like this,
    // and gives -1 if there is none. Ids are looked up by name because the order of the plug-ins
    // is not fixed by the test. Where one name begins another, the longer one has to be asked for.
    static int PluginId (const juce::String& start)
    {
        for (int id = 2000; id < 2010; ++id)
            if (gDevices.GetDeviceName (id, false).startsWith (start))
                return id;
        return -1;
    }
    // Takes a reference to an array of exactly 64 characters, so a field of another size does not
    // compile. The text in it must end with a NUL.
    static juce::String Name (const char (&field)[64]) { return juce::String::fromUTF8 (field); }

    juce::File m_home;
    CAudioEngine* m_saved = nullptr;
    std::unique_ptr<CAudioEngine> m_engine;
    TMidiDeviceList m_savedOutputs;
    TPreferences m_savedPrefs;
};
} // namespace

TEST_F (SoundMapQueriesTest, KeySwitchesArticulationsAndInstrumentsOfTheStringsDocument)
{
    Install ("strings.xml");
    gSoundMaps.LoadInstrumentDefinitions();
    ASSERT_EQ (gSoundMaps.CountLibraries (0), 1);
    TSoundMapEntry violin {};
    // The name is found in any case: "violin" gives the entry "Violin". The entry is copied out,
    // and its sound id is passed to the queries below.
    ASSERT_TRUE (gSoundMaps.FindInstrument (0, 0, "violin", &violin));

    // ksOctave 5, root C: 36 is laid on 60, 35 (below the root's class? no: B) on 71
    TKeySwitchList keys;
    ASSERT_TRUE (gSoundMaps.GetKeySwitches (0, 0, "Violin", violin.soundId, &keys));
    ASSERT_EQ (keys.entries.size(), 2u);
    // The keys are not all moved by the same interval. Octave 5 begins at 5 * 12 = 60 and the
    // key's place in its octave is added: 36 is a C and gives 60 + 0, 35 is a B and gives 60 + 11
    // = 71. Moving both by 24 would have put the B on 59, below the octave.
    EXPECT_EQ (keys.entries[0].key, 60);
    EXPECT_EQ (keys.entries[1].key, 71);
    // an instrument without a key-switch list has none
    EXPECT_FALSE (gSoundMaps.GetKeySwitches (0, 0, "Viola", violin.soundId, &keys));

    // "Pizz." finds the library's "pizzicato": program 44 on, in the track's +1 convention
    TPlayback pb {};
    ASSERT_TRUE (gSoundMaps.FindArticulation (0, 0, "Violin", violin.soundId, "Pizz.", &pb));
    // The library's byte for "none" is 255 and a track's is 0. Adding 1 serves both: 44 becomes
    // 45, and 255 wraps round to 0.
    EXPECT_EQ (pb.prgSwitch0, 45);
    EXPECT_EQ (pb.prgSwitch1, 0);
    EXPECT_EQ (pb.keySwitch0, 0); // no key switch: none
    // a key-switch name is an articulation too, laid into the instrument's octave
    TPlayback st {};
    ASSERT_TRUE (gSoundMaps.FindArticulation (0, 0, "Violin", violin.soundId, "staccato", &st));
    EXPECT_EQ (st.keySwitch0, 72); // pitch 71, + 1
    EXPECT_FALSE (gSoundMaps.FindArticulation (0, 0, "Violin", violin.soundId, "col legno", &pb));
    // The articulation exists in the library, but the lookup goes by the instrument, so a name the
    // library does not have finds nothing.
    EXPECT_FALSE (gSoundMaps.FindArticulation (0, 0, "Nobody", violin.soundId, "pizz", &pb));

    // sound ids: exact, then the family, then the program
    const int16_t exact[8] = { violin.soundId[0], violin.soundId[1], 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (gSoundMaps.FindInstrumentBySoundId (0, 0, -1, exact, false), 0);
    // An id the library does not know falls back on the program. Program 41 gives index 2, the
    // viola, program 7 belongs to no instrument, and -1 says that there is no program to go by, so
    // both of these give -1.
    const int16_t unknown[8] = { 1, 2, 3, 0, 0, 0, 0, 0 };
    EXPECT_EQ (gSoundMaps.FindInstrumentBySoundId (0, 0, 41, unknown, false), 2);
    EXPECT_EQ (gSoundMaps.FindInstrumentBySoundId (0, 0, 7, unknown, false), -1);
    EXPECT_EQ (gSoundMaps.FindInstrumentBySoundId (0, 0, -1, unknown, false), -1);

    // the library's menu tree
    EXPECT_EQ (gSoundMaps.CountMenus (0, 0), 1);
    EXPECT_EQ (gSoundMaps.GetMenuName (0, 0, 0), "Strings");
    EXPECT_EQ (gSoundMaps.CountSections (0, 0, 0, -1), 1);
    EXPECT_EQ (gSoundMaps.CountGroups (0, 0, 0, -1, 0), 1);
    EXPECT_EQ (gSoundMaps.CountMenuInstruments (0, 0, 0, -1, 0, 0), 2);
    EXPECT_EQ (gSoundMaps.GetMenuInstrumentName (0, 0, 0, -1, 0, 0, 1), "Violin Pizz");
    // -1 for section and group asks for the instruments that stand directly under the menu. The
    // two violins of the group are not counted again here.
    EXPECT_EQ (gSoundMaps.CountMenuInstruments (0, 0, 0, -1, -1, -1), 1); // the viola after the group
}

TEST_F (SoundMapQueriesTest, LibrariesOfADevice)
{
    Engine ({ "ARIA Player", "ARIA Player (Multi)", "Kontakt 7", "SampleTank" });
    const auto doc = [] (const char* device, const char* library) {
        return juce::String ("<VSTNameDocument name=\"") + library + "\"><Device name=\"" + device
               + "\"/><Instruments><Instrument name=\"" + library + " One\" soundID=\"strings.cello\"/></Instruments>";
    };
    Write ("gm.xml", doc ("General MIDI", "General MIDI"));
    Write ("aria.xml", doc ("ARIA Player", "Garritan"));
    Write ("aria2.xml", doc ("ARIA Player", "Garritan")); // the same library twice counts once
    Write ("kontakt.xml", doc ("Kontakt 7 (VST3)", "Factory"));
    Write ("tank.xml", doc ("SampleTank (VST3)", "Tank"));
    Write ("foo.xml", doc ("Foo", "Foo Sounds"));
    gSoundMaps.LoadInstrumentDefinitions();
    // Six files give five records. Both Garritan documents have a record of their own in the
    // table, and the doubling is removed when the libraries of a device are listed.
    EXPECT_EQ (gSoundMapTable->count, 5); // "Foo" is nobody's name here

    const int aria = PluginId ("ARIA Player (Multi)"), kontakt = PluginId ("Kontakt"), tank = PluginId ("SampleTank");
    ASSERT_GE (aria, 2000);
    std::vector<TSoundMap*> list;
    EXPECT_FALSE (gSoundMaps.GetLibraries (aria, list));
    ASSERT_EQ (list.size(), 1u);
    EXPECT_STREQ (list[0]->libraryName, "Garritan");
    // a Kontakt device gets General MIDI in front of its own
    EXPECT_TRUE (gSoundMaps.GetLibraries (kontakt, list));
    // The list came in with one entry and leaves with two, so the call replaces what was there.
    // Library numbers are positions in this list: with General MIDI in front, "Factory" is library
    // 1 of this device.
    ASSERT_EQ (list.size(), 2u);
    EXPECT_STREQ (list[0]->libraryName, "General MIDI");
    EXPECT_EQ (gSoundMaps.GetLibraryName (kontakt, 1), "Factory");
    EXPECT_EQ (gSoundMaps.FindLibrary (kontakt, "Factory"), 1);
    // past a device's libraries: the n-th General MIDI record (there is one)
    ASSERT_NE (gSoundMaps.GetMap (aria, 0), nullptr);
    EXPECT_STREQ (gSoundMaps.GetMap (aria, 0)->libraryName, "Garritan");
    EXPECT_EQ (gSoundMaps.GetMap (aria, 1), nullptr);
    // older ARIA program names in today's words; another library's names stay
    for (const auto& [device, before, after] :
         { std::tuple { aria, "Gagli Stradivari Violin KS Solo", "Violin Solo KS" }, { aria, "NS: Guarneri Cello", "n-Cello" },
           { kontakt, "Gagli Violin NS: 1", "Gagli Violin NS: 1" } })
    {
        juce::String name (before);
        gSoundMaps.RenameAriaProgram (device, 0, name);
        EXPECT_EQ (name, after) << before;
    }
    ASSERT_NE (gSoundMaps.GetMap (2, 0), nullptr); // an output without documents: General MIDI
    EXPECT_STREQ (gSoundMaps.GetMap (2, 0)->libraryName, "General MIDI");

    // SampleTank's value curve
    for (const auto& [in, out] : { std::pair { 0, 0 }, { 8, 40 }, { 64, 100 }, { 127, 127 } })
        EXPECT_EQ (gSoundMaps.MapControllerValue (tank, 0, in), out) << in;
    // The curve belongs to the one sampler: 8 becomes 40 there and stays 8 for another plug-in.
    // Its ends, 0 and 127, stay where they are.
    EXPECT_EQ (gSoundMaps.MapControllerValue (aria, 0, 8), 8);

    // "Violoncelli" finds the cello candidate of a program
    TSoundMap* gm = gSoundMaps.GetMap (0, 0);
    ASSERT_NE (gm, nullptr);
    EXPECT_STREQ (gm->libraryName, "General MIDI");
    gm->instruments.clear();
    TSoundMapEntry e {};
    e.program = 42;
    for (const char* name : { "Strings Section", "Solo Cello", "Cello Ensemble" })
    {
        std::strcpy (e.name, name);
        // Numbers the candidates 1, 2 and 3 as they are added, because the size is read before the
        // push. The first word of the id that comes back therefore tells which entry was chosen.
        e.soundId[0] = (int16_t) (gm->instruments.size() + 1);
        gm->instruments.push_back (e);
    }
    int16_t ids[8] = {};
    EXPECT_EQ (gSoundMaps.FindGMInstrument (42, "Violoncelli", ids), "Solo Cello");
    EXPECT_EQ (ids[0], 2);
    // No candidate of the program resembles "Tuba", so the first one with that program is taken.
    // The program alone is enough for an answer, and the track's name just chooses among several.
    EXPECT_EQ (gSoundMaps.FindGMInstrument (42, "Tuba", ids), "Strings Section");
    EXPECT_EQ (ids[0], 1);
}

TEST_F (SoundMapQueriesTest, OldProgramNamesOfTheSamplerTakeItsPresentNaming)
{
    Engine ({ "ARIA Player", "ARIA Player (Multi)" });
    Write ("gm.xml", "<VSTNameDocument name=\"General MIDI\"><Device name=\"General MIDI\"/><Instruments>"
                     "<Instrument name=\"Piano\"/></Instruments>");
    Write ("aria.xml", "<VSTNameDocument name=\"Garritan\"><Device name=\"ARIA Player\"/><Instruments>"
                       "<Instrument name=\"Violin\"/></Instruments>");
    gSoundMaps.LoadInstrumentDefinitions();
    const int aria = PluginId ("ARIA Player (Multi)");
    ASSERT_GE (aria, 2000);
    // Makers' names are dropped, "KS" goes to the end and "NS: " becomes "n-" in front of the word
    // after it. "Guarneri Viola NS: Legato" thus loses its first word and ends as "Viola
    // n-Legato".
    const std::pair<const char*, const char*> cases[] = {
        { "Gagli Violin KS Solo", "Violin Solo KS" },
        { "Stradivari Violin", "Violin" },
        { "Guarneri Viola NS: Legato", "Viola n-Legato" },
        { "gagli Violin", "gagli Violin" }, // the words are matched with their case
        { "Cello", "Cello" },
    };
    for (const auto& [old, now] : cases)
    {
        juce::String name (old);
        gSoundMaps.RenameAriaProgram (aria, 0, name);
        EXPECT_EQ (name, now) << old;
        // another library's names, and a library that is not there, keep them
        juce::String gm (old), none (old);
        gSoundMaps.RenameAriaProgram (0, 0, gm);
        gSoundMaps.RenameAriaProgram (aria, 5, none);
        EXPECT_EQ (gm, old);
        EXPECT_EQ (none, old);
    }
}

TEST_F (SoundMapQueriesTest, AnOutputsUserNameSelectsItsDocumentExactly)
{
    Engine ({});
    Write ("foo.xml", "<VSTNameDocument name=\"Foo Sounds\"><Device name=\"Foo\" type=\"MIDI\"/><Instruments>"
                      "<Instrument name=\"Lead\"/></Instruments>");
    gMidiOutputList.resize (2);
    ASSERT_GE (gAudioEngine->CountMidiOutputs(), 2);
    // The comparison is exact, so "foo" does not select the document for "Foo", and an output
    // without a user name selects nothing.
    for (const auto& [user, loaded] : { std::pair { "foo", 0 }, { "Foo", 1 }, { "", 0 } })
    {
        SCOPED_TRACE (user);
        gMidiOutputList[1].userName = user;
        // The name has to be set before the load, because the loader decides then whether a
        // document's device is present. Changing a user name later has no effect on the table
        // until the next load.
        gSoundMaps.LoadInstrumentDefinitions();
        EXPECT_EQ (gSoundMapTable->count, loaded);
        EXPECT_EQ (gSoundMaps.CountLibraries (1), loaded);
    }
}

TEST_F (SoundMapQueriesTest, ControllersAndTheVolumeController)
{
    Engine ({ "Synth" });
    const juce::String doc = "<VSTNameDocument name=\"Synth Sounds\"><Device name=\"Synth (VST3)\"/>"
                             "<ControllerNames><Controller name=\"Volume\" cc=\"7\"/><Controller name=\"Far\" cc=\"130\"/>"
                             "<Controller name=\"Legato\" cc=\"68\" on=\"100\" off=\"1\"/></ControllerNames>"
                             "<ControllerSwitchList name=\"Own\"><Controller name=\"Expression Volume\" cc=\"11\"/></ControllerSwitchList>"
                             "<Instruments><Instrument name=\"Pad\" ctrlSwitchList=\"Own\"/>"
                             "<Instrument name=\"Drums\" clef=\"percussion\"/></Instruments>";
    Write ("synth.xml", doc);
    gSoundMaps.LoadInstrumentDefinitions();
    const int synth = PluginId ("Synth");
    ASSERT_EQ (gSoundMaps.CountLibraries (synth), 1);
    const int16_t none[8] = {};

    TControllerList list;
    // With true as the first of the two switches the list has 128 slots and a controller stands at
    // its own number, with empty names in between. The instrument's own list is merged into the
    // library's.
    ASSERT_TRUE (gSoundMaps.GetControllers (synth, 0, "Pad", none, &list, true, true));
    ASSERT_EQ (list.entries.size(), 128u);
    EXPECT_EQ (Name (list.entries[7].name), "Volume");
    EXPECT_EQ (Name (list.entries[11].name), "Expression Volume");
    EXPECT_EQ (list.entries[11].instrumentSpecific, 1);
    EXPECT_EQ (Name (list.entries[68].name), "Legato");
    int named = 0;
    for (const auto& c : list.entries)
        named += c.name[0] != 0 ? 1 : 0;
    EXPECT_EQ (named, 3); // cc 130 has no slot
    // an empty name: the library's only
    ASSERT_TRUE (gSoundMaps.GetControllers (synth, 0, "", none, &list, false, true));
    // Three again, but not the same three as above. Without slots the list holds the library's
    // controllers in a row, so "Far" with cc 130 is in it and the pad's own controller is not.
    EXPECT_EQ (list.entries.size(), 3u);

    // volume: the instrument's own volume controller; a percussion instrument none on a plug-in,
    // the preference on a MIDI output
    gPrefs.m_volumeCtrl = 7;
    // The pad's own "Expression Volume" on 11 wins over the library's "Volume" on 7. The
    // preference is 7 as well, so the 11 can have come just from the instrument's list.
    EXPECT_EQ (gSoundMaps.GetVolumeController (synth, 0, "Pad", none), 11);
    EXPECT_EQ (gSoundMaps.GetVolumeController (synth, 0, "Drums", none), -1);
    EXPECT_EQ (gSoundMaps.GetVolumeController (2, 0, "Drums", none), 7);
}

TEST_F (SoundMapQueriesTest, BanksPatchesAndTheLibraryTree)
{
    Write ("gm.xml", "<VSTNameDocument name=\"Tree\"><Device name=\"General MIDI\" usesPatchNames=\"yes\"/><Instruments>"
                     "<Instrument name=\"5 Honky-tonk\" prgChg=\"5\"/>"
                     "<Separator name=\"Organs\"/><Instrument name=\"Organ\" prgChg=\"17\"/><Instrument name=\"Church\" prgChg=\"20\"/>"
                     "</Instruments>");
    gSoundMaps.LoadInstrumentDefinitions();
    // no bank attributes: one bank, "Bank 0", word 0
    EXPECT_EQ (gSoundMaps.HasBanks (0, 0), 1);
    int word = 7;
    juce::String name;
    ASSERT_TRUE (gSoundMaps.GetBank (0, 0, 0, word, name));
    EXPECT_EQ (word, 0);
    EXPECT_EQ (name, "Bank 0");
    EXPECT_FALSE (gSoundMaps.GetBank (0, 0, 1, word, name));
    // A failed call writes the output too. -256 is 0xFFFFFF00: the three bank bytes are 255, which
    // stands for no bank, and the program byte is 0.
    EXPECT_EQ (word, -256);
    // program 4, first patch number 1: "5", and the name without its number
    juce::String number;
    ASSERT_TRUE (gSoundMaps.GetPatchName (0, 0, 0, 0, 4, name, number));
    EXPECT_EQ (number, "5");
    EXPECT_EQ (name, "Honky-tonk");
    EXPECT_EQ (gSoundMaps.CountPatches (0, 0, 0, 0), 3);
    EXPECT_EQ (gSoundMaps.CountPatches (0, 0, 9, 0), 0); // no drum kits

    // a flat library: each instrument once at the top; after a separator under it
    juce::XmlElement root ("Library");
    gDevices.WriteLibraryXml (0, 0, root);
    EXPECT_EQ (root.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<Library><Instrument Name=\"5 Honky-tonk\" Number=\"0\"/><Separator Name=\"Organs\">"
               "<Instrument Name=\"Organ\" Number=\"1\"/><Instrument Name=\"Church\" Number=\"2\"/></Separator></Library>");
    juce::PopupMenu menu;
    // The item ids follow from the offset passed in: offset + instrument index + 1, so the first
    // instrument is 100 + 0 + 1 = 101. The result is the number of instruments added, and the
    // separator takes no id.
    EXPECT_EQ (gDevices.ShowInstrumentMenu (0, 0, menu, 100), 3);
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? "-" : it.getItem().text + "=" + juce::String (it.getItem().itemID));
    EXPECT_EQ (items.joinIntoString (","), "5 Honky-tonk=101,-,Organ=102,Church=103");

    // the patch popup: "None" keeps the bank bytes and clears the program
    int answer = 1000;
    // The script holds answer by reference, so setting the variable again changes what the next
    // popup returns. It replies in place of the user for as long as the object lives.
    CScopedModalScript script ([&answer] (const TModalRequest&) { return TModalAnswer { answer, {} }; });
    int patch = 0x01020005;
    ASSERT_TRUE (gDevices.FillPatchMenu (0, 0, 0, &patch, true));
    EXPECT_EQ ((uint32_t) patch, 0x010200ffu);
    // Popup ids are one above the program: 18 picks program 17, which is 0x11 in the lowest byte.
    // The bank bytes 01 02 00 stay as they were.
    answer = 18;
    ASSERT_TRUE (gDevices.FillPatchMenu (0, 0, 0, &patch, true));
    EXPECT_EQ ((uint32_t) patch, 0x01020011u);
}

TEST_F (SoundMapQueriesTest, NestedMenusInThePopupAndTheXml)
{
    Install ("strings.xml");
    gSoundMaps.LoadInstrumentDefinitions();
    juce::XmlElement root ("Library");
    gDevices.WriteLibraryXml (0, 0, root);
    EXPECT_EQ (root.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<Library><Root Name=\"Strings\"><Section Name=\"Solo\"><Group Name=\"Violins\">"
               "<Instrument Name=\"Violin\" Number=\"0\"/><Instrument Name=\"Violin Pizz\" Number=\"1\"/></Group></Section>"
               "<Instrument Name=\"Viola\" Number=\"2\"/></Root></Library>");
    juce::PopupMenu menu;
    EXPECT_EQ (gDevices.ShowInstrumentMenu (0, 0, menu, 0), 2); // the viola sits beside the sections
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Strings");
    ASSERT_NE (it.getItem().subMenu, nullptr);
    EXPECT_FALSE (it.next());

    // banks of the menus: the "Strings" bank
    EXPECT_EQ (gSoundMaps.HasBanks (0, 0), 1);
    int word = 0;
    juce::String name;
    ASSERT_TRUE (gSoundMaps.GetBank (0, 0, 0, word, name));
    // A bank word has the layout of a patch word: 1 and 2 from the menu, 255 for the bank byte the
    // menu does not give, and 0 where the program goes.
    EXPECT_EQ ((uint32_t) word, 0x0102ff00u);
    EXPECT_EQ (name, "Strings");
}

namespace
{
class CBytesSink : public CMidiOutputSink
{
public:
    void Send (int, int, const juce::MidiMessage& m) override { messages.push_back ({ m.getRawData(), m.getRawData() + m.getRawDataSize() }); }
    std::vector<std::vector<juce::uint8>> messages;
};
} // namespace

TEST_F (SoundMapQueriesTest, AnInstrumentsBankAndProgramGoOutOnAMidiOutput)
{
    Install ("strings.xml");
    Engine ({});
    gSoundMaps.LoadInstrumentDefinitions();
    TSoundMapEntry violin {};
    ASSERT_TRUE (gSoundMaps.FindInstrument (0, 0, "Violin", &violin));
    // bankHigh 1, bankLow 2, prgChg 41: the patch word a track takes from the instrument
    const int32_t patch = (int32_t) ((violin.patchWord & 0xffffff00u) | (uint8_t) violin.program);
    // The engine owns the sink from the next line on. This pointer is kept for reading the
    // messages and may be used just until the output is cleared at the end, so the comparison has
    // to come before that.
    auto* sink = new CBytesSink();
    m_engine->SetMidiOutput (4, std::unique_ptr<CMidiOutputSink> (sink)); // device 2
    CMidi* savedHub = gCurMidi;
    {
        CMidi hub;
        gCurMidi = &hub;
        EXPECT_TRUE (hub.SendPatch (2, 0, 0, patch, true));
        // The global must be put back inside the block, because hub is destroyed at its end and
        // gCurMidi would point to a dead object.
        gCurMidi = savedHub;
    }
    // Controller 0 carries the high bank byte, controller 32 the low one, and then comes the
    // program change with 0x28 = 40. The order counts, since a receiver applies the bank with the
    // program change that follows it.
    const std::vector<std::vector<juce::uint8>> expected { { 0xB0, 0x00, 0x01 }, { 0xB0, 0x20, 0x02 }, { 0xC0, 0x28 } };
    EXPECT_EQ (sink->messages, expected);
    m_engine->SetMidiOutput (4, nullptr);
}

// The "General MIDI" document the program ships gives the GM Players the names they have
// without it: patch and kit names, drums with their heads, places and voices, and the sound ids
// of each program's instrument.
TEST_F (SoundMapQueriesTest, TheShippedGeneralMidiDocumentAnswersAsThePlayersBuiltInNames)
{
    // Collects the answers to a whole set of queries in plain lists, so two sources of names can
    // be compared with a few equality checks.
    struct TAnswers
    {
        juce::StringArray patches, drums;
        std::vector<std::vector<int16_t>> ids;
        int named = 0;
    };
    const char* trackNames[] = { "", "Violoncelli", "Contrabassi", "Viole", "Bass Clarinet", "Flugelhorn",
                                 "Female Vocal", "Choir", "Euphonium", "Piano", "Strings" };
    const auto answers = [&trackNames] (int device)
    {
        TAnswers a;
        // Channel 0 asks for melodic patches and channel 9 for drum kits. The answers stand one
        // after the other, so the kit of program p is found at 128 + p.
        for (int channel : { 0, 9 })
            for (int p = 0; p < 128; ++p)
            {
                juce::String name, number;
                gSoundMaps.GetPatchName (device, 0, channel, -256, p, name, number);
                a.patches.add (juce::String (channel) + "/" + number + " " + name);
            }
        for (const char* kit : { "Standard Kit", "Room Kit", "Power Kit", "Electronic Kit", "Analog Kit", "Jazz Kit",
                                 "Brush Kit", "Orchestra Kit", "SFX Kit", "Drum Set", "Percussion", "Violin" })
        {
            std::vector<TNoteName> list;
            int16_t none[8] = {};
            gSoundMaps.GetNoteNames (device, 0, kit, none, list);
            for (const auto& n : list)
                a.drums.add (juce::String (kit) + ": " + n.name + " " + juce::String (n.pitch) + " head " + juce::String (n.head)
                             + " at " + juce::String (n.staffPos) + " voice " + juce::String (n.voice));
        }
        for (int p = 0; p < 128; ++p)
            for (const char* track : trackNames)
            {
                int16_t ids[8] = {};
                a.named += gSoundMaps.FindGMInstrument (p, track, ids).isNotEmpty() ? 1 : 0;
                // The eight words are stored even when nothing was found, in which case they are
                // still zero. The lists of two devices therefore line up pair by pair.
                a.ids.emplace_back (ids, ids + 8);
            }
        return a;
    };

    gSoundMaps.LoadInstrumentDefinitions();
    // Makes sure that no document is in force, so the answers taken next are the built-in ones.
    // This must come before the shipped documents are installed.
    ASSERT_EQ (gSoundMaps.CountLibraries (0), 0);
    const TAnswers builtIn = answers (0);
    ASSERT_EQ (builtIn.patches.size(), 256);
    EXPECT_EQ (builtIn.patches[0], "0/1 Acoustic Grand Piano");
    EXPECT_EQ (builtIn.patches[128 + 40], "9/41 Brush Kit");
    // Twelve names are asked for, but "Violin" is no kit and gives no notes. The other eleven give
    // 47 each, as many as General MIDI has percussion keys from 35 to 81.
    ASSERT_EQ (builtIn.drums.size(), 11 * 47);
    EXPECT_EQ (builtIn.drums[3], "Standard Kit: Acoustic Snare 38 head 0 at 1 voice 0");
    EXPECT_EQ (builtIn.named, 128 * juce::numElementsInArray (trackNames));

    // the first start puts the shipped documents into the support folder
    CSoundMaps::InstallShippedDocuments();
    ASSERT_TRUE (Folder().getChildFile ("General MIDI.xml").existsAsFile());
    gSoundMaps.LoadInstrumentDefinitions();
    for (int device : { 0, 1 })
    {
        ASSERT_EQ (gSoundMaps.GetLibraryName (device, 0), "General MIDI");
        const TAnswers shipped = answers (device);
        EXPECT_EQ (shipped.patches, builtIn.patches) << device;
        EXPECT_EQ (shipped.drums, builtIn.drums) << device;
        EXPECT_EQ (shipped.ids, builtIn.ids) << device;
        EXPECT_EQ (shipped.named, builtIn.named);
    }
    // clefs and ranges for the chooser and the import; kits are channel 10's
    TSoundMapEntry e {};
    ASSERT_TRUE (gSoundMaps.FindInstrument (0, 0, "Cello", &e));
    EXPECT_EQ (e.clef, 1);
    EXPECT_EQ (e.lowNote, 36);
    ASSERT_TRUE (gSoundMaps.FindInstrument (0, 0, "Viola", &e));
    EXPECT_EQ (e.clef, 2);
    EXPECT_STREQ (e.abbr, "Vla.");
    // the transposing instruments carry their transpositions and sounding ranges
    const struct { const char* name; int transpose, low, high; const char* abbr; } transposing[] = {
        { "Clarinet", 2, 50, 91, "Cl." }, { "French Horn", 7, 34, 77, "Hn." }, { "Trumpet", 2, 52, 82, "Tpt." },
        { "Alto Sax", 9, 49, 80, "A. Sax." }, { "Contrabass", 12, 28, 67, "Cb." }, { "Flute", 0, 60, 96, "Fl." },
    };
    for (const auto& c : transposing)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (gSoundMaps.FindInstrument (0, 0, c.name, &e));
        // The transposition is the number of semitones by which the written note lies above the
        // sounding one, 12 for the contrabass. The ranges are sounding pitches, so its 28 is the
        // low E string as it is heard.
        EXPECT_EQ (e.transpose, c.transpose);
        EXPECT_EQ (e.lowNote, c.low);
        EXPECT_EQ (e.highNote, c.high);
        EXPECT_STREQ (e.abbr, c.abbr);
    }
    ASSERT_TRUE (gSoundMaps.FindInstrument (0, 0, "Acoustic Grand Piano", &e));
    EXPECT_EQ (e.grandStaff, 1);
    ASSERT_TRUE (gSoundMaps.FindInstrument (0, 0, "Standard Kit", &e));
    EXPECT_EQ (e.channel, 9);
    EXPECT_EQ (e.clef, 11);
    EXPECT_EQ (gSoundMaps.CountMenus (0, 0), 17);

    // a second start leaves the user's folder alone
    ASSERT_TRUE (Folder().getChildFile ("General MIDI.xml").replaceWithText ("<VSTNameDocument/>"));
    CSoundMaps::InstallShippedDocuments();
    EXPECT_EQ (Folder().getChildFile ("General MIDI.xml").loadFileAsString(), "<VSTNameDocument/>");
}

// Samplers: state files named after the instrument under "Sample Instruments", and the part
// exchange of a multi-part sampler, which Linux refuses and tests script.
TEST_F (SoundMapQueriesTest, ASamplerLoadsTheStateFileNamedAfterTheInstrument)
{
    Engine ({});
    // The graph has to exist before a node can be added to it, and 0 means success.
    ASSERT_EQ (m_engine->CreateScoreGraph(), 0);
    const int node = m_engine->AddNode (new CReverbProcessor(), 0);
    ASSERT_GE (node, 0);
    auto* reverb = dynamic_cast<CReverbProcessor*> (m_engine->GetNodeProcessor (node));
    ASSERT_NE (reverb, nullptr);
    // the state a sampler stored for "Violin KS": the reverb's with another room size
    CReverbProcessor source;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    source.setParameter (0, 0.2f);
    // Kept as the value to return to before each case. The check after it makes sure that it
    // differs from 0.2, since otherwise a loaded state could not be told from an untouched one.
    const float before = reverb->getParameter (0);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    ASSERT_NE (before, 0.2f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    const juce::File folder = m_home.getChildFile (".config/Tellwick/Kestrune 5/Sample Instruments/ARIA Player/Strings");
    ASSERT_TRUE (folder.getChildFile ("Solo").createDirectory().wasOk());
    // The path is made of device, library, a subfolder and the instrument's name. The file is
    // written in lower case and asked for as "Violin KS", and the device folder lacks the
    // "(Multi)" of the device name. The text form is JUCE's own, with the size in front, and needs
    // the matching decoder.
    ASSERT_TRUE (folder.getChildFile ("Solo/violin ks.xml").replaceWithText ("<FILTER><STATE>" + state.toBase64Encoding() + "</STATE></FILTER>"));

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    struct TCase { const char* device; const char* library; const char* filter; int node; bool loads; };
    // With an empty filter the subfolders are searched, and a filter limits the search to the path
    // it names, so "Solo/" finds the file and "Tutti/" does not. The last case has the right names
    // but no node to load into.
    const TCase cases[] = {
        { "ARIA Player (Multi)", "Strings", "", node, true },   // any case, in a subfolder
        { "ARIA Player (Multi)", "Strings", "Solo/", node, true },
        { "ARIA Player (Multi)", "Strings", "Tutti/", node, false },
        { "ARIA Player (Multi)", "Brass", "", node, false },
        { "Other Sampler", "Strings", "", node, false },
        { "ARIA Player (Multi)", "Strings", "", -1, false },
    };
    for (const auto& c : cases)
    {
        // The cases share one processor. Without this reset the 0.2 of an earlier case would still
        // be there and a case that must load nothing would fail.
        reverb->setParameter (0, before);
        EXPECT_EQ (gDevices.LoadSamplerPatches (c.node, c.device, c.library, c.filter, "Violin KS"), c.loads) << c.library << c.filter;
        EXPECT_FLOAT_EQ (reverb->getParameter (0), c.loads ? 0.2f : before) << c.library << c.filter;
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST_F (SoundMapQueriesTest, TheSamplerPartExchangeLoadsIntoTheFirstFreePart)
{
    Engine ({});
    ASSERT_EQ (m_engine->CreateScoreGraph(), 0);
    const int node = m_engine->AddNode (new CReverbProcessor(), 0);
    // without a plug-in unit the program's exchange refuses: nothing is loaded
    int part = -1;
    // The refusal leaves the part at -1, so a caller can still tell that none was chosen.
    EXPECT_FALSE (gDevices.QueryPluginParts (node, part, "Garritan Orchestra", "Violin KS"));
    EXPECT_EQ (part, -1);

    // a scripted sampler: two libraries, parts below `busy` in use
    int busy = 2;
    std::vector<juce::String> loaded;
    // Plays the sampler: it answers a request by property and size with 0, and anything else with
    // -50. It holds busy and loaded by reference, so it has to be removed again before these
    // variables go out of scope.
    SetAUPropertyExchange ([&] (juce::AudioProcessor*, uint32_t property, void* data, uint32_t size) -> int
    {
        if (property == kAULibraries && size == sizeof (TAUPartQuery))
        {
            auto* q = static_cast<TAUPartQuery*> (data);
            // Libraries are asked for in two steps. The first call has no records and gets the
            // count, and the second brings an array of that size with the version already filled
            // in.
            if (q->records == nullptr)
                q->count = 2;
            else
            {
                auto* libs = static_cast<TAULibraryInfo*> (q->records);
                EXPECT_EQ (q->count, 2u);
                EXPECT_EQ (libs[0].version, 1);
                const char* names[2][2] = { { "Garritan", "Jazz" }, { "Garritan", "Orchestra" } };
                for (int i = 0; i < 2; ++i)
                {
                    libs[i].libraryId = 10 + i;
                    libs[i].instrumentCount = 2;
                    // The library is asked for as one name, and the two parts are joined with a
                    // space to match it: "Garritan" and "Orchestra" belong to id 11, which the
                    // instrument query then has to carry.
                    std::strcpy (libs[i].firstName, names[i][0]);
                    std::strcpy (libs[i].secondName, names[i][1]);
                }
            }
            return 0;
        }
        if (property == kAUInstruments && size == sizeof (TAUPartQuery))
        {
            auto* q = static_cast<TAUPartQuery*> (data);
            EXPECT_EQ (q->id, 11u);
            // The number of instruments came with the library record, so there is no counting call
            // here. The two entries written below rely on an array made for that instrumentCount.
            auto* list = static_cast<TAUInstrumentInfo*> (q->records);
            std::strcpy (list[0].path, "Strings/Solo/Viola");
            std::strcpy (list[1].path, "Strings/Solo/Violin KS");
            return 0;
        }
        if ((property == kAUFreePart || property == kAULoadPart) && size == sizeof (TAUPartRequest))
        {
            auto* r = static_cast<TAUPartRequest*> (data);
            // Status 2 means that the part is free and 1 that it is in use. With busy at 2, slots
            // 0 and 1 answer 1 and slot 2 answers 2, so the search ends at part 2.
            if (property == kAUFreePart)
                r->status = r->slot >= busy ? 2 : 1;
            else
            {
                loaded.push_back (juce::String (r->slot) + " " + juce::String (r->libraryId) + " " + juce::String (r->path));
                r->status = 1;
            }
            return 0;
        }
        return -50;
    });
    EXPECT_TRUE (gDevices.QueryPluginParts (node, part, "Garritan Orchestra", "Violin KS"));
    EXPECT_EQ (part, 2);
    int given = 5; // a part already chosen is not asked for
    EXPECT_TRUE (gDevices.QueryPluginParts (node, given, "Garritan Orchestra", "Viola"));
    EXPECT_EQ (loaded, (std::vector<juce::String> { "2 11 Strings/Solo/Violin KS", "5 11 Strings/Solo/Viola" }));
    int none = -1;
    // The last piece of the path must match with its case, unlike the state files of the test
    // above, where case is ignored.
    EXPECT_FALSE (gDevices.QueryPluginParts (node, none, "Garritan Orchestra", "violin ks")); // exactly
    EXPECT_FALSE (gDevices.QueryPluginParts (node, none, "Garritan Band", "Viola"));
    // Slots 0 to 15 now answer that they are in use, while slot 16 would be reported free. The
    // refusal therefore shows that the search does not go beyond sixteen parts.
    busy = 16;
    EXPECT_FALSE (gDevices.QueryPluginParts (node, none, "Garritan Orchestra", "Violin KS"));
    EXPECT_EQ (none, -1);
    // The refused queries have not loaded anything: the two entries are those of the successful
    // calls.
    EXPECT_EQ (loaded.size(), 2u);
    SetAUPropertyExchange ({});
}
