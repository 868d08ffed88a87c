/*
 * Draws a staff into the artist of the drawing context: lines, clefs, key signatures, time
 * signatures, ledger lines, ossias, the tuning label and the drag markers. Draw walks the shown
 * sub-staves, calling DrawClef and DrawKeySig for each, and then lets the score's cursor decide
 * which DrawIndicator rows follow. Sizes mostly start from one scaled staff space in pixels, which
 * can drop below one pixel at small zooms and is therefore given a floor where it is used. Drawing
 * also changes the staff: it stores the stem, notehead and meter measures and the label's box in
 * its fields.
 */
#include "score/CStaff.h"
#include <algorithm>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/ScoreGlobals.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "drawing/SymbolTables.h"
#include "items/CPitchUtil.h"
#include "libraries/TabTunings.h"
#include "score/TScoreCursor.h"
#include "score/TScoreFontSet.h"
#include "app/TFontInfo.h"

namespace
{
// True during playback and on paper, where lock handles and drag markers must not appear.
bool ScreenOnlyHidden (const TDrawContext& dc) { return dc.playing || dc.OnPaper(); }
bool InScrollMode (const CScore* score) { return score != nullptr && score->IsScrollMode(); }
// Without a score, 16 page units make one pixel, so a space of 100 units measures 6.25 before
// staff scaling.
float ViewPageToScreen (const CScore* score, float v) { return score != nullptr ? score->PageToScreen (v) : v / 16.0f; }
float ViewScale (const CScore* score, float v) { return score != nullptr ? score->ScaleToScreenF (v) : v; }
bool VoiceColours (const CScore* score) { return score != nullptr && score->m_bShowVoiceColors; }
// Keys 1-7 count flats and 8-14 count sharps, so key 3 gives three flats and key 10 three sharps.
// A key of the other kind or out of range counts as 0.
int FlatCount (int key) { return key >= 1 && key <= 7 ? key : 0; }
int SharpCount (int key) { return key >= 8 && key <= 14 ? key - 7 : 0; }
} // namespace

// One space in pixels, neither rounded nor floored. Callers that step or size fonts by it must set
// their own minimum.
float CStaff::PlainSpaceUnclamped (const CScore* score) const { return ScaleUnits (ViewPageToScreen (score, 100.0f)); }

