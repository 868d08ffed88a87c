// Drawing, hit rectangle and dragging of a guitar frame: the fret diagram and the chord name
// placed above it (or under the bass-below and capo styles).
#include <algorithm>
#include <cmath>
#include "app/AppGlobals.h"
#include "drawing/TDrawContext.h"
#include "app/Flags.h"
#include "score/CExtractor.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "items/CGuitarFrame.h"
#include "items/CPitchUtil.h"
#include "items/TextItemDraw.h"
#include "libraries/CGuitarLib.h"
#include "libraries/ChordNames.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TScoreFontSet.h"
#include "score/TDragInfo.h"

using namespace TextItemDraw;

namespace
{
// One drag at a time: the frame being dragged and its running horizontal offset.
const CGuitarFrame* sDraggedFrame = nullptr;
// Sideways movement gathers here while hOffset keeps its old value until EndDrag adds the sum.
// Place adds it for the frame whose address matches sDraggedFrame, so a second frame drawn during
// the drag stays put.
int sFrameDragDX = 0;

// A document option; a frame with alwaysShow set has its diagram drawn even when this is false.
bool ShowsFrames (const CScore* score) { return DocumentHost().ChordDisplay (score).showFrames; }
bool BassWrittenBelow (const CGuitarFrame& f, const CScore* score)
{
    // Either source is enough: the record's own byte or the document's option.
    return f.bassBelow != 0 || DocumentHost().ChordDisplay (score).bassBelow;
}

struct TPlace
{
    // Where the frame is drawn, including the displacement of a linked part; Draw joins it to ox,
    // oy with a line when the two differ.
    int x, y, staffSpace;
    int ox, oy; // without the part's own offsets
};

// page: the page shown (a page-attached frame stands on it); bar and staff: a measure-attached
// one's; score: the frame's score
TPlace Place (const CGuitarFrame& f, CScore* score, const CPage* page, CBar* bar, const CStaff* staff)
{
    // Working copies, because a drag, the placement and the font scaling change them here and the
    // record must not follow.
    int h = f.hOffset, v = f.vOffset;
    int partDX = 0, partDY = 0;
    // The two cases exclude each other: in a linked part DragBy has already put the movement into
    // childOffset, so adding the running drag offset as well would count it twice.
    if (InLinkedPart (score) && ! gExtractor.m_bBuildingLinked)
        partDX = f.childOffset[0], partDY = f.childOffset[1];
    else if (sDraggedFrame == &f)
        h += sFrameDragDX;
    // Starts zeroed, so a frame whose page, bar or staff is missing gets position 0, 0 and a staff
    // space of 0.
    TPlace p {};
    if (f.IsPageAttached())
    {
        // The jazz and large-chord factors stretch the vertical offset and multiply when both
        // hold: 720 becomes 900, then 1125. The horizontal offset is left as it is.
        float fv = (float) v, fdy = (float) partDY;
        if (Jazz (score))
            fv *= 1.25f, fdy *= 1.25f;
        if (DocumentHost().ChordDisplay (score).largeChords)
            fv *= 1.25f, fdy *= 1.25f;
        // the legend under the page's Title
        if (page == nullptr)
            return p;
        const TRect legend = page->GetLegendArea();
        p.ox = legend.x + CScoreItem::PageToPixels16 (score, h);
        p.oy = legend.y + CScoreItem::PageToPixels16 (score, (int) fv);
        p.x = legend.x + CScoreItem::PageToPixels16 (score, h + partDX);
        p.y = legend.y + CScoreItem::PageToPixels16 (score, (int) (fv + fdy));
        // Without a score there is no zoom to ask for, and 6 pixels stand in for the staff space.
        p.staffSpace = score != nullptr ? (int) score->PageToScreen (100.0f) : 6;
        return p;
    }
    if (bar == nullptr || staff == nullptr)
        return p;
    if (score != nullptr)
    {
        // where the system placement moved it, on top of its own offsets
        const CPlacedOffsets::TOffset placed = score->m_placed.Of (f);
        // Added to h and v before both positions are computed, so ox, oy contain the placement too
        // and differ from x, y by the part's displacement alone.
        h += placed.dx;
        v += placed.dy;
    }
    const int row = f.GetStaff();
    // The row byte is capped, so a row of 7 reads entry 3 of the staff's chord row offsets.
    const int rowOffset = staff->m_chordVOffsets[std::min<int> (f.row, 3)];
    p.ox = bar->SlotToXOffset (staff, f.m_slot, h);
    p.oy = staff->OffsetToY (page, rowOffset + v, row);
    p.x = bar->SlotToXOffset (staff, f.m_slot, h + partDX);
    p.y = staff->OffsetToY (page, rowOffset + v + partDY, row);
    p.staffSpace = (int) staff->GetSpaceSize (score, row);
    return p;
}


// Without a score the answer is 100, the value at which ScaledFont leaves a font unchanged.
float ItemScale (const CScore* score) { return score != nullptr ? score->ScaleToScreenF (100.0f) : 100.0f; }

// The chord fonts of the drawn score, which may store them without a size: the program's chord
// fonts stand in.
TFontInfo ChordFont (const CScore* score, bool fret)
{
    TFontInfo f = TextItemDraw::ScoreFont (score, fret ? TScoreFontSet::kGuitarFret : TScoreFontSet::kGuitar);
    // Size and typeface fall back separately, so a score may store one and lack the other.
    if (f.size <= 0)
        f.size = (fret ? gDefaultChordFretFont : gDefaultChordFont).size;
    if (f.index < 0)
        f.index = gDefaultTextFont.index;
    return f;
}

// Truncates to whole pixels and stops at 1: size 14 at 125 percent is 17.5 and becomes 17. GetRect
// has to pass the same scale as the drawing, or its text measure no longer fits the name.
TFontInfo ScaledFont (TFontInfo f, float scale)
{
    if (scale != 100.0f)
        f.size = (int16_t) std::max (1, (int) (f.size * scale / 100.0f));
    return f;
}

// Places laid-out name parts for a bass written below, by the document's style.
void DrawBassBelow (const TDrawContext& dc, const TChordGlyph* upper, int upperWidth, const TChordGlyph* lower, int lowerWidth, int centre,
                    int baseline, int fontSize, bool groove)
{
    // The small spacing unit grows in whole steps: 1 pixel up to size 27, 2 from size 28. The line
    // thickness t follows it.
    const int k = std::max (1, fontSize / 14);
    const float t = groove ? 2.0f * k : 1.25f * k;
    const int left = centre - upperWidth / 2;
    switch (DocumentHost().ChordDisplay (dc.score).belowStyle)
    {
        case 2:
        {
            // The upper part is raised and a diagonal falls from its upper left to the baseline on
            // the right. At size 20 its baseline is 19 pixels up, the line runs from 2.5 to 18.5
            // pixels right of the left edge, and the bass starts 8 pixels in and 10 below the
            // baseline.
            const int top = baseline - (int) (0.9f * fontSize) - k;
            DrawChordGlyphs (dc, left, top, upper);
            const float x0 = (float) left + fontSize / 8.0f;
            dc.artist->DrawLine (x0, (float) top + k, x0 + fontSize * 0.8f, (float) baseline, t);
            DrawChordGlyphs (dc, left + (int) (fontSize * 0.4f), baseline + fontSize / 2, lower);
            break;
        }
        case 1:
        {
            // A slash between two half-raised parts: the line starts at the right end of the upper
            // text and falls to the left, and the bass begins at that same right end. Each part is
            // half a font size from the baseline, so the two are one size apart.
            const int top = baseline - fontSize / 2;
            DrawChordGlyphs (dc, left, top, upper);
            const float x0 = (float) (left + upperWidth);
            dc.artist->DrawLine (x0, (float) top + k, x0 - fontSize * 0.4f, (float) (baseline + fontSize / 2), t);
            DrawChordGlyphs (dc, (int) x0, baseline + fontSize / 2, lower);
            break;
        }
        default:
        {
            // Style 0 and unlisted values give a fraction: a horizontal rule as wide as the upper
            // part, with the bass centred beneath. At size 20 the upper baseline is 15 pixels
            // above the given one and the lower 7 below it.
            const int top = baseline - (int) (0.75f * fontSize);
            DrawChordGlyphs (dc, left, top, upper);
            dc.artist->DrawLine ((float) left, (float) top + 2 * k, (float) (left + upperWidth), (float) top + 2 * k, t);
            DrawChordGlyphs (dc, centre - lowerWidth / 2, top + fontSize + 2 * k, lower);
            break;
        }
    }
}
} // namespace

