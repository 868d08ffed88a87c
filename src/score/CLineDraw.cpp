/*
 * Paints one system of the score: its left edge, group and track names, brackets, braces, staves,
 * opening meters, and the Hollywood line that runs vertically between meter signatures.
 * CLine::Draw sets the order and hands the staves one by one to the helpers. Horizontal positions
 * are kept in page units and become view pixels through the page in the draw context. Bit 0 of a
 * staff's m_flags carries the result of the clip test through the loop and on to the Hollywood
 * line after it. Drawing and hit testing of that line share one geometry and one walk over the
 * staves, so a change to either helper affects both.
 */
#include "score/CLine.h"
#include <algorithm>
#include "score/CPage.h"
#include "score/ScoreGlobals.h"

// The key stands after the start gap and the clefs, so the result depends on the widths
// CalcStartSymbols last stored. With a null page the sum comes back in page units, unscaled.
int CLine::GetKeyX (const CPage* page) const
{
    const int x = m_xPos + m_startGap + m_clefWidth;
    return page != nullptr ? page->PageXToScreen (x) : x;
}

// Adds the key width to the place GetKeyX finds. A system without a key has m_keyWidth 0, and then
// both methods give the same x.
int CLine::GetMeterX (const CPage* page) const
{
    const int x = m_xPos + m_startGap + m_clefWidth + m_keyWidth;
    return page != nullptr ? page->PageXToScreen (x) : x;
}

#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/PageDrawState.h"
#include "score/TLayoutContext.h"
#include "score/HollywoodLines.h"
#include "score/TMeter.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"

namespace
{
// A missing track counts as shown, a missing staff does not.
bool Shown (const CStaff* st, const CTrack* tr) { return st != nullptr && st->IsVisibleFlag() && (tr == nullptr || ! tr->IsHiddenInScore()); }

// The named group of the active score that holds the track, or none.
bool FindGroup (int track, TGroupName& out)
{
    // The first group whose range holds the track wins. When the result is false, out is left as
    // the caller passed it.
    if (gActiveScore == nullptr)
        return false;
    std::vector<TGroupName> groups;
    gActiveScore->GetGroupNames (&groups);
    for (const auto& g : groups)
        if (track >= g.topTrack && track <= g.bottomTrack)
        {
            out = g;
            return true;
        }
    return false;
}

// The same rule as Shown, reached by index: line and score are asked for staff and track i, so
// both must use the same numbering.
bool LineStaffShown (CScore* score, const CLine* line, int i)
{
    CStaff* st = line->GetStaff (i);
    CTrack* tr = score->GetTrack (i);
    return st != nullptr && st->IsVisibleFlag() && (tr == nullptr || ! tr->IsHiddenInScore());
}
} // namespace

