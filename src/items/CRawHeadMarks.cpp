/*
 * Works out where the marks on a note or rest stand, draws them there and tests them against the
 * mouse. Drawing and GetMarkRect both ask GetMarkPos for the point, so a mark is hit where it is
 * seen. General placement counts in hundredths of a staff space upward from the middle line and
 * turns to screen coordinates near its end. It also writes the chosen side into the mark's flags,
 * and the glyph is picked from that flag afterwards, so the position has to be asked for first.
 * DrawMarks lets this happen on a copy, while GetMarkRect puts the flags back.
 */
#include "items/CRawHead.h"
#include "items/CNote.h"
#include "score/CStaff.h"
#include "score/CScore.h"
#include "score/CBar.h"
#include "score/CTrkBar.h"
#include "score/TrillLines.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "drawing/SymbolTables.h"
#include "app/AppGlobals.h"
#include <cstring>
#include <algorithm>


namespace
{
// A symbol table row unpacked. As placement reads it, side 1 is opposite the stem, 2 the stem's
// side, 3 above and anything else below. Align 0 and 2 end the glyph at x, 1 starts it after the
// head, and 3 and 4 centre it. Staff rule 2 keeps the mark outside the staff, and 1 puts it in a
// space when it falls inside.
struct TMarkInfo
{
    int glyphAbove = 0, glyphBelow = 0, side = 0, align = 0, staffRule = 0;
    int noteClear = 0, staffClear = 0, height = 0, depth = 0;
};

// Everything stays 0 for a type without a table row, which places the mark below the note with no
// clearance.
TMarkInfo InfoFor (const TMark* m)
{
    TMarkInfo r;
    // Type 240 has no row of its own here and borrows the one of type 100.
    if (const TSymbolInfo* s = GetSymbolInfo (m->IsGlyphMark() || m->type == 240 ? (m->type == 240 ? 100 : m->type) : m->type))
    {
        r.glyphAbove = s->glyph;
        // Without a second glyph both sides get the same one. Placement compares the two to learn
        // whether the glyph changes with the side.
        r.glyphBelow = s->otherGlyph != 0 ? s->otherGlyph : s->glyph;
        r.side = s->codes[0];
        r.align = s->codes[1];
        r.staffRule = s->codes[2];
        r.noteClear = s->distances[0];
        r.staffClear = s->distances[1];
        r.height = s->distances[2];
        r.depth = s->distances[3];
    }
    // A glyph stored in the mark replaces the table's on both sides, but side, alignment and
    // distances still come from the row.
    if (m->HasGlyphFields())
        r.glyphAbove = r.glyphBelow = m->glyph.symbol;
    else if (m->type == 82)
        r.glyphAbove = r.glyphBelow = GetLineGlyph (m->jazz.waveType);
    return r;
}

// The room an ornament's accidental set under the sign takes there (the accidental of its lower
// note): the sign stands that much higher. 0 when the note holds none or the sign is flipped.
int RoomUnderSign (const CRawHead& note, const TMark& ornament)
{
    if (! ornament.IsMordentOrTurn() || ornament.IsFlipped())
        return 0;
    // The first accidental that matches decides. With a height of 60 and a depth of 15 the sign
    // rises by 60 + 15 + 25 = 100, one whole space.
    for (int i = 0; i < note.GetNumMarks(); ++i)
        if (const TMark* m = note.GetMark (i); m != nullptr && ! m->IsDeleted() && m->IsTrillAccidental() && ! m->DrawsAbove() && ! m->IsFlipped())
        {
            const TMarkInfo s = InfoFor (m);
            return s.height + s.depth + 25; // and a quarter space between them
        }
    return 0;
}

// Page units to view pixels at the staff's zoom. Without a staff, 16 units count as one pixel.
float MarkPx (const CScore* score, const CStaff* s, int units, int staff)
{
    return s != nullptr ? s->PageToPixelsF (score, units, staff) : (float) units / 16.0f;
}
} // namespace

