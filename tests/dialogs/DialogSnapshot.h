// Writes what a dialog shows (its frame with every control) to a PNG in the test output
// folder, for a person to look at: drawn in the default theme with the program's music font,
// as start-up sets them.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "TestPaths.h"
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"
#include "app/TPreferences.h"
#include "controls/CColorListenerList.h"
#include "controls/CDialog.h"
#include "controls/CTheme.h"

inline juce::File WriteDialogSnapshot (CDialog& dlg, const juce::String& name)
{
    const TTheme theme = gPrefs.m_theme;
    const int32_t themeIndex = gPrefs.m_themeIndex;
    const float opacity = gPrefs.m_dialogOpacity;
    const TFontInfo music = gDefaultMusicFont;
    // the fonts and theme are the picture's only: what the test saves or compares stays as it was
    const juce::StringArray fontNames = gFontNames;
    CTheme::ResetDefaults();
    CColorListenerList::Get().ApplyThemeColours();
    if (gFontNames.isEmpty())
        LoadFontNames (gFontNames);
    if (gDefaultMusicFont.index < 0)
        gDefaultMusicFont = { (int16_t) FindFontIndex (gFontNames, "FerunelU", false), 18, 0, 0 };
    const juce::File dir = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("dialogs");
    dir.createDirectory();
    const juce::File out = dir.getChildFile (name + ".png");
    const juce::Image image = dlg.m_frame.createComponentSnapshot (dlg.m_frame.getLocalBounds());
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
    gPrefs.m_theme = theme;
    gPrefs.m_themeIndex = themeIndex;
    gPrefs.m_dialogOpacity = opacity;
    gDefaultMusicFont = music;
    gFontNames = fontNames;
    CColorListenerList::Get().ApplyThemeColours();
    return out;
}
