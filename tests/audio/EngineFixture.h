// A test's own audio engine, with the process's engine put back after it, and the folder its
// exports go to.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include "TestPaths.h"
#include "audio/CAudioEngine.h"

namespace audiotest
{
class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedEngine = gAudioEngine;
        engine = std::make_unique<CAudioEngine>();
        m_dir = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("audio");
        m_dir.createDirectory();
    }
    void TearDown() override
    {
        engine.reset();
        gAudioEngine = m_savedEngine;
    }

    std::unique_ptr<CAudioEngine> engine;
    juce::File m_dir;

private:
    CAudioEngine* m_savedEngine = nullptr;
};
} // namespace audiotest
