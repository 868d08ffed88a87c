// Renders a Standard MIDI File through the synthesizer module and writes a WAV file:
//   synth_render BANK.sf2 IN.mid OUT.wav [BLOCKS.txt]
// Prints the render time (wall clock and the thread's CPU time), the real-time factor, the
// slowest block against a block's duration (of all blocks, and of those where every voice
// sounds), the most voices sounding at once, the synthesizer's own heap (engine and bank image)
// and the process's peak resident memory.
// Blocks are split at event positions, so timing inside a block is exact; each block is written
// to the file as soon as it is rendered. BLOCKS.txt gets one line per block: its CPU time in ms and
// the voices sounding after it (a shared machine stalls random blocks, so the slowest block's
// own cost is the slowest of the per-block minima over several runs; see synth_compare.py).
#include "synth/MSynModuleGs.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <malloc.h>
#include <sys/resource.h>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <algorithm>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr double kTailSeconds = 2.0;

// Bytes the C heap has handed out (small blocks and mapped ones).
struct THeap
{
    int64_t bytes;
};

THeap Heap()
{
    const struct mallinfo2 m = mallinfo2();
    return { (int64_t) (m.uordblks + m.hblkhd) };
}

// This thread's CPU time: unlike the wall clock, it leaves out time the thread was not running,
// which matters on a shared machine.
double ThreadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

double Mb (int64_t bytes) { return (double) bytes / (1024.0 * 1024.0); }

int Fail (const char* what, const char* path, int code)
{
    std::fprintf (stderr, "synth_render: %s: %s\n", what, path);
    return code;
}

void Send (MSynModuleGs& synth, const juce::MidiMessage& m)
{
    const uint8_t* raw = m.getRawData();
    const int size = m.getRawDataSize();
    TMidMessage msg;
    if (m.isSysEx())
    {
        msg.status = 0xF0;
        msg.data = raw + 1;
        msg.length = size - 1;
        synth.SystemExclusive (msg);
        return;
    }
    if (size < 1 || raw[0] >= 0xF0)
        return;
    uint8_t data[3] = { size > 1 ? raw[1] : (uint8_t) 0, size > 2 ? raw[2] : (uint8_t) 0, 0 };
    msg.status = raw[0];
    msg.data = data;
    synth.ShortMessage (msg);
}
}

