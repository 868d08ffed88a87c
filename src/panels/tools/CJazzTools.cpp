/*
 * Draws jazz glyphs through the shared artist, which is borrowed for the call and gets its
 * previous graphics and font back, and asks for a wave line before the wave cell is selected.
 */
#include "panels/tools/CJazzTools.h"
#include "app/AppGlobals.h"
#include "app/ToolOptions.h"
#include "controls/CTheme.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "panels/CToolPanel.h"
#include "drawing/SymbolTables.h"
#include "panels/tools/ChooseWave.h"

void CJazzTools::DrawToolImage (juce::Graphics& g, int x, int y, int cell)
{
    const int value = GetValue (cell);
    // Symbol codes start 70 above the cell values, so value 12 looks up 82. An unknown symbol
    // leaves the cell blank.
    const TSymbolInfo* info = GetSymbolInfo (value + 70);
    if (info == nullptr || gArtist == nullptr)
        return;
    const int code = info->glyph & 0xFFFF;
    juce::Graphics* previous = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->PushFont();
    gArtist->UseMusicFont (-1, m_cellSize == 30 ? 24.0f : 18.0f);
    // the icon colour of the cell as the box paints it
    const bool active = m_bStandalone || (gToolPanel != nullptr && gToolPanel->GetActiveToolSet() == m_toolSet);
    gArtist->SetColour (CTheme::Colour (IsOn (cell) && active ? 10 : 9));
    const int w = gArtist->GetGlyphWidth (code);
    // In a 30 pixel cell at y 0 the baseline is 22, or 18 for the wave.
    const int baseline = y + m_cellSize - 1 - (cell == kWaveCell ? 11 : 7);
    gArtist->DrawGlyph (code, (float) (x + (m_cellSize - 1 - w) / 2), (float) baseline);
    gArtist->PopFont();
    gArtist->SetGraphics (previous);
}

void CJazzTools::SelectCell (int cell)
{
    if (cell == kWaveCell)
    {
        int wave = gJazzWave;
        // A declined choice keeps the old wave, and the cell is still selected.
        if (ChooseWave (&wave))
            gJazzWave = wave;
    }
    CToolBox::SelectCell (cell);
}
