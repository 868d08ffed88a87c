#include "panels/CAcciBox.h"
#include "commands/CurrentRecords.h"
#include "controls/CTheme.h"
#include "panels/InspectorDrawing.h"
#include "score/CScore.h"

void CAcciBox::paint (juce::Graphics& g)
{
    CCheckBox::paint (g);
    if (gActiveScore == nullptr)
        return;
    const juce::String first = m_flag == 9 ? "6" : "7", second = m_flag == 9 ? "6" : "5";
    const juce::Font text = CTheme::UIFont (15.0f);
    g.setColour (CTheme::Colour (15));
    g.setFont (text);
    g.drawSingleLineText (first, 18, 13);
    const int w1 = text.getStringWidth (first);
    g.setFont (InspectorMusicFont (20.0f));
    DrawMusicChar (g, 0xE262, (float) w1 + 22, 7.0f);
    g.setFont (text);
    const juce::String to = TRANS ("to");
    g.drawSingleLineText (to, w1 + 32, 13);
    const int w2 = text.getStringWidth (to);
    g.drawSingleLineText (second, w1 + w2 + 34, 13);
    const int w3 = text.getStringWidth (second);
    const int n = w1 + w2 + w3 + 36;
    g.setFont (InspectorMusicFont (20.0f));
    DrawMusicChar (g, 0xE260, (float) n, 8.0f);
    g.setFont (text);
    g.drawSingleLineText (TRANS ("Enharmonic"), n + 10, 13);
}
