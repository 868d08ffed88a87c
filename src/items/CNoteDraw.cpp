/*
 * Draws a chord with its heads, accidentals, dots, stem, flags, marks and parentheses, and tells
 * hit tests where its parts lie. Draw turns the note's slot into an x; DrawAt then sets the music
 * font, measures the ordinary head width W and the stem width S, and passes both on to the drawing
 * steps. GetHeadSPos, GetHeadGlyph and GetStemLine serve both drawing and hit areas, so a change
 * in one of them moves both. The artist's font and colour are shared state, so helpers that change
 * the font push and pop it, and DrawAt works between SaveState and RestoreState.
 */
#include <climits>
#include "items/CNote.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CScore.h"
#include "score/CBar.h"
#include "score/CTrkBar.h"
#include "score/TItemPlace.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"
#include "drawing/SymbolTables.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "items/TrillLineDraw.h"

namespace
{
// Stem start correction in page units (negative: toward the stem's end) by head type, for
// (filled up, filled down, open up, open down); 0 where a shape needs none.
struct TAttach
{
    // Matched against a head's GetHeadType; a type without a row keeps a correction of 0.
    int type;
    int filledUp, filledDown, openUp, openDown;
};
// For example, a filled type 4 head starts its stem 38 units nearer the stem's end, while an open
// type 5 head with a down stem starts it 25 units the other way, inside the head.
constexpr TAttach kAttach[] = { { 2, -60, -60, 0, 0 },     { 3, -84, -84, -84, -84 },   { 4, -38, -38, -45, -32 },
                                { 5, 0, 0, -50, 25 },      { 8, -42, -42, -42, -42 },   { 9, -50, -50, -50, -50 },
                                { 11, 42, -50, 42, -50 },  { 12, 0, 34, 0, 34 },        { 17, -16, 20, -16, 20 } };

// A null track counts as type 0, so callers may pass on a missing track unchecked.
int TypeOf (const CTrack* track) { return track != nullptr ? track->m_trackType : 0; }
bool IsTabTrack (const CTrack* track) { return TypeOf (track) == CTrack::kTablature; }
// The track of a place's track bar (null without one).
const CTrack* TrackAt (const TItemPlace& at)
{
    return at.score != nullptr && at.trkBar != nullptr ? at.score->GetTrack (at.trkBar->m_track) : nullptr;
}
// Converts page units to fractional pixels at the size of the given staff; the fraction matters
// because stem widths and gaps can be smaller than a pixel.
float Px (const CScore* score, const CStaff& s, int units, int staff) { return s.PageToPixelsF (score, units, staff); }
// A fret number's baseline lies this much of its font size under its string: the digits'
// middle on the line.
constexpr float kFretBaselineFactor = 0.45f;
// A fret number's font size against the distance between its staff's strings.
constexpr float kFretRoomFactor = 0.78f;
} // namespace

// A chord may span staves, so the mark takes the staff of the head at its own end of the chord. A
// mark above an up stem, or below a down stem, is on the stem side and follows the last visible
// head; the others follow head 0. With no visible head the note's own staff is used.
int CNote::GetMarkStaff (const TMark* mark) const
{
    const int last = GetLastVisibleHead();
    if (last < 0)
        return GetStaff();
    const bool stemSide = mark->DrawsAbove() == StemIsUp();
    return GetHead (stemSide ? last : 0)->GetStaff();
}

// Slash heads (types 2 and 3) of a rhythmic note share the staff's one slash position, whatever
// their own pitch positions are. Without a staff the head's own position is returned.
int CNote::GetHeadSPos (const CStaff* staff, const CHead* h) const
{
    const int t = h->GetHeadType();
    if (IsRhythmic() && (t == 2 || t == 3) && staff != nullptr)
        return staff->m_slashSPos;
    return h->sPos;
}

// A grace note of type 0 takes the filled head for every duration. Otherwise index 0 and 1 have
// heads of their own, 2 is open and 3 upward is filled. Other types come from the notehead table,
// with the ordinary filled head as the fallback when the table gives 0.
int CNote::GetHeadGlyph (const CHead* h) const
{
    const int t = h->GetHeadType();
    const int index = GetNoteIndex();
    if (t == 0)
    {
        if (IsGrace())
            return 0xE0A4;
        return index == 0 ? 0xE1D0 : index == 1 ? 0xE1D2 : index == 2 ? 0xE0A3 : 0xE0A4;
    }
    const int glyph = GetNoteheadGlyph (t, index <= 2, StemIsUp());
    return glyph != 0 ? glyph : 0xE0A4;
}

