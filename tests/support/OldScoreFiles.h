#pragma once
// Writers of small old Mac ("KSDC", big-endian chunks) and PC version-2 ("KSP1",
// little-endian arrays) score documents for the reader tests, laid out field by field as the
// formats give them. Each writer also records the byte offsets where its chunks or arrays
// begin, so tests can cut a file at every boundary.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace oldfiles
{

struct TBytes
{
    std::vector<uint8_t> b;
    bool big = true;

    void U8 (int v) { b.push_back ((uint8_t) v); }
    void S16 (int v)
    {
        if (big)
        {
            U8 ((v >> 8) & 0xff);
            U8 (v & 0xff);
        }
        else
        {
            U8 (v & 0xff);
            U8 ((v >> 8) & 0xff);
        }
    }
    void S32 (int32_t v)
    {
        const auto u = (uint32_t) v;
        if (big)
            for (int s : { 24, 16, 8, 0 })
                U8 ((u >> s) & 0xff);
        else
            for (int s : { 0, 8, 16, 24 })
                U8 ((u >> s) & 0xff);
    }
    void Zero (int n) { b.insert (b.end(), (size_t) n, 0); }
    void Text (const std::string& s, int field)
    {
        for (int i = 0; i < field; ++i)
            U8 (i < (int) s.size() ? (uint8_t) s[(size_t) i] : 0);
    }
    void Raw (const std::string& s) { b.insert (b.end(), s.begin(), s.end()); }
    void Append (const TBytes& o) { b.insert (b.end(), o.b.begin(), o.b.end()); }
    int Size() const { return (int) b.size(); }
    void PutS16 (int at, int v)
    {
        if (big)
        {
            b[(size_t) at] = (uint8_t) (v >> 8);
            b[(size_t) at + 1] = (uint8_t) v;
        }
        else
        {
            b[(size_t) at] = (uint8_t) v;
            b[(size_t) at + 1] = (uint8_t) (v >> 8);
        }
    }
};

// ---------------------------------------------------------------- old Mac document
struct TMacFile
{
    TBytes file;
    std::vector<int> chunkStarts; // offset of every chunk's tag

    void Chunk (const char* tag, const TBytes& body)
    {
        chunkStarts.push_back (file.Size());
        file.Raw (std::string (tag, 4));
        file.S32 (body.Size());
        file.Append (body);
    }
};

// A Mac item record: 2 unread bytes, length, status, unread byte, staff byte (track index in
// the Mac bit order), flags byte (voice in the Mac bit order), clock, slot, then the body.
inline TBytes MacItem (int status, int track, int voice, int clock, int slot, const TBytes& body)
{
    TBytes r;
    r.Zero (2);
    r.S16 (12 + body.Size());
    r.U8 (status);
    r.U8 (0);
    // Mac bit order: fields from the top bit down. Staff byte widths 1,1,6: bit 6 mute,
    // bits 0-5 the track; flags byte widths 1,1,1,1,1,3: the voice in the low three bits.
    r.U8 (track & 63);
    r.U8 (voice & 7);
    r.S16 (clock);
    r.S16 (slot);
    r.Append (body);
    return r;
}

// Mac text body from record position 12: flag bytes, enclosure, h and v, page number, text,
// one style entry.
inline TBytes MacTextBody (const std::string& text, int h, int v, int pageAlign, int type, int fontIndex, int size)
{
    TBytes b;
    // flag byte A widths 1,1,1,2,3: "type" (w bits 5-7) is the top three bits stored first
    // in memory order bits 0..7 = showEnclosure, opaque, 0, align(2), type(3)
    const int a = ((type & 7) << 5);
    // stored Mac order: reverse of the field order
    auto flip = [] (int value, std::initializer_list<int> widths) {
        // memory fields from bit 0 upward, stored from the top bit downward
        int out = 0, inBit = 0, outTop = 8;
        for (int w : widths)
        {
            const int field = (value >> inBit) & ((1 << w) - 1);
            outTop -= w;
            out |= field << outTop;
            inBit += w;
        }
        return out;
    };
    b.U8 (flip (a, { 1, 1, 1, 2, 3 }));
    b.U8 (flip (pageAlign & 1, { 2, 1, 1, 1, 3 }));
    b.Zero (4);
    b.Zero (2 + 8);
    b.S16 (0);
    b.S16 (h * 120 / 500);
    b.S16 (v * 120 / 500);
    b.S16 (0);
    b.Zero (4);
    b.S16 ((int) text.size());
    b.Raw (text);
    b.S16 (1);
    b.S32 (0);
    b.S16 (12);
    b.S16 (10);
    b.S16 (fontIndex);
    b.U8 (0);
    b.U8 (0);
    b.S16 (size);
    b.Zero (6);
    b.S16 (1);
    b.Zero (8);
    if (b.Size() % 2) // records have an even length
        b.U8 (0);
    return b;
}

// ---------------------------------------------------------------- PC version-2 document
struct TPcFile
{
    TBytes file { {}, false };
    std::vector<int> arrayStarts; // offset of every array header, block and chunk
    void Mark() { arrayStarts.push_back (file.Size()); }
};

// A PC item record: length, status, unused byte, flags word (voice in bits 13-15), clock,
// slot, then the class's fields from position 10.
inline TBytes PcItem (int status, int voice, int clock, int slot, const TBytes& fields)
{
    TBytes r { {}, false };
    r.S16 (10 + fields.Size());
    r.U8 (status);
    r.U8 (0);
    r.S16 ((voice & 7) << 13);
    r.S16 (clock);
    r.S16 (slot);
    r.Append (fields);
    return r;
}

} // namespace oldfiles
