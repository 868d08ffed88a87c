/*
 * Drives the whole synthesizer module with channel messages, system-exclusive messages and Render
 * calls, and reads back part settings, voice lists and samples. TSynth owns a module and sets it
 * up in the order Initialize, rate, block size, bank. Tests of messages alone pass no bank; those
 * that count voices use TPoolRig, whose generated bank has one region per note. A note's voice
 * sits in the active list and moves to the releasing one on note-off. A voice cut short leaves its
 * tail in a ring of 10 ms, which Render plays out.
 */
#include "synth/MSynModuleGs.h"
#include "TestPaths.h"
#include "GsSysex.h"
#include "Sf2Builder.h"
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
const char* const kGmBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct TSynth
{
    // The tests rely on 16 parts, two rhythm maps, 128 voices and bank slots 0 to 7 from this
    // call.
    std::unique_ptr<MSynModuleGs> module = std::make_unique<MSynModuleGs> (1, 16, 2, 128, 2, 4, 8);
    std::vector<float> left, right;

    // Failures are reported with EXPECT because ASSERT cannot be used in a constructor. A null
    // bank skips the load, which leaves parts that make no sound but still take messages.
    explicit TSynth (const char* bank = kGmBank, int64_t block = 512)
    {
        EXPECT_EQ (module->Initialize(), SYN_OK);
        EXPECT_EQ (module->SetSampleRate (44100.0f), SYN_OK);
        EXPECT_EQ (module->SetBlockSize (block), SYN_OK);
        if (bank != nullptr)
        {
            EXPECT_EQ (module->LoadBank (0, bank), SYN_OK);
        }
    }

    // The channel is the low nibble of the status. The data array is local, so the pointer in the
    // message holds only during the call.
    void Msg (uint8_t status, uint8_t d0, uint8_t d1 = 0)
    {
        const uint8_t data[3] = { d0, d1, 0 };
        TMidMessage m;
        m.status = status;
        m.data = data;
        module->ShortMessage (m);
    }

    void Cc (int channel, uint8_t n, uint8_t v) { Msg ((uint8_t) (0xB0 | channel), n, v); }
    // No reverb or chorus send on the channel: its voices alone reach the outputs.
    void Dry (int channel)
    {
        Cc (channel, 91, 0);
        Cc (channel, 93, 0);
    }

    // The bytes after F0.
    void Sysex (std::vector<uint8_t> bytes)
    {
        TMidMessage m;
        m.status = 0xF0;
        m.data = bytes.data();
        m.length = (int32_t) bytes.size();
        module->SystemExclusive (m);
    }

    void Render (int64_t n)
    {
        // Filled with 1.0, not zero, so that a silence test also shows that Render overwrites the
        // buffers. n may be longer than the block size.
        left.assign ((size_t) n, 1.0f);
        right.assign ((size_t) n, 1.0f);
        float* ch[2] = { left.data(), right.data() };
        module->Render (nullptr, ch, n);
    }

    MSynPartGs& Part (int i) { return *module->GetSynPart (0, i); }
};

// Gives the largest magnitude from index `from` on, and 0 when nothing is left to scan.
float Peak (const std::vector<float>& v, size_t from = 0)
{
    float p = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        p = std::max (p, std::abs (v[i]));
    return p;
}

