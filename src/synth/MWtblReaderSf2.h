// SoundFont 2 bank reader: holds the whole bank in memory and turns a preset's zones into
// regions. Every index read from the bank is checked against its chunk before use.
#pragma once
#include "synth/MWtblReaderBase.h"
#include "synth/MFileRiff.h"
#include <vector>

class MWtblReaderSf2 : public MWtblReaderBase, public MFileRiff
{
public:
    enum Chunk { kSmpl, kPhdr, kPbag, kPmod, kPgen, kInst, kIbag, kImod, kIgen, kShdr, kChunkCount };

    struct TChunk
    {
        const uint8_t* data = nullptr; // into the image
        uint32_t count = 0;            // records (size / record size); 0 for smpl
        uint32_t size = 0;             // bytes
    };

    // Generators of one zone while it is read and merged.
    struct TGenSet
    {
        static constexpr int kCount = 61;
        int32_t global = 1;
        int16_t amount[kCount];
        uint8_t set[kCount];
    };

    MWtblReaderSf2() = default;
    ~MWtblReaderSf2() override;

    int32_t Open (const char* path) override;  // reads and parses the bank
    void Close() override;
    int32_t Attach (const void* data, int32_t size) override; // attaches (not copied) and parses
    int32_t GetPresetCount() override;
    int32_t FindPreset (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum, int32_t* outIndex) override;
    int32_t GetPresetName (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum,
                           char* destination, int32_t length) override;
    int32_t FindSf2Zones (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum,
                          MSynRegionWtbl* regions, float sampleRate, uint16_t* outCount,
                          uint16_t capacity, char* outName) override;

    int32_t CheckFormType (uint32_t formType) override;
    int32_t OnChunk (uint32_t parentId, uint32_t chunkId, int64_t position, int64_t length,
                     int32_t depth, void* context) override;
    int32_t ParseChunks();

    bool IsOpened() const { return m_opened != 0; }
    const TChunk& GetChunk (Chunk c) const { return m_chunks[c]; }

    // Fills one region from a merged zone pair; false when the sample cannot be played.
    bool FillSf2Voice (MSynRegionWtbl& region, const TGenSet& presetZone, const TGenSet& instZone,
                       int32_t sampleIndex, float sampleRate) const;

    static int32_t CentsToIndex (int32_t cents);
    static int32_t RateToIndex (float hz);
    static int32_t DepthToIndex (int32_t cents);
    static int16_t ToCentibels (float x);
    static void InitGenSet (TGenSet& g, bool instrument);
    static int16_t MergeGenerator (int32_t number, const TGenSet& presetZone, const TGenSet& instZone);

private:
    void ReadZone (bool instrument, uint32_t bag, const TGenSet& global, TGenSet& zone) const;

    TChunk m_chunks[kChunkCount];
    int32_t m_opened = 0;
    // [bank 0..128][program 0..127] -> the first preset record that has them, -1 none
    std::vector<int32_t> m_presetOfSlot;
};