// Builds upwards from pPos: its y is the bottom line of the grid, the top follows from the number
// of frets, and the name goes above that. Without a grid the same y is the name's baseline. Draw
// must set the item colour first, since at ordinary sizes most strokes here use whatever colour is
// current.
int CGuitarFrame::DrawFrame (const TDrawContext& dc, int* pPos, int staffSpace, bool bShowName, int, float scale)
{
    CArtist& artist = *dc.artist;
    if (scale == 0.0f)
        scale = 100.0f;
    const TChordDisplay chords = DocumentHost().ChordDisplay (dc.score);
    if (chords.largeChords)
        scale *= 1.25f;
    const TFontInfo chordFont = ScaledFont (ChordFont (dc.score, false), scale);
    const TFontInfo fretFont = ScaledFont (ChordFont (dc.score, true), scale);
    const bool grooveText = gGrooveTextFont.index >= 0 && chordFont.index == gGrooveTextFont.index;
    float s = scale / 100.0f;
    // A groove chord font enlarges dots, marks and line widths through s, while the grid spacing d
    // stays, because it is taken from scale.
    if (grooveText)
        s *= 1.25f;
    // Truncated to whole pixels so that strings and frets stay evenly spaced: scale 100 gives 5,
    // 125 gives 6, and anything below 40 gives less than 2. GetRect uses the same formula.
    const int d = (int) (5 * scale / 100.0f); // string and fret distance, pixels
    const float D = (5.0f - 1.5f) * s;        // dot diameter
    // Keeps the grid lines at least one pixel thick when zoomed out.
    const float t = std::max (1.0f, s);
    // The per-string arrays have 16 entries; the clamp keeps the loops below inside them whatever
    // the record says.
    const int strings = std::clamp<int> (numStrings, 0, kMaxStrings);

    artist.PushFont();
    // True for grids with strings less than 2 pixels apart, except for a selected frame on screen
    // that is not being dragged. When it is false the colour calls below do nothing and the item
    // colour shows through.
    const bool faint = d < 2 && (! IsSelected() || dc.IsPrinting() || dc.dragging);
    auto colour = [&] (int which) {
        if (faint)
            artist.SetColorIndex (which);
    };
    const int itemColour = ItemColor (dc, *this);

    const bool grid = alwaysShow != 0 || ShowsFrames (dc.score);
    const int H = numFrets * d;
    // Six strings have five gaps, so at d = 5 the grid is 25 pixels wide; the max keeps a frame
    // without strings from getting a negative width.
    const int W = std::max (0, strings - 1) * d;
    // A page frame's x is already its centre, while a bar frame is centred half a staff space to
    // the right of its slot.
    const int centre = IsPageAttached() ? pPos[0] : pPos[0] + staffSpace / 2;
    const int L = centre - W / 2;
    const int T = pPos[1] - H;
    // Follows the lowest baseline used by finger digits, so that a chord written under the diagram
    // clears them.
    float digitsBottom = (float) (T + H);
    if (grid)
    {
        colour (11);
        // A grid that starts higher up the neck is labelled with its first fret, counted with the
        // capo: startFret 4 and capo 2 give "7fr". A grid starting at the first fret gets a thick
        // bar on top instead.
        if (startFret != 0)
        {
            artist.SetFontInfo (fretFont);
            artist.TextLeft (juce::String (startFret + capo + 1) + "fr", (float) (L + W + (d + 1) / 2), (float) (T + d));
        }
        else
        {
            artist.FillRectF ((float) L, T - 1.5f * s, W + t, 1.5f * s + 1.0f);
        }
        artist.SetFontInfo (fretFont);
        for (int j = 0; j < strings; ++j)
        {
            artist.FillRectF ((float) (L + j * d), (float) T, t, H + t);
            // Fingers are indexed from the left, unlike fretPos and barre, which need the mirrored
            // index k in the next loop.
            const int finger = fingerPos[j];
            if (finger != 0)
            {
                const juce::String digit = finger == 6 ? juce::String ("T") : juce::String (finger - 1);
                const float y = (float) (T + H) + t + fretFont.size;
                artist.TextCenter (digit, (float) (L + j * d) + t / 2, y);
                digitsBottom = std::max (digitsBottom, y);
            }
        }
        // One line more than there are frets, to close the last space.
        for (int i = 0; i <= numFrets; ++i)
            artist.FillRectF ((float) L, (float) (T + i * d), W + s, t);

        // Last string, counted from the left, that belongs to a barre already handled; without it
        // the inner strings of a barre would each start another one.
        int barreDoneUpTo = -1;
        for (int j = 0; j < strings; ++j)
        {
            const int k = strings - 1 - j;
            const float xs = (float) (L + j * d);
            const float cx = xs + (1.0f + s) / 2.0f;
            const int n = fretPos[k];
            if (n >= 1)
            {
                colour (25);
                // Middle of the n-th fret space: with d = 5 and s = 1, fret 3 lies at T + 10 + 2.5
                // + 0.5, which is T + 13.
                const float cy = T + (n - 1) * d + d / 2.0f + s / 2.0f;
                artist.FillOval (cx - D / 2, cy - D / 2, D, D);
                // Values 0 and 1 stay out of the dots; from 2 on the digit is the value less one,
                // and 6 is the thumb's T.
                if ((flags & kDigitsInDots) != 0 && fingerPos[j] >= 2)
                {
                    artist.SetColorIndex (7);
                    artist.TextCenter (fingerPos[j] == 6 ? juce::String ("T") : juce::String (fingerPos[j] - 1), cx,
                                         cy + 1.5f * s);
                }
                // The digit's colour was set regardless of size, so the item colour has to come
                // back before the next string; the second call matters on faint grids alone.
                artist.SetColorIndex (itemColour);
                colour (11);
            }
            else if (n == -1)
            {
                // A cross above the grid for a muted string, clear of the thick bar at the top.
                const float bottom = T - 2.5f * s, left = xs - D / 2;
                artist.DrawLine (left, bottom - D, left + D, bottom, s);
                artist.DrawLine (left, bottom, left + D, bottom - D, s);
            }
            else
            {
                colour (16);
                // An open string gets a ring of the same diameter as a dot. The rectangle is
                // rounded because the ellipse call takes whole pixels.
                const int r[4] = { (int) std::lround (cx - D / 2), (int) std::lround (T - 2.5f * s - D), (int) std::lround (D),
                                   (int) std::lround (D) };
                artist.FrameEllipse (r, std::max (1.0f, s * 0.75f));
                colour (11);
            }

            const int b = barre[k];
            if (b == 0 || j <= barreDoneUpTo)
                continue;
            // Looks right for the last string marked with the same barre fret and stops at a
            // string held lower, which includes open and muted ones. With frets 1 3 3 2 1 1 from
            // the left and barre 1 on the outer strings, the higher frets do not stop the search
            // and end becomes 5.
            int end = j;
            for (int m = j + 1; m < strings; ++m)
            {
                const int km = strings - 1 - m;
                if (fretPos[km] < b)
                    break;
                if (barre[km] == b)
                    end = m;
            }
            barreDoneUpTo = end;
            // A barre over a single string is left to its dot.
            if (end == j)
                continue;
            const float xe = (float) (L + end * d);
            if (chords.solidBarre)
            {
                // The same height as a dot on that fret, so the bar covers the dots it joins.
                const float cy = T + (b - 1) * d + d / 2.0f + s / 2.0f;
                const int r[4] = { (int) xs, (int) std::lround (cy - D / 2 + 0.5f), (int) std::lround (xe + s - xs), (int) std::lround (D) };
                artist.FillRoundRect (r, d + 1 >= 8 ? (d + 1) / 4.0f : 1.0f);
            }
            else
            {
                // The arc sits on the upper edge of the barre's fret space, or just above the
                // thick bar when that is the very first fret. Between neighbouring strings it is a
                // little flatter.
                const float y = (b == 1 && startFret == 0) ? T - s : T + (b - 1) * d + s;
                const float lift = end - j == 1 ? d - s : (float) d;
                int pts[6] = { (int) xs, (int) y, (int) ((xs + xe) / 2), (int) (y - lift), (int) xe, (int) y };
                artist.DrawArc (pts, 0, 1.5f * s, 0);
            }
        }
        artist.SetColorIndex (itemColour);
    }

    if (bShowName)
    {
        artist.SetFontInfo (chordFont);
        TFontMetrics fm {};
        artist.GetFontMetrics (fm);
        const int size = chordFont.size;
        const int k = std::max (1, size / 14);
        // The name is lifted past the open and muted marks and by the font's descent, so that
        // letters reaching below the baseline stay off them. GetRect repeats this sum; change both
        // together.
        const int baseline = grid ? (int) (T - D - 1.5f * s - k - fm.descent - 1) : pPos[1];
        juce::String name = GetChordName (dc.score);
        if (chords.nashville)
            gPitchUtil.GetRootDegreeText (name, dc.staff != nullptr ? std::clamp (dc.staff->GetKey(), 0, 15) : 0);
        juce::String r, kind, b;
        // The parts come from the name after any degree conversion, so the layouts below see the
        // same text as the reader.
        const bool hasBass = SplitChordName (gGuitarLib, name, r, kind, b) && b.isNotEmpty();
        const bool capoShown = capo != 0 && GetShowCapo() != 0;
        // With a capo, GetChordName returns the sounding chord, and the internal text gives the
        // chord as fingered. It is respelled on this copy, leaving the record alone.
        juce::String shape = GetText();
        if (capoShown && (enharmonic != 0 || bassEnharmonic != 0))
            RespellChordName (shape, enharmonic, bassEnharmonic);

        TChordGlyph upper[kMaxChordGlyphs], lower[kMaxChordGlyphs];
        int left = centre, right = centre;
        if (BassWrittenBelow (*this, dc.score) && hasBass)
        {
            // The brackets around the fingered chord span both parts: one opens before the upper
            // text and the other closes after the bass.
            const juce::String top = capoShown ? "[" + shape + kind : r + kind;
            const int wu = LayoutChordText (artist, dc.score, dc.musicFont, root, size, top, upper, capoShown ? "[" + shape : r, {});
            const juce::String bottom = b + (capoShown ? "]" : "");
            const int wl = LayoutChordText (artist, dc.score, dc.musicFont, bass, size, bottom, lower, b, {});
            DrawBassBelow (dc, upper, wu, lower, wl, centre, baseline, size, grooveText);
            left = centre - std::max (wu, wl) / 2;
            right = centre + std::max (wu, wl) / 2;
        }
        else if (capoShown && GetShowCapo() == 2)
        {
            // In this style the sounding chord goes under the diagram and its digits, and the
            // fingered shape takes the usual place above. The parentheses later follow the upper
            // line's width.
            const int below = (int) digitsBottom + size + 2 * k;
            DrawChordLine (dc, centre, below, size, r, kind, b);
            const int w = DrawChordLine (dc, centre, baseline, size, shape, kind, b);
            left = centre - w / 2;
            right = centre + w / 2;
        }
        else
        {
            const int w = LayoutChordText (artist, dc.score, dc.musicFont, root, size, name, upper, r, b);
            left = centre - w / 2;
            // Adding the full width keeps the odd pixel that halving drops: a width of 13 runs
            // from 6 left of the centre to 7 right of it.
            right = left + w;
            DrawChordGlyphs (dc, left, baseline, upper);
            if (capoShown)
            {
                // A name containing j, as in "maj", pushes the bracketed shape up by one more unit
                // k.
                bool descender = false;
                for (int i = 0; i < kMaxChordGlyphs && upper[i].code != 0; ++i)
                    descender = descender || upper[i].code == 'j';
                artist.SetFontInfo (chordFont);
                artist.TextCenter ("[" + shape + "]", (float) centre, baseline - 1.25f * size - (descender ? k : 0));
            }
        }
        if ((flags & kShowParen) != 0)
        {
            // left and right come from whichever branch drew the name, so the parentheses enclose
            // the real text in each style.
            artist.SetFontInfo (chordFont);
            artist.TextRight ("(", (float) left - 1, (float) baseline);
            artist.TextLeft (")", (float) right + 1, (float) baseline);
        }
    }
    artist.PopFont();
    pPos[0] = L;
    return centre;
}

