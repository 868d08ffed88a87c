/*
 * Draws the labelled bands above the track list and lets the user choose which of them are shown.
 * The choice lives in five global switches, reached through one table that painting, the menu and
 * its result handling share. A click in the corner builds the menu, ApplyMenuResult turns the
 * chosen id into a switch or a row height, and a changed switch is followed by a new main view
 * layout and a repaint. paint also records where the "+" lies, and the mouse handlers test against
 * that rectangle.
 */
#include "views/linear/CTrackListHeader.h"
#include "commands/CurrentRecords.h"
#include "app/Helpers.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "controls/CTheme.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "views/CMainView.h"
#include "views/linear/CTrackDataHeader.h"
#include "views/linear/CTrackList.h"
#include "views/linear/LinearBars.h"

namespace
{
// The order here is a contract: the labels in paint, the menu texts and the ids 2 to 6 all use the
// same index, and paint treats index 0 as the Markers row.
bool* const kRowSwitches[5] = { &gShowMarkers, &gShowTempos, &gShowMeters, &gShowKeys, &gShowRepeats };

void SetAllRows (bool on)
{
    for (bool* b : kRowSwitches)
        *b = on;
}

// Calls resized() directly because the main view's own size has not changed, so JUCE would not lay
// it out again by itself.
void RelayoutMainView()
{
    if (gMainView != nullptr)
        gMainView->resized();
}
} // namespace

CTrackListHeader::CTrackListHeader()
{
    setName ("Track List Header");
    addAndMakeVisible (m_insertBox);
    addAndMakeVisible (m_deleteBox);
    m_insertBox.addListener (this);
    m_deleteBox.addListener (this);
    m_insertBox.setBounds (19, 2, 15, 15);
    m_deleteBox.setBounds (2, 2, 15, 15);
}

void CTrackListHeader::resized()
{
    // Set at layout time, so the texts are looked up again in the current translation whenever the
    // header is resized.
    m_insertBox.setTooltip (TRANS ("Insert track"));
    m_deleteBox.setTooltip (TRANS ("Delete selected track"));
}

void CTrackListHeader::buttonClicked (juce::Button*)
{
    if (gMainView != nullptr)
        gMainView->repaint();
}

// The title and a second band fill the top 40 pixels; ruler rows follow at 22 pixels each.
void CTrackListHeader::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    g.fillAll (LinearDarker (CTheme::Colour (1), 0.1f));
    const juce::Colour T = CTheme::Colour (57);
    g.setGradientFill (juce::ColourGradient (T, 0.0f, 0.0f, LinearDarker (T, 0.3f), 0.0f, 20.0f, false));
    g.fillRect (0, 0, W, 20);
    g.setGradientFill (juce::ColourGradient (LinearBrighter (T, 0.4f), 0.0f, -10.0f, T, 0.0f, 40.0f, false));
    g.fillRect (0, 20, W, 20);
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine (19, 0.0f, (float) W);
    g.drawHorizontalLine (H - 1, 0.0f, (float) W);
    g.setColour (LinearDarker (juce::Colour (0xff808080), 0.25f));
    g.drawVerticalLine (W - 1, 20.0f, (float) H);

    g.setColour (juce::Colour (0xffd3d3d3));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawSingleLineText (TRANS ("Tracks"), W / 2, 14, juce::Justification::horizontallyCentred);
    g.setColour (LinearDarker (CTheme::Colour (15), 0.25f));
    DrawTriangle (g, W - 10, 8, 10, 6, false);
    const juce::Colour rule = LinearDarker (juce::Colour (0xff808080), 0.5f).withAlpha (0.75f);
    g.setColour (rule);
    g.drawHorizontalLine (40, 0.0f, (float) W);

    static const char* const labels[5] = { "Markers", "Tempo Markings", "Time Signatures", "Key Signatures", "Repeats" };
    int k = 0;
    m_hitPointRect = {};
    for (int row = 0; row < 5; ++row)
    {
        // k counts shown rows, so a hidden one leaves no gap. With Markers and Repeats alone
        // switched on, Repeats has k = 1 and its label's baseline is at 78.
        if (! *kRowSwitches[row])
            continue;
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.setColour (juce::Colour (0xffb0b0b0));
        g.drawSingleLineText (TRANS (labels[row]), 4, 56 + 22 * k);
        g.setColour (juce::Colours::black);
        g.drawHorizontalLine (61 + 22 * k, 0.0f, (float) W);
        g.setColour (rule);
        g.drawHorizontalLine (62 + 22 * k, 0.0f, (float) W);
        if (row == 0)
        {
            g.setColour (juce::Colour (0xff555555));
            g.fillRect (W - 15, 46, 12, 12);
            g.setColour (juce::Colour (0xffc0c0c0));
            g.drawSingleLineText ("+", W - 12, 56);
            // Markers is the first row whenever it is shown, so the fixed y of 46 holds. With the
            // row hidden the rectangle stays empty.
            m_hitPointRect = { W - 15, 46, 12, 12 };
        }
        ++k;
    }
}

