/*
 * Converts between a staff's stored layout and view pixels, and tests which part of it a point
 * meets. Positions are kept in page units, distances and offsets in hundredths of a space, with y
 * growing downwards. A View supplies the page or score scale; ScaleUnits then applies the staff's
 * own percentage and point size, and the space methods derive the pixels between two lines.
 * GetStaffY finds the middle line of a row from that space, and the position, offset, edge and hit
 * methods build on it. Rows 0 to 2 are the staves proper, 3 sits above the first and 5 below the
 * last; from 3 on sizes usually shrink to three quarters.
 */
#include "score/CStaff.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/XmlHelpers.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/TItemPlace.h"

namespace
{
// Without a score, sixteen page units make a pixel, so 100 units give 6.25 pixels.
float PageToScreen (const CScore* score, float v) { return score != nullptr ? score->PageToScreen (v) : v / 16.0f; }
float ScaleToScreenF (const CScore* score, float v) { return score != nullptr ? score->ScaleToScreenF (v) : v; }

// Extent of a line map above (top) and below (bottom) the middle line, in spaces.
int TopExtent (uint16_t map)
{
    // Bit 8 is the middle line and each bit up is one space higher. An empty map or a lone middle
    // line still gets an extent of 1, so that the staff keeps a height of two spaces.
    if (map == 0 || map == 256)
        return 1;
    // 1984 sets bits 6 to 10, the usual five lines: the highest is 10 - 8 = 2 spaces above the
    // middle, the lowest 8 - 6 = 2 below. The loop would give the same; this answers the common
    // case at once.
    if (map == 1984)
        return 2;
    for (int k = 14; k >= 0; --k)
        if (map & (1 << k))
            return k - 8;
    return -1;
}
int BottomExtent (uint16_t map)
{
    if (map == 0 || map == 256)
        return 1;
    if (map == 1984)
        return 2;
    for (int k = 0; k <= 14; ++k)
        if (map & (1 << k))
            return 8 - k;
    return 1;
}
} // namespace

// Hundredths of a space from the middle line, negative upwards: five lines give -200 here and 200
// for the bottom.
int CStaff::TopLineOffset (uint16_t map) { return -100 * TopExtent (map); }
int CStaff::BottomLineOffset (uint16_t map) { return 100 * BottomExtent (map); }

CStaff::CStaff()
{
    // Zeroes the record from byte 12 to its end in one go, so the fields must remain plain data
    // that is valid as zero bytes. The header is written afterwards.
    std::memset (Bytes() + 12, 0, kLength - 12);
    SetHeader (STAFF_OBJ, kLength);
}

CStaff::CStaff (const CStaff& other) : CArrayItem (kNoInit)
{
    // A bytewise copy that leaves the first 8 bytes of the object alone. A member that owned
    // memory would end up shared by both staves, so none may be added to the record.
    std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
}

CStaff& CStaff::operator= (const CStaff& other)
{
    if (this != &other)
        std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
    return *this;
}

void CStaff::Init (int y, int staffType, const TEngraverSettings& engraver)
{
    // Comes before the assignments, since whatever is not set below keeps the value Clear leaves.
    Clear();
    m_flags = kVisible | kDrawBarline | kShowLegers | kShowClef | kShowMeter | kShowKeySig;
    // Verse rows run downwards from 500 to 1900 in steps of 200; the chord rows below run upwards
    // from -400 to -2200 in steps of 600.
    for (int i = 0; i < 8; ++i)
        m_lyricOffsets[i] = (int16_t) (500 + 200 * i);
    for (int i = 0; i < 4; ++i)
    {
        m_dynamicOffsets[i] = 400;
        m_chordVOffsets[i] = (int16_t) (-400 - 600 * i);
    }
    m_timeCodeVOffset = -600;
    m_yPos = y;
    m_vOffset = engraver.staffSpace + 400;
    m_pointSize = 24;
    // Font size 18 and space size 96 are what SetPointSize derives from 24 (24 * 3 / 4 and 24 *
    // 4); keep the three in step.
    m_fontSize = 18;
    m_noteheadWidth = 6;
    m_stemWidth = 1;
    m_spaceSize = 96;
    m_staffType = staffType;
    m_lineMap = 1984;
    m_numChordRows = 1;
    m_distance[0] = m_distance[1] = 1000;
    for (int i = 2; i < 8; ++i)
        m_distance[i] = 200;
    m_clefs[0] = 0;
    m_clefs[1] = m_clefs[2] = 1;
    m_clefs[3] = 0;
    m_tablatureSize = 0;
}

