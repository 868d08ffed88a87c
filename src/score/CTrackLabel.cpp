// Track names, abbreviations and group short names drawn in a system's name column.
#include "score/CTrack.h"
#include "score/CDocumentHost.h"
#include "app/AppGlobals.h"
#include "drawing/CArtist.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/TDragInfo.h"
#include "drawing/TDrawContext.h"

namespace
{
// Draws track names, abbreviations and short names beside a system, and works out where a label
// lies for hit tests and drags. SplitLabel divides a text into main lines, stacked around the
// anchor, and bracketed lines, spread over a height in a column of their own. The drawing methods
// and GetLabelRect choose the font through SelectLabelFont, between PushFont and PopFont, and add
// the track's stored offsets after turning them into pixels. PtInItem tests the rectangle from
// GetLabelRect, and DragBy changes those offsets.
int OffsetPixels (const CTrack& t, CPage* page, int v)
{
    if (page != nullptr)
        return page->PageToPixels16 (page->m_pScore, v);
    return t.m_pScore != nullptr ? (int) t.m_pScore->PageToScreen ((float) v) : v;
}

// The track-name font at its view size; returns the size, which is the line height.
int SelectLabelFont (CArtist& artist, const CTrack& t)
{
    TFontInfo f = gLabelFont;
    if (t.m_pScore != nullptr)
    {
        t.m_pScore->GetTrackNameFont (&f);
        f.size = (int16_t) t.m_pScore->ScaleToScreen (f.size);
    }
    artist.SetFontInfo (f);
    return f.size;
}

// align 1 centred on x, 2 ending at x. Texts without accidentals are aligned here because the
// chord-name text places plain text at its left edge.
void DrawAligned (CArtist& artist, const juce::String& text, const TFontInfo& font, int align, bool lowered, int x, int y)
{
    if (artist.ChordTextHasAccidental (text))
    {
        artist.DrawChordName (text, font, align, lowered, (float) x, (float) y);
        return;
    }
    if (align == 2)
        artist.TextRight (text, (float) x, (float) y);
    else
        artist.TextCenter (text, (float) x, (float) y);
}

// Bracketed lines right-aligned at x, spread over `height` around y.
void DrawBracketed (CArtist& artist, const juce::StringArray& lines, int lineHeight, float gap, float ascent, const TFontInfo& font,
                    bool lowered, int x, int y, int height)
{
    const int n = lines.size();
    if (n == 0)
        return;
    float block = (float) (n * lineHeight) + (float) (n - 1) * gap;
    // A block shorter than the height is stretched by widening its gaps. Three lines of 12 with
    // gap 2 make 40; for a height of 100 both gaps grow by 30 to 32, so the lines start 44 apart.
    // A single line has no gap to widen and stays centred, and a taller block overhangs equally at
    // both ends.
    if (block < (float) height && n >= 2)
    {
        gap += ((float) height - block) / (float) (n - 1);
        block = (float) height;
    }
    float ly = (float) y - block / 2.0f + ascent;
    for (const auto& line : lines)
    {
        DrawAligned (artist, line, font, 2, lowered, x, (int) ly);
        ly += (float) lineHeight + gap;
    }
}
} // namespace

void CTrack::SplitLabel (const juce::String& text, juce::StringArray& main, juce::StringArray& bracketed)
{
    main.clear();
    bracketed.clear();
    const int open = text.indexOfChar ('[');
    const juce::String head = open < 0 ? text : text.substring (0, open);
    main.addTokens (head, "\\", "");
    if (open < 0)
        return;
    const juce::String rest = text.substring (open + 1);
    const int close = rest.indexOfChar (']');
    bracketed.addTokens (close < 0 ? rest : rest.substring (0, close), "\\", "");
}

