/*
 * Adds an ottava line over the selected notes, or over the cursor's bar when no note is selected,
 * and edits an existing ottava in place. DoDialog runs first and fills the settings from defaults
 * or from the edited item; Execute then writes them to the score. Both look the edited item up
 * again through the cursor, so no pointer to it is held between the two steps.
 */
#include "tasks/CAddOttavaTask.h"
#include "app/CommandIds.h"
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "dialogs/CAddOttavaDlg.h"
#include "items/COttava.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/CSelect.h"
#include <algorithm>

// Null when the cursor has no item or one of another kind; DoDialog then cancels and Execute edits
// nothing.
COttava* CAddOttavaTask::EditedOttava() const
{
    CScoreItem* item = m_pScore != nullptr ? m_pScore->GetCursor().m_pItem : nullptr;
    return item != nullptr && item->GetStatus() == OTTAVA_OBJ ? static_cast<COttava*> (item) : nullptr;
}

bool CAddOttavaTask::DoDialog()
{
    m_bShowVA = m_bDashed = m_bCourtesy = m_bShowBrackets = true;
    m_ottavaType = m_cmd == kCmdOttavaBelow ? 1 : 0;
    juce::Rectangle<int> target;
    if (m_cmd == kCmdEditOttava)
    {
        COttava* o = EditedOttava();
        if (o == nullptr)
            return false;
        m_ottavaType = o->GetSubType();
        m_bShowVA = o->Has (COttava::kShowVA);
        m_bDashed = o->Has (COttava::kDashed);
        m_bCourtesy = o->Has (COttava::kCourtesy);
        m_bShowBrackets = o->Has (COttava::kShowBrackets);
        target = gDocManager.GetItemScreenRect (o, m_pScore->GetCursor().m_bar).expanded (4);
        // OK on the settings as they were leaves no undo step
        m_bCompareDocument = true;
    }
    // Commands that already name their type skip the dialog and run with the defaults set above.
    if (m_cmd != kCmdOttava && m_cmd != kCmdEditOttava)
        return true;
    CAddOttavaDlg dlg (this);
    dlg.CreateControls();
    if (m_cmd == kCmdEditOttava && ! target.isEmpty())
        return dlg.RunPointingAt (m_name, target) > 0;
    return dlg.RunModal (m_name) > 0;
}

void CAddOttavaTask::Execute()
{
    if (m_pScore == nullptr || m_pScore->IsEmpty())
        return;
    if (m_cmd == kCmdEditOttava)
    {
        if (COttava* o = EditedOttava())
            EditOttava (o);
    }
    else
        AddOttava();
    SetUpdateAll (true);
}

void CAddOttavaTask::EditOttava (COttava* o)
{
    const TScoreCursor& c = m_pScore->GetCursor();
    m_pBar = m_pScore->GetBar (c.m_bar);
    // The end bar is counted from the ottava's own bar: a cursor in bar 4 and an end bar of 2 save
    // bars 4 to 6.
    if (! SaveTrkBars (c.m_track, c.m_bar, c.m_track, c.m_bar + o->GetEndBar()))
        throw kErrOutOfMemory;
    o->SetSubType (m_ottavaType);
    o->Set (COttava::kShowVA, m_bShowVA);
    o->Set (COttava::kDashed, m_bDashed);
    o->Set (COttava::kShowBrackets, m_bShowBrackets);
    o->Set (COttava::kCourtesy, m_bCourtesy);
    // The pitch offset follows from the type, so the two must change together.
    o->m_pitchOffset = (int16_t) COttava::PitchOffsetOfType (m_ottavaType);
}

void CAddOttavaTask::AddOttava()
{
    const TScoreCursor c = m_pScore->GetCursor();
    CSelect* sel = m_pScore->GetSelection();
    if (sel != nullptr)
        sel->Recount();
    // Without selected notes the line covers the whole cursor bar, slots 0 to 1023.
    int track = c.m_track, firstBar = c.m_bar, lastBar = c.m_bar, startSlot = 0, endSlot = 1023;
    if (sel != nullptr && sel->m_numNotes > 0)
    {
        m_start = sel->m_start;
        m_end = sel->m_end;
        track = m_start.track;
        firstBar = m_start.bar;
        lastBar = m_end.bar;
        startSlot = m_start.slot;
        CBar* first = m_pScore->GetBar (firstBar);
        // The line runs a little past the last note, by a screen distance turned into slots of the
        // first bar. The cap keeps it inside the last bar: slot 1000 plus 40 becomes 1023.
        endSlot = std::min (1023, m_end.slot + (first != nullptr ? first->DistanceToSlots (m_pScore->ScaleToScreen (8), first->GetStaff (track)) : 0));
        m_pBar = first;
        // the walk saves the range and clears the selection
        Cruise();
    }
    if (! SaveTrkBars (track, firstBar, track, lastBar))
        throw kErrOutOfMemory;
    // Types 0 and 2 (8va, 15ma) take a negative offset, 1 and 3 a positive one.
    const int vOffset = m_ottavaType == 0 || m_ottavaType == 2 ? -500 : 500;
    COttava* o = m_pScore->AddOttava (firstBar, startSlot, lastBar, endSlot, track, vOffset, m_ottavaType, m_bShowVA,
                                      m_bShowBrackets, m_bDashed, m_bCourtesy, 0, c.m_staffRow);
    if (o == nullptr)
        throw kErrOutOfMemory;
    if (CTrkBar* tb = m_pScore->GetTrkBar (track, firstBar))
        tb->FitOttava (o);
}
