/*
 * Turns stems and flips other items in two stages. DoItem flips slurs, ties and the like at once,
 * but only marks notes with kPartMark and sets the changed flag; EndVoice then turns the marked
 * notes together and repairs beams, tuplets, slurs and ties around them. SaveTrkBar also passes
 * each save on to the companion task, so undo covers the main score too. SetVoiceStems does
 * similar stem work for one whole voice, without a selection or a task.
 */
#include "tasks/CFlipTask.h"
#include "drawing/CArtist.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "items/TAttachedItems.h"
#include <cstdlib>
#include <vector>
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "items/CBeam.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/TRecordChain.h"
#include "commands/ProgramLayoutContext.h"

namespace
{
// A beam end standing on a note that changed direction mirrors around it.
void MirrorBeamEnd (CTrkBar* tb, CNote* note, bool requestPlacement)
{
    if (! note->HasBeam())
        return;
    CTrkBar* where = nullptr;
    auto* beam = static_cast<CBeam*> (tb->FindBeam (note, &where));
    if (beam == nullptr)
        return;
    // The rectangle is added before and after the change, so that both the old and the new place
    // of the beam are redrawn.
    beam->AddUpdateRect (ProgramPlace (*tb, gArtist));
    const int pos = note->GetSPos (ProgramPlace (*tb, gArtist));
    // Slots count within one measure, so the start slot of a beam found in another track bar could
    // equal this note's by chance. The start is therefore mirrored only for a beam of this track
    // bar.
    const bool here = where == nullptr || where == tb;
    if (here && note->GetSlot() == beam->GetSlot())
        beam->m_startSPos = (int8_t) (2 * pos - beam->m_startSPos);
    // The end is reflected about the note's position: with the note at 3 and the beam end at 9, 2
    // * 3 - 9 gives -3, six steps away on the other side.
    if (note->GetSlot() == beam->GetEndSlot())
        beam->m_endSPos = (int8_t) (2 * pos - beam->m_endSPos);
    beam->SetBeamFlag (CBeam::kNeedsPlacement, requestPlacement);
    beam->SetRepairMark (true);
    beam->AddUpdateRect (ProgramPlace (*tb, gArtist));
}

void RelayOut (CTrkBar* tb, CScore* score)
{
    CBar* bar = score != nullptr ? score->GetBar (tb->m_number) : nullptr;
    if (bar == nullptr)
        return;
    bar->BuildBeatChart (ProgramLayoutContext (bar->m_pScore), true);
    if (CLine* line = bar->GetLine())
        line->Respace (ProgramLayoutContext (line->m_pScore), true, false);
}

// Each note of the track bar with a tie in or out (and, with onlySelected, a selected head)
// lays its ties out again.
void AlignTiesIn (CTrkBar* tb, bool onlySelected)
{
    for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
    {
        auto* note = static_cast<CNote*> (it);
        if (onlySelected && ! note->HasSelection())
            continue;
        if (note->HasTieIn() || note->HasTieOut())
            note->AlignTies (*tb, true);
    }
}
} // namespace

bool CFlipTask::Begin (CScore* score, const juce::String& name, CScoreItem* item)
{
    const bool ok = CCruise::Begin (score, name, item);
    m_respace = gPrefs.m_bAutoSpace != 0 ? ERespace::kSystems : ERespace::kNone;
    CScore* main = gActiveScore != nullptr ? gActiveScore->GetMainScore() : nullptr;
    // Only a score whose main score is a different one gets a companion. When the main score
    // itself is active, SaveTrkBar saves the one copy only.
    if (main != nullptr && main != gActiveScore)
    {
        m_pMainScore = main;
        m_pCompanion = new CScoreTask();
        m_pCompanion->Begin (main, name);
    }
    return ok;
}

bool CFlipTask::SaveTrkBar (int track, int bar)
{
    const bool ok = CCruise::SaveTrkBar (track, bar);
    if (m_pCompanion != nullptr && m_pMainScore != nullptr && m_pScore != nullptr)
        if (const CTrack* partTrack = m_pScore->GetTrack (track))
            for (int t = 0; t < m_pMainScore->GetNumTracks(); ++t)
                if (m_pMainScore->GetTrack (t)->m_uniqueId == partTrack->m_uniqueId)
                {
                    m_pCompanion->SaveTrkBar (t, bar);
                    break;
                }
    return ok;
}