void CTrack::DrawLabel (const TDrawContext& dc, int x, int y, int bracketX, int kind, int height)
{
    const juce::String text = kind == 0 ? GetName (false) : kind == 1 ? GetAbbr (false) : GetShortName (true);
    if (text.isEmpty())
        return;
    dc.artist->PushFont();
    const int lh = SelectLabelFont (*dc.artist, *this);
    const TFontInfo font = dc.artist->GetFont();
    TFontMetrics fm {};
    dc.artist->GetFontMetrics (fm);
    // Only the abbreviation has offsets of its own; the short name shares those of the full name.
    const bool name = kind != 1;
    const int x0 = OffsetPixels (*this, dc.page, GetLabelHOffset (name)) + x;
    const int y0 = OffsetPixels (*this, dc.page, name ? m_nameVOffset : m_abbrVOffset) + y;
    const bool right = kind == 2 || (m_pScore != nullptr && m_pScore->m_bRightJustifyTrackNames);
    const bool lowered = m_pScore != nullptr && m_pScore->m_bLoweredAccidentals;
    juce::StringArray main, bracketed;
    SplitLabel (text, main, bracketed);
    // the lines of a name stand a whole line of ink apart: the glyphs are drawn taller than
    // the point size
    const int step = std::max (lh, (int) (fm.ascent + fm.descent));
    // One line of height 12 is placed at y0 + 6. Three lines with a step of 14 start at y0 - 8 and
    // go on at y0 + 6 and y0 + 20, so the middle one stays where a single line would be.
    int ly = y0 - (main.size() - 2) * lh / 2 - (main.size() - 1) * (step - lh) / 2;
    for (const auto& line : main)
    {
        DrawAligned (*dc.artist, line, font, right ? 2 : 1, lowered, x0, ly);
        ly += step;
    }
    DrawBracketed (*dc.artist, bracketed, lh, fm.leading, fm.ascent, font, lowered, bracketX, y0, height);
    dc.artist->PopFont();
}

void CTrack::DrawLabelText (const TDrawContext& dc, int x, int y, const juce::String& text, int height)
{
    if (text.isEmpty())
        return;
    dc.artist->PushFont();
    const int lh = SelectLabelFont (*dc.artist, *this);
    const TFontInfo font = dc.artist->GetFont();
    TFontMetrics fm {};
    dc.artist->GetFontMetrics (fm);
    const int x0 = x + OffsetPixels (*this, dc.page, m_nameHOffset);
    const int y0 = y + OffsetPixels (*this, dc.page, m_nameVOffset);
    const bool lowered = m_pScore != nullptr && m_pScore->m_bLoweredAccidentals;
    juce::StringArray main, bracketed;
    SplitLabel (text, main, bracketed);
    // Text without brackets is drawn as one line, unsplit; otherwise only the bracketed lines are
    // drawn, around the same point.
    if (bracketed.isEmpty())
        DrawAligned (*dc.artist, text, font, 2, lowered, x0, y0 + (int) (fm.ascent / 2.0f));
    else
        DrawBracketed (*dc.artist, bracketed, lh, fm.leading, fm.ascent, font, lowered, x0, y0, height);
    dc.artist->PopFont();
}

