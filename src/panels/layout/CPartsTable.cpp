/*
 * Draws and runs the list that picks which part of the main score is shown. The list asks for its
 * rows and cells through the model callbacks, and CPartsPanel::FindRow turns a row above 0 into a
 * part and an entry of that part. A selection goes to gPartsPanel and then to the score's
 * ShowPart, while clicks are passed straight on to gPartsPanel. The callbacks test the global
 * pointers they use, since either can be null.
 */
#include "panels/layout/CPartsTable.h"
#include "commands/CurrentRecords.h"
#include "controls/CTheme.h"
#include "panels/layout/CPartsPanel.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "commands/ProgramLayoutContext.h"

namespace
{
constexpr int kFrameOutline = 38;

juce::String EntryVoiceText (const TPartTrack& t) { return t.splitVoices == 0 ? TRANS ("All") : juce::String (t.splitVoices); }
juce::String EntryDivisiText (const TPartTrack& t) { return t.divisiType != 0 ? TRANS ("On") : TRANS ("Off"); }
} // namespace

CPartsTable::CPartsTable()
{
    setName ("Parts Table");
    m_list.setModel (this);
}

int CPartsTable::getNumRows() { return gMainScore != nullptr ? CPartsPanel::GetRowCount() : 0; }

void CPartsTable::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int listY = m_list.getY(), listH = m_list.getHeight();
    juce::DropShadow (juce::Colours::black.withAlpha (0.4f), 4, {}).drawForRectangle (g, { 3, 3, w - 4, h - 4 });
    const juce::Rectangle<float> frame (0.0f, 0.0f, (float) w - 1.0f, (float) h - 1.0f);
    g.setGradientFill (juce::ColourGradient (CTheme::Colour (12), 0.0f, 0.0f, CTheme::Colour (13), 0.0f, 22.0f, false));
    g.fillRoundedRectangle (frame, 6.0f);
    g.setColour (CTheme::Colour (kFrameOutline));
    g.drawRoundedRectangle (frame, 6.0f, 1.0f);
    g.setColour (CTheme::Colour (15));
    g.setFont (CTheme::UIFont (13.0f, juce::Font::bold));
    g.drawSingleLineText (TRANS ("Active Part"), (w - 1) / 2, 14, juce::Justification::horizontallyCentred);
    g.setColour (CTheme::Colour (12));
    g.fillRect (4, 22, w - 9, h - 27);
    g.setColour (CTheme::Colour (11));
    g.fillRoundedRectangle ({ 4.0f, (float) listY, (float) w - 9.0f, (float) listH }, 4.0f);
    // The pane paints the column titles itself in the 16 pixels above the list, so m_list must be
    // placed with that room over it.
    g.setGradientFill (juce::ColourGradient (CTheme::Colour (68), 0.0f, (float) listY - 16.0f, CTheme::Colour (69), 0.0f,
                                             (float) listY, false));
    g.fillRect (4, listY - 16, w - 9, 16);
    g.setColour (CTheme::Colour (8));
    g.drawHorizontalLine (listY - 17, 4.0f, (float) w - 1.0f);
    auto& header = m_list.getHeader();
    // Titles are laid out from the left inset of 4, for visible columns only. Widths of 60 and 80
    // put them at x 4 and 64, with one separator at 64 and none after the last.
    int x = 4;
    g.setFont (CTheme::UIFont (13.0f));
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        const int id = header.getColumnIdOfIndex (i, true);
        const int cw = header.getColumnWidth (id);
        g.setColour (CTheme::Colour (15));
        g.drawText (header.getColumnName (id), x, listY - 16, cw, 15, juce::Justification::centred);
        x += cw;
        if (i + 1 < header.getNumColumns (true))
        {
            g.setColour (CTheme::Colour (8));
            g.drawVerticalLine (x, (float) listY - 16.0f, (float) listY);
        }
    }
}

