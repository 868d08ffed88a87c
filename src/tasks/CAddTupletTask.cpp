/*
 * Makes a tuplet from the selected notes and rests of each voice. DoDialog settles the ratio in
 * gTupletInfo, DoItem gathers the items and marks the beams they touch, and EndVoice hands the
 * group to BuildTuplet. That removes a tuplet over the same span, splits raw notes and chords onto
 * the tuplet grid, recomputes clocks, adds the tuplet item and beams again. Clock passes may
 * reorder records, so the item pointers are dropped there and the group is recognised afterwards
 * by its part mark together with its selection. Both are cleared during beaming.
 */
#include "tasks/CAddTupletTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>
#include "app/Flags.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "items/CAutoBeam.h"
#include "items/CBeam.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/CTuplet.h"
#include "app/TPreferences.h"
#include "dialogs/CTupletDlg.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreTypes.h"
#include "score/CSelect.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

namespace
{
// Rounds down for negative values too, where plain division would round towards zero: with step
// 10, 25 gives 20 and -1 gives -10. A step of zero or less returns the value unchanged.
int FloorTo (int v, int step)
{
    if (step <= 0)
        return v;
    const int q = v / step;
    return (v < 0 && q * step != v ? q - 1 : q) * step;
}
} // namespace

bool CAddTupletTask::DoDialog()
{
    m_numItems = 0;
    m_beamClock = -1;
    m_pCurBeam = nullptr;
    m_bMadeTuplet = false;
    if (m_cmd == kCmdTuplet)
    {
        // The suggestion below overwrites the global before the dialog opens, so the old settings
        // are kept to be put back on cancel or on a ratio that is not positive.
        const TTupletInfo kept = gTupletInfo;
        int count = 0;
        if (CSelect* sel = m_pScore->GetSelection())
            count = (int) sel->m_numNotes;
        // The number of selected notes suggests a ratio, for example five notes 5:4. Other counts
        // leave the last used ratio in the dialog.
        switch (count)
        {
            case 3: gTupletInfo.tupletTop = 3; gTupletInfo.tupletBot = 2; break;
            case 5: gTupletInfo.tupletTop = 5; gTupletInfo.tupletBot = 4; break;
            case 6: gTupletInfo.tupletTop = 6; gTupletInfo.tupletBot = 4; break;
            case 7: gTupletInfo.tupletTop = 7; gTupletInfo.tupletBot = 4; break;
            default: break;
        }
        gTupletInfo.style = juce::jlimit (0, 4, (int) gPrefs.m_grid);
        if (! RunAddTupletDlg (nullptr, nullptr, nullptr) || gTupletInfo.tupletTop <= 0 || gTupletInfo.tupletBot <= 0)
        {
            gTupletInfo = kept;
            return false;
        }
        gPrefs.m_grid = gTupletInfo.style;
        return true;
    }
    // The bottom number 2 stands only for the default case, which makes 3:2; the named tuplets
    // replace it with 4.
    gTupletInfo.tupletBot = 2;
    switch (m_cmd)
    {
        case kCmdQuintuplet: gTupletInfo.tupletTop = 5; gTupletInfo.tupletBot = 4; break;
        case kCmdSextuplet: gTupletInfo.tupletTop = 6; gTupletInfo.tupletBot = 4; break;
        case kCmdSeptuplet: gTupletInfo.tupletTop = 7; gTupletInfo.tupletBot = 4; break;
        default: gTupletInfo.tupletTop = 3; break;
    }
    return true;
}

void CAddTupletTask::Execute()
{
    m_bUpdateLinear = true;
    m_bMadeTuplet = false;
    m_respace = gPrefs.m_bAutoSpace != 0 ? ERespace::kMeasures : ERespace::kNone;
    CCruise::Execute();
    // a pass without items says nothing about the others: only a task that built no tuplet
    // at all is dropped
    if (! m_bMadeTuplet)
        m_bSavedOK = false;
}

