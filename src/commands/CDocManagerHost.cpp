/*
 * Connects the document layer to the running program: audio engine, MIDI hub, sequencer, video,
 * file chooser, progress window, page view, mixer and palettes. Calls that depend on the engine,
 * the hub or a view test its global pointer first and answer -1, false or null, or do nothing,
 * when it is absent. A score's plug-in graph is named by a slot number, which the engine must have
 * selected while that graph is loaded or written. Progress runs as BeginProgress, ShowProgress as
 * often as needed, then EndProgress. An edit starts with BeginScoreEdit, and the records it will
 * change are saved into the returned task before they are touched.
 */
#include <memory>
#include "app/CommandIds.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "app/Flags.h"
#include "app/PrefsFile.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "audio/TBus.h"
#include "playback/CMidi.h"
#include "playback/CNoteOffTimer.h"
#include "playback/CTapeDeck.h"
#include "playback/ImportMidiFile.h"
#include "playback/Sequencer.h"
#include "playback/TSeqState.h"
#include "score/CScore.h"
#include "score/TTimeRange.h"
#include <memory>
#include "app/TPreferences.h"
#include "controls/CLookAndFeel.h"
#include "dialogs/CProgressDlg.h"
#include "platform/CModalSeam.h"
#include "panels/CToolPanel.h"
#include "panels/tools/TToolState.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"
#include "views/MainViewHooks.h"
#include "drawing/CArtist.h"
#include "items/CRawHead.h"
#include "items/CText.h"
#include "score/ScoreGlobals.h"
#include "tasks/CEditMarkTask.h"
#include "tasks/CDragTask.h"
#include "tasks/CTaskFactory.h"
#include "views/CMixerView.h"
#include "views/CTransport.h"
#include "views/CVideo.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"
#include "tasks/CNotateAsTask.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"

// ---- playback

juce::String CDocManager::DeviceName (int id, bool display) { return gDevices.GetDeviceName (id, display); }

// The name must match exactly, upper and lower case included. Known plug-ins are tried first, then
// the MIDI outputs; the base class answers when there is no engine.
bool CDocManager::IsDeviceAvailable (const juce::String& device)
{
    if (gAudioEngine != nullptr)
    {
        // The list has no count here: the walk ends at the first index for which FindKnown gives
        // null.
        for (int i = 0; const auto d = gAudioEngine->FindKnown (i, true); ++i)
        {
            // The suffix is part of the compared name, so a VST3 plug-in called "Piano" answers to
            // "Piano (VST3)" and not to plain "Piano".
            const juce::String vst3 = d->pluginFormatName == "VST3" ? " (VST3)" : "";
            if (device == d->descriptiveName + vst3 || device == d->name + vst3)
                return true;
        }
        // Ids from 2000 up stand for plug-ins in the instrument commands, so the walk over MIDI
        // outputs stops below that.
        for (int id = 0; id < gAudioEngine->CountMidiOutputs() && id < 2000; ++id)
            if (device == gDevices.GetDeviceName (id, true))
                return true;
        return false;
    }
    // without an engine there are only the two GM Players
    return CDocumentHost::IsDeviceAvailable (device);
}

int CDocManager::FindMidiOutput (const juce::String& name) { return gDevices.FindMidiOutput (name); }

int CDocManager::FindInstrumentPlugin (const juce::String& storedName) { return gDevices.FindInstrumentPlugin (storedName); }

int CDocManager::SetTrackDevice (CTrack& track, int id) { return gDevices.SetTrackDevice (&track, id); }

int CDocManager::SetTrackOutput (CTrack& track, int id) { return gDevices.SetTrackOutput (&track, id); }

// The state is dropped without a message when there is no engine or the node has no processor.
void CDocManager::RestorePluginState (int node, const void* data, int size)
{
    if (gAudioEngine != nullptr)
        if (juce::AudioProcessor* p = gAudioEngine->GetNodeProcessor (node))
            p->setStateInformation (data, size);
}

int CDocManager::CreateScoreGraph() { return gAudioEngine != nullptr ? gAudioEngine->CreateScoreGraph() : -1; }

void CDocManager::SelectScoreGraph (int slot)
{
    if (gAudioEngine != nullptr)
        gAudioEngine->SelectScoreGraph (slot);
}

void CDocManager::DeleteScoreGraph (int slot)
{
    if (gAudioEngine != nullptr)
        gAudioEngine->DeleteScoreGraph (slot);
}