// A bank with a looping melodic preset (0/0) and a drum kit whose keys 42 and 46 share
// exclusive class 1; one region per note.
std::string WriteTestBank()
{
    Sf2Builder b;
    // The sine has a period of 50 samples, so 200 hold four whole periods and the loop from 0 to
    // 200 joins without a step.
    for (int i = 0; i < 200; ++i)
        b.samples.push_back ((int16_t) (8000.0 * std::sin (i * 2.0 * 3.14159265 / 50.0)));
    // The SoundFont format asks for at least 46 zero samples after each sample.
    for (int i = 0; i < 46; ++i)
        b.samples.push_back (0);
    b.headers.push_back ({ "sine", 0, 200, 0, 200, 44100, 60, 0 });
    // Generators by SoundFont number: 43 key range, 57 exclusive class, 54 sample mode (1 loops),
    // 53 sample. The key range has to come first in a zone and the sample last.
    b.insts.push_back ({ "tone", { Sf2Builder::Zone { { { 54, 1 }, { 53, 0 } } } } });
    b.insts.push_back ({ "kit", { Sf2Builder::Zone { { { 43, Sf2Builder::Range (42, 42) }, { 57, 1 }, { 54, 1 }, { 53, 0 } } },
                                  Sf2Builder::Zone { { { 43, Sf2Builder::Range (46, 46) }, { 57, 1 }, { 54, 1 }, { 53, 0 } } },
                                  Sf2Builder::Zone { { { 43, Sf2Builder::Range (35, 41) }, { 54, 1 }, { 53, 0 } } } } });
    // Generator 41 picks the instrument and has to close the zone; bank 128 is the one for drum
    // kits.
    b.presets.push_back ({ "Tone", 0, 0, { Sf2Builder::Zone { { { 41, 0 } } } } });
    b.presets.push_back ({ "Kit", 0, 128, { Sf2Builder::Zone { { { 41, 1 } } } } });
    const auto bytes = b.Build();
    const juce::File dir (KESTRUNE_TEST_OUTPUT_DIR);
    dir.createDirectory();
    // One file per test: ctest runs the tests of this file side by side.
    const std::string name = std::string ("synth_module_") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".sf2";
    const std::string path = dir.getChildFile (name).getFullPathName().toStdString();
    // The temporary stream closes at the end of this statement, so the file is complete when its
    // path is returned.
    std::ofstream (path, std::ios::binary).write ((const char*) bytes.data(), (std::streamsize) bytes.size());
    return path;
}
}

TEST (MSynModuleGs, GsResetOnlyWithRightDeviceAndChecksum)
{
    struct Case { uint8_t device; int checksumError; bool resets; };
    for (const Case c : { Case { 0x10, 0, true }, Case { 0x11, 0, false }, Case { 0x10, 1, false } })
    {
        SCOPED_TRACE (testing::Message() << "device " << (int) c.device << " checksum error " << c.checksumError);
        TSynth s (nullptr);
        // Both values are moved off their reset values, 100 and 64, so that a reset can be seen.
        s.Cc (0, 7, 20);
        s.Cc (3, 10, 5);
        // The exact message: F0 41 10 42 12 40 00 7F 00 41 F7.
        const auto msg = Gs ({ 0x40, 0x00, 0x7F, 0x00 }, c.device, c.checksumError);
        if (c.device == 0x10 && c.checksumError == 0)
        {
            // 40 + 00 + 7F + 00 hex is 191; 191 mod 128 = 63, and 128 - 63 = 65 = 41 hex, the
            // checksum before F7.
            EXPECT_EQ (msg, (std::vector<uint8_t> { 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7 }));
        }
        s.Sysex (msg);
        EXPECT_EQ (s.Part (0).GetController (7), c.resets ? 100 : 20);
        EXPECT_EQ (s.Part (3).GetController (10), c.resets ? 64 : 5);
    }
}

TEST (MSynModuleGs, ShortOrTruncatedGsMessagesAreIgnored)
{
    TSynth s (nullptr);
    s.Cc (0, 7, 20);
    const uint8_t full[] = { 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7 };
    for (int32_t length = 0; length < 10; ++length)
    {
        std::vector<uint8_t> bytes (full, full + length); // exact size: ASan sees any read past it
        TMidMessage m;
        m.status = 0xF0;
        m.data = bytes.empty() ? nullptr : bytes.data();
        m.length = length;
        s.module->SystemExclusive (m);
    }
    EXPECT_EQ (s.Part (0).GetController (7), 20);
    // Master tune needs four data bytes: with one it is ignored.
    s.Sysex (Gs ({ 0x40, 0x00, 0x00, 0x01 }));
    EXPECT_EQ (s.module->GetMasterFineTune(), 0);
}

