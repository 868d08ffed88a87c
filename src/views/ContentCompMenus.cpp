// The menu bar: ten menus built afresh from the command information whenever they are shown.
#include "views/ContentComp.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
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
// Builds the popup menus of the menu bar from lists of command ids. getMenuBarNames supplies the
// titles, and getMenuForIndex builds the menu at one position through a helper or an inline list.
// The lists go through AddItems and AddRange, so names, ticks and enabled states come from the
// command information at that moment, and no menu is kept between calls. When a menu closes,
// menuBarActivated gives the keyboard back to the page. Ids and separators share the same lists,
// so 0 cannot serve as a command id.
constexpr int kSeparator = 0;

// Command items by id; kSeparator adds a separator.
void AddItems (juce::PopupMenu& menu, std::initializer_list<int> ids)
{
    // Without a command manager the separators are still added and the commands are left out.
    for (const int id : ids)
    {
        if (id == kSeparator)
            menu.addSeparator();
        else if (gCommandManager != nullptr)
            AddCommandItem (menu, id);
    }
}

// Returned by value, so a list can be passed straight on as a submenu or extended by the caller.
juce::PopupMenu Items (std::initializer_list<int> ids)
{
    juce::PopupMenu menu;
    AddItems (menu, ids);
    return menu;
}

// Both ends are included: 10 to 12 adds three items, and a last below first adds none. Every id in
// between gets an entry, so the range must have no gaps.
void AddRange (juce::PopupMenu& menu, int first, int last)
{
    for (int id = first; id <= last && gCommandManager != nullptr; ++id)
        AddCommandItem (menu, id);
}

// A submenu that is enabled only while a score is shown.
void AddScoreSubMenu (juce::PopupMenu& menu, const char* title, const juce::PopupMenu& sub)
{
    // The title is translated here, so callers pass the untranslated text and must not wrap it in
    // TRANS themselves.
    menu.addSubMenu (TRANS (title), sub, gActiveScore != nullptr);
}

juce::PopupMenu FileMenu()
{
    juce::PopupMenu menu = Items ({ kCmdNew, kCmdOpen });
    // Without recent files the submenu is left out altogether, which also keeps the range below
    // from being empty.
    if (gRecentFiles.getNumFiles() > 0)
    {
        juce::PopupMenu recent;
        // The end is inclusive, hence the - 1: three files give the first id and the two after it.
        // The limit keeps a longer list from running into ids that belong to other commands.
        AddRange (recent, kCmdRecentFileFirst, kCmdRecentFileFirst + std::min (gRecentFiles.getNumFiles(), kMaxRecentFiles) - 1);
        menu.addSubMenu (TRANS ("Recent Scores"), recent);
    }
    // The active score is skipped, but the others keep their index, because GetFileInfo subtracts
    // kCmdAppendScoreFirst to find the score again. With three open and the second active, the
    // offsets are 0 and 2 and the labels start with 1 and 3.
    juce::PopupMenu append;
    // only three ids exist: a fourth score has no entry
    for (int i = 0; i < gDocManager.GetNumScores() && i < 3; ++i)
        if (i != gDocManager.GetActiveIndex())
            AddItems (append, { kCmdAppendScoreFirst + i });
    // Added even when empty. With a single active score there is nothing to append, and JUCE shows
    // a submenu without items as disabled.
    menu.addSubMenu (TRANS ("Append Score"), append);
    AddItems (menu, { kSeparator, kCmdClose, kCmdSave, kCmdSaveAs, kCmdExtractParts, kCmdRevert, kSeparator, kCmdImport });
    menu.addSubMenu (TRANS ("Export"), Items ({ kCmdExportMidiFile, kCmdExportMusicXmlFile }));
    AddItems (menu, { kSeparator, kCmdLoadImage, kCmdSaveAsImage, kSeparator, kCmdPrint, kSeparator, kCmdQuit });
    return menu;
}

