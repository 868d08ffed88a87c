// Track settings the views and panels change through the document layer, and the font
// change of one kind of text.
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "views/CMainView.h"

CTrack* CDocManager::GetTrack (int track)
{
    return gActiveScore != nullptr && track >= 0 ? gActiveScore->GetTrack (track) : nullptr;
}

CTrack* CDocManager::GetMainTrack (int track)
{
    CTrack* t = GetTrack (track);
    if (t == nullptr || gMainScore == nullptr || gMainScore == gActiveScore)
        return t;
    // a linked part's track stands for the main-score track of the same stable id
    for (int i = 0; i < gMainScore->GetNumTracks(); ++i)
        if (gMainScore->GetTrack (i)->m_uniqueId == t->m_uniqueId)
            return gMainScore->GetTrack (i);
    return nullptr;
}

namespace
{
// Solo (bit 1) or mute (bit 0) of one voice or all (-1), and the track's own flag.
void SetVoiceFlag (CTrack* t, int voice, bool on, bool solo)
{
    if (t == nullptr)
        return;
    const uint8_t bit = solo ? 2 : 1;
    for (int v = 0; v < 8; ++v)
        if (voice == -1 || voice == v)
            t->m_voices[v].voiceSoloMute = (uint8_t) (on ? (t->m_voices[v].voiceSoloMute | bit)
                                                         : (t->m_voices[v].voiceSoloMute & ~bit));
    bool any = false;
    for (const auto& v : t->m_voices)
        any = any || (v.voiceSoloMute & bit) != 0;
    const uint16_t flag = solo ? CTrack::kSolo : CTrack::kMute;
    t->m_flags = (uint16_t) (any ? (t->m_flags | flag) : (t->m_flags & ~flag));
}

void SetSoloMute (CScore* score, int track, int voice, bool on, bool allTracks, bool solo)
{
    if (gActiveScore == nullptr || score == nullptr)
        return;
    CScore* main = score->GetMainScore();
    if (main != nullptr && main != score)
    {
        CTrack* t = score->GetTrack (track);
        SetVoiceFlag (t, voice, on, solo);
        if (t != nullptr)
            for (int i = 0; i < main->GetNumTracks(); ++i)
                if (main->GetTrack (i)->m_uniqueId == t->m_uniqueId)
                    SetVoiceFlag (main->GetTrack (i), voice, on, solo);
    }
    else if (allTracks)
        for (int i = 0; i < score->GetNumTracks(); ++i)
            SetVoiceFlag (score->GetTrack (i), voice, on, solo);
    else
        SetVoiceFlag (score->GetTrack (track), voice, on, solo);
    CScore* marked = main != nullptr ? main : score;
    marked->m_bModified = true;
    marked->m_bAutoSaveDirty = true;
    // the play flags follow from solo and mute once per change, with the playback set-up
    if (gMainView != nullptr)
    {
        gMainView->ResizeTrackView();
        gMainView->RepaintTrackListAndMixer();
        gMainView->repaint();
    }
}
} // namespace

void CDocManager::SetTrackSolo (int track, int voice, bool on, bool allTracks, CScore* score)
{
    SetSoloMute (score, track, voice, on, allTracks, true);
}

void CDocManager::SetTrackMute (int track, int voice, bool on, bool allTracks, CScore* score)
{
    SetSoloMute (score, track, voice, on, allTracks, false);
}

void CDocManager::ChangeTextFont (int kind, const TFontInfo& font)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    int entry = -1;
    switch (kind)
    {
        case 0: entry = TScoreFontSet::kMeasure; break;
        case 1: entry = TScoreFontSet::kSystem; break;
        case 2: entry = TScoreFontSet::kRehearsal; break;
        case 6: entry = TScoreFontSet::kLyric; break;
        default: return; // no other kind changes items or defaults
    }
    // The items of the kind take the font with the text items' own font setter (the text
    // item work); until it exists no item changes, so no undo step is recorded, and the
    // kind's default in the current font set changes as it always does.
    score->m_fontSets[std::clamp<int> (score->m_fontType, 0, 2)].fonts[entry] = font;
}