// Draws from back to front: edge and group names first, then for each staff its brackets, tuning,
// name, brace, body and start symbols. Several steps come before the clip test because they stand
// outside the staff's own box and would vanish when just the margin is repainted.
void CLine::Draw (const TDrawContext& dc)
{
    CScore* score = m_pScore;
    if (score == nullptr || m_pStaves == nullptr)
        return;
    // The clip grows by four spacings on every side. With m = 10, a clip at x 100 and 200 wide
    // becomes x 60 and 280 wide, so a staff whose symbols reach out of its box is still repainted.
    const int m = (int) score->PageToScreen ((float) m_maxSpacing);
    TRect C = dc.clip;
    C.x -= 4 * m;
    C.y -= 4 * m;
    C.w = std::max (0, C.w + 8 * m);
    C.h = std::max (0, C.h + 8 * m);
    if (score->m_bLeftEdge)
        DrawLeftEdge (dc);
    // The first system shows group names whenever they are on; later systems need the abbreviation
    // switch as well.
    if (score->m_bShowGroupNames && (m_number == 0 || score->m_bShowGroupAbbr))
        DrawGroupNames (dc);
    // With handles shown, the room the system's items take is framed as a layout aid.
    if (score->GetCursor().m_bShowHandles != 0 && ! dc.IsPrinting() && ! dc.previewOpen
        && dc.mode != TDrawMode::kPageImage && ! dc.playing)
    {
        TRect e;
        GetExtentRect (LayoutContextOf (score, dc.artist, {}), &e);
        const int r[4] = { e.x, e.y, e.w, e.h };
        dc.artist->SaveState();
        dc.artist->SetColour (juce::Colours::skyblue);
        dc.artist->FrameRect (r, 1.0f);
        dc.artist->RestoreState();
    }
    const bool bLabel = ! dc.IsPrinting() && score->GetMainScore() == nullptr && dc.prefs.showSecondaryNames
                        && score->GetNumTracks() > 1;
    CStaff* const top = GetStaff (0);
    CBar* const first = GetFirstBar();
    if (top != nullptr)
        dc.artist->UseMusicFont (-1, top->GetMusicFontSize (dc.score, 0));
    for (int i = 0; i < m_numStaves; ++i)
    {
        CStaff* st = GetStaff (i);
        CTrack* tr = score->GetTrack (i);
        if (st == nullptr)
            continue;
        // Bit 0 is cleared here, set again when the staff meets the clip, and read after the loop.
        // Without the reset, a mark from an earlier paint would make the staff look painted now.
        st->m_flags &= (uint16_t) ~1;
        // staves keep no tablature size in files: the track's is the one in force
        if (tr != nullptr)
            st->m_tablatureSize = tr->m_tablatureSize;
        dc.artist->SetColorIndex (0);
        // A staff has four bracket slots. Type 0 marks an empty one, and type 7 is not drawn here.
        for (int k = 0; k < 4; ++k)
            if (st->m_brackets[k].type != 0 && st->m_brackets[k].type != 7)
                DrawBracket (dc, st, k);
        // the tuning stands above the staff, outside the box that decides the staff's repaint
        if (m_number == 0 && tr != nullptr && (tr->m_staffFlags & CTrack::kShowTuning) != 0 && ! tr->IsHiddenInScore()
            && st->IsVisibleFlag())
        {
            // The context is copied so that its staff can be set for this call without changing dc
            // for the staves that follow.
            TDrawContext sc = dc;
            sc.staff = st;
            st->DrawTuning (sc, *tr);
        }
        // Scroll mode overrides the staff's own visible flag but not a track hidden in the score.
        if (! ((st->IsVisibleFlag() || score->IsScrollMode()) && (tr == nullptr || ! tr->IsHiddenInScore())))
            continue;
        DrawTrackName (dc, tr, st, bLabel);
        // The staff's box is widened by two spacings on each side before it meets the clip, which
        // was itself widened by four.
        TRect r = st->GetRect (dc.page);
        r.x -= 2 * m;
        r.y -= 2 * m;
        r.w = std::max (0, r.w + 4 * m);
        r.h = std::max (0, r.h + 4 * m);
        if (MeetsClip (r, C))
            st->m_flags |= 1;
        // When the first measure has a Hollywood meter, a staff outside the clip still gets as far
        // as its brace; the second test of bit 0 then stops it before its body is drawn.
        const bool hollywood = first != nullptr && (first->m_meter.flags & TMeter::kHollywood) != 0;
        if ((st->m_flags & 1) == 0 && ! hollywood)
            continue;
        // Tracks of two or three staves get a brace. Outside scroll mode it is skipped once the
        // system's left end lies at or before the widened clip's left edge.
        if (tr != nullptr && (tr->m_trackType == CTrack::kTwoStaves || tr->m_trackType == CTrack::kThreeStaves)
            && ((dc.page != nullptr ? dc.page->PageXToScreen (m_xPos) : m_xPos) > C.x || score->IsScrollMode()))
            DrawTrackBrace (dc, tr, st);
        if ((st->m_flags & 1) == 0)
            continue;
        TDrawContext sc = dc;
        sc.staff = st;
        st->Draw (sc);
        if (! dc.IsPrinting() && ! dc.previewOpen && dc.mode != TDrawMode::kPageImage)
            DrawTrackState (sc, tr, st);
        DrawStartSymbols (sc, st);
    }
    // the first measure's Hollywood line, when a staff was painted and its signature is in view
    bool any = false;
    // One staff marked in the loop is enough. The line spans several staves, so it is painted
    // once, after them, and lies on top of them.
    for (int i = 0; i < m_numStaves && ! any; ++i)
        any = GetStaff (i) != nullptr && (GetStaff (i)->m_flags & 1) != 0;
    // The meter's x is compared with the widened clip, so the line is left out when the signature
    // lies to the left of what is repainted.
    if (first != nullptr && any && (first->m_meter.flags & TMeter::kHollywood) != 0 && ! score->IsScrollMode() && GetMeterX (dc.page) > C.x)
        DrawHollywoodLine (dc, *this, *first);
}

