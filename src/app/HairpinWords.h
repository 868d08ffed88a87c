#pragma once
#include <juce_core/juce_core.h>

// The words a written crescendo and decrescendo get when the pencil places them; the main
// view gives them their values when it is built.
extern juce::String gCrescendoWord;
extern juce::String gDecrescendoWord;
