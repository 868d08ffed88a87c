// Offline audio export speed: a three-minute, 16-track General MIDI song (the notes of
// synth_song.py: chords, bass, pads, two melodies, drums, program bursts every 30 s) built in
// code, imported as a score and exported to WAV through the GM Players. Also the time and
// memory it takes to give 1 and 5 open scores their audio graphs, and the longest step the
// export dialog takes on the message thread while it writes one file per track.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include "BenchMain.h"
#include "ExportTool.h"
#include "ProgramTool.h"
#include "../tests/playback/SeqFixture.h"
#include "app/Flags.h"
#include "dialogs/CExportAudioDlg.h"
#include "drawing/CArtist.h"
#include "playback/CTapeDeck.h"
#include "platform/CModalSeam.h"
#include "commands/CurrentRecords.h"

namespace
{
// With 480 ticks to a quarter, a 4/4 bar is 1920 ticks long, so the song ends near tick 172800.
constexpr int kTpq = 480, kBars = 90; // 90 bars of 4/4 at 120 = 3 minutes

// Collects the notes in one sequence per channel, then writes a conductor track and the sixteen
// channels to a fixed file in the temporary folder. Times are absolute ticks from the start of the
// song.
juce::File WriteSong()
{
    // The fixed seed makes each run draw the same melody, so timings from different runs compare
    // the same work.
    juce::Random rnd (7);
    const int bar = 4 * kTpq;
    // Index 9 is the General MIDI drum channel. Its -1 means no program change is sent, here or in
    // the later bursts.
    const int programs[16] = { 0, 33, 48, 73, 61, 25, 19, 52, 11, -1, 0, 40, 89, 26, 71, 46 };
    const int chords[4][4] = { { 48, 52, 55, 60 }, { 45, 48, 52, 57 }, { 41, 45, 48, 53 }, { 43, 47, 50, 55 } };
    juce::MidiMessageSequence tracks[16];
    // Channels are counted from 0 here and from 1 in JUCE, hence c + 1. The sequence keeps itself
    // sorted by time, so notes can be added in whatever order the loops produce them.
    auto note = [&] (int c, int t, int key, int vel, int length) {
        tracks[c].addEvent (juce::MidiMessage::noteOn (c + 1, key, (juce::uint8) vel), t);
        tracks[c].addEvent (juce::MidiMessage::noteOff (c + 1, key), t + length);
    };
    auto pick = [&] (const int* from, int n) { return from[rnd.nextInt (n)]; };
    for (int c = 0; c < 16; ++c)
    {
        if (programs[c] >= 0)
            tracks[c].addEvent (juce::MidiMessage::programChange (c + 1, programs[c]), 0);
        tracks[c].addEvent (juce::MidiMessage::controllerEvent (c + 1, 7, 90), 0);
        // Spreads the channels across the pan range: channel 1 gets 37, and channel 4 gets 148 %
        // 128 = 20.
        tracks[c].addEvent (juce::MidiMessage::controllerEvent (c + 1, 10, (c * 37) % 128), 0);
    }
    for (int b = 0; b < kBars; ++b)
    {
        const int t0 = b * bar;
        const int* ch = chords[b % 4];
        for (int i = 0; i < 4; ++i)
        {
            const int k = ch[i];
            // Lengths stop a few ticks short so that a key is released before it is struck again:
            // the first half-bar note ends at tick 950, and the next starts at 960.
            note (0, t0, k + 12, 80, bar / 2 - 10);
            note (0, t0 + bar / 2, k + 12, 70, bar / 2 - 10);
            note (2, t0, k, 70, bar - 5);
            // These notes last two bars, so they start only on even bars. Starting them in each
            // bar would overlap the same keys.
            if (b % 2 == 0)
                note (6, t0, k + 12, 60, 2 * bar - 5);
            note (7, t0, k + 24, 50, bar - 5);
        }
        for (int i = 0; i < 8; ++i)
        {
            // Eighth notes an octave below the chord's lowest note, with the fourth and eighth
            // raised by seven semitones. Over the first chord that gives 36, 36, 36, 43, twice.
            note (1, t0 + i * kTpq / 2, ch[0] - 12 + (i % 4 == 3 ? 7 : 0), 100, kTpq / 2 - 20);
            note (5, t0 + i * kTpq / 2, ch[i % 4] + 12, 75, kTpq / 2 - 20);
        }
        const int lengths[3] = { kTpq / 2, kTpq, kTpq / 4 }, steps[3] = { 0, 2, 4 };
        // Steps by random lengths of 240, 480 or 120 ticks until the bar is full. The last note is
        // not trimmed: one of 480 ticks starting 1800 ticks into the bar sounds past the barline,
        // while the next bar still starts at its own t0.
        for (int t = t0; t < t0 + bar;)
        {
            const int length = pick (lengths, 3);
            note (3, t, pick (ch, 4) + 24 + pick (steps, 3), 90, length - 10);
            if (rnd.nextBool())
                note (14, t, pick (ch, 4) + 12, 80, length - 10);
            t += length;
        }
        // The remainder test lets two of these six channels play in each bar, in a three-bar
        // rotation: 12 and 15 in bar 0, 8 and 11 in bar 1, 4 and 13 in bar 2. Channels 11 and 15
        // enter on the last beat and hold into the next bar.
        for (const auto [c, base] : { std::pair { 4, 60 }, { 8, 72 }, { 11, 67 }, { 12, 48 }, { 13, 64 }, { 15, 55 } })
            if ((b + c) % 3 == 0)
                note (c, t0 + kTpq * (c % 4), base + ch[1] % 12, 70, kTpq * 2);
        for (int i = 0; i < 16; ++i)
        {
            const int t = t0 + i * kTpq / 4;
            if (i % 8 == 0)
                note (9, t, 36, 110, 60);
            if (i % 8 == 4)
                note (9, t, 38, 100, 60);
            note (9, t, 42, 60 + (i % 2) * 20, 40);
        }
        // Bars last two seconds, so this happens at bars 15, 30, 45, 60 and 75. The remainder
        // keeps programs in range: 89 + 45 = 134 becomes 6.
        if (b % 15 == 0 && b > 0) // the burst of program changes every 30 s
            for (int c = 0; c < 16; ++c)
                if (c != 9)
                    tracks[c].addEvent (juce::MidiMessage::programChange (c + 1, (programs[c] + b) % 128), t0);
    }
    juce::MidiFile file;
    file.setTicksPerQuarterNote (kTpq);
    juce::MidiMessageSequence conductor;
    conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);
    // 500000 microseconds per quarter is 120 beats a minute, which makes a bar two seconds and the
    // 90 bars 180 seconds.
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    file.addTrack (conductor);
    for (auto& t : tracks)
    {
        t.updateMatchedPairs();
        file.addTrack (t);
    }
    const auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("AudioExportBench-song.mid");
    juce::FileOutputStream out (f);
    // JUCE opens an existing file for writing at its end. Without the rewind and truncation, a
    // second run would append its song to the first.
    out.setPosition (0);
    out.truncate();
    file.writeTo (out, 1);
    return f;
}

