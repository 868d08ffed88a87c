/*
 * Shows the library voicings of one chord as a grid of four columns and five rows, and lets the
 * user choose, edit, add, remove, reorder and drag them. Refill scans gGuitarLib for the chord
 * held in m_root, m_suffix, m_bass and m_tuning, storing library indexes in m_matches and the
 * chosen voicing in gCurChordFrame. Painting and mouse handling translate a cell number through
 * m_matches to reach a record. Those indexes go stale when the library changes, so Refill has to
 * run after a removal, addition or move.
 */
#include "panels/CChordView.h"
#include "commands/ProgramDrawState.h"
#include <cstring>
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "libraries/CGuitarLib.h"
#include "libraries/ChordNames.h"
#include "panels/CChordPanel.h"
#include "panels/CDragFrame.h"
#include "platform/CModalSeam.h"
#include "tasks/CGuitarFrameDlg.h"

// With bAddIfMissing, a chord without any voicing gets a new library record; otherwise the library
// is only read.
void CChordView::Refill (bool bAddIfMissing)
{
    m_numMatches = 0;
    m_matches.clear();
    bool copied = false;
    for (int i = 0; i < gGuitarLib.GetCount() && m_numMatches < kMaxMatches; ++i)
    {
        const CGuitarFrame* f = gGuitarLib.GetFrame (i);
        if (f == nullptr || f->tuning != m_tuning || f->root != m_root || f->type != m_suffix || f->bass != m_bass)
            continue;
        // m_selIndex counts matches, not library records: with 2, the third matching record
        // becomes the current chord.
        if (m_numMatches == m_selIndex)
        {
            gCurChordFrame = *f;
            copied = true;
        }
        m_matches.push_back (i);
        ++m_numMatches;
    }
    // The selection lies past the last match, so the current chord is built from the view's own
    // fields and carries a generated name.
    if (! copied)
    {
        gCurChordFrame.SetDefaults();
        gCurChordFrame.tuning = (uint8_t) m_tuning;
        gCurChordFrame.root = (uint8_t) m_root;
        gCurChordFrame.type = (uint8_t) m_suffix;
        gCurChordFrame.bass = (uint8_t) m_bass;
        // A tuning outside the table keeps the string count that SetDefaults gave.
        if (m_tuning >= 0 && m_tuning < kMaxTunings)
            gCurChordFrame.numStrings = (uint8_t) juce::jmin<int> (kMaxStrings, gGuitarLib.tunings[m_tuning].numStrings);
        juce::String name;
        BuildChordName (name, gGuitarLib, gCurChordFrame, nullptr);
        gCurChordFrame.SetText (name);
        if (m_numMatches == 0 && bAddIfMissing)
        {
            m_selIndex = 0;
            gGuitarLib.AddFrame (gCurChordFrame);
        }
    }
    // Spelling follows the global flags, overriding whatever the copied library record held.
    gCurChordFrame.enharmonic = gChordRootEnharmonic ? 1 : 0;
    gCurChordFrame.bassEnharmonic = gChordBassEnharmonic ? 1 : 0;
    if (gChordPanel != nullptr)
        gChordPanel->RepaintKeyboard();
}

juce::Rectangle<int> CChordView::CellRect (int i) const
{
    const int c = m_cellSize;
    // The 3 pixels skip the bevel, and the size c - 1 leaves one pixel for the grid line. With c =
    // 40, cell 5 (column 1, row 1) starts at 43, 43, just past the line at 42.
    return { 3 + (i % 4) * c, 3 + (i / 4) * c, c - 1, c - 1 };
}

// Returns -1 for a point on the bevel or a grid line, as well as outside the grid.
int CChordView::CellAt (juce::Point<int> p) const
{
    for (int i = 0; i < 20; ++i)
        if (CellRect (i).contains (p))
            return i;
    return -1;
}

