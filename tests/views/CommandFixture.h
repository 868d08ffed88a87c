// Command-table tests: the content component with a command manager of its own (no window),
// over the document-layer fixture's open scores.
#pragma once
#include "../commands/DocManagerFixture.h"
#include <algorithm>
#include <iterator>
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/PrefsFile.h"
#include "views/ContentComp.h"

class CommandTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        std::copy (std::begin (gFlags), std::end (gFlags), m_flags);
        for (int f : { kFlagSeqRunning, kFlagSaving, kFlagAutoSaving, kFlagPrinting })
            gFlags[f] = 0;
    }

    void TearDown() override
    {
        // a test that runs the menu's toggles (hold note values, the automatic steps) leaves
        // the modes as it found them for the tests after it in the same process
        std::copy (std::begin (m_flags), std::end (m_flags), gFlags);
        m_content.reset();
        m_manager.reset();
        gCommandManager = nullptr;
        gPrefsFile.reset();
        DocManagerTest::TearDown();
    }

    // Builds the content component and registers its commands (with the stored bindings of
    // gPrefsFile, when a test made one).
    void Register()
    {
        m_manager = std::make_unique<juce::ApplicationCommandManager>();
        m_content = std::make_unique<ContentComp> (nullptr);
        SetupKeyMappings (*m_manager, *m_content);
    }

    uint8_t m_flags[kNumFlags] = {};

    juce::ApplicationCommandInfo Info (int id)
    {
        juce::ApplicationCommandInfo info (id);
        m_content->getCommandInfo (id, info);
        return info;
    }

    bool Enabled (int id) { return (Info (id).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }
    bool Ticked (int id) { return (Info (id).flags & juce::ApplicationCommandInfo::isTicked) != 0; }

    void Perform (int id)
    {
        juce::ApplicationCommandTarget::InvocationInfo invocation (id);
        m_content->perform (invocation);
    }

    juce::Array<juce::KeyPress> Keys (int id) { return m_manager->getKeyMappings()->getKeyPressesAssignedToCommand (id); }

    // Opens `n` saved scores of 2 tracks x 4 bars; the last one is shown.
    void OpenScores (int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("S" + juce::String (i + 1) + ".kstx"), false));
    }

    std::unique_ptr<juce::ApplicationCommandManager> m_manager;
    std::unique_ptr<ContentComp> m_content;
};
