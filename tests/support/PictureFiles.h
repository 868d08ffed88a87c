// Picture files for the picture tests and the fuzz seeds.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>
#include <juce_core/juce_core.h>
#include <zlib.h>

// GIF (the framework's GIF writer writes no data): frames of palette indices, LZW-compressed as
// encoders do, the table cleared when it is full.

struct TGifFrame
{
    int width = 0, height = 0;
    std::vector<uint8_t> indices; // width x height, row by row
    std::vector<uint32_t> palette; // 0xRRGGBB, at most 256
    // Negative leaves out the graphic control block; otherwise the palette index to show as
    // transparent, written as one byte.
    int transparent = -1;
    // Changes only the order in which rows are written; indices stays top to bottom either way.
    bool interlaced = false;
};

// The first frame sets the screen size, and every frame is placed at its top left corner. No
// frames gives a 1 x 1 screen without an image. Each index must lie within its frame's colour
// table, since larger values collide with the LZW control codes.
inline std::vector<uint8_t> WriteGif (const std::vector<TGifFrame>& frames)
{
    std::vector<uint8_t> out { 'G', 'I', 'F', '8', '9', 'a' };
    const auto word = [&out] (int v) {
        out.push_back ((uint8_t) (v & 0xFF));
        out.push_back ((uint8_t) (v >> 8));
    };
    word (frames.empty() ? 1 : frames[0].width);
    word (frames.empty() ? 1 : frames[0].height);
    out.insert (out.end(), { 0, 0, 0 }); // no global colour table
    for (const auto& f : frames)
    {
        // A colour table holds a power of two entries, at least 2: five colours need 3 bits, so 8
        // entries are written, the last three black.
        int bits = 1;
        while ((1u << bits) < f.palette.size())
            ++bits;
        if (f.transparent >= 0)
            out.insert (out.end(), { 0x21, 0xF9, 4, 1, 0, 0, (uint8_t) f.transparent, 0 });
        out.push_back (0x2C);
        word (0);
        word (0);
        word (f.width);
        word (f.height);
        out.push_back ((uint8_t) (0x80 | (f.interlaced ? 0x40 : 0) | (bits - 1)));
        for (int i = 0; i < (1 << bits); ++i)
        {
            const uint32_t c = i < (int) f.palette.size() ? f.palette[(size_t) i] : 0;
            out.insert (out.end(), { (uint8_t) (c >> 16), (uint8_t) (c >> 8), (uint8_t) c });
        }
        // rows in the file's order
        std::vector<uint8_t> stream;
        if (f.interlaced)
        {
            // Four passes, as GIF interlacing orders them: a height of 10 gives rows 0, 8, 4, 2,
            // 6, 1, 3, 5, 7, 9.
            for (const auto& [start, step] : { std::pair { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } })
                for (int y = start; y < f.height; y += step)
                    stream.insert (stream.end(), f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
        }
        else
            stream = f.indices;

        // GIF allows no code size below 2, even for two colours. With 2, clear is 4, the end code
        // 5, the first free code 6 and codes start 3 bits wide.
        const int minCodeSize = std::max (2, bits), clear = 1 << minCodeSize;
        out.push_back ((uint8_t) minCodeSize);
        std::vector<uint8_t> data;
        uint32_t acc = 0;
        int count = 0, width = minCodeSize + 1, next = clear + 2;
        // Packs codes from the low bit up at the current width. At most 7 bits wait between calls,
        // so a 12-bit code fits in acc.
        const auto emit = [&] (int code) {
            acc |= (uint32_t) code << count;
            count += width;
            while (count >= 8)
            {
                data.push_back ((uint8_t) acc);
                acc >>= 8;
                count -= 8;
            }
        };
        // Maps a known string's code and the index after it to the longer string's code; a single
        // index is its own code.
        std::map<std::pair<int, int>, int> table;
        emit (clear);
        int prefix = -1;
        for (const uint8_t index : stream)
        {
            if (prefix < 0)
            {
                prefix = index;
                continue;
            }
            if (const auto found = table.find ({ prefix, index }); found != table.end())
            {
                prefix = found->second;
                continue;
            }
            emit (prefix);
            // All 12-bit codes are taken. The clear code goes out at the old width, before the
            // reset, because the decoder still reads at that width.
            if (next == 4096)
            {
                emit (clear);
                table.clear();
                width = minCodeSize + 1;
                next = clear + 2;
            }
            else
            {
                table[{ prefix, index }] = next++;
                // The decoder adds each entry one code later, so the width grows only once a code
                // that needs it exists: assigning 7 keeps 3 bits, assigning 8 moves to 4.
                if (next > (1 << width) && width < 12)
                    ++width;
            }
            prefix = index;
        }
        if (prefix >= 0)
            emit (prefix);
        emit (clear + 1);
        if (count > 0)
            data.push_back ((uint8_t) acc);
        // Data travels in blocks led by their length: 600 bytes become 255, 255 and 90, and a zero
        // length ends them.
        for (size_t at = 0; at < data.size(); at += 255)
        {
            const size_t n = std::min<size_t> (255, data.size() - at);
            out.push_back ((uint8_t) n);
            out.insert (out.end(), data.begin() + (long) at, data.begin() + (long) (at + n));
        }
        out.push_back (0);
    }
    out.push_back (0x3B);
    return out;
}

// A black 1-bit grey PNG of any size, compressed to a few kilobytes: the pixels a header asks
// for cost the file nothing.
inline juce::MemoryBlock BlankPng (uint32_t width, uint32_t height)
{
    juce::MemoryOutputStream out;
    // The length counts the body alone, while the checksum covers the type and the body.
    const auto chunk = [&out] (const char* type, const std::vector<uint8_t>& body) {
        out.writeIntBigEndian ((int) body.size());
        std::vector<uint8_t> typed (type, type + 4);
        typed.insert (typed.end(), body.begin(), body.end());
        out.write (typed.data(), typed.size());
        out.writeIntBigEndian ((int) crc32 (0, typed.data(), (uInt) typed.size()));
    };
    out.write ("\x89PNG\r\n\x1a\n", 8);
    std::vector<uint8_t> header (13, 0);
    for (int i = 0; i < 4; ++i)
    {
        header[(size_t) i] = (uint8_t) (width >> (24 - 8 * i));
        header[(size_t) (4 + i)] = (uint8_t) (height >> (24 - 8 * i));
    }
    header[8] = 1; // bit depth; colour type 0, grey
    chunk ("IHDR", header);
    // Each row is a zero filter byte plus its pixels packed eight to a byte, so a width of 9 takes
    // 3 bytes. The unpacked picture is held in memory in full, however small the file.
    std::vector<uint8_t> raw ((size_t) (1 + (width + 7) / 8) * height, 0);
    std::vector<uint8_t> packed (compressBound ((uLong) raw.size()));
    // Goes in as the room available and comes back as the compressed length.
    uLongf n = (uLongf) packed.size();
    compress2 (packed.data(), &n, raw.data(), (uLong) raw.size(), 9);
    packed.resize (n);
    chunk ("IDAT", packed);
    chunk ("IEND", {});
    return out.getMemoryBlock();
}
