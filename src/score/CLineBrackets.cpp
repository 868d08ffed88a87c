/*
 * Keeps the brackets and braces that group a system's staves, and sizes, draws and hit-tests them
 * together with the name column to their left. A group lives in one of four slots of its first
 * staff, with a span that counts the staves below it; staves further down may hold a type 7 marker
 * in the same slot. The editing methods keep spans and markers in step with staff changes:
 * RemoveStaffBrackets runs before a staff leaves its place, JoinBrackets or JoinAdjacentBracket
 * after it has its new index. CalcNameWidth turns the slots and names into m_bracketWidth,
 * m_nameOffset and m_nameColumn, and HitTestGroupName relies on that offset.
 */
#include "score/CLine.h"
#include "score/HollywoodLines.h"
#include <algorithm>
#include "app/TEngraverSettings.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "drawing/MeasureGraphics.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"

namespace
{
// Type 0 is a free slot and type 7 a marker under another staff's group, so neither has a span of
// its own to follow.
bool IsBracketGroup (const TBracket& b) { return b.type != 0 && b.type != 7; }

// Offsets are negative because brackets stand left of the staves. SetBracket adds these to the
// offset of the next inner bracket, and HitTestBracket falls back on them for a group stored with
// width 0.
void TypeDefaults (int type, int* width, int* hOffset)
{
    switch (type)
    {
        case 1: *width = 125; *hOffset = -130; break;
        case 4: *width = 64; *hOffset = -16; break;
        default: *width = 80; *hOffset = -80; break;
    }
}

// The width and offset are copied so that a nested group starting on a marked staff can read how
// far out the enclosing one already reaches.
TBracket Marker (const TBracket& group)
{
    TBracket m {};
    m.type = 7;
    m.width = group.width;
    m.hOffset = group.hOffset;
    return m;
}
} // namespace

// A slot counts as used when a group stored at or above the staff reaches down to it: one at staff
// 1 with span 2 takes its slot for staves 1, 2 and 3.
int CLine::GetFreeBracketSlot (int staff) const
{
    bool used[4] {};
    for (int i = 0; i < m_numStaves - 1; ++i)
    {
        const CStaff* s = GetStaff (i);
        for (int k = 0; k < 4; ++k)
        {
            const TBracket& b = s->m_brackets[k];
            if (IsBracketGroup (b) && i <= staff && staff <= i + b.staffSpan)
                used[k] = true;
        }
    }
    for (int k = 0; k < 4; ++k)
        if (! used[k])
            return k;
    return -1;
}

bool CLine::IsInBracket (int staff) const
{
    // Groups only extend downwards from the staff that stores them, so the search can stop at the
    // staff itself.
    for (int i = 0; i < m_numStaves - 1 && i <= staff; ++i)
        for (const TBracket& b : GetStaff (i)->m_brackets)
            if (IsBracketGroup (b) && staff <= i + b.staffSpan)
                return true;
    return false;
}

// Goes from the top staff down and takes the first one whose shortest group reaches the given
// staff.
bool CLine::FindBracketSpan (int staff, int* pFirst, int* pLast) const
{
    for (int i = 0; i < m_numStaves; ++i)
    {
        int end = 0x7fff;
        for (const TBracket& b : GetStaff (i)->m_brackets)
            if (IsBracketGroup (b))
                end = std::min (end, i + b.staffSpan);
        // Written for each staff passed, so *pLast means something only when the method returns
        // true; otherwise it may hold 0x7fff or the end of an unrelated group.
        if (pLast != nullptr)
            *pLast = end;
        if (end != 0x7fff && i <= staff && staff <= end)
        {
            if (pFirst != nullptr)
                *pFirst = i;
            return true;
        }
    }
    return false;
}