TEST (MSynModuleGs, UseForRhythmPartSelectsDrumMap)
{
    // The part nibble counts channel 10 as 0 and channels 1-9 as 1-9.
    TSynth s (nullptr);
    EXPECT_EQ (s.Part (9).GetRhythmMapIndex(), 0); // channel 10 after the reset
    // 40 + 11 + 15 + 02 hex is 104, and 128 - 104 = 24 = 18 hex for the checksum. The last data
    // byte is 0 for a melodic part and 1 or 2 for a map, so 2 means map index 1.
    const auto msg = Gs ({ 0x40, 0x11, 0x15, 0x02 });
    EXPECT_EQ (msg[msg.size() - 2], 0x18);
    s.Sysex (msg);
    EXPECT_EQ (s.Part (0).GetRhythmMapIndex(), 1);
    EXPECT_EQ (s.Part (0).GetDrumMap(), s.module->GetMap (0, 1));
    EXPECT_EQ (s.Part (0).GetInfo().m_drum, 1);
    s.Sysex (Gs ({ 0x40, 0x11, 0x15, 0x00 }));
    EXPECT_EQ (s.Part (0).GetRhythmMapIndex(), -1);
    EXPECT_EQ (s.Part (0).GetInfo().m_drum, 0);

    const auto channel10 = Gs ({ 0x40, 0x10, 0x15, 0x02 });
    EXPECT_EQ (channel10[channel10.size() - 2], 0x19);
    s.Sysex (channel10);
    EXPECT_EQ (s.Part (9).GetRhythmMapIndex(), 1);
    s.Sysex (Gs ({ 0x40, 0x11, 0x15, 0x03 })); // no third map: nothing changes
    EXPECT_EQ (s.Part (0).GetRhythmMapIndex(), -1);
}

TEST (MSynModuleGs, MasterVolumeAndMasterTune)
{
    TSynth s (nullptr);
    s.Sysex ({ 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7 });
    EXPECT_EQ (s.module->GetMasterVolume(), 100);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (s.Part (i).GetMasterVolume(), 100);
    struct Case { uint8_t d[4]; int16_t tune; };
    // The tune arrives as four nibbles, high first, centred on 0400 hex: 0018 is 24 - 1024 =
    // -1000, and 07E8 is 2024 - 1024 = 1000.
    for (const Case c : { Case { { 0, 4, 0, 0 }, 0 }, Case { { 0, 0, 1, 8 }, -1000 }, Case { { 0, 7, 14, 8 }, 1000 } })
    {
        s.Sysex (Gs ({ 0x40, 0x00, 0x00, c.d[0], c.d[1], c.d[2], c.d[3] }));
        EXPECT_EQ (s.module->GetMasterFineTune(), c.tune);
        EXPECT_EQ (s.Part (5).GetMasterFineTune(), c.tune);
    }
}

TEST (MSynModuleGs, GmSystemOnStopsBankSelectUntilGsReset)
{
    TSynth s (nullptr);
    s.Sysex ({ 0x7E, 0x7F, 0x09, 0x01, 0xF7 });
    // After GM System On, controller 0 is dropped rather than stored, so it still reads 0.
    for (int i = 0; i < 16; ++i)
    {
        s.Cc (i, 0, 8);
        EXPECT_EQ (s.Part (i).GetController (0), 0) << "part " << i;
    }
    s.Sysex (Gs ({ 0x40, 0x00, 0x7F, 0x00 }));
    s.Cc (2, 0, 8);
    EXPECT_EQ (s.Part (2).GetController (0), 8);
}

TEST (MSynModuleGs, RpnNrpnAndPan)
{
    TSynth s (nullptr);
    s.Cc (0, 101, 0);
    s.Cc (0, 100, 0);
    s.Cc (0, 6, 12);
    EXPECT_EQ (s.Part (0).GetBendRange(), 12);
    s.Cc (0, 101, 127);
    s.Cc (0, 100, 127); // RPN null
    s.Cc (0, 6, 5);
    // With the null parameter selected, data entry has no target and the range stays.
    EXPECT_EQ (s.Part (0).GetBendRange(), 12);

    // NRPN 01 20 is the filter cutoff. It lands in controller 74, and the part info holds it
    // relative to the centre: 80 - 64 = 16.
    s.Cc (1, 99, 0x01);
    s.Cc (1, 98, 0x20);
    s.Cc (1, 6, 80);
    EXPECT_EQ (s.Part (1).GetController (74), 80);
    EXPECT_EQ (s.Part (1).GetInfo().m_brightness, 16);

    s.Cc (2, 101, 0);
    s.Cc (2, 100, 1);
    s.Cc (2, 6, 64);
    s.Cc (2, 38, 5);
    // Controller 6 gives the upper seven bits and 38 the lower: 64 x 128 + 5 = 8197.
    EXPECT_EQ (s.Part (2).GetFineTuning(), 8197);

    s.Cc (3, 10, 0);
    EXPECT_EQ (s.Part (3).GetController (10), 1);
}