// Places the brace to the left of the system's start, then looks for brackets that would collide
// with it. The height comes from the track's staff, the width is 1.3 staff spaces.
void CLine::DrawTrackBrace (const TDrawContext& dc, const CTrack* track, const CStaff* staff) const
{
    // Results below 2, zero included, become 1, so the extra length added at the lower end of the
    // brace never disappears at small scales.
    int t = staff->UnitsToScreen (m_pScore, 16, 0);
    if (t < 2)
        t = 1;
    const float space = staff->GetSpaceSize (dc.score, 0);
    const int width = (int) (space * 1.3f);
    const int x0 = (dc.page != nullptr ? dc.page->PageXToScreen (m_xPos) : m_xPos) - staff->UnitsToScreen (m_pScore, 136, 0);
    const int top = staff->GetTopLineY (dc.page, -1), bottom = top + staff->GetHeight (dc.page, -1);
    int x = x0;
    // a bracket already standing where the brace goes pushes it further left
    int counted = 0, span = 0;
    // Looks at this staff and those above it, since a bracket is stored on its top staff and
    // reaches staffSpan staves down. For staff 3, a bracket on staff 1 with span 2 counts (1 + 2 =
    // 3), one with span 1 does not. Every staff up to this one must exist, as sj is used without a
    // null test.
    for (int j = 0; j <= staff->m_number && j < m_numStaves; ++j)
    {
        const CStaff* sj = GetStaff (j);
        for (int k = 0; k < 4; ++k)
        {
            const TBracket& b = sj->m_brackets[k];
            if (b.type == 0 || j + b.staffSpan < staff->m_number)
                continue;
            ++counted;
            span = b.staffSpan;
            const TRect r = GetBracketRect (*dc.artist, sj, k);
            // Both overlaps must be positive for a collision. A bracket that merely touches the
            // brace's box gives 0 and leaves the brace where it is.
            const int ow = std::min (r.x + r.w, x0 + width) - std::max (r.x, x0);
            const int oh = std::min (r.y + r.h, bottom) - std::max (r.y, top);
            if (ow > 0 && oh > 0)
                x = std::max (r.x, x0) - width;
        }
    }
    (void) track;
    // With span 0 the one bracket found must sit on this very staff. It already marks the track,
    // so the brace is left out.
    if (counted == 1 && span == 0)
        return;
    // When one of the track's first two staves is hidden, the brace is not printed, and on screen
    // it takes colour 10 instead of the normal one.
    if (staff->m_staffHidden[0] != 0 || staff->m_staffHidden[1] != 0)
    {
        if (dc.IsPrinting())
            return;
        dc.artist->SetColorIndex (10);
    }
    dc.artist->DrawBrace (x, staff->GetTopLineY (dc.page, -1), staff->GetBottomLineY (dc.page, 1) + t, width);
    dc.artist->SetColorIndex (0);
}

// Shows one badge above the staff for the track's solo or mute state. The tests run from strongest
// to weakest: whole track solo, a solo voice, whole track muted, a muted voice. A track with both
// a solo and a mute therefore shows the solo.
void CLine::DrawTrackState (const TDrawContext& dc, CTrack* track, CStaff* staff)
{
    if (track == nullptr || staff == nullptr)
        return;
    juce::String text;
    int colour = 3;
    // One lambda serves both questions, with solo choosing which state is read. Voices run from 0
    // to 7; the calls outside it pass -1 for the track as a whole.
    auto anyVoice = [track] (bool solo) {
        for (int v = 0; v < 8; ++v)
            if (solo ? track->IsSoloed (v) : track->IsMuted (v))
                return true;
        return false;
    };
    if (track->IsSoloed (-1))
        text = "S";
    else if (anyVoice (true))
        text = "Sv";
    else if (track->IsMuted (-1))
        text = "M", colour = 2;
    else if (anyVoice (false))
        text = "Mv", colour = 2;
    else
        return;
    dc.artist->PushFont();
    dc.artist->SaveState();
    dc.artist->SetColorIndex (colour);
    const float space = staff->GetSpaceSize (dc.score, 0);
    // The box is as high as the label font plus 4 units and ends at the staff's top, so both it
    // and the text scale with the staff.
    const int h = (int) staff->UnitsToScreen16 (m_pScore, 0, (float) (gLabelFont.size + 4));
    const TRect r = staff->GetRect (dc.page);
    const int box[4] = { r.x, r.y - h, (int) (space * 2.5f), h };
    dc.artist->FillRoundRect (box, 3.0f);
    dc.artist->SetColorIndex (25);
    dc.artist->FrameRectInset (box, 3.0f, 1.0f);
    TFontInfo font = gLabelFont;
    font.size = (int16_t) staff->UnitsToScreen16 (m_pScore, 0, (float) gLabelFont.size);
    dc.artist->SetFontInfo (font);
    dc.artist->TextCenter (text, (float) box[0] + (float) box[2] / 2.0f, (float) (box[1] + box[3]) - staff->UnitsToScreen16 (m_pScore, 0, 2.0f));
    dc.artist->RestoreState();
    dc.artist->PopFont();
}

