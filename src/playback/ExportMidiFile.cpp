// MIDI file export: the score is played offline into a hub that writes.
#include "playback/ExportMidiFile.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include "app/CBuffer.h"
#include "app/Flags.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "audio/CDevices.h"
#include "items/CExpression.h"
#include "items/CTempo.h"
#include "platform/CModalSeam.h"
#include "playback/CMidiFile.h"
#include "playback/CMidiRedirect.h"
#include "playback/Sequencer.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/TTitleItem.h"

namespace
{
// A walk or a track that never ends (a damaged jump) stops here.
constexpr int kMaxPlayedBars = 100000;
constexpr int64_t kMaxTicks = 400LL * 1000 * 1000;

void Be32 (uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t) (v >> 24);
    p[1] = (uint8_t) (v >> 16);
    p[2] = (uint8_t) (v >> 8);
    p[3] = (uint8_t) v;
}

void WriteText (CMidiFile& w, int type, const juce::String& text)
{
    const size_t n = std::min<size_t> (255, text.getNumBytesAsUTF8());
    w.WriteMeta (type, text.toRawUTF8(), n);
}

using TChunks = std::vector<juce::MemoryBlock>;

// FF 2F 00, then the track's data into `chunks`; the track buffer is emptied for the next one.
bool EndTrack (CMidiFile& w, TChunks& chunks)
{
    w.WriteMeta (0x2f, nullptr, 0);
    chunks.emplace_back (w.m_trackData.getData(), w.m_writePos);
    w.m_writePos = 0;
    return true;
}

uint32_t ReadVarLen (const uint8_t* p, size_t n, size_t& at, bool& ok)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (at >= n)
            break;
        const uint8_t b = p[at++];
        v = (v << 7) | (b & 0x7f);
        if ((b & 0x80) == 0)
            return v;
    }
    ok = false;
    return 0;
}

// One event of a written track: its tick and where its bytes (after the delta) lie.
struct TChunkEvent
{
    int64_t tick = 0;
    size_t at = 0, size = 0;
    bool drop = false;    // a note merged into the sound another track holds
    bool offFirst = false; // the key another track holds is let go first: struck again
};

// The events of a chunk the hub wrote (every event with its status byte); false when it holds
// something else.
bool ParseChunk (const juce::MemoryBlock& chunk, std::vector<TChunkEvent>& events)
{
    const auto* p = static_cast<const uint8_t*> (chunk.getData());
    const size_t n = chunk.getSize();
    int64_t tick = 0;
    bool ok = true;
    events.reserve (n / 4); // a note message and its delta take four bytes
    for (size_t at = 0; at < n && ok;)
    {
        tick += ReadVarLen (p, n, at, ok);
        if (! ok || at >= n)
            return false;
        TChunkEvent e;
        e.tick = tick;
        e.at = at;
        const uint8_t status = p[at++];
        size_t body = 0;
        if (status == 0xff)
        {
            ++at; // the meta type
            body = ReadVarLen (p, n, at, ok);
        }
        else if (status == 0xf0 || status == 0xf7)
            body = ReadVarLen (p, n, at, ok);
        else if (status < 0x80)
            return false;
        else if (status < 0xf0)
            body = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
        else
            body = status == 0xf2 ? 2 : status == 0xf1 || status == 0xf3 ? 1 : 0;
        if (! ok || body > n - std::min (n, at))
            return false;
        at += body;
        e.size = at - e.at;
        events.push_back (e);
    }
    return ok;
}

