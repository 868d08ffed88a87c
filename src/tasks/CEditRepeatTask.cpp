/*
 * Switches a repeat barline between its plain and winged form and sets the pass count of an end
 * repeat. DoDialog finds out from the hit which side is meant, which measure it is in and whether
 * a repeat record belongs to it; Execute saves that measure and writes the barline type. The pass
 * count travels through the global gRepeatCount, which is loaded before the dialog and read again
 * in Execute.
 */
#include "tasks/CEditRepeatTask.h"
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "dialogs/CRepeatDlg.h"
#include "items/CJumper.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "tasks/ItemScope.h"

namespace
{
constexpr int kHitStartRepeat = 8;
} // namespace

bool CEditRepeatTask::DoDialog()
{
    // the hit names the barline only for the command its edit sent
    if (! CanEditStructure() || m_param != -1)
        return false;
    CScore* s = m_pScore;
    m_bStart = m_hit.kind == kHitStartRepeat;
    m_bar = s->ValidateCurrent()->m_bar;
    CBar* hit = m_hit.bar;
    // The hit's measure is used only when the score holds this same bar under that number;
    // otherwise the cursor's measure stays.
    if (hit != nullptr && hit->m_number >= 0 && hit->m_number < s->GetNumBars() && s->GetBar (hit->m_number) == hit)
        m_bar = hit->m_number;
    m_pRepeat = nullptr;
    if (! m_bStart)
    {
        int recordBar = -1;
        auto* j = static_cast<CJumper*> (ItemScope::HitBarItem (s, m_hit, JUMPER_OBJ, &recordBar));
        if (j != nullptr && j->m_kind == CJumper::kRepeat)
        {
            m_pRepeat = j;
            m_bar = recordBar;
            gRepeatCount = j->m_numPasses;
        }
    }
    CBar* bar = s->GetBar (m_bar);
    // A start repeat needs the barline itself. For an end repeat, either the barline or a repeat
    // record is enough.
    if (bar == nullptr || (m_bStart ? ! bar->HasStartRepeat() : ! bar->HasEndRepeat() && m_pRepeat == nullptr))
        return false;
    s->SetCurrent (s->GetCursor().m_track, s->GetCursor().m_staffRow, m_bar, 0);
    m_bWinged = m_bStart ? bar->GetLeftType() == 9 : bar->GetRightType() == 10;
    CRepeatDlg dlg;
    dlg.Setup (m_pRepeat != nullptr, m_bWinged);
    if (dlg.RunAtPoint (TRANS ("Edit Repeat"), gDocManager.GetCursorScreenPoint (m_bStart ? 1 : 3)) == 0)
        return false;
    m_bWinged = dlg.m_winged.getToggleState();
    return true;
}

void CEditRepeatTask::Execute()
{
    CBar* bar = m_pScore->GetBar (m_bar);
    if (bar == nullptr)
        return;
    if (! SaveRange (0, m_bar, m_pScore->GetNumTracks() - 1, m_bar))
        ThrowMemError();
    // Left types 9 and 2 are the winged and plain start repeat; on the right side the pair is 10
    // and 3.
    if (m_bStart)
        bar->SetLeftType (m_bWinged ? 9 : 2);
    else
    {
        bar->SetRightType (m_bWinged ? 10 : 3);
        if (m_pRepeat != nullptr)
            m_pRepeat->m_numPasses = (uint8_t) (gRepeatCount & 0xff);
    }
}
