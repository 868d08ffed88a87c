#include "score/CPage.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/THeaderItem.h"
#include "score/TInstrumentNameItem.h"
#include "score/TTitleItem.h"
#include "score/ScoreGlobals.h"
#include "app/Helpers.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "score/TLayoutContext.h"
#include "drawing/TDrawContext.h"
#include "items/CText.h"
#include "score/TItemPlace.h"

namespace
{
// A font record at its view size.
void SelectScaled (CArtist& artist, CPage& page, const TFontInfo& font)
{
    // Works on a copy, so the stored record keeps its page size and can be scaled afresh at the
    // next zoom.
    TFontInfo f = font;
    f.size = (int16_t) CScoreItem::PageToPixels (page.m_pScore, (float) font.size);
    artist.SetFontInfo (f);
}

TFontInfo Scaled (CPage& page, const TFontInfo& font)
{
    TFontInfo f = font;
    f.size = (int16_t) CScoreItem::PageToPixels (page.m_pScore, (float) font.size);
    return f;
}

// Page records are packed to 2 bytes: their rectangles are copied bytewise.
void StoreRect (int32_t* out, const TRect& r)
{
    const int32_t v[4] = { r.x, r.y, r.w, r.h };
    std::memcpy (out, v, sizeof v);
}

TRect ReadRect (const int32_t* in)
{
    int32_t v[4];
    std::memcpy (v, in, sizeof v);
    return { v[0], v[1], v[2], v[3] };
}

// Four zeros stand for "not drawn": a rectangle without width and height holds no point, so
// HitFirst passes over it.
void ClearRect (int32_t* out) { std::memset (out, 0, 4 * sizeof (int32_t)); }

// Placeholders and other screen-only aids stay off paper, page images and playback.
bool ScreenOnly (const TDrawContext& dc) { return ! dc.OnPaper() && ! dc.playing; }

CScore* TitleScore (CPage& page) { return page.m_pScore; }
} // namespace

TRect CPage::DrawHeaderFooterText (const TDrawContext& dc, const juce::String& rawText, const TFontInfo& font, int justification,
                                   int startingPage, int pageOffset, int xOffset, int yOffset, bool allPages,
                                   int index)
{
    // m_number counts from 0 and is compared with startingPage as it is. The empty rectangle
    // leaves the caller with nothing that can be hit.
    if (rawText.isEmpty() || m_number < startingPage)
        return { 0, 0, 0, 0 };
    const int numPages = m_pScore != nullptr ? m_pScore->GetPageCount() : 1;
    // #P counts from 1 and adds the offset: m_number 4 with an offset of 10 prints 15. #L is the
    // plain page count, without the offset.
    juce::String text = rawText;
    // the codes are read in either case
    while (text.containsIgnoreCase ("#P") || text.containsIgnoreCase ("#D") || text.containsIgnoreCase ("#T")
           || text.containsIgnoreCase ("#L"))
        text = text.replace ("#P", juce::String (m_number + pageOffset + 1), true)
                   .replace ("#D", GetDateString (0), true)
                   .replace ("#T", GetTimeString (true), true)
                   .replace ("#L", juce::String (numPages), true);
    const TRect R = GetPrintableRect();
    dc.artist->PushFont();
    SelectScaled (*dc.artist, *this, font);
    TFontMetrics fm {};
    dc.artist->GetFontMetrics (fm);
    const int ascent = (int) (fm.ascent - PageToPixels (m_pScore, 2.0f));
    const int descent = (int) fm.descent;
    const int w = dc.artist->GetStrWidth (text);
    // Headers (0 and 1) hang from the top of the printable area by their ascent, footers (2 and 3)
    // stand on its bottom by their descent.
    int baseline = index < 2 ? R.y + ascent : R.y + R.h - descent;
    baseline += PageToPixels16 (m_pScore, yOffset);
    // With allPages, every second page counted from startingPage is mirrored. Earlier pages have
    // already returned, so the remainder is 0 or 1, never negative.
    const int m = allPages ? (m_number - startingPage) % 2 : 0;
    int left;
    if (justification == 1)
    {
        const int x = R.x + R.w / 2 + PageToPixels16 (m_pScore, xOffset);
        dc.artist->TextCenter (text, (float) x, (float) baseline);
        left = x - (w + 1) / 2;
        if (index >= 2)
            m_footerFontSize = (int16_t) PageToPixels (m_pScore, (float) font.size);
    }
    else
    {
        // With justification 0, startingPage 1 and m_number 2, m is 1: the text moves to the right
        // edge and an xOffset of 10 shifts it left instead of right. Centred text and its offset
        // are not mirrored.
        const bool leftAligned = (justification == 0) != (m == 1);
        const int dx = m == 0 ? PageToPixels16 (m_pScore, xOffset) : -PageToPixels16 (m_pScore, xOffset);
        if (leftAligned)
        {
            const int x = R.x + dx + 1;
            dc.artist->TextLeft (text, (float) x, (float) baseline);
            left = x;
        }
        else
        {
            const int x = R.x + R.w + dx - 1;
            dc.artist->TextRight (text, (float) x, (float) baseline);
            left = x - w;
        }
    }
    const int top = std::min (baseline - ascent, baseline + descent);
    dc.artist->PopFont();
    return { left, top, w, baseline + descent - top };
}

