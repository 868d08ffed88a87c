/*
 * Paints the go-up arrow with a pair of theme colours chosen by whether the enclosing file browser
 * has a root folder.
 */
#include "views/CBrowserArrowBtn.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"

void CBrowserArrowBtn::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    auto* browser = findParentComponentOfClass<juce::FileBrowserComponent>();
    juce::Colour top, bottom;
    // A button outside a file browser finds no parent and takes the dim colours too.
    if (browser != nullptr && browser->getRoot() != juce::File())
    {
        const float lift = isMouseOver || isDown ? 0.1f : 0.0f;
        top = CTheme::Colour (5).withAlpha (0.5f).brighter (lift);
        bottom = CTheme::Colour (6).withAlpha (0.75f).brighter (lift);
    }
    else
    {
        // the theme's disabled face colour
        top = CTheme::Colour (38);
        bottom = CTheme::Colour (39);
    }
    DrawGoUpButton (g, getLocalBounds().toFloat(), top, bottom, 0.5f, CTheme::Colour (40).withAlpha (0.25f));
}