// Each track is played on its own, so where tracks share a channel (more than sixteen parts)
// the rule that one key of one channel sounds once is settled over the written tracks, merged
// as a synthesizer hears the file: a note struck at the tick the key was struck merges into
// that sound, one struck later while it sounds strikes it again, and the key is let go when
// the last note holding it ends.
void OneSoundPerKey (TChunks& chunks)
{
    std::vector<std::vector<TChunkEvent>> events (chunks.size());
    struct TNote
    {
        int64_t tick;
        bool on;
        size_t track, index;
    };
    std::vector<TNote> notes;
    for (size_t t = 0; t < chunks.size(); ++t)
    {
        if (! ParseChunk (chunks[t], events[t]))
        {
            events[t].clear();
            continue;
        }
        const auto* p = static_cast<const uint8_t*> (chunks[t].getData());
        for (size_t i = 0; i < events[t].size(); ++i)
        {
            const TChunkEvent& e = events[t][i];
            const int kind = p[e.at] & 0xf0;
            if (kind == 0x80 || kind == 0x90)
                notes.push_back ({ e.tick, kind == 0x90 && p[e.at + 2] != 0, t, i });
        }
    }
    // by tick, a key let go before one struck at the same tick, each track in its order
    std::stable_sort (notes.begin(), notes.end(), [] (const TNote& a, const TNote& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.on < b.on;
    });
    struct TKey
    {
        int held = 0;
        int64_t struck = -1;
    };
    std::vector<TKey> keys (16 * 128);
    std::vector<uint8_t> changed (chunks.size(), 0); // the tracks written again
    for (const TNote& nt : notes)
    {
        TChunkEvent& e = events[nt.track][nt.index];
        const auto* p = static_cast<const uint8_t*> (chunks[nt.track].getData());
        TKey& k = keys[(size_t) ((p[e.at] & 15) * 128 + (p[e.at + 1] & 127))];
        if (nt.on)
        {
            if (k.held > 0 && k.struck == nt.tick)
                e.drop = true;
            else if (k.held > 0)
                e.offFirst = true;
            if (! e.drop)
                k.struck = nt.tick;
            ++k.held;
            changed[nt.track] |= e.drop || e.offFirst ? 1 : 0;
        }
        else if (k.held > 1)
        {
            e.drop = true;
            --k.held;
            changed[nt.track] = 1;
        }
        else
            k.held = 0;
    }
    for (size_t t = 0; t < chunks.size(); ++t)
    {
        if (changed[t] == 0)
            continue;
        CMidiFile w;
        w.m_trackData.setSize (chunks[t].getSize() + 64, false);
        const auto* p = static_cast<const uint8_t*> (chunks[t].getData());
        for (const TChunkEvent& e : events[t])
        {
            if (e.drop)
                continue;
            w.m_now = e.tick;
            if (e.offFirst)
            {
                const uint8_t off[3] = { (uint8_t) (0x80 | (p[e.at] & 15)), p[e.at + 1], 0 };
                w.WriteDelta();
                w.WriteBytes (off, 3);
            }
            w.WriteDelta();
            w.WriteBytes (p + e.at, e.size);
        }
        chunks[t] = juce::MemoryBlock (w.m_trackData.getData(), w.m_writePos);
    }
}

void WriteTempo (CMidiFile& w, int quarterTempo)
{
    // microseconds per quarter in 24 bits; a tempo of 0 or one too slow would not fit
    const int64_t us = std::clamp<int64_t> (10 * (600000000LL / std::max (1, quarterTempo)), 1, 0xffffff);
    const uint8_t body[3] = { (uint8_t) (us >> 16), (uint8_t) (us >> 8), (uint8_t) us };
    w.WriteMeta (0x51, body, 3);
}

void WriteMeter (CMidiFile& w, const TMeter& m)
{
    int dd = 0;
    while (dd < 7 && (1 << dd) < m.botNum)
        ++dd;
    const uint8_t body[4] = { m.topNum, (uint8_t) dd, (uint8_t) std::clamp (m.beatClocks / 20, 1, 255), 8 };
    w.WriteMeta (0x58, body, 4);
}

// Where playback from the start begins in the first bar: after a pickup bar's empty beats.
int PickupOffset (CScore& score)
{
    const CBar* first = score.GetBar (0);
    return first != nullptr ? first->GetPickupOffset() : 0;
}

struct TConductorPoint
{
    int64_t clock;
    int bar;
    int quarterTempo;
};

