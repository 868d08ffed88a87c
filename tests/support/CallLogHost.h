// A document host that keeps the name of every call the model makes of it and answers each as
// the host with nothing installed does, so that what the model is handed decides its result. It
// installs itself for its lifetime and puts back the host it replaced.
#pragma once
#include <string>
#include <vector>
#include "score/CDocumentHost.h"
#include "score/TTimeRange.h"

// Records which host methods get called, in order, while leaving the answers to the base class.
// Each override has the same shape: it logs its own name, then calls the CDocumentHost version
// with the arguments unchanged and returns what that returns. Construction installs the object as
// the document host and destruction reinstalls the one it displaced, so a test creates it, runs
// model code and then reads the list. A host method without an override here would still be
// answered by the base but leave no entry, so a new virtual method needs a line of its own.
class CCallLogHost : public CDocumentHost
{
public:
    // InstallDocumentHost returns the host it displaces, which is kept for the destructor. The
    // list is declared before m_previous, so it is already constructed when this object becomes
    // reachable as the host.
    CCallLogHost() : m_previous (InstallDocumentHost (this)) {}
    // Runs before the members are destroyed, so the list is still alive until the other host is
    // back. Nested hosts must close in reverse order: if A is opened, then B, and A goes first, B
    // would reinstall the dead A.
    ~CCallLogHost() override { InstallDocumentHost (m_previous); }
    // A copy would hold the same m_previous and reinstall it a second time when destroyed.
    CCallLogHost (const CCallLogHost&) = delete;
    CCallLogHost& operator= (const CCallLogHost&) = delete;

    // Holds names without arguments, oldest first and with repeats kept: two DeviceName calls and
    // then FindMidiOutput give three entries. Nothing here clears it, so a test interested in one
    // step clears it beforehand. It is mutable because the const overrides log too. There is no
    // lock, so calls must not arrive from two threads at once.
    mutable std::vector<std::string> calls;

