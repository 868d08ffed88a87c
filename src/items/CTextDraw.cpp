// Layout, drawing, hit testing and dragging of texts.
#include <algorithm>
#include <vector>
#include "items/CText.h"
#include "drawing/TDrawContext.h"
#include "items/ItemGeometry.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TDragInfo.h"

using namespace TextItemDraw;

namespace
{
// Compared by address, so GetOrigin shifts just the text being dragged. Both statics are shared by
// all texts, which allows one drag at a time; EndDrag clears them.
const CText* sDraggedText = nullptr;
int sDragDelta = 0; // view pixels... kept in page units, applied while dragged

struct TPageBox
{
    int left = 0, top = 0, width = 0;
};

// Without a page or its score the box is all zeros, so a page text is then placed from the view's
// origin.
TPageBox PageBox (const CPage* page)
{
    TPageBox b;
    if (page != nullptr && page->m_pScore != nullptr)
    {
        b.left = page->GetScreenLeftEdge();
        b.top = page->GetScreenTopMargin();
        b.width = page->m_pScore->GetScreenPrintableWidth();
    }
    return b;
}

// The score a text laid out on page or in bar belongs to.
const CScore* ScoreOf (const CPage* page, const CBar* bar)
{
    // The page decides when both are given; with neither the result is null.
    return page != nullptr ? page->m_pScore : bar != nullptr ? bar->m_pScore : nullptr;
}
} // namespace

TPoint CText::GetOrigin (const CPage* page, CBar* bar, const CStaff* staff)
{
    // The drag delta is added here and not stored, so the text follows the pointer while m_hOffset
    // keeps its old value until EndDrag.
    int h = m_hOffset + m_repelHOffset;
    if (sDraggedText == this)
        h += sDragDelta;
    const int v = m_vOffset + m_repelVOffset;
    if (m_type == kPageText)
    {
        const TPageBox box = PageBox (page);
        // Uses the width the last layout stored. With box.left 100, box.width 600 and a text 200
        // wide, a centred text starts at 300 and a right-aligned one at 500, before the offset is
        // added.
        const int width = PageToPixels16 (ScoreOf (page, bar), m_boxWidth);
        int x0 = box.left;
        if (m_pageAlign == 1)
            x0 = box.left + box.width / 2 - width / 2;
        else if (m_pageAlign == 2)
            x0 = box.left + box.width - width;
        return { x0 + PageToPixels16 (ScoreOf (page, bar), h), box.top + PageToPixels16 (ScoreOf (page, bar), v) };
    }
    if (bar == nullptr || staff == nullptr)
        return { 0, 0 };
    // where the system placement moved it
    const CPlacedOffsets::TOffset placed = bar->m_pScore != nullptr ? bar->m_pScore->m_placed.Of (*this) : CPlacedOffsets::TOffset {};
    // The horizontal offset counts from the text's slot in the measure, the vertical one from the
    // staff, so both are needed for a text that is not on a page.
    return { bar->SlotToXOffset (staff, m_slot, h + placed.dx), staff->OffsetToY (page, v + placed.dy, GetStaff()) };
}