TEST (MSynModuleGs, ResetAndController121LeavePortamentoOff)
{
    TSynth s (nullptr);
    EXPECT_EQ (s.Part (0).GetController (65), 0);
    EXPECT_EQ (s.Part (0).GetController (84), 0);
    s.Cc (0, 65, 127);
    s.Cc (0, 5, 40);
    EXPECT_EQ (s.Part (0).GetInfo().m_portamentoOn, 1);
    s.Cc (0, 121, 0);
    EXPECT_EQ (s.Part (0).GetController (65), 0);
    EXPECT_EQ (s.Part (0).GetInfo().m_portamentoOn, 0);
}

TEST (MSynModuleGs, BendCentsAndVolumeSilence)
{
    TSynth s (nullptr);
    // The low seven bits come first. 0, 0 is the bottom, -8192, and gives the full -200 cents; the
    // top is only +8191, and 8191 / 8192 x 200 = 199.98 is cut to 199.
    s.Msg (0xE0, 0, 0);
    EXPECT_EQ (s.Part (0).GetInfo().m_pitch, -200);
    s.Msg (0xE0, 127, 127);
    EXPECT_EQ (s.Part (0).GetInfo().m_pitch, 199);
    s.Msg (0xE0, 0, 64);
    EXPECT_EQ (s.Part (0).GetInfo().m_pitch, 0);

    s.Cc (4, 7, 0);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (s.Part (4).GetInfo().m_busAtt[b], 960) << "bus " << b;
    s.Cc (4, 7, 100);
    // These are attenuations, so the louder part has the smaller number.
    EXPECT_LT (s.Part (4).GetInfo().m_busAtt[0], 960);
}

TEST (MSynModuleGs, TwoRhythmPartsShareTheirMapProgram)
{
    TSynth s (nullptr);
    s.Sysex (Gs ({ 0x40, 0x1A, 0x15, 0x01 })); // part index 10 onto map 1 beside channel 10
    s.Msg (0xC9, 25);
    EXPECT_EQ (s.Part (9).GetProgram(), 25);
    EXPECT_EQ (s.Part (10).GetProgram(), 25);
    // Once channel 10 has selected another bank, its next program change no longer reaches part
    // 10.
    s.Cc (9, 0, 1);
    s.Msg (0xC9, 40);
    EXPECT_EQ (s.Part (9).GetProgram(), 40);
    EXPECT_EQ (s.Part (10).GetProgram(), 25);
}

TEST (MSynModuleGs, SilenceIsExactZeroAndRateZeroIs44100)
{
    TSynth s;
    s.Render (2000);
    EXPECT_EQ (Peak (s.left), 0.0f);
    EXPECT_EQ (Peak (s.right), 0.0f);
    EXPECT_EQ (s.module->SetSampleRate (0.0f), SYN_OK);
    EXPECT_EQ (s.module->GetSampleRate(), 44100.0f);
    // 10 ms at the rate of 44100 that replaced the zero.
    EXPECT_EQ (s.module->GetRingLength(), 441);
}

TEST (MSynModuleGs, LoadBankErrors)
{
    TSynth s (nullptr);
    EXPECT_EQ (s.module->LoadBank (8, kGmBank), SYN_BAD_ARG);
    EXPECT_EQ (s.module->LoadBank (-1, kGmBank), SYN_BAD_ARG);
    const juce::File dir (KESTRUNE_TEST_OUTPUT_DIR);
    dir.createDirectory();
    const juce::File junk = dir.getChildFile ("not_a_bank.sf2");
    junk.replaceWithText ("this is not a RIFF file at all, just text");
    EXPECT_EQ (s.module->LoadBank (0, junk.getFullPathName().toRawUTF8()), SYN_NOT_SF2);
    EXPECT_FALSE (s.module->GetReader (0)->IsOpened());
    EXPECT_NE (s.module->LoadBank (0, dir.getChildFile ("missing.sf2").getFullPathName().toRawUTF8()), SYN_OK);
    // Notes on a part with no bank make no sound and no trouble.
    s.Msg (0x90, 60, 100);
    s.Render (512);
    EXPECT_EQ (Peak (s.left), 0.0f);
}

