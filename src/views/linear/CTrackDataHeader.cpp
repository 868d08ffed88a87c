/*
 * Draws the ruler over a linear view and turns presses on it into cursor moves, loop changes,
 * marker drags and dialogs. Painting lays out the bars first and stores their left edge and width
 * in the score's bars; the label rows and the cursor marker read those values, so they have to run
 * after it. Painting also leaves bar starts, marker boxes and tempo dots in file-level lists,
 * which the mouse handlers use for hit testing. A press sets a drag flag, dragging acts on it and
 * the release finishes it. A dropped marker ends in a search that rescales tempo marks.
 */
#include "views/linear/CTrackDataHeader.h"
#include "commands/ItemTables.h"
#include "app/CommandIds.h"
#include <algorithm>
#include "app/Flags.h"
#include "app/Helpers.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "dialogs/CHitPointDlg.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CHitPoint.h"
#include "items/CTempo.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/RecalcMeasures.h"
#include "score/TScoreCursor.h"
#include "tasks/CScoreTask.h"
#include "views/CMainView.h"
#include "views/CTransport.h"
#include "views/PageViewGlobals.h"
#include "score/TTimeRange.h"
#include "views/linear/CGraphicInfo.h"
#include "views/linear/LinearBars.h"
#include "score/THitResult.h"

bool gShowMarkers = false, gShowTempos = false, gShowMeters = false, gShowKeys = false, gShowRepeats = false;

namespace
{
// What the last paint and the current press left for the mouse handling.
std::vector<int> gBarStarts;
// Marker boxes of the last paint, in coordinates shifted by the scroll offset; a handler subtracts
// GetOffsetX() from the mouse x before testing them. Meter and key boxes are drawn but not entered
// here, so they don't react to a press.
std::vector<std::pair<TBarLabel, juce::Rectangle<int>>> gRulerLabels;
std::vector<std::pair<CTempo*, juce::Rectangle<int>>> gRulerTempos;
// The first follows the pointer during a marker drag. The second keeps the label as it was at the
// press, whose time and hit point index the release needs.
TBarLabel gDragLabel, gDragLabelStart;
// A press sets at most one of these, and mouseDrag picks its action by them.
bool gCursorDrag = false, gMarkerDrag = false, gLoopStartDrag = false, gLoopEndDrag = false, gLoopMoveDrag = false;
// The bar up to which a loop move has been applied; it advances with the pointer, so the next drag
// event adds just the new difference.
int gDragStartBar = 0;

const juce::Colour kSteelBlue (0xff4682b4), kRulerLines (0xff555555);

bool Looping() { return gFlags[kFlagLoop] != 0; }

// Six pixels beyond the text, three on either side once it is centred.
int LabelBoxWidth (const juce::Font& font, const juce::String& text) { return font.getStringWidth (text) + 6; }

void RepaintRulersAndViews()
{
    if (gMainView != nullptr)
        gDocManager.RepaintLinearViews();
}

// The measure position under a ruler x into gLanePos, shown in the info bar's time readout
// when asked.
TLanePos RulerPositionAt (int x, bool showTime)
{
    // x counts from the shifted origin of the ruler, so callers take the scroll offset off the
    // mouse position first.
    const TLanePos pos = LinearXToPosition (x);
    gLanePos.bar = pos.bar;
    gLanePos.beat = pos.beat;
    gLanePos.tick = pos.tick;
    gLanePos.clock = pos.clock;
    // Bar and beat are shown counting from 1 and the tick as it is: bar 0, beat 1, tick 60 reads
    // 1:2:060.
    if (showTime && gGraphicInfo != nullptr)
        gGraphicInfo->SetTimeText (juce::String::formatted ("%d:%d:%03d", pos.bar + 1, pos.beat + 1, pos.tick));
    return pos;
}
} // namespace

int GetRulerRowsHeight()
{
    int rows = 0;
    for (bool shown : { gShowMarkers, gShowTempos, gShowMeters, gShowKeys, gShowRepeats })
        rows += shown ? 1 : 0;
    // Three shown rows give 66 pixels, none gives 0.
    return 22 * rows;
}

