/*
 * Walks the selected items of a range and hands them to DoItem, with the undo saves taken before
 * and the selection tidied after. Cruise clamps the range, saves it and descends through track,
 * measure, voice and staff, or takes the voice-major route instead. StepToTrkBar sets the current
 * pointers, VisitItem does the bookkeeping for one item, and the hooks read their context from
 * those shared members, not from arguments. A failed save does not stop the walk by itself; it
 * leaves the task without a valid undo step. CruiseStaves is a separate walk over selected staves
 * with saves of its own.
 */
#include "tasks/CCruise.h"
#include "commands/ProgramLayoutContext.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include <algorithm>
#include <cstring>
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "commands/CurrentRecords.h"

void CCruise::BeginCruise (CScore* score, const juce::String& name, int cmd, int param)
{
    Begin (score, name);
    SetCommand (cmd, param);
}

void CCruise::SetCommand (int cmd, int param)
{
    m_cmd = cmd;
    m_param = param;
    if (m_pScore != nullptr && m_pScore->GetSelection() != nullptr)
    {
        m_start = m_pScore->GetSelection()->m_start;
        m_end = m_pScore->GetSelection()->m_end;
    }
    m_bUpdateItems = m_bAutoRepair = true;
    m_bVoiceMajor = false;
}

// Reads the selection again when the walk starts, so corners taken earlier by SetCommand are
// replaced if the score has a selection. Only the end is clamped to the score: with 10 measures an
// end bar of 14 becomes 9.
void CCruise::TakeRange()
{
    CSelect* sel = m_pScore->GetSelection();
    if (sel != nullptr)
    {
        m_start = sel->m_start;
        m_end = sel->m_end;
    }
    for (TSelPos* p : { &m_start, &m_end })
        for (int32_t* f : { &p->track, &p->staffRow, &p->line, &p->bar })
            if (*f < 0 || *f == CSelect::kUnsetStart)
                *f = 0;
    m_end.bar = std::min (m_end.bar, m_pScore->GetNumBars() - 1);
    m_end.track = std::min (m_end.track, m_pScore->GetNumTracks() - 1);
    m_end.line = m_pScore->IsScrollMode() ? 0 : std::min (m_end.line, m_pScore->GetLineCount() - 1);
}

void CCruise::Cruise()
{
    if (m_pScore == nullptr || m_pScore->IsEmpty())
        return;
    TakeRange();
    m_bAltered = false;
    SetSystemsInPlace (m_bRangeOnly);
    // a save that fails throws while the score runs the task; outside it the walk still runs
    // and the task ends not undoable
    const bool saved = m_bRangeOnly ? SaveRangeSystems() && SaveBars (m_start.bar, m_end.bar)
                                            && SaveTrkBars (m_start.track, m_start.bar, m_end.track, m_end.bar)
                                      : SaveRange (m_start.track, m_start.bar, m_end.track, m_end.bar);
    // The respacing saves are tried only once the range itself is saved. If either fails, the
    // saves already made are dropped, because a partial set could not restore the score.
    if (! saved || ! SaveRespacedRange())
    {
        DiscardSaves();
        m_bSaveFailed = true;
    }
    if (m_bVoiceMajor)
        CruiseVoices();
    else
        CruiseTracks();
    // Clearing or recounting waits until the walk is over, since VisitItem picks its items by
    // their selected flag.
    CSelect* sel = m_pScore->GetSelection();
    if (sel != nullptr)
    {
        if (m_bAutoDeselect)
        {
            sel->ClearSelection();
            sel->DeselectAll (gArtist);
        }
        else
            sel->CountSelection();
    }
    // Hooks may have saved more during the walk, so the saves are discarded a second time before
    // the task is marked as not saved.
    if (m_bSaveFailed)
    {
        DiscardSaves();
        m_bSavedOK = false;
    }
    else if (m_bAutoDeselect)
        DeselectSaves();
    if (m_bDropUnaltered && ! m_bAltered)
        SetUndoable (false); // nothing to do here
    // on a linked part only the main score's list holds the edit
    CScore* main = m_pScore->GetMainScore();
    // The companion goes to the main score's list only if this task is undoable and saved;
    // otherwise it is deleted here. The test has to come before the SetUndoable (false) below,
    // which would make it fail, and the pointer is cleared because the task no longer owns the
    // companion.
    if (main != nullptr && main != m_pScore)
    {
        if (m_pCompanion != nullptr)
        {
            if (IsUndoable() && SavedOK())
                main->AddTask (m_pCompanion);
            else
                delete m_pCompanion;
            m_pCompanion = nullptr;
        }
        SetUndoable (false);
    }
}

