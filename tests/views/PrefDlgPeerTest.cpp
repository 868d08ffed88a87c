// The Preferences dialog as a user works it: opened from its menu command over the main window
// on the X display, every click and key sent through the dialog's own window peer.
#include "MainWindowPeerFixture.h"
#include "TestPaths.h"
#include "../dialogs/DialogSnapshot.h"
#include "app/AppGlobals.h"
#include "app/PrefsFile.h"
#include "audio/CAudioEngine.h"
#include "controls/CTabbedComponent.h"
#include "dialogs/CColorPicker.h"
#include "dialogs/CPrefDlg.h"
#include "score/CScore.h"

namespace
{
// Drives the Preferences dialog with mouse and key events and checks what each action leaves in
// the global preferences, in the stored XML and on the main window. Run invokes the menu command
// and installs a script that answers the modal requests; when the dialog itself comes up, the
// script calls the test's lambda with it. The lambda works through Click, Drag, Tab, Press and
// Type, which reach the dialog through m_dlg and so can be used only while the lambda runs. Menus
// and colour pickers opened by those clicks come back to the same script, so their answers must be
// set before the click. SetUp and TearDown keep the globals that the dialog edits from leaking
// into other tests.
class PrefDlgPeerTest : public MainWindowPeerTest
{
protected:
    void SetUp() override
    {
        MainWindowPeerTest::SetUp();
        m_savedPrefs = gPrefs;
        m_savedTab = gLastPrefTab;
        m_savedLanguage = gUILanguage;
    }
    void TearDown() override
    {
        // The preferences go back before ApplyTheme, which works on gPrefs, so that the theme is
        // rebuilt from the restored values and not from the test's.
        gPrefs = m_savedPrefs;
        ApplyTheme (gPrefs);
        gLastPrefTab = m_savedTab;
        gUILanguage = m_savedLanguage;
        MainWindowPeerTest::TearDown();
    }

    // Opens Preferences from its command; `act` works the dialog. Popup menus are answered with
    // m_menuAnswer, the colour picker with m_pickerAnswer. Answers the dialog's result.
    int Run (std::function<void (CPrefDlg&)> act)
    {
        // Stays -99 if the command never reaches the dialog, so a test expecting 0 cannot pass by
        // accident.
        int result = -99;
        // The script is re-entered: while act runs inside the call for the dialog, a click that
        // opens a menu or picker makes a nested call. Every request is recorded first, the
        // dialog's own included.
        CScopedModalScript script ([&] (const TModalRequest& r) -> TModalAnswer {
            m_requests.push_back (r);
            if (r.kind == TModalRequest::kPopupMenu)
            {
                m_menuItems.push_back (r.menu != nullptr ? r.menu->getNumItems() : -1);
                return { m_menuAnswer, {} };
            }
            if (r.kind != TModalRequest::kDialog)
                return {};
            // The picker is also a kDialog request, so it has to be recognised before the cast to
            // CPrefDlg, whose failure counts as a test failure.
            if (auto* picker = dynamic_cast<CColorPicker*> (r.component))
            {
                m_pickerSize = { picker->getWidth(), picker->getHeight() };
                return { m_pickerAnswer, {} };
            }
            auto* dlg = dynamic_cast<CPrefDlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            if (dlg == nullptr)
                return {};
            EXPECT_EQ (r.title, "Preferences");
            m_dlg = dlg;
            dlg->m_frame.setVisible (true);
            dlg->m_frame.enterModalState (true); // as the real run: the dialog has the keys
            // Lets the messages queued by showing the frame run before the first event is sent.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            act (*dlg);
            result = dlg->m_endResult;
            m_dlg = nullptr;
            // The request is answered with at least 0, while result keeps the raw m_endResult,
            // even a negative one.
            return { std::max (dlg->m_endResult, 0), {} };
        });
        // False makes the call synchronous. The script captures result and act by reference, so
        // the dialog has to be finished before this function returns.
        gCommandManager->invokeDirectly (9856, false);
        return result;
    }

