/*
 * Puts a key signature over a range of measures and restores the following key behind it, keeping
 * typed and shifted keys apart for transposing tracks. DoDialog picks the range and the dialog's
 * choices stay in CKeySigDlg's static fields, which Execute reads together with the range members.
 * Execute saves first, reads the key after the range, adds signatures track by track, then adjusts
 * barlines and recalculates the score. Scroll mode is off meanwhile and put back near the end.
 */
#include "tasks/CKeySigTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "dialogs/CKeySigDlg.h"
#include "drawing/CArtist.h"
#include "items/CKeySig.h"
#include "items/CPitchUtil.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/CSelect.h"

namespace
{
bool HasKeySig (CTrkBar* tb)
{
    // A null track bar counts as having no key signature, and deleted items still in the list are
    // skipped.
    for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextItem (it, KEYSIG_OBJ);)
        if (! it->IsDeleted())
            return true;
    return false;
}

// The score's transposed display off for a while, put back however the block is left.
class CTransposedDisplayOff
{
public:
    // An inactive guard keeps a null score and so touches nothing at either end. An active one is
    // meant for a score whose display is on, because the destructor sets true without having
    // stored the earlier value.
    CTransposedDisplayOff (CScore* score, bool active) : m_pScore (active ? score : nullptr)
    {
        if (m_pScore != nullptr)
            m_pScore->m_bTransposed = false;
    }
    ~CTransposedDisplayOff()
    {
        if (m_pScore != nullptr)
            m_pScore->m_bTransposed = true;
    }
    CTransposedDisplayOff (const CTransposedDisplayOff&) = delete;
    CTransposedDisplayOff& operator= (const CTransposedDisplayOff&) = delete;

private:
    CScore* m_pScore;
};
} // namespace

bool CKeySigTask::DoDialog()
{
    if (! CanEditStructure())
        return false;
    const TScoreCursor* c = m_pScore->ValidateCurrent();
    const int n = m_pScore->GetNumBars();
    m_first = c->m_bar;
    m_last = n - 1;
    int first = -1, last = -1;
    CSelect* sel = m_pScore->GetSelection();
    if (sel != nullptr && sel->GetSelectedBarRange (&first, &last))
    {
        m_first = first;
        m_last = last;
    }
    else
        for (int b = m_first + 1; b < n; ++b)
            if (HasKeySig (m_pScore->GetTrkBar (c->m_track, b)))
            {
                // The range stops before the next signature: the cursor at 4 and a signature in 9
                // give 4 to 8.
                m_last = b - 1;
                break;
            }
    m_bCourtesy = false;
    CKeySigDlg dlg (m_pScore, this);
    dlg.CreateControls();
    return dlg.RunAtPoint (GetName(), gDocManager.GetCursorScreenPoint (2)) > 0;
}

void CKeySigTask::MakeDoubleBar (int bar)
{
    CBar* b = m_pScore->GetBar (bar);
    // Other barline types stay as they are. That also makes a repeat call for the same measure do
    // nothing, as happens when Execute gets here once per track.
    if (b != nullptr && b->GetRightType() == 0)
    {
        SaveBar (bar);
        b->SetRightType (1);
    }
}