void CFlipTask::CruiseTrkBar()
{
    // These are reset before the base class walks the track bar, so that EndVoice does not act on
    // items met in an earlier one.
    m_slurEndBar = 0;
    SetChanged (false);
    m_bItemsChanged = false;
    CCruise::CruiseTrkBar();
}

void CFlipTask::DoItem()
{
    CScoreItem* item = m_pCurItem;
    if (item == nullptr)
        return;
    auto* bi = static_cast<CBarItem*> (item);
    if (item->IsNote())
    {
        m_bItemsChanged = true;
        auto* note = static_cast<CNote*> (item);
        if (m_cmd == kCmdFlipArticulations)
        {
            // Marks change side right here. The branch leaves before kPartMark and SetChanged, so
            // the stem stage of EndVoice has nothing to do for this note.
            for (int i = 0; i < note->GetNumMarks(); ++i)
                if (TMark* mark = note->GetMark (i))
                    mark->SetFlag (TMark::kFlip, ! mark->IsFlipped());
            note->AddUpdateRect (ProgramPlace (*m_pTrkBar, gArtist));
            return;
        }
        // The stem is not turned yet: a selected beam may mark the same note again through its
        // start note, and a mark set twice still gives one turn.
        bi->m_flags |= CBarItem::kPartMark;
        SetChanged (true);
        return;
    }
    if (m_cmd != kCmdFlipDirection)
        return;
    item->AddUpdateRect (ProgramPlace (*m_pTrkBar, gArtist));
    if (item->IsTie())
        if (CBarItem* start = m_pTrkBar->FindStartNote (bi); start != nullptr && start->HasSelection())
            return; // the note's own flip moves it
    if (item->IsBeam())
    {
        if (CBarItem* start = m_pTrkBar->FindStartNote (bi))
        {
            // A beam is flipped through its start note. EndVoice passes over notes without a
            // selection, so the note is selected with all its heads as well as marked.
            start->Select();
            if (start->IsNote())
                for (int p = 0; p < start->GetNumParts(); ++p)
                    static_cast<CNote*> (start)->SelectPart (p);
            start->m_flags |= CBarItem::kPartMark;
            SetChanged (true);
        }
        return;
    }
    m_bItemsChanged = true;
    bi->m_flags &= (uint8_t) ~CBarItem::kPartMark;
    if (item->IsTie())
        static_cast<CTie*> (bi)->Flip (m_pTrkBar);
    else
        bi->Flip (PlaceOf (ChainOf (*m_pTrkBar), gArtist));
    // An item that ends in a later measure changes the picture beyond this track bar, so the
    // update is widened to everything.
    const int span = bi->GetEndBar (ProgramPlace (*m_pTrkBar, gArtist));
    if (span > 0)
        SetUpdateAll (true);
    if (item->IsSlur())
        m_slurEndBar = span;
}

bool CFlipTask::WantsUp (CRawNote* note) const
{
    switch (m_cmd)
    {
        case kCmdStemUp: return true;
        case kCmdStemDown: return false;
        case kCmdNormalizeStem:
        {
            // Percussion goes by the first head alone and counts position 0 as stem up, while a
            // single head at 0 on other tracks gets stem down.
            if (m_pTrack != nullptr && m_pTrack->m_trackType == CTrack::kPercussion)
                return note->GetHead (0) != nullptr && note->GetHead (0)->sPos >= 0;
            if (note->GetNumParts() == 1)
                return note->GetHead (0)->sPos < 0;
            // The stem follows the head farther from position 0. With the top at 1 and the bottom
            // at -5, 5 > 1 gives stem up; with 3 and -3 the distances tie and the stem goes down.
            const int top = std::abs (note->GetTopSPos()), bottom = std::abs (note->GetBottomSPos());
            return bottom > top;
        }
        // The plain flip reverses the present direction, so its result depends on the stem's state
        // at the moment of the call.
        default: return ! note->StemIsUp();
    }
}

