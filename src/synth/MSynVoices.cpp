/*
 * Takes each voice through a cycle of lists: Initialize puts the indices in the free list,
 * AllocateVoice draws one for NoteOn, NoteOff moves it from active to releasing, and RenderList
 * hands it back once RenderVoice reports the end. Stealing cuts the cycle short: StealVoice
 * renders the end of the voice ahead of time into the rings, and RenderBlock copies the rings out
 * before the remaining voices mix on top. Lists and ring position are plain shared state, so note
 * calls and Render must not overlap. Until Initialize has run, the lists are empty and no note can
 * start.
 */
#include "synth/MSynVoices.h"
#include <algorithm>
#include <cstring>
#include <new>

MSynVoices::MSynVoices (int32_t voices, int32_t outputs, int32_t buses)
    : m_outputs (std::clamp (outputs, 1, 2)), m_buses (std::clamp (buses, 1, kMaxBuses)),
      m_voiceCount (std::clamp (voices, 1, kMaxVoices))
{
}

MSynVoices::~MSynVoices() = default;

// New entries go to the end, so position 0 holds the one that has waited longest. AllocateVoice
// relies on this order.
int32_t MSynVoices::ListPush (TVoiceList& list, int32_t index)
{
    if (list.count >= list.capacity || list.count >= kMaxVoices)
        return SYN_LIST_FULL;
    list.index[list.count++] = index;
    return SYN_OK;
}

int32_t MSynVoices::ListRemoveAt (TVoiceList& list, int32_t pos)
{
    if (list.count <= 0)
        return SYN_LIST_EMPTY;
    if (pos < 0 || pos >= list.count)
        return SYN_BAD_ARG;
    // Closing the gap keeps the order of the rest. With count 5 and pos 1 three entries move down;
    // at the last position the length is 0 and nothing moves.
    std::memmove (&list.index[pos], &list.index[pos + 1], sizeof (int32_t) * (size_t) (list.count - pos - 1));
    --list.count;
    return SYN_OK;
}

int32_t MSynVoices::Initialize()
{
    // Filled slots are kept, so a subclass can put its own voice type there before calling this,
    // as MSynVoicesWtbl does.
    for (int32_t i = 0; i < m_voiceCount; ++i)
        if (m_voices[i] == nullptr)
        {
            m_voices[i].reset (new (std::nothrow) MSynVoice (m_outputs, m_buses));
            if (m_voices[i] == nullptr)
                return SYN_NO_OBJECT;
        }
    if (m_polyLimit < 0)
        m_polyLimit = m_voiceCount;
    for (int32_t i = 0; i < m_voiceCount; ++i)
    {
        const int32_t err = m_voices[i]->Initialize();
        if (err != SYN_OK)
            return err;
    }
    // Capacities come before the pushes, as ListPush refuses everything at capacity 0. Each list
    // can hold all m_polyLimit indices, so a voice moving between lists finds room.
    m_free.capacity = m_active.capacity = m_releasing.capacity = m_polyLimit;
    m_active.count = m_releasing.count = 0;
    m_free.count = 0;
    for (int32_t i = 0; i < m_polyLimit; ++i)
        ListPush (m_free, i);
    if (m_reverb == nullptr)
        m_reverb.reset (new (std::nothrow) MEftRev());
    if (m_chorus == nullptr)
        m_chorus.reset (new (std::nothrow) MEftCho());
    if (m_reverb == nullptr || m_chorus == nullptr)
        return SYN_NO_OBJECT;
    int32_t err = m_reverb->Reset();
    if (err == SYN_OK)
        err = m_chorus->Reset();
    const float rate = m_sampleRate;
    m_sampleRate = 0.0f; // apply in full
    // The qualified calls bypass the virtual overrides: a subclass does its own setup around this
    // method, not from inside it.
    if (err == SYN_OK)
        err = MSynVoices::SetSampleRate (rate);
    if (err == SYN_OK)
        err = MSynVoices::SetBlockSize (m_blockSize);
    ClearRings();
    return err;
}

void MSynVoices::ClearRings()
{
    for (int32_t b = 0; b < m_buses; ++b)
        if (m_rings[b] != nullptr)
            std::fill_n (m_rings[b].get(), m_ringLength, 0.0f);
    m_ringPos = 0;
    m_ringInUse = 0;
    m_ringPending = 0;
}

