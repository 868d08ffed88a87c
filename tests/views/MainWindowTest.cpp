#include "CommandFixture.h"
#include "commands/CurrentRecords.h"
#include "TestPaths.h"
#include "app/AppGlobals.h"
#include "panels/CToolPanel.h"
#include "score/CScore.h"
#include "views/CGraphicViewContainer.h"
#include "views/CMainView.h"
#include "views/CMiddleContainer.h"
#include "views/CTrackViewContainer.h"
#include "views/CMainWindow.h"
#include "views/CMainLookAndFeel.h"
#include "views/CTransport.h"
#include "views/CMixerInfoBtn.h"
#include "views/CVUMeter.h"
#include "views/CTextInputBox.h"
#include "support/XFocus.h"
#include "views/PageViewGlobals.h"
#include "playback/CTapeDeck.h"

namespace
{
// The main window over the document fixture; window state preferences as a test sets them.
class MainWindowTest : public CommandTest
{
protected:
    void TearDown() override
    {
        delete gMainWindow;
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        CloseTextInputBox();
        gTransportState = 0;
        CommandTest::TearDown();
    }

    void MakeWindow()
    {
        gMainWindow = new CMainWindow();
        m_window = gMainWindow;
    }

    ContentComp& Content() { return *m_window->GetContent(); }

    juce::PopupMenu Menu (int index) { return Content().getMenuForIndex (index, {}); }

    // The texts of a menu's entries; submenus as "title >", separators as "---".
    static juce::StringArray Texts (const juce::PopupMenu& menu)
    {
        juce::StringArray out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            out.add (item.isSeparator ? juce::String ("---") : item.subMenu != nullptr ? item.text + " >" : item.text);
        }
        return out;
    }

    static const juce::PopupMenu::Item* Find (const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id)
                return &it.getItem();
        return nullptr;
    }

    CMainWindow* m_window = nullptr;
};
} // namespace

TEST_F (MainWindowTest, TenMenusAndTheFileMenuWithoutRecentScores)
{
    MakeWindow();
    EXPECT_EQ (Content().getMenuBarNames(), juce::StringArray ({ "File", "Edit", "Score", "Tracks", "Measures", "Notes",
                                                                 "Options", "Audio/MIDI", "Windows", "Help" }));
    const auto file = Texts (Menu (0));
    EXPECT_FALSE (file.contains ("Recent Scores >"));
    EXPECT_EQ (file[0], "New");
    EXPECT_EQ (file[1], "Open...");
    EXPECT_EQ (file[2], "Append Score >");
    EXPECT_TRUE (file.contains ("Export >"));
    EXPECT_EQ (file[file.size() - 1], "Quit");
    EXPECT_EQ (file[file.size() - 2], "---");
    EXPECT_EQ (gCommandManager->getKeyMappings()->findCommandForKeyPress (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0)), 8288);
    EXPECT_EQ (Texts (Menu (9)).joinIntoString ("|"), "About " + gAppName + "|" + gAppName + " Quick Help");
    EXPECT_TRUE (Texts (Menu (10)).isEmpty());

    gRecentFiles.addFile (MakeScoreFile ("Recent.kstx"));
    EXPECT_TRUE (Texts (Menu (0)).contains ("Recent Scores >"));
}

// Menu items show their keys as the platform names them, never the framework's
// "shortcut: 'I'"; tooltips name them the same way in one pair of brackets.
TEST_F (MainWindowTest, MenuItemsAndTooltipsNameTheirKeysThePlatformsWay)
{
    MakeWindow();
    OpenScores (1);
    std::vector<juce::String> shortcuts;
    std::vector<juce::PopupMenu> menus;
    for (int m = 0; m < 10; ++m)
        menus.push_back (Menu (m));
    for (const auto& menu : menus)
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().shortcutKeyDescription.isNotEmpty())
                shortcuts.push_back (it.getItem().shortcutKeyDescription);
    ASSERT_GT (shortcuts.size(), 20u);
    for (const auto& s : shortcuts)
    {
        EXPECT_FALSE (s.contains ("shortcut")) << s;
        EXPECT_FALSE (s.contains (" + ")) << s;
    }
    const auto* inspector = Find (menus[1], 8548);
    ASSERT_NE (inspector, nullptr);
    EXPECT_EQ (inspector->shortcutKeyDescription, "I");
    const auto* toolPanel = Find (menus[8], 10528);
    ASSERT_NE (toolPanel, nullptr);
    EXPECT_EQ (toolPanel->shortcutKeyDescription, "Shift+T");
    EXPECT_EQ (GetCommandKeyText (12928), " (Ctrl+Shift+I)");
    // the Notes menu's Delete entry, spelled right
    const auto* marks = Find (menus[5], 9536);
    ASSERT_NE (marks, nullptr);
    EXPECT_EQ (marks->text, "Articulations/Ornaments");
}

