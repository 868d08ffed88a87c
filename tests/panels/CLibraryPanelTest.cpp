// The instrument library panel over the main view: the tree of presets, default tracks and
// library instruments, clicks, drags, double-clicks, preset deletion, the search and the
// device and library choices.
#include "../libraries/TempHome.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "../views/MainViewFixture.h"
#include <cstring>
#include "audio/CAudioEngine.h"
#include "libraries/CSoundMaps.h"
#include "audio/TMidiDevice.h"
#include "../support/SoundMapFixtures.h"
#include "panels/CLibraryPanel.h"
#include "tasks/CScoreTask.h"

namespace
{
// The entry is zeroed first and at most size - 1 characters are copied, so the last byte stays 0
// and the name is terminated even when a longer one is cut.
TSoundMapEntry NamedEntry (const char* name)
{
    TSoundMapEntry e {};
    std::strncpy (e.name, name, sizeof e.name - 1);
    return e;
}

// Fixture that builds a small, known library around the panel of the main view. It replaces the
// global audio engine, the MIDI output list, the sound maps and the remembered libraries, so
// whatever SetUp changes here must be put back in TearDown, or it leaks into later tests.
class LibraryPanelTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the panel checked on the next line and all later steps depend on
        // the main view being up.
        MainViewTest::SetUp();
        ASSERT_NE (gLibraryPanel, nullptr);
        m_savedEngine = gAudioEngine;
        gAudioEngine = &m_engine;
        // One folder with a file and one without: the tree is expected to show Strings and to drop
        // Old.
        const juce::File presets = CLibraryPanel::GetPresetFolder();
        WriteTestFile (presets.getChildFile ("Strings/Viola.xml"), "<Patches/>");
        ASSERT_TRUE (presets.getChildFile ("Old").createDirectory().wasOk());
        // device 1 is an output of its own name, so that its documents are not device 0's
        m_savedOutputs = gMidiOutputList;
        // The list only ever grows here, because entry 1 must exist before it is named; a longer
        // list keeps its entries.
        if (gMidiOutputList.size() < 2)
            gMidiOutputList.resize (2);
        gMidiOutputList[1].userName = "Second Output";
        SoundMapFixtures::Clear();
        // Position in this list becomes the row's number: Violin is 0 and Cello is 1. Device 0
        // gets one library and device 1 gets two, which the device choice test relies on.
        SoundMapFixtures::SetInstruments (0, 0, { NamedEntry ("Violin"), NamedEntry ("Cello") });
        SoundMapFixtures::SetLibraryName (0, 0, "Strings Library");
        SoundMapFixtures::SetLibraryName (1, 0, "One");
        SoundMapFixtures::SetLibraryName (1, 1, "Two");
        CLibraryPanel::ForgetRememberedLibraries();
        Panel().m_deviceId = 0;
        // Device and library are set directly, without the menus, so the tree has to be rebuilt by
        // hand afterwards to show them.
        Panel().m_libraryIndex = 0;
        Panel().setSize (280, 900);
        Panel().RebuildTree (false);
        // Stands in for the user at every menu and dialog. Each request is logged in m_seen and
        // takes the next number from m_answers; when the list has run out the answer is 0, which
        // the tests use as Cancel.
        answer = [this] (const TModalRequest& r) {
            m_seen.add (r.kind == TModalRequest::kPopupMenu ? "menu" : r.title);
            const int a = m_answers.empty() ? 0 : m_answers.front();
            if (! m_answers.empty())
                m_answers.erase (m_answers.begin());
            return TModalAnswer { a, {} };
        };
    }
    void TearDown() override
    {
        SoundMapFixtures::Clear();
        gMidiOutputList = m_savedOutputs;
        CLibraryPanel::ForgetRememberedLibraries();
        gLibrarySearchPos = 0;
        gLibrarySearchText = {};
        // m_engine is a member of the fixture, so the global pointer must stop pointing at it
        // before the fixture is destroyed.
        gAudioEngine = m_savedEngine;
        MainViewTest::TearDown();
    }
    static CLibraryPanel& Panel() { return *gLibraryPanel; }
    // Looks the row up afresh on each call, so it stays right after a rebuild. With presets, row 0
    // is the preset folder, 1 the default tracks and 2 onwards the instruments; without presets
    // everything moves up by one.
    static CLibraryItem* Row (int i) { return Panel().m_root->GetSubItem (i); }
    static CLibraryItem* Child (CLibraryItem* item, const juce::String& name)
    {
        for (int i = 0; item != nullptr && i < item->getNumSubItems(); ++i)
            if (item->GetSubItem (i)->m_name == name)
                return item->GetSubItem (i);
        return nullptr;
    }
    // Gives an empty string when nothing is selected, so a failed search shows up as a wrong name
    // and not as a crash.
    static juce::String Selected()
    {
        auto* item = dynamic_cast<CLibraryItem*> (Panel().m_tree.getSelectedItem (0));
        return item != nullptr ? item->m_name : juce::String();
    }

    TempHome m_home;
    CAudioEngine m_engine;
    TMidiDeviceList m_savedOutputs;
    CAudioEngine* m_savedEngine = nullptr;
    std::vector<int> m_answers;
    juce::StringArray m_seen;
};

