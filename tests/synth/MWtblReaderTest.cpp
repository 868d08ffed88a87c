/*
 * Runs an SF2 reader, and the region set that loads from it, against an installed GM bank, small
 * banks built in memory and deliberately damaged data. The built cases start from
 * Sf2Builder::Simple(), change its vectors or swap a raw chunk, then serialise the result and hand
 * the bytes to the reader. Queries by bank MSB, LSB, program and drum flag fill regions, whose key
 * range, pitch, loop and sample pointers are compared with worked values. A reader has to be
 * opened before it can find presets, and a region set is initialised before it is loaded.
 */
#include "synth/MWtblReader.h"
#include "TestPaths.h"
#include "synth/MSynRegionsWtbl.h"
#include "Sf2Builder.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>

namespace
{
const char* kBankPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Creates the directory on demand, because an ofstream does not create missing parent directories.
// The file itself is left for the caller to write.
std::filesystem::path OutputFile (const char* name)
{
    const auto dir = std::filesystem::path (KESTRUNE_TEST_OUTPUT_DIR) / "synth";
    std::filesystem::create_directories (dir);
    return dir / name;
}

// Keeps the serialised bank beside the reader, so the buffer passed to OpenMemory stays alive as
// long as the reader does. Members are destroyed in reverse order, so bytes, declared first, goes
// last.
struct TLoaded
{
    std::vector<uint8_t> bytes;
    MWtblReader reader;
    std::unique_ptr<MSynRegionWtbl[]> regions { new MSynRegionWtbl[MSynRegionsWtbl::kCapacity] };
    uint16_t count = 0;

    int32_t Open (const Sf2Builder& b)
    {
        bytes = b.Build();
        return reader.OpenMemory (bytes.data(), (int32_t) bytes.size());
    }
    int32_t Find (int msb, int lsb, int program, int drum, float rate = 44100.0f)
    {
        // Cleared before each query, so a lookup that fails without writing the count cannot leave
        // the previous query's regions to be checked again.
        count = 0;
        return reader.FindSf2Zones (msb, lsb, program, drum, regions.get(), rate, &count, MSynRegionsWtbl::kCapacity, nullptr);
    }
};

// Every region found points into the bank's sample data, loops inside the sample.
void ExpectRegionsInsideSamples (const TLoaded& t)
{
    for (int i = 0; i < t.count; ++i)
    {
        SCOPED_TRACE (i);
        const MSynRegionWtbl& r = t.regions[i];
        const auto& smpl = t.reader.GetSf2()->GetChunk (MWtblReaderSf2::kSmpl);
        const int16_t* data = reinterpret_cast<const int16_t*> (smpl.data);
        // The chunk size is in bytes and the samples are 16-bit, so a trailing odd byte is not
        // counted: 7 bytes give 3 samples.
        const int64_t n = smpl.size / 2;
        EXPECT_LE (data, r.m_sampleStart);
        EXPECT_LT (r.m_sampleStart, r.m_sampleEnd);
        EXPECT_LE (r.m_sampleEnd, data + n);
        EXPECT_LE (r.m_sampleStart, r.m_loopStart);
        EXPECT_LE (r.m_loopStart, r.m_loopEnd);
        EXPECT_LE (r.m_loopEnd, r.m_sampleEnd);
        // An unlooped region may have an empty loop (start equal to end). A looped one needs at
        // least one sample between the two points.
        if (r.m_loopMode != 0)
        {
            EXPECT_LT (r.m_loopStart, r.m_loopEnd);
        }
    }
}
}