namespace
{
// An item of a menu as its window lays it out: the column is as wide as the widest item's
// measure (its text, three spaces and its keys) plus the window's border on each side.
struct TMenuRow
{
    juce::String where, text, keys;
    int width = 0, height = 0;
};

void CollectRows (juce::LookAndFeel& lf, const juce::PopupMenu& menu, const juce::String& where, std::vector<TMenuRow>& rows)
{
    const juce::PopupMenu::Options options;
    int column = options.getStandardItemHeight();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        const auto measured = item.shortcutKeyDescription.isNotEmpty() ? item.text + "   " + item.shortcutKeyDescription : item.text;
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSizeWithOptions (measured, item.isSeparator, options.getStandardItemHeight(), w, h, options);
        column = std::max (column, w);
    }
    const int width = column + 2 * lf.getPopupMenuBorderSizeWithOptions (options);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            CollectRows (lf, *item.subMenu, where + " > " + item.text, rows);
        if (item.isSeparator || item.shortcutKeyDescription.isEmpty())
            continue;
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSizeWithOptions (item.text, false, options.getStandardItemHeight(), w, h, options);
        rows.push_back ({ where, item.text, item.shortcutKeyDescription, width, h });
    }
}

// The columns an item's text, or its keys, are drawn in: { first, last }, { -1, -1 } when none.
std::pair<int, int> InkColumns (juce::LookAndFeel& lf, const TMenuRow& row, bool keys)
{
    juce::Image image (juce::Image::ARGB, row.width, row.height, true);
    {
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, image.getBounds(), false, true, false, false, false, keys ? juce::String() : row.text,
                              keys ? row.keys : juce::String(), nullptr, nullptr);
    }
    std::pair<int, int> ink { -1, -1 };
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 100)
            {
                ink = { ink.first < 0 ? x : ink.first, x };
                break;
            }
    return ink;
}
} // namespace

// Every menu's keys stand a margin clear of the window's frame (its last column) and of their
// item's name, in the column the menu window gives them.
TEST_F (MainWindowTest, MenuKeysKeepTheMarginOfTheMenuAndClearOfTheirNames)
{
    MakeWindow();
    OpenScores (1);
    CMainLookAndFeel lf;
    const auto names = Content().getMenuBarNames();
    std::vector<TMenuRow> rows;
    for (int m = 0; m < names.size(); ++m)
        CollectRows (lf, Menu (m), names[m], rows);
    ASSERT_GT (rows.size(), 40u);
    for (const auto& row : rows)
    {
        const auto name = InkColumns (lf, row, false), keys = InkColumns (lf, row, true);
        ASSERT_GE (name.first, 0) << row.where << " > " << row.text;
        ASSERT_GE (keys.first, 0) << row.where << " > " << row.text;
        EXPECT_GE (row.width - 1 - keys.second, 10) << row.where << " > " << row.text << ": " << row.keys << " at the frame";
        EXPECT_GE (keys.first - name.second, 10) << row.where << " > " << row.text << ": " << row.keys << " on the name";
    }
}

