/*
 * Spreads the chords of one track over several staves. Execute saves the score, then either clears
 * the selected measures of existing tracks or inserts new tracks, which settles m_firstTarget and
 * m_source. Distribute then copies the source's selected measures whole into each target, and
 * SplitChord cuts every copied chord down to that staff's share. When the source is also the first
 * target, KeepSourceShare thins it last. Which measures take part is read from the source's live
 * selection, so the selection has to survive until the distribution is over.
 */
#include "tasks/CExplodeTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <vector>
#include "app/AppGlobals.h"
#include "app/TError.h"
#include "audio/CTrackDevice.h"
#include "commands/CDocManager.h"
#include "dialogs/CExplodeDlg.h"
#include "drawing/CArtist.h"
#include "items/CBeam.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/CSelect.h"
#include "tasks/TExplodeOptions.h"
#include "views/CMainView.h"
#include "views/CTransport.h"

// Outlasts the task, and the task writes to it: numStaves is clamped here and lowered further when
// fewer staves fit.
TExplodeOptions gExplodeOptions;

namespace
{
constexpr int kMaxTracks = 128;

bool IsSelectedBar (CScore* score, int track, int bar)
{
    CTrkBar* tb = score->GetTrkBar (track, bar);
    return tb != nullptr && tb->IsStaffSelected (-32767);
}

// Heads of the note as the walk meets them: from the top of the chord (top to bottom) or
// from its bottom. A stem-up note keeps its heads bottom up, a stem-down note top down.
std::vector<int> WalkOrder (CNote* note, bool topDown)
{
    const int p = note->GetNumParts();
    // For a stem-up chord of three heads, walking from the top gives 2, 1, 0 and from the bottom
    // 0, 1, 2; a stem-down chord gives the reverse.
    const bool fromLast = note->StemIsUp() == topDown;
    std::vector<int> order ((size_t) p);
    for (int j = 0; j < p; ++j)
        order[(size_t) j] = fromLast ? p - 1 - j : j;
    return order;
}
} // namespace

bool CExplodeTask::DoDialog()
{
    // An empty score or a linked part is refused before any dialog appears.
    if (m_pScore == nullptr || m_pScore->IsEmpty() || m_pScore->m_pMainScore != nullptr)
        return false;
    CExplodeDlg dlg (m_pScore);
    dlg.CreateControls();
    // the last track holding a selected measure is the source
    m_curTrack = m_pScore->ValidateCurrent()->m_track;
    for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
        for (int b = 0; b < m_pScore->GetNumBars(); ++b)
            if (IsSelectedBar (m_pScore, t, b))
            {
                m_curTrack = t;
                // Leaves only the measure loop, so a later track with a selected measure still
                // replaces this one. Without any selection the current track stays the source.
                break;
            }
    return dlg.RunModal (TRANS ("Explode Track")) > 0;
}

bool CExplodeTask::IsCopied (int bar) { return IsSelectedBar (m_pScore, m_source, bar); }

void CExplodeTask::Execute()
{
    TExplodeOptions& o = gExplodeOptions;
    o.numStaves = std::clamp (o.numStaves, 2, 8);
    m_source = m_curTrack;
    if (o.placement == 2 && (o.existingTarget < 0 || o.existingTarget >= m_pScore->GetNumTracks()))
    {
        // no existing track was chosen: nothing to explode into
        SetUndoable (false);
        return;
    }
    // With 127 tracks one place is left and the task gives up; with 126 it goes on and adds two
    // staves at most.
    if (o.placement != 2 && kMaxTracks - m_pScore->GetNumTracks() < 2)
    {
        // a group of fewer than two new staves explodes nothing
        Beep();
        SetUndoable (false);
        return;
    }
    // Read before the tracks are inserted, because inserting may create the part list.
    m_bHadPartList = m_pScore->m_pParts != nullptr;
    SaveForInsert();
    if (o.placement == 2)
    {
        m_firstTarget = o.existingTarget;
        ClearExistingTargets();
    }
    else
        InsertTargetTracks();
    Distribute();

    m_pScore->ShrinkToFit (ProgramLayoutContext (m_pScore));
    // Only now, since IsCopied asks the selection which measures belong to the explode.
    if (CSelect* sel = m_pScore->GetSelection())
        sel->DeselectAll (gArtist);
    if (gMainView != nullptr)
        gMainView->RebuildMixer();
    const int bar = m_cursor.m_bar;
    // Uses m_source as it stands now; staves inserted above the source have moved it down.
    m_pScore->SetCurrent (m_source, 0, bar, -1);
}