bool CCruise::SaveRangeSystems()
{
    if (m_pScore->IsScrollMode())
        return SaveLines();
    const CBar* first = m_pScore->GetBar (m_start.bar);
    const CBar* last = m_pScore->GetBar (m_end.bar);
    const CLine* from = first != nullptr ? first->GetLine() : nullptr;
    const CLine* to = last != nullptr ? last->GetLine() : nullptr;
    // measures not laid out yet: every system
    if (from == nullptr || to == nullptr)
        return SaveLines();
    // A range that starts on system 2 and ends on system 4 saves 2, 3 and 4.
    for (int line = from->m_number; line <= to->m_number; ++line)
        if (! SaveSystem (line))
            return false;
    return true;
}

bool CCruise::SaveRespacedRange()
{
    if (m_respace == ERespace::kNone)
        return true;
    const bool systems = m_respace != ERespace::kMeasures;
    const CLine* done = nullptr;
    for (int b = m_start.bar; b <= m_end.bar; ++b)
    {
        const CBar* bar = m_pScore->GetBar (b);
        const CLine* line = bar != nullptr && systems ? bar->GetLine() : nullptr;
        // Neighbouring measures on one system need a single save when whole systems are respaced.
        // For kMeasures the line stays null, so every measure is saved separately.
        if (line != nullptr && line == done)
            continue;
        done = line;
        if (! SaveRespaced (b, systems))
            return false;
    }
    return m_respace != ERespace::kWrapping || ! ProgramLayoutContext (m_pScore).autoWrap
           || SaveBars (m_start.bar, m_pScore->GetNumBars() - 1);
}

void CCruise::CruiseTracks()
{
    for (m_curTrack = m_start.track; m_curTrack <= m_end.track; ++m_curTrack)
    {
        m_pTrack = m_pScore->GetTrack (m_curTrack);
        if (m_pTrack == nullptr)
            break;
        CruiseTrack();
    }
}

// Sets the current measure, track bar, system, page and staff for m_curTrack. Without a track bar
// it returns early and leaves the system, page and staff of the previous step in place, so callers
// test m_pTrkBar before going on.
void CCruise::StepToTrkBar (int bar)
{
    m_curBar = bar;
    m_pBar = m_pScore->GetBar (bar);
    m_pTrkBar = m_pScore->GetTrkBar (m_curTrack, bar);
    if (m_pTrkBar == nullptr)
        return;
    m_pLine = m_pBar != nullptr ? m_pBar->GetLine() : nullptr;
    // In scroll mode the score's single scroll line takes the place of the bar's own system.
    if (m_pScore->IsScrollMode())
        m_pLine = &m_pScore->m_scrollLine;
    m_curLine = m_pLine != nullptr ? m_pLine->m_number : 0;
    m_pPage = m_pLine != nullptr ? m_pLine->GetPage() : nullptr;
    m_curPage = m_pPage != nullptr ? m_pPage->m_number : 0;
    m_pStaff = m_pLine != nullptr ? m_pLine->GetStaff (m_curTrack) : nullptr;
}

void CCruise::ClearStaffFlags()
{
    // staff flags lie in the measures that may hold selected flags
    int from, to;
    // The span comes from the score's flagged measures and not from the task's range, so staff
    // flags outside the range are cleared too, though only on the current track.
    m_pScore->FlaggedBars().Span (m_pScore->GetNumBars(), from, to);
    for (int b = from; b <= to; ++b)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (m_curTrack, b);
        if (tb == nullptr)
            continue;
        if (tb->IsStaffSelected (CSelect::kAllParts))
        {
            AddTrkBarRect (tb);
            std::memset (tb->m_staffSelected, 0, sizeof (tb->m_staffSelected));
        }
    }
}

