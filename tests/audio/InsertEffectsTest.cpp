// The built-in Reverb and Equalizer inserts: sound, controls, state and editors.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "AudioTestSupport.h"
#include "audio/CAudioEngine.h"
#include "audio/CEQComponent.h"
#include "audio/CEQProcessor.h"
#include "audio/CReverbComponent.h"
#include "audio/CReverbProcessor.h"
#include "audio/InternalPluginFormat.h"

using namespace audiotest;

// Drives the two processors through their public calls and judges them by what comes out: levels
// measured on generated sines and impulses, whole parameter vectors, and state passed through
// binary blocks. The helpers supply the common path: XML becomes a state block, a processor's
// controls become one comparable vector, and a sine run becomes a level relative to its input.
// Controls are set before a run and the processor is prepared before its first block. The later
// tests reach the same processors through the engine, the internal format and their editors.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Text that does not parse leaves the block empty instead of failing the test.
juce::MemoryBlock StateOf (const juce::String& xml)
{
    juce::MemoryBlock block;
    if (auto e = juce::parseXML (xml))
        juce::AudioProcessor::copyXmlToBinary (*e, block);
    return block;
}

// The length follows getNumParameters, so comparing two of these vectors checks the count of
// controls as well as their values.
std::vector<float> Params (juce::AudioProcessor& p)
{
    std::vector<float> v;
    for (int i = 0; i < p.getNumParameters(); ++i)
        v.push_back (p.getParameter (i));
    return v;
}

// A sine of `hz` at amplitude 0.5 through p, in blocks; the RMS of the last half in dB.
double SineLevelDb (juce::AudioProcessor& p, double hz, int channels = 2)
{
    // Preparing on each call lets a test change controls and measure again with the same
    // processor.
    p.prepareToPlay (kRate, kBlock);
    const int blocks = 40;
    juce::AudioBuffer<float> buf (channels, kBlock);
    juce::MidiBuffer midi;
    double sum = 0.0;
    int n = 0;
    for (int b = 0; b < blocks; ++b)
    {
        // The buffer is refilled for each block because processBlock overwrites it. The phase
        // counts from the start of the run, b * kBlock + i, so the sine has no jump at block
        // borders, which would add other frequencies to the measurement.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < kBlock; ++i)
                buf.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (b * kBlock + i) / kRate));
        p.processBlock (buf, midi);
        // The first 20 of the 40 blocks give filters and tails time to settle; the other 20 are
        // summed, from channel 0 alone.
        if (b >= blocks / 2)
            for (int i = 0; i < kBlock; ++i, ++n)
                sum += (double) buf.getSample (0, i) * buf.getSample (0, i);
    }
    // The reference is the RMS of the input, 0.5 / sqrt(2) or about 0.354, so 0 dB means an
    // unchanged level. Silence gives -200 instead of minus infinity.
    return juce::Decibels::gainToDecibels (std::sqrt (sum / n) / (0.5 / std::sqrt (2.0)), -200.0);
}

void SavePicture (juce::Component& c, const char* name)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds());
    const auto dir = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("audio");
    dir.createDirectory();
    juce::FileOutputStream out (dir.getChildFile (name));
    // A FileOutputStream on an existing file starts at its end; going back and truncating replaces
    // the old picture instead of appending to it.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

