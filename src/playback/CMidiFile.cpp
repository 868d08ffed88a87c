// Standard MIDI File chunks and events on a cursor bounded by the current track chunk.
#include "playback/CMidiFile.h"
#include <limits>
#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Folds n bytes into one number, most significant first; n may be at most 4, or the top bytes are
// shifted out. The bytes 01 E0 give 480.
uint32_t BigEndian (const uint8_t* p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}
} // namespace

void TMidiEvent::Reset()
{
    bar = 0;
    barStart = 0;
    tick = 0;
    multiplier = 480;
    remainder = 0;
    status = 0;
    metaType = 0;
    length = 0;
}

// The old bytes go before any check, so after a refused file the object is empty and ReadHeader
// and SeekTrack return false instead of serving the previous file.
bool CMidiFile::LoadFile (const juce::File& file)
{
    m_data.reset();
    m_pos = m_trackEnd = 0;
    if (! file.existsAsFile() || file.getSize() > kMaxFileBytes)
        return false;
    return file.loadFileAsData (m_data);
}

// With position and track end both 0, ReadEvent reports the end of the track until SeekTrack has
// chosen one.
void CMidiFile::SetData (const void* bytes, size_t size)
{
    m_data.replaceAll (bytes, size);
    m_pos = m_trackEnd = 0;
}

// Besides filling the caller's record this stores m_division, which ReadEvent needs to convert
// time, so it has to run before the first event is read.
bool CMidiFile::ReadHeader (TMidiHeader& header)
{
    header = TMidiHeader {};
    if (Size() < 14)
        return false;
    const uint8_t* d = Data();
    std::memcpy (header.magic, d, 4);
    header.length = (int32_t) BigEndian (d + 4, 4);
    header.format = (int16_t) BigEndian (d + 8, 2);
    header.numTracks = (int16_t) BigEndian (d + 10, 2);
    header.division = (int16_t) BigEndian (d + 12, 2);
    std::memcpy (m_magic, header.magic, 4);
    m_headerLength = header.length;
    m_format = header.format;
    m_numTracks = header.numTracks;
    m_division = header.division;
    return true;
}

// Walks the chunks from the start of the file on every call. The position is cleared first, so
// after a failure ReadEvent finds an empty track rather than the former one.
bool CMidiFile::SeekTrack (int n)
{
    m_pos = m_trackEnd = 0;
    m_runningStatus = 0;
    if (Size() < 14 || n < 0)
        return false;
    const uint8_t* d = Data();
    const uint64_t headerLength = BigEndian (d + 4, 4);
    if (headerLength < 6)
        return false;
    // The header's stated length is honoured, so a longer header is skipped whole; the usual
    // length of 6 puts the first track chunk at 14. The 64-bit sums cannot wrap, even with a chunk
    // length near 4 GB.
    uint64_t at = 8 + headerLength;
    for (int i = 0;; ++i)
    {
        if (at + 8 > Size())
            return false;
        const uint64_t length = BigEndian (d + at + 4, 4);
        const uint64_t end = at + 8 + length;
        if (std::memcmp (d + at, "MTrk", 4) != 0 || end > Size())
            return false;
        if (i == n)
        {
            m_pos = (size_t) at + 8;
            m_trackEnd = (size_t) end;
            return true;
        }
        at = end;
    }
}

// Each byte adds seven bits, and a set top bit means another follows: 83 60 gives 3 * 128 + 96 =
// 480.
bool CMidiFile::ReadVarLen (uint32_t& value)
{
    value = 0;
    // four bytes at most: a longer quantity is damage, not a large number
    for (int i = 0; i < 4; ++i)
    {
        if (m_pos >= m_trackEnd)
            return false;
        const uint8_t b = Data()[m_pos++];
        value = (value << 7) | (b & 0x7f);
        if ((b & 0x80) == 0)
            return true;
    }
    return false;
}

// Gives every kind of ending the same look, an end-of-track meta event. Moving to the chunk's end
// makes further ReadEvent calls return false as well.
bool CMidiFile::EndTrack (TMidiEvent& event)
{
    event.status = 0xff;
    event.metaType = 0x2f;
    event.length = 0;
    m_pos = m_trackEnd;
    return false;
}

