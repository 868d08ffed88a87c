#include "views/ContentComp.h"
#include "platform/KeyTable.h"
#include "platform/CModalSeam.h"
#include "app/AppGlobals.h"
#include "app/CSplashScreen.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/PrefsFile.h"
#include "audio/CAudioEngine.h"
#include "commands/CDocManager.h"
#include "panels/CToolPanel.h"
#include "panels/PaletteCommands.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"
#include "views/CMIDIkeyboard.h"
#include "views/CTransport.h"
#include "views/CTextInputBox.h"
#include "views/PageViewGlobals.h"

ContentComp* gContentComp = nullptr;
juce::ApplicationCommandManager* gCommandManager = nullptr;

namespace
{
// The command table in registration order: ranges first..last.
struct TIdRange
{
    int first, last;
};
const TIdRange kCommandTable[] = {
    { 8192, 8193 }, { 8448, 8449 }, { 8194, 8197 }, { 8208, 8210 }, { 8198, 8201 }, { 8224, 8225 },
    { 8241, 8241 }, { 8256, 8265 }, { 8288, 8288 }, { 8464, 8467 }, { 8480, 8482 }, { 8468, 8468 },
    { 8496, 8515 }, { 8528, 8530 }, { 8544, 8548 }, { 8561, 8561 }, { 8560, 8560 }, { 8562, 8565 },
    { 8592, 8595 }, { 8704, 8706 }, { 8720, 8722 }, { 8736, 8737 }, { 8738, 8739 }, { 8960, 8961 }, { 8966, 8968 },
    { 8962, 8964 }, { 8992, 9001 }, { 9216, 9219 }, { 9221, 9222 }, { 9232, 9232 }, { 9234, 9234 },
    { 9233, 9233 }, { 9235, 9239 }, { 9248, 9254 }, { 9264, 9264 }, { 9268, 9268 }, { 9265, 9267 },
    { 9472, 9477 }, { 9488, 9489 }, { 9504, 9511 }, { 9520, 9527 }, { 9536, 9538 }, { 9552, 9553 },
    { 9556, 9556 }, { 9554, 9555 }, { 9568, 9571 }, { 9584, 9585 }, { 9587, 9587 }, { 9490, 9490 },
    { 9589, 9591 }, { 9593, 9596 }, { 9592, 9592 }, { 9600, 9604 }, { 9616, 9617 }, { 9621, 9621 },
    { 9618, 9620 }, { 9632, 9635 }, { 9648, 9648 }, { 9653, 9653 }, { 9651, 9651 }, { 9649, 9650 },
    { 9652, 9652 }, { 9654, 9654 }, { 9657, 9658 }, { 9655, 9656 }, { 9664, 9667 }, { 9680, 9687 },
    { 9696, 9712 }, { 9729, 9735 }, { 9745, 9746 }, { 9749, 9750 }, { 9747, 9748 }, { 9751, 9753 },
    { 9760, 9764 }, { 9808, 9812 }, { 9776, 9778 }, { 9792, 9795 }, { 9840, 9841 }, { 9856, 9856 },
    { 9984, 9992 }, { 10016, 10030 }, { 10000, 10008 }, { 10240, 10243 }, { 10496, 10499 },
    { 10528, 10530 }, { 10536, 10538 }, { 10535, 10535 }, { 10533, 10533 }, { 10531, 10531 },
    { 10539, 10539 }, { 10532, 10532 }, { 10534, 10534 }, { 10560, 10561 }, { 12288, 12292 },
    { 12297, 12298 }, { 12293, 12293 }, { 12416, 12421 }, { 20480, 20488 }, { 20498, 20498 },
    { 20501, 20505 }, { 20579, 20579 }, { 20680, 20687 }, { 21248, 21266 }, { 12800, 12803 },
    { 12928, 12929 }, { 14080, 14081 }, { 14085, 14085 }, { 14084, 14084 }, { 14082, 14083 },
    { 14086, 14089 }, { 14091, 14091 }, { 14090, 14090 }, { 13824, 13825 },
};

bool In (int id, int first, int last) { return id >= first && id <= last; }
} // namespace