// Indices from m_polyLimit up stay out of the lists. The rings are untouched, so callers that want
// silence follow with ClearRings.
void MSynVoices::FreeAllVoices()
{
    for (int32_t i = 0; i < m_voiceCount; ++i)
        if (m_voices[i] != nullptr)
            m_voices[i]->SetState (MSynVoice::kFree);
    m_active.count = m_releasing.count = m_free.count = 0;
    for (int32_t i = 0; i < m_polyLimit; ++i)
        ListPush (m_free, i);
}

template <typename F>
int32_t MSynVoices::ApplyToVoicesAndEffects (F f)
{
    int32_t err = SYN_OK;
    for (int32_t i = 0; i < m_voiceCount; ++i)
        if (m_voices[i] != nullptr)
        {
            const int32_t r = f (*m_voices[i]);
            if (err == SYN_OK)
                err = r;
        }
    if (m_reverb != nullptr && err == SYN_OK)
        err = f (*m_reverb);
    if (m_chorus != nullptr && err == SYN_OK)
        err = f (*m_chorus);
    return err;
}

int32_t MSynVoices::SetSampleRate (float rate)
{
    if (rate <= 0.0f)
        rate = 44100.0f;
    const bool changed = rate != m_ringSampleRate;
    // One hundredth of a second, rounded down: 44100 gives 441 and 22050 gives 220. The floor of 1
    // keeps the modulo in RenderBlock from dividing by zero.
    m_ringLength = std::max<int64_t> (1, (int64_t) (rate / 100.0f));
    for (int32_t b = 0; b < m_buses; ++b)
        if (changed || m_rings[b] == nullptr)
        {
            m_rings[b].reset (new (std::nothrow) float[(size_t) m_ringLength]());
            if (m_rings[b] == nullptr)
                return SYN_NO_BUFFER;
        }
    if (changed)
    {
        // The old read position may lie outside the new ring.
        m_ringPos = 0;
        m_ringInUse = 0;
        m_ringPending = 0;
    }
    m_ringSampleRate = rate;
    m_sampleRate = rate;
    return ApplyToVoicesAndEffects ([rate] (auto& block) { return block.SetSampleRate (rate); });
}

int32_t MSynVoices::SetBlockSize (int64_t size)
{
    if (size < 1)
        size = 1024;
    const bool changed = size != m_blockSize;
    // The first m_outputs buses render straight into the caller's channels; only the send buses
    // behind them need memory of their own.
    for (int32_t b = m_outputs; b < m_buses; ++b)
        if (changed || m_sendBuffers[b] == nullptr)
        {
            m_sendBuffers[b].reset (new (std::nothrow) float[(size_t) size]());
            if (m_sendBuffers[b] == nullptr)
                return SYN_NO_BUFFER;
        }
    m_blockSize = size;
    return ApplyToVoicesAndEffects ([size] (auto& block) { return block.SetBlockSize (size); });
}

int32_t MSynVoices::SelectProgram (const MSynVoiceInfo* info, uint8_t, uint8_t, uint8_t)
{
    KillPart (info);
    return SYN_OK;
}

int32_t MSynVoices::NoteOn (const MSynVoiceInfo* info)
{
    // The returned index is in no list at this point and must be pushed, or the pool would lose
    // the voice. Without a voice the note is dropped, which still counts as success.
    const int32_t v = AllocateVoice (info);
    if (v < 0)
        return SYN_OK;
    m_voices[v]->Start (info);
    return ListPush (m_active, v);
}

int32_t MSynVoices::NoteOff (MSynVoiceInfo* info, int32_t, int32_t)
{
    int32_t err = SYN_OK;
    for (int32_t i = 0; i < m_active.count;)
    {
        const int32_t v = m_active.index[i];
        // After a removal i stays put, because the next entry has slid into its place; stepping on
        // would skip that voice. The other list loops work the same way.
        if (m_voices[v]->Release (info, 0))
        {
            if (const int32_t r = ListPush (m_releasing, v); r != SYN_OK)
                err = r;
            if (const int32_t r = ListRemoveAt (m_active, i); r != SYN_OK)
                err = r;
        }
        else
            ++i;
    }
    return err;
}

void MSynVoices::MoveToFree (TVoiceList& list, int32_t pos)
{
    // Read the index first: the removal overwrites this slot with the entry after it.
    const int32_t v = list.index[pos];
    ListRemoveAt (list, pos);
    ListPush (m_free, v);
}

