/*
 * Draws the current track's notes and shown expressions on staves, and turns lane pixels back into
 * pitches for editing. Layout works out the staff spacing and each staff's middle line and keeps
 * them in Info().m_staffSpace and m_staffY, which drawing and hit testing read. Drawing or hit
 * testing a note doesn't refresh them, so DrawGuides or another caller of Layout has to run first.
 * Presses and releases go through the pencil helpers of CPianoLane, while dragging an expression
 * keeps one task alive in m_task from one drag event to the next.
 */
#include "views/linear/CStaffLane.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "score/CSelect.h"
#include "score/CBar.h"
#include "app/TFontInfo.h"
#include "app/Flags.h"
#include "tasks/CDragTask.h"
#include "items/CExpression.h"
#include "drawing/CArtist.h"
#include "drawing/SymbolTables.h"
#include "views/TArtistScope.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "views/CGraphicViewContainer.h"
#include "views/linear/CGraphicInfo.h"
#include "views/linear/CPianoLane.h"
#include "views/linear/LinearBars.h"

// Each staff is given eight spaces of height, and one space is kept free at the top and bottom.
// With height 100, preferred 8 and track type 1, the spacing shrinks to 5, where 90 free pixels
// cover the 80 needed, and the middle lines land at 30, 70 and 110. All three entries of staffY
// are filled even when fewer staves are used.
int CStaffLane::LayoutStaves (int height, int preferred, int trackType, int* staffY)
{
    const int staves = trackType == 1 ? 2 : trackType == 2 ? 3 : 1;
    int n = preferred, available = height - 2 * n;
    while (available < 8 * n * staves && n > 2)
    {
        --n;
        // One pixel less spacing frees two pixels of margin, which keeps available equal to height
        // - 2 * n.
        available += 2;
    }
    int y = height / 2;
    if (trackType == 1)
        y -= 4 * n;
    else if (trackType == 2)
        y -= 8 * n;
    for (int k = 0; k < 3; ++k)
        staffY[k] = y + 8 * n * k;
    return n;
}

int CStaffLane::LedgerLines (int sPos, bool* above)
{
    *above = sPos > 0;
    // Positions count half spaces from the middle line, so the outer staff lines are at 4 and -4
    // and the first ledger line is at 6. Positions 6 and 7 need one line, 8 needs two.
    const int a = std::abs (sPos);
    return a >= 6 ? (a - 6) / 2 + 1 : 0;
}

int CStaffLane::SoundedClocks (int duration, int clocksToNext, int notePct)
{
    if (notePct <= 0 || clocksToNext <= 0)
        return duration;
    // The product is taken in 64 bits so that long gaps can't overflow. A duration of 240 with 480
    // clocks to the next note sounds 360 at 75 percent, but stays 240 at 40 percent.
    return std::max (duration, (int) ((int64_t) clocksToNext * notePct / 100));
}

// The floor of 2 keeps half a space at one pixel or more, even before a layout has set the value.
int CStaffLane::Spacing() { return std::max (2, Info().m_staffSpace); }

// Without a score or track the lane is laid out as a single staff. The result goes into the shared
// info, so it has to be redone whenever the lane height, the preferred spacing or the current
// track changes.
void CStaffLane::Layout()
{
    CTrack* track = gActiveScore != nullptr ? gActiveScore->GetTrack (gActiveScore->GetCursor().m_track) : nullptr;
    Info().m_staffSpace = LayoutStaves (getHeight(), Info().m_prefStaffSpace, track != nullptr ? track->m_trackType : 0, m_staffY);
}

int CStaffLane::GetUnitHeight() { return Spacing() / 2 + 1; }

float CStaffLane::PitchToY (int pitch, int, float)
{
    return (float) (getHeight() / 2) - (float) (Info().m_prefStaffSpace / 2) * (float) gPitchUtil.PitchToSPos (pitch, 0, 0);
}

// The multiplication comes before the halving so that odd spacings keep their precision: at
// spacing 5, position 3 lies 7 pixels above the middle line, not 6. The staff is clamped because
// it indexes a three-element array.
float CStaffLane::GetHeadY (const CHead& head)
{
    return (float) (m_staffY[juce::jlimit (0, 2, head.GetStaff())] - head.sPos * Spacing() / 2);
}

