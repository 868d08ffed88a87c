// "Plugin Manager": scanning the test VST3 plug-ins through the dialog's window, the tables and
// their row marks, the buttons of each tab, the progress pane's Cancel and the stored paths;
// the menus that offer what a scan found.
#include <gtest/gtest.h>
#include <functional>
#include "DevicesFixture.h"
#include "app/AppGlobals.h"
#include "audio/CEQProcessor.h"
#include "audio/TMidiDevice.h"
#include "dialogs/CAudioSetupDlg.h"
#include "dialogs/CScanDialog.h"
#include "support/TestPlugins.h"

namespace
{
class PluginManagerTest : public DevicesTest
{
protected:
    // The test plug-ins' folder as the stored VST3 path; the engine opened on it.
    void OpenOnTestPlugins()
    {
        WriteState ("<midiDeviceState/>");
        {
            juce::PropertiesFile file (SettingsFile(), SettingsFileOptions());
            file.setValue ("pluginPathsV3", testplugins::Folder().getFullPathName());
            ASSERT_TRUE (file.save());
        }
        Open();
    }

    // A press and release at the middle of `target` (or at `at` in it) through the dialog's
    // window, as the X event loop hands them on.
    void Click (CDialog& dlg, juce::Component& target, std::optional<juce::Point<int>> at = std::nullopt)
    {
        auto* peer = dlg.m_frame.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto p = dlg.m_frame.getLocalPoint (&target, at.value_or (target.getLocalBounds().getCentre())).toFloat();
        m_time += 1000; // never a double click
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, m_time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, m_time + 10);
    }

    void ClickRow (CScanDialog& dlg, CDlgTable& table, int row)
    {
        const auto cell = table.m_list.getCellPosition (1, row, true);
        Click (dlg, table.m_list, cell.getCentre());
    }

    static void Show (CDialog& dlg)
    {
        dlg.m_frame.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // The known list's names, in its order.
    juce::String Names() const
    {
        juce::StringArray names;
        for (const auto& t : engine->GetKnownPlugins().getTypes())
            names.add (t.name);
        return names.joinIntoString (",");
    }

    // Fills the known list with n made-up effects "P000" ... and the black list with files.
    void FillList (int n, const juce::StringArray& blackListed = {})
    {
        auto& list = engine->GetKnownPlugins();
        list.clear();
        list.clearBlacklistedFiles();
        for (int i = 0; i < n; ++i)
        {
            juce::PluginDescription d;
            d.name = d.descriptiveName = juce::String::formatted ("P%03d", i);
            d.pluginFormatName = "VST3";
            d.manufacturerName = "Acme";
            d.fileOrIdentifier = "/p/" + d.name + ".vst3";
            d.uniqueId = i + 1;
            ASSERT_TRUE (list.addType (d));
        }
        // by name, as while the manager is open
        list.sort (juce::KnownPluginList::sortAlphabetically, true);
        for (const auto& f : blackListed)
            list.addToBlacklist (f);
    }

    // Runs the plug-in manager; `act` works in its window while it is shown.
    void RunManager (std::function<void (CScanDialog&)> act)
    {
        CScopedModalScript script ([&] (const TModalRequest& r) {
            TModalAnswer a;
            if (auto* dlg = dynamic_cast<CScanDialog*> (r.component))
            {
                Show (*dlg);
                act (*dlg);
                a.result = dlg->m_endResult;
            }
            return a;
        });
        engine->ShowPluginManager();
    }

    juce::int64 m_time = juce::Time::currentTimeMillis();
};

// The items of the sub-menu titled `title` of a menu; empty when there is none.
juce::StringArray SubMenuItems (const juce::PopupMenu& menu, const juce::String& title)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == title && it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                items.add (sub.getItem().text);
    return items;
}

// The id of the item with that text, in the menu or its sub-menus; 0 when none.
int ItemId (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return it.getItem().itemID;
    return 0;
}
} // namespace