    // A press and release at p in c's pixels through the dialog window's peer.
    void Click (juce::Component& c, juce::Point<int> p)
    {
        auto* peer = m_dlg->m_frame.getPeer();
        ASSERT_NE (peer, nullptr);
        // The peer takes positions relative to the window it belongs to, so the point is converted
        // from c's coordinates to the frame's.
        const auto at = m_dlg->m_frame.getLocalPoint (&c, p).toFloat();
        // Two events make one click: the first has the left button down, the second has no button,
        // and JUCE derives press and release from that change.
        for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            m_mouse.time += 300; // never a double click
            // Set as well as passed along, so that code reading the global modifiers during the
            // event sees the same button state. The last step leaves them empty.
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, m_mouse.time);
        }
        // Button reactions that are posted as messages are delivered here, so the caller can check
        // results straight after the click.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    void Click (juce::Component& c) { Click (c, c.getLocalBounds().getCentre()); }
    void Drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to)
    {
        auto* peer = m_dlg->m_frame.getPeer();
        const juce::ModifierKeys down (juce::ModifierKeys::leftButtonModifier);
        // Press, move to the midpoint, move to the end, release there. From (2, 10) to (198, 10)
        // the middle step is at (100, 10). No message loop follows, so only what the events do
        // synchronously is visible afterwards.
        const std::pair<juce::Point<int>, juce::ModifierKeys> steps[] = { { from, down }, { (from + to) / 2, down },
                                                                          { to, down }, { to, {} } };
        for (const auto& [p, mods] : steps)
        {
            m_mouse.time += 20;
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    m_dlg->m_frame.getLocalPoint (&c, p).toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, m_mouse.time);
        }
    }
    void Tab (int index)
    {
        Click (*m_dlg->m_tabs->getTabbedButtonBar().getTabButton (index));
        // A failed ASSERT in a helper like this one returns from the helper only; the test's
        // lambda carries on.
        ASSERT_EQ (m_dlg->m_tabs->getCurrentTabIndex(), index);
    }
    void Press (const juce::KeyPress& k)
    {
        // The peer passes the key to whichever component has the focus, so a field has to be
        // opened before keys are meant for it.
        m_dlg->m_frame.getPeer()->handleKeyPress (k);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    // Clicks a numeric field, types text and Return.
    void Type (CNumeric& field, const juce::String& text)
    {
        Click (field);
        ASSERT_NE (field.getCurrentTextEditor(), nullptr) << "a click opens the field for typing";
        // With the old value selected, the first typed character replaces it; otherwise "7" would
        // be added to the digits already there.
        field.getCurrentTextEditor()->selectAll();
        for (auto ch : text)
            Press (juce::KeyPress (ch, {}, ch));
        Press (juce::KeyPress (juce::KeyPress::returnKey));
    }

    // The stored text of the preferences; the palette layout, which writing hands over, stays.
    static juce::String Stored()
    {
        // The copy must be made before CreatePrefsXml runs, because that gives the global layout
        // away. With no layout, null is put back.
        auto toolPanel = gToolPanelXml != nullptr ? std::make_unique<juce::XmlElement> (*gToolPanelXml) : nullptr;
        const juce::String text = CreatePrefsXml (gPrefs)->toString();
        gToolPanelXml = std::move (toolPanel);
        return text;
    }

    // The bytes of the preferences file as quitting writes it, into a fresh file of its own;
    // the palette layout, which writing hands over, stays.
    juce::String WrittenAtQuit()
    {
        // The counter gives each call in a test its own name: 0.settings, 1.settings and so on. It
        // restarts with each test's fixture, which is why a leftover file is deleted first.
        const auto file = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("prefs-at-quit")
                              .getChildFile (juce::String (m_quitFiles++) + ".settings");
        file.deleteFile();
        file.getParentDirectory().createDirectory();
        auto toolPanel = gToolPanelXml != nullptr ? std::make_unique<juce::XmlElement> (*gToolPanelXml) : nullptr;
        // The open settings file is set aside so that SavePrefs writes to the temporary one
        // through the same global.
        auto open = std::move (gPrefsFile);
        gPrefsFile = std::make_unique<juce::PropertiesFile> (file, SettingsFileOptions());
        SavePrefs();
        // Putting the old file back destroys the temporary PropertiesFile, which saves pending
        // changes in its destructor. The text can therefore be read only after this line.
        gPrefsFile = std::move (open);
        gToolPanelXml = std::move (toolPanel);
        const juce::String text = file.loadFileAsString();
        // Guards the callers' comparisons: two empty files would otherwise count as equal.
        EXPECT_TRUE (text.contains ("Prefs")) << text;
        file.deleteFile();
        return text;
    }

    static juce::Image MainWindowImage()
    {
        return gMainWindow->createComponentSnapshot (gMainWindow->getLocalBounds());
    }

    // Every control of every page changed once, and a voice colour.
    void ChangeEverything (CPrefDlg& d)
    {
        // The pages are visited one by one because a click reaches only controls on the page being
        // shown.
        Tab (0);
        for (auto& box : d.m_generalChecks)
            Click (box);
        // Picks a button other than the current one, 0 if the setting is 2 and otherwise 2, so the
        // click is a real change. The filter and theme radios below are chosen the same way.
        Click (d.m_middleC[gPrefs.m_middleC == 2 ? 0 : 2]);
        m_menuAnswer = 3;
        Click (d.m_noteType);
        Click (d.m_autoSave);
        Type (d.m_autoSaveMinutes, "7");
        Tab (1);
        for (auto& box : d.m_playbackChecks)
            Click (box);
        m_menuAnswer = 2; // the first output
        Click (d.m_syncDevice);
        Tab (2);
        for (auto& box : d.m_recordChecks)
            Click (box);
        Type (d.m_splitPitch, "61");
        Type (d.m_staccatoValue, "33");
        Type (d.m_tenutoValue, "44");
        Click (d.m_filterRadios[gPrefs.m_filterType == 1 ? 2 : 1]);
        for (auto& box : d.m_eventKinds)
            Click (box);
        Tab (3);
        Click (d.m_themeRadios[gPrefs.m_themeIndex == 1 ? 0 : 1]);
        Click (d.m_showBorder);
        Drag (d.m_opacity, { 2, 10 }, { d.m_opacity.getWidth() - 2, 10 });
        m_pickerAnswer = 40;
        Click (d.m_colorPane, { 30, 30 });
    }

    // Not owned; set by Run just for the time act runs, null otherwise.
    CPrefDlg* m_dlg = nullptr;
    std::vector<TModalRequest> m_requests;
    std::vector<int> m_menuItems; // items of each popup menu shown (the menu itself is gone after)
    int m_menuAnswer = 0, m_pickerAnswer = 0;
    juce::Point<int> m_pickerSize; // width and height of the last picker shown
    TPreferences m_savedPrefs;
    int m_savedTab = 0, m_savedLanguage = 0;
    int m_quitFiles = 0;
};
} // namespace

