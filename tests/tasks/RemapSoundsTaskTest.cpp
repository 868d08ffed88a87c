// "Remap Playback" and "Instrument Change" from the Tracks commands on real documents: the
// remap table's rows, whole-score matching, what Done writes, and undo to the saved bytes.
#include "../commands/DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include <cstring>
#include <juce_audio_processors/juce_audio_processors.h>
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMapEntry.h"
#include "dialogs/CInstrumentChangeDlg.h"
#include "dialogs/CSoundsDlg.h"
#include "score/CTrack.h"
#include "tasks/CScoreTask.h"
#include "support/SoundMapFixtures.h"
#include "support/ScopedAudioEngine.h"

namespace
{
// Builds a map entry for the fixtures. Everything not given stays zero, so title and abbreviation
// are empty until a case fills them, and a key shorter than soundId is padded with zeros.
TSoundMapEntry Entry (const char* name, std::initializer_list<int16_t> key, int program = 0, bool preferred = false)
{
    TSoundMapEntry e {};
    // Copies at most one character less than the array holds. The entry was zeroed first, so even
    // a name that is too long stays terminated.
    std::strncpy (e.name, name, sizeof e.name - 1);
    int i = 0;
    for (int16_t k : key)
        e.soundId[i++] = k;
    e.program = (uint8_t) program;
    e.preferred = preferred ? 1 : 0;
    return e;
}

class RemapSoundsTest : public DocManagerTest
{
protected:
    void TearDown() override
    {
        // The sound maps and the new-name choice are globals shared by all cases, so both are put
        // back before the next one.
        SoundMapFixtures::Clear();
        gRemapUseNewName = true;
        DocManagerTest::TearDown();
    }

    // Saves a new score of two measures to a file and opens that file through gDocManager. The
    // commands therefore work on a listed document, and the returned pointer is the opened score,
    // not the local one used to write the file.
    CScore* Open (int tracks)
    {
        CScore s;
        EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), tracks, 2, true));
        for (int t = 0; t < tracks; ++t)
        {
            // Names that tell the tracks apart, so a case can see whether a track kept its own
            // name or took one from the instrument.
            s.GetTrack (t)->SetName ("T" + juce::String (t));
            s.GetTrack (t)->SetAbbr ("t" + juce::String (t));
        }
        const juce::File f = File ("Remap.kstx");
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        return gActiveScore;
    }

    // Runs command 8962 with `edit` working the dialog before Done (or Cancel); menus opened
    // meanwhile answer m_menuAnswer.
    void Remap (std::function<void (CSoundsDlg&)> edit, bool done = true)
    {
        // Menus opened by edit come back into this same function while the dialog request is still
        // being answered, which is why the popup branch is tested first. The menu answer is read
        // through this at that moment, so it must be set before the click that opens the menu.
        answer = [this, edit, done] (const TModalRequest& r) {
            if (r.kind == TModalRequest::kPopupMenu)
                return TModalAnswer { m_menuAnswer, {} };
            if (auto* dlg = dynamic_cast<CSoundsDlg*> (r.component))
            {
                EXPECT_EQ (r.title, "Remap Playback");
                edit (*dlg);
                dlg->buttonClicked (done ? &dlg->m_doneBtn : &dlg->m_cancelBtn);
                return TModalAnswer { done ? 1 : 0, {} };
            }
            return TModalAnswer {};
        };
        gDocManager.DoCommand (8962, -1);
        // Dropped once the command returns, so that later requests are not handled by this case's
        // edit function.
        answer = nullptr;
    }

    // A menu answer of 0 stands for a menu closed without a choice.
    int m_menuAnswer = 0;
};

