/*
 * Draws a chord frame enlarged and turns clicks on the picture into edits of that same frame.
 * Painting and clicking both run Layout first, so the picture and the hit test share one grid. An
 * edit ends in Changed, which repaints, updates the task and has the library set the chord's id
 * again. Without a frame there are no columns: clicks do nothing and only the background and
 * border are painted.
 */
#include "tasks/CFramePane.h"
#include "commands/ProgramDrawState.h"
#include <algorithm>
#include <cstring>
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CGuitarFrame.h"
#include "libraries/CGuitarLib.h"
#include "platform/CModalSeam.h"
#include "tasks/CScoreTask.h"

int CFramePane::NumColumns() const
{
    return m_pFrame == nullptr ? 0 : std::clamp<int> (m_pFrame->numStrings, 0, CGuitarFrame::kMaxStrings);
}

void CFramePane::Layout()
{
    const int w = getWidth(), h = getHeight();
    const int n = NumColumns();
    const int frets = m_pFrame != nullptr ? m_pFrame->numFrets : 0;
    // In a pane of 200 by 200 with six strings and four frets, the bottom line lies at 100 + 40 =
    // 140 and the top one at 60, and the strings run from x = 50 to 150.
    m_gridY = h / 2 + frets * 10;
    m_gridX = w / 2 - std::max (0, n - 1) * 10;
    for (int i = 0; i < CGuitarFrame::kMaxStrings; ++i)
        m_fingerRects[i] = i < n ? juce::Rectangle<int> (m_gridX + 20 * i - 6, m_gridY + 16, 16, 16) : juce::Rectangle<int>();
}

void CFramePane::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xFFEEEEEE));
    for (int k = 0; k < 2; ++k)
    {
        g.setColour (juce::Colours::white);
        g.drawHorizontalLine (k, (float) k, (float) (w - k));
        g.drawVerticalLine (k, (float) k, (float) (h - k));
        g.setColour (juce::Colours::black);
        g.drawHorizontalLine (h - 1 - k, (float) k, (float) (w - k));
        g.drawVerticalLine (w - 1 - k, (float) k, (float) (h - k));
    }
    if (m_pFrame == nullptr)
        return;
    Layout();
    const int n = NumColumns();
    CGuitarFrame& f = *m_pFrame;
    if (gArtist != nullptr)
    {
        // drawn as a frame always shown, without its fingering (the boxes below show it) and
        // at 400 % whatever the large-frames option says
        const uint8_t alwaysShow = f.alwaysShow, numStrings = f.numStrings;
        uint8_t fingers[16];
        std::memcpy (fingers, f.fingerPos, sizeof (fingers));
        std::memset (f.fingerPos, 0, sizeof (f.fingerPos));
        f.alwaysShow = 1;
        f.numStrings = (uint8_t) n;
        juce::Graphics* previous = gArtist->GetGraphics();
        gArtist->SetGraphics (&g);
        gArtist->PushFont();
        gArtist->SetColour (juce::Colours::black);
        int pos[2] = { w / 2, m_gridY };
        // With large chords on, 320 is passed, and the option's factor of 1.25 brings it back to
        // 400.
        f.DrawFrame (PreviewDrawContext(), pos, 0, false, 0, gDocManager.GetLargeChords() ? 400.0f / 1.25f : 400.0f);
        gArtist->PopFont();
        gArtist->SetGraphics (previous);
        // The edited frame itself was altered for the drawing, not a copy. Its fingering must be
        // back before the boxes below read it, and leaving early above this point would lose it.
        std::memcpy (f.fingerPos, fingers, sizeof (fingers));
        f.alwaysShow = alwaysShow;
        f.numStrings = numStrings;
    }
    g.setFont (14.0f);
    for (int i = 0; i < n; ++i)
    {
        const auto& r = m_fingerRects[i];
        g.setColour (juce::Colours::grey.withAlpha (0.4f));
        g.fillRect (r);
        g.setColour (juce::Colours::black);
        g.drawRect (r, 1);
        const int v = f.fingerPos[i];
        // The stored value is one more than the digit shown: 1 reads "0", 5 reads "4". 6 stands
        // for "T", and 0 leaves the box empty.
        if (v >= 1 && v <= 6)
            g.drawText (v == 6 ? juce::String ("T") : juce::String (v - 1), r, juce::Justification::centred);
    }
}

void CFramePane::mouseDown (const juce::MouseEvent& e) { Click (e.x, e.y, e.mods.isShiftDown()); }

void CFramePane::Click (int x, int y, bool shift)
{
    const int n = NumColumns();
    if (n == 0)
        return;
    Layout();
    CGuitarFrame& f = *m_pFrame;
    const int frets = f.numFrets;
    for (int i = 0; i < n; ++i)
    {
        if (m_fingerRects[i].contains (x, y))
        {
            juce::PopupMenu menu;
            InitPopupMenu (&menu);
            const char* items[7] = { "None", "0", "1", "2", "3", "4", "T" };
            for (int k = 0; k < 7; ++k)
                menu.addItem (k + 1, k == 0 ? TRANS (items[k]) : juce::String (items[k]), true, f.fingerPos[i] == k);
            // Menu ids start at 1 because JUCE returns 0 for a dismissed menu. The id less one is
            // the stored value, so id 7 stores 6, the "T".
            const int chosen = CModalSeam::PopupMenu (menu);
            if (chosen < 1 || chosen > 7)
                return;
            f.fingerPos[i] = (uint8_t) (chosen - 1);
            Changed();
            return;
        }
        // A string owns the 10 pixels to its left and the 9 to its right, so neighbouring columns
        // never both take a click.
        const int c = m_gridX + 20 * i;
        if (x < c - 10 || x >= c + 10)
            continue;
        // Row 0 is the strip of 20 pixels above the top line. With the top at 60, y = 45 gives row
        // 0 and y = 65 gives row 1; a click below the last fret finds no row.
        const int top = m_gridY - frets * 20;
        int row = -1;
        for (int r = 0; r <= frets && row < 0; ++r)
            if (y >= top - 20 + 20 * r && y < top + 20 * r)
                row = r;
        if (row < 0)
            continue;
        // Frets and barres are stored from the rightmost string, fingering from the leftmost: with
        // six strings, column 0 edits fretPos[5] but fingerPos[0].
        const int s = n - 1 - i;
        // Clicks above the grid cycle 0, -1, -2 and back to 0; a string holding a dot goes to 0
        // first.
        if (row == 0)
            f.fretPos[s] = (int8_t) (f.fretPos[s] == 0 ? -1 : f.fretPos[s] == -1 ? -2 : 0);
        else
            f.fretPos[s] = (int8_t) row;
        // A click without shift, or in row 0, also clears a barre the string had.
        f.barre[s] = (uint8_t) (shift && row >= 1 ? row : 0);
        Changed();
        return;
    }
}

void CFramePane::Changed()
{
    repaint();
    if (m_pTask != nullptr)
        m_pTask->Update();
    gGuitarLib.SetChordUniqueId (*m_pFrame);
}