bool WriteConductor (CMidiFile& w, CScore& score, int lead, TChunks& out)
{
    TTimeRange all;
    all.endTrack = std::max (0, score.GetNumTracks() - 1);
    all.endBar = all.endTick = TTimeRange::kEnd;
    score.ResetJumperPasses();
    StartPlay (gSeqState, score, all, 0, 0, 0, false, false);
    w.m_now = w.m_last = 0;
    TTitleItem title;
    score.GetTitleItem (0, &title);
    WriteText (w, 0x03, TTitleItem::GetLine (title, 0));

    // In playback order: each bar's start (its meter) and the tempo points, a later tempo point
    // replacing one at the same clock. As in playback, the first bar's tempo starts the score and
    // a later bar without a mark keeps the tempo in force.
    std::vector<TConductorPoint> bars, tempos;
    int64_t played = 0;
    // a tempo in a pickup bar's empty beats takes effect at its first note
    const auto add = [&tempos, &played] (int64_t clock, int bar, int quarter) {
        clock = std::max<int64_t> (played, clock);
        if (! tempos.empty() && tempos.back().clock == clock)
            tempos.back() = { clock, bar, quarter };
        else
            tempos.push_back ({ clock, bar, quarter });
    };
    // a pickup bar plays from its first note, as playback does: its clocks count from `start`
    // less its empty beats, wherever it stands
    int head = 3;
    bool dot = false;
    int walked = 0;
    for (CBar* bar = score.GetBar (0); bar != nullptr && walked < kMaxPlayedBars; bar = SeqNextBar (gSeqState, *bar), ++walked)
    {
        const int64_t start = played - bar->GetPickupOffset();
        if (walked == 0)
            add (start, bar->m_number, CalcQuarterTempo (bar->m_tempo, head, dot));
        bars.push_back ({ played, bar->m_number, 0 });
        CBuffer map;
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
        {
            if (it->IsTempo())
            {
                const auto* t = static_cast<const CTempo*> (it);
                add (start + t->m_clock, bar->m_number, t->GetQuarterTempo());
                head = t->GetNoteHead();
                dot = t->HasDot();
            }
            else if (it->IsExpression() && it->GetSubType() == 1)
            {
                map.Clear();
                static_cast<const CExpression*> (it)->AddTempoPoints (&map, bar, head, dot);
                // the map holds the score's tempo points, not this file's conductor points
                const auto* p = static_cast<const ::TTempoPoint*> (map.GetData());
                for (size_t k = 0; k < map.GetSize() / sizeof (::TTempoPoint); ++k)
                    add (start + p[k].clock - bar->m_scoreTime, bar->m_number, p[k].quarterTempo);
            }
        }
        played = start + bar->GetTotalClocks();
    }
    std::stable_sort (tempos.begin(), tempos.end(), [] (const TConductorPoint& a, const TConductorPoint& b) { return a.clock < b.clock; });
    // the piece starts after the lead-in its first grace notes take; its first meter and tempo
    // hold from the file's start
    for (auto* points : { &bars, &tempos })
        for (size_t k = 0; k < points->size(); ++k)
            (*points)[k].clock = k == 0 ? 0 : (*points)[k].clock + lead;
    const TMeter* lastMeter = nullptr;
    int lastTempo = -1;
    size_t t = 0;
    for (size_t b = 0; b < bars.size() || t < tempos.size();)
    {
        // at one clock the meter goes first
        if (b < bars.size() && (t >= tempos.size() || bars[b].clock <= tempos[t].clock))
        {
            w.m_now = bars[b].clock;
            const TMeter& m = score.GetBar (bars[b].bar)->m_meter;
            if (lastMeter == nullptr || lastMeter->topNum != m.topNum || lastMeter->botNum != m.botNum)
            {
                WriteMeter (w, m);
                lastMeter = &m;
            }
            ++b;
            continue;
        }
        w.m_now = tempos[t].clock;
        if (tempos[t].quarterTempo != lastTempo)
        {
            WriteTempo (w, tempos[t].quarterTempo);
            lastTempo = tempos[t].quarterTempo;
        }
        ++t;
    }
    return EndTrack (w, out);
}