void CStaff::RepairDefaults()
{
    // Zero counts as unset throughout this method, so a dynamic or time code offset of exactly 0
    // does not survive it.
    if (m_fontSize == 0)
        m_fontSize = m_pointSize = 24;
    for (auto& d : m_dynamicOffsets)
        if (d == 0)
            d = 400;
    if (m_timeCodeVOffset == 0)
        m_timeCodeVOffset = -500;
}

void CStaff::SetPointSize (int size)
{
    m_pointSize = size;
    m_spaceSize = size * 4;
    // Integer division drops the fraction: size 25 gives 18.
    m_fontSize = size * 3 / 4;
}

int CStaff::GetClef (int staff) const
{
    // The row above borrows the first staff's clef and the row below that of the last sub-staff.
    // SetClef therefore accepts 0 to 2 alone.
    if (staff == 3)
        return m_clefs[0];
    if (staff == 5)
        return m_clefs[LastSubStaff()];
    return (staff >= 0 && staff < 4) ? m_clefs[staff] : 0;
}

void CStaff::SetClef (int clef, int staff)
{
    if (staff >= 0 && staff <= 2)
        m_clefs[staff] = clef;
}

int CStaff::GetDistance (int i) const
{
    if (i < 0 || i >= 8)
        return 0;
    // A hidden row reports no distance, but the stored value stays and counts again once the row
    // is shown.
    return m_staffHidden[i] ? 0 : m_distance[i];
}

void CStaff::SetDistance (int i, int d)
{
    if (i >= 0 && i < 8)
        m_distance[i] = std::max (d, 100);
}

void CStaff::SetRepel (int i, int v)
{
    if (i >= 0 && i < 8)
        m_repel[i] = v;
}

void CStaff::SetScalePct (int v)
{
    // The upper limit keeps the value within its byte. 0 is allowed and means unscaled, as 100
    // does (see ScaleUnits).
    m_scalePct = (uint8_t) std::clamp (v, 0, 250);
}

int CStaff::GetNumStaves() const
{
    return (m_staffType >= 0 && m_staffType <= 2) ? m_staffType + 1 : 1;
}

bool CStaff::GetBracketEnd (int* pLast) const
{
    // The first bracket whose type is neither 0 nor 7 decides. When there is none, *pLast is left
    // untouched, so callers must check the result.
    for (const auto& b : m_brackets)
        if (b.type != 0 && b.type != 7)
        {
            if (pLast != nullptr)
                *pLast = m_number + b.staffSpan;
            return true;
        }
    return false;
}

bool CStaff::GetIndicatorLine (int kind) const
{
    // The kind numbers are shared with SetIndicatorLine and GetIndicatorRect: 0 to 3 chords, 4 to
    // 7 dynamics, 8 slashes, 9 time code, 10 to 17 lyrics. Change the ranges in all three
    // together; a kind outside them reads as off.
    if (kind >= 0 && kind <= 3)
        return m_chordLines[kind] != 0;
    if (kind >= 4 && kind <= 7)
        return m_dynamicLines[kind - 4] != 0;
    if (kind == 8)
        return m_slashLine != 0;
    if (kind == 9)
        return m_timeCodeLine != 0;
    return kind >= 10 && kind <= 17 && m_lyricLines[kind - 10] != 0;
}

