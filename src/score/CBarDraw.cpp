/*
 * Draws one measure of the score through a TDrawContext that InBar and InTrkBar narrow to the
 * measure and then to a track. A full pass enters at Draw, which lays down the loop band, time
 * ruler, meters and barlines, then the tracks and items, and last the courtesy signs for the next
 * measure. DrawItemsInRect and DrawEndingInRect redraw what meets a clip rectangle instead. The
 * steps share m_maxCrossBar, which holds how many measures ahead the items reach; DrawCarriedItems
 * reads it to find items from earlier pages that run into a system. Texts and expressions go to
 * the context's deferred list, so they can be drawn over the music later.
 */
#include "items/CBarNumber.h"
#include "items/CHitPoint.h"
#include "items/CTempo.h"
#include "items/TextItemDraw.h"
#include "score/CBeatChart.h"
#include "items/CKeySig.h"
#include "drawing/SymbolTables.h"
#include "items/CTie.h"
#include "score/BarItemSections.h"
#include "score/CBar.h"
#include "score/HollywoodLines.h"
#include <algorithm>
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CDocumentHost.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "score/TTimeRange.h"
#include "items/CRawNote.h"
#include "items/TrillLineDraw.h"

namespace
{
bool LayoutMarksShown (const TDrawContext& dc) { return ! dc.OnPaper() && ! dc.playing; }
// the drawn score's cursor shows the handles of its items
bool HandlesShown (const TDrawContext& dc) { return dc.score != nullptr && dc.score->GetCursor().m_bShowHandles != 0; }

// The transport's loop range over a measure: the band above the system with its end flags,
// moved by the offsets of a loop end being dragged; a range inside one measure, an arrow.
void DrawLoopRange (const TDrawContext& dc, CBar& bar, const TTimeRange& range)
{
    // Without a graphics context or a system there is nothing to draw on, so the band is left out
    // quietly.
    juce::Graphics* g = dc.artist != nullptr ? dc.artist->GetGraphics() : nullptr;
    CLine* line = bar.m_pLine;
    if (g == nullptr || line == nullptr)
        return;
    // Six page units in pixels. The band's thickness, flags, corners and arrow are multiples of h,
    // so the shape scales with the score.
    const float h = CScoreItem::PageToPixels (bar.m_pScore, 6.0f);
    const float left = (float) bar.GetLeft(), top = (float) line->GetTopY();
    const float width = (float) (bar.GetRight() - bar.GetLeft());
    const juce::Colour yellow (255, 255, 0), orange (255, 165, 0);
    juce::Path path;
    float gradientTop = 0.0f, gradientBottom = 0.0f;
    // endBar is exclusive for a band but equals startBar for a range within one measure. With
    // startBar 4 and endBar 6, measure 4 gets the start flag and measure 5 the end flag; with 4
    // and 5, measure 4 gets both; with 4 and 4, the arrow is drawn.
    if (range.startBar == bar.m_number && range.endBar == bar.m_number)
    {
        // a range inside one measure: an arrow down onto its start
        const float x = (float) bar.ClockToChartX (range.startTick, false, dc.staff) - h;
        juce::Path arrow;
        // The tip sits on the system's top edge and the shaft starts 2h above it. The shaft is h/2
        // thick and the head h wide and 1.25h long.
        arrow.addArrow ({ x, top - 2.0f * h, x, top }, h / 2.0f, h, 1.25f * h);
        path = arrow;
        gradientTop = top;
        gradientBottom = (float) line->GetBottomY();
    }
    else
    {
        if (! range.Contains (bar.m_number, 0))
            return;
        float x0 = left - 0.5f + (bar.IsLastInLine() ? 0.0f : CScoreItem::PageToPixels (bar.m_pScore, 1.0f));
        float w = std::max (width + 1.0f, 0.0f);
        const bool start = bar.m_number == range.startBar, end = bar.m_number == range.endBar - 1;
        // Dragging the start moves the left edge while the right edge stays: an offset of 10 on a
        // width of 100 gives x0 + 10 and a width of 90. The width stops at 0, so an offset beyond
        // the measure's width pushes the right edge along too.
        if (start)
        {
            x0 += (float) gLoopDragOffsets[0];
            w = std::max (0.0f, w - (float) gLoopDragOffsets[0]);
        }
        if (end)
            w += (float) gLoopDragOffsets[1];
        // The band's top edge lies 3h above the system and the band is h thick, with flags hanging
        // down to b + 2h. r is taken after both drag offsets are in, so the end flag follows them.
        const float b = top - 0.5f - 3.0f * h, r = x0 + w, c = h / 2.0f;
        // Continues an open subpath, so the caller must have set a starting point. It leaves the
        // pen on the band's lower edge at r - h, from where the caller runs back to the left.
        const auto endFlag = [&] {
            path.lineTo (r - h, b);
            path.quadraticTo (r, b, r, b + c);
            path.lineTo (r, b + 2.0f * h);
            path.lineTo (r - h, b + h);
        };
        if (start)
        {
            path.startNewSubPath (x0, b + 2.0f * h);
            path.lineTo (x0, b + h);
            path.quadraticTo (x0, b, x0 + c, b);
            if (end)
                endFlag();
            else
            {
                path.lineTo (r, b);
                path.lineTo (r, b + h);
            }
            // Back along the lower edge to h right of the start; closing the path then draws the
            // slanted side of the start flag.
            path.lineTo (x0 + h, b + h);
            path.closeSubPath();
        }
        else if (end)
        {
            path.startNewSubPath (x0, b);
            endFlag();
            path.lineTo (x0, b + h);
            path.closeSubPath();
        }
        else
            path.addRectangle (x0, b, w, h);
        gradientTop = b;
        gradientBottom = b + 2.0f * h;
    }
    g->setGradientFill (juce::ColourGradient (yellow, 0.0f, gradientTop, orange, 0.0f, gradientBottom, false));
    g->fillPath (path);
    g->setColour (juce::Colours::red);
    g->strokePath (path, juce::PathStrokeType (0.75f));
    // Puts black back so that what is drawn next doesn't inherit the red of the outline.
    g->setColour (juce::Colours::black);
}


} // namespace

