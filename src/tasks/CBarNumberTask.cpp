/*
 * Sets how measures are numbered from one measure on. DoDialog finds the target measure, fills
 * m_item and m_showNumbers from what is in force and lets the dialog edit them. Execute saves the
 * tracks and the measure, removes the measure's own item, writes the track flags or the part
 * style, and stores m_item again where it is needed. The score's measure-number font is handled
 * apart from these: Execute keeps the old one and UndoRedo exchanges it.
 */
#include "tasks/CBarNumberTask.h"
#include "app/CommandIds.h"
#include <algorithm>
#include <cstring>
#include <utility>
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "tasks/CBarNumDlg.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/TScoreFontSet.h"

namespace
{
constexpr int kEditBarNumberCmd = kCmdEditMeasureNumber;

// Gives a reference into the score, so assigning or swapping through it changes the score's font.
// The clamp keeps the set index within 0 to 2.
TFontInfo& BarNumberFont (CScore* s) { return s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[TScoreFontSet::kBarNum]; }
} // namespace

void CBarNumberTask::SetDefaults (CBarNumber& item, CScore* score)
{
    item.SetDefaults (BarNumberFont (score));
    item.SetPosition (0);
    item.SetJustification (1);
    item.m_onTop = 0;
}

bool CBarNumberTask::SameNumbering (const CBarNumber& a, const CBarNumber& b)
{
    // the header up to the item's own fields holds its place and selection, and the drawn
    // width is drawing state
    return a.m_flags2 == b.m_flags2 && a.m_track == b.m_track && a.m_type == b.m_type && a.m_startChar == b.m_startChar
           && a.m_hOffset == b.m_hOffset && a.m_vOffset == b.m_vOffset && a.m_numberOffset == b.m_numberOffset
           && a.m_interval == b.m_interval && a.m_prefix0 == b.m_prefix0 && a.m_prefix1 == b.m_prefix1
           && a.m_font == b.m_font && std::memcmp (&a.m_enclosure, &b.m_enclosure, sizeof (TEnclosure)) == 0
           && a.m_onTop == b.m_onTop && a.m_onBottom == b.m_onBottom && a.IsHidden() == b.IsHidden()
           && a.m_color == b.m_color;
}

bool CBarNumberTask::DoDialog()
{
    if (! CanEditStructure())
        return false;
    CScore* s = m_pScore;
    const TScoreCursor* cursor = s->ValidateCurrent();
    m_pTarget = s->GetBar (cursor->m_bar);
    if (m_pTarget == nullptr)
        return false;
    const CBarNumber* from = nullptr;
    if (m_cmd == kEditBarNumberCmd)
    {
        // The measure has no item of its own and only follows an earlier one, so the edit moves to
        // the measure recorded as the owner. An index outside the score ends the command.
        if (CBarNumber::GetRulingItem (m_pTarget, true) == nullptr)
        {
            const int owner = m_pTarget->m_measureNumber.bar;
            if (owner < 0 || owner >= s->GetNumBars())
                return false;
            m_pTarget = s->GetBar (owner);
        }
        // the clicked number is the one of the governing measure, as it is now
        from = CBarNumber::GetRulingItem (m_pTarget, true);
        if (from == nullptr)
            return false;
    }
    else
        from = CBarNumber::GetRulingItem (m_pTarget, false);
    // The byte copy takes the header along as well, so m_item also starts with the source item's
    // place and selection.
    if (from != nullptr)
        std::memcpy ((void*) &m_item, (const void*) from, sizeof (CBarNumber));
    else
        SetDefaults (m_item, s);
    const bool part = s->GetMainScore() != nullptr;
    m_showNumbers.clear();
    // For a part the list stays empty; Execute reads it only in the main score's branch.
    if (! part)
        for (int t = 0; t < s->GetNumTracks(); ++t)
            m_showNumbers.push_back ((s->GetTrack (t)->m_staffFlags & CTrack::kDrawBarNumbers) != 0 ? 1 : 0);

    CBarNumDlg dlg (&m_item, m_pTarget->m_measureNumber.actualNumber, s, &m_showNumbers, part);
    dlg.CreateControls();
    // The dialog ends with 1 for Done and 0 for Cancel, so Cancel stops the task before Execute.
    return dlg.RunAtPoint (TRANS ("Set Measure Numbers"), gDocManager.GetCursorScreenPoint (1)) > 0;
}

void CBarNumberTask::Execute()
{
    CScore* s = m_pScore;
    if (! CanEditStructure() || m_pTarget == nullptr)
    {
        SetUndoable (false);
        return;
    }
    const int target = m_pTarget->m_number;
    // the whole arrays first: the measure's own copy is then part of them
    if (! SaveTracks() || ! SaveBar (target))
        ThrowMemError();
    CBar* bar = s->GetBar (target);
    // what the earlier measures put in force here, the measure's own item aside
    const CBarNumber* own = CBarNumber::GetRulingItem (bar, true);
    // Noted before the delete below; own must not be used after it.
    const bool hadOwn = own != nullptr;
    bar->DeleteBarNumberItem();

    if (CScore* main = s->GetMainScore())
    {
        TBarNumberStyle style;
        // The current style is read first so that fields not set here keep their values.
        main->GetPartBarNumbers (&style);
        style.type = m_item.m_type;
        style.interval = m_item.m_interval;
        style.hOffset = m_item.m_hOffset;
        style.vOffset = m_item.m_vOffset;
        style.font = m_item.m_font;
        style.always = true;
        style.showAtStart = ! m_item.IsHidden();
        style.showEnclosure = m_item.Has (CBarNumber::kShowEnclosure);
        main->SetPartBarNumbers (style);
    }
    else
    {
        // The item goes to the first track that shows numbers. If none does, m_track stays as the
        // dialog left it. A track beyond the end of the list counts as not showing them.
        int first = -1;
        for (int t = 0; t < s->GetNumTracks(); ++t)
        {
            CTrack* track = s->GetTrack (t);
            const bool show = t < (int) m_showNumbers.size() && m_showNumbers[(size_t) t] != 0;
            track->m_staffFlags = (uint16_t) (show ? (track->m_staffFlags | CTrack::kDrawBarNumbers)
                                                   : (track->m_staffFlags & ~CTrack::kDrawBarNumbers));
            if (show && first < 0)
                first = t;
        }
        if (first >= 0)
            m_item.m_track = (uint8_t) first;
    }
    bool add = true;
    // Measure 0 has nothing before it, so its item is stored whatever it holds.
    if (target > 0)
        if (const CBarNumber* before = CBarNumber::GetRulingItem (s->GetBar (target - 1), false))
            add = ! SameNumbering (m_item, *before);
    // a measure that had its own item keeps one: an item equal to the one in force before
    // still marks where the numbering was set
    if (add || hadOwn)
        if (bar->SetBarNumberItem (&m_item) == nullptr)
            ThrowMemError();
    s->Renumber (false);
    // The old font has to be kept before the next line overwrites it.
    m_savedFont = BarNumberFont (s);
    BarNumberFont (s) = m_item.m_font;
    SetUpdateAll (true);
}

void CBarNumberTask::UndoRedo()
{
    // A swap serves both directions: undo puts the old font back and keeps the new one in
    // m_savedFont for redo.
    if (m_pScore != nullptr && SavedOK())
        std::swap (BarNumberFont (m_pScore), m_savedFont);
    CCruise::UndoRedo();
}