int CRawHead::GetMarkGlyph (const TMark* m, bool above)
{
    const TMarkInfo info = InfoFor (m);
    int g = above ? info.glyphAbove : info.glyphBelow;
    // A fermata's variant goes before the other tests. Variant 1 has its own pair of glyphs, and
    // any other value but 0 takes the last pair.
    if (m->IsFermata() && m->GetVariant() != 0)
        g = m->GetVariant() == 1 ? (above ? 0xE4C4 : 0xE4C5) : (above ? 0xE4C6 : 0xE4C7);
    else if (g == 0xE56E && (m->flags & TMark::kPlayLower) != 0)
        g = 0xE5BD;
    else if (g == 0xE567 && (m->flags & TMark::kPlayLower) != 0)
        g = 0xE568;
    return g;
}

// Types 70-77 are placed beside the top head and leave the side flag as it was. All other types
// get a side from the general placement.
TPoint CRawHead::GetMarkPos (const TMarkMetrics& m, float x, int staff, TMark* mark)
{
    if (mark->type >= 70 && mark->type <= 77)
        return GetJazzMarkPos (m, x, staff, mark);
    return GetMarkPlacement (m, x, staff, mark);
}

// A staff position is worth 50 here, so the staff reaches from -200 to 200. The steps build on
// each other: choose the side and the note's outer edge, add the clearances, then convert and
// apply the user's offsets.
TPoint CRawHead::GetMarkPlacement (const TMarkMetrics& m, float x, int staff, TMark* mark)
{
    const TMarkInfo s = InfoFor (mark);
    const int index = GetNoteIndex();
    // Value indexes 0 and 1 have no stem; GetStemHeight answers 0 for them as well.
    const bool stemmed = index > 1;
    const bool flip = mark->IsFlipped();
    bool above;
    int y;
    if (s.side == 2)
    {
        above = StemIsUp() != flip;
        if (above)
        {
            y = GetOuterPos (m.staff, m.trackType, m.trkBar, true);
            // On a stem the mark is drawn back from the tip towards the head: a tip at 350 and a
            // height of 50 give 350 - 150 = 200. Without a stem it moves outward by half a space
            // plus its depth.
            y += stemmed ? -(100 + s.height) : 50 + s.depth;
        }
        else
        {
            y = GetOuterPos (m.staff, m.trackType, m.trkBar, false);
            if (stemmed)
                y += 100 + s.depth;
            else
                y -= s.height;
        }
    }
    else
    {
        above = s.side == 3 || (s.side == 1 && ! StemIsUp());
        // The flip turns the finished choice round, so it works the same for each side rule.
        if (flip)
            above = ! above;
        if (mark->IsFingering() && IsNote())
        {
            // The attach position already accounts for the side, so the rest of the method treats
            // a note's fingering as below. The side flag therefore ends up cleared, and a positive
            // vertical offset moves the fingering down.
            y = 50 * static_cast<CNote*> (this)->GetAttachSPos (m.staff, m.trackType, above, true, nullptr);
            above = false;
        }
        else if (IsNote())
        {
            y = GetOuterPos (m.staff, m.trackType, m.trkBar, above);
            // a trill's sign and line stand clear of all the notes the line passes over
            if (mark->IsTrill() && mark->HasSection() && m.trkBar != nullptr && m.trkBar->m_pScore != nullptr)
                if (const CBar* own = m.trkBar->m_pScore->GetBar (m.trkBar->m_number))
                    if (const CLine* line = m.line != nullptr ? m.line : own->GetLine())
                        TrillLineOuterPos (*m.trkBar, *static_cast<CRawNote*> (this), *mark, *line, m.staff, m.trackType, above, y);
        }
        else
        {
            // a rest's own position, or a raw note's
            const int pos = IsRest() ? GetScalePos (m.staff, 0) : static_cast<CRawNote*> (this)->GetSPos (m.staff, m.trackType);
            // Two staff positions away from the item, which is one whole space.
            y = 50 * (pos + (above ? 2 : -2));
        }

        const int clef = m.staff != nullptr ? m.staff->GetClef (staff) : 0;
        // Clefs 11 and 12 push every mark that reaches this point out of the staff, whatever its
        // own rule says.
        const bool outside = s.staffRule == 2 || clef == 11 || clef == 12;
        if (! above)
        {
            if (outside)
            {
                // The lower of two limits wins. With y = -50, a note clearance of 50 and a staff
                // clearance of 75, the choice is between -100 and -275, so the mark goes to -275.
                y = std::min (y - s.noteClear, -200 - s.staffClear);
                // The glyph's height lies above its point, so an unmirrored glyph drops by that
                // height too, or it would reach back over the clearance.
                if (s.glyphAbove == s.glyphBelow)
                    y -= s.height;
            }
            else if (s.staffRule == 1)
            {
                if (y < -199)
                {
                    y = y - s.noteClear - s.height;
                }
                else
                {
                    // Lines lie at multiples of 100, spaces halfway between. An odd count of 50s
                    // is a space and is kept; an even one is a line and is passed over. From y =
                    // -50, t = -100 gives (100 + 24) / 50 = 2, even, so y becomes -150. The 24
                    // rounds to the nearest step.
                    const int t = y - 50;
                    if (t == -200)
                        y = -200 - s.noteClear;
                    else
                        y = ((std::abs (t) + 24) / 50) % 2 == 1 ? t : y - 100;
                    // Half the height down, so that the glyph is centred on the chosen position
                    // instead of standing on it.
                    y -= (s.height + 1) / 2;
                }
            }
            if (mark->type == 37)
                y -= s.height;
        }
        else
        {
            if (outside)
            {
                // As below the staff, but with the higher limit, and raised by the depth so that
                // the glyph's lower edge keeps the clearance.
                y = std::max (y + s.noteClear, 200 + s.staffClear) + s.depth + RoomUnderSign (*this, *mark);
            }
            else if (s.staffRule == 1)
            {
                if (y >= 200)
                {
                    y += s.noteClear + s.depth;
                }
                else
                {
                    // The same search for a space, going up: y = 50 gives t = 100, a line, so y
                    // becomes 150. A height of 40 then lowers the point by 20 to 130.
                    const int t = y + 50;
                    if (t == 200)
                        y = 200 + s.staffClear;
                    else
                    {
                        y = ((std::abs (t) + 24) / 50) % 2 == 1 ? t : y + 100;
                        y -= (s.height + 1) / 2;
                    }
                }
            }
        }
    }

    const int glyph = GetMarkGlyph (mark, above);
    float X = x + MarkPx (m.score, m.staff, mark->hOffset, staff);
    // The whole glyph width is taken off, so the mark's right edge meets x. The width is measured
    // in the artist's current font, which the caller must have set.
    if (s.align == 0 || s.align == 2)
        X -= m.artist->GetGlyphWidthF (s.glyphAbove);
    else if (s.align == 1)
        X += m.headWidth;

    // The sign changes because y grows upward in the rules above and downward on the screen.
    float Y = m.staff != nullptr ? (float) m.staff->OffsetToY (m.page, -y, staff) : (float) -y / 4.0f;
    const float space = m.staff != nullptr ? m.staff->GetSpaceSize (m.score, staff) : 6.0f;
    if (! above)
    {
        if (mark->type == 21)
            Y -= MarkPx (m.score, m.staff, 60, staff);
        if (flip && (s.glyphBelow == 0xE611 || s.glyphBelow == 0xE613))
            Y += MarkPx (m.score, m.staff, StemIsUp() ? 150 : 125, staff);
        // A positive vertical offset leads away from the note on either side: it is added here and
        // subtracted in the branch for above.
        Y += MarkPx (m.score, m.staff, mark->vOffset, staff);
        if (mark->IsSymbol())
            Y += space;
    }
    else
    {
        if (mark->type == 21)
            Y -= MarkPx (m.score, m.staff, 25, staff);
        Y -= MarkPx (m.score, m.staff, mark->vOffset, staff);
        if (mark->IsSymbol())
            Y -= space;
    }

    if (s.align == 3 || s.align == 4)
    {
        float gw;
        // DrawArticulation draws these accidentals at 0.6 of the font size, so the width must
        // shrink by the same factor to centre them.
        if (mark->IsTrillAccidental())
            gw = 0.6f * m.artist->GetGlyphWidthF (mark->type == 13 ? 0xE260 : mark->type == 14 ? 0xE262 : 0xE261);
        else
            gw = m.artist->GetGlyphWidthF (glyph);
        const float scale = GetScalePct() != 0 ? (float) GetScalePct() / 100.0f : 1.0f;
        if (mark->IsTremolo())
        {
            // An upward stem stands at the right edge of the head, hence the head width less the
            // stem's own width.
            if (stemmed)
                X += above ? m.headWidth - m.stemWidth : m.stemWidth;
            else
                X += (1.0f - gw + 1.25f * m.headWidth * scale) / 2.0f;
        }
        else
        {
            // Heads of the two longest values are taken as a quarter wider than the black head
            // that was measured.
            float hw = index <= 1 ? 1.25f * m.headWidth : m.headWidth;
            // Align 4 centres on the stem when the mark is at the stem's end, and on the head
            // otherwise.
            if (s.align == 4 && stemmed && IsNote() && above == StemIsUp())
            {
                if (above)
                    X += m.headWidth - m.stemWidth;
                X -= std::max (1.0f, gw / 2.0f);
            }
            else
            {
                hw *= scale;
                // Half the difference of the widths: a glyph 8 wide over a head 10 wide moves
                // right by (1 - 8 + 10) / 2 = 1.5 pixels.
                X += (1.0f - gw + hw) / 2.0f;
            }
        }
    }
    // Callers pick the glyph from this flag right after placement, so it has to be set before the
    // return.
    mark->SetFlag (TMark::kDrawAbove, above);
    return TPoint { (int) X, (int) Y };
}

