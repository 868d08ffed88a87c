/*
 * Draws an expression definition's name in its own font, scaled to the active score's zoom.
 */
#include "panels/CDragExprFrame.h"
#include "commands/CurrentRecords.h"
#include "controls/CTheme.h"
#include "score/CScore.h"

CDragExprFrame* gDragExprFrame = nullptr;

void CDragExprFrame::paint (juce::Graphics& g)
{
    TFontInfo font = m_expression.font;
    // Points become 1200ths of an inch first: 12 points give 200 units. The scaled size is at
    // least 1, and without a score it stays unscaled.
    if (gActiveScore != nullptr)
        font.size = (int16_t) juce::jmax (1, juce::roundToInt (gActiveScore->ScaleToScreenF ((float) font.size * 1200.0f / 72.0f)));
    g.setFont (MakeFont (gFontNames, font));
    g.setColour (CTheme::Colour (15));
    g.drawFittedText (m_expression.GetName(), getLocalBounds(), juce::Justification::centredLeft, 1, 0.7f);
}
