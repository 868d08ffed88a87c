#include "views/linear/CStaffLane.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "views/CGraphicViewContainer.h"
#include "views/linear/CGraphicInfo.h"
#include "views/linear/CPianoLane.h"
#include "views/linear/LinearBars.h"

int CStaffLane::LayoutStaves (int height, int preferred, int trackType, int* staffY)
{
    const int staves = trackType == 1 ? 2 : trackType == 2 ? 3 : 1;
    int n = preferred, available = height - 2 * n;
    while (available < 8 * n * staves && n > 2)
    {
        --n;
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
    const int a = std::abs (sPos);
    return a >= 6 ? (a - 6) / 2 + 1 : 0;
}

int CStaffLane::SoundedClocks (int duration, int clocksToNext, int notePct)
{
    if (notePct <= 0 || clocksToNext <= 0)
        return duration;
    return std::max (duration, (int) ((int64_t) clocksToNext * notePct / 100));
}

int CStaffLane::Spacing() { return std::max (2, Info().m_staffSpace); }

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

float CStaffLane::GetHeadY (const CHead& head)
{
    return (float) (m_staffY[juce::jlimit (0, 2, head.GetStaff())] - head.sPos * Spacing() / 2);
}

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
    g.setColour (juce::Colour (0xff808080));
    for (int k = 0; k < staves; ++k)
        for (int line = -2; line <= 2; ++line)
            g.fillRect (0.0f, (float) (m_staffY[k] + line * n) - 0.375f, (float) getWidth(), 0.75f);
}

bool CStaffLane::DrawItem (juce::Graphics& g, CBarItem* item, int notePct)
{
    if (! item->IsAnyNote())
        return false;
    auto* note = static_cast<CRawNote*> (item);
    const auto& cur = gActiveScore->GetCursor();
    const juce::Colour noteColour = cur.m_bAllVoices != 0 || note->GetVoice() == cur.m_voice
                                        ? gPalette[gPrefs.m_voiceColors[note->GetVoice() & 7] % kPaletteSize]
                                        : juce::Colour (0xff808080).brighter (0.2f);
    const int n = Spacing(), hh = n / 2 + 1;
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        const CHead* h = note->GetHead (i);
        const int sounded = SoundedClocks (h->clocks, notePct > 0 ? m_trkBar->GetClocksToNext (note, i) : 0, notePct);
        const int x = (int) ClockX (note->GetHeadClock (i));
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
        const juce::Rectangle<float> r ((float) x, (float) top, (float) w, (float) hh);
        g.setColour (colour);
        g.fillRoundedRectangle (r, 2.0f);
        g.setColour (juce::Colour (0xff555555));
        g.drawRoundedRectangle (r, 2.0f, 1.0f);
        g.setColour (juce::Colour (0xff808080));
        if (h->ShowsAccidental())
        {
            static const char* const acc[] = { "", "#", "b", "n", "x", "bb" };
            g.setFont ((float) n * 1.5f);
            g.drawText (acc[juce::jlimit (0, 5, h->GetAccidental())], x - n - n / 2, top - n / 2, n, hh + n,
                        juce::Justification::centredRight);
        }
        if (notePct > 0)
            g.drawRoundedRectangle ((float) x, (float) top, (float) (int) ((float) sounded * m_pixelsPerClock), (float) hh, 2.0f, 1.0f);
    }
    return true;
}

bool CStaffLane::HitTestItem (juce::Point<int> p, CBarItem* item, bool selectedOnly)
{
    if (! item->IsAnyNote() || (selectedOnly && ! item->IsSelected()))
        return false;
    auto* note = static_cast<CRawNote*> (item);
    const int staves = m_track != nullptr ? m_track->GetNumStaves() : 1;
    const bool diamonds = Info().IsDiamondHeads() && m_bPercussion;
    const int n = Spacing(), height = diamonds ? n : n / 2 + 1;
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        const CHead* h = note->GetHead (i);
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