// Ticks from the current one in which the dispatcher would only count: nothing is due and no
// note ends. 0 when the current tick must be played.
int64_t IdleTicks (const TSeqState& seq)
{
    if (SeqLoad (seq.endReached) != 0 || seq.retryEvent != nullptr)
        return 0;
    const int64_t now = seq.currentTick;
    int64_t next = INT64_MAX;
    for (const TSeqEvent* e = seq.queue.First(); e != nullptr; e = e->next)
    {
        if (e->tick >= now)
        {
            next = std::min (next, e->tick); // the queue is in tick order
            break;
        }
        // only a note waits in the queue after its tick: a sounding one for its end, a silenced
        // one for its removal
        if (e->code != SEQ_NOTE_ON)
            return 0;
        const TSeqTrack& trk = seq.tracks[e->track];
        const bool silenced = SeqLoad (trk.audible) == 0 || SeqLoad (trk.voiceAudible[e->voice & 7]) != 1;
        if ((e->sounding != 0) == silenced)
            return 0;
        next = std::min (next, e->value);
    }
    return std::max<int64_t> (0, next - now);
}

// What PlayTick does on `n` ticks in which nothing is due: the clock counts and the position moves.
void SkipIdleTicks (TSeqState& seq, int64_t n)
{
    const int64_t first = seq.clockCounter;
    for (int64_t c = first + (20 - ((first % 20) + 20) % 20) % 20; c < first + n; c += 20)
        gCurMidi->SendClock (gPrefs.m_syncDeviceIndex, 0);
    seq.clockCounter += n;
    seq.clockSentTick = seq.currentTick + n - 1;
    SeqStore (seq.currentTick, seq.currentTick + n);
    SeqStore (seq.tickInBar, (int16_t) (seq.tickInBar + n));
    SeqStore (seq.ticksPlayed, seq.ticksPlayed + n);
}

bool WriteTrack (CMidiFile& w, CScore& score, int t, CMidiRedirect& hub, TChunks& out)
{
    CTrack* track = score.GetTrack (t);
    w.m_now = w.m_last = 0;
    WriteText (w, 0x03, track->GetName (false));
    if (track->m_voices[0].deviceId != -1)
    {
        const juce::String device = gDevices.GetDeviceName (track->m_voices[0].deviceId, true);
        if (device.isNotEmpty())
            WriteText (w, 0x04, device);
    }
    hub.m_lastKey = -1;
    hub.m_lastKeyTick = -1;
    if (track->m_trackType != CTrack::kPercussion && track->m_trackType != CTrack::kTablature)
        hub.SendKeySignature (0, 0, std::clamp<int> (track->m_key, 0, 14));
    score.ResetJumperPasses();
    TTimeRange only;
    only.startTrack = only.endTrack = t;
    only.endBar = only.endTick = TTimeRange::kEnd;
    // a MIDI file starts where the piece's first grace notes do
    StartPlay (gSeqState, score, only, 0, PickupOffset (score), SeqGraceLeadIn (score, PickupOffset (score)), false, true);
    // the other tracks are silent in this pass: generating their notes only to drop them would
    // cost every track's events for each track written
    for (int k = 0; k < std::min (score.GetNumTracks(), (int) TSeqState::kMaxTracks); ++k)
        if (k != t)
            gSeqState.tracks[k].generated = 0;
    const int numBars = score.GetNumBars();
    while (gSeqState.currentBar < numBars && w.m_now < kMaxTicks)
    {
        if (gSeqState.currentTick % 120 == 0)
            FillAhead (gSeqState, 480);
        PlayTick (gSeqState);
        ++w.m_now;
        // a quiet stretch up to the next event, end of note or fill costs one step, not a tick each
        const int64_t inFill = ((gSeqState.currentTick % 120) + 120) % 120;
        const int64_t n = std::min ({ IdleTicks (gSeqState), inFill == 0 ? 0 : 120 - inFill, kMaxTicks - w.m_now });
        if (n > 0)
        {
            SkipIdleTicks (gSeqState, n);
            w.m_now += n;
        }
    }
    w.m_now = std::max<int64_t> (0, w.m_now - 1);
    SeqSilence (gSeqState, t, true);
    return EndTrack (w, out);
}
} // namespace