TEST (ReverbTest, DefaultsStateAndClamping)
{
    CReverbProcessor r;
    EXPECT_EQ (Params (r), (std::vector<float> { 0.5f, 0.5f, 0.33f, 0.4f, 1.0f }));
    EXPECT_EQ (r.getParameterName (2), "Wet Level");
    EXPECT_EQ (r.getParameterName (5), "");
    EXPECT_EQ (r.getParameter (7), 0.0f);

    struct Case
    {
        const char* name;
        juce::MemoryBlock state;
        std::vector<float> expected;
    };
    const std::vector<float> unchanged { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f };
    juce::MemoryBlock random (64);
    // The fixed seed gives the same bytes on each run.
    juce::Random (3).fillBitsRandomly (random.getData(), random.getSize());
    // A readable reverb state replaces all five controls: attributes it lacks take fallbacks that
    // differ from a new processor's values, such as 0.75 against 0.5 for room size. A foreign or
    // unreadable state must leave all five alone.
    const Case cases[] = {
        { "no attributes", StateOf ("<ReverbSettings/>"), { 0.75f, 0.5f, 0.75f, 0.5f, 0.5f } },
        { "an output processor's", StateOf ("<OutputSettings gain=\"0.2\"/>"), unchanged },
        { "out of range", StateOf ("<ReverbSettings roomSize=\"7\" damping=\"-2\"/>"), { 1.0f, 0.0f, 0.75f, 0.5f, 0.5f } },
        { "random bytes", random, unchanged },
        { "nothing", juce::MemoryBlock(), unchanged },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from the same controls, so nothing an earlier case loaded can pass for
        // its result.
        for (int i = 0; i < 5; ++i)
            r.setParameter (i, unchanged[(size_t) i]);
        r.setStateInformation (c.state.getData(), (int) c.state.getSize());
        EXPECT_EQ (Params (r), c.expected);
    }
    // what one writes another reads
    r.setParameter (0, 0.3f);
    juce::MemoryBlock saved;
    r.getStateInformation (saved);
    CReverbProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (Params (other), Params (r));
}

TEST (ReverbTest, AnImpulseRingsOnAndWetZeroIsDry)
{
    CReverbProcessor r;
    r.prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> all (2, 40 * kBlock), buf (2, kBlock);
    juce::MidiBuffer midi;
    for (int b = 0; b < 40; ++b)
    {
        buf.clear();
        // Only the left side gets the impulse, so a tail on the right must have crossed over
        // inside the reverb.
        if (b == 0)
            buf.setSample (0, 0, 1.0f);
        r.processBlock (buf, midi);
        for (int c = 0; c < 2; ++c)
            all.copyFrom (c, b * kBlock, buf, c, 0, kBlock);
    }
    // a tail a quarter of a second after the impulse, on both sides
    EXPECT_GT (Rms (all, 0, (int) (0.25 * kRate), 2048), 1e-4);
    EXPECT_GT (Rms (all, 1, (int) (0.25 * kRate), 2048), 1e-4);

    r.setParameter (2, 0.0f); // wet
    r.setParameter (3, 0.5f); // dry
    // Clears the impulse's remaining tail before the dry level is measured. The base is named
    // because AudioProcessor has a reset of its own.
    r.juce::Reverb::reset();
    const double db = SineLevelDb (r, 440.0);
    EXPECT_NEAR (db, juce::Decibels::gainToDecibels (0.5 * 2.0), 0.5) << "the dry path alone (dry scale 2)";
    // a mono buffer takes the mono path
    EXPECT_TRUE (std::isfinite (SineLevelDb (r, 440.0, 1)));
}

// The tail of an impulse falls 60 dB in the same time at every device rate: the reverb is
// tuned to the rate it is prepared for.
TEST (ReverbTest, ItDecaysAlikeAt48000And44100)
{
    const auto decaySeconds = [] (double rate) {
        CReverbProcessor r;
        r.setParameter (2, 1.0f); // all wet
        r.setParameter (3, 0.0f);
        r.prepareToPlay (rate, kBlock);
        // About six seconds, rounded down to whole blocks.
        const int blocks = (int) (6.0 * rate) / kBlock;
        std::vector<float> out;
        juce::AudioBuffer<float> buf (2, kBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buf.clear();
            if (b == 0)
                for (int c = 0; c < 2; ++c)
                    buf.setSample (c, 0, 1.0f);
            r.processBlock (buf, midi);
            out.insert (out.end(), buf.getReadPointer (0), buf.getReadPointer (0) + kBlock);
        }
        // RMS over 10 ms windows; the time the tail last stands within 60 dB of its loudest
        const int w = (int) (0.01 * rate);
        std::vector<double> level;
        // A last window shorter than w is dropped. At 44100 a window is 441 samples and at 48000
        // it is 480, the same 10 ms.
        for (size_t i = 0; i + (size_t) w <= out.size(); i += (size_t) w)
        {
            double sum = 0.0;
            for (int k = 0; k < w; ++k)
                sum += (double) out[i + (size_t) k] * out[i + (size_t) k];
            level.push_back (std::sqrt (sum / w));
        }
        const double peak = *std::max_element (level.begin(), level.end());
        size_t last = 0;
        // A factor of 1e-3 is -60 dB. The loop runs to the end, so a dip in the tail does not end
        // the measurement early.
        for (size_t i = 0; i < level.size(); ++i)
            if (level[i] > peak * 1e-3)
                last = i;
        // At least 100 ms must lie below the threshold at the end. Otherwise the render's length
        // would set the result, and both rates would agree for the wrong reason.
        EXPECT_LT (last + 10, level.size()) << "the tail ends inside the render at " << rate;
        return (double) (last * (size_t) w) / rate;
    };
    const double at44 = decaySeconds (44100.0), at48 = decaySeconds (48000.0);
    // Rules out silent output, which would give a decay of 0 s.
    EXPECT_GT (at44, 0.5);
    // Delays of a fixed length in samples would give a ratio near 44100 / 48000, about 0.92, which
    // is outside the tolerance.
    EXPECT_NEAR (at48 / at44, 1.0, 0.05) << at44 << " s against " << at48 << " s";
}

