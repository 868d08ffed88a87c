/*
 * Draws the stem buttons of the current track and maps points to them. Voices count from 0 here,
 * with 0 to 3 in the left column and 4 to 7 in the right. Nothing is stored: paint reads the
 * directions from the track each time, and StemHit only reports a cell without changing anything.
 */
#include "panels/CStemPanel.h"
#include "commands/CurrentRecords.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"
#include "panels/InspectorDrawing.h"
#include "score/CScore.h"
#include "score/CTrack.h"

namespace
{
constexpr int kNoteQuarterUp = 0xE1D5;
constexpr int kNoteQuarterDown = 0xE1D6;
int StemColumnX (int voice) { return voice < 4 ? 4 : 134; }
int StemBaseline (int voice) { return 24 + 34 * (voice % 4); }
} // namespace

juce::Rectangle<int> CStemPanel::CellBounds (int voice, int dir)
{
    // Cells are 24 wide but 23 apart, so neighbours share a pixel column. Voice 5, direction 2
    // lies at x = 134 + 46 + 46 = 226, y = 58 - 17 = 41.
    return { StemColumnX (voice) + 46 + 23 * dir, StemBaseline (voice) - 17, 24, 24 };
}

bool CStemPanel::StemHit (juce::Point<int> p, int& voice, int& dir)
{
    for (int v = 0; v < 8; ++v)
    {
        const int k = v % 4;
        // These rows repeat the geometry of CellBounds (24 - 17 = 7), so both must change
        // together.
        if (p.y < 7 + 34 * k || p.y > 30 + 34 * k)
            continue;
        for (int j = 0; j < 3; ++j)
        {
            const int x0 = StemColumnX (v) + 46 + 23 * j;
            // In a shared column the lower direction wins: x = 73 is direction 0 of the left
            // column. On a miss, voice and dir keep their old values.
            if (p.x >= x0 && p.x < x0 + 24)
            {
                voice = v;
                dir = j;
                return true;
            }
        }
    }
    return false;
}

void CStemPanel::paint (juce::Graphics& g)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    for (int v = 0; v < 8; ++v)
    {
        const int x0 = StemColumnX (v), d = StemBaseline (v);
        g.setColour (CTheme::Colour (15));
        g.setFont (CTheme::UIFont (15.0f));
        g.drawSingleLineText (TRANS ("Voice ") + juce::String (v + 1), x0, d);
        const int dir = t->GetStemDir (v);
        for (int j = 0; j < 3; ++j)
        {
            const auto r = CellBounds (v, j);
            DrawButtonBackground (g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), isEnabled(), j == dir, false, false, true,
                                  j > 0, j < 2, false);
        }
        g.setFont (InspectorMusicFont (16.0f));
        const auto ink = [&] (int j) { g.setColour (j == dir ? juce::Colours::white : juce::Colours::black); };
        // The automatic cell shows both stem directions side by side; the other two show one each.
        ink (0);
        DrawMusicChar (g, kNoteQuarterDown, (float) x0 + 53, (float) d - 11);
        DrawMusicChar (g, kNoteQuarterUp, (float) x0 + 59, (float) d + 1);
        ink (1);
        DrawMusicChar (g, kNoteQuarterUp, (float) x0 + 79, (float) d + 1);
        ink (2);
        DrawMusicChar (g, kNoteQuarterDown, (float) x0 + 102, (float) d - 11);
    }
}
