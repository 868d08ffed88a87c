// The voice pool: owns the voices, keeps them in free / active / releasing lists (oldest
// first), steals voices when all are busy (their last 10 ms go into a per-bus tail ring) and
// renders blocks with the reverb and chorus. Everything after Initialize, SetSampleRate and
// SetBlockSize runs on the one thread that renders: nothing allocates or locks there.
#pragma once
#include "synth/MSynVoice.h"
#include "synth/MEftRev.h"
#include "synth/MEftCho.h"
#include <memory>

class MSynVoices
{
public:
    static constexpr int32_t kMaxVoices = 128;
    static constexpr int32_t kMaxBuses = MSynVoiceInfo::kBusCount;

    struct TVoiceList
    {
        int32_t count = 0;
        int32_t capacity = 0;
        int32_t index[kMaxVoices] = {};
    };

    // voices 1..128, outputs 1..2, buses 1..4 (outputs, then reverb send, then chorus send).
    MSynVoices (int32_t voices, int32_t outputs, int32_t buses);
    virtual ~MSynVoices();
    MSynVoices (const MSynVoices&) = delete;
    MSynVoices& operator= (const MSynVoices&) = delete;

    // Creates what is missing (18/13 on failure), frees every voice, clears the rings.
    virtual int32_t Initialize();
    // 0 or below means 44100. Not while rendering.
    virtual int32_t SetSampleRate (float rate);
    // Below 1 means 1024. Not while rendering.
    virtual int32_t SetBlockSize (int64_t size);
    virtual int32_t SelectProgram (const MSynVoiceInfo* info, uint8_t bankMsb, uint8_t bankLsb, uint8_t program);
    virtual int32_t NoteOn (const MSynVoiceInfo* info);
    // previousKey 255 unless a mono part returns to a held key; info's key may be changed.
    virtual int32_t NoteOff (MSynVoiceInfo* info, int32_t previousKey, int32_t releasedKey);

    // Fills channels 0..outputs-1 with the next frames samples (overwriting). The first
    // argument is not read.
    void Render (void* unused, float* const* channels, int64_t frames);

    void ReleaseAll (const MSynVoiceInfo* info);  // all notes off of a part
    void KillPart (const MSynVoiceInfo* info);    // all sound off: steal every voice of the part
    void HoldPart (const MSynVoiceInfo* info);    // the record's key goes under the pedal
    void ReleaseHeld (const MSynVoiceInfo* info); // pedal up
    void UpdatePitch (const MSynVoiceInfo* info);
    void UpdateBusGains (const MSynVoiceInfo* info);
    void UpdateCutoff (const MSynVoiceInfo* info);
    void UpdateResonance (const MSynVoiceInfo* info);
    void UpdateVibrato (const MSynVoiceInfo* info);

    // Voice index or -1: free, else the oldest releasing, else the part's (or any) oldest active.
    int32_t AllocateVoice (const MSynVoiceInfo* info);
    // Fast release rendered into the tail ring; the voice is free afterwards.
    void StealVoice (int32_t index);

    static int32_t ListPush (TVoiceList& list, int32_t index);   // 30 when full
    static int32_t ListRemoveAt (TVoiceList& list, int32_t pos); // 31 when empty

    float GetSampleRate() const { return m_sampleRate; }
    int32_t GetVoiceCount() const { return m_voiceCount; }
    MSynVoice* GetVoice (int32_t i) const { return i >= 0 && i < m_voiceCount ? m_voices[i].get() : nullptr; }
    const TVoiceList& GetFreeList() const { return m_free; }
    const TVoiceList& GetActiveList() const { return m_active; }
    const TVoiceList& GetReleasingList() const { return m_releasing; }
    int64_t GetRingLength() const { return m_ringLength; }
    int64_t GetRingPosition() const { return m_ringPos; }
    bool IsRingInUse() const { return m_ringInUse != 0; }

protected:
    // Frees every voice at once, without tails (bank or rate changes).
    void FreeAllVoices();
    void ClearRings();
    void RenderBlock (float* const* channels, int64_t offset, int64_t n);
    void RenderList (TVoiceList& list, int64_t n);
    void MoveToFree (TVoiceList& list, int32_t pos);
    template <typename F> void ForEachSounding (F f);
    // Every voice gets the setting; the effects only while no error has come back. First error.
    template <typename F> int32_t ApplyToVoicesAndEffects (F f);

    int32_t m_outputs;
    int32_t m_buses;
    int32_t m_polyLimit = -1;
    int32_t m_voiceCount;
    std::unique_ptr<MSynVoice> m_voices[kMaxVoices];
    TVoiceList m_free, m_active, m_releasing;
    float m_sampleRate = 44100.0f;
    int64_t m_blockSize = 1024;
    float* m_bus[kMaxBuses] = {};
    std::unique_ptr<float[]> m_sendBuffers[kMaxBuses]; // the send buses' blocks
    std::unique_ptr<float[]> m_rings[kMaxBuses];
    int64_t m_ringLength = 441;
    int64_t m_ringPos = 0;
    int32_t m_ringInUse = 0;
    int64_t m_ringPending = 0; // samples from the read position that still hold tails
    float m_ringSampleRate = 0.0f;
    std::unique_ptr<MEftRev> m_reverb;
    std::unique_ptr<MEftCho> m_chorus;
};