ContentComp::ContentComp (CMainWindow* owner)
    : m_menuNames ({ "File", "Edit", "Score", "Tracks", "Measures", "Notes", "Options", "Audio/MIDI", "Windows", "Help" }),
      m_pOwner (owner)
{
    m_tooltips = std::make_unique<juce::TooltipWindow> (this, 700);
    SetSplashStatus (TRANS ("Creating Main View"));
    m_mainView = std::make_unique<CMainView>();
    addAndMakeVisible (m_mainView.get());
    setWantsKeyboardFocus (true);
    m_tooltips->setMillisecondsBeforeTipAppears (250);
    resized();
}

ContentComp::~ContentComp()
{
    if (gContentComp == this)
        gContentComp = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    m_tooltips.reset();
    m_mainView.reset();
}

void ContentComp::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& r : kCommandTable)
        for (int id = r.first; id <= r.last; ++id)
            commands.add (id);
}

void ContentComp::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id == 10560 || id == 10561)
        GetHelpInfo (id, info);
    else if (In (id, 8192, 8201) || In (id, 8208, 8210) || id == 8224 || id == 8225 || id == 8241
             || In (id, 8256, 8265) || id == 8288)
        GetFileInfo (id, info);
    else if (id == 8448 || id == 8449 || In (id, 8464, 8468) || In (id, 8480, 8482) || In (id, 8496, 8515)
             || In (id, 8528, 8530) || In (id, 8544, 8548) || In (id, 8560, 8565) || In (id, 8592, 8595))
        GetEditInfo (id, info);
    else if (In (id, 8704, 8706) || In (id, 8720, 8722) || In (id, 8736, 8739))
        GetScoreInfo (id, info);
    else if (In (id, 8960, 8964) || In (id, 8966, 8968) || In (id, 8992, 9001))
        GetTracksInfo (id, info);
    else if (In (id, 9216, 9219) || id == 9221 || id == 9222 || In (id, 9232, 9239) || In (id, 9248, 9254)
             || In (id, 9264, 9268))
        GetMeasuresInfo (id, info);
    else if (In (id, 9472, 9477) || In (id, 9488, 9490) || In (id, 9504, 9511) || In (id, 9520, 9527)
             || In (id, 9536, 9538) || In (id, 9552, 9556) || In (id, 9568, 9571) || id == 9584 || id == 9585
             || id == 9587 || In (id, 9589, 9596) || In (id, 9600, 9604) || In (id, 9616, 9621)
             || In (id, 9632, 9635) || In (id, 9648, 9658) || In (id, 9664, 9667) || In (id, 9680, 9687)
             || In (id, 9696, 9712))
        GetNotesInfo (id, info);
    else if (In (id, 9729, 9735) || In (id, 9745, 9753) || In (id, 9760, 9764) || In (id, 9776, 9778)
             || In (id, 9792, 9795) || In (id, 9808, 9812) || id == 9840 || id == 9841 || id == 9856)
        GetOptionsInfo (id, info);
    else if (In (id, 9984, 9992) || In (id, 10000, 10008) || In (id, 10016, 10030))
        GetViewInfo (id, info);
    else if (In (id, 10240, 10243))
        GetAudioInfo (id, info);
    else if (In (id, 10496, 10499) || In (id, 10528, 10539))
        GetWindowsInfo (id, info);
    else if (In (id, 12288, 12293) || id == 12297 || id == 12298 || In (id, 12416, 12421))
        GetTransportInfo (id, info);
    else if (In (id, 12800, 12803) || id == 12928 || id == 12929)
        GetToolPanelsInfo (id, info);
    else if (In (id, 14080, 14091))
        GetNavigationInfo (id, info);
    else if (In (id, 20480, 22016) || id == 13824 || id == 13825)
        GetPaletteInfo (id, info);
    // a command whose work is not built is shown disabled with the reason, never run as an
    // empty step
    const juce::String missing = CDocManager::GetMissingWork (id);
    if (missing.isNotEmpty())
    {
        info.setActive (false);
        info.description = missing;
    }
}

