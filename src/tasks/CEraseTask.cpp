/*
 * Erases the item under the hit and then brings its measure back into order. Execute saves the
 * range the change can reach, marks the item's area for redrawing and branches on the item's
 * status; notes and rests go to EraseNoteOrRest. Afterwards the track bar is packed, its clocks
 * and if needed its stems are redone, and the score's timing is rebuilt. Page items take a short
 * path of their own, since they touch no measure.
 */
#include "tasks/CEraseTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "items/CExpression.h"
#include "items/CPedal.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemAltered.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TPartInfo.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"

void CEraseTask::Execute()
{
    CScoreItem* item = m_hit.item;
    CTrkBar* tb = m_pTrkBar;
    if (item == nullptr || tb == nullptr || m_pBar == nullptr)
        return;
    const int voices = tb->CountVoices();
    m_pCurItem = item;

    if (item->IsPageAttached())
    {
        SetUpdateAll (true);
        SavePageItems();
        m_pScore->RemovePageItem (item);
        m_pCurItem = nullptr;
        return;
    }

    int first = m_curBar, last = m_curBar;
    auto* barItem = item->IsBarAttached() ? static_cast<CBarItem*> (item) : nullptr;
    if (barItem != nullptr)
    {
        if (! barItem->IsOnTrackStaff())
            SaveBars (m_curBar, m_curBar);
        // GetEndBar counts measures from the current one: an item in measure 4 that reaches 2
        // further makes last 6, held within the score. Negative results count as 0.
        last = std::min (m_pScore->GetNumBars() - 1, m_curBar + std::max (0, item->GetEndBar (ProgramPlace (*tb, gArtist))));
    }
    // Automatic spacing can move everything on a line, so each line the item reaches is saved
    // whole; without it, the current track's measures from first to last are enough.
    if (gPrefs.m_bAutoSpace != 0)
    {
        const int lastLine = m_pScore->GetBar (last) != nullptr ? m_pScore->GetBar (last)->GetLineNumber() : m_curLine;
        for (int l = m_curLine; l <= lastLine; ++l)
            if (! SaveLine (l))
                throw kErrOutOfMemory;
    }
    else if (! SaveTrkBars (m_curTrack, first, m_curTrack, last))
        throw kErrOutOfMemory;
    if (gArtist != nullptr && m_pStaff != nullptr)
        gArtist->UseMusicFont (-1, m_pStaff->GetMusicFontSize (m_pScore, 0));
    // Must come before the erasing, while the item still has its place.
    item->AddUpdateRect (ProgramPlace (*tb, gArtist));

    // Kept in a local because the item may be deleted by the time the later checks need its
    // status.
    const int status = item->GetStatus();
    bool lineBreak = false;
    // The systems are formatted again only after the branches, which is what the lineBreak flag is
    // for.
    if (status == LINEBREAK_OBJ)
    {
        SaveAll();
        m_pScore->SetBarBreak (ProgramLayoutContext (m_pScore), 0, m_curTrack, m_curBar, 0);
        SetUpdateAll (true);
        lineBreak = true;
    }
    else if (status == PARTALTER_OBJ)
    {
        SaveAll();
        // the record is looked up in the main score's measure; a linked part finds none
        auto* alt = static_cast<CItemAltered*> (item);
        const int64_t where = MakeAlterLocation (m_curTrack, m_curBar, alt->GetVoice(), alt->GetAlterId());
        // The qualified call bypasses virtual dispatch, so CBarItem's own Delete runs even if the
        // found item's class overrides it.
        if (CItemAltered* found = m_pScore->FindPartAlteration (alt->m_type, alt->m_index, where, false))
            found->CBarItem::Delete (nullptr);
        SetUpdateAll (true);
    }
    else if (status == KEYSIG_OBJ || status == CLEF_OBJ)
    {
        barItem->Delete (ProgramLayoutContext (tb->m_pScore), tb);
        m_bSaveAll = true;
        // In measure 0 the lookup asks for measure -1, so the null test matters here.
        if (CBar* before = m_pScore->GetBar (m_curBar - 1); before != nullptr && before->GetRightType() == 1)
            before->SetRightType (0);
        SetUpdateAll (true);
        m_pScore->Recalc (ProgramLayoutContext (m_pScore));
    }
    else if (status == OTTAVA_OBJ)
    {
        barItem->Delete (ProgramLayoutContext (tb->m_pScore), tb);
        SetUpdateAll (true);
    }
    else if (item->IsNoteOrRest())
        EraseNoteOrRest (item);
    else if (status == PEDAL_OBJ)
        static_cast<CPedal*> (item)->DeletePoint (m_hit.part);
    else if (status == MULTIREST_OBJ || barItem == nullptr)
    {
        // nothing to erase
    }
    else
    {
        if (status == TIE_OBJ && (static_cast<CTieType*> (item)->m_tieFlags & 0x100) != 0)
        {
            // the ties of one slash chord go together
            const int clock = barItem->GetClock(), slot = barItem->GetSlot(), voice = barItem->GetVoice();
            // Clock, slot and voice were copied beforehand because the walk also deletes the
            // clicked tie itself.
            for (CScoreItem* p = nullptr; tb->GetNextItem (p, TIE_OBJ);)
            {
                auto* t = static_cast<CBarItem*> (p);
                if (t->GetClock() == clock && t->GetSlot() == slot && t->GetVoice() == voice)
                    t->Delete (ProgramLayoutContext (tb->m_pScore), tb);
            }
        }
        else
        {
            barItem->Delete (ProgramLayoutContext (tb->m_pScore), tb);
            if (item->IsRehearsal())
                m_pScore->RenumberRehearsalMarks (this);
        }
        if (status == TEMPO_OBJ)
            m_bSaveAll = true;
        // A tempo item, or an expression of type 1, affects more than its own measure, so the
        // score is recalculated and redrawn whole.
        if (status == TEMPO_OBJ || (status == EXPRESSION_OBJ && static_cast<CExpression*> (item)->GetType() == 1))
        {
            m_pScore->Recalc (ProgramLayoutContext (m_pScore));
            SetUpdateAll (true);
        }
    }

    if (lineBreak)
        m_pScore->FormatSystems (ProgramLayoutContext (m_pScore), true, false, m_curLine, nullptr);
    if (status == SYMBOL_OBJ)
        SetUpdateAll (true);
    // The item is let go before the packing; nothing below may use it.
    m_pCurItem = nullptr;
    tb->PackItems();
    tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
    const int left = tb->CountVoices();
    // Stems depend on how many voices share the staff: going from two voices to one calls
    // RedoStems with true as its last argument, going from three to two with false.
    if (left != voices)
        tb->RedoStems (ProgramLayoutContext (tb->m_pScore), m_curStaff, left <= 1);
    // the part layouts of an erased measure item go with it
    DeleteOrphanPartAlters();
    m_pScore->Recalc (ProgramLayoutContext (m_pScore));
    m_pScore->BuildTempoMap();
}

