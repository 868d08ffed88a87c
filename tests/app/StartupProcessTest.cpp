// Start-up of the built program in its own process: the framework scans the typefaces once
// per process, so a machine without the music font needs a process of its own.
#include <gtest/gtest.h>
#include "TestPaths.h"
#include <juce_core/juce_core.h>

TEST (StartupProcess, MusicFontMissingShowsBoxAndQuitsWithoutWriting)
{
    const auto app = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_APP", {});
    if (app.isEmpty() || juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs the built program (KESTRUNE_APP) and a display";
    const juce::File fonts ("/usr/share/fonts/truetype/liberation2");
    if (! fonts.isDirectory())
        GTEST_SKIP() << "needs fonts-liberation2";
    const auto home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home").getNonexistentChildFile ("no-music-font", "");
    ASSERT_TRUE (home.createDirectory().wasOk());
    const auto log = home.getChildFile ("modal.log");

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { "/usr/bin/env", "KESTRUNE_HOME=" + home.getFullPathName(),
                                                    "JUCE_FONT_PATH=" + fonts.getFullPathName(),
                                                    "KESTRUNE_MODAL_LOG=" + log.getFullPathName(), app },
                                 0));
    ASSERT_TRUE (process.waitForProcessToFinish (60000)) << "the program did not quit";
    EXPECT_EQ (process.getExitCode(), 0u);

    EXPECT_EQ (log.loadFileAsString(), "0\tCould not find the Ferunel music font\n");
    EXPECT_FALSE (home.getChildFile (".config/Tellwick/Kestrune 5/Preferences.settings").exists());
}
