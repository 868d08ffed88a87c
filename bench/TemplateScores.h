// The factory templates of the new-score wizard, built with the program's own score code:
// the template maker writes them under resources/Templates and the wizard's benchmark uses
// the orchestra.
#pragma once
#include <memory>
#include "commands/ProgramLayoutContext.h"
#include <vector>
#include "items/CBarNumber.h"
#include "drawing/CArtist.h"
#include "libraries/InstrumentTable.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/ScoreGlobals.h"

namespace TemplateScores
{
struct TInstrument
{
    const char* name;
    const char* abbr;
    int clef;     // 0 treble, 1 bass, 2 alto
    int program;  // General MIDI program
    int staves;   // 1, or 2 for a keyboard's grand staff
    int low, high; // sounding range, MIDI keys
    int transpose = 0; // semitones the part is written above the sound (B-flat clarinet 2)
};

constexpr int kTemplateBars = 32;

inline std::unique_ptr<CScore> Make (const std::vector<TInstrument>& instruments, int bars = kTemplateBars)
{
    auto s = std::make_unique<CScore>();
    if (! s->SetupNewScore (ProgramLayoutContext (s.get()), (int) instruments.size(), bars, false))
        return nullptr;
    for (int t = 0; t < (int) instruments.size(); ++t)
    {
        const TInstrument& in = instruments[(size_t) t];
        CTrack* track = s->GetTrack (t);
        track->m_trackType = in.staves == 2 ? 1 : 0;
        track->SetName (in.name);
        track->SetAbbr (in.abbr);
        // later systems name their staves by the abbreviations
        track->m_flags |= CTrack::kShowAbbr;
        track->SetClef (in.clef, true);
        // written in the clef it sounds in: the transposed display keeps a cello's bass clef
        track->SetTransposeClef (in.clef, false);
        track->SetPatch (-1, in.program, false);
        // the inspector's and mixer's picture of the instrument, not the first row's piano
        track->m_imageIndex = FindInstrumentByName (in.name, in.program, -1);
        track->m_rangeLow = in.low;
        track->m_rangeHigh = in.high;
        track->m_transposeSteps = in.transpose;
        track->SetChannel (-1, t < 9 ? t : t + 1); // channel 10 is the drums'
    }
    // numbers at the start of every system, on the top staff
    CBarNumber numbers (s->m_defaults.fonts[kFontBarNumber]);
    s->GetBar (0)->SetBarNumberItem (&numbers);
    s->GetTrack (0)->m_staffFlags |= CTrack::kDrawBarNumbers;
    s->FormatSystems (ProgramLayoutContext (s.get()), true, false, 0, nullptr);
    // an ensemble of one-staff instruments is bracketed on every system
    if (instruments.size() > 1)
        for (int l = 0; l < s->GetLineCount(); ++l)
            s->GetLine (l)->SetBracket (2, 0, (int) instruments.size() - 1);
    s->RecalcNameOffsets (LayoutContextOf (s.get(), gArtist, {}), true);
    s->Relayout (ProgramLayoutContext (s.get()));
    s->Recalc (ProgramLayoutContext (s.get()));
    s->m_bModified = false;
    return s;
}

inline std::unique_ptr<CScore> Piano() { return Make ({ { "Piano", "Pno.", 0, 0, 2, 21, 108 } }); }

inline std::unique_ptr<CScore> StringQuartet()
{
    return Make ({ { "Violin I", "Vln. I", 0, 40, 1, 55, 103 },
                   { "Violin II", "Vln. II", 0, 40, 1, 55, 103 },
                   { "Viola", "Vla.", 2, 41, 1, 48, 91 },
                   { "Cello", "Vc.", 1, 42, 1, 36, 76 } });
}

// Winds, brass, timpani and strings, shown at concert pitch; the clarinet, horn, trumpet and
// contrabass carry their transpositions for the transposed display and the parts.
inline std::unique_ptr<CScore> Orchestra()
{
    return Make ({ { "Flute", "Fl.", 0, 73, 1, 60, 96 },           { "Oboe", "Ob.", 0, 68, 1, 58, 91 },
                   { "Clarinet", "Cl.", 0, 71, 1, 50, 91, 2 }, { "Bassoon", "Bsn.", 1, 70, 1, 34, 75 },
                   { "Horn", "Hn.", 0, 60, 1, 34, 77, 7 },      { "Trumpet", "Tpt.", 0, 56, 1, 52, 82, 2 },
                   { "Trombone", "Tbn.", 1, 57, 1, 40, 72 },        { "Tuba", "Tba.", 1, 58, 1, 28, 58 },
                   { "Timpani", "Timp.", 1, 47, 1, 40, 57 },        { "Violin I", "Vln. I", 0, 40, 1, 55, 103 },
                   { "Violin II", "Vln. II", 0, 40, 1, 55, 103 },   { "Viola", "Vla.", 2, 41, 1, 48, 91 },
                   { "Cello", "Vc.", 1, 42, 1, 36, 76 },            { "Contrabass", "Cb.", 1, 43, 1, 28, 67, 12 } });
}
} // namespace TemplateScores