// Draws the line that joins the staves at the system's left end. It runs from the first shown
// staff to the last, but starts lower when the top staves do not take part in barlines.
void CLine::DrawLeftEdge (const TDrawContext& dc)
{
    CScore* score = m_pScore;
    const float s = score->PageToScreen ((float) m_maxSpacing);
    const int x = dc.page != nullptr ? dc.page->PageXToScreen (m_xPos) : m_xPos;
    int first = -1, last = -1;
    for (int i = 0; i < m_numStaves; ++i)
        if (LineStaffShown (score, this, i))
        {
            if (first < 0)
                first = i;
            last = i;
        }
    // With no staff shown, staff 0 stands in for both ends so that the calls below have a staff to
    // measure.
    if (first < 0)
        first = last = 0;
    int top = GetStaff (first)->GetTopLineY (dc.page, -1);
    const int bottom = GetStaff (last)->GetBottomLineY (dc.page, -1);
    top = std::min (top, bottom);
    int h = bottom - top;
    const float t = PageToPixelsF (m_pScore, dc.engraver->barLineUnits);
    int y = top;
    int k = 0;
    // Moves the start down to the first staff that draws barlines and shortens the height by the
    // same step, which keeps the lower end fixed. With top 100 and height 400, a next staff at 220
    // gives y 220 and height 280, still ending at 500.
    if ((GetStaff (0)->m_flags & CStaff::kDrawBarline) == 0)
    {
        while (k + 1 < m_numStaves)
        {
            ++k;
            const int y2 = GetStaff (k)->GetTopLineY (dc.page, -1);
            h = std::max (0, h - (y2 - y));
            y = y2;
            if ((GetStaff (k)->m_flags & CStaff::kDrawBarline) != 0)
                break;
        }
    }
    const bool scroll = score->IsScrollMode();
    // If the walk found no such staff, k is the last one and this is false, so nothing is drawn
    // outside scroll mode.
    const bool drawsBarline = (GetStaff (k)->m_flags & CStaff::kDrawBarline) != 0;
    // Scroll mode draws the edge without looking at the clip or the barline flag. Otherwise x must
    // lie within the clip, widened by one spacing.
    if (scroll
        || (drawsBarline && dc.clip.x - (int) s < x && x < dc.clip.x + dc.clip.w + (int) s))
        dc.artist->DrawBarline (0, 0, (float) x, (float) y, (float) (y + h), t);
}

// Draws the opening meter on each staff of the track, taken from the system's first measure.
// Scroll mode has no start symbols, which the false result reports.
bool CLine::DrawStartSymbols (const TDrawContext& dc, CStaff* staff)
{
    if (m_pScore->IsScrollMode())
        return false;
    if ((staff->m_flags & CStaff::kShowMeter) != 0)
        if (CBar* first = GetFirstBar())
        {
            const int x = GetMeterX (dc.page);
            for (int s = 0; s < staff->GetNumStaves(); ++s)
                staff->DrawMeter (dc, x, s, &first->m_meter, &first->m_hollywood);
        }
    return true;
}

