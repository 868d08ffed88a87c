/*
 * Checks how staves and tracks are read from a binary chunk and from XML, and that what they write
 * can be read back. StafChunk builds a chunk byte by byte and ReadStaf feeds it to
 * CStaff::ReadOld. The XML tests write an object to an element, read it into a newly initialized
 * one, then alter copies of the element to try older, incomplete or out-of-range input. Some
 * default values are left out on writing, so an object has to be initialized before ReadXML.
 */
#include <gtest/gtest.h>
#include "app/TEngraverSettings.h"
#include <cstring>
#include "formats/CChunkFile.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"

namespace
{
// Writes the high byte first: 1984 is 0x07C0 and goes out as 07 C0.
void PutShort (juce::MemoryOutputStream& o, int v)
{
    o.writeByte ((char) ((v >> 8) & 0xff));
    o.writeByte ((char) (v & 0xff));
}

// A "STAF" chunk: clef 3, top bracket in slot 1; the version decides the body's layout.
juce::MemoryBlock StafChunk (bool v1024, int dynCoord, int timeCoord)
{
    juce::MemoryOutputStream body;
    PutShort (body, 0);
    body.writeByte (0);
    body.writeByte (50); // scale
    body.writeByte (0);
    body.writeByte (20); // font size
    body.writeByte (0);
    body.writeByte (3);  // clef
    body.writeByte (2);  // key
    body.writeByte ((char) -3);
    for (int i = 0; i < 10; ++i)
        body.writeByte (i == 1 ? 1 : 0);
    PutShort (body, 0);
    PutShort (body, 1984);
    PutShort (body, 240); // vOffset: 1000 page units
    for (int i = 0; i < 8; ++i)
        PutShort (body, 0);
    PutShort (body, 0);
    if (v1024)
    {
        // Only the 1024 layout has these 8 bytes, so its bracket records start at body offset 52
        // instead of 44.
        PutShort (body, dynCoord);
        PutShort (body, 0);
        PutShort (body, timeCoord);
        PutShort (body, 0);
    }
    // Four bracket records of 10 bytes, two single bytes and four shorts. The 24 in record 1 reads
    // back as a width of 100, the same scale that turns 240 into 1000.
    for (int b = 0; b < 4; ++b)
    {
        body.writeByte (b == 1 ? 2 : 0);
        body.writeByte (b == 1 ? 1 : 0);
        for (int k = 0; k < 4; ++k)
            PutShort (body, b == 1 ? 24 : 0);
    }
    juce::MemoryOutputStream chunk;
    chunk.write ("STAF", 4);
    // The size counts the body only, not the 8 bytes of tag and length before it.
    chunk.writeIntBigEndian ((int) body.getDataSize());
    chunk.write (body.getData(), body.getDataSize());
    return chunk.getMemoryBlock();
}

CStaff ReadStaf (const juce::MemoryBlock& data, int version)
{
    // ReadOld takes no version argument, so the global has to be set first; it keeps this value
    // after the call.
    gFileVersion = version;
    juce::MemoryInputStream in (data, false);
    CChunkFile file (in);
    CStaff s;
    s.ReadOld (nullptr, file);
    return s;
}
} // namespace

TEST (StaffXml, OldChunkByVersion)
{
    const CStaff old = ReadStaf (StafChunk (false, 0, 0), 1023);
    // The unary plus makes a promoted copy, so gtest compares and prints a plain number. The
    // chunk's single clef byte fills slot 3 as well as slot 0.
    EXPECT_EQ (+old.m_clefs[0], 3);
    EXPECT_EQ (+old.m_clefs[3], 3);
    EXPECT_EQ (+old.m_vOffset, 1000);
    EXPECT_EQ (old.m_brackets[1].type, 2);
    EXPECT_EQ (+old.m_brackets[1].width, 100);
    // The 1023 body carries no coordinates, so 400 and -600 are values the reader supplies itself.
    EXPECT_EQ (+old.m_dynamicOffsets[0], 400);
    EXPECT_EQ (+old.m_timeCodeVOffset, -600);
    EXPECT_EQ (old.GetLength(), CStaff::kLength);
    EXPECT_TRUE (old.IsVisibleFlag());

    CStaff current = ReadStaf (StafChunk (true, 0, 0), 1024);
    EXPECT_EQ (current.m_brackets[1].type, 2);
    // Here the coordinates were present but 0. The repair fills them in, with -500 for the time
    // code where the older layout gives -600.
    current.RepairDefaults();
    EXPECT_EQ (+current.m_dynamicOffsets[2], 400);
    EXPECT_EQ (+current.m_timeCodeVOffset, -500);

    // a chunk cut short leaves the rest at its defaults
    juce::MemoryBlock cut = StafChunk (true, 48, 48);
    // Keeps the 8 header bytes and 12 bytes of the body while the size field still says 92, so the
    // data ends before the bracket records.
    cut.setSize (20);
    const CStaff partial = ReadStaf (cut, 1024);
    EXPECT_EQ (partial.m_brackets[1].type, 0);
}