// At the last measure this asks GetBar for a number one past the end, so callers test the result
// for null.
CBar* CBar::GetNextBar() const { return m_pScore != nullptr ? m_pScore->GetBar (m_number + 1) : nullptr; }
// Measure 0 has no predecessor and yields null without asking the score.
CBar* CBar::GetPrevBar() const { return m_pScore != nullptr && m_number > 0 ? m_pScore->GetBar (m_number - 1) : nullptr; }

// Converts the engraver's barline width from page units to pixels, then widens it by 1.3 while
// gGrooveFontSet is set: 2 pixels become 2.6.
float CBar::GetBarlineThickness (const TEngraverSettings& engraver)
{
    float t = PageToPixelsF (m_pScore, engraver.barLineUnits);
    if (gGrooveFontSet != 0)
        t *= 1.3f;
    return t;
}

// The order matters: later steps paint over earlier ones, and DrawTrkBars updates m_maxCrossBar
// before DrawItems raises it further. The incoming context is narrowed with InBar first, and a
// measure without a system or score draws nothing.
void CBar::Draw (const TDrawContext& outer)
{
    const TDrawContext dc = InBar (outer, *this);
    if (dc.line == nullptr || m_pScore == nullptr)
        return;
    if (dc.loopShown && ! dc.IsPrinting())
    {
        DrawLoopRange (dc, *this, DocumentHost().LoopRange());
    }
    DrawTimeRuler (dc);
    if ((m_flags & kShowMeter) != 0)
        DrawMeters (dc);
    dc.artist->UseMusicFont (-1, -1);
    if (GetLeftType() != 0)
        DrawLeftBarline (dc);
    // A measure that heads a multi-measure run draws its right barline even when hidden. Other
    // hidden measures draw none, but one that ends a system with a forced break still shows the
    // break mark on screen.
    if (m_multiBarAmount > 0 || ! IsHidden())
        DrawRightBarline (dc);
    else if (IsLastInLine() && m_lineBreak != 0 && LayoutMarksShown (dc))
    {
        const float y = (float) dc.line->GetTopY() - PageToPixels (dc.score, 20.0f);
        const float t = dc.staff != nullptr ? dc.staff->PageToPixelsF (dc.score, dc.engraver->barLineUnits, 0) : 1.0f;
        dc.artist->DrawLayoutMark (m_lineBreak == 1 ? 7 : 4, (float) GetRight(), y, t, t);
    }
    // Cleared before the tracks are drawn, because DrawItems shows a ruling measure number only
    // while this is 0.
    gSuppressBarNumber = 0;
    DrawTrkBars (dc);
    DrawItems (dc);
    if ((m_flags & kHasWarning) != 0)
        DrawCourtesy (dc);
}

// Fills hp with hit point number index and returns true if its time falls in this measure. On a
// false return hp may already hold the score's data but lacks the clock and slot, so callers must
// not use it.
bool CBar::PlaceHitPoint (int index, CHitPoint& hp)
{
    if (m_pScore == nullptr || ! m_pScore->GetHitPoint (index, &hp))
        return false;
    // A local copy of the score's cursor receives the converted position, so the real cursor
    // doesn't move.
    TScoreCursor at = m_pScore->GetCursor();
    m_pScore->TimeToPosition (&at, hp.m_videoPosition);
    if (at.m_bar != m_number)
        return false;
    hp.m_clock = (int) at.m_clock;
    hp.SetSlot (ClockToSlot ((int) at.m_clock, false));
    return true;
}