void CStaff::Draw (const TDrawContext& dc)
{
    const int left = GetLeft (dc.page);
    const int width = GetScreenWidth (dc.page);
    const float S = RawSpace (ViewOf (dc.page), 0, false);
    const float t = PlainSpaceUnclamped (dc.score);
    // The music font is three spaces high and at least 3 pixels. It has to be set before the loop,
    // since the notehead width is measured in it.
    dc.artist->UseMusicFont (-1, t <= 1.0f ? 3.0f : 3.0f * t);
    CTrack* track = dc.score != nullptr ? dc.score->GetTrack (m_number) : nullptr;
    // The track's line map wins over the staff's own, which serves only when the score or the
    // track cannot be found.
    const uint16_t lineMap = track != nullptr ? track->m_lineMap : m_lineMap;

    int clefX = left;
    if (m_staffType >= 0)
    {
        // A staff smaller than the widest spacing in its line gets its clef pushed right by twice
        // the difference. With left 50, a clef gap of 10 pixels, a widest spacing of 8 and t of 6,
        // the clef goes to 50 + 10 + 4 = 64.
        const int maxSpace = dc.line != nullptr ? dc.line->GetScreenMaxSpacing() : (int) t;
        clefX = Trunc ((float) left + (float) UnitsToScreen (dc.score, dc.engraver->barToClef, 0)
                       + 2.0f * ((float) maxSpace - std::max (1.0f, t)));
    }
    // The key position comes from the line rather than from this staff's clef, so staves of one
    // line share it.
    const int keyX = dc.line != nullptr ? dc.line->GetKeyX (dc.page) : left;

    for (int i = 0; i < GetNumStaves(); ++i)
    {
        if (Hidden (i))
            continue;
        // Both fields are overwritten on each pass and end up with the values of the last
        // sub-staff that is shown.
        m_stemWidth = Trunc (PageToPixelsF (dc.score, dc.engraver->stemLineUnits, i));
        m_noteheadWidth = dc.artist->GetGlyphWidth (0xE0A4);
        const float lw = PageToPixelsF (dc.score, dc.engraver->staffLineUnits, i);
        const int y = GetStaffY (dc.page, i);
        dc.artist->DrawStaffLines ((int16_t) lineMap, (float) left, (float) y, (float) width, std::max (1.0f, S), lw);
        if (! ScreenOnlyHidden (dc) && IsLocked())
        {
            dc.artist->SaveState();
            dc.artist->SetColour (juce::Colours::skyblue);
            const int half = Trunc (ViewScale (dc.score, ScaleUnits (3.0f)));
            dc.artist->DrawHandle (left, y, half, false, dc.dragging);
            dc.artist->DrawHandle (left + width, y, half, false, dc.dragging);
            dc.artist->RestoreState();
        }
        // The font is saved around clef and key so that a change made there cannot alter the
        // notehead width measured for the next sub-staff.
        dc.artist->PushFont();
        if ((m_flags & kShowClef) != 0 && ! InScrollMode (dc.score))
            DrawClef (dc, clefX, i);
        // Old and new key are the same, cancel is 0 and mode is 1, so only the key's own
        // accidentals appear and no naturals.
        if ((m_flags & kShowKeySig) != 0 && ! InScrollMode (dc.score))
            DrawKeySig (dc, keyX, keyX, m_key, m_key, GetClef (i), 0, 1, false, i, m_keySigColor);
        dc.artist->PopFont();
    }
    // The cursor below is read through dc.score, so a null score has to leave here as well.
    if (ScreenOnlyHidden (dc) || dc.score == nullptr)
        return;
    // the rows the tools drag, as the view's cursor asks for them
    const TScoreCursor& c = dc.score->GetCursor();
    // The limits here and below keep each row inside its own range of kinds: chords 0-3, dynamics
    // 4-7, lyrics 10-17.
    if (c.m_bShowChordRows != 0)
        for (int k = 0; k < std::min (m_numChordRows, 4); ++k)
            DrawIndicator (dc, k);
    if (c.m_bShowLyricLines != 0)
        DrawIndicator (dc, 10 + std::clamp (dc.lyricLine, 0, 7));
    if (c.m_bShowSlashChords != 0)
        DrawIndicator (dc, 8);
    if (c.m_bShowDynamicRows != 0)
        for (int i = 0; i < std::min (GetNumStaves(), 4); ++i)
            DrawIndicator (dc, 4 + i);
    // The time code row belongs to the whole system, so only the first visible staff draws its
    // marker.
    if (c.m_bShowTimeCodeRow != 0 && dc.line != nullptr && dc.line->GetFirstVisibleStaff() == m_number)
        DrawIndicator (dc, 9);
}

void CStaff::DrawIndicator (const TDrawContext& dc, int kind)
{
    // The marker takes its size from the height of the indicator rectangle and points right, with
    // its tip on the staff's left edge. With a height of 12 and left at 100, m is 6, the back edge
    // lies at 88 and the tip at 100.
    const TRect r = GetIndicatorRect (dc.page, kind);
    const float m = (float) r.h / 2.0f;
    const float y = (float) r.y + m;
    const float x = (float) GetLeft (dc.page) - 2.0f * m;
    dc.artist->SaveState();
    dc.artist->SetColour (juce::Colours::steelblue.withAlpha (0.5f));
    juce::Path marker;
    marker.startNewSubPath (x, y - m);
    marker.lineTo (x + m, y - m);
    marker.lineTo (x + 2.0f * m, y);
    marker.lineTo (x + m, y + m);
    marker.lineTo (x, y + m);
    marker.closeSubPath();
    dc.artist->FillPath (marker);
    if (GetIndicatorLine (kind))
        dc.artist->DrawHLine (0, (float) GetLeft (dc.page), y, (float) (GetRight (dc.page) - 1), PageToPixelsF (dc.score, 16, 0));
    dc.artist->RestoreState();
    dc.artist->SetColorIndex (0);
}

