#pragma once
// The main window on the X display with a copy of a score fixture open (engraved-pages unless a
// test names another): what a user types reaches the program through the window's peer.
#include "../commands/DocManagerFixture.h"
#include "TestPaths.h"
#include "support/PeerMouse.h"
#include "support/XFocus.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "views/CMainWindow.h"
#include "views/CTextInputBox.h"
#include "views/ContentComp.h"

class MainWindowPeerTest : public DocManagerTest
{
protected:
    explicit MainWindowPeerTest (const char* fixture = "engraved-pages.kstx") : m_fixture (fixture) {}
    void SetUp() override
    {
        DocManagerTest::SetUp();
        gFlags[kFlagStepInput] = 0;
        gMainWindow = new CMainWindow();
        m_mouse.window = gMainWindow;
        gMainWindow->setBounds (0, 0, 1280, 800);
        m_file = File (m_fixture);
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score").getChildFile (m_fixture).copyFileTo (m_file));
        ASSERT_TRUE (gDocManager.OpenScore (m_file, false));
        ASSERT_NE (gMainWindow->getPeer(), nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300); // the first paint
        ASSERT_TRUE (GiveXFocus (*gMainWindow));
    }
    void TearDown() override
    {
        m_mouse.ReleaseKeys();
        delete gMainWindow;
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        CloseTextInputBox();
        gFlags[kFlagNudging] = 0;
        gCommandManager = nullptr;
        DocManagerTest::TearDown();
    }
    // The entry of a menu-bar menu whose text starts with `text` (its id when `id` is given),
    // as the menu bar shows it.
    static juce::PopupMenu::Item MenuBarItem (const juce::String& menuName, const juce::String& text, int id = 0)
    {
        ContentComp& content = *gMainWindow->GetContent();
        const int index = content.getMenuBarNames().indexOf (menuName);
        EXPECT_GE (index, 0) << menuName;
        const juce::PopupMenu menu = content.getMenuForIndex (index, menuName);
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (id != 0 ? it.getItem().itemID == id : it.getItem().text.startsWith (text))
                return it.getItem();
        return {};
    }
    // Chooses an enabled menu entry as a click in the menu does; false when it ran nothing.
    static bool Choose (const juce::PopupMenu::Item& item)
    {
        if (! item.isEnabled || item.commandManager == nullptr)
            return false;
        juce::ApplicationCommandTarget::InvocationInfo info (item.itemID);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
        const bool ran = item.commandManager->invoke (info, false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return ran;
    }

    void Key (const juce::KeyPress& k)
    {
        gMainWindow->getPeer()->handleKeyPress (k);
        // a key's release ends a nudge series
        gMainWindow->getPeer()->handleKeyUpOrDown (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // A mouse event at `p` in `c`'s pixels through the window's peer, 10 ms after the last one.
    void Send (juce::Component* c, juce::Point<int> p, juce::ModifierKeys mods) { m_mouse.Send (*c, p, mods); }

    const char* m_fixture;
    juce::File m_file;
    PeerMouse m_mouse;
};
