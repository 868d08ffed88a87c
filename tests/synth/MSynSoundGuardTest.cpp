// Guards the synthesizer's sound: fixture sequences are rendered with a bank built in code and
// compared, block by block, with reference summaries of an accepted render. A difference above
// -90 dBFS (RMS of the difference over a summary block) fails.
//
// The summaries are per-channel RMS and four projections of each block onto fixed +-1 sequences:
// the projections of the difference estimate its RMS without keeping the samples, and float
// rounding noise stays far below the limit, so reordered arithmetic passes and real changes fail.
// After a deliberate change of the sound, regenerate the references with
//   KESTRUNE_SOUND_GUARD_UPDATE=1 ctest -R SoundGuard
// and commit them on their own, saying why the sound changed.
#include "synth/MSynModuleGs.h"
#include "GsSysex.h"
#include "Sf2Builder.h"
#include "TestPaths.h"
#include "support/AllocationCounter.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The length is 128 host blocks and 64 summary blocks. Keep it a multiple of kSummaryBlock,
// because Summarise divides by the full block length. Events at or past this frame are not sent,
// so late note-offs simply drop out.
constexpr int64_t kFrames = 65536;   // about 1.5 s a sequence
constexpr int64_t kHostBlock = 512;  // as the GM Player's host
constexpr int64_t kSummaryBlock = 1024;
// Changing this count, or Projection itself, invalidates the stored references; WriteReference
// also spells out exactly four values in its format string.
constexpr int kProjections = 4;
// About 3.16e-5 as a linear amplitude, with full scale at 1.0.
const double kLimit = std::pow (10.0, -90.0 / 20.0); // -90 dBFS

// ---------------------------------------------------------------- the bank

enum : uint16_t
{
    // SoundFont 2 generator numbers. Amounts follow the format's units: cents for pitch and
    // cutoff, timecents for times (1200 * log2 of the seconds), centibels for levels and tenths of
    // a percent for pan and sends. The format wants kKeyRange first in a zone and kSampleId or
    // kInstrument last, and the zones below keep that order.
    kModLfoToPitch = 5, kVibLfoToPitch = 6, kModEnvToPitch = 7, kFilterFc = 8, kFilterQ = 9,
    kModLfoToFc = 10, kModEnvToFc = 11, kModLfoToVolume = 13, kChorusSend = 15, kReverbSend = 16,
    kPan = 17, kModLfoDelay = 21, kModLfoFreq = 22, kVibLfoDelay = 23, kVibLfoFreq = 24,
    kModAttack = 26, kModDecay = 28, kModSustain = 29, kModRelease = 30, kVolAttack = 34,
    kVolHold = 35, kVolDecay = 36, kVolSustain = 37, kVolRelease = 38, kInstrument = 41,
    kKeyRange = 43, kAttenuation = 48, kSampleId = 53, kSampleModes = 54, kExclusiveClass = 57,
    kRootKey = 58
};

