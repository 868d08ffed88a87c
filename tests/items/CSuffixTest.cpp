// Chord-suffix records: written into a child "Suffix", read from it or from the element,
// never placed past the record; not a bar item.
#include <gtest/gtest.h>
#include <cstring>
#include "items/CSuffix.h"
#include "score/ConstructItem.h"
#include "score/CTrkBar.h"

TEST (Suffix, WrittenAndReadBackKeepsItsElement)
{
    CSuffix s;
    EXPECT_EQ (s.GetLength(), 70);
    EXPECT_EQ (s.GetCapacity(), 1);
    s.m_uniqueID = 145;
    s.m_upperRoot = 3;
    s.m_numElements = 1;
    s.m_numPitches = 4;
    s.m_scaleBits = 0x91;
    s.GetElement (0)->hOffset = 12;
    s.GetElement (0)->vOffset = -30;
    s.GetElement (0)->eIndex = 7;
    juce::XmlElement e ("CSuffix");
    s.WriteXML (e);
    const auto* child = e.getChildByName ("Suffix");
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (child->getIntAttribute ("uniqueID"), 145);
    ASSERT_NE (child->getChildByName ("Elements"), nullptr);
    EXPECT_EQ (child->getChildByName ("Elements")->getNumChildElements(), 1);

    CSuffix back;
    back.ReadXML (e);
    // every byte but the element's font, which is stored by name
    EXPECT_EQ (std::memcmp (reinterpret_cast<const uint8_t*> (&back) + 8, reinterpret_cast<const uint8_t*> (&s) + 8,
                            CSuffix::kElementsAt + 4 - 8), 0);
    EXPECT_EQ (back.GetElement (0)->eIndex, 7);

    // the attributes on the element itself (the other layout) read the same
    CSuffix flat;
    flat.ReadXML (*child);
    EXPECT_EQ (flat.m_uniqueID, 145);
    EXPECT_EQ (flat.GetElement (0)->eIndex, 7);
}

TEST (Suffix, NoElementsAndTooManyElements)
{
    CSuffix s;
    juce::XmlElement e ("CSuffix");
    s.WriteXML (e);
    ASSERT_NE (e.getChildByName ("Suffix")->getChildByName ("Elements"), nullptr);
    EXPECT_EQ (e.getChildByName ("Suffix")->getChildByName ("Elements")->getNumChildElements(), 0);

    // three elements claimed: only the one the record holds is placed
    alignas (8) uint8_t room[256];
    std::memset (room, 0xCD, sizeof room);
    auto* r = static_cast<CSuffix*> (ConstructItem (SUFFIX_OBJ, room));
    r->SetHeader (SUFFIX_OBJ, CSuffix::kLength);
    juce::XmlElement bad ("CSuffix");
    bad.setAttribute ("numElements", 3);
    bad.setAttribute ("length", 500);
    auto* list = bad.createNewChildElement ("Elements");
    for (int i = 0; i < 3; ++i)
        list->createNewChildElement ("element")->setAttribute ("eIndex", 9);
    r->ReadXML (bad);
    EXPECT_EQ (r->GetLength(), 70);
    EXPECT_EQ (r->m_numElements, 1);
    for (int i = 70; i < (int) sizeof room; ++i)
        ASSERT_EQ (room[i], 0xCD) << i;
}

TEST (Suffix, IsNoBarItem)
{
    EXPECT_FALSE (IsBarItemStatus (SUFFIX_OBJ));
    alignas (8) uint8_t room[96] {};
    CScoreItem* item = ConstructItem (SUFFIX_OBJ, room);
    EXPECT_EQ (item->GetStatus(), SUFFIX_OBJ);
    EXPECT_FALSE (item->IsBarAttached());
    // a track bar refuses to create one
    CTrkBar tb;
    tb.InitItems (nullptr);
    EXPECT_EQ (tb.CreateItem (SUFFIX_OBJ, 0, true), nullptr);
}
