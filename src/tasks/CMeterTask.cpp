/*
 * Changes the meter over a range of measures, together with an alternate meter font, line settings
 * and per-track display. DoDialog works out the range and copies the current settings into the
 * task, EditTrackBlock edits those copies, and Execute writes them to the score and then
 * renumbers, recalculates and respaces. The meter itself travels through the static
 * CMeterDlg::s_meter. Font and line fields are exchanged with the task's saved copies at an undo
 * or redo, so TakeTrackBlock must have run before Execute overwrites them.
 */
#include "tasks/CMeterTask.h"
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include <iterator>
#include <utility>
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "dialogs/CMeterDlg.h"
#include "dialogs/CTrackStateDlg.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"

namespace
{
// The font type is clamped to 0 to 2 as it indexes the sets. A reference comes back so that
// callers can read, assign and swap in place.
TFontInfo& AltMeterFont (CScore* s) { return s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[TScoreFontSet::kAltMeter]; }

int16_t* HollywoodLineField (CScore* s, int i)
{
    // i must be 0 to 4. SetScoreLines writes by the same index, so its list has to keep this
    // order.
    int16_t* fields[5] = { &s->m_hollywoodLineWidth, &s->m_hollywoodLineXOffset, &s->m_hollywoodLineYOffset,
                           &s->m_hollywoodTopGap, &s->m_hollywoodBottomGap };
    return fields[i];
}
} // namespace

void CMeterTask::TakeTrackBlock()
{
    CScore* s = m_pScore;
    m_drawMeters.clear();
    for (int t = 0; t < s->GetNumTracks(); ++t)
        m_drawMeters.push_back ((s->GetTrack (t)->m_staffFlags & CTrack::kDrawMeters) != 0 ? 1 : 0);
    m_altFont = m_savedAltFont = AltMeterFont (s);
    if (CBar* bar = s->GetBar (s->ValidateCurrent()->m_bar))
        m_hollywood = bar->m_hollywood;
    for (int i = 0; i < 5; ++i)
        m_savedLines[i] = *HollywoodLineField (s, i);
}