TRect CText::Layout (CArtist& artist, const CPage* page, CBar* bar, const CStaff* staff, std::vector<TTextRun>& runs,
                     int* pWidth, int* pHeight)
{
    runs.clear();
    const CScore* const score = ScoreOf (page, bar);
    TPoint o = GetOrigin (page, bar, staff);
    TFontMetrics fm {};
    int width = 0, height = 0;
    // Adds one run in the artist's current font and returns its width, by which the caller moves x
    // on. The descent comes from fm, so pending text must be emitted before another style is
    // selected.
    auto emit = [&] (const juce::String& text, int x, int top, int baseline, int lineHeight, int line) {
        TTextRun r;
        r.top = top;
        r.x = x;
        r.baseline = baseline;
        r.width = artist.GetStrWidth (text);
        r.height = lineHeight;
        const TFontInfo f = artist.GetFont();
        r.font = f.index;
        r.size = f.size;
        r.style = f.style;
        r.descent = (int) fm.descent;
        r.lineIndex = line;
        r.text = text;
        runs.push_back (r);
        return r.width;
    };
    if (m_noStyles)
    {
        // The font must be selected before its metrics are read and the text is measured.
        SelectFont (artist, score, *GetTextFont());
        artist.GetFontMetrics (fm);
        const juce::String text = GetDisplayText (page != nullptr ? page->m_pScore : bar != nullptr ? bar->m_pScore : nullptr, bar != nullptr ? bar->m_number : 0);
        const int lineHeight = (int) (fm.ascent + fm.descent);
        width = emit (text, o.x, o.y, o.y + (int) fm.ascent, lineHeight, 0);
        height = lineHeight;
    }
    else
    {
        const int ns = GetNumStyles(), nb = GetNumBreaks();
        auto toView = [this, staff, sc = ScoreOf (page, bar)] (int units) {
            if (m_type == kPageText)
                return PageToPixels16 (sc, units);
            return staff != nullptr ? staff->UnitsToScreen (sc, units, GetStaff()) : PageToPixels16 (sc, units);
        };
        int styleIndex = 0, breakIndex = 0;
        // 32767 stands for no further style or break. Positions are matched by equality with i, so
        // they must be stored in rising order; one that is already behind i is not reached and
        // holds up those after it.
        auto nextStyleAt = [&] { return styleIndex < ns ? (int) GetStyle (styleIndex).startPosition : 32767; };
        auto nextBreakAt = [&] { return breakIndex < nb ? (int) GetBreak (breakIndex).position : 32767; };
        auto useStyle = [&] {
            if (styleIndex < ns)
                SelectFont (artist, score, JazzFace (score, GetStyle (styleIndex).font));
            artist.GetFontMetrics (fm);
            ++styleIndex;
        };
        // The first run's font applies from the start of the text whatever its startPosition, so
        // styleAt already refers to the second run.
        useStyle();
        int styleAt = nextStyleAt();
        // a first line that does not start at 0 is laid out as if it did
        int breakAt = nb > 0 ? 0 : 32767;
        const juce::String text = GetText();
        const int length = text.length();
        juce::String pending;
        int x = o.x, lineTop = o.y, runTop = o.y, baseline = o.y + (int) fm.ascent, lineHeight = 0, line = 0;
        std::vector<int> lineWidths;
        for (int i = 0; i < length; ++i)
        {
            // The break is handled before the style, so a run that starts on a new line gets that
            // line's x and baseline. Nothing is pending here, as the end of the previous line was
            // emitted one step earlier.
            if (i == breakAt)
            {
                const TTextBreak br = GetBreak (breakIndex);
                runTop = lineTop;
                // Baseline and line height come from the stored break, not from the font metrics.
                // Without breaks the baseline stays at the first font's ascent and the line height
                // at 0.
                baseline = lineTop + toView (br.ascent);
                lineHeight = toView (br.height);
                lineTop += lineHeight;
                x = o.x;
                line = breakIndex;
                ++breakIndex;
                breakAt = nextBreakAt();
            }
            if (i == styleAt)
            {
                // Emits what was collected in the old font before useStyle changes both the font
                // and fm.
                if (pending.isNotEmpty())
                    x += emit (pending, x, runTop, baseline, lineHeight, line);
                pending.clear();
                useStyle();
                styleAt = nextStyleAt();
            }
            const juce::juce_wchar c = text[i];
            // Line ends are not drawn but still count as characters, because the stored positions
            // include them.
            if (c != 10 && c != 13)
                pending += juce::String::charToString (c);
            // Looks one character ahead, so the run is emitted while runTop, baseline and line
            // still describe its own line.
            if ((i + 1 == breakAt || i + 1 == length) && pending.isNotEmpty())
            {
                x += emit (pending, x, runTop, baseline, lineHeight, line);
                pending.clear();
            }
            if ((int) lineWidths.size() <= line)
                lineWidths.resize ((size_t) line + 1, 0);
            // Overwritten at each character, so the last value stays: the full width of the line.
            lineWidths[(size_t) line] = x - o.x;
        }
        // Returns before the outputs are written, so pWidth and pHeight keep the caller's values,
        // as m_boxWidth and m_boxHeight do.
        if (runs.empty())
            return { o.x, o.y, 0, 0 };
        for (int w : lineWidths)
            width = std::max (width, w);
        // Reaches from the top of the first run to the descent of the last, so a larger descent
        // earlier in the last line is not counted.
        height = runs.back().baseline + runs.back().descent - runs.front().top;
    }
    // A page text aligned on the right or centred is placed by its width: until a layout has
    // stored it the origin used the old box width, so the runs move by the difference.
    if (m_type == kPageText && (m_pageAlign == 1 || m_pageAlign == 2))
    {
        const int stored = PageToPixels16 (ScoreOf (page, bar), m_boxWidth);
        // Right-aligned with nothing stored and a width of 200 gives a shift of -200; centred
        // gives -100. Once the stored width equals the new one the shift is 0.
        const int shift = m_pageAlign == 2 ? stored - width : stored / 2 - width / 2;
        for (auto& r : runs)
            r.x += shift;
        o.x += shift;
    }
    if (pWidth != nullptr)
        *pWidth = width;
    if (pHeight != nullptr)
        *pHeight = height;
    // Stored after the shift, which still needed the old width. From now on GetOrigin and GetRect
    // work with these values.
    m_boxWidth = (int16_t) std::clamp (PixelsToPage16 (ScoreOf (page, bar), width), -32768, 32767);
    m_boxHeight = (int16_t) std::clamp (PixelsToPage16 (ScoreOf (page, bar), height), -32768, 32767);
    return { o.x, o.y, width, height };
}