void CStaff::SetIndicatorLine (int kind, bool on)
{
    const uint8_t v = on ? 1 : 0;
    if (kind >= 0 && kind <= 3)
        m_chordLines[kind] = v;
    else if (kind >= 4 && kind <= 7)
        m_dynamicLines[kind - 4] = v;
    else if (kind == 8)
        m_slashLine = v;
    else if (kind == 9)
        m_timeCodeLine = v;
    else if (kind >= 10 && kind <= 17)
        m_lyricLines[kind - 10] = v;
}

float CStaff::ScaleUnits (float v) const
{
    // Percentage and point size multiply, with 24 as the neutral size: 1000 units at 50 percent
    // and size 12 become 250.
    if (m_scalePct != 0 && m_scalePct != 100)
        v = v * (float) m_scalePct / 100.0f;
    if (m_pointSize != 24)
        v = v * (float) m_pointSize / 24.0f;
    return v;
}

int CStaff::GetBottomUnits() const
{
    float y = (float) m_yPos;
    // A gap counts when the staves on both sides of it are shown. The two spaces added at the end
    // are fixed and do not follow the line map.
    if (m_staffType == 1 || m_staffType == 2)
        for (int i = 0; i < m_staffType; ++i)
            if (! Hidden (i) && ! Hidden (i + 1))
                y += ScaleUnits ((float) (m_distance[i] + m_repel[i]));
    return Trunc (y + 2.0f * GetSpaceUnits());
}

// ---- the view

CStaff::View CStaff::ViewOf (const CPage* page) { return View { page != nullptr ? page->m_pScore : nullptr, page }; }

// With a page its own conversion applies; without one the value is merely scaled and truncated.
int CStaff::PageY (const View& v, int y) { return v.page != nullptr ? v.page->PageYToScreen (y) : Trunc (PageToScreen (v.score, (float) y)); }
int CStaff::PageX (const View& v, int x) { return v.page != nullptr ? v.page->PageXToScreen (x) : Trunc (PageToScreen (v.score, (float) x)); }

// ---- spaces in view pixels

float CStaff::RawSpace (const View& v, int staff, bool ossia) const
{
    // A tablature size replaces the standard 100 units per space with four times its value, so 25
    // would equal the standard.
    const float b = m_tablatureSize != 0 ? (float) (m_tablatureSize * 4) : 100.0f;
    float s = ScaleUnits (PageToScreen (v.score, b));
    if (ossia && staff >= 3)
        s *= 0.75f;
    return s;
}

float CStaff::RoundedSpace (const View& v, int staff, bool ossia) const
{
    const float s = RawSpace (v, staff, ossia);
    // Whole pixels keep the lines evenly spaced. Adding 0.499 sends an exact half down: 6.5
    // becomes 6, 6.51 becomes 7. The floor of 1 keeps divisions by the space valid.
    return s <= 1.0f ? 1.0f : (float) Trunc ((double) s + 0.499);
}

float CStaff::PlainSpace (const View& v, int staff) const
{
    // Ignores the tablature size and is not rounded, unlike RoundedSpace. OffsetToY and YToOffset
    // must both use this space to stay inverse to each other.
    float s = ScaleUnits (PageToScreen (v.score, 100.0f));
    if (staff >= 3)
        s *= 0.75f;
    return std::max (1.0f, s);
}

float CStaff::GetLineSpacing (const View& v, int staff) const { return std::max (1.0f, RawSpace (v, staff, true)); }

float CStaff::GetMusicFontSize (const View& v, int staff) const
{
    float s = ScaleUnits (PageToScreen (v.score, 100.0f));
    if (staff >= 3)
        s *= 0.75f;
    return s <= 1.0f ? 3.0f : 3.0f * s;
}

