/*
 * Applies pan and gain to a bus, publishes the peaks and, while recording, queues the result for a
 * disk writer on its own thread. processBlock reads m_pan and m_gainDb; whatever sets m_gain must
 * recompute m_gainDb, as setParameter and setStateInformation do. StartRecording and StopRecording
 * replace m_writer under m_writerLock, and processBlock holds the same lock while it uses the
 * writer. When the queue is full or the lock is taken, m_waitForWriter decides between waiting and
 * dropping the block.
 */
#include "audio/COutputProcessor.h"
#include <cmath>
#include <unistd.h>
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "platform/CModalSeam.h"

namespace
{
// Room for disk delays: at 44100 Hz this is about 0.74 seconds of sound.
constexpr int kWriterBufferSamples = 32768;
constexpr int kDefaultBlock = 4096; // mono block before the first prepareToPlay
constexpr double kDefaultGain = 0.75, kDefaultPan = 0.5;

// Gain and pan are control values of 0..1: a stored or given value outside is clamped (a gain
// above 1 has no upper bound in the law, so a file could ask for hundreds of decibels), one
// that is not a number takes the default.
float OutputControl (double v, double fallback)
{
    // setParameter passes the current value as fallback, so a NaN changes nothing;
    // setStateInformation passes the default.
    return (float) (std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : fallback);
}
} // namespace

COutputProcessor::COutputProcessor()
{
    setPlayConfigDetails (2, 2, 0, 0);
    m_gainDb = GainToDb (m_gain);
    m_monoBlock.resize (kDefaultBlock);
}

// m_writer works on m_writerThread, but members are destroyed in reverse order, the thread before
// the writer. The writer therefore has to be gone before member destruction begins.
COutputProcessor::~COutputProcessor()
{
    // Leaving the writer open would leave a file whose length fields say nothing was written.
    StopRecording();
}

// A piecewise linear fader law over r, the distance from the top of the control. Neighbouring
// pieces meet at their limits (0 dB at r = 0.18, -6 at 0.36, -12 at 0.5, -18 at 0.6, -24 at 0.7,
// -36 at 0.825), so changing one piece means changing the next. A gain of 0.75 gives r = 0.25 and
// 6 * 0.11 / 0.18 - 6, about -2.3 dB. Below a gain of about 0.05 the law drops from -48 dB
// straight to silence.
double COutputProcessor::GainToDb (double gain)
{
    const double r = 1.0 - gain;
    if (r == 0.0)
        return 6.0;
    if (r < 0.18)
        return 6.0 * (0.18 - r) / 0.18;
    if (r < 0.36)
        return 6.0 * (0.36 - r) / 0.18 - 6.0;
    if (r < 0.5)
        return 6.0 * (0.5 - r) / 0.14 - 12.0;
    if (r < 0.6)
        return 6.0 * (0.6 - r) / (0.6 - 0.5) - 18.0;
    if (r < 0.7)
        return 6.0 * (0.7 - r) / (0.6 - 0.5) - 24.0;
    if (r < 0.825)
        return (0.825 - r) * 12.0 * 8.0 - 36.0;
    if (r < 0.95)
        return (0.95 - r) * 12.0 * 8.0 - 48.0;
    return -100.0;
}

void COutputProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    CPluginInstance::prepareToPlay (sampleRate, samplesPerBlock);
    // The block only grows, so a later, smaller block size keeps the room it has.
    if ((int) m_monoBlock.size() < samplesPerBlock)
        m_monoBlock.resize ((size_t) samplesPerBlock);
}

void COutputProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A suspended bus gives silence and offers nothing to the writer.
    if (isSuspended())
    {
        buffer.clear();
        return;
    }
    const int n = buffer.getNumSamples();
    const int c = buffer.getNumChannels();
    const float halfPi = 1.5707964f;
    // Equal-power pan: the squares of the two sines add up to 1. At centre both are 0.707, which
    // times 1.25 gives 0.884 per side; at pan 0 the left factor is 1.25 and the right 0. Channels
    // beyond the second get the gain only.
    const float right = std::sin (m_pan * halfPi);
    const float left = std::sin ((1.0f - m_pan) * halfPi);
    if (c >= 1)
        buffer.applyGain (0, 0, n, left * 1.25f);
    if (c >= 2)
        buffer.applyGain (1, 0, n, right * 1.25f);
    // -100 is tested separately because the formula would give 0.00001 rather than true silence.
    const float g = m_gainDb > -100.0 ? (float) std::pow (10.0, m_gainDb * 0.05) : 0.0f;
    buffer.applyGain (g);

    const bool clear = buffer.hasBeenCleared();
    // the mixer's meters read these on the message thread (clang's built-in takes the value
    // through a pointer to non-const)
    float levelL = c >= 1 && ! clear ? buffer.getMagnitude (0, 0, n) : 0.0f;
    float levelR = c >= 2 && ! clear ? buffer.getMagnitude (1, 0, n) : 0.0f;
    __atomic_store (&m_levelLeft, &levelL, __ATOMIC_RELAXED);
    __atomic_store (&m_levelRight, &levelR, __ATOMIC_RELAXED);

    // A first look without the lock, so that a bus that isn't recording never touches it.
    if (! m_bRecording.load())
        return;
    // Start and stop hold the lock only briefly; in real time a busy lock drops the block
    // rather than stall the device.
    if (! m_writerLock.tryEnter())
    {
        if (! m_waitForWriter.load())
        {
            m_droppedBlocks.fetch_add (1);
            return;
        }
        m_writerLock.enter(); // offline: wait for start or stop to finish
    }
    // Tested again under the lock, since StopRecording may have run after the first look. The
    // writer can also be null while the flag is set, when StartRecording could not open one.
    if (m_bRecording.load() && m_writer != nullptr && c >= 1)
    {
        if (gPrefs.m_bExportMono != 0)
        {
            for (int done = 0; done < n;)
            {
                // A block longer than the mono buffer goes out in pieces instead of allocating
                // here: 10000 samples with room for 4096 become 4096, 4096 and 1808.
                const int count = std::min (n - done, (int) m_monoBlock.size());
                for (int i = 0; i < count; ++i)
                {
                    float sum = 0.0f;
                    for (int ch = 0; ch < c; ++ch)
                        sum += buffer.getSample (ch, done + i);
                    // The average, not the sum, so that equal channels keep their level.
                    m_monoBlock[(size_t) i] = sum / (float) c;
                }
                const float* mono[1] = { m_monoBlock.data() };
                OfferToWriter (mono, count);
                done += count;
            }
        }
        else
        {
            // A bus with one channel is written to both sides of the stereo file.
            const float* stereo[2] = { buffer.getReadPointer (0), buffer.getReadPointer (c >= 2 ? 1 : 0) };
            OfferToWriter (stereo, n);
        }
        // Only after the writer has copied the samples and the peaks are taken, so the meters
        // still move during a silent export.
        if (gPrefs.m_renderType != 2)
            buffer.clear(); // the exported sound is not heard
    }
    m_writerLock.exit();
}

// Queues samples for the writer thread; the caller holds m_writerLock and has checked m_writer. A
// refused piece is queued again whole, so numSamples must fit the queue of kWriterBufferSamples,
// and the writer thread must be running for the waiting loop to end. StopRecording can't get the
// lock meanwhile.
void COutputProcessor::OfferToWriter (const float* const* data, int numSamples)
{
    if (m_writer->write (data, numSamples))
        return;
    if (! m_waitForWriter.load())
    {
        m_droppedBlocks.fetch_add (1);
        return;
    }
    // Offline: a renderer faster than the disk waits for room.
    while (! m_writer->write (data, numSamples))
        juce::Thread::sleep (1);
}

const juce::String COutputProcessor::getParameterName (int index)
{
    return index == 0 ? "Gain" : index == 1 ? "Pan" : juce::String();
}

const juce::String COutputProcessor::getParameterText (int index)
{
    return index == 0 || index == 1 ? juce::String (getParameter (index)) : juce::String();
}

float COutputProcessor::getParameter (int index)
{
    return index == 0 ? m_gain : index == 1 ? m_pan : 0.0f;
}

void COutputProcessor::setParameter (int index, float value)
{
    if (index == 0)
    {
        m_gain = OutputControl (value, m_gain);
        m_gainDb = GainToDb (m_gain);
    }
    else if (index == 1)
    {
        m_pan = OutputControl (value, m_pan);
    }
}

void COutputProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement xml ("OutputSettings");
    xml.setAttribute ("gain", (double) m_gain);
    xml.setAttribute ("pan", (double) m_pan);
    copyXmlToBinary (xml, destination);
}

