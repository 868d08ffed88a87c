// Common front of the bank readers: an in-memory file with a bank name and preset lookups.
#pragma once
#include "synth/MFileMem.h"

class MSynRegionWtbl;

class MWtblReaderBase : public MFileMem
{
public:
    MWtblReaderBase() = default;
    ~MWtblReaderBase() override = default;

    // Copies at most length - 1 characters of the name and terminates.
    virtual void GetName (char* destination, int32_t length) const;
    virtual const char* Name() const { return m_name; }
    virtual void SetName (const char* name); // at most 127 characters
    virtual int32_t GetPresetCount() { return 0; }
    // Bank MSB/LSB, program 0..127; drum looks in bank 128. 29 not found, -1 not open.
    virtual int32_t FindPreset (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum, int32_t* outIndex) = 0;
    virtual int32_t GetPresetName (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum,
                                   char* destination, int32_t length) = 0;
    // Fills up to capacity records of the contiguous array regions, converted for the
    // output rate; outName receives the 20 name bytes (not terminated).
    virtual int32_t FindSf2Zones (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum,
                                  MSynRegionWtbl* regions, float sampleRate, uint16_t* outCount,
                                  uint16_t capacity, char* outName) = 0;

protected:
    char m_name[128] = {};
};
