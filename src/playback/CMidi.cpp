/*
 * Routes MIDI in both directions through a hub and drives the sequencer, one millisecond per Tick.
 * Input passes the controller-keyboard and machine-control checks, then thru, and ends in the
 * input queue; the specialised senders build a message and hand it to SendMessage, which forwards
 * it to the audio engine. Start arms the clock and fills the sequencer, CPackTimer goes on filling
 * it under gPackLock, and SequencerTick enters Tick under the hub's spin lock. Tick turns the
 * tempo into sequencer ticks and lines the video up with the score. Stop ends the export and the
 * packing before it stops the sequencer.
 */
#include "playback/CMidi.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "libraries/CSoundMaps.h"
#include "playback/TMetronome.h"
#include "playback/CQueue.h"
#include "playback/DispatchMidiInput.h"
#include "playback/Sequencer.h"
#include "score/CScore.h"
#include "views/CMIDIkeyboard.h"
#include "views/CTransport.h"
#include "views/CVideo.h"

// The constant initialiser takes effect before any constructor runs, so the address that gMidi's
// constructor stores here during start-up is not overwritten.
CMidi* gCurMidi = nullptr;
CMidi gMidi;
CPackTimer* gPackTimer = nullptr;
juce::CriticalSection gPackLock;
std::atomic<double> gPlayTimeMs { 0.0 };
double gMidiClockCount = 0.0;
int32_t gTickAccumulator = 0;
bool gVideoStarted = false;
int32_t gVideoLeadMs = 0, gVideoFromMs = 0, gVideoSeekMs = 0;
int32_t gPlayState = 0;

namespace
{
constexpr int kTempoUnitsPerTick = 12500; // 60,000 ms x 100 / 480 ticks a quarter
// A video far ahead of the score is caught up over several milliseconds, not in one.
constexpr int kMaxCatchUpTicks = 64;

// Clock, song position and real-time messages all pass this test: they need the sync preference
// and a device id of 0 or more.
bool SyncOn (int device) { return gPrefs.m_bSendSync != 0 && device >= 0; }

// Any state other than 1 uses the recording preference, the stopped state included.
bool ClickPreference() { return gPlayState == 1 ? gPrefs.m_bClickInPlay != 0 : gPrefs.m_bClickInRecord != 0; }

// Length of one sequencer tick at the current tempo. At 120 quarters a minute the tempo is 12000,
// so a tick lasts 12500 / 12000 = 1.04 ms and 480 of them last 500 ms. The play speed is not part
// of it, as the result measures score time.
double TickMs()
{
    const int64_t tempo = std::max<int64_t> (1, SeqLoad (gSeqState.tempo));
    return (double) kTempoUnitsPerTick / (double) tempo;
}
} // namespace

CMidi::CMidi()
{
    gCurMidi = this;
}

CMidi::~CMidi()
{
    m_inputEnabled = false;
    m_open = false;
    delete gPackTimer;
    gPackTimer = nullptr;
    SetSeqRunning (false);
}

int CMidi::Open()
{
    m_inputActivity = false;
    m_open = true;
    return 0;
}

void CMidi::Close()
{
    m_open = false;
    StopPacking();
}

namespace
{
// One pending action: the value goes first, so the timer that takes the action finds its value.
void PostRemoteAction (int n, int v)
{
    gRemoteValue.store (v);
    gRemoteAction.store (n);
}

// Press does nothing; release names the control with value 0.
void ButtonRule (int n, int v)
{
    if (v == 0)
        PostRemoteAction (n, 0);
}

// The controller keyboard's buttons and controls; false for a controller it does not map.
bool ControllerKeyboard (int n, int v)
{
    // The order of the tests matters: with shift held, 102 to 107 all act as plain buttons;
    // without it, 102 is still one, but 103 to 107 fall through to the transport table.
    if (n == 29)
        gRemoteMuteMode.store (v != 0);
    else if (n == 108)
        gRemoteShift.store (v != 0);
    else if (n >= 102 && n <= 107 && gRemoteShift.load())
        ButtonRule (n, v);
    else if ((n >= 12 && n <= 20) || (n >= 30 && n <= 37))
        PostRemoteAction (n, v);
    else if ((n >= 21 && n <= 28) || n == 102 || (n >= 109 && n <= 115))
        ButtonRule (n, v);
    else if (n >= 103 && n <= 107)
    {
        // Indexed by controller number less 103, so 103 requests 5 and 107 requests 6. The numbers
        // go to the same function as the machine-control command byte and must keep its numbering.
        // A press sends nothing but still counts as handled.
        static const int32_t requests[5] = { 5, 4, 1, 2, 6 };
        if (v == 0)
            PostTransportRequest (requests[n - 103]);
    }
    else
        return false;
    return true;
}

// The thru settings: device id, channel, patch word, port, (unused), transpose.
TThruTarget ThruSettings()
{
    TThruTarget t;
    t.device = gPrefs.m_thruRouting[0];
    // Kept as 0 to 15; the senders add 1 because JUCE counts channels from 1.
    t.channel = gPrefs.m_thruRouting[1] & 15;
    t.port = gPrefs.m_thruRouting[3];
    t.transpose = gPrefs.m_thruRouting[5];
    return t;
}
} // namespace

