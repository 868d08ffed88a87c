/*
 * Checks what KstxFile::Read answers for zlib-compressed XML documents, good and damaged. Each
 * document is compressed in memory, written to a temporary file and read back, and the result is
 * an error code together with a root element that is set only on success. One test goes through
 * the ways a document can fail, and the other reads a very large one under the default size limit.
 */
#include <gtest/gtest.h>
#include <zlib.h>
#include "TestPaths.h"
#include "app/TError.h"
#include "formats/KstxFile.h"

namespace
{
// The file stays on disk until the caller deletes it.
juce::File TempFile (const juce::MemoryBlock& bytes)
{
    const auto file = juce::File::createTempFile (".kstx");
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    return file;
}

juce::MemoryBlock Deflate (const std::string& text)
{
    // compressBound gives the largest size the result can have. compress2 takes that as the room
    // available and overwrites it with the size used, so the block has to be cut down afterwards
    // or it would end in stray bytes.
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
        // The limit passed to Read, in bytes. Lowering it lets the size checks be tested with
        // small documents.
        int64_t cap;
        int code;
    };
    // A run of 4000 equal characters compresses to far less than 1000 bytes. With a cap of 1000
    // the file itself is therefore small enough, and only the inflated text goes over.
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

// The program's own document of a 40-part score of 1,024 measures is 87 MB of text: a document
// of that size, of the records such a score holds, is read again.
TEST (KstxFile, ADocumentAsLargeAsALargeScoreIsRead)
{
    const std::string record = "<TrkBar number=\"1023\" track=\"39\" flags=\"4097\" clocks=\"1920\" "
                               "slots=\"12,0,480,960,1440\" width=\"4810\" items=\"3\"/>";
    std::string text = "<Score version=\"5.5\"><TrkBars>";
    // The loop stops at the first record that reaches 90,000,000 bytes, so the extra million
    // covers that record and the closing tags without another allocation.
    text.reserve ((size_t) 91 * 1000 * 1000);
    size_t records = 0;
    for (; text.size() < (size_t) 90 * 1000 * 1000; ++records)
        text += record;
    text += "</TrkBars></Score>";
    // 64 * 1024 * 1024 is 67,108,864, so the text is well above 64 MiB before it is read.
    ASSERT_GT ((int64_t) text.size(), (int64_t) 64 * 1024 * 1024);
    const auto file = TempFile (Deflate (text));
    std::unique_ptr<juce::XmlElement> root;
    EXPECT_EQ (KstxFile::Read (file, root), kErrNone);
    ASSERT_NE (root, nullptr);
    const auto* bars = root->getChildByName ("TrkBars");
    ASSERT_NE (bars, nullptr);
    // Counting the children shows that the tree holds every record and was not cut short.
    EXPECT_EQ ((size_t) bars->getNumChildElements(), records);
    file.deleteFile();
}