// Asks about the track and the note separately: the track is tablature but this note is not
// written as a fret number. GetStemLine and DrawFlags use the answer to follow the enlarged slash
// that DrawHead draws, whose right edge lies at x + 1.5 W under an up stem.
bool CNote::IsWideTabSlash (const CTrack* track) const
{
    return IsTabTrack (track) && ! IsTablature() && GetHead (0) != nullptr && GetHeadGlyph (GetHead (0)) == 0xE100;
}

// Finds the y where the stem leaves the head. Tablature starts from the last visible head, the one
// nearest the stem's end, so the stem doesn't run through the other numbers; other notes start
// from the note's own position and correct it by head shape.
int CNote::GetStemAttachY (const CPage* page, const CScore* score, const CStaff& staffRec, const CTrack* track)
{
    const int last = GetLastVisibleHead();
    const CHead* base = IsTablature() && last >= 0 ? GetHead (last) : GetHead (0);
    const int staff = base != nullptr ? base->GetStaff() : 0;
    const int pos = IsTablature() && base != nullptr ? base->sPos : GetSPos (&staffRec, TypeOf (track));
    int y = staffRec.SPosToY (page, pos, staff, 0);
    int amount = 0;
    const bool up = StemIsUp();
    if (IsTablature())
    {
        // Fixed distance that moves the stem's start off the fret number, toward the stem's end.
        amount = -75;
    }
    else if (base != nullptr)
    {
        const bool open = GetNoteIndex() <= 2;
        for (const auto& a : kAttach)
            if (a.type == base->GetHeadType())
                amount = open ? (up ? a.openUp : a.openDown) : (up ? a.filledUp : a.filledDown);
        // Replaces the table's -60, since a filled type 2 head is drawn larger over tablature and
        // the stem has to start further out.
        if (base->GetHeadType() == 2 && ! open && IsTabTrack (track))
            amount = -84;
    }
    // The correction is signed, and y grows downward: with -60 an up stem's y gets smaller and a
    // down stem's y gets larger, both toward the stem's end.
    const float d = Px (score, staffRec, amount, staff);
    // Negative amounts move toward the stem's end.
    y += (int) (up ? d : -d);
    return y;
}

// The one place that works out a stem's x, start and end; DrawStem, DrawFlags and the stem handle
// in GetExtraRect all call it, which keeps them on the same line. x is the left edge of the
// ordinary head column, after any shift right, and headWidth is the ordinary head's width.
void CNote::GetStemLine (const CPage* page, const CScore* score, const CStaff& staffRec, const CTrack* track, float x, float headWidth,
                         float* pX, int* pStartY, int* pEndY)
{
    const int staff = GetHead (0) != nullptr ? GetHead (0)->GetStaff() : 0;
    const float W = headWidth;
    const bool up = StemIsUp();
    *pStartY = GetStemAttachY (page, score, staffRec, track);
    // A stem height counts 25 page units a step, plus a fixed 8: a height of 7 gives 25 * 7 + 8 =
    // 183 units before conversion to pixels.
    float L = Px (score, staffRec, 25 * GetStemHeight (&staffRec, TypeOf (track), false) + 8, staff);
    *pX = up ? x + W : x;
    // the larger slash over tablature: its stem stands at its right edge and reaches as far
    if (IsWideTabSlash (track))
    {
        const float space = staffRec.GetSpaceSize (score, staff);
        L += up ? space : -0.6f * space;
        if (up)
            *pX = x + 1.5f * W;
    }
    // The end is measured from the note's position and not from *pStartY, so the head shape
    // correction changes where the stem begins but never where it ends.
    const int y0 = staffRec.SPosToY (page, GetSPos (&staffRec, TypeOf (track)), staff, 0);
    *pEndY = up ? y0 - (int) L : y0 + (int) L;
    // This comes last because it overrides the x set above: a tablature stem stands half a space
    // right of x, the same centre DrawHead gives the fret number.
    if (IsTablature())
    {
        *pX = x + staffRec.GetSpaceSize (score, staff) / 2.0f;
        // tablature stems end together outside the strings, where a beam of them lies
        if (IsTabTrack (track))
            *pEndY = staffRec.SPosToY (page, track->GetTabStemEndSPos (up), staff, 0);
    }
}

// A head takes the selection colour only if both it and its note are selected, and never in print.
void CNote::SetHeadColour (const TDrawContext& dc, const CHead* h)
{
    SetDrawColor (dc, h->IsSelected() && IsSelected() && ! dc.IsPrinting(), -1);
}

