// Standard MIDI Files written byte by byte in tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace midi_test
{
using Bytes = std::vector<uint8_t>;

inline void Append (Bytes& out, std::initializer_list<uint8_t> b) { out.insert (out.end(), b); }
inline void Append (Bytes& out, const Bytes& b) { out.insert (out.end(), b.begin(), b.end()); }

inline void Be (Bytes& out, uint32_t v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        out.push_back ((uint8_t) (v >> (8 * i)));
}

inline Bytes Header (int format, int tracks, int division)
{
    Bytes b { 'M', 'T', 'h', 'd' };
    Be (b, 6, 4);
    Be (b, (uint32_t) format, 2);
    Be (b, (uint32_t) tracks, 2);
    Be (b, (uint32_t) division, 2);
    return b;
}

// A track chunk around events; the end-of-track event is added unless asked not to.
inline Bytes Track (const Bytes& events, bool endOfTrack = true)
{
    Bytes b { 'M', 'T', 'r', 'k' };
    Bytes body = events;
    if (endOfTrack)
        Append (body, { 0x00, 0xff, 0x2f, 0x00 });
    Be (b, (uint32_t) body.size(), 4);
    Append (b, body);
    return b;
}

inline Bytes File (int format, int division, std::initializer_list<Bytes> tracks)
{
    Bytes b = Header (format, (int) tracks.size(), division);
    for (const auto& t : tracks)
        Append (b, Track (t));
    return b;
}
// A tempo meta event at delta 0.
inline Bytes Tempo (uint32_t us) { return { 0x00, 0xff, 0x51, 0x03, (uint8_t) (us >> 16), (uint8_t) (us >> 8), (uint8_t) us }; }
} // namespace midi_test