void GetBarLabels (std::vector<TBarLabel>& list, int bar)
{
    CScore* score = gActiveScore;
    if (score == nullptr || bar < 0 || bar >= score->GetNumBars())
        return;
    // hit points are timed: those whose time falls in this measure
    for (int i = 0; i < score->GetNumHitPoints(); ++i)
    {
        CHitPoint hp;
        if (! score->GetHitPoint (i, &hp))
            continue;
        // The conversion writes into a copy, so looking up a hit point leaves the score's own
        // cursor where it is.
        TScoreCursor at = score->GetCursor();
        score->TimeToPosition (&at, hp.m_videoPosition);
        if (at.m_bar != bar)
            continue;
        TBarLabel l;
        l.text = hp.GetText();
        l.kind = 0;
        l.bar = bar;
        l.clock = (int) at.m_clock;
        // The index leads back from a label to its hit point; the mouse code requires it to be 0
        // or more before it edits or deletes.
        l.hitPoint = i;
        l.time = hp.m_videoPosition;
        list.push_back (l);
    }
    GetBarMarks (list, bar, false);
}

void DrawLabelBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text)
{
    g.setColour (kSteelBlue);
    g.fillRoundedRectangle (r.toFloat(), 4.0f);
    g.setColour (juce::Colour (0xffe0e0e0));
    g.drawText (text, r, juce::Justification::centred, true);
}

juce::String RulerTempoText (int hundredths)
{
    // 12000 gives "120" and 12050 gives "120.50"; the decimals appear just when there is a
    // fraction to show.
    if (hundredths % 100 == 0)
        return juce::String (hundredths / 100);
    return juce::String::formatted ("%.2f", hundredths / 100.0);
}

CTrackDataHeader::CTrackDataHeader (int trackView) : m_bTrackView (trackView != 0) {}

void CTrackDataHeader::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const juce::Colour base = CTheme::Colour (57);
    g.setGradientFill (juce::ColourGradient (base, 0.0f, 0.0f, LinearDarker (base, 0.3f), 0.0f, 20.0f, false));
    g.fillRect (2, 0, w, 20);
    g.setGradientFill (juce::ColourGradient (LinearBrighter (base, 0.4f), 0.0f, -10.0f, base, 0.0f, 40.0f, false));
    g.fillRect (2, 20, w, 20);
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine (19, 0.0f, (float) w);
    g.drawVerticalLine (0, 0.0f, (float) h);

    // From here on x runs in score coordinates. With an offset of -300 and a width of 800 the last
    // visible x is 1100.
    g.setOrigin (GetOffsetX(), 0);
    // Cleared before the early return, so that an empty score leaves no bar starts of an earlier
    // one behind.
    gBarStarts.clear();
    CScore* score = gActiveScore;
    if (score == nullptr || score->IsEmpty())
        return;
    const int visibleRight = w - GetOffsetX();
    const float zoom = (float) GetLinearZoom();
    float x = 2.0f;
    g.setFont (juce::Font (11.0f));
    for (int i = 0; i < score->GetNumBars(); ++i)
    {
        CBar* bar = score->GetBar (i);
        gBarStarts.push_back ((int) x);
        const float wi = CalcLinearBarWidth (i, zoom);
        // Position and width are stored for bars beyond the right edge too; the visibility test
        // below limits the drawing alone. Loop drags and the cursor marker may need a bar that is
        // out of sight.
        bar->m_linearX = x;
        bar->m_linearWidth = wi;
        if ((int) x <= visibleRight)
        {
            g.setColour (kRulerLines);
            g.drawVerticalLine ((int) x, 3.0f, (float) h + 1.0f);
            g.setColour (juce::Colour (0xff808080));
            g.drawSingleLineText (juce::String (i + 1), (int) x + 3, 12);
            // The lower bound of 1 on both values keeps a bar without clocks from dividing by zero
            // below.
            const int pickup = bar->GetPickupOffset(), actual = std::max<int> (1, bar->m_actualClocks);
            const int beat = std::max (1, bar->GetBeatClocks());
            g.setColour (kRulerLines);
            // Ticks stand 120 clocks apart. The count starts at the pickup offset instead of 0, so
            // the beat test stays in step with the full measure: with a pickup of 1440 and a beat
            // of 480 the first tick is a beat and gets the long line. In a full bar of 1920 clocks
            // drawn 160 pixels wide, clock 480 lands 40 pixels in.
            for (int c = pickup; c < pickup + actual; c += 120)
            {
                const float cx = x + (float) (c - pickup) * wi / (float) actual;
                if (c % beat == 0)
                    g.drawVerticalLine ((int) cx, 30.0f, (float) h);
                else
                    g.drawVerticalLine ((int) cx, 35.0f, 39.0f);
            }
        }
        // The next bar starts on a whole pixel, which keeps m_linearX equal to the entry in
        // gBarStarts: 2 plus a width of 100.7 gives 102.
        x = (float) (int) (x + wi);
    }
    // Both calls read the bar positions stored by the loop above; the marker comes last so that it
    // lies over the rows.
    PaintLabelRows (g, visibleRight);
    PaintCursorMarker (g);
}