// x is the left edge of the head as it really lands, so accidentals of shifted heads move with
// them. Drawing runs from right to left, because anchor 2 puts a glyph's right edge at the given
// x.
void CNote::DrawAccidental (const TDrawContext& dc, float x, int y, const CHead* h)
{
    const int staff = h->GetStaff();
    const int scale = h->scalePct != 0 ? h->scalePct : GetScalePct();
    // The stored offset counts in fours of page units and shrinks with the head, or with the note
    // if the head has no scale: an offset of 30 at 60 percent gives 120 * 60 / 100 = 72 units. The
    // gap to the head added below is not scaled and is at least one pixel.
    int shift = h->accOffset * 4;
    if (scale != 0)
        shift = MulDiv (shift, scale, 100);
    x -= Px (dc.score, *dc.staff, shift, staff) + std::max (1.0f, Px (dc.score, *dc.staff, dc.engraver->accToNote, staff));
    const int code = h->GetAccidental();
    // A code outside the table yields 0, and then nothing is drawn.
    const int glyph = code > 0 && code < kNumAccidentalGlyphs ? gAccidentalGlyphs[code] : 0;
    if (glyph == 0)
        return;
    // A courtesy accidental is built from the right: closing parenthesis, accidental, opening
    // parenthesis, with x moving left by a width each time. The opening parenthesis's width stands
    // for both.
    if (h->Has (CHead::kCourtesy))
    {
        const float p = dc.artist->GetGlyphWidthF (0xE26A);
        dc.artist->DrawGlyphAt (y, 0xE26B, 2, x, 0.0f);
        x -= p;
        dc.artist->DrawGlyphAt (y, glyph, 2, x, 0.0f);
        x -= dc.artist->GetGlyphWidthF (glyph);
        dc.artist->DrawGlyphAt (y, 0xE26A, 2, x, 0.0f);
        return;
    }
    dc.artist->DrawGlyphAt (y, glyph, 2, x, 0.0f);
}

// w is the width of this head's glyph and W that of the ordinary head; anchor is the placement
// DrawHead chose, from which the head's right edge is worked out again here.
void CNote::DrawDots (const TDrawContext& dc, float x, const CHead* h, float w, float W, float S, int anchor)
{
    const float scale = GetScalePct() != 0 ? (float) GetScalePct() / 100.0f : 1.0f;
    const float g = W / 2.0f * scale;
    float dx;
    if (GetNoteIndex() <= 1)
        dx = x + w + g / 2.0f;
    else
    {
        // after the head as it lands: a head wider than the ordinary one (a slash left of a
        // down stem) would hold the dot inside it
        const float right = anchor == 0 ? x + S : anchor == 2 ? x + W : anchor == 3 ? x + W - S + w : x + w;
        // Dots never start left of where an ordinary head would put them, so they line up in a
        // chord. With W = w = 12, S = 1 and no scaling, g is 6: an unshifted head puts the dot at
        // x + 17, and one shifted right (anchor 3) ends at x + 23 and puts it at x + 28.
        dx = std::max (x + W + g - S, right + g - S);
    }
    if (HasValueFlag (kShiftDotsRight))
        dx += W - S;
    else if (GetNoteIndex() >= 4 && ! HasBeam() && StemIsUp() && (m_shapeByte & kHideStem) == 0
             && GetStemHeight (nullptr, TypeOf (dc.track), true) < 0)
        dx += w - g;
    const int y = dc.staff->SPosToY (dc.page, h->sPos + h->GetDotVOffset(), h->GetStaff(), 0);
    for (int i = 0; i < GetNumDots(); ++i, dx += g + S)
        dc.artist->DrawDot (y, dx);
}