void CCruise::CruiseTrack()
{
    m_pTrack = m_pScore->GetTrack (m_curTrack);
    for (int b = m_start.bar; b <= m_end.bar; ++b)
    {
        StepToTrkBar (b);
        if (m_pTrkBar != nullptr)
            CruiseTrkBar();
    }
    // Cleared once after the last measure, so DoItem can still read the staff flags during the
    // walk.
    ClearStaffFlags();
}

int CCruise::CountPasses() const
{
    // With an ossia all eight staff numbers get a pass: a track with two staves goes from 2 passes
    // to 8.
    if (m_pTrkBar != nullptr && (m_pTrkBar->m_ossiaAbove > 0 || m_pTrkBar->m_ossiaBelow > 0))
        return 8;
    return m_pTrack != nullptr ? m_pTrack->GetNumStaves() : 1;
}

// Marks the item's voice as used even when the item is not part of the pass, which is how the
// walks learn which further voices to visit. DoItem may replace the record, so the caller's
// iterator is set to m_pCurItem afterwards; null there ends the caller's loop.
bool CCruise::VisitItem (CScoreItem*& item, bool inPass)
{
    auto* it = static_cast<CBarItem*> (item);
    it->m_flags = (uint8_t) (it->m_flags & ~CBarItem::kPartMark);
    const int voice = it->GetVoice();
    m_voiceUsed[voice] = true;
    if (inPass && it->IsSelected())
    {
        m_staffTouched[it->GetStaff() & 7] = true;
        if (m_pLine != nullptr)
            m_pStaff = m_pLine->GetStaff (m_curTrack);
        // The area is added before DoItem runs, while the item still has its old place and size.
        if ((m_bUpdateItems || m_bAutoDeselect) && ! it->IsData())
            AddItemRect (it, m_pTrkBar);
        m_pCurItem = it;
        // Once one item has changed the answer is known, and later items are no longer copied.
        const bool compare = m_bDropUnaltered && ! m_bAltered;
        if (compare)
            m_itemBefore.assign (it->Bytes(), it->Bytes() + it->m_length);
        DoItem();
        item = m_pCurItem;
        // The order of the tests matters: a replaced record is caught by its pointer before the
        // old one is read, and the length is compared before memcmp so that it stays within the
        // copy.
        if (compare)
            m_bAltered = m_bAltered || item != it || (size_t) it->m_length != m_itemBefore.size()
                         || std::memcmp (it->Bytes(), m_itemBefore.data(), m_itemBefore.size()) != 0;
        // Deselecting comes after the comparison, or the cleared flag itself would count as an
        // alteration.
        if (item != nullptr && m_bAutoDeselect)
            item->DeSelect();
    }
    // Deleted items are only reported here; packing would move records while the caller is still
    // iterating over them.
    return item != nullptr && item->IsDeleted();
}

void CCruise::MeasureOffScreen()
{
    // a command from the menu or a key runs outside a paint, where the artist has no context:
    // the items measure their text and glyphs as the screen would
    if (gArtist != nullptr && gArtist->GetGraphics() == nullptr)
        gArtist->SetGraphics (GetMeasureGraphics());
}

void CCruise::CruiseTrkBar()
{
    std::fill (std::begin (m_voiceUsed), std::end (m_voiceUsed), false);
    std::fill (std::begin (m_staffTouched), std::end (m_staffTouched), false);
    const TScoreCursor& cursor = m_pScore->GetCursor();
    // Voices below the cursor's are not visited. The first voice is marked as used in advance, so
    // it gets its passes, and EndVoice its calls, even in an empty measure.
    const int firstVoice = std::clamp ((int) cursor.m_voice, 0, 7);
    m_voiceUsed[firstVoice] = true;
    const int voicesBefore = m_pTrkBar->CountVoices();
    MeasureOffScreen();
    m_bRepair = false;
    for (m_curVoice = firstVoice; m_curVoice < 8; ++m_curVoice)
    {
        // With the cursor on voice 0 and items in voices 0 and 2, the first pass marks both; voice
        // 1 is then skipped and voice 2 gets its own passes.
        if (m_voiceUsed[m_curVoice])
        {
            const int passes = CountPasses();
            for (m_curStaff = 0; m_curStaff < passes; ++m_curStaff)
            {
                m_sv = { m_curStaff, m_curVoice };
                CScoreItem* it = nullptr;
                while (m_pTrkBar->GetNextItem (it, 0))
                {
                    auto* bi = static_cast<CBarItem*> (it);
                    const bool inPass = bi->GetStaff() == m_curStaff && bi->GetVoice() == m_curVoice;
                    if (VisitItem (it, inPass))
                        m_bRepair = true;
                    if (it == nullptr)
                        break;
                }
                EndVoice();
            }
        }
        // Without the all-voices setting the loop ends after the cursor's voice.
        if (! cursor.m_bAllVoices)
            break;
    }
    // Packing waits until every pass is over, because it moves the records that the loops step
    // through.
    if (m_bRepair && m_bAutoRepair)
        RepairTrkBar();
    // Stems are redone only when the number of voices changed, and only on staves where a selected
    // item was handled. Going from two voices to one passes true as the last argument.
    if (m_pTrkBar->CountVoices() != voicesBefore)
    {
        const int voicesNow = m_pTrkBar->CountVoices();
        for (int s = 0; s < 8; ++s)
            if (m_staffTouched[s])
                m_pTrkBar->RedoStems (ProgramLayoutContext (m_pTrkBar->m_pScore), s, voicesNow <= 1);
    }
}

