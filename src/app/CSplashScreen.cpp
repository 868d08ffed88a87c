/*
 * Opens a window with a picture and a line of status text, for the start and for the About box.
 * GetSplashImage supplies the picture, SetStatus stores the text and paint draws it over the
 * image. Because repaint merely marks the window as stale, the functions here run the message loop
 * afterwards so that the new text appears.
 */
#include "app/CSplashScreen.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"

CSplashScreen* gSplashScreen = nullptr;

void RunMessageLoop (int ms)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
   #else
    juce::ignoreUnused (ms);
   #endif
}

CSplashScreen::CSplashScreen (const juce::Image& image)
    : juce::SplashScreen ({}, image, true)
{
}

// An About box may have taken over gSplashScreen while this splash was still open; the pointer
// then differs from `this` and stays as it is.
CSplashScreen::~CSplashScreen()
{
    // The splash deletes itself; nobody may keep pointing at it.
    if (gSplashScreen == this)
        gSplashScreen = nullptr;
}

void CSplashScreen::paint (juce::Graphics& g)
{
    juce::SplashScreen::paint (g);
    g.setColour (juce::Colour (192, 192, 192));
    g.drawSingleLineText (m_status, 10, getHeight() - 12);
}

juce::Image GetSplashImage()
{
    auto image = GetResourceImage ("KS5Splash_png");
    if (image.isValid())
        return image;
    // Without an embedded picture a 480 by 300 one is drawn here, so the caller still gets a valid
    // image.
    image = juce::Image (juce::Image::RGB, 480, 300, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF28344B), 0.0f, 0.0f,
                                             juce::Colour (0xFF141A26), 0.0f, 300.0f, false));
    g.fillAll();
    g.setColour (juce::Colours::white);
    g.setFont (40.0f);
    g.drawText (gAppName.isEmpty() ? juce::String ("Kestrune 5") : gAppName, 0, 90, 480, 60,
                juce::Justification::centred);
    return image;
}

void SetSplashStatus (const juce::String& text)
{
    if (gSplashScreen == nullptr)
        return;
    gSplashScreen->SetStatus (text);
    gSplashScreen->repaint();
    RunMessageLoop (20);
}

void ShowAboutBox()
{
    gSplashScreen = new CSplashScreen (GetSplashImage());
    gSplashScreen->deleteAfterDelay (juce::RelativeTime::seconds (60), true);
    gSplashScreen->SetStatus (gVersionText + "-" + juce::String (gReleaseNumber));
    gSplashScreen->repaint();
    RunMessageLoop (20);
    RunMessageLoop (20);
}