bool CLine::SetBracket (int type, int first, int last)
{
    if (first < 0 || last >= m_numStaves || first > last)
        return false;
    if (type == 127)
    {
        // The flag ties a staff to the one below it, so the last staff's own flag is left as it
        // was.
        for (int i = first; i < last; ++i)
            GetStaff (i)->m_flags |= CStaff::kConnected;
        // Cuts the tie from the staff above, so that the joined run really begins at first.
        if (first > 0)
            GetStaff (first - 1)->m_flags &= (uint16_t) ~CStaff::kConnected;
    }
    else
    {
        const int slot = GetFreeBracketSlot (first);
        if (slot < 0)
            return false;
        // Places the new group outside the one in the slot before it. With type 1 over staves 0 to
        // 3 in slot 0 (offset -130), a type 4 group over staves 1 to 2 gets slot 1, reads -130
        // from staff 1's marker and ends up at -130 - 16 = -146.
        int base = 0;
        if (slot > 0)
            base = GetStaff (first)->m_brackets[slot - 1].hOffset;
        else
            for (int i = 0; i < m_numStaves; ++i)
            {
                const TBracket& b = GetStaff (i)->m_brackets[0];
                if (b.type != 0 && i <= first && first <= i + b.staffSpan)
                    base = std::min<int> (base, b.hOffset);
            }
        int width = 0, add = 0;
        TypeDefaults (type, &width, &add);
        TBracket g {};
        g.type = (uint8_t) type;
        // The span leaves out the first staff: staves 2 to 5 give 3, a single staff gives 0. With
        // at most kMaxStaves (128) staves it fits in a byte.
        g.staffSpan = (uint8_t) (last - first);
        g.width = (int16_t) width;
        g.hOffset = (int16_t) (base + add);
        GetStaff (first)->m_brackets[slot] = g;
        for (int i = first + 1; i < last; ++i)
            GetStaff (i)->m_brackets[slot] = Marker (g);
    }
    return true;
}

void CLine::SetBracket (const TLayoutContext& lc, int type, int first, int last)
{
    if (SetBracket (type, first, last))
        CalcNameWidth (lc);
}

// Must run while the staff is still at its old index, since the covering groups are found by
// comparing indexes with their spans.
void CLine::RemoveStaffBrackets (int staff)
{
    for (int i = 0; i < m_numStaves; ++i)
    {
        CStaff* s = GetStaff (i);
        for (int k = 0; k < 4; ++k)
        {
            TBracket& b = s->m_brackets[k];
            if (! IsBracketGroup (b) || staff < i || staff > i + b.staffSpan)
                continue;
            // A group of this staff alone disappears and the outer slots move in by one; k steps
            // back because slot k now holds what was in k + 1.
            if (b.staffSpan == 0)
            {
                for (int j = k; j < 3; ++j)
                    s->m_brackets[j] = s->m_brackets[j + 1];
                s->m_brackets[3] = TBracket {};
                --k;
                continue;
            }
            --b.staffSpan;
            // When the group's first staff goes, the next staff takes over the already shortened
            // group. A group at staff 2 with span 2 passes to staff 3 with span 1, which still
            // ends at staff 4. The loop then reaches staff 3 but skips the group, as it starts
            // below the removed staff.
            if (i == staff && staff + 1 < m_numStaves)
                GetStaff (staff + 1)->m_brackets[k] = b;
        }
    }
}

// Decides by the new position which groups take the moved staff in: one it landed inside, one
// starting just below it after a move up, or one ending just above it after a move down.
void CLine::JoinBrackets (int n, bool bMovedUp)
{
    RenumberStaves();
    CStaff* sn = GetStaff (n);
    if (sn == nullptr)
        return;
    // Drops what the staff carried from its old place; RemoveStaffBrackets has already handed its
    // groups to the staves left behind.
    for (TBracket& b : sn->m_brackets)
        b.type = 0;
    for (int i = 0; i < m_numStaves - 1; ++i)
    {
        if (i == n)
            continue;
        CStaff* s = GetStaff (i);
        for (int k = 0; k < 4; ++k)
        {
            TBracket& b = s->m_brackets[k];
            if (! IsBracketGroup (b))
                continue;
            // Landed inside: the group grows by one to keep its old last staff, which the
            // insertion pushed down. A group at 1 with span 2 and a staff arriving at 3 becomes
            // span 3, covering 1 to 4.
            if (i <= n && n <= i + b.staffSpan)
            {
                ++b.staffSpan;
                sn->m_brackets[k] = Marker (b);
            }
            else if (bMovedUp && i == n + 1)
            {
                // The moved staff becomes the group's first staff, so the whole record goes up to
                // it. The copy is needed because b refers to the slot that is then overwritten
                // with a marker.
                TBracket g = b;
                ++g.staffSpan;
                sn->m_brackets[k] = g;
                b = Marker (g);
            }
            else if (! bMovedUp && i + b.staffSpan == n - 1)
            {
                ++b.staffSpan;
                sn->m_brackets[k] = Marker (b);
            }
        }
    }
    RenumberStaves();
}

