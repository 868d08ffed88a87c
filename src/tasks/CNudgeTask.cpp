/*
 * Moves the selected items one step per CruiseTracks call, so a held key can run many steps on one
 * task. Each step resets its own state and walks the range: DoItem moves notes, rests and other
 * track bar items, and EndVoice moves the measure's texts and tempo marks and then repairs what
 * the moves disturbed. The screen is updated at the end of the step. BeginCruise has to run first,
 * since it arms the one-time saving of tied measures and counts the selection, which decides how
 * many notes sound.
 */
#include "tasks/CNudgeTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include <algorithm>
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/CTieType.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"

namespace
{
bool gPlayNudged = false; // the next nudged note of the step sounds

bool HasSelectedHead (const CRawNote* n)
{
    for (int i = 0; i < n->GetNumParts(); ++i)
        if (n->GetHead (i)->IsSelected())
            return true;
    return false;
}

// The nearest slot of a note or rest before (dir -1) or after (dir 1) slot; slot itself when
// there is none.
int NeighbourSlot (CTrkBar* tb, int slot, int dir)
{
    int best = slot;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bi->IsDeleted() || (bi->GetStatus() != NOTE_OBJ && bi->GetStatus() != REST_OBJ))
            continue;
        const int s = bi->GetSlot();
        // While best equals slot nothing has been found yet, so the first candidate is taken and
        // later ones must be closer. With notes at 100, 200 and 300, going right from 200 gives
        // 300; from 300 there is none and 300 comes back.
        if (dir > 0 && s > slot && (best == slot || s < best))
            best = s;
        if (dir < 0 && s < slot && (best == slot || s > best))
            best = s;
    }
    return best;
}
} // namespace

void CNudgeTask::BeginCruise (CScore* score, const juce::String& name, int cmd, int param)
{
    CCruise::BeginCruise (score, name, cmd, param);
    m_bFirstStep = true;
    CSelect* sel = score != nullptr ? score->GetSelection() : nullptr;
    m_numAtStart = sel != nullptr ? (int) sel->m_numSelected : 0;
}

void CNudgeTask::CruiseTracks()
{
    // Needed once per task, as later steps belong to the same undo step. Only vertical moves
    // change pitch and so concern the tied measures.
    if (m_bFirstStep && IsVertical())
        SaveTiedBars();
    m_bFirstStep = false;
    m_bShiftedTie = false;
    // DoItem and NudgeBarItems do nothing unless this is set, so items move only during a step's
    // walk.
    m_bWalking = true;
    gPlayNudged = true;
    m_barItemsDone.clear();
    m_bTempoMoved = false;
    CCruise::CruiseTracks();
    m_bWalking = false;
    // a tempo mark that moved sideways moves its change in the tempo map
    if (m_bTempoMoved)
        m_pScore->Recalc (ProgramLayoutContext (m_pScore));
    Update();
}

void CNudgeTask::NudgeNote (CRawNote* note)
{
    // Remembers that a tied head stands shifted sideways, which makes EndVoice rebuild the beat
    // chart after a vertical step.
    if (note->IsNote())
        for (int i = 0; i < note->GetNumParts(); ++i)
            if (note->GetHead (i)->GetHOffset() != 0 && note->HasTie (true, i))
                m_bShiftedTie = true;
    if (m_cmd == kCmdNudgeTimeEarlier || m_cmd == kCmdNudgeTimeLater)
    {
        const int by = m_cmd == kCmdNudgeTimeEarlier ? -m_param : m_param;
        for (int i = 0; i < note->GetNumParts(); ++i)
            if (CHead* h = note->GetHead (i); h->IsSelected())
                h->offsetTime = (int16_t) juce::jlimit (-32768, 32767, h->offsetTime + by);
        // Returns before Sound, so shifting the played time is silent.
        return;
    }
    if (IsVertical())
    {
        const bool up = m_cmd == kCmdNudgeUp;
        // The shift flag reverses the preference: with chromatic dragging on, shift gives scale
        // steps, and with it off, semitones.
        const bool chromatic = (gPrefs.m_bDragChromatic != 0) != (gFlags[kFlagShift] != 0);
        int clef = 0, key = 0;
        m_pTrkBar->FindClefAndKey (note->GetSlot(), note->GetStaff(), &clef, &key, nullptr);
        for (int i = 0; i < note->GetNumParts(); ++i)
            if (note->GetHead (i)->IsSelected())
                note->StepPitch (ChainOf (*m_pTrkBar).track, i, clef, key, up, chromatic);
    }
    else
        note->ChangeSlot (m_pTrkBar, NeighbourSlot (m_pTrkBar, note->GetSlot(), m_cmd == kCmdNudgeLeft ? -1 : 1));
    Sound (note);
}

void CNudgeTask::Sound (CRawNote* note)
{
    // With several items selected only the first nudged note of a step sounds, which keeps the 10
    // ms wait below from adding up over the selection. If the task began with a single item, the
    // flag is ignored.
    if (note->IsTablature() || (! gPlayNudged && m_numAtStart != 1))
        return;
    PlayNoteParts (note, ALL_PARTS);
    juce::Thread::sleep (10);
    StopNoteParts (note, ALL_PARTS);
    gPlayNudged = false;
}