TRect CPage::DrawInstrumentNameText (const TDrawContext& dc, const juce::String& text, const TFontInfo& font, int xOffset, int yOffset)
{
    if (text.isEmpty())
        return { 0, 0, 0, 0 };
    dc.artist->PushFont();
    SelectScaled (*dc.artist, *this, font);
    TFontMetrics fm {};
    dc.artist->GetFontMetrics (fm);
    const int ascent = (int) (fm.ascent - PageToPixels (m_pScore, 2.0f));
    const int descent = (int) fm.descent;
    const int x = GetScreenLeftEdge() + PageToPixels16 (m_pScore, xOffset);
    // y is a base line, so the first line is set one font size below the margin and offset to keep
    // its letters under them.
    int y = GetScreenTopMargin() + PageToPixels16 (m_pScore, yOffset) + (int) PageToPixels (m_pScore, (float) font.size);
    const TRect rect { x, y - ascent, dc.artist->GetStrWidth (text), ascent + descent };
    juce::String rest = text;
    while (rest.isNotEmpty())
    {
        // A backslash breaks the line. Taking the rest from cut + 1 drops it, so the text gets
        // shorter each round and the loop ends.
        const int cut = rest.indexOfChar ('\\');
        const juce::String lineText = cut < 0 ? rest : rest.substring (0, cut);
        dc.artist->DrawChordName (lineText, font, 0, false, (float) x, (float) y);
        y += ascent + descent;
        rest = cut < 0 ? juce::String() : rest.substring (cut + 1);
    }
    dc.artist->PopFont();
    return rect;
}

void CPage::DrawTitlePage (const TDrawContext& dc)
{
    CScore* score = TitleScore (*this);
    if (score == nullptr)
        return;
    for (int i = 0; i < 4; ++i)
    {
        THeaderItem h {};
        score->GetHeaderFooter (i, &h);
        DrawHeaderFooter (dc, &h, i);
    }
    for (int kind = 0; kind < 4; ++kind)
    {
        TTitleItem t {};
        score->GetTitleItem (kind, &t);
        DrawTitleItem (dc, &t, kind);
        // t is a copy that DrawTitleItem has filled with line rectangles; without writing it back
        // they would be lost.
        score->SetTitleItem (kind, t);
    }
}