// Groups neighbouring heads that are marked for parentheses and shown into runs, and puts one pair
// around each run. A head without the mark, or one that isn't shown, ends the run, so a chord can
// have several pairs.
void CNote::DrawHeadParens (const TDrawContext& dc, float x, float W, float S)
{
    const CHead* first = GetHead (0);
    const int staff0 = first != nullptr ? first->GetStaff() : 0;
    const float space = dc.staff->GetSpaceSize (dc.score, staff0);
    const float scale = GetScalePct() != 0 ? (float) GetScalePct() / 100.0f : 1.0f;
    // Room for the dots, kept between the heads and the right parenthesis. With a space of 12, S =
    // 1, one dot and no scaling it is 7 + 4 = 11 pixels.
    const float dots = GetNumDots() > 0 ? (float) GetNumDots() * (space / 2.0f + S) * scale + space / 3.0f : 0.0f;
    const float q = space / 4.0f;
    const float p = dc.artist->GetGlyphWidthF (0xE094);
    const bool showInvisibles = dc.score != nullptr && dc.score->m_bShowInvisibles && ! dc.IsPrinting();
    // Hidden heads count as shown on screen when invisible items are displayed or the head is
    // selected; in print they never do, so no parentheses are left around nothing.
    auto shown = [&] (const CHead* h) { return ! h->IsHidden() || showInvisibles || (h->IsSelected() && ! dc.IsPrinting()); };
    for (int i = 0; i < m_numParts;)
    {
        if (! GetHead (i)->Has (CHead::kParen) || ! shown (GetHead (i)))
        {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < m_numParts && GetHead (j + 1)->Has (CHead::kParen) && shown (GetHead (j + 1)))
            ++j;
        // the widest accidental and any shifted head of the run widen its sides
        float left = 0.0f, right = 0.0f;
        // Start values that any real y replaces; a run holds at least head i, so both are set
        // before use.
        int top = INT_MAX, bottom = INT_MIN;
        for (int k = i; k <= j; ++k)
        {
            const CHead* h = GetHead (k);
            if (h->ShowsAccidental() && ! IsRhythmic())
            {
                // Estimates the accidental's reach from its offset instead of measuring the glyph:
                // an offset of 10 gives 140 units, or 70 in a note scaled to 50 percent.
                int units = 4 * h->accOffset + 100;
                if (GetScalePct() != 0)
                    units = MulDiv (units, GetScalePct(), 100);
                left = std::max (left, Px (dc.score, *dc.staff, units, h->GetStaff()));
            }
            if (h->GetHOffset() < 0)
                left = std::max (left, W);
            else if (h->GetHOffset() > 0)
                right = W;
            const int y = dc.staff->SPosToY (dc.page, GetHeadSPos (dc.staff, h), h->GetStaff(), 0);
            top = std::min (top, y);
            bottom = std::max (bottom, y);
        }
        const float lx = x - left - q - p;
        const float rx = x + W + q + dots + right;
        // A single head takes the font's parenthesis glyphs; a taller run needs drawn ones,
        // stretched half a space beyond its outer heads.
        if (i == j)
        {
            dc.artist->DrawGlyph (0xE092, lx, (float) top);
            dc.artist->DrawGlyph (0xE093, rx, (float) top);
        }
        else
        {
            const int half = (int) (space / 2.0f);
            DrawParenthesis (*dc.artist, (int) lx, top - half, bottom + half, true);
            DrawParenthesis (*dc.artist, (int) rx, top - half, bottom + half, false);
        }
        i = j + 1;
    }
}

