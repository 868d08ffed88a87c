/*
 * Shows the drum map as a row of noteheads on a staff and lets the mouse move them up and down. A
 * press selects the entry in the inspector's m_curDrumPart, and the drag that follows moves that
 * entry whatever column the pointer reaches. EntryAt and StaffPosAt turn pixels into entry and
 * position; paint uses the same 24-pixel and 4-pixel steps the other way, so the two must change
 * together.
 */
#include "panels/CDrumStaff.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "drawing/SymbolTables.h"
#include "panels/CTrackInfoPanel.h"
#include "panels/CTrackInfoTask.h"
#include "panels/InspectorDrawing.h"
#include "score/CScore.h"
#include "score/CTrack.h"

int CDrumStaff::EntryAt (int x)
{
    // Needed before the division, which rounds towards zero: x = 10 would give -10 / 24 = 0 and
    // hit the first entry. x = 68 gives 48 / 24 = 2.
    if (x < 20)
        return -1;
    const int entry = (x - 20) / 24;
    return entry < CTrack::kNumDrumParts ? entry : -1;
}

int CDrumStaff::StaffPosAt (int y, int height)
{
    // Positions count upwards from the middle line, 4 pixels each, and stay within -10 to 10. With
    // height 100, y = 30 gives d = 20 and position 5; y = 0 gives d = 50 and so 10; y = 100 gives
    // -12, raised to -10.
    const int d = height / 2 - y;
    const int pos = d < 44 ? d / 4 : 10;
    return juce::jmax (-10, pos);
}

void CDrumStaff::paint (juce::Graphics& g)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    // The clip keeps the drawing 2 pixels inside the parent's edges when the staff is scrolled.
    if (auto* parent = getParentComponent())
        g.reduceClipRegion (getLocalArea (parent, parent->getLocalBounds().reduced (2)));
    const int W = getWidth(), H = getHeight();
    g.setColour (gPrefs.m_themeIndex != 0 ? juce::Colour (0xffe0e0e0) : juce::Colour (0xffb0b0b0));
    g.fillRect (2, 2, W - 4, H - 2);
    g.setColour (juce::Colours::black);
    for (int line = -2; line <= 2; ++line)
        g.fillRect (10.0f, (float) (H / 2 + 8 * line), (float) W - 20, 0.75f);
    // The empty staff is already drawn at this point, so it also shows without a track.
    CTrack* t = s->IsEmpty() ? nullptr : gDocManager.GetCurrentTrack();
    if (t == nullptr || gTrackInfoPanel == nullptr)
        return;
    g.setFont (InspectorMusicFont (24.0f));
    for (int i = 0; i < CTrack::kNumDrumParts; ++i)
    {
        const int x = 24 + 24 * i, y = H / 2 - 4 * t->GetDrumStaffPos (i);
        const int head = t->GetDrumHead (i);
        juce::Colour c = juce::Colours::black;
        // The current entry is red, in a softer shade for notehead 1.
        if (i == gTrackInfoPanel->m_curDrumPart)
            c = head == 1 ? juce::Colour (0xffcd5c5c) : juce::Colour (0xffff0000);
        g.setColour (c);
        DrawMusicChar (g, GetNoteheadGlyph (head, false, true), (float) x, (float) y);
        // The outer staff lines are 16 pixels from the middle, so the first leger line is at 24.
        // Position 6 gets one line, position 7 still one, position 8 two. The second loop does the
        // same below the staff.
        for (int ly = H / 2 - 24; ly >= y; ly -= 8)
            g.drawHorizontalLine (ly, (float) x - 4, (float) x + 11);
        for (int ly = H / 2 + 24; ly <= y; ly += 8)
            g.drawHorizontalLine (ly, (float) x - 4, (float) x + 11);
    }
}

void CDrumStaff::mouseDown (const juce::MouseEvent& e)
{
    // The press only arms the flag; the undo step waits for the first drag event, so a plain click
    // adds none.
    m_bFirstDrag = true;
    SaveModifierKeys (e.mods);
    const int entry = EntryAt (e.x);
    // A press outside the entries keeps the current one.
    if (entry >= 0 && gTrackInfoPanel != nullptr)
        gTrackInfoPanel->m_curDrumPart = entry;
    if (gTrackInfoPanel != nullptr)
        gTrackInfoPanel->m_drumPanel.repaint();
    repaint();
}

void CDrumStaff::mouseDrag (const juce::MouseEvent& e)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty() || gTrackInfoPanel == nullptr)
        return;
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    const int pos = StaffPosAt (e.y, getHeight());
    const int entry = gTrackInfoPanel->m_curDrumPart;
    if (m_bFirstDrag)
    {
        // The undo step has to begin before the first change of the position; later events of the
        // gesture belong to the same step.
        BeginTrackEdit (true, entry);
        m_bFirstDrag = false;
    }
    t->SetDrumStaffPos (ProgramLayoutContext (t->m_pScore), entry, pos);
    // When a part is shown, the main score's track of the same index gets the same position, so
    // the two stay alike.
    if (gActiveScore != gMainScore)
        if (CTrack* main = gDocManager.GetMainTrack (gDocManager.GetCurrentTrackIndex()))
            main->SetDrumStaffPos (ProgramLayoutContext (main->m_pScore), entry, pos);
    gDocManager.Repaint (true);
    repaint();
}