void CPage::MeasureTitles (const TLayoutContext& lc)
{
    CScore* score = TitleScore (*this);
    if (score == nullptr || lc.artist == nullptr)
        return;
    // Lives until the function returns, so all four items are run while it is in force.
    TMeasuring measuring (lc.artist);
    TDrawContext dc;
    dc.artist = lc.artist;
    dc.score = score;
    dc.page = this;
    dc.engraver = lc.engraver;
    // real titles only: the screen's empty-title places are not what the page must make room for
    for (int kind = 0; kind < 4; ++kind)
    {
        TTitleItem t {};
        score->GetTitleItem (kind, &t);
        DrawTitleItem (dc, &t, kind);
        score->SetTitleItem (kind, t);
    }
}

void CPage::DrawHeaderFooter (const TDrawContext& dc, THeaderItem* h, int index)
{
    if (h == nullptr || index < 0 || index > 3)
        return;
    int32_t* rect = m_headerFooterRects[index];
    // Cleared before any return below, so a field that is no longer drawn cannot be hit at its old
    // place.
    ClearRect (rect);
    const juce::String text = THeaderItem::GetText (*h);
    if (text.isNotEmpty())
    {
        StoreRect (rect, DrawHeaderFooterText (dc, text, h->font, h->justification, h->startingPage, h->pageOffset, h->xOffset,
                                               h->yOffset, h->allPages != 0, index));
        return;
    }
    CScore* score = TitleScore (*this);
    // An empty field gets a placeholder on the first page only, and not in a score that has a main
    // score. Its rectangle is stored like that of a real text, so the empty field can still be
    // hit.
    if (m_number != 0 || ! dc.prefs.showTitleHolders || ! ScreenOnly (dc)
        || (score != nullptr && score->GetMainScore() != nullptr))
        return;
    const juce::String holder = index < 2 ? juce::String ("[Header]") : juce::String ("[Footer]");
    const TRect R = GetPrintableRect();
    dc.artist->PushFont();
    SelectScaled (*dc.artist, *this, h->font);
    // The colour belongs to the shared artist and is set back to 0 at the end; an early return in
    // between would leave 12 in force.
    dc.artist->SetColorIndex (12);
    TFontMetrics fm {};
    dc.artist->GetFontMetrics (fm);
    const int ascent = (int) fm.ascent, descent = (int) fm.descent;
    const int tw = dc.artist->GetStrWidth (holder);
    const int baseline = (index < 2 ? R.y + ascent : R.y + R.h - descent) + PageToPixels16 (m_pScore, h->yOffset);
    // 1 is centred, 0 left and other values right. There is no mirroring here, as only the first
    // page gets this far.
    int x = h->justification == 1 ? R.x + R.w / 2 - tw / 2 : h->justification == 0 ? R.x : R.x + R.w - tw;
    x += PageToPixels16 (m_pScore, h->xOffset);
    dc.artist->TextLeft (holder, (float) x, (float) baseline);
    StoreRect (rect, { x, baseline - ascent, tw, ascent + descent });
    dc.artist->SetColorIndex (0);
    dc.artist->PopFont();
}

bool CPage::PageTextCovers (const TDrawContext& dc, const TRect& r)
{
    CScore* score = m_pScore;
    if (score == nullptr)
        return false;
    // The place comes from the drawing context, but page and score are set to this page's own, so
    // that the item rectangles are worked out for the page being tested.
    TItemPlace at = PlaceOf (dc);
    at.page = this;
    at.score = score;
    for (int i = 0; i < score->GetNumPageItems(); ++i)
    {
        CScoreItem* item = score->GetPageItem (i);
        if (item == nullptr || item->IsDeleted() || ! item->IsPageText() || ! static_cast<CPageText*> (item)->IsOnPage (m_number))
            continue;
        const TRect b = item->GetRect (at);
        // The ranges must truly overlap; touching edges do not count. A text starting at x 150
        // does not cover a rectangle with x 100 and width 50.
        if (b.w > 0 && b.h > 0 && b.x < r.x + r.w && r.x < b.x + b.w && b.y < r.y + r.h && r.y < b.y + b.h)
            return true;
    }
    return false;
}

