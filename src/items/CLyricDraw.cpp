// Drawing and hit testing of lyric syllables: centring, verse numbers, elisions, hyphens and
// extenders.
#include <algorithm>
#include <cmath>
#include "items/CLyric.h"
#include "drawing/TDrawContext.h"
#include "app/TEngraverSettings.h"
#include "items/TextItemDraw.h"
#include "drawing/MeasureGraphics.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/LyricLines.h"
#include "score/TrkBarNavigation.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"

using namespace TextItemDraw;

namespace
{
struct TPlace
{
    int x = 0, y = 0;      // slot position and baseline
    int left = 0, end = 0; // text left and end
    int centre = 0;
    bool centred = false;
};

// The records a syllable is placed in: the page's, or the hit test's place.
struct TWhere
{
    CArtist* artist;
    CLine* line;
    CBar* bar;
    CStaff* staff;
    CTrkBar* trkBar;
    const TEngraverSettings* engraver;
    CScore* score;
    CPage* page; // the page the system is shown on
};

TWhere Where (const TDrawContext& dc) { return { dc.artist, dc.line, dc.bar, dc.staff, dc.trkBar, dc.engraver, dc.score, dc.page }; }
TWhere Where (const TItemPlace& at) { return { at.artist, at.line, at.bar, at.staff, at.trkBar, at.engraver, at.score, at.page }; }

bool SelectLyricFont (CArtist& artist, const CScore* score, const CLyric& l)
{
    TFontInfo f = l.m_font;
    if (f.size == 0)
        f = ScoreFont (score, TScoreFontSet::kLyric);
    SelectFont (artist, score, f);
    return true;
}

int BlackHeadWidth (const TWhere& w)
{
    w.artist->PushFont();
    w.artist->UseMusicFont (-1, w.staff->GetMusicFontSize (w.score, 0));
    const int width = w.artist->GetGlyphWidth (0xE0A4);
    w.artist->PopFont();
    return width;
}

// The syllable's place with the lyric's font selected.
bool Place (const TWhere& w, const CLyric& l, TPlace& p)
{
    if (w.bar == nullptr || w.staff == nullptr)
        return false;
    SelectLyricFont (*w.artist, w.score, l);
    int h = l.m_hOffset;
    int v = l.m_vOffset + w.staff->m_lyricOffsets[l.GetVerse()];
    if (InLinkedPart (w.score))
    {
        h += l.m_childOffset[0];
        v += l.m_childOffset[1];
    }
    p.x = w.bar->SlotToXOffset (w.staff, l.m_slot, h);
    // a syllable of a lower staff of the track sings on that staff's line, not under the top one
    p.y = w.staff->OffsetToY (w.page, v, std::clamp ((int) l.GetStaff(), 0, std::max (0, w.staff->GetNumStaves() - 1)));
    const int width = w.artist->GetStrWidth (l.GetText());
    p.centred = ! (l.Has (CLyric::kHasUnderline) || l.Has (CLyric::kShowVerse) || l.Has (CLyric::kTieOut));
    p.centre = p.x + (BlackHeadWidth (w) + 1) / 2;
    p.left = p.centred ? p.centre - width / 2 : p.x;
    p.end = p.left + width;
    return true;
}

// Where hyphens end: the next syllable of the verse in this system, else the end of the
// measure or the next note in it.
bool HyphenTarget (const TWhere& w, const CLyric& l, const TPlace& p, int& target)
{
    CTrkBar* tb = w.trkBar;
    if (tb == nullptr || w.bar == nullptr)
        return false;
    const TItemSV sv { l.GetStaff(), l.GetVoice() };
    const int lastOfSystem = w.line != nullptr ? w.line->m_firstBar + w.line->m_numBars - 1 : w.bar->m_number;
    int bar = w.bar->m_number;
    if (const CBarItem* next = FindNextLyric (*tb, sv, l.m_slot, l.GetVerse(), lastOfSystem, &bar))
    {
        CScore* s = w.bar->m_pScore;
        CBar* nextBar = s != nullptr ? s->GetBar (bar) : nullptr;
        if (nextBar != nullptr)
        {
            const auto* nl = static_cast<const CLyric*> (next);
            TWhere there = w;
            there.bar = nextBar;
            TPlace np;
            w.artist->PushFont();
            Place (there, *nl, np);
            w.artist->PopFont();
            target = np.left;
            return true;
        }
    }
    target = w.bar->GetRight();
    if (const CBarItem* note = FindNextNote (*tb, sv, l.m_slot, nullptr))
        target = w.bar->SlotToXOffset (w.staff, note->m_slot, 0) + (BlackHeadWidth (w) + 1) / 2;
    return false;
}

// Centres of the hyphens between the text end and the target.
std::vector<int> Hyphens (const TWhere& w, const CLyric& l, const TPlace& p, int target)
{
    std::vector<int> xs;
    const float space = w.staff->GetSpaceSize (w.score, 0);
    const int gap = target - p.end;
    const int unit = std::max (1, (int) (space * (float) (w.engraver->hyphenSpaces + 1)));
    const int count = std::max (1, gap / unit);
    const int step = gap / count;
    int x = p.end + step / 2 + w.staff->UnitsToScreen (w.score, l.m_dashOffset, 0);
    for (int i = 0; i < count && i < 64; ++i, x += step)
        xs.push_back (x);
    return xs;
}

// A held note of an extender: its measure and slot.
struct THeldNote
{
    int bar, slot;
};

// The notes the extender runs across, in order.
std::vector<THeldNote> HeldNotes (CTrkBar* tb, const CLyric& l)
{
    std::vector<THeldNote> held;
    const TItemSV sv { l.GetStaff(), l.GetVoice() };
    int slot = l.m_slot;
    for (int i = 0; i < l.m_numNotes && tb != nullptr; ++i)
    {
        int bar = tb->m_number;
        CBarItem* note = FindNextNote (*tb, sv, slot, &bar);
        if (note == nullptr)
            break;
        held.push_back ({ bar, note->m_slot });
        if (bar != tb->m_number)
            tb = tb->m_pScore != nullptr ? tb->m_pScore->GetTrkBar (tb->m_track, bar) : nullptr;
        slot = note->m_slot;
    }
    return held;
}

// Draws the extender of a syllable. On its own system the line starts at `start` on `y`; it
// ends one staff space after the last held note there, or 2 short of the system's right end
// when the notes go on. Each later system the notes reach carries on the line on the verse's
// baseline from its first measure: those of the same page drawn here, a later page's when the
// page drawing carries the syllable there (a later pass of its span).
void DrawExtender (const TDrawContext& dc, const CLyric& l, int start, int y)
{
    CScore* const score = dc.bar->m_pScore;
    const std::vector<THeldNote> held = HeldNotes (dc.trkBar, l);
    if (held.empty())
        return;
    float t = dc.staff->PageToPixelsF (dc.score, dc.artist->GetFont().style == 1 ? 16 : 12, 0);
    if (Jazz (dc.score))
        t *= 1.25f;
    const auto drawOn = [&] (CLine* line, CStaff* staff, int from, int baseline) {
        const int first = line != nullptr ? line->m_firstBar : dc.bar->m_number;
        const int last = line != nullptr ? line->m_firstBar + line->m_numBars - 1 : dc.bar->m_number;
        int end = from;
        if (held.back().bar > last)
            end = (line != nullptr ? line->GetRight() : dc.bar->GetRight()) - 2;
        else
            for (const THeldNote& h : held)
                if (h.bar >= first && h.bar <= last)
                    if (CBar* bar = score != nullptr ? score->GetBar (h.bar) : dc.bar)
                        end = bar->SlotToXOffset (staff, h.slot, 0) + (int) staff->GetSpaceSize (dc.score, 0);
        if (end > from)
            dc.artist->DrawLine ((float) from, (float) baseline, (float) end, (float) baseline, std::max (0.5f, t));
    };
    const int track = dc.trkBar != nullptr ? dc.trkBar->m_track : 0;
    const auto carryOn = [&] (CLine* line) {
        CStaff* staff = line->GetStaff (track);
        CBar* first = line->GetFirstBar();
        if (staff == nullptr || first == nullptr)
            return;
        const int lower = std::clamp ((int) l.GetStaff(), 0, std::max (0, staff->GetNumStaves() - 1));
        drawOn (line, staff, first->GetLeft(), staff->OffsetToY (line->GetPage(), staff->m_lyricOffsets[l.GetVerse()], lower));
    };
    if (dc.span > 0)
    {
        if (dc.line != nullptr)
            carryOn (dc.line);
        return;
    }
    drawOn (dc.line, dc.staff, start, y);
    if (dc.line == nullptr || score == nullptr)
        return;
    for (int n = dc.line->m_number + 1; n < score->GetLineCount(); ++n)
    {
        CLine* next = score->GetLine (n);
        if (next == nullptr || next->GetPage() != dc.line->GetPage() || held.back().bar < next->m_firstBar)
            break;
        carryOn (next);
    }
}
} // namespace