TEST (MWtblReader, OpensTheGmBankAndFindsPresets)
{
    MWtblReader reader;
    // The bank comes from the system, not from the build, so the test stops here when it is not
    // installed.
    ASSERT_EQ (reader.Open (kBankPath), SYN_OK);
    EXPECT_TRUE (reader.IsOpened());
    EXPECT_GT (reader.GetPresetCount(), 128);
    int32_t index = -1;
    EXPECT_EQ (reader.FindPreset (0, 0, 0, 0, &index), SYN_OK);
    int32_t drum = -1;
    EXPECT_EQ (reader.FindPreset (0, 0, 0, 1, &drum), SYN_OK); // MSB 0 on a drum part means bank 128
    // Both lookups ask for program 0 and differ only in the drum flag, so different indices show
    // that the flag selected another bank.
    EXPECT_NE (drum, index);
    EXPECT_EQ (reader.FindPreset (1, 0, 0, 1, &drum), SYN_NO_PRESET);
    EXPECT_EQ (reader.FindPreset (0, 1, 0, 0, &index), SYN_NO_PRESET);
    // One byte more than the limit of 20 passed below. The zero fill keeps the text terminated
    // even if all 20 characters are used.
    char name[21] = {};
    EXPECT_EQ (reader.GetPresetName (0, 0, 0, 0, name, 20), SYN_OK);
    EXPECT_GT (std::strlen (name), 0u);

    MSynRegionsWtbl set;
    ASSERT_EQ (set.Initialize(), SYN_OK);
    ASSERT_EQ (set.Load (&reader, 0, 0, 0, 0), SYN_OK);
    ASSERT_GT (set.GetCount(), 0);
    // It is enough that one region takes key 60 at velocity 100, since a preset may split keys and
    // velocities over several regions.
    bool middleC = false;
    for (int i = 0; i < set.GetCount(); ++i)
        middleC |= MSynRegionsWtbl::Accepts (*set.GetRegion (i), 60, 100) == SYN_OK;
    EXPECT_TRUE (middleC);
    // A failed Load must also empty the set: the regions from the successful load above are gone
    // and the name falls back to "-".
    EXPECT_EQ (set.Load (&reader, 0, 1, 0, 0), SYN_NO_PRESET);
    EXPECT_EQ (set.GetCount(), 0);
    EXPECT_STREQ (set.GetPresetName(), "-");
}

TEST (MWtblReader, FindsTheFirstPresetOfEachBankAndProgram)
{
    Sf2Builder b = Sf2Builder::Simple();
    // Taken by value, because the clear() on the next line would leave a reference dangling.
    const Sf2Builder::Preset base = b.presets[0];
    b.presets.clear();
    auto add = [&] (const char* name, uint16_t program, uint16_t bank)
    {
        auto p = base;
        p.name = name;
        p.program = program;
        p.bank = bank;
        b.presets.push_back (p);
    };
    add ("Strings", 48, 0);
    add ("Strings 2", 48, 0);
    add ("Kit", 0, 128);
    add ("Wide", 48, 8);
    add ("Program 200", 200, 0);
    add ("Bank 300", 1, 300);
    TLoaded t;
    ASSERT_EQ (t.Open (b), SYN_OK);

    // A null name means that the lookup must fail with SYN_NO_PRESET. Otherwise it is the name of
    // the record that must be found.
    struct Case { int msb, lsb, program, drum; const char* name; };
    // Build() ends the preset list with a record named "EOP" that has program 0 and bank 0. The
    // query 0/0/0 matches those numbers exactly and must still fail, so a search has to stop
    // before the last record.
    const Case cases[] = {
        { 0, 0, 48, 0, "Strings" },      // the first of two records wins
        { 8, 0, 48, 0, "Wide" },
        { 0, 0, 0, 1, "Kit" },           // drum: bank 128
        { 0, 0, 200, 0, "Program 200" }, // values outside the usual ranges are found too
        { 300, 0, 1, 0, "Bank 300" },
        { 0, 0, 0, 0, nullptr },         // the list's terminator is no preset
        { 128, 0, 0, 0, "Kit" },         // bank 128 asked as a melodic bank
        { 8, 0, 48, 1, nullptr },        // a drum part reads bank MSB 0 only
        { 0, 0, -1, 0, nullptr },
        { -1, 0, 48, 0, nullptr },
        { 0, 0, 49, 0, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.msb << "/" << c.program << "/" << c.drum);
        char name[21] = {};
        const int32_t err = t.reader.GetPresetName (c.msb, c.lsb, c.program, c.drum, name, 20);
        if (c.name == nullptr)
        {
            EXPECT_EQ (err, SYN_NO_PRESET);
            continue;
        }
        EXPECT_EQ (err, SYN_OK);
        EXPECT_STREQ (name, c.name);
    }
}

