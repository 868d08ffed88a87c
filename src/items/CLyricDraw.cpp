// Drawing and hit testing of lyric syllables: centring, verse numbers, elisions, hyphens and
// extenders.
#include <algorithm>
#include <cmath>
#include "items/CLyric.h"
#include "items/TextItemDraw.h"
#include "drawing/MeasureGraphics.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/LyricLines.h"
#include "score/TrkBarNavigation.h"
#include "score/ScoreGlobals.h"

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

bool SelectLyricFont (const CLyric& l)
{
    TFontInfo f = l.m_font;
    if (f.size == 0)
        f = ScoreFont (TScoreFontSet::kLyric);
    SelectFont (f);
    return true;
}

int BlackHeadWidth()
{
    gArtist->PushFont();
    gArtist->UseMusicFont (-1, gStaff->GetMusicFontSize (0));
    const int w = gArtist->GetGlyphWidth (0xE0A4);
    gArtist->PopFont();
    return w;
}

// The syllable's place with the lyric's font selected.
bool Place (const CLyric& l, TPlace& p)
{
    if (gBar == nullptr || gStaff == nullptr)
        return false;
    SelectLyricFont (l);
    int h = l.m_hOffset;
    int v = l.m_vOffset + gStaff->m_lyricOffsets[l.GetVerse()];
    if (InLinkedPart())
    {
        h += l.m_childOffset[0];
        v += l.m_childOffset[1];
    }
    p.x = gBar->SlotToXOffset (l.m_slot, h);
    // a syllable of a lower staff of the track sings on that staff's line, not under the top one
    p.y = gStaff->OffsetToY (v, std::clamp ((int) l.GetStaff(), 0, std::max (0, gStaff->GetNumStaves() - 1)));
    const int width = gArtist->GetStrWidth (l.GetText());
    p.centred = ! (l.Has (CLyric::kHasUnderline) || l.Has (CLyric::kShowVerse) || l.Has (CLyric::kTieOut));
    p.centre = p.x + (BlackHeadWidth() + 1) / 2;
    p.left = p.centred ? p.centre - width / 2 : p.x;
    p.end = p.left + width;
    return true;
}

// Where hyphens end: the next syllable of the verse in this system, else the end of the
// measure or the next note in it.
bool HyphenTarget (const CLyric& l, const TPlace& p, int& target)
{
    CTrkBar* tb = gTrkBar;
    if (tb == nullptr || gBar == nullptr)
        return false;
    const TItemSV sv { l.GetStaff(), l.GetVoice() };
    const int lastOfSystem = gLine != nullptr ? gLine->m_firstBar + gLine->m_numBars - 1 : gBar->m_number;
    int bar = gBar->m_number;
    if (const CBarItem* next = FindNextLyric (*tb, sv, l.m_slot, l.GetVerse(), lastOfSystem, &bar))
    {
        CScore* s = gBar->m_pScore;
        CBar* nextBar = s != nullptr ? s->GetBar (bar) : nullptr;
        if (nextBar != nullptr)
        {
            const auto* nl = static_cast<const CLyric*> (next);
            CBar* saved = gBar;
            gBar = nextBar;
            TPlace np;
            gArtist->PushFont();
            Place (*nl, np);
            gArtist->PopFont();
            gBar = saved;
            target = np.left;
            return true;
        }
    }
    target = gBar->GetRight();
    if (const CBarItem* note = FindNextNote (*tb, sv, l.m_slot, nullptr))
        target = gBar->SlotToXOffset (note->m_slot, 0) + (BlackHeadWidth() + 1) / 2;
    return false;
}

