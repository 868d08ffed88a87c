// Command information of the Audio/MIDI, Windows and Help menus and of the View, Transport,
// Tool Panels, Navigation and palette commands.
#include "views/ContentComp.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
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
// Fills in the command information for audio, windows, help, view, transport, tool panels,
// navigation and palettes. Each method takes the table text from FillText, replaces names that
// depend on the state or on a numbered id, and ends with SetFlags. Several ticks and labels are
// worked out from the distance between ids, so the order of the ids is part of the logic. The zoom
// percentages are likewise matched to their commands by position.
const int kZoomLevels[15] = { 10, 25, 50, 65, 75, 85, 100, 125, 150, 200, 250, 300, 400, 500, 800 };

// Without a score this is true. With a score but no main view yet, the score view counts as shown.
bool ScoreViewHidden()
{
    return gActiveScore == nullptr || (gMainView != nullptr && ! gMainView->IsScoreViewShown());
}
} // namespace

void ContentComp::GetAudioInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Audio/MIDI");
    bool disabled = Playing();
    // Exporting also needs a score with at least one track; the settings commands only need
    // playback to be stopped.
    if (id == kCmdExportToFile)
        disabled = disabled || gActiveScore == nullptr || gActiveScore->GetNumTracks() == 0;
    SetFlags (info, disabled);
}

void ContentComp::GetWindowsInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Windows");
    if (id >= kCmdOpenScoreFirst && id <= kCmdOpenScoreLast)
    {
        // n counts from one for the label, and n - 1 is the document index.
        const int n = id - kCmdOpenScoreFirst + 1;
        juce::String name = TRANS ("Score") + " " + juce::String (n);
        bool ticked = false;
        // While the key bindings dialog is open the general name is kept, so the command does not
        // appear there under the name of a score. The same happens past the last open score: with
        // two open, the third id reads "Score 3".
        if (gDocManager.GetNumScores() > 0 && ! gKeyBindingsOpen && n <= gDocManager.GetNumScores())
        {
            name = gDocManager.GetScoreName (n - 1);
            ticked = gDocManager.GetActiveIndex() == n - 1;
        }
        SetName (info, name, name);
        SetFlags (info, Playing(), ticked);
        return;
    }
    // The video and keyboard windows are asked directly, and the others follow the main view's
    // buttons. Without a main view those stay unticked.
    bool ticked = false;
    if (id == kCmdVideoWindow)
        ticked = IsVideoWindowVisible();
    else if (id == kCmdKeyboardWindow)
        ticked = gKeyboardWindow != nullptr && gKeyboardWindow->isVisible();
    else if (gMainView != nullptr)
        ticked = gMainView->IsWindowButtonOn (id);
    SetFlags (info, gActiveScore == nullptr, ticked);
}

void ContentComp::GetHelpInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Help");
    if (id == kCmdAbout)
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
    // 0 stands for no fitting. It is also used without a score, which is why each tick below tests
    // none as well.
    const int fit = none ? 0 : score->GetViewFitType();
    bool disabled = none;
    bool ticked = false;
    switch (id)
    {
        case kCmdPageViewMode:
        case kCmdLinearViewMode:
            disabled = hidden;
            // Compares two truth values: linear mode matches the linear command, and its absence
            // matches the page command. With a score exactly one of the two is ticked.
            ticked = ! none && score->IsScrollMode() == (id == kCmdLinearViewMode);
            break;
        case kCmdHorizontalPages:
        case kCmdVerticalPages:
            disabled = hidden;
            // The view type is the offset from kCmdHorizontalPages. A fit mode takes the tick away
            // from both page directions.
            ticked = ! none && score->GetViewType() == id - kCmdHorizontalPages && fit == 0;
            break;
        case kCmdFitPageWidth:
        case kCmdFitPageHeight:
        // Fit types are counted from kCmdVerticalPages, so type 1 belongs to the id right after
        // it.
        case kCmdFitView: ticked = ! none && fit == id - kCmdVerticalPages; break;
        case kCmdAllVoices: ticked = ! none && gDocManager.GetAllVoices(); break;
        default: break;
    }
    if (id >= kCmdViewVoiceFirst && id <= kCmdViewVoiceLast)
    {
        const juce::String name = TRANS ("Voice") + " " + juce::String (id - kCmdAllVoices);
        SetName (info, name, name);
        // The offset becomes a digit key, which works up to 9.
        info.defaultKeypresses.add (KeyTable::ToKeyPress ({ '0' + (id - kCmdAllVoices), KeyTable::kCommand }));
        // The document counts voices from 0 at kCmdViewVoiceFirst, while the label counts from
        // kCmdAllVoices. With All Voices on, no single voice is ticked.
        ticked = ! none && ! gDocManager.GetAllVoices() && gDocManager.GetCurrentVoice() == id - kCmdViewVoiceFirst;
    }
    else if (id >= kCmdZoomFirst && id <= kCmdZoomLast)
    {
        // The range of zoom ids must not be longer than the table. Offset 6 gives 100, the one
        // level with a default key.
        const int z = kZoomLevels[id - kCmdZoomFirst];
        const juce::String name = TRANS ("View") + " " + juce::String (z) + "%";
        SetName (info, name, name);
        if (z == 100)
            info.defaultKeypresses.add (KeyTable::ToKeyPress ({ KeyTable::kF10, 0 }));
        disabled = hidden;
        // Only an exact match is ticked, so a zoom of 110 leaves all the levels unticked.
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
    // Moving around needs the main score and stopped playback, whatever score is active.
    SetFlags (info, gMainScore == nullptr || Playing());
}

void ContentComp::GetPaletteInfo (int id, juce::ApplicationCommandInfo& info)
{
    // A palette id the palettes give no name keeps its category's name from the command table:
    // the framework refuses a command without a name.
    juce::String category;
    if (id == kCmdExpressionsPalette || id == kCmdArticulationsPalette)
        category = "Metakeys";
    else
    {
        static const char* const kCategories[6] = { "Note Palette",         "Group Palette", "Ornament Palette",
                                                    "Articulation Palette", "Jazz Palette",  "Guitar Palette" };
        // Each palette has a block of 256 ids: offset 10 falls in block 0, the notes, and offset
        // 300 in block 1, the groups. An offset of 1536 gives 6, which is past the table and gets
        // the plain category.
        const int block = (id - kNotesCommands) >> 8;
        category = block >= 0 && block < 6 ? kCategories[block] : "Palette";
    }
    FillText (info, id, category);
    // The three ids named here are not looked up in the palettes and keep the text from FillText,
    // as does an id whose lookup gives an empty name.
    const juce::String own = id == kCmdToggleRest || id == kCmdExpressionsPalette || id == kCmdArticulationsPalette ? juce::String() : GetPaletteCommandName (id);
    if (own.isNotEmpty())
        SetName (info, own, own);
    SetFlags (info, false);
}
