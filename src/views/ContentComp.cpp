/*
 * Registers the program's commands, describes them on request and carries them out. An id travels
 * by number range to a provider, which fills its record, and perform() then picks the handler from
 * the category found in that record. A new command therefore needs a place in the id table, a
 * branch in getCommandInfo() and a handler under its category. SetupKeyMappings() joins all this
 * to JUCE's command manager and merges stored key bindings with the defaults; the key text and
 * menu helpers at the end fall back to plain results until it has run.
 */
#include "views/ContentComp.h"
#include "app/CommandIds.h"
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

// Not set by the constructor; the destructor clears it when it points to the dying object.
ContentComp* gContentComp = nullptr;
juce::ApplicationCommandManager* gCommandManager = nullptr;

namespace
{
// The command table in registration order: ranges first..last.
struct TIdRange
{
    // Both ends belong to the range; a single command has the same id twice.
    int first, last;
};
// An id that is given a number between two ends is registered without any change here, while one
// outside all ranges stays unknown to the command manager. Ranges must not overlap, or
// getAllCommands() lists an id twice.
const TIdRange kCommandTable[] = {
    { kCmdNew, kCmdOpen }, { kCmdUndo, kCmdRedo }, { kCmdClose, kCmdRevert }, { kCmdImport, kCmdExportMusicXmlFile }, { kCmdExtractParts, kCmdAppendScoreLast }, { kCmdLoadImage, kCmdSaveAsImage },
    { kCmdPrint, kCmdPrint }, { kCmdRecentFileFirst, kCmdRecentFileLast }, { kCmdQuit, kCmdQuit }, { kCmdCut, kCmdClear }, { kCmdMerge, kCmdPasteSpecial }, { kCmdQuickCopy, kCmdQuickCopy },
    { kCmdSelectAll, kCmdFilterPedalOff }, { kCmdFindItem, kCmdRepeatLastCommand }, { kCmdMakeVisible, kCmdOpenInspector }, { kCmdEnablePlayback, kCmdEnablePlayback }, { kCmdDisablePlayback, kCmdDisablePlayback }, { kCmdSetPlaybackTime, kCmdMatchHairpinValues },
    { kCmdNudgeLeft, kCmdNudgeDown }, { kCmdInsertPage, kCmdInsertBlankPage }, { kCmdIncreaseSystemsOnPage, kCmdHideShowStaves }, { kCmdRespaceStaves, kCmdRecalcLayout }, { kCmdLoadScoreStyle, kCmdSaveScoreStyleAs }, { kCmdInsertTrack, kCmdDeleteTrack }, { kCmdSoloTrack, kCmdClearAllSoloAndMutes },
    { kCmdRemapPlayback, kCmdCreateTrackSet }, { kCmdAllTracks, kCmdTrackSetLast }, { kCmdInsertMeasure, kCmdDeleteMeasure }, { kCmdIncreaseMeasuresOnSystem, kCmdDecreaseMeasuresOnSystem }, { kCmdBreaks, kCmdBreaks }, { kCmdCombineWithNextSystem, kCmdCombineWithNextSystem },
    { kCmdSplitSystemAfterMeasure, kCmdSplitSystemAfterMeasure }, { kCmdMakeIntoASystem, kCmdUnlockMeasures }, { kCmdSetKeySignature, kCmdOssiaBelow }, { kCmdRebar, kCmdRebar }, { kCmdHideRedundantRests, kCmdHideRedundantRests }, { kCmdMultiRest, kCmdJustify },
    { kCmdTranspose, kCmdQuantize }, { kCmdRedoPitches, kCmdComposerTools }, { kCmd9thAbove, kCmd2ndAbove }, { kCmd2ndBelow, kCmd9thBelow }, { kCmdRemoveArticulations, kCmdRemoveDuplicateNotes }, { kCmdBeamByMeter, kCmdBeamManually },
    { kCmdUnbeam, kCmdUnbeam }, { kCmdBreakBeamInMiddle, kCmdHideTupletNumber }, { kCmdTremolo8ths, kCmdTremolo64ths }, { kCmdTie, kCmdTieForward }, { kCmdSlur, kCmdSlur }, { kCmdExtendSlur, kCmdExtendSlur },
    { kCmdOttava, kCmdGlissandoWavy }, { kCmdTriplet, kCmdSeptuplet }, { kCmdTuplet, kCmdTuplet }, { kCmdFlipDirection, kCmdFlipArticulations }, { kCmdStemUp, kCmdStemDown }, { kCmdNormalizeStem, kCmdNormalizeStem },
    { kCmdHideStem, kCmdStemHeight }, { kCmdDisplayOnPreviousStaff, kCmdMoveToNextStaff }, { kCmdNotateAsArpeggio, kCmdNotateAsArpeggio }, { kCmdNotateAsTurn, kCmdNotateAsTurn }, { kCmdNotateAsTrill, kCmdNotateAsTrill }, { kCmdNotateAsReducedRests, kCmdNotateAsSwingEighths },
    { kCmdNotateAsTriplet, kCmdNotateAsTriplet }, { kCmdNotateAsCueNotes, kCmdNotateAsCueNotes }, { kCmdNotateAsGraceNotes, kCmdNotateAsAppoggiatura }, { kCmdNotateAsSingleNote, kCmdNotateAsTwoTiedNotes }, { kCmdTranscribe, kCmdSetGuitarFrameCapo }, { kCmdVoiceFirst, kCmdVoiceLast },
    { kCmdDefaultChannel, kCmdChannelLast }, { kCmdAutoBeam, kCmdActiveSymbolSpacing }, { kCmdShowBeatChart, kCmdShowBeatCharts }, { kCmdShowRulers, kCmdShowGrid }, { kCmdShowHandles, kCmdShowMargin }, { kCmdShowSymbolsInColor, kCmdShowBreaks },
    { kCmdShowInvisibleSymbols, kCmdShowSecondaryTrackNames }, { kCmdKeyboardThru, kCmdHoldNoteValues }, { kCmdClickInRecord, kCmdClickInCountOffOnly }, { kCmdPlayAsRecorded, kCmdPlayRepeats }, { kCmdEditKeyCommands, kCmdSaveToolPalettesState }, { kCmdPreferences, kCmdPreferences },
    { kCmdPageViewMode, kCmdFitView }, { kCmdZoomFirst, kCmdZoomLast }, { kCmdAllVoices, kCmdViewVoiceLast }, { kCmdAudioSettings, kCmdExportToFile }, { kCmdOpenScoreFirst, kCmdOpenScoreLast },
    { kCmdToolPanel, kCmdPartsView }, { kCmdLibraryPanel, kCmdLayoutPanel }, { kCmdKeyboardWindow, kCmdKeyboardWindow }, { kCmdLinearViewWindow, kCmdLinearViewWindow }, { kCmdDataView, kCmdDataView },
    { kCmdScoreView, kCmdScoreView }, { kCmdMixerView, kCmdMixerView }, { kCmdVideoWindow, kCmdVideoWindow }, { kCmdAbout, kCmdQuickHelp }, { kCmdRewind, kCmdRecord },
    { kCmdSetReplay, kCmdSetLoop }, { kCmdTransportQuantize, kCmdTransportQuantize }, { kCmdSelectionTool, kCmdZoomTool }, { kCmdDoubleWholeNote, kCmdOneTwentyEighthNote }, { kCmdSingleDot, kCmdSingleDot },
    { kCmdTupletValue, kCmdNaturalValue }, { kCmdToggleRest, kCmdToggleRest }, { kCmdSetToDuplet, kCmdSetToNontuplet }, { kCmdAccent, kCmdPlusSign }, { kCmdOpenSymbolTools, kCmdOpenLyricTools },
    { kCmdEnableStepInput, kCmdEnableAddArticulation }, { kCmdSelectPreviousNote, kCmdSelectNextNote }, { kCmdSelectStartOfNextMeasure, kCmdSelectStartOfNextMeasure }, { kCmdSelectStartOfPreviousMeasure, kCmdSelectStartOfPreviousMeasure }, { kCmdSelectNoteAbove, kCmdSelectNoteBelow },
    { kCmdMoveToStartOfScore, kCmdMoveToNextPage }, { kCmdMoveToNextClock, kCmdMoveToNextClock }, { kCmdMoveToPreviousClock, kCmdMoveToPreviousClock }, { kCmdExpressionsPalette, kCmdArticulationsPalette },
};

bool In (int id, int first, int last) { return id >= first && id <= last; }
} // namespace

