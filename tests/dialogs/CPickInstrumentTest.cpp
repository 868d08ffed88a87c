// The instrument chooser: its modes, the device it starts on, device and library choices,
// the instrument kept across libraries, the browser column and what it hands back.
#include <gtest/gtest.h>
#include <cstring>
#include <juce_audio_processors/juce_audio_processors.h>
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "libraries/CSoundMaps.h"
#include "dialogs/CPickInstrument.h"
#include "panels/CLibraryPanel.h"
#include "platform/CModalSeam.h"
#include "support/GlyphRecorder.h"
#include "support/SoundMapFixtures.h"
#include "TestPaths.h"

namespace
{
TSoundMapEntry Entry (const char* name, int16_t family, int16_t member)
{
    TSoundMapEntry e {};
    std::strncpy (e.name, name, sizeof e.name - 1);
    e.soundId[0] = family;
    e.soundId[1] = member;
    return e;
}

class PickInstrumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedEngine = gAudioEngine;
        gAudioEngine = &m_engine;
        gLastPickDevice = -1;
        gInsertBelow = true;
        // GM Player 1: two libraries; the second has the flute under another index
        SoundMapFixtures::SetInstruments (0, 0, { Entry ("Flute", 3, 1), Entry ("Oboe", 3, 2), Entry ("Bell", 0, 0) });
        SoundMapFixtures::SetInstruments (0, 1, { Entry ("Oboe II", 3, 2), Entry ("Flute II", 3, 1) });
        SoundMapFixtures::SetLibraryName (0, 0, "First");
        SoundMapFixtures::SetLibraryName (0, 1, "Second");
        m_script = std::make_unique<CScopedModalScript> ([this] (const TModalRequest& r) {
            m_titles.add (r.title);
            return TModalAnswer { m_menuAnswer, {} };
        });
    }
    void TearDown() override
    {
        m_script.reset();
        SoundMapFixtures::Clear();
        gAudioEngine = m_savedEngine;
        gLastPickDevice = -1;
        gInsertBelow = true;
    }

    void AddPlugin (const char* name)
    {
        juce::PluginDescription d;
        d.name = d.descriptiveName = name;
        d.fileOrIdentifier = name; // a list entry of its own
        d.pluginFormatName = "VST3";
        d.isInstrument = true;
        m_engine.GetKnownPlugins().addType (d);
    }

    static TTrackRequest Request (int device, int library, int voice = -1)
    {
        TTrackRequest r;
        r.device = device;
        r.libraryIndex = library;
        r.voice = voice;
        return r;
    }

    CAudioEngine m_engine;
    CAudioEngine* m_savedEngine = nullptr;
    std::unique_ptr<CScopedModalScript> m_script;
    int m_menuAnswer = 0;
    juce::StringArray m_titles;
};
} // namespace

TEST_F (PickInstrumentTest, ModesSizeTheDialogAndVoiceModeReturnsNoOptions)
{
    struct Case
    {
        int voice;
        bool insert;
        int height;
    };
    for (const Case c : { Case { 2, false, 456 }, Case { -1, false, 488 }, Case { -1, true, 508 } })
    {
        SCOPED_TRACE (c.height);
        CPickInstrument pick (Request (0, 0, c.voice), "Oboe", c.insert);
        EXPECT_EQ (pick.m_frame.getHeight() - 50, c.height);
        EXPECT_EQ (pick.m_instrument, 1) << "the current instrument found by name";
        EXPECT_EQ (pick.m_useDefinition.isVisible() && pick.m_useDefinition.getParentComponent() != nullptr, c.voice < 0);
        TTrackRequest out = Request (-1, -1, c.voice);
        pick.GetChoice (out);
        EXPECT_EQ (out.device, 0);
        EXPECT_EQ (out.libraryIndex, 0);
        EXPECT_EQ (out.number, 1);
        EXPECT_EQ (out.optionA != 0, c.voice < 0);
        EXPECT_EQ (out.changeDevice != 0, c.voice < 0);
        EXPECT_EQ (out.insertAfter != 0, c.insert) << "below the current track at the start";
        EXPECT_EQ (out.optionB, 0) << "GM Player: nothing to load";
        if (c.voice >= 0)
        {
            EXPECT_TRUE (pick.m_title.getText().endsWith ("-Voice 3")) << pick.m_title.getText();
        }
    }
}