void CStaff::DrawTuning (const TDrawContext& dc, const CTrack& track)
{
    // At most eight strings are labelled. With none, the method leaves early and m_labelRect keeps
    // its former value.
    const int n = std::clamp<int> (track.m_numStrings, 0, 8);
    if (n == 0)
        return;
    const int row = FindTabTuning (track);
    const juce::String name = row >= 0 ? GetTabTuningName (row) : juce::String();
    const float P0 = PlainSpaceUnclamped (dc.score);
    // G is the row height of the label, two spaces, and the column distance is derived from it
    // too.
    const int G = P0 <= 1.0f ? 2 : Trunc (2.0f * P0);
    auto px = [&] (int units) { return Trunc (ViewScale (dc.score, ScaleUnits ((float) units)) / 16.0f); };
    const int X = GetLeft (dc.page) + G / 2 + px (m_tuningHOffset);
    // T is the first row's y, chosen so that the rows stack up above the top line. From four
    // strings on there are two columns and half the height is given back: with six strings, G 12
    // and the top line at 200, T is 200 - 72 + 36 = 164 and the rows lie at 164, 176 and 188.
    int T = GetTopLineY (dc.page, -1) - G * n;
    if (n >= 4)
        T += (G * n) / 2;
    T -= px (m_tuningVOffset);
    const int d = Trunc (ViewScale (dc.score, ScaleUnits (1.6f)));
    // The first column takes the extra string of an odd count: five strings split into 3 and 2,
    // seven into 4 and 3.
    const int firstColumn = n >= 4 ? (n + 1) / 2 : n;
    const int second = Trunc ((float) X + 2.75f * (float) G);
    dc.artist->PushFont();
    dc.artist->UseMusicFont (-1, P0 <= 1.0f ? 2.55f : 0.85f * 3.0f * P0);
    for (int i = 0; i < n; ++i)
    {
        const bool right = i >= firstColumn;
        const int rowIndex = right ? i - firstColumn : i;
        dc.artist->DrawGlyph (0xE834 + i, (float) (right ? second : X), (float) (T + d + rowIndex * G));
    }
    // Must be measured while the music font is still set, because the text font replaces it just
    // below.
    const float numberWidth = dc.artist->GetGlyphWidthF (0xE834);
    TFontInfo font = gDefaultTextFont;
    if (dc.score != nullptr)
        dc.score->GetTablatureFont (&font);
    font.size = (int16_t) std::max (1.0f, ViewScale (dc.score, ScaleUnits ((float) font.size)));
    dc.artist->SetFontInfo (font);
    // The name stands one row above the strings; an unnamed tuning and "Guitar" show no name.
    if (name.isNotEmpty() && name != "Guitar")
        dc.artist->TextLeft (name, (float) X, (float) (T - G));
    const int e = Trunc ((float) X + numberWidth + (float) d);
    const int eq = dc.artist->GetStrWidth ("=");
    int lastE = e, lastY = T;
    for (int i = 0; i < n; ++i)
    {
        const bool right = i >= firstColumn;
        const int rowIndex = right ? i - firstColumn : i;
        const int ex = right ? Trunc ((float) e + 2.75f * (float) G) : e;
        const int y = T + rowIndex * G;
        dc.artist->TextLeft ("=", (float) ex, (float) y);
        juce::String pitch = gPitchUtil.GetPitchText (track.GetTuning (i), 0, 0, 0);
        // Digits and minus signs are dropped, so a pitch text such as "E4" is shown as "E".
        pitch = pitch.removeCharacters ("-0123456789");
        dc.artist->DrawChordName (pitch, font, 0, false, (float) (ex + d + eq), (float) y);
        lastE = ex;
        lastY = std::max (lastY, y);
    }
    // The box is stored as left, top, width and height, and its top includes the name's row even
    // when no name is drawn. With T 164, G 12 and the last row at 188 it runs from 152 to 190.
    // These are view pixels of this drawing, so they go stale when the zoom or the page origin
    // changes.
    const int left = std::min (X, lastE + G), top = std::min (T - G, lastY + 2);
    m_labelRect[0] = left;
    m_labelRect[1] = top;
    m_labelRect[2] = lastE + G - left;
    m_labelRect[3] = lastY + 2 - top;
    dc.artist->PopFont();
}