// A user scans the test plug-ins' folder: the table lists both, the instrument in the device
// menu under its maker, the effect in the insert menu beside the program's own effects.
TEST_F (PluginManagerTest, ScanningFindsTheTestPluginsAndTheMenusOfferThem)
{
    OpenOnTestPlugins();
    juce::String sineRow, gainRow;
    bool paneShownDuringScan = false;
    RunManager ([&] (CScanDialog& dlg) {
        EXPECT_EQ (dlg.m_pluginTable.m_numRows, 0);
        juce::Timer::callAfterDelay (20, [&] { paneShownDuringScan = gScanDialog != nullptr && gScanDialog->IsProgressShown(); });
        Click (dlg, dlg.m_scanVst3Btn);
        EXPECT_FALSE (dlg.IsProgressShown()) << "the pane goes when the scan ends";
        ASSERT_EQ (dlg.m_pluginTable.m_numRows, 2);
        for (int row = 0; row < 2; ++row)
        {
            juce::StringArray cells;
            for (int column = 1; column <= 5; ++column)
                cells.add (dlg.GetPluginCellText (row, column));
            (cells[0] == "KT Sine" ? sineRow : gainRow) = cells.joinIntoString ("; ");
        }
        const auto picture = dlg.m_frame.createComponentSnapshot (dlg.m_frame.getLocalBounds());
        const auto file = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("plugin-manager.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
        Click (dlg, dlg.m_doneBtn);
    });
    EXPECT_TRUE (paneShownDuringScan);
    // the category is what the plug-in reports
    EXPECT_EQ (sineRow, "KT Sine; VST3; Instrument|Synth; Test Maker; KT Sine - 1.0");
    EXPECT_TRUE (gainRow.startsWith ("KT Gain; VST3; Fx")) << gainRow;
    EXPECT_TRUE (gainRow.endsWith ("; Test Maker; KT Gain - 1.0")) << gainRow;

    std::optional<juce::StringArray> devices, makerEffects, ownEffects;
    int equalizer = 0;
    CScopedModalScript menus ([&] (const TModalRequest& r) {
        TModalAnswer a;
        if (r.menu == nullptr)
            return a;
        if (! devices.has_value())
            devices = SubMenuItems (*r.menu, "Test Maker");
        else
        {
            makerEffects = SubMenuItems (*r.menu, "Test Maker");
            ownEffects = SubMenuItems (*r.menu, gMakerName);
            equalizer = ItemId (*r.menu, "Equalizer");
            a.result = equalizer;
        }
        return a;
    });
    engine->ShowDevicePopup (nullptr, -1, 2, false);
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    const int choice = engine->ShowInsertPopup (nullptr, -1, false);
    ASSERT_TRUE (devices.has_value() && makerEffects.has_value() && ownEffects.has_value());
    EXPECT_EQ (devices->joinIntoString (","), "KT Sine (VST3)");
    EXPECT_EQ (makerEffects->joinIntoString (","), "KT Gain");
    EXPECT_EQ (ownEffects->joinIntoString (","), "Reverb,Equalizer");
    // the menu's answer, less one, is the effect choice that makes the node
    EXPECT_EQ (choice, equalizer);
    EXPECT_NE (dynamic_cast<CEQProcessor*> (engine->GetNodeProcessor (engine->CreateEffectNode (choice - 1))), nullptr);
}

// Cancel in the progress pane hides it; the scan ends after the file it was testing and the
// table shows what it found.
TEST_F (PluginManagerTest, CancelStopsTheScanAfterTheFileBeingTested)
{
    OpenOnTestPlugins();
    int rowsAfter = -1;
    bool paneShownAfter = true;
    RunManager ([&] (CScanDialog& dlg) {
        // Cancel is clicked as soon as the pane shows, by a message the scan's first wait
        // delivers: a timer set before the scan can fire only after both files on a busy machine.
        struct TWhenShown : juce::ComponentListener
        {
            std::function<void()> then;
            void componentVisibilityChanged (juce::Component& pane) override
            {
                if (pane.isVisible())
                    juce::MessageManager::callAsync (then);
            }
        } clicker;
        clicker.then = [this, &dlg] {
            if (dlg.IsProgressShown())
                Click (dlg, dlg.m_progressPane.m_cancelBtn);
        };
        dlg.m_progressPane.addComponentListener (&clicker);
        Click (dlg, dlg.m_scanVst3Btn);
        dlg.m_progressPane.removeComponentListener (&clicker);
        rowsAfter = dlg.m_pluginTable.m_numRows;
        paneShownAfter = dlg.IsProgressShown();
        Click (dlg, dlg.m_doneBtn);
    });
    EXPECT_FALSE (paneShownAfter);
    EXPECT_EQ (rowsAfter, 1) << "one of the two files";
    EXPECT_EQ (engine->GetKnownPlugins().getNumTypes(), 1);
}

// Done copies the edited VST 3 folders into the engine's, which keeps them for the next start.
TEST_F (PluginManagerTest, DoneStoresTheEditedPaths)
{
    OpenOnTestPlugins();
    RunManager ([&] (CScanDialog& dlg) {
        EXPECT_EQ (dlg.m_pathPanes[2].m_path.getPath().toString(), testplugins::Folder().getFullPathName());
        dlg.m_pathPanes[2].m_path.setPath (juce::FileSearchPath ("/opt/edited;/opt/more"));
        Click (dlg, dlg.m_doneBtn);
    });
    EXPECT_EQ (engine->GetVst3Paths().toString(), "/opt/edited;/opt/more");
    juce::PropertiesFile file (SettingsFile(), SettingsFileOptions());
    EXPECT_EQ (file.getValue ("pluginPathsV3"), "/opt/edited;/opt/more");
}

TEST_F (PluginManagerTest, TheTabAreaMakesRoomForAScrollBarAbove20Plugins)
{
    Open();
    for (const auto& [count, width] : { std::pair { 20, 864 }, std::pair { 21, 876 } })
    {
        FillList (count);
        CScanDialog dlg;
        dlg.Build (engine->GetKnownPlugins(), engine->GetVstPaths(), engine->GetVst3Paths());
        ASSERT_NE (dlg.m_tabs, nullptr);
        EXPECT_EQ (dlg.m_tabs->getWidth(), width) << count;
        EXPECT_EQ (dlg.m_tabs->getHeight(), 384);
        EXPECT_EQ (dlg.m_tabs->getNumTabs(), 4);
        EXPECT_EQ (dlg.m_tabs->getTabNames().joinIntoString (","),
                   "Plugin List,VST 2.x Plugin Paths,VST 3.x Plugin Paths,Black Listed Plugins");
    }
}

// Clicks mark rows; "Remove Selected" removes every marked one, also far down a long list.
TEST_F (PluginManagerTest, RemoveSelectedRemovesTheMarkedRows)
{
    Open();
    FillList (8);
    {
        CScanDialog dlg;
        dlg.Build (engine->GetKnownPlugins(), engine->GetVstPaths(), engine->GetVst3Paths());
        Show (dlg);
        ClickRow (dlg, dlg.m_pluginTable, 2);
        ClickRow (dlg, dlg.m_pluginTable, 5);
        ClickRow (dlg, dlg.m_pluginTable, 6);
        ClickRow (dlg, dlg.m_pluginTable, 6); // a second click unmarks
        Click (dlg, dlg.m_removeBtn);
        EXPECT_EQ (Names(), "P000,P001,P003,P004,P006,P007");
        EXPECT_EQ (dlg.m_pluginTable.m_numRows, 6);
        const auto stored = Stored ("pluginList");
        ASSERT_NE (stored, nullptr);
        EXPECT_EQ (stored->getNumChildElements(), 6);
        Click (dlg, dlg.m_removeBtn);
        EXPECT_EQ (engine->GetKnownPlugins().getNumTypes(), 6) << "the marks went with their rows";
    }

    // rows past the 256th have marks of their own
    FillList (300);
    CScanDialog dlg;
    dlg.Build (engine->GetKnownPlugins(), engine->GetVstPaths(), engine->GetVst3Paths());
    dlg.TableCellClicked (280, 1, {}, {});
    dlg.TableCellClicked (400, 1, {}, {}); // no such row: nothing
    dlg.buttonClicked (&dlg.m_removeBtn);
    ASSERT_EQ (engine->GetKnownPlugins().getNumTypes(), 299);
    EXPECT_FALSE (Names().contains ("P280"));
    EXPECT_TRUE (Names().contains ("P279,P281"));
}

// "Clear List" acts on the list of the tab shown only, after asking; the path tabs have none.
TEST_F (PluginManagerTest, ClearListClearsOnlyTheListShownAfterAsking)
{
    Open();
    FillList (3, { "/p/crashed.vst3", "/p/broken.vst3" });
    CScanDialog dlg;
    dlg.Build (engine->GetKnownPlugins(), engine->GetVstPaths(), engine->GetVst3Paths());
    Show (dlg);
    auto& list = engine->GetKnownPlugins();
    std::vector<TModalRequest> asked;
    int answer = 0;
    CScopedModalScript script ([&] (const TModalRequest& r) {
        asked.push_back (r);
        return TModalAnswer { answer, {} };
    });

    for (int tab : { CScanDialog::kTabVst2Paths, CScanDialog::kTabVst3Paths })
    {
        dlg.m_tabs->setCurrentTabIndex (tab);
        Click (dlg, dlg.m_clearBtn);
        EXPECT_TRUE (asked.empty()) << tab;
        EXPECT_EQ (list.getNumTypes(), 3) << tab;
        EXPECT_EQ (list.getBlacklistedFiles().size(), 2) << tab;
    }

    dlg.m_tabs->setCurrentTabIndex (CScanDialog::kTabBlackList);
    Click (dlg, dlg.m_clearBtn); // answered "Cancel"
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].kind, TModalRequest::kMessageBox);
    EXPECT_EQ (list.getBlacklistedFiles().size(), 2);
    answer = 1;
    Click (dlg, dlg.m_clearBtn);
    EXPECT_EQ (asked.size(), 2u);
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());
    EXPECT_EQ (list.getNumTypes(), 3) << "the plug-ins stay";
    EXPECT_EQ (dlg.m_blacklistTable.m_numRows, 0);

    dlg.m_tabs->setCurrentTabIndex (CScanDialog::kTabPlugins);
    Click (dlg, dlg.m_clearBtn);
    EXPECT_EQ (list.getNumTypes(), 0);
    EXPECT_EQ (dlg.m_pluginTable.m_numRows, 0);
}

