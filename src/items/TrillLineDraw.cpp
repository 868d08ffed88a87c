/*
 * Draws the wavy part of a trill's line on the systems after the one its note stands in.
 * DrawTrillLinesOfPage finds the last system that any of the note's trills reaches and calls
 * DrawTrillLinesOn for each later system of the same page. That call measures the trill anew on
 * the system's own staff and draws from the system's left to the trill's end or the system's
 * right.
 */
#include "items/TrillLineDraw.h"
#include <algorithm>
#include <cstring>
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "items/CRawNote.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TItemPlace.h"

namespace
{
// The measure a trill's line ends in, or none.
CBar* TrillLineEndBar (const TDrawContext& dc, const TMark& mark)
{
    // Reads dc.score and dc.bar unchecked, so callers test both first. A trill ending in its own
    // measure (endBar 0) has nothing to carry over.
    if (! mark.IsTrill() || ! mark.HasSection() || mark.IsDeleted() || mark.trill.endBar <= 0)
        return nullptr;
    // endBar counts measures from the note's own: 3 from measure 5 gives 8, or 6 when the score
    // holds only 7 measures.
    return dc.score->GetBar (std::min (dc.bar->m_number + std::min<int> (mark.trill.endBar, 1023), dc.score->GetNumBars() - 1));
}
} // namespace

// An endSlot of 1024 or more stands for the measure's end; a smaller one is a slot within it.
int TrillLineEndX (CBar& bar, const TMark& trill, const CStaff* staff)
{
    // the measure's end is its content's end, wherever its first slot stands
    return trill.trill.endSlot >= 1024 ? bar.GetContentRight (staff) : bar.SlotToX (trill.trill.endSlot, staff);
}

void DrawTrillLinesOn (CRawNote& note, const TDrawContext& dc, CLine& line)
{
    if (dc.score == nullptr || dc.bar == nullptr || dc.trkBar == nullptr || dc.artist == nullptr || dc.line == nullptr)
        return;
    CStaff* staff = line.GetStaff (dc.trkBar->m_track);
    CBar* first = line.GetFirstBar();
    // Only a system that begins after the note's measure can carry the line on.
    if (staff == nullptr || first == nullptr || first->m_number <= dc.bar->m_number)
        return;
    TDrawContext on = dc;
    on.line = &line;
    on.page = line.GetPage();
    on.staff = staff;
    on.bar = first;
    const int track = note.GetStaff();
    const float W = dc.artist->GetGlyphWidthF (0xE0A4);
    const TMarkMetrics metrics { dc.artist, staff, W, dc.stemWidth, dc.score, on.page, TrackTypeOf (PlaceOf (dc)), dc.trkBar, &line };
    const float size = staff->GetMusicFontSize (dc.score, 0);
    dc.artist->UseMusicFont (-1, size);
    const float space = staff->GetSpaceSize (dc.score, track);
    const float waveW = std::max (1.0f, dc.artist->GetGlyphWidthF (0xEAA9));
    for (int i = 0; i < note.GetNumMarks(); ++i)
    {
        const TMark* m = note.GetMark (i);
        CBar* end = m != nullptr ? TrillLineEndBar (dc, *m) : nullptr;
        // Trills that ended on an earlier system have no part here.
        if (end == nullptr || end->GetLine() == nullptr || end->GetLine()->m_number < line.m_number)
            continue;
        TMark copy {};
        std::memcpy ((void*) &copy, (const void*) m, (size_t) m->length);
        // the wave stands at the height it has over the note, on this system's staff
        const TPoint p = note.GetMarkPos (metrics, (float) first->GetContentLeft(), track, &copy);
        const int y = p.y + (int) staff->PageToPixelsF (dc.score, copy.trill.sectionVOffset, track);
        const float from = (float) first->GetContentLeft() - space;
        // One wave's width is kept free at the right; an end on this system can only shorten the
        // line further.
        float to = (float) line.GetRight() - waveW;
        if (end->GetLine() == &line)
            to = std::min (to, (float) TrillLineEndX (*end, copy, staff));
        // A stretch no longer than one wave is left out: from 90 with waves 8 wide, an end at 98
        // draws nothing.
        if (to > from + waveW)
        {
            TPoint a { (int) from, y }, b { (int) to, y };
            dc.artist->DrawGlyphLine (a, b, 0xEAA9);
        }
    }
}

void DrawTrillLinesOfPage (CRawNote& note, const TDrawContext& dc)
{
    if (dc.score == nullptr || dc.bar == nullptr || dc.line == nullptr || dc.page == nullptr)
        return;
    // Stays -1 when no trill leaves its measure, so the loop below does not run.
    int last = -1;
    for (int i = 0; i < note.GetNumMarks(); ++i)
        if (const TMark* m = note.GetMark (i); m != nullptr)
            if (CBar* end = TrillLineEndBar (dc, *m); end != nullptr && end->GetLine() != nullptr)
                last = std::max<int> (last, end->GetLine()->m_number);
    for (int n = dc.line->m_number + 1; n <= last; ++n)
        if (CLine* line = dc.score->GetLine (n); line != nullptr && line->GetPage() == dc.page)
            DrawTrillLinesOn (note, dc, *line);
}
