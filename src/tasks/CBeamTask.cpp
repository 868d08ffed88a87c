#include "tasks/CBeamTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "app/TError.h"
#include "drawing/CArtist.h"
#include "items/CAutoBeam.h"
#include "items/CBeam.h"
#include "items/CRawHead.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

void CBeamTask::BeginCruise (CScore* score, const juce::String& name, int cmd, int param)
{
    SetAutoDeselect (true);
    CCruise::BeginCruise (score, name, cmd, param);
    // the engine keeps pointers into the walked track bars until the beams are made, so
    // nothing may be packed before then
    SetAutoRepair (false);
    // the toggles change the beam they are handed; the beams made by the meter may well come
    // out as they were
    m_bDropUnaltered = cmd == kCmdBreakBeamInMiddle || cmd == kCmdHideTupletNumber;
    m_bCompareDocument = cmd == kCmdBeamByMeter;
    if (cmd != kCmdHideTupletNumber)
    {
        m_tremolo = (cmd >= kCmdTremolo8ths && cmd <= kCmdTremolo64ths) ? cmd - kCmdTremolo8ths + 1 : 0;
        // the notes of a tremolo are timed again, and their measures respaced
        m_respace = m_tremolo > 0 ? ERespace::kMeasures : ERespace::kNone;
        m_beamer.Init (ProgramLayoutContext (score), m_pTrkBar, cmd == kCmdBeamByMeter, m_tremolo, false);
    }
}

void CBeamTask::MakeCollected()
{
    if (! m_beamer.MakeBeams (gArtist))
        ThrowMemError();
    m_beamer.m_numCandidates = 0;
}

void CBeamTask::CruiseTracks()
{
    TScoreCursor& cursor = m_pScore->m_cursor;
    const int voice = cursor.m_voice;
    const uint8_t allVoices = cursor.m_bAllVoices;
    cursor.m_bAllVoices = 0;
    const int lastVoice = allVoices != 0 ? 7 : voice;
    for (int v = voice; v <= lastVoice; ++v)
    {
        cursor.m_voice = v;
        m_beamer.Init (ProgramLayoutContext (m_pScore), m_pScore->GetTrkBar (cursor.m_track, m_start.bar), m_cmd == kCmdBeamByMeter, m_tremolo, false);
        CCruise::CruiseTracks();
        MakeCollected();
    }
    // tremolo beams halve what their notes take: the measures are timed again once they exist
    // (earlier, the re-timing could move the records the engine still points at)
    if (m_tremolo > 0)
        for (int t = m_start.track; t <= m_end.track; ++t)
            for (int b = m_start.bar; b <= m_end.bar; ++b)
                if (CTrkBar* tb = m_pScore->GetTrkBar (t, b))
                {
                    tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
                    if (CBar* bar = m_pScore->GetBar (b))
                        bar->BuildBeatChart (ProgramLayoutContext (bar->m_pScore), true);
                }
    cursor.m_voice = voice;
    cursor.m_bAllVoices = allVoices;
    m_pTrkBar = m_pScore->GetTrkBar (cursor.m_track, m_start.bar);
}

void CBeamTask::DoItem()
{
    CScoreItem* item = m_pCurItem;
    if (item == nullptr)
        return;
    if (m_cmd == kCmdHideTupletNumber || m_cmd == kCmdBreakBeamInMiddle)
    {
        if (! item->IsBeam())
            return;
        auto* beam = static_cast<CBeam*> (item);
        if (m_cmd == kCmdHideTupletNumber)
        {
            beam->SetBeamFlag (CBeam::kHideTuplet, ! beam->Has (CBeam::kHideTuplet));
            return;
        }
        const bool broken = ! beam->Has (CBeam::kBroken);
        beam->SetBeamFlag (CBeam::kBroken, broken);
        CAutoBeam beamer;
        beamer.Init (ProgramLayoutContext (m_pScore), m_pTrkBar, beam->Has (CBeam::kBeatBound), 0, false);
        const int count = beamer.CollectBeamNotes (beam, false);
        if (count >= 3)
            for (int i = 1; i < count - 1; ++i)
            {
                int bar = m_curBar;
                CBarItem* inner = beamer.GetItem (i, &bar);
                if (inner == nullptr)
                    continue;
                SaveTrkBar (m_curTrack, bar);
                inner->SetHidden (broken);
            }
        return;
    }
    if (! item->IsNoteOrRest())
        return;
    auto* head = static_cast<CRawHead*> (item);
    if (head->HasBeam())
    {
        auto* beam = static_cast<CBeam*> (m_pTrkBar->FindBeam (head));
        // a note inside a beam leaves it standing; the group it joins replaces it
        if (beam != nullptr && ! beam->Has (CBeam::kIsTremolo) && head->GetSlot() == beam->GetSlot())
        {
            beam->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
        }
    }
    m_beamer.AddCandidate (head, m_pTrkBar);
}

void CBeamTask::EndVoice()
{
    if (m_cmd == kCmdBeamByMeter)
    {
        MakeCollected();
    }
}