void CChordView::paint (juce::Graphics& g)
{
    const int c = m_cellSize;
    g.fillAll (CTheme::Colour (26));
    const int w = getWidth(), h = getHeight();
    for (int k = 0; k < 3; ++k)
    {
        g.setColour (juce::Colours::grey);
        g.drawHorizontalLine (k, (float) k, (float) (w - k));
        g.drawVerticalLine (k, (float) k, (float) (h - k));
        g.setColour (juce::Colours::white);
        g.drawHorizontalLine (h - 1 - k, (float) k, (float) (w - k));
        g.drawVerticalLine (w - 1 - k, (float) k, (float) (h - k));
    }
    g.setColour (juce::Colours::grey);
    for (int k = 1; k <= 3; ++k)
        g.drawVerticalLine (2 + k * c, 3.0f, (float) (h - 3));
    for (int k = 1; k <= 4; ++k)
        g.drawHorizontalLine (2 + k * c, 3.0f, (float) (w - 3));
    if (gArtist == nullptr)
        return;

    // gArtist is shared, so its previous graphics context and font are put back at the end; a
    // return added between here and there would leave it pointing at a dead context.
    juce::Graphics* previous = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->PushFont();
    // Large chords divide the scale by 1.25, for example 125 to 100 or 150 to 120.
    const float scale = (gPrefs.m_bLargeTools != 0 ? 150.0f : 125.0f) / (gDocManager.GetLargeChords() ? 1.25f : 1.0f);
    // The frame is taken by value, so setting alwaysShow does not alter the library record.
    auto drawAt = [&] (CGuitarFrame frame, int cell, juce::Colour colour) {
        const int col = cell % 4, row = cell / 4;
        const int d = frame.startFret >= 9 ? -3 : frame.startFret >= 1 ? -1 : 3;
        frame.alwaysShow = 1;
        gArtist->SetColour (colour);
        int pos[2] = { col * c + (c - 1) / 2 + d, row * c + c - 8 };
        frame.DrawFrame (PreviewDrawContext(), pos, 0, true, 0, scale);
    };
    const int shown = juce::jmin (20, (int) m_numMatches);
    for (int i = 0; i < shown; ++i)
    {
        if (! g.getClipBounds().intersects (CellRect (i)))
            continue;
        if (i == m_selIndex)
        {
            g.setColour (CTheme::Colour (3));
            g.fillRect (CellRect (i));
        }
        if (const CGuitarFrame* f = gGuitarLib.GetFrame (m_matches[(size_t) i]))
            drawAt (*f, i, CTheme::Colour (18));
    }
    // Without matches the first cell shows the chord that Refill built, in black instead of the
    // theme colour.
    if (m_numMatches == 0)
    {
        if (m_selIndex == 0)
        {
            g.setColour (juce::Colours::lightgrey);
            g.fillRect (CellRect (0));
        }
        drawAt (gCurChordFrame, 0, juce::Colours::black);
    }
    gArtist->PopFont();
    gArtist->SetGraphics (previous);
}