int CStaff::GetStaffY (const View& v, int staff) const
{
    // Row 0's rounded space without the three-quarter reduction serves for every row, so all rows
    // are placed on the same pixel grid.
    const float r = RoundedSpace (v, 0, false);
    if (staff < 0)
    {
        // A negative number means an earlier staff, reached by pointer arithmetic: the staves must
        // lie next to each other in one array, with m_number as the index. Before the first staff
        // it falls back to this one.
        if (m_number + staff >= 0)
            return PageY (v, (this + staff)->m_yPos);
        return PageY (v, m_yPos);
    }
    const int y0 = PageY (v, m_yPos);
    if (staff == 0 || staff >= 8)
        return y0;
    if (staff == 3)
    {
        // Four spaces up, then the row's own distance. With y0 200, a space of 6 and distance 200:
        // 200 - 24 = 176, then 176 - 12 = 164.
        const int d = Hidden (3) ? 0 : m_distance[3];
        return Trunc ((float) Trunc ((float) y0 - 4.0f * r) - (float) d * r / 100.0f);
    }
    if (staff == 5)
    {
        // The row below starts from the last main row, so the gaps of the staves above are summed
        // first and added to the four spaces and the row's own distance.
        int sum = 0;
        if (m_staffType == 1 || m_staffType == 2)
            for (int i = 0; i < m_staffType; ++i)
                if (! Hidden (i))
                    sum += m_distance[i] + m_repel[i];
        if (Hidden (5))
            sum += m_repel[5];
        const int d = Hidden (5) ? 0 : m_distance[5];
        const int y = Trunc ((float) Trunc ((float) y0 + 4.0f * r) + (float) d * r / 100.0f);
        return Trunc ((float) y + (float) Trunc (ScaleUnits ((float) sum)) * r / 100.0f);
    }
    return Trunc ((float) y0 + (float) Trunc (ScaleUnits ((float) RowSum (staff))) * r / 100.0f);
}

// Hundredths of a space from row 0's middle line down to the middle line of a main row.
int CStaff::RowSum (int staff) const
{
    int sum = 0;
    // The gap above a hidden row is skipped, and below a hidden row its repel counts but not its
    // distance. With row 1 hidden, row 2 lies m_repel[1] below row 0.
    for (int i = 0; i < staff; ++i)
        if (! Hidden (i + 1))
            sum += (Hidden (i) ? 0 : m_distance[i]) + m_repel[i];
    if (Hidden (staff))
        sum += m_repel[staff];
    return sum;
}

int CStaff::GetSpacesBetween (int a, int b) const
{
    // Rows other than 1 and 2 count as row 0. The result is in whole spaces, truncated: 1050 gives
    // 10.
    auto rowOf = [this] (int k) { return k > 0 && k < 3 ? Trunc (ScaleUnits ((float) RowSum (k))) : 0; };
    return std::abs (rowOf (b) - rowOf (a)) / 100;
}

int CStaff::SPosToY (const View& v, int sPos, int staff, int vOffset) const
{
    const int y = GetStaffY (v, staff);
    const float r = RoundedSpace (v, staff, true);
    // sPos counts half spaces upwards from the middle line, even on a line and odd between two:
    // with a space of 6, sPos 4 lies 12 pixels up.
    float yf = (float) ((double) y - (double) sPos * (double) r / 2.0);
    // This bias makes the final truncation act as rounding. Positions between lines get a little
    // more when the space is under 8 pixels.
    float c = ((sPos & 1) != 0 && r < 8.0f) ? 0.7f : 0.5f;
    c = ScaleUnits (c);
    if (staff >= 3)
        c *= 0.75f;
    yf += ScaleToScreenF (v.score, c);
    if (vOffset != 0)
        yf += (float) Trunc (ScaleToScreenF (v.score, ScaleUnits ((float) vOffset)) / 16.0f);
    return Trunc (yf);
}