void CTrackDataHeader::PaintLabelRows (juce::Graphics& g, int visibleRight)
{
    gRulerLabels.clear();
    gRulerTempos.clear();
    CScore* score = gActiveScore;
    // the rows from y 40 down in their order, those shown only
    int rowTop[5] {}, shown = 0;
    const bool rows[5] = { gShowMarkers, gShowTempos, gShowMeters, gShowKeys, gShowRepeats };
    // Shown rows close up without gaps: with markers and meters alone their tops are 40 and 62. A
    // hidden row keeps 0, which is not read because the drawing below tests the same flags.
    // Markers come first, so their boxes can use the fixed y of 42.
    for (int k = 0; k < 5; ++k)
        if (rows[k])
            rowTop[k] = 40 + 22 * shown++;
    if (shown > 0)
    {
        g.setColour (kRulerLines.withAlpha (0.5f));
        for (int k = 0; k < 5; ++k)
            if (rows[k])
                g.drawHorizontalLine (rowTop[k], 2.0f, (float) visibleRight);
        g.drawHorizontalLine (40 + 22 * shown - 1, 2.0f, (float) visibleRight);
    }
    TTimeRange loop;
    if (Looping())
        CTransport::GetLoopRange (&loop);
    const juce::Font font (12.0f);
    g.setFont (font);
    for (int i = 0; i < score->GetNumBars(); ++i)
    {
        CBar* bar = score->GetBar (i);
        const float bx = bar->m_linearX, bw = bar->m_linearWidth;
        // Bars run from left to right, so the first one past the edge ends the work. Labels beyond
        // it get no hit rectangle.
        if ((int) bx > visibleRight)
            break;
        std::vector<TBarLabel> labels;
        GetBarLabels (labels, i);
        if (Looping())
        {
            const juce::ColourGradient band (juce::Colours::yellow, 0.0f, 22.0f, juce::Colours::orange, 0.0f, 40.0f, false);
            if (loop.startBar == i && loop.endBar == i)
            {
                // replay: the arrow, and nothing from this measure on
                juce::Path arrow;
                arrow.addArrow ({ bx + 1.0f, 22.0f, bx + 1.0f, 40.0f }, 8.0f, 13.5f, 13.5f);
                g.setGradientFill (band);
                g.fillPath (arrow);
                g.setColour (juce::Colours::red);
                g.strokePath (arrow, juce::PathStrokeType (0.75f));
                return;
            }
            if (loop.Contains (i, 0))
            {
                g.setGradientFill (band);
                g.fillRect (juce::Rectangle<float> (bx, 22.0f, bw, 18.0f));
            }
        }
        const float pickup = (float) bar->GetPickupOffset(), actual = (float) std::max<int> (1, bar->m_actualClocks);
        // Clocks count from the start of the full measure, so the pickup offset comes off first.
        // With the bar at 100, 200 wide, a pickup of 480 and 1440 actual clocks, clock 960 falls
        // at 166.
        const auto clockX = [&] (int clock) { return (int) (bx + ((float) clock - pickup) * bw / actual); };
        const auto box = [&] (const TBarLabel& l, int x, int y)
        {
            const juce::Rectangle<int> r (x, y, LabelBoxWidth (font, l.text), 18);
            DrawLabelBox (g, r, l.text);
            return r;
        };
        for (const auto& l : labels)
        {
            if (l.kind == 0 && gShowMarkers)
            {
                const int width = LabelBoxWidth (font, l.text);
                // Clock 0 sticks to the bar's left edge even when a pickup offset would push it
                // further left. The end-of-measure value 0x7fff is no real clock; its box is set
                // to end 3 pixels before the next bar, so in a bar from 100 to 300 a box 40 wide
                // starts at 257.
                const int x = l.clock == 0 ? (int) bx : l.clock == 0x7fff ? (int) (bx + bw) - 3 - width : clockX (l.clock);
                gRulerLabels.push_back ({ l, box (l, x, 42) });
            }
            else if (l.kind == 6 && gShowMeters)
                box (l, (int) bx, rowTop[2] + 2);
            else if (l.kind == 5 && gShowKeys)
                box (l, (int) bx, rowTop[3] + 2);
        }
        // The box stays at its old place during a drag, since the score is not changed until the
        // release; this line shows where the marker would land.
        if (m_bTrackView && gMarkerDrag && gDragLabel.bar == i)
        {
            g.setColour (kSteelBlue);
            g.drawVerticalLine (clockX (gDragLabel.clock), 41.0f, 62.0f);
        }
        if (gShowTempos)
        {
            g.setColour (LinearBrighter (kSteelBlue, 0.4f));
            const int bottom = rowTop[1] + 22;
            for (CScoreItem* it = nullptr; bar->GetNextItem (it, TEMPO_OBJ);)
            {
                auto* tempo = static_cast<CTempo*> (it);
                const int x = clockX (tempo->GetClock());
                g.drawSingleLineText (RulerTempoText (tempo->GetValue()), x, bottom - 7);
                // The five-pixel square is centred on the tempo's x and is the clickable part; the
                // number beside it is not included.
                const juce::Rectangle<int> dot (x - 2, rowTop[1] + 1, 5, 5);
                g.fillRect (dot);
                gRulerTempos.push_back ({ tempo, dot });
            }
        }
        if (gShowRepeats)
        {
            const juce::Colour colour = LinearBrighter (kSteelBlue, 0.4f);
            const int X = (int) bx, R = rowTop[4] + 22, E = (int) (bx + bw - 4.0f);
            for (const auto& l : labels)
            {
                g.setColour (colour);
                // An ending gets a bracket of fixed width at the bar where it begins, whatever
                // number of bars it covers.
                if (l.kind == 1 || l.kind == 2)
                {
                    g.drawHorizontalLine (R - 19, (float) X + 1.0f, (float) X + 22.0f);
                    g.drawVerticalLine (X + 1, (float) R - 19.0f, (float) R - 4.0f);
                    g.drawSingleLineText (l.kind == 1 ? "1." : "2.", X + 2, R - 7);
                }
                else if ((l.kind == 3 || l.kind == 4) && gArtist != nullptr)
                {
                    // gArtist is shared, and g is valid just for this paint call. The artist's own
                    // graphics is therefore put back after the glyphs are drawn.
                    juce::Graphics* saved = gArtist->GetGraphics();
                    gArtist->SetGraphics (&g);
                    gArtist->UseMusicFont (-1, 13.0f);
                    if (l.kind == 3)
                    {
                        // The second glyph goes 6 pixels to the right of the first here, and 5
                        // pixels to the left for an end repeat, so the two signs face opposite
                        // ways.
                        gArtist->DrawCharAt (0xE033, (float) X + 1.0f, (float) R - 3.0f);
                        gArtist->DrawCharAt (0xE043, (float) X + 7.0f, (float) R - 3.0f);
                    }
                    else
                    {
                        gArtist->DrawCharAt (0xE032, (float) E, (float) R - 3.0f);
                        gArtist->DrawCharAt (0xE043, (float) E - 5.0f, (float) R - 3.0f);
                    }
                    gArtist->SetGraphics (saved);
                }
            }
        }
    }
}

