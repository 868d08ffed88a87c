/*
 * Checks how a playback record is written to and read from XML, when it counts as active, and what
 * the default tables and the mark mappings hold. The records are first zeroed or filled with a
 * byte pattern, so the expected values follow from the few fields a test sets. Zero fields are
 * left out of the XML, so reading has to settle what a missing attribute means.
 */
#include <gtest/gtest.h>
#include "score/TPlayback.h"
#include <cstring>

TEST (Playback, WritesOnlyIndexWhenEmpty)
{
    TPlayback p;
    std::memset (&p, 0, sizeof p);
    p.index = 7;
    juce::XmlElement e ("Playback");
    p.WriteXML (e);
    EXPECT_EQ (e.getNumAttributes(), 1);
    EXPECT_EQ (e.getIntAttribute ("index"), 7);
}

TEST (Playback, RoundTripKeepsFieldsButNotReservedBytes)
{
    TPlayback p;
    // Byte i gets i * 37 + 11 cut to eight bits (11, 48, 85 and so on), so neighbouring bytes
    // differ and a swapped field shows in the memcmp.
    for (size_t i = 0; i < sizeof p; ++i)
        ((uint8_t*) &p)[i] = (uint8_t) (i * 37 + 11);
    juce::XmlElement e ("Playback");
    p.WriteXML (e);
    TPlayback q;
    std::memset (&q, 0, sizeof q);
    q.ReadXML (e);
    // The XML does not carry the reserved bytes; they are copied across so that the memcmp judges
    // the other fields.
    q.reserved18 = p.reserved18;
    std::memcpy (q.reserved21, p.reserved21, 3);
    EXPECT_EQ (std::memcmp (&p, &q, sizeof p), 0);
    EXPECT_TRUE (e.getStringAttribute ("tremolo").startsWith ("-") == (p.tremolo < 0));
}

TEST (Playback, ReadDefaultsAndVoiceNumber)
{
    auto xml = juce::parseXML (R"(<Playback voiceNumber="3" channelNumber="9" durValue="5"/>)");
    TPlayback p;
    std::memset (&p, 0, sizeof p);
    p.index = 12;
    p.velValue = 40;
    p.ReadXML (*xml);
    // A missing index keeps the earlier 12, a missing velValue goes from 40 to 0, and voiceNumber
    // wins over channelNumber.
    EXPECT_EQ (p.index, 12);
    EXPECT_EQ (p.channelNumber, 3);
    EXPECT_EQ (p.velValue, 0);
    EXPECT_EQ (p.durValue, 5);
}

TEST (Playback, IsActive)
{
    TPlayback p;
    std::memset (&p, 0, sizeof p);
    p.ctrlValue0 = 5;
    p.durValue = 50;
    p.channelNumber = -3;
    EXPECT_FALSE (p.IsActive());
    p.prgSwitch0 = 1;
    EXPECT_TRUE (p.IsActive());
}

TEST (Playback, TablesAndTranslations)
{
    TPlayback art[64], expr[64];
    InitPlaybackTable (art, false);
    InitPlaybackTable (expr, true);
    EXPECT_EQ (art[1].durValue, 50);
    EXPECT_EQ (art[23].attackFromValue, -90);
    EXPECT_EQ (art[5].offsetClock0, -10);
    EXPECT_EQ (art[21].tremolo, 6);
    EXPECT_EQ (art[24].offsetClock0, 0);
    EXPECT_EQ (expr[5].offsetClock0, 0);
    EXPECT_EQ (expr[0].velValue, 30);
    EXPECT_EQ (MarkTypeToPlaybackIndex (31), 23);
    EXPECT_EQ (ArticulationToMarkType (15), 52);
    EXPECT_EQ (MarkTypeToPlaybackIndex (70), 24);
    EXPECT_EQ (MarkTypeToPlaybackIndex (81), 35);
    EXPECT_EQ (ArticulationToMarkType (25), 1);
    EXPECT_EQ (MarkTypeToPlaybackIndex (37), 17);
    EXPECT_EQ (MarkTypeToPlaybackIndex (2), -1);
    EXPECT_EQ (ArticulationToMarkType (38), -1);
}