TRect CPage::GetLegendArea (int* rowHeight) const
{
    const CScore* score = m_pScore;
    // Row height in page units: 720, or 900 for font type 1. Large chords add a quarter, which
    // gives 900 and 1125.
    int h = score != nullptr && score->m_fontType == 1 ? 900 : 720;
    if (score != nullptr && score->m_bLargeChords)
        h = (int) (h * 1.25);
    if (rowHeight != nullptr)
        *rowHeight = h;
    // The width is an odd number of 600-unit columns, so one column stands in the centre. 9000
    // gives 15 and fits exactly; 8400 gives 14, raised to 15, so the legend is 9000 wide and
    // starts 300 left of the edge.
    int n = GetPrintableWidth() / 600;
    if (n % 2 == 0)
        ++n;
    const int w = n * 600;
    // without a drawn Title the legend starts at the top margin
    const TRect title = ReadRect (m_titleRects[0]);
    const int titleBottom = title.h > 0 ? title.y + title.h : GetScreenTopMargin();
    // Two rows high. Each measure is converted by itself because the title's lower edge is already
    // in pixels.
    return { GetScreenLeftEdge() + CScoreItem::PageToPixels16 (score, (GetPrintableWidth() - w) / 2),
             titleBottom + CScoreItem::PageToPixels16 (score, 150), CScoreItem::PageToPixels16 (score, w),
             2 * CScoreItem::PageToPixels16 (score, h) };
}