TEST_F (LibraryPanelTest, TreeHoldsPresetFoldersWithFilesThenDefaultsThenTheLibrary)
{
    // One preset folder, one default track folder and two instruments make four rows.
    ASSERT_EQ (Panel().m_root->getNumSubItems(), 4);
    CLibraryItem* presets = Row (0);
    EXPECT_EQ (presets->m_name, "User Presets");
    ASSERT_EQ (presets->getNumSubItems(), 1) << "the empty folder is left out";
    CLibraryItem* strings = presets->GetSubItem (0);
    EXPECT_EQ (strings->m_name, "Strings");
    ASSERT_EQ (strings->getNumSubItems(), 1);
    EXPECT_EQ (strings->GetSubItem (0)->m_name, "Viola");
    // Preset files carry -1, since 0 is already the number of the first instrument.
    EXPECT_EQ (strings->GetSubItem (0)->m_number, -1);

    CLibraryItem* defaults = Row (1);
    EXPECT_EQ (defaults->m_name, "Default Track (Multi-timbral)");
    EXPECT_EQ (defaults->m_number, -1);
    ASSERT_EQ (defaults->getNumSubItems(), 16);
    // The number encodes the part count less one: 30002 is "Add 3 Parts".
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (defaults->GetSubItem (k)->m_number, 30000 + k);
    EXPECT_EQ (defaults->GetSubItem (0)->m_name, "Add 1 Part");
    EXPECT_EQ (defaults->GetSubItem (2)->m_name, "Add 3 Parts");
    EXPECT_EQ (Row (2)->m_name, "Violin");
    EXPECT_EQ (Row (2)->m_number, 0);
    EXPECT_EQ (Row (3)->m_number, 1);

    // without presets the default track is the first row
    CLibraryPanel::GetPresetFolder().deleteRecursively();
    Panel().RebuildTree (false);
    ASSERT_EQ (Panel().m_root->getNumSubItems(), 3);
    EXPECT_EQ (Row (0)->getNumSubItems(), 16);
}