// Names come from the active score, while fonts, pages and staves come from the score this line
// belongs to. A name is centred on the shown part of its group.
void CLine::DrawGroupNames (const TDrawContext& dc)
{
    if (gActiveScore == nullptr || m_pScore == nullptr)
        return;
    std::vector<TGroupName> groups;
    gActiveScore->GetGroupNames (&groups);
    if (groups.empty())
        return;
    CScore* score = m_pScore;
    CPage* page = score->GetPage (m_pageNumber);
    // Offsets are in page units. The page converts them where there is one; otherwise the score's
    // own scale is used.
    auto P = [page, score] (int v) { return page != nullptr ? page->PageToPixels16 (page->m_pScore, v) : (int) score->PageToScreen ((float) v); };
    dc.artist->PushFont();
    TFontInfo font {};
    score->GetTrackNameFont (&font);
    font.size = (int16_t) score->ScaleToScreen (font.size);
    dc.artist->SetFontInfo (font);
    TFontMetrics fm {};
    dc.artist->GetFontMetrics (fm);
    const int x = (page != nullptr ? page->PageXToScreen (m_xPos) : m_xPos) - P (m_nameOffset);
    for (const auto& g : groups)
    {
        // A group may name tracks beyond this line's staves, so its end is cut to the last staff.
        // A group that starts past that end is skipped.
        int first = g.topTrack, last = std::min<int> (g.bottomTrack, m_numStaves - 1);
        if (first < 0 || first > last)
            continue;
        // Trims hidden staves from both ends so that the name centres on what is visible. The
        // loops stop at a single staff without testing it, which is why the check for a shown
        // staff follows.
        while (first < last && ! Shown (GetStaff (first), score->GetTrack (first)))
            ++first;
        while (last > first && ! Shown (GetStaff (last), score->GetTrack (last)))
            --last;
        bool any = false;
        for (int i = first; i <= last && ! any; ++i)
            any = Shown (GetStaff (i), score->GetTrack (i));
        if (! any)
            continue;
        const int top = GetStaff (first)->GetTopLineY (dc.page, -1), bottom = GetStaff (last)->GetBottomLineY (dc.page, -1);
        const bool firstSystem = m_number == 0;
        // Later systems prefer the abbreviation and fall back to the full name when it is empty.
        // The offsets follow the system and not the text, so such a fallback still uses the
        // abbreviation's offsets.
        const juce::String text = firstSystem || g.abbr.isEmpty() ? g.name : g.abbr;
        const int dx = firstSystem ? g.nameHOffset : g.abbrHOffset, dy = firstSystem ? g.nameVOffset : g.abbrVOffset;
        // Half the ascent is added to bring the middle of the letters, not their baseline, to the
        // group's centre. With top 100, bottom 300 and ascent 12 that is 100 + 100 + 6 = 206,
        // before the user's offset.
        const int y = (int) ((float) top + (float) ((bottom - top) / 2) + fm.ascent * 0.5f) + P (dy);
        const int align = score->m_bRightJustifyTrackNames ? 2 : 1;
        const int tx = x + P (dx);
        // Plain text output has no accidentals, so a name that contains one goes through the chord
        // name drawing with the same position and alignment.
        if (dc.artist->ChordTextHasAccidental (text))
            dc.artist->DrawChordName (text, font, align, score->m_bLoweredAccidentals, (float) tx, (float) y);
        else if (align == 2)
            dc.artist->TextRight (text, (float) tx, (float) y);
        else
            dc.artist->TextCenter (text, (float) tx, (float) y);
    }
    dc.artist->PopFont();
}