void COutputProcessor::setStateInformation (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return;
    const auto xml = ReadStateXml (data, size);
    if (xml == nullptr || ! xml->hasTagName ("OutputSettings"))
        return;
    // A missing attribute takes its default rather than keeping the current value.
    m_gain = OutputControl (xml->getDoubleAttribute ("gain", kDefaultGain), kDefaultGain);
    m_pan = OutputControl (xml->getDoubleAttribute ("pan", kDefaultPan), kDefaultPan);
    m_gainDb = GainToDb (m_gain);
}

juce::PluginDescription COutputProcessor::Describe (const juce::String& name)
{
    juce::PluginDescription d;
    FillInternalDescription (d, name, "Internal Processor");
    return d;
}

void COutputProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    description = Describe();
}

// Searches the PATH folders in order and takes the first executable "lame". Empty and relative
// entries are skipped, so the result doesn't depend on the current directory.
juce::File COutputProcessor::FindMp3Encoder()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
            continue;
        const auto lame = juce::File (folder).getChildFile ("lame");
        if (lame.existsAsFile() && ::access (lame.getFullPathName().toRawUTF8(), X_OK) == 0)
            return lame;
    }
    return {};
}

bool COutputProcessor::StartRecording (const juce::String& path, int formatIndex, int sampleRate, int bitsPerSample)
{
    // Checked before the lock is taken: the message box waits for a person, and the render
    // thread needs the lock meanwhile.
    juce::File file (path);
    // FileOutputStream appends to an existing file, so the old one has to be removed first.
    if (file.exists() && ! file.deleteFile())
    {
        CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon,
                                "Could not delete existing file " + file.getFullPathName(),
                                "Have you got the file open elsewhere? (e.g. in another File Player)");
        StopRecording();
        return false;
    }
    juce::File encoder;
    if (formatIndex == 2)
    {
        encoder = FindMp3Encoder();
        if (! encoder.existsAsFile())
        {
            CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, "MP3 export",
                                    "The MP3 encoder \"lame\" is not installed.");
            StopRecording();
            return false;
        }
    }

    const juce::ScopedLock lock (m_writerLock);
    m_writer.reset(); // completes the previous file
    m_file = file;
    auto stream = std::make_unique<juce::FileOutputStream> (m_file, 16384);
    // The writer's channel count must match the pointer arrays processBlock builds from the same
    // preference.
    const int channels = gPrefs.m_bExportMono != 0 ? 1 : 2;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream->openedOk())
    {
        juce::StringPairArray none;
        if (formatIndex == 2)
        {
            juce::LAMEEncoderAudioFormat mp3 (encoder);
            writer.reset (mp3.createWriterFor (stream.get(), sampleRate, (unsigned) channels, bitsPerSample, none, 0));
        }
        else if (formatIndex == 0)
        {
            juce::AiffAudioFormat aiff;
            writer.reset (aiff.createWriterFor (stream.get(), sampleRate, (unsigned) channels, bitsPerSample, none, 0));
        }
        else
        {
            const auto bwav = juce::WavAudioFormat::createBWAVMetadata ("Wave File", gMakerName, {},
                                                                        juce::Time::getCurrentTime(),
                                                                        (juce::int64) sampleRate, {});
            juce::WavAudioFormat wav;
            writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned) channels, bitsPerSample, bwav, 0));
        }
    }
    // createWriterFor takes over the stream only when it succeeds. Releasing it earlier would leak
    // it on failure; keeping it after success would delete it twice.
    if (writer != nullptr)
    {
        stream.release(); // the writer owns it
        m_writer = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), m_writerThread,
                                                                               kWriterBufferSamples);
    }
    else
    {
        stream.reset();
        m_file = juce::File();
    }
    m_writerThread.startThread();
    m_droppedBlocks = 0;
    // Set last, when the writer and its thread are in place, because processBlock looks at this
    // flag before it takes the lock.
    m_bRecording = true;
    return m_writer != nullptr;
}

// Does no harm when nothing is being recorded, so the destructor and the failure paths of
// StartRecording call it unconditionally.
void COutputProcessor::StopRecording()
{
    const juce::ScopedLock lock (m_writerLock);
    m_bRecording = false;
    // Deleting the writer flushes what it still holds; the thread is stopped afterwards, so
    // nothing buffered is lost.
    m_writer.reset();
    m_writerThread.stopThread (1000);
}
