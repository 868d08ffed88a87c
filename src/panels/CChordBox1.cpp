#include "panels/CChordBox1.h"
#include "panels/CChordBox.h"
#include "panels/CChordPanel.h"

void CChordBox1::paint (juce::Graphics& g) { DrawChordPreview (g, getWidth(), getHeight(), gCurChordFrame); }
