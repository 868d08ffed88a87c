/*
 * Plays notes from banks: each reader has a cache of presets built for one sample rate, and each
 * part is tied to a reader by index. SelectProgram records a part's request and Resolve turns it
 * into a preset and its regions; NoteOn then starts a voice for the regions that accept the key
 * and velocity. Voices and part selections point into the caches, so code that clears or rebuilds
 * a cache first frees the voices and afterwards runs ResolveParts. Initialize creates the readers,
 * so it has to come before loading a bank.
 */
#include "synth/MSynVoicesWtbl.h"
#include <algorithm>
#include <new>
#include "synth/MSynRegionsWtbl.h"

// The first argument is not read: m_ports starts at 1, so Selection accepts only port 0.
MSynVoicesWtbl::MSynVoicesWtbl (int32_t, int32_t partsPerPort, int32_t voices, int32_t outputs, int32_t buses, int32_t readers)
    : MSynVoices (voices, outputs, buses), m_readerCount (std::clamp (readers, 1, kMaxReaders)), m_ports (1),
      m_partsPerPort (std::clamp (partsPerPort, 1, kMaxParts))
{
}

MSynVoicesWtbl::~MSynVoicesWtbl() = default;

int32_t MSynVoicesWtbl::Initialize()
{
    // One scratch pair serves the whole pool because voices render in turn. It is handed out
    // before the base Initialize passes on the block size, otherwise the voices would allocate
    // private buffers.
    if (m_scratch == nullptr || m_scratchSize != m_blockSize)
    {
        m_scratch.reset (new (std::nothrow) float[(size_t) m_blockSize]());
        m_scratchModulation.reset (new (std::nothrow) int16_t[(size_t) m_blockSize]());
        if (m_scratch == nullptr || m_scratchModulation == nullptr)
            return SYN_NO_BUFFER;
        m_scratchSize = m_blockSize;
    }
    for (int32_t i = 0; i < m_voiceCount; ++i)
    {
        if (m_voices[i] == nullptr)
        {
            m_voices[i].reset (new (std::nothrow) MSynVoiceWtbl (m_outputs, m_buses));
            if (m_voices[i] == nullptr)
                return SYN_NO_OBJECT;
        }
        Voice (i)->SetScratch (m_scratch.get(), m_scratchModulation.get());
    }
    for (int32_t r = 0; r < m_readerCount; ++r)
        if (m_readers[r] == nullptr)
        {
            m_readers[r].reset (new (std::nothrow) MWtblReader());
            if (m_readers[r] == nullptr)
                return SYN_NO_OBJECT;
        }
    return MSynVoices::Initialize();
}

int32_t MSynVoicesWtbl::SetSampleRate (float rate)
{
    // The base applies the same fallback, but the comparison with the cache's rate below needs the
    // final value: 0 must match a cache built at 44100.
    if (rate <= 0.0f)
        rate = 44100.0f;
    const int32_t err = MSynVoices::SetSampleRate (rate);
    for (int32_t r = 0; r < m_readerCount; ++r)
        if (m_readers[r] != nullptr && m_readers[r]->IsOpened() && m_caches[r].GetSampleRate() != rate)
        {
            // Regions carry rate-dependent pitch offsets and LFO periods.
            FreeAllVoices();
            ClearRings();
            m_caches[r].Build (m_readers[r].get(), rate);
            ResolveParts (r);
        }
    return err;
}

int32_t MSynVoicesWtbl::SetBlockSize (int64_t size)
{
    if (size < 1)
        size = 1024;
    if (m_scratch == nullptr || m_scratchSize != size)
    {
        m_scratch.reset (new (std::nothrow) float[(size_t) size]());
        m_scratchModulation.reset (new (std::nothrow) int16_t[(size_t) size]());
        if (m_scratch == nullptr || m_scratchModulation == nullptr)
        {
            // 0 matches no size, so the next call allocates again even if only one of the two
            // buffers failed.
            m_scratchSize = 0;
            return SYN_NO_BUFFER;
        }
        m_scratchSize = size;
    }
    for (int32_t i = 0; i < m_voiceCount; ++i)
        if (m_voices[i] != nullptr)
            Voice (i)->SetScratch (m_scratch.get(), m_scratchModulation.get());
    return MSynVoices::SetBlockSize (size);
}

int32_t MSynVoicesWtbl::LoadBank (int32_t reader, const char* path)
{
    return OpenBank (reader, [path] (MWtblReader& r) { return path != nullptr ? r.Open (path) : SYN_BAD_ARG; });
}