// Leaves the lists alone: the caller has to take the index out of its list afterwards, as KillPart
// and AllocateVoice do.
void MSynVoices::StealVoice (int32_t index)
{
    MSynVoice* voice = m_voices[index].get();
    if (voice->GetState() == MSynVoice::kFree)
        return;
    const int64_t n = std::min (voice->BeginSteal(), m_ringLength);
    if (n > 0)
    {
        m_ringInUse = 1;
        // Tails may overlap, so the longest one decides how much is still to be played.
        m_ringPending = std::max (m_ringPending, n);
        float* ring[kMaxBuses] = {};
        // The tail starts at the read position, the sample the next block begins with, and wraps
        // at the end. With a ring of 441, position 256 and 441 samples, 185 go to the end of the
        // ring and the other 256 to its start, which RenderBlock has already played and cleared.
        const int64_t first = std::min (n, m_ringLength - m_ringPos);
        for (int32_t b = 0; b < m_buses; ++b)
            ring[b] = m_rings[b] != nullptr ? m_rings[b].get() + m_ringPos : nullptr;
        voice->RenderVoice (ring, first);
        if (n > first)
        {
            for (int32_t b = 0; b < m_buses; ++b)
                ring[b] = m_rings[b].get();
            voice->RenderVoice (ring, n - first);
        }
    }
    voice->SetState (MSynVoice::kFree);
}

int32_t MSynVoices::AllocateVoice (const MSynVoiceInfo* info)
{
    int32_t v = -1;
    if (m_free.count > 0)
    {
        v = m_free.index[0];
        ListRemoveAt (m_free, 0);
        return v;
    }
    if (m_releasing.count > 0)
    {
        v = m_releasing.index[0];
        StealVoice (v);
        ListRemoveAt (m_releasing, 0);
        return v;
    }
    if (m_active.count > 0)
    {
        // Position 0, the oldest active voice of any part, stands unless this part has a voice of
        // its own; the first hit is the part's oldest.
        int32_t pos = 0;
        for (int32_t i = 0; i < m_active.count; ++i)
            if (m_voices[m_active.index[i]]->GetInfo() == info)
            {
                pos = i;
                break;
            }
        v = m_active.index[pos];
        StealVoice (v);
        ListRemoveAt (m_active, pos);
    }
    return v;
}

void MSynVoices::ReleaseAll (const MSynVoiceInfo* info)
{
    for (int32_t i = 0; i < m_active.count;)
    {
        const int32_t v = m_active.index[i];
        MSynVoice& voice = *m_voices[v];
        const int32_t s = voice.GetState();
        if (voice.GetInfo() == info && (s == MSynVoice::kKeyDown || s == MSynVoice::kHeld) && voice.Release (info, 1))
        {
            ListPush (m_releasing, v);
            ListRemoveAt (m_active, i);
        }
        else
            ++i;
    }
}

void MSynVoices::KillPart (const MSynVoiceInfo* info)
{
    for (TVoiceList* list : { &m_active, &m_releasing })
        for (int32_t i = 0; i < list->count;)
        {
            const int32_t v = list->index[i];
            if (m_voices[v]->GetInfo() == info && m_voices[v]->GetState() != MSynVoice::kFree)
            {
                StealVoice (v);
                MoveToFree (*list, i);
            }
            else if (m_voices[v]->GetInfo() == info)
                MoveToFree (*list, i); // released before it rendered: already free
            else
                ++i;
        }
}

void MSynVoices::HoldPart (const MSynVoiceInfo* info)
{
    for (int32_t i = 0; i < m_active.count; ++i)
    {
        // The voice's note id may lag the record's by one: with m_noteId 7, a voice with id 6 or
        // more is held and one with id 5 is left as it is.
        MSynVoice& voice = *m_voices[m_active.index[i]];
        if (voice.GetInfo() == info && voice.GetState() == MSynVoice::kKeyDown && voice.GetKey() == info->m_key
            && voice.GetNoteId() + 1 >= info->m_noteId)
            voice.SetState (MSynVoice::kHeld);
    }
}

void MSynVoices::ReleaseHeld (const MSynVoiceInfo* info)
{
    for (int32_t i = 0; i < m_active.count;)
    {
        const int32_t v = m_active.index[i];
        MSynVoice& voice = *m_voices[v];
        if (voice.GetInfo() == info && voice.GetState() == MSynVoice::kHeld && voice.Release (info, 1))
        {
            ListPush (m_releasing, v);
            ListRemoveAt (m_active, i);
        }
        else
            ++i;
    }
}