// The black-list tab marks and removes file names; the plug-in table's marks stay apart.
TEST_F (PluginManagerTest, TheBlackListTabRemovesMarkedFiles)
{
    Open();
    FillList (3, { "/p/a.vst3", "/p/b.vst3", "/p/c.vst3" });
    CScanDialog dlg;
    dlg.Build (engine->GetKnownPlugins(), engine->GetVstPaths(), engine->GetVst3Paths());
    Show (dlg);
    dlg.m_tabs->setCurrentTabIndex (CScanDialog::kTabBlackList);
    ClickRow (dlg, dlg.m_blacklistTable, 1);
    Click (dlg, dlg.m_removeBtn);
    EXPECT_EQ (engine->GetKnownPlugins().getBlacklistedFiles().joinIntoString (","), "/p/a.vst3,/p/c.vst3");
    EXPECT_EQ (engine->GetKnownPlugins().getNumTypes(), 3);
}

// The audio settings have no Cancel; Escape ends them with 0 and the device state is stored
// all the same.
TEST_F (PluginManagerTest, EscapeInTheAudioSettingsEndsWithZeroAndStoresTheState)
{
    Open();
    int result = -1;
    CScopedModalScript script ([&] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CAudioSetupDlg*> (r.component))
        {
            EXPECT_FALSE (dlg->m_cancelBtn.isVisible());
            dlg->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            result = dlg->m_endResult;
        }
        return TModalAnswer { result, {} };
    });
    SettingsFile().deleteFile();
    engine->ShowAudioSettings();
    EXPECT_EQ (result, 0);
    EXPECT_NE (Stored ("audioDeviceState"), nullptr);
}

TEST (MidiDeviceRecordTest, AllThreeAttributesAreWrittenInOrder)
{
    juce::XmlElement e ("Device");
    WriteMidiDevice ({ 1, 1, "Synth Port", "" }, e);
    EXPECT_EQ (e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Device enabled=\"1\" name=\"Synth Port\" userName=\"\"/>");
    juce::XmlElement off ("Device");
    WriteMidiDevice ({ 0, 1, "Keys", "Left hand" }, off);
    EXPECT_EQ (off.getIntAttribute ("enabled", -1), 0);
    EXPECT_EQ (off.getStringAttribute ("userName"), "Left hand");
}