int WriteMidiFile (CMidiFile& writer, juce::OutputStream& out)
{
    CScore* score = writer.m_pScore;
    if (score == nullptr)
        return 2;
    const int numTracks = score->GetNumTracks();
    std::vector<uint8_t> played;
    try
    {
        played.assign ((size_t) numTracks, 0);
        // a first guess from the score's size; the writer grows it as needed
        writer.m_trackData.setSize ((size_t) std::max (score->GetDataSize() / 4, 64), false);
    }
    catch (const std::bad_alloc&)
    {
        return 2;
    }
    writer.m_writePos = 0;
    score->ApplySoloMute();
    int count = 1;
    for (int t = 0; t < numTracks; ++t)
    {
        CTrack* track = score->GetTrack (t);
        played[(size_t) t] = (track->m_flags & CTrack::kPlay) != 0 ? 1 : 0;
        count += played[(size_t) t];
        track->m_flags &= (uint16_t) ~CTrack::kPlay;
    }
    uint8_t header[14] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 };
    header[10] = (uint8_t) (count >> 8);
    header[11] = (uint8_t) count;
    header[12] = 480 >> 8;
    header[13] = 480 & 0xff;

    gLastError = 0;
    gPlayState = 1;
    CMidi* savedHub = gCurMidi;
    int result = 0;
    {
        CMidiRedirect hub;
        try
        {
            TChunks chunks;
            hub.m_pWriter = nullptr;
            bool ok = WriteConductor (writer, *score, SeqGraceLeadIn (*score, PickupOffset (*score)), chunks);
            hub.m_pWriter = &writer;
            gCurMidi = &hub;
            for (int t = 0; t < numTracks && ok; ++t)
            {
                if (! played[(size_t) t])
                    continue;
                CTrack* track = score->GetTrack (t);
                track->m_flags |= CTrack::kPlay;
                ok = WriteTrack (writer, *score, t, hub, chunks);
                track->m_flags &= (uint16_t) ~CTrack::kPlay;
            }
            if (ok)
                OneSoundPerKey (chunks);
            ok = ok && out.write (header, sizeof header);
            for (size_t c = 0; c < chunks.size() && ok; ++c)
            {
                uint8_t head[8] = { 'M', 'T', 'r', 'k' };
                Be32 (head + 4, (uint32_t) chunks[c].getSize());
                ok = out.write (head, 8) && out.write (chunks[c].getData(), chunks[c].getSize());
            }
            if (! ok && gLastError == 0)
                gLastError = kErrSaveFailed;
        }
        catch (TError e)
        {
            if (gLastError == 0)
                gLastError = (int) e;
        }
        catch (const std::bad_alloc&)
        {
            gLastError = kErrOutOfMemory;
        }
        gPlayState = 0;
        gCurMidi = savedHub;
        for (int t = 0; t < numTracks; ++t)
            if (played[(size_t) t])
                score->GetTrack (t)->m_flags |= CTrack::kPlay;
        result = gLastError;
        // the hub's destructor would stop the packing timer of the real hub
        hub.m_pWriter = nullptr;
    }
    gCurMidi = savedHub;
    return result;
}

bool ExportMidiFile (CScore* score, const juce::File& path)
{
    if (score == nullptr)
        return false;
    // the sequencer is needed for the export: playback ends first
    if (gPlayState != 0 || gFlags[kFlagSeqRunning] != 0)
    {
        SetSeqRunning (false);
        if (gCurMidi != nullptr)
            gCurMidi->Stop();
        gPlayState = 0;
    }
    const uint8_t savedSync = gPrefs.m_bSendSync;
    gPrefs.m_bSendSync = 0;
    int result = kErrSaveFailed;
    juce::TemporaryFile temp (path, juce::TemporaryFile::useHiddenFile);
    {
        std::unique_ptr<juce::FileOutputStream> out (temp.getFile().createOutputStream());
        if (out != nullptr && out->openedOk())
        {
            CMidiFile writer (score);
            result = WriteMidiFile (writer, *out);
            out->flush();
            if (result == 0 && out->getStatus().failed())
                result = kErrSaveFailed;
        }
    }
    if (result == 0 && ! temp.overwriteTargetFileWithTemporary())
        result = kErrSaveFailed;
    gPrefs.m_bSendSync = savedSync;
    if (result >= 2)
        CModalSeam::MessageBox (juce::MessageBoxIconType::NoIcon, "File Write Error",
                                result == kErrOutOfMemory ? "Memory Error" : "Unknown Error");
    return result == 0;
}