// True means that an engine was there to take the state. The slot stays selected afterwards,
// unlike in SaveScoreGraph, which returns to the earlier one.
bool CDocManager::LoadScoreGraph (int slot, const juce::XmlElement& engine)
{
    if (gAudioEngine == nullptr)
        return false;
    gAudioEngine->SelectScoreGraph (slot);
    gAudioEngine->LoadGraphState (engine);
    return true;
}

void CDocManager::SaveScoreGraph (int slot, juce::XmlElement& engine, CScore& score)
{
    // The engine writes its selected graph: this score's, for the time of the writing.
    if (gAudioEngine == nullptr || gAudioEngine->GetGraph (slot) == nullptr)
        return;
    // Remembered so that saving one score does not leave its graph selected in place of another's.
    // With slot 2 selected and slot 0 to be saved, the engine goes to 0, writes, and goes back to
    // 2; with equal slots nothing is switched.
    const int selected = gAudioEngine->GetCurrentSlot();
    if (selected != slot)
        gAudioEngine->SelectScoreGraph (slot);
    gAudioEngine->SaveGraphState (&engine, &score);
    if (selected != slot)
        gAudioEngine->SelectScoreGraph (selected);
}

int CDocManager::AddTrackBus() { return gAudioEngine != nullptr ? gAudioEngine->AddTrackBus() : -1; }

TBus* CDocManager::TrackBus (int slot) { return gAudioEngine != nullptr ? gAudioEngine->GetTrackBus (slot) : nullptr; }

int CDocManager::BusSourceNode (const TBus* bus) { return bus != nullptr ? bus->GetSourceNode() : -1; }

void CDocManager::SetBusController (TBus* bus, int n, int value)
{
    if (bus != nullptr)
        bus->SetBusController (n, value);
}

// Gives the bus a GM Player as its source. The device number is turned into a graph node, and it
// is this node, not the device number, that m_device keeps.
void CDocManager::RouteBusToPlayer (TBus* bus, int device)
{
    if (bus == nullptr || gAudioEngine == nullptr)
        return;
    // The old source is removed before the player is added; otherwise the bus could sound both.
    bus->RemoveSource (-1);
    const int node = gAudioEngine->GetGMPlayerNode (device);
    bus->m_deviceRouted = 1;
    bus->AddSource (node, 0, 1);
    bus->m_device = node;
}

bool CDocManager::HasMidiHub() { return gCurMidi != nullptr; }

void CDocManager::SendMidi (int device, int port, const juce::MidiMessage& message)
{
    if (gCurMidi != nullptr)
        gCurMidi->SendMessage (device, port, message);
}

void CDocManager::SendMidiShort (int device, int port, int status, int data1, int data2)
{
    if (gCurMidi != nullptr)
        gCurMidi->SendShortMessage (device, port, status, data1, data2);
}

void CDocManager::SendMidiPatch (int device, int port, int channel, int32_t patchWord, bool withBank)
{
    if (gCurMidi != nullptr)
        gCurMidi->SendPatch (device, port, channel, patchWord, withBank);
}

// Returns at once: the timer holds the message and the delay, so the caller need not wait for the
// note to end.
void CDocManager::SendMidiLater (int device, int port, const juce::MidiMessage& message, int ms)
{
    CNoteOffTimer::Get().Post (device, port, message, ms);
}

void CDocManager::ScoreClosing (CScore& score)
{
    // the page panes' last hit tests may have met this score's records (a pane outlives the
    // score it showed)
    if (gScoreView != nullptr)
        for (int p = 0; p < gScoreView->GetNumPanes(); ++p)
            if (CPagePane* pane = gScoreView->GetPagePane (p))
                pane->m_hit = {};
    // The sequencer must not go on reading a score that goes.
    if (gSeqState.score != &score)
        return;
    // This test reads gPlayState and gActiveScore, so it must come before gPlayState is cleared
    // below. The tape deck is told to stop when the closing score is the shown one.
    if (gTapeDeck != nullptr && gPlayState != 0 && gActiveScore == &score)
        gTapeDeck->DoCommand (kCmdStop);
    // Tested after the tape deck's stop, so a sequencer that is still running, for instance
    // because another score is shown, is stopped here.
    if (gFlags[kFlagSeqRunning] != 0 && gCurMidi != nullptr)
        gCurMidi->Stop();
    // Cleared whichever of the two stops ran, so that no pointer to the closing score stays in the
    // sequencer state.
    gPlayState = 0;
    gSeqState.score = nullptr;
}