// Takes a new staff into the groups that touch it on one side: with bBelow those ending at n - 1,
// otherwise those starting at n + 1, whose record moves up to the new staff.
void CLine::JoinAdjacentBracket (int n, bool bBelow)
{
    CStaff* sn = GetStaff (n);
    if (sn == nullptr)
        return;
    for (TBracket& b : sn->m_brackets)
        b.type = 0;
    for (int i = 0; i < m_numStaves - 1; ++i)
    {
        if (i == n)
            continue;
        CStaff* s = GetStaff (i);
        for (int k = 0; k < 4; ++k)
        {
            TBracket& b = s->m_brackets[k];
            if (! IsBracketGroup (b))
                continue;
            if (! bBelow && i == n + 1)
            {
                TBracket g = b;
                ++g.staffSpan;
                sn->m_brackets[k] = g;
                b = Marker (g);
            }
            else if (bBelow && i + b.staffSpan == n - 1)
            {
                ++b.staffSpan;
                sn->m_brackets[k] = Marker (b);
            }
        }
    }
    RenumberStaves();
}

bool CLine::FindGroupName (int staff, int* pIndex) const
{
    // System 0 shows full names; later systems show group names only if abbreviations are switched
    // on as well.
    if (m_pScore == nullptr || ! m_pScore->m_bShowGroupNames || (m_number != 0 && ! m_pScore->m_bShowGroupAbbr))
        return false;
    std::vector<TGroupName> groups;
    m_pScore->GetGroupNames (&groups);
    for (int i = 0; i < (int) groups.size(); ++i)
        if (groups[(size_t) i].topTrack <= staff && staff <= groups[(size_t) i].bottomTrack)
        {
            if (pIndex != nullptr)
                *pIndex = i;
            return true;
        }
    return false;
}