juce::PopupMenu EditMenu()
{
    juce::PopupMenu menu = Items ({ kCmdUndo, kCmdRedo, kCmdRepeatLastCommand, kSeparator, kCmdCut, kCmdCopy, kCmdPaste, kCmdClear, kCmdMerge, kCmdPasteSpecial, kCmdPasteAsCue, kSeparator });
    // The nested menus are built from the inside out. addSubMenu takes its menu by value, so an
    // item added to byFilter or select after it has been attached would not appear.
    juce::PopupMenu byFilter = Items ({ kCmdNoteFilter, kCmdDataFilter, kSeparator });
    // Takes in every id from notes to graphics. Tuplets and symbols are listed separately so that
    // they come after the pedal submenu.
    AddRange (byFilter, kCmdFilterNotes, kCmdFilterGraphics);
    byFilter.addSubMenu (TRANS ("Pedal Marks"), Items ({ kCmdFilterAllPedals, kCmdFilterPedalOn, kCmdFilterPedalOff }));
    AddItems (byFilter, { kCmdFilterTuplets, kCmdFilterSymbols });
    juce::PopupMenu select = Items ({ kCmdSelectAll, kCmdSelectCurrentTrack });
    select.addSubMenu (TRANS ("By Filter"), byFilter);
    AddItems (select, { kCmdSelectNone });
    AddScoreSubMenu (menu, "Select", select);
    AddItems (menu, { kCmdFindItem, kCmdFindNext, kSeparator, kCmdMakeVisible, kCmdMakeInvisible, kCmdSetColor, kCmdScale, kCmdOpenInspector, kSeparator, kCmdEnablePlayback, kCmdDisablePlayback, kCmdSetPlaybackTime, kSeparator,
                      kCmdModifyController, kCmdMatchHairpinValues, kCmdEditMidiData });
    return menu;
}

juce::PopupMenu TracksMenu()
{
    juce::PopupMenu menu = Items ({ kCmdInsertTrack, kCmdDeleteTrack, kCmdSoloTrack, kCmdMuteTrack, kCmdClearAllSoloAndMutes, kCmdRemapPlayback, kCmdExplodeTrack });
    juce::PopupMenu sets = Items ({ kCmdCreateTrackSet, kSeparator, kCmdAllTracks });
    // All the track set ids are listed, whether or not the set exists; GetTracksInfo gives the
    // missing ones a numbered name and disables them.
    AddRange (sets, kCmdTrackSetFirst, kCmdTrackSetLast);
    // A track set makes a choice among tracks, so the submenu needs a main score with at least
    // two. It asks gMainScore, where GetTracksInfo also finds the sets.
    menu.addSubMenu (TRANS ("Track Set"), sets, gMainScore != nullptr && gMainScore->GetNumTracks() > 1);
    return menu;
}

juce::PopupMenu MeasuresMenu()
{
    juce::PopupMenu menu = Items ({ kCmdInsertMeasure, kCmdDeleteMeasure, kCmdIncreaseMeasuresOnSystem, kCmdDecreaseMeasuresOnSystem });
    AddScoreSubMenu (menu, "Breaks", Items ({ kCmdCombineWithNextSystem, kCmdSplitSystemAfterMeasure, kSeparator, kCmdMakeIntoASystem, kCmdSystemBreakAfterMeasure, kCmdPageBreakAfterMeasure, kSeparator, kCmdLockMeasures, kCmdUnlockMeasures }));
    // The two ossia commands appear once each, and GetMeasuresInfo words them as adding or
    // removing. That text is only right because the menu is built again for each showing.
    AddItems (menu, { kSeparator, kCmdSetKeySignature, kCmdSetTimeSignature, kCmdSetTempo, kCmdSetNavigationMarker, kCmdSetMeasureNumbers, kCmdOssiaAbove, kCmdOssiaBelow, kSeparator, kCmdMultiRest, kCmdFillInRests, kCmdHideRedundantRests, kCmdRebar, kCmdJustify });
    return menu;
}