void CGuitarFrame::Draw (const TDrawContext& dc)
{
    const TPlace p = Place (*this, dc.score, dc.page, dc.bar, dc.staff);
    // Has to precede DrawFrame, which relies on the current colour for the grid and restores the
    // same item colour after its digits.
    SetItemColor (dc, *this);
    int pos[2] = { p.x, p.y };
    DrawFrame (dc, pos, p.staffSpace, frameOnly == 0, 0, ItemScale (dc.score));
    // On screen, a frame moved within a linked part is tied by a line to where it would stand
    // unmoved. A bar frame without a staff has no position, hence the last test.
    if (InLinkedPart (dc.score) && ! dc.OnPaper() && (childOffset[0] != 0 || childOffset[1] != 0)
        && (IsPageAttached() || dc.staff != nullptr))
    {
        SetSteelBlue (*dc.artist);
        dc.artist->DrawStyledLine (2, (float) p.ox, (float) p.oy, (float) p.x, (float) p.y, PageToPixels (dc.score, 16.0f));
    }
    ResetColor (*dc.artist);
}

TRect CGuitarFrame::GetRect (const TItemPlace& at)
{
    const TPlace p = Place (*this, at.score, at.page, at.bar, at.staff);
    // Must equal the scale DrawFrame ends up with, large chords included, or clicks miss the drawn
    // symbol.
    const float scale = ItemScale (at.score) * (DocumentHost().ChordDisplay (at.score).largeChords ? 1.25f : 1.0f);
    const int d = (int) (5 * scale / 100.0f);
    const TFontInfo chordFont = ScaledFont (ChordFont (at.score, false), scale);
    const bool grid = alwaysShow != 0 || ShowsFrames (at.score);
    const juce::String internal = GetText();
    int width, top;
    if (grid)
    {
        width = std::max (0, numStrings - 1) * d;
        // Leaves one and a half string distances above the grid for the marks: with d = 5 and 4
        // frets the top is 27 pixels above p.y.
        top = p.y - d / 2 - d * (numFrets + 1);
    }
    else
    {
        width = internal.isNotEmpty() ? 0 : p.staffSpace;
        top = p.y - chordFont.size;
    }
    const bool below = BassWrittenBelow (*this, at.score);
    if (below)
        top -= chordFont.size;
    if (internal.isNotEmpty() && alwaysShow == 0 && ShowsFrames (at.score))
        top -= chordFont.size;

    juce::String shown = internal.isNotEmpty() ? internal : GetChordName (at.score);
    // With the bass underneath, the text before the slash decides the width.
    if (below && shown.containsChar ('/'))
        shown = shown.upToFirstOccurrenceOf ("/", false, false);
    at.artist->PushFont();
    at.artist->SetFontInfo (chordFont);
    const int textWidth = at.artist->GetStrWidth (shown);
    if (grid && frameOnly == 0)
    {
        // the name stands over the grid, where the drawing puts its baseline
        TFontMetrics fm {};
        at.artist->GetFontMetrics (fm);
        // The same factor for the groove font as in DrawFrame, needed to arrive at the same
        // baseline.
        const float s = scale / 100.0f * (gGrooveTextFont.index >= 0 && chordFont.index == gGrooveTextFont.index ? 1.25f : 1.0f);
        const int k = std::max (1, chordFont.size / 14);
        const int baseline = (int) ((float) (p.y - numFrets * d) - (5.0f - 1.5f) * s - 1.5f * s - (float) k - fm.descent - 1.0f);
        top = std::min (top, baseline - (int) std::ceil (fm.ascent));
    }
    at.artist->PopFont();
    width = std::max (width, textWidth);
    // Moves the box slightly right of p.x, 3 pixels at d = 5. It ends at p.y, the grid's bottom
    // line, so finger digits below are outside it.
    return { p.x - width / 2 + d / 5 + d / 2, top, width, std::max (0, p.y - top) };
}

