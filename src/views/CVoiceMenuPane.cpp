/*
 * Chooses the caption at paint time from the active score's cursor, then lets the base class draw
 * it.
 */
#include "views/CVoiceMenuPane.h"
#include "commands/CurrentRecords.h"
#include "score/CScore.h"

void CVoiceMenuPane::paint (juce::Graphics& g)
{
    // No score also reads as "All". Voices count from 0, so m_voice 0 shows as 1.
    if (gActiveScore == nullptr || gActiveScore->GetCursor().m_bAllVoices != 0)
        setButtonText (TRANS ("All"));
    else
        setButtonText (TRANS ("Voice") + juce::String::formatted (" %d", gActiveScore->GetCursor().m_voice + 1));
    CMenuButton::paint (g);
}