// Held voices are still in the active list, so they are reached too. Tails already rendered into
// the rings no longer follow such changes.
template <typename F>
void MSynVoices::ForEachSounding (F f)
{
    for (int32_t i = 0; i < m_active.count; ++i)
        f (*m_voices[m_active.index[i]]);
    for (int32_t i = 0; i < m_releasing.count; ++i)
        f (*m_voices[m_releasing.index[i]]);
}

void MSynVoices::UpdatePitch (const MSynVoiceInfo* info) { ForEachSounding ([info] (MSynVoice& v) { v.UpdatePitch (info); }); }
void MSynVoices::UpdateBusGains (const MSynVoiceInfo* info) { ForEachSounding ([info] (MSynVoice& v) { v.UpdateBusGains (info); }); }
void MSynVoices::UpdateCutoff (const MSynVoiceInfo* info) { ForEachSounding ([info] (MSynVoice& v) { v.UpdateCutoff (info); }); }
void MSynVoices::UpdateResonance (const MSynVoiceInfo* info) { ForEachSounding ([info] (MSynVoice& v) { v.UpdateResonance (info); }); }
void MSynVoices::UpdateVibrato (const MSynVoiceInfo* info) { ForEachSounding ([info] (MSynVoice& v) { v.UpdateVibrato (info); }); }

void MSynVoices::Render (void*, float* const* channels, int64_t frames)
{
    if (channels == nullptr)
        return;
    for (int64_t done = 0; done < frames;)
    {
        // With a block size of 1024, 2500 frames become blocks of 1024, 1024 and 452, so the send
        // buffers, sized for one block, are not overrun.
        const int64_t n = std::min (frames - done, m_blockSize);
        RenderBlock (channels, done, n);
        done += n;
    }
}

void MSynVoices::RenderList (TVoiceList& list, int64_t n)
{
    for (int32_t i = 0; i < list.count;)
    {
        if (m_voices[list.index[i]]->RenderVoice (m_bus, n))
            MoveToFree (list, i);
        else
            ++i;
    }
}

void MSynVoices::RenderBlock (float* const* channels, int64_t offset, int64_t n)
{
    for (int32_t b = 0; b < m_buses; ++b)
        m_bus[b] = b < m_outputs ? (channels[b] != nullptr ? channels[b] + offset : nullptr) : m_sendBuffers[b].get();

    // Stolen voices' tails first, then every voice adds its block.
    const int64_t take = m_ringInUse ? std::min ({ n, m_ringLength, m_ringPending }) : 0;
    for (int32_t b = 0; b < m_buses; ++b)
    {
        float* out = m_bus[b];
        if (out == nullptr)
            continue;
        if (take > 0 && m_rings[b] != nullptr)
        {
            float* ring = m_rings[b].get();
            const int64_t first = std::min (take, m_ringLength - m_ringPos);
            std::memcpy (out, ring + m_ringPos, sizeof (float) * (size_t) first);
            // Played samples are cleared at once, since later tails are added onto whatever the
            // ring holds.
            std::fill_n (ring + m_ringPos, first, 0.0f);
            std::memcpy (out + first, ring, sizeof (float) * (size_t) (take - first));
            std::fill_n (ring, take - first, 0.0f);
            std::fill_n (out + take, n - take, 0.0f);
        }
        else
            std::fill_n (out, n, 0.0f);
    }
    if (m_ringInUse)
    {
        // With 441 samples pending and blocks of 256, the first block moves the position to 256
        // and leaves 185; the second plays those, and the ring starts over at 0.
        if (m_ringPending <= n)
        {
            m_ringPos = 0;
            m_ringInUse = 0;
            m_ringPending = 0;
        }
        else
        {
            m_ringPos = (m_ringPos + n) % m_ringLength;
            m_ringPending -= n;
        }
    }

    RenderList (m_active, n);
    RenderList (m_releasing, n);

    // Both effects read one send bus and add to a pair of channels, so they need two real outputs
    // and run after the voices have filled the sends.
    if (m_outputs >= 2 && m_buses > MSynVoiceInfo::kBusReverb && m_bus[0] != nullptr && m_bus[1] != nullptr)
    {
        float* out[2] = { m_bus[0], m_bus[1] };
        if (m_reverb != nullptr)
        {
            float* in[1] = { m_bus[MSynVoiceInfo::kBusReverb] };
            m_reverb->ProcessAdd (in, out, n);
        }
        if (m_chorus != nullptr && m_buses > MSynVoiceInfo::kBusChorus)
        {
            float* in[1] = { m_bus[MSynVoiceInfo::kBusChorus] };
            m_chorus->ProcessAdd (in, out, n);
        }
    }
}