TEST (MWtblReader, RefusesFilesThatAreNotBanks)
{
    const auto wav = OutputFile ("tone.wav");
    {
        std::vector<uint8_t> v;
        Sf2Builder::PutId (v, "RIFF");
        // The RIFF size counts what follows it: 4 bytes of form type, 8 + 16 for the fmt chunk and
        // 8 + 0 for the empty data chunk, 36 in all. The file is therefore well formed and is
        // refused for being a WAVE, not for being damaged.
        Sf2Builder::Put32 (v, 36);
        Sf2Builder::PutId (v, "WAVE");
        Sf2Builder::PutId (v, "fmt ");
        Sf2Builder::Put32 (v, 16);
        // The first and last words each pack two 16-bit fields, low half first: format 1 with 1
        // channel, then 2 bytes per frame with 16 bits per sample.
        for (uint32_t x : { 0x00010001u, 44100u, 88200u, 0x00100002u })
            Sf2Builder::Put32 (v, x);
        Sf2Builder::PutId (v, "data");
        Sf2Builder::Put32 (v, 0);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reader opens it.
        std::ofstream (wav, std::ios::binary).write ((const char*) v.data(), (std::streamsize) v.size());
    }
    MWtblReader reader;
    EXPECT_EQ (reader.Open (wav.c_str()), SYN_NOT_SF2);
    EXPECT_FALSE (reader.IsOpened());
    // The failed Open above leaves the reader closed, so the lookup reports that state and not a
    // missing preset.
    EXPECT_EQ (reader.FindPreset (0, 0, 0, 0, nullptr), SYN_NOT_OPEN);
    EXPECT_EQ (reader.Open ("/nonexistent.sf2"), SYN_OPEN_FAILED);
    // Only an id and a size, with no room for the form type that would follow at offset 8.
    const uint8_t tiny[8] = { 'R', 'I', 'F', 'F', 0, 0, 0, 0 };
    EXPECT_EQ (reader.OpenMemory (tiny, 8), SYN_NOT_SF2);
}

TEST (MWtblReader, TruncatedGmBankFailsCleanly)
{
    std::ifstream in (kBankPath, std::ios::binary);
    // The first 102400 bytes keep the original RIFF header, whose size still describes the whole
    // bank.
    std::vector<char> head (100 * 1024);
    in.read (head.data(), (std::streamsize) head.size());
    const auto cut = OutputFile ("cut.sf2");
    std::ofstream (cut, std::ios::binary).write (head.data(), (std::streamsize) head.size());
    MWtblReader reader;
    EXPECT_NE (reader.Open (cut.c_str()), SYN_OK);
    EXPECT_FALSE (reader.IsOpened());
    MSynRegionsWtbl set;
    ASSERT_EQ (set.Initialize(), SYN_OK);
    // With a reader that is not open, Load reports SYN_NO_PRESET, where FindPreset on the reader
    // itself gives SYN_NOT_OPEN.
    EXPECT_EQ (set.Load (&reader, 0, 0, 0, 0), SYN_NO_PRESET);
}

TEST (MWtblReader, PresetRangeNarrowsInstrumentZone)
{
    Sf2Builder b = Sf2Builder::Simple();
    // The key range goes in front of the existing generator, because a key range in mid-zone drops
    // what was read before it (see ZoneGeneratorRules).
    b.insts[0].zones[0].gens.insert (b.insts[0].zones[0].gens.begin(), { 43, Sf2Builder::Range (48, 64) });
    b.presets[0].zones[0].gens.insert (b.presets[0].zones[0].gens.begin(), { 43, Sf2Builder::Range (60, 72) });
    b.presets.push_back ({ "Upper", 1, 0, { Sf2Builder::Zone { { { 43, Sf2Builder::Range (70, 72) }, { 41, 0 } } } } });
    TLoaded t;
    ASSERT_EQ (t.Open (b), SYN_OK);
    ASSERT_EQ (t.Find (0, 0, 0, 0), SYN_OK);
    ASSERT_EQ (t.count, 1);
    // The region keeps the overlap of both ranges: 48-64 in the instrument and 60-72 in the preset
    // leave 60-64.
    EXPECT_EQ (t.regions[0].m_keyLow, 60);
    EXPECT_EQ (t.regions[0].m_keyHigh, 64);
    // Keys 70-72 do not meet 48-64 at all. The preset still exists, so the call succeeds with no
    // regions instead of returning SYN_NO_PRESET.
    ASSERT_EQ (t.Find (0, 0, 1, 0), SYN_OK);
    EXPECT_EQ (t.count, 0);
}

