// Wavetable voice pool: 128 wavetable voices, up to eight bank readers with their presets
// prepared ahead of time, and each part's selected preset. Note-on starts a voice for every
// region of the part's preset that holds the key and velocity; mono, portamento, overlap and
// exclusive classes decide which sounding voices give way.
#pragma once
#include <atomic>
#include <functional>
#include "synth/MSynVoices.h"
#include "synth/MSynVoiceWtbl.h"
#include "synth/MSynPresetCache.h"
#include "synth/MWtblReader.h"

class MSynVoicesWtbl : public MSynVoices
{
public:
    static constexpr int32_t kMaxReaders = 8;
    static constexpr int32_t kMaxPorts = 1;
    static constexpr int32_t kMaxParts = 16;

    MSynVoicesWtbl (int32_t ports, int32_t partsPerPort, int32_t voices, int32_t outputs, int32_t buses, int32_t readers);
    ~MSynVoicesWtbl() override;

    // Voices, readers and scratch buffers, then the pool; 18 or 13 on failure.
    int32_t Initialize() override;
    // Prepares every open bank's presets again when the rate changes (off the audio thread).
    int32_t SetSampleRate (float rate) override;
    int32_t SetBlockSize (int64_t size) override;
    // Fades the part's voices and swaps in the prepared preset; 29 when none is found.
    int32_t SelectProgram (const MSynVoiceInfo* info, uint8_t bankMsb, uint8_t bankLsb, uint8_t program) override;
    int32_t NoteOn (const MSynVoiceInfo* info) override;
    int32_t NoteOff (MSynVoiceInfo* info, int32_t previousKey, int32_t releasedKey) override;

    // 22 index out of range, -1 no reader, else the reader's code. Frees every voice; parts
    // playing from the reader select their program again. Not while rendering. The player
    // shares one image (below); a file by path is how the render tool loads the library alone.
    virtual int32_t LoadBank (int32_t reader, const char* path);
    // The same from a bank image in memory, read in place: it must outlive the bank's use
    // (UnloadBank, another load or the pool's end).
    int32_t LoadBankMemory (int32_t reader, const void* data, int32_t size);
    virtual void UnloadBank (int32_t reader);

    MWtblReader* GetReader (int32_t i) const { return i >= 0 && i < m_readerCount ? m_readers[i].get() : nullptr; }
    const MSynPresetCache::TPreset* GetPartPreset (int32_t port, int32_t part) const;
    // On (the default): a program the bank lacks falls back to bank LSB 0, then bank 0, then
    // program 0; off (the GM Player): the part stays silent. Each module keeps its own switch,
    // so two players rendering at once do not change each other's choice. Any thread; takes
    // effect at the next program selection.
    void SetPresetFallback (bool on) { m_presetFallback.store (on); }
    bool GetPresetFallback() const { return m_presetFallback.load(); }

protected:
    struct TPartSelection
    {
        uint8_t bankMsb = 0, bankLsb = 0, program = 0;
        int32_t drum = 0;
        int32_t asked = 0; // a selection was made
        const MSynPresetCache::TPreset* preset = nullptr;
        const MSynRegionWtbl* regions = nullptr;
    };

    int32_t OpenBank (int32_t reader, const std::function<int32_t (MWtblReader&)>& open);
    TPartSelection* Selection (const MSynVoiceInfo* info);
    void Resolve (TPartSelection& s, int32_t reader);
    void ResolveParts (int32_t reader);
    MSynVoiceWtbl* Voice (int32_t i) const { return static_cast<MSynVoiceWtbl*> (m_voices[i].get()); }
    void StealMatching (const MSynVoiceInfo* info, int32_t key, int32_t exclusiveClass);

    std::unique_ptr<MWtblReader> m_readers[kMaxReaders];
    MSynPresetCache m_caches[kMaxReaders];
    TPartSelection m_selection[kMaxPorts][kMaxParts];
    int32_t m_readerIndex[kMaxPorts][kMaxParts] = {};
    int32_t m_readerCount;
    std::atomic<bool> m_presetFallback { true };
    std::unique_ptr<float[]> m_scratch;
    std::unique_ptr<int16_t[]> m_scratchModulation;
    int64_t m_scratchSize = 0;
    int32_t m_ports;
    int32_t m_partsPerPort;
};