// Lets the sequencer set up its tracks again during playback. A change in a score that is not the
// one playing leaves it alone.
void CDocManager::PlayingTracksChanged (CScore& score)
{
    if (gFlags[kFlagSeqRunning] != 0 && gSeqState.score == &score)
        SeqResetTracks (gSeqState);
}

bool CDocManager::IsRecording() { return gTransportState == 2; }

// A bar counts when it is not before the bar where recording began and the tape deck has it in
// range. Without a tape deck the answer is false.
bool CDocManager::IsBarRecorded (int bar)
{
    return gTapeDeck != nullptr && bar >= gRecordStartBar && gTapeDeck->IsInRange (bar);
}

TTimeRange CDocManager::LoopRange()
{
    TTimeRange range;
    CTransport::GetLoopRange (&range);
    return range;
}

void CDocManager::SetLoopRange (const TTimeRange& range) { CTransport::SetLoopRange (&range); }

// The strips are swapped for the main score alone; a change of track order in a part does not
// reach the mixer.
void CDocManager::SwapMixerStrips (CScore& score, int a, int b)
{
    if (gMixerView != nullptr && &score == gMainScore && score.GetMainScore() == nullptr)
        gMixerView->SwapTrackStrips (a, b);
}

int CDocManager::ImportMidiScore (CScore& score, const juce::File& file) { return ::ImportMidiScore (score, file, true); }

// Keeps the folder and not the file, so the next import chooser opens where the last file came
// from.
void CDocManager::ImportedFrom (const juce::File& file) { gPrefs.m_importInputFolder = file.getParentDirectory().getFullPathName(); }

int CDocManager::DefaultDevice() const { return gPrefs.m_defaultDevice; }

int CDocManager::VolumeController() const { return gPrefs.m_volumeCtrl; }

// The order of the slots matters to whoever reads the routing: device, channel, patch, port.
void CDocManager::CursorSoundChosen (int device, int channel, int patch, int port)
{
    gPrefs.m_thruRouting[0] = device;
    gPrefs.m_thruRouting[1] = channel;
    gPrefs.m_thruRouting[2] = patch;
    gPrefs.m_thruRouting[3] = port;
}

void CDocManager::OutputChannelUsed (int channel) { gPrefs.m_curOutputChannel = channel; }

bool CDocManager::PalettesWithScore() const { return gPrefs.m_bPalettesWithScore != 0; }

void CDocManager::LoadVideo (const juce::String& path) { gVideo.LoadVideo (path); }

void CDocManager::SetVideoVolume (int volume) { gVideo.SetVideoVolume (volume); }

juce::String CDocManager::VideoPath() { return gVideo.GetVideoPath(); }

int CDocManager::VideoVolume() { return gVideo.GetVideoVolume(); }

// Nothing is sought here; the request goes to the cursor listeners, which take the time in
// milliseconds.
void CDocManager::SeekVideo (long ms)
{
    TellCursorListeners ([ms] (CCursorListener& l) { l.VideoSeekAsked (ms); });
}

bool CDocManager::StoredPaletteLayout (juce::XmlElement& element) { return GetToolPanelXml (element); }
// ---- choosers and progress

namespace
{
// The progress window opened for the model, between BeginProgress and EndProgress.
std::unique_ptr<CProgressDlg> gHostProgress;
} // namespace

juce::File CDocManager::ChooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                    bool saving)
{
    return CModalSeam::ChooseFile (title, start, patterns, saving);
}

// The result is a menu item id, not an index into names.
int CDocManager::ChooseFromMenu (const juce::StringArray& names)
{
    juce::PopupMenu menu;
    // Ids start at 1 because JUCE uses 0 for a menu closed without a choice: names[0] is item 1,
    // names[4] is item 5.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i]);
    return CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withMousePosition());
}

// gHostProgress owns the window, while gProgressDlg is a plain pointer to it for the code that
// reports progress. A second call without EndProgress replaces the first window.
void CDocManager::BeginProgress (const juce::String& title)
{
    gHostProgress = std::make_unique<CProgressDlg> (title);
    gProgress = 0;
    gProgressDlg = gHostProgress.get();
}

// The value is stored even without a window, and true is then returned so that the work goes on.
// With a window the answer is that of Pump, which the caller must heed.
bool CDocManager::ShowProgress (const juce::String& title, double value, int ms)
{
    gProgress = value;
    if (gProgressDlg == nullptr)
        return true;
    gProgressDlg->SetTitle (title);
    gProgressDlg->SetProgress (value);
    return gProgressDlg->Pump (ms);
}