TEST_F (PrefDlgPeerTest, CancelAndEscapeLeaveThePreferencesAsTheyWere)
{
    CAudioEngine engine; // the sync menu lists its outputs
    // Index -1 means no device. Menu answer n stores index n - 1, so the 2 used by
    // ChangeEverything gives index 1 and shows up as an edit.
    gPrefs.m_syncDeviceIndex = -1;
    gPrefs.m_syncDevice = {};
    ApplyTheme (gPrefs); // the opening colours are the theme's, as at start-up
    // The baselines are taken after ApplyTheme, so that colours it sets are part of them and do
    // not look like something Cancel failed to undo.
    const juce::String opening = Stored();
    const juce::String openingFile = WrittenAtQuit();
    const TTheme theme = gPrefs.m_theme;
    // Both rounds compare with the same baseline, so the Escape round also starts from what Cancel
    // restored.
    for (bool escape : { false, true })
    {
        const int result = Run ([&] (CPrefDlg& d) {
            ChangeEverything (d);
            // Without these two checks the equalities after closing could hold simply because
            // nothing had been edited.
            EXPECT_NE (Stored(), opening) << "the edits are live";
            EXPECT_NE (WrittenAtQuit(), openingFile) << "quitting now would write them";
            if (escape)
                Press (juce::KeyPress (juce::KeyPress::escapeKey));
            else
                Click (d.m_cancelBtn);
        });
        EXPECT_EQ (result, 0) << escape;
        EXPECT_EQ (Stored(), opening) << escape;
        EXPECT_EQ (WrittenAtQuit(), openingFile) << escape;
        for (int n = 0; n < TTheme::kNumColours; ++n)
            EXPECT_EQ (gPrefs.m_theme[n], theme[n]) << escape << " colour " << n;
    }
}