TRect CText::GetRect (const TItemPlace& at)
{
    // Takes the stored box when there is one, which saves measuring. The box keeps its size until
    // Layout runs again, while its position is worked out afresh.
    if (m_boxHeight != 0)
    {
        const TPoint o = GetOrigin (at.page, at.bar, at.staff);
        return { o.x, o.y, PageToPixels16 (ScoreOf (at.page, at.bar), m_boxWidth), PageToPixels16 (ScoreOf (at.page, at.bar), m_boxHeight) };
    }
    std::vector<TTextRun> runs;
    // A text that is not laid out yet has to be measured, so at.artist must be set in this case.
    return Layout (*at.artist, at.page, at.bar, at.staff, runs, nullptr, nullptr);
}

void CText::Draw (const TDrawContext& dc)
{
    // Paired with PopFont at the end, since Layout and the run loop change the artist's font. The
    // function must not return in between.
    dc.artist->PushFont();
    const bool enclosed = m_showEnclosure != 0 && ! (IsRehearsal() && dc.prefs.noRehearsalBox);
    SetItemColor (dc, *this);
    // True on screen in a linked part when an offset differs from the main score's. A main offset
    // of 0 is left out of the comparison.
    const bool moved = InLinkedPart (dc.score) && ! dc.OnPaper() && GetAlterId() > 0
                       && ((m_mainHOffset != 0 && m_mainHOffset != m_hOffset) || (m_mainVOffset != 0 && m_mainVOffset != m_vOffset));
    if (moved)
        SetSteelBlue (*dc.artist);
    std::vector<TTextRun> runs;
    int widest = 0, height = 0;
    // Laid out afresh on each draw, which also refreshes the box that hit testing uses.
    const TRect box = Layout (*dc.artist, dc.page, dc.bar, dc.staff, runs, &widest, &height);
    if (box.w >= 1 && box.h >= 1 && ! runs.empty())
    {
        const int pad = PageToPixels16 (dc.score, 32);
        // The background is erased before any run is drawn, else it would wipe out the text. Its
        // rectangle grows with the enclosure so that the frame's inside is covered too.
        if (m_opaque)
        {
            int r[4] = { box.x, box.y, box.w, box.h };
            if (enclosed)
            {
                r[0] -= pad;
                r[1] -= pad;
                r[2] = std::max (0, r[2] + 2 * pad);
                r[3] = std::max (0, r[3] + 2 * pad);
                if (m_enclosure.enclType == 2)
                {
                    const int bx = PageToPixels16 (dc.score, m_enclosure.hMargin), by = PageToPixels16 (dc.score, m_enclosure.vMargin);
                    // Comes on top of the growth above. With pad 4 and bx 10 the left edge moves
                    // by 4 + 8 + 10 = 22 and the width grows by 8 + 16 + 20 = 44, which is 22 on
                    // each side.
                    r[0] -= 2 * pad + bx;
                    r[1] -= 2 * pad + by;
                    r[2] = std::max (0, r[2] + 4 * pad + 2 * bx);
                    r[3] = std::max (0, r[3] + 4 * pad + 2 * by);
                }
            }
            dc.artist->ErasePageRect (r);
        }
        // lines are aligned against the widest line
        std::vector<int> lineWidth;
        // A line can consist of several runs, so its width is the furthest right edge among them,
        // measured from the box. It must be complete before the first run is placed.
        for (const auto& run : runs)
        {
            if ((int) lineWidth.size() <= run.lineIndex)
                lineWidth.resize ((size_t) run.lineIndex + 1, 0);
            lineWidth[(size_t) run.lineIndex] = std::max (lineWidth[(size_t) run.lineIndex], run.x + run.width - box.x);
        }
        for (const auto& run : runs)
        {
            // With a widest line of 200 and a line of 140, diff is 60: right alignment moves the
            // line by 60, centring by 30.
            const int diff = widest - lineWidth[(size_t) run.lineIndex];
            const int x = run.x + (m_align == 2 ? diff : m_align == 1 ? diff / 2 : 0);
            dc.artist->SetFontInfo (TFontInfo { (int16_t) run.font, (int16_t) run.size, (uint8_t) run.style, 0 });
            if ((m_chordStyle & 1) != 0)
            {
                TFontInfo f { (int16_t) run.font, (int16_t) run.size, (uint8_t) run.style, 0 };
                dc.artist->DrawChordName (run.text, JazzFace (dc.score, f), m_align, false, (float) x, (float) run.baseline);
            }
            else
                dc.artist->TextLeft (run.text, (float) x, (float) run.baseline);
        }
        if (enclosed)
        {
            // A copy, so the changes made for the groove face below affect this drawing and not
            // the saved enclosure.
            TEnclosure encl = m_enclosure;
            TPoint tl { box.x - pad, box.y - pad };
            TPoint br { box.x + box.w + pad, box.y + box.h + pad };
            // Looks at the artist's current font, so the test belongs after the run loop and
            // before PopFont.
            const bool jazzFace = gGrooveTextFont.index >= 0 && dc.artist->GetFont().index == gGrooveTextFont.index;
            bool glyphs = false;
            if (jazzFace)
            {
                glyphs = m_noStyles != 0;
                if (encl.enclType == 0)
                    encl.enclType = 4;
                if (! m_noStyles)
                    br.y -= runs.back().descent;
            }
            DrawEnclosure (dc, tl, br, runs.back().baseline, glyphs, encl);
        }
        // Draws a line from the place given by the main offsets to the moved text. Both ends need
        // measure and staff, so it is skipped without them.
        if (moved && dc.bar != nullptr && dc.staff != nullptr)
        {
            dc.artist->SaveState();
            SetSteelBlue (*dc.artist);
            const float x1 = (float) dc.bar->SlotToXOffset (dc.staff, m_slot, m_mainHOffset);
            const float y1 = (float) dc.staff->OffsetToY (dc.page, m_mainVOffset, GetStaff());
            dc.artist->DrawStyledLine (2, x1, y1, (float) runs.front().x, (float) (runs.back().baseline + runs.back().descent),
                                       (float) std::max (1, dc.staff->UnitsToScreen (dc.score, 16, 0)));
            dc.artist->RestoreState();
        }
    }
    dc.artist->PopFont();
    ResetColor (*dc.artist);
}

