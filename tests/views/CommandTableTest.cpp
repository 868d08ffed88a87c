#include "CommandFixture.h"
#include "commands/CurrentRecords.h"
#include <cstdlib>
#include <map>
#include <set>
#include "score/CScore.h"
#include "score/CTrack.h"
#include "commands/CommandTables.h"
#include "dialogs/CPrefDlg.h"
#include "app/Helpers.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskFactory.h"
#include "playback/CTapeDeck.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"

namespace
{
using Info = juce::ApplicationCommandInfo;

std::vector<int> RegisteredIds (ContentComp& content)
{
    juce::Array<juce::CommandID> ids;
    content.getAllCommands (ids);
    return std::vector<int> (ids.begin(), ids.end());
}
} // namespace

TEST_F (CommandTest, RegistrationOrderAndEveryCommandNamed)
{
    Register();
    const auto ids = RegisteredIds (*m_content);
    ASSERT_GE (ids.size(), 10u);
    EXPECT_EQ (std::vector<int> (ids.begin(), ids.begin() + 5), (std::vector<int> { 8192, 8193, 8448, 8449, 8194 }));
    EXPECT_EQ (std::vector<int> (ids.end() - 3, ids.end()), (std::vector<int> { 14090, 13824, 13825 }));
    std::set<int> seen;
    for (const int id : ids)
    {
        EXPECT_TRUE (seen.insert (id).second) << "twice: " << id;
        const auto* command = m_manager->getCommandForID (id);
        ASSERT_NE (command, nullptr) << id;
        EXPECT_TRUE (command->shortName.isNotEmpty()) << id;
        EXPECT_TRUE (command->categoryName.isNotEmpty()) << id;
        // the Score block: pages, systems, staves, layout and the two score-style commands
        if (id >= 8704 && id < 8960)
        {
            EXPECT_TRUE ((id >= 8704 && id <= 8706) || (id >= 8720 && id <= 8722) || (id >= 8736 && id <= 8739)) << id;
        }
    }
    EXPECT_EQ (ids.size(), seen.size());
}

TEST_F (CommandTest, DefaultKeysWithoutStoredMappings)
{
    Register();
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier,
               alt = juce::ModifierKeys::altModifier;
    struct Case
    {
        int id;
        juce::KeyPress key;
    };
    const Case cases[] = {
        { 8192, juce::KeyPress ('n', ctrl, 0) },
        { 10022, juce::KeyPress (juce::KeyPress::F10Key) },
        { 9236, juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0) },
        { 8966, juce::KeyPress ('s', shift | alt, 0) },
        { 9001, juce::KeyPress ('9', alt, 0) },
        { 10003, juce::KeyPress ('3', ctrl, 0) },
        { 12289, juce::KeyPress (juce::KeyPress::spaceKey, shift, 0) },
        { 9527, juce::KeyPress ('(', shift | ctrl, 0) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto keys = Keys (c.id);
        ASSERT_FALSE (keys.isEmpty());
        EXPECT_EQ (keys[0], c.key) << keys[0].getTextDescription();
        EXPECT_EQ (m_manager->getKeyMappings()->findCommandForKeyPress (c.key), c.id);
    }
    // the keypad digit and the main-keyboard digit both pick the quarter note
    EXPECT_EQ (Keys (20483), juce::Array<juce::KeyPress> ({ juce::KeyPress (juce::KeyPress::numberPad4), juce::KeyPress ('4') }));
    EXPECT_TRUE (Keys (8196).isEmpty());

    // no two commands share a default key
    std::map<juce::String, int> owners;
    for (const int id : RegisteredIds (*m_content))
        for (const auto& key : m_manager->getCommandForID (id)->defaultKeypresses)
        {
            const juce::String text = juce::String (key.getKeyCode()) + "/" + juce::String (key.getModifiers().getRawFlags());
            const auto [it, added] = owners.emplace (text, id);
            EXPECT_TRUE (added) << key.getTextDescription() << " on " << id << " and " << it->second;
        }
}

