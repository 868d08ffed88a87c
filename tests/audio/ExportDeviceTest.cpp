// Audio export with a sound card: a device of our own, registered in the engine's device
// manager, that records every rate it is opened at and runs no thread of its own.
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include "AudioTestSupport.h"
#include "EngineFixture.h"
#include "../../bench/ExportTool.h"
#include "app/Flags.h"
#include "audio/CPluginInstance.h"
#include "../playback/SeqFixture.h"

using namespace audiotest;

namespace
{
// What the device and the graph saw, in order, from any thread.
struct TEvents
{
    void Add (const juce::String& e)
    {
        const std::lock_guard<std::mutex> g (lock);
        lines.add (e);
    }
    juce::StringArray Get() const
    {
        const std::lock_guard<std::mutex> g (lock);
        return lines;
    }

    mutable std::mutex lock;
    juce::StringArray lines;
    std::atomic<double> deviceRate { 0.0 };
};

juce::String Hz (double rate) { return juce::String ((int) rate); }

class CFakeDevice : public juce::AudioIODevice
{
public:
    CFakeDevice (const juce::String& name, juce::Array<double> rates, TEvents& events)
        : juce::AudioIODevice (name, "Fake"), m_rates (std::move (rates)), m_events (events)
    {
    }
    ~CFakeDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return m_rates; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double rate, int) override
    {
        m_outputs = outputs;
        m_rate = rate;
        m_open = true;
        m_events.deviceRate = rate;
        m_events.Add ("open " + Hz (rate));
        return {};
    }
    void close() override
    {
        stop();
        m_open = false;
    }
    bool isOpen() override { return m_open; }
    void start (juce::AudioIODeviceCallback* callback) override
    {
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
        m_callback = callback;
    }
    void stop() override
    {
        if (auto* callback = std::exchange (m_callback, nullptr))
            callback->audioDeviceStopped();
    }
    bool isPlaying() override { return m_callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return m_rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return m_outputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::Array<double> m_rates;
    TEvents& m_events;
    juce::BigInteger m_outputs;
    double m_rate = 0.0;
    bool m_open = false;
    juce::AudioIODeviceCallback* m_callback = nullptr;
};

class CFakeDeviceType : public juce::AudioIODeviceType
{
public:
    CFakeDeviceType (juce::Array<double> rates, TEvents& events) : juce::AudioIODeviceType ("Fake"), m_rates (std::move (rates)), m_events (events) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : juce::StringArray ("Fake Out");
    }
    int getDefaultDeviceIndex (bool forInput) const override { return forInput ? -1 : 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override { return device != nullptr && ! asInput ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        return outputName == "Fake Out" ? new CFakeDevice (outputName, m_rates, m_events) : nullptr;
    }

private:
    juce::Array<double> m_rates;
    TEvents& m_events;
};

// A node of the graph that notes each preparation and can make one block on the render
// thread last long, noting the device's rate when that block ends.
class CProbe : public CPluginInstance
{
public:
    explicit CProbe (TEvents& events) : m_events (events) {}

    const juce::String getName() const override { return "Probe"; }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = getName(); }
    void prepareToPlay (double rate, int block) override
    {
        CPluginInstance::prepareToPlay (rate, block);
        m_events.Add ("prepare " + Hz (rate));
    }
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer&) override
    {
        audio.clear();
        if (juce::MessageManager::getInstance()->isThisTheMessageThread() || ! slowBlock.exchange (false))
            return;
        inSlowBlock = true;
        juce::Thread::sleep (300);
        m_events.Add ("slow block ends, device at " + Hz (m_events.deviceRate));
    }

    std::atomic<bool> slowBlock { false }, inSlowBlock { false };

private:
    TEvents& m_events;
};

class ExportDeviceTest : public EngineFixture, public SeqFixture
{
protected:
    void SetUp() override
    {
        m_prefs = gPrefs;
        EngineFixture::SetUp();
    }
    void TearDown() override
    {
        EngineFixture::TearDown();
        gPrefs = m_prefs;
    }