void CStaff::DrawClef (const TDrawContext& dc, int x, int staff)
{
    const int clef = GetClef (staff);
    int y;
    // The TAB clef has no staff position to sit on. It is centred by the staff's height and moved
    // right by one space, at least one pixel.
    if (clef == 13)
    {
        x = Trunc ((float) x + std::max (1.0f, PlainSpaceUnclamped (dc.score)));
        const int h = GetHeight (dc.page, staff);
        const int u = UnitsToScreen (dc.score, 16, staff);
        y = GetTopLineY (dc.page, -1) + h / 2 + (u + 1) / 2;
    }
    else
    {
        y = SPosToY (dc.page, gPitchUtil.GetClefSPos (clef), staff, 0);
        // On these two line maps clefs 11 and 12 sit half a space lower; with a space of 7 pixels,
        // y 100 becomes 103.
        if ((clef == 11 || clef == 12) && (m_lineMap == 384 || m_lineMap == 960))
        {
            const float p = PlainSpaceUnclamped (dc.score);
            y = Trunc ((float) y + (p <= 1.0f ? 0.5f : p / 2.0f));
        }
    }
    dc.artist->DrawClef (clef, GetHeight (dc.page, staff), (float) x, (float) y);
}

// Works in two steps: first it finds the range of old accidentals to cancel and where their
// naturals start, then it draws the naturals and the new key after them.
void CStaff::DrawKeySig (const TDrawContext& dc, int x, int x2, int key, int oldKey, int clef, int cancel, int mode, bool bLeftOfX,
                         int staff, int colour)
{
    // tablature shows frets, not pitches: a key signature there would stand on the TAB clef
    if (clef == 13)
        return;
    const float rawStep = PlainSpaceUnclamped (dc.score);
    // Accidentals advance by whole pixels, at least one, while rawStep keeps the fraction for the
    // cases that need it.
    const int s = rawStep <= 1.0f ? 1 : Trunc (rawStep);
    CArtist& artist = *dc.artist;
    const bool coloured = VoiceColours (dc.score) && colour >= 0;
    if (coloured)
        artist.SetColorIndex (colour);
    // With cancel 0 the old key counts as none, which leaves the range of naturals empty.
    if (cancel == 0)
        oldKey = 0;

    const int oldFlats = FlatCount (oldKey), oldSharps = SharpCount (oldKey);
    const int newFlats = FlatCount (key), newSharps = SharpCount (key);
    auto yOf = [&] (bool flat, int i) {
        return SPosToY (dc.page, flat ? gPitchUtil.GetFlatSPos (clef, i) : gPitchUtil.GetSharpSPos (clef, i), staff, 0);
    };

    // Which of the old accidentals are cancelled, and where their naturals start.
    int from = 0, to = 0;
    bool oldFlat = oldFlats > 0;
    float natX = (float) x2;
    float step = (float) s;
    bool halfOfRaw = false;
    if (oldKey != 0 && oldKey != key)
    {
        // Going to no key cancels everything. When placed left of x, one extra step stays free:
        // three naturals with s 8 and x 200 start at 168 and leave 192 to 200 empty.
        if (key == 0)
        {
            to = oldFlats + oldSharps;
            if (bLeftOfX)
                natX = (float) (x - (to + 1) * s);
        }
        else if (newFlats > 0 && oldFlats > 0)
        {
            // Only a shrinking key cancels anything; with more flats than before the range stays
            // empty. From five flats to two, from is 2 and to is 5, so three naturals are drawn,
            // or all five when cancel is 1.
            if (oldFlats > newFlats)
            {
                from = cancel == 1 ? 0 : key;
                to = oldFlats;
                if (bLeftOfX)
                {
                    step = std::max (1.0f, rawStep);
                    natX = (float) x - (float) (to - from) * step;
                }
            }
        }
        else if (newSharps > 0 && oldSharps > 0)
        {
            if (oldSharps > newSharps)
            {
                // Subtracting 7 turns the key number into its count of sharps: from key 12 to key
                // 9 the naturals cover indexes 2 to 4.
                from = cancel == 1 ? 0 : key - 7;
                to = oldSharps;
                if (bLeftOfX)
                    natX = (float) (x2 - (to - from + 1) * s);
            }
        }
        else
        {
            // Flats and sharps swap, so the whole old key is cancelled. One of the two counts is
            // 0, which makes the sum the right number.
            to = oldFlats + oldSharps;
            halfOfRaw = oldSharps > 0 && newFlats > 0;
            if (bLeftOfX)
                natX = (float) (x - to * s);
        }
    }

    float nx = natX;
    const int count = std::max (0, to - from);
    if (mode != 1 && count > 0)
    {
        // nx is left just behind the last natural, and the new key's start below relies on that.
        for (int i = from; i < to; ++i, nx += step)
            artist.DrawGlyph (0xE261, nx, (float) yOf (oldFlat, i));
    }

    if (mode != 0 && key != 0)
    {
        // The new key starts at x2 unless naturals were drawn from there; then it follows them
        // after half a step. With x2 100, s 8 and three naturals, nx is 124 and the first
        // accidental stands at 128.
        float ax = (float) x2;
        if (mode != 1 && count > 0 && ! bLeftOfX)
            ax = nx + (halfOfRaw ? std::max (1.0f, rawStep) / 2.0f : (float) (s / 2));
        const bool flat = newFlats > 0;
        const int n = flat ? newFlats : newSharps;
        for (int i = 0; i < n; ++i, ax += (float) s)
            artist.DrawGlyph (flat ? 0xE260 : 0xE262, ax, (float) yOf (flat, i));
    }
    if (coloured)
        artist.SetColorIndex (0);
}