TEST_F (CommandTest, StoredMappingsReplaceDefaultsWithTheF10Rule)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Kestrune 5";
    options.filenameSuffix = "settings";
    gPrefsFile = std::make_unique<juce::PropertiesFile> (File ("Preferences.settings"), options);
    // 10021 (85 %) stored with F10 and Alt+8; 8192 (New) stored with Ctrl+B; 8193 (Open)
    // unbound; everything else as the defaults
    const auto prefs = juce::parseXML (
        "<Prefs><KEYMAPPINGS basedOnDefaults=\"1\">"
        "<MAPPING commandId=\"2725\" description=\"85\" key=\"F10\"/>"
        "<MAPPING commandId=\"2725\" description=\"85\" key=\"alt + 8\"/>"
        "<UNMAPPING commandId=\"2726\" description=\"100\" key=\"F10\"/>"
        "<UNMAPPING commandId=\"2000\" description=\"New\" key=\"ctrl + N\"/>"
        "<MAPPING commandId=\"2000\" description=\"New\" key=\"ctrl + B\"/>"
        "<UNMAPPING commandId=\"2001\" description=\"Open\" key=\"ctrl + O\"/>"
        "</KEYMAPPINGS></Prefs>");
    gPrefsFile->setValue ("Prefs", prefs.get());
    Register();
    EXPECT_EQ (Keys (10021), juce::Array<juce::KeyPress> ({ juce::KeyPress ('8', juce::ModifierKeys::altModifier, 0) }));
    EXPECT_EQ (Keys (8192), juce::Array<juce::KeyPress> ({ juce::KeyPress ('b', juce::ModifierKeys::ctrlModifier, 0) }));
    // a command left without keys gets its defaults back
    EXPECT_EQ (Keys (8193), juce::Array<juce::KeyPress> ({ juce::KeyPress ('o', juce::ModifierKeys::ctrlModifier, 0) }));
    EXPECT_EQ (Keys (10022), juce::Array<juce::KeyPress> ({ juce::KeyPress (juce::KeyPress::F10Key) }));
    EXPECT_EQ (GetCommandKeyText (8192), " (Ctrl+B)");
    EXPECT_EQ (GetCommandKeyText (8196), "");
}

TEST_F (CommandTest, FileMenuWithNoScoreAndWithFour)
{
    Register();
    gRecentFiles.addFile (MakeScoreFile ("Recent.kstx"));
    const std::vector<int> file { 8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8208, 8209,
                                  8210, 8224, 8225, 8241, 8256, 8265, 8288 };
    std::set<int> enabled;
    for (int id : file)
        if (Enabled (id))
            enabled.insert (id);
    EXPECT_EQ (enabled, (std::set<int> { 8192, 8193, 8208, 8256, 8265, 8288 }));
    EXPECT_EQ (Info (8256).shortName, "1 Recent.kstx");
    EXPECT_EQ (Info (8257).shortName, "Recent scores");
    EXPECT_EQ (Info (8193).shortName, "Open...");

    // with four open, asking for a fifth says why there is none
    OpenScores (4);
    for (int id : { 8192, 8193, 8208, 8256 })
    {
        SCOPED_TRACE (id);
        EXPECT_TRUE (Enabled (id));
        m_requests.clear();
        Perform (id);
        EXPECT_EQ (gDocManager.GetNumScores(), 4);
        ASSERT_EQ (m_requests.size(), 1u) << "one message, no chooser or wizard";
        EXPECT_EQ (m_requests[0].kind, TModalRequest::kMessageBox);
        EXPECT_TRUE (m_requests[0].message.contains ("Four scores are open")) << m_requests[0].message;
    }
    EXPECT_TRUE (Enabled (8195));
    EXPECT_EQ (Info (8199).shortName, "1 " + gDocManager.GetScore (0)->GetName());

    gFlags[kFlagPrinting] = 1;
    EXPECT_TRUE (Enabled (8194)) << "Close stays enabled while printing";
    EXPECT_FALSE (Enabled (8195));
    gFlags[kFlagPrinting] = 0;
    gFlags[kFlagSeqRunning] = 1;
    EXPECT_FALSE (Enabled (8288));
}