TPoint CRawHead::GetJazzMarkPos (const TMarkMetrics& m, float x, int staff, TMark* mark)
{
    const TMarkInfo s = InfoFor (mark);
    float X = x + MarkPx (m.score, m.staff, mark->hOffset, staff);
    if (s.align == 0 || s.align == 2)
        X -= m.artist->GetGlyphWidthF (s.glyphAbove) + m.stemWidth;
    else if (s.align == 1)
        X += 1.25f * m.stemWidth + m.headWidth;
    // Anchored to the highest head, whatever the stem's direction; a positive vertical offset
    // raises the mark.
    float Y = m.staff != nullptr ? (float) m.staff->SPosToY (m.page, GetTopSPos(), staff, 0) : 0.0f;
    Y -= MarkPx (m.score, m.staff, mark->vOffset, staff);
    if (mark->type == 70)
        Y -= MarkPx (m.score, m.staff, 150, staff), X += m.stemWidth;
    else if (mark->type >= 71 && mark->type <= 73)
        Y += 2 * m.stemWidth;
    else if (mark->type == 74)
        Y -= MarkPx (m.score, m.staff, 125, staff);
    Y += MarkPx (m.score, m.staff, s.height, staff);
    return TPoint { (int) X, (int) Y };
}

// ---- drawing
void CRawHead::DrawMarks (const TDrawContext& dc, float x, float headWidth, float stemWidth)
{
    if (dc.staff == nullptr || GetNumMarks() == 0)
        return;
    const TMarkMetrics metrics { dc.artist, dc.staff, headWidth, stemWidth, dc.score, dc.page, TrackTypeOf (PlaceOf (dc)), dc.trkBar };
    const float staffSize = dc.staff->GetMusicFontSize (dc.score, 0);
    float size = staffSize;
    // The item's own scale shrinks or enlarges its marks too, and 0 stands for unscaled.
    if (GetScalePct() != 0)
        size = (float) MulDiv ((int) staffSize, GetScalePct(), 100);
    dc.artist->UseMusicFont (-1, size);
    // Painting never changes the record: placement notes its side on a copy.
    for (int i = 0; i < GetNumMarks(); ++i)
        if (const TMark* m = GetMark (i); m != nullptr && ! m->IsDeleted())
        {
            TMark copy {};
            // Only the mark's own length is copied, because the next mark follows it directly in
            // the list.
            std::memcpy ((void*) &copy, (const void*) m, (size_t) m->length);
            DrawMark (dc, metrics, x, &copy, size, false);
        }
    // Back to the staff's full size, since the item's scale must not carry over to what is drawn
    // next.
    dc.artist->UseMusicFont (-1, staffSize);
}

