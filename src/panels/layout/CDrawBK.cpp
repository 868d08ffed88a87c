/*
 * Draws a paper sample with its name and applies that paper to the active score on a click. The
 * frame colour is worked out at paint time from the score's background, so no swatch stores
 * whether it is chosen.
 */
#include "panels/layout/CDrawBK.h"
#include "commands/CurrentRecords.h"
#include "drawing/PaintPaper.h"
#include "score/CScore.h"
#include "views/CScoreView.h"

void CDrawBK::paint (juce::Graphics& g)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    g.setFont (10.0f);
    g.setColour (juce::Colours::darkgrey);
    g.drawFittedText (GetPaperInfo (m_paperIndex).name, 0, h - 12, w, 12, juce::Justification::centred, 1, 0.7f);
    PaintPaper (g, m_paperIndex);
    // The bottom 12 pixels stay free for the name.
    g.fillRect (0, 0, w, h - 12);
    g.setColour (m_paperIndex == s->m_background ? juce::Colours::red : juce::Colours::darkgrey);
    g.drawRect (0, 0, w, h - 12, 2);
}

void CDrawBK::mouseDown (const juce::MouseEvent&)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    s->m_background = m_paperIndex;
    CScore* main = s->GetMainScore();
    // A choice made in a part is also kept in the main score as its part background.
    if (main != nullptr && main != s)
        main->m_partBackground = m_paperIndex;
    // the paper is stored with the document
    CScore* owner = main != nullptr ? main : s;
    owner->m_bModified = true;
    owner->m_bAutoSaveDirty = true;
    if (gScoreView != nullptr)
        gScoreView->repaint();
    // Repainting the parent redraws the sibling swatches too, so the one chosen before loses its
    // red frame.
    if (auto* page = getParentComponent())
        page->repaint();
}