// Draws the hit points, time code, total time and cue grid, placed by the first visible staff. Hit
// points come first because they don't depend on the time code settings, which can end the method
// early.
void CBar::DrawTimeRuler (const TDrawContext& dc)
{
    CScore* s = m_pScore;
    CLine* line = m_pLine;
    if (s == nullptr || line == nullptr)
        return;
    CStaff* first = line->GetStaff (std::max (0, line->GetFirstVisibleStaff()));
    if (first == nullptr)
        return;
    TDrawContext hc = dc;
    hc.staff = first;
    // The score keeps one list for all measures, so each measure goes through the whole list and
    // PlaceHitPoint picks out its own.
    for (int i = 0; i < s->GetNumHitPoints(); ++i)
    {
        CHitPoint hp;
        if (PlaceHitPoint (i, hp))
            hp.Draw (hc);
    }
    const bool cues = s->m_bTimeCodeDrawGrid;
    const bool atEnd = s->m_bTimeCodeAtEnd && m_number == s->GetNumBars() - 1;
    // Position 0 turns the time code off, but the grid or the total time at the end of the score
    // can still need the rest of the method.
    if (s->m_timeCodePos == 0 && ! cues && ! atEnd)
        return;
    // Paired with PopFont at the end. A return added in between would leave the time code font on
    // the stack.
    dc.artist->PushFont();
    const TFontInfo font = TextItemDraw::ScoreFont (s, TScoreFontSet::kTimeCode);
    TextItemDraw::SelectFont (*dc.artist, s, font);
    const float size = s->ScaleToScreenF ((float) font.size);
    TFontMetrics fm {};
    dc.artist->GetFontMetrics (fm);
    const float g = fm.ascent + fm.descent;
    const float d = (float) first->OffsetToY (dc.page, first->m_timeCodeVOffset, 0);
    const int left = GetLeft(), right = GetRight();
    // Position 1 shows the time at every measure, position 2 at the first measure of a system.
    // m_bTimeCodeHideFirst can still drop it at measure 0.
    const bool shown = s->m_timeCodePos == 1 || (s->m_timeCodePos == 2 && IsFirstInLine());
    if (shown && ! (s->m_bTimeCodeHideFirst && m_number == 0))
    {
        const juce::String text = SmpteTimeString (s->m_timeCodeFrames, s->m_timeCodeStart, m_smpteTime);
        // With the grid on, its horizontal line runs at d, so the time moves up by one text height
        // to clear it.
        const float y = cues ? d - g : d;
        if (s->m_bTimeCodeCenterText)
            dc.artist->TextCenter (text, (float) left + 1.0f, y);
        else
            dc.artist->TextLeft (text, (float) left + 2.0f, y);
    }
    if (atEnd)
    {
        // The total time goes under the last visible staff, five staff spaces below its bottom
        // line and right-aligned to the measure. If no staff is visible, it is left out.
        const int last = line->GetLastVisibleStaff();
        if (CStaff* st = last >= 0 ? line->GetStaff (last) : nullptr)
            dc.artist->TextRight (SmpteTimeString (s->m_timeCodeFrames, s->m_timeCodeStart, s->m_totalTime), (float) right,
                                (float) st->GetBottomLineY (dc.page, -1) + 5.0f * st->GetSpaceSize (dc.score, 0));
    }
    if (cues)
    {
        const float t = PageToPixels (dc.score, s->m_fontType == 1 ? 0.9f : 0.75f);
        dc.artist->DrawHLine (1, (float) left, d, (float) right, t);
        dc.artist->TextLeft (juce::String (m_number + 1), (float) left + 2.0f, d + size + 2.0f);
        dc.artist->DrawVLine (1, (float) left, d - 5.0f, d + 5.0f, t);
        // At least 1, since it divides the pulse clocks below and a meter with 0 beat clocks would
        // divide by zero.
        const int beat = std::max<int> (1, m_meter.beatClocks);
        if (CBeatChart* chart = GetBeatChart())
            for (int j = 1; j < chart->GetNumPulses(); ++j)
            {
                const TPulse& pulse = chart->Pulses()[j];
                if (pulse.clock % beat == 0)
                    dc.artist->DrawVLine (1, (float) SlotToX (pulse.slot, first), d - 5.0f, d + 5.0f, t);
            }
        if (s->m_bTimeCodeDrawTempo)
        {
            // tempo figures that would run into the one before are raised, alternately
            const float base = d - 2.0f * g - 4.0f;
            // Far to the left of any real position, so the first tempo figure never counts as
            // overlapping.
            float prevEnd = -1.0e9f;
            int overlaps = 0;
            for (CScoreItem* it = nullptr; GetNextItem (it, TEMPO_OBJ);)
            {
                const auto* tempo = static_cast<CTempo*> (it);
                // The stored value is in hundredths: 12050 is shown as 120.50.
                const juce::String text = juce::String ((double) tempo->m_displayedValue / 100.0, 2);
                const float x = (float) SlotToXOffset (dc.staff, ClockToSlot (it->GetClock(), false), 0);
                float y = base;
                // In a run of overlapping figures the first one is raised by 1.4 text sizes, the
                // next by 1.0, the next by 1.4 again. A figure that clears the one before it
                // returns to the base line and restarts the pattern.
                if (x < prevEnd)
                    y = base - (overlaps++ % 2 == 0 ? 1.4f : 1.0f) * size;
                else
                    overlaps = 0;
                dc.artist->TextLeft (text, x, y);
                // Overlap is measured against the figure just drawn, whatever its height, plus a
                // gap of about three eighths of the text height.
                prevEnd = x + (float) dc.artist->GetStrWidth (text) + (float) ((int) (0.75f * g) / 2);
            }
        }
    }
    dc.artist->PopFont();
}

