/*
 * Reads a SoundFont 2 bank in place and turns one preset at a time into playable regions. Open and
 * Attach load the image and run ParseChunks, whose walk reports chunks to OnChunk; the chunk
 * pointers kept there and a bank/program table then serve the lookups. FindSf2Zones walks the
 * preset's zones and, under each, the zones of its instrument; ReadZone collects their generators,
 * and FillSf2Voice merges both levels and converts them for the output rate. Chunk and region
 * pointers lead into the image, so regions must not be used after Close.
 */
#include "synth/MWtblReaderSf2.h"
#include "synth/MSynRegionWtbl.h"
#include "synth/MSynRegionsWtbl.h"
#include <bit>
#include <cmath>
#include <cstring>
#include <algorithm>

static_assert (std::endian::native == std::endian::little, "sample data is used in place as little-endian int16");

namespace
{
// Bytes per record, in the same order as kChunkIds. Sample data has no records; its 0 is never
// used as a divisor because OnChunk's loop starts at kPhdr.
constexpr uint32_t kRecordSize[MWtblReaderSf2::kChunkCount] = { 0, 38, 4, 10, 4, 22, 4, 10, 4, 46 };
constexpr uint32_t kChunkIds[MWtblReaderSf2::kChunkCount] = {
    SynFourCC ("smpl"), SynFourCC ("phdr"), SynFourCC ("pbag"), SynFourCC ("pmod"), SynFourCC ("pgen"),
    SynFourCC ("inst"), SynFourCC ("ibag"), SynFourCC ("imod"), SynFourCC ("igen"), SynFourCC ("shdr")
};

// Banks 0 to 128 with 128 programs each, indexed as bank * 128 + program; the drum bank's program
// 0 is slot 16384.
constexpr size_t kPresetSlots = 129 * 128;
constexpr int kGenInstrument = 41, kGenKeyRange = 43, kGenVelRange = 44, kGenSampleId = 53;

// Records are assembled byte by byte, so they may start at any address in the image.
uint16_t U16 (const uint8_t* p) { return (uint16_t) (p[0] | (p[1] << 8)); }
int16_t S16 (const uint8_t* p) { return (int16_t) U16 (p); }
uint32_t U32 (const uint8_t* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

int32_t Clamp (int32_t v, int32_t lo, int32_t hi) { return std::min (std::max (v, lo), hi); }

// Limits a generator value to its working range; numbers without a case pass unchanged. Ranges
// hold the low bound in the low byte and the high bound in the high byte: 0x903C means 60 to 144
// and becomes 60 to 127.
int16_t ClampGenerator (int32_t n, int32_t v)
{
    switch (n)
    {
        case 0: case 4: v = std::max (v, 0); break;
        case 1: case 12: v = std::min (v, 0); break;
        case 5: case 6: case 7: case 10: case 11: v = Clamp (v, -12000, 12000); break;
        case 8: v = Clamp (v, 1500, 13500); break;
        case 9: v = Clamp (v, 0, 960); break;
        case 13: v = Clamp (v, -960, 960); break;
        case 15: case 16: v = Clamp (v, 0, 1000); break;
        case 17: v = Clamp (v, -1000, 1000); break;
        case 21: case 23: case 25: case 27: case 33: case 35: v = Clamp (v, -12000, 5000); break;
        case 22: case 24: v = Clamp (v, -16000, 4500); break;
        case 26: case 28: case 30: case 34: case 36: case 38: v = Clamp (v, -12000, 8000); break;
        case 29: v = Clamp (v, 0, 1000); break;
        case 31: case 32: case 39: case 40: v = Clamp (v, -1200, 1200); break;
        case 37: case 48: v = Clamp (v, 0, 1440); break;
        case 43: case 44:
        {
            int32_t lo = v & 0xFF, hi = (v >> 8) & 0xFF;
            hi = std::min (hi, 127);
            // An inverted range, such as 72 to 60, collapses to 0 to 0 and matches only the value
            // 0.
            if (hi < lo)
                lo = hi = 0;
            v = lo | (hi << 8);
            break;
        }
        case 46: case 47: v = Clamp (v, -1, 127); break;
        case 51: v = Clamp (v, -120, 120); break;
        case 52: v = Clamp (v, -99, 99); break;
        case 56: v = Clamp (v, 0, 1200); break;
        default: break;
    }
    return (int16_t) v;
}

// Both bounds are inclusive, so 0 to 60 and 60 to 127 overlap at 60.
bool RangesOverlap (int16_t a, int16_t b)
{
    const int aLo = a & 0xFF, aHi = (a >> 8) & 0xFF, bLo = b & 0xFF, bHi = (b >> 8) & 0xFF;
    return std::max (aLo, bLo) <= std::min (aHi, bHi);
}

// 0 when the instrument zone can play under the preset zone.
int32_t ZonesOverlap (const MWtblReaderSf2::TGenSet& y, const MWtblReaderSf2::TGenSet& z)
{
    // A preset zone that sets no range places no limit. Disjoint zones have to be dropped here,
    // because MergeGenerator turns an empty intersection into 0 to 0, which would still sound on
    // key 0.
    if (z.set[kGenKeyRange] && ! RangesOverlap (y.amount[kGenKeyRange], z.amount[kGenKeyRange]))
        return -1;
    if (z.set[kGenVelRange] && ! RangesOverlap (y.amount[kGenVelRange], z.amount[kGenVelRange]))
        return -1;
    return 0;
}
}

MWtblReaderSf2::~MWtblReaderSf2()
{
    MWtblReaderSf2::Close();
}

int32_t MWtblReaderSf2::CheckFormType (uint32_t formType)
{
    return formType == SynFourCC ("sfbk") ? SYN_OK : SYN_NOT_RIFF;
}

int32_t MWtblReaderSf2::Open (const char* path)
{
    Close();
    int32_t err = MFileMem::Open (path);
    if (err == SYN_OK)
        err = ParseChunks();
    // A parse can fail after some chunks were recorded; closing drops the image together with the
    // pointers into it.
    if (err != SYN_OK)
        Close();
    return err;
}

int32_t MWtblReaderSf2::Attach (const void* data, int32_t size)
{
    Close();
    int32_t err = MFileMem::Attach (data, size);
    if (err == SYN_OK)
        err = ParseChunks();
    if (err != SYN_OK)
        Close();
    return err;
}

// The chunk pointers and the preset table describe the image being released, so they go with it,
// and m_opened at 0 makes FindPreset refuse.
void MWtblReaderSf2::Close()
{
    MFileMem::Close();
    for (auto& c : m_chunks)
        c = TChunk();
    m_opened = 0;
    m_presetOfSlot.clear();
}

// Collects the chunks, checks that the needed ones are present and builds the preset table.
// m_opened is set last, so a bank that fails on the way never counts as open.
int32_t MWtblReaderSf2::ParseChunks()
{
    for (auto& c : m_chunks)
        c = TChunk();
    m_opened = 0;
    int32_t err = Parse (this, nullptr);
    if (err != SYN_OK)
        return err;
    // A bank without these chunks has nothing to play.
    for (int c = 0; c < kChunkCount; ++c)
        if (c != kPmod && c != kImod && m_chunks[c].data == nullptr)
            return SYN_NOT_SF2;
    // a synthesizer looks up every bank and program when it loads: one pass instead of one each
    const TChunk& phdr = m_chunks[kPhdr];
    m_presetOfSlot.assign (kPresetSlots, -1);
    // The last preset header only marks the end of the list. Writing the test as i + 1 < count
    // also keeps a count of 0 from wrapping round.
    for (uint32_t i = 0; i + 1 < phdr.count; ++i)
    {
        const uint8_t* rec = phdr.data + i * 38;
        const uint32_t program = U16 (rec + 20), bank = U16 (rec + 22);
        // The first header wins when two share a bank and program. Headers outside the table are
        // left out here and found by FindPreset's scan.
        if (program < 128 && bank <= 128 && m_presetOfSlot[bank * 128 + program] < 0)
            m_presetOfSlot[bank * 128 + program] = (int32_t) i;
    }
    m_opened = 1;
    return SYN_OK;
}

int32_t MWtblReaderSf2::OnChunk (uint32_t parentId, uint32_t chunkId, int64_t position, int64_t length,
                                 int32_t, void*)
{
    // The walk has already checked that the chunk lies inside the image.
    const uint8_t* data = GetData() + position;
    if (parentId == SynFourCC ("sdta") && chunkId == SynFourCC ("smpl"))
    {
        // An odd address cannot be read as int16 in place, so the load is refused instead of
        // copying the samples.
        if (((uintptr_t) data & 1) != 0)
            return SYN_BAD_ARG; // int16 samples are read in place
        m_chunks[kSmpl] = { data, 0, (uint32_t) length };
    }
    else if (parentId == SynFourCC ("pdta"))
    {
        // The division drops a trailing partial record: 77 bytes of preset headers count as 2
        // records of 38. If a chunk appears twice, the later one replaces the earlier.
        for (int c = kPhdr; c < kChunkCount; ++c)
            if (chunkId == kChunkIds[c])
                m_chunks[c] = { data, (uint32_t) length / kRecordSize[c], (uint32_t) length };
    }
    else if (parentId == SynFourCC ("INFO") && chunkId == SynFourCC ("INAM"))
    {
        char name[128] = {};
        // At most 127 bytes are copied into the zeroed buffer, so the name stays terminated even
        // when the chunk carries no zero.
        std::memcpy (name, data, (size_t) std::min<int64_t> (length, 127));
        SetName (name);
    }
    return SYN_OK;
}

int32_t MWtblReaderSf2::GetPresetCount()
{
    // The end marker is not a preset, hence one less than the record count.
    return m_opened && m_chunks[kPhdr].count > 0 ? (int32_t) m_chunks[kPhdr].count - 1 : 0;
}

// Bank files carry a single bank number, so only the MSB can select one and a nonzero LSB finds
// nothing. Drums live in bank 128 and are found only with MSB 0. outIndex is written only on
// success.
int32_t MWtblReaderSf2::FindPreset (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum, int32_t* outIndex)
{
    if (! m_opened)
        return SYN_NOT_OPEN;
    if (bankLsb != 0)
        return SYN_NO_PRESET;
    int32_t bank = bankMsb;
    if (drum)
    {
        if (bankMsb != 0)
            return SYN_NO_PRESET;
        bank = 128;
    }
    const TChunk& phdr = m_chunks[kPhdr];
    if (phdr.count < 2)
        return SYN_NO_PRESET;
    if (bank >= 0 && bank <= 128 && program >= 0 && program < 128 && m_presetOfSlot.size() == kPresetSlots)
    {
        const int32_t i = m_presetOfSlot[(size_t) (bank * 128 + program)];
        if (i < 0)
            return SYN_NO_PRESET;
        if (outIndex != nullptr)
            *outIndex = i;
        return SYN_OK;
    }
    // Reached for numbers the table cannot hold, such as bank 200. It skips the end marker and
    // takes the first match, as the table does.
    for (uint32_t i = 0; i + 1 < phdr.count; ++i)
    {
        const uint8_t* rec = phdr.data + i * 38;
        if (U16 (rec + 22) == bank && U16 (rec + 20) == program)
        {
            if (outIndex != nullptr)
                *outIndex = (int32_t) i;
            return SYN_OK;
        }
    }
    return SYN_NO_PRESET;
}

// Without a usable destination this still returns the result of the lookup, so it can serve as a
// test for a preset's presence.
int32_t MWtblReaderSf2::GetPresetName (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum,
                                       char* destination, int32_t length)
{
    int32_t index = 0;
    const int32_t err = FindPreset (bankMsb, bankLsb, program, drum, &index);
    if (err != SYN_OK || destination == nullptr || length <= 0)
        return err;
    std::memset (destination, 0, (size_t) length);
    const uint8_t* name = m_chunks[kPhdr].data + index * 38;
    // Names have up to 20 bytes and need no terminator, so a destination of at least 21 is what
    // guarantees a closing zero. Bytes from 128 up become question marks.
    for (int32_t i = 0; i < std::min (length, 20); ++i)
        destination[i] = name[i] >= 128 ? '?' : (char) name[i];
    return SYN_OK;
}

// Both levels get the same default amounts, but only the instrument's count as set. A preset
// amount is an offset, and MergeGenerator must add it only where the bank really gives one.
void MWtblReaderSf2::InitGenSet (TGenSet& g, bool instrument)
{
    g.global = 1;
    for (int n = 0; n < TGenSet::kCount; ++n)
    {
        g.amount[n] = 0;
        g.set[n] = instrument ? 1 : 0;
    }
    g.amount[8] = 13500;
    // Times are in timecents: -12000 is 2 to the power -10 seconds, about 1 ms.
    for (int n : { 21, 23, 25, 26, 27, 28, 30, 33, 34, 35, 36, 38 })
        g.amount[n] = -12000;
    g.amount[kGenKeyRange] = (int16_t) (127 << 8);
    g.amount[kGenVelRange] = (int16_t) (127 << 8);
    // -1 stands for no override; FillSf2Voice then takes the root key from the sample header.
    g.amount[46] = g.amount[47] = g.amount[58] = -1;
    g.amount[56] = 100;
}

// Starts from a copy of the global zone and lays the bag's own generators over it. The zone counts
// as global until its terminal generator is met: the instrument for a preset zone, the sample for
// an instrument zone. An empty or out-of-range bag therefore comes back as an unchanged global
// zone, which the caller can store again without effect.
void MWtblReaderSf2::ReadZone (bool instrument, uint32_t bag, const TGenSet& global, TGenSet& zone) const
{
    const TChunk& bags = m_chunks[instrument ? kIbag : kPbag];
    const TChunk& gens = m_chunks[instrument ? kIgen : kPgen];
    const int terminal = instrument ? kGenSampleId : kGenInstrument;
    zone = global;
    if (bag >= bags.count)
        return;
    uint32_t first = U16 (bags.data + bag * 4);
    // A bag's generators end where the next bag's begin; the clip to the chunk's count keeps
    // damaged indices inside the image.
    uint32_t last = bag + 1 < bags.count ? U16 (bags.data + (bag + 1) * 4) : gens.count;
    last = std::min (last, gens.count);
    for (uint32_t i = first; i < last; ++i)
    {
        const uint8_t* rec = gens.data + i * 4;
        const uint16_t n = U16 (rec);
        const int16_t amount = S16 (rec + 2);
        if (n == kGenKeyRange)
            zone = global; // a key range starts the zone afresh
        // Numbers beyond the arrays are skipped before they are used as an index.
        if (n >= TGenSet::kCount)
            continue;
        zone.amount[n] = amount;
        zone.set[n] = 1;
        // The terminal generator closes the zone; what follows it in the bag is ignored.
        if (n == terminal)
        {
            zone.global = 0;
            break;
        }
    }
}

// Combines preset p and instrument i for one generator in three ways. Sample offsets, loop mode,
// root key and the like come from the instrument alone; ranges are intersected, so 36 to 72 with
// 60 to 127 gives 60 to 72; the others are added. The limit applies to the result: pan 800 plus
// 400 becomes 1000.
int16_t MWtblReaderSf2::MergeGenerator (int32_t n, const TGenSet& p, const TGenSet& i)
{
    int32_t v = i.amount[n];
    switch (n)
    {
        case 0: case 1: case 2: case 3: case 4: case 12: case 45: case 46: case 47: case 50: case 54: case 57: case 58:
            break;
        case kGenKeyRange: case kGenVelRange:
            if (p.set[n])
            {
                const int32_t a = p.amount[n], b = i.amount[n];
                const int32_t lo = std::max (a & 0xFF, b & 0xFF), hi = std::min ((a >> 8) & 0xFF, (b >> 8) & 0xFF);
                v = hi < lo ? 0 : (lo | (hi << 8));
            }
            break;
        default:
            if (p.set[n])
                v = (int16_t) (v + p.amount[n]);
            break;
    }
    return ClampGenerator (n, v);
}

// Maps a magnitude of 349 to 13332 cents linearly onto 0 to 127 and restores the sign: 6840 gives
// 63 and -6840 gives -63.
int32_t MWtblReaderSf2::CentsToIndex (int32_t c)
{
    const int32_t a = std::abs (c);
    int32_t r;
    if (a < 349)
        r = 0;
    else if (a > 13332)
        r = 127;
    else
        r = (int32_t) (((float) a - 348.682f) * 127.0f / 12983.994f);
    return c < 0 ? -r : r;
}

// Piecewise scale for a rate in Hz: 0 to 9.51 takes indices 0 to 96, and the rest up to 20 shares
// the last 31. 5 Hz gives 50.
int32_t MWtblReaderSf2::RateToIndex (float f)
{
    if (f < 0.0f)
        return 0;
    if (f < 9.51f)
        return (int32_t) (f * 96.0f / 9.51f + 0.5f);
    if (f < 20.0f)
        return (int32_t) ((f - 9.51f) * 31.0f / 10.49f + 96.0f + 0.5f);
    return 127;
}

// Piecewise scale, finest at small depths: 93 cents reach index 98, 300 reach 121 and 600 reach
// 127. It expects a magnitude, so the caller removes the sign and puts it back.
int32_t MWtblReaderSf2::DepthToIndex (int32_t c)
{
    const float x = (float) c;
    if (c < 93)
        return (int32_t) (x * 98.0f / 93.0f + 0.5f);
    if (c < 144)
        return (int32_t) ((x - 93.0f) * 14.0f / 51.0f + 98.0f + 0.5f);
    if (c < 300)
        return (int32_t) ((x - 144.0f) * 9.0f / 156.0f + 112.0f + 0.5f);
    if (c < 600)
        return (int32_t) ((x - 300.0f) * 6.0f / 300.0f + 121.0f + 0.5f);
    return 127;
}

int16_t MWtblReaderSf2::ToCentibels (float x)
{
    // Silence has no finite logarithm, so gains near zero get a fixed 960.
    if (x < 0.00001f)
        return 960;
    return (int16_t) (-200.0f * std::log10 (x));
}

// Converts one pair of preset and instrument zones into a region. Every check that returns false
// comes before the first write to r, so a rejected sample leaves the record untouched for the next
// zone.
bool MWtblReaderSf2::FillSf2Voice (MSynRegionWtbl& r, const TGenSet& p, const TGenSet& i,
                                   int32_t sampleIndex, float rate) const
{
    const TChunk& shdr = m_chunks[kShdr];
    const TChunk& smpl = m_chunks[kSmpl];
    if (sampleIndex < 0 || (uint32_t) sampleIndex >= shdr.count || rate <= 0.0f)
        return false;
    const uint8_t* s = shdr.data + (uint32_t) sampleIndex * 46;
    // Signed 64-bit positions let the offsets below be added and compared without wrapping.
    const int64_t sStart = U32 (s + 20), sEnd = U32 (s + 24), sLoopStart = U32 (s + 28), sLoopEnd = U32 (s + 32);
    const uint32_t sRate = U32 (s + 36);
    const int32_t recordedKey = s[40];
    const int32_t correction = (int8_t) s[41];
    const int64_t sampleCount = smpl.size / 2;
    // A header that points outside the sample data, or a rate of 0, cannot be played.
    if (sRate == 0 || sStart >= sEnd || sEnd > sampleCount)
        return false;

    auto g = [&] (int n) { return (int32_t) MergeGenerator (n, p, i); };
    // A coarse step is 32768 samples: coarse 2 with fine -100 moves a loop point by 65436. The
    // limits let the start move only forward and the end only back.
    auto offset = [&] (int coarse, int fine) {
        return (int64_t) ClampGenerator (coarse, i.amount[coarse]) * 32768 + ClampGenerator (fine, i.amount[fine]);
    };

    int64_t start = sStart + offset (4, 0);
    int64_t end = sEnd + offset (12, 1);
    int64_t loopStart = sLoopStart + offset (45, 2);
    int64_t loopEnd = sLoopEnd + offset (50, 3);
    // One position out of order discards all the offsets together. With a loop ending at 4000 and
    // a sample end of 5000, an end offset of -1500 would cut into the loop, so the header's
    // positions are used.
    if (start > loopStart || loopStart > loopEnd || loopEnd > end || start > sEnd || end < sStart
        || start < 0 || end > sampleCount || start >= end)
    {
        start = sStart;
        end = sEnd;
        loopStart = sLoopStart;
        loopEnd = sLoopEnd;
    }

    const int32_t modes = g (54);
    // Bit 1 counts only together with bit 0: modes 1 and 3 are kept, while 2 becomes 0, no loop.
    r.m_loopMode = (uint16_t) ((modes & 1) ? ((modes & 2) | 1) : 0);
    // The header's own loop may be unusable too: then the region plays without a loop.
    if (loopStart < start || loopEnd > end || loopStart >= loopEnd)
    {
        r.m_loopMode = 0;
        loopStart = start;
        loopEnd = end;
    }
    const int16_t* data = reinterpret_cast<const int16_t*> (smpl.data);
    r.m_sampleStart = data + start;
    r.m_sampleEnd = data + end;
    r.m_loopStart = data + loopStart;
    r.m_loopEnd = data + loopEnd;

    // The default cutoff of 13500 gives index 127 and is stored as 110; the lowest, 1500, gives 11
    // and is stored as -6.
    r.m_cutoffIndex = (int8_t) (CentsToIndex (g (8)) - 17);
    r.m_resonance = (int16_t) g (9);
    r.m_velocityToCutoff = 17;
    r.m_modEnvToCutoff = (int8_t) CentsToIndex (g (11));
    r.m_modLfoToCutoff = (int8_t) CentsToIndex (g (10));

    r.m_modLfoToPitch = (int16_t) g (5);
    r.m_modLfoToVolume = (int16_t) g (13);
    r.m_modLfoDelay = g (21);
    // A quarter of the LFO period in output samples: generator value 0 is 8.176 Hz, which at 48000
    // gives 1467. The floor of 0.001 Hz bounds the period at the slowest settings.
    r.m_modLfoQuarterPeriod = (int64_t) (rate / std::max (0.001f, 8.176f * (float) std::pow (2.0, g (22) / 1200.0)) * 0.25f);

    const int32_t vibDepth = g (6);
    const int32_t depthIndex = DepthToIndex (std::abs (vibDepth));
    r.m_vibDepthIndex = (int8_t) (vibDepth < 0 ? -depthIndex : depthIndex);
    r.m_vibDelayIndex = MSynRegionsWtbl::LfoDelayIndex (g (23));
    r.m_vibRateIndex = (uint8_t) RateToIndex (8.176f * (float) std::pow (2.0, g (24) / 1200.0));

    // Reads eight consecutive generators, from first to first + 7, so the modulation envelope (25)
    // and the volume envelope (33) share one conversion.
    auto envelope = [&] (int first, int32_t& delay, int32_t& attack, int32_t& hold, int32_t& decay, int16_t& sustain,
                         int32_t& release, int32_t& holdSlope, int32_t& decaySlope) {
        delay = g (first);
        attack = g (first + 1);
        hold = g (first + 2);
        decay = g (first + 3);
        sustain = (int16_t) g (first + 4);
        release = g (first + 5);
        holdSlope = decaySlope = 0;
        // Key scaling is neutral at key 60. For k = 50 the hold grows by 3000 and the slope is
        // -6400; taken as 128ths per key, that is -50 per key, which cancels the 3000 at key 60.
        if (const int32_t k = g (first + 6); k != 0)
        {
            hold += 60 * k;
            holdSlope = -128 * k;
        }
        if (const int32_t k = g (first + 7); k != 0)
        {
            decay += 60 * k;
            decaySlope = -128 * k;
        }
    };
    envelope (25, r.m_modDelay, r.m_modAttack, r.m_modHold, r.m_modDecay, r.m_modSustain, r.m_modRelease,
              r.m_modHoldKeySlope, r.m_modDecayKeySlope);
    r.m_modEnvToPitch = (int16_t) g (7);
    envelope (33, r.m_volDelay, r.m_volAttack, r.m_volHold, r.m_volDecay, r.m_volSustain, r.m_volRelease,
              r.m_volHoldKeySlope, r.m_volDecayKeySlope);

    const int32_t keys = g (kGenKeyRange), vels = g (kGenVelRange);
    r.m_keyLow = (uint8_t) (keys & 0xFF);
    r.m_keyHigh = (uint8_t) ((keys >> 8) & 0xFF);
    r.m_velLow = (uint8_t) (vels & 0xFF);
    r.m_velHigh = (uint8_t) ((vels >> 8) & 0xFF);

    // The ratio of the sample's rate to the output rate in cents, 0.30103 being log10 of 2. A
    // 44100 sample at 48000 gives -146, so the region is right only for the rate it was prepared
    // with.
    const int32_t rateCents = (int32_t) (std::log10 ((float) sRate / rate) / 0.30103f * 1200.0f);
    r.m_pitchOffset = (int16_t) Clamp (g (51) * 100 + g (52) + correction + rateCents, -32768, 32767);
    r.m_scaleTuning = (int16_t) g (56);
    // An override from the instrument wins; otherwise the header's recorded key is used, or -1
    // when that is above 127.
    const int32_t root = g (58);
    if (root >= 0 && root <= 127)
        r.m_rootKey = (int8_t) root;
    else
        r.m_rootKey = (int8_t) (recordedKey > 127 ? -1 : recordedKey);

    // Pan runs from -1000 to 1000 and becomes an attenuation per side: centre gives 60 on both,
    // and fully left gives 0 on the left and 960 on the right.
    const int32_t pan = g (17);
    r.m_panLeft = ToCentibels ((float) (1000 - pan) / 2000.0f);
    r.m_panRight = ToCentibels ((float) (1000 + pan) / 2000.0f);
    // Only four tenths of the bank's attenuation is applied: 100 becomes 40.
    r.m_attenuation = (int16_t) (g (48) * 4 / 10);
    r.m_exclusiveClass = (int16_t) g (57);
    return true;
}

int32_t MWtblReaderSf2::FindSf2Zones (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum,
                                      MSynRegionWtbl* regions, float sampleRate, uint16_t* outCount,
                                      uint16_t capacity, char* outName)
{
    int32_t preset = 0;
    const int32_t err = FindPreset (bankMsb, bankLsb, program, drum, &preset);
    if (err != SYN_OK)
        return err;
    const TChunk& phdr = m_chunks[kPhdr];
    const TChunk& inst = m_chunks[kInst];
    const TChunk& ibag = m_chunks[kIbag];
    const uint8_t* ph = phdr.data + (uint32_t) preset * 38;
    if (outName != nullptr)
        std::memcpy (outName, ph, 20);

    uint16_t count = 0;
    // With no regions array, a caller can still fetch the name; the count is then 0.
    if (regions == nullptr)
        capacity = 0;
    TGenSet global, zone, instGlobal, instZone;
    InitGenSet (global, false);
    const uint32_t bagFirst = U16 (ph + 24);
    // The next header gives the end of this preset's bags. Reading it is possible for the last
    // preset too, because FindPreset never returns the end marker that follows.
    const uint32_t bagLast = std::min<uint32_t> (U16 (ph + 38 + 24), m_chunks[kPbag].count);
    for (uint32_t bag = bagFirst; bag < bagLast && count < capacity; ++bag)
    {
        ReadZone (false, bag, global, zone);
        if (zone.global)
        {
            // A zone without an instrument plays nothing itself and supplies the defaults for the
            // zones after it.
            global = zone;
            continue;
        }
        // Amounts are stored signed; the cast restores indices above 32767.
        const uint32_t instrument = (uint16_t) zone.amount[kGenInstrument];
        if (instrument >= inst.count)
            continue; // names no instrument of this bank
        const uint32_t ibagFirst = U16 (inst.data + instrument * 22 + 20);
        uint32_t ibagLast = instrument + 1 < inst.count ? U16 (inst.data + (instrument + 1) * 22 + 20) : ibag.count;
        ibagLast = std::min (ibagLast, ibag.count);
        // Defaults start afresh for each instrument, so one instrument's global zone does not
        // reach the next.
        InitGenSet (instGlobal, true);
        for (uint32_t b = ibagFirst; b < ibagLast && count < capacity; ++b)
        {
            ReadZone (true, b, instGlobal, instZone);
            if (instZone.global)
            {
                instGlobal = instZone;
                continue;
            }
            if (ZonesOverlap (instZone, zone) != 0)
                continue;
            const int32_t sample = (uint16_t) instZone.amount[kGenSampleId];
            // The count moves on only after a successful fill, which keeps the regions contiguous.
            // Both loops stop at capacity, and zones beyond it are left out without an error.
            if (FillSf2Voice (regions[count], zone, instZone, sample, sampleRate))
                ++count;
        }
    }
    if (outCount != nullptr)
        *outCount = count;
    return SYN_OK;
}
