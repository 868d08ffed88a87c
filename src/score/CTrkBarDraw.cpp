/*
 * Draws one track's part of one measure. Draw takes its measure, staff and line from a narrowed
 * draw context, paints any staff lines and ossias of the measure's own, then walks the items. That
 * walk notes which sub-staves hold music, and the filled-rest step after it reads those marks, so
 * the two must keep this order. Selection, recording and cursor shading come last and go to the
 * screen alone. GetPartRect supplies the rectangles for clipping, erasing and shading.
 */
#include "score/CTrkBar.h"
#include <algorithm>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CDocumentHost.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/PageDrawState.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CMultiRest.h"
#include "items/CRawNote.h"
#include "items/CSymbol.h"

namespace
{
// A one- or two-measure repeat sign stands for the staff's music: no filled rest goes under it.
bool IsRepeatSign (const CScoreItem* it)
{
    if (! it->IsSymbol())
        return false;
    // The downcast relies on the IsSymbol test above, so that test has to stay first.
    const auto* sym = static_cast<const CSymbol*> (it);
    return sym->IsRepeatBar() || sym->IsRepeatTwoBars();
}

// The sub-staves (bit s) of tb holding a two-measure repeat sign, which covers the next
// measure too.
int TwoBarRepeatStaves (CTrkBar* tb)
{
    // Signs on sub-staves 0 and 2 give 1 | 4 = 5. A null tb gives 0, and staff numbers outside 0
    // to 3 set no bit.
    int staves = 0;
    if (tb != nullptr)
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, SYMBOL_OBJ);)
            if (const int s = static_cast<const CBarItem*> (it)->GetStaff();
                s >= 0 && s < 4 && static_cast<const CSymbol*> (it)->IsRepeatTwoBars())
                staves |= 1 << s;
    return staves;
}


// The staff an item is drawn on: its track's, or the system's first visible one.
CStaff* ItemStaff (const CLine& line, CScoreItem* item, int track)
{
    // An item that is no CBarItem gives a null cast and so stays with the track's staff.
    auto* bi = dynamic_cast<CBarItem*> (item);
    if (bi != nullptr && ! bi->IsOnTrackStaff())
        return line.GetStaff (line.GetFirstVisibleStaff());
    return line.GetStaff (track);
}
} // namespace

// Part -32767 is handed to the staff as -1, other values as they are. If the score, measure, line
// or staff is absent the result is an empty rectangle, so callers need no null checks. The min and
// abs keep the height from going negative when top and bottom come back swapped.
TRect CTrkBar::GetPartRect (int part)
{
    CBar* bar = m_pScore != nullptr ? m_pScore->GetBar (m_number) : nullptr;
    CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    CStaff* st = line != nullptr ? line->GetStaff (m_track) : nullptr;
    if (st == nullptr)
        return { 0, 0, 0, 0 };
    const int top = st->GetTopLineY (line->GetPage(), part == -32767 ? -1 : part);
    const int bottom = st->GetBottomLineY (line->GetPage(), part == -32767 ? -1 : part);
    return { bar->GetLeft(), std::min (top, bottom), bar->GetRight() - bar->GetLeft(), std::abs (bottom - top) };
}

// Shades a staff row of this measure, clipped to the page: a damaged record can place its
// measure anywhere, and the graphics context refuses coordinates far out of range.
void CTrkBar::FillPartOnPage (CArtist& artist, int row)
{
    const TRect r = GetPartRect (row);
    // The sums are made in 64 bits, because x + w near the int limit would wrap before the clip
    // could act. With x = -50 and w = 200 the strip runs from 0 to 150, if the page is at least
    // that wide.
    const int64_t left = std::max<int64_t> (r.x, 0), top = std::max<int64_t> (r.y, 0);
    const int64_t right = std::min<int64_t> ((int64_t) r.x + std::max (r.w, 0), m_pScore->GetPageWidth (false));
    const int64_t bottom = std::min<int64_t> ((int64_t) r.y + std::max (r.h, 0), m_pScore->GetPageHeight (false));
    // Negative sizes were raised to 0 above, so such a rectangle ends here, as does one wholly off
    // the page.
    if (right <= left || bottom <= top)
        return;
    const int rr[4] = { (int) left, (int) top, (int) (right - left), (int) (bottom - top) };
    artist.FillRect (rr);
}