void CKeySigTask::Execute()
{
    CScore* s = m_pScore;
    const int n = s->GetNumBars();
    // m_last is clamped against the already clamped m_first, so this order keeps the range from
    // turning round.
    m_first = std::clamp (m_first, 0, n - 1);
    m_last = std::clamp (m_last, m_first, n - 1);
    m_bRelayoutOnUndo = true;
    SetUpdateAll (true);
    // a key set at the score's start is also the tracks' initial key
    if (m_first == 0 && ! SaveTracks())
        ThrowMemError();
    if (! SaveRange (0, m_first - 1, s->GetNumTracks() - 1, m_last + 1))
        ThrowMemError();
    const bool scroll = s->SetScrollMode (ProgramLayoutContext (s), false, false);
    const TScoreCursor cursor = *s->ValidateCurrent();
    m_slot = std::max (0, cursor.m_slot);

    // The following key has to be read before the loop adds signatures, while the score still
    // holds the old one.
    m_nextKey = 0;
    m_bNextAtonal = false;
    const bool hasNext = m_last + 1 < n;
    if (hasNext)
        if (CTrkBar* next = s->GetTrkBar (cursor.m_track, m_last + 1))
        {
            int clef = 0;
            next->FindClefAndKey (0, 0, &clef, &m_nextKey, nullptr);
            m_bNextAtonal = next->m_bAtonal != 0;
        }

    CTrack* cursorTrack = s->GetTrack (cursor.m_track);
    const int entered = CKeySigDlg::s_key;
    const bool atonal = CKeySigDlg::s_atonal;
    int key = entered;
    if (cursorTrack != nullptr && (cursorTrack->m_flags & CTrack::kTransposed) != 0)
    {
        // Both keys go through the same shift, so they can still be compared when deciding whether
        // the old key must return.
        key = gPitchUtil.TransposeKey (key, -cursorTrack->GetTransposeSteps());
        m_nextKey = gPitchUtil.TransposeKey (m_nextKey, -cursorTrack->GetTransposeSteps());
    }
    const int direction = CKeySigDlg::s_transpose ? (CKeySigDlg::s_up ? 1 : -1) : 0;
    const bool doubleBar = gPrefs.m_bDoubleBar != 0;
    if (doubleBar && m_first > 0)
        if (CBar* before = s->GetBar (m_first - 1); before != nullptr && before->GetRightType() == 1)
            before->SetRightType (0);

    const bool allStaves = CKeySigDlg::s_allStaves;
    const int firstTrack = allStaves ? 0 : cursor.m_track;
    const int lastTrack = allStaves ? s->GetNumTracks() - 1 : cursor.m_track;
    bool keyChanged = false;
    for (int t = firstTrack; t <= lastTrack; ++t)
    {
        CTrack* track = s->GetTrack (t);
        if (track == nullptr || track->m_trackType == CTrack::kPercussion || track->m_trackType == CTrack::kTablature)
            continue;
        const bool oneStaff = ! allStaves || s->GetNumTracks() == 1;
        // In this case the typed key goes in unshifted with the display off; otherwise the key
        // worked out for the cursor's track is used.
        const bool asEntered = ! m_bCourtesy && s->m_bTransposed && track->GetTransposeSteps() != 0 && oneStaff;
        const int used = asEntered ? entered : key;
        {
            CTransposedDisplayOff displayOff (s, asEntered);
            if (! m_bCourtesy && (m_nextKey != used || m_bNextAtonal != atonal) && hasNext)
            {
                CTrkBar* next = s->GetTrkBar (t, m_last + 1);
                // When displayOff is active the flag is already false here, so this guard stays
                // idle and doesn't switch the display back on too early.
                CTransposedDisplayOff forTheCall (s, s->m_bTransposed);
                s->SetFontType (s->m_fontType, gArtist);
                if (next == nullptr
                    || ! next->AddKeySig (ProgramLayoutContext (next->m_pScore), 0, m_last + 1, m_nextKey, m_bNextAtonal, 0, CKeySigDlg::s_beforeBar,
                                          CKeySigDlg::s_cancelType, CKeySigDlg::s_warning, false, m_colour))
                    ThrowMemError();
                if (doubleBar)
                    MakeDoubleBar (m_last);
            }
            int previous = -1;
            if (m_first > 0)
                if (CTrkBar* before = s->GetTrkBar (t, m_first - 1))
                {
                    int clef = 0;
                    // Slot 1024 instead of 0 asks for the key in force at the end of the measure
                    // before, after any change inside it.
                    before->FindClefAndKey (1024, 0, &clef, &previous, nullptr);
                    if ((track->m_flags & CTrack::kTransposed) != 0)
                        previous = gPitchUtil.TransposeKey (previous, -track->GetTransposeSteps());
                }
            CTrkBar* tb = s->GetTrkBar (t, m_first);
            s->SetFontType (s->m_fontType, gArtist);
            if (tb == nullptr
                || ! tb->AddKeySig (ProgramLayoutContext (tb->m_pScore), m_slot, m_last, used, atonal, direction, CKeySigDlg::s_beforeBar,
                                    CKeySigDlg::s_cancelType, CKeySigDlg::s_warning, m_bCourtesy, m_colour))
                ThrowMemError();
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, KEYSIG_OBJ);)
                if (! it->IsDeleted())
                    static_cast<CKeySig*> (it)->SetKeyFlag (CKeySig::kOpaque, CKeySigDlg::s_opaque);
            if (previous != used)
                keyChanged = true;
        }
        // The signature was added as typed, but the track's initial key takes the shifted one.
        if (asEntered && ! m_bCourtesy && m_first == 0 && m_slot == 0)
            track->SetKey (key);
    }
    // Waits for the whole loop, since one track with a changed key is enough to want the double
    // bar.
    if (doubleBar && keyChanged && m_first > 0 && ! m_bCourtesy)
        MakeDoubleBar (m_first - 1);
    s->SetScrollMode (ProgramLayoutContext (s), scroll, true);
    s->Recalc (ProgramLayoutContext (s));
}