// Centres of the hyphens between the text end and the target.
std::vector<int> Hyphens (const CLyric& l, const TPlace& p, int target)
{
    std::vector<int> xs;
    const float space = gStaff->GetSpaceSize (0);
    const int gap = target - p.end;
    const int unit = std::max (1, (int) (space * (float) (gEngraver.hyphenSpaces + 1)));
    const int count = std::max (1, gap / unit);
    const int step = gap / count;
    int x = p.end + step / 2 + gStaff->UnitsToScreen (l.m_dashOffset, 0);
    for (int i = 0; i < count && i < 64; ++i, x += step)
        xs.push_back (x);
    return xs;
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
    TPlace p;
    gArtist->PushFont();
    if (! Place (*this, p))
    {
        gArtist->PopFont();
        return;
    }
    SetItemColor (*this);
    const float space = gStaff->GetSpaceSize (0);
    if (Has (kShowVerse) && gLine != nullptr)
        gArtist->TextRight (juce::String (GetVerse() + 1) + ".", (float) (p.x - gLine->GetScreenMaxSpacing() / 2), (float) p.y);
    juce::String text = GetText();
    int textEnd = p.end;
    if (! text.containsChar ('^'))
    {
        if (p.centred)
            gArtist->TextCenter (text, (float) p.centre, (float) p.y);
        else
            gArtist->TextLeft (text, (float) p.x, (float) p.y);
    }
    else
    {
        int a = p.left;
        const int half = (int) (space * 0.5f);
        const int lift = gStaff->UnitsToScreen (16, 0);
        const float width = gStaff->PageToPixelsF (12, 0);
        while (text.containsChar ('^'))
        {
            const juce::String part = text.upToFirstOccurrenceOf ("^", false, false);
            gArtist->TextLeft (part, (float) a, (float) p.y);
            a += gArtist->GetStrWidth (part);
            int pts[6] = { a, p.y + lift, a + half, p.y + half, a + 2 * half, p.y + lift };
            gArtist->DrawArc (pts, 0, std::max (0.5f, width), 0.0f);
            a += 2 * half;
            text = text.fromFirstOccurrenceOf ("^", false, false);
        }
        gArtist->TextLeft (text, (float) a, (float) p.y);
        textEnd = a + gArtist->GetStrWidth (text);
    }
    TPlace hp = p;
    hp.end = textEnd;
    if (Has (kIsDash))
    {
        int target = 0;
        HyphenTarget (*this, hp, target);
        const int staffStart = gLine != nullptr ? gLine->GetLeft() : 0;
        for (int x : Hyphens (*this, hp, target))
            if (x > staffStart)
                gArtist->TextCenter ("-", (float) x, (float) p.y);
    }
    if (Has (kHasUnderline))
    {
        float t = gStaff->PageToPixelsF (gArtist->GetFont().style == 1 ? 16 : 12, 0);
        if (Jazz())
            t *= 1.25f;
        const int start = GetText().isNotEmpty() ? textEnd + (int) (space * 0.5f) / 2 : p.x;
        int end = start;
        const TItemSV sv { GetStaff(), GetVoice() };
        CTrkBar* tb = gTrkBar;
        int slot = m_slot;
        const int lastOfSystem = gLine != nullptr ? gLine->m_firstBar + gLine->m_numBars - 1 : gBar->m_number;
        for (int i = 0; i < m_numNotes && tb != nullptr; ++i)
        {
            int bar = tb->m_number;
            CBarItem* note = FindNextNote (*tb, sv, slot, &bar);
            if (note == nullptr)
                break;
            if (bar > lastOfSystem)
            {
                end = (gLine != nullptr ? gLine->GetRight() : gBar->GetRight()) - 2;
                break;
            }
            CBar* noteBar = gBar->m_pScore != nullptr ? gBar->m_pScore->GetBar (bar) : gBar;
            end = (noteBar != nullptr ? noteBar->SlotToXOffset (note->m_slot, 0) : 0) + (int) space;
            if (bar != tb->m_number && gBar->m_pScore != nullptr)
                tb = gBar->m_pScore->GetTrkBar (tb->m_track, bar);
            slot = note->m_slot;
        }
        if (end > start)
            gArtist->DrawLine ((float) start, (float) p.y, (float) end, (float) p.y, std::max (0.5f, t));
    }
    gArtist->PopFont();
    ResetColor();
}

TRect CLyric::GetRect()
{
    TPlace p;
    gArtist->PushFont();
    if (! Place (*this, p))
    {
        gArtist->PopFont();
        return { 0, 0, 0, 0 };
    }
    TFontMetrics fm {};
    gArtist->GetFontMetrics (fm);
    gArtist->PopFont();
    return { p.left, p.y - (int) fm.ascent, p.end - p.left, (int) (fm.ascent + fm.descent) };
}

int LyricSpacingWidth (const CLyric& l)
{
    if (gArtist == nullptr || (gStaff == nullptr && gScore == nullptr))
        return 0;
    TMeasuring measuring;
    gArtist->PushFont();
    SelectLyricFont (l);
    const int pixels = gArtist->GetStrWidth (l.GetText());
    gArtist->PopFont();
    // pixels of one staff space; a measure not yet in a system takes the score's
    const float space = gStaff != nullptr ? gStaff->GetSpaceSize (0) : gScore->PageToScreen (100.0f);
    return space > 0.0f ? (int) std::ceil ((float) pixels * 100.0f / space) : 0;
}

bool CLyric::PtInItem (TPoint pt, THitInfo& info)
{
    const TRect r = GetRect();
    if (pt.x >= r.x && pt.y >= r.y && pt.x < r.x + r.w && pt.y < r.y + r.h)
    {
        info.kind = 0;
        return true;
    }
    if (! Has (kIsDash))
        return false;
    TPlace p;
    gArtist->PushFont();
    bool hit = false;
    if (Place (*this, p))
    {
        int target = 0;
        if (HyphenTarget (*this, p, target))
        {
            const auto xs = Hyphens (*this, p, target);
            const int space = (int) gStaff->GetSpaceSize (0);
            hit = ! xs.empty() && pt.x >= xs[0] && pt.x < xs[0] + space && pt.y >= r.y && pt.y < r.y + r.h;
        }
    }
    gArtist->PopFont();
    if (hit)
        info.kind = 1;
    return hit;
}