TEST (MSynModuleGs, ProgramsFromABankLoadedAfterTheResetSound)
{
    // Parts select their programs before any bank is there; loading one brings them in.
    TSynth s;
    ASSERT_NE (s.module->GetPartPreset (0, 0), nullptr);
    ASSERT_NE (s.module->GetPartPreset (0, 9), nullptr);
    s.Msg (0x99, 38, 100);
    s.Render (4410);
    EXPECT_GT (Peak (s.left), 0.01f);
}

TEST (MSynModuleGs, A440FromTheGmBank)
{
    TSynth s;
    s.Dry (0);
    s.Msg (0xC0, 0);
    s.Msg (0x90, 69, 100);
    s.Render (44100);
    ASSERT_GT (Peak (s.left), 0.01f);

    // 2^16 points make bins of 44100 / 65536 = 0.673 Hz, so 440 Hz peaks near bin 654. The one
    // second of sound is padded with zeros to that length.
    constexpr int order = 16;
    juce::dsp::FFT fft (order);
    // The transform works in place and needs room for twice its size.
    std::vector<float> data ((size_t) 2 << order, 0.0f);
    std::copy (s.left.begin(), s.left.end(), data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data());
    size_t best = 1;
    for (size_t i = 1; i < ((size_t) 1 << order) / 2; ++i)
        if (data[i] > data[best])
            best = i;
    const double hz = (double) best * 44100.0 / (double) (1 << order);
    EXPECT_NEAR (hz, 440.0, 4.4);
}

TEST (MSynModuleGs, ProgramChangeFadesSoundingNotesWithin10ms)
{
    TSynth s;
    // Reverb or chorus would ring on past the 441 samples checked below.
    s.Dry (0);
    s.Msg (0xC0, 48);
    s.Msg (0x90, 60, 100);
    s.Msg (0x90, 64, 100);
    s.Render (4096);
    ASSERT_GT (Peak (s.left, 3000), 0.01f);
    s.Msg (0xC0, 0);
    // The tails are already in the ring when the message returns; the next Render plays them out
    // within 441 samples, 10 ms at 44100.
    EXPECT_TRUE (s.module->IsRingInUse());
    s.Render (2048);
    EXPECT_GT (Peak (s.left), 0.0f);
    EXPECT_EQ (Peak (s.left, 441), 0.0f);
    EXPECT_EQ (Peak (s.right, 441), 0.0f);
    EXPECT_FALSE (s.module->IsRingInUse());
    EXPECT_EQ (s.module->GetActiveList().count, 0);
}

TEST (MSynModuleGs, RateChangeResetsTheTailRing)
{
    TSynth s (kGmBank, 128);
    s.Dry (0);
    s.Msg (0xC0, 48);
    s.Msg (0x90, 60, 100);
    s.Render (1024);
    s.Msg (0xC0, 1);
    s.Render (300); // ring still in use, read position inside it
    ASSERT_TRUE (s.module->IsRingInUse());
    ASSERT_GT (s.module->GetRingPosition(), 0);
    // At 8000 Hz the ring shrinks to 80 samples, and a read position kept from the longer ring
    // could lie past its end. The old tail is dropped with it, so the next Render is silent.
    EXPECT_EQ (s.module->SetSampleRate (8000.0f), SYN_OK);
    EXPECT_EQ (s.module->GetRingLength(), 80);
    EXPECT_FALSE (s.module->IsRingInUse());
    EXPECT_EQ (s.module->GetRingPosition(), 0);
    s.Render (128);
    EXPECT_EQ (Peak (s.left), 0.0f);
}

namespace
{
struct TPoolRig
{
    // Declared before s, because members are built in this order and s opens the file of this
    // name.
    std::string bank = WriteTestBank();
    TSynth s { bank.c_str() };

    // The active list runs from oldest to newest, so its last entry is the voice just started; -1
    // when the list is empty.
    int32_t LastActive() const
    {
        const auto& a = s.module->GetActiveList();
        return a.count > 0 ? a.index[a.count - 1] : -1;
    }
};
}