int32_t MSynVoicesWtbl::LoadBankMemory (int32_t reader, const void* data, int32_t size)
{
    return OpenBank (reader, [data, size] (MWtblReader& r) { return r.OpenMemory (data, size); });
}

int32_t MSynVoicesWtbl::OpenBank (int32_t reader, const std::function<int32_t (MWtblReader&)>& open)
{
    if (reader < 0 || reader >= m_readerCount)
        return SYN_BAD_ARG;
    if (m_readers[reader] == nullptr)
        return SYN_NOT_OPEN;
    FreeAllVoices();
    ClearRings();
    m_caches[reader].Clear();
    int32_t err = open (*m_readers[reader]);
    if (err == SYN_OK)
    {
        err = m_caches[reader].Build (m_readers[reader].get(), m_sampleRate);
        // A bank whose cache cannot be built is closed again, so that SetSampleRate, which looks
        // for opened readers, passes it by.
        if (err != SYN_OK)
            m_readers[reader]->Close();
    }
    // Runs on failure too, so that no part keeps a pointer into the cleared cache.
    ResolveParts (reader);
    return err;
}

void MSynVoicesWtbl::UnloadBank (int32_t reader)
{
    if (reader < 0 || reader >= m_readerCount || m_readers[reader] == nullptr)
        return;
    FreeAllVoices();
    ClearRings();
    m_caches[reader].Clear();
    m_readers[reader]->Close();
    ResolveParts (reader);
}

MSynVoicesWtbl::TPartSelection* MSynVoicesWtbl::Selection (const MSynVoiceInfo* info)
{
    if (info == nullptr || info->m_port < 0 || info->m_port >= m_ports || info->m_part < 0 || info->m_part >= m_partsPerPort)
        return nullptr;
    return &m_selection[info->m_port][info->m_part];
}

const MSynPresetCache::TPreset* MSynVoicesWtbl::GetPartPreset (int32_t port, int32_t part) const
{
    if (port < 0 || port >= m_ports || part < 0 || part >= m_partsPerPort)
        return nullptr;
    return m_selection[port][part].preset;
}

void MSynVoicesWtbl::Resolve (TPartSelection& s, int32_t reader)
{
    const MSynPresetCache& cache = m_caches[reader];
    const MSynPresetCache::TPreset* p = cache.Find (s.bankMsb, s.bankLsb, s.program, s.drum);
    // Each step asks for less: bank 8/3 program 40 is tried next as 8/0/40, then 0/0/40 and at
    // last 0/0/0. The drum flag stays the same on the way. A relaxed load is enough, as the flag
    // guards no other data.
    if (p == nullptr && m_presetFallback.load (std::memory_order_relaxed))
    {
        p = cache.Find (s.bankMsb, 0, s.program, s.drum);
        if (p == nullptr)
            p = cache.Find (0, 0, s.program, s.drum);
        if (p == nullptr)
            p = cache.Find (0, 0, 0, s.drum);
    }
    s.preset = p;
    s.regions = p != nullptr ? cache.GetRegions (*p) : nullptr;
}

void MSynVoicesWtbl::ResolveParts (int32_t reader)
{
    // Parts that have not asked for a program are skipped, so loading a bank does not give them a
    // preset by itself.
    for (int32_t port = 0; port < m_ports; ++port)
        for (int32_t part = 0; part < m_partsPerPort; ++part)
            if (m_readerIndex[port][part] == reader && m_selection[port][part].asked)
                Resolve (m_selection[port][part], reader);
}

int32_t MSynVoicesWtbl::SelectProgram (const MSynVoiceInfo* info, uint8_t bankMsb, uint8_t bankLsb, uint8_t program)
{
    TPartSelection* s = Selection (info);
    if (s == nullptr)
        return SYN_BAD_ARG;
    KillPart (info);
    // The request is kept even if nothing matches now, so a bank loaded later into this reader can
    // still satisfy it through ResolveParts.
    s->bankMsb = bankMsb;
    s->bankLsb = bankLsb;
    s->program = program;
    s->drum = info->m_drum;
    s->asked = 1;
    Resolve (*s, m_readerIndex[info->m_port][info->m_part]);
    return s->preset != nullptr ? SYN_OK : SYN_NO_PRESET;
}