TEST_F (PickInstrumentTest, AMissingDeviceTakesAKontaktThenTheLastShown)
{
    {
        CPickInstrument pick (Request (-1, 0), {}, false);
        EXPECT_EQ (pick.m_device, -1);
        EXPECT_EQ (pick.m_kind, 0);
        EXPECT_EQ (pick.m_library, -1);
        EXPECT_EQ (pick.m_deviceText.m_text, "None");
        EXPECT_EQ (pick.m_deviceText.m_fontStyle, 2);
        EXPECT_EQ (pick.m_libraryBtn.getButtonText(), "None");
        EXPECT_EQ (pick.m_browser.m_numColumns, 0) << "no definition file";
    }
    AddPlugin ("Kontakt 5");
    AddPlugin ("Alpha Synth"); // listed before it
    {
        CPickInstrument pick (Request (-1, 0), {}, false);
        ASSERT_EQ (gDevices.GetDeviceName (2000, false), "Alpha Synth (VST3)");
        EXPECT_EQ (pick.m_device, 2001);
        EXPECT_EQ (pick.m_kind, 2);
        EXPECT_TRUE (pick.m_kindBtn[2].getToggleState());
        EXPECT_TRUE (pick.m_loadInstrument.isEnabled());
    }
    {
        // an earlier chooser's device stands in from now on
        gLastPickDevice = 1;
        CPickInstrument pick (Request (-1, 0), {}, false);
        EXPECT_EQ (pick.m_device, 1);
    }
}

TEST_F (PickInstrumentTest, LibrariesKeepTheSoundAndTheChoiceIsRemembered)
{
    CPickInstrument pick (Request (0, -1), "Flute", false);
    EXPECT_EQ (pick.m_library, 0) << "library -1 shows as 0";
    EXPECT_EQ (pick.m_instrument, 0);
    EXPECT_EQ (pick.m_libraryBtn.getButtonText(), "First");
    ASSERT_EQ (pick.m_browser.m_numColumns, 1);
    EXPECT_EQ (pick.m_browser.m_columns[0].numRows, 3);
    EXPECT_EQ (pick.m_browser.m_columns[0].selected, 0);

    // the library menu: "None" 10000, then the libraries from 1
    m_menuAnswer = 2;
    pick.buttonClicked (&pick.m_libraryBtn);
    EXPECT_EQ (pick.m_library, 1);
    EXPECT_EQ (pick.m_instrument, 1) << "the flute's sound in the second library";
    EXPECT_EQ (pick.m_browser.m_columns[0].selected, 1);
    EXPECT_EQ (CLibraryPanel::GetRememberedLibrary (0), 1);

    // an instrument chosen in the column
    pick.m_browser.RowSelected (0, 0);
    EXPECT_EQ (pick.m_instrument, 0);
    pick.m_browser.RowSelected (0, 7);
    EXPECT_EQ (pick.m_instrument, 0) << "a row past the column changes nothing";

    m_menuAnswer = 10000;
    pick.buttonClicked (&pick.m_libraryBtn);
    EXPECT_EQ (pick.m_library, -1);
    EXPECT_EQ (pick.m_instrument, -1);
    EXPECT_EQ (pick.m_browser.m_numColumns, 0);
    EXPECT_EQ (gLastPickDevice, 0);

    // a library beyond the device's comes back as 0
    CPickInstrument beyond (Request (0, 5), "Flute", false);
    EXPECT_EQ (beyond.m_library, 0);
    CPickInstrument bell (Request (0, 0), "Bell", false);
    EXPECT_EQ (bell.m_instrument, 2) << "an instrument without a sound id stays in its own library";
}