// The order of the menu names is fixed by perform(), which switches on a category's index in this
// list: "File" is 0, "Notes" is 5, "Help" is 9. Moving a name without renumbering the cases sends
// its commands to another handler.
ContentComp::ContentComp (CMainWindow* owner)
    : m_menuNames ({ "File", "Edit", "Score", "Tracks", "Measures", "Notes", "Options", "Audio/MIDI", "Windows", "Help" }),
      m_pOwner (owner)
{
    m_tooltips = std::make_unique<juce::TooltipWindow> (this, 700);
    SetSplashStatus (TRANS ("Creating Main View"));
    m_mainView = std::make_unique<CMainView>();
    addAndMakeVisible (m_mainView.get());
    setWantsKeyboardFocus (true);
    // Replaces the 700 ms given at creation, so tips appear after a quarter of a second.
    m_tooltips->setMillisecondsBeforeTipAppears (250);
    // Adding a child does not lay it out, so the main view gets its bounds here.
    resized();
}

// The global is cleared only when it still names this object, so a newer component that has taken
// its place stays reachable.
ContentComp::~ContentComp()
{
    if (gContentComp == this)
        gContentComp = nullptr;
    // Null makes JUCE fall back to its built-in look, and this happens while the child components
    // still exist.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // The tooltip window goes before the view whose components it shows tips for.
    m_tooltips.reset();
    m_mainView.reset();
}