// Has two modes: a key of 0 or more matches by key and ignores the class, a key of -1 matches by
// class.
void MSynVoicesWtbl::StealMatching (const MSynVoiceInfo* info, int32_t key, int32_t exclusiveClass)
{
    for (TVoiceList* list : { &m_active, &m_releasing })
        for (int32_t i = 0; i < list->count;)
        {
            const int32_t v = list->index[i];
            const MSynVoiceWtbl& voice = *Voice (v);
            const int32_t s = voice.GetState();
            const bool sounding = s == MSynVoice::kKeyDown || s == MSynVoice::kReleasing || s == MSynVoice::kHeld;
            const bool match = key >= 0 ? voice.GetKey() == key : voice.GetExclusiveClass() == exclusiveClass;
            if (voice.GetInfo() == info && sounding && match)
            {
                StealVoice (v);
                MoveToFree (*list, i);
            }
            else
                ++i;
        }
}

int32_t MSynVoicesWtbl::NoteOn (const MSynVoiceInfo* info)
{
    const TPartSelection* s = Selection (info);
    if (s == nullptr || s->regions == nullptr)
        return SYN_OK;
    int32_t key = info->m_key;
    // The shift serves only the region lookup: key 120 with shift 12 looks for 127. Voices are
    // compared further down by the unshifted info->m_key.
    if (! info->m_drum)
        key = std::clamp (key + info->m_keyShift, 0, 127);
    const int32_t count = s->preset->count;
    bool any = false;
    // Settled before anything is stolen: a note that no region takes leaves the sounding voices
    // alone.
    for (int32_t r = 0; r < count && ! any; ++r)
        any = MSynRegionsWtbl::Accepts (s->regions[r], key, info->m_velocity) == SYN_OK;
    if (! any)
        return SYN_OK;

    // Voices give way once per note, before any of its regions starts: a layered or stereo
    // preset must not steal its own new voices.
    if (info->m_mono && ! info->m_drum)
    {
        if (info->PortamentoApplies())
        {
            bool glides = false;
            // There is no early exit: a layered preset has several voices, and all of them have to
            // glide together. If none of them does, the note starts new voices below.
            for (int32_t i = 0; i < m_active.count; ++i)
                if (Voice (m_active.index[i])->Retarget (info, 255, 255))
                    glides = true;
            if (glides)
                return SYN_OK;
        }
        else
            for (int32_t i = 0; i < m_active.count;)
            {
                const int32_t v = m_active.index[i];
                // Voices on the same key are left to the overlap rule below.
                if (Voice (v)->GetInfo() == info && Voice (v)->GetKey() != info->m_key)
                {
                    StealVoice (v);
                    MoveToFree (m_active, i);
                }
                else
                    ++i;
            }
    }
    if (info->m_overlap == 0)
        StealMatching (info, info->m_key, 0);
    for (int32_t r = 0; r < count; ++r)
    {
        const MSynRegionWtbl& region = s->regions[r];
        if (region.m_exclusiveClass > 0 && MSynRegionsWtbl::Accepts (region, key, info->m_velocity) == SYN_OK)
            StealMatching (info, -1, region.m_exclusiveClass);
    }

    for (int32_t r = 0; r < count; ++r)
    {
        const MSynRegionWtbl& region = s->regions[r];
        if (MSynRegionsWtbl::Accepts (region, key, info->m_velocity) != SYN_OK)
            continue;
        const int32_t v = AllocateVoice (info);
        if (v < 0)
            continue;
        Voice (v)->StartRegion (info, &region);
        ListPush (m_active, v);
    }
    return SYN_OK;
}

int32_t MSynVoicesWtbl::NoteOff (MSynVoiceInfo* info, int32_t previousKey, int32_t releasedKey)
{
    if (info == nullptr)
        return SYN_BAD_ARG;
    const bool mono = info->m_mono && ! info->m_drum;
    // Hold 60, play 64, let go of 64: previousKey is 60 and the voices are moved back to it. 255
    // stands for no key and fails this test.
    if (mono && previousKey < 128)
    {
        bool any = false;
        for (int32_t i = 0; i < m_active.count; ++i)
            if (Voice (m_active.index[i])->Retarget (info, previousKey, releasedKey))
                any = true;
        if (any)
            return SYN_OK;
        // The base hands the record to each voice's Release, so it has to run before m_key becomes
        // the key to return to; NoteOn then reads the new key. The caller's record stays changed.
        const int32_t err = MSynVoices::NoteOff (info, previousKey, releasedKey);
        info->m_key = (uint8_t) previousKey;
        NoteOn (info);
        return err;
    }
    return MSynVoices::NoteOff (info, previousKey, releasedKey);
}
