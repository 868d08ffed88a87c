// A file, or a caller's block, held in memory behind the MFile interface.
#pragma once
#include "synth/MFile.h"

class MFileMem : public MFile
{
public:
    MFileMem() = default;
    ~MFileMem() override;

    // Reads the whole file into an owned image; the file handle is closed afterwards.
    int32_t Open (const char* path) override;
    void Close() override; // frees the image
    int32_t GetSize() override;
    // 9 without image, 5 when the read would leave the image (position unchanged).
    int32_t Read (void* buffer, int32_t count) override;
    // 9 without image, 22 unknown origin, 8 when the new position lies outside the image
    // (the position is set all the same; a later read fails).
    int32_t Seek (int32_t offset, int32_t origin) override;
    int32_t Tell() override;

    // Uses the caller's block (not owned, not copied); 22 for null data or a negative size.
    virtual int32_t Attach (const void* data, int32_t size);
    virtual const uint8_t* GetData() const { return m_data; }
    virtual int32_t Allocate (int32_t size); // 13 on failure
    virtual void FreeBuffer();

protected:
    const uint8_t* m_data = nullptr;
    int32_t m_owned = 0;
    int64_t m_current = 0; // offset from the image start; may lie outside after a failed seek
};
