// The menu bar: ten menus built afresh from the command information whenever they are shown.
#include "views/ContentComp.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "platform/KeyTable.h"
#include <initializer_list>
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CLookAndFeel.h"
#include "score/CScore.h"
#include "views/CMainView.h"
#include "views/CommandState.h"

namespace
{
constexpr int kSeparator = 0;

// Command items by id; kSeparator adds a separator.
void AddItems (juce::PopupMenu& menu, std::initializer_list<int> ids)
{
    for (const int id : ids)
    {
        if (id == kSeparator)
            menu.addSeparator();
        else if (gCommandManager != nullptr)
            AddCommandItem (menu, id);
    }
}

juce::PopupMenu Items (std::initializer_list<int> ids)
{
    juce::PopupMenu menu;
    AddItems (menu, ids);
    return menu;
}

void AddRange (juce::PopupMenu& menu, int first, int last)
{
    for (int id = first; id <= last && gCommandManager != nullptr; ++id)
        AddCommandItem (menu, id);
}

// A submenu that is enabled only while a score is shown.
void AddScoreSubMenu (juce::PopupMenu& menu, const char* title, const juce::PopupMenu& sub)
{
    menu.addSubMenu (TRANS (title), sub, gActiveScore != nullptr);
}

juce::PopupMenu FileMenu()
{
    juce::PopupMenu menu = Items ({ 8192, 8193 });
    if (gRecentFiles.getNumFiles() > 0)
    {
        juce::PopupMenu recent;
        AddRange (recent, 8256, 8256 + std::min (gRecentFiles.getNumFiles(), kMaxRecentFiles) - 1);
        menu.addSubMenu (TRANS ("Recent Scores"), recent);
    }
    juce::PopupMenu append;
    // only three ids exist: a fourth score has no entry
    for (int i = 0; i < gDocManager.GetNumScores() && i < 3; ++i)
        if (i != gDocManager.GetActiveIndex())
            AddItems (append, { 8199 + i });
    menu.addSubMenu (TRANS ("Append Score"), append);
    AddItems (menu, { kSeparator, 8194, 8195, 8196, 8198, 8197, kSeparator, 8208 });
    menu.addSubMenu (TRANS ("Export"), Items ({ 8209, 8210 }));
    AddItems (menu, { kSeparator, 8224, 8225, kSeparator, 8241, kSeparator, 8288 });
    return menu;
}

juce::PopupMenu EditMenu()
{
    juce::PopupMenu menu = Items ({ 8448, 8449, 8530, kSeparator, 8464, 8465, 8466, 8467, 8480, 8482, 8481, kSeparator });
    juce::PopupMenu byFilter = Items ({ 8499, 8500, kSeparator });
    AddRange (byFilter, 8501, 8510);
    byFilter.addSubMenu (TRANS ("Pedal Marks"), Items ({ 8513, 8514, 8515 }));
    AddItems (byFilter, { 8511, 8512 });
    juce::PopupMenu select = Items ({ 8496, 8497 });
    select.addSubMenu (TRANS ("By Filter"), byFilter);
    AddItems (select, { 8498 });
    AddScoreSubMenu (menu, "Select", select);
    AddItems (menu, { 8528, 8529, kSeparator, 8544, 8545, 8546, 8547, 8548, kSeparator, 8561, 8560, 8562, kSeparator,
                      8563, 8565, 8564 });
    return menu;
}

juce::PopupMenu TracksMenu()
{
    juce::PopupMenu menu = Items ({ 8960, 8961, 8966, 8967, 8968, 8962, 8963 });
    juce::PopupMenu sets = Items ({ 8964, kSeparator, 8992 });
    AddRange (sets, 8993, 9001);
    menu.addSubMenu (TRANS ("Track Set"), sets, gMainScore != nullptr && gMainScore->GetNumTracks() > 1);
    return menu;
}

juce::PopupMenu MeasuresMenu()
{
    juce::PopupMenu menu = Items ({ 9216, 9219, 9221, 9222 });
    AddScoreSubMenu (menu, "Breaks", Items ({ 9234, 9233, kSeparator, 9235, 9236, 9237, kSeparator, 9238, 9239 }));
    AddItems (menu, { kSeparator, 9248, 9249, 9250, 9251, 9252, 9253, 9254, kSeparator, 9265, 9266, 9268, 9264, 9267 });
    return menu;
}

juce::PopupMenu NotesMenu()
{
    juce::PopupMenu menu;
    AddScoreSubMenu (menu, "Transpose", Items ({ 9472, 9473, 9474 }));
    AddItems (menu, { 9475, 9476, 9477, kSeparator, 9488, 9489, kSeparator });
    AddScoreSubMenu (menu, "Add Interval", Items ({ 9504, 9505, 9506, 9507, 9508, 9509, 9510, 9511, kSeparator,
                                                    9520, 9521, 9522, 9523, 9524, 9525, 9526, 9527 }));
    AddScoreSubMenu (menu, "Delete", Items ({ 9536, 9537, 9538 }));
    AddItems (menu, { kSeparator });
    AddScoreSubMenu (menu, "Beam", Items ({ 9552, 9553, 9556, 9554, 9555, kSeparator, 9568, 9569, 9570, 9571 }));
    AddScoreSubMenu (menu, "Group", Items ({ 9584, 9587, 9589, 9590, 9591, kSeparator, 9592, 9593, 9594, 9595, 9596 }));
    AddScoreSubMenu (menu, "Flip", Items ({ 9600, 9601, 9602, 9603, 9604 }));
    AddScoreSubMenu (menu, "Stem", Items ({ 9616, 9617, 9621, 9618, 9619, 9620 }));
    AddItems (menu, { kSeparator, 9632, 9633, 9634, 9635 });
    AddScoreSubMenu (menu, "Notate As", Items ({ 9648, 9649, 9650, 9651, 9652, 9653, 9654, 9657, 9658, kSeparator, 9655, 9656 }));
    AddItems (menu, { kSeparator, 9664, 9665, 9666, 9667, kSeparator });
    juce::PopupMenu voices;
    AddRange (voices, 9680, 9687);
    AddScoreSubMenu (menu, "Set To Voice", voices);
    juce::PopupMenu channels;
    AddRange (channels, 9696, 9712);
    AddScoreSubMenu (menu, "Set Playback Channel", channels);
    return menu;
}

juce::PopupMenu OptionsMenu()
{
    juce::PopupMenu menu;
    AddScoreSubMenu (menu, "Auto", Items ({ 9729, 9730, 9731, 9732, 9733, 9734, 9735 }));
    AddScoreSubMenu (menu, "Show", Items ({ 9745, 9747, 9748, 9749, 9750, 9760, 9751, 9763, 9764, 9752, 9753,
                                            kSeparator, 9761, 9762 }));
    AddScoreSubMenu (menu, "MIDI", Items ({ 9808, 9809, 9810, 9811 }));
    AddItems (menu, { 9812, kSeparator });
    AddScoreSubMenu (menu, "Metronome", Items ({ 9776, 9777, 9778 }));
    AddScoreSubMenu (menu, "Play", Items ({ 9792, 9793, 9794, kSeparator, 9795 }));
    AddItems (menu, { kSeparator, 9840, 9841, 9856 });
    return menu;
}

juce::PopupMenu WindowsMenu()
{
    juce::PopupMenu menu = Items ({ 10528, 10529, 10537, 10536, 10530, 10538, 10531, 10539, 10533, 10532, 10535,
                                    10534, kSeparator });
    for (int i = 0; i < gDocManager.GetNumScores() && i < CDocManager::kMaxScores; ++i)
        AddItems (menu, { 10496 + i });
    return menu;
}
} // namespace

