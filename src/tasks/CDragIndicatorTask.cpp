/*
 * Drags the height of one row of a staff: chords, dynamics, slashes, time code or lyrics, chosen
 * by an indicator number. StartDrag shows the row's indicator line, and Drag changes the offset in
 * the pressed system's staff. EndDrag hides the line and copies the result to the same staff of
 * later systems when Command or Option is held. With Shift, ResetRowItems also places the row's
 * items anew.
 */
#include "tasks/CDragIndicatorTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "drawing/CArtist.h"
#include <algorithm>
#include "app/Flags.h"
#include "items/CLyric.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

namespace
{
// The indicator numbers: 0 to 3 are chord rows, 4 to 7 dynamics, and 10 to 17 the eight lyric
// lines.
constexpr int kSlash = 8, kTimeCode = 9, kFirstLyric = 10;
constexpr int kLyricGap = 150; // page units a lyric line keeps below the one above
} // namespace

// The row offsets belong to the staves of the systems, so saving the lines is enough. A slash drag
// also repairs notes at the release, so it needs the tracks as well.
bool CDragIndicatorTask::SaveRange (int firstTrack, int, int lastTrack, int)
{
    // the indicator of the press: the drag's hit holds it while the task begins
    if (m_info.hit.kind == kSlash)
        return SaveTrackRange (firstTrack, lastTrack) && SaveLines();
    return SaveLines();
}

void CDragIndicatorTask::StartDrag (TDragInfo* info)
{
    CDragTask::StartDrag (info);
    if (m_pStaff != nullptr)
        m_pStaff->SetIndicatorLine (Indicator(), true);
    m_bUpdateAll = true;
}

void CDragIndicatorTask::Drag (TDragInfo* info)
{
    CStaff* st = m_pStaff;
    const int p = Indicator();
    const int dy = info->dy;
    if (st == nullptr)
        return;
    if (p >= 0 && p <= 3)
        st->m_chordVOffsets[p] = (int16_t) (st->m_chordVOffsets[p] + dy);
    else if (p >= 4 && p <= 7)
        st->m_dynamicOffsets[p - 4] = (int16_t) (st->m_dynamicOffsets[p - 4] + dy);
    else if (p == kSlash)
    {
        // The slash row takes the pointer's staff position directly, limited to -32 to 32; dy only
        // tells whether there was vertical movement.
        if (dy != 0)
            st->m_slashSPos = (int16_t) std::clamp (st->YToSPos (GetStaffPage(), info->point.y, 0), -32, 32);
    }
    else if (p == kTimeCode)
        st->m_timeCodeVOffset = (int16_t) (st->m_timeCodeVOffset + dy);
    else if (p >= kFirstLyric && p < kFirstLyric + 8)
    {
        // the grabbed line and those below it move together; a line that would come too close
        // to the one above stops the walk, and it and the later lines stay
        for (int v = p - kFirstLyric; v < 8; ++v)
        {
            // With offsets 0, 200 and 400, dragging the second by -100 would give 100, less than 0
            // + 150, so nothing moves. By +60 it goes to 260 and the third to 460, which is
            // checked against the 260 just stored.
            const int moved = st->m_lyricOffsets[v] + dy;
            if (v > 0 && moved < st->m_lyricOffsets[v - 1] + kLyricGap)
                break;
            st->m_lyricOffsets[v] = (int16_t) moved;
        }
    }
    m_bUpdateAll = true;
    Update();
}

