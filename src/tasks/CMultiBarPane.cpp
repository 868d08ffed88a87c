/*
 * Draws a small fixed sketch of the rest from the params record it points to, computing everything
 * afresh on each paint. The staff and barlines come first, then the bar with its caps, and the
 * texts last. Nothing is cached, so a repaint after an edit of the record is enough to show it.
 */
#include "tasks/CMultiBarPane.h"
#include "tasks/TMultiBarParams.h"

juce::String CMultiBarPane::GetRangeText() const
{
    // displayNumber is one less than the first number shown: 4 with three measures gives "5 - 7".
    const int n = m_pParams->displayNumber;
    return juce::String (n + 1) + " - " + juce::String (n + *m_pParams->pNumBars);
}

void CMultiBarPane::paint (juce::Graphics& g)
{
    if (m_pParams == nullptr || m_pParams->pNumBars == nullptr)
        return;
    const CMultiRest& rest = m_pParams->rest;
    const int w = getWidth(), h = getHeight();
    const float mid = (float) (h / 2), cx = (float) (w / 2);
    g.fillAll (juce::Colour (0xffe0e0e0));
    g.setColour (juce::Colours::grey);
    g.drawRect (getLocalBounds());

    g.setColour (juce::Colours::black);
    // The lines lie 7 pixels apart from mid - 14 to mid + 14; the barlines are 29 high to cover
    // the last line's own pixel.
    for (int i = -2; i <= 2; ++i)
        g.fillRect (cx - 76.0f, mid + 7.0f * (float) i, 152.0f, 1.0f);
    for (const float x : { cx - 50.0f, cx + 50.0f })
        g.fillRect (x, mid - 14.0f, 1.0f, 29.0f);

    // the bar: pctWidth percent of the 100 pixels between the barlines
    const float half = (float) juce::jlimit (0, 100, (int) rest.m_pctWidth) / 2.0f;
    // A width of 80 percent gives half = 40, so the bar runs from cx - 40 to cx + 40.
    const float left = cx - half, right = cx + half;
    const bool jazz = rest.Has (CMultiRest::kJazz);
    const float yLeft = jazz ? mid + 7.0f : mid, yRight = jazz ? mid - 7.0f : mid;
    g.drawLine (left, yLeft, right, yRight, 6.0f);
    if (rest.GetEndCap() != 2)
    {
        const float cap = rest.GetEndCap() == 0 ? 1.0f : 4.0f;
        g.fillRect (left - cap / 2.0f, yLeft - 7.0f, cap, 15.0f);
        g.fillRect (right - cap / 2.0f, yRight - 7.0f, cap, 15.0f);
    }

    // the count above (or below) the staff, the range at the other place
    juce::Font restFont = MakeFont (gFontNames, m_pParams->restFont);
    restFont.setHeight (restFont.getHeight() * 7.0f / 6.0f);
    juce::Font numberFont = MakeFont (gFontNames, m_pParams->numberFont);
    numberFont.setHeight (numberFont.getHeight() * 7.0f / 6.0f);
    // The offset counts sixteenths of a pixel, and a positive one moves the text away from the
    // staff on either side: 32 is 2 pixels.
    const float v = (float) rest.m_vOffset / 16.0f;
    const auto baselineAt = [&] (bool below, const juce::Font& f) {
        return below ? mid + v + 21.0f + f.getHeight() : mid - v - 19.0f;
    };
    const auto drawCentred = [&] (const juce::String& text, const juce::Font& f, float baseline) {
        g.setFont (f);
        g.drawSingleLineText (text, (int) cx, (int) baseline, juce::Justification::horizontallyCentred);
    };
    const bool below = rest.Has (CMultiRest::kShowBelow);
    const bool shown = ! rest.Has (CMultiRest::kHideMain);
    if (shown)
        drawCentred (juce::String (*m_pParams->pNumBars), restFont, baselineAt (below, restFont));
    // With the count hidden the range takes the count's side; otherwise it goes opposite so the
    // two do not overlap.
    if (rest.Has (CMultiRest::kShowRange))
        drawCentred (GetRangeText(), numberFont, baselineAt (shown ? ! below : below, numberFont));
}