void CTrackDataHeader::PaintCursorMarker (juce::Graphics& g)
{
    CScore* score = gActiveScore;
    const TScoreCursor& c = score->GetCursor();
    CBar* bar = score->GetBar (c.m_bar);
    if (bar == nullptr)
        return;
    const int pickup = bar->GetPickupOffset();
    // A clock before the pickup offset is held at the bar's left edge. For a bar at 100, 200 wide
    // with 1920 clocks and no pickup, clock 960 gives 200.
    const int x = (int) (bar->m_linearX + (float) std::max (0, (int) c.m_clock - pickup) * bar->m_linearWidth
                                              / (float) std::max<int> (1, bar->m_actualClocks));
    // Kept for mouseDown, which tests a press against the marker as last painted.
    m_cursorX = x;
    g.setColour (juce::Colours::red.withAlpha (gFlags[kFlagSeqRunning] != 0 ? 1.0f : 0.5f));
    g.drawVerticalLine (x, 40.0f, (float) getHeight());
    // Start and end offsets for the lines from y 40 up to 35. Their widths of 1, 3, 5, 7, 7 and 7
    // pixels form a pointer with its tip at the bottom.
    const int spans[6][2] = { { 0, 1 }, { -1, 2 }, { -2, 3 }, { -3, 4 }, { -3, 4 }, { -3, 4 } };
    for (int k = 0; k < 6; ++k)
        g.drawHorizontalLine (40 - k, (float) (x + spans[k][0]), (float) (x + spans[k][1]));
}

