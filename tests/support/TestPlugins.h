#pragma once
// The test VST3 plug-ins "KT Sine" (an instrument without an editor) and "KT Gain" (an effect
// with its own editor and a "Gain" parameter), as the engine's format manager describes them.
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
} // namespace testplugins