void CCruise::RepairTrkBar()
{
    if (m_pTrkBar != nullptr)
        m_pTrkBar->PackItems();
    if (m_pBar != nullptr)
        m_pBar->PackItems();
}

// The used flags are reset once per track, not per measure. Voice 0 always walks the whole range
// and marks the voices it meets, so a track with voices 0 and 3 is walked twice.
void CCruise::CruiseVoices()
{
    for (m_curTrack = m_start.track; m_curTrack <= m_end.track; ++m_curTrack)
    {
        m_pTrack = m_pScore->GetTrack (m_curTrack);
        if (m_pTrack == nullptr)
            break;
        std::fill (std::begin (m_voiceUsed), std::end (m_voiceUsed), false);
        for (int v = 0; v < 8; ++v)
            if (v == 0 || m_voiceUsed[v])
            {
                m_curVoice = v;
                CruiseVoiceTrack();
            }
        ClearStaffFlags();
    }
}

void CCruise::CruiseVoiceTrack()
{
    m_pTrack = m_pScore->GetTrack (m_curTrack);
    m_sv = { m_curStaff, m_curVoice };
    for (int b = m_start.bar; b <= m_end.bar; ++b)
    {
        StepToTrkBar (b);
        // This walk does not advance m_curStaff; the value it already has decides which measures
        // have enough staves to be visited.
        if (m_pTrkBar != nullptr && m_curStaff < CountPasses())
            CruiseVoiceTrkBar();
    }
}

void CCruise::CruiseVoiceTrkBar()
{
    const int voicesBefore = m_pTrkBar->CountVoices();
    std::fill (std::begin (m_staffTouched), std::end (m_staffTouched), false);
    MeasureOffScreen();
    m_bRepair = false;
    CScoreItem* it = nullptr;
    while (m_pTrkBar->GetNextItem (it, 0))
    {
        // Only the voice is compared, so the items of all staves are handed out in one sweep.
        // EndVoice is not called on this route.
        const bool inPass = static_cast<CBarItem*> (it)->GetVoice() == m_sv.voice;
        if (VisitItem (it, inPass))
            m_bRepair = true;
        if (it == nullptr)
            break;
    }
    if (m_bRepair && m_bAutoRepair)
        RepairTrkBar();
    const int voicesNow = m_pTrkBar->CountVoices();
    if (voicesNow != voicesBefore)
        m_pTrkBar->RedoStems (ProgramLayoutContext (m_pTrkBar->m_pScore), m_curStaff, voicesNow <= 1);
}

void CCruise::CruiseStaves()
{
    // This walk does not go through Cruise, so it takes its own saves, and of the whole score.
    if (! SaveAll())
    {
        DiscardSaves();
        m_bSaveFailed = true;
    }
    m_pPage = m_pScore->GetCursor().m_pPage;
    if (m_pPage == nullptr)
        return;
    m_curLine = m_pPage->m_topLine;
    for (int k = 0; k < m_pPage->m_numLines; ++k, ++m_curLine)
    {
        m_pLine = m_pScore->GetLine (m_curLine);
        if (m_pLine == nullptr)
            break;
        for (int s = 0; s < m_pLine->m_numStaves; ++s)
        {
            CStaff* staff = m_pLine->GetStaff (s);
            if (staff == nullptr || ! staff->IsSelected())
                continue;
            // The flag is cleared before DoItem, so the staff is already deselected while the task
            // works on it.
            staff->SetSelected (false);
            m_pCurItem = staff;
            DoItem();
        }
    }
    if (m_bSaveFailed)
    {
        DiscardSaves();
        m_bSavedOK = false;
    }
}