juce::PopupMenu NotesMenu()
{
    juce::PopupMenu menu;
    AddScoreSubMenu (menu, "Transpose", Items ({ kCmdTranspose, kCmdUpAnOctave, kCmdDownAnOctave }));
    AddItems (menu, { kCmdModify, kCmdHumanize, kCmdQuantize, kSeparator, kCmdRedoPitches, kCmdComposerTools, kSeparator });
    AddScoreSubMenu (menu, "Add Interval", Items ({ kCmd9thAbove, kCmd8thAbove, kCmd7thAbove, kCmd6thAbove, kCmd5thAbove, kCmd4thAbove, kCmd3rdAbove, kCmd2ndAbove, kSeparator,
                                                    kCmd2ndBelow, kCmd3rdBelow, kCmd4thBelow, kCmd5thBelow, kCmd6thBelow, kCmd7thBelow, kCmd8thBelow, kCmd9thBelow }));
    AddScoreSubMenu (menu, "Delete", Items ({ kCmdRemoveArticulations, kCmdRemoveBeams, kCmdRemoveDuplicateNotes }));
    AddItems (menu, { kSeparator });
    AddScoreSubMenu (menu, "Beam", Items ({ kCmdBeamByMeter, kCmdBeamManually, kCmdUnbeam, kCmdBreakBeamInMiddle, kCmdHideTupletNumber, kSeparator, kCmdTremolo8ths, kCmdTremolo16ths, kCmdTremolo32nds, kCmdTremolo64ths }));
    AddScoreSubMenu (menu, "Group", Items ({ kCmdTie, kCmdSlur, kCmdOttava, kCmdGlissando, kCmdGlissandoWavy, kSeparator, kCmdTuplet, kCmdTriplet, kCmdQuintuplet, kCmdSextuplet, kCmdSeptuplet }));
    AddScoreSubMenu (menu, "Flip", Items ({ kCmdFlipDirection, kCmdEnharmonic, kCmdSharpsToFlats, kCmdFlatsToSharps, kCmdFlipArticulations }));
    AddScoreSubMenu (menu, "Stem", Items ({ kCmdStemUp, kCmdStemDown, kCmdNormalizeStem, kCmdHideStem, kCmdShowStem, kCmdStemHeight }));
    AddItems (menu, { kSeparator, kCmdDisplayOnPreviousStaff, kCmdDisplayOnNextStaff, kCmdMoveToPreviousStaff, kCmdMoveToNextStaff });
    AddScoreSubMenu (menu, "Notate As", Items ({ kCmdNotateAsArpeggio, kCmdNotateAsReducedRests, kCmdNotateAsSwingEighths, kCmdNotateAsTrill, kCmdNotateAsTriplet, kCmdNotateAsTurn, kCmdNotateAsCueNotes, kCmdNotateAsGraceNotes, kCmdNotateAsAppoggiatura, kSeparator, kCmdNotateAsSingleNote, kCmdNotateAsTwoTiedNotes }));
    AddItems (menu, { kSeparator, kCmdTranscribe, kCmdNotesToRaw, kCmdNotesToTablature, kCmdSetGuitarFrameCapo, kSeparator });
    // Ranges need a menu of their own first, because Items accepts only a list of single ids.
    juce::PopupMenu voices;
    AddRange (voices, kCmdVoiceFirst, kCmdVoiceLast);
    AddScoreSubMenu (menu, "Set To Voice", voices);
    juce::PopupMenu channels;
    // Starts at the default channel, which therefore stands above the numbered ones; GetNotesInfo
    // counts the channel numbers from the same id.
    AddRange (channels, kCmdDefaultChannel, kCmdChannelLast);
    AddScoreSubMenu (menu, "Set Playback Channel", channels);
    return menu;
}

juce::PopupMenu OptionsMenu()
{
    juce::PopupMenu menu;
    AddScoreSubMenu (menu, "Auto", Items ({ kCmdAutoBeam, kCmdAutoCorrect, kCmdAutoSpaceNotes, kCmdAutoFillRests, kCmdAutoTranscribe, kCmdAutoWrap, kCmdActiveSymbolSpacing }));
    AddScoreSubMenu (menu, "Show", Items ({ kCmdShowBeatChart, kCmdShowHandles, kCmdShowMargin, kCmdShowRulers, kCmdShowGrid, kCmdShowInvisibleSymbols, kCmdShowSymbolsInColor, kCmdShowTrackVoiceNames, kCmdShowSecondaryTrackNames, kCmdShowTitlePlaceHolders, kCmdShowBreaks,
                                            kSeparator, kCmdShowIncorrectRhythms, kCmdShowRangeErrors }));
    AddScoreSubMenu (menu, "MIDI", Items ({ kCmdKeyboardThru, kCmdSendLocalOn, kCmdSendLocalOff, kCmdSendAllNotesOff }));
    AddItems (menu, { kCmdHoldNoteValues, kSeparator });
    AddScoreSubMenu (menu, "Metronome", Items ({ kCmdClickInRecord, kCmdClickInPlay, kCmdClickInCountOffOnly }));
    AddScoreSubMenu (menu, "Play", Items ({ kCmdPlayAsRecorded, kCmdPlayInSwing, kCmdPlayAsWritten, kSeparator, kCmdPlayRepeats }));
    // These stand outside the submenus because a submenu made by AddScoreSubMenu is disabled
    // without a score, while GetOptionsInfo keeps the key commands and the preferences enabled
    // then.
    AddItems (menu, { kSeparator, kCmdEditKeyCommands, kCmdSaveToolPalettesState, kCmdPreferences });
    return menu;
}