TEST (MSynModuleGs, StealsOldestReleasingThenOldestOfThePart)
{
    TPoolRig r;
    auto& s = r.s;
    // 64 notes on each of two parts use up the 128 voices.
    for (int i = 0; i < 64; ++i)
        s.Msg (0x90, (uint8_t) (20 + i), 100); // part 0: the oldest
    for (int i = 0; i < 64; ++i)
        s.Msg (0x91, (uint8_t) (20 + i), 100); // part 1
    s.Render (256);
    ASSERT_EQ (s.module->GetFreeList().count, 0);
    ASSERT_EQ (s.module->GetActiveList().count, 128);

    // No voice releasing: part 1's new note takes part 1's oldest voice, not part 0's.
    const int32_t part1Oldest = s.module->GetActiveList().index[64];
    // Entries 0 to 63 belong to part 0, so entry 64 is the first note of part 1. A stolen voice
    // keeps its index but moves to the end of the list.
    s.Msg (0x91, 100, 100);
    EXPECT_EQ (r.LastActive(), part1Oldest);
    EXPECT_EQ (s.module->GetVoice (part1Oldest)->GetKey(), 100);
    EXPECT_TRUE (s.module->IsRingInUse()); // the stolen voice's tail

    // A part without voices takes the oldest of all.
    const int32_t oldest = s.module->GetActiveList().index[0];
    s.Msg (0x92, 60, 100);
    EXPECT_EQ (r.LastActive(), oldest);

    // With voices releasing, the oldest released one goes first.
    s.Render (256);
    // Key 50 is let go before key 40, so its voice heads the releasing list although it started
    // later: the order of release counts, not the age.
    s.Msg (0x81, 50, 0);
    s.Msg (0x81, 40, 0);
    ASSERT_EQ (s.module->GetReleasingList().count, 2);
    const int32_t firstReleased = s.module->GetReleasingList().index[0];
    const int32_t activeBefore = s.module->GetActiveList().count;
    s.Msg (0x90, 101, 100);
    EXPECT_EQ (r.LastActive(), firstReleased);
    EXPECT_EQ (s.module->GetReleasingList().count, 1);
    EXPECT_EQ (s.module->GetActiveList().count, activeBefore + 1);
}

TEST (MSynModuleGs, ExclusiveClassStealsTheFirstHiHat)
{
    TPoolRig r;
    auto& s = r.s;
    s.Msg (0x99, 42, 100);
    s.Render (256);
    ASSERT_EQ (s.module->GetActiveList().count, 1);
    const int32_t closed = s.module->GetActiveList().index[0];
    s.Msg (0x99, 46, 100);
    ASSERT_EQ (s.module->GetActiveList().count, 1);
    EXPECT_EQ (s.module->GetVoice (s.module->GetActiveList().index[0])->GetKey(), 46);
    // The freed voice may be handed straight to the new note, so either it is free or it is the
    // one now playing key 46.
    EXPECT_EQ (s.module->GetVoice (closed)->GetState() == MSynVoice::kFree || closed == s.module->GetActiveList().index[0], true);
    // A drum without a class sounds beside it.
    s.Msg (0x99, 36, 100);
    EXPECT_EQ (s.module->GetActiveList().count, 2);
}

TEST (MSynModuleGs, MonoWithoutPortamentoReturnsToTheHeldNote)
{
    TPoolRig r;
    auto& s = r.s;
    s.Cc (0, 126, 1);
    ASSERT_EQ (s.Part (0).GetInfo().m_mono, 1);
    s.Msg (0x90, 60, 100);
    s.Render (256);
    s.Msg (0x90, 64, 100);
    ASSERT_EQ (s.module->GetActiveList().count, 1);
    EXPECT_EQ (s.module->GetVoice (s.module->GetActiveList().index[0])->GetKey(), 64);
    s.Render (256);
    // Key 60 was never let go, so releasing 64 makes it sound again.
    s.Msg (0x80, 64, 0);
    ASSERT_EQ (s.module->GetActiveList().count, 1);
    EXPECT_EQ (s.module->GetVoice (s.module->GetActiveList().index[0])->GetKey(), 60);
    EXPECT_EQ (s.module->GetReleasingList().count, 1); // 64 fades
}

TEST (MSynModuleGs, RepeatedKeysReleaseNewestFirst)
{
    TPoolRig r;
    auto& s = r.s;
    s.Msg (0x90, 60, 100);
    s.Msg (0x90, 60, 100);
    s.Render (256);
    ASSERT_EQ (s.module->GetActiveList().count, 2);
    const int32_t first = s.module->GetActiveList().index[0];
    // The first note-off takes the younger voice; the older one plays on until the second.
    s.Msg (0x80, 60, 0);
    ASSERT_EQ (s.module->GetActiveList().count, 1);
    EXPECT_EQ (s.module->GetActiveList().index[0], first);
    s.Msg (0x80, 60, 0);
    EXPECT_EQ (s.module->GetActiveList().count, 0);
}