void CGuitarFrame::BeginDrag (TDragInfo& drag)
{
    // Both offsets share one integer: hOffset in the low 16 bits, vOffset above. The mask stops a
    // negative hOffset from spilling into the upper half: -1 and 2 give 0x2FFFF.
    drag.saved = (hOffset & 0xffff) | (vOffset << 16);
    sDraggedFrame = this;
    sFrameDragDX = 0;
}

void CGuitarFrame::DragBy (TDragInfo& drag)
{
    // In a linked part the displacement alone changes, leaving the frame's own offsets as they
    // were. The running sum stays 0 there, so EndDrag has nothing to add.
    if (InLinkedPart (drag.score))
    {
        if (! drag.vLock)
            childOffset[0] = (int16_t) (childOffset[0] + drag.dx);
        if (! drag.hLock)
            childOffset[1] = (int16_t) (childOffset[1] + drag.dy);
        return;
    }
    // A vertical lock blocks sideways movement and a horizontal lock blocks the other direction.
    // Height goes straight into the record, while the sideways part waits in sFrameDragDX.
    if (! drag.vLock)
        sFrameDragDX += drag.dx;
    if (! drag.hLock)
        vOffset = (int16_t) (vOffset + drag.dy);
}

void CGuitarFrame::EndDrag (TDragInfo& drag)
{
    if (IsPageAttached())
    {
        int h = hOffset + (sDraggedFrame == this ? sFrameDragDX : 0);
        int v = vOffset;
        if (! drag.option)
        {
            // Goes back to the column's left edge and then to its middle: 1000 leaves remainder
            // 400, so 600 + 300 = 900. The added 600 keeps the remainder positive just left of
            // zero, where -100 becomes -300.
            h = h - ((h + 600) % 600) + 300;
            // Half a row is added before the integer division, which rounds to the nearest row:
            // 1000 gives 720 and 1100 gives 1440.
            v = (v + 360) / 720 * 720;
        }
        hOffset = (int16_t) h;
        vOffset = (int16_t) v;
    }
    else if (sDraggedFrame == this)
    {
        hOffset = (int16_t) (hOffset + sFrameDragDX);
    }
    // Cleared after the sum has been merged; otherwise Place would go on adding it to the new
    // offset.
    sDraggedFrame = nullptr;
    sFrameDragDX = 0;
}