int CLyric::GetExtenderReach (CTrkBar* own, bool* crossesBar) const
{
    if (crossesBar != nullptr)
        *crossesBar = false;
    if (own == nullptr || own->m_pScore == nullptr || ! Has (kHasUnderline))
        return 0;
    const TItemSV sv { GetStaff(), GetVoice() };
    CTrkBar* tb = own;
    int slot = m_slot, reach = 0;
    for (int i = 0; i < m_numNotes; ++i)
    {
        int bar = tb->m_number;
        CBarItem* note = FindNextNote (*tb, sv, slot, &bar);
        if (note == nullptr)
            break;
        if (bar != tb->m_number)
        {
            if (crossesBar != nullptr)
                *crossesBar = true;
            reach = bar - own->m_number;
            tb = own->m_pScore->GetTrkBar (own->m_track, bar);
            if (tb == nullptr)
                break;
        }
        slot = note->m_slot;
    }
    return reach;
}

void CLyric::UpdateExtender (CTrkBar* tb)
{
    bool crosses = false;
    m_endBar = (int16_t) GetExtenderReach (tb, &crosses);
    Set (kCrossesBar, crosses);
}

void CLyric::Draw (const TDrawContext& dc)
{
    const TWhere w = Where (dc);
    TPlace p;
    dc.artist->PushFont();
    if (! Place (w, *this, p))
    {
        dc.artist->PopFont();
        return;
    }
    SetItemColor (dc, *this);
    // a later system of the syllable's span (on a later page) shows only its extender
    if (dc.span > 0)
    {
        if (Has (kHasUnderline))
            DrawExtender (dc, *this, 0, 0);
        dc.artist->PopFont();
        ResetColor (*dc.artist);
        return;
    }
    const float space = dc.staff->GetSpaceSize (dc.score, 0);
    if (Has (kShowVerse) && dc.line != nullptr)
        dc.artist->TextRight (juce::String (GetVerse() + 1) + ".", (float) (p.x - dc.line->GetScreenMaxSpacing() / 2), (float) p.y);
    juce::String text = GetText();
    int textEnd = p.end;
    if (! text.containsChar ('^'))
    {
        if (p.centred)
            dc.artist->TextCenter (text, (float) p.centre, (float) p.y);
        else
            dc.artist->TextLeft (text, (float) p.x, (float) p.y);
    }
    else
    {
        int a = p.left;
        const int half = (int) (space * 0.5f);
        const int lift = dc.staff->UnitsToScreen (dc.score, 16, 0);
        const float width = dc.staff->PageToPixelsF (dc.score, 12, 0);
        while (text.containsChar ('^'))
        {
            const juce::String part = text.upToFirstOccurrenceOf ("^", false, false);
            dc.artist->TextLeft (part, (float) a, (float) p.y);
            a += dc.artist->GetStrWidth (part);
            int pts[6] = { a, p.y + lift, a + half, p.y + half, a + 2 * half, p.y + lift };
            dc.artist->DrawArc (pts, 0, std::max (0.5f, width), 0.0f);
            a += 2 * half;
            text = text.fromFirstOccurrenceOf ("^", false, false);
        }
        dc.artist->TextLeft (text, (float) a, (float) p.y);
        textEnd = a + dc.artist->GetStrWidth (text);
    }
    TPlace hp = p;
    hp.end = textEnd;
    if (Has (kIsDash))
    {
        int target = 0;
        HyphenTarget (w, *this, hp, target);
        const int staffStart = dc.line != nullptr ? dc.line->GetLeft() : 0;
        for (int x : Hyphens (w, *this, hp, target))
            if (x > staffStart)
                dc.artist->TextCenter ("-", (float) x, (float) p.y);
    }
    if (Has (kHasUnderline))
    {
        const int start = GetText().isNotEmpty() ? textEnd + (int) (space * 0.5f) / 2 : p.x;
        DrawExtender (dc, *this, start, p.y);
    }
    dc.artist->PopFont();
    ResetColor (*dc.artist);
}

