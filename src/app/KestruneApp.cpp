/*
 * Brings the program up and takes it down on the framework's calls. Start-up runs in a fixed
 * order: instance lock, preferences file, splash, fonts, defaults, stored preferences, audio
 * engine, windows, scores. Stages fill globals that later ones read, so moving one can leave
 * another without its input. A one-shot timer then shows the first dialogs once the message loop
 * runs. Quitting closes the scores and saves the preferences, then ends the backup session, and
 * the destructor frees the windows and the audio engine. Start-up can stop early, at a held lock
 * or a missing music font, so the teardown has to accept globals that are still null.
 */
#include "app/KestruneApp.h"
#include "app/CommandIds.h"
#include "dialogs/CNewScoreDlg.h"
#include "panels/CToolPanel.h"
#include "panels/tools/TToolState.h"
#include "app/AppGlobals.h"
#include "app/CReadAhead.h"
#include "app/CSplashScreen.h"
#include "app/Helpers.h"
#include "app/PrefsFile.h"
#include "app/TFontInfo.h"
#include "platform/CFontList.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "libraries/CSoundMaps.h"
#include "commands/BackupSession.h"
#include "commands/CDocManager.h"
#include "controls/CCloseBox.h"
#include "controls/CRedPlayLine.h"
#include "items/CBend.h"
#include "libraries/CExpressionLib.h"
#include "libraries/CGuitarLib.h"
#include "panels/tools/PaletteTable.h"
#include "platform/CModalSeam.h"
#include "platform/ModalScriptFromEnvironment.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"

namespace
{
constexpr int kFileNewCommand = kCmdNew;
constexpr int kStartTimerMs = 100;

// An index of -1 (font not found) survives the narrowing, so callers can still test the record for
// it.
TFontInfo FontRecord (int index, int size) { return { (int16_t) index, (int16_t) size, 0, 0 }; }

// The files the command line names, in its order; a path typed in a shell is relative to where
// it was typed.
juce::Array<juce::File> CommandLineFiles (const juce::String& commandLine, juce::StringArray params)
{
    if (commandLine.isEmpty())
        return {};
    // Without a ready-made parameter list the line is split here; quoted parts stay whole, so "My
    // Song.kstx" in quotes is one file, and the quotes are then removed.
    if (params.isEmpty())
    {
        params = juce::StringArray::fromTokens (commandLine, true);
        for (auto& p : params)
            p = p.unquoted();
    }
    juce::Array<juce::File> files;
    for (const auto& param : params)
        files.add (juce::File::isAbsolutePath (param) ? juce::File (param)
                                                      : juce::File::getCurrentWorkingDirectory().getChildFile (param));
    return files;
}

// What the start reads once the splash is up: the libraries, the score documents it opens and
// the palettes' pictures.
CReadAhead::TRequests StartReading (const juce::Array<juce::File>& commandLineFiles)
{
    CReadAhead::TRequests r;
    for (const bool bFactory : { true, false })
        r.xmlFiles.add (CGuitarLib::GetChordLibraryFile (bFactory));
    for (const bool bFactory : { true, false })
        r.xmlFiles.add (GetExpressionsFile (bFactory));
    // Only existing files with one of the two extensions are read ahead, up to the score limit.
    // Other files are still tried by the opening loop in initialise.
    for (const auto& file : commandLineFiles)
        if (r.scores.size() < CDocManager::kMaxScores && file.existsAsFile()
            && (file.hasFileExtension (".kstx") || file.hasFileExtension (".qxvx")))
            r.scores.add (file);
    for (const auto& palette : gPaletteTable)
        r.images.addIfNotAlreadyThere (palette.image);
    return r;
}

void FocusMainView()
{
    if (gMainView != nullptr && gMainView->isShowing())
        gMainView->grabKeyboardFocus();
}
} // namespace

KestruneApp::KestruneApp()
{
    gScratchBuffer = nullptr;
}

KestruneApp::~KestruneApp()
{
    // After an early quit the buffer is still null from the constructor, and free accepts null.
    std::free (gScratchBuffer);
    gScratchBuffer = nullptr;
    // The floating windows go before the main window, and the audio engine goes last. The pointers
    // are cleared so that later null tests hold.
    DestroyFloatingWindows();
    delete gMainWindow;
    gMainWindow = nullptr;
    delete gRedPlayLine;
    gRedPlayLine = nullptr;
    delete gAudioEngine;
    gAudioEngine = nullptr;
    m_listWnd.setVisible (false);
    gFontNames.clear();
}