bool CText::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    // A hidden text can still be grabbed while it is selected.
    if (IsHidden() && ! IsSelected())
        return false;
    const TRect r = GetRect (at);
    // The right and bottom edges do not belong to the box. The inside is tested first, so a resize
    // kind results only for points outside the box but close to a corner.
    if (pt.x >= r.x && pt.y >= r.y && pt.x < r.x + r.w && pt.y < r.y + r.h)
    {
        hit.kind = -32767;
        return true;
    }
    const TPoint corners[4] = { { r.x, r.y }, { r.x + r.w, r.y + r.h }, { r.x, r.y + r.h }, { r.x + r.w, r.y } };
    const int kinds[4] = { 1, 3, 0, 2 };
    for (int i = 0; i < 4; ++i)
        if (PointsNear (pt, corners[i], 4))
        {
            hit.kind = kinds[i];
            return true;
        }
    return false;
}

void CText::DragBy (int dx, int dy, bool option)
{
    // A page text stores its horizontal movement at once. For other texts it is collected in
    // sDragDelta, because a drop may express it as a new slot or measure instead.
    if (IsPageAttached())
        m_hOffset = (int16_t) (m_hOffset + dx);
    else
    {
        sDraggedText = this;
        sDragDelta += dx;
    }
    // Vertical movement is stored at once for both kinds of text, so a drag has no vertical delta
    // to settle at its end.
    if (option)
        m_enclosure.vOffset = (int16_t) (m_enclosure.vOffset + dy);
    else
        m_vOffset = (int16_t) (m_vOffset + dy);
}

void CText::EndDrag()
{
    // The delta is added just for the text it was collected for; the shared drag state is cleared
    // in either case.
    if (! IsPageAttached() && sDraggedText == this)
        m_hOffset = (int16_t) (m_hOffset + sDragDelta);
    sDraggedText = nullptr;
    sDragDelta = 0;
}

void CText::BeginDrag (TDragInfo&)
{
    sDraggedText = this;
    sDragDelta = 0;
}

void CText::DragBy (TDragInfo& drag) { DragBy (drag.dx, drag.dy, drag.option); }