// Announces the next measure's changes at the end of this one: key signatures marked as warnings
// and, at a system's end, the meter. The signs belong to the next measure, but their place comes
// from this one's right edge.
void CBar::DrawCourtesy (const TDrawContext& dc)
{
    CBar* next = GetNextBar();
    if (next == nullptr || m_pLine == nullptr || m_pScore == nullptr)
        return;
    const bool atBreak = IsLastInLine();
    // Inside a system a hidden measure has no visible end to put the signs at; at a system break
    // they are drawn all the same.
    if (IsHidden() && ! atBreak)
        return;
    int x = GetRight();
    int widest = 0; // key signature signs, the widest that takes part
    for (int t = 0; t < m_pLine->m_numStaves && t < m_pScore->GetNumTracks(); ++t)
    {
        CTrack* track = m_pScore->GetTrack (t);
        CTrkBar* here = m_pScore->GetTrkBar (t, m_number);
        CTrkBar* there = m_pScore->GetTrkBar (t, next->m_number);
        if (track == nullptr || here == nullptr || there == nullptr || (track->m_staffFlags & CTrack::kDrawKeySigs) == 0)
            continue;
        for (CScoreItem* it = nullptr; there->GetNextItem (it, KEYSIG_OBJ);)
        {
            auto* key = static_cast<CKeySig*> (it);
            // At a break every warning key qualifies. Inside a system it must also stand before
            // the barline and not be switched off.
            if (! key->IsWarning() || ! (atBreak || (key->IsBeforeBar() && ! key->DontShow())))
                continue;
            // Counted before the staff's visibility is tested, so the key of a hidden staff still
            // takes part in placing the meter. Cancelling signs add width only for a key before
            // the barline.
            widest = std::max (widest, key->m_numSpaces + (key->IsBeforeBar() ? key->GetNumCancels() : 0));
            CStaff* staff = key->GetItemStaff (*m_pLine, t);
            if (staff == nullptr || ! m_pLine->IsStaffVisible (staff->m_number))
                continue;
            // At a break the key starts one staff space past the right edge; otherwise it is
            // placed back from the edge by the gap its barline type needs. x keeps the value of
            // the last staff drawn, and the meter below is measured from it.
            x = atBreak ? GetRight() + (int) staff->GetSpaceSize (dc.score, 0) : GetRight() - staff->UnitsToScreen (dc.score, GetBarlineGap (GetRightType()), 0);
            // An opaque key clears the staff behind it, so the staff lines must be redrawn before
            // the signs go on top. Capping the left side at end keeps the erased width from going
            // negative.
            if (key->IsOpaque())
            {
                const int end = staff->GetRight (dc.page) - staff->UnitsToScreen (dc.score, 75, 0);
                const int from = std::min (x - staff->UnitsToScreen (dc.score, 25, 0), end);
                const int top = staff->GetTopLineY (dc.page, -1);
                const int r[4] = { from, top, end - from, staff->GetBottomLineY (dc.page, -1) - top };
                dc.artist->EraseRect (r);
                staff->DrawStaffLines (dc, GetLeft(), end);
            }
            dc.artist->UseMusicFont (-1, staff->GetMusicFontSize (dc.score, 0));
            for (int sub = 0; sub < staff->GetNumStaves(); ++sub)
                if (staff->m_staffHidden[sub] == 0)
                    staff->DrawKeySig (dc, x, x, key->m_key, key->m_prevKey, key->m_clef, key->GetCancelType(), atBreak ? 2 : 0,
                                       ! atBreak, sub, key->ColourWith (dc.prefs.voiceColours));
        }
    }
    if (atBreak && (next->m_meter.flags & TMeter::kShowAtBreaks) != 0)
    {
        // Hundredths of the system's maximum spacing. Three signs with a keyToOther of 50 give
        // 350, so the meter stands 3.5 spacings right of x; with no key it stands one spacing
        // away.
        const int units = widest == 0 ? 100 : widest * 100 + dc.engraver->keyToOther;
        const int mx = x + units * m_pLine->GetScreenMaxSpacing() / 100;
        // the next measure's own signature keeps the centre it stores
        const THollywoodLine saved = next->m_hollywood;
        const bool hollywood = (next->m_meter.flags & TMeter::kHollywood) != 0;
        for (int i = 0; i < m_pLine->m_numStaves; ++i)
        {
            CStaff* st = m_pLine->GetStaff (i);
            if ((st->m_flags & 1) == 0 || (st->m_flags & CStaff::kHideMeter) != 0)
                continue;
            // In this style a staff made of several staves gets a single meter, requested on its
            // last stave, rather than one on each.
            if (hollywood && st->GetNumStaves() > 1)
                st->DrawMeter (dc, mx, st->GetNumStaves() - 1, &next->m_meter, &next->m_hollywood);
            else
                for (int sub = 0; sub < st->GetNumStaves(); ++sub)
                    st->DrawMeter (dc, mx, sub, &next->m_meter, &next->m_hollywood);
        }
        // Must come after the DrawMeter calls and before the saved value goes back, as it works
        // from what they left in next->m_hollywood.
        if (hollywood)
            DrawHollywoodLine (dc, *m_pLine, *next);
        next->m_hollywood = saved;
    }
}

// Draws one barline at x down the whole system, as a separate stroke for each group of connected
// staves. side tells which side of x the line lies on: 0 to the right, 1 centred, 2 to the left.
// Left barlines pass 0 and right ones 2.
void CBar::DrawBarline (CArtist& artist, const TEngraverSettings& engraver, int x, int kind, int side)
{
    CScore* score = m_pScore;
    CLine* line = m_pLine;
    if (score == nullptr || line == nullptr || line->m_numStaves <= 0)
        return;
    CStaff* first = line->GetStaff (0);
    artist.UseMusicFont (-1, first->GetMusicFontSize (score, 0));
    const float t = GetBarlineThickness (engraver);
    const int n = line->m_numStaves;
    // A staff counts if the score shows it and it carries the barline flag. Groups start and end
    // on such staves.
    auto draws = [&] (int i) {
        CStaff* st = line->GetStaff (i);
        return score->IsStaffShown (line, i) && (st->m_flags & CStaff::kDrawBarline) != 0;
    };

    int i = 0;
    while (i < n)
    {
        while (i < n && ! draws (i))
            ++i;
        if (i >= n)
            return;
        const int start = i;
        int j = start;
        // A group grows downward while the current staff is flagged both as connected and as
        // drawing barlines. Visibility isn't tested here, so a hidden staff doesn't split a group.
        while (j < n - 1)
        {
            CStaff* st = line->GetStaff (j);
            if ((st->m_flags & CStaff::kConnected) == 0 || (st->m_flags & CStaff::kDrawBarline) == 0)
                break;
            ++j;
        }
        // The stroke stops at the last staff that really draws. If staves 0 to 2 are connected and
        // 2 is hidden, j is 2 but end is 1, so no line hangs below staff 1.
        int end = start;
        for (int k = start; k <= j; ++k)
            if (draws (k))
                end = k;
        const float top = (float) line->GetStaff (start)->GetTopLineY (GetPage(), -1);
        const float bottom = (float) line->GetStaff (end)->GetBottomLineY (GetPage(), -1);
        const float fx = (float) x;
        switch (kind)
        {
            case 0: case 1: case 2: case 7: case 9: case 3: case 4: case 10: case 8:
                artist.DrawBarline (kind, side, fx, top, bottom, t);
                break;
            case 5:
                // dots a fifth of a space wide at the least: a barline's own thickness makes
                // them too faint to read
                artist.DrawStyledLine (2, fx, top, fx, bottom, std::max (t, first->GetSpaceSize (score, 0) / 5.0f));
                break;
            case 6:
                // Kind 6 is an invisible barline: it appears on screen while invisibles are shown
                // and never in print. It is a line one pixel wide, put where the middle of a
                // normal barline would be.
                if (! IsPrinting() && score->m_bShowInvisibles)
                {
                    artist.SetColorIndex (16);
                    const float lx = side == 2 ? fx - t / 2.0f : side == 1 ? fx : fx + t / 2.0f;
                    artist.DrawVLine (1, lx, top, bottom, 1.0f);
                    artist.SetColorIndex (0);
                }
                break;
            // Drawn as kind 8 with an extra glyph at the top and bottom of the stroke.
            case 255:
                artist.DrawBarline (8, side, fx, top, bottom, t);
                artist.DrawGlyph (0xE003, fx, top);
                artist.DrawGlyph (0xE004, fx, bottom);
                break;
            default: break;
        }
        // These four kinds add a glyph beside the line. For 2 and 9 it goes to the right of x,
        // into the measure that begins there; for 3 and 10 it goes to the left.
        if (kind == 2 || kind == 3 || kind == 9 || kind == 10)
        {
            float dotX;
            const float w34 = (float) artist.GetGlyphWidth (0xE034);
            if (kind == 2 || kind == 9)
                dotX = fx + (float) artist.GetGlyphWidth (0xE033) + (side == 0 ? w34 : w34 / 2.0f);
            else
                dotX = fx - (float) artist.GetGlyphWidth (0xE032) - (float) artist.GetGlyphWidth (0xE043)
                       - (side == 2 ? w34 : w34 / 2.0f);
            // Runs to j rather than end and tests visibility alone, so a shown staff without a
            // barline of its own still gets the glyph on each of its staves.
            for (int k = start; k <= j; ++k)
            {
                if (! score->IsStaffShown (line, k))
                    continue;
                CStaff* st = line->GetStaff (k);
                for (int s = 0; s < st->GetNumStaves(); ++s)
                    artist.DrawGlyph (0xE043, dotX, (float) st->GetStaffY (GetPage(), s) + 0.66f * st->GetMusicFontSize (score, s));
            }
        }
        // Continues after the whole group, including members that were hidden, so no staff starts
        // a second stroke.
        i = j + 1;
    }
}

