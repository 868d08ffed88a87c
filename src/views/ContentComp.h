#pragma once
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

class CMainWindow;
class CMainView;

// The main window's content: owner of the main view, the menu-bar model and the target of
// every registered command. Command information is computed afresh on every request from
// the state of the open scores; nothing is cached. Message thread only.
class ContentComp : public juce::Component,
                    public juce::MenuBarModel,
                    public juce::ApplicationCommandTarget
{
public:
    static constexpr int kNumMenus = 10;

    // owner may be null (tests): Quit then does nothing.
    explicit ContentComp (CMainWindow* owner);
    ~ContentComp() override;

    CMainView* GetMainView() const { return m_mainView.get(); }

    // ---- command target
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    // The registered ids, in registration order.
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    // Fills name, description, category, flags (disabled, ticked) and default keys of `id`;
    // an id that no provider knows leaves `info` as it was.
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    // Hands the command to its handler by category, then has the menus rebuilt. Always true.
    bool perform (const InvocationInfo& info) override;

    // ---- menu bar
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int index, const juce::String& name) override;
    void menuItemSelected (int itemId, int menuIndex) override;
    // A menu closed (chosen from or dismissed with Escape): the keyboard goes back to the page.
    void menuBarActivated (bool isActive) override;

    // ---- component
    bool keyStateChanged (bool isKeyDown) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void resized() override;

    void DoOptionsCommand (int id);
    // Opens "<support>/Quick Help/<gAppName>.html" with the desktop's default program.
    void ShowHelp();

    // ---- one provider per group (ContentCompInfo.cpp, ContentCompNotes.cpp, ContentCompOther.cpp)
    void GetFileInfo (int id, juce::ApplicationCommandInfo& info);
    void GetEditInfo (int id, juce::ApplicationCommandInfo& info);
    void GetScoreInfo (int id, juce::ApplicationCommandInfo& info);
    void GetTracksInfo (int id, juce::ApplicationCommandInfo& info);
    void GetMeasuresInfo (int id, juce::ApplicationCommandInfo& info);
    void GetNotesInfo (int id, juce::ApplicationCommandInfo& info);
    void GetOptionsInfo (int id, juce::ApplicationCommandInfo& info);
    void GetAudioInfo (int id, juce::ApplicationCommandInfo& info);
    void GetWindowsInfo (int id, juce::ApplicationCommandInfo& info);
    void GetHelpInfo (int id, juce::ApplicationCommandInfo& info);
    static void GetViewInfo (int id, juce::ApplicationCommandInfo& info);
    static void GetTransportInfo (int id, juce::ApplicationCommandInfo& info);
    static void GetToolPanelsInfo (int id, juce::ApplicationCommandInfo& info);
    static void GetNavigationInfo (int id, juce::ApplicationCommandInfo& info);
    static void GetPaletteInfo (int id, juce::ApplicationCommandInfo& info);

private:
    juce::StringArray m_menuNames;
    CMainWindow* m_pOwner;
    std::unique_ptr<CMainView> m_mainView;
    juce::StringArray m_barNames;
    std::unique_ptr<juce::TooltipWindow> m_tooltips;
};

extern ContentComp* gContentComp;
extern juce::ApplicationCommandManager* gCommandManager; // the main window's, null without it

// Registers the command table of `content` with `manager` (which becomes gCommandManager),
// lets the menu bar watch it and applies the stored bindings ("KEYMAPPINGS" of the
// preferences, when present) over the defaults. The main window hands unused keys to the
// mappings.
void SetupKeyMappings (juce::ApplicationCommandManager& manager, ContentComp& content);

// " (" + the first bound key of `id` + ")" as the platform names it ("Ctrl+Shift+I"), or empty
// when no key is bound or there is no command manager.
juce::String GetCommandKeyText (int id);
// Adds command `id` (named `text`, or by its command information when empty) to `menu` with its
// bound keys in the shortcut column, named as the platform names them; a plain item without a
// command manager.
void AddCommandItem (juce::PopupMenu& menu, int id, const juce::String& text = {});
