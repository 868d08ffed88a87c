/*
 * Feeds small RIFF images with chosen sizes to the chunk walker and checks which chunks it reports
 * or which error code it returns. Riff adds the 12-byte header, RawChunk makes one chunk, and Walk
 * attaches the bytes to a memory file and parses them into a TRecorder. The last test covers
 * seeking and reading in the disk and memory files, which behave differently at the end of the
 * data.
 */
#include "synth/MFileRiff.h"
#include "TestPaths.h"
#include "synth/MFileMem.h"
#include "Sf2Builder.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <cstring>

namespace
{
struct TRecorder : MFileRiff
{
    std::vector<std::pair<uint32_t, int64_t>> chunks; // id, position
    // The form type the recorder accepts, the same that Riff writes; a test changes it to force a
    // refusal.
    uint32_t form = SynFourCC ("test");
    int32_t CheckFormType (uint32_t f) override { return f == form ? SYN_OK : SYN_NOT_RIFF; }
    int32_t OnChunk (uint32_t, uint32_t id, int64_t pos, int64_t, int32_t, void*) override
    {
        chunks.push_back ({ id, pos });
        return SYN_OK;
    }
};

// The size field counts the form type and the body, hence the 4. sizeDelta makes it disagree with
// the real length.
std::vector<uint8_t> Riff (const std::vector<uint8_t>& body, int32_t sizeDelta = 0)
{
    std::vector<uint8_t> out;
    Sf2Builder::PutId (out, "RIFF");
    Sf2Builder::Put32 (out, (uint32_t) (body.size() + 4 + sizeDelta));
    Sf2Builder::PutId (out, "test");
    out.insert (out.end(), body.begin(), body.end());
    return out;
}

// size is what the header claims and actual is what follows it, so a chunk can claim more than it
// has or bring its own pad byte.
std::vector<uint8_t> RawChunk (const char* id, uint32_t size, size_t actual)
{
    std::vector<uint8_t> out;
    Sf2Builder::PutId (out, id);
    Sf2Builder::Put32 (out, size);
    out.resize (out.size() + actual, 0x55);
    return out;
}

int32_t Walk (const std::vector<uint8_t>& bytes, TRecorder& r)
{
    MFileMem mem;
    // EXPECT rather than ASSERT, which needs a function that returns void.
    EXPECT_EQ (mem.Attach (bytes.data(), (int32_t) bytes.size()), SYN_OK);
    return r.Parse (&mem, nullptr);
}
}

TEST (MFileRiff, OddChunkIsFollowedByPadByte)
{
    auto body = RawChunk ("odd ", 3, 4); // 3 bytes of data plus the pad byte
    auto second = RawChunk ("next", 2, 2);
    body.insert (body.end(), second.begin(), second.end());
    TRecorder r;
    ASSERT_EQ (Walk (Riff (body), r), SYN_OK);
    ASSERT_EQ (r.chunks.size(), 2u);
    // Positions are those of the data: 12 bytes of file header and 8 of chunk header make 20.
    // Three bytes and the pad end at 24, and the next chunk header puts its data at 32.
    EXPECT_EQ (r.chunks[0].second, 20);
    EXPECT_EQ (r.chunks[1].first, SynFourCC ("next"));
    EXPECT_EQ (r.chunks[1].second, 32);
}

TEST (MFileRiff, HeaderOnlyWalksNothing)
{
    TRecorder r;
    EXPECT_EQ (Walk (Riff ({}), r), SYN_OK);
    EXPECT_TRUE (r.chunks.empty());
    r.form = SynFourCC ("othr");
    EXPECT_EQ (Walk (Riff ({}), r), SYN_NOT_RIFF);
}