    // The device runs at 44,100 Hz with the score's player on it, as after start-up.
    void OpenDevice (juce::Array<double> rates)
    {
        auto& manager = engine->GetDeviceManager();
        manager.addAudioDeviceType (std::make_unique<CFakeDeviceType> (rates, events));
        manager.setCurrentAudioDeviceType ("Fake", true);
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = "Fake Out";
        setup.sampleRate = 44100.0;
        ASSERT_TRUE (manager.setAudioDeviceSetup (setup, true).isEmpty());
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        engine->SetSampleRate ((float) manager.getCurrentAudioDevice()->getCurrentSampleRate());
        engine->AddAudioCallback (&engine->GetPlayer());
    }

    // A score of middle-C quarters on GM Player 1 with its graph selected, and a probe node.
    std::unique_ptr<CScore> MakeExportScore (int bars)
    {
        auto s = MakePlayScore (1, bars);
        for (auto& v : s->Tracks()[0].m_voices)
            v.deviceId = 0;
        for (int b = 0; b < bars; ++b)
            for (int q = 0; q < 4; ++q)
                AddPlayNote (s->GetTrkBar (0, b), q * 480, q + 1, 60, 1, 3, 90);
        s->InitAudioEngine (false);
        engine->SelectScoreGraph (s->m_audioGraphSlot);
        auto probe = std::make_unique<CProbe> (events);
        m_probe = probe.get();
        EXPECT_GT (engine->AddNode (probe.release(), 0), 0);
        return s;
    }

    // Starts a WAV export at 48,000 Hz in the render mode into a fresh file of that name.
    juce::File StartExport (int renderType, const char* name)
    {
        gPrefs.m_renderType = renderType;
        const auto file = m_dir.getChildFile (name);
        file.deleteFile();
        engine->StartAudioExport (file.getFullPathName(), 1, 48000, 16);
        return file;
    }

    double DeviceRate() { return engine->GetDeviceManager().getCurrentAudioDevice()->getCurrentSampleRate(); }

    // The events from the first one that starts with `from` on.
    juce::StringArray EventsFrom (const juce::String& from) const
    {
        const auto all = events.Get();
        juce::StringArray out;
        int i = 0;
        while (i < all.size() && ! all[i].startsWith (from))
            ++i;
        for (; i < all.size(); ++i)
            out.add (all[i]);
        return out;
    }

    TEvents events;
    CProbe* m_probe = nullptr;
    TPreferences m_prefs;
};

} // namespace

// The device is switched to the export's rate for the export and back after it; a rate it
// does not offer leaves it as it is, and the file takes the rate the device really runs at.
TEST_F (ExportDeviceTest, OfflineExportSwitchesTheDeviceRateAndPutsItBack)
{
    struct Case
    {
        juce::Array<double> rates;
        int asked;
        int written;
        const char* opens; // after the device was set up at 44,100 Hz
    };
    const Case cases[] = {
        { { 44100.0, 48000.0 }, 48000, 48000, "open 48000, open 44100" },
        { { 44100.0, 96000.0 }, 48000, 44100, "open 44100" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rates[1]);
        engine.reset();
        events.lines.clear();
        engine = std::make_unique<CAudioEngine>();
        OpenDevice (c.rates);
        const auto score = MakeExportScore (1);
        const int setUp = events.Get().size();
        TExportOptions o;
        o.rate = c.asked;
        o.tailSeconds = 0.2;
        const auto file = m_dir.getChildFile ("device-export.wav");
        file.deleteFile();
        const auto r = ExportScore (*engine, *score, file, o);
        ASSERT_TRUE (r.ok) << r.error;

        juce::StringArray opens;
        const auto all = events.Get();
        for (int i = setUp; i < all.size(); ++i)
            if (all[i].startsWith ("open"))
                opens.add (all[i]);
        EXPECT_EQ (opens.joinIntoString (", "), c.opens);
        EXPECT_EQ (DeviceRate(), 44100.0);
        EXPECT_EQ (engine->GetSampleRate(), 44100.0f);
        // the player is back on the device, prepared at its rate
        EXPECT_EQ (all[all.size() - 1], "prepare 44100");
        EXPECT_FALSE (engine->isThreadRunning());

        juce::AudioBuffer<float> b;
        double rate = 0;
        int channels = 0;
        ASSERT_TRUE (ReadAudioFile (file, b, rate, channels));
        EXPECT_EQ (rate, (double) c.written);
        EXPECT_EQ (channels, 2);
        EXPECT_NEAR (Pitch (b, (int) (0.05 * rate), (int) (0.3 * rate), rate), 261.6, 2.6);
    }
}