void CAddTupletTask::MarkBeam (CBeam* beam)
{
    // DoItem can report the same beam once as an item and again for notes under it; the work is
    // done on the first call only. A failed FindBeam arrives as null and is ignored.
    if (beam == nullptr || beam == m_pCurBeam)
        return;
    // Keeps the start of the voice's first beam, which may lie before the first tuplet note, so
    // that automatic beaming can start again from there.
    if (m_pCurBeam == nullptr && m_beamClock == -1)
        m_beamClock = beam->GetClock();
    // This marks every note and rest under the beam, including unselected ones. That is why later
    // passes ask for the mark and the selection together.
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextNoteRest (it, beam->GetItemSV());)
        if (beam->Contains (static_cast<CBarItem*> (it), m_pTrkBar, m_pTrkBar))
            static_cast<CBarItem*> (it)->m_flags |= CBarItem::kPartMark;
    beam->SetRepairMark (true);
    for (int s = 0; s < beam->m_numSegments; ++s)
        beam->GetSegment (s)->tuplet = 0;
    m_pCurBeam = beam;
}

void CAddTupletTask::DoItem()
{
    CScoreItem* item = m_pCurItem;
    if (item == nullptr)
        return;
    if (item->IsBeam())
    {
        if (! static_cast<CBeam*> (item)->IsGrace())
            MarkBeam (static_cast<CBeam*> (item));
        return;
    }
    if (! item->IsDurationItem())
        return;
    auto* head = static_cast<CRawHead*> (item);
    if (head->IsGrace())
        return;
    if (m_numItems < kMaxItems)
        m_items[m_numItems++] = head;
    if (head->HasBeam())
        MarkBeam (static_cast<CBeam*> (m_pTrkBar->FindBeam (head)));
}

void CAddTupletTask::EndVoice()
{
    if (m_numItems == 0)
        return;
    // The global flag is off only while the tuplet is built. It is put back on the normal path and
    // in the catch block, since BuildTuplet throws when memory runs out.
    const uint8_t hold = gFlags[kFlagHoldNoteValues];
    gFlags[kFlagHoldNoteValues] = 0;
    bool raw = false;
    // One raw note is enough to treat the whole group as raw.
    for (int i = 0; i < m_numItems; ++i)
        raw = raw || m_items[i]->IsRawNote();
    try
    {
        if (raw)
            MakeRawTuplet();
        else
            BuildTuplet (false);
    }
    catch (...)
    {
        gFlags[kFlagHoldNoteValues] = hold;
        m_numItems = 0;
        throw;
    }
    gFlags[kFlagHoldNoteValues] = hold;
    m_numItems = 0;
    m_beamClock = -1;
    m_pCurBeam = nullptr;
}

void CAddTupletTask::MakeRawTuplet() { BuildTuplet (true); }