// Draws one head with its ledger lines, accidental and dots, or a fret number in tablature.
// Expects the music font already set at the head's size and the colour chosen, as DrawAt does. x
// is the left edge of the head column; shifts to either side of the stem are applied here.
void CNote::DrawHead (const TDrawContext& dc, float x, int part, float W, float S)
{
    const CHead* h = GetHead (part);
    const int staff = h->GetStaff();
    const int pos = GetHeadSPos (dc.staff, h);
    const int y = dc.staff->SPosToY (dc.page, pos, staff, 0);
    const int t = h->GetHeadType();
    // Types from 32 up carry a fret number as type - 32, so 35 prints "3". This branch returns
    // early, so ledger lines, accidentals and DrawDots don't apply to it.
    if (IsTablature() && t >= 32)
    {
        // the fret number in the track's fret font, sized by its strings as drawn: at the score's
        // tablature font its digits take about four fifths of the string spacing (numbers on
        // neighbouring strings stay apart); a track's own smaller font sets them smaller
        TFontInfo font = gDefaultTextFont;
        TFontInfo standard = font;
        if (dc.score != nullptr)
            dc.score->GetTablatureFont (&standard);
        font = dc.track != nullptr ? dc.track->GetTabFont() : standard;
        // Positions 0 and 2 are neighbouring strings, so this is their distance in pixels.
        const float strings = (float) std::abs (dc.staff->SPosToY (dc.page, 2, staff, 0) - dc.staff->SPosToY (dc.page, 0, staff, 0));
        float size = kFretRoomFactor * std::max (1.0f, strings);
        // The track's font can only make the number smaller. With strings 10 pixels apart the size
        // is 7.8; a track font of 8 against a standard of 10 makes it 6.24, while one of 12 leaves
        // it at 7.8.
        if (font.size > 0 && standard.size > font.size)
            size = size * (float) font.size / (float) standard.size;
        const int scale = h->scalePct != 0 ? h->scalePct : GetScalePct();
        if (scale != 0)
            size = size * (float) scale / 100.0f;
        size = std::max (1.0f, size);
        dc.artist->PushFont();
        dc.artist->SetFontInfo (font);
        dc.artist->SetFontSize (size);
        const juce::String fret (t - 32);
        float cx = x + dc.staff->GetSpaceSize (dc.score, staff) / 2.0f;
        // Must follow the font calls above, because the width is measured in the font now set.
        const float w = dc.artist->GetStrWidth (fret);
        // a file can put two notes of a chord on one string: the later ones stand beside it
        for (int j = 0; j < part; ++j)
            if (const CHead* o = GetHead (j); o->GetStaff() == staff && GetHeadSPos (dc.staff, o) == pos && o->GetHeadType() >= 32 && ! o->IsHidden())
                cx += (dc.artist->GetStrWidth (juce::String (o->GetHeadType() - 32)) + w) / 2.0f
                      + dc.staff->GetSpaceSize (dc.score, staff) / 4.0f;
        if (dc.track == nullptr || (dc.track->m_staffFlags & CTrack::kTransparentTab) == 0)
        {
            // Clears the string line behind the digits, with two pixels to spare on each side; it
            // has to come before the text, or it would wipe the number out.
            const int box[4] = { (int) (cx - w / 2 - 2), (int) (y - dc.staff->GetSpaceSize (dc.score, staff) / 2), (int) (w + 4),
                                 (int) dc.staff->GetSpaceSize (dc.score, staff) };
            dc.artist->EraseRect (box);
        }
        // centred on the string: the digits' middle on its line
        dc.artist->TextCenter (fret, cx, (float) y + size * kFretBaselineFactor);
        // Brings the music font back, which the dot glyphs below need.
        dc.artist->PopFont();
        // where the tablature shows rhythm, a dotted value's dots follow its number
        if (GetNumDots() > 0 && dc.track != nullptr && (dc.track->m_staffFlags & CTrack::kTabRhythms) != 0
            && (m_shapeByte & kHideStem) == 0 && GetNoteIndex() >= 2)
        {
            const float space = dc.staff->GetSpaceSize (dc.score, staff);
            float dx = cx + w / 2.0f + space / 4.0f;
            for (int i = 0; i < GetNumDots(); ++i, dx += dc.artist->GetGlyphWidthF (0xE4A2) + space / 2.0f)
                dc.artist->DrawGlyph (0xE4A2, dx, (float) y);
        }
        return;
    }

    const bool up = StemIsUp();
    const int index = GetNoteIndex();
    const int glyph = GetHeadGlyph (h);
    // a slash over tablature is drawn half as large again, reaching right of an up stem's side
    const bool wideSlash = glyph == 0xE100 && IsTabTrack (dc.track);
    if (wideSlash)
    {
        dc.artist->PushFont();
        dc.artist->SetFontSize (dc.artist->GetFontSpec().size * 1.5f);
    }
    const float w = dc.artist->GetGlyphWidthF (glyph);
    float gx = x;
    // Anchor 2 puts the glyph's right edge at gx + W, so this half width brings it to x + 1.5 W,
    // where GetStemLine stands the stem.
    if (wideSlash && up)
        gx += W / 2.0f;
    if (glyph == 0xE0B3)
        gx += up ? W / 4.0f : -W / 4.0f;

    // How the head sits against the stem: 0 hangs it left with its right edge at gx + S, 1 starts
    // it at gx, 2 ends it at gx + W, and 3 starts it at gx + W - S. The overlap of S makes heads
    // on both sides share the stem's width.
    int anchor;
    const int hOff = h->GetHOffset();
    if (index <= 1)
    {
        anchor = hOff == 0 ? 1 : hOff < 0 ? 0 : 3;
        // Heads at index 0 and 1 can be wider than W, so a shifted one starts at x + w - S, beside
        // the unshifted head's real right edge.
        if (hOff > 0)
            gx += w - W;
    }
    else if (IsRhythmic())
        anchor = up ? ((m_shapeByte & kHideStem) != 0 ? 1 : 2) : 1;
    else if (! up)
        anchor = hOff == -1 ? 0 : (h->Has (CHead::kOppositeSide) ? 0 : 1);
    else
        anchor = hOff > 0 ? 3 : 2; // a head shifted right of an up stem sits right of it

    // Left edge of the glyph as it lands.
    float left;
    // Must agree with how DrawGlyphAt treats each anchor, since ledger lines and the accidental
    // are placed from this edge.
    switch (anchor)
    {
        case 0: left = gx + S - w; break;
        case 2: left = gx + W - w; break;
        case 3: left = gx + W - S; break;
        default: left = gx; break;
    }

    // Positions count from the staff position 0 handed to DrawLedgerLines, and lines start at 6
    // either way: a head at 5 gets none. A missing track doesn't prevent them.
    const bool ledgers = ! IsTabTrack (dc.track) && std::abs (pos) >= 6 && (dc.track == nullptr || (dc.track->m_staffFlags & CTrack::kDrawLegers) != 0)
                         && ! IsRhythmic() && ! h->IsHidden();
    if (ledgers)
        dc.artist->DrawLedgerLines (dc.staff->SPosToY (dc.page, 0, staff, 0), pos, (int) w, left, dc.staff->GetSpaceSize (dc.score, staff),
                                    Px (dc.score, *dc.staff, dc.engraver->legerLineUnits, staff));

    if (h->ShowsAccidental() && ! IsRhythmic())
        DrawAccidental (dc, left, y, h);

    dc.artist->DrawGlyphAt (y, glyph, anchor, anchor >= 2 ? gx + W : gx, S);
    if (wideSlash)
        dc.artist->PopFont();

    if (GetNumDots() > 0 && ! IsGrace() && ! IsTablature())
        DrawDots (dc, x, h, w, W, S, anchor);
}