bool ContentComp::perform (const InvocationInfo& invocation)
{
    const int id = invocation.commandID;
    juce::ApplicationCommandInfo info (id);
    getCommandInfo (id, info);
    const juce::String& category = info.categoryName;
    if (category != "View")
        CloseTextInputBox();

    switch (m_menuNames.indexOf (category))
    {
        case 0:
            if (id == 8288)
            {
                if (m_pOwner != nullptr)
                    m_pOwner->closeButtonPressed();
            }
            else
                gDocManager.DoFileCommand (id, -1);
            break;
        case 1: gDocManager.DoEditCommand (id, -1); break;
        case 2: gDocManager.DoScoreCommand (id, -1); break;
        case 3: gDocManager.DoTracksCommand (id, -1); break;
        case 4: gDocManager.DoMeasuresCommand (id, -1); break;
        case 5: gDocManager.DoNotesCommand (id, -1); break;
        case 6: DoOptionsCommand (id); break;
        case 7:
            if (gAudioEngine == nullptr)
                break;
            if (id == 10240)
                gAudioEngine->ShowAudioSettings();
            else if (id == 10241)
            {
                gAudioEngine->ShowMidiSettings();
                gDocManager.SetCurrentPosition (false, -1, -1, -1);
            }
            else if (id == 10242)
                gAudioEngine->ShowPluginManager();
            else if (id == 10243)
                gDocManager.ExportAudio();
            break;
        case 8:
            if (In (id, 10528, 10533) || In (id, 10536, 10539))
            {
                if (gMainView != nullptr)
                    gMainView->DoWindowCommand (id);
            }
            else if (id == 10534)
            {
                if (IsVideoWindowVisible())
                    HideVideoWindow();
                else
                    ShowVideoWindow();
            }
            else if (id == 10535 && gKeyboardWindow != nullptr)
                gKeyboardWindow->setVisible (! gKeyboardWindow->isVisible());
            else if (In (id, 10496, 10499))
                gDocManager.SelectScore (id - 10496);
            break;
        case 9:
            if (id == 10561)
                ShowHelp();
            else if (id == 10560)
                ShowAboutBox();
            break;
        default:
            if (category == "View")
            {
                if (In (id, 9984, 9992) || In (id, 10000, 10008) || In (id, 10016, 10030))
                    CTransport::DoViewCommand (id);
            }
            else if (category == "Transport")
                CTransport::DoCommand (id);
            else if (category == "Tool Panels")
            {
                if (In (id, 12800, 12803))
                {
                    static const int kToolSets[4] = { 0, 15, 16, 17 };
                    if (gMainView != nullptr)
                        gMainView->ShowPanel (CMainView::kToolPanel, true); // the page shows in the opened panel
                    SelectTool (kToolSets[id - 12800]);
                }
                else if (gToolPanel != nullptr)
                    id == 12928 ? gToolPanel->ToggleStepInput() : gToolPanel->ToggleArticulationMode();
            }
            else if (In (id, 20480, 22016) || id == 13824 || id == 13825)
            {
                // the key that invoked a palette tool must not read as a held modifier
                gFlags[kFlagShift] = 0;
                gFlags[kFlagCommand] = 0;
                DoPaletteCommand (id);
            }
            else if (category == "Navigation")
                gDocManager.DoNavigationCommand (id, -1);
            break;
    }
    menuItemsChanged();
    return true;
}

