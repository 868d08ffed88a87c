#pragma once
#include <atomic>
#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

// The MIDI hub: every sender of the program passes MIDI through the current hub (gCurMidi),
// and the hub runs the playback clock. Send operations return true when the message was sent
// or there was nothing to send; they never throw.
// Threads: Tick runs on the audio thread inside SequencerTick, which holds the hub's spin lock
// (the base class); Start, Stop, Restart, SetCountIn and the packing timer run on the message
// thread. The sequencer queue takes the same lock around each insertion.
class CMidi : public juce::SpinLock
{
public:
    // Makes itself gCurMidi.
    CMidi();
    virtual ~CMidi();

    virtual int Open();
    virtual void Close();
    // One incoming message: controller-keyboard and machine-control messages act and end
    // there; other channel messages go on through thru and into the current input queue.
    virtual void HandleIncomingMessage (void* source, const juce::MidiMessage& message);
    // Hands a copy to the audio engine (dropped when there is none); always true.
    virtual bool SendMessage (int device, int port, const juce::MidiMessage& message);
    // A message of the length the status byte implies; status 0xF0 sends nothing.
    virtual bool SendShortMessage (int device, int port, int status, int data1, int data2);
    // All notes off, all sound off, pitch wheel centre, sustain 0, the mod wheel when asked,
    // channel pressure 0; stops at the first refused send.
    virtual bool ResetChannel (int device, int port, int library, int channel);
    // One MIDI clock (0xF8) to the sync device; counts gMidiClockCount either way.
    virtual bool SendClock (int device, int port);
    // Song position (0xF2) in sixteenths; sets gMidiClockCount to 6 x sixteenths either way.
    virtual bool SendSongPosition (int device, int port, int sixteenths);
    // One-byte real-time message (0xFA start, 0xFB continue, 0xFC stop) to the sync device.
    virtual bool SendRealtime (int device, int port, int status);
    // bytes: bank MSB, bank LSB, third bank byte, program; 255 = not sent.
    virtual bool SendBankProgram (int device, int port, int channel, const uint8_t bytes[4]);
    // Patch word -1 sends nothing.
    virtual bool SendPatch (int device, int port, int channel, int32_t patchWord, bool flag);
    virtual bool SendKeySignature (int device, int port, int key);
    // Hundredths of quarter notes per minute; at least 1.
    virtual bool SetTempo (int64_t tempo);
    virtual bool SetTempoAndMeter (int64_t tempo, int numerator, int denominator);
    // Empties the MIDI input queue, then Start.
    virtual void Restart();
    virtual void Stop();
    // One millisecond of playback (audio thread, lock held).
    virtual void Tick (int count);
    virtual void SetCountIn (int ticks);
    virtual void Start();
    virtual void StopPacking();

    double m_startPending = 0.0;
    // set by the MIDI input thread, read and cleared by the MIDI settings' timer
    std::atomic<bool> m_inputActivity { false };
    bool m_open = true;
    bool m_inputEnabled = true;
    bool m_clickOn = false;
    int32_t m_countIn = 0;
    std::atomic<int32_t> m_inputIndex { 0 };
    int32_t m_tickCount = 0;
};

// The packing timer: keeps the queue filled while the sequencer plays.
class CPackTimer : public juce::Timer
{
public:
    void timerCallback() override;
};

// Takes the hub's lock around one Tick. Audio thread (or the export render thread).
void SequencerTick (CMidi& hub);

// Holds the current hub's lock for a scope (nothing without a hub): the generating thread
// takes it briefly around what the ticking thread also reads or changes.
class CHubLock
{
public:
    CHubLock();
    ~CHubLock();
    CHubLock (const CHubLock&) = delete;
    CHubLock& operator= (const CHubLock&) = delete;

private:
    CMidi* const m_hub;
};

extern CMidi gMidi;
// Held around every FillAhead: the message thread packs during playback, the offline export
// thread while it renders.
extern juce::CriticalSection gPackLock;
extern CMidi* gCurMidi;
extern CPackTimer* gPackTimer;
// playback position, ms of score time from the score's start: written by the ticks on the audio or
// clock thread, read on the message thread and by plug-ins' play heads
extern std::atomic<double> gPlayTimeMs;
extern double gMidiClockCount;  // MIDI clocks (24 a quarter) from the score's start
extern int32_t gTickAccumulator; // tempo units toward the next sequencer tick
extern bool gVideoStarted;
extern int32_t gVideoLeadMs, gVideoFromMs, gVideoSeekMs;
extern int32_t gPlayState;      // 0 stopped, 1 playing, 2 recording
