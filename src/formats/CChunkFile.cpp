/*
 * Reads big-endian values from a window of bytes held in memory. LoadBody fills the window, and
 * the getters take values from it, mostly through Take, which keeps m_pos and m_left in step. The
 * stream stands at the end of the window, so the reader's real position is the stream's minus
 * m_left. When the window runs out, an unbounded reader continues in the stream, while one bounded
 * by BeginChunk stops and counts a short read. The bit conversions at the end are independent of
 * the reader.
 */
#include "formats/CChunkFile.h"
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <algorithm>

int32_t gFileVersion = 0;
int32_t gFileRelease = 0;
uint8_t gOldFile = 0;
uint8_t gMacFile = 0;

namespace
{
constexpr int kInitialBufferSize = 8196;

int16_t FromBig16 (const uint8_t* p) { return (int16_t) (((uint16_t) p[0] << 8) | p[1]); }
int32_t FromBig32 (const uint8_t* p)
{
    // The bytes are widened to unsigned first, so the top byte is not shifted into the sign bit of
    // an int.
    return (int32_t) (((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | p[3]);
}

// Takes fields from the top bit down and packs them from firstMemBit up. With widths 1 and 7, 0xB1
// splits into 1 and 0x31; the second moves up one bit, giving 0x63. The widths must not add up to
// more than 8, or the shift count turns negative.
uint8_t Flip (uint8_t b, std::initializer_list<int> widths, int firstMemBit = 0)
{
    int top = 8;
    int pos = firstMemBit;
    int out = 0;
    for (int w : widths)
    {
        top -= w;
        const int field = (b >> top) & ((1 << w) - 1);
        out |= field << pos;
        pos += w;
    }
    return (uint8_t) out;
}
} // namespace

// If the file cannot be opened, the stream stays null and the reader behaves as an empty one:
// lengths and values come back as 0.
CChunkFile::CChunkFile (const juce::File& file)
{
    m_owned.reset (file.createInputStream().release());
    m_stream = m_owned.get();
    m_buffer.SetSize (kInitialBufferSize, true);
}

// m_owned stays empty here, so the caller must keep the stream alive as long as the reader.
CChunkFile::CChunkFile (juce::InputStream& stream) : m_stream (&stream)
{
    m_buffer.SetSize (kInitialBufferSize, true);
}

CChunkFile::~CChunkFile() = default;

void CChunkFile::LoadBody (int32_t length)
{
    DropWindow();
    if (length <= 0 || m_stream == nullptr)
        return;
    // A length beyond the file loads what is there; the window never exceeds the buffer.
    const int64_t remaining = m_stream->getNumBytesRemaining();
    if (remaining >= 0)
    {
        const int64_t n = std::min<int64_t> (length, remaining);
        if ((int64_t) m_buffer.GetSize() < n)
            m_buffer.SetSize ((size_t) n, false);
        const int got = m_stream->read (m_buffer.GetData(), (int) n);
        m_left = got > 0 ? got : 0;
        return;
    }
    // A stream that cannot tell its size: the buffer grows only as bytes arrive, so a damaged
    // length never allocates more than the stream really holds (plus one step).
    constexpr int64_t kStep = 64 * 1024;
    int64_t got = 0;
    while (got < length)
    {
        const int64_t want = std::min<int64_t> (length - got, kStep);
        // Doubling, capped at length, keeps the number of reallocations low. The bytes already
        // read must survive the resize, since the next read appends at got.
        if ((int64_t) m_buffer.GetSize() < got + want)
            m_buffer.SetSize ((size_t) std::max<int64_t> (got + want, std::min<int64_t> (length, 2 * (int64_t) m_buffer.GetSize())), false);
        const int r = m_stream->read (static_cast<uint8_t*> (m_buffer.GetData()) + got, (int) want);
        if (r <= 0)
            break;
        got += r;
    }
    m_left = (int) got;
}

bool CChunkFile::Take (void* dst, int n)
{
    auto* out = (uint8_t*) dst;
    auto* data = (uint8_t*) m_buffer.GetData();
    if (m_left >= n)
    {
        std::memcpy (out, data + m_pos, (size_t) n);
        m_pos += n;
        m_left -= n;
        return true;
    }
    if (m_bounded)
    {
        // A value straddling the end of a bounded window is not there.
        ++m_shortReads;
        // The leftover bytes are dropped too, so a smaller read that follows cannot pick up part
        // of the failed value.
        m_pos += m_left;
        m_left = 0;
        return false;
    }
    // Unbounded, a value may start in the window and end in the stream: with 1 byte left of 4, the
    // other 3 come from the stream. If those are short, the whole value is zeroed.
    const int have = m_left;
    std::memcpy (out, data + m_pos, (size_t) have);
    DropWindow();
    if (m_stream == nullptr)
        return false;
    const int got = m_stream->read (out + have, n - have);
    if (got != n - have)
    {
        ++m_shortReads;
        std::memset (out, 0, (size_t) n);
        return false;
    }
    return true;
}

int32_t CChunkFile::NextChunk (int32_t* tagAndLength)
{
    // Steps back over unread window bytes, so the header is read where the caller stopped. A body
    // left half read is not skipped.
    if (m_left > 0 && m_stream != nullptr)
        m_stream->setPosition (m_stream->getPosition() - m_left);
    DropWindow();
    uint8_t head[8] = {};
    if (m_stream == nullptr || m_stream->read (head, 8) != 8)
    {
        if (tagAndLength != nullptr)
            tagAndLength[0] = tagAndLength[1] = 0;
        return 0;
    }
    const int32_t tag = FromBig32 (head);
    const int32_t length = FromBig32 (head + 4);
    LoadBody (length);
    if (tagAndLength != nullptr)
    {
        tagAndLength[0] = tag;
        tagAndLength[1] = length;
    }
    // This is the length stored in the file; the window may hold less. An empty chunk and a failed
    // header both return 0, and only the tag tells them apart.
    return length;
}

// Unlike NextChunk it does not step back: unread window bytes are skipped. With tag 0 no tag is
// read, so the stream must already stand at the length. After a mismatch the tag bytes stay
// consumed.
int32_t CChunkFile::BeginChunk (int32_t tag)
{
    DropWindow();
    m_bounded = false;
    if (m_stream == nullptr)
        return 0;
    if (tag != 0)
    {
        uint8_t t[4] = {};
        for (auto& c : t)
            if (m_stream->read (&c, 1) != 1)
                return 0;
        if (FromBig32 (t) != tag)
            return 0;
    }
    uint8_t len[4] = {};
    if (m_stream->read (len, 4) != 4)
        return 0;
    const int32_t length = FromBig32 (len);
    LoadBody (length);
    // An empty chunk is not bounded, so reads after a result of 0 would go on into the file.
    m_bounded = length > 0;
    return length;
}

void CChunkFile::EndChunk()
{
    DropWindow();
    m_bounded = false;
}

int32_t CChunkFile::GetTag()
{
    uint8_t t[4] = {};
    Take (t, 4);
    return FromBig32 (t);
}

uint8_t CChunkFile::GetByte()
{
    uint8_t b = 0;
    Take (&b, 1);
    return b;
}

void CChunkFile::ReadBytes (void* buf, int len)
{
    if (len <= 0)
        return;
    auto* out = (uint8_t*) buf;
    // Unlike Take, a bounded read delivers what is there: asked for 10 bytes with 6 left, it
    // copies 6.
    if (m_bounded)
    {
        const int n = std::min (len, m_left);
        if (n < len)
            ++m_shortReads;
        std::memcpy (out, (uint8_t*) m_buffer.GetData() + m_pos, (size_t) n);
        m_pos += n;
        m_left -= n;
        return;
    }
    Take (out, len);
}

int16_t CChunkFile::GetShort()
{
    uint8_t b[2] = {};
    Take (b, 2);
    return FromBig16 (b);
}

// Keeps the caller's value when the read fails, so defaults set beforehand survive a short record.
void CChunkFile::ReadShort (int16_t* out)
{
    uint8_t b[2];
    if (Take (b, 2))
        *out = FromBig16 (b);
}

void CChunkFile::ReadShorts (int16_t* out, int count)
{
    for (int i = 0; i < count; ++i)
        ReadShort (out + i);
}

int16_t CChunkFile::GetCoord()
{
    uint8_t b[2];
    if (! Take (b, 2))
        return 0;
    return ScaleOldCoord16 (FromBig16 (b));
}

void CChunkFile::ReadCoord (int16_t* out)
{
    uint8_t b[2];
    if (Take (b, 2))
        *out = ScaleOldCoord16 (FromBig16 (b));
}

void CChunkFile::ReadCoords (int16_t* out, int count)
{
    for (int i = 0; i < count; ++i)
        ReadCoord (out + i);
}

int32_t CChunkFile::GetLong()
{
    uint8_t b[4] = {};
    Take (b, 4);
    return FromBig32 (b);
}

void CChunkFile::ReadFont (TFontInfo* out)
{
    ReadShort (&out->index);
    ReadShort (&out->size);
    uint8_t style = 0;
    Take (&style, 1);
    out->style = style;
    // The padding byte has to be consumed, or the next field would start one byte early.
    uint8_t pad;
    Take (&pad, 1);
}

void CChunkFile::ReadPString (char* buf, int maxLen)
{
    if (maxLen <= 0)
        return;
    const int n = GetByte();
    char scratch[256] = {};
    // The whole text is read even when buf is smaller, so the position after it does not depend on
    // maxLen.
    ReadBytes (scratch, n);
    const int keep = std::min (n, maxLen - 1);
    std::memcpy (buf, scratch, (size_t) keep);
    buf[keep] = 0;
    // Length byte and text together take an even number of bytes: 4 characters need a pad byte, 5
    // do not.
    if ((n & 1) == 0)
        GetByte();
}

// The file stores edges, not sizes: 10, 20, 110, 70 becomes x 10, y 20, w 100, h 50.
void CChunkFile::ReadRect (TRect* out)
{
    const int32_t left = GetLong();
    const int32_t top = GetLong();
    const int32_t right = GetLong();
    const int32_t bottom = GetLong();
    out->x = left;
    out->y = top;
    // any four values give a size without overflow
    out->w = (int) std::clamp<int64_t> ((int64_t) right - left, INT32_MIN, INT32_MAX);
    out->h = (int) std::clamp<int64_t> ((int64_t) bottom - top, INT32_MIN, INT32_MAX);
}

int64_t CChunkFile::GetPosition() const
{
    return m_stream != nullptr ? m_stream->getPosition() - m_left : 0;
}

void CChunkFile::Seek (int offset, int whence)
{
    if (m_stream == nullptr)
        return;
    int64_t pos;
    if (whence == 1)
        pos = m_stream->getPosition() - m_left + offset;
    else if (whence == 2)
        pos = m_stream->getTotalLength() + offset;
    else
        pos = offset;
    // Dropped only after pos is worked out, which needs m_left. The bound stays, so a bounded
    // reader gets nothing more until another chunk is loaded.
    DropWindow();
    m_stream->setPosition (std::max<int64_t> (0, pos));
}

uint8_t ReverseBits (uint8_t b) { return Flip (b, { 1, 1, 1, 1, 1, 1, 1, 1 }); }
uint8_t FlipBits1111112 (uint8_t b) { return Flip (b, { 1, 1, 1, 1, 1, 1, 2 }); }
uint8_t FlipBits111113 (uint8_t b) { return Flip (b, { 1, 1, 1, 1, 1, 3 }); }
uint8_t FlipBits11114 (uint8_t b) { return Flip (b, { 1, 1, 1, 1, 4 }); }
uint8_t FlipBits1115 (uint8_t b) { return Flip (b, { 1, 1, 1, 5 }); }
uint8_t FlipBits17 (uint8_t b) { return Flip (b, { 1, 7 }); }
uint8_t FlipBits21113 (uint8_t b) { return Flip (b, { 2, 1, 1, 1, 3 }); }
uint8_t FlipBits2114 (uint8_t b) { return Flip (b, { 2, 1, 1, 4 }); }
uint8_t FlipBits211121 (uint8_t b) { return Flip (b, { 2, 1, 1, 1, 2, 1 }); }
uint8_t FlipBits134 (uint8_t b) { return Flip (b, { 1, 3, 4 }); }
uint8_t FlipBits111122 (uint8_t b) { return Flip (b, { 1, 1, 1, 1, 2, 2 }); }
uint8_t FlipBits1133 (uint8_t b) { return Flip (b, { 1, 1, 3, 3 }); }
uint8_t FlipBits116 (uint8_t b) { return Flip (b, { 1, 1, 6 }); }
uint8_t FlipBits26 (uint8_t b) { return Flip (b, { 2, 6 }); }
uint8_t FlipBits44 (uint8_t b) { return Flip (b, { 4, 4 }); }
uint8_t FlipBits11123 (uint8_t b) { return Flip (b, { 1, 1, 1, 2, 3 }); }
// The shift pushes the unwanted top bit out, and packing starts at bit 1: 0x60 becomes 0xC0, whose
// first field 3 lands as 0x06.
uint8_t FlipBits1232 (uint8_t b) { return Flip ((uint8_t) (b << 1), { 2, 3, 2 }, 1); }