juce::StringArray ContentComp::getMenuBarNames()
{
    m_barNames.clear();
    for (const auto& name : m_menuNames)
    {
        if (name.isEmpty())
            break;
        m_barNames.add (name);
    }
    return m_barNames;
}

juce::PopupMenu ContentComp::getMenuForIndex (int index, const juce::String&)
{
    CommandState::CommandStateBatch batch;
    juce::PopupMenu menu;
    switch (index)
    {
        case 0: menu = FileMenu(); break;
        case 1: menu = EditMenu(); break;
        case 2: menu = Items ({ 8704, 8706, 8705, kSeparator, 8720, 8721, 8722, kSeparator, 8736, 8737, kSeparator, 8738, 8739 }); break;
        case 3: menu = TracksMenu(); break;
        case 4: menu = MeasuresMenu(); break;
        case 5: menu = NotesMenu(); break;
        case 6: menu = OptionsMenu(); break;
        case 7: menu = Items ({ 10240, 10241, 10242, 10243 }); break;
        case 8: menu = WindowsMenu(); break;
        case 9: menu = Items ({ 10560, 10561 }); break;
        default: return menu;
    }
    menu.setLookAndFeel (gLookAndFeel);
    return menu;
}

namespace
{
// The page takes the keyboard unless a dialog holds it or something of the window has it.
void ReturnKeysToPage()
{
    if (gMainView == nullptr || ! gMainView->isShowing() || gMainView->hasKeyboardFocus (true)
        || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    gMainView->grabKeyboardFocus();
}
} // namespace

void ContentComp::menuBarActivated (bool isActive)
{
    // the popup had the keyboard; without this the keys went nowhere until a click. The X focus
    // may move again while the menu's window goes: asked once more a moment later.
    if (isActive)
        return;
    ReturnKeysToPage();
    juce::Timer::callAfterDelay (50, [] { ReturnKeysToPage(); });
}

void ContentComp::menuItemSelected (int, int)
{
    // Every item of these menus is a command item, which the command manager performs
    // itself; the application-menu About entry of other platforms does not exist here.
}