int CStaff::YToSPos (const View& v, int y, int staff) const
{
    const int m = GetStaffY (v, staff);
    const float s = RawSpace (v, staff, true);
    const float r = s <= 1.0f ? 1.0f : (float) Trunc ((double) s + 0.4999);
    // A fifth of a space on either side still counts as the line. With a space of 10, points 8 to
    // 12 pixels below the middle give -2, 7 gives -1 and 13 gives -3.
    const int t = Trunc (r / 5.0f);
    if (m < y)
    {
        const int n = Trunc ((float) (y - m + t) / r);
        const int line = Trunc ((float) m + (float) n * r);
        return line + t < y ? -2 * n - 1 : -2 * n;
    }
    const int n = Trunc ((float) (m - y + t) / r);
    const int line = Trunc ((float) m - (float) n * r);
    return line - t > y ? 2 * n + 1 : 2 * n;
}

int CStaff::YToSPosOffset (const View& v, int y, int staff, int16_t* pOffset) const
{
    const int sPos = YToSPos (v, y, staff);
    const int y0 = SPosToY (v, sPos, staff, 0);
    int off = 0;
    // Must convert offsets as SPosToY does, so that the pair returned here leads back to y. At
    // most one of the two loops moves, since the first stops at once when y0 is already at or
    // below y.
    auto yAt = [&] (int o) { return y0 + Trunc (ScaleToScreenF (v.score, ScaleUnits ((float) o)) / 16.0f); };
    // bounded: a degenerate scale must not hang the pointer handling
    for (int guard = 0; guard < 100000 && yAt (off) < y; ++guard)
        ++off;
    if (y0 > y)
        for (int guard = 0; guard < 100000 && yAt (off) > y; ++guard)
            --off;
    if (pOffset != nullptr)
        *pOffset = (int16_t) off;
    return sPos;
}

int CStaff::OffsetToY (const View& v, int offset, int staff) const
{
    const float s = PlainSpace (v, staff);
    float g = (float) offset * s / 100.0f;
    // Offsets below the middle line get an extra pixel once a space exceeds 6 pixels: with a space
    // of 10, 400 lands 41 pixels down but -400 lands 40 up.
    if (g > 0.0f && s > 6.0f)
        g += 1.0f;
    return Trunc ((float) GetStaffY (v, staff) + g);
}

int CStaff::YToOffset (const View& v, int y, int staff) const
{
    const float s = PlainSpace (v, staff);
    // An estimate that ignores the extra pixel and the truncation in OffsetToY. The loops then
    // correct it by asking OffsetToY itself, first upwards to reach y, then back until it no
    // longer passes y.
    int f = Trunc ((float) (y - GetStaffY (v, staff)) * 100.0f / s);
    for (int guard = 0; guard < 100000 && OffsetToY (v, f, staff) < y; ++guard)
        ++f;
    ++f;
    for (int guard = 0; guard < 100000 && OffsetToY (v, f, staff) > y; ++guard)
        --f;
    return f;
}

int CStaff::StepOffset (const View& v, int offset, int step) const
{
    // A zero step could never change the pixel and would run the loop to its bound.
    if (step == 0)
        return offset;
    const int y0 = OffsetToY (v, offset, 0);
    for (int guard = 0; guard < 100000; ++guard)
    {
        // Repeats the step until the result moves on screen. With a space of 5 pixels, a step of
        // 10 from 0 is applied twice and gives 20. Row 0 serves as the measure.
        offset += step;
        if (OffsetToY (v, offset, 0) != y0)
            break;
    }
    return offset;
}

int CStaff::UnitsToScreen (const CScore* score, int units, int staff) const
{
    const float v = ScaleUnits ((float) units);
    if (staff <= 2)
        return Trunc (PageToPixels (score, v) / 16.0f);
    return Trunc (PageToPixels (score, 0.75f * v) / 16.0f * 0.75f);
}

