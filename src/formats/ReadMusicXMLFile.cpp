// Opening MusicXML: plain and compressed files, the bounded parse, and the importer run.
#include "formats/ReadMusicXMLFile.h"
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <juce_core/juce_core.h>
#include "app/SafeXml.h"
#include "formats/CMusicXMLReader.h"
#include "score/CScore.h"

namespace
{
// Reads at most kMaxMusicXmlBytes from a stream; false, with tooLarge set, when it holds more.
// The sizes an archive states are not trusted: the bytes are counted as they come.
bool ReadCapped (juce::InputStream& in, juce::MemoryBlock& out, bool& tooLarge)
{
    // The false makes the stream overwrite the block instead of appending to it.
    juce::MemoryOutputStream mo (out, false);
    char buffer[65536];
    int64_t total = 0;
    for (;;)
    {
        const int n = in.read (buffer, (int) sizeof buffer);
        if (n <= 0)
            break;
        total += n;
        // Tested before the write, so the block never grows past the limit.
        if (total > kMaxMusicXmlBytes)
        {
            tooLarge = true;
            return false;
        }
        mo.write (buffer, (size_t) n);
    }
    // Trims the block to the bytes written; the stream allocates ahead, and the spare room would
    // otherwise count as document text.
    mo.flush();
    return true;
}

// UTF-16 text (its byte-order mark already passed) as UTF-8; false for an odd count of bytes,
// a surrogate without its pair or a NUL, none of which XML text holds.
bool Utf16ToUtf8 (const uint8_t* data, size_t size, bool bigEndian, std::string& out)
{
    if (size % 2 != 0)
        return false;
    out.clear();
    // Half as much again is the worst case: a two-byte unit becomes at most three UTF-8 bytes, and
    // a four-byte surrogate pair becomes four.
    out.reserve (size + size / 2);
    const auto unit = [&] (size_t i) {
        return bigEndian ? (uint32_t) (data[i] << 8 | data[i + 1]) : (uint32_t) (data[i + 1] << 8 | data[i]);
    };
    for (size_t i = 0; i < size; i += 2)
    {
        uint32_t c = unit (i);
        // A low surrogate met here has no partner, since a proper pair is consumed whole further
        // down.
        if (c >= 0xdc00 && c <= 0xdfff)
            return false;
        if (c >= 0xd800 && c <= 0xdbff)
        {
            if (i + 2 >= size)
                return false;
            const uint32_t low = unit (i + 2);
            if (low < 0xdc00 || low > 0xdfff)
                return false;
            // Each surrogate carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        }
        if (c == 0)
            return false;
        if (c < 0x80)
            out += (char) c;
        else if (c < 0x800)
        {
            // The lead byte holds the top bits and each following byte six more: 0xE9 becomes 0xC3
            // 0xA9.
            out += (char) (0xc0 | c >> 6);
            out += (char) (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out += (char) (0xe0 | c >> 12);
            out += (char) (0x80 | (c >> 6 & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
        else
        {
            out += (char) (0xf0 | c >> 18);
            out += (char) (0x80 | (c >> 12 & 0x3f));
            out += (char) (0x80 | (c >> 6 & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
    }
    return true;
}

// The document's bytes as text. XML is UTF-8, with or without a byte-order mark, or UTF-16,
// known by its mark or, without one, by the "<?" it starts with.
bool BytesToText (const juce::MemoryBlock& bytes, juce::String& text)
{
    const auto* data = static_cast<const uint8_t*> (bytes.getData());
    size_t size = bytes.getSize();
    const auto startsWith = [&] (std::initializer_list<uint8_t> prefix) {
        // The size is compared first, so a document shorter than the prefix is not read past its
        // end.
        return size >= prefix.size() && std::equal (prefix.begin(), prefix.end(), data);
    };
    int utf16 = 0; // 1 little-endian, 2 big-endian
    size_t mark = 0;
    if (startsWith ({ 0xef, 0xbb, 0xbf }))
        mark = 3;
    else if (startsWith ({ 0xff, 0xfe }))
        utf16 = 1, mark = 2;
    else if (startsWith ({ 0xfe, 0xff }))
        utf16 = 2, mark = 2;
    else if (startsWith ({ '<', 0, '?', 0 }))
        utf16 = 1;
    else if (startsWith ({ 0, '<', 0, '?' }))
        utf16 = 2;
    // Only a real byte-order mark is skipped. When UTF-16 was recognised by its \"<?\", mark is
    // still 0 and those characters stay in the text.
    data += mark;
    size -= mark;
    if (utf16 != 0)
    {
        std::string utf8;
        if (! Utf16ToUtf8 (data, size, utf16 == 2, utf8) || utf8.empty())
            return false;
        text = juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
        return true;
    }
    // There is no fallback to another encoding: bytes that are not valid UTF-8 are refused, as is
    // an empty document.
    if (size == 0 || ! juce::CharPointer_UTF8::isValidString ((const char*) data, (int) size))
        return false;
    text = juce::String::fromUTF8 ((const char*) data, (int) size);
    return true;
}

bool ReadArchiveEntry (juce::ZipFile& zip, const juce::ZipFile::ZipEntry* entry, juce::String& text, bool& tooLarge)
{
    // A name that the archive lacks arrives here as null, so callers can pass the result of
    // getEntry directly.
    if (entry == nullptr)
        return false;
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (*entry));
    juce::MemoryBlock bytes;
    return in != nullptr && ReadCapped (*in, bytes, tooLarge) && BytesToText (bytes, text);
}

bool LoadArchive (const juce::File& file, juce::String& text, bool& tooLarge)
{
    juce::ZipFile zip (file);
    // A usable archive needs at least two entries, the container and the score it points to.
    if (zip.getNumEntries() < 2)
        return false;
    juce::String containerText;
    if (! ReadArchiveEntry (zip, zip.getEntry ("META-INF/container.xml"), containerText, tooLarge))
        return false;
    const auto container = ParseMusicXMLText (containerText);
    if (container == nullptr)
        return false;
    const juce::XmlElement* rootFiles = container->getChildByName ("rootfiles");
    // Only the first root file is opened; further ones are ignored.
    const juce::XmlElement* first = rootFiles != nullptr ? rootFiles->getFirstChildElement() : nullptr;
    if (first == nullptr)
        return false;
    const juce::String path = first->getStringAttribute ("full-path");
    if (path.isEmpty())
        return false;
    // The score entry passes through the same byte limit and decoding as the container did.
    return ReadArchiveEntry (zip, zip.getEntry (path), text, tooLarge);
}

// The text without its document type declaration. MusicXML's only names the public DTD, which
// is never read; an internal subset could declare entities that expand without bound.
juce::String WithoutDoctype (const juce::String& text)
{
    const int start = text.indexOf ("<!DOCTYPE");
    if (start < 0)
        return text;
    // walked by pointer: text[i] and length() count the UTF-8 text from its start every time
    int bracket = 0;
    juce::juce_wchar quote = 0;
    // The 9 skips \"<!DOCTYPE\" itself. Both the index and the pointer step count characters, not
    // bytes, so they agree for text beyond ASCII.
    for (auto p = text.getCharPointer() + (start + 9); ! p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        // Brackets and '>' inside quotes do not count. In <!DOCTYPE a [<!ENTITY b \"]>\">]> the
        // quoted pair is passed over, the next '>' is still inside the bracket, and only the last
        // one ends the declaration.
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[')
            ++bracket;
        else if (c == ']')
            bracket = std::max (0, bracket - 1);
        else if (c == '>' && bracket == 0)
            return text.substring (0, start) + juce::String (p + 1);
    }
    // The declaration never closed. The empty result makes ParseMusicXMLText return null.
    return {};
}

} // namespace

std::unique_ptr<juce::XmlElement> ParseMusicXMLText (const juce::String& text, TXmlRefusal* why)
{
    // Set in advance so that the two early returns below report damage; ParseXmlSafely receives
    // the same pointer for its own reason.
    if (why != nullptr)
        *why = TXmlRefusal::kDamaged;
    if (text.isEmpty())
        return nullptr;
    const juce::String body = WithoutDoctype (text);
    if (body.isEmpty())
        return nullptr;
    return ParseXmlSafely (body, (size_t) kMaxMusicXmlBytes, why);
}

bool LoadMusicXMLText (const juce::File& file, juce::String& text, bool* tooLarge)
{
    bool oversized = false;
    if (tooLarge != nullptr)
        *tooLarge = false;
    const juce::String ext = file.getFileExtension();
    // The extension alone picks the path: .mxl is opened as an archive, .xml and .musicxml as
    // plain text, and anything else is refused with tooLarge left false.
    if (ext.equalsIgnoreCase (".mxl"))
    {
        const bool read = LoadArchive (file, text, oversized);
        if (tooLarge != nullptr)
            *tooLarge = oversized;
        return read;
    }
    if (! ext.equalsIgnoreCase (".xml") && ! ext.equalsIgnoreCase (".musicxml"))
        return false;
    std::unique_ptr<juce::FileInputStream> in (file.createInputStream());
    if (in == nullptr || ! in->openedOk())
        return false;
    juce::MemoryBlock bytes;
    const bool read = ReadCapped (*in, bytes, oversized) && BytesToText (bytes, text);
    // Reported on failure too, so the caller can tell an oversized file from an unreadable one.
    if (tooLarge != nullptr)
        *tooLarge = oversized;
    return read;
}

int ReadMusicXMLFile (CScore& score, CArtist* measuring, TLayoutModes modes, const juce::File& file)
{
    int result = kMusicXmlUnreadable;
    juce::String text;
    bool tooLarge = false;
    if (LoadMusicXMLText (file, text, &tooLarge))
    {
        TXmlRefusal why = TXmlRefusal::kNone;
        std::unique_ptr<juce::XmlElement> root = ParseMusicXMLText (text, &why);
        // The parsed tree no longer needs the text, so its memory is given back before the import
        // starts.
        text = {};
        if (root != nullptr)
        {
            auto reader = std::make_unique<CMusicXMLReader>();
            result = reader->ReadScore (score, measuring, modes, *root, file);
        }
        else if (why == TXmlRefusal::kTooLarge)
            result = kMusicXmlTooLarge;
    }
    else if (tooLarge)
        result = kMusicXmlTooLarge;
    // The name and both flags are set on every path, also when loading or parsing failed, so
    // callers must go by the result.
    score.SetName (file.getFileNameWithoutExtension());
    score.m_bModified = true;
    score.m_bAutoSaveDirty = true;
    return result;
}
