// Drawing one full page of music through the image artist: staff lines, glyphs, stems,
// beams, barlines, slurs and text, as the page view paints a page of a score.
#include <benchmark/benchmark.h>
#include "BenchFonts.h"
#include "app/AppGlobals.h"
#include "drawing/CImageArtist.h"
#include "drawing/SymbolTables.h"

namespace
{
constexpr int kPageWidth = 1020, kPageHeight = 1320; // a letter page at 120 pixels per inch
constexpr int kSystems = 10, kBarsPerSystem = 4, kNotesPerBar = 8;
constexpr float kSpace = 8.0f;

// The benchmark library may call BM_DrawPage several times while it settles the iteration count,
// so the filled name list serves as the mark that the fonts are already set. DrawPage reads these
// globals and needs them set first.
void SetUpFonts()
{
    if (! gFontNames.isEmpty())
        return;
    LoadFontNames (gFontNames);
    gDefaultTextFont = BenchFont ("Liberation Serif", 10);
    gLabelFont = BenchFont ("Liberation Sans", 10);
    gDefaultMusicFont = BenchFont ("FerunelU", (int) (3 * kSpace));
}

void DrawPage (CArtist& artist)
{
    const int rect[4] = { 0, 0, kPageWidth, kPageHeight };
    // The same artist is drawn on in each iteration, so the page starts by wiping what the last
    // pass left.
    artist.EraseRect (rect);
    artist.SetFontInfo (gDefaultTextFont);
    artist.SetFontSize (24.0f);
    artist.TextCenter ("Sonata in D", kPageWidth / 2.0f, 60.0f);
    const float left = 60.0f, width = (float) kPageWidth - 120.0f;
    // The first 80 pixels of a system hold clef, accidentals and meter; the rest gives (900 - 80)
    // / 4 = 205 pixels a bar.
    const float barWidth = (width - 80.0f) / kBarsPerSystem;
    for (int s = 0; s < kSystems; ++s)
    {
        const float middle = 140.0f + (float) s * 115.0f;
        artist.DrawStaffLines (0x7C0, left, middle, width, kSpace, 1.0f);
        artist.UseMusicFont (-1, -1.0f);
        artist.DrawClef (0, 0, left + 4.0f, middle + kSpace);
        artist.DrawGlyph (gAccidentalGlyphs[1], left + 30.0f, (float) (int) (middle - 2 * kSpace));
        artist.DrawGlyph (gAccidentalGlyphs[1], left + 38.0f, (float) (int) (middle - kSpace / 2));
        if (s == 0)
            DrawMeterDigits (artist, (int) left + 50, (int) (middle - kSpace), (int) (middle + kSpace), 4, 4, false);
        for (int b = 0; b < kBarsPerSystem; ++b)
        {
            const float barX = left + 80.0f + (float) b * barWidth;
            // The chord name and bar number at the end of the previous bar leave the label font
            // set, so the music font is chosen again.
            artist.UseMusicFont (-1, -1.0f);
            const float step = barWidth / (kNotesPerBar + 1);
            // One tip height for the whole bar keeps the beams level.
            int tip = (int) (middle - 4 * kSpace);
            TPoint first {}, last {};
            for (int n = 0; n < kNotesPerBar; ++n)
            {
                // Staff positions run from -7 to 5 in half spaces, so the highest note lies 20
                // pixels above the middle line, still below the tip at 32: stems always point up.
                const int pos = (n * 3 + b + s) % 13 - 7;
                const float x = barX + step * (float) (n + 1) - 6.0f;
                const int y = (int) (middle - (float) pos * kSpace / 2);
                if (n % 4 == 3)
                    artist.DrawGlyph (gAccidentalGlyphs[2], x - 9.0f, (float) y);
                artist.DrawGlyph (0xE0A4, x, (float) y);
                const float stemX = x + (float) artist.GetCharWidth (0xE0A4);
                artist.DrawStem (y, tip, true, stemX, 1.0f);
                artist.DrawLedgerLines ((int) middle, pos, artist.GetCharWidth (0xE0A4), x, kSpace, 1.0f);
                // Notes 0-3 and 4-7 form two beamed groups; the beam is drawn once the fourth stem
                // is known.
                if (n % 4 == 0)
                    first = { (int) stemX - 1, tip };
                if (n % 4 == 3)
                {
                    last = { (int) stemX, tip };
                    TPoint segFirst = first, segLast = last;
                    artist.DrawBeamPath (first, last, segFirst, segLast, kSpace / 2, false, 0, 0.0f, false, false);
                }
            }
            // Four x, y pairs; in the first bar (150, 170), (180, 185), (305, 185), (335, 170), a
            // bow below the staff.
            int slur[8] = { (int) barX + 10, (int) middle + 30, (int) barX + 40, (int) middle + 45,
                            (int) (barX + barWidth) - 40, (int) middle + 45, (int) (barX + barWidth) - 10,
                            (int) middle + 30 };
            artist.DrawCurve (slur, 0, 2.0f, 0.0f);
            artist.DrawBarline (0, 0, barX + barWidth, middle - 2 * kSpace, middle + 2 * kSpace, 1.0f);
            artist.SetFontInfo (gLabelFont);
            artist.DrawChordName (b % 2 ? "Bb maj7" : "F#m", gLabelFont, 0, false, barX + 10.0f, middle - 40.0f);
            artist.NumberLeft (s * kBarsPerSystem + b + 1, barX, middle - 28.0f);
        }
    }
}

void BM_DrawPage (benchmark::State& state)
{
    SetUpFonts();
    // Built outside the loop so that creating the image is not timed.
    CImageArtist artist (kPageWidth, kPageHeight);
    for (auto _ : state)
    {
        DrawPage (artist);
        // Makes the compiler treat the pixels as read, so the drawing cannot be optimised away.
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (BM_DrawPage)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Drawn after the timed runs on a fresh image, so saving the picture does not affect the
    // results.
    if (const char* out = std::getenv ("KESTRUNE_BENCH_PNG"))
    {
        CImageArtist artist (kPageWidth, kPageHeight);
        DrawPage (artist);
        artist.SavePng (juce::File (out));
    }
    return 0;
}