// Takes the lines or a placeholder, measures them, shrinks fonts that are too wide, then places
// line by line. It writes its results to the item's line rectangles and the page's rectangle; the
// fonts stored in the item stay as they are.
void CPage::DrawTitleItem (const TDrawContext& dc, TTitleItem* t, int kind)
{
    if (t == nullptr || kind < 0 || kind > 3)
        return;
    int32_t* pageRect = m_titleRects[kind];
    ClearRect (pageRect);
    CScore* score = TitleScore (*this);
    // Without allPages an item shows only on a page that starts with system 0. Returning here
    // leaves the item's line rectangles alone, so a later page does not wipe those stored by the
    // first.
    if (m_isBlank != 0 || score == nullptr || (m_topLine != 0 && t->allPages == 0))
        return;
    juce::String lines[TTitleItem::kNumLines];
    bool empty = true;
    for (int k = 0; k < TTitleItem::kNumLines; ++k)
    {
        lines[k] = TTitleItem::GetLine (*t, k);
        empty = empty && lines[k].isEmpty();
        ClearRect (t->lineRects[k]);
    }
    if (empty && ! dc.prefs.showTitleHolders)
        return;
    static const char* const kNames[4] = { "[Title]", "[Instructions]", "[Composer]", "[Copyright]" };
    const bool placeholder = empty;
    // This holds back the output only: the lines are still measured and their rectangles stored.
    bool draw = ! placeholder || ScreenOnly (dc);
    if (placeholder)
        lines[0] = kNames[kind];

    const TRect R = GetPrintableRect();
    // On a page without a first system, 2400 and 100 page units stand in for its top and spacing.
    const CLine* first = score->GetLine (m_topLine);
    const int h = first != nullptr ? first->GetTopY() : (int) score->PageToScreen (2400.0f);
    const int s = first != nullptr ? first->GetScreenMaxSpacing() : (int) score->PageToScreen (100.0f);

    int y0 = R.y;
    if (kind == 1 || kind == 2)
    {
        // With bUseLineGap the item is placed by lineGap from the top margin, whatever the height
        // of the title or the music.
        if (t->bUseLineGap != 0)
            y0 = R.y;
        else
        {
            const TRect title = ReadRect (m_titleRects[0]);
            const int b = title.y + title.h;
            // The middle between title and music, used as the centre of the block: a title ending
            // at 100 and a system top at 200 give 150, so 40 pixels of text run from 130 to 170.
            y0 = b + (h - b) / 2;
        }
    }
    else if (kind == 3)
    {
        // Here y0 is the lower edge of the block. A centred footer lifts it by the footer's size
        // and one system spacing.
        y0 = R.y + R.h;
        if (m_footerFontSize != 0)
            y0 -= s + m_footerFontSize;
    }
    y0 += PageToPixels16 (m_pScore, t->bUseLineGap != 0 ? t->lineGap : t->yOffset);

    dc.artist->PushFont();
    int W = 0, S = 0;
    TFontMetrics metrics[TTitleItem::kNumLines] {};
    TFontInfo fonts[TTitleItem::kNumLines] {};
    // Has to run again after each change of fonts, as the placing below relies on W, S and the
    // metrics. Empty lines add no height.
    const auto measure = [&] {
        W = 0;
        S = 0;
        for (int k = 0; k < TTitleItem::kNumLines; ++k)
        {
            if (lines[k].isEmpty())
                continue;
            SelectScaled (*dc.artist, *this, fonts[k]);
            dc.artist->GetFontMetrics (metrics[k]);
            W = std::max (W, dc.artist->GetStrWidth (lines[k]) + 1);
            S += (int) (metrics[k].ascent + metrics[k].descent + metrics[k].leading);
        }
    };
    std::copy (t->fonts, t->fonts + TTitleItem::kNumLines, fonts);
    measure();
    // a line wider than the page's printable width is set smaller until it fits (a footer's
    // line of parts spreads to the margins and keeps its size)
    for (int tries = 0; tries < 8 && W > R.w && R.w > 0 && kind != 3; ++tries)
    {
        // All lines shrink together, which roughly keeps their proportions: size 24 at 800 pixels
        // on a 600 pixel width becomes 18. View sizes are whole numbers, so one round may not be
        // enough; the size drops by at least 1 a round, but not below 1.
        for (TFontInfo& f : fonts)
            f.size = (int16_t) std::max (1, std::min ((int) f.size - 1, (int) std::floor (f.size * (double) R.w / W)));
        measure();
    }
    int y = kind == 0 ? y0 : kind == 3 ? y0 - S : y0 - S / 2;
    const int cx = R.x + R.w / 2, D = W / 2;
    // x is the centre of the block. The widest line of kind 1 starts at the left margin, that of
    // kind 2 ends at the right one, and shorter lines are centred on it.
    int x = kind == 2 ? R.x + R.w - D : kind == 1 ? R.x + D : cx;
    x += PageToPixels16 (m_pScore, t->xOffset);

    TRect all { 0, 0, 0, 0 };
    // the placeholder of an empty field shows only where nothing stands: a text of the page
    // (a file's title placed as a page text) covers it
    if (placeholder && draw && PageTextCovers (dc, { x - D, y, W, S }))
        draw = false;
    if (placeholder)
        dc.artist->SetColorIndex (12);
    for (int k = 0; k < TTitleItem::kNumLines; ++k)
    {
        if (lines[k].isEmpty())
            continue;
        const TFontInfo font = Scaled (*this, fonts[k]);
        dc.artist->SetFontInfo (font);
        const TFontMetrics& fm = metrics[k];
        // lineValues shifts this line, and y goes on from the shifted place, so the lines after it
        // move along.
        const int top = y + PageToPixels16 (m_pScore, t->lineValues[k]);
        const int baseline = top + (int) fm.ascent;
        y = top + (int) (fm.ascent + fm.descent + fm.leading);
        juce::StringArray parts;
        if (kind == 3)
            parts.addTokens (lines[k], "^", "");
        if (parts.size() != 2 && parts.size() != 3)
            parts = juce::StringArray (lines[k]);
        int left = INT32_MAX, right = INT32_MIN;
        for (int p = 0; p < parts.size(); ++p)
        {
            const int pw = dc.artist->GetStrWidth (parts[p]);
            int px; // left edge
            if (parts.size() == 1)
                px = x - pw / 2;
            else if (p == 0)
                px = R.x;
            else if (p == parts.size() - 1)
                px = R.x + R.w - pw;
            else
                px = cx - pw / 2;
            if (draw)
                dc.artist->DrawChordName (parts[p], font, 0, false, (float) px, (float) baseline);
            left = std::min (left, px);
            right = std::max (right, px + pw);
        }
        const TRect lr { left, baseline - (int) fm.ascent, right - left, (int) (fm.ascent + fm.descent + fm.leading) };
        StoreRect (t->lineRects[k], lr);
        // Zero width means that no line has been added yet. Joining the first line to the empty
        // rectangle would stretch the result to the corner of the view.
        if (all.w == 0)
            all = lr;
        else
        {
            const int r = std::max (all.x + all.w, lr.x + lr.w), b = std::max (all.y + all.h, lr.y + lr.h);
            all.x = std::min (all.x, lr.x);
            all.y = std::min (all.y, lr.y);
            all.w = r - all.x;
            all.h = b - all.y;
        }
    }
    StoreRect (pageRect, all);
    dc.artist->SetColorIndex (0);
    dc.artist->PopFont();
}