void CText::EndDrag (TDragInfo& drag)
{
    // A page text keeps its record when dropped, so the deleted flag must be off afterwards. Its
    // delta is still 0, and the EndDrag below merely clears the drag state.
    if (IsPageAttached())
        m_flags &= (uint8_t) ~kDeleted;
    else if (InLinkedPart (drag.score))
    {
        m_flags &= (uint8_t) ~kDeleted;
        // Must come before UpdateLinkedItem, which computes the alteration from m_hOffset and
        // would otherwise miss the horizontal movement.
        EndDrag();
        UpdateLinkedItem (drag.place);
        return;
    }
    // placed again, the text's movement is in its new place; else it goes to hOffset
    else if (DropDragged (*this, drag))
        sDragDelta = 0;
    EndDrag();
}

CBarItem* CText::DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag)
{
    if (m_type == kPageText)
        return nullptr;
    // Called while slot and offsets still describe the old place; the steps below change them.
    AddUpdateRect (drag.place);
    if (IsOnTrackStaff())
        return CBarItem::DragTo (a, b, drag);

    // A system or rehearsal text of the measure's own list.
    CScore* score = drag.score; // by value: the measure's member is packed
    if (a.m_pBar != nullptr)
        score = a.m_pBar->m_pScore;
    if (score == nullptr)
        return nullptr;
    // Read now because a is overwritten with the new cursor further down, and the old measure is
    // needed to tell whether the text changed measure.
    const int fromBar = a.m_bar;
    TScoreCursor c = a;
    score->FindStaffAt (a.m_point, &c);
    if (c.m_pBar == nullptr || c.m_pLine == nullptr)
        return nullptr;
    CScoreTask* task = score->GetCurrentTask();
    // The target measure is handed to the current task before the text is changed or added to it.
    DocumentHost().SaveBarInTask (task, c.m_bar);
    const int slot = std::clamp (c.m_slot, 0, 1023);
    c.m_slot = slot;
    // Uses the clamped slot, so the clock, the slot and the offset below all refer to the same
    // place.
    c.m_clock = c.m_pBar->GetChartSlot (slot);
    SetSlot (slot);
    SetClock ((int) c.m_clock, false);
    // Keeps the text under the pointer: the offset is the distance from the new slot to the drop
    // point.
    SetHOffset (c.m_pBar->XToHOffset (a.m_point.x, slot, (CScoreItem*) c.m_pStaff, c.m_pStaff));
    a = c;
    const int firstStaff = c.m_pLine->GetFirstVisibleStaff();
    if (drag.option && c.m_track > firstStaff && c.m_pTrkBar != nullptr)
    {
        // Option onto a lower track's staff: the text becomes that track's own
        DocumentHost().SaveTrkBarInTask (task, c.m_pTrkBar->m_track, c.m_pTrkBar->m_number);
        const int16_t vOffset = m_vOffset;
        if (c.m_pStaff != nullptr)
            m_vOffset = (int16_t) c.m_pStaff->YToOffset (c.m_pPage, a.m_point.y, GetStaff());
        // Set before the bytes are taken, so the copy carries the flag as well and has it cleared
        // once it is in the track.
        m_flags |= kDeleted;
        const std::vector<uint8_t> bytes (Bytes(), Bytes() + GetLength());
        auto* copy = static_cast<CText*> (c.m_pTrkBar->InsertItem ((const CScoreItem*) bytes.data(), false));
        if (copy == nullptr)
        {
            // the track bar is another buffer: this record stayed where it was
            m_vOffset = vOffset;
            m_flags &= (uint8_t) ~kDeleted;
            return nullptr;
        }
        copy->m_flags &= (uint8_t) ~kDeleted;
        // From now on IsOnTrackStaff returns true for the copy, and its later drags take the
        // default drop.
        copy->m_inConductor = 0;
        return copy;
    }
    // Slot, clock and horizontal offset are already updated in place, so within the same measure
    // no copy is needed.
    if (c.m_bar == fromBar)
        return this;
    if (CStaff* staff = c.m_pLine->GetStaff (std::max (0, firstStaff)))
        m_vOffset = (int16_t) staff->YToOffset (c.m_pPage, a.m_point.y, GetStaff());
    // the copy is taken first: adding may move the list this record lies in
    const std::vector<uint8_t> bytes (Bytes(), Bytes() + GetLength());
    m_flags |= kDeleted;
    auto* copy = static_cast<CText*> (c.m_pBar->AddItem ((const CScoreItem*) bytes.data()));
    if (copy == nullptr)
    {
        m_flags &= (uint8_t) ~kDeleted;
        return nullptr;
    }
    copy->m_flags &= (uint8_t) ~kDeleted;
    // The copied bytes include the selected state, but the selection itself does not know the new
    // record yet.
    if (copy->IsSelected())
        score->AddToSelection (copy, -32767, c.m_pTrkBar, drag.place.artist);
    return copy;
}