TEST_F (ExportDeviceTest, RealTimeExportSwitchesTheRateWithThePlayerOnTheDevice)
{
    OpenDevice ({ 44100.0, 48000.0 });
    const auto score = MakeExportScore (1);
    const auto file = StartExport (1, "device-realtime.wav");
    EXPECT_EQ (DeviceRate(), 48000.0);
    EXPECT_EQ (engine->GetSampleRate(), 48000.0f);
    EXPECT_FALSE (engine->isThreadRunning());
    EXPECT_EQ (events.Get()[events.Get().size() - 1], "prepare 48000"); // the device runs the graph
    engine->StopAudioExport();
    EXPECT_EQ (DeviceRate(), 44100.0);
    EXPECT_EQ (engine->GetSampleRate(), 44100.0f);
    EXPECT_EQ (gFlags[kFlagExporting], 0);
    EXPECT_EQ (gExportSavedRate, 0.0f);
    EXPECT_TRUE (file.existsAsFile());
}

// Stopped while the render thread is inside a long block, the export waits for that block:
// the block ends at the export's rate, then the device's rate comes back, then the player
// goes back on the device. A device that went away meanwhile is left alone and the clock
// has no rate. Either way the file is complete.
TEST_F (ExportDeviceTest, StopInTheMiddleJoinsTheRenderThreadBeforeTheDeviceChanges)
{
    for (const bool deviceGoes : { false, true })
    {
        SCOPED_TRACE (deviceGoes ? "device closed during the export" : "device stays");
        engine.reset();
        events.lines.clear();
        engine = std::make_unique<CAudioEngine>();
        OpenDevice ({ 44100.0, 48000.0 });
        const auto score = MakeExportScore (40);
        const auto file = StartExport (0, "device-stopped.wav");
        TTimeRange range;
        range.endTrack = 0;
        range.endBar = score->GetNumBars();
        range.endTick = 0;
        StartPlay (gSeqState, *score, range, 0, 0, 0, true, true);
        gMidi.SetCountIn (0);
        gMidi.Start();
        while (engine->GetExportedSamples() < 48000)
            juce::Thread::sleep (1);
        m_probe->slowBlock = true;
        while (! m_probe->inSlowBlock)
            juce::Thread::sleep (1);
        if (deviceGoes)
            engine->GetDeviceManager().closeAudioDevice();
        gMidi.Stop();

        EXPECT_FALSE (engine->isThreadRunning());
        EXPECT_EQ (gFlags[kFlagExporting], 0);
        if (deviceGoes)
        {
            EXPECT_EQ (EventsFrom ("slow block ends").joinIntoString ("\n"), "slow block ends, device at 48000");
            EXPECT_EQ (engine->GetDeviceManager().getCurrentAudioDevice(), nullptr);
            EXPECT_EQ (engine->GetSampleRate(), 0.0f);
        }
        else
        {
            EXPECT_EQ (EventsFrom ("slow block ends").joinIntoString ("\n"), "slow block ends, device at 48000\nopen 44100\nprepare 44100");
            EXPECT_EQ (DeviceRate(), 44100.0);
            EXPECT_EQ (engine->GetSampleRate(), 44100.0f);
        }

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        ASSERT_GT (bytes.getSize(), 44u);
        EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt ((const char*) bytes.getData() + 4) + 8, bytes.getSize());
        juce::AudioBuffer<float> b;
        double rate = 0;
        int channels = 0;
        ASSERT_TRUE (ReadAudioFile (file, b, rate, channels));
        EXPECT_EQ (rate, 48000.0);
        EXPECT_GE (b.getNumSamples(), 48000);
    }
}