TEST (MFileRiff, BrokenStructures)
{
    struct Case { const char* what; std::vector<uint8_t> bytes; int32_t code; };
    std::vector<uint8_t> deep;
    for (int i = 0; i < 40; ++i)
    {
        std::vector<uint8_t> l;
        Sf2Builder::PutId (l, "LIST");
        // Each level counts its type and the 12-byte headers still to come: 4 + 12 x 39 = 472
        // outermost, 4 innermost. The sizes agree, so only the depth is wrong.
        Sf2Builder::Put32 (l, (uint32_t) (4 + 12 * (40 - i - 1)));
        Sf2Builder::PutId (l, "deep");
        deep.insert (deep.end(), l.begin(), l.end());
    }
    std::vector<uint8_t> notRiff = Riff ({});
    notRiff[0] = 'X';
    // In the second case the chunk ends at 28, the end of the file, and the next header cannot be
    // read. In the third the sizes agree with each other, but the bytes stop at 40 and the chunk's
    // end at 84 is out of reach.
    const Case cases[] = {
        { "chunk larger than its parent", Riff (RawChunk ("big ", 100, 8), -0), SYN_BAD_CHUNK },
        { "RIFF size beyond the file", Riff (RawChunk ("abcd", 8, 8), 64), SYN_READ_FAILED },
        { "chunk data beyond the file", [] { auto v = Riff (RawChunk ("abcd", 64, 64)); v.resize (40); return v; }(), SYN_SEEK_FAILED },
        { "LIST too small for its type", Riff (RawChunk ("LIST", 2, 2)), SYN_BAD_CHUNK },
        { "nesting beyond the limit", Riff (deep), SYN_BAD_CHUNK },
        { "not RIFF", notRiff, SYN_NOT_RIFF },
        { "shorter than a header", { 'R', 'I', 'F', 'F' }, SYN_READ_FAILED },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TRecorder r;
        EXPECT_EQ (Walk (c.bytes, r), c.code);
    }
}

TEST (MFile, SeekAndReadBounds)
{
    const auto path = std::filesystem::path (KESTRUNE_TEST_OUTPUT_DIR) / "mfile-seek.bin";
    std::filesystem::create_directories (path.parent_path());
    {
        // The inner scope closes the stream, so the bytes are written out before Open reads them.
        std::ofstream f (path, std::ios::binary);
        f << "0123456789";
    }
    MFile file;
    ASSERT_EQ (file.Open (path.c_str()), SYN_OK);
    EXPECT_EQ (file.GetSize(), 10);
    EXPECT_EQ (file.Seek (5, 2), SYN_OK); // positive offsets from the end stop at the end
    EXPECT_EQ (file.Tell(), 10);
    char buf[4];
    EXPECT_EQ (file.Read (buf, 1), SYN_READ_EOF);
    file.Close();
    EXPECT_EQ (file.Seek (0, 0), SYN_NO_FILE);
    EXPECT_EQ (file.Open ("/nonexistent/file.sf2"), SYN_OPEN_FAILED);

    MFileMem mem;
    EXPECT_EQ (mem.Read (buf, 1), SYN_NO_FILE);
    EXPECT_EQ (mem.Attach (nullptr, 4), SYN_BAD_ARG);
    const char data[] = "abcdefgh";
    ASSERT_EQ (mem.Attach (data, 8), SYN_OK);
    ASSERT_EQ (mem.Seek (4, 0), SYN_OK);
    char eight[8];
    EXPECT_EQ (mem.Read (eight, 8), SYN_READ_FAILED);
    EXPECT_EQ (mem.Tell(), 4); // a failed read does not move
    EXPECT_EQ (mem.Seek (8, 0), SYN_OK); // the end itself is allowed
    // A position past the end is an error in the memory file, while the disk file above stopped at
    // the end.
    EXPECT_EQ (mem.Seek (9, 0), SYN_SEEK_FAILED);
    EXPECT_EQ (mem.Read (buf, 1), SYN_READ_FAILED);
    EXPECT_EQ (mem.Seek (-1, 0), SYN_SEEK_FAILED);
    // The refused seek did not land on 0, or this byte would be read.
    EXPECT_EQ (mem.Read (buf, 1), SYN_READ_FAILED);
    EXPECT_EQ (mem.Seek (0, 7), SYN_BAD_ARG);

    MFileMem owned;
    ASSERT_EQ (owned.Open (path.c_str()), SYN_OK);
    ASSERT_EQ (owned.GetSize(), 10);
    EXPECT_EQ (std::memcmp (owned.GetData(), "0123456789", 10), 0);
}
