/*
 * Edits a marker record in a byte buffer held by the task. DoDialog fills the buffer, from the hit
 * live marker or with a new segno, and runs the dialog on it; Execute saves the measure, then
 * copies the buffer over the live marker or inserts it as a new item. What links the two is
 * m_pMarker: when it points at the buffer itself, the marker is new. Both ways end in the same
 * renumbering, linking and layout.
 */
#include "tasks/CEditNavigationTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include <cstring>
#include <new>
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "dialogs/CJumperDlg.h"
#include "drawing/CArtist.h"
#include "items/CTextJumper.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/ScoreTypes.h"
#include "tasks/ItemScope.h"
#include "score/TLayoutContext.h"

namespace
{
constexpr int kEditMarkerCmd = kCmdEditNavigationMarker;
} // namespace

bool CEditNavigationTask::DoDialog()
{
    if (! CanEditStructure())
        return false;
    auto* copy = reinterpret_cast<CTextJumper*> (m_record);
    juce::Point<int> at;
    if (m_cmd == kEditMarkerCmd)
    {
        // only the marker's own edit (parameter -1) names a hit marker
        auto* live = m_param == -1 ? static_cast<CTextJumper*> (ItemScope::HitBarItem (m_pScore, m_hit, TEXTJUMPER_OBJ, &m_bar))
                                   : nullptr;
        // Kinds above kFine are refused. The length must cover a whole CTextJumper and still fit
        // m_record, because the memcpy below takes its size from the live record.
        if (live == nullptr || live->m_kind > CJumper::kFine || live->GetLength() < CTextJumper::kLength
            || live->GetLength() > kRecordSize)
            return false;
        std::memcpy (m_record, (const void*) live, (size_t) live->GetLength());
        m_pMarker = live;
        // the rectangle grows evenly: its centre is the marker's
        const juce::Rectangle<int> r = gDocManager.GetItemScreenRect (live, m_bar);
        at = r.isEmpty() ? gDocManager.GetCursorScreenPoint (1) : r.getCentre();
    }
    else
    {
        m_bar = m_pScore->ValidateCurrent()->m_bar;
        at = gDocManager.GetCursorScreenPoint (1);
        std::memset (m_record, 0, sizeof m_record);
        new (m_record) CTextJumper();
        copy->InitJumper (CJumper::kSegno, ProgramLayoutContext (m_pScore));
        copy->SetText ("#1");
        m_pMarker = copy;
    }
    CJumperDlg dlg;
    dlg.m_pJumper = copy;
    dlg.CreateControls();
    return dlg.RunAtPoint (TRANS ("Edit Navigation Marker"), at) > 0;
}

void CEditNavigationTask::Execute()
{
    if (m_pMarker == nullptr || m_bar < 0 || m_bar >= m_pScore->GetNumBars())
        return;
    // The save takes this one measure in all tracks and has to come before the first write, so
    // that undo gets the old state back.
    if (! SaveRange (0, m_bar, m_pScore->GetNumTracks() - 1, m_bar))
        ThrowMemError();
    auto* copy = reinterpret_cast<CTextJumper*> (m_record);
    CBar* bar = m_pScore->GetBar (m_bar);
    if (m_pMarker != copy)
        std::memcpy ((void*) m_pMarker, m_record, (size_t) m_pMarker->GetLength());
    else
    {
        // A new Fine gets its text offset before the insertion; an edited marker does not pass
        // here and keeps the offset its record holds.
        if (copy->m_kind == CJumper::kFine)
            copy->m_textVOffset = -600;
        // InsertItem returns the record that now stands in the bar, so the placing that follows
        // works on that one and not on the buffer.
        auto* placed = static_cast<CTextJumper*> (bar->InsertItem (copy));
        if (placed == nullptr)
            ThrowMemError();
        placed->RiseOverChordsAndMarks (*bar, gArtist);
    }
    m_pScore->Renumber (false);
    m_pScore->LinkJumpers();
    // a sign over a system needs room there: the verses of the system above move off it
    m_pScore->MakeVerticalRoom (ProgramLayoutContext (m_pScore), { m_bar });
    SetUpdateAll (true);
}
