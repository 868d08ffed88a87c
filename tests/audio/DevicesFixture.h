/*
 * Gives a test its own home folder, named to the program by the KESTRUNE_HOME environment
 * variable, and a script that answers modal runs. SetUp builds no engine, so engine is null until
 * Open is called. WriteState puts a settings file in that home and Stored reads one back from
 * disk. TearDown puts the earlier gAudioEngine back and clears the variable.
 */
#pragma once
// An audio engine opened as start-up opens it, in a home folder of the test's own.
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include "TestPaths.h"
#include "app/PrefsFile.h"
#include "audio/CAudioEngine.h"
#include "platform/CModalSeam.h"

// An engine opened as start-up opens it, in a home of its own; modal runs are answered
// "cancel" and logged.
class DevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If a folder of that name is left from an earlier run, JUCE picks a numbered name, so no
        // old settings are found.
        m_home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home")
                     .getNonexistentChildFile (juce::String ("devices-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), "");
        ASSERT_TRUE (m_home.createDirectory().wasOk());
        ::setenv ("KESTRUNE_HOME", m_home.getFullPathName().toRawUTF8(), 1);
        m_saved = gAudioEngine;
        m_script = std::make_unique<CScopedModalScript> ([] (const TModalRequest&) { return TModalAnswer {}; });
    }
    void TearDown() override
    {
        // The engine is destroyed while the home variable and the modal script are still in place.
        engine.reset();
        gAudioEngine = m_saved;
        m_script.reset();
        ::unsetenv ("KESTRUNE_HOME");
    }

    juce::File SettingsFile() const { return m_home.getChildFile (".config/Tellwick/Kestrune 5/Audio.settings"); }

    void Open()
    {
        // Without this reset the assignment would build the new engine while the old one was still
        // alive.
        engine.reset();
        engine = std::make_unique<CAudioEngine>();
        engine->OpenDevices();
    }

    int AudioSettingsRuns() const
    {
        int n = 0;
        for (const auto& r : CModalSeam::GetLog())
            n += r.kind == TModalRequest::kDialog && r.title == "Audio Settings" ? 1 : 0;
        return n;
    }

    // The stored values as another reader sees them.
    std::unique_ptr<juce::XmlElement> Stored (const juce::String& key) const
    {
        // A new PropertiesFile loads from disk, so values not yet saved do not show.
        juce::PropertiesFile file (SettingsFile(), SettingsFileOptions());
        return file.getXmlValue (key);
    }

    void WriteState (const juce::String& midiDeviceState)
    {
        ASSERT_TRUE (SettingsFile().getParentDirectory().createDirectory().wasOk());
        juce::PropertiesFile file (SettingsFile(), SettingsFileOptions());
        const auto xml = juce::parseXML (midiDeviceState);
        ASSERT_NE (xml, nullptr);
        file.setValue ("midiDeviceState", xml.get());
        file.setValue ("pluginPathsV3", "/opt/own-vst3");
        ASSERT_TRUE (file.save());
    }

    // The result points into the caller's list, so the list must outlive it; null when no name
    // matches.
    static const TMidiDevice* Find (const TMidiDeviceList& list, const juce::String& name)
    {
        for (const auto& d : list)
            if (d.name == name)
                return &d;
        return nullptr;
    }

    std::unique_ptr<CAudioEngine> engine;
    juce::File m_home;
    CAudioEngine* m_saved = nullptr;
    std::unique_ptr<CScopedModalScript> m_script;
};