// The switch is tested as well as the rectangle, which keeps its old place until the next paint.
// An empty text clears the tooltip.
void CTrackListHeader::mouseMove (const juce::MouseEvent& e)
{
    setTooltip (gShowMarkers && m_hitPointRect.contains (e.getPosition()) ? TRANS ("Add Hit Point") : juce::String());
}

// Ids 2 to 6 map to table index id - 2, so 4 flips the time signatures. A row height is its own id
// and must be a multiple of ten. An id of 0, JUCE's result for a dismissed menu, changes nothing
// and returns false.
bool CTrackListHeader::ApplyMenuResult (int id)
{
    if (id == 1000 || id == 2000)
        SetAllRows (id == 1000);
    else if (id >= 2 && id <= 6)
        *kRowSwitches[id - 2] = ! *kRowSwitches[id - 2];
    else if (id >= 20 && id <= 80 && id % 10 == 0)
    {
        if (m_trackList != nullptr)
            m_trackList->SetTrackHeight (id);
        // Row heights leave early because the ruler rows, and with them this header's layout, are
        // unchanged.
        return true;
    }
    else
        return false;
    RelayoutMainView();
    repaint();
    return true;
}

void CTrackListHeader::mouseDown (const juce::MouseEvent& e)
{
    const int W = getWidth();
    if (gShowMarkers && m_hitPointRect.contains (e.getPosition()))
    {
        CScore* main = gMainScore;
        if (main != nullptr && gActiveScore != nullptr)
        {
            // The cursor's bar and clock come from the active score, but the main score turns them
            // into the time of the hit point.
            const TScoreCursor& c = gActiveScore->GetCursor();
            gDocManager.SetHitPoint (main->GetTimeAt (c.m_bar, (int) c.m_clock));
        }
        RelayoutMainView();
        repaint();
        return;
    }
    // The menu corner is the rightmost 14 pixels of the top 15.
    if (e.x <= W - 15 || e.y > 14)
        return;
    // Ctrl+Alt is a shortcut past the menu: it shows all rows, or hides them all with Shift added.
    if (e.mods.isCtrlDown() && e.mods.isAltDown())
    {
        SetAllRows (! e.mods.isShiftDown());
        RelayoutMainView();
        repaint();
        return;
    }
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.addItem (1000, TRANS ("Show All Markers"));
    menu.addItem (2000, TRANS ("Hide All Markers"));
    menu.addSeparator();
    static const char* const shows[5] = { "Show Markers", "Show Tempo Markings", "Show Time Signatures", "Show Key Signatures",
                                          "Show Repeats" };
    for (int i = 0; i < 5; ++i)
        menu.addItem (2 + i, TRANS (shows[i]), true, *kRowSwitches[i]);
    menu.addSeparator();
    // The current height is ticked just when it equals an entry, so the default of 44 ticks none.
    const int rowHeight = m_trackList != nullptr ? m_trackList->m_rowHeight : 44;
    for (int h = 20; h <= 80; h += 10)
        menu.addItem (h, TRANS ("Set Track Height") + " (" + juce::String (h) + ")", true, rowHeight == h);
    ApplyMenuResult (CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (this)));
}
