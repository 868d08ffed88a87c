#pragma once
#include <juce_core/juce_core.h>

// The desktop's folder chooser (zenity or kdialog when installed) through the modal seam;
// an empty file when cancelled.
juce::File ChooseFolder (const juce::String& title, const juce::File& start);