// Draws the stem and, on an unbeamed grace note, the slash across it.
void CNote::DrawStem (const TDrawContext& dc, float x, float W, float S)
{
    float sx;
    int y1, y2;
    GetStemLine (dc.page, dc.score, *dc.staff, dc.track, x, W, &sx, &y1, &y2);
    const bool up = StemIsUp();
    dc.artist->DrawStem (y1, y2, up, sx, S);
    if (IsGrace() && ! HasBeam() && (m_shapeByte & kHideSlash) == 0)
    {
        const int glyph = up ? 0xE564 : 0xE565;
        const float sw = dc.artist->GetGlyphWidthF (glyph);
        const int staff = GetHead (0) != nullptr ? GetHead (0)->GetStaff() : 0;
        float gx = (up || GetNoteIndex() >= 4) ? sx - (sw + 1.0f) / 2.0f : sx - 0.6f * sw;
        if (! up)
            gx += Px (dc.score, *dc.staff, 25, staff);
        // The slash sits two spaces back from the stem's end, scaled with the note: with the end
        // of an up stem at y = 100, a space of 10 and 60 percent, it is drawn at 112.
        float two = 2.0f * dc.staff->GetSpaceSize (dc.score, staff);
        if (GetScalePct() != 0)
            two = two * (float) GetScalePct() / 100.0f;
        dc.artist->DrawGlyph (glyph, gx, (float) (up ? y2 + two : y2 - two));
    }
}

// Called for index 4 and up. Index 4 uses the single flag and 5 the double one; each further index
// moves the double flag one step toward the head and adds a single piece outside it. A grace note
// never gets more than one flag.
void CNote::DrawFlags (const TDrawContext& dc, float x, float W, float S)
{
    int d = GetNoteIndex();
    if (IsGrace() && d >= 5)
        d = 4;
    const bool up = StemIsUp();
    const int staff = GetHead (0) != nullptr ? GetHead (0)->GetStaff() : 0;
    const int glyph = d == 4 ? (up ? 0xE240 : 0xE241) : (up ? 0xE242 : 0xE243);
    const float unit = Px (dc.score, *dc.staff, 1, staff);
    float fx = up ? x + (IsWideTabSlash (dc.track) ? 1.5f * W : W) - std::min (S, unit) : x + std::max (0.0f, S - unit);
    if (IsTablature())
        fx += up ? -(W - S) : dc.staff->GetSpaceSize (dc.score, staff) / 2.0f;
    float sx;
    int y1, yEnd;
    GetStemLine (dc.page, dc.score, *dc.staff, dc.track, x, W, &sx, &y1, &yEnd);
    float step = Px (dc.score, *dc.staff, 5, staff);
    if (GetScalePct() != 0)
        step = step * (float) GetScalePct() / 100.0f;
    const float toward = up ? step : -step; // toward the head
    // With index 7, an up stem ending at y = 100 and a step of 3, the double flag goes to 106 and
    // the extra pieces to 103 and 100.
    const int extra = std::max (0, d - 5);
    dc.artist->DrawGlyphAligned ((int) ((float) yEnd + toward * (float) extra), glyph, up, fx, S);
    for (int k = extra - 1; k >= 0; --k)
        dc.artist->DrawGlyphAligned ((int) ((float) yEnd + toward * (float) k), up ? 0xE250 : 0xE251, up, fx, S);
}