TEST (MWtblReader, ZoneGeneratorRules)
{
    // A preset zone without an instrument becomes the global zone: its coarse tune adds to
    // every later zone. A key range in mid-zone drops what was read before it.
    Sf2Builder b = Sf2Builder::Simple();
    b.presets[0].zones = { Sf2Builder::Zone { { { 51, 2 } } },
                           Sf2Builder::Zone { { { 48, 100 }, { 43, Sf2Builder::Range (0, 127) }, { 41, 0 } } } };
    b.insts[0].zones = { Sf2Builder::Zone { { { 52, 7 } } }, Sf2Builder::Zone { { { 53, 0 } } } };
    TLoaded t;
    ASSERT_EQ (t.Open (b), SYN_OK);
    ASSERT_EQ (t.Find (0, 0, 0, 0), SYN_OK);
    ASSERT_EQ (t.count, 1);
    // Two semitones from the preset's global zone are 200 cents, and the instrument's global zone
    // adds 7 of fine tune.
    EXPECT_EQ (t.regions[0].m_pitchOffset, 207);
    // The 100 stands before the key range in its zone, so it is dropped and the attenuation stays
    // 0.
    EXPECT_EQ (t.regions[0].m_attenuation, 0);
    EXPECT_EQ (t.regions[0].m_rootKey, 60);
}

TEST (MWtblReader, SampleRateAndLoopPoints)
{
    Sf2Builder b = Sf2Builder::Simple (64, 48000);
    // loop end moved 100 samples on: past the sample end, so the header's points hold
    b.insts[0].zones[0].gens.insert (b.insts[0].zones[0].gens.begin(), { { 3, 100 }, { 54, 1 } });
    TLoaded t;
    ASSERT_EQ (t.Open (b), SYN_OK);
    ASSERT_EQ (t.Find (0, 0, 0, 0, 44100.0f), SYN_OK);
    ASSERT_EQ (t.count, 1);
    const MSynRegionWtbl& r = t.regions[0];
    // The offset carries the rate ratio in cents: 1200 * log2 (48000 / 44100) is about 146.7, cut
    // to 146.
    EXPECT_EQ (r.m_pitchOffset, 146);
    EXPECT_EQ (r.m_loopMode, 1);
    // The moved loop end would be 56 + 100 = 156, past the sample end at 64. The region therefore
    // has the header's 8 and 56.
    EXPECT_EQ (r.m_loopStart - r.m_sampleStart, 8);
    EXPECT_EQ (r.m_loopEnd - r.m_sampleStart, 56);
    EXPECT_EQ (r.m_sampleEnd - r.m_sampleStart, 64);
    ASSERT_EQ (t.Find (0, 0, 0, 0, 48000.0f), SYN_OK);
    EXPECT_EQ (t.regions[0].m_pitchOffset, 0);
}