void ContentComp::ShowHelp()
{
    const juce::File page = GetQuickHelpPage();
    if (! page.existsAsFile())
        return;
    // The openers tell by their exit status whether anything could show the page; without a
    // browser they end at once with a failure, which the person who asked is told about. One
    // still running after a few seconds has handed the page on.
    juce::Thread::launch ([page] {
        bool shown = false;
        for (const char* opener : { "xdg-open", "sensible-browser" })
        {
            juce::ChildProcess process;
            if (! process.start (juce::StringArray { opener, page.getFullPathName() }, 0))
                continue;
            shown = ! process.waitForProcessToFinish (5000) || process.getExitCode() == 0;
            if (shown)
                break;
        }
        if (! shown)
            juce::MessageManager::callAsync ([page] {
                CModalSeam::MessageBox (juce::MessageBoxIconType::InfoIcon, TRANS ("Quick Help"),
                                        TRANS ("No web browser was found to show the Quick Help page. It is the file \"%s\".")
                                            .replace ("%s", page.getFullPathName()));
            });
    });
}

bool ContentComp::keyStateChanged (bool isKeyDown)
{
    if (! isKeyDown && gFlags[kFlagNudging] != 0)
    {
        gFlags[kFlagNudging] = 0;
        return true;
    }
    return false;
}

void ContentComp::modifierKeysChanged (const juce::ModifierKeys& modifiers) { SaveModifierKeys (modifiers); }

void ContentComp::resized()
{
    if (m_mainView != nullptr)
        m_mainView->setBounds (getLocalBounds());
}

void SetupKeyMappings (juce::ApplicationCommandManager& manager, ContentComp& content)
{
    gCommandManager = &manager;
    manager.registerAllCommandsForTarget (&content);
    manager.setFirstCommandTarget (&content);
    content.setApplicationCommandManagerToWatch (&manager);
    auto* mappings = manager.getKeyMappings();
    mappings->resetToDefaultMappings();

    juce::Array<juce::CommandID> ids;
    content.getAllCommands (ids);
    juce::XmlElement stored ("KEYMAPPINGS");
    if (GetKeyMappingsXml (stored))
    {
        mappings->restoreFromXml (stored);
        const juce::KeyPress f10 (juce::KeyPress::F10Key);
        for (const int id : ids)
        {
            if (mappings->getKeyPressesAssignedToCommand (id).isEmpty())
            {
                // a command the stored set left without keys gets its defaults back
                if (const auto* command = manager.getCommandForID (id))
                    for (const auto& key : command->defaultKeypresses)
                        mappings->addKeyPress (id, key);
            }
            else if (id == 10021)
            {
                // F10 belongs to the 100 % zoom
                const auto keys = mappings->getKeyPressesAssignedToCommand (id);
                for (int k = keys.size(); --k >= 0;)
                    if (keys[k] == f10)
                        mappings->removeKeyPress (id, k);
            }
        }
    }
}

juce::String GetCommandKeyText (int id)
{
    if (gCommandManager == nullptr)
        return {};
    const auto keys = gCommandManager->getKeyMappings()->getKeyPressesAssignedToCommand (id);
    if (keys.isEmpty())
        return {};
    const juce::String text = KeyTable::KeyText (keys[0]);
    return text.isEmpty() ? juce::String() : " (" + text + ")";
}

void AddCommandItem (juce::PopupMenu& menu, int id, const juce::String& text)
{
    if (gCommandManager == nullptr)
    {
        menu.addItem (id, text);
        return;
    }
    menu.addCommandItem (gCommandManager, id, text);
    juce::PopupMenu::MenuItemIterator items (menu);
    juce::PopupMenu::Item* added = nullptr;
    while (items.next())
        added = &items.getItem();
    if (added == nullptr || added->itemID != id)
        return; // an unknown command adds nothing
    // the framework would write a one-character key as "shortcut: ';'"
    juce::StringArray keys;
    for (const auto& key : gCommandManager->getKeyMappings()->getKeyPressesAssignedToCommand (id))
        keys.add (KeyTable::KeyText (key));
    added->shortcutKeyDescription = keys.joinIntoString (", ");
}