// Handles four cases in turn: a rest, the stem (part -2), a mark (kind 3), and heads, where part
// -32767 means the whole chord. Only the rest and head cases change the rhythm, so only they redo
// clocks, beams and spacing.
void CEraseTask::EraseNoteOrRest (CScoreItem* item)
{
    CTrkBar* tb = m_pTrkBar;
    auto* barItem = static_cast<CBarItem*> (item);
    // Copied now because FillGaps needs the staff and voice after the item has been deleted.
    const TItemSV sv = barItem->GetItemSV();
    m_bUpdateLinear = true;
    auto repairTuplet = [tb] (CBarItem* n)
    {
        if (CBarItem* tuplet = tb->FindTuplet (n, false))
        {
            tuplet->SetRepairMark (true);
            tb->RebuildTuplets (ProgramLayoutContext (tb->m_pScore), n->GetItemSV(), -1);
        }
    };
    auto respace = [this]
    {
        if (gPrefs.m_bAutoSpace == 0)
            return;
        // The line is spaced from the measure's beat chart, so the chart is rebuilt first.
        if (! m_pBar->BuildBeatChart (ProgramLayoutContext (m_pBar->m_pScore), true))
            throw kErrOutOfMemory;
        if (m_pLine != nullptr)
            m_pLine->Respace (ProgramLayoutContext (m_pLine->m_pScore), true, false);
    };
    if (item->IsRest())
    {
        barItem->Delete (ProgramLayoutContext (tb->m_pScore), tb);
        tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
        tb->RedoSlots (barItem->GetClock(), 0x7fff);
        tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), 1);
        if (gPrefs.m_bAutoRests != 0)
            tb->FillGaps (ProgramLayoutContext (tb->m_pScore), sv, 0, false, true, 0x7fff);
        respace();
        return;
    }
    auto* note = static_cast<CRawNote*> (item);
    if (m_hit.part == -2)
    {
        // Only a flag is set; the heads and their timing stay, so nothing needs repairing.
        note->m_shapeByte |= CRawNote::kHideStem;
        return;
    }
    if (m_hit.kind == 3)
    {
        // DeleteMark hands back the record to go on with, or null on failure; the code after it
        // uses moved and no longer touches note.
        CRawHead* moved = note->DeleteMark (*tb, m_hit.part);
        if (moved == nullptr)
            throw kErrOutOfMemory;
        m_pCurItem = moved;
        repairTuplet (moved);
        return;
    }
    note->AddLinkedUpdateRects();
    // A chord of two or more heads can outlive the loss of one, so slurs that start or end on it
    // are marked for repair.
    if (note->GetNumParts() >= 2)
    {
        if (CBarItem* s = tb->FindSpannerEndingAt (note, SLUR_OBJ, false))
            s->SetRepairMark (true);
        if (CBarItem* s = tb->FindSpannerStartingAt (note, SLUR_OBJ))
            s->SetRepairMark (true);
    }
    // Looked up before the heads go, while the note can still be found in its tuplet.
    repairTuplet (note);
    if (m_hit.part == -32767)
    {
        // Runs from the last head down so that a deletion does not shift the indices still to
        // come, and stops once the note itself is deleted.
        for (int h = note->GetNumParts() - 1; h >= 0 && ! note->IsDeleted(); --h)
            note->DeletePart (tb, h);
        if (! note->IsDeleted())
            note->Delete (ProgramLayoutContext (tb->m_pScore), tb);
    }
    else
        note->DeletePart (tb, m_hit.part);
    // A chord that keeps a head still fills its time, so gaps are filled only when the whole note
    // is gone.
    if (note->IsDeleted() && gPrefs.m_bAutoRests != 0)
        tb->FillGaps (ProgramLayoutContext (tb->m_pScore), sv, 0, m_curVoice > 0 && tb->HasOtherVoices (sv), true, 0x7fff);
    tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
    tb->RedoAccidentals();
    tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), 1);
    // Spacing comes last, once rests, accidentals and beams are settled.
    respace();
}