TEST_F (CommandTest, AppendEntriesWithoutAScoreAreDisabled)
{
    Register();
    OpenScores (1);
    EXPECT_TRUE (Enabled (8199));
    EXPECT_FALSE (Enabled (8200));
    EXPECT_EQ (Info (8200).shortName, "Recent scores");
}

TEST_F (CommandTest, EditTracksAndMeasuresStates)
{
    Register();
    OpenScores (1);
    CScore* score = gActiveScore;
    EXPECT_EQ (Info (8448).shortName, "Undo");
    EXPECT_FALSE (Enabled (8448));
    auto* task = new CScoreTask();
    task->Begin (score, "Lock Measure(s)");
    score->AddTask (task);
    EXPECT_TRUE (Enabled (8448));
    EXPECT_EQ (Info (8448).shortName, CTaskRunner::GetUndoText (*score));
    EXPECT_NE (Info (8448).shortName, "Undo");
    EXPECT_FALSE (Enabled (8449));
    gFlags[kFlagSeqRunning] = 1;
    EXPECT_EQ (Info (8448).shortName, "Undo");
    EXPECT_EQ (Info (8449).shortName, "Redo");
    EXPECT_FALSE (Enabled (8448));
    gFlags[kFlagSeqRunning] = 0;

    EXPECT_EQ (Info (9001).shortName, "Track Set 9");
    EXPECT_FALSE (Enabled (9001));
    score->m_trackSets.push_back ({ "Strings", {} });
    EXPECT_EQ (Info (8993).shortName, "Strings");
    EXPECT_EQ (Enabled (8993), CTaskFactory::IsBuilt ("CApplyTrackSetTask"));

    score->GetTrack (0)->m_flags |= CTrack::kSolo;
    EXPECT_TRUE (Ticked (8966));
    EXPECT_FALSE (Ticked (8967));

    EXPECT_EQ (Info (9253).shortName, "Add Ossia Above Staff");
    score->GetTrkBar (0, 0)->m_ossiaAbove = 1;
    EXPECT_EQ (Info (9253).shortName, "Remove Ossia Above Staff");
    score->GetBar (0)->m_lineBreak = 2;
    EXPECT_TRUE (Ticked (9236));
    EXPECT_FALSE (Ticked (9237));
}

TEST_F (CommandTest, NotesFollowTheSelectionAndLinkedParts)
{
    Register();
    OpenScores (1);
    juce::Array<juce::CommandID> ids;
    m_content->getAllCommands (ids);
    const auto notesEnabled = [&]
    {
        std::set<int> on;
        for (int id : ids)
            if (Info (id).categoryName == "Notes" && Enabled (id))
                on.insert (id);
        return on;
    };
    EXPECT_TRUE (notesEnabled().empty());

    AddItem (NOTE_OBJ, true);
    EXPECT_TRUE (Enabled (9584));
    EXPECT_FALSE (Enabled (9489)) << "Composer Tools wants two notes";
    EXPECT_TRUE (Enabled (8963)) << "one track holds the selection";
    AddItem (NOTE_OBJ, true, 1, 2);
    EXPECT_TRUE (Enabled (9489));
    EXPECT_FALSE (Enabled (8963)) << "two tracks hold the selection";

    // the same score shown as a linked part of another
    CScore other;
    CScore* const main = gMainScore;
    gActiveScore->m_pMainScore = &other;
    EXPECT_EQ (notesEnabled(), (std::set<int> { 9600 }));
    gActiveScore->m_pMainScore = nullptr;
    gMainScore = main;
}