void CExplodeTask::ClearExistingTargets()
{
    TExplodeOptions& o = gExplodeOptions;
    const int tracks = m_pScore->GetNumTracks();
    // With first target 5, four staves and seven tracks, numStaves becomes 2. Execute has checked
    // that the first target exists, so at least one remains.
    if (m_firstTarget + o.numStaves > tracks)
        o.numStaves = tracks - m_firstTarget;
    for (int t = m_firstTarget; t < m_firstTarget + o.numStaves; ++t)
    {
        // The source may lie among the targets; its measures are still needed for copying, so they
        // are not cleared.
        if (t == m_source)
            continue;
        for (int b = 0; b < m_pScore->GetNumBars(); ++b)
            if (IsCopied (b))
                m_pScore->GetTrkBar (t, b)->MarkAllDeleted();
    }
}

void CExplodeTask::InsertTargetTracks()
{
    TExplodeOptions& o = gExplodeOptions;
    CScore* score = m_pScore;
    const int tracksBefore = score->GetNumTracks();
    o.numStaves = std::min (o.numStaves, kMaxTracks - tracksBefore);
    if (o.numStaves <= 0)
        return;
    if (o.placement == 1)
        m_firstTarget = m_source + 1;
    else
    {
        m_firstTarget = m_source;
        // Staves inserted above push the source down: a source at 3 with four new staves gives
        // first target 3 and source 7.
        m_source += o.numStaves;
    }

    const int sourceBefore = o.placement == 1 ? m_source : m_firstTarget;
    CTrack* src = score->GetTrack (sourceBefore);
    // The source's settings are read before the loop, because inserting tracks above it changes
    // its index.
    const uint16_t flags = src->m_flags;
    const juce::String name = src->GetName (true), abbr = src->GetAbbr (true);
    const int patch = src->GetPatch (-1);
    const int srcChannel = src->GetChannel (0);
    const int trackType = src->m_trackType;
    int device = src->m_voices[0].deviceId;
    // the new staves play the source's plug-in, not new instances of it
    if (device >= 2000 && device < 3000)
        device = 3000 + src->GetInstrumentId();

    int previous = sourceBefore;
    int inserted = 0;
    for (int i = 0; i < o.numStaves; ++i)
    {
        const int t = score->InsertTrack (ProgramLayoutContext (score), previous, o.placement == 1, trackType);
        if (t < 0)
            break;
        ++inserted;
        // Below the source, each new track follows the one just added; above it, the same index
        // stays the anchor.
        previous = o.placement == 1 ? t : previous;
        CTrack* track = score->GetTrack (t);
        track->SetName (name);
        track->SetAbbr (abbr);
        // Only the two name display bits come from the source; the other flags stay as the new
        // track has them.
        track->m_flags = (uint16_t) ((track->m_flags & ~(CTrack::kShowName | CTrack::kShowAbbr))
                                     | (flags & (CTrack::kShowName | CTrack::kShowAbbr)));
        track->SetStaffType (0, 0, 0, true);
        bool free[16];
        // A device of 3000 or more shares the source's channel. Otherwise a free one is looked
        // for, and a negative answer falls back to channel 0.
        const int channel = device >= 3000 ? srcChannel : std::max (0, score->FindFreeChannel (device, free));
        CTrackDevice::ChangeDevice (*track, device, 0, channel, -1);
        track->SetPatch (-1, patch, false);
        track->SendSetup();
    }
    if (inserted < o.numStaves)
    {
        // the score filled up: the group is what could be added
        if (o.placement == 0)
            m_source -= o.numStaves - inserted;
        o.numStaves = inserted;
    }
    // With numStaves at 0, Distribute returns at once too.
    if (inserted == 0)
        return;

    // linked parts: each new track its own, or the default list for a score that had one track
    if (score->m_pMainScore == nullptr)
    {
        if (tracksBefore == 1 || score->m_pParts == nullptr)
            score->MakeDefaultParts();
        else
            for (int i = 0; i < inserted; ++i)
                score->AddPartForTrack (m_firstTarget + i);
    }
    for (CLine& line : score->Lines())
    {
        // bar lines run through the new staves
        line.SetBracket (ProgramLayoutContext (line.m_pScore), 127, m_firstTarget, m_firstTarget + inserted - 1);
        for (int t = 0; t < score->GetNumTracks(); ++t)
            line.CalcStaffExtents (ProgramLayoutContext (line.m_pScore), t, false);
    }
    score->Renumber (false);
    score->Recalc (ProgramLayoutContext (score));
    score->m_bLeftEdge = true;
    score->FormatPages (ProgramLayoutContext (score), true, false, nullptr);
    gDocManager.SetCurrentPosition (false, m_source, -1, -1);
    if (score->m_pMainScore == nullptr && gTransport != nullptr)
        gTransport->UpdatePartsButton();
}