void CLine::CalcNameWidth (const TLayoutContext& lc)
{
    // measured as this system's page shows it, in its score's scale
    CArtist& artist = *lc.artist;
    TMeasuring measuring (&artist);
    artist.PushFont();
    const bool firstSystem = m_number == 0;
    const bool rightJustify = m_pScore != nullptr && m_pScore->m_bRightJustifyTrackNames;
    if (m_pScore != nullptr)
    {
        TFontInfo font {};
        m_pScore->GetTrackNameFont (&font);
        font.size = (int16_t) m_pScore->ScaleToScreen (font.size);
        artist.SetFontInfo (font);
    }
    // A text's width in page units; a negative offset moves it out and, centred, widens both sides.
    auto measured = [&] (int pixels, int off) {
        // Example: a text 300 wide with offset -20 needs 320 right-justified but 340 centred. The
        // centre then lies 170 from the brackets, and the shifted text reaches 170 + 20 + 150 =
        // 340.
        int w = PixelsToPage16 (m_pScore, pixels);
        if (off < 0)
            w -= rightJustify ? off : 2 * off;
        return w;
    };

    int textW = 0;
    bool hasGroups = false;
    m_bracketWidth = 0;
    if (m_pScore != nullptr && m_pScore->m_bShowGroupNames && (firstSystem || m_pScore->m_bShowGroupAbbr))
    {
        std::vector<TGroupName> groups;
        m_pScore->GetGroupNames (&groups);
        for (const auto& g : groups)
        {
            const bool useName = firstSystem || g.abbr.isEmpty();
            const juce::String text = useName ? g.name : g.abbr;
            const int off = useName ? g.nameHOffset : g.abbrHOffset;
            textW = std::max (textW, measured (artist.GetStrWidth (text), off));
            hasGroups = true;
        }
    }

    for (int i = 0; i < m_numStaves; ++i)
    {
        CStaff* s = GetStaff (i);
        const CTrack* t = GetTrack (i);
        const bool multiStaff = t != nullptr && t->GetNumStaves() > 1;
        int16_t extent = 100;
        for (const TBracket& b : s->m_brackets)
        {
            if (! IsBracketGroup (b))
            {
                // A track with several staves reserves room for its brace even where no group is
                // set.
                if (multiStaff)
                    m_bracketWidth = std::max (m_bracketWidth, 135);
                continue;
            }
            // The distance from the staves to the bracket's outer side: width 80 at offset -80
            // gives 160, and a second one outside it at -160 gives 240.
            const int v = b.width - b.hOffset;
            extent = (int16_t) std::max<int> (extent, v);
            m_bracketWidth = std::max (m_bracketWidth, v);
        }
        if (s->m_bracketExtent != extent) // a staff already measured is only read
            s->m_bracketExtent = extent;
        // the track's own flag first: on most systems most tracks show no name, and every
        // system of a wide score comes here for each track
        const int shown = firstSystem ? CTrack::kShowName : CTrack::kShowAbbr;
        // A staff inside a named group adds no width for its track name, as the group's name
        // stands there instead.
        if (t == nullptr || (t->m_flags & shown) == 0 || ! IsStaffVisible (i) || FindGroupName (i, nullptr))
            continue;
        juce::String text = firstSystem ? t->GetName (false) : t->GetAbbr (false);
        if (text.isEmpty())
            continue;
        // centred names leave their bracketed part to the right of the staff
        if (! rightJustify && text.containsChar ('[') && text.containsChar (']'))
            text = text.upToFirstOccurrenceOf ("[", false, false).trimEnd();
        // A backslash in a name separates its lines, so the widest line counts rather than the
        // whole string.
        juce::StringArray lines;
        lines.addTokens (text, "\\", "");
        int widest = 0;
        for (const auto& line : lines)
            widest = std::max (widest, artist.GetStrWidth (line));
        textW = std::max (textW, measured (widest, t->GetLabelHOffset (firstSystem)));
    }
    artist.PopFont();

    // The gap between brackets and names is added only when there is text to keep apart.
    if (textW != 0 && lc.engraver != nullptr)
        m_bracketWidth += lc.engraver->bracketToName;
    const int nw = m_bracketWidth;
    // The distance from the staves to the text's anchor: its right edge when right-justified, its
    // centre otherwise.
    m_nameOffset = rightJustify ? nw : nw + textW / 2;
    if (hasGroups)
    {
        textW += 200;
        m_nameOffset += 200;
    }
    const int total = nw + textW;
    // A column of -1 has not been measured yet, so the system's offset gives up the room once: 500
    // with a total of 320 becomes 180, and a total of 600 stops at 0. Later calls find a real
    // width and leave the offset alone.
    if (m_nameColumn == -1)
        m_hOffset = m_hOffset - total > 0 ? m_hOffset - total : 0;
    m_nameColumn = total;
    if (m_pScore != nullptr && ! m_pScore->IsScrollMode())
        UpdateGeometry (lc);
}

