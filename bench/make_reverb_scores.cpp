// Reverb fixture maker: make_reverb_scores DIR
// Writes reverb-dry.kstx and reverb-insert.kstx into DIR: one track on GM Player 1 with its
// reverb and chorus sends at 0 and one quarter C5 in the first of four 4/4 measures at 120
// bpm; the second adds the program's Reverb in the first insert of the master bus, which
// carries the GM Players (room size 0.9, wet 0.75, dry 0.5). Exit codes: 0 success, 11 when a document could not be written, 64 for
// wrong arguments.
#include <cstdio>
#include "commands/ProgramLayoutContext.h"
#include "app/TEngraverSettings.h"
#include "audio/CAudioEngine.h"
#include "audio/TBus.h"
#include "score/CScore.h"
#include "../tests/playback/SeqFixture.h"
#include "../tests/score/DocumentFonts.h"
#include "commands/CurrentRecords.h"

namespace
{
bool Write (const juce::File& out, bool withReverb)
{
    CScore s;
    if (! s.SetupNewScore (ProgramLayoutContext (&s), 1, 4, true))
        return false;
    CTrack& track = s.Tracks()[0];
    track.m_flags |= CTrack::kPlay;
    for (auto& v : track.m_voices)
    {
        v.deviceId = 0;
        v.channel = 0;
        v.play = 1;
        v.reverb = 0;
        v.chorus = 0;
    }
    for (auto& b : s.Bars())
        b.m_tempo = 12000;
    CTrkBar* tb = s.GetTrkBar (0, 0);
    AddPlayNote (tb, 0, 1, 72, 1, 3, 100);
    s.InitAudioEngine (true);
    if (withReverb)
    {
        TBus* bus = gAudioEngine->GetMasterBus();
        if (bus == nullptr)
            return false;
        bus->SetInsertEffect (0, 2000);
        auto* reverb = gAudioEngine->GetNodeProcessor (bus->m_inserts[0]);
        if (reverb == nullptr)
            return false;
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        reverb->setParameter (0, 0.9f);
        reverb->setParameter (2, 0.75f);
        reverb->setParameter (3, 0.5f);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
    s.Recalc (ProgramLayoutContext (&s));
    return s.Save (out.getFullPathName()) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_reverb_scores DIR\n");
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    SetDocumentFonts();
    CAudioEngine engine;
    const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    for (const bool withReverb : { false, true })
    {
        const auto out = dir.getChildFile (withReverb ? "reverb-insert.kstx" : "reverb-dry.kstx");
        if (! Write (out, withReverb))
        {
            std::fprintf (stderr, "make_reverb_scores: %s could not be written\n", out.getFullPathName().toRawUTF8());
            return 11;
        }
    }
    return 0;
}
