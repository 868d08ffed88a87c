/*
 * Creates, restyles, resizes or splits a multi-measure rest. DoDialog fills the prototype m_rest
 * and the count m_numBars from the edited rest or the selection and lets the dialog change them;
 * Execute then applies both at the cursor's measure. An edit with an unchanged count overwrites
 * one item in place, while any other run saves tracks, lines and pages, removes the old rests and
 * lays the score out again.
 */
#include "tasks/CMultiBarTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include <algorithm>
#include <cstring>
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "tasks/CMultiBarDlg.h"
#include "tasks/TMultiBarParams.h"
#include "items/CBarNumber.h"
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TScoreFontSet.h"
#include "score/CSelect.h"

namespace
{
constexpr int kEditRestCmd = kCmdEditMultiRest;

// The stored font type is clamped because it indexes an array of sets.
TScoreFontSet& CurrentFontSet (CScore* s) { return s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)]; }

// The cursor's staff row in its measure on screen, three quarters of its height; empty when
// the page is not on screen.
juce::Rectangle<int> CursorStaffScreenRect (CScore* s)
{
    const TScoreCursor* c = s->ValidateCurrent();
    CTrkBar* tb = c->m_pTrkBar;
    // the track bar's rectangle on screen gives the page's place (grown by 4 there)
    const juce::Rectangle<int> whole = tb != nullptr ? gDocManager.GetItemScreenRect (tb, c->m_bar) : juce::Rectangle<int>();
    if (whole.isEmpty())
        return {};
    const TRect all = tb->GetRect(), row = tb->GetPartRect (c->m_staffRow);
    // The difference between the screen rectangle and the page rectangle of the same track bar
    // turns page positions into screen positions; the 4 takes back the growth.
    const int dx = whole.getX() + 4 - all.x, dy = whole.getY() + 4 - all.y;
    return { row.x + dx, row.y + dy, row.w, (int) (row.h * 0.75) };
}

bool IsLiveRestOf (const CScoreItem* item, CTrkBar* tb)
{
    // Holds has to come before the calls on the item: the pointer may be left over from a record
    // that is gone, and only an item the track bar holds may be read.
    return item != nullptr && tb != nullptr && tb->GetItems() != nullptr && tb->GetItems()->Holds (item)
           && item->GetStatus() == MULTIREST_OBJ && ! item->IsDeleted();
}
} // namespace

CMultiRest* CMultiBarTask::FindEditedRest() const
{
    const TScoreCursor& c = m_pScore->GetCursor();
    CTrkBar* tb = c.m_pTrkBar;
    // the clicked item only for an item's own edit, and only while it is still in the measure
    CScoreItem* clicked = m_param == -1 ? m_hit.item : nullptr;
    for (CScoreItem* it : { c.m_pItem, clicked })
        if (IsLiveRestOf (it, tb))
            return static_cast<CMultiRest*> (it);
    for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextItem (it, MULTIREST_OBJ);)
        if (it->IsSelected())
            return static_cast<CMultiRest*> (it);
    return nullptr;
}

int CMultiBarTask::RestLength (const CBar* bar) const
{
    // With 10 measures, a stored count of 6 at measure index 7 is cut to 3, so loops over the rest
    // stay inside the score.
    return std::clamp<int> (bar->m_multiBarAmount, 0, m_pScore->GetNumBars() - bar->m_number);
}

bool CMultiBarTask::DoDialog()
{
    if (! CanEditStructure())
        return false;
    CScore* s = m_pScore;
    const TScoreCursor* cursor = s->ValidateCurrent();
    if (m_cmd == kEditRestCmd)
    {
        const CMultiRest* edited = FindEditedRest();
        if (edited == nullptr)
            return false;
        // the record's own class size: a stored length is not trusted
        std::memcpy ((void*) &m_rest, (const void*) edited, sizeof (CMultiRest));
        // This is only a start value; the actual length of the rest is taken in below, once the
        // measure is known.
        m_numBars = 1;
    }
    else
    {
        m_rest = CMultiRest();
        m_rest.m_hOffset = 200;
        m_rest.m_pctWidth = (uint8_t) (s->m_multiRestPct & 0xff);
        m_numBars = 1;
        int first = -1, last = -1, t1 = 0, t2 = 0;
        CSelect* sel = s->GetSelection();
        // empty measures hold no items to select: their selected staves give the range
        if (sel != nullptr && (sel->GetSelectedBarRange (&first, &last) || sel->GetSelectedArea (t1, first, t2, last)))
        {
            // The cursor moves to the first selected measure because Execute starts from the
            // cursor. Measures 4 to 7 give 7 - 4 + 1 = 4, and the cursor is fetched again after
            // the move.
            s->SetCurrentBar (first, -1);
            m_numBars = last - first + 1;
            cursor = s->ValidateCurrent();
        }
    }
    CBar* bar = s->GetBar (cursor->m_bar);
    // On a measure that already starts a rest, the dialog opens with at least that rest's count.
    m_numBars = std::max (m_numBars, RestLength (bar));

    TMultiBarParams params;
    params.pNumBars = &m_numBars;
    // One is taken off here because the preview's range text adds it back.
    params.displayNumber = CBarNumber::GetPrintedNumber (bar) - 1;
    params.maxBars = s->GetNumBars();
    params.rest = m_rest;
    params.restFont = CurrentFontSet (s).fonts[TScoreFontSet::kMultiRest];
    params.numberFont = CurrentFontSet (s).fonts[TScoreFontSet::kBarNum];
    CMultiBarDlg dlg;
    dlg.Setup (&params);
    const juce::Rectangle<int> target = CursorStaffScreenRect (s);
    if (dlg.RunPointingAt (GetName(), target) <= 0)
        return false;
    m_rest.m_staffByte = params.rest.m_staffByte;
    m_rest.m_flags = params.rest.m_flags;
    m_rest.m_flags2 = params.rest.m_flags2;
    m_rest.m_pctWidth = params.rest.m_pctWidth;
    m_rest.m_hOffset = params.rest.m_hOffset;
    m_rest.m_vOffset = params.rest.m_vOffset;
    CurrentFontSet (s).fonts[TScoreFontSet::kMultiRest] = params.restFont;
    // The chosen width becomes the score's default, which the next new rest starts from.
    s->m_multiRestPct = m_rest.m_pctWidth;
    return true;
}