// The slot's type is not checked here, so callers pass one that holds a group. The staff's
// m_number must be current, because the span is counted from it.
TRect CLine::GetBracketRect (CArtist& artist, const CStaff* staff, int slot) const
{
    TRect r {};
    if (staff == nullptr || slot < 0 || slot > 3)
        return r;
    const TBracket& b = staff->m_brackets[slot];
    const int from = staff->m_number, to = std::min<int> (m_numStaves - 1, from + b.staffSpan);
    int first = -1, last = -1;
    for (int i = from; i <= to; ++i)
        if (IsStaffVisible (i))
        {
            if (first < 0)
                first = i;
            last = i;
        }
    // A group of several staves with just one of them visible gets no rectangle, while a one-staff
    // group keeps its own.
    if (first < 0 || (first == last && b.staffSpan != 0))
        return r;
    const CStaff* f = GetStaff (first);
    const CStaff* l = GetStaff (last);
    const int top = f->GetTopLineY (GetPage(), -1) + f->UnitsToScreen (m_pScore, b.topVOffset, 0);
    const int bottom = l->GetBottomLineY (GetPage(), -1) + f->UnitsToScreen (m_pScore, b.botVOffset, 0);
    // Offsets that cross over give height 0 rather than a negative one, and DrawBracket then
    // paints nothing.
    r.y = std::min (top, bottom);
    r.h = bottom - r.y;
    // measured on the measuring graphics, whatever the artist draws on
    TMeasuring measuring (&artist);
    artist.PushFont();
    const bool brace = b.type == 1;
    const int code = brace ? 0xE000 : 0xE034;
    // A brace is scaled to the height it spans (199 pixels give size 50), other types to the
    // staff's music font.
    const float size = brace ? (float) ((r.h + 1) / 4) : (float) (int) staff->GetMusicFontSize (m_pScore, 0);
    const int xOff = brace ? b.hOffset : b.type == 4 ? (int) ((double) b.hOffset - 24.0) : b.hOffset - 32;
    int x = f->GetLeft (GetPage()) + staff->UnitsToScreen (m_pScore, xOff, 0);
    artist.UseMusicFont (-1, size);
    int w = artist.GetGlyphWidth (code) + 1;
    artist.PopFont();
    if (b.type == 4)
        w = (int) (w * 1.5);
    else if (brace)
    {
        const float space = std::max (f->GetSpaceSize (m_pScore, 0), l->GetSpaceSize (m_pScore, 0));
        // Caps the brace at 1.75 staff spaces, since its font size, and with it the glyph's width,
        // grows with the height of the group.
        w = (int) std::min (w * 1.5f, 1.75f * space);
        if (slot > 0)
            x -= staff->UnitsToScreen (m_pScore, 16, 0);
    }
    // The width fixes the right edge and the glyph extends left from there. A default bracket with
    // offset -80 and width 80 ends 32 units left of the staff, because of the 32 taken off above.
    r.x = x - w + staff->UnitsToScreen (m_pScore, b.width, 0);
    r.w = w;
    return r;
}

void CLine::DrawBracket (const TDrawContext& dc, const CStaff* staff, int slot) const
{
    const TRect r = GetBracketRect (*dc.artist, staff, slot);
    if (r.w <= 0 || r.h <= 0)
        return;
    const TBracket& b = staff->m_brackets[slot];
    if (b.type == 1)
    {
        dc.artist->DrawBrace (r.x, r.y, r.y + r.h, r.w);
        return;
    }
    // the staff that gives the size: this one unless it is hidden
    const CStaff* sizing = staff;
    for (int i = staff->m_number; i < m_numStaves; ++i)
    {
        sizing = GetStaff (i);
        if (sizing->IsVisibleFlag() || (GetTrack (i) != nullptr && ! GetTrack (i)->IsHiddenInScore()))
            break;
    }
    dc.artist->PushFont();
    dc.artist->UseMusicFont (-1, sizing->GetMusicFontSize (dc.score, 0));
    // The extra staff line thickness carries the bracket over the bottom line, whose position
    // alone sets the rectangle's end.
    const float height = (float) r.h + sizing->PageToPixelsF (m_pScore, dc.engraver->staffLineUnits, 0);
    const float x = (float) r.x, y = (float) r.y;
    if (b.type == 4)
    {
        const float t = sizing->UnitsToScreen16 (m_pScore, 0, 1.0f);
        dc.artist->DrawBarline (0, 0, x, y, y + height, t);
        dc.artist->DrawHLine (0, x, y, x + (float) r.w + t, t);
        // Raised by its own thickness so that the lower hook ends with the vertical line instead
        // of below it.
        dc.artist->DrawHLine (0, x, y + height - t + 1.0f, x + (float) r.w + t, t);
    }
    else
    {
        const float t = sizing->UnitsToScreen16 (m_pScore, 0, 0.75f);
        dc.artist->DrawBarline (8, 0, x, y, y + height, t);
        if (b.type == 2)
        {
            dc.artist->DrawGlyph (0xE003, x, y);
            dc.artist->DrawGlyph (0xE004, x, y + height);
        }
    }
    dc.artist->PopFont();
}