void CAddTupletTask::RebuildOnGrid (bool raw, int unitIndex, int unitClocks, double unit)
{
    const int top = gTupletInfo.tupletTop, bot = gTupletInfo.tupletBot;
    // Adding just under half a unit before rounding down picks the nearest grid line, with the
    // exact middle going down. For a unit of 160 this is 79: clock 80 gives 159 and lands on 0,
    // clock 81 gives 160 and lands on 160.
    const int half = unitClocks / 2 - 1;
    juce::MemoryBlock block;
    int copies = 0;
    for (int i = 0; i < m_numItems; ++i)
    {
        CRawHead* item = m_items[i];
        if (item->IsRest())
        {
            // Kept as an offset, because appending can move the block's memory; a pointer taken
            // before the append could be stale.
            const size_t at = block.getSize();
            block.append (item->Bytes(), (size_t) item->GetLength());
            auto* copy = reinterpret_cast<CBarItem*> (static_cast<uint8_t*> (block.getData()) + at);
            copy->m_slot = (int16_t) m_pTrkBar->ClockToSlotOf (item->GetClock());
            item->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
            ++copies;
            continue;
        }
        auto* note = static_cast<CRawNote*> (item);
        const int n = note->GetNumParts();
        std::vector<int> order ((size_t) n);
        std::iota (order.begin(), order.end(), 0);
        // Parts are taken in time order, and the stable sort keeps heads of equal clock in their
        // original order.
        std::stable_sort (order.begin(), order.end(),
                          [note] (int a, int b) { return note->GetPartClock (a) < note->GetPartClock (b); });
        const double threshold = raw ? 0.75 * unit : 0.75 * note->GetDuration() * bot / top;
        // Lower than any grid line, so the first part always starts a copy.
        int prevGrid = -0x7fffffff;
        bool first = true;
        for (int k = 0; k < n; ++k)
        {
            const int pc = note->GetPartClock (order[(size_t) k]);
            const int grid = FloorTo (pc + half, unitClocks);
            if (! raw && grid == prevGrid)
                continue;
            prevGrid = grid;
            std::vector<int> kept;
            // Parts close behind the starting one share its copy. With a unit and played length of
            // 160 the threshold is 120: in a chord with parts at 0, 5 and 170, the first copy
            // takes 0 and 5 and the part at 170 starts another.
            for (int j = k; j < n; ++j)
                if (note->GetPartClock (order[(size_t) j]) - pc < threshold)
                    kept.push_back (order[(size_t) j]);
            // the first copy keeps the note's marks
            const int marks = first && note->GetNumMarks() > 0 ? note->GetLength() - note->GetMarksOffset() : 0;
            const size_t at = block.getSize();
            block.append (note->Bytes(), (size_t) CRawNote::kFixedLength);
            for (int j : kept)
                block.append (note->GetHead (j), 16);
            if (marks > 0)
                block.append (note->Bytes() + note->GetMarksOffset(), (size_t) marks);
            auto* copy = reinterpret_cast<CRawNote*> (static_cast<uint8_t*> (block.getData()) + at);
            copy->m_numParts = (uint8_t) kept.size();
            // The length must match the bytes just appended, fixed part, 16 per head, then marks,
            // because the inserted records are later walked with NextRecord. Two heads without
            // marks make the fixed length plus 32.
            copy->m_length = (int16_t) (CRawNote::kFixedLength + 16 * (int) kept.size() + marks);
            // The header was copied with the original's mark count, which has to go when no mark
            // bytes follow.
            if (marks == 0)
                copy->SetNumMarks (0);
            const int oldClock = copy->m_clock;
            const int newClock = std::max (0, FloorTo (oldClock + copy->GetHead (0)->offsetTime + half, unitClocks));
            // Offsets are rebased so that each head keeps its absolute time. With a unit of 160, a
            // note at clock 100 with offset 10 moves to clock 160, and its offset becomes -50:
            // still 110.
            for (int j = 0; j < copy->m_numParts; ++j)
                copy->GetHead (j)->offsetTime = (int16_t) (copy->GetHead (j)->offsetTime + oldClock - newClock);
            copy->m_clock = (int16_t) newClock;
            copy->m_slot = (int16_t) m_pTrkBar->ClockToSlotOf (newClock);
            if (raw)
            {
                copy->m_status = NOTE_OBJ;
                copy->SetNoteIndex (unitIndex);
                copy->SetNumDots (0);
            }
            first = false;
            ++copies;
        }
        note->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
    }
    if (copies == 0)
    {
        m_numItems = 0;
        return;
    }
    CScoreItem* at = m_pTrkBar->InsertFromBlock (m_items[0]->GetClock(), block);
    if (at == nullptr)
        ThrowMemError();
    m_numItems = 0;
    CScoreItem* r = at;
    for (int i = 0; i < copies; ++i)
    {
        // The block brought in plain bytes, so each record is constructed by its status, which is
        // NOTE_OBJ for former raw notes. Records beyond kMaxItems are still constructed, just not
        // listed.
        ConstructItem (r->GetStatus(), r);
        if (m_numItems < kMaxItems)
            m_items[m_numItems++] = static_cast<CRawHead*> (r);
        r = r->NextRecord();
    }
    m_bRepair = true; // the originals are packed away after the track bar's passes
}

