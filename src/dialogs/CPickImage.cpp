/*
 * Shows a grid of instrument pictures and returns the chosen instrument table row. The constructor
 * refills gTrackImageRows, which maps a cell number to a table row, and painting, hovering and
 * pressing all walk that list through CellBounds. A press only moves m_selectedRow; RunPickImage
 * combines it with the way the run ended.
 */
#include "dialogs/CPickImage.h"
#include "app/Helpers.h"
#include "controls/CLookAndFeel.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"
#include "libraries/InstrumentTable.h"

CStdArray<int> gTrackImageRows;

// Cell 70 starts the eighth row. With 73 pictures "None" is cell 73, at x 182 and y 422; with 70
// or fewer it is cell 70. The limit of 9 keeps it within that row.
juce::Rectangle<int> CPickImage::CImagePane::NoneBounds()
{
    const int n = gTrackImageRows.GetCount();
    const int inLastRow = n > 70 ? n - 70 : 0;
    return CellBounds (70 + juce::jmin (inLastRow, 9));
}

void DrawImageWithShadow (juce::Graphics& g, const juce::Image& picture, int x, int y, int w, int h)
{
    if (! picture.isValid() || w <= 0 || h <= 0)
        return;
    // Drawing into an image of the cell's size cuts off whatever would spill over. A picture 80
    // wide in a cell of 60 is drawn from -10, so 10 is lost on each side; only the image used for
    // the shadow is scaled down.
    juce::Image cell (juce::Image::ARGB, w, h, true);
    {
        // The inner scope ends this context before the cell image is drawn.
        juce::Graphics cg (cell);
        juce::DropShadow (juce::Colours::grey.withAlpha (0.5f), 4, { 2, 3 })
            .drawForImage (cg, picture.rescaled (juce::jmin (w, picture.getWidth()), juce::jmin (h, picture.getHeight()))
                                   .convertedToFormat (juce::Image::ARGB));
        cg.drawImageAt (picture, (w - picture.getWidth()) / 2, (h - picture.getHeight()) / 2);
    }
    g.drawImageAt (cell, x, y);
}

void CPickImage::CImagePane::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::silver.withAlpha (0.65f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    g.setColour (CTheme::Colour (6));
    for (int k = 0; k < gTrackImageRows.GetCount(); ++k)
    {
        const auto r = CellBounds (k);
        const int row = gTrackImageRows[k];
        if (row == m_selectedRow)
            DrawRoundedFrame (g, r.toFloat(), 5.0f, 2.0f);
        DrawImageWithShadow (g, GetInstrumentImage (row), r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }
    const auto none = NoneBounds();
    if (m_selectedRow == -1)
        DrawRoundedFrame (g, none.toFloat(), 5.0f, 2.0f);
    g.setFont (CTheme::UIFont (15.0f));
    g.drawFittedText (TRANS ("None"), none, juce::Justification::centredTop, 1, 0.7f);
}

void CPickImage::CImagePane::mouseMove (const juce::MouseEvent& e)
{
    for (int k = 0; k < gTrackImageRows.GetCount(); ++k)
        if (CellBounds (k).contains (e.getPosition()))
        {
            setTooltip (GetInstrumentName (gTrackImageRows[k]));
            return;
        }
}

// Selects without closing. A press outside the pictures and "None" keeps the selection.
void CPickImage::CImagePane::mouseDown (const juce::MouseEvent& e)
{
    for (int k = 0; k < gTrackImageRows.GetCount(); ++k)
        if (CellBounds (k).contains (e.getPosition()))
        {
            m_selectedRow = gTrackImageRows[k];
            repaint();
            return;
        }
    if (NoneBounds().contains (e.getPosition()))
    {
        m_selectedRow = -1;
        repaint();
    }
}

void CPickImage::CImagePane::mouseUp (const juce::MouseEvent& e)
{
    // The press before this release has already set m_selectedRow, so a double click accepts the
    // cell under it.
    if (e.getNumberOfClicks() == 2 && m_pOwner != nullptr)
        m_pOwner->EndRun (1);
}

CPickImage::CPickImage (int currentRow)
{
    // The list is global and still holds the rows of an earlier chooser, so it is emptied before
    // it is filled.
    gTrackImageRows.Clear();
    GetInstrumentImageRows (gTrackImageRows);
    if (gLookAndFeel != nullptr)
        setLookAndFeel (gLookAndFeel);
    setSize (608, 566);
    setOpaque (false);
    AddButton (&m_doneBtn, this, { getWidth() - 76, 24, 70, 20 }, true, TRANS ("Done"));
    AddButton (&m_cancelBtn, this, { getWidth() - 76, 50, 70, 20 }, true, TRANS ("Cancel"));
    // A row that is not in the list gets no frame, but Done still returns it if nothing else is
    // pressed.
    m_pane.m_selectedRow = currentRow;
    m_pane.m_pOwner = this;
    AddChildAt (&m_pane, 2, 80, 604, 484);
}

void CPickImage::paint (juce::Graphics& g) { DrawBackground (g); }

// Reports every key as handled, so none goes on to a parent component.
bool CPickImage::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::returnKey) || key.getKeyCode() == 0x50003)
        EndRun (1);
    else if (key.isKeyCode (juce::KeyPress::escapeKey))
        EndRun (0);
    return true;
}

void CPickImage::buttonClicked (juce::Button* b)
{
    if (b == &m_doneBtn)
        EndRun (1);
    else if (b == &m_cancelBtn)
        EndRun (0);
}

int RunPickImage (int currentRow, juce::Point<int> screenPoint)
{
    CPickImage chooser (currentRow);
    const int result = chooser.RunAt (TRANS ("Choose Track Image"), screenPoint);
    // -1 and 0 stay as they are; for other results the larger of the run's result and m_endResult
    // counts.
    const int code = result == -1 || result == 0 ? result : juce::jmax (result, chooser.m_endResult);
    chooser.setLookAndFeel (nullptr);
    // Adding one keeps "None" apart from a cancelled run: row 12 returns 13, "None" (-1) returns
    // 0, and cancelling returns -1.
    return code > 0 ? chooser.m_pane.m_selectedRow + 1 : -1;
}
