// Track settings the views and panels change through the document layer, and the font
// change of one kind of text.
#include <algorithm>
#include <memory>
#include "app/AppGlobals.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "app/TPreferences.h"
#include "audio/CTrackDevice.h"
#include "commands/CDocManager.h"
#include "items/CLyric.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CLineArray.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "views/CMainView.h"
#include "views/CBusComponent.h"
#include "views/CMixerView.h"
#include "panels/CToolPanel.h"
#include "panels/CTrackInfoPanel.h"
#include "audio/TBus.h"
#include "app/Helpers.h"

// Changes names, sound settings, solo and mute, clefs and text fonts of the active score's tracks,
// keeping a linked part in step with its main score. Track indices coming in count within the
// shown score; the setters look up the matching main-score track and write to it, to the shown
// track or to both. Most then mark the main score as modified, reapply solo and mute and redraw
// the panels that show the value. The font change at the end works on the items of the active
// score and is recorded as a task that can be undone.
CTrack* CDocManager::GetTrack (int track)
{
    return gActiveScore != nullptr && track >= 0 ? gActiveScore->GetTrack (track) : nullptr;
}

// The index cannot simply be reused in the main score, where the same number may belong to another
// track. The shown track itself comes back when no main score is set or the main score is the one
// shown; null means that no track matches.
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
// The shown score's track and, when the shown score is a linked part, its main-score track
// (null otherwise): setters apply to both.
struct TTrackPair
{
    CTrack* shown = nullptr;
    CTrack* main = nullptr; // only for a part
    // The track's number in the main score, set also when the main score itself is shown; -1 when
    // there is no such track.
    int mainIndex = -1;

    // The second argument tells the callee whether it may send to the output. With a part shown
    // the calls are f (shown, false) and f (main, true); otherwise there is the single call f
    // (shown, true). Callers check shown for null first, as it is passed on unchecked.
    template <typename F>
    void ForBoth (F&& f) const
    {
        f (shown, main == nullptr);
        if (main != nullptr)
            f (main, true);
    }
};

TTrackPair TracksOf (int track)
{
    TTrackPair p;
    p.shown = gActiveScore != nullptr && track >= 0 ? gActiveScore->GetTrack (track) : nullptr;
    if (p.shown == nullptr)
        return p;
    // When the main score is shown, the lookup can return the shown track itself. The main member
    // then stays null, which keeps ForBoth from applying a setter twice to one track.
    CTrack* main = gActiveScore->GetMainTrack (track);
    if (main != nullptr && main != p.shown)
        p.main = main;
    p.mainIndex = main != nullptr ? main->m_number : -1;
    return p;
}

bool ShowsPart() { return CDocManager::MainOfShown() != gActiveScore; }
} // namespace

// Solo and mute are applied to the main score before the redraw, so the inspector, track list and
// mixer paint the state that is in force. Without a main view only the first step runs.
void CDocManager::RefreshPlaySetup()
{
    if (CScore* main = CDocManager::MainOfShown())
        main->ApplySoloMute();
    if (gMainView == nullptr)
        return;
    if (CPane* inspector = gMainView->GetPanel (CMainView::kInspector))
        inspector->repaint();
    gMainView->ResizeTrackView();
    gMainView->RepaintTrackListAndMixer();
}

// Writes to the main-score track alone, even when a part is shown. The text becomes the full name
// or the abbreviation depending on isName; the parts made of just this track then take over its
// name.
void CDocManager::SetTrackName (int track, const juce::String& text, bool isName)
{
    CTrack* t = GetMainTrack (track);
    CScore* main = CDocManager::MainOfShown();
    if (t == nullptr || main == nullptr)
        return;
    if (isName)
        t->SetName (text);
    else
        t->SetAbbr (text);
    // a part of several tracks keeps its own name: one of them must not rename the whole part
    const juce::String name = t->GetName (true);
    // The track count is tested before the first entry is read. The array's own size is handed
    // over as the limit for the copy.
    for (int i = 0; i < main->GetNumParts(); ++i)
        if (TPartInfo* part = main->GetPart (i); part != nullptr && part->m_numTracks == 1 && part->m_tracks[0].trackId == t->m_uniqueId)
            StringCopyStr (part->m_name, name, (int) sizeof (part->m_name));
    // Comes after the new text is stored, since the offsets are worked out from the names.
    main->RecalcNameOffsets (ProgramLayoutContext (main), true);
    MarkModified (main);
    if (ShowsPart())
        main->UpdatePartsPanel (ProgramLayoutContext (main));
    else
        Repaint (false);
    // Only a new full name refreshes the tool panel, the track list and the mixer; an abbreviation
    // leaves them alone.
    if (isName && gMainView != nullptr)
    {
        if (gToolPanel != nullptr)
            gToolPanel->repaint();
        gMainView->RepaintTrackListAndMixer();
    }
}