// SetupKeyMappings() relies on this list twice: JUCE reads it while registering, and the loop that
// fills in absent bindings walks it again.
void ContentComp::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& r : kCommandTable)
        for (int id = r.first; id <= r.last; ++id)
            commands.add (id);
}

// Branches are tried from top to bottom and the first match wins, so widening a range can take ids
// away from a later group. The provider chosen also decides the category, and with it the handler
// that perform() will use. An id that matches nothing passes through with its record untouched by
// any provider.
void ContentComp::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id == kCmdAbout || id == kCmdQuickHelp)
        GetHelpInfo (id, info);
    else if (In (id, kCmdNew, kCmdAppendScoreLast) || In (id, kCmdImport, kCmdExportMusicXmlFile) || id == kCmdLoadImage || id == kCmdSaveAsImage || id == kCmdPrint
             || In (id, kCmdRecentFileFirst, kCmdRecentFileLast) || id == kCmdQuit)
        GetFileInfo (id, info);
    else if (id == kCmdUndo || id == kCmdRedo || In (id, kCmdCut, kCmdQuickCopy) || In (id, kCmdMerge, kCmdPasteSpecial) || In (id, kCmdSelectAll, kCmdFilterPedalOff)
             || In (id, kCmdFindItem, kCmdRepeatLastCommand) || In (id, kCmdMakeVisible, kCmdOpenInspector) || In (id, kCmdDisablePlayback, kCmdMatchHairpinValues) || In (id, kCmdNudgeLeft, kCmdNudgeDown))
        GetEditInfo (id, info);
    else if (In (id, kCmdInsertPage, kCmdInsertBlankPage) || In (id, kCmdIncreaseSystemsOnPage, kCmdHideShowStaves) || In (id, kCmdRespaceStaves, kCmdSaveScoreStyleAs))
        GetScoreInfo (id, info);
    else if (In (id, kCmdInsertTrack, kCmdCreateTrackSet) || In (id, kCmdSoloTrack, kCmdClearAllSoloAndMutes) || In (id, kCmdAllTracks, kCmdTrackSetLast))
        GetTracksInfo (id, info);
    else if (In (id, kCmdInsertMeasure, kCmdDeleteMeasure) || id == kCmdIncreaseMeasuresOnSystem || id == kCmdDecreaseMeasuresOnSystem || In (id, kCmdBreaks, kCmdUnlockMeasures) || In (id, kCmdSetKeySignature, kCmdOssiaBelow)
             || In (id, kCmdRebar, kCmdHideRedundantRests))
        GetMeasuresInfo (id, info);
    else if (In (id, kCmdTranspose, kCmdQuantize) || In (id, kCmdRedoPitches, kCmdExtendSlur) || In (id, kCmd9thAbove, kCmd2ndAbove) || In (id, kCmd2ndBelow, kCmd9thBelow)
             || In (id, kCmdRemoveArticulations, kCmdRemoveDuplicateNotes) || In (id, kCmdBeamByMeter, kCmdUnbeam) || In (id, kCmdTremolo8ths, kCmdTremolo64ths) || id == kCmdTie || id == kCmdTieForward
             || id == kCmdSlur || In (id, kCmdOttava, kCmdSeptuplet) || In (id, kCmdFlipDirection, kCmdFlipArticulations) || In (id, kCmdStemUp, kCmdNormalizeStem)
             || In (id, kCmdDisplayOnPreviousStaff, kCmdMoveToNextStaff) || In (id, kCmdNotateAsArpeggio, kCmdNotateAsAppoggiatura) || In (id, kCmdTranscribe, kCmdSetGuitarFrameCapo) || In (id, kCmdVoiceFirst, kCmdVoiceLast)
             || In (id, kCmdDefaultChannel, kCmdChannelLast))
        GetNotesInfo (id, info);
    else if (In (id, kCmdAutoBeam, kCmdActiveSymbolSpacing) || In (id, kCmdShowBeatChart, kCmdShowBreaks) || In (id, kCmdShowInvisibleSymbols, kCmdShowSecondaryTrackNames) || In (id, kCmdClickInRecord, kCmdClickInCountOffOnly)
             || In (id, kCmdPlayAsRecorded, kCmdPlayRepeats) || In (id, kCmdKeyboardThru, kCmdHoldNoteValues) || id == kCmdEditKeyCommands || id == kCmdSaveToolPalettesState || id == kCmdPreferences)
        GetOptionsInfo (id, info);
    else if (In (id, kCmdPageViewMode, kCmdFitView) || In (id, kCmdAllVoices, kCmdViewVoiceLast) || In (id, kCmdZoomFirst, kCmdZoomLast))
        GetViewInfo (id, info);
    else if (In (id, kCmdAudioSettings, kCmdExportToFile))
        GetAudioInfo (id, info);
    else if (In (id, kCmdOpenScoreFirst, kCmdOpenScoreLast) || In (id, kCmdToolPanel, kCmdScoreView))
        GetWindowsInfo (id, info);
    else if (In (id, kCmdRewind, kCmdTransportQuantize) || id == kCmdSetReplay || id == kCmdSetLoop || In (id, kCmdSelectionTool, kCmdZoomTool))
        GetTransportInfo (id, info);
    else if (In (id, kCmdOpenSymbolTools, kCmdOpenLyricTools) || id == kCmdEnableStepInput || id == kCmdEnableAddArticulation)
        GetToolPanelsInfo (id, info);
    else if (In (id, kCmdSelectPreviousNote, kCmdMoveToNextClock))
        GetNavigationInfo (id, info);
    else if (In (id, kCmdDoubleWholeNote, kCmdToolSelectFirst) || id == kCmdExpressionsPalette || id == kCmdArticulationsPalette)
        GetPaletteInfo (id, info);
    // a command whose work is not built is shown disabled with the reason, never run as an
    // empty step
    const juce::String missing = CDocManager::GetMissingWork (id);
    // Has to follow the provider, which fills the same flags and description and would otherwise
    // overwrite the disabled state and the reason.
    if (missing.isNotEmpty())
    {
        info.setActive (false);
        info.description = missing;
    }
}

