#pragma once
// The main window on the X display with a copy of the engraved-pages fixture open: what a user
// types reaches the program through the window's peer.
#include "../commands/DocManagerFixture.h"
#include "TestPaths.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "views/CMainWindow.h"
#include "views/CTextInputBox.h"
#include "views/ContentComp.h"

class MainWindowPeerTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        gFlags[kFlagStepInput] = 0;
        gMainWindow = new CMainWindow();
        gMainWindow->setBounds (0, 0, 1280, 800);
        m_file = File ("engraved-pages.kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (m_file));
        ASSERT_TRUE (gDocManager.OpenScore (m_file, false));
        ASSERT_NE (gMainWindow->getPeer(), nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300); // the first paint
    }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        delete gMainWindow;
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        CloseTextInputBox();
        gFlags[kFlagNudging] = 0;
        gCommandManager = nullptr;
        DocManagerTest::TearDown();
    }
    void Key (const juce::KeyPress& k)
    {
        gMainWindow->getPeer()->handleKeyPress (k);
        // a key's release ends a nudge series
        gMainWindow->getPeer()->handleKeyUpOrDown (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::File m_file;
};
