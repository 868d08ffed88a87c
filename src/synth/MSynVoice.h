// A synthesizer voice: state and the note it plays. The pool starts, releases and steals voices
// and renders them on the audio thread; nothing here allocates while rendering.
#pragma once
#include "synth/MSynVoiceInfo.h"
#include "synth/MSynErrors.h"

class MSynVoice
{
public:
    enum State { kFree = 0, kStarting = 1, kKeyDown = 2, kReleasing = 3, kHeld = 4 };

    MSynVoice (int32_t outputs, int32_t buses) : m_outputs (outputs), m_buses (buses) {}
    virtual ~MSynVoice() = default;
    MSynVoice (const MSynVoice&) = delete;
    MSynVoice& operator= (const MSynVoice&) = delete;

    virtual int32_t Initialize() { m_state = kFree; return SYN_OK; }
    virtual int32_t SetSampleRate (float rate);   // 0 or below means 44100
    virtual int32_t SetBlockSize (int64_t size);  // below 1 means 1024
    virtual void Start (const MSynVoiceInfo* info);
    virtual int32_t Release (const MSynVoiceInfo*, int32_t) { return 0; }
    virtual int64_t BeginSteal() { m_state = kFree; return 0; } // samples still to render
    virtual void UpdatePitch (const MSynVoiceInfo*) {}
    virtual void UpdateBusGains (const MSynVoiceInfo*) {}
    virtual void UpdateVibrato (const MSynVoiceInfo*) {}
    virtual void UpdateCutoff (const MSynVoiceInfo*) {}
    virtual void UpdateResonance (const MSynVoiceInfo*) {}
    virtual void StartPitch (const MSynVoiceInfo* info);
    virtual void ReleasePitch (const MSynVoiceInfo*) {}
    virtual void Generate (int64_t) {}
    virtual void StartAmp (const MSynVoiceInfo* info);
    virtual void ReleaseAmp (const MSynVoiceInfo*) {}
    virtual void MixOut (float* const*, int64_t) {}
    virtual void StartFilter (const MSynVoiceInfo* info) { m_filterMask = info->m_filterMask; }
    virtual void ReleaseFilter (const MSynVoiceInfo*) {}
    virtual void RunFilter (int64_t) {}

    // Renders frames into the buses (adding); 1 when the voice has ended. Audio thread.
    int32_t RenderVoice (float* const* buses, int64_t frames);

    int32_t GetState() const { return m_state; }
    void SetState (int32_t s) { m_state = s; } // the pool marks pedal-held voices (4)
    const MSynVoiceInfo* GetInfo() const { return m_info; }
    uint8_t GetKey() const { return m_key; }
    int32_t GetNoteId() const { return m_noteId; }
    int32_t GetExclusiveClass() const { return m_exclusiveClass; }
    int64_t GetStealLength() const { return m_stealLength; }
    float GetSampleRate() const { return m_sampleRate; }

protected:
    bool Plays (const MSynVoiceInfo* info) const
    {
        return info == m_info && m_state >= kStarting && m_state <= kHeld;
    }

    int32_t m_outputs;
    int32_t m_buses;
    int32_t m_state = kFree;
    const MSynVoiceInfo* m_info = nullptr; // not owned
    uint8_t m_key = 60, m_startKey = 60, m_velocity = 127;
    int32_t m_noteId = 0;
    int32_t m_pitchMask = 7;
    int32_t m_exclusiveClass = -1;
    int32_t m_ampMask = 7;
    int64_t m_stealLength = 441;  // 10 ms
    int64_t m_minRelease = 661;   // 15 ms
    int32_t m_filterMask = 7;
    int32_t m_rendered = 0;
    float m_sampleRate = 44100.0f;
    int64_t m_blockSize = 1024;
};