void CMidi::HandleIncomingMessage (void* source, const juce::MidiMessage& received)
{
    if (! m_inputEnabled)
        return;
    const auto* from = static_cast<const TMidiSource*> (source);
    const uint8_t* raw = received.getRawData();
    const int size = received.getRawDataSize();
    if (size < 1)
        return;
    const int status = raw[0];
    if (status >= 0xb0 && status <= 0xbf && size >= 3 && from != nullptr && from->name.contains (kControllerKeyboardName))
        if (ControllerKeyboard (raw[1], raw[2]))
            return;
    if (status == 0xf0)
    {
        // MIDI Machine Control: F0 7F <device> 06 <command> ... F7
        if (size > 5 && raw[1] == 0x7f && raw[3] == 0x06)
            PostTransportRequest (raw[4]);
        return;
    }
    // Only channel messages, 0x80 to 0xEF, go further; clock and other system messages are
    // dropped.
    if (status > 0xf0 || status < 0x80)
        return;
    juce::MidiMessage message (received);
    // Stamped with the sequencer's tick instead of the arrival time, so the queued event carries
    // its place in the score.
    message.setTimeStamp ((double) SeqLoad (gSeqState.currentTick));

    const TThruTarget settings = ThruSettings();
    // While the on-screen keyboard is shown, a device's thru notes go round through its keys:
    // they come back as input from no device, which is passed on and queued. A note-off whose
    // key is not down (its note-on came while the window was hidden) takes the direct way, as
    // the keyboard would swallow it and leave the note hanging.
    CMIDIkeyboard* keyboard = CMIDIkeyboard::IsShown() ? gKeyboardWindow : nullptr;
    if (gPrefs.m_bThruOn != 0 && settings.device != -1 && from != nullptr && keyboard != nullptr
        && (message.isNoteOn()
            || (message.isNoteOff() && keyboard->GetState().isNoteOn (message.getChannel(), message.getNoteNumber()))))
    {
        if (message.isNoteOn())
            keyboard->NoteOn (message.getChannel(), message.getNoteNumber(), message.getVelocity() / 127.0f);
        else
            keyboard->NoteOff (message.getChannel(), message.getNoteNumber());
        return;
    }
    if (gPrefs.m_bThruOn != 0 && settings.device != -1)
    {
        juce::MidiMessage copy (message);
        copy.setTimeStamp (0);
        if (message.isNoteOnOrOff())
        {
            // A note-on fixes the target, and a note-off reuses it. If the thru device changes
            // from 1 to 2 while a key is held, the release still goes to 1, where the note is
            // sounding.
            if (message.isNoteOn())
                gThruNoteTarget = settings;
            else
                gThruTarget = settings;
            copy.setChannel (gThruNoteTarget.channel + 1);
            // The mask keeps the result a valid note number by wrapping: 60 with transpose 12
            // gives 72, but 120 gives 132 and so 4.
            copy.setNoteNumber ((message.getNoteNumber() + gThruNoteTarget.transpose) & 0x7f);
            if (gThruNoteTarget.device != -1)
                SendMessage (gThruNoteTarget.device, gThruNoteTarget.port, copy);
        }
        else
        {
            gThruTarget = settings;
            copy.setChannel (gThruTarget.channel + 1);
            SendMessage (gThruTarget.device, gThruTarget.port, copy);
        }
    }
    // The queue gets the message with its own channel and note number; the thru channel and
    // transposition were applied to the copy alone.
    if (gCurMidiQueue != nullptr)
        gCurMidiQueue->Put (message);
}