void CPage::DrawInstrumentNames (const TDrawContext& dc)
{
    CScore* score = TitleScore (*this);
    if (score == nullptr)
        return;
    TInstrumentNameItem item {};
    score->GetInstrumentNameItem (&item);
    if (m_number != 0 && item.allPages == 0)
        return;
    const juce::String text = TInstrumentNameItem::GetText (item);
    // The font type serves as an array index below, so a value out of range is brought back to 0
    // to 2.
    const int set = std::clamp<int> (score->m_fontType, 0, 2);
    // An empty text returns an empty rectangle, and storing it clears the one from an earlier
    // drawing.
    StoreRect (m_instrumentNameRect,
               DrawInstrumentNameText (dc, text, score->m_fontSets[set].fonts[TScoreFontSet::kInstrument], item.xOffset, item.yOffset));
}

namespace
{
// The first of n rectangles (packed, four int32 each) that holds p.
bool HitFirst (const CPage& page, const void* rects, int n, TPoint p, int* pIndex)
{
    // Scroll mode reports no hit, whatever the stored rectangles still hold.
    if (page.m_pScore == nullptr || page.m_pScore->IsScrollMode())
        return false;
    for (int i = 0; i < n; ++i)
    {
        int32_t v[4];
        // Copied out because a packed record need not be aligned for int32_t; the stride is 16
        // bytes.
        std::memcpy (v, static_cast<const char*> (rects) + i * sizeof v, sizeof v);
        // Left and top edges count as inside, right and bottom ones do not: x 100 with width 50
        // takes 100 to 149. Where rectangles overlap, the lowest index wins.
        if (v[0] <= p.x && p.x < v[0] + v[2] && v[1] <= p.y && p.y < v[1] + v[3])
        {
            // Written on a hit only, so the caller's value survives a miss; null is allowed when
            // the index is not wanted.
            if (pIndex != nullptr)
                *pIndex = i;
            return true;
        }
    }
    return false;
}
} // namespace

bool CPage::HitTitleItem (TPoint p, int* pKind) const { return HitFirst (*this, (const void*) m_titleRects, 4, p, pKind); }

bool CPage::HitHeaderFooter (TPoint p, int* pIndex) const
{
    return HitFirst (*this, (const void*) m_headerFooterRects, 4, p, pIndex);
}

bool CPage::HitInstrumentNames (TPoint p, int* pIndex) const
{
    // There is a single rectangle, so a hit gives index 0.
    return HitFirst (*this, (const void*) m_instrumentNameRect, 1, p, pIndex);
}

