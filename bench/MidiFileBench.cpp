// Standard MIDI File speed: the import of a format-1 file (pre-scan, conversion, transcription
// and layout) by note count and of a wide, almost empty one by its measures, and the export of
// a 40-track score by its length in minutes. Each should grow linearly with the size.
#include <benchmark/benchmark.h>
#include <functional>
#include "BenchMain.h"
#include "BenchScores.h"
#include "ProgramTool.h"
#include "drawing/CArtist.h"
#include "platform/CModalSeam.h"
#include "playback/ExportMidiFile.h"
#include "commands/CurrentRecords.h"

namespace
{
void Put16 (juce::MemoryOutputStream& out, int v)
{
    out.writeByte ((char) (v >> 8));
    out.writeByte ((char) v);
}

void Put32 (juce::MemoryOutputStream& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.writeByte ((char) (v >> s));
}

void PutVlq (juce::MemoryOutputStream& out, uint32_t v)
{
    uint8_t bytes[5];
    int n = 0;
    do
        bytes[n++] = (uint8_t) (v & 0x7f);
    while ((v >>= 7) != 0);
    while (n-- > 0)
        out.writeByte ((char) (bytes[n] | (n > 0 ? 0x80 : 0)));
}

void PutTrack (juce::MemoryOutputStream& out, const juce::MemoryBlock& body)
{
    out.write ("MTrk", 4);
    Put32 (out, (uint32_t) body.getSize() + 4);
    out.write (body.getData(), body.getSize());
    out.write ("\x00\xff\x2f\x00", 4);
}

// A format-1 file at 480 ticks a quarter: the conductor's events, then `tracks` tracks whose
// events `writeTrack` writes; saved in the temporary folder as `name`.
juce::File WriteFormat1 (const juce::String& name, const char* conductor, size_t conductorSize, int tracks,
                         const std::function<void (juce::MemoryOutputStream&, int)>& writeTrack)
{
    juce::MemoryBlock file;
    juce::MemoryOutputStream out (file, false);
    out.write ("MThd", 4);
    Put32 (out, 6);
    Put16 (out, 1);
    Put16 (out, (uint16_t) (tracks + 1));
    Put16 (out, 480);
    for (int t = -1; t < tracks; ++t)
    {
        juce::MemoryBlock body;
        juce::MemoryOutputStream b (body, false);
        if (t < 0)
            b.write (conductor, conductorSize);
        else
            writeTrack (b, t);
        b.flush();
        PutTrack (out, body);
    }
    out.flush();
    const auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    f.replaceWithData (file.getData(), file.getSize());
    return f;
}

// Eight tracks of sixteenth notes on their own channels, `notes` notes in all, under a
// conductor of 4/4 at 120.
juce::File WriteNotesFile (int notes)
{
    constexpr int kTracks = 8;
    return WriteFormat1 ("MidiFileBench-" + juce::String (notes) + ".mid",
                         "\x00\xff\x58\x04\x04\x02\x18\x08\x00\xff\x51\x03\x07\xa1\x20", 15, kTracks,
                         [notes] (juce::MemoryOutputStream& b, int t) {
        for (int n = 0; n < notes / kTracks; ++n)
        {
            const int pitch = 48 + (n * 7 + t * 3) % 36;
            PutVlq (b, 0);
            b.writeByte ((char) (0x90 | t));
            b.writeByte ((char) pitch);
            b.writeByte ((char) (60 + n % 50));
            PutVlq (b, 110);
            b.writeByte ((char) (0x80 | t));
            b.writeByte ((char) pitch);
            b.writeByte (0);
            PutVlq (b, 10);
        }
    });
}

// As wide as an import takes (128 tracks) and almost empty: each track plays one note from the
// start until ten measures before the end of `measures` 4/4 measures.
juce::File WriteWideFile (int measures)
{
    return WriteFormat1 ("MidiFileBench-wide-" + juce::String (measures) + ".mid",
                         "\x00\xff\x51\x03\x07\xa1\x20", 7, 128,
                         [measures] (juce::MemoryOutputStream& b, int t) {
        PutVlq (b, 0);
        b.writeByte ((char) (0x90 | (t % 16)));
        b.writeByte (60);
        b.writeByte (64);
        PutVlq (b, (uint32_t) (measures - 10) * 1920u);
        b.writeByte ((char) (0x80 | (t % 16)));
        b.writeByte (60);
        b.writeByte (0);
    });
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MusicXmlTool::SetUp();
    MusicXmlTool::SilenceProgress();
    CModalSeam::SetScript ([] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 1, {} }; });
}

void BM_ImportFormat1 (benchmark::State& state)
{
    SetUpOnce();
    const int notes = (int) state.range (0);
    const auto file = WriteNotesFile (notes);
    for (auto _ : state)
    {
        auto score = std::make_unique<CScore>();
        gActiveScore = gMainScore = score.get();
        if (score->Open (file, gArtist, {}) != 0)
        {
            state.SkipWithError ("the import failed");
            break;
        }
        benchmark::DoNotOptimize (score->GetNumBars());
        gActiveScore = gMainScore = nullptr;
    }
    state.counters["notes/s"] = benchmark::Counter ((double) notes * (double) state.iterations(), benchmark::Counter::kIsRate);
    file.deleteFile();
}
BENCHMARK (BM_ImportFormat1)->Arg (12500)->Arg (25000)->Arg (50000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (1);

// Most of such an import's measures are empty in every track: the work per empty measure and
// track decides its time.
void BM_ImportWideMostlyEmpty (benchmark::State& state)
{
    SetUpOnce();
    const int measures = (int) state.range (0);
    const auto file = WriteWideFile (measures);
    for (auto _ : state)
    {
        auto score = std::make_unique<CScore>();
        gActiveScore = gMainScore = score.get();
        if (score->Open (file, gArtist, {}) != 0 || score->GetNumTracks() != 128)
        {
            state.SkipWithError ("the import failed");
            break;
        }
        benchmark::DoNotOptimize (score->GetNumBars());
        gActiveScore = gMainScore = nullptr;
        state.PauseTiming(); // freeing the score is not the import
        score.reset();
        state.ResumeTiming();
    }
    state.counters["track bars/s"] = benchmark::Counter (128.0 * measures * (double) state.iterations(), benchmark::Counter::kIsRate);
    file.deleteFile();
}
BENCHMARK (BM_ImportWideMostlyEmpty)->Arg (2500)->Arg (5000)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (1);

// 40 tracks of quarter notes at 120: 30 bars a minute.
void BM_ExportFortyTracks (benchmark::State& state)
{
    SetUpOnce();
    const int minutes = (int) state.range (0);
    auto score = MakeQuarterNotesScore (40, minutes * 30);
    for (auto& t : score->Tracks())
        for (auto& v : t.m_voices)
            v.deviceId = 0;
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("MidiFileBench-export.mid");
    for (auto _ : state)
        if (! ExportMidiFile (score.get(), out))
        {
            state.SkipWithError ("the export failed");
            break;
        }
    state.counters["bars/s"] = benchmark::Counter ((double) score->GetNumBars() * (double) state.iterations(), benchmark::Counter::kIsRate);
    out.deleteFile();
}
BENCHMARK (BM_ExportFortyTracks)->Arg (7)->Arg (15)->Arg (30)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace

KESTRUNE_BENCH_GUI_MAIN()