int main (int argc, char** argv)
{
    if (argc != 4 && argc != 5)
    {
        std::fprintf (stderr, "usage: synth_render BANK.sf2 IN.mid OUT.wav [BLOCKS.txt]\n");
        return 64;
    }
    const THeap beforeSynth = Heap();
    auto synth = std::make_unique<MSynModuleGs> (1, 16, 2, 128, 2, 4, 8);
    synth->SetPresetFallback (false); // as the GM Player
    if (synth->Initialize() != SYN_OK)
        return Fail ("cannot create the synthesizer", argv[0], 1);
    const THeap afterInit = Heap();
    if (const int32_t err = synth->LoadBank (0, argv[1]); err != SYN_OK)
    {
        std::fprintf (stderr, "synth_render: cannot read the bank (error %d): %s\n", (int) err, argv[1]);
        return 2;
    }
    synth->SetSampleRate ((float) kRate);
    synth->SetBlockSize (kBlock);
    const THeap afterLoad = Heap();

    juce::MidiFile midi;
    {
        juce::FileInputStream in { juce::File (juce::String (argv[2])) };
        if (! in.openedOk() || ! midi.readFrom (in, true) || midi.getNumTracks() == 0)
            return Fail ("cannot read the MIDI file", argv[2], 3);
    }
    midi.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence events;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        events.addSequence (*midi.getTrack (t), 0.0);
    events.sort();
    const THeap afterMidi = Heap();
    const double seconds = events.getEndTime() + kTailSeconds;
    const int64_t frames = (int64_t) (seconds * kRate);

    const juce::File wavFile { juce::String (argv[3]) };
    wavFile.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (wavFile);
    if (! stream->openedOk())
        return Fail ("cannot write", argv[3], 4);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), kRate, 2, 16, {}, 0));
    if (writer == nullptr)
        return Fail ("cannot write", argv[3], 4);
    stream.release(); // the writer owns it now
    std::unique_ptr<std::FILE, int (*) (std::FILE*)> blockLog (argc == 5 ? std::fopen (argv[4], "w") : nullptr, std::fclose);
    if (argc == 5 && blockLog == nullptr)
        return Fail ("cannot write", argv[4], 4);

    // One host block at a time: rendered, then written, so no whole-song buffer is held.
    juce::AudioBuffer<float> out (2, kBlock);
    using Clock = std::chrono::steady_clock;
    double worstBlock = 0.0, renderTime = 0.0, worstBlockCpu = 0.0, renderCpu = 0.0, worstFullBlock = 0.0;
    int32_t mostVoices = 0;
    int64_t fullBlocks = 0;
    const auto start = Clock::now();
    int e = 0;
    for (int64_t blockPos = 0; blockPos < frames; blockPos += kBlock)
    {
        const auto blockStart = Clock::now();
        const double blockStartCpu = ThreadSeconds();
        const int64_t blockEnd = std::min<int64_t> (blockPos + kBlock, frames);
        for (int64_t pos = blockPos; pos < blockEnd;)
        {
            while (e < events.getNumEvents() && (int64_t) (events.getEventPointer (e)->message.getTimeStamp() * kRate) <= pos)
                Send (*synth, events.getEventPointer (e++)->message);
            int64_t next = blockEnd;
            if (e < events.getNumEvents())
                next = std::min (next, (int64_t) (events.getEventPointer (e)->message.getTimeStamp() * kRate));
            const int64_t n = std::max<int64_t> (next - pos, 1);
            float* ch[2] = { out.getWritePointer (0, (int) (pos - blockPos)), out.getWritePointer (1, (int) (pos - blockPos)) };
            synth->Render (nullptr, ch, n);
            pos += n;
        }
        const double blockCpu = ThreadSeconds() - blockStartCpu;
        worstBlockCpu = std::max (worstBlockCpu, blockCpu);
        renderCpu += blockCpu;
        const double blockTime = std::chrono::duration<double> (Clock::now() - blockStart).count();
        worstBlock = std::max (worstBlock, blockTime);
        renderTime += blockTime;
        const int32_t voices = synth->GetActiveList().count + synth->GetReleasingList().count;
        mostVoices = std::max (mostVoices, voices);
        if (blockLog != nullptr)
            std::fprintf (blockLog.get(), "%.4f %d\n", blockCpu * 1000.0, (int) voices);
        if (voices >= synth->GetVoiceCount())
        {
            ++fullBlocks;
            worstFullBlock = std::max (worstFullBlock, blockTime);
        }
        if (! writer->writeFromAudioSampleBuffer (out, 0, (int) (blockEnd - blockPos)))
            return Fail ("cannot write", argv[3], 4);
    }
    const double totalTime = std::chrono::duration<double> (Clock::now() - start).count();
    writer.reset(); // finishes the file
    const THeap afterRender = Heap();

    struct rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    std::printf ("audio %.2f s, events %d, render %.3f s (with writing %.3f s), real-time factor %.1fx\n", seconds,
                 events.getNumEvents(), renderTime, totalTime, seconds / renderTime);
    std::printf ("render CPU time %.3f s, real-time factor %.1fx\n", renderCpu, seconds / renderCpu);
    std::printf ("slowest block of %d frames %.3f ms (CPU time %.3f ms) of %.3f ms\n", kBlock, worstBlock * 1000.0,
                 worstBlockCpu * 1000.0, kBlock * 1000.0 / kRate);
    std::printf ("most voices sounding %d of %d; %lld blocks with every voice sounding, the slowest %.3f ms\n",
                 (int) mostVoices, (int) synth->GetVoiceCount(), (long long) fullBlocks, worstFullBlock * 1000.0);
    std::printf ("synth memory %.1f MB (engine %.1f MB, bank image %.1f MB; %+.1f MB during the render), process peak %.1f MB\n",
                 Mb (afterLoad.bytes - beforeSynth.bytes), Mb (afterInit.bytes - beforeSynth.bytes), Mb (afterLoad.bytes - afterInit.bytes),
                 Mb (afterRender.bytes - afterMidi.bytes), (double) usage.ru_maxrss / 1024.0);
    return 0;
}