void CChordView::mouseDown (const juce::MouseEvent& e)
{
    if (gDragFrame != nullptr)
        gDragFrame->setVisible (false);
    const int i = CellAt (e.getPosition());
    if (i < 0)
        return;
    // An empty cell can be selected too; gCurChordIndex is then -1.
    m_selIndex = i;
    gCurChordIndex = i < m_numMatches ? m_matches[(size_t) i] : -1;
    int chosen = 0;
    if (e.mods.isPopupMenu() && i < m_numMatches)
    {
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        menu.addItem (1, TRANS ("Edit Frame"));
        menu.addItem (2, TRANS ("Remove Frame"));
        chosen = CModalSeam::PopupMenu (menu);
        if (chosen == 0)
            return;
    }
    else if (! e.mods.isPopupMenu() && e.getNumberOfClicks() == 2)
        chosen = 1; // a double click edits the cell's voicing
    if (chosen == 1)
    {
        if (i < m_numMatches)
            EditFrame (gCurChordIndex, CellRect (i));
        else
            AddFrameAt (i);
    }
    else if (chosen == 2)
    {
        if (gCurChordIndex >= 0 && gCurChordIndex < gGuitarLib.GetCount())
        {
            gGuitarLib.DeleteItem (gCurChordIndex);
            gGuitarLib.SaveUserFile();
        }
    }
    else if (gDragFrame != nullptr)
    {
        // ready to be dragged out
        gDragFrame->setBounds (CellRect (i));
        if (const CGuitarFrame* f = i < m_numMatches ? gGuitarLib.GetFrame (m_matches[(size_t) i]) : nullptr)
            SetDragFrame (*f);
    }
    // Runs after every action above, so that m_matches and gCurChordFrame agree with the library
    // again.
    Refill (false);
    // a removed record shifts the library: the chosen cell's voicing is looked up again
    gCurChordIndex = m_selIndex >= 0 && m_selIndex < m_numMatches ? m_matches[(size_t) m_selIndex] : -1;
    repaint();
    if (auto* parent = getParentComponent())
        parent->repaint();
    gDocManager.ChangeSelectedFrame (gCurChordIndex);
}

void CChordView::EditFrame (int index, const juce::Rectangle<int>& cell)
{
    CGuitarFrame* f = index >= 0 ? gGuitarLib.GetFrame (index) : nullptr;
    if (f == nullptr)
        return;
    // The dialog works directly on the library record, so this copy is what shows afterwards
    // whether the file needs writing.
    const CGuitarFrame before (*f);
    // a library entry: no score, no undo
    if (! RunEditChordDlg (nullptr, f, localAreaToGlobal (cell)))
        return;
    // an edited entry counts as the user's own
    f->bDefault = 0;
    if (std::memcmp (f->Bytes(), before.Bytes(), CGuitarFrame::kLength) != 0)
        gGuitarLib.SaveUserFile();
}

void CChordView::AddFrameAt (int cell)
{
    CGuitarFrame frame;
    frame.SetDefaults();
    // The new voicing starts as the current chord, with only its identity, tuning and string count
    // filled in.
    frame.root = gCurChordFrame.root;
    frame.type = gCurChordFrame.type;
    frame.bass = gCurChordFrame.bass;
    frame.tuning = gCurChordFrame.tuning;
    frame.numStrings = gCurChordFrame.numStrings;
    if (! RunEditChordDlg (nullptr, &frame, localAreaToGlobal (CellRect (cell))))
        return;
    if (m_selIndex < m_numMatches)
        return;
    // Selects the position after the existing matches, whichever empty cell was clicked: with 3
    // voicings, a double click on cell 7 selects cell 3.
    m_selIndex = m_numMatches;
    gGuitarLib.SetChordUniqueId (frame);
    if (gGuitarLib.AddFrame (frame) != nullptr)
        gGuitarLib.SaveUserFile(); // a new voicing is kept at once
}

void CChordView::mouseDrag (const juce::MouseEvent& e) { StartFrameDrag (*this, *this, e); }

void CChordView::mouseUp (const juce::MouseEvent&) { EndFrameDrag (*this); }

bool CChordView::isInterestedInDragSource (const SourceDetails& details)
{
    // Accepts only drags described as "FrameDrop".
    return details.description.toString() == "FrameDrop";
}

void CChordView::itemDropped (const SourceDetails& details)
{
    const int i = CellAt (details.localPosition);
    // Both ends must be real voicings: the source is the selected cell, set by mouseDown, and the
    // target is the cell under the pointer.
    if (i < 0 || i >= m_numMatches || m_selIndex < 0 || m_selIndex >= m_numMatches)
        return;
    // Cell numbers become library indexes here, since MoveChord reorders the library itself, where
    // matching records need not be neighbours.
    const int a = m_matches[(size_t) m_selIndex], b = m_matches[(size_t) i];
    if (a != b)
    {
        gGuitarLib.MoveChord (a, b);
        gGuitarLib.SaveUserFile();
    }
    Refill (false);
    repaint();
}