bool CMidi::SendMessage (int device, int port, const juce::MidiMessage& message)
{
    if (gAudioEngine != nullptr)
        gAudioEngine->SendMidiMessage (device, port, message);
    return true;
}

bool CMidi::SendShortMessage (int device, int port, int status, int data1, int data2)
{
    if (status == 0xF0)
        return true;
    // The length decides how many data bytes count: a program change (0xC0) takes two bytes in all
    // and ignores data2. The clamp keeps the read within the three-byte array.
    const int len = juce::MidiMessage::getMessageLengthFromFirstByte ((uint8_t) status);
    const uint8_t bytes[3] = { (uint8_t) status, (uint8_t) data1, (uint8_t) data2 };
    return SendMessage (device, port, juce::MidiMessage (bytes, std::clamp (len, 1, 3), 0.0));
}

bool CMidi::ResetChannel (int device, int port, int library, int channel)
{
    const int c = channel + 1;
    if (! SendMessage (device, port, juce::MidiMessage::allNotesOff (c)))
        return false;
    if (! SendMessage (device, port, juce::MidiMessage::allSoundOff (c)))
        return false;
    if (! SendMessage (device, port, juce::MidiMessage::pitchWheel (c, 8192)))
        return false;
    if (! SendMessage (device, port, juce::MidiMessage::controllerEvent (c, 64, 0)))
        return false;
    // The sound map is asked with the device id itself.
    if (gSoundMaps.GetVolumeController (device, library) == 1 && gPrefs.m_bResetModWheel != 0
        && ! SendMessage (device, port, juce::MidiMessage::controllerEvent (c, 1, gPrefs.m_resetModWheelValue & 127)))
        return false;
    return SendMessage (device, port, juce::MidiMessage::channelPressureChange (c, 0));
}

bool CMidi::SendClock (int device, int port)
{
    // Counted before the sync test, so the position stays right while sync is off and a later
    // switch-on finds the true count.
    gMidiClockCount += 1.0;
    if (! SyncOn (device))
        return true;
    return SendMessage (device, port, juce::MidiMessage::midiClock());
}

bool CMidi::SendSongPosition (int device, int port, int sixteenths)
{
    // A quarter has 24 clocks, so a sixteenth has 6: position 16 gives 96. The message itself
    // holds 14 bits, so 16384 is sent as 0 while the count keeps the full value.
    gMidiClockCount = 6.0 * sixteenths;
    if (! SyncOn (device))
        return true;
    return SendMessage (device, port, juce::MidiMessage::songPositionPointer (sixteenths & 0x3fff));
}

bool CMidi::SendRealtime (int device, int port, int status)
{
    if (! SyncOn (device))
        return true;
    const uint8_t b = (uint8_t) status;
    return SendMessage (device, port, juce::MidiMessage (&b, 1, 0.0));
}

bool CMidi::SendBankProgram (int device, int port, int channel, const uint8_t bytes[4])
{
    const int c = (channel & 15) + 1;
    // Bank bytes go out before the program, since a receiver applies a selected bank at the next
    // program change. Each byte is masked to 7 bits after the test for 255.
    if (bytes[0] != 255 && ! SendMessage (device, port, juce::MidiMessage::controllerEvent (c, 0, bytes[0] & 127)))
        return false;
    if (bytes[1] != 255 && ! SendMessage (device, port, juce::MidiMessage::controllerEvent (c, 32, bytes[1] & 127)))
        return false;
    if (bytes[2] != 255 && ! SendMessage (device, port, juce::MidiMessage::programChange (c, bytes[2] & 127)))
        return false;
    if (bytes[3] != 255 && ! SendMessage (device, port, juce::MidiMessage::programChange (c, bytes[3] & 127)))
        return false;
    return true;
}

bool CMidi::SendPatch (int device, int port, int channel, int32_t patchWord, bool)
{
    if (patchWord == -1)
        return true;
    // Unsigned, so the shifts bring in no sign bits. 0x0003FF05 splits into 0, 3, 255 and 5: bank
    // controllers 0 and 3, the third byte skipped, then program 5.
    const auto w = (uint32_t) patchWord;
    const uint8_t bytes[4] = { (uint8_t) (w >> 24), (uint8_t) (w >> 16), (uint8_t) (w >> 8), (uint8_t) w };
    return SendBankProgram (device, port, channel, bytes);
}

