// Playback decisions that need the whole score: which voices play under solo and mute, voices
// sharing a device and channel, free channels, ids of shared devices, re-applying a track's
// playback defaults to its items, and the small playback services of the score.
#include <algorithm>
#include <climits>
#include <cstring>
#include "app/Flags.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CHairpin.h"
#include "items/CJumper.h"
#include "items/CRawHead.h"
#include "items/CSlur.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

// Works in two passes, because one solo anywhere changes what every unsoloed voice does. The first
// pass looks for a solo, the second sets each voice: mute wins over solo, a soloed voice plays,
// and any other voice plays only when nothing is soloed.
void CScore::ApplySoloMute()
{
    bool anySolo = false;
    for (int t = 0; t < GetNumTracks() && ! anySolo; ++t)
    {
        const CTrack* track = GetTrack (t);
        // A track without voices is passed over before its solo state is read, so it cannot
        // silence the others.
        if (track->m_numVoices == 0)
            continue;
        anySolo = track->IsSoloed (-1);
        for (int v = 0; v < track->m_numVoices && v < 8 && ! anySolo; ++v)
            anySolo = track->IsSoloed (v);
    }
    for (int t = 0; t < GetNumTracks(); ++t)
    {
        CTrack* track = GetTrack (t);
        // The track's own solo flag is enough to set kPlay below, even when all its voices are
        // muted. Without that flag one playing voice is needed.
        bool trackPlays = (track->m_flags & CTrack::kSolo) != 0;
        for (int v = 0; v < track->m_numVoices && v < 8; ++v)
        {
            bool plays = false;
            if (track->IsMuted (v))
                plays = false;
            else if (track->IsSoloed (v))
                plays = true;
            else
                plays = ! anySolo;
            trackPlays = trackPlays || plays;
            track->SetVoicePlay (v, plays ? 1 : 0);
        }
        track->m_flags = (uint16_t) (trackPlays ? (track->m_flags | CTrack::kPlay) : (track->m_flags & ~CTrack::kPlay));
    }
    // The host is told once, after all voice and track flags are final, so it never sees a
    // half-updated state.
    DocumentHost().PlayingTracksChanged (*this);
}

// Copies one voice's sound settings to the other voices on the same device and channel, since they
// share that channel's state. A track of -1 stands for the cursor's track and a voice of -1 for
// voice 0. An unknown track or a voice outside 0 to 7 changes nothing.
void CScore::SyncSharedChannels (int track, int voice)
{
    if (track == -1)
        track = m_cursor.m_track;
    if (voice == -1)
        voice = 0;
    CTrack* src = GetTrack (track);
    if (src == nullptr || voice < 0 || voice > 7)
        return;
    // All source values are read once up front. The loop skips the source voice, so they stay
    // valid while other voices are written.
    const int device = src->GetOutputDevice();
    const int channel = src->GetChannel (voice);
    const int pan = src->GetPan (voice), volume = src->GetVolume (voice);
    const int bank = src->GetBank (voice), program = src->GetProgram (voice);
    static constexpr int kControllers[4] = { 91, 93, 1, 11 };
    int values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = src->GetController (voice, kControllers[i]);

    for (int t = 0; t < GetNumTracks(); ++t)
    {
        CTrack* dst = GetTrack (t);
        if (dst->GetOutputDevice() != device)
            continue;
        bool changed = false;
        for (int j = 0; j < 8; ++j)
        {
            if ((t == track && j == voice) || dst->GetChannel (j) != channel)
                continue;
            const int dstBank = dst->GetBank (j);
            // Both sides must hold a value, as -1 means none: a source bank of 3 replaces 5 but
            // leaves -1 alone. Program and volume follow the same rule.
            if (bank != -1 && dstBank != -1 && bank != dstBank)
            {
                dst->SetBank (j, bank, false);
                changed = true;
            }
            const int dstProgram = dst->GetProgram (j);
            if (program != -1 && dstProgram != -1 && program != dstProgram)
            {
                dst->SetPatch (j, program, false);
                changed = true;
            }
            const int dstVolume = dst->GetVolume (j);
            if (volume != -1 && dstVolume != -1 && volume != dstVolume)
            {
                dst->SetVolume (j, volume, false);
                changed = true;
            }
            const int dstPan = dst->GetPan (j);
            if (dstPan != -1 && dstPan != pan)
            {
                dst->SetPan (j, pan, false);
                changed = true;
            }
            for (int i = 0; i < 4; ++i)
            {
                const int dstValue = dst->GetController (j, kControllers[i]);
                if (dstValue != -1 && dstValue != values[i])
                {
                    dst->SetController (j, kControllers[i], values[i], false);
                    changed = true;
                }
            }
        }
        // The flag collects the changes of all eight voices, so a track causes at most one mixer
        // rebuild.
        if (changed)
            DocumentHost().RebuildMixer();
    }
}