void CTrkBar::Draw (const TDrawContext& outer)
{
    CScore* score = m_pScore;
    if (score == nullptr)
        return;
    // InTrkBar narrows the caller's context to this record. The test below covers measure, staff
    // and line but not the track, so later uses of track check it themselves.
    const TDrawContext dc = InTrkBar (outer, *this);
    CBar* bar = dc.bar;
    CStaff* staff = dc.staff;
    CTrack* track = dc.track;
    if (bar == nullptr || staff == nullptr || dc.line == nullptr)
        return;
    const bool editMidi = dc.editMidi;
    const bool showInvisible = score->m_bShowInvisibles && ! dc.IsPrinting();
    TScoreCursor* cursor = score->ValidateCurrent();
    const bool allVoices = cursor->m_bAllVoices != 0;
    // cue notes go to paper when the full score asks for them, and always in a part
    const bool printCues = score->MainOrSelf()->m_bPrintCueNotes || score->GetMainScore() != nullptr;
    // A hidden measure, or one with a multi-bar amount, gets no filled rests.
    const bool normal = score->m_bFilledRests && bar->m_multiBarAmount == 0 && ! bar->IsHidden();
    const bool inClip = MeetsClip (GetPartRect (-32767), dc.clip);
    // Cleared on each draw and set again in the item loop when an expression gets as far as being
    // drawn or queued.
    m_bHasExpression = 0;

    // Own staff map of this measure.
    if (m_bUseStaffMap != 0)
    {
        const float d = staff->PageToPixelsF (dc.score, dc.engraver->barLineUnits, 0);
        TRect r = GetPartRect (-32767);
        // The erased area normally stops one bar-line width short of the measure's right edge.
        // When the next measure also has its own map and both line maps are 0, it runs that much
        // past the edge instead.
        r.h += (int) d;
        CTrkBar* next = score->GetTrkBar (m_track, m_number + 1);
        if (next != nullptr && next->m_bUseStaffMap != 0 && m_lineMap == 0 && next->m_lineMap == 0)
            r.w += (int) d;
        else
            r.w -= (int) d;
        TRect e = r;
        const int right = r.x + r.w;
        // Start and end are percentages of the measure's 1024 slots, the end counted backwards. A
        // start of 25 gives slot 256, and an end of 25 gives 1024 - 256 = 768.
        if (m_staffMapStart != 0)
            e.x = std::min (bar->SlotToX (MulDiv (m_staffMapStart, 1024, 100), staff), right);
        int eRight = right;
        if (m_staffMapEnd != 0)
            eRight = bar->SlotToX (1024 - MulDiv (m_staffMapEnd, 1024, 100), staff);
        // A closing clef overrides the percentage end: the lines stop 400 units before the edge
        // and the clef is drawn at 300, inside the gap.
        if (m_bClefAtEnd != 0)
            eRight = r.x + r.w - staff->UnitsToScreen (dc.score, 400, 0);
        // Capping the start at the end keeps the width from going negative when the two
        // percentages overlap.
        e.x = std::min (e.x, eRight);
        e.w = eRight - e.x;
        const int er[4] = { e.x, e.y, e.w, e.h };
        dc.artist->ErasePageRect (er);
        // The line map is changed on a copy, because the staff object also serves the other
        // measures of its line.
        CStaff copy (*staff);
        copy.m_lineMap = m_lineMap;
        copy.DrawStaffLines (dc, e.x, e.x + e.w);
        if (m_bClefAtEnd != 0)
        {
            dc.artist->UseMusicFont (-1, copy.GetMusicFontSize (dc.score, 0));
            copy.DrawClef (dc, r.x + r.w - staff->UnitsToScreen (dc.score, 300, 0), 0);
        }
    }

    bool fill = false;
    bool empty[4] = { false, false, false, false };
    // The marks start as empty only when filled rests may be drawn at all. Otherwise fill stays
    // false and the later steps skip them.
    if (normal && (m_bUseStaffMap == 0 || m_lineMap != 0) && track != nullptr
        && (track->m_staffFlags & CTrack::kDrawFillRests) != 0 && (staff->m_flags & 1) != 0 && staff->IsVisibleFlag())
    {
        fill = true;
        for (bool& e : empty)
            e = true;
    }
    std::fill (std::begin (m_voiceUsed), std::end (m_voiceUsed), 0);
    m_bPlacePending = 0;
    dc.artist->UseMusicFont (-1, -1);

    if (m_ossiaAbove != 0)
    {
        CBar* prev = bar->GetPrevBar();
        // The ossia above starts at the previous measure's right edge. The first measure of a line
        // starts at its own left edge, as its predecessor stands on another line.
        const int x1 = bar->IsFirstInLine() || prev == nullptr ? bar->GetLeft() : prev->GetRight();
        staff->DrawOssia (dc, x1, bar->GetRight(), m_ossiaAbove, true);
    }
    if (m_ossiaBelow != 0)
        staff->DrawOssia (dc, bar->GetLeft(), bar->GetRight(), m_ossiaBelow, false);

    // With a single active voice, pass 0 draws the other voices and pass 1 the cursor's voice,
    // which thus lies on top. With all voices active one pass draws everything.
    const int passes = allVoices ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass)
    {
        CScoreItem* it = nullptr;
        while (GetNextItem (it, 0))
        {
            if (it->IsData() || it->IsLineBreak() || it->IsPartAlter())
                continue;
            if (it->IsRest() && bar->IsHidden())
                continue;
            if (editMidi && ! it->IsAnyNote())
                continue;
            auto* bi = dynamic_cast<CBarItem*> (it);
            if (bi == nullptr)
                continue;
            if (dc.IsPrinting() && ! printCues && bi->IsCue (score->m_engraver))
                continue;
            CStaff* const st = ItemStaff (*dc.line, it, m_track);
            TItemPlace at = PlaceOf (dc);
            at.staff = st;
            if (passes == 2 && (pass == 0) == (bi->GetVoice() == cursor->m_voice))
                continue;
            const int sub = bi->GetStaff();
            if (sub < 8 && st->m_staffHidden[sub] != 0)
                continue;
            // This comes before the hidden-item test, so an invisible item reaching into later
            // measures counts too. The value belongs to the whole measure and is only ever raised
            // here.
            bar->m_maxCrossBar = (int16_t) std::max<int> (bar->m_maxCrossBar, it->GetEndBar (at));
            // Hidden notes and rests also clear the mark, since their test comes later. Cue notes
            // left off the paper were skipped earlier and leave the staff empty.
            if (fill && (it->IsDurationItem()))
            {
                if (sub < 4)
                    empty[sub] = false;
                if (it->IsAnyNote())
                {
                    // A chord may spread over sub-staves: heads on 0 and 1 keep the filled rest
                    // out of both.
                    auto* rh = static_cast<CRawNote*> (it);
                    for (int h = 0; h < rh->m_numParts; ++h)
                        if (const int hs = rh->GetHead (h)->GetStaff(); hs >= 0 && hs < 4)
                            empty[hs] = false;
                }
            }
            if (fill && IsRepeatSign (it) && sub < 4)
                empty[sub] = false;
            if (it->IsMultiRest() && static_cast<const CMultiRest*> (it)->Has (CMultiRest::kShowRange))
                gSuppressBarNumber = 1;
            if (bi->IsHidden() && ! (editMidi || showInvisible || bi->IsSelected()))
                continue;
            if (bar->m_multiBarAmount != 0 && ! (it->IsTempo() || it->IsText() || it->IsKeySig() || it->IsMultiRest()))
                continue;
            const float f = st->GetMusicFontSize (dc.score, sub);
            dc.artist->UseMusicFont (-1, f);
            // When the staff's flag bit 1 is off, an item on the track's staff is drawn only if
            // the measure misses the clip while the item's own rectangle meets it.
            if ((st->m_flags & 1) == 0)
            {
                if (bi->IsOnTrackStaff() && (inClip || ! MeetsClip (it->GetRect (at), dc.clip)))
                    continue;
            }
            if (it->IsNoteOrRest() || it->IsRawNote())
                m_voiceUsed[bi->GetVoice()] = 1;
            // A scale of 0 means no size of the item's own. A raised value is written back, so
            // drawing can change the item: 10 becomes 25 in the record.
            int pct = it->GetScalePct();
            if (pct == 0)
                dc.artist->SetFontSize (f);
            else
            {
                // a size too small to see is raised for good
                if (pct <= 24)
                {
                    pct = 25;
                    it->SetScalePct (pct);
                }
                dc.artist->SetFontSizePercent (pct, f);
            }
            TDrawContext ic = dc;
            ic.staff = st;
            ic.drawHidden = ! dc.IsPrinting() && (! score->IsActiveVoice (bi->GetVoice()) || (bi->IsHidden() && ! bi->IsSelected()));
            if (it->IsExpression() || it->IsText() || it->IsGraphicImage() || it->IsGraphic())
            {
                if (it->IsExpression())
                    m_bHasExpression = 1;
                // Expressions, texts and graphics that meet the clip are queued with this record
                // instead of being drawn now.
                if (MeetsClip (it->GetRect (at), dc.clip))
                {
                    if (dc.deferred != nullptr)
                        dc.deferred->push_back ({ it, this, nullptr });
                }
                else
                    it->Draw (ic);
            }
            else
                it->DrawAll (ic);
            if (ic.drawHidden)
                dc.artist->SetColorIndex (0);
            if (pct != 0)
                dc.artist->UseMusicFont (-1, st->GetMusicFontSize (dc.score, 0));
        }
    }
    if (m_pPendingItem != nullptr && dc.deferred != nullptr)
        dc.deferred->push_back ({ m_pPendingItem, this, nullptr });

    if (fill && ! editMidi && track != nullptr)
    {
        const int cx = bar->GetCenterX();
        // The value -1 means not looked up yet. The lookup returns 0 or more, so the previous
        // measure is searched at most once. A result of 2 leaves out the rest on sub-staff 1.
        int coveredStaves = -1; // read from the previous measure when a staff is still empty
        for (int s = 0; s < track->GetNumStaves() && s < 4; ++s)
        {
            if (! empty[s] || staff->m_staffHidden[s] != 0)
                continue;
            if (m_number > 0 && coveredStaves < 0)
                coveredStaves = TwoBarRepeatStaves (score->GetTrkBar (m_track, m_number - 1));
            if (coveredStaves > 0 && (coveredStaves & (1 << s)) != 0)
                continue;
            int y = staff->SPosToY (dc.page, 2, s, 0) + (int) (staff->UnitsToScreen16 (dc.score, 0, 1.0f) / 2.0f);
            if (track->m_trackType == CTrack::kPercussion && track->m_lineMap == 256)
                y += (int) staff->GetSpaceSize (dc.score, s);
            dc.artist->UseMusicFont (-1, staff->GetMusicFontSize (dc.score, 0));
            // Half the glyph's width is taken off to centre it: a centre of 500 and a width of 20
            // start it at 490.
            dc.artist->DrawGlyph (0xE4E3, (float) (cx - dc.artist->GetGlyphWidth (0xE4E3) / 2), (float) y);
        }
    }

    if (! dc.IsPrinting() && dc.mode != TDrawMode::kPageImage && ! dc.previewOpen)
    {
        if (IsStaffSelected (-32767))
        {
            dc.artist->SaveState();
            dc.artist->SetColorIndexAlpha (1, 0.25f);
            for (int s = 0; s < 4; ++s)
                if (IsStaffSelected (s))
                {
                    const TRect r = GetPartRect (s);
                    const int rr[4] = { r.x, r.y, r.w, r.h };
                    dc.artist->FillRect (rr);
                }
            dc.artist->RestoreState();
        }
        const bool recording = DocumentHost().IsRecording();
        // While recording, the cursor's track takes this branch whether or not it shades, so no
        // cursor line is drawn then.
        if (recording && cursor->m_track == m_track)
        {
            // the bars recorded so far on the cursor's staff
            if (DocumentHost().IsBarRecorded (m_number) && m_number <= cursor->m_bar)
            {
                dc.artist->SaveState();
                dc.artist->SetColorIndexAlpha (1, 0.25f);
                FillPartOnPage (*dc.artist, std::clamp (cursor->m_staffRow, 0, 2));
                dc.artist->RestoreState();
            }
        }
        else if (cursor->m_track == m_track && cursor->m_bar == m_number && ! dc.dragging)
        {
            const int x = bar->SlotToX (cursor->m_slot, staff);
            const int row = std::clamp (cursor->m_staffRow, 0, 2);
            const float sp = staff->GetSpaceSize (dc.score, 0);
            // Playback hides the line but leaves the row's light shading.
            if (! dc.playing)
            {
                dc.artist->SaveState();
                dc.artist->SetColorIndexAlpha (1, 0.5f);
                dc.artist->DrawVLine (1, (float) x, (float) (int) (staff->GetTopLineY (dc.page, row) - 2 * sp),
                                    (float) (int) (staff->GetBottomLineY (dc.page, row) + 2 * sp), score->PageToScreen (16.0f));
                dc.artist->RestoreState();
            }
            // A selected row already carries the stronger shade, so it is not tinted twice.
            if (! IsStaffSelected (row))
            {
                dc.artist->SaveState();
                dc.artist->SetColour (juce::Colour (70, 130, 180).withAlpha (0.1f));
                FillPartOnPage (*dc.artist, row);
                dc.artist->RestoreState();
            }
        }
    }
    dc.artist->SetColorIndex (0);
}
