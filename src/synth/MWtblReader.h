// Bank reader front used by the voice pool: recognises the file type and owns the reader.
#pragma once
#include "synth/MWtblReaderSf2.h"
#include <memory>

class MWtblReader : public MWtblReaderBase
{
public:
    MWtblReader() = default;
    ~MWtblReader() override;

    // 12 when the file is not a SoundFont 2 bank; reader codes otherwise. Not on the audio thread.
    int32_t Open (const char* path) override;
    void Close() override;
    // The block is used in place and must outlive the reader's use of it.
    int32_t OpenMemory (const void* data, int32_t size);

    void GetName (char* destination, int32_t length) const override;
    const char* Name() const override;
    void SetName (const char* name) override;
    int32_t GetPresetCount() override;
    int32_t FindPreset (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum, int32_t* outIndex) override;
    int32_t GetPresetName (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum,
                           char* destination, int32_t length) override;
    int32_t FindSf2Zones (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum,
                          MSynRegionWtbl* regions, float sampleRate, uint16_t* outCount,
                          uint16_t capacity, char* outName) override;

    bool IsOpened() const { return m_sf2 != nullptr && m_sf2->IsOpened(); }
    MWtblReaderSf2* GetSf2() const { return m_sf2.get(); }

private:
    std::unique_ptr<MWtblReaderSf2> m_sf2;
    int32_t m_formatType = -1; // -1 unknown, 0 SoundFont 2
};