void CStaff::DrawLedgerLines (const TDrawContext& dc, int x, int sPos, int staff)
{
    // Positions count half spaces from the middle line, so the first ledger lines lie at 6 and -6,
    // and a note at 5 or -5 needs none.
    if (sPos >= -5 && sPos <= 5)
        return;
    const float p = PlainSpaceUnclamped (dc.score) * (staff >= 3 ? 0.75f : 1.0f);
    const int B = std::max (1, Trunc (p));
    const float e = ViewScale (dc.score, 0.5f);
    const int extra = e >= 2.0f ? Trunc (e) : 1;
    const float t = (float) Trunc (ViewScale (dc.score, ScaleUnits (0.75f) * (staff >= 3 ? 0.75f : 1.0f)));
    // The line reaches half a space out on both sides of a one-space width, plus extra on the
    // right. With B 8, extra 1 and x 100 it runs from 96 to 113.
    const float x1 = (float) (x - B / 2), x2 = (float) (x + B + B / 2 + extra);
    if (sPos <= -6)
    {
        int y = SPosToY (dc.page, -6, staff, 0);
        // Two positions make one space, so each line is B pixels further out. For sPos -9 the
        // lines are at -6 and -8; the loop above the staff mirrors this with y falling.
        for (int pos = -6; pos >= sPos; pos -= 2, y += B)
            dc.artist->DrawHLine (0, x1, (float) y, x2, t);
    }
    else
    {
        int y = SPosToY (dc.page, 6, staff, 0);
        for (int pos = 6; pos <= sPos; pos += 2, y -= B)
            dc.artist->DrawHLine (0, x1, (float) y, x2, t);
    }
}