TEST_F (LibraryPanelTest, ClicksChooseWhatDragsAndDrops)
{
    CLibraryItem* three = Row (1)->GetSubItem (2);
    // The click comes before the drop settings are read, because those are asked of the global
    // drop source and not of the row.
    three->Click (false);
    EXPECT_EQ (three->getDragSourceDescription().toString(), "InstrumentDrop");
    TTrackRequest request;
    ASSERT_TRUE (gInstrumentDropSource->GetDropSettings (request));
    EXPECT_EQ (request.number, 30002);
    EXPECT_EQ (request.TrackCount(), 3);
    EXPECT_EQ (request.device, 0);
    EXPECT_EQ (request.optionA, 1);
    EXPECT_EQ (request.optionB, 0) << "loading is offered only for plug-ins: a disabled box gives no load";

    CLibraryItem* viola = Row (0)->GetSubItem (0)->GetSubItem (0);
    viola->Click (false);
    EXPECT_EQ (viola->getDragSourceDescription().toString(), "UserPresetDrop");
    EXPECT_EQ (gInstrumentDropSource->GetPresetPath(),
               CLibraryPanel::GetPresetFolder().getChildFile ("Strings/Viola.xml").getFullPathName());
    EXPECT_TRUE (Row (1)->getDragSourceDescription().isVoid()) << "folders do not drag";

    // on a linked part score nothing drags
    CScore main, part;
    ASSERT_TRUE (main.SetupNewScore (ProgramLayoutContext (&main), 1, 1, true));
    ASSERT_TRUE (part.SetupNewScore (ProgramLayoutContext (&part), 1, 1, true));
    part.m_pMainScore = &main;
    // The checks up to the restore are EXPECTs, which carry on after a failure, so the global
    // never keeps pointing at a local score.
    CScore* const shown = gActiveScore;
    gActiveScore = &part;
    EXPECT_TRUE (viola->getDragSourceDescription().isVoid());
    EXPECT_TRUE (three->getDragSourceDescription().isVoid());
    gActiveScore = shown;
    part.m_pMainScore = nullptr;
}

TEST_F (LibraryPanelTest, DeletingAPresetAsksFirst)
{
    const juce::File viola = CLibraryPanel::GetPresetFolder().getChildFile ("Strings/Viola.xml");
    m_answers = { 1, 0 }; // "Delete" from the menu, then Cancel
    Row (0)->GetSubItem (0)->GetSubItem (0)->Click (true);
    ASSERT_EQ (m_seen.size(), 2);
    EXPECT_EQ (m_seen[0], "menu");
    EXPECT_EQ (m_seen[1], "Delete Preset");
    EXPECT_TRUE (viola.existsAsFile());

    // Both rows are looked up again from the root, and both questions are now answered with yes.
    m_answers = { 1, 1 };
    Row (0)->GetSubItem (0)->GetSubItem (0)->Click (true);
    EXPECT_FALSE (viola.existsAsFile());
    EXPECT_EQ (Row (0)->m_name, "Default Track (Multi-timbral)") << "the folder without files is gone";

    // a right click on a library instrument offers nothing
    m_seen.clear();
    // With the preset folder gone the rows are default tracks, Violin, Cello, so row 1 is Violin.
    Row (1)->Click (true);
    EXPECT_TRUE (m_seen.isEmpty());
}

TEST_F (LibraryPanelTest, SearchSteps)
{
    // No notification is sent, so the field's change does not start a search and each step below
    // is an explicit call.
    Panel().m_searchField.setText ("vio", juce::dontSendNotification);
    // -1 means before the first row. "vio" then matches Viola, next Violin, and the third call
    // finds nothing more and returns the position to -1.
    gLibrarySearchPos = -1;
    Panel().Search();
    EXPECT_EQ (Selected(), "Viola");
    EXPECT_TRUE (Row (0)->isOpen() && Row (0)->GetSubItem (0)->isOpen()) << "its parents open";
    Panel().Search();
    EXPECT_EQ (Selected(), "Violin");
    EXPECT_FALSE (Row (0)->isOpen()) << "the earlier hit's folders close";
    Panel().Search();
    EXPECT_EQ (gLibrarySearchPos, -1);

    // the magnifier wraps to the first match
    auto& ctrl = Panel().m_searchCtrl;
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &ctrl, &ctrl, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    ctrl.mouseDown (press);
    EXPECT_TRUE (ctrl.m_bPressed);
    EXPECT_EQ (Selected(), "Viola");
    ctrl.mouseUp (press);

    // a folder that matches opens itself
    Panel().m_searchField.setText ("strings", juce::dontSendNotification);
    gLibrarySearchPos = -1;
    Panel().Search();
    EXPECT_EQ (Selected(), "Strings");
    EXPECT_TRUE (Row (0)->GetSubItem (0)->isOpen());
}