void CFlipTask::EndVoice()
{
    CTrkBar* const tb = m_pTrkBar;
    if (m_bChanged)
    {
        bool any = false;
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
        {
            auto* note = static_cast<CNote*> (it);
            if ((note->m_flags & CBarItem::kPartMark) == 0 || ! note->HasSelection())
                continue;
            // The mark is used up here. If it stayed, a later pass over this track bar would turn
            // the note a second time and undo a plain flip.
            note->m_flags &= (uint8_t) ~CBarItem::kPartMark;
            any = true;
            const bool up = WantsUp (note);
            if (up != note->StemIsUp())
            {
                note->SetStemUp (up);
                // slurs over the note from earlier bars are saved before they are marked
                TAttachedItems slurs;
                tb->CollectSlursOver (note, &slurs);
                SaveAttached (slurs, true);
                for (int mode : { 2, 3 })
                    for (CBarItem* linked : tb->GetLinkedItems (note, mode))
                        linked->SetRepairMark (true);
                if (note->HasTuplet())
                    if (CBarItem* t = tb->FindTuplet (note, false);
                        t != nullptr && note->GetSlot() >= t->GetSlot() && note->GetSlot() <= t->GetEndSlot())
                        t->SetRepairMark (true);
            }
            // From here on the work is done even when the stem already pointed the wanted way;
            // only the saving and marking of slurs and tuplets depends on a real turn.
            note->RedoHeads();
            note->RelinkTiesOut (*tb);
            MirrorBeamEnd (tb, note, false);
            note->AddUpdateRect (ProgramPlace (*tb, gArtist));
        }
        gFlags[kFlagKeepStems] = 1;
        tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), 1, TBeamRepair { .flippingStems = true });
        gFlags[kFlagKeepStems] = 0;
        if (any && gPrefs.m_bAutoSpace != 0)
            RelayOut (tb, m_pScore);
        SetChanged (false);
    }
    // A tie can cross the bar line, so the selected notes of the previous track bar lay out their
    // ties again too, except at the first measure of the range.
    if (m_curBar > m_start.bar)
        if (CTrkBar* prev = tb->GetPrevTrkBar())
            AlignTiesIn (prev, true);
    AlignTiesIn (tb, true);
    if (m_bItemsChanged && gPrefs.m_bAutoCollisions != 0)
        SetUpdateAll (true);
}

// Works in passes: first every stem of the voice, then heads, ties and beam ends, then the tuplets
// set aside, and last beams, spacing and ties. The later passes rely on all stems having their
// final direction.
void SetVoiceStems (CTrkBar* tb, int voice, bool bUp)
{
    if (tb == nullptr)
        return;
    CScore* score = tb->m_pScore;
    bool seen = false;
    std::vector<CTuplet*> aside;
    for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
    {
        auto* note = static_cast<CNote*> (it);
        if (note->GetVoice() != voice)
            continue;
        seen = true;
        if (note->StemIsUp() == bUp)
            continue;
        note->SetStemUp (bUp);
        // Only tuplets that begin in the slot of a turned note are set aside; a turned note
        // further inside a tuplet does not cause a flip.
        for (CScoreItem* t = nullptr; tb->GetNextItemSV (t, TUPLET_OBJ, note->GetItemSV());)
            if (static_cast<CBarItem*> (t)->GetSlot() == note->GetSlot())
            {
                // hidden from the searches until every stem is set
                static_cast<CBarItem*> (t)->m_flags |= CBarItem::kDeleted;
                aside.push_back (static_cast<CTuplet*> (t));
            }
    }
    for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
    {
        auto* note = static_cast<CNote*> (it);
        if (note->GetVoice() != voice)
            continue;
        note->RedoHeads();
        note->RelinkTiesOut (*tb);
        MirrorBeamEnd (tb, note, true);
    }
    for (CTuplet* t : aside)
    {
        // The tuplet has to be visible again before it is flipped and before RepairBeams runs. One
        // with kManualFlip keeps its side and is only marked for repair.
        t->m_flags &= (uint8_t) ~CBarItem::kDeleted;
        if (! t->Has (CTuplet::kManualFlip))
            t->Flip (PlaceOf (ChainOf (*tb), gArtist), 0);
        t->SetRepairMark (true);
    }
    // The flag is global, so it is lowered straight after the call. Left raised, it would reach
    // other code that tests it, such as CGraceNoteTask::EndVoice.
    gFlags[kFlagKeepStems] = 1;
    tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), 1);
    gFlags[kFlagKeepStems] = 0;
    // One note in the voice is enough for a new layout, even if its stem already pointed the right
    // way; a track bar without the voice keeps its spacing.
    if (seen)
        RelayOut (tb, score);
    if (tb->m_number > 0)
        if (CTrkBar* prev = tb->GetPrevTrkBar())
            AlignTiesIn (prev, false);
    AlignTiesIn (tb, false);
}