// Help > Quick Help on a machine where nothing can show a web page says so, and where the page is.
TEST_F (CommandTest, QuickHelpWithoutABrowserSaysSo)
{
    const juce::String name = gAppName;
    gAppName = "Kestrune 5";
    Register();
    InstallQuickHelpPage();
    ASSERT_TRUE (Enabled (10561));
    const juce::String path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    const juce::File empty = File ("no-programs");
    ASSERT_TRUE (empty.createDirectory().wasOk());
    ::setenv ("PATH", empty.getFullPathName().toRawUTF8(), 1);
    Perform (10561);
    const auto told = [this] {
        for (const auto& r : m_requests)
            if (r.kind == TModalRequest::kMessageBox && r.title == "Quick Help")
                return r.message;
        return juce::String();
    };
    for (int waited = 0; waited < 10000 && told().isEmpty(); waited += 50)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ::setenv ("PATH", path.toRawUTF8(), 1);
    EXPECT_TRUE (told().contains ("No web browser")) << told();
    EXPECT_TRUE (told().contains (GetQuickHelpPage().getFullPathName()));
    gAppName = name;
}

TEST_F (CommandTest, OtherGroupsWithAndWithoutAScore)
{
    // the program installs its help page at start-up; without it the command is disabled
    const juce::String name = gAppName;
    gAppName = "Kestrune 5";
    Register();
    EXPECT_FALSE (Enabled (10561));
    EXPECT_EQ (Info (10561).description, "The Quick Help page is not installed");
    InstallQuickHelpPage();
    ASSERT_TRUE (GetQuickHelpPage().existsAsFile());
    EXPECT_TRUE (GetQuickHelpPage().loadFileAsString().contains ("Open Inspector"));
    const bool help = true;
    struct Case
    {
        int id;
        bool enabledWithoutScore;
    };
    const Case cases[] = {
        { 9840, true }, { 9856, true }, { 9729, false }, { 9748, false }, { 9812, false },
        { 10240, true },  { 10243, false }, { 10528, false }, { 10560, true }, { 10561, help },
        { 9986, false },  { 10022, false }, { 12290, true },  { 14086, false }, { 20483, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Enabled (c.id), c.enabledWithoutScore) << c.id;
    EXPECT_EQ (Info (10496).shortName, "Score 1");

    OpenScores (2);
    EXPECT_EQ (Info (10496).shortName, gDocManager.GetScoreName (0));
    EXPECT_TRUE (Ticked (10497));
    EXPECT_EQ (Info (10022).shortName, "View 100%");
    EXPECT_TRUE (Ticked (10022));
    EXPECT_EQ (Info (10001).shortName, "Voice 1");
    EXPECT_EQ (Info (12416).categoryName, "Transport");
    EXPECT_EQ (Info (13824).categoryName, "Metakeys");
    EXPECT_EQ (Info (21248).categoryName, "Articulation Palette");
    gFlags[kFlagSeqRunning] = 1;
    EXPECT_FALSE (Enabled (14086)) << "navigation waits while playing";
    EXPECT_TRUE (Enabled (12290)) << "the transport never does";
    EXPECT_TRUE (Enabled (9840));
    EXPECT_FALSE (Enabled (9748));
    gAppName = name;
}

// Every enabled command of the menus does its work: run on a fixture score with everything
// selected (Edit > Select > All), it changes the saved document, or asks something (a dialog, an
// alert, a menu or a file chooser, answered as a person who cancels would), or it is one of the
// commands named here that change the view, a setting or the open documents instead; a command
// that changes nothing leaves no undo step.
TEST_F (CommandTest, EveryEnabledCommandsWorkIsBuilt)
{
    Register();
    gRecentFiles.addFile (MakeScoreFile ("Recent.kstx"));
    // notes, ties, slurs, hairpins and key changes on two staves
    const juce::File fixture = File ("Fixture.kstx");
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/spanners-keys.kstx").copyFileTo (fixture));
    std::vector<int> ids;
    {
        ASSERT_TRUE (gDocManager.OpenScore (fixture, false));
        const juce::StringArray bar = m_content->getMenuBarNames();
        ASSERT_EQ (bar.size(), 10);
        std::set<int> seen;
        for (int m = 0; m < bar.size(); ++m)
        {
            const juce::PopupMenu menu = m_content->getMenuForIndex (m, bar[m]);
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            {
                const auto& item = it.getItem();
                if (item.itemID != 0 && item.subMenu == nullptr && seen.insert (item.itemID).second)
                    ids.push_back (item.itemID);
            }
        }
        CloseAllUnsaved();
    }
    ASSERT_GT (ids.size(), 250u);

    // Commands that change something other than the score: the open documents, the view, the
    // windows and panels, the selection and the clipboard, the program's settings and toggles,
    // MIDI messages sent out (no device here), and the audio engine's windows (no engine here).
    const std::set<int> named {
        8192, 8193, 8194, 8195, 8256,                                   // New, Open, Close, Save, a recent score
        8465,                                                           // Copy
        8496, 8497, 8498, 8501, 8502, 8503, 8504, 8505, 8506, 8507, 8508, 8509, 8510, 8511, 8512, 8513, 8514, 8515, // selection
        8564, 8992,                                                     // MIDI data on the score, all tracks shown
        9729, 9730, 9731, 9732, 9733, 9734, 9735,                       // the automatic steps, each a toggle
        9745, 9747, 9752, 9753, 9763, 9764,                             // Options > Show toggles
        9776, 9777, 9778, 9792, 9808, 9809, 9810, 9811, 9812, 9841,     // click, MIDI and palette settings
        9984, 9985, 9988, 9989, 10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008,
        10016, 10017, 10018, 10019, 10020, 10021, 10022, 10023, 10024, 10025, 10026, 10027, 10028, 10029, 10030,
        10240, 10241, 10242, 10243,                                     // audio settings, MIDI settings, plug-ins, export
        10496, 10528, 10529, 10530, 10531, 10532, 10533, 10534, 10535, 10536, 10537, 10538, 10539, 10560, 10561,
    };
    // Edits that find nothing to do on this score (everything visible, playing, unlocked, beamed
    // by the meter, barred, in voice 1 and on the default channel, one page, no tuplet, no
    // redundant rest, no error): they must not leave an undo step.
    const std::set<int> nothingToDo {
        8544, 8561, 8565, 8705, 8737, 8968, 9239, 9264, 9268, 9488, 9552, 9554, 9555, 9619,
        9632, 9633, 9634, 9635, 9680, 9696, 9762,
    };
    answer = [] (const TModalRequest& r) {
        // a person who cancels: the last button of a message box, nothing of a menu or chooser
        if (r.kind == TModalRequest::kMessageBox && ! r.results.empty())
            return TModalAnswer { r.results.back(), {} };
        return TModalAnswer {};
    };
    int enabled = 0;
    juce::StringArray silent;
    for (const int id : ids)
    {
        if (id == 8288)
            continue; // Quit ends the test program
        SCOPED_TRACE (id);
        ASSERT_TRUE (gDocManager.OpenScore (fixture, false));
        CScore* const score = gActiveScore;
        m_manager->invokeDirectly (8496, false); // Edit > Select > All
        ASSERT_FALSE (score->GetSelection()->IsEmpty());
        if (! Enabled (id))
        {
            CloseAllUnsaved();
            continue;
        }
        ++enabled;
        const juce::MemoryBlock before = SavedBytes (score);
        const int undo = score->GetUndoCount();
        m_requests.clear();
        m_manager->invokeDirectly (id, false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        if (gTapeDeck != nullptr && gTransportState != 0)
            gTapeDeck->DoCommand (12291);
        const bool asked = ! m_requests.empty();
        const bool same = gDocManager.GetNumScores() == 1 && gActiveScore == score;
        const bool changed = same && SavedBytes (score) != before;
        if (same && ! changed)
        {
            EXPECT_EQ (score->GetUndoCount(), undo) << "an empty undo step";
        }
        if (! asked && ! changed && named.count (id) == 0 && nothingToDo.count (id) == 0)
            silent.add (juce::String (id) + " " + Info (id).shortName);
        CloseAllUnsaved();
    }
    EXPECT_GT (enabled, 200);
    EXPECT_TRUE (silent.isEmpty()) << silent.joinIntoString (", ");
}
