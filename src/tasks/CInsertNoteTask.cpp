/*
 * Turns a press into a new note or rest and then treats the rest of the press as a drag of it.
 * Begin fills an insertion record from the cursor and the tool, enters it, finds the new item by
 * its mark and makes it the dragged item. EndDrag finishes the drag, then offers the drum menu,
 * respaces the measure, checks for too many beats and moves the insertion point, in that order.
 * The steps share m_pTrkBar, m_hit and m_bUndoable, and a cleared m_bUndoable stops the cursor
 * from advancing.
 */
#include "tasks/CInsertNoteTask.h"
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include <cmath>
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "dialogs/CTooManyBeats.h"
#include "drawing/CArtist.h"
#include "items/CDurationUtil.h"
#include "items/CHead.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "panels/tools/TToolState.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TInsertRecord.h"
#include "score/CSelect.h"
#include "tasks/EditRequest.h"
#include "views/CPagePane.h"
#include "commands/CurrentRecords.h"

namespace
{
// The insertion marks the record it adds; the first marked and selected one is the new item.
CBarItem* TakeNewItem (CTrkBar& tb)
{
    CBarItem* found = nullptr;
    for (CScoreItem* it = nullptr; tb.GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if ((bi->m_flags & CBarItem::kPartMark) == 0)
            continue;
        if (found == nullptr && (bi->IsNoteOrRest() || bi->IsRawNote()) && (bi->IsSelected() || bi->HasSelection()))
            found = bi;
        // The loop runs on after a match so that no item keeps its mark; a leftover one could be
        // taken for new later.
        bi->m_flags &= (uint8_t) ~CBarItem::kPartMark;
    }
    return found;
}

int FirstSelectedHead (CRawNote* n)
{
    for (int i = 0; i < n->GetNumParts(); ++i)
        if (n->GetHead (i)->IsSelected())
            return i;
    // With no head selected the first head stands in, so the caller has an index to work with.
    return 0;
}

// End of the stream's last note or rest (grace notes take no time); 0 when it holds none.
int VoiceEnd (CTrkBar& tb, TItemSV sv)
{
    double end = 0;
    for (CScoreItem* it = nullptr; tb.GetNextNoteRest (it, sv);)
        if (auto* r = static_cast<CRawHead*> (it); ! r->IsGrace())
            end = std::max (end, r->GetEndClock());
    // The ends stay fractional until here, so tuplet lengths are rounded once and not note by
    // note.
    return (int) std::lround (end);
}
} // namespace