// Picks the staff whose middle line is nearest to y, the upper one on a tie, then converts the
// distance to a staff position and that to a pitch under the staff's clef and key. Without a score
// or track, clef and key stay 0.
int CStaffLane::IntValueAtY (int y, int* staff)
{
    Layout();
    CTrack* track = gActiveScore != nullptr ? gActiveScore->GetTrack (gActiveScore->GetCursor().m_track) : nullptr;
    const int staves = track != nullptr ? track->GetNumStaves() : 1;
    int k = 0;
    for (int i = 1; i < staves; ++i)
        if (std::abs (m_staffY[i] - y) < std::abs (m_staffY[k] - y))
            k = i;
    if (staff != nullptr)
        *staff = k;
    const int d = m_staffY[k], h = std::max (1, Spacing() / 2);
    const int sPos = y > d + 2 ? (d - y + 2) / h : (int) ((float) (d - y + 2) + (float) h / 2.0f) / h;
    int clef = 0, key = 0, pitch = 60, code = 0;
    if (gActiveScore != nullptr && track != nullptr)
        gActiveScore->GetClefAndKeyAt (gActiveScore->GetCursor().m_track, k, 0, &clef, &key);
    gPitchUtil.SPosToPitchEx (sPos, clef, key, &pitch, &code);
    return pitch;
}

// Besides making the text, this stores the staff under the pointer in gLanePos, so calling it has
// a side effect on the shared lane position.
juce::String CStaffLane::GetValueLabel (int y)
{
    int staff = 0;
    const int v = IntValueAtY (y, &staff);
    gLanePos.staff = staff;
    return NoteName (v);
}

void CStaffLane::DrawBackground (juce::Graphics& g)
{
    g.setColour (gDarkLanes ? juce::Colour (0xff555555).brighter (0.1f) : juce::Colour (0xffd3d3d3));
    g.fillRect (2, 0, getWidth(), getHeight());
}

void CStaffLane::DrawGuides (juce::Graphics& g)
{
    Layout();
    CTrack* track = gActiveScore->GetTrack (gActiveScore->GetCursor().m_track);
    const int staves = track != nullptr ? track->GetNumStaves() : 1;
    const int n = Spacing();
    // the track's line map says which lines its staves show (one line for a drum staff, say)
    const uint16_t lineMap = track != nullptr ? track->m_lineMap : (uint16_t) 0x7C0;
    TArtistScope scope (g);
    g.setColour (juce::Colour (0xff808080));
    for (int k = 0; k < staves; ++k)
        gArtist->DrawStaffLines ((int16_t) lineMap, 0.0f, (float) m_staffY[k], (float) getWidth(), (float) n, 0.75f);
}

// The single test for whether an expression is visible here, shared by drawing and hit testing so
// that both agree. The outputs font, x and y are written only when the returned text is not empty.
// The vertical offset is a percentage of a staff space: 150 at spacing 8 puts the baseline 12
// pixels below the middle line.
juce::String CStaffLane::ShownExpression (CBarItem* item, juce::Font* font, int* x, int* y)
{
    if (item == nullptr || ! item->IsExpression() || gPrefs.m_bShowDataExpressions == 0 || gActiveScore == nullptr)
        return {};
    auto* expr = static_cast<CExpression*> (item);
    const juce::String text = expr->GetText();
    if (text.isEmpty())
        return {};
    Layout();
    TFontInfo info = expr->m_font;
    info.size = (int16_t) std::max (1.0f, gActiveScore->ScaleToScreenF ((float) info.size));
    *font = MakeFont (gFontNames, info);
    *x = (int) ClockX (expr->GetClock());
    *y = m_staffY[juce::jlimit (0, 2, expr->GetStaff())] + expr->m_vOffset * Spacing() / 100;
    return text;
}

juce::Rectangle<int> CStaffLane::GetItemRect (CBarItem* item)
{
    juce::Font font;
    int x = 0, y = 0;
    const juce::String text = ShownExpression (item, &font, &x, &y);
    if (text.isEmpty())
        return {};
    TFontMetrics m {};
    GetFontMetrics (font, m);
    // The y from ShownExpression is a baseline, so the ascent is subtracted to reach the top.
    // Sizes of at least 1 keep the rectangle from being empty, which is the result for an item
    // that isn't shown.
    return { x, y - (int) m.ascent, std::max (1, (int) TextWidth (font, text)), std::max (1, (int) (m.ascent + m.descent)) };
}