// Ids from 3000 up refer to another track's instrument: 3000 plus its instrument id. For 3002 the
// result is the device of the first track with instrument id 2 that has a device id below 3000.
// Lower ids return unchanged, and -1 means no such track exists.
int CScore::ResolveDeviceId (int id)
{
    if (id < 3000)
        return id;
    for (int t = 0; t < GetNumTracks(); ++t)
    {
        const CTrack* track = GetTrack (t);
        // The test below 3000 skips tracks that only share the instrument, so the result is never
        // itself a shared id.
        if (track->m_voices[0].deviceId < 3000 && track->GetInstrumentId() == id - 3000)
            return track->m_voices[0].deviceId;
    }
    return -1;
}

// Returns the lowest channel, 0 to 15, that no track on the device uses, or -1 when all are taken.
// The caller's array is filled in either case and shows the state of all 16 channels.
int CScore::FindFreeChannel (int device, bool free[16])
{
    const int d = ResolveDeviceId (device);
    std::fill (free, free + 16, true);
    for (int t = 0; t < GetNumTracks(); ++t)
    {
        const CTrack* track = GetTrack (t);
        // Both ids are resolved before comparing, so a track sharing an instrument counts as a
        // user of the device that owns it.
        if (ResolveDeviceId (track->m_voices[0].deviceId) != d)
            continue;
        // A track without an instrument id also takes index 9, the tenth channel, whether or not a
        // voice is set to it.
        if (track->GetInstrumentId() == -1)
            free[9] = false;
        // All eight voices count here, not just the first m_numVoices. The mask keeps the index
        // inside the array.
        for (int v = 0; v < 8; ++v)
            free[track->GetChannel (v) & 15] = false;
    }
    for (int c = 0; c < 16; ++c)
        if (free[c])
            return c;
    return -1;
}

bool AskReplaceTrackDefaults()
{
    // Only a result of 1 counts as yes; any other result leaves the items as they are.
    return DocumentHost().AskUser (juce::MessageBoxIconType::NoIcon, {},
                                   TRANS ("Do you wish to replace the current track's\narticulations and volume controllers with the new defaults?"),
                                   TRANS ("Yes"), TRANS ("No"))
           == 1;
}