TEST_F (PickInstrumentTest, DeviceKindButtonsChooseNoneOrKeepEverythingWhenDismissed)
{
    CPickInstrument pick (Request (0, 0), "Flute", false);
    pick.m_loadInstrument.setToggleState (true, juce::dontSendNotification);
    m_menuAnswer = 0; // dismissed
    pick.buttonClicked (&pick.m_kindBtn[2]);
    EXPECT_EQ (pick.m_kind, 0);
    EXPECT_TRUE (pick.m_kindBtn[0].getToggleState());
    EXPECT_FALSE (pick.m_kindBtn[2].getToggleState());
    EXPECT_EQ (pick.m_device, 0);
    EXPECT_EQ (pick.m_instrument, 0);

    m_menuAnswer = 10001; // "None"
    pick.buttonClicked (&pick.m_kindBtn[1]);
    EXPECT_EQ (pick.m_device, -1);
    EXPECT_EQ (pick.m_library, -1);
    EXPECT_FALSE (pick.m_loadInstrument.isEnabled());
    TTrackRequest out;
    pick.GetChoice (out);
    EXPECT_EQ (out.optionB, 0) << "ticked but not offered";
    EXPECT_EQ (out.device, -1);

    // a software instrument: its remembered library, and loading is offered
    AddPlugin ("Sampler");
    CLibraryPanel::SetRememberedLibrary (2000, 3);
    m_menuAnswer = 2000 + 1;
    pick.buttonClicked (&pick.m_kindBtn[2]);
    EXPECT_EQ (pick.m_device, 2000);
    EXPECT_EQ (pick.m_library, 0) << "beyond its libraries";
    EXPECT_TRUE (pick.m_loadInstrument.isEnabled());
    pick.GetChoice (out);
    EXPECT_EQ (out.optionB, 1);

    // Escape cancels, Return is Done and keeps "Insert below" off
    CPickInstrument insert (Request (0, 0), {}, true);
    insert.m_insertBelow.setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (insert.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (gInsertBelow);
}

TEST_F (PickInstrumentTest, TheBrowserWalksTheLibrarysMenuLevels)
{
    // the strings document: menu "Strings", section "Solo", group "Violins" with two violins,
    // and a viola beside the group
    const juce::File home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home").getNonexistentChildFile ("pick-levels", "");
    const juce::File folder = home.getChildFile (".config/Tellwick/Kestrune 5/Sound Maps");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("soundmaps/strings.xml").copyFileTo (folder.getChildFile ("strings.xml")));
    ::setenv ("KESTRUNE_HOME", home.getFullPathName().toRawUTF8(), 1);
    gSoundMaps.LoadInstrumentDefinitions();
    ::unsetenv ("KESTRUNE_HOME");
    ASSERT_EQ (gSoundMaps.CountLibraries (0), 1);

    const auto names = [] (const CBrowsePane::TBrowseColumn& c) {
        juce::StringArray out;
        for (int r = 0; r < c.numRows; ++r)
            out.add (c.rows[(size_t) r].name);
        return out.joinIntoString (",");
    };
    CPickInstrument pick (Request (0, 0), "Violin Pizz", false);
    const CBrowsePane& b = pick.m_browser;
    // opened on an instrument in a group: every level shows, its row selected; the viola sits
    // in the menu itself, so the submenu level shows it
    EXPECT_EQ (pick.m_instrument, 1);
    ASSERT_EQ (b.m_numColumns, 5);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ (b.m_columns[c].kind, c);
    EXPECT_EQ (names (b.m_columns[0]), "Strings");
    EXPECT_EQ (names (b.m_columns[1]), "Viola");
    EXPECT_EQ (names (b.m_columns[2]), "Solo");
    EXPECT_EQ (names (b.m_columns[3]), "Violins");
    EXPECT_EQ (names (b.m_columns[4]), "Violin,Violin Pizz");
    const int selected[5] = { 0, -1, 0, 0, 1 };
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ (b.m_columns[c].selected, selected[c]) << c;

    // an instrument row: chosen, its level's folder choice cleared, the columns stay
    pick.m_browser.RowSelected (1, 0);
    EXPECT_EQ (pick.m_instrument, 2);
    EXPECT_EQ (b.m_numColumns, 5);
    EXPECT_EQ (b.m_columns[1].selected, 0);
    // a menu row resets the levels below it to their first entries and rebuilds the columns
    pick.m_section = pick.m_group = -1;
    pick.m_browser.Fill();
    EXPECT_EQ (b.m_numColumns, 3);
    pick.m_browser.RowSelected (0, 0);
    EXPECT_EQ (pick.m_menu, 0);
    EXPECT_EQ (pick.m_subMenu, -1); // the menu has no submenus
    EXPECT_EQ (pick.m_section, 0);
    EXPECT_EQ (pick.m_group, 0);
    EXPECT_EQ (b.m_numColumns, 5);
    // the group's instruments column: a row chooses by its place in the group
    pick.m_browser.RowSelected (4, 0);
    EXPECT_EQ (pick.m_instrument, 0);
    pick.m_browser.RowSelected (4, 5);
    EXPECT_EQ (pick.m_instrument, 0);

    // no library: no column, the message
    m_menuAnswer = 10000;
    pick.buttonClicked (&pick.m_libraryBtn);
    EXPECT_EQ (b.m_numColumns, 0);
    SoundMapFixtures::Clear();
}