void CAddTupletTask::BuildTuplet (bool raw)
{
    CTrkBar* const tb = m_pTrkBar;
    const int top = gTupletInfo.tupletTop, bot = gTupletInfo.tupletBot;

    int sum = 0;
    for (int i = 0; i < m_numItems; ++i)
        sum += (int16_t) m_items[i]->GetDuration();
    // The written unit comes from spreading the durations over the bottom number: items totalling
    // 480 at 3:2 look up 240. The tuplet's total is then the top number times the unit's shortened
    // length.
    const int unitIndex = gDurationUtil.GetIndex (sum / std::max (1, bot));
    gTupletInfo.unitIndex = (uint8_t) unitIndex;
    const double u = gDurationUtil.GetDuration (unitIndex, 0, top, bot);
    const int total = (int) (top * u);
    const int unitClocks = std::max (1, (int) u);

    // Has to be read before the items receive the new ratio further down; it decides between
    // beaming the stream anew and beaming the tuplet alone.
    bool ratioChanged = false;
    for (int i = 0; i < m_numItems; ++i)
        ratioChanged = ratioChanged || m_items[i]->m_tupletTop != top || m_items[i]->m_tupletBot != bot;

    // the tuplet over exactly these items goes: the new one replaces it
    {
        // Only a tuplet with exactly the same first and last slot is removed; one that is wider or
        // narrower stays. This comes before the rebuild, which gives the items new slots.
        const int firstSlot = m_items[0]->GetSlot(), lastSlot = m_items[m_numItems - 1]->GetSlot();
        const TItemSV sv = m_items[0]->GetItemSV();
        bool inTuplet = false;
        for (int i = 0; i < m_numItems; ++i)
            inTuplet = inTuplet || m_items[i]->HasTuplet();
        if (inTuplet)
            for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, TUPLET_OBJ, sv);)
            {
                auto* t = static_cast<CTuplet*> (it);
                if (t->GetSlot() == firstSlot && t->GetEndSlot() == lastSlot)
                {
                    t->Delete (ProgramLayoutContext (tb->m_pScore), tb);
                }
            }
    }

    bool chord = false;
    for (int i = 0; i < m_numItems; ++i)
        chord = chord || (m_items[i]->IsAnyNote() && static_cast<CRawNote*> (m_items[i])->GetNumParts() > 1);
    if (raw || chord)
        RebuildOnGrid (raw, unitIndex, unitClocks, u);
    if (m_numItems == 0)
        return;

    // Taken now because RedoClocks will move the items, while the beat test and the beaming below
    // need the original span.
    const int firstClock = m_items[0]->GetClock();
    const int lastEnd = (int) m_items[m_numItems - 1]->GetEndClock();
    // Playback is rewritten only if the items last longer than the tuplet, such as 720 clocks
    // going into 480. Items that already fit keep their recorded timing.
    const bool normalise = gTupletInfo.changePlayback != 0 && total < sum;
    bool rhythmic = false;
    std::vector<int> recorded ((size_t) m_numItems, 0);
    for (int i = 0; i < m_numItems; ++i)
    {
        CRawHead* item = m_items[i];
        item->m_flags |= CBarItem::kPartMark;
        item->SetSelected (true);
        // As many items as the top number, already filling the tuplet exactly, can all take the
        // unit's note value.
        if (m_numItems == top && sum == total)
            item->SetNoteIndex (unitIndex);
        rhythmic = rhythmic || item->IsRhythmic();
        if (! item->IsAnyNote())
            continue;
        auto* note = static_cast<CRawNote*> (item);
        if (normalise)
        {
            // The played length shrinks by the ratio: 240 clocks at 3:2 become 160. Raw notes take
            // the grid unit and keep their offsets, which carry the recorded timing.
            const int played = raw ? unitClocks : (int) (note->GetDuration() * bot / top);
            for (int p = 0; p < note->GetNumParts(); ++p)
            {
                note->GetHead (p)->clocks = (uint16_t) std::max (1, played);
                if (! raw)
                    note->GetHead (p)->offsetTime = 0;
            }
            note->SetValueFlag (CRawHead::kTuplet, true);
            note->m_tupletTop = (uint8_t) top;
            note->m_tupletBot = (uint8_t) bot;
        }
        else
            recorded[(size_t) i] = note->GetClock();
    }
    const int beat = m_pBar != nullptr ? m_pBar->GetBeatClocks() : 480;
    // A group that starts and ends on beats, say 480 to 960 with a beat of 480, does not disturb
    // its neighbours' beaming, so only its own notes are beamed again.
    if (beat > 0 && firstClock % beat == 0 && lastEnd % beat == 0)
        ratioChanged = false;

    const TRecordChain chain = ChainOf (*m_pTrkBar);
    // Last use of the item pointers, which is why it stands before RedoClocks.
    FillTupletInfo (chain.staff, TrackTypeOf (chain), m_pTrkBar, reinterpret_cast<CBarItem**> (m_items), m_numItems, gTupletInfo);
    const TItemSV sv = m_items[0]->GetItemSV();
    std::vector<int> noteClocks;
    for (int i = 0; i < m_numItems; ++i)
        if (m_items[i]->IsNote())
            noteClocks.push_back (recorded[(size_t) i]);
    // the clock pass may reorder the records: from here on the stream is found again by the
    // transient mark
    m_numItems = 0;
    tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
    if (! normalise && ! raw)
    {
        size_t k = 0;
        for (CScoreItem* it = nullptr; tb->GetNextNote (it, sv) && k < noteClocks.size();)
        {
            auto* note = static_cast<CRawNote*> (it);
            if ((note->m_flags & CBarItem::kPartMark) == 0 || ! note->IsSelected())
                continue;
            // The clock pass moved the note, and the difference goes into its offsets so that it
            // sounds when it did before: recorded at 240 and now at 160, an offset of 0 becomes
            // 80. Notes are matched to the recorded clocks by their order.
            const int shift = noteClocks[k++] - note->GetClock();
            for (int p = 0; p < note->GetNumParts(); ++p)
                note->GetHead (p)->offsetTime = (int16_t) (note->GetHead (p)->offsetTime + shift);
        }
    }
    if (tb->AddTuplet (ProgramLayoutContext (tb->m_pScore), &gTupletInfo) != nullptr)
    {
        m_bMadeTuplet = true;
        // The clocks are worked out once more now that the tuplet item exists.
        tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
    }

    // Stem directions are held while beaming; the old value is also put back before the throw
    // below.
    const uint8_t keep = gFlags[kFlagKeepStems];
    gFlags[kFlagKeepStems] = 1;
    if (ratioChanged)
    {
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, sv);)
        {
            it->SetSelected (false);
            static_cast<CBarItem*> (it)->m_flags &= (uint8_t) ~CBarItem::kPartMark;
        }
        tb->AutoBeam (ProgramLayoutContext (tb->m_pScore), sv, m_beamClock >= 0 ? m_beamClock : firstClock);
    }
    else
    {
        CAutoBeam beamer;
        beamer.Init (ProgramLayoutContext (m_pScore), tb, false, 0, false);
        for (CScoreItem* it = nullptr; tb->GetNextInSV (it, sv);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            const bool marked = (bi->m_flags & CBarItem::kPartMark) != 0;
            // The mark is transient and is taken off every item of the stream, but only those also
            // selected become beam candidates. Unselected notes from a touched beam just lose it.
            bi->m_flags &= (uint8_t) ~CBarItem::kPartMark;
            if (bi->IsNoteOrRest() && marked && bi->IsSelected())
            {
                bi->SetSelected (false);
                beamer.AddCandidate (bi, tb);
            }
        }
        const bool made = beamer.MakeBeams (gArtist);
        if (! made)
        {
            gFlags[kFlagKeepStems] = keep;
            ThrowMemError();
        }
    }
    gFlags[kFlagKeepStems] = keep;
    if (gPrefs.m_bAutoRests != 0 && ! tb->FillGaps (ProgramLayoutContext (tb->m_pScore), sv, 0x7fff, false, true, 0x7fff))
        ThrowMemError();
    // The beat chart depends on the final clocks and on rests added by FillGaps, so it is built
    // after both.
    if (gPrefs.m_bAutoSpace != 0 && m_pBar != nullptr)
        m_pBar->BuildBeatChart (ProgramLayoutContext (m_pBar->m_pScore), true);
    if (rhythmic)
        tb->RepairSlashNotes (ProgramLayoutContext (tb->m_pScore));
    AddTrkBarRect (tb);
}
