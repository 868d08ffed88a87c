#include <gtest/gtest.h>
#include <zlib.h>
#include "TestPaths.h"
#include "app/TError.h"
#include "formats/KstxFile.h"

namespace
{
juce::File TempFile (const juce::MemoryBlock& bytes)
{
    const auto file = juce::File::createTempFile (".kstx");
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    return file;
}

juce::MemoryBlock Deflate (const std::string& text)
{
    uLongf size = compressBound ((uLong) text.size());
    juce::MemoryBlock out (size);
    EXPECT_EQ (compress2 (static_cast<Bytef*> (out.getData()), &size, reinterpret_cast<const Bytef*> (text.data()), (uLong) text.size(), 9), Z_OK);
    out.setSize (size);
    return out;
}
} // namespace

// What the reader answers for damaged and oversized documents.
TEST (KstxFile, DamagedAndOversizedDocuments)
{
    struct TCase
    {
        const char* name;
        juce::MemoryBlock bytes;
        int64_t cap;
        int code;
    };
    const std::string big (4000, ' ');
    const TCase cases[] = {
        { "valid", Deflate ("<Score version=\"5.5\"/>"), KstxFile::kMaxInflatedSize, kErrNone },
        // a file larger than the cap is refused before it is read
        { "file above the cap", Deflate ("<Score a=\"" + big + "\"/>"), 20, kErrTooLarge },
        { "text above the cap", Deflate ("<Score a=\"" + big + "\"/>"), 1000, kErrTooLarge },
        { "text ends inside a character", Deflate ("<Score>\xE2"), KstxFile::kMaxInflatedSize, kErrUnknownFileType },
        { "undefined entity", Deflate ("<Score a=\"&bogus;\"/>"), KstxFile::kMaxInflatedSize, kErrUnknownFileType },
        { "not XML", Deflate ("just words"), KstxFile::kMaxInflatedSize, kErrUnknownFileType },
        { "not compressed", juce::MemoryBlock ("<Score/>", 8), KstxFile::kMaxInflatedSize, kErrUnknownFileType },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = TempFile (c.bytes);
        std::unique_ptr<juce::XmlElement> root;
        EXPECT_EQ (KstxFile::Read (file, root, c.cap), c.code);
        EXPECT_EQ (root != nullptr, c.code == kErrNone);
        file.deleteFile();
    }
}