bool CMidi::SendKeySignature (int, int, int) { return true; }

bool CMidi::SetTempo (int64_t tempo)
{
    // A tempo of 0 would stop the clock and divide by zero in the tick length.
    SeqStore (gSeqState.tempo, std::max<int64_t> (1, tempo));
    return true;
}

bool CMidi::SetTempoAndMeter (int64_t tempo, int numerator, int denominator)
{
    if (gAudioEngine != nullptr)
        gAudioEngine->SetPlayHeadTempo ((int) tempo, numerator, denominator);
    return SetTempo (tempo);
}

void CMidi::Restart()
{
    // input that arrived while stopped belongs to no pass
    if (gCurMidiQueue != nullptr)
        gCurMidiQueue->Reset();
    Start();
}

void CMidi::Start()
{
    // -1 means that no video time is known, so Tick does not chase a position left from the
    // previous pass.
    gVideoTime.store (-1.0);
    {
        // the ticks read these on the audio or clock thread, under the hub's lock
        const juce::SpinLock::ScopedLockType hubLock (*this);
        m_tickCount = 0;
        // Only a flag is set here; the next Tick that is not pausing does the set-up itself, on
        // the thread that owns the tick accumulator.
        m_startPending = 1.0;
    }
    {
        const juce::ScopedLock lock (gPackLock);
        SetSeqRunning (true);
        // A first fill, because the timer's first callback comes only after 50 or 100 ms. The
        // device-free clock is started last, when there is something to play.
        FillAhead (gSeqState, 120);
    }
    delete gPackTimer;
    gPackTimer = new CPackTimer();
    gPackTimer->startTimer (gFlags[kFlagExporting] != 0 ? 50 : 100);
    if (gAudioEngine != nullptr)
        gAudioEngine->StartDeviceFreeClock();
}

// Can be called repeatedly, as from Close after Stop: the timer is deleted once and its pointer
// cleared.
void CMidi::StopPacking()
{
    if (gPackTimer != nullptr)
    {
        gPackTimer->stopTimer();
        delete gPackTimer;
        gPackTimer = nullptr;
    }
    SetSeqRunning (false);
    if (gAudioEngine != nullptr)
        gAudioEngine->StopDeviceFreeClock();
}

void CMidi::Stop()
{
    // The end of playback ends an audio export; its render thread is joined before the
    // sequencer state it uses is torn down.
    if (gAudioEngine != nullptr)
        gAudioEngine->StopAudioExport();
    if (gMainScore != nullptr)
        gMainScore->m_lastAutoSaveTime = juce::Time::currentTimeMillis() / 1000;
    StopPacking();
    gVideo.RequestVideoStop();
    {
        // The ticking thread may be inside Tick, so StopPlay waits for the lock. It is released
        // again before the messages and the video seek below.
        const juce::SpinLock::ScopedLockType lock (*this);
        StopPlay (gSeqState);
    }
    SendRealtime (gPrefs.m_syncDeviceIndex, 0, 0xFC);
    MetronomeSilence (gMetronome);
    gVideo.SeekVideo (std::max (0L, (long) gPlayTimeMs));
}

void CMidi::SetCountIn (int ticks)
{
    // A count-in clicks whatever the preference says; Tick returns to the preference when the
    // count runs out.
    m_countIn = ticks;
    m_clickOn = ticks > 0 ? true : ClickPreference();
}