// Advances the caller's seed and returns the upper 24 bits, since the low bits of a generator
// modulo 2^32 repeat after short periods. The unsigned overflow is well defined, so the sequence
// is the same on every platform.
uint32_t Lcg (uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Appends one sample with the 46 zero points the format asks for after it.
uint32_t AddSample (Sf2Builder& b, const std::vector<int16_t>& data, const char* name, uint32_t rate, uint8_t key,
                    uint32_t loopStart, uint32_t loopEnd)
{
    // Loop points come in relative to the sample and are stored relative to the whole pool. The
    // saw takes 200 points plus 46 zeros, so the sine starts at 246 and its loop runs from 246 to
    // 446. The returned header index is what kSampleId refers to.
    const auto start = (uint32_t) b.samples.size();
    b.samples.insert (b.samples.end(), data.begin(), data.end());
    b.samples.insert (b.samples.end(), 46, 0);
    b.headers.push_back ({ name, start, start + (uint32_t) data.size(), start + loopStart, start + loopEnd, rate, key, 0 });
    return (uint32_t) b.headers.size() - 1;
}

// Melodic programs 0-3 (filtered lead, modulated pad, open pluck, resonant open tone) and a
// drum kit (bank 128) with a hi-hat pair in one exclusive class.
std::vector<uint8_t> BuildBank()
{
    using Zone = Sf2Builder::Zone;
    Sf2Builder b;
    // Saw and sine hold two whole periods of 100 points, so looping all 200 points joins without a
    // step.
    std::vector<int16_t> saw, sine, burst, noise;
    for (int i = 0; i < 200; ++i)
        saw.push_back ((int16_t) ((i % 100) * 240 - 12000));
    for (int i = 0; i < 200; ++i)
        sine.push_back ((int16_t) std::lround (10000.0 * std::sin (i * 2.0 * 3.14159265358979 / 100.0)));
    // A fixed seed keeps the bank identical from run to run. Burst and noise draw from the same
    // state one after the other, so changing the length of the burst changes the noise as well,
    // and with it the references of the hi-hats.
    uint32_t seed = 12345;
    for (int i = 0; i < 6000; ++i)
    {
        // The envelope falls by a factor of e every 900 points and is down to about 0.0013 at the
        // end, so the unlooped burst stops near silence. The weights 0.6 and 0.4 keep the sum
        // within 14000.
        const double env = std::exp (-i / 900.0);
        const double tone = std::sin (i * 2.0 * 3.14159265358979 / 80.0);
        const double rnd = (double) (Lcg (seed) & 0xFFFF) / 32768.0 - 1.0;
        burst.push_back ((int16_t) std::lround (14000.0 * env * (0.6 * tone + 0.4 * rnd)));
    }
    for (int i = 0; i < 2000; ++i)
        noise.push_back ((int16_t) ((int32_t) (Lcg (seed) & 0x3FFF) - 8192));
    const auto sSaw = (int16_t) AddSample (b, saw, "saw", 44100, 60, 0, 200);
    const auto sSine = (int16_t) AddSample (b, sine, "sine", 22050, 69, 0, 200);
    const auto sBurst = (int16_t) AddSample (b, burst, "burst", 32000, 60, 0, 0);
    const auto sNoise = (int16_t) AddSample (b, noise, "noise", 44100, 60, 0, 2000);

    // Cutoff 9000 cents is about 1480 Hz, which the modulation envelope raises by up to three
    // octaves. Attack -2400 timecents is a quarter of a second, and sustain 200 lies 20 dB below
    // the peak.
    b.insts.push_back ({ "lead", { Zone { { { kFilterFc, 9000 }, { kFilterQ, 90 }, { kModAttack, -2400 }, { kModDecay, -1200 },
                                            { kModSustain, 500 }, { kModRelease, -1800 }, { kModEnvToFc, 3600 },
                                            { kModEnvToPitch, 50 }, { kVibLfoToPitch, 30 }, { kVibLfoDelay, -3000 },
                                            { kVibLfoFreq, 200 }, { kVolAttack, -3600 }, { kVolDecay, -1200 },
                                            { kVolSustain, 200 }, { kVolRelease, -1800 }, { kSampleModes, 1 },
                                            { kSampleId, sSaw } } } } });
    // Sample mode 3 loops until the release, where mode 1 goes on looping through it. This is the
    // instrument that reaches the modulation LFO's three targets and has effect sends of its own,
    // 50 % each.
    b.insts.push_back ({ "pad", { Zone { { { kFilterFc, 8000 }, { kModLfoFreq, -600 }, { kModLfoDelay, -2400 },
                                           { kModLfoToVolume, 40 }, { kModLfoToFc, 600 }, { kModLfoToPitch, 20 },
                                           { kPan, -300 }, { kReverbSend, 500 }, { kChorusSend, 500 },
                                           { kVolAttack, -2400 }, { kVolRelease, -1200 }, { kSampleModes, 3 },
                                           { kSampleId, sSine } } } } });
    b.insts.push_back ({ "pluck", { Zone { { { kPan, 400 }, { kVolDecay, -1800 }, { kVolSustain, 960 }, { kSampleModes, 0 },
                                             { kSampleId, sBurst } } } } });
    // No cutoff is given, so the format's default of 13500 cents applies: the filter is open while
    // its resonance is set to 15 dB.
    b.insts.push_back ({ "reso", { Zone { { { kFilterQ, 150 }, { kAttenuation, 30 }, { kVolRelease, -2400 }, { kSampleModes, 1 },
                                            { kSampleId, sSaw } } } } });
    // The root key of 48 overrides the 60 in the burst's header, so key 36 plays an octave down
    // and key 38 ten semitones down. Keys 42 and 46 share exclusive class 1, which makes either
    // one cut the other.
    b.insts.push_back ({ "kit", { Zone { { { kKeyRange, Sf2Builder::Range (35, 41) }, { kRootKey, 48 }, { kSampleId, sBurst } } },
                                  Zone { { { kKeyRange, Sf2Builder::Range (42, 42) }, { kExclusiveClass, 1 }, { kVolDecay, -2400 },
                                           { kVolSustain, 960 }, { kSampleModes, 1 }, { kSampleId, sNoise } } },
                                  Zone { { { kKeyRange, Sf2Builder::Range (46, 46) }, { kExclusiveClass, 1 }, { kVolDecay, -600 },
                                           { kVolSustain, 960 }, { kSampleModes, 1 }, { kSampleId, sNoise } } },
                                  Zone { { { kKeyRange, Sf2Builder::Range (49, 49) }, { kFilterFc, 10000 }, { kFilterQ, 60 },
                                           { kRootKey, 40 }, { kSampleId, sBurst } } } } });
    // Instruments are referred to by their position in b.insts: programs 0 to 3 map to the first
    // four, and the kit is number 4. Inserting an instrument before them shifts these links.
    for (uint16_t p = 0; p < 4; ++p)
        b.presets.push_back ({ "Melodic", p, 0, { Zone { { { kInstrument, (int16_t) p } } } } });
    b.presets.push_back ({ "Kit", 0, 128, { Zone { { { kInstrument, 4 } } } } });
    return b.Build();
}

// ---------------------------------------------------------------- the sequences

struct TEvent
{
    int64_t at; // frames
    std::vector<uint8_t> bytes; // a channel message, or F0 and the system-exclusive bytes after it
};

// A script of MIDI events. They may be added in any order of time, because Render sorts them;
// events on the same frame go out in the order they were added, and several sequences depend on
// that. Channels count from 0, so 9 is the usual drum channel.
struct TSequence
{
    std::vector<TEvent> events;

    void Msg (int64_t at, uint8_t status, uint8_t d0, uint8_t d1 = 0) { events.push_back ({ at, { status, d0, d1 } }); }
    // Adds both ends of the note at once. The note-off is a real 0x80 message with release
    // velocity 64, not a note-on with velocity 0.
    void Note (int ch, int64_t at, int64_t length, uint8_t key, uint8_t velocity)
    {
        Msg (at, (uint8_t) (0x90 | ch), key, velocity);
        Msg (at + length, (uint8_t) (0x80 | ch), key, 64);
    }
    void Cc (int ch, int64_t at, uint8_t n, uint8_t v) { Msg (at, (uint8_t) (0xB0 | ch), n, v); }
    void Program (int ch, int64_t at, uint8_t p) { events.push_back ({ at, { (uint8_t) (0xC0 | ch), p } }); }
    // The value runs from 0 to 16383 with the centre at 8192, and is sent low seven bits first:
    // 8192 becomes the bytes 0x00 and 0x40.
    void Bend (int ch, int64_t at, int value) { Msg (at, (uint8_t) (0xE0 | ch), (uint8_t) (value & 0x7F), (uint8_t) (value >> 7)); }
    void Sysex (int64_t at, const std::vector<uint8_t>& body)
    {
        std::vector<uint8_t> bytes { 0xF0 };
        bytes.insert (bytes.end(), body.begin(), body.end());
        events.push_back ({ at, bytes });
    }
};

// Four melodic programs and the drums, with chords and several velocities.
TSequence Programs()
{
    TSequence s;
    for (int ch = 0; ch < 4; ++ch)
        s.Program (ch, 0, (uint8_t) ch);
    s.Cc (1, 0, 93, 100);
    s.Note (0, 0, 30000, 60, 100);
    s.Note (0, 4000, 30000, 64, 40);
    s.Note (0, 8000, 40000, 67, 127);
    s.Note (1, 0, 50000, 48, 90);
    s.Note (1, 20000, 30000, 55, 70);
    // The keys come out as 72, 77, 82, 75, 80 and 73, with velocities rising from 50 to 125. Notes
    // last 4000 frames and start 5000 apart, so their held times do not overlap.
    for (int i = 0; i < 6; ++i)
        s.Note (2, 10000 + i * 5000, 4000, (uint8_t) (72 + (i * 5) % 12), (uint8_t) (50 + i * 15));
    s.Note (3, 30000, 20000, 57, 110);
    s.Note (9, 2000, 3000, 36, 120);
    s.Note (9, 24000, 3000, 38, 90);
    return s;
}

// The kit: kicks, snares, closed hats cutting an open one, a filtered cymbal.
TSequence Drums()
{
    TSequence s;
    for (int i = 0; i < 8; ++i)
    {
        // Eight steps of 8192 frames fill the render exactly. Steps 1, 4 and 7 add the open hat
        // 2048 frames before the closed one.
        const int64_t t = i * 8192;
        s.Note (9, t, 2000, (uint8_t) (i % 2 ? 38 : 36), (uint8_t) (80 + i * 5));
        s.Note (9, t + 4096, 500, 42, 90);
        if (i % 3 == 1)
            s.Note (9, t + 2048, 1500, 46, 100); // cut by the next closed hat
    }
    s.Note (9, 30000, 100, 49, 127);
    s.Note (9, 50000, 100, 49, 60);
    return s;
}

// Controllers on held notes: bend (with a range of 12), modulation, brightness, resonance,
// volume, pan, expression, attack and release times, effect sends.
TSequence Controllers()
{
    TSequence s;
    for (int ch = 0; ch < 3; ++ch)
        s.Program (ch, 0, (uint8_t) ch);
    // Controllers 101 and 100 select registered parameter 0, the bend range, and controller 6 then
    // sets it to 12 semitones. All three sit on frame 0, so their order here matters.
    s.Cc (0, 0, 101, 0);
    s.Cc (0, 0, 100, 0);
    s.Cc (0, 0, 6, 12);
    s.Note (0, 0, 60000, 60, 100);
    s.Note (1, 0, 60000, 52, 100);
    // The ramps run from frame 8192 to 24576. The last step would give a bend of 16384 and a
    // controller value of 128, one above their ranges, hence the clamps. Volume falls from 127 to
    // 63 while pan moves from one side to the other.
    for (int i = 0; i <= 16; ++i)
    {
        const int64_t t = 8192 + i * 1024;
        s.Bend (0, t, std::min (16383, 8192 + i * 512));
        s.Cc (1, t, 1, (uint8_t) std::min (127, i * 8));
        s.Cc (1, t, 7, (uint8_t) (127 - i * 4));
        s.Cc (1, t, 10, (uint8_t) std::min (127, i * 8));
    }
    s.Bend (0, 30000, 0);
    s.Cc (0, 20000, 74, 0);
    s.Cc (0, 26000, 74, 100);
    s.Cc (0, 32000, 71, 127);
    s.Cc (0, 38000, 71, 64);
    s.Cc (0, 40000, 11, 60);
    s.Cc (0, 44000, 91, 127);
    s.Cc (1, 44000, 93, 0);
    // The long attack and release are set before the first note and replaced at 20000, after that
    // note's end at 12000 and before the next at 24000, so the two notes meet opposite settings.
    s.Cc (2, 0, 73, 127);
    s.Cc (2, 0, 72, 100);
    s.Note (2, 4000, 8000, 67, 100);
    s.Cc (2, 20000, 73, 0);
    s.Cc (2, 20000, 72, 10);
    s.Note (2, 24000, 8000, 69, 100);
    return s;
}

// The sustain pedal, repeated keys, all notes off and all sound off.
TSequence Sustain()
{
    TSequence s;
    s.Program (0, 0, 0);
    s.Program (1, 0, 1);
    s.Program (2, 0, 2);
    s.Program (3, 0, 3);
    // The pedal is down from 0 to 30000, so the three note-offs at 4000, 10000 and 11000 arrive
    // while it holds the notes.
    s.Cc (0, 0, 64, 127);
    s.Note (0, 0, 4000, 60, 100);
    s.Note (0, 6000, 4000, 64, 100);
    s.Note (0, 9000, 2000, 60, 80); // the same key again under the pedal
    s.Cc (0, 30000, 64, 0);
    // Key 62 is struck twice before its first note-off, so two note-offs, at 46000 and 52000, have
    // to be matched with two overlapping notes of one key.
    s.Msg (40000, 0x90, 62, 90);
    s.Msg (42000, 0x90, 62, 70);
    s.Msg (46000, 0x80, 62, 0);
    s.Msg (52000, 0x80, 62, 0);
    s.Cc (2, 2000, 64, 127);
    s.Note (2, 3000, 1000, 72, 100);
    s.Cc (2, 15000, 64, 0);
    s.Note (1, 0, 60000, 45, 100);
    s.Note (1, 0, 60000, 57, 100);
    // All notes off comes 40000 frames before the notes' own note-offs, which then arrive for keys
    // that are no longer held.
    s.Cc (1, 20000, 123, 0);
    // This note has no note-off; the all sound off at 25000 is what ends it.
    s.Msg (10000, 0x93, 50, 100);
    s.Cc (3, 25000, 120, 0);
    return s;
}

// A GS reset, a part switched to the drum map, effect macros, portamento and mono mode.
TSequence GsPart()
{
    TSequence s;
    // The reset has to come first, since it would put the settings below back to their defaults.
    // The part setup follows at 100, and programs and controllers at 200.
    s.Sysex (0, Gs ({ 0x40, 0x00, 0x7F, 0x00 }));
    s.Sysex (100, Gs ({ 0x40, 0x13, 0x15, 0x01 })); // part 3 (channel 3) plays the drum map
    s.Sysex (100, Gs ({ 0x40, 0x01, 0x30, 0x04 })); // reverb macro: hall 2
    s.Sysex (100, Gs ({ 0x40, 0x01, 0x38, 0x02 })); // chorus macro: chorus 3
    s.Program (0, 200, 0);
    s.Program (1, 200, 1);
    s.Program (3, 200, 3);
    s.Cc (0, 200, 91, 120);
    s.Cc (1, 200, 93, 120);
    // Channel index 2 is MIDI channel 3, the part switched to drums above, so keys 36 and 38
    // select the kit's burst zone.
    s.Note (2, 1000, 2000, 36, 120);
    s.Note (2, 12000, 2000, 38, 100);
    s.Cc (0, 200, 65, 127);
    s.Cc (0, 200, 5, 40);
    s.Note (0, 1000, 20000, 60, 100);
    s.Note (0, 15000, 20000, 67, 100); // glides from 60
    // Controller 84 names 55 as the key the next note glides from. It shares frame 40000 with that
    // note and must be sent before it.
    s.Cc (0, 40000, 84, 55);
    s.Note (0, 40000, 10000, 64, 100);
    s.Cc (1, 200, 126, 1);
    s.Note (1, 2000, 30000, 48, 100);
    s.Note (1, 10000, 8000, 52, 100); // mono: takes over from 48, which returns
    s.Note (3, 45000, 8000, 62, 90);
    return s;
}

// More notes than voices: stealing from the releasing list and from the oldest of a part.
TSequence Polyphony()
{
    TSequence s;
    s.Program (0, 0, 0);
    s.Program (1, 0, 1);
    s.Program (2, 0, 3);
    // A note starts every 300 frames and lasts 30000 to 36000, so between 100 and 120 are held at
    // once after the first 36000 frames, with released ones still fading on top. The keys repeat
    // after ten notes, so a channel strikes the same key again every 9000 frames while the earlier
    // note is held.
    for (int i = 0; i < 150; ++i)
        s.Note (i % 3, 200 + i * 300, 30000 + (i % 7) * 1000, (uint8_t) (30 + (i * 7) % 70), (uint8_t) (40 + i % 80));
    return s;
}

// The name becomes part of the test's name and of the bank and reference file names. It must be
// unique and consist of characters GoogleTest accepts there, and renaming a case means renaming
// its reference.
struct TCase
{
    const char* name;
    std::function<TSequence()> make;
};

const TCase kCases[] = { { "programs", Programs }, { "drums", Drums }, { "controllers", Controllers },
                         { "sustain", Sustain }, { "gs", GsPart }, { "polyphony", Polyphony } };

// ---------------------------------------------------------------- render and summary

void Send (MSynModuleGs& synth, const TEvent& e)
{
    TMidMessage m;
    if (e.bytes[0] == 0xF0)
    {
        // The data starts after the F0 and the length leaves it out. The pointer leads into the
        // event's own bytes, so the event must outlive the call.
        m.status = 0xF0;
        m.data = e.bytes.data() + 1;
        m.length = (int32_t) e.bytes.size() - 1;
        synth.SystemExclusive (m);
        return;
    }
    m.status = e.bytes[0];
    m.data = e.bytes.data() + 1;
    synth.ShortMessage (m);
}

// Renders in host blocks, split at the events' frames, as the GM Player does, and counts the
// allocations of the MIDI handling and rendering (the audio thread's work).
std::vector<float> Render (const std::string& bankPath, TSequence seq, int64_t& allocations)
{
    // The stable sort keeps events of one frame in the order they were added; a plain sort could
    // send a note before its program change.
    std::stable_sort (seq.events.begin(), seq.events.end(), [] (const TEvent& a, const TEvent& b) { return a.at < b.at; });
    auto synth = std::make_unique<MSynModuleGs> (1, 16, 2, 128, 2, 4, 8);
    EXPECT_EQ (synth->Initialize(), SYN_OK);
    EXPECT_EQ (synth->LoadBank (0, bankPath.c_str()), SYN_OK);
    EXPECT_EQ (synth->SetSampleRate (44100.0f), SYN_OK);
    EXPECT_EQ (synth->SetBlockSize (kHostBlock), SYN_OK);
    std::vector<float> left ((size_t) kFrames), right ((size_t) kFrames);
    // Counting starts after the setup and the output buffers, which may allocate, and is read
    // before the result is assembled below.
    const TAllocationCount count;
    size_t e = 0;
    for (int64_t pos = 0; pos < kFrames;)
    {
        while (e < seq.events.size() && seq.events[e].at <= pos)
            Send (*synth, seq.events[e++]);
        // The next host block edge, shortened to the next event if that comes sooner. From 3584
        // with an event at 4000, the pieces are 3584 to 4000 and 4000 to 4096. Events up to pos
        // have already been sent, so a piece is at least one frame long and the loop advances.
        int64_t next = std::min (kFrames, (pos / kHostBlock + 1) * kHostBlock);
        if (e < seq.events.size())
            next = std::min (next, seq.events[e].at);
        float* ch[2] = { left.data() + pos, right.data() + pos };
        synth->Render (nullptr, ch, next - pos);
        pos = next;
    }
    allocations = count.Count();
    // The result is planar: all of the left channel, then all of the right, which is the layout
    // Summarise indexes.
    std::vector<float> out (left);
    out.insert (out.end(), right.begin(), right.end());
    return out;
}

// Derives a sign from the absolute frame and the sequence number by integer hashing, so no table
// is needed and the signs agree on all platforms. The references depend on these exact constants.
double Projection (int k, int64_t i)
{
    uint64_t x = (uint64_t) i * 0x9E3779B97F4A7C15ull + (uint64_t) (k + 1) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    return (x & 1) ? 1.0 : -1.0;
}

// One block of one channel. The projections are plain sums and are not divided by the block
// length; the comparison does that.
struct TBlockSummary
{
    int block = 0, channel = 0;
    double rms = 0.0;
    double proj[kProjections] = {};
};

// Goes through the left channel's blocks and then the right's, 128 entries in all. The test pairs
// entries with the reference by position, so this order is part of the file format.
std::vector<TBlockSummary> Summarise (const std::vector<float>& stereo)
{
    std::vector<TBlockSummary> out;
    for (int c = 0; c < 2; ++c)
        for (int64_t b = 0; b * kSummaryBlock < kFrames; ++b)
        {
            TBlockSummary s;
            s.block = (int) b;
            s.channel = c;
            double sum = 0.0;
            for (int64_t i = b * kSummaryBlock; i < std::min (kFrames, (b + 1) * kSummaryBlock); ++i)
            {
                const double x = stereo[(size_t) (c * kFrames + i)];
                sum += x * x;
                for (int k = 0; k < kProjections; ++k)
                    s.proj[k] += x * Projection (k, i);
            }
            s.rms = std::sqrt (sum / (double) kSummaryBlock);
            out.push_back (s);
        }
    return out;
}

std::string ReferencePath (const char* name)
{
    return std::string (KESTRUNE_FIXTURES_DIR) + "/synth/sound_guard_" + name + ".txt";
}

// Nine significant digits keep the rounding of the text far below the -90 dBFS limit.
void WriteReference (const char* name, const std::vector<TBlockSummary>& summary)
{
    std::ofstream f (ReferencePath (name));
    f << "# block channel rms projections (sound guard reference: " << name << ")\n";
    char line[256];
    for (const auto& s : summary)
    {
        std::snprintf (line, sizeof line, "%d %d %.9g %.9g %.9g %.9g %.9g\n", s.block, s.channel, s.rms, s.proj[0],
                       s.proj[1], s.proj[2], s.proj[3]);
        f << line;
    }
}

// A missing file gives an empty list and a malformed line is dropped, so either shows up in the
// test as a wrong number of entries.
std::vector<TBlockSummary> ReadReference (const char* name)
{
    std::vector<TBlockSummary> out;
    std::ifstream f (ReferencePath (name));
    std::string line;
    while (std::getline (f, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in (line);
        TBlockSummary s;
        in >> s.block >> s.channel >> s.rms;
        for (double& p : s.proj)
            in >> p;
        if (in)
            out.push_back (s);
    }
    return out;
}

// One file per case: ctest runs the cases side by side.
std::string WriteBank (const std::string& caseName)
{
    const auto bytes = BuildBank();
    const std::filesystem::path dir = std::filesystem::path (KESTRUNE_TEST_OUTPUT_DIR) / "synth";
    std::filesystem::create_directories (dir);
    const std::string path = (dir / ("sound_guard_" + caseName + ".sf2")).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the synthesizer loads it.
    std::ofstream (path, std::ios::binary).write ((const char*) bytes.data(), (std::streamsize) bytes.size());
    return path;
}

class MSynSoundGuard : public testing::TestWithParam<TCase>
{
};

TEST_P (MSynSoundGuard, MatchesTheReferenceRender)
{
    const TCase& c = GetParam();
    int64_t allocations = 0;
    const auto stereo = Render (WriteBank (c.name), c.make(), allocations);
    const auto summary = Summarise (stereo);
    if (TAllocationCount::Available())
    {
        EXPECT_EQ (allocations, 0) << "MIDI handling and rendering run on the audio thread and must not allocate";
    }

    float peak = 0.0f;
    for (float x : stereo)
        peak = std::max (peak, std::abs (x));
    // Without a lower bound, a silent render would match a silent reference and the case would
    // pass without testing anything.
    EXPECT_GT (peak, 0.01f) << "the sequence must sound";
    EXPECT_LT (peak, 4.0f);

    // The peak and allocation checks above still run in update mode, but they do not stop the
    // reference from being written.
    if (const char* update = std::getenv ("KESTRUNE_SOUND_GUARD_UPDATE"); update != nullptr && *update == '1')
    {
        WriteReference (c.name, summary);
        GTEST_SKIP() << "reference written: " << ReferencePath (c.name);
    }
    const auto reference = ReadReference (c.name);
    // The loop below indexes both lists with one counter, so a difference in size has to end the
    // test here.
    ASSERT_EQ (reference.size(), summary.size()) << "no or a wrong reference: " << ReferencePath (c.name);

    int failures = 0;
    double worst = 0.0;
    for (size_t i = 0; i < summary.size(); ++i)
    {
        const auto& s = summary[i];
        const auto& r = reference[i];
        // For example, a difference of RMS 1e-4 over 1024 samples has a squared norm of 1.024e-5.
        // Four projections add up to about four times that, and dividing by 4 * 1024 and taking
        // the root gives back 1e-4, or -80 dBFS, which fails.
        double sq = 0.0;
        for (int k = 0; k < kProjections; ++k)
            sq += (s.proj[k] - r.proj[k]) * (s.proj[k] - r.proj[k]);
        // E[<d, p>^2] = |d|^2 for a +-1 sequence p independent of the difference d.
        const double diffRms = std::sqrt (sq / kProjections / (double) kSummaryBlock);
        // The level change is exact, where the projections give an estimate. The projections in
        // turn catch changes that keep the level, such as a shifted phase.
        const double rmsChange = std::abs (s.rms - r.rms);
        worst = std::max ({ worst, diffRms, rmsChange });
        // The counter rises for each block over the limit, but only the first five are described,
        // which keeps the output readable when the whole sound has changed.
        if ((diffRms > kLimit || rmsChange > kLimit) && ++failures <= 5)
            ADD_FAILURE() << c.name << ": block " << s.block << " channel " << s.channel << " differs by "
                          << 20.0 * std::log10 (std::max (diffRms, rmsChange)) << " dBFS (rms " << s.rms << ", reference "
                          << r.rms << ")";
    }
    EXPECT_EQ (failures, 0) << c.name << ": " << failures << " blocks differ; largest difference "
                            << 20.0 * std::log10 (std::max (worst, 1e-12)) << " dBFS";
}

INSTANTIATE_TEST_SUITE_P (Sequences, MSynSoundGuard, testing::ValuesIn (kCases),
                          [] (const testing::TestParamInfo<TCase>& info) { return std::string (info.param.name); });
}