void CDocManager::SetTrackShortName (int track, const juce::String& text)
{
    CTrack* t = GetMainTrack (track);
    if (t == nullptr)
        return;
    t->SetShortName (text);
    MarkModified (CDocManager::MainOfShown());
    Repaint (false);
}

void CDocManager::SetTrackRangeLow (int track, int value)
{
    if (CTrack* t = GetMainTrack (track))
        t->m_rangeLow = value;
}

void CDocManager::SetTrackRangeHigh (int track, int value)
{
    if (CTrack* t = GetMainTrack (track))
        t->m_rangeHigh = value;
}

namespace
{
// One voice setter on both tracks: the value goes out once (from the main-score track), the
// voices sharing its output and channel follow in each score.
template <typename F>
void SetVoiceValue (int track, int voice, F&& set)
{
    const TTrackPair p = TracksOf (track);
    if (p.shown == nullptr)
        return;
    // Both tracks must hold the new value before the channels are synchronised, because the voices
    // sharing a channel follow what is stored there.
    p.ForBoth (set);
    CScore* main = CDocManager::MainOfShown();
    // Each score is addressed by its own index: a track that is number 1 in the part may be number
    // 4 in the main score.
    main->SyncSharedChannels (p.mainIndex, voice);
    if (main != gActiveScore)
        gActiveScore->SyncSharedChannels (track, voice);
    main->m_bModified = true;
    main->m_bAutoSaveDirty = true;
    gDocManager.RefreshPlaySetup();
}
} // namespace

void CDocManager::SetVoiceVolume (int track, int voice, int value, bool send)
{
    // A message goes out only if the caller wants one and this is the track that may send. With
    // send true and a part shown, the part's track gets false and the main track gets true; with
    // send false both stay silent.
    SetVoiceValue (track, voice, [&] (CTrack* t, bool sends) { t->SetVolume (voice, value, send && sends); });
}

void CDocManager::SetVoicePan (int track, int voice, int value, bool send)
{
    SetVoiceValue (track, voice, [&] (CTrack* t, bool sends) { t->SetPan (voice, value, send && sends); });
}

void CDocManager::SetVoiceBank (int track, int voice, int bank, bool send)
{
    SetVoiceValue (track, voice, [&] (CTrack* t, bool sends) { t->SetBank (voice, bank, send && sends); });
}

void CDocManager::SetVoicePatch (int track, int voice, int patch, bool send)
{
    SetVoiceValue (track, voice, [&] (CTrack* t, bool sends) { t->SetPatch (voice, patch, send && sends); });
}

void CDocManager::SetVoicePitch (int track, int voice, int value)
{
    // The pitch setter has no sending argument, so the second parameter of the callback is left
    // unnamed.
    SetVoiceValue (track, voice, [&] (CTrack* t, bool) { t->SetVoicePitch (voice, value); });
}

void CDocManager::SetTrackChannel (int track, int voice, int channel)
{
    const TTrackPair p = TracksOf (track);
    if (p.shown == nullptr)
        return;
    p.ForBoth ([&] (CTrack* t, bool) { t->SetChannel (voice, channel); });
    MarkModified (CDocManager::MainOfShown());
    RefreshPlaySetup();
}

void CDocManager::SetTrackPitch (int track, int value)
{
    const TTrackPair p = TracksOf (track);
    if (p.shown == nullptr)
        return;
    // Voice -1 addresses the track as a whole instead of one of its voices.
    p.ForBoth ([&] (CTrack* t, bool) { t->SetVoicePitch (-1, value); });
    MarkModified (CDocManager::MainOfShown());
    RefreshPlaySetup();
}

void CDocManager::SetTrackTransposeSteps (int track, int value)
{
    const TTrackPair p = TracksOf (track);
    CScore* main = CDocManager::MainOfShown();
    // An index of -1 means the main score has no such track, and the lookup below must not be made
    // with it.
    if (p.shown == nullptr || p.mainIndex < 0)
        return;
    CTrack* t = main->GetTrack (p.mainIndex);
    // the key signatures shown are rewritten through concert pitch
    const bool shownTransposed = main->m_bTransposed;
    // Transposition has to come off while the old step count is still stored. Going from 2 to 3
    // steps, the shift of 2 is taken back, 3 is stored and then applied; storing 3 first would
    // take back 3 where only 2 had been added.
    if (shownTransposed)
        main->SetTrackTransposed (ProgramLayoutContext (main), p.mainIndex, false);
    t->m_transposeSteps = value;
    if (shownTransposed)
        main->SetTrackTransposed (ProgramLayoutContext (main), p.mainIndex, true);
    MarkModified (main);
    if (ShowsPart())
        main->UpdatePartsPanel (ProgramLayoutContext (main));
}