void CMidi::Tick (int)
{
    TSeqState& seq = gSeqState;
    // Each call uses up one millisecond of the pause, and nothing else moves meanwhile, not even a
    // pending start.
    if (seq.pauseMs > 0)
    {
        --seq.pauseMs;
        return;
    }
    if (m_startPending != 0.0)
    {
        m_startPending = 0.0;
        gVideoStarted = false;
        gTickAccumulator = 0;
        gPlayTimeMs = gActiveScore != nullptr ? gActiveScore->GetTimeAt (seq.currentBar, seq.tickInBar) : 0.0;
        const int at = gActiveScore != nullptr ? gActiveScore->m_videoAtTime : 0;
        const int from = gActiveScore != nullptr ? gActiveScore->m_videoFromTime : 0;
        // By default the video waits at its start point until the score reaches its place.
        gVideoLeadMs = at;
        gVideoFromMs = from;
        gVideoSeekMs = from;
        if (gPlayTimeMs > at)
        {
            if (at >= 0)
            {
                // Playback begins after the video's place, so the video starts at once, further
                // in. With the place at 2000, the video's start at 500 and playback from 5000, it
                // seeks to 500 + 3000 = 3500.
                gVideoLeadMs = (int) gPlayTimeMs;
                gVideoSeekMs = (int) (from + (gPlayTimeMs - at));
            }
            else
            {
                // A negative place means the video begins before the score. With -3000 and
                // playback from 1000, v is -2000: the video runs 2000 ms ahead first. From 5000, v
                // is 2000, so that lead is already past and the video is sought 2000 ms further
                // in.
                const int v = (int) (at + gPlayTimeMs);
                gVideoLeadMs = v;
                if (v > 0)
                {
                    gVideoSeekMs = from + v;
                    gVideoLeadMs = (int) gPlayTimeMs;
                }
            }
        }
        gVideo.SeekVideo (std::max (gVideoSeekMs, 0));
    }
    // The score stands still while the video plays its lead, one millisecond a call, until the
    // lead reaches 0.
    if (gVideoLeadMs < 0)
    {
        gVideo.RequestVideoPlay();
        gVideoStarted = true;
        gVideoLeadMs += 1;
        return;
    }
    const double videoTime = gVideoTime.load();
    if (videoTime != -1.0 && SeqLoad (seq.ticking) != 0)
    {
        const double target = videoTime * 1000.0 - gVideoFromMs;
        // The score only moves forward to meet the video; when it is ahead, this loop does
        // nothing. At 120 quarters a minute, 64 ticks cover about 67 ms of score in one call.
        for (int n = 0; target > gPlayTimeMs && n < kMaxCatchUpTicks; ++n)
        {
            PlayTick (seq);
            gPlayTimeMs += TickMs();
        }
    }
    const int64_t tempo = std::max<int64_t> (1, SeqLoad (seq.tempo));
    // Each call adds the tempo scaled by the play speed, and every 12500 units make a tick. At
    // 12000 and speed 100, the first call gives no tick, the second reaches 24000, gives one and
    // carries 11500 over, so no time is lost to rounding. The upper limit keeps the tempo within
    // an int.
    gTickAccumulator += (int32_t) MulDiv ((int) std::min<int64_t> (tempo, 1 << 24), gPlaySpeed, 100);
    while (gTickAccumulator >= kTempoUnitsPerTick)
    {
        gTickAccumulator -= kTempoUnitsPerTick;
        if (m_clickOn)
            MetronomeTick (gMetronome);
        // Count-in ticks click but move neither the score nor the play time. A count of 1920 is
        // four quarters, and the first score tick is the one after the count reaches 0.
        if (m_countIn > 0)
        {
            if (--m_countIn == 0)
                m_clickOn = ClickPreference();
            continue;
        }
        // Read again at every tick, so a changed preference takes effect during playback, from the
        // next tick on.
        m_clickOn = ClickPreference();
        if (! gVideoStarted && gPlayTimeMs >= gVideoLeadMs)
        {
            gVideoStarted = true;
            gVideo.RequestVideoPlay();
        }
        PlayTick (seq);
        gPlayTimeMs += TickMs();
    }
}

void CPackTimer::timerCallback()
{
    if (gAudioEngine != nullptr && gAudioEngine->IsRenderingOffline())
        return; // the export's thread packs for itself
    const juce::ScopedLock lock (gPackLock);
    FillAhead (gSeqState, 480);
}

void SequencerTick (CMidi& hub)
{
    // The count is advanced under the same lock, since Start resets it from another thread.
    const juce::SpinLock::ScopedLockType lock (hub);
    hub.Tick (hub.m_tickCount);
    ++hub.m_tickCount;
}

// Keeps the hub it locked, so the destructor releases that one even if gCurMidi changes meanwhile.
// JUCE's spin lock is not re-entrant: nesting two of these on one hub, or taking one inside Tick,
// would hang.
CHubLock::CHubLock() : m_hub (gCurMidi)
{
    if (m_hub != nullptr)
        m_hub->enter();
}

CHubLock::~CHubLock()
{
    if (m_hub != nullptr)
        m_hub->exit();
}