// ---- mouse

void CTrackDataHeader::mouseMove (const juce::MouseEvent& e)
{
    if (gActiveScore == nullptr || gActiveScore->IsEmpty())
        return;
    const TLanePos pos = RulerPositionAt (e.x - GetOffsetX(), e.x > 1);
    int cursor = 1;
    // The band and quarter limits here match those in mouseDown, so the pointer shape announces
    // what a press would do. Change them together.
    if (Looping() && e.y >= 21 && e.y <= 39)
    {
        TTimeRange loop;
        CTransport::GetLoopRange (&loop);
        if (loop.Contains (pos.bar, 0))
        {
            cursor = 10;
            if (CBar* b = gActiveScore->GetBar (pos.bar))
            {
                // Cursor 9 marks the start handle, 11 the end handle and 10 the part that moves
                // the whole loop. In a bar of 1920 clocks the handles are below 480 and above
                // 1440, so a loop of one bar offers all three.
                if (pos.bar == loop.startBar && pos.clock < b->GetBarClocks() / 4)
                    cursor = 9;
                else if (pos.bar == loop.endBar - 1 && pos.clock > 3 * b->GetBarClocks() / 4)
                    cursor = 11;
            }
        }
    }
    SetCursor (this, cursor);
}

void CTrackDataHeader::mouseDown (const juce::MouseEvent& e)
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->IsEmpty() || gFlags[kFlagSaving] != 0)
        return;
    SaveModifierKeys (e.mods);
    gClickCount = e.getNumberOfClicks();
    gMarkerDrag = gLoopStartDrag = gLoopEndDrag = gLoopMoveDrag = false;
    gDragStartBar = gLanePos.bar;
    m_pressAt = e.getPosition();
    const int x = e.x - GetOffsetX();
    // Tested before the loop band, which covers the same heights: a press on the marker takes the
    // cursor even inside the loop.
    if (e.y >= 35 && e.y <= 39 && x >= m_cursorX && x < m_cursorX + 5)
    {
        gCursorDrag = true;
        return;
    }
    // Below y 40 a right click goes on to the label test, since the release offers to delete the
    // marker it hits.
    if (e.mods.isPopupMenu() && e.y < 40 && gFlags[kFlagSeqRunning] == 0)
    {
        ShowBarMenu();
        return;
    }
    const TLanePos pos = RulerPositionAt (x, false);
    const bool inBand = e.y >= 21 && e.y <= 39;
    // With looping on, a press in the band belongs to the loop and leaves the cursor alone;
    // anywhere else it sets the score's position.
    if (! Looping() || ! inBand)
    {
        score->SetCurrentClock (pos.bar, pos.clock);
        RepaintRulersAndViews();
        if (e.mods.isShiftDown() && ! (e.mods.isCtrlDown() && e.mods.isAltDown()))
            gDocManager.DeselectAll();
        // The first box containing the point wins. Nothing moves yet, as a press without a drag
        // must leave the marker where it is.
        for (const auto& [label, rect] : gRulerLabels)
            if (rect.contains (x, e.y))
            {
                gMarkerDrag = true;
                gDragLabel = gDragLabelStart = label;
                break;
            }
        return;
    }
    TTimeRange loop;
    CTransport::GetLoopRange (&loop);
    // A press in the band but outside the loop sets no flag, so the drag that follows changes
    // nothing.
    if (! loop.Contains (pos.bar, 0))
        return;
    CBar* b = score->GetBar (pos.bar);
    if (pos.bar == loop.startBar && pos.clock < b->GetBarClocks() / 4)
        gLoopStartDrag = true;
    else if (pos.bar == loop.endBar - 1 && pos.clock > 3 * b->GetBarClocks() / 4)
        gLoopEndDrag = true;
    else
        gLoopMoveDrag = true;
}

