// MusicXML text in the encodings XML allows: UTF-8 with or without its byte-order mark, and
// UTF-16 in either byte order, plain or in an archive; text broken in its encoding is refused.
#include <functional>
#include <string>
#include "formats/MusicXMLTestSupport.h"
#include "formats/ReadMusicXMLFile.h"
#include "score/CTrack.h"

namespace
{
// The part's name holds a letter of two UTF-8 bytes, one of three and one past the 16-bit
// range (a surrogate pair in UTF-16).
const char* const kName = "Fl\xc3\xbbte \xe2\x99\xaf \xf0\x9d\x84\x9e";

// Encodes by hand, one 16-bit unit at a time, so the byte order comes from bigEndian and not from
// the machine running the test. The walk ends at the string's terminator, so a NUL can't be passed
// in through text.
juce::MemoryBlock Utf16 (const juce::String& text, bool bigEndian, bool mark)
{
    juce::MemoryBlock out;
    // Takes one unit below 0x10000 and splits it into two bytes: 0xfeff goes out as fe ff in
    // big-endian order and as ff fe in little-endian.
    const auto put = [&] (uint32_t unit) {
        const uint8_t bytes[2] = { (uint8_t) (bigEndian ? unit >> 8 : unit & 0xff), (uint8_t) (bigEndian ? unit & 0xff : unit >> 8) };
        out.append (bytes, 2);
    };
    if (mark)
        put (0xfeff);
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const uint32_t c = (uint32_t) *p;
        // A code point past 16 bits needs two units. For 0x1d11e the offset is 0xd11e: its upper
        // bits, 0x34, give 0xd834 and its lower ten, 0x11e, give 0xdd1e.
        if (c >= 0x10000)
        {
            put (0xd800 + ((c - 0x10000) >> 10));
            put (0xdc00 + ((c - 0x10000) & 0x3ff));
        }
        else
            put (c);
    }
    return out;
}

// The length is counted in bytes, not characters, and leaves out the terminating zero.
juce::MemoryBlock Utf8 (const juce::String& text, bool mark)
{
    juce::MemoryBlock out;
    if (mark)
        out.append ("\xef\xbb\xbf", 3);
    out.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return out;
}

class MusicXMLTextEncoding : public MusicXMLFixture
{
protected:
    // The encoding named here only fills the XML declaration; the caller must turn the text into
    // matching bytes. With Attr's one division to a quarter, two notes of duration 2 fill the 4/4
    // measure.
    juce::String Document (const char* encoding) const
    {
        return "<?xml version=\"1.0\" encoding=\"" + juce::String (encoding) + "\"?>\n<score-partwise><part-list><score-part id=\"P1\"><part-name>"
               + juce::String::fromUTF8 (kName) + "</part-name></score-part></part-list><part id=\"P1\"><measure number=\"1\">" + Attr()
               + Note ("C", 4, 2, "half") + Note ("G", 4, 2, "half") + "</measure></part></score-partwise>";
    }

    // Stores the bytes exactly as given, where the fixture's Write takes text and would choose the
    // encoding itself.
    juce::File WriteBytes (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const juce::File f = m_dir.getChildFile (name);
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    }

    // The score's entry name must stay the one kMxlContainer gives as its full-path.
    juce::File WriteArchive (const juce::String& name, const juce::MemoryBlock& score)
    {
        const juce::String container = kMxlContainer;
        return MakeZip (m_dir.getChildFile (name), { { "META-INF/container.xml", juce::MemoryBlock (container.toRawUTF8(), container.getNumBytesAsUTF8()) },
                                                      { "score.xml", score } });
    }
};
} // namespace