// Builds the command's record again just to learn its category, so describing and running a
// command cannot disagree about its group. The disabled flag is not tested here; JUCE tests it
// before it calls, and code that calls directly must do so itself.
bool ContentComp::perform (const InvocationInfo& invocation)
{
    const int id = invocation.commandID;
    juce::ApplicationCommandInfo info (id);
    getCommandInfo (id, info);
    const juce::String& category = info.categoryName;
    // An open text box is closed before the command acts, so that it does not work on the score in
    // the middle of typing. View commands such as zooming leave the box open.
    if (category != "View")
        CloseTextInputBox();

    // Gives -1 for a category that is no menu name, such as "View", "Transport" or "Navigation",
    // and these end in the default case. The comparison is with the English names, so providers
    // must pass the category untranslated.
    switch (m_menuNames.indexOf (category))
    {
        case 0:
            if (id == kCmdQuit)
            {
                // Quitting takes the same path as the window's close button instead of going
                // through the document manager.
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
            // Without an audio engine the whole group does nothing, the audio export included,
            // although that goes through the document manager.
            if (gAudioEngine == nullptr)
                break;
            if (id == kCmdAudioSettings)
                gAudioEngine->ShowAudioSettings();
            else if (id == kCmdMidiSettings)
            {
                gAudioEngine->ShowMidiSettings();
                gDocManager.SetCurrentPosition (false, -1, -1, -1);
            }
            else if (id == kCmdPluginManager)
                gAudioEngine->ShowPluginManager();
            else if (id == kCmdExportToFile)
                gDocManager.ExportAudio();
            break;
        // The first matching test wins, so the panel ranges are taken out before the video,
        // keyboard and open-score ids are looked at. Open scores are numbered from their first id:
        // kCmdOpenScoreFirst + 2 selects index 2.
        case 8:
            if (In (id, kCmdToolPanel, kCmdLinearViewWindow) || In (id, kCmdLibraryPanel, kCmdScoreView))
            {
                if (gMainView != nullptr)
                    gMainView->DoWindowCommand (id);
            }
            else if (id == kCmdVideoWindow)
            {
                // One command both opens and closes the window, depending on whether it is visible
                // now.
                if (IsVideoWindowVisible())
                    HideVideoWindow();
                else
                    ShowVideoWindow();
            }
            else if (id == kCmdKeyboardWindow && gKeyboardWindow != nullptr)
                gKeyboardWindow->setVisible (! gKeyboardWindow->isVisible());
            else if (In (id, kCmdOpenScoreFirst, kCmdOpenScoreLast))
                gDocManager.SelectScore (id - kCmdOpenScoreFirst);
            break;
        case 9:
            if (id == kCmdQuickHelp)
                ShowHelp();
            else if (id == kCmdAbout)
                ShowAboutBox();
            break;
        default:
            if (category == "View")
            {
                // These are the ranges that lead to GetViewInfo() in getCommandInfo(). A view
                // command added only there would be shown in the menu but do nothing here.
                if (In (id, kCmdPageViewMode, kCmdFitView) || In (id, kCmdAllVoices, kCmdViewVoiceLast) || In (id, kCmdZoomFirst, kCmdZoomLast))
                    CTransport::DoViewCommand (id);
            }
            else if (category == "Transport")
                CTransport::DoCommand (id);
            else if (category == "Tool Panels")
            {
                if (In (id, kCmdOpenSymbolTools, kCmdOpenLyricTools))
                {
                    // Indexed by the distance from kCmdOpenSymbolTools, so the entries must follow
                    // the order of the ids and the range must hold exactly four. The third id has
                    // distance 2 and selects kChordsToolSet.
                    static const int kToolSets[4] = { kNotesPalette, kTextToolSet, kChordsToolSet, kLyricsToolSet };
                    if (gMainView != nullptr)
                        gMainView->ShowPanel (CMainView::kToolPanel, true); // the page shows in the opened panel
                    // Comes after the panel is opened, and runs even when there is no main view to
                    // open it in.
                    SelectTool (kToolSets[id - kCmdOpenSymbolTools]);
                }
                else if (gToolPanel != nullptr)
                    id == kCmdEnableStepInput ? gToolPanel->ToggleStepInput() : gToolPanel->ToggleArticulationMode();
            }
            else if (In (id, kCmdDoubleWholeNote, kCmdToolSelectFirst) || id == kCmdExpressionsPalette || id == kCmdArticulationsPalette)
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
    // Ticks, enabled states and names may have changed with the command, so JUCE is told to ask
    // for the menus again. This also happens when no handler took the id.
    menuItemsChanged();
    // Tells JUCE that the command was dealt with; there is no next target that could take it
    // instead.
    return true;
}

// Returns at once, and the openers are tried on a background thread because each may be waited for
// up to five seconds. The lambdas hold a copy of the file and not this component, so the window
// may close in the meantime.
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
            // The 0 asks for neither output stream, so nothing has to be read from the opener
            // while waiting. One that cannot be started gives way to the next in the list.
            if (! process.start (juce::StringArray { opener, page.getFullPathName() }, 0))
                continue;
            // The wait returns false when the time runs out, and the exit code is then not read,
            // since a running process has none. An opener that ends after one second with code 3
            // counts as failed and the next is tried; one still running after 5000 ms counts as
            // success. Destroying the ChildProcess does not end the process, so a browser it
            // became stays open.
            shown = ! process.waitForProcessToFinish (5000) || process.getExitCode() == 0;
            if (shown)
                break;
        }
        // Message boxes belong to the message thread, so the notice is posted there from the
        // background thread.
        if (! shown)
            juce::MessageManager::callAsync ([page] {
                // The path is put in after translation, so a translated text can place the %s
                // where its grammar needs it.
                CModalSeam::MessageBox (juce::MessageBoxIconType::InfoIcon, TRANS ("Quick Help"),
                                        TRANS ("No web browser was found to show the Quick Help page. It is the file \"%s\".")
                                            .replace ("%s", page.getFullPathName()));
            });
    });
}