TEST (MWtblReader, DamagedBanks)
{
    // One way to break the simple bank, with the result expected from it. A regions value of -1
    // means the bank opens but preset 0 is not found, while 0 means the preset is found and yields
    // nothing.
    struct Case
    {
        const char* what;
        std::function<void (Sf2Builder&)> damage;
        int32_t openCode;
        int regions; // expected regions of preset 0 when the bank opens
    };
    // Writes raw little-endian words for a replaced chunk. A bag record takes two of them, so {
    // 900, 0, 901, 0 } is two records whose zone spans generators 900 to 901, far beyond the two
    // records in pgen.
    auto bytes16 = [] (std::initializer_list<uint16_t> v) {
        std::vector<uint8_t> out;
        for (auto x : v)
            Sf2Builder::Put16 (out, x);
        return out;
    };
    // A broken index or sample header costs the region, while a bad loop point or start offset is
    // survivable and leaves one. For example, start 70 lies inside the 110 stored samples but
    // after the end at 64, so no region results.
    const Case cases[] = {
        { "intact", [] (Sf2Builder&) {}, SYN_OK, 1 },
        { "no shdr", [] (Sf2Builder& b) { b.replace["shdr"] = {}; }, SYN_OK, 0 },
        { "bag index beyond pbag", [] (Sf2Builder& b) { b.replace["pbag"] = {}; }, SYN_OK, 0 },
        { "generator index beyond pgen", [&] (Sf2Builder& b) { b.replace["pbag"] = bytes16 ({ 900, 0, 901, 0 }); }, SYN_OK, 0 },
        { "instrument index out of range", [] (Sf2Builder& b) { b.presets[0].zones[0].gens = { { 41, 57 } }; }, SYN_OK, 0 },
        { "negative instrument index", [] (Sf2Builder& b) { b.presets[0].zones[0].gens = { { 41, -1 } }; }, SYN_OK, 0 },
        { "sample index out of range", [] (Sf2Builder& b) { b.insts[0].zones[0].gens = { { 53, 9 } }; }, SYN_OK, 0 },
        { "instrument bag beyond ibag", [&] (Sf2Builder& b) { b.replace["ibag"] = bytes16 ({ 4000, 0 }); }, SYN_OK, 0 },
        { "sample end past the data", [] (Sf2Builder& b) { b.headers[0].end = 100000; }, SYN_OK, 0 },
        { "sample start after end", [] (Sf2Builder& b) { b.headers[0].start = 70; }, SYN_OK, 0 },
        { "sample rate 0", [] (Sf2Builder& b) { b.headers[0].rate = 0; }, SYN_OK, 0 },
        { "header loop outside the sample", [] (Sf2Builder& b) { b.headers[0].loopEnd = 5000; }, SYN_OK, 1 },
        { "start offset past the data", [] (Sf2Builder& b) { b.insts[0].zones[0].gens.insert (b.insts[0].zones[0].gens.begin(), { 4, 30000 }); }, SYN_OK, 1 },
        { "generator number beyond the set", [] (Sf2Builder& b) { b.insts[0].zones[0].gens.insert (b.insts[0].zones[0].gens.begin(), { 9999, 5 }); }, SYN_OK, 1 },
        { "only a terminal preset", [] (Sf2Builder& b) { b.presets.clear(); }, SYN_OK, -1 },
        { "phdr missing", [] (Sf2Builder& b) { b.replace["phdr"] = {}; }, SYN_OK, -1 },
        { "odd smpl size", [] (Sf2Builder& b) { b.replace["smpl"] = std::vector<uint8_t> (7, 1); }, SYN_OK, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Sf2Builder b = Sf2Builder::Simple();
        c.damage (b);
        TLoaded t;
        ASSERT_EQ (t.Open (b), c.openCode);
        if (c.openCode != SYN_OK)
            continue;
        const int32_t err = t.Find (0, 0, 0, 0);
        if (c.regions < 0)
        {
            EXPECT_EQ (err, SYN_NO_PRESET);
            continue;
        }
        ASSERT_EQ (err, SYN_OK);
        ASSERT_EQ (t.count, c.regions);
        // Matters most for the cases that keep a region despite a bad value, such as a header loop
        // end of 5000: the count alone would not show where its pointers lead.
        ExpectRegionsInsideSamples (t);
    }
}

TEST (MWtblReader, MissingChunksAndWrongForm)
{
    Sf2Builder b = Sf2Builder::Simple();
    auto bytes = b.Build();
    // Offset 8 follows the 4-byte id and the 4-byte size, so "sfbk" becomes "Xfbk".
    bytes[8] = 'X'; // form type
    MWtblReaderSf2 sf2;
    // The chunk parser gives its own code for the wrong form, while OpenMemory on the same bytes
    // gives SYN_NOT_SF2.
    EXPECT_EQ (sf2.Attach (bytes.data(), (int32_t) bytes.size()), SYN_NOT_RIFF);
    MWtblReader reader;
    EXPECT_EQ (reader.OpenMemory (bytes.data(), (int32_t) bytes.size()), SYN_NOT_SF2);

    // Renaming the pdta list hides every preset chunk.
    bytes = b.Build();
    const std::string pdta = "pdta";
    auto at = std::search (bytes.begin(), bytes.end(), pdta.begin(), pdta.end());
    ASSERT_NE (at, bytes.end());
    *at = 'x';
    EXPECT_EQ (reader.OpenMemory (bytes.data(), (int32_t) bytes.size()), SYN_NOT_SF2);
    EXPECT_FALSE (reader.IsOpened());
}

TEST (MWtblReader, EveryTruncationAndRandomDamageIsSafe)
{
    Sf2Builder b = Sf2Builder::Simple();
    // Gives the drum query a preset of its own, so both passes of the loop in exercise can reach
    // regions.
    b.presets.push_back ({ "Drums", 0, 128, { Sf2Builder::Zone { { { 43, Sf2Builder::Range (30, 40) }, { 41, 0 } } } } });
    const auto good = b.Build();
    // A bank that opens answers every preset query with a preset or "no preset", and every
    // region it gives lies inside the sample data.
    auto exercise = [] (const std::vector<uint8_t>& bytes) {
        TLoaded t;
        const int32_t code = t.reader.OpenMemory (bytes.data(), (int32_t) bytes.size());
        if (code != SYN_OK)
            return code;
        for (int drum : { 0, 1 })
        {
            const int32_t err = t.Find (0, 0, 0, drum);
            EXPECT_TRUE (err == SYN_OK || err == SYN_NO_PRESET) << err;
            ExpectRegionsInsideSamples (t);
        }
        return code;
    };
    ASSERT_EQ (exercise (good), SYN_OK);
    // Every cut file is refused with an error code (its RIFF size runs past the data).
    for (size_t n = 0; n < good.size(); ++n)
    {
        SCOPED_TRACE (n);
        // Error codes compare greater than SYN_OK. The first pass, n = 0, hands over an empty
        // buffer.
        EXPECT_GT (exercise (std::vector<uint8_t> (good.begin(), good.begin() + (long) n)), SYN_OK);
    }
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 random (7);
    for (int i = 0; i < 3000; ++i)
    {
        auto bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[random() % bytes.size()] = (uint8_t) random();
        // The code is not checked, because damage that only hits sample values or a name can leave
        // a bank that opens. The checks inside exercise still apply.
        exercise (bytes);
    }
}

TEST (MSynRegionsWtbl, ReloadsOnRateChangeAndKeepsCapacity)
{
    Sf2Builder b = Sf2Builder::Simple();
    // Five zones naming the same instrument give five regions, one for each pairing with its
    // single zone.
    b.presets[0].zones.assign (5, Sf2Builder::Zone { { { 41, 0 } } });
    b.insts[0].zones[0].gens.insert (b.insts[0].zones[0].gens.begin(), { 44, Sf2Builder::Range (10, 100) });
    const auto bytes = b.Build();
    MWtblReader reader;
    ASSERT_EQ (reader.OpenMemory (bytes.data(), (int32_t) bytes.size()), SYN_OK);
    MSynRegionsWtbl set;
    ASSERT_EQ (set.Initialize(), SYN_OK);
    ASSERT_EQ (set.Load (&reader, 0, 0, 0, 0), SYN_OK);
    ASSERT_EQ (set.GetCount(), 5);
    EXPECT_EQ (set.GetRegion (0)->m_pitchOffset, 0);
    EXPECT_EQ (MSynRegionsWtbl::Accepts (*set.GetRegion (0), 60, 100), SYN_OK);
    EXPECT_EQ (MSynRegionsWtbl::Accepts (*set.GetRegion (0), 60, 101), SYN_OUT_OF_RANGE);
    EXPECT_EQ (set.GetRegion (2048), nullptr);
    // Changes the regions with no second Load call from the test. 1200 * log2 (44100 / 48000) is
    // about -146.7, cut toward zero to -146.
    set.SetSampleRate (48000.0f);
    EXPECT_EQ (set.GetRegion (0)->m_pitchOffset, -146);

    // Room for 3 of the 5 regions: the call fills what fits and still returns SYN_OK, so a full
    // array is not reported as an error.
    std::unique_ptr<MSynRegionWtbl[]> few (new MSynRegionWtbl[3]);
    uint16_t count = 0;
    ASSERT_EQ (reader.FindSf2Zones (0, 0, 0, 0, few.get(), 44100.0f, &count, 3, nullptr), SYN_OK);
    EXPECT_EQ (count, 3);
}