// Cuts one chord down to the heads of share k out of n. With keepFirstGroup set, k is ignored and
// the walk starts at the top whatever the direction. The heads to remove are copied first and
// deleted afterwards.
void CExplodeTask::SplitChord (CTrkBar* tb, CNote* note, int k, int n, bool receivesExtras, bool keepFirstGroup)
{
    const TExplodeOptions& o = gExplodeOptions;
    const int p = note->GetNumParts();
    const std::vector<int> order = WalkOrder (note, keepFirstGroup || o.direction == 0);
    // with at least twice as many heads as staves each staff keeps a group of g heads
    const int g = std::max (1, p / n);
    std::vector<CHead> removed;
    for (int j = 0; j < p; ++j)
    {
        bool keep;
        // Five heads on two staves give g = 2: share 0 keeps walk positions 0 and 1, share 1 keeps
        // 2 and 3, and position 4 stays only where extras are received. Two heads on three staves
        // give g = 1, and share 2 keeps nothing.
        if (keepFirstGroup)
            keep = j < g || (j >= n * g && receivesExtras);
        else
            keep = (j >= k * g && j < (k + 1) * g) || (j >= n * g && receivesExtras);
        if (! keep)
            removed.push_back (*note->GetHead (order[(size_t) j]));
    }
    // A stem-down chord walked from its first head keeps a tie together: a removed head takes
    // the heads it is tied to with it, and a head that only ends a tie stays with its start.
    const bool chains = ! note->StemIsUp() && (keepFirstGroup || o.direction == 0);
    // a deletion re-sorts the heads: find each again by its pitch and position
    for (const CHead& h : removed)
        for (int i = 0; i < note->GetNumParts(); ++i)
            if (const CHead* c = note->GetHead (i); c->pitch == h.pitch && c->sPos == h.sPos)
            {
                if (! chains)
                    note->DeletePart (tb, i);
                else if (c->Has (CHead::kTieOut) || ! c->Has (CHead::kTieIn))
                    RemoveTiedHeads (tb, note, i);
                break;
            }
}

void CExplodeTask::RemoveTiedHeads (CTrkBar* tb, CRawNote* note, int part)
{
    while (note != nullptr)
    {
        int nextPart = part;
        CTrkBar* nextBar = nullptr;
        // The next note is looked up before DeletePart, because the tie is found through the head
        // that is about to go.
        CRawNote* next = note->HasTie (true, part) ? tb->GetTiedNoteAfter (note, &nextPart, &nextBar) : nullptr;
        note->DeletePart (tb, part);
        // only later notes of the measures the explode copied (a damaged tie may point back)
        if (next == nullptr || nextBar == nullptr || ! IsCopied (nextBar->m_number)
            || (nextBar == tb && next->GetSlot() <= note->GetSlot()) || nextBar->m_number < tb->m_number)
            return;
        note = next;
        part = nextPart;
        tb = nextBar;
    }
}

// Runs after Distribute because the targets are copied from the source's full chords. It keeps the
// top group, with the leftover heads if extraNotes is 0 and oneNotePerStaff is off.
void CExplodeTask::KeepSourceShare()
{
    const TExplodeOptions& o = gExplodeOptions;
    const int n = o.numStaves;
    const bool extras = o.extraNotes == 0 && ! o.oneNotePerStaff;
    for (int b = 0; b < m_pScore->GetNumBars(); ++b)
    {
        if (! IsCopied (b))
            continue;
        CTrkBar* tb = m_pScore->GetTrkBar (m_source, b);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            if (it->IsNote())
                SplitChord (tb, static_cast<CNote*> (it), 0, n, extras, true);
            else if (it->m_status == BEAM_OBJ)
                static_cast<CBarItem*> (it)->SetRepairMark (true);
        tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), 1);
    }
}

