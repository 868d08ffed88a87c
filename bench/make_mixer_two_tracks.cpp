// Mixer fixture maker: make_mixer_two_tracks FILE
// Writes a two-track score of four 4/4 measures at 120 (a measure is 2 s) on GM Player 1:
// track 1 plays middle-C quarters in measures 1 and 2, track 2 G quarters in measures 3 and 4,
// so what one track's fader or mute does shows in its own stretch of an export.
// Exit codes: 0 success, 11 when the document could not be written, 64 for wrong arguments.
#include <cstdio>
#include "commands/ProgramLayoutContext.h"
#include <cstring>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "items/CRawNote.h"
#include "items/CTempo.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "../tests/score/DocumentFonts.h"

namespace
{
void AddQuarters (CScore& s, int track, int bar, int pitch, int sPos)
{
    CTrkBar* tb = s.GetTrkBar (track, bar);
    for (int q = 0; q < 4; ++q)
    {
        auto* n = static_cast<CRawNote*> (tb->CreateItem (NOTE_OBJ, q * 480));
        n->IBarItem (0, q * 480, q * 256);
        std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
        n->SetNoteIndex (3);
        n->m_numParts = 1;
        n->SetStemUp (true);
        CHead* h = n->GetHead (0);
        h->pitch = (uint8_t) pitch;
        h->sPos = (int8_t) sPos;
        h->onVelocity = 90;
        h->offVelocity = 64;
        h->clocks = (uint16_t) n->GetDuration();
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_mixer_two_tracks FILE\n");
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    SetDocumentFonts();
    CScore s;
    if (! s.SetupNewScore (ProgramLayoutContext (&s), 2, 4, true))
        return 11;
    for (int t = 0; t < 2; ++t)
    {
        CTrack& track = s.Tracks()[t];
        track.m_flags |= CTrack::kPlay;
        for (auto& v : track.m_voices)
        {
            v.deviceId = 0; // GM Player 1
            v.play = 1;
            v.channel = (uint8_t) t;
            v.patchId = -1;
        }
    }
    CTempo tempo (12000, 3, false);
    s.GetBar (0)->AddItem (&tempo);
    for (auto& b : s.Bars())
        b.m_tempo = 12000;
    AddQuarters (s, 0, 0, 60, -6);
    AddQuarters (s, 0, 1, 60, -6);
    AddQuarters (s, 1, 2, 67, -2);
    AddQuarters (s, 1, 3, 67, -2);
    s.Recalc (ProgramLayoutContext (&s));
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (s.Save (out.getFullPathName()) != 0)
    {
        std::fprintf (stderr, "make_mixer_two_tracks: %s could not be written\n", out.getFullPathName().toRawUTF8());
        return 11;
    }
    return 0;
}
