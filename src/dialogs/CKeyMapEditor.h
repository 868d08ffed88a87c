#pragma once
#include <juce_gui_extra/juce_gui_extra.h>

// The framework's key-mapping editor without the commands whose meaning follows the open
// documents (append score, recent scores, playback channel): a key bound to one of them would
// act on whatever document happens to hold that place.
class CKeyMapEditor : public juce::KeyMappingEditorComponent
{
public:
    explicit CKeyMapEditor (juce::KeyPressMappingSet& mappings) : juce::KeyMappingEditorComponent (mappings, false) {}
    bool shouldCommandBeIncluded (juce::CommandID id) override;
};