// Draws the whole note at x. The check for a missing staff or no heads comes before SaveState, so
// that call and RestoreState stay paired.
void CNote::DrawAt (const TDrawContext& dc, float x)
{
    if (dc.staff == nullptr || m_numParts == 0)
        return;
    const float staffSize = dc.staff->GetMusicFontSize (dc.score, 0);
    const float size = GetScalePct() != 0 ? staffSize * (float) GetScalePct() / 100.0f : staffSize;
    dc.artist->SaveState();
    dc.artist->UseMusicFont (-1, size);
    const float W = dc.artist->GetGlyphWidthF (0xE0A4);
    const float S = Px (dc.score, *dc.staff, dc.engraver->stemLineUnits, 0);
    // the print artist and the mark hit tests read the last drawn widths
    dc.artist->m_headWidth = W;
    dc.artist->m_stemWidth = S;
    // Heads, stem, flags and parentheses use the shifted xn, while the marks below are given the
    // plain x.
    const float xn = x + (IsShiftRight() ? W : 0.0f);

    const bool tabNoStems = IsTabTrack (dc.track) && dc.track != nullptr && (dc.track->m_staffFlags & CTrack::kTabRhythms) == 0;
    // Beamed notes get no stem or flags here, nor do index 0 and 1 or a tablature track that
    // doesn't show rhythms.
    const bool stem = ! tabNoStems && ! HasBeam() && (m_shapeByte & kHideStem) == 0 && GetNoteIndex() >= 2;
    const bool showInvisibles = dc.score != nullptr && dc.score->m_bShowInvisibles;

    bool slashSeen = false;
    for (int i = 0; i < m_numParts; ++i)
    {
        const CHead* h = GetHead (i);
        bool hidden = h->IsHidden();
        const int t = h->GetHeadType();
        if (IsRhythmic() && (t == 2 || t == 3))
        {
            // The slashes of a rhythmic chord all fall on one position, so the first stands for
            // the chord and later ones are treated as hidden. A hidden first slash still takes
            // that turn.
            hidden = hidden || slashSeen;
            slashSeen = true;
        }
        // True for a hidden head that selection doesn't bring into view. It is then skipped,
        // unless invisible items are displayed on screen.
        const bool shownHidden = hidden && ! (h->IsSelected() && ! dc.IsPrinting());
        if (shownHidden && ! (showInvisibles && ! dc.IsPrinting()))
            continue;
        if (shownHidden)
        {
            // in the colour of shown hidden items
            TDrawContext hiddenDc = dc;
            hiddenDc.drawHidden = true;
            SetHeadColour (hiddenDc, h);
        }
        else
            SetHeadColour (dc, h);
        if (h->scalePct != 0)
        {
            // The head's percentage applies to the staff's size and not the note's, so the two
            // don't multiply: a head at 50 in a note at 80 is drawn at 50 percent.
            dc.artist->UseMusicFont (-1, staffSize * (float) h->scalePct / 100.0f);
            DrawHead (dc, xn, i, W, S);
            dc.artist->UseMusicFont (-1, size);
        }
        else
        {
            DrawHead (dc, xn, i, W, S);
        }
    }
    // The heads may have changed the colour one by one; stem and flags follow the note's own
    // selection.
    SetDrawColor (dc, IsSelected() && ! dc.IsPrinting(), -1);
    if (stem)
    {
        DrawStem (dc, xn, W, S);
        if (GetNoteIndex() >= 4)
            DrawFlags (dc, xn, W, S);
    }
    if (GetNumMarks() > 0)
    {
        DrawMarks (dc, x, W, S);
        DrawTrillLinesOfPage (*this, dc);
    }
    for (int i = 0; i < m_numParts; ++i)
        if (GetHead (i)->Has (CHead::kParen))
        {
            // One call handles every run in the chord, hence the break after the first marked
            // head.
            DrawHeadParens (dc, xn, W, S);
            break;
        }
    dc.artist->UseMusicFont (-1, staffSize);
    dc.artist->RestoreState();
}

// ---- page entry points and hit areas
void CNote::Draw (const TDrawContext& dc)
{
    if (dc.bar == nullptr || dc.staff == nullptr)
        return;
    // "Edit MIDI Data" shows the played form, which the raw note draws.
    if (dc.editMidi)
    {
        CRawNote::Draw (dc);
        return;
    }
    DrawAt (dc, (float) dc.bar->SlotToX (GetSlot(), dc.staff));
}

// Tries heads first, then marks, then the small handle at the stem's end, so a head wins where
// they overlap. A hidden note can be hit only while something in it is selected.
bool CNote::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return false;
    // "Edit MIDI Data" hits what it shows: the played bars
    if (at.editMidi)
        return CRawNote::PtInItem (at, pt, hit);
    if (IsHidden() && ! HasSelection())
        return false;
    if (CRawNote::PtInItem (at, pt, hit))
        return true;
    if (HitTestMarks (at, (float) at.bar->SlotToX (GetSlot(), at.staff), pt, hit))
        return true;
    const int index = GetNoteIndex();
    // Only notes with a stem have the handle, and among rhythmic ones only index 2 and 3. It is
    // reported as part -2.
    if (index >= 2 && (! IsRhythmic() || index <= 3))
    {
        const TRect r = GetExtraRect (at, -2);
        if (pt.x >= r.x && pt.y >= r.y && pt.x < r.x + r.w && pt.y < r.y + r.h)
        {
            hit.part = -2;
            hit.kind = 0;
            return true;
        }
    }
    return false;
}