bool CMeterTask::DoDialog()
{
    if (! CanEditStructure())
        return false;
    CScore* s = m_pScore;
    const int n = s->GetNumBars();
    const int cursorBar = s->ValidateCurrent()->m_bar;
    CBar* bar = s->GetBar (cursorBar);
    m_bPickup = (bar->m_flags & CBar::kPickup) != 0;
    CMeterDlg::s_meter = bar->m_meter;
    TMeter previous {};
    if (cursorBar > 0)
        previous = s->GetBar (cursorBar - 1)->m_meter;
    m_first = cursorBar;
    m_last = n - 1;
    for (int b = cursorBar + 1; b < n; ++b)
    {
        CBar* later = s->GetBar (b);
        // A shown signature ends the range even when its meter is the same. With the cursor at 2
        // and measure 6 in another meter the range is 2 to 5.
        if (! later->m_meter.Equals (bar->m_meter) || (later->m_flags & CBar::kShowMeter) != 0)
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
    TakeTrackBlock();
    CMeterDlg dlg (this, previous, n);
    dlg.CreateControls();
    return dlg.RunAtPoint (TRANS ("Set Meter"), gDocManager.GetCursorScreenPoint (1)) > 0;
}

bool CMeterTask::EditTrackBlock()
{
    TTrackState state;
    state.show = m_drawMeters;
    const int16_t values[5] = { m_hollywood.width, m_hollywood.xOffset, m_hollywood.yOffset, m_hollywood.topGapOffset,
                                m_hollywood.bottomGapOffset };
    std::copy (std::begin (values), std::end (values), std::begin (state.values));
    CTrackStateDlg dlg;
    // Cancelling leaves the task's copies untouched.
    if (! RunTrackStateDlg (dlg, state, true))
        return false;
    m_drawMeters = state.show;
    m_hollywood.width = state.values[0];
    m_hollywood.xOffset = state.values[1];
    m_hollywood.yOffset = state.values[2];
    m_hollywood.topGapOffset = state.values[3];
    m_hollywood.bottomGapOffset = state.values[4];
    return true;
}

void CMeterTask::SwapScoreSettings()
{
    // An exchange serves both ways: after Execute the copies hold the old values, the undo leaves
    // the new ones there, and the redo takes them back.
    std::swap (AltMeterFont (m_pScore), m_savedAltFont);
    for (int i = 0; i < 5; ++i)
        std::swap (*HollywoodLineField (m_pScore, i), m_savedLines[i]);
}

void CMeterTask::SetScoreLines (const THollywoodLine& line)
{
    const int16_t lines[5] = { line.width, line.xOffset, line.yOffset, line.topGapOffset, line.bottomGapOffset };
    for (int i = 0; i < 5; ++i)
        *HollywoodLineField (m_pScore, i) = lines[i];
}

void CMeterTask::UndoRedo()
{
    // Skipped unless the saves are good, so settings aren't exchanged without the records that go
    // with them.
    if (m_pScore != nullptr && SavedOK())
        SwapScoreSettings();
    CCruise::UndoRedo();
}

void CMeterTask::Execute()
{
    CScore* s = m_pScore;
    const int n = s->GetNumBars();
    const int f = std::clamp (m_first, 0, n - 1);
    const int l = std::clamp (m_last, f, n - 1);
    m_bRelayoutOnUndo = true;
    // every track bar of the range and after it changes its slots and clocks
    if (! SaveTracks() || ! SavePages() || ! SaveLines())
        ThrowMemError();
    // The destructor restores the scroll mode on the way out of Execute, an exception included,
    // and so after the last clocks are redone.
    struct TScrollBack
    {
        CScore* s;
        bool was;
        ~TScrollBack() { s->SetScrollMode (ProgramLayoutContext (s), was, true); }
    } scrollBack { s, s->SetScrollMode (ProgramLayoutContext (s), false, false) };

    // the score takes the track block; the undo copies go back with the exchange
    AltMeterFont (s) = m_altFont;
    SetScoreLines (m_hollywood);
    TMeter meter = CMeterDlg::s_meter;
    // Recalculated once here, before the copy is compared and handed to the measures.
    meter.Recalc();
    const bool hollywood = (meter.flags & TMeter::kHollywood) != 0;
    for (int t = 0; t < s->GetNumTracks(); ++t)
    {
        CTrack* track = s->GetTrack (t);
        if (track->m_trackType == CTrack::kTablature)
            continue;
        // With the Hollywood flag a track past the end of m_drawMeters does not draw; without it
        // all but tablature tracks do.
        const bool draw = ! hollywood || (t < (int) m_drawMeters.size() && m_drawMeters[(size_t) t] != 0);
        track->m_staffFlags = (uint16_t) (draw ? (track->m_staffFlags | CTrack::kDrawMeters)
                                               : (track->m_staffFlags & ~CTrack::kDrawMeters));
    }

    CBar* first = s->GetBar (f);
    // Compared before the new meter is written, as afterwards there would be no difference left.
    // Display flags don't count, so changing only those skips the respacing below.
    const bool changed = first->m_meter.topNum != meter.topNum || first->m_meter.botNum != meter.botNum
                         || first->m_meter.numPulses != meter.numPulses
                         || ((first->m_flags & CBar::kPickup) != 0) != m_bPickup;
    const auto setFlag = [] (CBar* b, uint16_t bit, bool on) {
        b->m_flags = (uint16_t) (on ? (b->m_flags | bit) : (b->m_flags & ~bit));
    };
    if (f < l)
    {
        setFlag (first, CBar::kPickup, m_bPickup);
        first->m_hollywood = m_hollywood;
        for (int b = f; b <= l; ++b)
        {
            CBar* bar = s->GetBar (b);
            bar->m_meter = meter;
            // Within the range, only the first measure may keep the flag for showing the meter at
            // breaks.
            if (b > f)
                bar->m_meter.flags &= (uint16_t) ~TMeter::kShowAtBreaks;
            bar->CalcActualClocks();
            // a signature the previous measure already shows (a new beat grouping only) is not
            // shown again
            setFlag (bar, CBar::kAlwaysShowMeter, b == f && (f == 0 || ! meter.Equals (s->GetBar (f - 1)->m_meter)));
        }
        if (CBar* next = s->GetBar (l + 1); next != nullptr && next->m_meter.Equals (meter))
        {
            // The measure after the range drops its own signature when it merely repeats this
            // meter.
            next->m_meter.flags &= (uint16_t) ~TMeter::kShowMain;
            setFlag (next, CBar::kAlwaysShowMeter, false);
        }
    }
    else
    {
        setFlag (first, CBar::kAlwaysShowMeter | CBar::kPickup, false);
        setFlag (first, CBar::kPickup, m_bPickup);
        first->m_hollywood = m_hollywood;
        // Has to come before the new meter is stored, as it asks whether the old one matched the
        // previous measure. In 4/4 after 4/4, a change to 3/4 brings in a new signature, so its
        // kShowMain choice sets the flag.
        if (f > 0 && first->m_meter.Equals (s->GetBar (f - 1)->m_meter) && ! meter.Equals (s->GetBar (f - 1)->m_meter))
            setFlag (first, CBar::kAlwaysShowMeter, (meter.flags & TMeter::kShowMain) != 0);
        first->m_meter = meter;
        first->CalcActualClocks();
        if (CBar* next = s->GetBar (f + 1); next != nullptr && next->m_meter.Equals (meter))
        {
            next->m_meter.flags &= (uint16_t) ~(TMeter::kShowMain | TMeter::kShowAtBreaks);
            setFlag (next, CBar::kAlwaysShowMeter, false);
        }
    }
    s->Renumber (false);
    s->Recalc (ProgramLayoutContext (s));
    for (int b = f; b <= l; ++b)
    {
        CBar* bar = s->GetBar (b);
        if (changed)
        {
            const bool locked = (bar->m_flags & CBar::kLocked) != 0;
            // The lock is lifted for the rebuild and returned afterwards, also when no chart was
            // built.
            setFlag (bar, CBar::kLocked, false);
            if (bar->BuildBeatChart (ProgramLayoutContext (bar->m_pScore), true))
            {
                if (CLine* line = bar->GetLine())
                    line->Respace (ProgramLayoutContext (line->m_pScore), true, false);
                for (int t = 0; t < s->GetNumTracks(); ++t)
                    if (CTrkBar* tb = s->GetTrkBar (t, b))
                        tb->RedoSlots (0, 0x7fff);
            }
            setFlag (bar, CBar::kLocked, locked);
        }
        // Clocks are redone even for an unchanged meter, and after the slots when those were
        // redone too.
        for (int t = 0; t < s->GetNumTracks(); ++t)
            if (CTrkBar* tb = s->GetTrkBar (t, b))
                tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
    }
}