TEST (MSynModuleGs, MultiChannelSequenceSoundsWithDrums)
{
    struct TEvent { int64_t at; uint8_t status, d0, d1; };
    std::vector<TEvent> events;
    const int64_t beat = 11025; // 240 bpm quarter notes
    for (int b = 0; b < 16; ++b)
    {
        events.push_back ({ b * beat, 0x99, (uint8_t) (b % 2 ? 38 : 36), 110 });
        events.push_back ({ b * beat + 2000, 0x89, (uint8_t) (b % 2 ? 38 : 36), 0 });
        events.push_back ({ b * beat, 0x90, (uint8_t) (60 + b % 8), 90 });
        events.push_back ({ (b + 1) * beat - 100, 0x80, (uint8_t) (60 + b % 8), 0 });
        if (b % 4 == 0)
        {
            events.push_back ({ b * beat, 0x91, (uint8_t) (36 + b / 4), 90 });
            events.push_back ({ (b + 4) * beat - 100, 0x81, (uint8_t) (36 + b / 4), 0 });
        }
    }
    // The events were pushed beat by beat, not in order of time. The stable sort keeps the pushed
    // order for those that fall on the same sample.
    std::stable_sort (events.begin(), events.end(), [] (const TEvent& a, const TEvent& b) { return a.at < b.at; });
    const int64_t length = 16 * beat;

    auto render = [&] (bool drumsOnly, std::vector<float>& out)
    {
        TSynth s;
        s.Msg (0xC0, 0);
        s.Msg (0xC1, 33);
        out.clear();
        size_t e = 0;
        for (int64_t pos = 0; pos < length;)
        {
            // Events that are due go first, so the next one lies ahead and n is at least 1.
            while (e < events.size() && events[e].at <= pos)
            {
                // Skipped events still cut the calls, so both renderings use the same block
                // lengths.
                if (! drumsOnly || (events[e].status & 0x0F) == 9)
                    s.Msg (events[e].status, events[e].d0, events[e].d1);
                ++e;
            }
            const int64_t next = e < events.size() ? std::min (events[e].at, length) : length;
            const int64_t n = std::min<int64_t> (next - pos, 512);
            s.Render (n);
            out.insert (out.end(), s.left.begin(), s.left.end());
            pos += n;
        }
    };
    std::vector<float> all, drums;
    render (false, all);
    render (true, drums);
    EXPECT_EQ ((int64_t) all.size(), length);
    EXPECT_GT (Peak (all), 0.05f);
    EXPECT_GT (Peak (drums), 0.05f);
    // Drums hit on every beat: the start of each beat is louder than its end.
    double hit = 0, tail = 0;
    // The hit window is samples 200 to 1199 of a beat, the tail its last 1000. The drums-only
    // rendering is measured because held notes would fill the tail.
    for (int b = 0; b < 16; ++b)
        for (int64_t i = 0; i < 1000; ++i)
        {
            hit += std::abs (drums[(size_t) (b * beat + 200 + i)]);
            tail += std::abs (drums[(size_t) ((b + 1) * beat - 1000 + i)]);
        }
    EXPECT_GT (hit, tail);
}

// Each module keeps its own preset-fallback switch: the GM Player turning it off must not
// change what another module (a score's synthesizer rendering at the same time) plays.
TEST (MSynModuleGs, PresetFallbackIsPerModule)
{
    TSynth withFallback, without;
    without.module->SetPresetFallback (false);
    EXPECT_TRUE (withFallback.module->GetPresetFallback());
    for (TSynth* s : { &withFallback, &without })
    {
        // Bank select takes effect with the program change after it. With the fallback another
        // preset stands in for the missing one; without it the part has none.
        s->Cc (0, 0, 5); // a bank the GM bank does not have
        s->Msg (0xC0, 0);
    }
    EXPECT_NE (withFallback.module->GetPartPreset (0, 0), nullptr);
    EXPECT_EQ (without.module->GetPartPreset (0, 0), nullptr);
}
