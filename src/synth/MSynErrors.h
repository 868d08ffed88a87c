// Integer result codes of the synthesizer engine. The engine never throws.
#pragma once
#include <cstdint>

enum MSynError : int32_t
{
    SYN_NOT_OPEN = -1,     // no reader object, or bank not open
    SYN_OK = 0,
    SYN_OPEN_FAILED = 1,   // file could not be opened
    SYN_EMPTY_FILE = 3,
    SYN_READ_FAILED = 5,   // read failed or not open
    SYN_READ_EOF = 6,      // read past the end of the file
    SYN_SEEK_FAILED = 8,   // seek outside the memory image
    SYN_NO_FILE = 9,       // read or seek on a reader that holds no file
    SYN_BAD_CHUNK = 10,    // a chunk is larger than what remains of its parent
    SYN_NOT_RIFF = 11,     // not a RIFF file, or wrong form type
    SYN_NOT_SF2 = 12,
    SYN_NO_BUFFER = 13,    // buffer allocation failed
    SYN_NO_OBJECT = 18,    // object allocation failed
    SYN_BAD_ARG = 22,
    SYN_OUT_OF_RANGE = 23, // key or velocity outside a region
    SYN_NO_PRESET = 29,
    SYN_LIST_FULL = 30,
    SYN_LIST_EMPTY = 31,
};

// Four-character code as its four ASCII bytes in file order, read little-endian.
constexpr uint32_t SynFourCC (const char (&s)[5])
{
    return (uint32_t) (uint8_t) s[0] | ((uint32_t) (uint8_t) s[1] << 8)
         | ((uint32_t) (uint8_t) s[2] << 16) | ((uint32_t) (uint8_t) s[3] << 24);
}
