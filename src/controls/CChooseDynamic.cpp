/*
 * Shows the dynamic marks as a grid of cells and ends the run with the one clicked. paint and
 * mouseUp share GetCellRect, so what is drawn and what reacts stay aligned. The result is the
 * mark's index plus 1, leaving 0 for None.
 */
#include "controls/CChooseDynamic.h"
#include "controls/ControlDrawing.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CDynamic.h"

namespace
{
constexpr int kWidth = 320, kHeight = 140, kCell = 36, kCellStep = 35;
} // namespace

CChooseDynamic::CChooseDynamic (bool withNone) : m_bWithNone (withNone)
{
    setSize (kWidth, kHeight);
    // a click on a mark answers; only "None" is a button
    if (m_bWithNone)
        AddButton (&m_noneBtn, this, { getWidth() / 2 - 30, getHeight() - 24, 70, 21 }, true, TRANS ("None"));
}

CChooseDynamic::~CChooseDynamic() = default;

juce::Rectangle<int> CChooseDynamic::GetCellRect (int i) const
{
    // Eight steps take 280 of the 320 pixels, so x0 is 20 and cell 9 starts at (55, 72); cells are
    // one pixel wider than the step, so neighbours share an edge.
    const int x0 = (getWidth() - 8 * kCellStep) / 2;
    return { x0 + kCellStep * (i % 8), i < 8 ? 36 : 72, kCell, kCell };
}

void CChooseDynamic::paint (juce::Graphics& g)
{
    // gArtist is shared and g lives only for this paint, so the former target and font must be put
    // back at the end.
    juce::Graphics* previous = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->PushFont();
    gArtist->UseMusicFont (-1, 16.0f);
    for (int i = 0; i < kNumDynamicKinds; ++i)
    {
        const auto r = GetCellRect (i);
        const bool rowStart = i % 8 == 0, rowEnd = i % 8 == 7;
        DrawButtonBackground (g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), true, false, i == m_selected, false,
                              true, ! rowStart, ! rowEnd, false);
        const int code = gDynamicGlyphs[i].code;
        gArtist->SetColour (i == m_selected ? juce::Colours::white : juce::Colour (0xFFE7E7E7));
        const int w = gArtist->GetGlyphWidth (code);
        gArtist->DrawGlyph (code, (float) (r.getX() + (37 - w) / 2), (float) r.getY() + 21.6f);
    }
    gArtist->PopFont();
    gArtist->SetGraphics (previous);
}

void CChooseDynamic::mouseUp (const juce::MouseEvent& e)
{
    for (int i = 0; i < kNumDynamicKinds; ++i)
        if (GetCellRect (i).contains (e.getPosition()))
        {
            m_selected = i;
            EndRun (i + 1);
            return;
        }
}

void CChooseDynamic::buttonClicked (juce::Button* button)
{
    if (button == &m_noneBtn)
        EndRun (0);
}