void CRawHead::DrawMark (const TDrawContext& dc, const TMarkMetrics& m, float x, TMark* mark, float fontSize, bool)
{
    if (mark->IsGlyphMark() || mark->IsSymbol())
        DrawSymbolMark (dc, m, x, mark);
    else
        DrawArticulation (dc, m, x, mark, fontSize);
}

void CRawHead::DrawArticulation (const TDrawContext& dc, const TMarkMetrics& m, float x, TMark* mark, float fontSize)
{
    const int staff = GetMarkStaff (mark);
    // Has to come before the glyph is chosen, as it sets the side that DrawsAbove reports.
    const TPoint p = GetMarkPos (m, x, staff, mark);
    const int glyph = GetMarkGlyph (mark, mark->DrawsAbove());
    // The digit keeps its offset in the other glyph range: 0xE883 becomes 0xE083. It is centred on
    // the width of 0xE881, measured before the font changes, so that all digits share one middle.
    if (glyph >= 0xE880 && glyph <= 0xE889)
    {
        // Fingerings draw as time-signature numerals at a small size.
        const float cx = (float) p.x + (dc.artist->GetGlyphWidthF (0xE881) - dc.artist->GetGlyphWidthF (0xE080 + glyph - 0xE880)) / 2.0f;
        dc.artist->PushFont();
        dc.artist->UseMusicFont (-1, dc.staff != nullptr ? dc.staff->PageToPixelsF (dc.score, 10 * 16, staff) : 10.0f);
        const float up = dc.staff != nullptr ? 0.33f * dc.staff->UnitsToScreen16 (dc.score, staff, 10.0f) : 0.0f;
        dc.artist->DrawGlyph (0xE080 + glyph - 0xE880, cx, (float) p.y - up);
        dc.artist->PopFont();
        return;
    }
    if (mark->IsTrillAccidental())
    {
        dc.artist->UseMusicFont (-1, 0.6f * fontSize);
        dc.artist->DrawGlyph (mark->type == 13 ? 0xE260 : mark->type == 14 ? 0xE262 : 0xE261, (float) p.x, (float) p.y);
        // DrawMarks sets the font once for the whole list, so the next mark relies on finding the
        // full size again.
        dc.artist->UseMusicFont (-1, fontSize);
        return;
    }
    const float w = MarkPx (dc.score, dc.staff, 16, staff);
    float y = (float) p.y;
    if (! mark->DrawsAbove() && (glyph == 0xE4B0 || glyph == 0xE4B4) && dc.score != nullptr && dc.score->m_fontType == 1)
        y += 2 * w;
    if (mark->type == 21 && mark->DrawsAbove())
    {
        // The glyph moves up by two strokes, and a bar one stroke thick and as wide as the glyph
        // is filled at the original height.
        y -= 2 * w;
        dc.artist->FillRectF ((float) p.x, y + 2 * w, dc.artist->GetGlyphWidthF (glyph), w);
    }
    dc.artist->DrawGlyph (glyph, (float) p.x, y);
}

