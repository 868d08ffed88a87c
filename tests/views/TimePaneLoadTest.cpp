/*
 * Checks that the load field of the time pane follows the load measured around the audio
 * callbacks, without sound hardware or timing by a real driver. A device type made here is
 * registered with the engine's device manager, which opens its one output device and hands it a
 * callback. The test calls that callback itself, block by block, and the manager passes each block
 * on to a deliberately slow client. The device must be open before blocks are pushed, and the
 * field is compared only after its pane is updated.
 */
#include "MainViewFixture.h"
#include "audio/CAudioEngine.h"
#include "support/ScopedAudioEngine.h"
#include "views/CTimePane.h"

namespace
{
// A device that runs no thread: the test hands its blocks to the device manager by hand.
class CHandDevice : public juce::AudioIODevice
{
public:
    CHandDevice() : juce::AudioIODevice ("Hand Out", "Hand") {}
    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 64 }; }
    int getDefaultBufferSize() override { return 64; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback* cb) override
    {
        // Stored before the notice goes out, so isPlaying() already answers true inside
        // audioDeviceAboutToStart. A null callback leaves the device stopped.
        callback = cb;
        if (cb != nullptr)
            cb->audioDeviceAboutToStart (this);
    }
    void stop() override
    {
        // The callback is told first and dropped after; a second stop() finds null and does
        // nothing.
        if (callback != nullptr)
            callback->audioDeviceStopped();
        callback = nullptr;
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 64; }
    double getCurrentSampleRate() override { return 44100.0; }
    int getCurrentBitDepth() override { return 32; }
    // A bit mask: 3 sets bits 0 and 1, the two channels L and R.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    juce::AudioIODeviceCallback* callback = nullptr;
};

class CHandDeviceType : public juce::AudioIODeviceType
{
public:
    CHandDeviceType() : juce::AudioIODeviceType ("Hand") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool inputs) const override { return inputs ? juce::StringArray() : juce::StringArray ("Hand Out"); }
    int getDefaultDeviceIndex (bool forInput) const override { return forInput ? -1 : 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool asInput) const override { return d != nullptr && ! asInput ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& name, const juce::String&) override
    {
        // The caller owns the new device. The name must match the one listed by getDeviceNames;
        // another name gives no device.
        return name == "Hand Out" ? new CHandDevice() : nullptr;
    }
};

// A callback that takes longer than its block lasts (64 samples at 44,100 Hz are 1.45 ms).
class CSlowCallback : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* out, int numOut, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOut; ++c)
            juce::FloatVectorOperations::clear (out[c], n);
        // 4 ms of work for a 1.45 ms block is a load of about 2.8.
        juce::Thread::sleep (4);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};

class TimePaneLoadTest : public MainViewTest
{
protected:
    void TearDown() override
    {
        // The manager holds a plain pointer to `slow`, which is destroyed before `engine` (reverse
        // order of declaration), so it is taken out here first.
        engine->GetDeviceManager().removeAudioCallback (&slow);
        engine->GetDeviceManager().closeAudioDevice();
        MainViewTest::TearDown();
    }

    CScopedAudioEngine engine;
    CSlowCallback slow;
};
} // namespace

// The processor-load field shows the audio callbacks' load the device manager measures.
TEST_F (TimePaneLoadTest, LoadFieldShowsTheAudioEnginesLoad)
{
    CTimePane& time = *Bar().GetTimePane();
    auto& load = time.Field (CTimePane::CDigitPane::kLoad);
    time.Update();
    EXPECT_EQ (load.GetText(), "0%"); // no device: no load

    auto& manager = engine->GetDeviceManager();
    manager.addAudioDeviceType (std::make_unique<CHandDeviceType>());
    manager.setCurrentAudioDeviceType ("Hand", true);
    auto setup = manager.getAudioDeviceSetup();
    setup.outputDeviceName = "Hand Out";
    // An empty string means success; the device is then open and started with the manager's own
    // callback, not with `slow`.
    ASSERT_TRUE (manager.setAudioDeviceSetup (setup, true).isEmpty());
    auto* device = dynamic_cast<CHandDevice*> (manager.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    manager.addAudioCallback (&slow);
    ASSERT_NE (device->callback, nullptr);

    juce::AudioBuffer<float> out (2, 64);
    // Twenty blocks in a row, at least 80 ms in all, give the measure time to rise.
    for (int i = 0; i < 20; ++i)
        device->callback->audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 64, {});
    ASSERT_GT (engine->GetCpuUsage(), 0.5);
    time.Update();
    // No block runs between the update and this reading, so both use the same load: 0.83 would
    // read "83%".
    EXPECT_EQ (load.GetText(), juce::String (juce::roundToInt (engine->GetCpuUsage() * 100.0)) + "%");
    EXPECT_NE (load.GetText(), "0%");
}