// Draw calls this when the left type isn't 0. The line stands after the key and meter areas if the
// measure has either, since those signs come before it.
void CBar::DrawLeftBarline (const TDrawContext& dc)
{
    int x = GetLeft();
    if (GetKeyAreaWidth() != 0 || GetMeterAreaWidth() != 0)
        x += GetStartGapWidth() + GetKeyAreaWidth() + GetMeterAreaWidth();
    int kind = GetLeftType();
    CBar* prev = GetPrevBar();
    // Inside a system a plain line gives way to the previous measure's right barline if that is of
    // type 2 or higher, so the two don't stand side by side.
    if (kind == 1 && ! IsFirstInLine() && prev != nullptr && prev->GetRightType() >= 2)
        return;
    if (kind == 2 && m_pScore->m_bWingedRepeats)
        kind = 9;
    DrawBarline (*dc.artist, *dc.engraver, x, kind, 0);
    if (LayoutMarksShown (dc) && HandlesShown (dc) && ! HasStartRepeat() && dc.line != nullptr)
    {
        // The saved state keeps the handle's blue from colouring what is drawn next.
        dc.artist->SaveState();
        dc.artist->SetColour (juce::Colours::skyblue);
        dc.artist->DrawHandle (x, dc.line->GetTopY() - 1, Trunc (PageToPixels (dc.score, 3.0f)), (m_flags & kLocked) != 0, dc.dragging);
        dc.artist->RestoreState();
    }
}

// Chooses between this measure's right barline and the next one's left barline, so that a shared
// boundary isn't drawn twice, then adds the break, lock and handle marks. The early returns skip
// those marks too.
void CBar::DrawRightBarline (const TDrawContext& dc)
{
    CScore* score = m_pScore;
    // For a multi-measure run the last measure decides the type, while the place stays that of
    // this one: a run of 4 from measure 10 takes its type from measure 13.
    CBar* deciding = this;
    if (m_multiBarAmount > 0)
        if (CBar* last = score->GetBar (m_number + m_multiBarAmount - 1))
            deciding = last;
    const float t = dc.staff != nullptr ? dc.staff->UnitsToScreen16 (dc.score, 0, 16.0f) / 16.0f : 1.0f;
    const bool scoreLast = deciding->m_number == score->GetNumBars() - 1;
    // A score ending on an ordinary barline gets kind 4 if the option is on. An explicit type on
    // the last measure takes precedence.
    if (scoreLast && deciding->GetRightType() == 0 && score->m_bDoubleBarAtEnd)
    {
        DrawBarline (*dc.artist, *dc.engraver, GetRight(), 4, 2);
        return;
    }
    CBar* next = GetNextBar();
    if (! deciding->IsLastInLine() && m_lineBreak == 0 && next != nullptr)
    {
        const int rt = deciding->GetRightType();
        // Types 0 and 1 leave the boundary to the next measure's left barline. The exception is a
        // start repeat behind a key or meter area: DrawLeftBarline puts it past those signs, so
        // the boundary itself still needs a line.
        if ((rt == 0 || rt == 1) && next->GetLeftType() != 0)
        {
            const bool nextHasArea = next->GetKeyAreaWidth() != 0 || next->GetMeterAreaWidth() != 0;
            if (! (nextHasArea && next->HasStartRepeat()))
                return;
        }
    }
    int kind = deciding->GetRightType();
    if (kind == 3 && score->m_bWingedRepeats)
        kind = 10;
    int x = GetRight();
    if (! IsLastInLine() && next != nullptr && next->HasStartRepeat())
        x += PageToPixels16 (dc.score, 50);
    DrawBarline (*dc.artist, *dc.engraver, x, kind, 2);

    if (! LayoutMarksShown (dc) || dc.line == nullptr)
        return;
    const float y = (float) dc.line->GetTopY() - PageToPixels (dc.score, 20.0f);
    // Scroll mode has no system breaks to mark, so the break and lock marks are left out there.
    const bool breaks = dc.prefs.showBreaks && ! score->IsScrollMode();
    CBar* firstOfLine = dc.line->GetFirstBar();
    // A system made as a unit is marked at both ends, and a system of one measure gets both marks
    // here. This takes precedence over the measure's own break mark, so the two can't land on each
    // other.
    if (breaks && firstOfLine != nullptr && firstOfLine->m_makeSystem != 0)
    {
        if (firstOfLine == this)
            dc.artist->DrawLayoutMark (3, (float) GetLeft(), y, t, t);
        if (IsLastInLine())
            dc.artist->DrawLayoutMark (4, (float) GetRight(), y, t, t);
    }
    else if (breaks && m_lineBreak != 0)
        dc.artist->DrawLayoutMark (m_lineBreak == 1 ? 7 : 4, (float) GetRight(), y, t, t);
    if (breaks && (m_flags & kLocked) != 0 && dc.staff != nullptr)
    {
        // Shifts the lock mark left according to the barline type: by 6 units for a thin line
        // inside a system, by 12 for a type 1 line at its end or for types 3, 4 and 10. Other
        // types leave it at x.
        float lx = (float) x;
        const int rt = GetRightType();
        if (rt == 0)
            lx -= dc.staff->UnitsToScreen16 (dc.score, 0, 6.0f);
        else if (rt == 1)
            lx -= dc.staff->UnitsToScreen16 (dc.score, 0, IsLastInLine() ? 12.0f : 6.0f);
        else if (rt == 3 || rt == 4 || rt == 10)
            lx -= dc.staff->UnitsToScreen16 (dc.score, 0, 12.0f);
        dc.artist->DrawLayoutMark (8, lx, (float) dc.line->GetTopY() + dc.staff->GetSpaceSize (dc.score, 0) / 2.0f, 2 * t, 2 * t);
    }
    if (HandlesShown (dc) && ! HasStartRepeat())
    {
        dc.artist->SaveState();
        dc.artist->SetColour (juce::Colours::skyblue);
        dc.artist->DrawHandle (GetRight(), dc.line->GetTopY() - 1, Trunc (PageToPixels (dc.score, 3.0f)), (m_flags & kLocked) != 0, dc.dragging);
        dc.artist->RestoreState();
    }
}