TEST_F (MusicXMLTextEncoding, EveryEncodingXmlAllowsReadsTheSameScore)
{
    struct TCase
    {
        const char* name;
        // Each file is written only when the loop below calls its lambda.
        std::function<juce::File()> make;
    } const cases[] = {
        { "UTF-8", [&] { return WriteBytes ("a.musicxml", Utf8 (Document ("UTF-8"), false)); } },
        { "UTF-8 with its mark", [&] { return WriteBytes ("b.musicxml", Utf8 (Document ("UTF-8"), true)); } },
        { "UTF-16 little-endian with its mark", [&] { return WriteBytes ("c.musicxml", Utf16 (Document ("UTF-16"), false, true)); } },
        { "UTF-16 big-endian with its mark", [&] { return WriteBytes ("d.xml", Utf16 (Document ("UTF-16"), true, true)); } },
        { "UTF-16 little-endian without a mark", [&] { return WriteBytes ("e.xml", Utf16 (Document ("UTF-16"), false, false)); } },
        { "UTF-16 big-endian without a mark", [&] { return WriteBytes ("f.xml", Utf16 (Document ("UTF-16"), true, false)); } },
        { "UTF-16 in an archive", [&] { return WriteArchive ("g.mxl", Utf16 (Document ("UTF-16"), false, true)); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts at a value other than 0, so the check can pass only if Open sets the result.
        int err = -1;
        auto s = Open (c.make(), &err);
        ASSERT_EQ (err, 0);
        EXPECT_EQ (s->GetTrack (0)->GetName (true), juce::String::fromUTF8 (kName));
        const auto rows = Notes (*s, 0);
        ASSERT_EQ (rows.size(), 2u);
        EXPECT_EQ (rows[0].pitch, 60);
        EXPECT_EQ (rows[1].pitch, 67);
        // The second half note starts after two quarters of 480 clocks each.
        EXPECT_EQ (rows[1].clock, 960);
    }
}

TEST_F (MusicXMLTextEncoding, BrokenUtf16IsRefused)
{
    const juce::MemoryBlock good = Utf16 (Document ("UTF-16"), false, true);
    // Sets raw units inside the title, around Utf16, which would pair surrogates itself. They go
    // low byte first to match the little-endian opening, and the rest carries no second mark
    // because it continues the same text.
    const auto withUnits = [&] (std::initializer_list<uint16_t> units) {
        juce::MemoryBlock b = Utf16 ("<?xml version=\"1.0\"?><score-partwise><work><work-title>", false, true);
        for (const uint16_t u : units)
        {
            const uint8_t bytes[2] = { (uint8_t) (u & 0xff), (uint8_t) (u >> 8) };
            b.append (bytes, 2);
        }
        const juce::MemoryBlock rest = Utf16 ("</work-title></work><part-list><score-part id=\"P1\"/></part-list><part id=\"P1\"/></score-partwise>", false, false);
        b.append (rest.getData(), rest.getSize());
        return b;
    };
    // One byte after a complete document leaves half a unit at the end.
    juce::MemoryBlock odd = good;
    odd.append ("<", 1);
    juce::MemoryBlock cut = good;
    // These two bytes are the unit 0xd834 in little-endian order, a high surrogate with nothing
    // after it.
    cut.append ("\x34\xd8", 2);
    struct TCase
    {
        const char* name;
        juce::MemoryBlock bytes;
    } const cases[] = {
        { "an odd count of bytes", odd },
        { "a high surrogate alone", withUnits ({ 'a', 0xd834, 'b' }) },
        { "a low surrogate alone", withUnits ({ 'a', 0xdd1e }) },
        { "a high surrogate at the end", cut },
        { "a NUL", withUnits ({ 'a', 0, 'b' }) },
        { "only the mark", juce::MemoryBlock ("\xff\xfe", 2) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int err = -1;
        auto s = Open (WriteBytes ("broken.musicxml", c.bytes), &err);
        EXPECT_EQ (err, kMusicXmlUnreadable);
    }
    // the well-formed text the broken ones are made from is read
    int err = -1;
    // Same wrapper as the broken titles, but with a complete surrogate pair, so their refusal
    // comes from the units and not from the short document around them.
    auto s = Open (WriteBytes ("good.musicxml", withUnits ({ 'a', 0xd834, 0xdd1e })), &err);
    EXPECT_EQ (err, 0);
}