// Only the bars are written back, because following ties leaves the track corners as they were.
void CCruise::SaveTiedBars()
{
    int t1 = m_start.track, b1 = m_start.bar, t2 = m_end.track, b2 = m_end.bar;
    SaveTiedBarsIn (t1, b1, t2, b2);
    m_start.bar = b1;
    m_end.bar = b2;
}

void CCruise::SaveTiedBarsIn (int& t1, int& b1, int& t2, int& b2)
{
    CSelect* sel = m_pScore->GetSelection();
    // The inner loop reads b2 through its reference, so measures added on the right are walked as
    // well. For a range of 3 to 4 with a head in 4 tied on into 5 and 6, b2 grows to 6 and the
    // loop carries on through both.
    for (int t = std::max (0, t1); t <= std::min (t2, m_pScore->GetNumTracks() - 1); ++t)
        for (int b = std::max (0, b1); b <= b2 && b < m_pScore->GetNumBars(); ++b)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (t, b);
            CScoreItem* it = nullptr;
            while (tb->GetNextItem (it, NOTE_OBJ))
            {
                auto* note = static_cast<CRawNote*> (it);
                if (! note->HasSelection())
                    continue;
                for (int part = 0; part < note->GetNumParts(); ++part)
                {
                    if (! note->IsPartSelected (part))
                        continue;
                    // Direction 0 follows the ties backwards and 1 forwards; each starts again
                    // from the selected head with a fresh copy of its part index.
                    for (int dir = 0; dir < 2; ++dir)
                    {
                        CTrkBar* at = tb;
                        const CRawNote* from = note;
                        int p = part;
                        // The limit ends the search even if a chain of ties leads back into
                        // itself.
                        for (int guard = 0; guard < 4096; ++guard)
                        {
                            CTrkBar* nextBar = at;
                            CRawNote* next = dir == 0 ? at->GetTiedNoteBefore (from, &p, &nextBar) : at->GetTiedNoteAfter (from, &p, &nextBar);
                            if (next == nullptr)
                                break;
                            // The partner's track bar is saved before AddItem selects the head in
                            // it.
                            SaveTrkBar (nextBar->m_track, nextBar->m_number);
                            if (sel != nullptr && ! next->IsPartSelected (p))
                                sel->AddItem (next, p, nextBar, gArtist);
                            if (dir == 0)
                                b1 = std::min (b1, (int) nextBar->m_number);
                            else
                                b2 = std::max (b2, (int) nextBar->m_number);
                            at = nextBar;
                            from = next;
                        }
                    }
                }
            }
        }
}

void CCruise::DeselectRange()
{
    for (int t = std::max (0, m_start.track); t <= std::min (m_end.track, m_pScore->GetNumTracks() - 1); ++t)
        for (int b = std::max (0, m_start.bar); b <= std::min (m_end.bar, m_pScore->GetNumBars() - 1); ++b)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (t, b);
            CScoreItem* it = nullptr;
            while (tb != nullptr && tb->GetNextItem (it, 0))
                it->DeSelect();
        }
    if (CSelect* sel = m_pScore->GetSelection())
    {
        // The counts are zeroed without a recount, which is right only when the range covers
        // everything selected.
        sel->m_numSelected = sel->m_numNotes = sel->m_numRawNotes = sel->m_numTabNotes = 0;
        sel->m_numBeams = sel->m_numFrames = sel->m_numLyrics = 0;
    }
}

CRawNote* CCruise::CurrentNoteMarkingSpanners()
{
    if (m_pCurItem == nullptr || m_pTrkBar == nullptr)
        return nullptr;
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    if (item->GetStatus() == SLUR_OBJ || item->GetStatus() == BEAM_OBJ)
    {
        item->SetRepairMark (true);
        return nullptr;
    }
    // The cast is made only after IsNote has accepted the record.
    return item->IsNote() ? static_cast<CRawNote*> (item) : nullptr;
}