// JUCE does not say which key went up, so the release of any key ends a nudge. That release is
// reported as used; all other key changes are passed on.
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
    // The view is null before the constructor has made it and after the destructor has released
    // it, and a resize may arrive at either time.
    if (m_mainView != nullptr)
        m_mainView->setBounds (getLocalBounds());
}

// The order of the steps matters: commands are registered first, because the default bindings are
// taken from the registered records; the defaults are set next, and stored bindings come last so
// that they win.
void SetupKeyMappings (juce::ApplicationCommandManager& manager, ContentComp& content)
{
    gCommandManager = &manager;
    // Calls getAllCommands() and then getCommandInfo() for each id, so the providers must be ready
    // to answer by now.
    manager.registerAllCommandsForTarget (&content);
    // Fixes the content as the first target, so commands reach it whichever component has the
    // keyboard focus.
    manager.setFirstCommandTarget (&content);
    content.setApplicationCommandManagerToWatch (&manager);
    auto* mappings = manager.getKeyMappings();
    // Also the final state when the preferences hold no bindings, as the rest of the work is then
    // skipped.
    mappings->resetToDefaultMappings();

    juce::Array<juce::CommandID> ids;
    content.getAllCommands (ids);
    juce::XmlElement stored ("KEYMAPPINGS");
    if (GetKeyMappingsXml (stored))
    {
        // Replaces the current bindings and does not add to them. A stored set that is not marked
        // as based on the defaults starts from nothing, so commands it does not mention come out
        // without keys and are dealt with in the loop below.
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
            else if (id == kCmdZoom85)
            {
                // F10 belongs to the 100 % zoom
                const auto keys = mappings->getKeyPressesAssignedToCommand (id);
                // The list is a copy, but k addresses the live bindings, which close up after each
                // removal. Counting down keeps the lower indices right: with F10 at 0 and 2,
                // removing 2 leaves 0 where it was.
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
    // Only the first binding is shown, even when the command has several.
    const juce::String text = KeyTable::KeyText (keys[0]);
    // The leading space lets callers append the result directly to a name, and a key without a
    // name gives nothing instead of empty brackets.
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
    // addCommandItem() does not return the new item, so the menu is walked to its end and the last
    // item taken. Submenus are not entered, so this is the last item of the menu itself.
    juce::PopupMenu::MenuItemIterator items (menu);
    juce::PopupMenu::Item* added = nullptr;
    while (items.next())
        added = &items.getItem();
    // If nothing was added, the last item is an older one: with items 10 and 11 in the menu and an
    // unregistered 12, the walk ends at 11 and must not change its shortcut text. In an empty menu
    // there is no item at all.
    if (added == nullptr || added->itemID != id)
        return; // an unknown command adds nothing
    // the framework would write a one-character key as "shortcut: ';'"
    juce::StringArray keys;
    for (const auto& key : gCommandManager->getKeyMappings()->getKeyPressesAssignedToCommand (id))
        keys.add (KeyTable::KeyText (key));
    // All bindings are listed, so Ctrl+A and F5 on one command read "Ctrl+A, F5".
    added->shortcutKeyDescription = keys.joinIntoString (", ");
}