void KestruneApp::LoadInstalledFontNames (juce::StringArray& names) { LoadFontNames (names); }

void KestruneApp::QuitFramework() { quit(); }

void KestruneApp::initialise (const juce::String& commandLine)
{
    InstallModalScriptFromEnvironment();
    gMakerName = "Tellwick";
    gAppName = getApplicationName();
    // another copy runs for this user: it keeps the scores and the preferences
    if (! m_instanceLock.Acquire (GetSupportFolder().getChildFile ("Instance.lock")))
    {
        QuitFramework();
        return;
    }

    // before anything draws text: the framework then reads only the fonts in use
    GetInstalledFontList();
    OpenPrefsFile();

    const auto splashImage = GetSplashImage();
    gScoreExt = ".kst";
    gScoreExtX = ".kstx";
    gSplashScreen = new CSplashScreen (splashImage);
    // what the start reads later is read on a thread of its own while the splash waits
    const auto commandLineFiles = CommandLineFiles (commandLine, getCommandLineParameterArray());
    // A named local, so it lives until initialise returns and spans the loads below; an unnamed
    // temporary would be destroyed on this very line.
    const CReadAhead readAhead (StartReading (commandLineFiles));
    RunMessageLoop (20);
    SetSplashStatus (TRANS ("Initializing"));

    gProgramVersion = 0x552;
    gMinFileVersion = 0x500;
    gReleaseNumber = 5;
    gFlags[kFlagExporting] = 0;
    gFlags[kFlagFullScreenPlay] = 0;
    gFlags[kFlagRecordBothHands] = 1;
    gPlaySpeed = 100;

    // The name list must be filled before the searches below, and LoadPrefs also turns stored font
    // names into indexes of this list.
    LoadInstalledFontNames (gFontNames);
    gLabelFont = FontRecord (FindFontIndex (gFontNames, "Arial", true), 7);
    gDefaultTextFont = FontRecord (FindFontIndex (gFontNames, "Times New Roman", true), 10);
    gDefaultMusicFont = FontRecord (FindFontIndex (gFontNames, "FerunelU", false), 18);

    // Stops before the stored preferences are read and before a window exists, so nothing is saved
    // on this path.
    if (gDefaultMusicFont.index == -1)
    {
        CModalSeam::MessageBox (juce::MessageBoxIconType::NoIcon, TRANS ("Could not find the Ferunel music font"), {});
        if (gSplashScreen != nullptr)
            gSplashScreen->deleteAfterDelay (juce::RelativeTime::seconds (0), false);
        QuitFramework();
        return;
    }

    gScratchBuffer = static_cast<uint8_t*> (std::malloc (kScratchBufferSize));
    if (gScratchBuffer == nullptr)
        ThrowMemError();
    LoadCursors();

    gGrooveMusicFont = FontRecord (FindFontIndex (gFontNames, "Ferunel GrooveU", false), 16);
    // A missing groove text font is replaced by the default text font; the size stays 10 either
    // way.
    const int grooveText = FindFontIndex (gFontNames, "Ferunel Groove Text", false);
    gGrooveTextFont = FontRecord (grooveText != -1 ? grooveText : gDefaultTextFont.index, 10);
    gBravuraFont = FontRecord (FindFontIndex (gFontNames, "Bravura", false), 17);

    gBravuraFontSet = 0;
    gShowGuitarFrames = 1;
    // These four records copy the index and style of the text font as they are now and differ only
    // in size: 10, 9, 7 and 10.
    gDefaultChordFont = { gDefaultTextFont.index, 10, gDefaultTextFont.style, 0 };
    gBendFont = { gDefaultTextFont.index, 9, gDefaultTextFont.style, 0 };
    gDefaultChordFretFont = { gDefaultTextFont.index, 7, gDefaultTextFont.style, 0 };
    gImportTextFont = { gDefaultTextFont.index, 10, gDefaultTextFont.style, 0 };

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        gScreenWidth = display->totalArea.getWidth();
    gWideLayout = 1;

    ResetToolState();
    // Set after ResetToolState, so the symbol font is the music font whatever the reset leaves
    // there.
    gToolFont = gDefaultMusicFont;
    gToolState.m_symbolFont = gToolFont;
    gGraphicSetting = 16;
    gLastMarkValue = 6;
    gBendSubType = 0;
    gGraceNoteKind = 1;
    gFlags[kFlagTranscriber] = 1;
    gFlags[kFlagClosingAll] = 0;
    gFlags[kFlagHoldNoteValues] = 0;
    gFlags[kFlagEditMidiData] = 0;

    // Defaults come first because reading keeps the current value of most settings the file lacks.
    // The theme is applied here for the case that no stored preferences are found.
    TPreferences::SetDefaults (gPrefs);
    ApplyTheme (gPrefs);
    LoadPrefs();

    CGuitarLib::InstallShippedLibrary();
    gGuitarLib.Load();
    CNewScoreDlg::InstallTemplates();
    CSoundMaps::InstallShippedDocuments();
    InstallQuickHelpPage();

    SetSplashStatus (TRANS ("Creating Audio Engine"));
    gAudioEngine = new CAudioEngine();
    gAudioEngine->OpenDevices();

    // Keeps name and index in step: either the stored name was found and has an index, or the name
    // is empty and the index is -1.
    gPrefs.m_syncDeviceIndex = gPrefs.m_syncDevice.isNotEmpty() ? gDevices.FindMidiOutput (gPrefs.m_syncDevice) : -1;
    if (gPrefs.m_syncDeviceIndex == -1)
        gPrefs.m_syncDevice = {};

    // the page view shows it over the score while the sequencer runs
    if (gRedPlayLine == nullptr)
        gRedPlayLine = new CRedPlayLine();
    gMainWindow = new CMainWindow();
    CCloseBox::sCloseActiveScore = [] { gDocManager.CloseScore (false); };
    CreateFloatingWindows();
    m_listWnd.setAlwaysOnTop (true);

    if (gSplashScreen != nullptr)
        gSplashScreen->deleteAfterDelay (juce::RelativeTime::seconds (1), false);

    // the backups of a run that did not end normally are offered first
    BackupSession::Begin();
    if (gDocManager.GetNumScores() > 0)
        FocusMainView();

    // Recovered scores count towards the limit of four: with three recovered and two files named,
    // the loop ends once the first file has opened.
    for (const auto& file : commandLineFiles)
    {
        if (gDocManager.GetNumScores() > 3)
            break;
        if (file.existsAsFile())
        {
            // A file from the command line does not count as an open request, so if it fails to
            // open and no score is there, the timer can still offer a new one.
            gOpenFileRequested = 0;
            gDocManager.OpenScore (file, true);
            FocusMainView();
        }
    }

    gDevices.Init();
    startTimer (kStartTimerMs);
}