void CDocManager::EndProgress()
{
    // The shared pointer is cleared before the window is destroyed, so nothing can reach a dead
    // window through it.
    gProgressDlg = nullptr;
    gHostProgress.reset();
}

// ---- interface colours

void CDocManager::ThemeChanged (const TTheme& theme)
{
    if (gMainWindow != nullptr)
        gMainWindow->ApplyThemeColours();
    if (gMainView != nullptr)
        gMainView->ApplyThemeColours();
    if (gLookAndFeel != nullptr)
        gLookAndFeel->setColour (juce::ComboBox::textColourId, theme[48]);
}

// ---- score

void CDocManager::BindScoreToMainView (CScore* score) { ::BindScoreToMainView (score); }

// The leading :: is needed here, as in the method above: without it the method would call itself
// without end.
void CDocManager::ForgetScoreInMainView (CScore* score) { ::ForgetScoreInMainView (score); }

bool CDocManager::IsShown (const CScore& score) const { return &score == gActiveScore; }

// False tells the caller that there is no page view to show the score in. The slider is updated
// after the view has its new score.
bool CDocManager::ShowInPageView (CScore* score)
{
    if (gScoreView == nullptr)
        return false;
    gScoreView->SetScore (score);
    if (gMainView != nullptr)
        gMainView->UpdateBarSlider();
    return true;
}

void CDocManager::ShowBarOnSlider (int bar)
{
    TellCursorListeners ([bar] (CCursorListener& l) { l.BarShown (bar); });
}

void CDocManager::ApplyZoom (const CScore& score)
{
    // A score that the main view does not show keeps its zoom for itself. Past this test the
    // view's own pointer names the same score, and it serves below where the const reference would
    // not do.
    if (gMainView == nullptr || gMainView->GetScore() != &score)
        return;
    // a page more or less needs its pane first
    RebindPageView (gMainView->GetScore());
    gMainView->SetZoom (score.GetZoom());
}

void CDocManager::ScrollPageView (int track, int bar, int staffRow, int slot)
{
    if (gScoreView != nullptr)
        gScoreView->ScrollToPosition (track, bar, staffRow, slot);
}

void CDocManager::RebuildMixer()
{
    if (gMainView != nullptr)
        gMainView->RebuildMixer();
}

void CDocManager::LoadPaletteLayout (const juce::XmlElement& layout)
{
    if (gToolPanel != nullptr)
        gToolPanel->LoadPaletteLayout (layout);
}

// False means that there is no tool panel and that the element was left as it came.
bool CDocManager::SavePaletteLayout (juce::XmlElement& layout)
{
    if (gToolPanel == nullptr)
        return false;
    gToolPanel->SavePaletteLayout (layout);
    return true;
}

void CDocManager::ClearEntryAccidental() { ::ClearEntryAccidental(); }

int CDocManager::AskUser (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                          const juce::String& button1, const juce::String& button2, const juce::String& button3)
{
    return CModalSeam::MessageBox (icon, title, message, button1, button2, button3);
}

// Null comes back when the factory makes no task for className; the score is then untouched. The
// flags are bits and may be combined, each adding to what the task saves or updates.
CScoreTask* CDocManager::BeginScoreEdit (CScore& score, const char* className, const juce::String& name, int flags)
{
    CScoreTask* task = CTaskFactory::CreateEdit (className);
    if (task == nullptr)
        return nullptr;
    // Begin ties the task to the score and comes before the saves, which copy the state the undo
    // returns to. The caller may therefore change the score once this method has returned, not
    // before.
    task->Begin (&score, name);
    if ((flags & kSaveAll) != 0)
        task->SaveAll();
    if ((flags & kSaveBarArray) != 0)
        task->SaveBarArray();
    if ((flags & kUpdateAll) != 0)
        task->SetUpdateAll (true);
    // the edit follows the push
    score.AddTask (task);
    return task;
}

// A null task means an edit without undo: there is nothing to save, which counts as success, so
// callers need no branch of their own.
bool CDocManager::SaveTrkBarInTask (CScoreTask* task, int track, int bar)
{
    return task == nullptr || task->SaveTrkBar (track, bar);
}

bool CDocManager::SaveBarInTask (CScoreTask* task, int bar) { return task == nullptr || task->SaveBar (bar); }

void CDocManager::AddTaskUpdate (CScoreTask* task, const TUpdateRec& rec)
{
    if (task != nullptr)
        task->AddUpdateRec (rec);
}

void CDocManager::SetTaskUpdateAll (CScoreTask* task)
{
    if (task != nullptr)
        task->SetUpdateAll (true);
}