// Tests the stored width and offset, not the drawn glyph, so it needs no artist. Where brackets
// overlap, the upper staff and then the lower slot wins.
int CLine::HitTestBracket (TPoint pt, int* pLevel, int* pBelow) const
{
    if (m_pScore == nullptr)
        return -1;
    CScore* score = m_pScore;
    auto P = [score] (int v) { return (int) score->PageToScreen ((float) v); };
    for (int i = 0; i < m_numStaves; ++i)
    {
        CStaff* st = GetStaff (i);
        if (st == nullptr || ! IsStaffVisible (i))
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const TBracket& b = st->m_brackets[k];
            if (! IsBracketGroup (b))
                continue;
            int width = b.width, hOffset = b.hOffset;
            if (width == 0)
                TypeDefaults (b.type, &width, &hOffset);
            CStaff* last = GetStaff (std::min (m_numStaves - 1, i + b.staffSpan));
            const int x0 = st->GetLeft (GetPage()) + P (hOffset);
            const int top = st->GetTopLineY (GetPage(), -1) - P (b.topVOffset);
            const int bottom
                = (last != nullptr ? last->GetBottomLineY (GetPage(), -1) : st->GetBottomLineY (GetPage(), -1)) + P (b.botVOffset);
            // At least one pixel wide, so that a bracket can still be hit at a small zoom.
            if (pt.x >= x0 && pt.x < x0 + std::max (1, P (width)) && pt.y >= top && pt.y <= bottom)
            {
                *pLevel = k;
                // Starts at the bracket's own staff and steps down while a staff's top line is
                // above the point; it stops at the last staff even if the point is lower still.
                int below = i;
                while (below < m_numStaves - 1 && GetStaff (below)->GetTopLineY (GetPage(), -1) < pt.y)
                    ++below;
                *pBelow = below;
                return i;
            }
        }
    }
    return -1;
}

int CLine::HitTestLargeMeter (TPoint pt, THitInfo& info) const
{
    return HitTestHollywoodLine (const_cast<CLine&> (*this), pt, info);
}

// Uses the same font and scale as CalcNameWidth, which must have run before, because the text's
// position is worked out from m_nameOffset.
int CLine::HitTestGroupName (CArtist& artist, TPoint pt) const
{
    if (m_pScore == nullptr || ! m_pScore->m_bShowGroupNames || (m_number != 0 && ! m_pScore->m_bShowGroupAbbr))
        return -1;
    std::vector<TGroupName> groups;
    m_pScore->GetGroupNames (&groups);
    CScore* score = m_pScore;
    CPage* page = score->GetPage (m_pageNumber);
    auto P = [page, score] (int v) { return page != nullptr ? page->PageToPixels16 (page->m_pScore, v) : (int) score->PageToScreen ((float) v); };
    artist.PushFont();
    TFontInfo font {};
    score->GetTrackNameFont (&font);
    font.size = (int16_t) score->ScaleToScreen (font.size);
    artist.SetFontInfo (font);
    const int x = (page != nullptr ? page->PageXToScreen (m_xPos) : m_xPos) - P (m_nameOffset);
    int found = -1;
    // The loop ends through found instead of returning, so the pushed font is popped on a hit too.
    for (int gi = 0; gi < (int) groups.size() && found < 0; ++gi)
    {
        const TGroupName& g = groups[(size_t) gi];
        // A group may name tracks beyond this system's staves; it is clipped to those present and
        // skipped when none remain.
        const int first = std::max (0, g.topTrack), last = std::min<int> (g.bottomTrack, m_numStaves - 1);
        if (first > last)
            continue;
        const bool firstSystem = m_number == 0;
        const juce::String text = firstSystem || g.abbr.isEmpty() ? g.name : g.abbr;
        const int w = artist.GetStrWidth (text);
        const int dx = firstSystem ? g.nameHOffset : g.abbrHOffset, dy = firstSystem ? g.nameVOffset : g.abbrVOffset;
        const int top = GetStaff (first)->GetTopLineY (page, -1), bottom = GetStaff (last)->GetBottomLineY (page, -1);
        const int cy = top + (bottom - top) / 2 + P (dy);
        const int left = score->m_bRightJustifyTrackNames ? x + P (dx) - w : x + P (dx) - w / 2;
        // The band reaches one font size above and below the centre: size 20 around y 300 accepts
        // 280 to 319.
        if (pt.x >= left && pt.x < left + w && pt.y >= cy - font.size && pt.y < cy + font.size)
            found = gi;
    }
    artist.PopFont();
    return found;
}