// Imports the song into a new score that the caller owns, or returns null when the import fails.
// The global score pointers do not own it, so the benchmarks clear them when they finish.
std::unique_ptr<CScore> OpenSong()
{
    // A static initialiser, so the set-up, the scripted dialog answers and the writing of the song
    // happen once, on the first call. Later calls import the same file again.
    static const juce::File song = [] {
        MusicXmlTool::SetUp();
        MusicXmlTool::SilenceProgress();
        CModalSeam::SetScript ([] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 1, {} }; });
        return WriteSong();
    }();
    auto score = std::make_unique<CScore>();
    gActiveScore = gMainScore = score.get();
    if (score->Open (song, gArtist, {}) != 0)
        return nullptr;
    return score;
}

// Resident memory in MB, from /proc.
double ResidentMb()
{
    // The second field of statm is the resident page count: 25600 pages of 4096 bytes are 100 MB.
    // If the file yields fewer than two fields, the result is 0.
    const auto statm = juce::File ("/proc/self/statm").loadFileAsString();
    const auto pages = juce::StringArray::fromTokens (statm, " ", "");
    return pages.size() > 1 ? pages[1].getDoubleValue() * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0) : 0.0;
}

void BM_ExportSongToWav (benchmark::State& state)
{
    auto score = OpenSong();
    if (score == nullptr)
    {
        state.SkipWithError ("the song could not be imported");
        return;
    }
    CAudioEngine engine;
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("AudioExportBench.wav");
    double audio = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const auto r = ExportScore (engine, *score, out, {});
        if (! r.ok)
        {
            state.SkipWithError (r.error.toRawUTF8());
            break;
        }
        audio += r.audioSeconds;
        wall += r.wallSeconds;
        // Reports the time the export measured itself, which is why the benchmark is registered
        // with UseManualTime.
        state.SetIterationTime (r.wallSeconds);
    }
    state.counters["tracks"] = score->GetNumTracks();
    state.counters["audio_s"] = audio / (double) std::max<int64_t> (1, state.iterations());
    // Seconds of audio made per second of work: 360 seconds exported in 20 gives 18.
    state.counters["realtime_x"] = wall > 0.0 ? audio / wall : 0.0;
    out.deleteFile();
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_ExportSongToWav)->UseManualTime()->Unit (benchmark::kSecond)->Iterations (2);

