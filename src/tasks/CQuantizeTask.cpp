/*
 * Pulls the performed start and length of note heads toward a grid, working on offsetTime and
 * clocks and leaving the note's own clock alone. Execute must set m_gridClocks before it cruises,
 * because QuantizeClock divides by it for each head DoItem passes in.
 */
#include "tasks/CQuantizeTask.h"
#include "commands/ProgramLayoutContext.h"
#include <cstdlib>
#include "dialogs/CQuantizeDlg.h"
#include "items/CRawNote.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/TPlaybackEditSettings.h"

TQuantizeSettings gQuantizeSettings;

namespace
{
// x * y / z rounded to the nearest, halves away from zero, in 64 bits: a negative distance
// lands on the grid as a positive one does.
int RoundedScale (int x, int y, int z)
{
    const int64_t p = (int64_t) x * y;
    const int64_t q = (std::llabs (p) + z / 2) / z;
    return (int) (p < 0 ? -q : q);
}

// The lower bound of 1 keeps a shortened note from reaching zero or wrapping round in the unsigned
// clocks field.
int ClampLength (int v) { return juce::jlimit (1, 32767, v); }
} // namespace

bool CQuantizeTask::DoDialog()
{
    CQuantizeDlg dlg;
    dlg.CreateControls();
    return dlg.RunModal (TRANS ("Quantize")) > 0;
}

int CQuantizeTask::GridOf (int resolution, bool triplet)
{
    // Resolutions 0 to 4 give 960, 480, 240, 120 and 60 clocks; a triplet takes two thirds, so 240
    // becomes 160.
    const int g = 960 >> juce::jlimit (0, 4, resolution);
    return triplet ? 2 * g / 3 : g;
}

void CQuantizeTask::Execute()
{
    m_gridClocks = GridOf (gQuantizeSettings.resolution, gQuantizeSettings.bTriplet);
    m_bUpdateLinear = true;
    Cruise();
}

int CQuantizeTask::QuantizeClock (int a, bool bLength) const
{
    const auto& s = gQuantizeSettings;
    const int g = m_gridClocks;
    // Rounds to the nearest grid line, with an exact half going down: on a grid of 120, 60 goes to
    // 0 and 61 to 120.
    const int d = g / 2 + a - 1;
    int p = d - d % g;
    if (bLength && p < g)
        p = g;
    const int w = RoundedScale (g, s.window, 100);
    // A value outside the window comes back as it was, without the offset too. With a grid of 120
    // and a window of 10, w is 12, so 100 is too far from 120 to be moved.
    if (p + w < a || p - w > a)
        return a;
    // Swing shifts the odd grid lines: 50 leaves 120 in place, 60 puts it at 0 + 144.
    if ((p / g) % 2 != 0)
        p = p - g + RoundedScale (2 * g, s.swing, 100);
    return a + RoundedScale (p - a, s.strength, 100) + s.offset;
}

void CQuantizeTask::DoItem()
{
    if (m_pCurItem == nullptr || ! static_cast<CBarItem*> (m_pCurItem)->IsAnyNote())
        return;
    auto* note = static_cast<CRawNote*> (m_pCurItem);
    const auto& s = gQuantizeSettings;
    const CTrack* track = m_pScore->GetTrack (m_curTrack);
    const bool percussion = track != nullptr && track->m_trackType == CTrack::kPercussion;
    const int clock = note->GetClock();
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        CHead* h = note->GetHead (i);
        const int start = clock + h->offsetTime;
        const int t = QuantizeClock (start, false);
        if (s.bStartTimes)
            h->offsetTime = (int16_t) juce::jlimit (-32768, 32767, t - clock);
        if (s.bDurations && ! percussion)
        {
            // On a swung odd line the length gives up what the start gained, so the end stays put:
            // a start moved from 110 to 144 turns a length of 100 into 66.
            if (s.swing != 50 && (t / m_gridClocks) % 2 != 0)
                h->clocks = (uint16_t) ClampLength (h->clocks - (t - start));
            else
            {
                const int q = QuantizeClock (h->clocks, true);
                // The end is set one clock before the grid line and measured from the start now
                // stored: with a moved start, q = 480 gives 479.
                h->clocks = (uint16_t) ClampLength (t + q - 1 - (clock + h->offsetTime));
            }
        }
    }
    AddItemRect (note, m_pTrkBar);
    SetChanged (true);
}

void CQuantizeTask::EndVoice()
{
    if (m_pTrkBar != nullptr)
        m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 1);
}
