// Reads a file through C standard I/O. Sizes and positions are 32-bit; results are engine codes.
#pragma once
#include "synth/MSynErrors.h"
#include <cstdio>

class MFile
{
public:
    MFile() = default;
    virtual ~MFile();
    MFile (const MFile&) = delete;
    MFile& operator= (const MFile&) = delete;

    // Opens for reading: 1 cannot open, 3 empty (or larger than 2 GB), else 0.
    virtual int32_t Open (const char* path);
    virtual void Close();
    virtual int32_t GetSize();
    // 5 not open or failed, 6 short read at end of file, 22 negative count.
    virtual int32_t Read (void* buffer, int32_t count);
    // origin 0 start, 1 current, 2 end; 9 when not open.
    virtual int32_t Seek (int32_t offset, int32_t origin);
    virtual int32_t Tell();

protected:
    // Closes the stream and rewinds; the size stays for a reader that has kept the contents.
    void CloseStream();

    FILE* m_file = nullptr;
    int32_t m_open = 0;
    int32_t m_size = 0;     // bytes
    int32_t m_position = 0; // bytes from the start
};
