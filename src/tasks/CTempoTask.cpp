/*
 * Puts one tempo in force over a range of measures. DoDialog fills the working mark from the
 * measure's tempo or an existing mark, chooses the range and lets the dialog edit both. Execute
 * relies on those members, so it has to run afterwards: it saves the measures, then either
 * overwrites the edited mark or clears the range's marks and adds the working one at its start.
 */
#include "tasks/CTempoTask.h"
#include "commands/ProgramLayoutContext.h"
#include <cstring>
#include "app/TError.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "dialogs/CTempoDlg.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/CSelect.h"

namespace
{
// Collects the pointers before the caller touches anything, so marks can be deleted while looping
// over the result. A null bar gives an empty list.
std::vector<CTempo*> LiveTempoMarks (CBar* bar)
{
    std::vector<CTempo*> out;
    for (CScoreItem* it = nullptr; bar != nullptr && bar->GetNextItem (it, TEMPO_OBJ);)
        if (! it->IsDeleted())
            out.push_back (static_cast<CTempo*> (it));
    return out;
}
} // namespace

CTempoTask::CTempoTask() : m_work (0, 3, false) {}

CTempo* CTempoTask::FindHitMark (int& bar)
{
    // a hit left over from an earlier click may point into a buffer packed since
    if (GetParam() != -1 || m_hit.item == nullptr)
        return nullptr;
    // The hit pointer is only compared here, not followed, until a live mark is found at that
    // address.
    for (int b = 0; b < m_pScore->GetNumBars(); ++b)
        for (CTempo* t : LiveTempoMarks (m_pScore->GetBar (b)))
            if (t == m_hit.item)
            {
                bar = b;
                return t;
            }
    return nullptr;
}

int CTempoTask::ClockAtCursor()
{
    const TScoreCursor* c = m_pScore->ValidateCurrent();
    CTrkBar* tb = c->m_pTrkBar;
    if (tb == nullptr)
        return 0;
    // The latest clock that any staff and voice gives for the slot wins: 0, 480 and 240 yield 480.
    int clock = 0;
    const int staves = std::clamp (m_pScore->GetTrack (c->m_track)->GetNumStaves(), 1, 8);
    for (int s = 0; s < staves; ++s)
        for (int v = 0; v < 8; ++v)
            clock = std::max (clock, tb->SlotToClock (TItemSV { s, v }, std::max (0, c->m_slot), true));
    return clock;
}