TRect CLyric::GetRect (const TItemPlace& at)
{
    TPlace p;
    at.artist->PushFont();
    if (! Place (Where (at), *this, p))
    {
        at.artist->PopFont();
        return { 0, 0, 0, 0 };
    }
    TFontMetrics fm {};
    at.artist->GetFontMetrics (fm);
    at.artist->PopFont();
    return { p.left, p.y - (int) fm.ascent, p.end - p.left, (int) (fm.ascent + fm.descent) };
}

int LyricSpacingWidth (const TLayoutContext& lc, int spaceUnits, const CLyric& l)
{
    // a font's point counts sixteen page units, at every zoom and in print
    constexpr float kPageUnitsPerPoint = 16.0f;
    CArtist* const artist = lc.artist;
    if (artist == nullptr || spaceUnits <= 0)
        return 0;
    TFontInfo f = l.m_font;
    if (f.size == 0)
        f = ScoreFont (lc.score, TScoreFontSet::kLyric);
    TMeasuring measuring (artist);
    artist->PushFont();
    // measured at one pixel per page unit: the view's size is rounded to whole pixels
    artist->SetFont (f.index, f.style, (float) f.size * kPageUnitsPerPoint);
    const int width = artist->GetStrWidth (l.GetText());
    artist->PopFont();
    return width > 0 ? (int) std::ceil ((float) width * 100.0f / (float) spaceUnits) : 0;
}

bool CLyric::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& info)
{
    const TRect r = GetRect (at);
    if (pt.x >= r.x && pt.y >= r.y && pt.x < r.x + r.w && pt.y < r.y + r.h)
    {
        info.kind = 0;
        return true;
    }
    if (! Has (kIsDash))
        return false;
    TPlace p;
    at.artist->PushFont();
    bool hit = false;
    const TWhere w = Where (at);
    if (Place (w, *this, p))
    {
        int target = 0;
        if (HyphenTarget (w, *this, p, target))
        {
            const auto xs = Hyphens (w, *this, p, target);
            const int space = (int) at.staff->GetSpaceSize (at.score, 0);
            hit = ! xs.empty() && pt.x >= xs[0] && pt.x < xs[0] + space && pt.y >= r.y && pt.y < r.y + r.h;
        }
    }
    at.artist->PopFont();
    if (hit)
        info.kind = 1;
    return hit;
}