    // The comma operator finishes Log before the base call starts, so a name is in the list even
    // if the base call throws. The qualified CDocumentHost:: call bypasses virtual dispatch;
    // without it the override would call itself without end.
    void Repaint (const CScore& score, bool linearViews) override { return Log ("Repaint"), CDocumentHost::Repaint (score, linearViews); }
    void AddUpdateRect (const TRect& r, int page) override { return Log ("AddUpdateRect"), CDocumentHost::AddUpdateRect (r, page); }
    // The value of a comma expression is its right operand, so the caller gets the base's answer.
    juce::String DeviceName (int id, bool display) override { return Log ("DeviceName"), CDocumentHost::DeviceName (id, display); }
    bool IsDeviceAvailable (const juce::String& name) override { return Log ("IsDeviceAvailable"), CDocumentHost::IsDeviceAvailable (name); }
    int FindMidiOutput (const juce::String& name) override { return Log ("FindMidiOutput"), CDocumentHost::FindMidiOutput (name); }
    int FindInstrumentPlugin (const juce::String& storedName) override { return Log ("FindInstrumentPlugin"), CDocumentHost::FindInstrumentPlugin (storedName); }
    int SetTrackDevice (CTrack& track, int id) override { return Log ("SetTrackDevice"), CDocumentHost::SetTrackDevice (track, id); }
    int SetTrackOutput (CTrack& track, int id) override { return Log ("SetTrackOutput"), CDocumentHost::SetTrackOutput (track, id); }
    void RestorePluginState (int node, const void* data, int size) override { return Log ("RestorePluginState"), CDocumentHost::RestorePluginState (node, data, size); }
    // The slot number comes from the base and is not remembered here. The log alone therefore does
    // not tell which slot a later SelectScoreGraph or DeleteScoreGraph was given.
    int CreateScoreGraph () override { return Log ("CreateScoreGraph"), CDocumentHost::CreateScoreGraph (); }
    void SelectScoreGraph (int slot) override { return Log ("SelectScoreGraph"), CDocumentHost::SelectScoreGraph (slot); }
    void DeleteScoreGraph (int slot) override { return Log ("DeleteScoreGraph"), CDocumentHost::DeleteScoreGraph (slot); }
    bool LoadScoreGraph (int slot, const juce::XmlElement& engine) override { return Log ("LoadScoreGraph"), CDocumentHost::LoadScoreGraph (slot, engine); }
    // The element and score are passed on by reference, so anything the base writes to them
    // reaches the caller.
    void SaveScoreGraph (int slot, juce::XmlElement& engine, CScore& score) override { return Log ("SaveScoreGraph"), CDocumentHost::SaveScoreGraph (slot, engine, score); }
    int AddTrackBus () override { return Log ("AddTrackBus"), CDocumentHost::AddTrackBus (); }
    // The pointer is handed on as the base gives it, neither checked nor owned here.
    TBus* TrackBus (int slot) override { return Log ("TrackBus"), CDocumentHost::TrackBus (slot); }
    int BusSourceNode (const TBus* bus) override { return Log ("BusSourceNode"), CDocumentHost::BusSourceNode (bus); }
    void SetBusController (TBus* bus, int n, int value) override { return Log ("SetBusController"), CDocumentHost::SetBusController (bus, n, value); }
    void RouteBusToPlayer (TBus* bus, int device) override { return Log ("RouteBusToPlayer"), CDocumentHost::RouteBusToPlayer (bus, device); }
    bool HasMidiHub () override { return Log ("HasMidiHub"), CDocumentHost::HasMidiHub (); }
    // The sending methods log different names, so the list shows which form was used. Compare
    // whole names: a search for the prefix "SendMidi" also finds SendMidiShort, SendMidiPatch and
    // SendMidiLater.
    void SendMidi (int device, int port, const juce::MidiMessage& message) override { return Log ("SendMidi"), CDocumentHost::SendMidi (device, port, message); }
    void SendMidiShort (int device, int port, int status, int data1, int data2) override { return Log ("SendMidiShort"), CDocumentHost::SendMidiShort (device, port, status, data1, data2); }
    void SendMidiPatch (int device, int port, int channel, int32_t patchWord, bool withBank) override { return Log ("SendMidiPatch"), CDocumentHost::SendMidiPatch (device, port, channel, patchWord, withBank); }
    void SendMidiLater (int device, int port, const juce::MidiMessage& message, int ms) override { return Log ("SendMidiLater"), CDocumentHost::SendMidiLater (device, port, message, ms); }
    void ScoreClosing (CScore& score) override { return Log ("ScoreClosing"), CDocumentHost::ScoreClosing (score); }
    void PlayingTracksChanged (CScore& score) override { return Log ("PlayingTracksChanged"), CDocumentHost::PlayingTracksChanged (score); }
    bool IsBarRecorded (int bar) override { return Log ("IsBarRecorded"), CDocumentHost::IsBarRecorded (bar); }
    bool IsRecording () override { return Log ("IsRecording"), CDocumentHost::IsRecording (); }
    // Returned by value, which needs the full type from score/TTimeRange.h.
    TTimeRange LoopRange () override { return Log ("LoopRange"), CDocumentHost::LoopRange (); }
    void SetLoopRange (const TTimeRange& range) override { return Log ("SetLoopRange"), CDocumentHost::SetLoopRange (range); }
    void SwapMixerStrips (CScore& score, int a, int b) override { return Log ("SwapMixerStrips"), CDocumentHost::SwapMixerStrips (score, a, b); }
    int ImportMidiScore (CScore& score, const juce::File& file) override { return Log ("ImportMidiScore"), CDocumentHost::ImportMidiScore (score, file); }
    void LoadVideo (const juce::String& path) override { return Log ("LoadVideo"), CDocumentHost::LoadVideo (path); }
    void SetVideoVolume (int volume) override { return Log ("SetVideoVolume"), CDocumentHost::SetVideoVolume (volume); }
    juce::String VideoPath () override { return Log ("VideoPath"), CDocumentHost::VideoPath (); }
    int VideoVolume () override { return Log ("VideoVolume"), CDocumentHost::VideoVolume (); }
    void SeekVideo (long ms) override { return Log ("SeekVideo"), CDocumentHost::SeekVideo (ms); }
    bool StoredPaletteLayout (juce::XmlElement& element) override { return Log ("StoredPaletteLayout"), CDocumentHost::StoredPaletteLayout (element); }
    juce::File ChooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns, bool saving) override { return Log ("ChooseFile"), CDocumentHost::ChooseFile (title, start, patterns, saving); }
    int ChooseFromMenu (const juce::StringArray& names) override { return Log ("ChooseFromMenu"), CDocumentHost::ChooseFromMenu (names); }
    void BeginProgress (const juce::String& title) override { return Log ("BeginProgress"), CDocumentHost::BeginProgress (title); }
    // One entry per call, so a job that reports ten steps leaves ten of these between
    // BeginProgress and EndProgress.
    bool ShowProgress (const juce::String& title, double value, int ms) override { return Log ("ShowProgress"), CDocumentHost::ShowProgress (title, value, ms); }
    void EndProgress () override { return Log ("EndProgress"), CDocumentHost::EndProgress (); }
    void ThemeChanged (const TTheme& theme) override { return Log ("ThemeChanged"), CDocumentHost::ThemeChanged (theme); }
    // A const method can still log, because Log is const and the list is mutable.
    int GetNumScores () const override { return Log ("GetNumScores"), CDocumentHost::GetNumScores (); }
    CScore* GetScore (int index) const override { return Log ("GetScore"), CDocumentHost::GetScore (index); }
    void SetActiveScore (CScore* score) override { return Log ("SetActiveScore"), CDocumentHost::SetActiveScore (score); }
    void BindScoreToMainView (CScore* score) override { return Log ("BindScoreToMainView"), CDocumentHost::BindScoreToMainView (score); }
    void ForgetScoreInMainView (CScore* score) override { return Log ("ForgetScoreInMainView"), CDocumentHost::ForgetScoreInMainView (score); }
    bool ShowInPageView (CScore* score) override { return Log ("ShowInPageView"), CDocumentHost::ShowInPageView (score); }
    void ShowBarOnSlider (int bar) override { return Log ("ShowBarOnSlider"), CDocumentHost::ShowBarOnSlider (bar); }
    void ApplyZoom (const CScore& score) override { return Log ("ApplyZoom"), CDocumentHost::ApplyZoom (score); }
    void ScrollPageView (int track, int bar, int staffRow, int slot) override { return Log ("ScrollPageView"), CDocumentHost::ScrollPageView (track, bar, staffRow, slot); }
    void ScrollToPosition (int track, int bar, int position, int tick) override { return Log ("ScrollToPosition"), CDocumentHost::ScrollToPosition (track, bar, position, tick); }
    // Logged once per call whatever the count, so a list of five rectangles is one entry.
    void RepaintRects (const TRepaintRec* list, int count) override { return Log ("RepaintRects"), CDocumentHost::RepaintRects (list, count); }
    void RebuildMixer () override { return Log ("RebuildMixer"), CDocumentHost::RebuildMixer (); }
    bool DeselectAll (CScore& score) override { return Log ("DeselectAll"), CDocumentHost::DeselectAll (score); }
    int GetCurrentVoice () const override { return Log ("GetCurrentVoice"), CDocumentHost::GetCurrentVoice (); }
    void KeepChordOptions (const CScore& score) override { return Log ("KeepChordOptions"), CDocumentHost::KeepChordOptions (score); }
    void LoadPaletteLayout (const juce::XmlElement& layout) override { return Log ("LoadPaletteLayout"), CDocumentHost::LoadPaletteLayout (layout); }
    bool SavePaletteLayout (juce::XmlElement& layout) override { return Log ("SavePaletteLayout"), CDocumentHost::SavePaletteLayout (layout); }
    void ClearEntryAccidental () override { return Log ("ClearEntryAccidental"), CDocumentHost::ClearEntryAccidental (); }
    int AskUser (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message, const juce::String& button1,
                 const juce::String& button2, const juce::String& button3) override
    {
        // The texts and buttons are not logged; a test sees that a question was asked, not which
        // one.
        return Log ("AskUser"), CDocumentHost::AskUser (icon, title, message, button1, button2, button3);
    }
    // The task pointer from the base goes to the caller unchanged. The methods below that take a
    // task pass it back to the base without reading it, so this class makes no assumption about
    // it.
    CScoreTask* BeginScoreEdit (CScore& score, const char* className, const juce::String& name, int flags) override { return Log ("BeginScoreEdit"), CDocumentHost::BeginScoreEdit (score, className, name, flags); }
    bool SaveTrkBarInTask (CScoreTask* task, int track, int bar) override { return Log ("SaveTrkBarInTask"), CDocumentHost::SaveTrkBarInTask (task, track, bar); }
    bool SaveBarInTask (CScoreTask* task, int bar) override { return Log ("SaveBarInTask"), CDocumentHost::SaveBarInTask (task, bar); }
    void AddTaskUpdate (CScoreTask* task, const TUpdateRec& rec) override { return Log ("AddTaskUpdate"), CDocumentHost::AddTaskUpdate (task, rec); }
    void SetTaskUpdateAll (CScoreTask* task) override { return Log ("SetTaskUpdateAll"), CDocumentHost::SetTaskUpdateAll (task); }
    void FreeTask (CScoreTask* task) override { return Log ("FreeTask"), CDocumentHost::FreeTask (task); }
    void ReduceRests (CScore* score, const juce::String& name, CScoreTask* saveInto) override { return Log ("ReduceRests"), CDocumentHost::ReduceRests (score, name, saveInto); }
    TChordDisplay ChordDisplay (const CScore* score) override { return Log ("ChordDisplay"), CDocumentHost::ChordDisplay (score); }
    TToolChoice CurrentTool () const override { return Log ("CurrentTool"), CDocumentHost::CurrentTool (); }
    void EditTextItem (CText* text) override { return Log ("EditTextItem"), CDocumentHost::EditTextItem (text); }
    void EditMark (CScore& score, CRawHead& head, const THitInfo& hit) override { return Log ("EditMark"), CDocumentHost::EditMark (score, head, hit); }

private:
    // Not owned, and handed back as it was received. That host must outlive this object, since the
    // destructor installs it again.
    CDocumentHost* m_previous;
    // Storing a name builds a std::string and may grow the vector, so a host call made inside an
    // open TAllocationCount scope can raise that count by itself.
    void Log (const char* name) const { calls.push_back (name); }
};
