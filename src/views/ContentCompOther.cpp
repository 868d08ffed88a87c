// Command information of the Audio/MIDI, Windows and Help menus and of the View, Transport,
// Tool Panels, Navigation and palette commands.
#include "views/ContentComp.h"
#include "platform/KeyTable.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "dialogs/CKeyBindingslDlg.h"
#include "panels/PaletteCommands.h"
#include "score/CScore.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"
#include "views/CMIDIkeyboard.h"
#include "views/CommandState.h"

using namespace CommandState;

namespace
{
const int kZoomLevels[15] = { 10, 25, 50, 65, 75, 85, 100, 125, 150, 200, 250, 300, 400, 500, 800 };

bool ScoreViewHidden()
{
    return gActiveScore == nullptr || (gMainView != nullptr && ! gMainView->IsScoreViewShown());
}
} // namespace

void ContentComp::GetAudioInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Audio/MIDI");
    bool disabled = Playing();
    if (id == 10243)
        disabled = disabled || gActiveScore == nullptr || gActiveScore->GetNumTracks() == 0;
    SetFlags (info, disabled);
}

void ContentComp::GetWindowsInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Windows");
    if (id >= 10496 && id <= 10499)
    {
        const int n = id - 10495;
        juce::String name = TRANS ("Score") + " " + juce::String (n);
        bool ticked = false;
        if (gDocManager.GetNumScores() > 0 && ! gKeyBindingsOpen && n <= gDocManager.GetNumScores())
        {
            name = gDocManager.GetScoreName (n - 1);
            ticked = gDocManager.GetActiveIndex() == n - 1;
        }
        SetName (info, name, name);
        SetFlags (info, Playing(), ticked);
        return;
    }
    bool ticked = false;
    if (id == 10534)
        ticked = IsVideoWindowVisible();
    else if (id == 10535)
        ticked = gKeyboardWindow != nullptr && gKeyboardWindow->isVisible();
    else if (gMainView != nullptr)
        ticked = gMainView->IsWindowButtonOn (id);
    SetFlags (info, gActiveScore == nullptr, ticked);
}

void ContentComp::GetHelpInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Help");
    if (id == 10560)
        SetName (info, TRANS ("About") + " " + gAppName, TRANS ("About"));
    else
        SetName (info, gAppName + " " + TRANS ("Quick Help"), TRANS ("Quick help"));
    SetFlags (info, false);
}

void ContentComp::GetViewInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "View");
    CScore* score = gActiveScore;
    const bool none = score == nullptr;
    const bool hidden = ScoreViewHidden();
    const int fit = none ? 0 : score->GetViewFitType();
    bool disabled = none;
    bool ticked = false;
    switch (id)
    {
        case 9984:
        case 9985:
            disabled = hidden;
            ticked = ! none && score->IsScrollMode() == (id == 9985);
            break;
        case 9988:
        case 9989:
            disabled = hidden;
            ticked = ! none && score->GetViewType() == id - 9988 && fit == 0;
            break;
        case 9990:
        case 9991:
        case 9992: ticked = ! none && fit == id - 9989; break;
        case 10000: ticked = ! none && gDocManager.GetAllVoices(); break;
        default: break;
    }
    if (id >= 10001 && id <= 10008)
    {
        const juce::String name = TRANS ("Voice") + " " + juce::String (id - 10000);
        SetName (info, name, name);
        info.defaultKeypresses.add (KeyTable::ToKeyPress ({ '0' + (id - 10000), KeyTable::kCommand }));
        ticked = ! none && ! gDocManager.GetAllVoices() && gDocManager.GetCurrentVoice() == id - 10001;
    }
    else if (id >= 10016 && id <= 10030)
    {
        const int z = kZoomLevels[id - 10016];
        const juce::String name = TRANS ("View") + " " + juce::String (z) + "%";
        SetName (info, name, name);
        if (z == 100)
            info.defaultKeypresses.add (KeyTable::ToKeyPress ({ KeyTable::kF10, 0 }));
        disabled = hidden;
        ticked = ! none && score->GetZoom() == z;
    }
    SetFlags (info, disabled, ticked);
}

void ContentComp::GetTransportInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Transport");
    SetFlags (info, false);
}

void ContentComp::GetToolPanelsInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Tool Panels");
    SetFlags (info, false);
}

void ContentComp::GetNavigationInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Navigation");
    SetFlags (info, gMainScore == nullptr || Playing());
}

void ContentComp::GetPaletteInfo (int id, juce::ApplicationCommandInfo& info)
{
    // A palette id the palettes give no name keeps its category's name from the command table:
    // the framework refuses a command without a name.
    juce::String category;
    if (id == 13824 || id == 13825)
        category = "Metakeys";
    else
    {
        static const char* const kCategories[6] = { "Note Palette",         "Group Palette", "Ornament Palette",
                                                    "Articulation Palette", "Jazz Palette",  "Guitar Palette" };
        const int block = (id - 0x5000) >> 8;
        category = block >= 0 && block < 6 ? kCategories[block] : "Palette";
    }
    FillText (info, id, category);
    const juce::String own = id == 20579 || id == 13824 || id == 13825 ? juce::String() : GetPaletteCommandName (id);
    if (own.isNotEmpty())
        SetName (info, own, own);
    SetFlags (info, false);
}