bool CInsertNoteTask::Begin (CScore* score, const juce::String& name, CScoreItem*)
{
    if (! CDragTask::Begin (score, name, nullptr) || m_pTrkBar == nullptr || m_pTrack == nullptr)
        return false;
    // EndDrag respaces the measure under this preference, so the wider snapshot has to be taken
    // now, before anything changes.
    if (gPrefs.m_bAutoSpace != 0)
        SaveAll();
    AddLineNumRect (m_curLine);

    TScoreCursor cursor = score->GetCursor();
    const int trackType = m_pTrack->m_trackType;
    const bool rest = m_tool.m_noteValue >= 9;
    // Values from 9 up are rests of the same lengths as 0 to 8: 11 gives index 2 and is stored
    // again as 2 + 9 = 11.
    const int index = juce::jlimit (0, 8, m_tool.m_noteValue % 9);
    TInsertRecord rec;
    rec.voice = cursor.m_voice;
    rec.slot = cursor.m_slot;
    rec.staff = cursor.m_staffRow;
    rec.sPos = cursor.m_sPos;
    rec.value = rest ? index + 9 : index;
    rec.dots = m_tool.m_dots;
    rec.tupletTop = m_tool.m_tupletTop;
    rec.tupletBot = m_tool.m_tupletBottom;
    rec.bGrace = m_tool.m_bGrace && ! rest;
    rec.accidental = juce::jlimit (0, 5, m_tool.m_accidental);
    rec.bCautionary = m_tool.m_bCautionAcci != 0;
    rec.pitch = m_hitPitch;
    rec.track = m_pTrack;
    rec.trkBar = m_pTrkBar;
    m_pTrkBar->FindClefAndKey (rec.slot, rec.staff, &rec.clef, &rec.key, nullptr);
    if (trackType == CTrack::kPercussion)
        rec.pitch = m_pTrack->SPosToPitch (rec.sPos, rec.voice, rec.clef, rec.key);
    else if (trackType == CTrack::kTablature)
    {
        // A position of 5 becomes 4 and -3 becomes -4, so the string lookup below gets an even
        // position.
        if ((rec.sPos & 1) != 0)
            rec.sPos -= 1; // between two strings: the lower one
        rec.headType = 32;  // fret 0
        rec.pitch = m_pTrack->GetStringPitch (m_pTrack->GetStringForSPos (rec.sPos));
    }
    const double duration = gDurationUtil.GetDuration (index, m_tool.m_dots, m_tool.m_tupletTop, m_tool.m_tupletBottom);
    // A grace note sounds for half its written length. With a duration of 256 and a step length of
    // 50 percent, headClocks is 128 for a normal note and 64 for a grace note.
    const double sounding = rec.bGrace ? duration / 2 : duration;
    rec.headClocks = (int) std::lround (sounding * m_tool.m_stepDurationPct / 100.0);
    rec.onVelocity = juce::jlimit (1, 127, m_tool.m_stepVelocity);
    rec.offVelocity = 64;
    rec.clock = m_pTrkBar->SlotToClock ({ rec.staff, rec.voice }, rec.slot, true);
    m_bGrace = rec.bGrace;

    if (CSelect* sel = score->GetSelection())
        sel->DeselectAll (gArtist);
    // Old selections and marks go first, because TakeNewItem recognizes the new item by having
    // both.
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextItem (it, 0);)
        static_cast<CBarItem*> (it)->m_flags &= (uint8_t) ~CBarItem::kPartMark;
    TEditRequest req = InputEditRequest();
    req.advanceCursor = req.advanceCursor && ! req.shift; // Shift keeps the insertion point
    const bool ok = EnterNoteOrRest (*score, *m_pTrkBar, &cursor, rec, rest, true, req);
    CBarItem* item = ok ? TakeNewItem (*m_pTrkBar) : nullptr;
    if (item == nullptr)
        return false;

    m_pCurItem = item;
    m_bBarAttached = true; // the press that follows drags the new note
    m_info.pItem = item;
    THitInfo& hit = m_info.hit;
    hit.item = item;
    hit.trkBar = m_pTrkBar;
    hit.kind = 0;
    hit.part = 0;
    auto* note = item->IsAnyNote() ? static_cast<CRawNote*> (item) : nullptr;
    if (note != nullptr)
        hit.part = FirstSelectedHead (note);
    // From here on the hit describes the new note and its selected head, not what lay under the
    // press, so the drag moves the right head.
    m_hit = hit;

    m_bCarryAccidental = rec.accidental == 0; // the insertion has used up the tool's accidental
    if (m_bCarryAccidental && trackType != CTrack::kPercussion && note != nullptr)
    {
        CHead* h = note->GetHead (hit.part);
        bool carried = false;
        for (CScoreItem* it = nullptr; m_pTrkBar->GetNextAnyNoteSV (it, note->GetItemSV());)
        {
            auto* earlier = static_cast<CRawNote*> (it);
            // Only notes that start before the new one may pass on their accidental; the note
            // itself and others at the same clock are skipped.
            if (earlier == note || earlier->GetClock() >= note->GetClock())
                continue;
            for (int i = 0; i < earlier->GetNumParts(); ++i)
                if (const CHead* e = earlier->GetHead (i); e->sPos == h->sPos)
                {
                    // There is no break after a match: a later match overwrites an earlier one, so
                    // the last one the walk reaches decides both pitch and accidental.
                    h->pitch = e->pitch;
                    h->SetAccidental (e->GetAccidental());
                    carried = true;
                }
        }
        if (carried)
            m_pTrkBar->RedoAccidentals();
    }
    m_bWarpAtEnd = true;
    return true;
}