TEST (EqualizerTest, DefaultsAreFlatAndBandsCut)
{
    CEQProcessor eq;
    for (double hz : { 100.0, 1000.0, 8000.0 })
    {
        SCOPED_TRACE (hz);
        EXPECT_NEAR (SineLevelDb (eq, hz), 0.0, 0.5);
    }
    // Frequencies map linearly from 20 Hz at 0 to 20 kHz at 1, so 500 Hz is 480 / 19980, about
    // 0.024.
    eq.setParameter (0, (500.0f - 20.0f) / 19980.0f); // low-pass at 500 Hz
    EXPECT_LT (SineLevelDb (eq, 5000.0), -30.0);
    // Opens the low-pass again so that the next measurement sees the high-pass alone.
    eq.setParameter (0, 1.0f);
    eq.setParameter (3, (2000.0f - 20.0f) / 19980.0f); // high-pass at 2 kHz
    EXPECT_LT (SineLevelDb (eq, 200.0), -30.0);
    eq.setParameter (3, 0.0f);
    eq.setParameter (14, 1.0f); // peak +12 dB at its frequency
    EXPECT_NEAR (SineLevelDb (eq, CEQProcessor::FrequencyOf (eq.getParameter (12))), 12.0, 1.5);
}

TEST (EqualizerTest, ControlsTextsAndState)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // The third case is 0.003 * 19980 + 20 = 79.94 Hz; the fourth is 0.05 * 19980 + 20 = 1019 Hz,
    // which one decimal shows as 1.0kHz.
    for (const Case& c : { Case { 1.0f, "20.0kHz" }, Case { 0.0f, "20.0Hz" }, Case { 60.0f / 20000.0f, "79.9Hz" },
                           Case { 1000.0f / 20000.0f, "1.0kHz" } })
        EXPECT_EQ (CEQProcessor::FrequencyText (c.value), c.text);

    CEQProcessor eq;
    eq.setParameter (4, 0.9f);
    eq.setParameter (15, 0.3f); // ignored
    eq.setParameter (5, 3.0f);  // clamped
    EXPECT_FLOAT_EQ (eq.getParameter (4), 0.9f);
    EXPECT_FLOAT_EQ (eq.getParameter (5), 1.0f);
    EXPECT_EQ (eq.getParameter (15), 0.0f);
    juce::MemoryBlock saved;
    eq.getStateInformation (saved);
    CEQProcessor other;
    const auto before = Params (other);
    const auto foreign = StateOf ("<OutputSettings gain=\"0.1\" pan=\"0\"/>");
    other.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_EQ (Params (other), before);
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (Params (other), Params (eq));
    // an output processor ignores the equalizer's state
    COutputProcessor out;
    const auto gain = out.getParameter (0);
    out.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (out.getParameter (0), gain);
}