void CRawHead::DrawSymbolMark (const TDrawContext& dc, const TMarkMetrics& m, float x, TMark* mark)
{
    dc.artist->PushFont();
    const bool music = ! mark->IsSymbol() || IsMusicFontIndex (mark->glyph.font.index);
    // The font is set before the position is asked for, because placement measures the glyph in
    // the current font. A mark that is not a symbol keeps the music font that is already set.
    if (mark->IsSymbol())
        dc.artist->SetFont (mark->glyph.font.index, mark->glyph.font.style,
                            dc.staff != nullptr ? dc.staff->ScaleUnits ((float) mark->glyph.font.size) : (float) mark->glyph.font.size);
    const TPoint p = GetMarkPos (m, x, GetMarkStaff (mark), mark);
    if (music)
        dc.artist->DrawGlyph (mark->glyph.symbol, (float) p.x, (float) p.y);
    else
        dc.artist->DrawCharAt (mark->glyph.symbol, (float) p.x, (float) p.y);
    dc.artist->PopFont();
}

TMarkMetrics CRawHead::MarkMetrics (CArtist& artist, const CScore* score, const CPage* page, const CStaff& on, int trackType, CTrkBar* trkBar) const
{
    const TEngraverSettings& engraver = score != nullptr ? score->m_engraver : DefaultEngraver();
    // A rest measures its stem line on its own staff, any other item on staff 0.
    const float stem = on.PageToPixelsF (score, engraver.stemLineUnits, GetStatus() == REST_OBJ ? GetStaff() : 0);
    // the head in its own size, as drawing it measures it
    const float staffSize = on.GetMusicFontSize (score, 0);
    artist.PushFont();
    artist.UseMusicFont (-1, GetScalePct() != 0 ? staffSize * (float) GetScalePct() / 100.0f : staffSize);
    const float head = artist.GetGlyphWidthF (0xE0A4);
    artist.PopFont();
    // The system stays null here, so a trill's placement takes it from the bar that holds the
    // item.
    return { &artist, &on, head, stem, score, page, trackType, trkBar };
}