// A dialog built on a score outside the document list, for the table's own behaviour.
struct LooseDialog
{
    explicit LooseDialog (int tracks)
    {
        EXPECT_TRUE (score.SetupNewScore (ProgramLayoutContext (&score), tracks, 1, true));
        dlg = std::make_unique<CSoundsDlg> (&score);
        // No modal loop runs for this dialog, so its controls are created by hand before a case
        // touches them.
        dlg->CreateControls();
    }
    // Members are destroyed in reverse order. The score comes first here so that it outlives the
    // dialog, which was given a pointer to it.
    CScore score;
    std::unique_ptr<CSoundsDlg> dlg;
};
} // namespace

TEST_F (RemapSoundsTest, DoneWritesThePendingRowsAsOneUndoStepAndCancelChangesNothing)
{
    CAudioEngine engine;
    CAudioEngine* saved = gAudioEngine;
    gAudioEngine = &engine;
    CScore* s = Open (3);
    ASSERT_NE (s, nullptr);
    s->InitAudioEngine (true);
    // Taken after InitAudioEngine, so whatever that call does to the score already belongs to the
    // state that undo must restore.
    const juce::MemoryBlock before = SavedBytes (s);
    const int undo = s->GetUndoCount();

    Remap ([] (CSoundsDlg&) {}, false);
    EXPECT_EQ (s->GetUndoCount(), undo) << "Cancel leaves no step";
    EXPECT_EQ (SavedBytes (s), before);

    // Fills the pending rows directly instead of through menus. Row 0 keeps its -1, meaning no
    // change, and must come out with device 0 as before.
    Remap ([] (CSoundsDlg& d) {
        d.m_newDevice[1] = 1;
        d.m_newChannel[2] = 4;
    });
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (s->GetCurrentTask()->GetName(), "Remap Track Playback");
    EXPECT_EQ (s->GetTrack (0)->m_voices[0].deviceId, 0);
    EXPECT_EQ (s->GetTrack (1)->m_voices[0].deviceId, 1);
    EXPECT_EQ (s->GetTrack (2)->GetChannel (0), 4);
    EXPECT_EQ (s->GetTrack (2)->GetChannel (7), 4) << "a channel goes to every voice";
    EXPECT_EQ (gLastCommand, 8962);

    CheckUndoRedo (s, before);
    // The score was started on the local engine, so it is closed before gAudioEngine goes back to
    // the old one and the local engine is destroyed.
    CloseAllUnsaved();
    gAudioEngine = saved;
}

TEST_F (RemapSoundsTest, ANewInstrumentKeepsTheTrackNameUnlessTheNewNameIsWanted)
{
    TSoundMapEntry oboe = Entry ("Oboe", { 5, 6 }, 68);
    std::strcpy (oboe.title, "Oboe");
    std::strcpy (oboe.abbr, "Ob.");
    // Device 0, library 0 gets two entries, so menu id 2 means index 1, the oboe. Only that entry
    // has a title and an abbreviation, which the track takes over when the new name is wanted.
    SoundMapFixtures::SetInstruments (0, 0, { Entry ("Flute", { 5, 7 }, 73), oboe });
    SoundMapFixtures::SetLibraryName (0, 0, "General MIDI");
    for (bool useNew : { false, true })
    {
        SCOPED_TRACE (useNew);
        // A fresh document in each round, so the second one again starts from the name T1.
        CScore* s = Open (2);
        m_menuAnswer = 2; // the instrument menu of row 1: library 0's entries from id 1
        ASSERT_NE (s, nullptr);
        Remap ([useNew] (CSoundsDlg& d) {
            d.m_useNewName.setToggleState (useNew, juce::dontSendNotification);
            // The box was set without a notification, so the dialog is told about it here, before
            // the instrument is picked.
            d.buttonClicked (&d.m_useNewName);
            d.TableCellClicked (1, 7, { 700, 5 }, {});
            EXPECT_EQ (d.m_newLibrary[1], 0);
            EXPECT_EQ (d.m_newInstrument[1], 1);
            EXPECT_EQ (d.GetCellText (1, 7), "Oboe");
        });
        const CTrack* t = s->GetTrack (1);
        // The voice name changes in both rounds. Only the track's name and abbreviation depend on
        // the box.
        EXPECT_EQ (t->GetVoiceName (0), "Oboe");
        EXPECT_EQ (t->GetName (true), useNew ? "Oboe" : "T1");
        EXPECT_EQ (t->GetAbbr (true), useNew ? "Ob." : "t1");
        EXPECT_EQ (s->GetTrack (0)->GetName (true), "T0") << "a row without changes stays";
        CloseAllUnsaved();
    }
}

