/*
 * Moves selected pitches by an interval held in gTransposeSettings, which lasts from one run to
 * the next. DoDialog fills the settings from the command or from the dialog; Execute starts the
 * pass, in which DoItem shifts one item at a time and EndVoice then puts right the accidentals,
 * beams and stems of the track bar. gTransposedNote tells EndVoice that DoItem moved a note, and
 * is cleared after each voice.
 */
#include "tasks/CTransposeTask.h"
#include <algorithm>
#include <iterator>
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include "tasks/TTransposeSettings.h"
#include "dialogs/CTransposeDlg.h"
#include "items/CChord.h"
#include "items/CGuitarFrame.h"
#include "items/CRawNote.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/TRecordChain.h"
#include "score/TLayoutContext.h"

TTransposeSettings gTransposeSettings;

namespace
{
bool gTransposedNote = false; // a note moved in the current voice pass

// The voices holding notes on one staff of the track bar.
int VoicesOnStaff (CTrkBar& tb, int staff)
{
    bool used[8] = {};
    for (CScoreItem* it = nullptr; tb.GetNextNote (it, { staff, -1 });)
        used[static_cast<CBarItem*> (it)->GetVoice() & 7] = true;
    return (int) std::count (std::begin (used), std::end (used), true);
}
} // namespace

bool CTransposeTask::DoDialog()
{
    SetAutoDeselect (false);
    gTransposedNote = false;
    if (m_cmd == kCmdUpAnOctave || m_cmd == kCmdDownAnOctave)
    {
        // The octave commands overwrite the shared settings, so the next Transpose dialog opens
        // with an octave.
        gTransposeSettings.bUp = m_cmd == kCmdUpAnOctave;
        gTransposeSettings.bDiatonic = false;
        gTransposeSettings.diatonicInterval = 7;
        gTransposeSettings.chromaticInterval = 18; // "Perfect Octave"
        return true;
    }
    CTransposeDlg dlg;
    dlg.m_pTask = this;
    dlg.m_bUp = gTransposeSettings.bUp;
    dlg.m_bDiatonic = gTransposeSettings.bDiatonic;
    dlg.m_diatonicInterval = gTransposeSettings.diatonicInterval;
    dlg.m_chromaticInterval = gTransposeSettings.chromaticInterval;
    dlg.CreateControls();
    if (dlg.RunModal (TRANS ("Transpose")) <= 0)
        return false;
    gTransposeSettings.bUp = dlg.m_bUp;
    gTransposeSettings.bDiatonic = dlg.m_bDiatonic;
    gTransposeSettings.diatonicInterval = (int16_t) dlg.m_diatonicInterval;
    gTransposeSettings.chromaticInterval = (int16_t) dlg.m_chromaticInterval;
    return true;
}

int CTransposeTask::GetAmount()
{
    const auto& s = gTransposeSettings;
    // The chromatic number is passed on one higher: the octave's 18 becomes 19, or -19 downwards.
    // Scale steps go through as they are, so 7 stays 7.
    const int amount = s.bDiatonic ? s.diatonicInterval : s.chromaticInterval + 1;
    return s.bUp ? amount : -amount;
}

void CTransposeTask::Execute()
{
    m_bAny = false;
    // pitches change inside the range's track bars only
    m_bRangeOnly = true;
    Cruise();
    // nothing was selected: no undo step
    if (! m_bAny)
        SetUndoable (false);
}

void CTransposeTask::DoItem()
{
    if (m_pCurItem == nullptr)
        return;
    // Set before the track is looked at, so a selection only in percussion or tablature tracks
    // still counts as visited and Execute does not withdraw the undo step.
    m_bAny = true;
    const CTrack* track = m_pScore->GetTrack (m_curTrack);
    if (track == nullptr || track->m_trackType == CTrack::kPercussion || track->m_trackType == CTrack::kTablature)
        return;
    const int amount = GetAmount();
    const int mode = gTransposeSettings.bDiatonic ? 1 : 0;
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    switch (item->GetStatus())
    {
        case NOTE_OBJ:
        case RAWNOTE_OBJ:
            static_cast<CRawNote*> (item)->TransposeBy (ChainOf (*m_pTrkBar), amount, mode, true);
            if (item->IsNote())
                gTransposedNote = true;
            break;
        case CHORD_OBJ: static_cast<CChord*> (item)->TransposeBy (ChainOf (*m_pTrkBar).staff, amount, mode); break;
        case GUITARFRAME_OBJ:
            static_cast<CGuitarFrame*> (item)->TransposeBy (ChainOf (*m_pTrkBar).staff, amount, mode);
            break;
        // A beam has no pitch of its own to move; it is only marked here, and EndVoice repairs the
        // beams afterwards.
        case BEAM_OBJ: item->SetRepairMark (true); break;
        default: return;
    }
    SetChanged (true);
}

void CTransposeTask::EndVoice()
{
    if (m_pTrkBar == nullptr)
        return;
    const TLayoutContext lc = ProgramLayoutContext (m_pTrkBar->m_pScore);
    // New pitches can call for other accidentals and beams. Stems follow where voices share the
    // staff, and AutoPlaceItems comes last so that it works from the final stems.
    m_pTrkBar->RedoAccidentals();
    m_pTrkBar->RepairBeams (lc, 3);
    if (gTransposedNote)
    {
        // a moved note takes the stem of its pitch alone: voices sharing the staff part theirs again
        if (VoicesOnStaff (*m_pTrkBar, m_sv.staff) > 1)
            m_pTrkBar->RedoStems (lc, m_sv.staff, true);
        m_pTrkBar->AutoPlaceItems (lc);
    }
    gTransposedNote = false;
}