// Draws this measure's meter on each stave of the staves that show meters, at one shared x.
// DrawMeter receives m_hollywood itself, not a copy, so whatever it stores there stays with the
// measure.
void CBar::DrawMeters (const TDrawContext& dc)
{
    if (m_pLine == nullptr)
        return;
    const int x = GetMeterX();
    for (int i = 0; i < m_pLine->m_numStaves; ++i)
    {
        CStaff* st = m_pLine->GetStaff (i);
        if ((st->m_flags & 1) == 0 || (st->m_flags & CStaff::kHideMeter) != 0)
            continue;
        for (int s = 0; s < st->GetNumStaves(); ++s)
            st->DrawMeter (dc, x, s, &m_meter, &m_hollywood);
    }
    // The first measure of a system is left out here.
    if ((m_meter.flags & TMeter::kHollywood) != 0 && m_number != m_pLine->m_firstBar)
        DrawHollywoodLine (dc, *m_pLine, *this);
}

// Draws the measure's part of each track, then items carried over from earlier pages, then a
// pending item on top. Staves whose lowest flag bit is clear are skipped.
void CBar::DrawTrkBars (const TDrawContext& dc)
{
    dc.artist->UseMusicFont (-1, -1);
    const int before = m_maxCrossBar;
    int reached = 0;
    if (m_pLine != nullptr)
        for (int i = 0; i < m_pScore->GetNumTracks() && i < m_pLine->m_numStaves; ++i)
        {
            CStaff* st = m_pLine->GetStaff (i);
            if ((st->m_flags & 1) == 0)
                continue;
            if (CTrkBar* tb = m_pScore->GetTrkBar (i, m_number))
            {
                // Zeroed before each track so that its reach can be read by itself. With an
                // earlier value of 1 and tracks reaching 0 and 3, the field ends at 3; it isn't
                // lowered here, so carried items aren't missed.
                m_maxCrossBar = 0;
                tb->Draw (dc);
                reached = std::max (reached, (int) m_maxCrossBar);
            }
        }
    m_maxCrossBar = (int16_t) std::max (before, reached);
    DrawCarriedItems (dc);
    if (m_pPendingItem != nullptr)
        m_pPendingItem->Draw (InBar (dc, *this));
    dc.artist->SetColorIndex (0);
}

// Draws the items that belong to the measure rather than to a track, placed by the first visible
// staff. If that staff has no track bar here, the measure's own context is used.
void CBar::DrawItems (const TDrawContext& dc)
{
    if (m_pLine == nullptr)
        return;
    const int firstVisible = std::max (0, m_pLine->GetFirstVisibleStaff());
    CTrkBar* const firstTrkBar = m_pScore->GetTrkBar (firstVisible, m_number);
    CStaff* const staff = m_pLine->GetStaff (firstVisible);
    TDrawContext ic = firstTrkBar != nullptr ? InTrkBar (dc, *firstTrkBar) : dc;
    ic.staff = staff;
    CScoreItem* it = nullptr;
    while (GetNextItem (it, 0))
    {
        // In a hidden measure only jumpers other than endings are drawn.
        if (IsHidden() && ! (it->IsJumper() && ! it->IsEnding()))
            continue;
        // A beat chart shows when the measure asks for it or MIDI is being edited, but not in
        // print or on a multi-measure rest.
        if (it->IsBeatChart() && (((m_flags & kShowChart) == 0 && ! dc.editMidi) || dc.IsPrinting() || m_multiBarAmount != 0))
            continue;
        auto* bi = dynamic_cast<CBarItem*> (it);
        if (bi != nullptr && bi->IsHidden() && ! m_pScore->m_bShowInvisibles)
            continue;
        if (it->IsBarNumber())
        {
            static_cast<CBarNumber*> (it)->DrawAt (ic, this);
            continue;
        }
        // Recorded before the branch below so that deferred texts count too; otherwise
        // DrawCarriedItems could pass over this measure.
        m_maxCrossBar = (int16_t) std::max<int> (m_maxCrossBar, it->GetEndBar (PlaceOf (ic)));
        if (it->IsText() || it->IsExpression())
        {
            if (dc.deferred != nullptr)
                dc.deferred->push_back ({ it, nullptr, this });
        }
        else
            it->Draw (ic);
    }
    // later measures show the number of the item that rules them
    if (m_pBarNumber == nullptr && m_measureNumber.bar >= 0 && gSuppressBarNumber == 0)
        if (CBarNumber* item = CBarNumber::GetRulingItem (this, false))
            item->DrawAt (ic, this);
}