bool CStaffLane::DrawItem (juce::Graphics& g, CBarItem* item, int notePct)
{
    if (item->IsExpression())
    {
        juce::Font font;
        int x = 0, y = 0;
        const juce::String text = ShownExpression (item, &font, &x, &y);
        if (text.isEmpty())
            return false;
        const int staffY = m_staffY[juce::jlimit (0, 2, item->GetStaff())];
        // The words stand at the written clock but this line stands at the play clock, so a
        // playback offset shows as a horizontal gap between the two.
        const float px = ClockX (item->GetPlayClock());
        g.setFont (font);
        g.setColour (item->IsSelected() ? juce::Colour (0xffff0000) : juce::Colours::black);
        g.drawSingleLineText (text, x, y);
        // where it plays
        g.setColour (juce::Colour (0xff808080));
        g.drawLine (px, (float) std::min (y, staffY), px, (float) std::max (y, staffY), 0.75f);
        return true;
    }
    if (! item->IsAnyNote())
        return false;
    auto* note = static_cast<CRawNote*> (item);
    const auto& cur = gActiveScore->GetCursor();
    // Notes of other voices turn grey unless all voices are active. The mask and the modulo keep
    // both table lookups in range.
    const juce::Colour noteColour = cur.m_bAllVoices != 0 || note->GetVoice() == cur.m_voice
                                        ? gPalette[gPrefs.m_voiceColors[note->GetVoice() & 7] % kPaletteSize]
                                        : juce::Colour (0xff808080).brighter (0.2f);
    const int n = Spacing(), hh = n / 2 + 1;
    const bool diamonds = m_bPercussion && Info().IsDiamondHeads();
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        const CHead* h = note->GetHead (i);
        // Clocks to the next note are looked up only under a slur; otherwise the 0 makes
        // SoundedClocks return the plain duration.
        const int sounded = SoundedClocks (h->clocks, notePct > 0 ? m_trkBar->GetClocksToNext (note, i) : 0, notePct);
        const int x = (int) ClockX (note->GetHeadClock (i));
        // Very short notes still get 4 pixels, and HitTestItem uses the same minimum so that what
        // is drawn can be grabbed.
        const int w = std::max (4, (int) ((float) h->clocks * m_pixelsPerClock));
        const int y = (int) GetHeadY (*h);
        const int m = m_staffY[juce::jlimit (0, 2, h->GetStaff())];
        juce::Colour colour = note->IsPartSelected (i) ? juce::Colour (0xffff0000) : noteColour;
        if (note->IsPartSelected (i) && gDarkLanes)
            colour = colour.withAlpha (0.75f);
        bool above = false;
        const int lines = LedgerLines (h->sPos, &above);
        g.setColour (juce::Colour (0xff555555));
        for (int l = 0; l < lines; ++l)
            g.fillRect (x - 3, above ? m - (3 + l) * n : m + (3 + l) * n, w + 6, 1);
        const int top = y - hh / 2;
        if (diamonds)
        {
            CPianoLane::DrawDiamond (g, (float) x - (float) (n / 2) + 1.5f, (float) top - 0.5f, (float) std::max (n - 1, 0), colour);
            // A diamond keeps its ledger lines but gets no bar, accidental or sounding outline.
            continue;
        }
        const juce::Rectangle<float> r ((float) x, (float) top, (float) w, (float) hh);
        g.setColour (colour);
        g.fillRoundedRectangle (r, 2.0f);
        g.setColour (juce::Colour (0xff555555));
        g.drawRoundedRectangle (r, 2.0f, 1.0f);
        g.setColour (juce::Colour (0xff808080));
        // The range check guards the glyph table, and code 0 draws no sign.
        if (const int code = h->GetAccidental(); h->ShowsAccidental() && code > 0 && code < kNumAccidentalGlyphs)
        {
            // the music font at twice the lane's staff space, the sign ending half a space
            // before the head
            TArtistScope scope (g);
            gArtist->PushFont();
            gArtist->UseMusicFont (0, 2.0f * (float) n);
            const int glyph = gAccidentalGlyphs[code];
            gArtist->DrawGlyph (glyph, (float) (x - n / 2 - gArtist->GetGlyphWidth (glyph)), (float) (top + hh / 2));
            gArtist->PopFont();
        }
        // The filled bar shows the note's own duration; this outline runs on to where the slur
        // lets it sound.
        if (notePct > 0)
            g.drawRoundedRectangle ((float) x, (float) top, (float) (int) ((float) sounded * m_pixelsPerClock), (float) hh, 2.0f, 1.0f);
    }
    return true;
}