// The columns as a user works them: clicks and a double click sent through the chooser's
// window, on a library of two menus, each a section with one group.
TEST_F (PickInstrumentTest, ClicksInTheColumnsWalkTheMenusAndADoubleClickEndsWithOk)
{
    const juce::File home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home").getNonexistentChildFile ("pick-clicks", "");
    const juce::File folder = home.getChildFile (".config/Tellwick/Kestrune 5/Sound Maps");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("two.xml").replaceWithText (
        "<VSTNameDocument name=\"Two\"><Device name=\"General MIDI\"/><Instruments>"
        "<Menu name=\"Strings\"><Section name=\"Solo\"><Group name=\"Violins\">"
        "<Instrument name=\"Violin\" prgChg=\"41\"/><Instrument name=\"Violin Pizz\" prgChg=\"46\"/></Group></Section></Menu>"
        "<Menu name=\"Winds\"><Section name=\"Wood\"><Group name=\"Flutes\">"
        "<Instrument name=\"Flute\" prgChg=\"74\"/><Instrument name=\"Piccolo\" prgChg=\"73\"/></Group></Section></Menu>"
        "</Instruments></VSTNameDocument>"));
    ::setenv ("KESTRUNE_HOME", home.getFullPathName().toRawUTF8(), 1);
    gSoundMaps.LoadInstrumentDefinitions();
    ::unsetenv ("KESTRUNE_HOME");
    ASSERT_EQ (gSoundMaps.CountLibraries (0), 1);

    CPickInstrument pick (Request (0, 0), "Violin Pizz", false);
    pick.m_frame.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    auto* peer = pick.m_frame.getPeer();
    ASSERT_NE (peer, nullptr);
    const CBrowsePane& b = pick.m_browser;
    const auto shown = [&b] (int c) {
        juce::StringArray out;
        for (int r = 0; r < b.m_lists[c].m_texts.size(); ++r)
            out.add (b.m_lists[c].m_texts[r] + (b.m_lists[c].isRowSelected (r) ? "*" : ""));
        return out.joinIntoString (",");
    };
    juce::int64 time = juce::Time::currentTimeMillis();
    const auto click = [&] (int c, int row, int clicks)
    {
        const CPanelListBox& list = b.m_lists[c];
        const auto at = pick.m_frame.getLocalPoint (&list, list.getRowPosition (row, true).getCentre()).toFloat();
        time += 2000;
        for (int i = 0; i < clicks; ++i, time += 60)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, time + 10);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    };

    // opened on an instrument in a group: menus, sections, groups and the group's
    // instruments, each showing the instrument's row selected
    ASSERT_EQ (b.m_numColumns, 4);
    EXPECT_EQ (shown (0), "Strings*,Winds");
    EXPECT_EQ (shown (1), "Solo*");
    EXPECT_EQ (shown (2), "Violins*");
    EXPECT_EQ (shown (3), "Violin,Violin Pizz*");

    // a click on the other menu: its first section and group, the columns right of it rebuilt
    click (0, 1, 1);
    EXPECT_EQ (pick.m_menu, 1);
    EXPECT_EQ (pick.m_section, 0);
    EXPECT_EQ (pick.m_group, 0);
    ASSERT_EQ (b.m_numColumns, 4);
    EXPECT_EQ (shown (1), "Wood*");
    EXPECT_EQ (shown (2), "Flutes*");
    EXPECT_EQ (b.m_lists[3].m_texts.joinIntoString (","), "Flute,Piccolo");
    EXPECT_EQ (pick.m_endResult, -1);

    // a double click on an instrument chooses it and ends the chooser with OK
    click (3, 1, 2);
    EXPECT_EQ (pick.m_endResult, 1);
    TTrackRequest out;
    pick.GetChoice (out);
    EXPECT_EQ (out.number, 3);
    EXPECT_EQ (out.device, 0);
    pick.m_frame.setVisible (false);
    SoundMapFixtures::Clear();
}