TEST_F (MainWindowTest, AppendAndWindowsListTheOpenScores)
{
    MakeWindow();
    OpenScores (3);
    gDocManager.SelectScore (1);
    const auto file = Menu (0);
    EXPECT_NE (Find (file, 8199), nullptr);
    EXPECT_EQ (Find (file, 8200), nullptr) << "the active score is never offered";
    EXPECT_NE (Find (file, 8201), nullptr);

    const auto windows = Texts (Menu (8));
    ASSERT_GE (windows.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (windows[windows.size() - 3 + i], gDocManager.GetScoreName (i));
    EXPECT_EQ (windows[windows.size() - 4], "---");
    // the menu must outlive the item found in it
    const auto windowsMenu = Menu (8);
    const auto* active = Find (windowsMenu, 10497);
    ASSERT_NE (active, nullptr);
    EXPECT_TRUE (active->isTicked);
}

TEST_F (MainWindowTest, MarginMarksModifiedAndIsTickedRepeatsIsNot)
{
    MakeWindow();
    OpenScores (1);
    CScore* score = gActiveScore;
    score->m_bModified = false;
    ASSERT_TRUE (gCommandManager->invokeDirectly (9795, false));
    EXPECT_TRUE (score->m_bPlayRepeats);
    EXPECT_FALSE (score->IsModified());

    ASSERT_TRUE (gCommandManager->invokeDirectly (9748, false));
    EXPECT_TRUE (score->IsModified());
    const auto optionsMenu = Menu (6);
    const auto* margin = Find (optionsMenu, 9748);
    ASSERT_NE (margin, nullptr);
    EXPECT_TRUE (margin->isTicked);
    EXPECT_EQ (margin->text, "Margin");
}

TEST_F (MainWindowTest, RoutingClosesTheTextBoxAndClearsPaletteModifiers)
{
    MakeWindow();
    OpenScores (1);
    gTextInputBox = new CTextInputBox (gDefaultTextFont, true);
    gDocManager.SetZoom (50, false);
    ASSERT_TRUE (gCommandManager->invokeDirectly (10022, false)); // View 100 %
    EXPECT_NE (gTextInputBox, nullptr);
    EXPECT_EQ (gActiveScore->GetZoom(), 100);
    ASSERT_NE (gTapeDeck, nullptr);
    CTransport::DoCommand (12290);
    ASSERT_EQ (gTransportState, 1);
    ASSERT_TRUE (gCommandManager->invokeDirectly (12291, false)); // Stop
    EXPECT_EQ (gTextInputBox, nullptr);
    EXPECT_EQ (gTransportState, 0);

    ASSERT_NE (gToolPanel, nullptr);
    gToolPanel->SetActiveBox (0, 5); // sixteenth
    gFlags[kFlagShift] = gFlags[kFlagCommand] = 1;
    ASSERT_TRUE (gCommandManager->invokeDirectly (20483, false));
    // nothing selected: the quarter note of the Notes palette is chosen
    EXPECT_EQ (gToolSet, 0);
    EXPECT_EQ (gTool, 3);
    EXPECT_EQ (gFlags[kFlagShift], 0);
    EXPECT_EQ (gFlags[kFlagCommand], 0);

    ASSERT_TRUE (gCommandManager->invokeDirectly (10496, false));
    EXPECT_EQ (gDocManager.GetActiveIndex(), 0);
}

TEST_F (MainWindowTest, SizeRules)
{
    gPrefs.m_mainWindowBounds = {};
    MakeWindow();
    EXPECT_EQ (m_window->getWidth(), 1280);
    EXPECT_EQ (m_window->getHeight(), 720);
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (m_window->getBounds().getCentre(), display.getCentre());
    ASSERT_NE (m_window->getConstrainer(), nullptr);
    EXPECT_EQ (m_window->getConstrainer()->getMinimumWidth(), 1280);
    EXPECT_EQ (m_window->getConstrainer()->getMinimumHeight(), 720);
    delete gMainWindow;

    // stored bounds below the minimum grow to it
    gPrefs.m_mainWindowBounds = { 20, 30, 800, 600 };
    MakeWindow();
    EXPECT_EQ (m_window->getBounds(), juce::Rectangle<int> (20, 30, 1280, 720));
    delete gMainWindow;

    gPrefs.m_mainWindowBounds = { 20, 30, 1400, 800 };
    MakeWindow();
    EXPECT_EQ (m_window->getBounds(), juce::Rectangle<int> (20, 30, 1400, 800));
    delete gMainWindow;

    gPrefs.m_bIsFullScreen = 1;
    MakeWindow();
    EXPECT_TRUE (m_window->isFullScreen());
}

TEST_F (MainWindowTest, SpaceTogglesPlaybackOncePer100Ms)
{
    MakeWindow();
    OpenScores (1);
    ASSERT_NE (gTapeDeck, nullptr);
    gLastSpacePlayTime = 0;
    EXPECT_TRUE (m_window->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (gTransportState, 1);
    // the second press follows at once (starting playback can outlast the guard on a busy machine)
    gLastSpacePlayTime = juce::Time::currentTimeMillis();
    m_window->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (gTransportState, 1) << "a second Space within 100 ms goes to the main view";
    // with shift it is Play from Start, through the key mappings; while playing it stops
    EXPECT_TRUE (m_window->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (gTransportState, 0);
}

TEST_F (MainWindowTest, WindowPicture)
{
    MakeWindow();
    OpenScores (1);
    const auto image = m_window->createComponentSnapshot (m_window->getLocalBounds());
    const juce::File dir (KESTRUNE_TEST_OUTPUT_DIR);
    dir.createDirectory();
    juce::FileOutputStream out (dir.getChildFile ("main-window.png"));
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
    EXPECT_EQ (image.getWidth(), 1280);
    // the menu names are drawn in the bar (black on the light bar)
    int dark = 0, light = 0;
    for (int x = 0; x < 600; ++x)
        for (int y = 0; y < 20; ++y)
        {
            const float b = image.getPixelAt (x, y).getBrightness();
            dark += b < 0.3f ? 1 : 0;
            light += b > 0.7f ? 1 : 0;
        }
    EXPECT_GT (dark, 100);
    EXPECT_GT (light, 600 * 20 / 2);
}

// Switching between the score, the data view and the mixer with the toolbar's buttons, clicked
// through the window's peer: after each switch the middle area is painted to its edges (the
// window behind it is black).
TEST_F (MainWindowTest, EveryViewFillsTheMiddleAreaOnSwitching)
{
    // the program's colours, as start-up sets them (the fixture's are transparent)
    TPreferences::SetDefaults (gPrefs);
    ApplyTheme (gPrefs);
    MakeWindow();
    OpenScores (1);
    m_window->setBounds (0, 0, 1280, 720);
    auto* peer = m_window->getPeer();
    ASSERT_NE (peer, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    ASSERT_NE (gMainView, nullptr);
    int64_t time = juce::Time::currentTimeMillis();
    const auto click = [&] (juce::Component* button)
    {
        ASSERT_NE (button, nullptr);
        const auto at = m_window->getLocalPoint (button, button->getLocalBounds().getCentre()).toFloat();
        time += 1000;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 10);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    };
    // black pixels of a pane, as the window paints it (the window behind the views is black);
    // the mixer's level meters, faders and filter buttons draw black of their own and are left out
    const auto blackIn = [&] (juce::Component* pane)
    {
        const auto area = m_window->getLocalArea (pane, pane->getLocalBounds());
        const auto image = m_window->createComponentSnapshot (area);
        juce::RectangleList<int> meters;
        std::function<void (juce::Component*)> findMeters = [&] (juce::Component* c)
        {
            for (auto* child : c->getChildren())
            {
                if ((dynamic_cast<CVUMeter*> (child) != nullptr || dynamic_cast<juce::Slider*> (child) != nullptr
                     || dynamic_cast<CMixerInfoBtn*> (child) != nullptr)
                    && child->isShowing())
                    meters.add (m_window->getLocalArea (child, child->getLocalBounds()) - area.getPosition());
                findMeters (child);
            }
        };
        findMeters (pane);
        int black = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                black += (image.getPixelAt (x, y).getARGB() & 0xffffff) == 0 && ! meters.containsPoint ({ x, y }) ? 1 : 0;
        return black;
    };
    struct Step { const char* name; juce::Component* button; bool dataView, mixer; };
    const Step steps[] = {
        { "data view", gDataViewBtn, true, false },  { "mixer under the data", gMixerBtn, true, true },
        { "score view", gScoreViewBtn, false, true }, { "mixer off", gMixerBtn, false, false },
        { "mixer under the score", gMixerBtn, false, true }, { "data view again", gDataViewBtn, true, true },
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE (s.name);
        click (s.button);
        EXPECT_EQ (gMainView->IsDataViewShown(), s.dataView);
        EXPECT_EQ (gFlags[kFlagMixerShown] != 0, s.mixer);
        // the upper view, and the lower one when shown, fill the middle area between them
        auto* middle = gMainView->GetMiddle();
        const auto inner = middle->getLocalBounds().reduced (2);
        juce::Component* upper = s.dataView ? static_cast<juce::Component*> (gMainView->GetTrackView()) : gMainView->GetPageArea();
        juce::Component* lower = gMainView->GetGraphicView();
        const bool lowerShown = s.dataView || s.mixer;
        EXPECT_TRUE (upper->isVisible());
        EXPECT_EQ (lower->isVisible(), lowerShown);
        EXPECT_EQ (upper->getBounds().getY(), inner.getY());
        EXPECT_EQ ((lowerShown ? lower : upper)->getBounds().getBottom(), inner.getBottom());
        EXPECT_GT (upper->getHeight(), 100);
        if (lowerShown)
        {
            EXPECT_GT (lower->getHeight(), 100);
            // the black the graphic view draws (the readout's bevel, black keys, outlines) aside,
            // nothing of it is left unpainted
            EXPECT_LT (blackIn (lower), lower->getWidth() * lower->getHeight() / 100);
        }
        // the track view's own black (its rows' and header's lines, text) aside, likewise
        if (s.dataView)
        {
            EXPECT_LT (blackIn (upper), upper->getWidth() * upper->getHeight() / 100);
        }
    }
}

// A menu of the bar opened and closed with Escape (through the popup's own window): the keys go
// to the page again, so Ctrl+O asks for a score without a click first.
namespace
{
// Window tests that need the X focus: run alone on the shared test display.
class MainWindowFocusTest : public MainWindowTest
{
};
} // namespace

TEST_F (MainWindowFocusTest, EscapeOnAMenuGivesTheKeysBackToThePage)
{
    MakeWindow();
    OpenScores (1);
    auto* peer = m_window->getPeer();
    ASSERT_NE (peer, nullptr);
    auto* bar = dynamic_cast<juce::MenuBarComponent*> (m_window->getMenuBarComponent());
    ASSERT_NE (bar, nullptr);
    const auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };
    // the open menu's window, on the desktop or inside the main window
    const std::function<juce::Component* (juce::Component&)> find = [&find] (juce::Component& c) -> juce::Component*
    {
        if (c.getName() == "menu" && c.isShowing())
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;
        return nullptr;
    };
    const auto popup = [&find]() -> juce::Component*
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* found = find (*desktop.getComponent (i)))
                return found;
        return nullptr;
    };
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (GiveXFocus (*m_window));
        bar->showMenu (0);
        juce::Component* menu = nullptr;
        // a busy machine may take seconds to show it
        for (int i = 0; i < 250 && menu == nullptr; ++i)
        {
            pump (40);
            menu = popup();
            // JUCE closes a popup menu at once while it takes the program for a background one;
            // on a display without a window manager a late focus change from the server can
            // still say so after the focus was given, and the focus may come back before the
            // next look (the focus reverts to the window under the pointer): the menu is asked
            // for again then, or when it has not shown for a second
            if (menu == nullptr && (! juce::Process::isForegroundProcess() || i % 25 == 24))
            {
                ASSERT_TRUE (GiveXFocus (*m_window));
                bar->showMenu (-1);
                bar->showMenu (0);
            }
        }
        ASSERT_NE (menu, nullptr);
        ASSERT_NE (menu->getPeer(), nullptr);
        // the key goes to the menu's window (the peer hands it to the focused menu)
        menu->grabKeyboardFocus();
        menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        for (int i = 0; i < 25 && ! gMainView->hasKeyboardFocus (true); ++i)
            pump (40);
        EXPECT_EQ (popup(), nullptr);
        EXPECT_TRUE (gMainView->hasKeyboardFocus (true));

        m_requests.clear();
        peer->handleKeyPress (juce::KeyPress ('o', juce::ModifierKeys::ctrlModifier, 0));
        pump (100);
        ASSERT_EQ (m_requests.size(), 1u);
        EXPECT_EQ (m_requests[0].title, "Load Score");
    }
}