void CTrackDataHeader::mouseDrag (const juce::MouseEvent& e)
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->IsEmpty())
        return;
    const int x = e.x - GetOffsetX();
    if (gCursorDrag)
    {
        const TLanePos pos = LinearXToPosition (x);
        score->SetCurrentClock (pos.bar, pos.clock);
        repaint();
        RepaintRulersAndViews();
        return;
    }
    if (e.x <= 1)
        return;
    const TLanePos pos = RulerPositionAt (x, true);
    if (Looping() && (gLoopStartDrag || gLoopEndDrag || gLoopMoveDrag))
    {
        TTimeRange loop;
        CTransport::GetLoopRange (&loop);
        const int n = score->GetNumBars();
        // The last bar starting at or before x: starts of 2, 102 and 202 with x 150 give 1. Left
        // of the first bar it stays 0.
        int i = 0;
        for (size_t k = 0; k < gBarStarts.size(); ++k)
            if (gBarStarts[k] <= x)
                i = (int) k;
        int start = loop.startBar, end = loop.endBar;
        // The start stops one bar before the end, so the loop can't become empty from this side.
        if (gLoopStartDrag)
            start = std::min (i, end - 1);
        else if (gLoopEndDrag)
        {
            // The end bar is exclusive, so it becomes the first bar starting right of the pointer:
            // starts of 2, 102 and 202 with x 150 give 2, and bar 1 is the last one looped.
            end = n - 1;
            for (size_t k = 0; k < gBarStarts.size(); ++k)
                if (gBarStarts[k] > x)
                {
                    end = (int) k;
                    break;
                }
            end = std::max (end, start + 1);
        }
        else if (i != gDragStartBar)
        {
            // Both ends shift by the bars crossed since the last step: a loop of 2 to 4 dragged
            // from bar 5 to 6 becomes 3 to 5.
            start += i - gDragStartBar;
            end += i - gDragStartBar;
            gDragStartBar = i;
        }
        start = std::max (start, 0);
        end = std::min (end, n - 1);
        // Movement within the same bar sets no range and repaints nothing.
        if (start != loop.startBar || end != loop.endBar)
        {
            loop.startBar = start;
            loop.endBar = end;
            CTransport::SetLoopRange (&loop);
            RepaintRulersAndViews();
        }
        return;
    }
    if (gMarkerDrag && ! e.mods.isRightButtonDown())
    {
        gDragLabel.bar = pos.bar;
        gDragLabel.clock = pos.clock;
        repaint();
    }
}