void CDragIndicatorTask::ResetRowItems (CLine* line, int track)
{
    const int p = Indicator();
    CStaff* st = line->GetStaff (track);
    if (st == nullptr)
        return;
    for (int b = 0; b < line->GetNumBars (true); ++b)
    {
        const int bar = line->m_firstBar + b;
        CTrkBar* tb = m_pScore->GetTrkBar (track, bar);
        // A track bar that cannot be saved is skipped, so nothing changes that undo could not
        // restore.
        if (tb == nullptr || ! SaveTrkBar (track, bar))
            continue;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* item = static_cast<CBarItem*> (it);
            if (p <= 3 && item->IsGuitarFrame())
                item->SetVOffset (0);
            else if (p >= kFirstLyric && item->IsLyric() && static_cast<CLyric*> (item)->GetVerse() == p - kFirstLyric)
                item->SetVOffset (0);
            else if (p >= 4 && p <= 7 && (item->IsDynamic() || item->IsHairpin()))
            {
                const int sub = item->GetStaff();
                const TRect r = item->GetRect (ProgramPlace (*tb, gArtist));
                const int middle = st->GetStaffY (line->GetPage(), 0);
                // Sets the height that AutoPlaceItem starts from, judged by where the item stands
                // now. With a negative row offset, items whose top is above the staff's y start at
                // 400 and the others are left alone. Otherwise items reaching below that y start
                // at 0 and the rest at -800.
                if (st->m_dynamicOffsets[std::clamp (sub, 0, 3)] < 0)
                {
                    if (r.y < middle)
                        item->SetVOffset (400);
                    else
                        continue;
                }
                else
                    item->SetVOffset (r.y + r.h > middle ? 0 : -800);
                tb->AutoPlaceItem (ProgramLayoutContext (tb->m_pScore), item);
            }
        }
    }
}

void CDragIndicatorTask::EndDrag (TDragInfo* info)
{
    CStaff* st = m_pStaff;
    CLine* line = m_pLine;
    const int p = Indicator();
    // Comes before the early return, so a plain click also hides the line.
    if (st != nullptr)
        st->SetIndicatorLine (p, false);
    const bool shift = gFlags[kFlagShift] != 0;
    // Shift is enough without movement, because resetting the items is a change in itself.
    if (st == nullptr || line == nullptr || (! shift && ! info->moved))
    {
        m_bUndoable = false;
        Update();
        return;
    }
    SaveAll();
    m_bUndoable = true;
    CScore* s = m_pScore;
    // Counts the systems to change, beginning with the dragged one. With Command, system 3 of 10
    // gives 7, systems 3 to 9. With Option, on a page of 4 systems from number 2, it gives 2 + 4 -
    // 3 = 3, systems 3 to 5.
    int n = 1;
    CPage* page = line->GetPage();
    if (s->IsScrollMode())
        n = 1;
    else if (gFlags[kFlagCommand] != 0)
        n = s->GetLineCount() - line->m_number;
    else if (gFlags[kFlagOption] != 0 && page != nullptr)
        n = page->m_topLine + page->m_numLines - line->m_number;
    const int track = st->m_number;
    // The first round copies the dragged staff onto itself, which changes no offset but lets the
    // slash repair and the Shift reset reach its own system.
    for (int k = 0; k < n; ++k)
    {
        CLine* l = s->GetLine (line->m_number + k);
        CStaff* o = l != nullptr ? l->GetStaff (track) : nullptr;
        // Stops at the first system without this staff; later systems are not tried.
        if (o == nullptr)
            break;
        AddLineNumRect (l->m_number);
        // Copies only what Drag may have changed; for lyrics that is the grabbed line and those
        // below it.
        if (p >= 0 && p <= 3)
            o->m_chordVOffsets[p] = st->m_chordVOffsets[p];
        else if (p >= 4 && p <= 7)
            o->m_dynamicOffsets[p - 4] = st->m_dynamicOffsets[p - 4];
        else if (p >= kFirstLyric && p < kFirstLyric + 8)
            for (int v = p - kFirstLyric; v < 8; ++v)
                o->m_lyricOffsets[v] = st->m_lyricOffsets[v];
        else if (p == kSlash)
        {
            o->m_slashSPos = st->m_slashSPos;
            // The notes depend on the slash position just copied, so they are repaired after it.
            for (int b = 0; b < l->GetNumBars (true); ++b)
                if (CTrkBar* tb = s->GetTrkBar (track, l->m_firstBar + b))
                    tb->RepairSlashNotes (ProgramLayoutContext (tb->m_pScore));
        }
        else if (p == kTimeCode)
            o->m_timeCodeVOffset = st->m_timeCodeVOffset;
        if (shift)
            ResetRowItems (l, track);
    }
    m_bUpdateAll = true;
    Update();
}