// Draws up to two things: grey helper labels on screen, and the name proper. A track in a named
// group takes a short name and returns early; other tracks follow their own name flags.
void CLine::DrawTrackName (const TDrawContext& dc, CTrack* track, CStaff* staff, bool bLabel)
{
    CScore* score = m_pScore;
    if (score == nullptr || track == nullptr || ! Shown (staff, track))
        return;
    CPage* page = score->GetPage (m_pageNumber);
    auto P = [page, score] (int v) { return page != nullptr ? page->PageToPixels16 (page->m_pScore, v) : (int) score->PageToScreen ((float) v); };
    const int left = page != nullptr ? page->PageXToScreen (m_xPos) : m_xPos;
    // Grey helper labels belong to the screen only.
    if (! dc.OnPaper())
    {
        dc.artist->PushFont();
        dc.artist->PushState();
        dc.artist->SetColour (juce::Colour (176, 176, 176));
        TFontInfo f = gLabelFont;
        f.size = (int16_t) staff->UnitsToScreen16 (m_pScore, 0, (float) gLabelFont.size);
        dc.artist->SetFontInfo (f);
        const int x = staff->GetLeft (dc.page) + (int) score->ScaleToScreenF (20.0f);
        int y = staff->GetBottomLineY (dc.page, -1) + (int) score->ScaleToScreenF (10.0f);
        // The full name is added from the second system on. It moves y down by one font size, so a
        // voice name that follows does not print over it.
        if (m_number != 0 && bLabel)
        {
            dc.artist->TextLeft (track->GetName (false), (float) x, (float) y);
            y = (int) ((float) y + score->ScaleToScreenF ((float) f.size));
        }
        if (dc.prefs.showTrackVoiceNames)
        {
            // The cursor's voice is clamped because it indexes m_voiceNames. strnlen ends the
            // count at 64 bytes, so the length does not depend on a terminator being found.
            const int v = std::clamp<int> (score->GetCursor().m_voice, 0, 7);
            const juce::String voice = juce::String::fromUTF8 (track->m_voiceNames[v], (int) strnlen (track->m_voiceNames[v], 64));
            if (voice.isNotEmpty())
                dc.artist->TextLeft ("(" + voice + ")", (float) x, (float) y);
        }
        dc.artist->PopState();
        dc.artist->PopFont();
    }
    TGroupName group;
    // Inside a group an unnamed track is numbered from the group's top: with topTrack 4, track 6
    // becomes "3". The flags that show names are not consulted on this path.
    if (FindGroup (track->m_number, group))
    {
        juce::String text = track->GetShortName (false);
        if (text.isEmpty())
            text = juce::String (track->m_number - group.topTrack + 1);
        track->DrawGroupedName (dc, left - P (m_bracketWidth), staff->GetStaffY (dc.page, 0), text, staff->GetHeight (dc.page, -1));
        return;
    }
    // 0 picks the full name, 1 the abbreviation and -1 no name. The first system looks at one flag
    // and later systems at the other, so a track can show either without the other.
    int kind = -1;
    if (m_number == 0 && (track->m_flags & CTrack::kShowName) != 0)
        kind = 0;
    else if (m_number != 0 && (track->m_flags & CTrack::kShowAbbr) != 0)
        kind = 1;
    const CBar* first = GetFirstBar();
    // A system that begins with a split measure gets no name, whatever the flags say.
    if (kind < 0 || (first != nullptr && (first->m_flags & CBar::kSplitSystem) != 0))
        return;
    // With more than one staff the name is centred between the top of the first and the bottom of
    // the second: 100 and 220 give 160. A single staff uses its own y.
    const int y = track->GetNumStaves() > 1
                      ? staff->GetTopLineY (dc.page, 0) + (staff->GetBottomLineY (dc.page, 1) - staff->GetTopLineY (dc.page, 0)) / 2
                      : staff->GetStaffY (dc.page, 0);
    track->DrawName (dc, left - P (m_nameOffset), y, left - P (staff->m_bracketExtent), kind, staff->GetHeight (dc.page, -1));
}

// ---- Hollywood lines