// For a note, a hit also records the part in m_hitPart and sets the drag kind from where in the
// bar the point lies, so callers can rely on both after true. The first matching part wins.
bool CStaffLane::HitTestItem (juce::Point<int> p, CBarItem* item, bool selectedOnly)
{
    if (item->IsExpression())
        return ! (selectedOnly && ! item->IsSelected()) && GetItemRect (item).contains (p);
    if (! item->IsAnyNote() || (selectedOnly && ! item->IsSelected()))
        return false;
    auto* note = static_cast<CRawNote*> (item);
    const int staves = m_track != nullptr ? m_track->GetNumStaves() : 1;
    const bool diamonds = Info().IsDiamondHeads() && m_bPercussion;
    const int n = Spacing(), height = diamonds ? n : n / 2 + 1;
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        const CHead* h = note->GetHead (i);
        // Heads on a staff the track no longer shows can't be hit.
        if (h->GetStaff() >= staves)
            continue;
        const int top = (int) GetHeadY (*h) - height / 2;
        const int x = (int) ClockX (note->GetHeadClock (i));
        const int w = std::max (4, (int) ((float) h->clocks * m_pixelsPerClock));
        if (p.y < top || p.y >= top + height || p.x < x || p.x >= x + w)
            continue;
        m_hitPart = i;
        SetDragKind (p.x, x, w, diamonds);
        return true;
    }
    return false;
}

void CStaffLane::PressAt (juce::Point<int> p, CBarItem* hit)
{
    if (! CPianoLane::PencilPress (*this, hit))
        CGraphicLane::PressAt (p, hit);
}

void CStaffLane::mouseUp (const juce::MouseEvent& e) { CPianoLane::PencilRelease (*this, e); }

void CStaffLane::DragOther (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Only horizontal movement counts, so a purely vertical drag changes nothing and starts no
    // task.
    if (m_hitItem == nullptr || ! m_hitItem->IsExpression() || p.x == m_lastPos.x)
        return;
    m_lastPos = p;
    m_bSymbolDragged = true;
    if (m_task == nullptr)
    {
        auto* task = new CDragTask();
        // The task is begun at the first real movement, so a plain click leaves no step behind. If
        // it can't begin, m_task stays null and the next movement tries again.
        if (! task->Begin (gActiveScore, "Drag Symbol"))
        {
            delete task;
            return;
        }
        task->SetUpdateAll (true);
        task->MouseDown ({ p.x, p.y });
        task->m_bUpdateLinear = true;
        task->m_bAutoScroll = false;
        m_task = task;
    }
    CBar* target = gActiveScore->GetBar (gLanePos.bar);
    if (target == nullptr)
        return;
    // Positions are compared as score time, which lets the delta cross bar lines. From 2040 to a
    // bar starting at 1920 with snapped clock 240, the new position is 2160 and the delta 120.
    // Storing it in m_pressClock makes the next delta relative to this event.
    const int at = target->m_scoreTime + Info().SnapClock (gLanePos.clock);
    const int delta = at - m_pressClock;
    m_pressClock = at;
    const bool option = gFlags[kFlagOption] != 0;
    bool moved = false;
    ForSelectionTrackBars ([&] (int, int, CTrkBar* tb, int) {
        if (moved)
            return;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, EXPRESSION_OBJ);)
        {
            auto* expr = static_cast<CBarItem*> (it);
            if (expr->IsDeleted() || ! expr->IsSelected())
                continue;
            // The measure is saved to the task before anything in it changes; a move to another
            // measure saves the destination as well.
            m_task->SaveTrkBar (tb);
            if (option)
            {
                expr->SetOffsetClock (juce::jlimit (-127, 127, (int) expr->GetOffsetClock() + delta));
                continue;
            }
            const int clock = Info().SnapClock (gLanePos.clock);
            const int slot = target->ClockToSlot (clock, false);
            m_dragBar = gLanePos.bar;
            m_dragClock = clock;
            // Within the same measure the clock and the slot are set together so that they keep
            // describing the same place.
            if (tb->m_number == gLanePos.bar)
            {
                expr->SetClock (clock, false);
                expr->SetSlot (slot);
                continue;
            }
            CTrkBar* into = gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, gLanePos.bar);
            if (into == nullptr)
                continue;
            m_task->SaveTrkBar (into);
            // This works on a copy of the cursor, so the score's own cursor stays put. The
            // expression's offsets are carried over to keep its placement relative to the new
            // clock.
            TScoreCursor c = gActiveScore->GetCursor();
            c.m_bar = gLanePos.bar;
            c.m_pBar = target;
            c.m_pTrkBar = into;
            c.m_clock = clock;
            c.m_slot = slot;
            c.m_hOffset = expr->GetHOffset();
            c.m_vOffset = expr->GetVOffset();
            if (CBarItem* stored = expr->MoveTo (c))
            {
                // Later drag events must follow the item that MoveTo returned, so the hit pointers
                // and the selection are switched to it.
                m_hitItem = stored;
                m_hitTrkBar = into;
                stored->SetSelected (true);
                gActiveScore->GetSelection()->AddItem (stored, 0, into, nullptr);
            }
            // The item may have left the list being walked, so the walk ends here, and the flag
            // makes the remaining measures return at once.
            moved = true;
            repaint();
            return;
        }
    });
    gDocManager.Repaint (false);
}
