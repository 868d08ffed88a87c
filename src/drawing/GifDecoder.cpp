#include "drawing/PictureDecoder.h"
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

// The framework's GIF loader takes code sizes, codes, prefix chains and frame sizes from the file
// as they stand; this one bounds each: codes of at most 12 bits into a table of 4096 entries
// whose prefixes always come before them (so a string is at most 4096 long and never loops),
// and a frame that passes the picture bounds before any pixel is made.
namespace
{
constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

struct TReader
{
    const uint8_t* p;
    size_t size, pos = 0;

    bool Has (size_t n) const { return n <= size - pos; }
    int Byte() { return p[pos++]; }
    int Word()
    {
        const int v = p[pos] | (p[pos + 1] << 8);
        pos += 2;
        return v;
    }
    // Skips a run of sub-blocks up to its empty block; false when the data ends first.
    bool SkipSubBlocks()
    {
        while (Has (1))
        {
            const size_t n = (size_t) Byte();
            if (n == 0)
                return true;
            if (! Has (n))
                return false;
            pos += n;
        }
        return false;
    }
};

// The LZW codes of one frame, least significant bit first, over the frame's sub-blocks.
class TCodeReader
{
public:
    explicit TCodeReader (TReader& in) : m_in (in) {}

    // The next code of `bits` bits, or -1 when the data (or its sub-blocks) ends first.
    int Next (int bits)
    {
        while (m_count < bits)
        {
            if (m_left == 0)
            {
                if (m_ended || ! m_in.Has (1) || (m_left = (size_t) m_in.Byte()) == 0 || ! m_in.Has (m_left))
                {
                    m_ended = true;
                    return -1;
                }
            }
            m_bits |= (uint32_t) m_in.Byte() << m_count;
            m_count += 8;
            --m_left;
        }
        const int code = (int) (m_bits & ((1u << bits) - 1));
        m_bits >>= bits;
        m_count -= bits;
        return code;
    }

private:
    TReader& m_in;
    size_t m_left = 0;
    uint32_t m_bits = 0;
    int m_count = 0;
    bool m_ended = false;
};

// Which row of the frame the n-th row of the data fills.
int RowOfLine (int n, int height, bool interlaced)
{
    if (! interlaced)
        return n;
    // passes start at rows 0, 4, 2, 1 and step 8, 8, 4, 2
    constexpr int kStart[4] = { 0, 4, 2, 1 }, kStep[4] = { 8, 8, 4, 2 };
    for (int pass = 0; pass < 4; ++pass)
    {
        const int rows = kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (n < rows)
            return kStart[pass] + n * kStep[pass];
        n -= rows;
    }
    return -1;
}

// Decodes the frame's indices into the image; false when the data ends before the last pixel
// or holds a code that is not yet in the table.
bool DecodeFrame (TReader& in, int minCodeSize, const std::array<juce::PixelARGB, 256>& palette, bool interlaced,
                  juce::Image::BitmapData& bitmap)
{
    const int clear = 1 << minCodeSize, end = clear + 1;
    std::array<uint16_t, kTableSize> prefix {};
    std::array<uint8_t, kTableSize> suffix {}, first {};
    std::array<uint8_t, kTableSize> stack {};
    for (int c = 0; c < clear; ++c)
        suffix[(size_t) c] = first[(size_t) c] = (uint8_t) c;

    const int width = bitmap.width, height = bitmap.height;
    int x = 0, line = 0;
    auto* row = reinterpret_cast<juce::PixelARGB*> (bitmap.getLinePointer (RowOfLine (0, height, interlaced)));
    const auto put = [&] (uint8_t index) {
        row[x] = palette[index];
        if (++x < width)
            return;
        x = 0;
        if (++line < height)
            row = reinterpret_cast<juce::PixelARGB*> (bitmap.getLinePointer (RowOfLine (line, height, interlaced)));
    };

    TCodeReader codes (in);
    int bits = minCodeSize + 1, next = clear + 2, previous = -1;
    while (line < height)
    {
        const int code = codes.Next (bits);
        if (code < 0)
            return false;
        if (code == clear)
        {
            bits = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return false;
        if (previous < 0)
        {
            if (code >= clear)
                return false;
            put ((uint8_t) code);
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= kTableSize))
            return false;
        if (next < kTableSize)
        {
            // the new entry is the previous string and the first index of this one (of
            // itself, when the code is the entry being made)
            prefix[(size_t) next] = (uint16_t) previous;
            suffix[(size_t) next] = code == next ? first[(size_t) previous] : first[(size_t) code];
            first[(size_t) next] = first[(size_t) previous];
            ++next;
            if (next == (1 << bits) && bits < kMaxCodeBits)
                ++bits;
        }
        // every prefix is a smaller code: the walk ends within the table's size
        size_t depth = 0;
        for (int c = code; c >= clear; c = prefix[(size_t) c])
            stack[depth++] = suffix[(size_t) c];
        stack[depth++] = (uint8_t) (code < clear ? code : first[(size_t) code]);
        while (depth > 0 && line < height)
            put (stack[--depth]);
        previous = code;
    }
    return true;
}
} // namespace