TEST_F (RemapSoundsTest, TheTableGrowsToTwentyRowsAndThenScrolls)
{
    struct Case
    {
        int tracks, height, tableWidth;
    };
    // The height is 190 plus 20 for each row: 3 rows give 250 and 20 rows give 590. With 25 rows
    // it stays at 590 and the table becomes 12 wider.
    for (const Case c : { Case { 3, 250, 824 }, Case { 20, 590, 824 }, Case { 25, 590, 836 } })
    {
        SCOPED_TRACE (c.tracks);
        LooseDialog d (c.tracks);
        EXPECT_EQ (d.dlg->m_frame.getHeight() - 50, c.height);
        EXPECT_EQ (d.dlg->m_frame.getWidth() - 20, 910);
        EXPECT_EQ (d.dlg->m_table.getWidth(), c.tableWidth);
        EXPECT_EQ (d.dlg->m_table.m_numRows, c.tracks);
        // The first number of a column is its left edge, here the widths of the six columns before
        // it, 670 in all. Column ids in the click calls start at 1, so this is column 7, the
        // instruments.
        EXPECT_EQ (d.dlg->m_columns[6][0], 120 + 170 + 30 + 150 + 170 + 30);
    }
}

TEST_F (RemapSoundsTest, TableCellsChooseDevicesChannelsAndInstruments)
{
    CAudioEngine engine;
    CAudioEngine* saved = gAudioEngine;
    gAudioEngine = &engine;
    {
        // The inner block destroys the dialog and its score while the local engine is still the
        // global one.
        LooseDialog d (5);
        CSoundsDlg& dlg = *d.dlg;
        int menuAnswer = 0;
        answer = [&] (const TModalRequest&) { return TModalAnswer { menuAnswer, {} }; };

        // device menu items are the device id + 1
        menuAnswer = 2; // GM Player 2
        dlg.TableCellClicked (0, 5, { 500, 5 }, {});
        EXPECT_EQ (dlg.m_newDevice[0], 1);
        EXPECT_TRUE (dlg.IsPending (0, 5));
        // Item 1 is device 0, which the track already has. Choosing it is stored as -1, no change,
        // and not as a pending device 0.
        menuAnswer = 1; // the track's own device clears the row
        dlg.TableCellClicked (0, 5, { 500, 5 }, {});
        EXPECT_EQ (dlg.m_newDevice[0], -1);
        menuAnswer = 0; // dismissed
        dlg.TableCellClicked (1, 5, { 500, 5 }, {});
        EXPECT_EQ (dlg.m_newDevice[1], -1);
        // Choosing no device is a change in its own right, so kNone must not be confused with the
        // -1 of an untouched row.
        menuAnswer = 10001; // "None"
        dlg.TableCellClicked (1, 5, { 500, 5 }, {});
        EXPECT_EQ (dlg.m_newDevice[1], CSoundsDlg::kNone);
        EXPECT_EQ (dlg.GetCellText (1, 5), "None");
        // the "X" at the column's right end resets the row without a menu
        m_requests.clear();
        const int right = dlg.m_columns[4][0] + dlg.m_columns[4][1];
        // Column 5 reaches from 470 to 640, so this click lands at 636. The earlier clicks at 500
        // were well to the left of the X and opened the menu.
        dlg.TableCellClicked (1, 5, { right - 4, 5 }, {});
        EXPECT_EQ (dlg.m_newDevice[1], -1);
        EXPECT_TRUE (m_requests.empty());

        // channel 5, with the control key for every row from row 2 down
        menuAnswer = 5;
        // The menu counts channels from 1 and the row stores them from 0, so answer 5 is kept as 4
        // and shown as 5 again. The control key fills rows 2 to 4 and leaves row 1 above them
        // alone.
        dlg.TableCellClicked (2, 6, { 600, 5 }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        EXPECT_EQ (dlg.m_newChannel[1], -1);
        for (int r = 2; r < 5; ++r)
            EXPECT_EQ (dlg.m_newChannel[r], 4) << r;
        EXPECT_EQ (dlg.GetCellText (3, 6), "5");
        menuAnswer = 16;
        dlg.TableCellClicked (0, 6, { 600, 5 }, {});
        EXPECT_EQ (dlg.m_newChannel[0], 15);
        EXPECT_EQ (dlg.m_newChannel[1], -1);

        // two libraries of the track's device: ids run on from one library to the next
        SoundMapFixtures::SetInstruments (0, 0, { Entry ("A", {}), Entry ("B", {}) });
        SoundMapFixtures::SetInstruments (0, 1, { Entry ("C", {}), Entry ("D", {}), Entry ("E", {}) });
        SoundMapFixtures::SetLibraryName (0, 0, "First");
        SoundMapFixtures::SetLibraryName (0, 1, "Second");
        struct Pick
        {
            int id, library, instrument;
            const char* name;
        };
        // Id 5 traced: less one it is 4, and the two entries of the first library leave 2, so it
        // is the third entry of the second library, E.
        for (const Pick p : { Pick { 1, 0, 0, "A" }, Pick { 2, 0, 1, "B" }, Pick { 3, 1, 0, "C" }, Pick { 5, 1, 2, "E" } })
        {
            SCOPED_TRACE (p.id);
            menuAnswer = p.id;
            dlg.TableCellClicked (3, 7, { 700, 5 }, {});
            EXPECT_EQ (dlg.m_newLibrary[3], p.library);
            EXPECT_EQ (dlg.m_newInstrument[3], p.instrument);
            EXPECT_EQ (dlg.GetCellText (3, 7), p.name);
        }
        menuAnswer = 6; // past the last entry
        dlg.TableCellClicked (3, 7, { 700, 5 }, {});
        // Id 6 belongs to no entry, so the row keeps the earlier choice E.
        EXPECT_EQ (dlg.m_newInstrument[3], 2);
    }
    gAudioEngine = saved;
}

TEST_F (RemapSoundsTest, FindMapInstrumentPrefersTheSameKeyThenTheFamilyThenTheProgram)
{
    CScopedAudioEngine engine;
    juce::PluginDescription d;
    d.name = d.descriptiveName = "Sampler";
    d.fileOrIdentifier = "/nowhere/Sampler.vst3";
    d.pluginFormatName = "VST3";
    d.isInstrument = true;
    // Only the description is listed and no plugin is loaded. The listing makes the instrument
    // available as device 2000, the id used for the map below.
    engine->GetKnownPlugins().addType (d);
    // The position in this list is the index the searches return. Three horns share program 60
    // with the middle one preferred, two violins share 40 with none preferred, and the last cello
    // is the preferred one of its family.
    SoundMapFixtures::SetInstruments (2000, 0,
                               { Entry ("Violin Solo", { 1, 2, 3 }, 40), Entry ("Violins", { 1, 2 }, 40),
                                 Entry ("Viola", { 1, 4 }, 41), Entry ("Horn A", { 7, 1 }, 60),
                                 Entry ("Horn B", { 7, 2 }, 60, true), Entry ("Horn C", { 7, 3 }, 60),
                                 Entry ("Cello", { 1, 5, 1 }, 42), Entry ("Cello Sordino", { 1, 5, 2 }, 42, true) });
    struct Case
    {
        const char* what;
        std::vector<int16_t> key;
        int program, found;
        // The key is both input and output. A match by key or family leaves it as it was, while a
        // match by program replaces it with the key of the entry found, so { 1, 9 } becomes the
        // viola's { 1, 4 }.
        std::vector<int16_t> keyAfter;
    };
    // Two equal leading codes make a family: { 1, 2, 9 } falls back to the entry { 1, 2 }, and {
    // 1, 5, 7 } to the preferred cello at 7. { 1, 9 } shares only its first code with others, so
    // program 41 decides.
    const std::vector<Case> cases = {
        { "the same key", { 1, 2, 3 }, -1, 0, { 1, 2, 3 } },
        { "the family's general entry", { 1, 2, 9 }, -1, 1, { 1, 2, 9 } },
        { "a preferred entry of the family", { 1, 5, 7 }, -1, 7, { 1, 5, 7 } },
        { "one shared code is no family: the program", { 1, 9 }, 41, 2, { 1, 4 } },
        { "the preferred one of a program", {}, 60, 4, { 7, 2 } },
        { "the last of a program without a preferred one", {}, 40, 1, { 1, 2 } },
        { "nothing", { 9 }, 99, -1, { 9 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The search works on a full array of eight codes, so the short keys of the table are
        // copied over zeros.
        int16_t key[8] = {};
        std::copy (c.key.begin(), c.key.end(), key);
        EXPECT_EQ (FindMapInstrument (2000, 0, c.program, key), c.found);
        for (size_t i = 0; i < c.keyAfter.size(); ++i)
            EXPECT_EQ (key[i], c.keyAfter[i]) << i;
    }
    int16_t key[8] = {};
    EXPECT_EQ (FindMapInstrument (2000, 5, 40, key), -1) << "a library without a map";
    EXPECT_EQ (FindMapInstrumentByName (2000, 0, "Viola", -1, key), 2);
    // The search by name also writes the key of the entry it found, here { 1, 4 }.
    EXPECT_EQ (key[1], 4);
    EXPECT_EQ (FindMapInstrumentByName (2000, 0, "", 60, key), 3);
    // A name that matches no entry is not replaced by an entry with the same program, although
    // program 60 is in the map.
    EXPECT_EQ (FindMapInstrumentByName (2000, 0, "Tuba", 60, key), -1);
}

TEST_F (RemapSoundsTest, SettingAllDevicesMatchesEveryRowInTheNewLibrary)
{
    CAudioEngine engine;
    CAudioEngine* saved = gAudioEngine;
    gAudioEngine = &engine;
    for (const char* name : { "Sampler", "ARIA Player" })
    {
        juce::PluginDescription d;
        d.name = d.descriptiveName = name;
        d.fileOrIdentifier = name; // a list entry of its own
        d.pluginFormatName = "VST3";
        d.isInstrument = true;
        engine.GetKnownPlugins().addType (d);
    }
    // the known list keeps its own order: the ids by name
    const auto idOf = [] (const char* name) {
        for (int id = 2000; id < 2010; ++id)
            if (gDevices.GetDeviceName (id, false).startsWith (name))
                return id;
        return -1;
    };
    const int sampler = idOf ("Sampler"), aria = idOf ("ARIA Player");
    ASSERT_GE (sampler, 2000);
    ASSERT_GE (aria, 2000);
    // each track's instrument found in its own map, then in the sampler's second library
    SoundMapFixtures::SetInstruments (0, 0, { Entry ("Flute", { 3, 1 }), Entry ("Oboe", { 3, 2 }) });
    SoundMapFixtures::SetInstruments (sampler, 0, {});
    // Names and order differ from the map of device 0, so a correct match can only come from the
    // keys.
    SoundMapFixtures::SetInstruments (sampler, 1, { Entry ("Solo Oboe", { 3, 2 }), Entry ("Solo Flute", { 3, 1 }) });
    SoundMapFixtures::SetLibraryName (sampler, 0, "Basic");
    SoundMapFixtures::SetLibraryName (sampler, 1, "Solo");
    {
        LooseDialog d (18);
        CSoundsDlg& dlg = *d.dlg;
        for (int t = 0; t < 18; ++t)
        {
            // Even tracks get the flute key { 3, 1 } and odd tracks the oboe key { 3, 2 }.
            const int16_t key[8] = { 3, (int16_t) (t % 2 + 1), 0, 0, 0, 0, 0, 0 };
            d.score.GetTrack (t)->SetSoundId (-1, key);
        }
        // A pending channel that must not survive the choice of a device for all rows.
        dlg.m_newChannel[4] = 9;
        int menuAnswer = 0;
        answer = [&] (const TModalRequest&) { return TModalAnswer { menuAnswer, {} }; };

        menuAnswer = sampler + 1; // menu items are the device id + 1
        dlg.buttonClicked (&dlg.m_allDeviceBtn);
        EXPECT_EQ (dlg.m_allDevice, sampler);
        EXPECT_EQ (dlg.m_newChannel[4], 0) << "pending channels go first; a matched row takes channel 0";
        menuAnswer = 2; // library "Solo"
        dlg.buttonClicked (&dlg.m_allLibraryBtn);
        EXPECT_EQ (dlg.m_allLibrary, 1);
        EXPECT_EQ (dlg.m_allLibraryBtn.getButtonText(), "Solo");
        for (int r = 0; r < 18; ++r)
        {
            EXPECT_EQ (dlg.m_newDevice[r], sampler);
            // The solo library lists the oboe first, so the flute rows, which are even, find index
            // 1 and the odd rows index 0.
            EXPECT_EQ (dlg.m_newInstrument[r], r % 2 == 0 ? 1 : 0) << r;
            EXPECT_EQ (dlg.m_newChannel[r], 0) << r;
        }

        // an ARIA Player instance plays sixteen tracks on channels 1-16
        menuAnswer = aria + 1;
        dlg.buttonClicked (&dlg.m_allDeviceBtn);
        // A library choice belongs to the device it was made for, so taking another device for all
        // rows drops it.
        EXPECT_EQ (dlg.m_allLibrary, -1);
        EXPECT_EQ (dlg.m_allLibraryBtn.getButtonText(), "None");
        for (int r = 0; r < 18; ++r)
        {
            // Rows 0 to 15 use up the sixteen channels, and rows 16 and 17 start again at 0 and 1.
            EXPECT_EQ (dlg.m_newChannel[r], r % 16) << r;
            EXPECT_EQ (dlg.m_newInstrument[r], -1) << "no library chosen: no instrument";
        }

        // a MIDI output: new device, no instruments, channels kept
        menuAnswer = 2 + 1;
        dlg.buttonClicked (&dlg.m_allDeviceBtn);
        for (int r = 0; r < 18; ++r)
        {
            EXPECT_EQ (dlg.m_newDevice[r], 2);
            EXPECT_EQ (dlg.m_newInstrument[r], -1);
            // -1 leaves each track's own channel in force, where the plugin devices above assigned
            // one.
            EXPECT_EQ (dlg.m_newChannel[r], -1);
        }

        // "None" clears every row
        menuAnswer = 10001;
        dlg.buttonClicked (&dlg.m_allDeviceBtn);
        EXPECT_EQ (dlg.m_allDevice, -1);
        EXPECT_EQ (dlg.m_newDevice[7], -1);
        EXPECT_EQ (dlg.m_allDeviceBtn.getButtonText(), "None");
    }
    gAudioEngine = saved;
}

TEST_F (RemapSoundsTest, InstrumentChangeLeavesTheScoreAndNoUndoStep)
{
    SoundMapFixtures::SetInstruments (0, 0, { Entry ("Flute", {}), Entry ("Oboe", {}) });
    CScore* s = Open (2);
    ASSERT_NE (s, nullptr);
    const juce::MemoryBlock before = SavedBytes (s);
    const int undo = s->GetUndoCount();
    std::vector<juce::String> menuItems;
    juce::String title;
    answer = [&] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kPopupMenu)
        {
            // The iterator visits the top level of the menu only, so finding both names here shows
            // that the entries of a single library are not put in a submenu.
            for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                menuItems.push_back (juce::String (it.getItem().itemID) + " " + it.getItem().text);
            return TModalAnswer { 2, {} };
        }
        auto* dlg = dynamic_cast<CInstrumentChangeDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        title = r.title;
        // This click opens the instrument menu, which comes back to the popup branch above and is
        // answered with item 2, the oboe. Done therefore follows a real choice, and the score must
        // still be unchanged.
        dlg->buttonClicked (&dlg->m_chooseBtn);
        dlg->buttonClicked (&dlg->m_doneBtn);
        return TModalAnswer { 1, {} };
    };
    gDocManager.DoCommand (8965, -1);
    EXPECT_EQ (title, "Instrument Change");
    EXPECT_EQ (menuItems, (std::vector<juce::String> { "1 Flute", "2 Oboe" }));
    // nothing changed: no step to undo
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (SavedBytes (s), before);

    answer = [] (const TModalRequest&) { return TModalAnswer { 0, {} }; };
    gDocManager.DoCommand (8965, -1);
    EXPECT_EQ (s->GetUndoCount(), undo) << "Cancel leaves no step";
}

// An "ARIA Player" whose instance cannot be made (as on a machine without it): no track gets
// an instance to share, so each track asks for a new one, and none is sent to the device id
// below the existing nodes' range.
TEST_F (RemapSoundsTest, TracksAfterOneWithoutAnAriaInstanceAskForANewOne)
{
    CAudioEngine engine;
    CAudioEngine* saved = gAudioEngine;
    gAudioEngine = &engine;
    juce::PluginDescription d;
    d.name = d.descriptiveName = "ARIA Player";
    d.fileOrIdentifier = "/nowhere/ARIA Player.vst3";
    d.pluginFormatName = "VST3";
    d.isInstrument = true;
    engine.GetKnownPlugins().addType (d);
    int aria = -1;
    for (int id = 2000; id < 2010 && aria < 0; ++id)
        if (gDevices.GetDeviceName (id, false).startsWith ("ARIA Player"))
            aria = id;
    ASSERT_GE (aria, 2000);
    SoundMapFixtures::SetInstruments (aria, 0, { Entry ("Strings", { 7, 3 }) });
    CScore* s = Open (3);
    ASSERT_NE (s, nullptr);
    // Fills each row as a complete menu choice would, all for the same device and library entry.
    // The channels differ, so the three tracks could share one instance if there were one.
    Remap ([aria] (CSoundsDlg& dlg) {
        for (int r = 0; r < 3; ++r)
        {
            dlg.m_newDevice[r] = aria;
            dlg.m_newLibrary[r] = 0;
            dlg.m_newInstrument[r] = 0;
            dlg.m_newChannel[r] = r;
        }
    });
    for (int t = 0; t < 3; ++t)
    {
        SCOPED_TRACE (t);
        // the library entry of the device asked for: a device without the map gives none
        EXPECT_EQ (s->GetTrack (t)->m_soundIds[0][0], 7);
        EXPECT_EQ (s->GetTrack (t)->m_soundIds[0][1], 3);
        // -1 means that the track has no instance. The sound ids checked above are written all the
        // same.
        EXPECT_EQ (s->GetTrack (t)->GetInstrumentId(), -1);
    }
    // The document is closed and the maps are cleared while the local engine is still in place,
    // because its plugin list is what gives the device its id.
    CloseAllUnsaved();
    SoundMapFixtures::Clear();
    gAudioEngine = saved;
}