float CStaff::UnitsToScreen16 (const CScore* score, int staff, float units) const
{
    // The result is in sixteenths of a pixel and keeps its fraction; PageToPixelsF divides it by
    // 16.
    float v = ScaleUnits (units);
    if (staff >= 3)
        v *= 0.75f;
    return PageToPixels (score, v);
}

float CStaff::PageToPixelsF (const CScore* score, int units, int staff) const
{
    return UnitsToScreen16 (score, staff, (float) units) / 16.0f;
}

int CStaff::GetTopLineY (const View& v, int staff) const
{
    // Staff -1 stands for the whole staff: its top is that of row 0 and, in GetBottomLineY, its
    // bottom that of the last sub-staff. With five lines and a space of 6 the edges lie 12 pixels
    // from the middle.
    const int k = staff == -1 ? 0 : staff;
    return Trunc ((float) GetStaffY (v, k) - (float) TopExtent (m_lineMap) * RoundedSpace (v, k, true));
}

int CStaff::GetBottomLineY (const View& v, int staff) const
{
    const int k = staff == -1 ? LastSubStaff() : staff;
    return Trunc ((float) GetStaffY (v, k) + (float) BottomExtent (m_lineMap) * RoundedSpace (v, k, true));
}


namespace
{
int QuarterBase (const CStaff& st, const CScore* score, int staff)
{
    float s = st.ScaleUnits (PageToScreen (score, 100.0f));
    if (staff >= 3)
        s *= 0.75f;
    // Truncated rather than rounded, and at least 1 because PixelsToQuarterSpaces divides by it. A
    // space of 6.25 counts as 6, so 12 pixels are 8 quarters.
    return s <= 1.0f ? 1 : (int) s;
}
} // namespace

int CStaff::PixelsToQuarterSpaces (const View& v, int px, int staff) const { return MulDiv (px, 4, QuarterBase (*this, v.score, staff)); }

int CStaff::GetLeft (const View& v) const { return PageX (v, m_xPos); }
// Converts the sum instead of adding a converted width, so the edge is truncated once.
int CStaff::GetRight (const View& v) const { return PageX (v, m_xPos + m_width); }

TRect CStaff::GetRect (const View& v) const
{
    const int top = GetTopLineY (v, -1);
    const int left = GetLeft (v);
    return TRect { left, top, GetRight (v) - left, GetBottomLineY (v, -1) - top };
}

bool CStaff::HitTest (const View& v, const int* pt, int* pStaff, int* pKind) const
{
    const int x = pt[0], y = pt[1];
    // The label is tested first and wins over the lines. It reports kind 1 and leaves *pStaff
    // untouched; an empty label rectangle cannot be hit.
    if (x >= m_labelRect[0] && y >= m_labelRect[1] && x < m_labelRect[0] + m_labelRect[2] && y < m_labelRect[1] + m_labelRect[3])
    {
        if (pKind != nullptr)
            *pKind = 1;
        return true;
    }
    // The sides are widened by the stem width plus a pixel, while top and bottom end exactly on
    // the outer lines, both included. Gaps between the staves therefore miss.
    const int margin = m_stemWidth + 1;
    if (x < GetLeft (v) - margin || x > GetRight (v) + margin || m_staffType < 0)
        return false;
    for (int i = 0; i < GetNumStaves(); ++i)
        if (! Hidden (i) && GetTopLineY (v, i) <= y && y <= GetBottomLineY (v, i))
        {
            if (pStaff != nullptr)
                *pStaff = i;
            if (pKind != nullptr)
                *pKind = 0;
            return true;
        }
    return false;
}