void CExplodeTask::Distribute()
{
    const TExplodeOptions& o = gExplodeOptions;
    const int n = o.numStaves;
    if (n <= 0)
        return;
    const bool topDown = o.direction == 0;
    // staff and voice streams that kept a head, over the whole distribution
    bool used[8][8] {};
    for (int k = 0; k < n; ++k)
    {
        // k counts shares in walk order, not tracks: with first target 4 and three staves, a walk
        // from the bottom puts share 0 on track 6 and share 2 on track 4.
        const int t = topDown ? m_firstTarget + k : m_firstTarget + n - 1 - k;
        if (t == m_source || m_pScore->GetTrack (t) == nullptr)
            continue;
        // Both directions settle on the same staff: extraNotes 0 gives leftover heads to the top
        // staff, 1 to the bottom one. With another value, or with oneNotePerStaff, no staff takes
        // them.
        const bool receivesExtras = ! o.oneNotePerStaff
                                    && ((o.extraNotes == 0 && k == (topDown ? 0 : n - 1))
                                        || (o.extraNotes == 1 && k == (topDown ? n - 1 : 0)));
        bool first = true;
        // every measure first: a tie followed out of one measure finds its notes in the next
        for (int b = 0; b < m_pScore->GetNumBars(); ++b)
        {
            if (! IsCopied (b))
                continue;
            CTrkBar* src = m_pScore->GetTrkBar (m_source, b);
            CTrkBar* dst = m_pScore->GetTrkBar (t, b);
            src->CopyItemsTo (dst);
            for (CScoreItem* it = nullptr; dst->GetNextItem (it, 0);)
                it->DeSelect();
            // One check on the first copied measure serves the whole target staff.
            if (first)
            {
                // the copied heads sit for the source's clef
                int srcClef = 0, dstClef = 0, key = 0;
                src->FindClefAndKey (0, 0, &srcClef, &key, nullptr);
                dst->FindClefAndKey (0, 0, &dstClef, &key, nullptr);
                if (srcClef != dstClef)
                    dst->ApplyClef (ProgramLayoutContext (dst->m_pScore), 0, 0, srcClef);
                first = false;
            }
        }
        for (int b = 0; b < m_pScore->GetNumBars(); ++b)
        {
            if (! IsCopied (b))
                continue;
            CTrkBar* dst = m_pScore->GetTrkBar (t, b);
            for (CScoreItem* it = nullptr; dst->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (it->IsNote())
                {
                    auto* note = static_cast<CNote*> (it);
                    SplitChord (dst, note, k, n, receivesExtras, false);
                    // The masks keep both indices within the 8 by 8 table.
                    if (! note->IsDeleted())
                        used[note->GetStaff() & 7][note->GetVoice() & 7] = true;
                }
                else if (it->m_status == BEAM_OBJ)
                    item->SetRepairMark (true);
            }
            // Goes by the streams that have kept a head so far, not just in this measure, so gaps
            // are also filled where the split left this staff empty.
            for (int s = 0; s < 8; ++s)
            {
                bool any = false;
                for (int v = 0; v < 8; ++v)
                    if (used[s][v])
                    {
                        dst->FillGaps (ProgramLayoutContext (dst->m_pScore), { s, v }, 0x7fff, false, true, 0x7fff);
                        any = true;
                    }
                if (any)
                    dst->RedoStems (ProgramLayoutContext (dst->m_pScore), s, false);
            }
            dst->RepairBeams (ProgramLayoutContext (dst->m_pScore), 1);
            AddTrkBarRect (dst);
        }
        // Clefs are listed by share, so in a walk from the bottom clefs[0] belongs to the lowest
        // staff; -1 leaves the clef alone.
        if (const int clef = o.clefs[k]; clef != -1)
        {
            gDocManager.SetTrackClef (t, clef, true);
            gDocManager.SetTrackClef (t, clef, false);
        }
    }
    if (o.placement == 2 && m_firstTarget == m_source)
        KeepSourceShare();
}