void KestruneApp::timerCallback()
{
    // Stopped first, because the boxes below may run a message loop in which a live timer would
    // fire again.
    stopTimer();
    // over the main window, before anything else asks
    ReportSetAsidePrefsFile();
    ReportUnreadableBackground();
    if (gOpenFileRequested == 0 && gDocManager.GetNumScores() == 0 && gPrefs.m_bNewDialog)
        gDocManager.DoFileCommand (kFileNewCommand, -1);
}

void KestruneApp::anotherInstanceStarted (const juce::String& commandLine)
{
    if (commandLine.isEmpty())
        return;
    // Strips the wrapping a shell may add: a path in double quotes comes out bare, and only then
    // can the absolute-path test accept it.
    const auto path = commandLine.trimCharactersAtStart ("\\").trimCharactersAtStart ("\"").trimCharactersAtEnd ("\"");
    if (! juce::File::isAbsolutePath (path))
        return;
    const juce::File file (path);
    if (file.existsAsFile() && gDocManager.GetNumScores() <= 3)
    {
        // The stop covers a request that comes while the start timer waits; the flag tells
        // timerCallback that a file was asked for.
        stopTimer();
        gOpenFileRequested = 1;
        gDocManager.OpenScore (file, true);
        FocusMainView();
    }
}

void KestruneApp::systemRequestedQuit()
{
    // A refused close leaves the program running with nothing stored.
    if (! gDocManager.CloseAll())
        return;
    if (gMainWindow != nullptr)
    {
        gPrefs.m_bIsFullScreen = gMainWindow->isFullScreen() ? 1 : 0;
        gPrefs.m_mainWindowBounds = gMainWindow->getBounds();
    }
    CSoundMaps::Shutdown();
    // The layout goes into a fresh element that SavePrefs writes out, so this must come before it.
    if (gToolPanel != nullptr)
        gToolPanel->SavePaletteLayout (SetToolPanelXml());
    SavePrefs();
    QuitFramework();
}

void KestruneApp::shutdown()
{
    FreeCursors();
    // Backups still being written are waited for before the session is marked as ended.
    gDocManager.WaitForBackups();
    BackupSession::End();
    // Quit before the preferences were read (music font missing): close the file unwritten.
    gPrefsFile.reset();
}