// Walks all items of the track and writes its playback defaults into marks, dynamics, hairpins,
// slurs and expressions. With ask set, the question waits for the first item that calls for it.
// The result tells whether replacing was allowed, so with ask false it is true even if no item
// changed.
bool CScore::ApplyTrackArticulations (int trackIndex, bool ask, CScoreTask* task)
{
    if (trackIndex == -1)
        trackIndex = m_cursor.m_track;
    CTrack* track = GetTrack (trackIndex);
    if (track == nullptr)
        return false;
    TPlaybackTable defs;
    track->CopyArticulationsTo (defs);
    bool replace = ! ask;
    bool pending = ask;
    // Asks at most once per call; the answer then holds for all later items. If no item calls for
    // the question, replace stays false.
    auto askOnce = [&] {
        if (! pending)
            return;
        pending = false;
        replace = AskReplaceTrackDefaults();
    };

    for (int b = 0; b < track->GetNumTrkBars(); ++b)
    {
        CTrkBar* tb = track->GetTrkBar (b);
        bool saved = false;
        // Saves the bar into the task before its first change. Later changes in the same bar skip
        // this once a save has succeeded, so the saved state is the one before any edit.
        auto save = [&] {
            if (task != nullptr && ! saved)
                saved = DocumentHost().SaveTrkBarInTask (task, trackIndex, b);
        };
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* item = static_cast<CBarItem*> (it);
            if (item->IsAnyNote())
            {
                auto* note = static_cast<CRawHead*> (item);
                for (int m = 0; m < note->GetNumMarks(); ++m)
                {
                    TMark* mark = note->GetMark (m);
                    if (mark == nullptr || mark->IsTrill())
                        continue;
                    const int i = MarkTypeToPlaybackIndex (mark->type);
                    if (i < 0 || i >= TPlayback::kTableSize)
                        continue;
                    // A mark that already equals its default, byte for byte, does not raise the
                    // question. Once the question is answered the comparison is skipped.
                    if (pending && std::memcmp (&mark->playback, &defs.entries[i], sizeof (TPlayback)) != 0)
                        askOnce();
                    if (replace)
                    {
                        save();
                        mark->playback = defs.entries[i];
                    }
                }
            }
            else if (item->IsDynamic() || item->IsHairpin())
            {
                const int c = track->GetVolumeController (item->GetVoice());
                if (c == -1)
                    continue;
                const int playType = item->IsDynamic() ? static_cast<CDynamic*> (item)->GetPlayType() : static_cast<CHairpin*> (item)->m_playType;
                // Only play type 1 raises the question. Items of other play types get the
                // controller only if replacing is already allowed.
                if (playType == 1)
                    askOnce();
                if (replace)
                {
                    save();
                    item->SetCtrlNum (c);
                }
            }
            else if (item->IsSlur())
            {
                askOnce();
                if (replace)
                {
                    save();
                    auto* slur = static_cast<CSlur*> (item);
                    TPlayback def {};
                    track->GetExpression (5, &def);
                    // The slur's own start and end offsets are kept aside and put back after the
                    // copy, so the default cannot change its timing.
                    const int start = slur->GetOffsetClock(), end = slur->GetEndOffsetClock();
                    slur->CopyPlayback (def);
                    slur->SetOffsetClock (start);
                    slur->SetEndOffsetClock (end);
                    slur->m_playback.durValue = def.durValue;
                    slur->SetMute (false);
                }
            }
            else if (item->IsExpression())
            {
                auto* expression = static_cast<CExpression*> (item);
                TPlayback def {};
                const int index = track->FindExpression (expression->GetText());
                if (index < 0 || ! track->GetExpression (index, &def))
                    continue;
                askOnce();
                // A default whose four fields are all negative has nothing to send, so the
                // expression is left untouched.
                if (replace && ! (def.channelNumber < 0 && def.keySwitch0 < 0 && def.ctrlNum0 < 0 && def.prgSwitch0 < 0))
                {
                    save();
                    expression->SetSubType (2);
                    TExprPlayback& p = expression->m_playback;
                    // The casts turn an unset -1 into 255 in these byte fields.
                    p.channelNum = (uint8_t) def.channelNumber;
                    p.prgChg = (uint8_t) def.prgSwitch0;
                    p.ctrlNum = (uint8_t) def.ctrlNum0;
                    p.ctrlValue = def.ctrlValue0;
                    p.ksPitch = (uint8_t) def.keySwitch0;
                }
            }
        }
    }
    return replace;
}

// The counters live in the jumpers of each bar, so all bars are visited; otherwise counts from
// earlier use would carry over.
void CScore::ResetJumperPasses()
{
    for (int b = 0; b < GetNumBars(); ++b)
    {
        CBar* bar = GetBar (b);
        for (int i = 0; i < bar->CountJumpers(); ++i)
            static_cast<CJumper*> (bar->GetJumper (i))->m_passCounter = 0;
    }
}

// Adds the fixed sizes of the score's objects to the lengths of its page items and track bars. The
// sum is kept in 64 bits and capped at INT32_MAX, so a huge score gives the largest int and not a
// negative number.
int CScore::GetDataSize()
{
    int64_t size = (int64_t) sizeof (CScore) + (int64_t) sizeof (CTrack) * GetNumTracks() + (int64_t) sizeof (CPage) * GetPageCount()
                   + (int64_t) sizeof (CLine) * GetLineCount() + (int64_t) sizeof (CBar) * GetNumBars();
    for (int i = 0; i < GetNumPageItems(); ++i)
        if (const CScoreItem* item = GetPageItem (i))
            size += item->GetTotalLength();
    for (int t = 0; t < GetNumTracks(); ++t)
    {
        CTrack* track = GetTrack (t);
        for (int b = 0; b < track->GetNumTrkBars(); ++b)
            size += track->GetTrkBar (b)->GetTotalLength();
    }
    return (int) std::min<int64_t> (size, INT32_MAX);
}
