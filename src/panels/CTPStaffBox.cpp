/*
 * Draws an example staff from the current track's line map and the Show page's boxes, and turns
 * clicks on the line markers into edits of that map. paint stores the marker rectangles in
 * m_lineCells and mouseDown tests the click against them, so a click can only match markers from
 * an earlier paint. An edit goes to the shown track and also to the main score's track when that
 * is a different object.
 */
#include "panels/CTPStaffBox.h"
#include "commands/CurrentRecords.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "panels/CTrackInfoPanel.h"
#include "panels/InspectorDrawing.h"
#include "score/CScore.h"
#include "score/CTrack.h"

namespace
{
// The Show page's box of a show flag, as it stands now.
bool PreviewShows (int flag)
{
    // A missing panel or box counts as switched off, so the preview can be painted while either is
    // absent.
    return gTrackInfoPanel != nullptr && gTrackInfoPanel->m_showBoxes[flag] != nullptr
           && gTrackInfoPanel->m_showBoxes[flag]->getToggleState();
}
} // namespace

void CTPStaffBox::paint (juce::Graphics& g)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    const int W = getWidth(), H = getHeight();
    g.fillAll (gPrefs.m_themeIndex != 0 ? juce::Colour (0xffe0e0e0) : juce::Colour (0xffb0b0b0));
    g.setColour (juce::Colours::black);
    g.fillRect (0, 0, W, 2);
    g.fillRect (0, 0, 2, H);
    g.setColour (juce::Colours::white);
    g.fillRect (0, H - 2, W, 2);
    g.fillRect (W - 2, 0, 2, H);
    // Without a track the map stays 0: the markers are then drawn as outlines and the example
    // appears without staff lines.
    CTrack* t = s->IsEmpty() ? nullptr : gDocManager.GetCurrentTrack();
    const int map = t != nullptr ? t->m_lineMap : 0;
    g.setColour (juce::Colours::black);
    int first = -1, last = -1, count = 0;
    for (int k = 0; k < 16; ++k)
    {
        m_lineCells[k] = MarkerBounds (k);
        // Bit 15 belongs to the top marker. A line runs through the middle of its marker: marker 7
        // starts at y 63 and is 6 high, so its line lies at y 66.
        if ((map & (0x8000 >> k)) != 0)
        {
            g.fillRect (m_lineCells[k]);
            const int y = 10 + 8 * k;
            g.drawHorizontalLine (y, 20.0f, (float) W - 20);
            first = first < 0 ? y : first;
            last = y;
            ++count;
        }
        else
            g.drawRect (m_lineCells[k], 1);
    }
    g.setFont (InspectorMusicFont (24.0f));
    if (PreviewShows (1))
        DrawMusicChar (g, 0xE050, 25.0f, 75.0f);
    // The bar lines span the first to the last staff line. A single line gets 12 pixels either
    // way, so one at y 66 gives 54 to 78, the same as the default for no lines.
    int top = 54, bottom = 78;
    if (count == 1)
        top = first - 12, bottom = first + 12;
    else if (count > 1)
        top = first, bottom = last;
    juce::Path arrow;
    arrow.addArrow ({ 4.0f, 66.0f, 18.0f, 66.0f }, 1.0f, 6.0f, 6.0f);
    g.fillPath (arrow);
    const int B = (W - 32) / 2;
    if (PreviewShows (0))
        for (int x : { 20, B + 20, W - 20 })
            g.drawVerticalLine (x, (float) top, (float) bottom);
    int meterX = 50;
    if (PreviewShows (3))
    {
        DrawMusicChar (g, 0xE262, 50.0f, 50.0f);
        DrawMusicChar (g, 0xE262, 60.0f, 62.0f);
        meterX = 72;
    }
    if (PreviewShows (4))
    {
        DrawMusicChar (g, 0xE084, (float) meterX, 58.0f);
        DrawMusicChar (g, 0xE084, (float) meterX, 74.0f);
    }
    if (PreviewShows (5))
        DrawMusicChar (g, 0xE4E3, (float) B - 10, 66.0f);
    DrawMusicChar (g, 0xE0A4, (float) B + 28, 90.0f);
    DrawMusicChar (g, 0xE0A4, (float) B + 48, 82.0f);
    if (PreviewShows (2))
        g.drawHorizontalLine (90, (float) B + 24, (float) B + 41);
    DrawMusicChar (g, 0xE4E5, (float) B + 70, 66.0f);
    DrawMusicChar (g, 0xE4E4, (float) B + 96, 66.0f);
    // With box 6 on, both stems end at y 56 and the beam is level; with it off the left stem ends
    // at 64, so the beam rises to the right.
    const int slant = PreviewShows (6) ? 0 : 1;
    g.drawVerticalLine (B + 37, (float) (56 + 8 * slant), 90.0f);
    g.drawVerticalLine (B + 57, 56.0f, 82.0f);
    for (int i = 0; i < 4; ++i)
        g.drawLine ((float) B + 37, (float) (56 + 8 * slant + i), (float) B + 58, (float) (56 + i), 1.0f);
}

void CTPStaffBox::mouseDown (const juce::MouseEvent& e)
{
    SaveModifierKeys (e.mods);
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    int map = t->m_lineMap;
    for (int k = 0; k < 16; ++k)
        if (m_lineCells[k].contains (e.getPosition()))
            map ^= 0x8000 >> k;
    // Compared before SetLineMap runs, so it tells whether the click hit a marker. A click
    // elsewhere leaves the main score's modified flags alone.
    const bool changed = map != t->m_lineMap;
    // written straight into the track (no undo step), in the main score too
    CTrack* main = gDocManager.GetMainTrack (gDocManager.GetCurrentTrackIndex());
    t->SetLineMap ((uint16_t) map, true);
    if (main != nullptr && main != t)
        main->SetLineMap ((uint16_t) map, true);
    if (changed)
    {
        if (gMainScore != nullptr)
        {
            gMainScore->m_bModified = true;
            gMainScore->m_bAutoSaveDirty = true;
        }
        gDocManager.Repaint (false);
    }
    repaint();
}