void CDocManager::SetTrackInsertEnabled (int track, int slot, bool enabled)
{
    const TTrackPair p = TracksOf (track);
    if (p.shown == nullptr)
        return;
    // The insert is switched in both scores, so the part and the main score agree about which
    // slots are on.
    p.ForBoth ([&] (CTrack* t, bool) { CTrackDevice::SetInsertEnabled (*t, slot, enabled); });
    MarkModified (CDocManager::MainOfShown());
    RefreshPlaySetup();
    if (gMixerView != nullptr)
        gMixerView->repaint();
}

// Sets one MIDI controller on the main-score track and sends it at once, then passes the value to
// the controls that show it. The mixer strip, tool panel and track info panel are addressed with
// the shown score's index, the channel sync with the main score's.
void CDocManager::SetVoiceParameter (int track, int voice, int kind, int value)
{
    if (gActiveScore == nullptr || gActiveScore->IsEmpty())
        return;
    CTrack* t = GetMainTrack (track);
    if (t == nullptr)
        return;
    // Controllers 7 and 10 are volume and pan in MIDI and have setters of their own; any other
    // number goes to the general one.
    if (kind == 7)
        t->SetVolume (voice, value, true);
    else if (kind == 10)
        t->SetPan (voice, value, true);
    else
        t->SetController (voice, kind, value, true);
    CDocManager::MainOfShown()->SyncSharedChannels (t->m_number, voice);
    // a strip that plays by MIDI shows the track's controllers: it follows the new value
    if (gMixerView != nullptr && voice <= 0)
        if (CBusComponent* strip = gMixerView->GetTrackStrip (track))
            strip->SetControllerValue (kind, value);
    // The tool panel shows the mixer values of the cursor's track, so a change on another track
    // must not overwrite them.
    if (gToolPanel != nullptr && (kind == 7 || kind == 10) && track == gActiveScore->GetCursor().m_track)
        gToolPanel->SetMixerValue (kind, value);
    if (gTrackInfoPanel != nullptr)
        gTrackInfoPanel->RepaintVoices (track);
    // the track's list cell and mixer strip show the new value
    if (gMainView != nullptr)
        gMainView->RepaintTrackListAndMixer();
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

// Works on the score passed in, which may differ from the active one. For a part, the flag is set
// on its track and on the main-score track with the same unique id, and allTracks has no effect.
// For a score that is its own main score or has none, the flag goes to one track or, with
// allTracks, to every track.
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
    // The change is recorded on the main score when there is one, so a part's solo or mute marks
    // the main score as modified.
    CScore* marked = main != nullptr ? main : score;
    marked->m_bModified = true;
    marked->m_bAutoSaveDirty = true;
    gDocManager.RefreshMixerSoloMute();
    if (gToolPanel != nullptr)
        gToolPanel->UpdateMixerTools();
    // The main score comes first, then the part if that is a different score. The test avoids
    // applying the state twice to the same score.
    marked->ApplySoloMute();
    if (marked != score)
        score->ApplySoloMute();
    if (gMainView != nullptr)
    {
        if (CPane* inspector = gMainView->GetPanel (CMainView::kInspector))
            inspector->repaint();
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

// A track has one clef for concert pitch and one for transposed pitch, and only one of them is on
// show. With the main score transposed, a concert clef is merely stored, as is a transposed clef
// when it is not. The other two cases change what is drawn, so the notes, the staff type and the
// layout are worked through as well.
void CDocManager::SetTrackClef (int track, int clef, bool concert)
{
    CScore* score = gActiveScore;
    CTrack* t = GetTrack (track);
    if (t == nullptr || gMainScore == nullptr)
        return;
    const bool shownTransposed = gMainScore->m_bTransposed;
    // the clef of the pitches not shown changes alone
    if (concert && shownTransposed)
    {
        t->SetClef (clef, true);
        return;
    }
    if (! concert && ! shownTransposed)
    {
        t->SetTransposeClef (clef, true);
        return;
    }
    // the shown clef: key signatures and notes are rewritten through concert pitch
    if (shownTransposed)
        score->SetTrackTransposed (ProgramLayoutContext (score), track, false);
    if (concert)
    {
        // The old clef must be read before the new one is stored, because ApplyClef needs it to
        // keep the notes' pitches.
        const int old = t->GetClef();
        t->SetClef (clef, true);
        if (CTrkBar* tb = t->GetTrkBar (0))
        {
            // the notes keep their pitches under the new clef
            tb->ApplyClef (ProgramLayoutContext (tb->m_pScore), 0, 0, old);
        }
    }
    else
        t->SetTransposeClef (clef, true);
    // Clefs 11 and 12 go with a percussion track and clef 13 with tablature. A track already of
    // that type keeps its staff type, so switching between 11 and 12 on a percussion track changes
    // the clef alone.
    if ((clef == 11 || clef == 12) && t->m_trackType != CTrack::kPercussion)
        t->SetStaffType (3, clef, clef, true);
    else if (clef == 13 && t->m_trackType != CTrack::kTablature)
        t->SetStaffType (4, 13, 13, true);
    // Closes the bracket opened above: transposition returns only after the clef and the staff
    // type are final.
    if (shownTransposed)
        score->SetTrackTransposed (ProgramLayoutContext (score), track, true);
    // A new clef and rewritten key signatures can take a different width, so every system is
    // justified again.
    for (CLine& line : score->Lines())
        line.Justify (ProgramLayoutContext (line.m_pScore));
}

namespace
{
// Whether an item is text of the font panel's kind: 0 measure texts, 1 system texts,
// 2 rehearsal marks, 6 lyrics.
bool IsTextOfKind (CScoreItem* it, int kind)
{
    // Lyrics are settled first and apart. Past the IsText test the item is known to be text, which
    // the cast for kind 0 relies on.
    if (kind == 6)
        return it->IsLyric();
    if (! it->IsText())
        return false;
    switch (kind)
    {
        case 0: return static_cast<CText*> (it)->GetSubType() == CText::kMeasureText;
        case 1: return it->IsSystemText();
        case 2: return it->IsRehearsal();
        default: return false;
    }
}

// Expects an item that IsTextOfKind has accepted: whatever is not a lyric is cast to CText without
// a further check.
void SetKindFont (CScoreItem* it, const TFontInfo& font)
{
    if (it->IsLyric())
        static_cast<CLyric*> (it)->SetTextFont (font);
    else
        static_cast<CText*> (it)->SetTextFont (&font);
}
} // namespace

// Gives the font to the selected texts of one kind, or to all of that kind when nothing is
// selected, and makes it the default in the current font set. If something is selected but none of
// it is of this kind, only the default changes.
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
    const bool respace = kind == 6 && gPrefs.m_bAutoSpace != 0;
    auto task = std::make_unique<CScoreTask>();
    task->Begin (score, kind == 6 ? "Change Lyric Font" : "Change Text Font");
    // Respacing moves more than the lyrics themselves, so the state is saved as a whole before the
    // first change.
    if (respace)
        task->SaveAll();
    CSelect* sel = score->GetSelection();
    // The selection is counted afresh, since the choice between all texts and the selected ones
    // depends on whether it is empty.
    if (sel != nullptr)
        sel->Recount();
    const bool all = sel == nullptr || sel->IsEmpty();
    const auto wanted = [&] (CScoreItem* it) { return ! it->IsDeleted() && (all || it->IsSelected()) && IsTextOfKind (it, kind); };

    int changed = 0;
    for (int b = 0; b < score->GetNumBars(); ++b)
    {
        // Remembered so that only the measures in which a font really changed are respaced.
        const int before = changed;
        // System texts and rehearsal marks may also stand at the measure itself.
        if (kind == 1 || kind == 2)
        {
            CBar* bar = score->GetBar (b);
            bool saved = false;
            CScoreItem* it = nullptr;
            while (bar->GetNextItem (it, 0))
                if (wanted (it))
                {
                    // A measure is saved just before its first change and not again for later
                    // items: three rehearsal marks in one measure lead to one save. If saving
                    // reports failure, the next matching item tries again.
                    if (! saved)
                        saved = task->SaveBar (b);
                    SetKindFont (it, font);
                    ++changed;
                }
        }
        for (int t = 0; t < score->GetNumTracks(); ++t)
        {
            CTrkBar* tb = score->GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            // Counted per track and measure, because each track's measure is saved separately from
            // the measure itself.
            bool saved = false;
            CScoreItem* it = nullptr;
            while (tb->GetNextItem (it, 0))
                if (wanted (it))
                {
                    if (! saved)
                        saved = task->SaveTrkBar (t, b);
                    SetKindFont (it, font);
                    ++changed;
                }
        }
        if (respace && changed > before)
            score->RespaceBar (ProgramLayoutContext (score), b);
    }
    score->m_fontSets[std::clamp<int> (score->m_fontType, 0, 2)].fonts[entry] = font;
    // Returning here destroys the task that was begun, so no empty step reaches the undo list.
    if (changed == 0)
        return; // the default changed; nothing to undo
    // The score takes the task over, so the unique pointer must let go of it first. The plain
    // pointer is kept for the Update call that follows.
    CScoreTask* done = task.release();
    score->AddTask (done);
    done->Update();
}