void CPartsTable::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    // Below 10 rows the right border is drawn one pixel inside the row: a width of 200 gives a
    // line at x 199. From 10 rows on it falls at x 200, just past the row's last pixel.
    const int w = getNumRows() < 10 ? width - 1 : width;
    if (selected)
    {
        g.setColour (CTheme::Colour (3).withAlpha (0.5f));
        // The row position is taken without the scroll offset, so it can be compared with the
        // scrolled bottom edge of the view. A selected row that reaches that edge gets round
        // bottom corners, and the 6 pixel strip squares the top ones again.
        const auto rowBottom = m_list.getRowPosition (row, false).getBottom();
        if (rowBottom >= m_list.getViewport()->getViewPositionY() + m_list.getViewport()->getViewHeight())
        {
            g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) height, 4.0f);
            g.fillRect (0, 0, w, 6);
        }
        else
            g.fillRect (0, 0, w, height);
    }
    else
    {
        g.setColour (CTheme::Colour (7));
        g.fillRect (0, 0, w, height);
    }
    g.setColour (CTheme::Colour (8));
    if (row == 0)
        g.drawHorizontalLine (0, 0.0f, (float) w);
    g.drawVerticalLine (0, 0.0f, (float) height);
    g.drawVerticalLine (w, 0.0f, (float) height);
    g.drawHorizontalLine (height - 1, 0.0f, (float) w);
    // Row 0 carries one title centred on the whole list, so the column separators start at row 1.
    if (row > 0)
    {
        auto& header = m_list.getHeader();
        g.drawVerticalLine (header.getColumnPosition (1).getX(), 0.0f, (float) height);
        g.drawVerticalLine (header.getColumnPosition (2).getX(), 0.0f, (float) height);
    }
}

void CPartsTable::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return;
    g.setFont (juce::Font ("Arial", 13.0f, juce::Font::plain));
    g.setColour (CTheme::Colour (selected ? 10 : 9));
    if (row == 0)
    {
        if (column == 1)
            g.drawSingleLineText (TRANS ("Master Score"), m_list.getWidth() / 2, height - 5,
                                  juce::Justification::horizontallyCentred);
        return;
    }
    int part = -1, entry = 0;
    if (! CPartsPanel::FindRow (row, &part, &entry))
        return;
    const TPartInfo* p = main->GetPart (part);
    if (p == nullptr)
        return;
    const TPartTrack& t = p->m_tracks[entry];
    if (column == 1)
    {
        juce::String name;
        int x = 2;
        if (entry == 0)
            name = juce::String::fromUTF8 (p->m_name);
        else
        {
            // Further entries are indented under the part's name, and a track that is not found
            // leaves the cell blank.
            x = 12;
            if (CTrack* track = main->FindTrackById (t.trackId))
                name = track->GetName (false);
        }
        g.drawText (name, x, 0, width - 4, height, juce::Justification::centredLeft, true);
        return;
    }
    const juce::String text = column == 2 ? EntryVoiceText (t) : EntryDivisiText (t);
    g.drawSingleLineText (text, width / 2, height - 4, juce::Justification::horizontallyCentred);
}

void CPartsTable::selectedRowsChanged (int lastRow)
{
    if (lastRow < 0 || gPartsPanel == nullptr)
        return;
    // The panel's row is set first, so it follows the selection even when FindRow finds no part
    // and ShowPart is skipped.
    gPartsPanel->SetCurrentRow (lastRow);
    if (CScore* main = gMainScore)
    {
        int part = -1, entry = 0;
        // Row 0 skips the lookup and passes -1 instead of a part, which stands for the main score.
        if (lastRow > 0 && ! CPartsPanel::FindRow (lastRow, &part, &entry))
            return;
        main->ShowPart (ProgramLayoutContext (main), lastRow == 0 ? -1 : part, false);
    }
}

void CPartsTable::cellClicked (int row, int column, const juce::MouseEvent& e)
{
    if (gPartsPanel != nullptr)
        gPartsPanel->PartCellClicked (row, column, e);
}