void CMultiBarTask::SplitRest (CBar* bar)
{
    CScore* s = m_pScore;
    // The line gets back the measure count kept in the bar, limited to the size of the score.
    if (bar->m_numMBLineBars > 0)
        if (CLine* line = bar->GetLine())
            line->m_numBars = std::min<int> (bar->m_numMBLineBars, s->GetNumBars());
    // The length has to be read before the count is cleared below; afterwards it would be 0 and
    // the measures would stay hidden.
    const int length = RestLength (bar);
    for (int b = bar->m_number; b < bar->m_number + length; ++b)
        s->GetBar (b)->m_flags &= (uint16_t) ~CBar::kHidden;
    bar->m_multiBarAmount = 0;
    bar->m_numMBLineBars = 0;
}

void CMultiBarTask::ReflowEnd()
{
    CScore* s = m_pScore;
    s->Renumber (false);
    const int numLines = s->GetLineCount();
    if (numLines == 0)
        return;
    // Only the last system is refilled and new ones are added after it; earlier systems keep their
    // measures. With 4 per system, ten measures from its first one become 4, 4 and 2.
    int index = numLines - 1;
    CLine* line = s->GetLine (index);
    const int from = std::clamp<int> (line->m_firstBar, 0, s->GetNumBars());
    line->m_numBars = line->m_numPhysicalBars = 0;
    const int perSystem = std::max<int> (1, s->m_engraver.barsPerLine);
    for (int b = from; b < s->GetNumBars(); ++b)
    {
        if (line->m_numPhysicalBars < perSystem)
        {
            ++line->m_numBars;
            ++line->m_numPhysicalBars;
            continue;
        }
        line = s->InsertLine (++index, line->GetPage());
        if (line == nullptr)
            ThrowMemError();
        line->m_numBars = line->m_numPhysicalBars = 1;
    }
    // The measure counts of the lines have changed, so the numbering is brought up to date a
    // second time.
    s->Renumber (false);
}

void CMultiBarTask::Execute()
{
    if (! CanEditStructure())
    {
        SetUndoable (false);
        return;
    }
    CScore* s = m_pScore;
    const int n = s->GetNumBars();
    m_firstBar = std::clamp (s->ValidateCurrent()->m_bar, 0, n - 1);
    CBar* bar = s->GetBar (m_firstBar);
    const int c = RestLength (bar);
    // The count cannot pass the end of the score: at index 7 of 10 measures at most 3 remain.
    m_numBars = std::clamp (m_numBars, 1, n - m_firstBar);

    if (m_cmd == kEditRestCmd && m_numBars == c)
    {
        // only the look changed: that one rest, in place
        const int track = s->ValidateCurrent()->m_track;
        // The track bar is saved before the overwrite, so that undo has the old look to return to.
        if (! SaveTrkBar (track, m_firstBar))
            ThrowMemError();
        CMultiRest* live = FindEditedRest();
        if (live == nullptr)
        {
            SetUndoable (false);
            return;
        }
        std::memcpy ((void*) live, (const void*) &m_rest, sizeof (CMultiRest));
        AddTrkBarRect (s->GetTrkBar (track, m_firstBar));
        return;
    }

    // measures are hidden and shown, systems and pages laid out again
    if (! SaveTracks() || ! SaveLines() || ! SavePages())
        ThrowMemError();
    // The run stops before the next measure that already starts a rest. From measure 4 with 6
    // wanted and a rest at 7, i reaches 3 and measures 4 to 6 are combined.
    for (int i = 1; i < m_numBars; ++i)
        if (s->GetBar (m_firstBar + i)->m_multiBarAmount > 0)
        {
            m_numBars = i;
            break;
        }
    // Old rest items in the range are deleted on every track first, so none is left beside the
    // newly made one.
    for (int t = 0; t < s->GetNumTracks(); ++t)
        for (int b = m_firstBar; b < m_firstBar + m_numBars; ++b)
            for (CScoreItem* it = nullptr; s->GetTrkBar (t, b)->GetNextItem (it, MULTIREST_OBJ);)
                static_cast<CBarItem*> (it)->Delete (ProgramLayoutContext (s), s->GetTrkBar (t, b));
    SetUpdateAll (true);
    // An existing rest is split before it is made again, which unhides its measures. The end of
    // the score is refilled only when the count grew or became 1; going from 4 to 3 skips that.
    if (c > 0 || m_numBars == 1)
    {
        SplitRest (bar);
        if (m_numBars > c || m_numBars == 1)
            ReflowEnd();
    }
    if (m_numBars >= 2)
        s->MakeMultiRests (ProgramLayoutContext (s), m_firstBar, m_numBars, 2, 9999, m_pRest);
    else
        s->FormatSystems (ProgramLayoutContext (s), true, false, 0, nullptr);
}