// An empty rectangle stands for no label: no line, score or staff, or a text that is empty or
// switched off by its flag.
TRect CTrack::GetLabelRect (CArtist& artist, CLine* line)
{
    if (line == nullptr || m_pScore == nullptr)
        return { 0, 0, 0, 0 };
    CScore* score = m_pScore;
    CStaff* staff = line->GetStaff (m_number);
    if (staff == nullptr)
        return { 0, 0, 0, 0 };
    int kind = 0;
    juce::String text;
    bool grouped = false;
    if (score->m_bShowGroupNames)
    {
        std::vector<TGroupName> groups;
        score->GetGroupNames (&groups);
        // Both ends of a group's track range count, and a group without a name leaves the track
        // its own label.
        for (const auto& g : groups)
            grouped = grouped || (m_number >= g.topTrack && m_number <= g.bottomTrack && g.name.isNotEmpty());
    }
    if (grouped)
    {
        kind = 2;
        text = GetShortName (true);
    }
    else if (line->m_number != 0)
    {
        kind = 1;
        if ((m_flags & kShowAbbr) != 0)
            text = GetAbbr (false);
    }
    else if ((m_flags & kShowName) != 0)
        text = GetName (false);
    if (text.isEmpty())
        return { 0, 0, 0, 0 };
    artist.PushFont();
    const int lh = SelectLabelFont (artist, *this);
    juce::StringArray main, bracketed;
    SplitLabel (text, main, bracketed);
    int a = 0, b = 0;
    bool accidental = false;
    for (const auto& l : main)
    {
        a = std::max (a, artist.GetStrWidth (l));
        accidental = accidental || artist.ChordTextHasAccidental (l);
    }
    // An accidental in any main line takes half an n off the widest one, even if that is another
    // line.
    if (accidental)
        a -= artist.GetStrWidth (juce::String ("n")) / 2;
    for (const auto& l : bracketed)
        b = std::max (b, artist.GetStrWidth (l + " "));
    artist.PopFont();
    const int w = a + b, h = main.size() * lh;
    const bool name = kind != 1;
    CPage* page = score->GetPage (line->m_pageNumber);
    auto P = [page, score] (int v) { return page != nullptr ? page->PageToPixels16 (page->m_pScore, v) : (int) score->PageToScreen ((float) v); };
    const int dx = P (GetLabelHOffset (name)), dy = P (name ? m_nameVOffset : m_abbrVOffset);
    int x, y;
    // With this flag the label is placed from the screen margins instead of from its staff.
    if ((m_flags & kShowPartName) != 0)
    {
        x = dx + score->GetScreenLeftMargin();
        y = dy + score->GetScreenTopMargin() + lh;
    }
    else
    {
        const int c = (page != nullptr ? page->PageXToScreen (line->m_xPos) : line->m_xPos) - P (line->m_nameOffset);
        // Right-justified labels end at c and others are centred on it: with c 100 and w 40, the
        // left edge is 60 or 80 before dx.
        x = dx + (kind == 2 || score->m_bRightJustifyTrackNames ? c - w : c - w / 2);
        y = dy + staff->GetStaffY (page, 0) - h / 2;
        // With several staves the label moves down by half the distance between the first two;
        // staves at 0 and 80 lower it by 40.
        if (GetNumStaves() > 1)
            y += (staff->GetStaffY (page, 1) - staff->GetStaffY (page, 0)) / 2;
        y -= (main.size() - 1) * lh / 2;
    }
    return { x, y, w, h };
}

bool CTrack::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    if (at.artist == nullptr)
        return false;
    const TRect r = GetLabelRect (*at.artist, at.line);
    // The right and bottom edges are outside, and the width test rejects the empty rectangle.
    return r.w > 0 && pt.x >= r.x && pt.y >= r.y && pt.x < r.x + r.w && pt.y < r.y + r.h;
}

void CTrack::DragBy (TDragInfo& drag)
{
    if (m_pScore == nullptr)
        return;
    // the system of the label dragged
    const CLine* line = drag.place.bar != nullptr ? drag.place.bar->GetLine() : nullptr;
    // Without a current task the offsets still move, but no update of the system is recorded.
    if (CScoreTask* task = m_pScore->GetCurrentTask(); task != nullptr && line != nullptr)
        DocumentHost().AddTaskUpdate (task, { TUpdateRec::kSystem, line->m_number, 0 });
    // A drag on the first system changes the offsets of the name, on later ones those of the
    // abbreviation; with no line known, the name is taken.
    const bool name = line == nullptr || line->m_number == 0;
    auto move = [&] (CTrack& t) {
        t.SetLabelHOffset (name, t.GetLabelHOffset (name) + drag.dx);
        t.SetLabelVOffset (name, (name ? t.m_nameVOffset : t.m_abbrVOffset) + drag.dy);
    };
    move (*this);
    // The other tracks get the same dx and dy, so the labels keep their places relative to one
    // another.
    if (drag.option)
        for (int i = 0; i < m_pScore->GetNumTracks(); ++i)
            if (CTrack* t = m_pScore->GetTrack (i); t != nullptr && t != this)
                move (*t);
}