namespace
{
// The kinds of track item that can reach out of their own measure's area.
bool ReachesOutOfItsBar (const CScoreItem& it)
{
    // A symbol counts only when it is placed on a track's staff; the other kinds below count by
    // type alone.
    if (it.IsSymbol())
        return static_cast<const CBarItem&> (it).IsOnTrackStaff(); // not a bar type
    return it.IsText() || it.IsExpression() || it.IsSlur() || it.IsGraphicImage() || it.GetStatus() == BARRE_OBJ;
}
} // namespace

// Redraws the track items of this measure that can extend past it and whose rectangle meets clip.
// It reaches items that stick into the repainted area from a measure that needn't be redrawn
// itself.
void CBar::DrawItemsInRect (const TDrawContext& outer, TRect clip)
{
    if (m_pScore == nullptr || m_pLine == nullptr || (IsHidden() && m_multiBarAmount == 0))
        return;
    const TDrawContext dc = InBar (outer, *this);
    // The clip grows by six page units on each side: if that is 4 pixels, x 100 and width 50
    // become 96 and 58. Items lying just outside are therefore redrawn as well.
    const int grow = (int) PageToPixels (m_pScore, 6.0f);
    clip = { clip.x - grow, clip.y - grow, clip.w + 2 * grow, clip.h + 2 * grow };
    const bool showHidden = m_pScore->m_bShowInvisibles && ! dc.IsPrinting();
    for (int t = 0; t < m_pScore->GetNumTracks() && t < m_pLine->m_numStaves; ++t)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (t, m_number);
        if (tb == nullptr)
            continue;
        const TDrawContext tc = InTrkBar (dc, *tb);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* bi = dynamic_cast<CBarItem*> (it);
            // On a multi-measure rest, texts are the only items that stay visible.
            if (bi == nullptr || ! ReachesOutOfItsBar (*it) || (m_multiBarAmount != 0 && ! it->IsText()))
                continue;
            // A selected item is drawn even while hidden, so the selection can be seen.
            if (bi->IsHidden() && ! (showHidden || bi->IsSelected()))
                continue;
            TDrawContext ic = tc;
            ic.staff = bi->GetItemStaff (*m_pLine, t);
            if (ic.staff == nullptr)
                continue;
            TItemPlace at = PlaceOf (ic);
            if (! MeetsClip (it->GetRect (at), clip))
                continue;
            // Marks items of an inactive voice, and hidden items that aren't selected, for the
            // hidden style. In print it stays off.
            ic.drawHidden = ! dc.IsPrinting()
                            && (! m_pScore->IsActiveVoice (bi->GetVoice()) || (bi->IsHidden() && ! bi->IsSelected()));
            // Set for each item, so none depends on the font the one before it left selected.
            dc.artist->UseMusicFont (-1, -1);
            // texts lie over the music of every system, as in the full pass
            if ((it->IsText() || it->IsExpression()) && dc.deferred != nullptr)
                dc.deferred->push_back ({ it, tb, nullptr });
            else
                it->DrawAll (ic);
        }
    }
    // Leaves the music font at the staff's size for the caller, as the loop selects it without
    // one.
    if (dc.staff != nullptr)
        dc.artist->UseMusicFont (-1, dc.staff->GetMusicFontSize (dc.score, 0));
}

// Redraws the ending that starts in this measure if its horizontal extent meets clip. Height isn't
// tested, so an ending above or below the clip is drawn too.
void CBar::DrawEndingInRect (const TDrawContext& outer, const TRect& clip)
{
    if (m_pScore == nullptr || m_pLine == nullptr || m_pEnding == nullptr)
        return;
    CScoreItem* ending = GetEnding();
    if (ending == nullptr)
        return;
    const TDrawContext dc = InBar (outer, *this);
    // The reach counts measures from this one and is held inside the score: from measure 7 with a
    // reach of 3 in a score of 9 measures, min (10, 8) gives measure 8.
    CBar* end = m_pScore->GetBar (std::min (m_number + std::max (0, ending->GetEndBar (PlaceOf (dc))), m_pScore->GetNumBars() - 1));
    const int right = end != nullptr ? end->GetRight() : GetRight();
    // touching edges count
    if (GetLeft() <= clip.x + clip.w && right >= clip.x)
        ending->Draw (dc);
}

namespace
{
// Passed through ForEachSystem as a void pointer. It points to the caller's context, so it is
// valid only while that call runs.
struct TCarried
{
    int line;
    bool drawn;
    const TDrawContext* dc;
};

// Draws the item's section on the system numbered context->line, then stops the walk.
bool DrawOnLine (CBarItem* item, const TItemPlace& at, void* context)
{
    auto* c = static_cast<TCarried*> (context);
    const CLine* walked = at.bar != nullptr ? at.bar->GetLine() : nullptr;
    // Returning false moves the walk on. For an item over systems 2 to 5 with 4 as the target, 2
    // and 3 are passed, 4 is drawn and the walk ends; a system beyond the target ends it without
    // drawing.
    if (walked == nullptr || at.span == 0 || walked->m_number < c->line)
        return false;
    if (walked->m_number == c->line)
    {
        TSectionDraw section { c->dc, nullptr };
        DrawSystemSection (item, at, &section);
        c->drawn = true;
    }
    return true;
}
} // namespace