void CNudgeTask::DoItem()
{
    if (! m_bWalking || m_pCurItem == nullptr || m_pTrkBar == nullptr)
        return;
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    // Asked for before the move, while the linked items are still at their old places.
    item->AddLinkedUpdateRects();
    const int dx = StepX(), dy = StepY();
    if (item->IsAnyNote())
        NudgeNote (static_cast<CRawNote*> (item));
    else if (m_cmd == kCmdNudgeTimeEarlier || m_cmd == kCmdNudgeTimeLater)
        return;
    else if (item->GetStatus() == REST_OBJ)
    {
        auto* rest = static_cast<CRest*> (item);
        // A rest's staff position is kept within -40 to 40: at 40 a further step up changes
        // nothing.
        if (dy != 0)
            rest->m_sPos = (int8_t) juce::jlimit (-40, 40, rest->m_sPos + dy);
        else
            rest->ChangeSlot (m_pTrkBar, NeighbourSlot (m_pTrkBar, rest->GetSlot(), dx));
    }
    else
    {
        // a spanner whose note moves follows it
        if (dx != 0 && item->IsTieType())
        {
            CBarItem* from = m_pTrkBar->FindStartNote (item);
            CBarItem* to = m_pTrkBar->FindEndNote (item);
            // Moving it here as well would shift it twice. One selected end is enough to leave it
            // alone, and vertical steps are not affected.
            if ((from != nullptr && from->IsSelected()) || (to != nullptr && to->IsSelected()))
                return;
        }
        item->NudgeBy (PlaceOf (ChainOf (*m_pTrkBar), gArtist), dx, dy);
    }
    AddTrkBarRect (m_pTrkBar);
    SetChanged (true);
}

void CNudgeTask::NudgeBarItems()
{
    if (! m_bWalking || m_pBar == nullptr || m_pBar->m_pItems == nullptr
        || std::find (m_barItemsDone.begin(), m_barItemsDone.end(), m_curBar) != m_barItemsDone.end())
        return;
    // EndVoice comes here for each voice and track, so without this list a text would move several
    // times in one step.
    m_barItemsDone.push_back (m_curBar);
    for (CScoreItem* it = nullptr; m_pBar->GetNextItem (it, 0);)
    {
        auto* item = static_cast<CBarItem*> (it);
        if (item->IsDeleted() || ! item->IsSelected() || ! (item->IsText() || item->IsTempo()))
            continue;
        SaveBar (m_curBar);
        NudgeBarItem (item);
    }
}

void CNudgeTask::NudgeBarItem (CBarItem* item)
{
    if (m_cmd == kCmdNudgeTimeEarlier || m_cmd == kCmdNudgeTimeLater)
        return;
    const int dx = StepX(), dy = StepY();
    const TItemPlace at = PlaceOf (*m_pBar, gArtist);
    item->AddLinkedUpdateRects();
    // The area is added before and after the move, so that both the old and the new place are
    // redrawn.
    item->AddUpdateRect (at);
    m_pCurItem = item;
    item->NudgeBy (at, dx, dy);
    if (dx != 0)
    {
        // the clock follows the slot, as after a drop
        item->SetClock (m_pBar->GetChartSlot (item->GetSlot()), false);
        // Only noted here; CruiseTracks recalculates once after the whole walk.
        m_bTempoMoved = m_bTempoMoved || item->IsTempo();
    }
    item->AddUpdateRect (at);
    SetChanged (true);
}

void CNudgeTask::EndVoice()
{
    m_bExtendable = true;
    if (m_pTrkBar == nullptr)
        return;
    NudgeBarItems();
    // Heads are redone first, because the ties are then aligned to them. Beams and accidentals
    // follow, and automatic placement comes last, when the notes have their final look.
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextAnyNote (it);)
    {
        auto* n = static_cast<CRawNote*> (it);
        if (n->IsDeleted() || ! HasSelectedHead (n))
            continue;
        n->RedoHeads();
        if (n->IsNote())
            static_cast<CNote*> (n)->AlignTies (*m_pTrkBar, true);
    }
    const int vertical = IsVertical() ? 1 : 0;
    // A beam may start in an earlier measure, so up to eight measures back are searched for repair
    // marks: from measure 10, measures 2 to 9. Track bars without a mark are left alone.
    for (int b = std::max (0, m_curBar - 8); b < m_curBar; ++b)
        if (CTrkBar* tb = m_pScore->GetTrkBar (m_curTrack, b))
        {
            bool marked = false;
            for (CScoreItem* it = nullptr; ! marked && tb->GetNextItem (it, 0);)
                marked = static_cast<CBarItem*> (it)->HasRepairMark();
            if (marked)
            {
                tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), vertical);
            }
        }
    m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), vertical);
    m_pTrkBar->RedoAccidentals();
    // Waits for the last track of the range, when the other tracks of the measure have already
    // been moved.
    if (m_bShiftedTie && vertical != 0 && m_curTrack == m_end.track && m_pBar != nullptr)
        m_pBar->BuildBeatChart (ProgramLayoutContext (m_pBar->m_pScore), true);
    m_pTrkBar->AutoPlaceItems (ProgramLayoutContext (m_pTrkBar->m_pScore));
    SetUpdateAll (true);
}