TEST (StaffXml, RoundTripAndDefaults)
{
    CStaff s;
    TEngraverSettings engraver;
    engraver.SetDefaults();
    s.Init (0, 0, engraver);
    s.m_brackets[2].type = 1;
    s.m_brackets[2].staffSpan = 2;
    s.m_keySigColor = 7;
    s.m_staffHidden[3] = 1;
    juce::XmlElement parent ("Staves");
    s.WriteXML (parent);
    const auto* e = parent.getChildElement (0);
    EXPECT_FALSE (e->hasAttribute ("scalePct"));
    const auto* brackets = e->getChildByName ("Brackets");
    ASSERT_NE (brackets, nullptr);
    // The number counts the brackets that are set, while the index keeps the slot, so a bracket in
    // slot 2 does not slide down to 0.
    EXPECT_EQ (brackets->getIntAttribute ("number"), 1);
    EXPECT_EQ (brackets->getChildElement (0)->getIntAttribute ("index"), 2);

    CStaff back;
    back.Init (0, 0, engraver);
    back.ReadXML (*e);
    // Comparing raw bytes also covers fields that this test does not name; the first 8 bytes are
    // left out.
    EXPECT_EQ (std::memcmp (back.Bytes() + 8, s.Bytes() + 8, CStaff::kLength - 8), 0);

    juce::XmlElement bare (*e);
    bare.removeAttribute ("pointSize");
    bare.removeAttribute ("distance");
    CStaff b2;
    b2.Init (0, 0, engraver);
    b2.ReadXML (bare);
    // A missing attribute does not simply keep the value from Init: b2 and s were initialized
    // alike, yet this offset ends up 400 lower.
    EXPECT_EQ (+b2.m_vOffset, s.m_vOffset - 400);
    EXPECT_EQ (+b2.m_distance[0], 0);
}

TEST (TrackXml, RoundTripAndOlderElements)
{
    CScore score;
    CTrack t;
    t.Reset (&score);
    t.SetName ("Kit");
    t.m_trackType = 3;
    t.m_voices[0].pan = 64;
    t.m_voices[0].reverb = 0; // turned down: CC 91 0 is sent, unlike the unset -1
    t.m_voices[1].reverb = -1;
    juce::XmlElement parent ("Tracks");
    t.WriteXML (parent);
    const auto* e = parent.getChildElement (0);
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getChildByName ("DrumParts")->getNumChildElements(), 48);
    const auto* v0 = e->getChildByName ("Voices")->getChildElement (0);
    // A pan of 64 is treated as the default and is not written.
    EXPECT_FALSE (v0->hasAttribute ("pan"));

    CTrack back;
    back.Reset (&score);
    back.ReadXML (*e, false);
    EXPECT_EQ (back.GetName (true), "Kit");
    EXPECT_EQ (back.m_trackType, 3);
    EXPECT_EQ (back.m_voices[0].reverb, 0);
    EXPECT_EQ (back.m_voices[1].reverb, -1);
    back.m_voices[0].reverb = 40; // a preset's reverb 0 replaces a track's own
    back.ReadXML (*e, true);
    EXPECT_EQ (back.m_voices[0].reverb, 0);

    juce::XmlElement old (*e);
    // The older pair of track type 1 and staff type 0 is read as track type 3. The tuning list
    // below has two entries, so the third string reads as 0.
    old.setAttribute ("trackType", 1);
    old.setAttribute ("staffType", 0);
    old.getChildByName ("Staff")->setAttribute ("tunings", "40,45");
    CTrack o;
    o.Reset (&score);
    o.ReadXML (old, false);
    EXPECT_EQ (o.m_trackType, 3);
    EXPECT_EQ (o.m_tunings[1], 45);
    EXPECT_EQ (o.m_tunings[2], 0);

    // a voice count outside 1-8 never reaches past the eight voices
    juce::XmlElement many (*e);
    // Only the attribute is raised, no voice elements are added; the count read from it is cut
    // down to 8.
    many.getChildByName ("Voices")->setAttribute ("number", 1000);
    CTrack m;
    m.Reset (&score);
    m.ReadXML (many, false);
    EXPECT_EQ (m.m_numVoices, 8);
}