TRect CStaff::GetIndicatorRect (const View& v, int kind) const
{
    int m = Trunc (ScaleToScreenF (v.score, ScaleUnits (4.0f)));
    // Half the marker's height, at least 4 pixels so that it can still be grabbed at small scales.
    if (m <= 4)
        m = 4;
    int y = 0;
    if (kind >= 0 && kind <= 3)
        y = OffsetToY (v, m_chordVOffsets[kind], 0);
    else if (kind >= 4 && kind <= 7)
        y = OffsetToY (v, m_dynamicOffsets[kind - 4], kind - 4);
    else if (kind == 8)
        y = SPosToY (v, m_slashSPos, 0, 0);
    else if (kind == 9)
        y = OffsetToY (v, m_timeCodeVOffset, 0);
    else if (kind >= 10 && kind <= 17)
        y = OffsetToY (v, m_lyricOffsets[kind - 10], 0);
    // The marker stands left of the staff with a gap of half m: at m 4 it starts 8 pixels before
    // the edge, is 6 wide and 8 high.
    return TRect { GetLeft (v) - 2 * m, y - m, Trunc (1.5 * m), 2 * m };
}

bool CStaff::PtInIndicator (const CPage* page, const int* pt, int kind) const
{
    const TRect r = GetIndicatorRect (page, kind);
    return pt[0] >= r.x && pt[1] >= r.y && pt[0] < r.x + r.w && pt[1] < r.y + r.h;
}

TRect CStaff::GetRect (const TItemPlace& place) { return GetRect (place.page); }

// ---- on a given page or score

int CStaff::GetStaffY (const CPage* page, int staff) const { return GetStaffY (ViewOf (page), staff); }
// The overloads taking a page wrap it in a View, and a null page gives a view without a score,
// which uses the plain sixteenth scale.
int CStaff::SPosToY (const CPage* page, int sPos, int staff, int vOffset) const { return SPosToY (ViewOf (page), sPos, staff, vOffset); }
int CStaff::YToSPos (const CPage* page, int y, int staff) const { return YToSPos (ViewOf (page), y, staff); }
int CStaff::YToSPosOffset (const CPage* page, int y, int staff, int16_t* pOffset) const { return YToSPosOffset (ViewOf (page), y, staff, pOffset); }
int CStaff::OffsetToY (const CPage* page, int offset, int staff) const { return OffsetToY (ViewOf (page), offset, staff); }
int CStaff::YToOffset (const CPage* page, int y, int staff) const { return YToOffset (ViewOf (page), y, staff); }
int CStaff::StepOffset (const CPage* page, int offset, int step) const { return StepOffset (ViewOf (page), offset, step); }
// Sizes depend on the scale but not on a place on the page, so a score is enough here.
float CStaff::GetSpaceSize (const CScore* score, int staff) const { return GetSpaceSize (ViewOf (score), staff); }
float CStaff::GetLineSpacing (const CScore* score, int staff) const { return GetLineSpacing (ViewOf (score), staff); }
float CStaff::GetMusicFontSize (const CScore* score, int staff) const { return GetMusicFontSize (ViewOf (score), staff); }
int CStaff::GetTopLineY (const CPage* page, int staff) const { return GetTopLineY (ViewOf (page), staff); }
int CStaff::GetBottomLineY (const CPage* page, int staff) const { return GetBottomLineY (ViewOf (page), staff); }
// With staff -1 this spans from the first row's top line to the last sub-staff's bottom line.
int CStaff::GetHeight (const CPage* page, int staff) const { return GetBottomLineY (page, staff) - GetTopLineY (page, staff); }
int CStaff::PixelsToQuarterSpaces (const CScore* score, int px, int staff) const { return PixelsToQuarterSpaces (ViewOf (score), px, staff); }
int CStaff::GetLeft (const CPage* page) const { return GetLeft (ViewOf (page)); }
int CStaff::GetRight (const CPage* page) const { return GetRight (ViewOf (page)); }
TRect CStaff::GetRect (const CPage* page) const { return GetRect (ViewOf (page)); }
bool CStaff::HitTest (const CPage* page, const int* pt, int* pStaff, int* pKind) const { return HitTest (ViewOf (page), pt, pStaff, pKind); }
TRect CStaff::GetIndicatorRect (const CPage* page, int kind) const { return GetIndicatorRect (ViewOf (page), kind); }

