// Fixtures for the start-up and preferences tests: a temporary home (KESTRUNE_HOME), the
// built resources, and the program's globals put back to a first-start state.
#pragma once
#include <gtest/gtest.h>
#include "app/Flags.h"
#include <memory>
#include <juce_gui_extra/juce_gui_extra.h>
#include "TestPaths.h"
#include <cstdlib>
#include "app/AppGlobals.h"
#include "app/CSplashScreen.h"
#include "app/PrefsFile.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"

class AppTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home")
                     .getNonexistentChildFile (::testing::UnitTest::GetInstance()->current_test_info()->name(), "");
        ASSERT_TRUE (m_home.createDirectory().wasOk());
        ::setenv ("KESTRUNE_HOME", m_home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("KESTRUNE_RESOURCES", KESTRUNE_RESOURCES_BUILD_DIR, 1);
        ResetGlobals();
    }

    void TearDown() override
    {
        delete gSplashScreen;
        ResetGlobals();
        ::unsetenv ("KESTRUNE_HOME");
        ::unsetenv ("KESTRUNE_RESOURCES");
    }

    static void ResetGlobals()
    {
        gPrefsFile.reset();
        gSetAsidePrefsFile = juce::File();
        gToolPanelXml.reset();
        gRecentFiles.clear();
        gPrefs = TPreferences();
        gDocManager.CloseAll();
        gFlags[kFlagClosingAll] = 0; // closing all stays set after a quit
        gFlags[kFlagPreview] = 0;
        gOpenFileRequested = 0;
        gUILanguage = 0;
        gAppName = "Kestrune 5";
        gMakerName = "Tellwick";
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }

    juce::File SupportFolder() const { return m_home.getChildFile (".config/Tellwick/Kestrune 5"); }
    juce::File PrefsFilePath() const { return SupportFolder().getChildFile ("Preferences.settings"); }

    // Writes a preferences file holding `prefs` as its "Prefs" value (and more values if given).
    void WritePrefsFile (const juce::String& prefsXml, const juce::String& extraValues = {}) const
    {
        ASSERT_TRUE (SupportFolder().createDirectory().wasOk());
        juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
        if (prefsXml.isNotEmpty())
            text << "<VALUE name=\"Prefs\">" << prefsXml << "</VALUE>\n";
        text << extraValues << "</PROPERTIES>\n";
        ASSERT_TRUE (PrefsFilePath().replaceWithText (text));
    }

    // The stored preferences as the framework reads them back.
    std::unique_ptr<juce::PropertiesFile> ReadBack() const
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Kestrune 5";
        options.filenameSuffix = "settings";
        return std::make_unique<juce::PropertiesFile> (PrefsFilePath(), options);
    }

    static void Pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    juce::File m_home;
};
