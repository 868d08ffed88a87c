/*
 * Draws a menu item showing its number of grace notes as a string of music-font glyphs, marked
 * when it is the current count.
 */
#include "panels/tools/CGraceNotePane.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "app/ToolOptions.h"

void CGraceNotePane::paint (juce::Graphics& g)
{
    if (m_bHover)
        g.fillAll (juce::Colours::steelblue);
    juce::String text;
    if (m_numNotes == 1)
        text = juce::String::charToString ((juce::juce_wchar) 0xE1D7);
    else
    {
        // One opening glyph and a further one for each remaining note: 3 notes give 0xE1F0 and two
        // 0xE1F2.
        text = juce::String::charToString ((juce::juce_wchar) 0xE1F0);
        for (int i = 1; i < m_numNotes; ++i)
            text += juce::String::charToString ((juce::juce_wchar) 0xE1F2);
    }
    g.setFont (MakeFont (gFontNames, ShownMusicFont()));
    g.setColour (juce::Colours::white);
    // Measured after the font is set, since the width centres the text: 30 wide in an 80-wide item
    // starts at 25.
    const int w = g.getCurrentFont().getStringWidth (text);
    g.drawSingleLineText (text, getWidth() / 2 - w / 2, 18);
    if (m_numNotes == gGraceCount)
        g.drawSingleLineText (juce::String::charToString ((juce::juce_wchar) 0xE4CF), 4, 18);
    g.setColour (juce::Colours::silver);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
}

void CGraceNotePane::mouseEnter (const juce::MouseEvent&)
{
    m_bHover = true;
    repaint();
}

void CGraceNotePane::mouseExit (const juce::MouseEvent&)
{
    m_bHover = false;
    repaint();
}
