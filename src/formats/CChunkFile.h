#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <juce_core/juce_core.h>
#include "app/CBuffer.h"
#include "app/Helpers.h"
#include "app/TFontInfo.h"

// Version and kind of the older document being read; set by its reader before the first
// record, read by every old-format record conversion.
extern int32_t gFileVersion;
extern int32_t gFileRelease;
extern uint8_t gOldFile; // version below 1024: items lack the colour and offset bytes
extern uint8_t gMacFile;

// Reader of the big-endian chunk format of the older binary score documents: a chunk is a
// 4-character tag, an int32 big-endian length and the body. A chunk body is loaded whole as
// the window; while a chunk opened with BeginChunk is bounded, reads past its end give 0 (or
// leave their destination unchanged) and never touch the file. Created on the stack for one
// read of one file; message thread. Reports no errors: callers check lengths and counts.
class CChunkFile
{
public:
    explicit CChunkFile (const juce::File& file);
    // Reads from a stream it does not own (tests, memory).
    explicit CChunkFile (juce::InputStream& stream);
    ~CChunkFile();

    // Tag and length at the next unread byte; loads the body as the window. tagAndLength gets
    // the tag (element 0) and length (element 1) when given. Keeps the bound as it is.
    int32_t NextChunk (int32_t* tagAndLength = nullptr);
    // Enters the next chunk (tag 0 accepts any); returns its length, 0 on a tag mismatch.
    int32_t BeginChunk (int32_t tag);
    void EndChunk();

    int32_t GetTag();
    bool GetBool() { return GetByte() != 0; }
    uint8_t GetByte();
    int8_t GetChar() { return (int8_t) GetByte(); }
    // Raw bytes, no swapping; bytes past a bounded chunk's end are left unchanged.
    void ReadBytes (void* buf, int len);
    void ReadChars (void* buf, int len) { ReadBytes (buf, len); }
    int16_t GetShort();
    void ReadShort (int16_t* out);
    void ReadShorts (int16_t* out, int count);
    // An int16 in old units converted to page units (ScaleOldCoord).
    int16_t GetCoord();
    void ReadCoord (int16_t* out);
    void ReadCoords (int16_t* out, int count);
    int32_t GetLong();
    void ReadFont (TFontInfo* out);
    // Length-prefixed, even-padded string into a zero-terminated text of at most maxLen bytes.
    void ReadPString (char* buf, int maxLen);
    void ReadRect (TRect* out);
    int64_t GetPosition() const;
    // Bytes in the whole file (0 without a stream); readers bound counts taken from it.
    int64_t GetFileSize() const { return m_stream != nullptr ? std::max<int64_t> (0, m_stream->getTotalLength()) : 0; }
    // whence 1: from the next unread byte; 2: from the end of the file; else absolute.
    void Seek (int offset, int whence);

    // Unread bytes of the current window.
    int GetWindowLeft() const { return m_left; }
    bool IsBounded() const { return m_bounded; }
    // Reads that found fewer bytes than asked at the end of a bounded chunk (or of the file)
    // since the reader was made; record readers compare it before and after a record.
    int GetShortReads() const { return m_shortReads; }

    // A 4-character tag as the int the readers compare ("BDAT").
    static constexpr int32_t MakeTag (const char (&s)[5])
    {
        return (int32_t) (((uint32_t) (uint8_t) s[0] << 24) | ((uint32_t) (uint8_t) s[1] << 16)
                          | ((uint32_t) (uint8_t) s[2] << 8) | (uint32_t) (uint8_t) s[3]);
    }

private:
    // Takes n bytes of one value; false when a bounded window has too few (nothing read).
    bool Take (void* dst, int n);
    void LoadBody (int32_t length);
    void DropWindow() { m_pos = 0; m_left = 0; }

    std::unique_ptr<juce::InputStream> m_owned;
    juce::InputStream* m_stream = nullptr;
    CBuffer m_buffer;      // the window's bytes; grows, never shrinks
    int m_pos = 0;         // read position in the window
    int m_left = 0;        // unread bytes of the window
    bool m_bounded = false;
    int m_shortReads = 0;
};

// Bit-order conversions of the old flag bytes: fields stored from the top bit down are put
// back from bit 0 up, each keeping its own bit order. Widths name the fields, first first.
uint8_t ReverseBits (uint8_t b);
uint8_t FlipBits1111112 (uint8_t b);
uint8_t FlipBits111113 (uint8_t b);
uint8_t FlipBits11114 (uint8_t b);
uint8_t FlipBits1115 (uint8_t b);
uint8_t FlipBits17 (uint8_t b);
uint8_t FlipBits21113 (uint8_t b);
uint8_t FlipBits2114 (uint8_t b);
uint8_t FlipBits211121 (uint8_t b);
uint8_t FlipBits134 (uint8_t b);
uint8_t FlipBits111122 (uint8_t b);
uint8_t FlipBits1133 (uint8_t b);
uint8_t FlipBits116 (uint8_t b);
uint8_t FlipBits26 (uint8_t b);
uint8_t FlipBits44 (uint8_t b);
uint8_t FlipBits11123 (uint8_t b);
// Widths 1,2,3,2 with the first field dropped: memory bit 0 is always 0.
uint8_t FlipBits1232 (uint8_t b);