namespace
{
// The line's width, the corner of its ends and its centre, view pixels.
struct THollywoodGeometry
{
    float w = 0.0f;
    float corner = 2.0f;
    int xc = 0;
};

// The width comes from one reference staff, so the line keeps the same thickness down the system.
// On equal scales the upper staff is kept.
THollywoodGeometry HollywoodGeometry (CScore* score, const CLine& line, const CBar& bar)
{
    // the staff of the largest scale among the shown ones sets the width
    const CStaff* ref = nullptr;
    for (int i = 0; i < line.m_numStaves; ++i)
        if (LineStaffShown (score, &line, i))
            if (const CStaff* st = line.GetStaff (i); ref == nullptr || st->GetScaledSpaceUnitsF() > ref->GetScaledSpaceUnitsF())
                ref = st;
    // With no staff shown, staff 0 gives the scale. Without even that, the defaults are returned
    // and the width is 0.
    if (ref == nullptr)
        ref = line.GetStaff (0);
    THollywoodGeometry g;
    if (ref == nullptr)
        return g;
    g.w = ref->PageToPixelsF (score, 4 * bar.m_hollywood.width, 0);
    const int corner = 4 * std::max (1, (int) ref->m_stemWidth);
    g.corner = corner < 3 ? 2.0f : (float) corner;
    // centerHPos is already in view pixels and is not scaled. The offset is scaled first and then
    // quartered, so an offset that scales to 16 moves the centre by 4.
    g.xc = (int) ((float) bar.m_hollywood.centerHPos + (float) score->ScaleToScreen (bar.m_hollywood.xOffset) * 0.25f);
    return g;
}

// Half a signature is two staff spaces high, but not less than 2 pixels when a space shrinks to a
// pixel or below.
int MeterHalfHeight (const CScore* score, const CStaff& st)
{
    const float space = st.GetSpaceSize (score, 0);
    return space <= 1.0f ? 2 : (int) (2.0f * space);
}

// Where the line ends at a staff's signature: above it (top) or below it.
int HollywoodEndY (CScore* score, const CPage* page, const CStaff& st, const THollywoodLine& h, bool top)
{
    // Both ends are measured from the track's lowest staff. Positive gaps and offsets move the end
    // away from the signature: with y 200, half height 10, gap 4 and offset 2 the top end is 184
    // and the bottom end 216.
    const int y = st.GetStaffY (page, std::max (0, st.GetNumStaves() - 1));
    const int d = MeterHalfHeight (score, st);
    const int g = st.UnitsToScreen (score, (top ? h.topGapOffset : h.bottomGapOffset) * 4 / 16, 0);
    const int o = score->ScaleToScreen (h.yOffset) / 4;
    return top ? y - d - g - o : y + d + g + o;
}

// The segments of the line between two signatures: f (staff index, top, end) for each gap at
// least as high as the staff above it. The index of the last staff drawing meters (-1 none)
// and of the last staff visited come back for the tail below it.
template <typename F>
void ForHollywoodSegments (CScore* score, const CPage* page, const CLine& line, const CBar& bar, F&& f, int* lastMeters, int* lastVisited)
{
    // prev is the staff a segment would start from, and it is set when a shown staff without
    // meters is met. With meters on staves 0 and 3, staff 1 sets prev to 0, and staff 3 then
    // reports the gap between them. Neighbouring staves that both draw meters leave prev null and
    // give no segment.
    const CStaff* prev = nullptr;
    int meters = -1, visited = -1;
    for (int i = 0; i < line.m_numStaves; ++i)
    {
        if (! LineStaffShown (score, &line, i))
            continue;
        const CStaff* st = line.GetStaff (i);
        const CTrack* tr = score->GetTrack (i);
        if (tr != nullptr && (tr->m_staffFlags & CTrack::kDrawMeters) != 0)
        {
            if (prev != nullptr)
            {
                // With its meter hidden, the upper staff has no signature to keep clear of, so the
                // segment starts at its top line.
                const int yTop = (prev->m_flags & CStaff::kHideMeter) != 0 ? prev->GetTopLineY (page, -1)
                                                                           : HollywoodEndY (score, page, *prev, bar.m_hollywood, false);
                const int yEnd = HollywoodEndY (score, page, *st, bar.m_hollywood, true);
                if (yEnd - yTop >= prev->GetHeight (page, -1))
                    f (i, yTop, yEnd);
            }
            prev = nullptr;
            // Setting both to i means no tail so far. Shown staves further down move visited ahead
            // of meters, and that difference tells the caller a tail is needed.
            meters = visited = i;
        }
        else
        {
            visited = i;
            if (prev == nullptr)
                prev = line.GetStaff (meters >= 0 ? meters : i);
        }
    }
    *lastMeters = meters;
    *lastVisited = visited;
}
} // namespace