TEST_F (PrefDlgPeerTest, DoneKeepsWhatWasTypedWithinTheFieldsRanges)
{
    Run ([&] (CPrefDlg& d) {
        Click (d.m_middleC[2]);
        EXPECT_FALSE (d.m_middleC[0].getToggleState() || d.m_middleC[1].getToggleState());
        // The numbers typed here lie outside their fields' ranges and end at the nearest limit: 99
        // minutes becomes 60, split pitch 200 becomes 127 and staccato 0 becomes 1.
        Type (d.m_autoSaveMinutes, "99");
        Tab (2);
        Type (d.m_splitPitch, "200");
        Type (d.m_staccatoValue, "0");
        Click (d.m_doneBtn);
    });
    const auto xml = CreatePrefsXml (gPrefs);
    const auto* playback = xml->getChildByName ("Playback");
    ASSERT_NE (playback, nullptr);
    // The middle C choice is made on the first page but stored as an index under the Playback
    // element.
    EXPECT_EQ (playback->getStringAttribute ("MiddleC"), "2");
    EXPECT_EQ (gPrefs.m_autoSaveMinutes, 60);
    EXPECT_EQ (gPrefs.m_splitPitch, 127);
    EXPECT_EQ (gPrefs.m_recStaccatoValue, 1);
}

TEST_F (PrefDlgPeerTest, AnEventKindClickReadsAllFourteenBoxes)
{
    // All filters start at 0, so a 1 found later must come from the boxes set below.
    for (auto& b : gPrefs.m_recordFilter)
        b = 0;
    Run ([&] (CPrefDlg& d) {
        Tab (2);
        // boxes changed without telling the dialog, then one click
        d.m_eventKinds[3].setToggleState (true, juce::dontSendNotification);
        d.m_eventKinds[12].setToggleState (true, juce::dontSendNotification);
        // Only box 7 is clicked, yet 3 and 12 must be stored too: the handler reads each box's
        // state and not just that of the sender.
        Click (d.m_eventKinds[7]);
        for (int k = 0; k < kNumRecordFilters; ++k)
            EXPECT_EQ (gPrefs.m_recordFilter[k] != 0, d.m_eventKinds[k].getToggleState()) << k;
        EXPECT_EQ (gPrefs.m_recordFilter[7], 1);
        EXPECT_EQ (gPrefs.m_recordFilter[3], 1);
        EXPECT_EQ (gPrefs.m_recordFilter[0], 0);
        EXPECT_EQ (d.m_eventKinds[6].getButtonText(), "Mod Wheel (1)");
        EXPECT_EQ (d.m_eventKinds[13].getButtonText(), "Portamento Pedal (65)");
        Click (d.m_doneBtn);
    });
}

TEST_F (PrefDlgPeerTest, TheRightColumnMovesForFrenchAndSpanish)
{
    const std::pair<int, int> cases[] = { { 0, 350 }, { 1, 400 }, { 2, 350 }, { 8, 400 } };
    for (const auto& [language, x] : cases)
    {
        // The language must be set before CreateControls, which places the columns. No modal run
        // is needed to check positions.
        gUILanguage = language;
        CPrefDlg d;
        d.CreateControls();
        EXPECT_EQ (d.m_generalChecks[0].getX(), 16) << language;
        EXPECT_EQ (d.m_generalChecks[9].getX(), x) << language;
        EXPECT_EQ (d.m_generalChecks[17].getX(), x) << language;
        // Box 9 heads the right column, so box 17 is eight rows further down: 106 + 20 * 8 = 266.
        EXPECT_EQ (d.m_generalChecks[17].getY(), 106 + 20 * 8) << language;
        EXPECT_EQ (d.m_generalChecks[17].getWidth(), 350) << language;
        if (language == 0)
            for (int tab = 0; tab < 4; ++tab)
            {
                d.m_tabs->setCurrentTabIndex (tab);
                WriteDialogSnapshot (d, "preferences-" + juce::String (tab));
            }
    }
}

