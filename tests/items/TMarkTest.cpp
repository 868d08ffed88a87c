/*
 * Checks how a TMark is set up from a request code and how it passes through XML. Init turns a
 * request and an index into a type, a record length and the starting values of that kind. WriteXML
 * and ReadXML are then run as a pair and the two records compared byte by byte. The last test
 * feeds the reader elements with an old type or a wrong length.
 */
#include <gtest/gtest.h>
#include "items/TMark.h"
#include "app/AppGlobals.h"

TEST (TMark, InitByRequestCode)
{
    // the guitar marks take the music font handed in
    const TFontInfo music { 7, 21, 0, 0 };
    struct Case { int request, index, type, length, glyph; };
    // Requests 230 and 231 become another type, 103 and 115 here, while the others keep their
    // request as type. A glyph of -1 means that the glyph is not checked.
    const Case cases[] = { { 230, 3, 103, 48, 0xED1B }, { 231, 7, 115, 48, 0xE83B }, { 31, 0, 31, 44, -1 },
                           { 75, 0, 75, 46, -1 },       { 2, 0, 2, 54, -1 },         { 16, 0, 16, 40, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.request);
        TMark m {};
        EXPECT_EQ (m.Init (c.request, c.index, music), c.length);
        EXPECT_EQ (m.type, c.type);
        EXPECT_EQ (m.length, c.length);
        if (c.glyph >= 0)
        {
            EXPECT_EQ (m.glyph.symbol, c.glyph);
            EXPECT_EQ (m.glyph.font, music);
        }
    }
    TMark m {};
    m.Init (13, 0, {});
    EXPECT_EQ (m.vOffset, 50);
    m.Init (4, 0, {});
    EXPECT_TRUE (m.flags & TMark::kPlayLower);
    TMark::sLastWaveStyle = 4;
    m.Init (82, 0, {});
    EXPECT_EQ (m.jazz.waveType, 4);
    // The wave style is static and outlives this test, so it is put back to 0 for the tests that
    // follow.
    TMark::sLastWaveStyle = 0;
}

namespace
{
TMark RoundTrip (const TMark& m)
{
    juce::XmlElement e (m.GetXMLName());
    m.WriteXML (e);
    // Starts zeroed, so a nonzero field that the XML leaves out shows up as a difference.
    TMark back {};
    back.ReadXML (e);
    return back;
}
} // namespace

TEST (TMark, XmlRoundTripKeepsEveryKind)
{
    for (int type : { 0, 2, 6, 16, 31, 39, 40, 72, 82, 103, 250 })
    {
        SCOPED_TRACE (type);
        TMark m {};
        m.Init (type, 0, {});
        m.hOffset = 12;
        m.vOffset = -30;
        m.flags |= TMark::kFlip | TMark::kDrawAbove;
        m.SetPlayType (2);
        if (m.IsTrillType())
        {
            m.trill.sectionHOffset = 200;
            m.trill.endSlot = 512;
            m.trill.endBar = 2;
            m.trill.clocks = 60;
            m.trill.accidental = 2;
        }
        if (type == 31)
            m.SetVariant (2), m.arpeggio.endStaff = 1;
        if (m.IsJazz())
            m.jazz.waveType = 3, m.jazz.endHOffset = -40;
        if (m.IsFermata())
            m.SetVariant (2); // long form
        if (type == 6)
            m.flags |= TMark::kPlayLower; // inverted turn
        m.playback.pauseValue = 10;
        const TMark back = RoundTrip (m);
        const auto* a = (const uint8_t*) &back;
        const auto* b = (const uint8_t*) &m;
        // The font's index depends on the process's font table; the font helpers own that.
        const int fontAt = m.HasGlyphFields() ? 42 : m.length;
        for (int i = 0; i < m.length; ++i)
        {
            if (i < fontAt || i >= fontAt + 6)
            {
                EXPECT_EQ (a[i], b[i]) << "byte " << i;
            }
        }
    }
}

TEST (TMark, ReaderNormalisesLengthAndObsoleteGlyphs)
{
    juce::XmlElement e ("Mark");
    e.setAttribute ("type", 240);
    e.setAttribute ("symbol", 0xED19);
    TMark m {};
    m.ReadXML (e);
    EXPECT_EQ (m.type, 101);
    EXPECT_EQ (m.length, 48);

    // m still holds the mark read before. The stored length 99 is not taken over: type 16 gets 40,
    // the length Init gives it.
    juce::XmlElement bad ("Mark");
    bad.setAttribute ("type", 16);
    bad.setAttribute ("length", 99);
    m.ReadXML (bad);
    EXPECT_EQ (m.length, 40);

    TMark arp {};
    arp.Init (53, 0, {});
    juce::XmlElement a ("Arpeggio");
    arp.WriteXML (a);
    EXPECT_TRUE (a.hasAttribute ("hasUpArrow"));
    EXPECT_FALSE (a.hasAttribute ("hasDownArrow"));
}
