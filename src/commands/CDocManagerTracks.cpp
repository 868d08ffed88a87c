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
// Solo or mute of one voice or the whole track (-1); each takes the other away.
void SetVoiceFlag (CTrack* t, int voice, bool on, bool solo)
{
    if (t == nullptr)
        return;
    if (solo)
        t->SetSolo (voice, on);
    else
        t->SetMute (voice, on);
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
    marked->ApplySoloMute();
    if (marked != score)
        score->ApplySoloMute();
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