// Graphs (bus per track, two GM Players with the bank) for n open scores.
void BM_OpenScoresGraphs (benchmark::State& state)
{
    const int n = (int) state.range (0);
    std::vector<std::unique_ptr<CScore>> scores;
    for (int i = 0; i < n; ++i)
        if (auto s = OpenSong())
            scores.push_back (std::move (s));
    if ((int) scores.size() != n)
    {
        state.SkipWithError ("the song could not be imported");
        return;
    }
    double grown = 0.0;
    for (auto _ : state)
    {
        CAudioEngine engine;
        // Read after the engine is constructed, so the growth covers the graphs and not the engine
        // object.
        const double before = ResidentMb();
        const auto start = std::chrono::steady_clock::now();
        for (auto& s : scores)
        {
            // The engine is new in each pass, so the score must not carry over a slot number from
            // another one.
            s->m_audioGraphSlot = -1;
            gActiveScore = gMainScore = s.get();
            s->InitAudioEngine (false);
        }
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        grown = ResidentMb() - before;
    }
    state.counters["scores"] = n;
    state.counters["memory_MB"] = grown;
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_OpenScoresGraphs)->Arg (1)->Arg (5)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

// "One file per track" from the export dialog for 16 one-bar tracks, its timer run by hand as
// the message loop would: the longest single call (Start, a timer step, the end of a file and
// the start of the next) is how long the window stops answering.
void BM_DialogExportStall (benchmark::State& state)
{
    SeqFixture seq;
    CTapeDeck deck;
    // Points at a local object, so it is cleared again before the function returns.
    gTapeDeck = &deck;
    const TPreferences saved = gPrefs;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("AudioExportBench-dialog");
    gPrefs.m_audioExportFolder = folder.getFullPathName();
    gPrefs.m_renderType = 0;
    gFlags[kFlagLoop] = 0;
    gPlayState = 0;
    gExportMode = 2;
    gExportFormat = 1;
    gExportSampleRate = 44100;
    gExportBits = 16;
    gExportReplace = true;
    gExportFileName = "Stall";
    auto score = seq.MakePlayScore (16, 1);
    // One note in each track, from 48 in track 0 to 78 in track 15.
    for (int t = 0; t < 16; ++t)
        AddPlayNote (score->GetTrkBar (t, 0), 0, 1, 48 + 2 * t, 1, 3, 100);
    score->InitAudioEngine (true);
    gActiveScore = gMainScore = score.get();
    double longest = 0.0, total = 0.0;
    for (auto _ : state)
    {
        // Files left from an earlier run would otherwise count towards the sixteen checked below.
        folder.deleteRecursively();
        CExportAudioDlg dlg;
        dlg.CreateControls();
        const auto begin = std::chrono::steady_clock::now();
        auto timed = [&longest] (auto&& step) {
            const auto t0 = std::chrono::steady_clock::now();
            step();
            longest = std::max (longest, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t0).count());
        };
        timed ([&] { dlg.buttonClicked (&dlg.m_startBtn); });
        // The limit of 100000 steps, at least 1000 seconds of sleeping, ends the loop if the
        // export never finishes. The file count then reports the failure.
        for (int i = 0; i < 100000 && dlg.IsExporting(); ++i)
        {
            // The pause stands outside timed, so it adds to the wall time but not to the longest
            // step.
            juce::Thread::sleep (10);
            timed ([&] { dlg.timerCallback(); });
        }
        const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
        total += wall;
        state.SetIterationTime (wall);
        if (folder.getNumberOfChildFiles (juce::File::findFiles) != 16)
        {
            state.SkipWithError ("not every track was written");
            break;
        }
    }
    state.counters["longest_step_ms"] = longest;
    state.counters["files"] = 16;
    folder.deleteRecursively();
    gActiveScore = gMainScore = nullptr;
    gTapeDeck = nullptr;
    gPrefs = saved;
}
BENCHMARK (BM_DialogExportStall)->UseManualTime()->Unit (benchmark::kSecond)->Iterations (1);
} // namespace

KESTRUNE_BENCH_GUI_MAIN()