juce::PopupMenu WindowsMenu()
{
    // The list ends with a separator so that the open scores below form a group of their own.
    juce::PopupMenu menu = Items ({ kCmdToolPanel, kCmdInspectorPanel, kCmdBrowserPanel, kCmdLibraryPanel, kCmdPartsView, kCmdLayoutPanel, kCmdDataView, kCmdScoreView, kCmdLinearViewWindow, kCmdMixerView, kCmdKeyboardWindow,
                                    kCmdVideoWindow, kSeparator });
    // The offset is the document index, and GetWindowsInfo turns it into a name and ticks the
    // active one. The second limit keeps the ids within the range set aside for open scores.
    for (int i = 0; i < gDocManager.GetNumScores() && i < CDocManager::kMaxScores; ++i)
        AddItems (menu, { kCmdOpenScoreFirst + i });
    return menu;
}
} // namespace

juce::StringArray ContentComp::getMenuBarNames()
{
    // The list is a member and the menu bar can ask for it repeatedly; without clearing, the names
    // would be added again at each call.
    m_barNames.clear();
    // The first empty name ends the list, so a gap in m_menuNames would hide the menus after it.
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
    // Declared before the switch so that it stays in scope for every command query the helpers
    // make, up to the return.
    CommandState::CommandStateBatch batch;
    juce::PopupMenu menu;
    // The index is the position in the list from getMenuBarNames. Adding or moving a name there
    // means renumbering the cases here.
    switch (index)
    {
        case 0: menu = FileMenu(); break;
        case 1: menu = EditMenu(); break;
        case 2: menu = Items ({ kCmdInsertPage, kCmdInsertBlankPage, kCmdDeletePage, kSeparator, kCmdIncreaseSystemsOnPage, kCmdDecreaseSystemsOnPage, kCmdHideShowStaves, kSeparator, kCmdRespaceStaves, kCmdRecalcLayout, kSeparator, kCmdLoadScoreStyle, kCmdSaveScoreStyleAs }); break;
        case 3: menu = TracksMenu(); break;
        case 4: menu = MeasuresMenu(); break;
        case 5: menu = NotesMenu(); break;
        case 6: menu = OptionsMenu(); break;
        case 7: menu = Items ({ kCmdAudioSettings, kCmdMidiSettings, kCmdPluginManager, kCmdExportToFile }); break;
        case 8: menu = WindowsMenu(); break;
        case 9: menu = Items ({ kCmdAbout, kCmdQuickHelp }); break;
        // An index without a menu gives an empty popup.
        default: return menu;
    }
    // Set after the switch, because each case assigns a whole new menu and would replace a look
    // set earlier.
    menu.setLookAndFeel (gLookAndFeel);
    return menu;
}

namespace
{
// The page takes the keyboard unless a dialog holds it or something of the window has it.
void ReturnKeysToPage()
{
    // hasKeyboardFocus (true) also counts child components, so an editor inside the page keeps its
    // focus. The isShowing test is there because JUCE expects a component to be on screen when it
    // grabs the focus.
    if (gMainView == nullptr || ! gMainView->isShowing() || gMainView->hasKeyboardFocus (true)
        || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    gMainView->grabKeyboardFocus();
}
} // namespace

// The menu bar calls this with true when a menu opens and with false when the menus are gone; only
// the second case has work to do.
void ContentComp::menuBarActivated (bool isActive)
{
    // the popup had the keyboard; without this the keys went nowhere until a click. The X focus
    // may move again while the menu's window goes: asked once more a moment later.
    if (isActive)
        return;
    ReturnKeysToPage();
    // The lambda captures nothing and the conditions are checked afresh, so a dialog that the
    // chosen command opened within the 50 ms keeps the keyboard.
    juce::Timer::callAfterDelay (50, [] { ReturnKeysToPage(); });
}

// Must stay without action: performing the command here as well would run it twice.
void ContentComp::menuItemSelected (int, int)
{
    // Every item of these menus is a command item, which the command manager performs
    // itself; the application-menu About entry of other platforms does not exist here.
}