// Part -2 gives the handle at the stem's end, ALL_PARTS the heads, marks and dots together, and
// any other value that one head. The early returns come before PushFont, so push and pop stay
// paired.
TRect CNote::GetExtraRect (const TItemPlace& at, int part)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    if (at.editMidi)
        return CRawNote::GetExtraRect (at, part);
    const float x0 = (float) at.bar->SlotToX (GetSlot(), at.staff);
    at.artist->PushFont();
    at.artist->UseMusicFont (-1, at.staff->GetMusicFontSize (at.score, 0));
    const float W = at.artist->GetGlyphWidthF (0xE0A4);
    const float space = at.staff->GetSpaceSize (at.score, 0);
    TRect result { 0, 0, 0, 0 };
    if (part == -2)
    {
        float sx;
        int y1, y2;
        GetStemLine (at.page, at.score, *at.staff, TrackAt (at), x0 + (IsShiftRight() ? W : 0.0f), W, &sx, &y1, &y2);
        const int t = at.engraver != nullptr ? std::max (1, (int) at.staff->PageToPixelsF (at.score, at.engraver->staffLineUnits, 0)) : 1;
        // A square three staff line widths across, set around the stem's end: a width of 2 gives 6
        // by 6 pixels starting 3 left of and above it.
        result = { (int) sx - 3 * t / 2, y2 - 3 * t / 2, 3 * t, 3 * t };
    }
    else
    {
        const float x = x0 + (IsShiftRight() ? W : 0.0f);
        // Lets the first rectangle replace the empty result; joining with 0, 0 would stretch the
        // area to the page's origin.
        bool any = false;
        auto add = [&result, &any] (const TRect& r) {
            if (! any)
            {
                result = r;
                any = true;
                return;
            }
            const int l = std::min (result.x, r.x), t = std::min (result.y, r.y);
            const int rr = std::max (result.x + result.w, r.x + r.w), b = std::max (result.y + result.h, r.y + r.h);
            result = { l, t, rr - l, b - t };
        };
        for (int i = 0; i < m_numParts; ++i)
        {
            if (part != ALL_PARTS && part != i)
                continue;
            const CHead* h = GetHead (i);
            float w = at.artist->GetGlyphWidthF (GetHeadGlyph (h));
            if (h->scalePct != 0)
                w = w * (float) h->scalePct / 100.0f;
            float left = x;
            // Approximates DrawHead's placement without the stem width: index 0 and 1 are centred
            // on the ordinary head's width, other shifted heads lie fully to one side.
            if (GetNoteIndex() <= 1)
                left = x + (W - w) / 2.0f;
            else if (h->GetHOffset() < 0)
                left = x - w;
            else if (h->GetHOffset() > 0)
                left = x + W;
            const int y = at.staff->SPosToY (at.page, GetHeadSPos (at.staff, h), h->GetStaff(), 0);
            add ({ (int) left, (int) ((float) y - space / 2.0f), (int) w, (int) space });
            // One slash stands for the whole rhythmic chord, so its first head is enough.
            if (part == ALL_PARTS && IsRhythmic())
                break;
        }
        if (part == ALL_PARTS)
        {
            // Marks are measured from the unshifted x0, matching the x DrawAt gives them.
            for (int i = 0; i < GetNumMarks(); ++i)
                if (TMark* m = GetMark (i))
                    add (GetMarkRect (*at.artist, at.score, at.page, *at.staff, TrackTypeOf (at), at.trkBar, x0, m));
            // Allows one space of width for each dot instead of measuring them.
            result.w += (int) (space * (float) GetNumDots());
        }
    }
    at.artist->PopFont();
    return result;
}

// Gives the area of the head's accidental, which ends at the slot's x and reaches left by the
// glyph's width. Without an accidental the width is 0.
TRect CNote::GetHeadRect (const TItemPlace& at, int part)
{
    const CHead* h = GetHead (part);
    if (h == nullptr || at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    at.artist->PushFont();
    at.artist->UseMusicFont (-1, at.staff->GetMusicFontSize (at.score, 0));
    const int code = h->GetAccidental();
    float w = code > 0 && code < kNumAccidentalGlyphs ? at.artist->GetGlyphWidthF (gAccidentalGlyphs[code]) : 0.0f;
    // Allows for the parentheses by doubling the width, without measuring them.
    if (h->Has (CHead::kCourtesy))
        w *= 2.0f;
    at.artist->PopFont();
    const int x = at.bar->SlotToX (GetSlot(), at.staff);
    const float space = at.staff->GetSpaceSize (at.score, h->GetStaff());
    const int y = at.staff->SPosToY (at.page, h->sPos, h->GetStaff(), 0);
    return { x - (int) w, (int) ((float) y - space / 2.0f), (int) w, (int) space };
}