// Fills a rounded bar for each segment of the walk, then the tail below the last signature. The
// colour is the meter's own when voice colours are shown, otherwise colour 0.
void DrawHollywoodLine (const TDrawContext& dc, CLine& line, CBar& bar)
{
    CScore* score = line.m_pScore;
    if (score == nullptr || dc.artist == nullptr)
        return;
    dc.artist->SaveState();
    dc.artist->SetColorIndex (score->m_bShowVoiceColors ? bar.m_meter.GetColor() : 0);
    const THollywoodGeometry g = HollywoodGeometry (score, line, bar);
    const float x = (float) (int) ((float) g.xc - g.w * 0.25f);
    int meters = -1, visited = -1;
    ForHollywoodSegments (score, dc.page, line, bar, [&] (int, int yTop, int yEnd) {
        // The bar is set in by 1.5 widths at the top and one width at the bottom. From yTop 100 to
        // yEnd 200 with width 4 it starts at 106 and is 90 high.
        const float y1 = (float) (int) ((float) yTop + 1.5f * g.w);
        dc.artist->FillRectAlt (x, y1, g.w, (float) (int) ((float) yEnd - g.w) - y1, g.corner);
    }, &meters, &visited);
    // The tail needs a staff that draws meters and a shown staff below it. It ends at that staff's
    // bottom and is dropped when shorter than the staff's height.
    if (meters >= 0 && visited != meters)
    {
        const CStaff* st = line.GetStaff (meters);
        const CStaff* last = line.GetStaff (visited);
        const int yTop = HollywoodEndY (score, dc.page, *st, bar.m_hollywood, false);
        const int h = last->GetBottomLineY (dc.page, -1) - yTop;
        if (h >= last->GetHeight (dc.page, -1))
            dc.artist->FillRectAlt (x, (float) yTop, g.w, (float) h, g.corner);
    }
    dc.artist->RestoreState();
}

// Returns the index of the staff below the segment that was hit, or -1. info.part tells what was
// hit: 1 the line, 2 the area above the staff's signature, 3 the area below. info is written just
// on a hit.
int HitTestHollywoodLine (CLine& line, TPoint pt, THitInfo& info)
{
    CScore* score = line.m_pScore;
    if (score == nullptr)
        return -1;
    const CPage* page = line.GetPage();
    THollywoodGeometry g;
    bool first = true;
    for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
    {
        CBar* bar = score->GetBar (b);
        if (bar == nullptr || (bar->m_meter.flags & TMeter::kHollywood) == 0)
            continue;
        // The system's first measure is tested whenever its meter has the Hollywood flag. Later
        // ones must also show their meter and not be hidden.
        if (b != line.m_firstBar && ((bar->m_flags & CBar::kShowMeter) == 0 || bar->IsHidden()))
            continue;
        // The width depends on the first such measure found and is reused for the rest; the centre
        // is worked out anew for each measure.
        if (first)
            g = HollywoodGeometry (score, line, *bar);
        first = false;
        const int w = (int) g.w;
        const int xc = (int) ((float) bar->m_hollywood.centerHPos + (float) score->ScaleToScreen (bar->m_hollywood.xOffset) * 0.25f);
        const int left = xc - w / 2;
        const bool alternate = (bar->m_meter.flags & TMeter::kAlternateFont) != 0;
        int hitStaff = -1, hitPart = 0;
        int meters = -1, visited = -1;
        ForHollywoodSegments (score, page, line, *bar, [&] (int i, int yTop, int yEnd) {
            // The walk cannot be stopped from inside the callback, so later segments are ignored
            // once one was hit.
            if (hitStaff >= 0)
                return;
            if (pt.y >= (int) ((float) yTop + 1.5f * g.w) && pt.x >= left && pt.x < left + w && pt.y < (int) ((float) yEnd - g.w))
            {
                hitStaff = i;
                hitPart = 1;
                return;
            }
            // The zones above and below the signature exist just for the alternate font. They are
            // twice as wide as the line and half a signature high.
            if (! alternate)
                return;
            const CStaff* st = line.GetStaff (i);
            const int d = MeterHalfHeight (score, *st);
            const int top = st->GetStaffY (page, 0), bottom = st->GetStaffY (page, std::max (0, st->GetNumStaves() - 1));
            if (pt.x >= left && pt.x < left + 2 * w)
            {
                if (pt.y >= top - d && pt.y < top)
                    hitPart = 2;
                else if (pt.y >= bottom && pt.y < bottom + d)
                    hitPart = 3;
                if (hitPart != 0)
                    hitStaff = i;
            }
        }, &meters, &visited);
        if (hitStaff >= 0)
        {
            info.part = hitPart;
            info.bar = bar;
            return hitStaff;
        }
    }
    return -1;
}
