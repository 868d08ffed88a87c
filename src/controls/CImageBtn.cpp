/*
 * Draws a button from one frame of a horizontal image strip. paintButton runs two virtual steps,
 * background then frame, and puts the optional menu arrow on top, so a subclass can replace either
 * step.
 */
#include "controls/CImageBtn.h"
#include "app/Helpers.h"
#include "controls/ControlDrawing.h"

void CImageBtn::Create (const char* resourceName, juce::Component* parent, juce::Button::Listener* listener,
                        int numFrames, int frameIndex)
{
    m_numFrames = juce::jmax (1, numFrames);
    m_frameIndex = frameIndex;
    if (parent != nullptr)
        parent->addAndMakeVisible (this);
    addListener (listener);
    m_image = GetResourceImage (resourceName);
    m_bRounded = true;
    m_bSilhouetteWhenDown = false;
    m_bShowMenuArrow = false;
}

void CImageBtn::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    DrawBackground (g, isMouseOver, isDown);
    DrawImageFrame (g, isMouseOver, isDown);
    if (m_bShowMenuArrow)
    {
        g.setColour (juce::Colour (0xFFB0B0B0u));
        DrawTriangle (g, getWidth() - 6, getHeight() - 8, 8, 6, false);
    }
}

void CImageBtn::DrawBackground (juce::Graphics& g, bool, bool isDown)
{
    // The background is drawn as enabled in every case; a disabled button shows through the greyed
    // image instead.
    DrawButtonBackground (g, 0, 0, getWidth(), getHeight(), true, getToggleState(), isDown, false, m_bRounded,
                          isConnectedOnLeft(), isConnectedOnRight(), m_bWantsFocus);
}

void CImageBtn::DrawImageFrame (juce::Graphics& g, bool, bool isDown)
{
    if (! m_image.isValid())
        return;
    juce::Image image = m_image;
    if (! isEnabled())
    {
        // Copies of a juce::Image share their pixels, so without this the next line would grey
        // m_image itself for good.
        image.duplicateIfShared();
        image.desaturate();
    }
    const int frames = juce::jmax (1, m_numFrames);
    // A 64 pixel strip of 4 frames gives fw = 16, and frame 2 is read from x = 32.
    const int fw = image.getWidth() / frames;
    const int fh = image.getHeight();
    const int dx = (getWidth() - fw + 1) / 2, dy = (getHeight() - fh + 1) / 2;
    const bool silhouette = isDown && m_bSilhouetteWhenDown;
    if (silhouette)
        g.setColour (juce::Colour (0xFFC0C0C0u));
    // The last argument fills the image's alpha shape with the current colour instead of drawing
    // its pixels.
    g.drawImage (image, dx, dy, fw, fh, fw * m_frameIndex, 0, fw, fh, silhouette);
}