void CInsertNoteTask::EndDrag (TDragInfo* info)
{
    CDragNoteTask::EndDrag (info);
    m_bUndoable = true;
    if (m_pTrkBar == nullptr)
        return;
    auto* item = static_cast<CBarItem*> (info->pItem != nullptr ? info->pItem : m_pNote);
    auto* note = item != nullptr && item->IsAnyNote() ? static_cast<CRawNote*> (item) : nullptr;

    // Only percussion notes entered with Shift get the menu, which lists every drum part by pitch
    // name and ticks those whose pitch the head already has.
    if (info->shift && note != nullptr && m_pTrack != nullptr && m_pTrack->m_trackType == CTrack::kPercussion)
    {
        CHead* h = note->GetHead (std::max (0, m_hit.part));
        juce::PopupMenu menu;
        for (int i = 0; i < CTrack::kNumDrumParts; ++i)
        {
            const int pitch = m_pTrack->GetDrumPitch (i);
            // Item ids start at 1 because the menu returns 0 when it is dismissed; part 0 has id
            // 1, and the choice is turned back by subtracting 1.
            menu.addItem (i + 1, gPitchUtil.GetPitchText (pitch, 0, 0, gPrefs.m_middleC), true, h != nullptr && h->pitch == pitch);
        }
        const int columns = (int) (std::sqrt ((double) CTrack::kNumDrumParts) * 0.5);
        auto options = juce::PopupMenu::Options().withMaximumNumColumns (columns);
        if (info->pPane != nullptr)
        {
            const auto at = info->pPane->localPointToGlobal (juce::Point<int> (info->point.x, info->point.y));
            options = options.withTargetScreenArea ({ at.x, at.y, 1, 1 });
        }
        const int chosen = CModalSeam::PopupMenu (menu, options);
        if (chosen > 0 && h != nullptr)
        {
            const int part = chosen - 1;
            // Position, pitch and head shape all come from the same drum part and are changed
            // together; the heads are then redone to match.
            h->sPos = (int8_t) m_pTrack->GetDrumStaffPos (part);
            h->pitch = (uint8_t) juce::jlimit (0, 127, m_pTrack->GetDrumPitch (part));
            h->SetHeadTypeBits (m_pTrack->GetDrumHead (part));
            note->RedoHeads();
        }
    }
    if (gPrefs.m_bAutoSpace != 0 && item != nullptr)
    {
        const int bar = m_pTrkBar->m_number;
        m_pScore->RespaceBar (ProgramLayoutContext (m_pScore), bar);
        m_pTrkBar->RedoSlots (0, 0x7fff);
        // Respacing can shift slots, so when the cursor is to advance, the item's slot is looked
        // up afresh from its clock. Otherwise the cursor's own slot is kept.
        const int slot = gPrefs.m_bAdvanceCursor != 0 && m_pScore->GetBar (bar) != nullptr
                             ? m_pScore->GetBar (bar)->ClockToSlot (item->GetClock(), false)
                             : m_pScore->GetCursor().m_slot;
        m_pScore->SetCurrentBar (bar, slot);
    }
    if (gPrefs.m_bAutoCorrect != 0 && ! m_bGrace && item != nullptr)
    {
        // The question is asked only when the voice runs past the measure's length; an exact fit
        // passes. Grace notes skip the check, as they take no time.
        if (VoiceEnd (*m_pTrkBar, item->GetItemSV()) > m_pTrkBar->GetBarClocks()
            && AskTooManyBeats() == CTooManyBeats::kNo)
        {
            // Answering No swaps the saved state back in, so nothing is left to undo and the flag
            // must be cleared.
            UndoRedo();
            Update();
            m_bUndoable = false;
        }
    }
    AdvanceAfter (item, info);
}

void CInsertNoteTask::AdvanceAfter (CBarItem* item, TDragInfo* info)
{
    // the next note goes in after this one (Shift keeps the insertion point)
    auto* pane = dynamic_cast<CPagePane*> (info->pPane);
    // m_bUndoable is tested first: after a No the note has been taken back, and item must not be
    // read any more.
    if (! m_bUndoable || item == nullptr || pane == nullptr || gPrefs.m_bAdvanceCursor == 0 || info->shift
        || ! (item->IsAnyNote() || item->IsRest()))
        return;
    CBar* bar = m_pScore->GetBar (m_pTrkBar->m_number);
    if (bar == nullptr)
        return;
    // The cast relies on the test above, which lets only notes and rests through.
    const double end = static_cast<CRawHead*> (item)->GetEndClock();
    TScoreCursor c = m_pScore->GetCursor();
    c.m_bar = m_pTrkBar->m_number;
    c.m_pBar = bar;
    c.m_pTrkBar = m_pTrkBar;
    c.m_clock = end;
    // In a measure of 3000 clocks, a note ending at 3000 or later gives slot 1024, the end of the
    // measure; one ending at 2000 is looked up.
    c.m_slot = end >= bar->GetTotalClocks() ? 1024 : bar->ClockToSlot ((int) std::lround (end), false);
    m_pScore->SetCursor (c);
    pane->AdvanceInsertPoint (true);
}