// Called on the measure where the item starts, with that measure's context, to draw the part that
// falls on the system numbered line. An item that ends in its own measure has nothing to carry.
void CBar::DrawCarriedItem (const TDrawContext& dc, CScoreItem* item, int line)
{
    auto* bi = dynamic_cast<CBarItem*> (item);
    const TItemPlace own = PlaceOf (dc);
    if (bi == nullptr || bi->GetEndBar (own) == 0 || m_pScore == nullptr || m_pLine == nullptr)
        return;
    const int last = m_pScore->GetNumBars() - 1;
    // Cuts an item that runs past the score, and changes the item itself. From measure 8 with a
    // reach of 5 and a last measure of 10, the reach becomes 2. Reaches are capped at 1023
    // measures.
    if (m_number + std::min (bi->GetEndBar (own), 1023) > last)
        bi->SetEnd (last - m_number, 1023, m_number);
    CBar* end = m_pScore->GetBar (m_number + std::min (bi->GetEndBar (own), 1023));
    // Nothing is carried if the item ends before the target system or on the system where it
    // began.
    if (end == nullptr || end->GetLine() == nullptr || end->GetLine()->m_number < line || end->GetLine() == m_pLine)
        return;
    // Notes carry only their trill lines.
    if (bi->IsNote())
        if (CLine* target = m_pScore->GetLine (line))
            DrawTrillLinesOn (*static_cast<CRawNote*> (bi), dc, *target);
    // Comes after the trill lines on purpose: notes and rests have no other part to carry to a
    // later system.
    if (bi->IsAnyNote() || bi->IsRest())
        return;
    TCarried c { line, false, &dc };
    TItemPlace at = PlaceOf (dc);
    at.bar = this;
    bi->ForEachSystem (at, DrawOnLine, &c);
}

// Runs for the first measure of a system, so carried parts are drawn once per system. Measure 0
// has nothing before it.
void CBar::DrawCarriedItems (const TDrawContext& dc)
{
    if (m_pScore == nullptr || m_pLine == nullptr || m_number == 0 || ! IsFirstInLine())
        return;
    CPage* const page = GetPage();
    const int line = m_pLine->m_number;
    const bool showHidden = m_pScore->m_bShowInvisibles;
    // Items starting on this page drew their parts here already (CBarItem::DrawAll); those of
    // earlier pages are drawn now.
    for (int b = m_number - 1; b >= 0; --b)
    {
        CBar* m = m_pScore->GetBar (b);
        // A measure matters if its reach gets at least to this one: for measure 20, measure 17
        // with reach 2 stops at 19 and is skipped, with reach 3 it counts. The search goes on
        // after a miss, because an earlier measure can reach further.
        if (m == nullptr || m->GetPage() == page || b + std::max<int> (m->m_maxCrossBar, m_pScore->ItemReach (b)) < m_number)
            continue;
        // The measure's own items come first, with the same hidden-item test as DrawItems; beat
        // charts and measure numbers stay in their own measure.
        for (CScoreItem* it = nullptr; m->GetNextItem (it, 0);)
        {
            auto* bi = dynamic_cast<CBarItem*> (it);
            if (it->IsBeatChart() || it->IsBarNumber() || (bi != nullptr && bi->IsHidden() && ! showHidden))
                continue;
            m->DrawCarriedItem (InBar (dc, *m), it, line);
        }
        for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
            if (CTrkBar* tb = m_pScore->GetTrkBar (t, b))
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                    if (const TDrawContext in = InTrkBar (dc, *tb); ! it->IsTie() && it->GetEndBar (PlaceOf (in)) > 0)
                        m->DrawCarriedItem (in, it, line);
    }
    // The incoming halves of ties from the last measure of an earlier page.
    CBar* prev = GetPrevBar();
    if (prev != nullptr && prev->GetPage() != page)
        for (int t = 0; t < m_pScore->GetNumTracks() && t < m_pLine->m_numStaves; ++t)
        {
            if (! m_pScore->IsStaffShown (m_pLine, t))
                continue;
            CTrkBar* from = m_pScore->GetTrkBar (t, prev->m_number);
            CTrkBar* here = m_pScore->GetTrkBar (t, m_number);
            if (from == nullptr || here == nullptr)
                continue;
            for (CScoreItem* it = nullptr; from->GetNextItem (it, TIE_OBJ);)
            {
                // Only ties that end in the very next measure have their incoming half here.
                if (it->GetEndBar() != 1)
                    continue;
                // The stored tie stays as it is; a clone is reshaped into a short one that comes
                // in from the left and ends at slot 0 of this measure. Once made, it must reach
                // FreeClone, so there is no early exit in between.
                auto* copy = static_cast<CTie*> (it->Clone());
                if (copy == nullptr)
                    continue;
                copy->ChangeSlot (nullptr, -1);
                copy->SetHOffset (-350);
                copy->SetEndBar (0);
                copy->SetEndSlot (0);
                copy->SetEndHOffset (-25);
                // Keeps the direction of the curve but replaces its height: 0 or less becomes -75,
                // anything above becomes 75 on an odd staff position and 100 on an even one. A
                // height of 30 at position 4 gives 100.
                copy->m_height = (int16_t) (copy->m_height <= 0 ? -75 : ((copy->GetStartSPos() & 1) != 0 ? 75 : 100));
                copy->DeSelect();
                copy->DrawItem (InTrkBar (dc, *here), true);
                CScoreItem::FreeClone (copy);
            }
        }
}