// A stored control that is not a number takes its default, one out of range is clamped.
TEST (EqualizerTest, StoredControlsAreKeptInRange)
{
    // Controls 2 and 4 are moved away from the values expected below, so a load that skipped them
    // would show.
    CEQProcessor eq;
    eq.setParameter (2, 0.2f);
    eq.setParameter (4, 0.9f);
    // 1e999 overflows a double to infinity and counts as not a number; 1e300 is still finite as a
    // double, though too large for a float, and must be clamped to 1.
    const auto state = StateOf ("<EQSettings p2=\"nan\" p4=\"1e999\" p5=\"1e300\" p8=\"-2\"/>");
    eq.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (eq.getParameter (2), 0.75f);
    EXPECT_FLOAT_EQ (eq.getParameter (4), 0.5f);
    EXPECT_FLOAT_EQ (eq.getParameter (5), 1.0f);
    EXPECT_FLOAT_EQ (eq.getParameter (8), 0.0f);
}

TEST (InsertEffectsTest, TheEngineAndTheInternalFormatMakeThemByName)
{
    // The engine lives in an inner scope, so its destructor has run before the global gets its old
    // value back.
    auto* saved = gAudioEngine;
    {
        CAudioEngine engine;
        ASSERT_EQ (engine.CreateScoreGraph(), 0);
        EXPECT_EQ (engine.GetPluginName (engine.CreateEffectNode (2000), false), "Reverb");
        EXPECT_EQ (engine.GetPluginName (engine.CreateEffectNode (2001), false), "Equalizer");
        for (const char* category : { "Internal Equalizer", "Synth", "" })
        {
            // Category and id are changed while the name stays, so neither may decide which
            // processor is made.
            auto d = CEQProcessor::Describe();
            d.category = category;
            d.uniqueId = 5;
            juce::String error;
            auto made = engine.GetFormatManager().createPluginInstance (d, kRate, kBlock, error);
            ASSERT_NE (made, nullptr) << error;
            EXPECT_NE (dynamic_cast<CEQProcessor*> (made.get()), nullptr);
        }
        InternalPluginFormat format;
        // Names are matched with their case.
        EXPECT_EQ (format.CreateByName ("equalizer"), nullptr);
        EXPECT_NE (dynamic_cast<CReverbProcessor*> (format.CreateByName ("Reverb").get()), nullptr);
    }
    gAudioEngine = saved;
}

TEST (InsertEffectsTest, EditorsShowAndSetTheControls)
{
    CReverbProcessor r;
    // createEditor hands over ownership. The editor is declared after its processor and so is
    // destroyed before it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (r.createEditor());
    auto* reverb = dynamic_cast<CReverbComponent*> (editor.get());
    ASSERT_NE (reverb, nullptr);
    EXPECT_EQ (editor->getWidth(), 350);
    EXPECT_EQ (editor->getHeight(), 370);
    EXPECT_EQ (reverb->m_preset.getButtonText(), "Large Chamber");
    EXPECT_EQ (CReverbComponent::PresetNameFor (0.0), "Small Room");
    EXPECT_EQ (CReverbComponent::PresetNameFor (1.0), "Cathedral");
    // Slider and parameter numbers differ here: slider 2 sets parameter 4. The synchronous
    // notification reaches the processor before setValue returns, so the next line can check it.
    reverb->m_sliders[2].setValue (0.25, juce::sendNotificationSync); // stereo width
    EXPECT_FLOAT_EQ (r.getParameter (4), 0.25f);
    SavePicture (*editor, "reverb-editor.png");

    CEQProcessor eq;
    std::unique_ptr<juce::AudioProcessorEditor> eqEditor (eq.createEditor());
    auto* bands = dynamic_cast<CEQComponent*> (eqEditor.get());
    ASSERT_NE (bands, nullptr);
    EXPECT_EQ (eqEditor->getWidth(), 460);
    EXPECT_EQ (eqEditor->getHeight(), 332);
    bands->m_knobs[7].setValue (0.2, juce::sendNotificationSync); // low shelf Q
    EXPECT_FLOAT_EQ (eq.getParameter (7), 0.2f);
    SavePicture (*eqEditor, "equalizer-editor.png");
}

// The ignored warnings cover getParameter, setParameter and their kin, which JUCE marks as
// deprecated.
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
