/*
 * Gives the page its own look-and-feel and paints the list frames on the page itself, just outside
 * each list's bounds, with the focus outline over the bevel.
 */
#include "dialogs/CNewScorePane.h"
#include "controls/CTheme.h"

CNewScorePane::CNewScorePane()
{
    setLookAndFeel (&m_lf);
}

CNewScorePane::~CNewScorePane()
{
    // JUCE needs the look-and-feel detached before it is destroyed, and m_lf goes before the base
    // component does.
    setLookAndFeel (nullptr);
}

void CNewScorePane::paint (juce::Graphics& g)
{
    for (auto* list : m_framed)
    {
        if (! list->isVisible())
            continue;
        // A list at x 478, 306 wide, gets a frame from 476, 310 wide.
        const auto r = list->getBounds().expanded (2);
        // a 2-pixel bevel: dark at the top and left, light at the bottom and right
        g.setColour (juce::Colours::black);
        g.fillRect (r.getX(), r.getY(), r.getWidth(), 2);
        g.fillRect (r.getX(), r.getY(), 2, r.getHeight());
        g.setColour (juce::Colours::white);
        g.fillRect (r.getX() + 2, r.getBottom() - 2, r.getWidth() - 2, 2);
        g.fillRect (r.getRight() - 2, r.getY() + 2, 2, r.getHeight() - 2);
        if (list->hasKeyboardFocus (true))
        {
            g.setColour (CTheme::Colour (6).withAlpha (0.4f));
            g.drawRect (r, 2);
        }
    }
}