void CTrackDataHeader::mouseUp (const juce::MouseEvent& e)
{
    gCursorDrag = false;
    CScore* score = gActiveScore;
    if (score == nullptr || score->IsEmpty())
        return;
    const int x = e.x - GetOffsetX();
    // The order matters: a marker box is tried first, then a tempo dot, and a double click that
    // meets neither starts playing. The drag flag set by the second press is dropped so that no
    // later code takes it for a drag.
    if (e.getNumberOfClicks() >= 2)
    {
        gMarkerDrag = false;
        for (const auto& [label, rect] : gRulerLabels)
            if (rect.contains (x, e.y) && label.hitPoint >= 0)
            {
                const auto at = e.getScreenPosition();
                const int pt[2] = { at.x, at.y };
                RunEditHitPointDlg (label.hitPoint, pt);
                return;
            }
        for (const auto& [tempo, rect] : gRulerTempos)
            if (rect.contains (x, e.y))
            {
                THitInfo hit {}; // the ruler's press met the whole mark
                hit.item = tempo;
                EditItem (*tempo, hit);
                return;
            }
        gDocManager.DoCommand (kCmdPlay, 0);
        return;
    }
    if (! gMarkerDrag)
        return;
    gMarkerDrag = false;
    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.addItem (1, TRANS ("Delete"));
        if (CModalSeam::PopupMenu (menu) != 1 || gDragLabelStart.hitPoint < 0)
            return;
        CScoreTask* task = gDocManager.BeginTask ("Delete Marker");
        if (task == nullptr)
            return;
        // Bars and hit points are handed to the task before the removal, while they still hold the
        // old state.
        task->SaveBars (0, score->GetNumBars() - 1);
        task->SaveHitPoints();
        score->RemoveHitPoint (gDragLabelStart.hitPoint);
        task->SetUpdateAll (true);
        task->m_bUpdateLinear = true;
        task->Update();
        return;
    }
    // Movement under 3 pixels in both directions counts as a click, so a slightly shaky press
    // doesn't retime the music.
    if (std::abs (e.x - m_pressAt.x) < 3 && std::abs (e.y - m_pressAt.y) < 3)
        return;
    // The time comes from the label at the press, the target from the one that followed the
    // pointer.
    DragMarker (gDragLabelStart.time, gDragLabel.bar, gDragLabel.clock);
}

