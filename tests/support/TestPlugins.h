#pragma once
// The test VST3 plug-ins "KT Sine" (an instrument without an editor) and "KT Gain" (an effect
// with its own editor and a "Gain" parameter), as the engine's format manager describes them.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include "TestPaths.h"
#include "audio/CAudioEngine.h"

namespace testplugins
{
inline juce::File Folder() { return juce::File (KESTRUNE_TEST_PLUGINS_DIR); }
inline juce::File Bundle (const char* name) { return Folder().getChildFile (juce::String (name) + ".vst3"); }

// The description of one bundle through the engine's VST3 format; an empty one when it fails.
inline juce::PluginDescription Describe (CAudioEngine& engine, const char* name)
{
    for (auto* f : engine.GetFormatManager().getFormats())
        if (f->getName() == "VST3")
        {
            juce::OwnedArray<juce::PluginDescription> found;
            f->findAllTypesForFile (found, Bundle (name).getFullPathName());
            if (! found.isEmpty())
                return *found[0];
        }
    return {};
}

// Both in the engine's known list, KT Sine first; false when either cannot be described.
inline bool AddToKnownList (CAudioEngine& engine)
{
    const auto sine = Describe (engine, "KT Sine"), gain = Describe (engine, "KT Gain");
    if (sine.name != "KT Sine" || gain.name != "KT Gain")
        return false;
    engine.GetKnownPlugins().addType (sine);
    engine.GetKnownPlugins().addType (gain);
    return true;
}

// Index of the entry named so in the known list; -1 when none.
inline int KnownIndexOf (CAudioEngine& engine, const juce::String& name)
{
    const auto types = engine.GetKnownPlugins().getTypes();
    for (int i = 0; i < types.size(); ++i)
        if (types[i].name == name)
            return i;
    return -1;
}

// A saved score document's XML (the file is zlib-compressed); null when it does not read.
inline std::unique_ptr<juce::XmlElement> ReadScoreXml (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::GZIPDecompressorInputStream unzipped (&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
    return juce::parseXML (unzipped.readEntireStreamAsString());
}

// Every "FILTER" of a score document's engine that names KT Sine is Test Maker's VST3 with a
// state kept; gives how many there are (-1 when the document has no engine nodes).
inline int CheckKtSineFilters (const juce::XmlElement& score)
{
    const auto* engine = score.getChildByName ("AudioEngine");
    const auto* nodes = engine != nullptr ? engine->getChildByName ("NODES") : nullptr;
    if (nodes == nullptr)
        return -1;
    int filters = 0;
    for (auto* filter : nodes->getChildWithTagNameIterator ("FILTER"))
        if (auto* plugin = filter->getChildByName ("PLUGIN"); plugin != nullptr && plugin->getStringAttribute ("name") == "KT Sine")
        {
            ++filters;
            EXPECT_EQ (plugin->getStringAttribute ("manufacturer"), "Test Maker");
            EXPECT_EQ (plugin->getStringAttribute ("format"), "VST3");
            const auto* state = filter->getChildByName ("STATE");
            EXPECT_TRUE (state != nullptr && state->getAllSubText().length() > 2) << "its state is kept";
        }
    return filters;
}
} // namespace testplugins