bool CTempoTask::DoDialog()
{
    if (! CanEditStructure())
        return false;
    CScore* s = m_pScore;
    const TScoreCursor* c = s->ValidateCurrent();
    CBar* bar = s->GetBar (c->m_bar);
    m_work = CTempo (bar->m_tempo, bar->m_tempoNoteHead, bar->m_tempoNoteDot != 0);
    m_work.TakeFontsOf (*s);
    m_work.Set (CTempo::kShowText, gPrefs.m_bShowTempoText != 0);
    m_work.Set (CTempo::kShowMetro, gPrefs.m_bShowTempoValue != 0);
    m_clock = ClockAtCursor();
    m_work.SetClock (m_clock, false);
    m_work.SetSlot (std::max (0, c->m_slot));
    // Stays -1 when no mark is being edited, so that the next visible mark ends the range whatever
    // its tempo.
    int oldQuarter = -1;
    m_pEdited = FindHitMark (m_editedBar);
    CTempo kept;
    const bool fromHit = m_pEdited != nullptr;
    if (fromHit)
    {
        std::memcpy ((void*) &kept, (const void*) m_pEdited, CTempo::kLength);
        std::memcpy ((void*) &m_work, (const void*) m_pEdited, CTempo::kLength);
        oldQuarter = m_pEdited->GetQuarterTempo();
    }
    else
        for (CTempo* t : LiveTempoMarks (bar))
            if (t->GetClock() == m_clock)
            {
                // A visible mark at the cursor's clock only lends its values; a hidden one becomes
                // the edited mark and is shown again.
                std::memcpy ((void*) &m_work, (const void*) t, CTempo::kLength);
                if (t->IsHidden())
                {
                    m_pEdited = t;
                    m_editedBar = c->m_bar;
                    m_work.SetHidden (false);
                    oldQuarter = t->GetQuarterTempo();
                }
                break;
            }
    if (m_work.GetEndNoteHead() == 0)
        m_work.SetEndNoteHead (4);

    const int n = s->GetNumBars();
    // The range runs up to the measure before the next visible mark of another tempo. From measure
    // 4 with an old tempo of 120, a mark of 120 in measure 6 is passed over and one of 90 in
    // measure 9 makes m_last 8. A selection of measures replaces this range.
    m_first = c->m_bar;
    m_last = n - 1;
    for (int b = m_first + 1; b < n; ++b)
    {
        bool differs = false;
        for (CTempo* t : LiveTempoMarks (s->GetBar (b)))
            differs = differs || (! t->IsHidden() && t->GetQuarterTempo() != oldQuarter);
        if (differs)
        {
            m_last = b - 1;
            break;
        }
    }
    int first = -1, last = -1;
    if (s->GetSelection() != nullptr && s->GetSelection()->GetSelectedBarRange (&first, &last))
    {
        m_first = first;
        m_last = last;
    }

    juce::Rectangle<int> target;
    if (fromHit)
    {
        const TScoreCursor* cur = s->ValidateCurrent();
        const int space = cur->m_pStaff != nullptr ? (int) cur->m_pStaff->GetSpaceSize (s, 0) : 10;
        target = gDocManager.GetItemScreenRect (m_pEdited, m_editedBar).expanded (2 * space, 0);
    }
    else
    {
        const auto p = gDocManager.GetCursorScreenPoint (1);
        target = { p.x, p.y - 20, 10, 10 };
    }
    CTempoDlg dlg (this, &m_work, n, fromHit ? m_pEdited : nullptr);
    dlg.CreateControls();
    const bool ok = dlg.RunPointingAt (TRANS ("Set Tempo"), target) > 0;
    if (fromHit)
    {
        // the page showed the edit in the mark itself: it gets its bytes back
        std::memcpy ((void*) m_pEdited, (const void*) &kept, CTempo::kLength);
        if (! ok)
            Update();
    }
    return ok;
}

void CTempoTask::Execute()
{
    CScore* s = m_pScore;
    const int n = s->GetNumBars();
    // m_first is clamped first because it is the lower limit for m_last: with 10 measures, 12 and
    // 5 become 9 and 9.
    m_first = std::clamp (m_first, 0, n - 1);
    m_last = std::clamp (m_last, m_first, n - 1);
    // Saved before the first change, so that the runner can put the measures back if a later step
    // throws.
    if (! SaveBars (m_first, m_last))
        ThrowMemError();
    m_bRelayoutOnUndo = true;
    SetUpdateAll (true);
    // Overwriting in place fits only a range of one measure that holds the edited mark.
    if (m_pEdited != nullptr && m_first >= m_last && m_editedBar == m_first)
    {
        std::memcpy ((void*) m_pEdited, (const void*) &m_work, CTempo::kLength);
    }
    else
    {
        // Marks before m_clock in the first measure stay, except the edited one; later measures
        // lose all of theirs.
        for (int b = m_first; b <= m_last; ++b)
            for (CTempo* t : LiveTempoMarks (s->GetBar (b)))
                if (b != m_first || t->GetClock() >= m_clock || t == m_pEdited)
                    t->Delete (nullptr);
        // Still live here means the edited mark lies outside the range, so its measure needs its
        // own save.
        if (m_pEdited != nullptr && ! m_pEdited->IsDeleted())
        {
            if (! SaveBar (m_editedBar))
                ThrowMemError();
            m_pEdited->Delete (nullptr);
        }
        // The working copy may carry the clock of the mark it was copied from.
        m_work.SetClock (m_clock, false);
        m_work.Set2 (CTempo::kIsReal, true);
        CTempo* added = static_cast<CTempo*> (s->GetBar (m_first)->AddItem (&m_work));
        if (added == nullptr)
            ThrowMemError();
        m_pEdited = added;
    }
    s->Recalc (ProgramLayoutContext (s));
}