TEST_F (PrefDlgPeerTest, TheNextOpeningShowsTheTabOfTheLastClose)
{
    // Starting from page 0 shows that the 2 comes from the closing, which stores the page even on
    // Cancel.
    gLastPrefTab = 0;
    Run ([&] (CPrefDlg& d) {
        Tab (2);
        Click (d.m_cancelBtn);
    });
    EXPECT_EQ (gLastPrefTab, 2);
    Run ([&] (CPrefDlg& d) {
        EXPECT_EQ (d.m_tabs->getCurrentTabIndex(), 2);
        EXPECT_EQ (d.m_tabs->getHeight(), 320 + 20) << "fitted to the Record page";
        Tab (1);
        Click (d.m_doneBtn);
    });
    EXPECT_EQ (gLastPrefTab, 1);
}

TEST_F (PrefDlgPeerTest, ChoosingNoneClearsTheSyncDevice)
{
    CAudioEngine engine;
    // The index decides which device is meant: on opening, the outdated name is replaced by that
    // of output 1, "GM Player 2".
    gPrefs.m_syncDeviceIndex = 1;
    gPrefs.m_syncDevice = "old name";
    Run ([&] (CPrefDlg& d) {
        EXPECT_EQ (d.m_syncDevice.getButtonText(), "GM Player 2");
        EXPECT_EQ (gPrefs.m_syncDevice, "GM Player 2") << "the shown name is the stored one";
        Tab (1);
        m_menuAnswer = 1; // the first output
        Click (d.m_syncDevice);
        EXPECT_EQ (gPrefs.m_syncDeviceIndex, 0);
        EXPECT_EQ (gPrefs.m_syncDevice, "GM Player 1");
        // Answer 0 must leave the earlier choice alone, while 10001 stores index -1 and an empty
        // name.
        m_menuAnswer = 0; // dismissed
        Click (d.m_syncDevice);
        EXPECT_EQ (gPrefs.m_syncDeviceIndex, 0);
        m_menuAnswer = 10001; // "None"
        Click (d.m_syncDevice);
        EXPECT_EQ (gPrefs.m_syncDeviceIndex, -1);
        EXPECT_EQ (gPrefs.m_syncDevice, "");
        EXPECT_EQ (d.m_syncDevice.getButtonText(), "None");
        Click (d.m_doneBtn);
    });
    // "None" and the two players each time
    EXPECT_EQ (m_menuItems, std::vector<int> ({ 3, 3, 3 }));
}

TEST_F (PrefDlgPeerTest, VoiceColourSwatches)
{
    gPrefs.m_voiceColors[2] = 9;
    Run ([&] (CPrefDlg& d) {
        Tab (3);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the swatches are painted
        // A swatch is 60 pixels wide and the next starts 70 further on. Voice index 2 covers x 140
        // to 199, so 135 falls in the gap after the one ending at 129.
        ASSERT_EQ (d.m_colorPane.m_swatches[2], juce::Rectangle<int> (140, 0, 60, 60));
        ASSERT_EQ (d.m_colorPane.m_swatches[5], juce::Rectangle<int> (70, 100, 60, 60));
        // Drops the request of the dialog itself, so that what is counted below comes from the
        // swatch clicks alone.
        m_requests.clear();
        Click (d.m_colorPane, { 135, 30 }); // the gap between voices 2 and 3
        Click (d.m_colorPane, { 60, 30 });  // the right edge is outside
        EXPECT_TRUE (m_requests.empty());
        m_pickerAnswer = 1;
        Click (d.m_colorPane, { 140, 0 }); // the top-left corner is inside
        ASSERT_EQ (m_requests.size(), 1u);
        EXPECT_EQ (m_requests[0].title, "Set Color");
        EXPECT_EQ (m_pickerSize, juce::Point<int> (340, 220));
        // The picker's answer counts from 1 and the stored colour from 0, so answer 1 replaces the
        // 9 with 0.
        EXPECT_EQ (gPrefs.m_voiceColors[2], 0);
        m_pickerAnswer = -1; // dismissed
        Click (d.m_colorPane, { 150, 20 });
        EXPECT_EQ (gPrefs.m_voiceColors[2], 0);
        Click (d.m_doneBtn);
    });
    EXPECT_EQ (gPrefs.m_voiceColors[2], 0);
}