TEST_F (LibraryPanelTest, FirstDeviceChoiceTakesItsOnlyLibrary)
{
    Panel().m_deviceId = 5;
    // Menu answers count from 1, with 0 left for no choice, so 1 picks device 0 and 2 picks device
    // 1.
    m_answers = { 1 }; // device 0: one library
    Panel().buttonClicked (&Panel().m_outputBtns[0]);
    EXPECT_EQ (Panel().m_deviceId, 0);
    EXPECT_EQ (Panel().m_libraryIndex, 0);
    EXPECT_EQ (CLibraryPanel::GetRememberedLibrary (0), 0);
    EXPECT_TRUE (Panel().m_loadBox.isEnabled());

    m_answers = { 2 }; // device 1: two libraries, none chosen yet
    Panel().buttonClicked (&Panel().m_outputBtns[0]);
    EXPECT_EQ (Panel().m_deviceId, 1);
    EXPECT_EQ (Panel().m_libraryIndex, -1);
    EXPECT_EQ (Panel().m_libraryBtn.getButtonText(), "None");

    // the library menu's choice is remembered for the device
    m_answers = { 2 };
    Panel().buttonClicked (&Panel().m_libraryBtn);
    EXPECT_EQ (Panel().m_libraryIndex, 1);
    EXPECT_EQ (CLibraryPanel::GetRememberedLibrary (1), 1);
    // Goes to device 0 and back. On its first visit device 1 gave -1; now it must come back with
    // library 1, the remembered choice.
    m_answers = { 1 };
    Panel().buttonClicked (&Panel().m_outputBtns[0]);
    m_answers = { 2 };
    Panel().buttonClicked (&Panel().m_outputBtns[0]);
    EXPECT_EQ (Panel().m_libraryIndex, 1);
}

TEST_F (LibraryPanelTest, ExistingInstrumentWithoutPluginsBecomesSoftware)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("plain.kstx"), false));
    m_answers = { 1 };
    Panel().buttonClicked (&Panel().m_outputBtns[1]);
    ASSERT_EQ (m_seen.size(), 1);
    // Button 1 was pressed but the mode ends at 2, and the toggles must follow the mode, not the
    // button pressed.
    EXPECT_EQ (Panel().m_outputMode, 2);
    EXPECT_TRUE (Panel().m_outputBtns[2].getToggleState());
    EXPECT_FALSE (Panel().m_outputBtns[1].getToggleState());
}

TEST_F (LibraryPanelTest, OutputButtonsShareTheWidth)
{
    Panel().setSize (310, 700);
    // 280 / 3 gives 93, the remainder being dropped. Neighbours overlap by one pixel, so the three
    // together span 3 * 93 - 2 = 277.
    const int a = (310 - 30) / 3;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (Panel().m_outputBtns[k].getWidth(), a);
    EXPECT_EQ (Panel().m_outputBtns[1].getX(), Panel().m_outputBtns[0].getRight() - 1);
    EXPECT_EQ (Panel().m_outputBtns[2].getX(), Panel().m_outputBtns[1].getRight() - 1);
}

TEST_F (LibraryPanelTest, DoubleClickInsertsTheTracksAsOneStep)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("two.kstx", 2, 2), false));
    CScore* s = gActiveScore;
    CLibraryItem* three = Row (1)->GetSubItem (2);
    three->Click (false);
    three->DoubleClick();
    // Two tracks from the file plus three inserted. A single Undo must lead back to 2; if each
    // track were its own step, 4 would remain.
    EXPECT_EQ (s->GetNumTracks(), 5);
    gDocManager.DoCommand (8448, 0); // Undo
    EXPECT_EQ (s->GetNumTracks(), 2);
}
} // namespace
