/*
 * Paints the pitch, voice and notehead settings of the drum-map entry chosen in the track
 * inspector, and gives the notehead menu its look. The panel keeps no copy of the entry:
 * m_curDrumPart selects it and the current track supplies the values at each repaint. The voice
 * cells' rectangles are set while painting, so they are empty until the first paint. CDrumLF reads
 * a menu item's text as a pair of glyph codes and draws those in the music font.
 */
#include "panels/CDrumPanel.h"
#include "app/TPreferences.h"
#include "commands/CurrentRecords.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"
#include "drawing/SymbolTables.h"
#include "items/CPitchUtil.h"
#include "panels/CTrackInfoPanel.h"
#include "panels/InspectorDrawing.h"
#include "score/CScore.h"
#include "score/CTrack.h"

void CDrumPanel::paint (juce::Graphics& g)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty() || gTrackInfoPanel == nullptr)
        return;
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    // The entry is an index into the track's drum map, not a pitch; the pitch is looked up from
    // it.
    const int entry = gTrackInfoPanel->m_curDrumPart;
    const int pitch = t->GetDrumPitch (entry);
    const juce::Font font = CTheme::UIFont (15.0f);
    g.setFont (font);
    g.setColour (CTheme::Colour (15));
    g.drawSingleLineText (TRANS ("Pitch") + ":", 4, 20);
    DrawButtonBackground (g, m_pitchCell.getX(), m_pitchCell.getY(), m_pitchCell.getWidth(), m_pitchCell.getHeight(), true,
                          false, false, false, true, false, false, false);
    juce::String text = gPitchUtil.GetPitchText (pitch, 0, 0, gPrefs.m_middleC);
    const juce::String drum = t->GetDrumName (pitch, 0);
    // A pitch without a drum name shows the pitch text alone, with no dash.
    if (drum.isNotEmpty())
        text += " - " + drum;
    g.setColour (CTheme::Colour (15));
    g.drawSingleLineText (text, 48, 19);
    g.drawSingleLineText (TRANS ("Voice") + ":", 40, 57, juce::Justification::right);
    const int voice = t->GetDrumPartVoice (entry);
    for (int i = 0; i < 8; ++i)
    {
        // The cells are 24 wide but 23 apart, so neighbours share a one-pixel border: cell 0
        // starts at 44, cell 1 at 67 and cell 7 at 205.
        m_voiceCells[i] = { 44 + 23 * i, 40, 24, 24 };
        // The first cell has no left neighbour and the last no right one, hence the tests i > 0
        // and i < 7 for the joined edges.
        DrawButtonBackground (g, m_voiceCells[i].getX(), 40, 24, 24, true, i == voice, false, false, true, i > 0, i < 7, false);
        g.setColour (i == voice ? juce::Colours::white : juce::Colours::black);
        // Voices count from 0 in the track and from 1 on screen.
        g.drawSingleLineText (juce::String (i + 1), m_voiceCells[i].getX() + 8, 56);
    }
    g.setColour (CTheme::Colour (15));
    g.drawSingleLineText (TRANS ("Head") + ":", 40, 95, juce::Justification::right);
    DrawButtonBackground (g, m_headCell.getX(), m_headCell.getY(), m_headCell.getWidth(), m_headCell.getHeight(), true, false,
                          false, false, true, false, false, false);
    const int head = t->GetDrumHead (entry);
    g.setColour (CTheme::Colour (15));
    g.drawFittedText (juce::String (head + 1), 48, 80, 42, 22, juce::Justification::centredLeft, 1);
    // The music font is set only after the number is drawn, as the digits need the text font.
    g.setFont (InspectorMusicFont (24.0f));
    const juce::String filled = juce::String::charToString ((juce::juce_wchar) GetNoteheadGlyph (head, false, true));
    const juce::String open = juce::String::charToString ((juce::juce_wchar) GetNoteheadGlyph (head, true, true));
    g.drawText (filled, 65, 72, 21, 30, juce::Justification::centredBottom, false);
    g.drawText (open, 86, 72, 21, 30, juce::Justification::centredBottom, false);
}

CDrumLF::CDrumLF()
{
    // The alpha byte is 0, so this background colour is fully transparent.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00ffffff));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, CTheme::Colour (3));
    setColour (juce::PopupMenu::textColourId, juce::Colours::white);
}

void CDrumLF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                 bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                 const juce::String&, const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The base class draws the background and highlight with empty text; passing the real text
    // would print the glyph codes in the menu's text font too.
    CLookAndFeel::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, {}, {}, icon, textColour);
    // Both characters are read below, so a shorter text stops here.
    if (isSeparator || text.length() < 2)
        return;
    g.setColour (juce::Colour (0xffc0c0c0).brighter (0.4f));
    g.setFont (InspectorMusicFont (24.0f));
    // For a 28-pixel item the baseline lies 15 pixels below its top.
    const int baseline = area.getY() + area.getHeight() - 13;
    DrawMusicChar (g, (int) text[0], (float) area.getX() + 16, (float) baseline);
    DrawMusicChar (g, (int) text[1], (float) area.getX() + 32, (float) baseline);
}

void CDrumLF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                         int& idealWidth, int& idealHeight)
{
    CLookAndFeel::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    // Set after the base call, which writes its own height; the width it worked out is kept.
    idealHeight = 28;
}