// The event is input as well as output: tick and remainder are carried on from the previous call,
// so the caller passes the same object through a whole track and resets it before the next.
bool CMidiFile::ReadEvent (TMidiEvent& event)
{
    if (m_pos >= m_trackEnd)
        return EndTrack (event);
    uint32_t delta = 0;
    if (! ReadVarLen (delta))
        return EndTrack (event);
    // A zero or negative division counts as 1, which keeps the divisions below valid.
    const int64_t division = std::max<int64_t> (1, m_division);
    // The fraction is carried over so that rounding does not add up over a track. With division
    // 960 and multiplier 480, a delta of 1 gives 0 ticks and remainder 480; the next such delta
    // brings the remainder to 960, which becomes one tick and remainder 0.
    const int64_t t = (int64_t) delta * event.multiplier;
    event.tick += t / division;
    int64_t remainder = event.remainder + t % division;
    if (remainder >= division)
    {
        event.tick += 1;
        remainder -= division;
    }
    event.remainder = (int16_t) remainder;
    event.metaType = 0;
    event.length = 0;
    event.data1 = event.data2 = 0;

    if (m_pos >= m_trackEnd)
        return EndTrack (event);
    // Only looked at here: under running status this byte is already the first data byte and must
    // stay unread for the code below.
    uint8_t status = Data()[m_pos];
    if (status & 0x80)
    {
        ++m_pos;
        if (status < 0xf0)
            m_runningStatus = status;
    }
    else
    {
        // a data byte with no status in force cannot be placed
        if (m_runningStatus == 0)
            return EndTrack (event);
        status = m_runningStatus;
    }
    event.status = status;

    if (status == 0xf0 || status == 0xf7 || status == 0xff)
    {
        if (status == 0xff)
        {
            if (m_pos >= m_trackEnd)
                return EndTrack (event);
            event.metaType = Data()[m_pos++];
        }
        uint32_t length = 0;
        if (! ReadVarLen (length) || length > m_trackEnd - m_pos)
            return EndTrack (event);
        event.dataOffset = m_pos;
        // The reported length is capped to fit 16 bits, but the position moves on by the full
        // length, so the next event is still found after a very long body.
        event.length = (int16_t) std::min<uint32_t> (length, 0x7fff);
        m_pos += length;
        if (status == 0xff && event.metaType == 0x2f)
            return EndTrack (event);
        // a meta type 0 body is kept apart from the "not meta" value
        if (status == 0xff && event.metaType == 0)
            event.metaType = 0x100;
        return true;
    }
    if (status >= 0xf1)
    {
        // system common and real-time bytes do not belong in a file: skip the one byte
        return true;
    }
    // Program change and channel pressure (C0 to DF) carry one data byte, the other channel
    // messages two.
    const int dataBytes = (status >= 0xc0 && status <= 0xdf) ? 1 : 2;
    if (m_trackEnd - m_pos < (size_t) dataBytes)
        return EndTrack (event);
    event.dataOffset = m_pos;
    // The mask keeps data values within 0 to 127 even when a damaged file has the top bit set.
    event.data1 = (uint8_t) (Data()[m_pos] & 0x7f);
    if (dataBytes == 2)
        event.data2 = (uint8_t) (Data()[m_pos + 1] & 0x7f);
    m_pos += (size_t) dataBytes;
    return true;
}

juce::String CMidiFile::GetText (const TMidiEvent& event, int maxBytes) const
{
    if (event.length <= 0 || event.dataOffset >= Size())
        return {};
    // The whole body and the cut length are kept apart: UTF-8 is tested on the whole, because a
    // cut inside a character would make a valid text look invalid.
    const size_t all = std::min ((size_t) event.length, Size() - event.dataOffset);
    const size_t n = std::min (all, (size_t) std::max (0, maxBytes));
    const auto* bytes = reinterpret_cast<const char*> (Data() + event.dataOffset);
    // today's files write UTF-8: a text that is valid UTF-8 beyond plain ASCII is read as such,
    // whole characters within maxBytes
    bool wide = false;
    for (size_t i = 0; i < all && ! wide; ++i)
        wide = (uint8_t) bytes[i] >= 0x80;
    if (wide && all < (size_t) std::numeric_limits<int>::max() && juce::CharPointer_UTF8::isValidString (bytes, (int) all))
    {
        juce::String text = juce::String::fromUTF8 (bytes, (int) all);
        // Whole characters are dropped until the text fits: an "a" followed by a two-byte
        // character takes 3 bytes, so a limit of 2 leaves just the "a".
        while (text.getNumBytesAsUTF8() > n)
            text = text.dropLastCharacters (1);
        return text;
    }
    // otherwise one character per byte, as the files of the time were written
    juce::String s;
    s.preallocateBytes (n * 2);
    for (size_t i = 0; i < n; ++i)
        s += (juce::juce_wchar) Data()[event.dataOffset + i];
    return s;
}

void CMidiFile::WriteBytes (const void* bytes, size_t n)
{
    // Capacity at least doubles, so many small writes rarely reallocate. The block is therefore
    // larger than its contents, and only the first m_writePos bytes are track data.
    if (m_writePos + n > m_trackData.getSize())
        m_trackData.setSize (std::max<size_t> (m_writePos + n, m_trackData.getSize() * 2 + 64), false);
    std::memcpy (static_cast<uint8_t*> (m_trackData.getData()) + m_writePos, bytes, n);
    m_writePos += n;
}

void CMidiFile::WriteVarLen (uint32_t value)
{
    // The cap to 28 bits guarantees at most four groups of seven, which is what the two arrays
    // hold.
    value = std::min<uint32_t> (value, 0x0fffffff);
    uint8_t bytes[4];
    int n = 0;
    bytes[n++] = (uint8_t) (value & 0x7f);
    // Groups come out lowest first, and all but the lowest get the continuation bit; the copy
    // below reverses them. 480 yields 60, then 83, and is written as 83 60.
    while ((value >>= 7) != 0)
        bytes[n++] = (uint8_t) ((value & 0x7f) | 0x80);
    uint8_t out[4];
    for (int i = 0; i < n; ++i)
        out[i] = bytes[n - 1 - i];
    WriteBytes (out, (size_t) n);
}

void CMidiFile::WriteDelta()
{
    // If m_now lies before m_last the delta is 0, since the format has no negative times.
    WriteVarLen ((uint32_t) std::clamp<int64_t> (m_now - m_last, 0, 0x0fffffff));
    m_last = m_now;
}

void CMidiFile::WriteMeta (int type, const void* bytes, size_t n)
{
    WriteDelta();
    const uint8_t head[2] = { 0xff, (uint8_t) type };
    WriteBytes (head, 2);
    WriteVarLen ((uint32_t) n);
    // With n at 0 the body pointer is not used, so it may be null.
    if (n > 0)
        WriteBytes (bytes, n);
}