void CStaff::DrawOssia (const TDrawContext& dc, int x1, int x2, int row, bool bAbove)
{
    const int r = bAbove ? row + 2 : row + 4;
    // e is the line thickness. Starting the lines at x1 - e and widening them by e keeps their
    // right end at x2 and joins them to the left vertical.
    const float e = PageToPixelsF (dc.score, dc.engraver->staffLineUnits, r);
    const float u = GetLineSpacing (dc.score, r);
    const int y = GetStaffY (dc.page, r);
    dc.artist->DrawStaffLines (1984, (float) x1 - e, (float) y, (float) (x2 - x1) + e, u, e);
    // The verticals reach two line spacings either side of the middle line, and e more at the
    // bottom to cover the thickness of the lowest line.
    const float top = (float) Trunc ((float) y - 2.0f * u), bottom = (float) Trunc ((float) y + 2.0f * u + e);
    dc.artist->DrawVLine (0, (float) x1 - e, top, bottom, e);
    dc.artist->DrawVLine (0, (float) x2 - e, top, bottom, e);
}

// Uses the staff's own line map rather than the track's, and draws neither clef, key nor handles.
void CStaff::DrawStaffLines (const TDrawContext& dc, int x1, int x2)
{
    for (int i = 0; i < GetNumStaves(); ++i)
        if (! Hidden (i))
            dc.artist->DrawStaffLines ((int16_t) m_lineMap, (float) x1, (float) GetStaffY (dc.page, i), (float) (x2 - x1),
                                       std::max (1.0f, PlainSpaceUnclamped (dc.score)), PageToPixelsF (dc.score, dc.engraver->staffLineUnits, i));
}

