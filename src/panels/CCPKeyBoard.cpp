#include "panels/CCPKeyBoard.h"
#include "panels/CChordPanel.h"

namespace
{
// True when a pitch of pitch class pc in octave (note / 12) sounds.
bool Sounds (const int* pitches, int n, int pc, int octave)
{
    for (int i = 0; i < n; ++i)
        if (pitches[i] >= 0 && pitches[i] % 12 == pc && pitches[i] / 12 == octave)
            return true;
    return false;
}
} // namespace

void CCPKeyBoard::paint (juce::Graphics& g)
{
    static const int whiteClasses[7] = { 0, 2, 4, 5, 7, 9, 11 };
    const int h = getHeight();
    const juce::Colour sky = juce::Colours::skyblue;
    g.fillAll (juce::Colours::white);
    int pitches[32] {};
    const int n = juce::jlimit (0, 16, gCurChordFrame.GetPitches (pitches));

    for (int k = 0; k < 21; ++k)
    {
        const int x = 11 * k;
        g.setColour (juce::Colours::black);
        g.drawRect (x, 0, 12, h - 1, 1);
        g.setColour (juce::Colours::grey);
        if (k <= 19)
            g.drawHorizontalLine (h - 3, (float) x + 10, (float) x + 13);
        g.drawHorizontalLine (1, (float) x + 1, (float) x + 11);
        if (Sounds (pitches, n, whiteClasses[k % 7], k / 7 + 4))
        {
            g.setColour (sky);
            g.fillEllipse ((float) x + 3, (float) (h - 10), 5.0f, 5.0f);
        }
    }
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine (h - 1, 0.0f, (float) getWidth());

    const int b = (int) (0.65 * h);
    int x = 0;
    for (int o = 0; o < 3; ++o)
        for (int pc = 0; pc < 12; ++pc)
        {
            const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
            if (black)
            {
                g.setColour (juce::Colours::black);
                g.fillRect (x + 8, 0, 7, b);
                g.setColour (juce::Colours::grey);
                g.drawVerticalLine (x + 9, 2.0f, (float) (b - 3));
                g.setColour (juce::Colours::lightgrey);
                g.drawLine ((float) x + 9, (float) (b - 2), (float) x + 15, (float) (b - 2));
                if (Sounds (pitches, n, pc, o + 4))
                {
                    g.setColour (sky);
                    g.fillEllipse ((float) x + 10, (float) (b - 10), 5.0f, 5.0f);
                }
                x += 11;
            }
            else if (pc == 4 || pc == 11)
                x += 11;
        }
}