TEST_F (PrefDlgPeerTest, ASlateGreyThemeIsUndoneOnScreenByCancel)
{
    gPrefs.m_themeIndex = 0;
    ApplyTheme (gPrefs);
    const auto differing = [] (const juce::Image& a, const juce::Image& b) {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };
    // what the theme change starts (relayouts, posted repaints) settles before each picture: on a
    // busy machine that takes longer, so the window is pictured until it stays as it is
    juce::Image before = MainWindowImage();
    // Each picture is compared with the one before it, for at most 20 rounds of 150 ms, about
    // three seconds. The last picture taken becomes the reference.
    for (int i = 0; i < 20; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        const juce::Image now = MainWindowImage();
        const bool settled = differing (before, now) < 100; // the transport's clock may tick
        before = now;
        if (settled)
            break;
    }
    juce::Image slate;
    Run ([&] (CPrefDlg& d) {
        Tab (3);
        Click (d.m_themeRadios[1]);
        EXPECT_EQ (gPrefs.m_themeIndex, 1);
        // Taken while the dialog is still open and after only the short message loop in Click, so
        // the theme has to reach the main window without waiting for Done.
        slate = MainWindowImage();
        Click (d.m_cancelBtn);
    });
    EXPECT_EQ (gPrefs.m_themeIndex, 0);
    // the pixels the theme changed come back
    int changed = 0, back = 0;
    // Retries until at least 95 % of the themed pixels have their old colour again: of 2000
    // changed pixels, 1900 must match. Testing for changed == 0 gets the first round going, and
    // the counts start afresh in each round.
    for (int attempt = 0; attempt < 20 && (changed == 0 || back < changed * 95 / 100); ++attempt)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        const juce::Image after = MainWindowImage();
        changed = back = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                if (before.getPixelAt (x, y) != slate.getPixelAt (x, y))
                {
                    ++changed;
                    back += after.getPixelAt (x, y) == before.getPixelAt (x, y) ? 1 : 0;
                }
    }
    // The threshold keeps a few stray pixels, such as the clock's, from passing as a theme change.
    EXPECT_GT (changed, 1000) << "the theme shows at once";
    EXPECT_GE (back, changed * 95 / 100);
}

TEST_F (PrefDlgPeerTest, TheOpacitySliderStoresTenthSteps)
{
    gPrefs.m_dialogOpacity = 1.0f;
    Run ([&] (CPrefDlg& d) {
        Tab (3);
        // Starts at the right end, where full opacity puts the thumb, and pulls it to a third of
        // the width.
        Drag (d.m_opacity, { d.m_opacity.getWidth() - 2, 10 }, { d.m_opacity.getWidth() / 3, 10 });
        EXPECT_LT (gPrefs.m_dialogOpacity, 0.9f);
        EXPECT_GE (gPrefs.m_dialogOpacity, 0.1f);
        const float tenths = gPrefs.m_dialogOpacity * 10.0f;
        // A step of 0.4 gives 4.0 and passes; a value between steps such as 0.35 gives 3.5 and is
        // 0.5 off.
        EXPECT_NEAR (tenths, std::round (tenths), 1.0e-4);
        // A Colour keeps its alpha in 8 bits, so the expected value takes the same rounding: 0.3 *
        // 255 is 76.5 and cannot be held exactly.
        EXPECT_EQ (gPrefs.m_theme[0].getFloatAlpha(), juce::Colour().withAlpha (gPrefs.m_dialogOpacity).getFloatAlpha())
            << "the theme follows each step";
        Click (d.m_doneBtn);
    });
}

// "Show guitar frames on new scores" decides whether chord symbols typed into a score made
// afterwards come with their frames.
TEST_F (PrefDlgPeerTest, GuitarFramesOnNewScoresFollowTheBox)
{
    for (const bool on : { true, false })
    {
        SCOPED_TRACE (on);
        // The preference starts as the opposite of the wanted value, so one click has to bring it
        // to `on`.
        gPrefs.m_bShowGuitarFrames = on ? 0 : 1;
        Run ([&] (CPrefDlg& d) {
            CCheckBox& box = d.m_generalChecks[CPrefDlg::kGeneralChecks - 1];
            // The box is found by being last in the list; checking its text catches a box added
            // after it.
            ASSERT_EQ (box.getButtonText(), "Show guitar frames on new scores");
            Click (box);
            Click (d.m_doneBtn);
        });
        EXPECT_EQ (gPrefs.m_bShowGuitarFrames != 0, on);
        const CScore score (ScoreDefaultsOf (gPrefs)); // as the program makes a score
        EXPECT_EQ (score.m_bShowFrames, on);
    }
}