// Null may be passed, since delete does nothing with it.
void CDocManager::FreeTask (CScoreTask* task) { delete task; }

void CDocManager::ReduceRests (CScore* score, const juce::String& name, CScoreTask* saveInto)
{
    CNotateAsTask::ReduceRests (score, name, saveInto);
}

// ---- items
TChordDisplay CDocManager::ChordDisplay (const CScore* score)
{
    // The settings come from one of two sources: the given score, or the program's current values
    // when there is none. The German note names are a user preference and so are set ahead of
    // both.
    TChordDisplay d;
    d.germanNames = gPrefs.m_noteNameType == 1;
    if (score != nullptr)
    {
        FillChordDisplay (d, *score);
        return d;
    }
    // From here on no score was given, and each setting is read through its global getter.
    d.replaceOmit = GetReplaceOmit();
    d.showFrames = GetShowGuitarFrames();
    d.bassBelow = GetChordBassBelow();
    d.largeChords = GetLargeChords();
    d.solidBarre = GetSolidBarre();
    d.showLegend = GetShowLegend();
    d.nashville = GetNashville();
    d.halfDim = GetChordHalfDim();
    d.omitMaj7 = GetOmitMaj7();
    d.omitSus4 = GetOmitSus4();
    d.grooveSymbols = GetGrooveSymbols();
    d.belowStyle = GetChordBelowStyle();
    // Spelling, baseline and scale are kept per kind of chord part, six kinds in all; the three
    // parentheses settings below have an index of their own.
    for (int kind = 0; kind < 6; ++kind)
    {
        d.spelling[kind] = GetChordSpelling (kind);
        d.baseline[kind] = GetChordBaseline (kind);
        d.scale[kind] = GetChordScale (kind);
    }
    for (int i = 0; i < 3; ++i)
        d.parentheses[i] = GetChordParentheses (i);
    d.guitarFont = GetGuitarFont();
    d.guitarFretFont = GetGuitarFretFont();
    d.scoreShown = gActiveScore != nullptr;
    return d;
}

// The answer is a copy, so a caller may keep it while the user picks another tool.
TToolChoice CDocManager::CurrentTool() const
{
    const TToolState& s = gToolState;
    TToolChoice t;
    t.cursorMode = s.gCursorMode;
    t.toolExtra = s.gToolExtra;
    t.symbolFont = s.m_symbolFont;
    t.symbolChar = s.m_symbolChar;
    t.dots = s.m_dots;
    t.tupletTop = s.m_tupletTop;
    t.tupletBottom = s.m_tupletBottom;
    t.accidental = s.m_accidental;
    t.cautionary = s.m_bCautionAcci != 0;
    t.insertController = s.gInsertController;
    return t;
}

// The cursor must already stand in the bar that holds the text: its page chooses the pane and its
// track bar gives the place. If text, score, view, pane or track bar is missing, no editor opens.
void CDocManager::EditTextItem (CText* text)
{
    if (text == nullptr || gActiveScore == nullptr || gScoreView == nullptr)
        return;
    CPagePane* pane = gScoreView->GetPagePane (gActiveScore->GetCursor().m_page);
    if (pane == nullptr)
        return;
    CTrkBar* tb = gActiveScore->GetCursor().m_pTrkBar;
    if (tb == nullptr)
        return;
    // gArtist gets the measuring graphics first, because the text's rectangle is worked out
    // through it.
    gArtist->SetGraphics (GetMeasureGraphics());
    const TRect r = text->GetRect (ProgramPlace (*tb, gArtist));
    pane->EditText ({ r.x, r.y }, text);
}

// hit.part is the index of the mark on the head, and hit.trkBar must point to the track bar that
// holds the head, as it is cast without a check.
void CDocManager::EditMark (CScore& score, CRawHead& head, const THitInfo& hit)
{
    auto task = std::make_unique<CEditMarkTask>();
    task->m_pItem = &head;
    task->m_markIndex = hit.part;
    task->m_pItemTrkBar = static_cast<CTrkBar*> (hit.trkBar);
    // The edit runs in the head's voice, and the user's voice is put back afterwards. With voice 0
    // current and a head in voice 2, the score is at 2 during the task and at 0 again on return.
    const int voice = score.GetCursor().m_voice;
    score.SetCurrentVoice (head.GetVoice());
    task->BeginCruise (&score, "Edit Mark", 0, gTool);
    // The runner takes over the task, so it is released here and must not be used after this call.
    CTaskRunner::DoTask (score, task.release());
    score.SetCurrentVoice (voice);
}