// Library "None" chosen through the chooser's window: the browser has no columns and says in
// its frame that no definition file was found, the sentence drawn whole where it can be seen.
TEST_F (PickInstrumentTest, WithoutALibraryTheBrowserSaysNoDefinitionFileWasFound)
{
    const juce::String message = "There was no definition file found!";
    CPickInstrument pick (Request (0, 0), "Flute", false);
    pick.m_frame.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    CBrowsePane& browser = pick.m_browser;
    // what the browser paints, its columns and their rows with it
    struct TPainted
    {
        juce::Image image;
        std::unique_ptr<CGlyphRecorder> glyphs;
    };
    const auto paint = [&browser]
    {
        TPainted p { juce::Image (juce::Image::ARGB, browser.getWidth(), browser.getHeight(), true), nullptr };
        p.glyphs = std::make_unique<CGlyphRecorder> (p.image);
        juce::Graphics g (*p.glyphs);
        g.fillAll (juce::Colours::black);
        browser.paintEntireComponent (g, true);
        return p;
    };
    ASSERT_EQ (browser.m_numColumns, 1);
    {
        const TPainted shown = paint();
        EXPECT_GT (shown.glyphs->CountGlyphs(), 0) << "the instruments' names";
        EXPECT_FALSE (shown.glyphs->Drew (message)) << "a library is shown";
    }

    auto* peer = pick.m_frame.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = pick.m_frame.getLocalPoint (&pick.m_libraryBtn, pick.m_libraryBtn.getLocalBounds().getCentre()).toFloat();
    const juce::int64 time = juce::Time::currentTimeMillis() + 2000;
    m_menuAnswer = 10000; // "None"
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, time + 10);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (pick.m_library, -1);
    ASSERT_EQ (browser.m_numColumns, 0);

    const TPainted none = paint();
    const juce::Image& image = none.image;
    EXPECT_TRUE (none.glyphs->Drew (message)) << none.glyphs->CountGlyphs() << " glyphs drawn";
    {
        juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("chooser-no-definition.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // light ink on the line across the frame's middle, and only near the centre, where the
    // centred sentence lies
    const int y0 = browser.getHeight() / 2 - 6, y1 = browser.getHeight() / 2 + 6;
    int left = browser.getWidth(), right = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = 60; x < browser.getWidth() - 60; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                left = std::min (left, x), right = std::max (right, x);
    ASSERT_GE (right, 0) << "nothing light in the middle of the browser";
    EXPECT_NEAR ((left + right) / 2.0, browser.getWidth() / 2.0, 6.0) << "centred";
    EXPECT_GT (right - left, 100) << "the sentence's width";
    pick.m_frame.setVisible (false);
}