// The artist must already have the music font set, since the glyph's width is measured in it.
// HitTestMarks does so before calling.
TRect CRawHead::GetMarkRect (CArtist& artist, const CScore* score, const CPage* page, const CStaff& on, int trackType, CTrkBar* trkBar, float x, TMark* mark)
{
    const int staff = GetMarkStaff (mark);
    const TMarkInfo s = InfoFor (mark);
    // Saved because placement overwrites the side. The glyph is looked up before the flags go
    // back, as it depends on the new side.
    const uint8_t savedFlags = mark->flags;
    const TPoint p = GetMarkPos (MarkMetrics (artist, score, page, on, trackType, trkBar), x, staff, mark);
    const int glyph = GetMarkGlyph (mark, mark->DrawsAbove());
    float w = artist.GetGlyphWidthF (glyph);
    if (mark->IsTrillAccidental())
        w *= 0.6f;
    // A rectangle is a question: the mark keeps the side it was drawn on.
    mark->flags = savedFlags;
    // The point is on the glyph's baseline: with 80 pixels of height and 20 of depth, a point at y
    // = 300 gives a rectangle from 220 to 320.
    const int top = p.y - (int) MarkPx (score, &on, s.height, staff);
    TRect r { p.x, top, (int) w, (int) MarkPx (score, &on, s.height + s.depth, staff) };
    NormalizeRect (r);
    return r;
}

bool CRawHead::HitTestMarks (const TItemPlace& at, float x, TPoint pt, THitInfo& info)
{
    if (GetNumMarks() == 0 || at.staff == nullptr)
        return false;
    at.artist->PushFont();
    at.artist->UseMusicFont (-1, at.staff->GetMusicFontSize (at.score, 0));
    const int d = (int) at.staff->UnitsToScreen16 (at.score, GetStaff(), 2.0f);
    bool hit = false;
    for (int i = 0; i < GetNumMarks() && ! hit; ++i)
    {
        TMark* m = GetMark (i);
        // Leaves the loop rather than the method, so that the font pushed above is popped again.
        if (m == nullptr)
            break;
        TRect r = GetMarkRect (*at.artist, at.score, at.page, *at.staff, TrackTypeOf (at), at.trkBar, x, m);
        r.x -= d;
        r.y -= d;
        r.w = std::max (0, r.w + 2 * d);
        r.h = std::max (0, r.h + 2 * d);
        if (pt.x >= r.x && pt.x < r.x + r.w && pt.y >= r.y && pt.y < r.y + r.h)
        {
            // The hit record is written only when a mark is found; otherwise the caller's values
            // stay.
            info.part = i;
            info.kind = 3;
            hit = true;
        }
    }
    at.artist->PopFont();
    return hit;
}
