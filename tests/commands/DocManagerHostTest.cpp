#include <gtest/gtest.h>
#include <cstring>
#include <iterator>
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "commands/CDocManager.h"
#include "libraries/CSoundMaps.h"
#include "score/CDocumentHost.h"
#include "support/SoundMapFixtures.h"

namespace
{
// No engine: the devices know only the two GM Players, which is all a score without a
// document layer may know too.
class DocumentHostWithoutEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedEngine = gAudioEngine;
        gAudioEngine = nullptr;
    }
    void TearDown() override
    {
        InstallDocumentHost (m_savedHost);
        gAudioEngine = m_savedEngine;
        SoundMapFixtures::Clear();
    }
    // Leaves the model with no document layer until the test ends.
    void RemoveDocumentLayer() { m_savedHost = InstallDocumentHost (nullptr); }

    CAudioEngine* m_savedEngine = nullptr;
    CDocumentHost* m_savedHost = &gDocManager;
};
} // namespace

TEST_F (DocumentHostWithoutEngineTest, TheModelAloneNamesAndFindsDevicesAsTheDevicesDo)
{
    CDocumentHost none;
    const int ids[] = { -1, 0, 1, 2, 2000, 3000 };
    ASSERT_EQ (std::size (ids), 6u);
    for (int id : ids)
        for (bool display : { false, true })
        {
            EXPECT_EQ (none.DeviceName (id, display), gDevices.GetDeviceName (id, display)) << id << display;
            EXPECT_EQ (gDocManager.DeviceName (id, display), gDevices.GetDeviceName (id, display)) << id << display;
        }
    const char* names[] = { "GM Player 1", "GM Player 2", "General MIDI", "Microsoft GS Wavetable Synth", "" };
    ASSERT_EQ (std::size (names), 5u);
    for (const char* name : names)
    {
        EXPECT_EQ (none.FindMidiOutput (name), gDevices.FindMidiOutput (name)) << name;
        EXPECT_EQ (none.IsDeviceAvailable (name), gDocManager.IsDeviceAvailable (name)) << name;
    }
    EXPECT_TRUE (none.IsDeviceAvailable ("General MIDI"));
    EXPECT_FALSE (none.IsDeviceAvailable ("GM Player 1")); // a plain output name is no document's device
}

TEST_F (DocumentHostWithoutEngineTest, SoundMapsAnswerForTheGMPlayersWithNoDocumentLayer)
{
    SoundMapFixtures::Clear();
    TSoundMapEntry violin {};
    std::strcpy (violin.name, "Violin");
    SoundMapFixtures::SetInstruments (0, 0, { violin });
    RemoveDocumentLayer();

    ASSERT_EQ (gSoundMaps.CountLibraries (0), 1);
    ASSERT_EQ (gSoundMaps.CountLibraries (1), 1); // both players read the one document
    TSoundMapEntry found {};
    EXPECT_TRUE (gSoundMaps.FindInstrument (1, 0, "Violin", &found));
    EXPECT_STREQ (found.name, "Violin");
}
