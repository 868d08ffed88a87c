// Nodes made from entries of the known plug-in list: the instrument and effect choices of the
// device and insert menus count entries of their own kind and go through CreatePluginNode.
#include <gtest/gtest.h>
#include <vector>
#include "audio/CAudioEngine.h"
#include "audio/CEQProcessor.h"
#include "audio/CReverbProcessor.h"

TEST (KnownPluginNodeTest, InstrumentAndEffectChoicesMakeTheEntryOfTheirKind)
{
    auto* saved = gAudioEngine;
    {
        CAudioEngine engine;
        ASSERT_EQ (engine.CreateScoreGraph(), 0);
        auto& known = engine.GetKnownPlugins();
        auto eq = CEQProcessor::Describe(), synth = CEQProcessor::Describe(), reverb = CReverbProcessor::Describe();
        eq.isInstrument = reverb.isInstrument = false;
        synth.isInstrument = true; // an instrument entry between the two effects
        synth.uniqueId = 77;
        for (const auto& d : { eq, synth, reverb })
            ASSERT_TRUE (known.addType (d));
        ASSERT_EQ (known.getNumTypes(), 3);

        // the list keeps its own order: the expectations follow it
        const auto types = known.getTypes();
        std::vector<int> instruments, effects;
        for (int i = 0; i < types.size(); ++i)
            (types[i].isInstrument ? instruments : effects).push_back (i);
        ASSERT_EQ (instruments.size(), 1u);
        ASSERT_EQ (effects.size(), 2u);
        const auto nameOf = [&] (int i) { return types[i].name == reverb.name ? juce::String ("Reverb") : juce::String ("Equalizer"); };

        EXPECT_EQ (engine.KnownIndex (0, true), instruments[0]);
        EXPECT_EQ (engine.KnownIndex (1, true), -1);
        for (int n = 0; n < 2; ++n)
        {
            EXPECT_EQ (engine.KnownIndex (n, false), effects[(size_t) n]);
            EXPECT_EQ (engine.GetPluginName (engine.CreateEffectNode (n), false), nameOf (effects[(size_t) n]));
        }
        EXPECT_EQ (engine.GetPluginName (engine.CreateInstrumentNode (0), false), "Equalizer");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (engine.GetPluginName (engine.CreatePluginNode (i), false), nameOf (i));
        for (int bad : { -1, 3, 1000 })
            EXPECT_EQ (engine.CreatePluginNode (bad), -1) << bad;
        EXPECT_EQ (engine.CreateInstrumentNode (1), -1);
        EXPECT_EQ (engine.CreateEffectNode (2), -1);
    }
    gAudioEngine = saved;
}