juce::Image DecodeGif (const void* data, size_t size)
{
    if (data == nullptr || size < 13)
        return {};
    TReader in { static_cast<const uint8_t*> (data), size };
    if (std::memcmp (in.p, "GIF87a", 6) != 0 && std::memcmp (in.p, "GIF89a", 6) != 0)
        return {};
    in.pos = 6;
    in.Word(); // the logical screen: the first frame is the picture
    in.Word();
    const int screenFlags = in.Byte();
    in.pos += 2;
    // indices without a colour are transparent
    std::array<juce::PixelARGB, 256> globalPalette {}, palette {};
    const auto readPalette = [&in] (int flags, std::array<juce::PixelARGB, 256>& out) {
        const size_t n = (size_t) 2 << (flags & 7);
        if (! in.Has (n * 3))
            return false;
        for (size_t i = 0; i < n; ++i, in.pos += 3)
            out[i] = juce::PixelARGB (0xFF, in.p[in.pos], in.p[in.pos + 1], in.p[in.pos + 2]);
        return true;
    };
    bool havePalette = (screenFlags & 0x80) != 0;
    if (havePalette && ! readPalette (screenFlags, globalPalette))
        return {};
    int transparent = -1;
    while (in.Has (1))
    {
        const int block = in.Byte();
        if (block == 0x21) // an extension: only the graphic control of the first frame matters
        {
            if (! in.Has (1))
                return {};
            const int label = in.Byte();
            if (label == 0xF9 && in.Has (6) && in.p[in.pos] >= 4)
                transparent = (in.p[in.pos + 1] & 1) != 0 ? in.p[in.pos + 4] : -1;
            if (! in.SkipSubBlocks())
                return {};
            continue;
        }
        if (block != 0x2C) // the trailer, or damage, before any frame
            return {};
        if (! in.Has (9))
            return {};
        in.pos += 4;
        const int width = in.Word(), height = in.Word();
        const int flags = in.Byte();
        palette = globalPalette;
        if ((flags & 0x80) != 0)
        {
            if (! readPalette (flags, palette))
                return {};
            havePalette = true;
        }
        if (! havePalette || ! in.Has (1) || ! IsPictureSizeAllowed (width, height))
            return {};
        const int minCodeSize = in.Byte();
        if (minCodeSize < 1 || minCodeSize > 8)
            return {};
        if (transparent >= 0)
            palette[(size_t) transparent] = juce::PixelARGB (0, 0, 0, 0);
        juce::Image image (juce::Image::ARGB, width, height, false);
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
        if (bitmap.data == nullptr || bitmap.pixelStride != (int) sizeof (juce::PixelARGB))
            return {};
        if (! DecodeFrame (in, minCodeSize, palette, (flags & 0x40) != 0, bitmap))
            return {};
        return image;
    }
    return {};
}