// x moves right through the optional main part and then the optional component part, and the
// return value is the distance covered. meter must not be null, while hollywood may be.
int CStaff::DrawMeter (const TDrawContext& dc, int x, int staff, const TMeter* meter, THollywoodLine* hollywood)
{
    const int x0 = x;
    dc.artist->PushFont();
    dc.artist->SetColorIndex (VoiceColours (dc.score) ? meter->GetColor() : 0);
    const float P0 = PlainSpaceUnclamped (dc.score);
    const float u1 = ViewScale (dc.score, ScaleUnits (1.0f) * (staff >= 3 ? 0.75f : 1.0f));
    dc.artist->UseMusicFont (-1, P0 <= 1.0f ? 3.0f : (float) Trunc (3.0f * P0));

    // Row 3 above takes the clef of the first sub-staff and row 5 below that of the last, so with
    // staff type 1 row 5 looks at sub-staff 1.
    const int sub = staff == 3 ? 0 : staff == 5 ? LastSubStaff() : staff;
    // v is half a space down for the TAB clef and two line maps. The digits move by half of it:
    // with a space of 8 pixels v is 4 and they drop by 2.
    const int v = (GetClef (sub) == 13 || m_lineMap == 384 || m_lineMap == 960) ? (P0 <= 1.0f ? 0 : Trunc (0.5f * P0)) : 0;
    const uint16_t f = meter->flags;
    const int mid = GetStaffY (dc.page, staff);
    int y1 = SPosToY (dc.page, 2, staff, 0) + v / 2;
    int y2 = Trunc ((float) (SPosToY (dc.page, -2, staff, 0) + v / 2) + 0.5f * u1);
    // Half the height of the signature, two spaces by default. The parentheses are sized from it,
    // so the font cases below replace it.
    m_meterExtent = (int16_t) (P0 <= 1.0f ? 2 : Trunc (2.0f * P0));
    int topShift = 0, bottomShift = 0;
    bool digitMode = false, textPlus = false;
    if ((f & TMeter::kAlternateFont) != 0 && dc.score != nullptr)
    {
        // the score's meter font: a music font keeps the glyphs, a text font shows its digits
        TFontInfo font = dc.score->m_fontSets[std::clamp<int> (dc.score->m_fontType, 0, 2)].fonts[TScoreFontSet::kAltMeter];
        const bool commonOrCut = (f & (TMeter::kCommonTime | TMeter::kCutTime)) != 0;
        const float Wf = (float) Trunc (ViewScale (dc.score, ScaleUnits ((float) font.size) * (staff >= 3 ? 0.75f : 1.0f)));
        // Common and cut time exist only as music glyphs, so a text font is not used for them; the
        // music font stays, at the alternate font's size.
        if (commonOrCut && ! IsMusicFontIndex (font.index))
            dc.artist->UseMusicFont (-1, Wf);
        else
        {
            digitMode = true;
            dc.artist->SetFont (font.index, font.style, Wf);
        }
        if (IsMusicFontIndex (dc.artist->GetFont().index))
        {
            // With a music font the two numbers sit a third of the font size either side of the
            // middle: size 24 around 100 gives 92 and 108, the lower one plus u1.
            y1 = Trunc ((float) mid - Wf / 3.0f);
            y2 = Trunc ((float) mid + Wf / 3.0f + u1);
            m_meterExtent = (int16_t) Trunc (Wf / 2.0f);
        }
        else
        {
            TFontMetrics four {};
            // The height of a '4' stands for every digit, so the distance between the rows does
            // not depend on the numbers shown.
            dc.artist->GetCharBounds (four, '4');
            const int h4 = Trunc (four.height);
            y1 = mid;
            y2 = mid + h4;
            m_meterExtent = (int16_t) h4;
            textPlus = true;
        }
        if (hollywood != nullptr)
        {
            // The gaps spread the two rows apart, and only with the alternate font. The
            // parentheses below grow by the same shifts.
            topShift = Trunc (ViewScale (dc.score, ScaleUnits (4.0f * hollywood->topGapOffset)) * 0.0625f);
            bottomShift = Trunc (ViewScale (dc.score, ScaleUnits (4.0f * hollywood->bottomGapOffset)) * 0.0625f);
        }
        y1 -= topShift;
        y2 += bottomShift;
    }
    const int parenTop = mid - m_meterExtent - topShift;
    const int parenBottom = Trunc ((float) (mid + bottomShift + m_meterExtent) + u1);

    if ((f & TMeter::kShowMain) != 0)
    {
        if ((f & TMeter::kMainParen) != 0)
            x = Trunc ((float) DrawParenthesis (*dc.artist, x, parenTop, parenBottom, true) + u1);
        if ((f & (TMeter::kCommonTime | TMeter::kCutTime)) != 0)
        {
            const int glyph = (f & TMeter::kCommonTime) != 0 ? 0xE08A : 0xE08B;
            dc.artist->DrawGlyph (glyph, (float) x, (float) (SPosToY (dc.page, 0, staff, 0) + v));
            // The width has to be read before the next line changes the font size.
            x = Trunc ((float) (x + dc.artist->GetGlyphWidth (glyph)) + u1);
            dc.artist->UseMusicFont (-1, (float) m_fontSize);
        }
        else
            x = Trunc ((float) DrawMeterDigits (*dc.artist, x, y1, y2, meter->topNum, meter->botNum, digitMode) + u1);
        if ((f & TMeter::kMainParen) != 0)
            x = Trunc ((float) DrawParenthesis (*dc.artist, x, parenTop, parenBottom, false) + u1);
        if ((f & TMeter::kShowComp) != 0)
            x = Trunc ((float) x + (P0 <= 1.0f ? 0.5f : 0.5f * P0));
    }

    if ((f & TMeter::kShowComp) != 0)
    {
        if ((f & TMeter::kCompParen) != 0)
            x = Trunc ((float) DrawParenthesis (*dc.artist, x, parenTop, parenBottom, true) + u1);
        const uint8_t* top = meter->compTop;
        const uint8_t* bot = meter->compBot;
        // Separate fractions are drawn when a second denominator is set or there is just one
        // numerator. 3, 2 over 8, 4 becomes 3/8 + 2/4, while 3, 2, 2 over a lone 8 goes to the
        // shared form. A zero ends the list.
        if (bot[1] != 0 || top[1] == 0)
        {
            for (int i = 0; i < 3 && top[i] != 0; ++i)
            {
                if (i > 0 && textPlus)
                {
                    dc.artist->TextLeft ("+", (float) x, (float) SPosToY (dc.page, -2, staff, 0));
                    x += dc.artist->GetStrWidth ("+");
                }
                else if (i > 0)
                {
                    dc.artist->SetFontStyle (1);
                    dc.artist->DrawGlyph (0xE08D, (float) x, (float) SPosToY (dc.page, 0, staff, 8));
                    dc.artist->SetFontStyle (0);
                    x = Trunc ((float) (x + dc.artist->GetGlyphWidth (0xE08D)) + u1);
                }
                x = DrawMeterDigits (*dc.artist, x, y1, y2, top[i], bot[i], digitMode);
            }
        }
        else
        {
            // Several numerators over one denominator: "3+2+2" over "8".
            auto row = [] (const uint8_t* nums) {
                // Turns numbers into glyph codes digit by digit, with a plus code between numbers:
                // 12 becomes 0xE081 and 0xE082.
                juce::Array<int> codes;
                for (int i = 0; i < 3 && nums[i] != 0; ++i)
                {
                    if (! codes.isEmpty())
                        codes.add (0xE582);
                    for (auto c : juce::String ((int) nums[i]))
                        codes.add (0xE080 + (int) (c - '0'));
                }
                return codes;
            };
            const auto topRow = row (top), botRow = row (bot);
            auto widthOf = [&dc] (const juce::Array<int>& codes) {
                int w = 0;
                for (int c : codes)
                    w += dc.artist->GetGlyphWidth (c);
                return w;
            };
            const int wt = widthOf (topRow), wb = widthOf (botRow);
            // The narrower row is centred on the wider: with widths 40 and 10 the denominator
            // starts 15 pixels in.
            const int wide = std::max (wt, wb);
            auto drawRow = [&] (const juce::Array<int>& codes, int startX, int y, int plusY, bool drawPlus) {
                int cx = startX;
                for (int c : codes)
                {
                    if (c == 0xE582)
                    {
                        if (drawPlus)
                        {
                            dc.artist->SetFontStyle (1);
                            dc.artist->DrawGlyph (c, (float) cx, (float) plusY);
                            dc.artist->SetFontStyle (0);
                        }
                    }
                    else
                        dc.artist->DrawGlyph (c, (float) cx, (float) y);
                    // The advance must match the sum in widthOf, which counts the plus code too,
                    // or the centring would be off.
                    cx += dc.artist->GetGlyphWidth (c);
                }
                return cx;
            };
            const int e1 = drawRow (topRow, x + (wide - wt) / 2, y1, SPosToY (dc.page, -1, staff, 0), true);
            const int e2 = drawRow (botRow, x + (wide - wb) / 2, y2, y2, false);
            x = std::max ({ x + wide, e1, e2 });
        }
        if ((f & TMeter::kCompParen) != 0)
            x = Trunc ((float) DrawParenthesis (*dc.artist, x, parenTop, parenBottom, false) + u1);
    }

    // The centre is measured from the start x over everything drawn, parentheses included: from
    // 100 to 131 it is 115.
    if (hollywood != nullptr)
        hollywood->centerHPos = (int16_t) (x0 + (x - x0) / 2);
    dc.artist->PopFont();
    dc.artist->SetColorIndex (0);
    return x - x0;
}