void CTrackDataHeader::DragMarker (double markerTime, int dropBar, int dropClock)
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->IsEmpty())
        return;
    CScoreTask* task = gDocManager.BeginTask ("Drag Marker");
    if (task == nullptr)
        return;
    task->SaveBars (0, score->GetNumBars() - 1);
    task->SaveHitPoints();
    task->SetUpdateAll (true);
    task->m_bUpdateLinear = true;
    if (markerTime == 0.0)
    {
        task->Update();
        return;
    }
    // Times as a full recalculation leaves them: the map that drops each span's fraction of a
    // millisecond moves a far drop in steps of a millisecond a measure, too coarse to land on.
    BuildExactTempoMap (*score);
    // hit point times run from the video's start, which lies m_videoAtTime into the music
    const double videoAt = score->m_videoAtTime;
    // Both are music times: T is where the drop position falls now, M where it should fall. With
    // the video starting at 2000, a marker time of 10000 makes M 12000.
    const double T = score->GetTimeAt (dropBar, dropClock), M = markerTime + videoAt;
    // the anchor: the last hit point before the drop that is not the dragged marker
    int anchorBar = 0, anchorClock = 0;
    for (int i = 0; i < score->GetNumHitPoints(); ++i)
    {
        CHitPoint hp;
        // A later entry that qualifies replaces an earlier one, so "last" follows the order of the
        // list. The dragged marker is recognised by its time. If none qualifies, the anchor stays
        // at the start of the score.
        if (score->GetHitPoint (i, &hp) && hp.m_videoPosition + videoAt < T && hp.m_videoPosition != markerTime)
        {
            TScoreCursor at = score->GetCursor();
            score->TimeToPosition (&at, hp.m_videoPosition);
            anchorBar = at.m_bar;
            anchorClock = (int) at.m_clock;
        }
    }
    // Takes marks from the anchor's clock, included, up to the drop's clock, excluded. A mark at
    // the drop itself has no influence on when the drop is reached.
    const auto marksInRange = [&]
    {
        std::vector<CTempo*> marks;
        for (int b = anchorBar; b <= dropBar && b < score->GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; score->GetBar (b)->GetNextItem (it, TEMPO_OBJ);)
            {
                if ((b == anchorBar && it->GetClock() < anchorClock) || (b == dropBar && it->GetClock() >= dropClock))
                    continue;
                marks.push_back (static_cast<CTempo*> (it));
            }
        return marks;
    };
    std::vector<CTempo*> marks = marksInRange();
    if (marks.empty())
    {
        // a mark to change: the tempo in force at the anchor
        int value = score->GetBar (0)->m_tempo, head = 3;
        bool dot = false;
        for (int b = 0; b <= anchorBar; ++b)
            for (CScoreItem* it = nullptr; score->GetBar (b)->GetNextItem (it, TEMPO_OBJ);)
                if (b < anchorBar || it->GetClock() < anchorClock)
                {
                    const auto* t = static_cast<const CTempo*> (it);
                    value = t->GetValue();
                    head = t->GetNoteHead();
                    dot = t->HasDot();
                }
        CTempo tempo (value, head, dot);
        tempo.TakeFontsOf (*score);
        // One clock after the anchor, so the new mark leaves the anchor's own time unchanged.
        tempo.SetClock (anchorClock + 1, false);
        task->SaveBar (anchorBar);
        score->GetBar (anchorBar)->AddItem (&tempo);
        BuildExactTempoMap (*score);
        // Collected again because the first list was taken before the new mark existed.
        marks = marksInRange();
    }
    // Still empty when the drop lies no more than one clock after the anchor: there is no stretch
    // to retime, and the task is closed.
    if (marks.empty())
    {
        task->Update();
        return;
    }
    for (int b = anchorBar; b <= dropBar; ++b)
        task->SaveBar (b);
    // The drop's time falls monotonically as the tempos rise: the marks are scaled together,
    // the scale bisected, each value kept within 10..300 beats per minute.
    std::vector<int> original;
    // Trials scale these stored values, not the current ones, so rounding and the tempo limits
    // don't pile up from step to step.
    for (CTempo* t : marks)
        original.push_back (t->GetValue());
    const auto timeAt = [&] (double scale)
    {
        // Values are hundredths, so 1000 and 30000 are the limits of 10 and 300. A scale of 0.5
        // turns 12000 into 6000. The map has to be rebuilt before the time is read, or it would
        // still reflect the previous trial.
        for (size_t k = 0; k < marks.size(); ++k)
            marks[k]->SetValue (juce::jlimit (1000, 30000, (int) std::lround (original[k] * scale)));
        BuildExactTempoMap (*score);
        return score->GetTimeAt (dropBar, dropClock);
    };
    const bool slower = M > T; // the drop must come later
    // Slowing down searches scales from 0 to 1, speeding up from 1 to 30. A factor of 30 is enough
    // to take the slowest allowed mark, 1000, to the fastest, 30000.
    double lo = slower ? 0.0 : 1.0, hi = slower ? 1.0 : 30000.0 / 1000.0;
    // the time at lo stays at or after M, at hi before it (at a limit: the limit's marks)
    for (int step = 0; step < 60 && hi - lo > 1e-6; ++step)
    {
        const double mid = (lo + hi) / 2.0;
        if (timeAt (mid) >= M)
            lo = mid;
        else
            hi = mid;
    }
    // The last trial may have been on either side of the result, so the chosen scale is applied
    // once more. If a single mark governs the whole stretch from time 0 and the drop must move
    // from 10000 to 20000, the scale ends near 0.5.
    timeAt (slower ? lo : hi);
    task->Update();
    RepaintRulersAndViews();
}
