/*
 * Checks how the four global key tables are filled with default layouts, stored as XML and read
 * back. ReadMetaKeys starts from the standard layout and lays stored entries over it, and
 * WriteMetaKeys puts the tables into the XML and leaves them empty. A test that wants to compare
 * values after writing must therefore copy the tables first. The tables are shared by the tests,
 * so the fixture clears them after each one.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "dialogs/MetaKeys.h"

namespace
{
struct MetaKeysTest : ::testing::Test
{
    void TearDown() override
    {
        for (auto* t : { &gDynamicsKeys, &gExpressionKeys, &gArticulationKeys, &gOrnamentKeys })
            t->clear();
    }
};

// The text character is 0, which KeyPress equality accepts against whatever text character the
// other side has.
const juce::KeyPress kCtrl1 ('1', juce::ModifierKeys::ctrlModifier, 0);
} // namespace

TEST_F (MetaKeysTest, StandardLayoutWritesAndReadsBackEqual)
{
    juce::XmlElement prefs ("Prefs");
    ReadMetaKeys (prefs); // no "MetaKeys": the standard layout
    const auto dynamics = gDynamicsKeys, expressions = gExpressionKeys, articulations = gArticulationKeys,
               ornaments = gOrnamentKeys;
    EXPECT_EQ (dynamics[9], juce::KeyPress ('0'));
    EXPECT_EQ (dynamics[14], juce::KeyPress ('f'));
    // An entry without a key stays in the table as an invalid KeyPress, so later indexes do not
    // shift.
    EXPECT_FALSE (dynamics[15].isValid());
    EXPECT_EQ (expressions[0], kCtrl1);
    EXPECT_EQ (ornaments[9], juce::KeyPress ('0', juce::ModifierKeys::ctrlModifier, 0));

    WriteMetaKeys (prefs);
    EXPECT_TRUE (gDynamicsKeys.isEmpty()) << "writing frees the tables";
    const auto* meta = prefs.getChildByName ("MetaKeys");
    ASSERT_NE (meta, nullptr);
    const char* tags[4] = { "Dynamics", "Expressions", "Articulations", "Ornaments" };
    // One element is written per table entry, with or without a key: Dynamics gives 21 although
    // its entry 15 is empty.
    const int sizes[4] = { 21, 64, 36, 16 };
    for (int g = 0; g < 4; ++g)
    {
        const auto* group = meta->getChildElement (g);
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (group->getTagName(), tags[g]);
        EXPECT_EQ (group->getNumChildElements(), sizes[g]) << tags[g];
    }

    ReadMetaKeys (prefs);
    EXPECT_EQ (gDynamicsKeys, dynamics);
    EXPECT_EQ (gExpressionKeys, expressions);
    EXPECT_EQ (gArticulationKeys, articulations);
    EXPECT_EQ (gOrnamentKeys, ornaments);
}

TEST_F (MetaKeysTest, StoredEntriesOverTheDefaults)
{
    // Ornaments uses the tag ANY to show that an entry's tag name does not matter, while a group
    // with an unknown name is skipped.
    const auto prefs = juce::parseXML (
        "<Prefs><MetaKeys>"
        "<Dynamics><MAPPING index=\"3\" description=\"\"/><MAPPING index=\"5\" description=\"ctrl + Q\"/></Dynamics>"
        "<Unknown><MAPPING index=\"0\" description=\"X\"/></Unknown>"
        "<Ornaments><ANY index=\"-1\" description=\"Y\"/><ANY index=\"99\" description=\"Z\"/></Ornaments>"
        "</MetaKeys></Prefs>");
    ReadMetaKeys (*prefs);
    ASSERT_EQ (gDynamicsKeys.size(), 21);
    EXPECT_FALSE (gDynamicsKeys[3].isValid()) << "an empty description clears the entry";
    // KeyPress ignores letter case when it compares, so the stored "Q" equals 'q'.
    EXPECT_EQ (gDynamicsKeys[5], juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (gDynamicsKeys[0], juce::KeyPress ('1'));
    // a negative index is ignored; an index past the end grows the table up to it
    ASSERT_EQ (gOrnamentKeys.size(), 100);
    EXPECT_EQ (gOrnamentKeys[99], juce::KeyPress ('z'));
    EXPECT_FALSE (gOrnamentKeys[16].isValid());
}

TEST_F (MetaKeysTest, AnEntryPastTheEndKeepsItsIndexAndHugeIndexesAreIgnored)
{
    juce::Array<juce::KeyPress> table;
    SetMetaKey (table, 5, kCtrl1);
    ASSERT_EQ (table.size(), 6);
    EXPECT_EQ (table[5], kCtrl1);
    EXPECT_FALSE (table[0].isValid());
    SetMetaKey (table, 2, juce::KeyPress ('x'));
    EXPECT_EQ (table[2], juce::KeyPress ('x'));
    EXPECT_EQ (table.size(), 6);
    // kMaxMetaKeys is itself the first refused index; accepting 2000000000 would make the table
    // grow to that size.
    SetMetaKey (table, kMaxMetaKeys, kCtrl1);
    SetMetaKey (table, 2000000000, kCtrl1);
    EXPECT_EQ (table.size(), 6);
}

TEST_F (MetaKeysTest, AlternativeLayout)
{
    SetDefaultMetaKeys (1, 0);
    ASSERT_EQ (gDynamicsKeys.size(), 21);
    EXPECT_EQ (gDynamicsKeys[0], juce::KeyPress ('0'));
    EXPECT_EQ (gDynamicsKeys[1], juce::KeyPress ('9'));
    // The digits run backwards here: '0' at index 0, '9' at 1, down to '1' at 9.
    EXPECT_EQ (gDynamicsKeys[9], juce::KeyPress ('1'));
    EXPECT_TRUE (gExpressionKeys.isEmpty());
    SetDefaultMetaKeys (1, 1);
    EXPECT_TRUE (gArticulationKeys.isEmpty());
    EXPECT_TRUE (gOrnamentKeys.isEmpty());
}
