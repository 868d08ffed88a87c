#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/Helpers.h"
#include "score/TUpdateRec.h"
#include "app/TFontInfo.h"

class CDragTask;
class CScore;
class CScoreTask;
class CTrack;
struct TBus;
struct TTimeRange;
struct THitInfo;
namespace juce { class MidiMessage; class XmlElement; }
struct TTheme;
class CRawHead;
class CText;

// ---- items: records the host answers with
// How a score shows chord symbols and guitar frames: its own options, or without a score the
// shown one's (the values kept from the last score when none is shown).
struct TChordDisplay
{
    bool replaceOmit = false, showFrames = false, bassBelow = false, largeChords = false, solidBarre = false,
         showLegend = false, nashville = false, halfDim = false, omitMaj7 = false, omitSus4 = false,
         grooveSymbols = false;
    int belowStyle = 0;                       // how a bass below the chord is set: 0 under a line, 1-2 slashed
    int spelling[6] {};                       // per chord kind: major, minor, major7, sus, aug, alterations
    int baseline[6] {};                       // per chord kind: 0 on the base line, 1 raised (superscript)
    int scale[6] { 90, 90, 90, 90, 90, 90 };  // per chord kind, percent
    int parentheses[3] {};                    // 0 alterations, 1 modifiers, 2 major7th
    TFontInfo guitarFont {}, guitarFretFont {};
    bool scoreShown = false;  // the options are a score's (else the spellings are left alone)
    bool germanNames = false; // the user's note names: B flat is "B", B is "H"
};

// What the tool panel and palettes have chosen, as far as inserting, entering notes and
// hit-testing read it; the start values without them.
struct TToolChoice
{
    int cursorMode = 0;      // 0 select, 1 pencil, 2 eraser, 3 scale, 4 hand, 5 zoom
    int toolExtra = 0;       // the tool's extra value (a barre's or bend's kind ...)
    TFontInfo symbolFont {}; // the symbol-text tool's font and character
    uint16_t symbolChar = 0;
    // what a note entered or drawn takes
    int dots = 0;             // 0-3
    int tupletTop = 0;        // 0: no tuplet
    int tupletBottom = 0;
    int accidental = 0;       // 0 none, 1 sharp, 2 flat, 3 natural, 4 double sharp, 5 double flat
    bool cautionary = false;  // the accidental is a cautionary one
    int insertController = -1; // -1 symbols, else the controller number the pencil draws
};

// What the score model asks of the document layer above it: repaints, devices, the
// current edit, messages. The model includes no window, command or task header; the
// document manager implements this and installs itself at start. With nothing installed
// (the model's own tests, the measuring tools) every call does nothing and answers the
// value a score with no document around it would have.
class CDocumentHost
{
public:
    virtual ~CDocumentHost() = default;

    // ---- repaints
    // `score` changed as a whole: what shows it is drawn again (the linear views too).
    virtual void Repaint (const CScore& score, bool linearViews) {}
    virtual void AddUpdateRect (const TRect& r, int page) {}

    // ---- playback
    // Devices by the id a track keeps (0 and 1 the GM Players, 2-1999 MIDI outputs, 2000 and up
    // plug-ins). With no document layer only the two GM Players are there.
    // display false: the output or plug-in name; true: the user's name ("General MIDI").
    virtual juce::String DeviceName (int id, bool display);
    // A sound-map document's device ("General MIDI" aside) is there to play.
    virtual bool IsDeviceAvailable (const juce::String& name);
    // Output list index of a stored output name, -1 none.
    virtual int FindMidiOutput (const juce::String& name);
    // Instrument plug-in index (device id - 2000) of a stored plug-in name, -1 none.
    virtual int FindInstrumentPlugin (const juce::String& storedName) { return -1; }
    // Routes the track to a GM Player or output (SetTrackDevice) or to a plug-in instrument or
    // node (SetTrackOutput); the new source's node or device id, -1 none.
    virtual int SetTrackDevice (CTrack& track, int id) { return -1; }
    virtual int SetTrackOutput (CTrack& track, int id) { return -1; }
    // The device a track read from a file takes when the device it names is not there.
    virtual int DefaultDevice() const { return 0; }
    // The controller a track's volume goes out on to a GM Player or MIDI output (1-127).
    virtual int VolumeController() const { return 7; }
    // The cursor moved to a track and voice: what is played in goes through its device,
    // channel, patch and port.
    virtual void CursorSoundChosen (int device, int channel, int patch, int port) {}
    // A track's playback settings went out on channel (0-15).
    virtual void OutputChannelUsed (int channel) {}
    // Gives an instrument node the plug-in state an older score file kept.
    virtual void RestorePluginState (int node, const void* data, int size) {}

    // The score's mixer graph: a new one (its slot, -1 none), selecting and deleting it, and
    // its stored state (false: no engine took it).
    virtual int CreateScoreGraph() { return -1; }
    virtual void SelectScoreGraph (int slot) {}
    virtual void DeleteScoreGraph (int slot) {}
    virtual bool LoadScoreGraph (int slot, const juce::XmlElement& engine) { return false; }
    virtual void SaveScoreGraph (int slot, juce::XmlElement& engine, CScore& score) {}
    // A track's mixer bus: a new one in the selected graph (its slot, -1 none) and the bus of a
    // slot. The model keeps the pointer only to hand it back.
    virtual int AddTrackBus() { return -1; }
    virtual TBus* TrackBus (int slot) { return nullptr; }
    // The bus's instrument node, -1 none.
    virtual int BusSourceNode (const TBus* bus) { return -1; }
    // Strip controller n of the bus (0 volume, 1 pan, 2-5 reverb, chorus, modulation, expression).
    virtual void SetBusController (TBus* bus, int n, int value) {}
    // The bus plays GM Player device (0 or 1).
    virtual void RouteBusToPlayer (TBus* bus, int device) {}

    // MIDI to a device's port through the hub; false when no hub runs (nothing is sent).
    virtual bool HasMidiHub() { return false; }
    virtual void SendMidi (int device, int port, const juce::MidiMessage& message) {}
    virtual void SendMidiShort (int device, int port, int status, int data1, int data2) {}
    virtual void SendMidiPatch (int device, int port, int channel, int32_t patchWord, bool withBank) {}
    // The message goes out after ms milliseconds (the end of an auditioned note or key switch).
    virtual void SendMidiLater (int device, int port, const juce::MidiMessage& message, int ms) {}

    // Playback of a score: it goes (playback reading it stops), its solo and mute changed.
    virtual void ScoreClosing (CScore& score) {}
    virtual void PlayingTracksChanged (CScore& score) {}
    // The running recording has reached bar (it is drawn as recorded).
    virtual bool IsBarRecorded (int bar) { return false; }
    virtual bool IsRecording() { return false; }
    // The transport's loop range of the active score.
    virtual TTimeRange LoopRange();
    virtual void SetLoopRange (const TTimeRange& range) {}
    // The mixer's strips of tracks a and b exchange places (when the mixer shows the score).
    virtual void SwapMixerStrips (CScore& score, int a, int b) {}
    // A standard MIDI file as a new score (an error number; with no document layer one cannot be
    // read). ImportedFrom: a score was converted from file (MusicXML or MIDI), opened or not.
    virtual int ImportMidiScore (CScore& score, const juce::File& file);
    virtual void ImportedFrom (const juce::File& file) {}

    // The score's video: opened with the score, its path and volume written with it.
    virtual void LoadVideo (const juce::String& path) {}
    virtual void SetVideoVolume (int volume) {}
    virtual juce::String VideoPath() { return {}; }
    virtual int VideoVolume() { return 0; }
    virtual void SeekVideo (long ms) {}

    // Each score keeps the palettes' arrangement (its file stores it, activating it brings it
    // back); with no document layer it does not.
    virtual bool PalettesWithScore() const { return false; }
    // The palette layout the preferences file keeps; false when it keeps none.
    virtual bool StoredPaletteLayout (juce::XmlElement& element) { return false; }
    // ---- choosers and progress
    // Asks for a file to open or save (the chooser starts at `start`, showing `patterns`);
    // the empty file when cancelled or with no one to ask.
    virtual juce::File ChooseFile (const juce::String& title, const juce::File& start,
                                   const juce::String& patterns, bool saving) { return {}; }
    // Pops up a menu of `names` at the mouse; the chosen one's index from 1, 0 when dismissed.
    virtual int ChooseFromMenu (const juce::StringArray& names) { return 0; }
    // The progress window of a long conversion, open between BeginProgress and EndProgress.
    // ShowProgress gives it a new title and value 0..1 and lets it be seen for up to ms
    // milliseconds; false once the user cancelled.
    virtual void BeginProgress (const juce::String& title) {}
    virtual bool ShowProgress (const juce::String& title, double value, int ms) { return true; }
    virtual void EndProgress() {}

    // ---- interface colours
    // The theme's colours were computed again: the open windows take them.
    virtual void ThemeChanged (const TTheme& theme) {}

    // ---- score: the document around a score
    // The open scores, in the document manager's order; none without a document layer.
    virtual int GetNumScores() const { return 0; }
    virtual CScore* GetScore (int index) const { return nullptr; }
    // Makes `score` (a main or a part score) the shown and edited one.
    virtual void SetActiveScore (CScore* score) {}
    // `score` is the shown and edited one; none is without a document layer.
    virtual bool IsShown (const CScore& score) const { return false; }
    // The main view and its page view take up, show again or let go of a score.
    virtual void BindScoreToMainView (CScore* score) {}
    virtual void ForgetScoreInMainView (CScore* score) {}
    // The page view shows `score` again after a relayout and the bar slider follows; false
    // when there is no page view. Only for the shown score.
    virtual bool ShowInPageView (CScore* score) { return false; }
    virtual void ShowBarOnSlider (int bar) {}
    // The shown score's pages changed (their number or size): the page view gives each page its
    // pane and lays them out at its zoom again.
    virtual void ApplyZoom (const CScore& score) {}
    // The page view alone (ScrollToPosition also moves the track view).
    virtual void ScrollPageView (int track, int bar, int staffRow, int slot) {}
    virtual void ScrollToPosition (int track, int bar, int position, int tick) {}
    virtual void RepaintRects (const TRepaintRec* list, int count) {}
    // The mixer shows the tracks' settings afresh.
    virtual void RebuildMixer() {}
    // Clears `score`'s selection (redrawn where it shows); true when something was selected.
    virtual bool DeselectAll (CScore& score) { return false; }
    // The voice notes are entered in: the shown score's cursor voice.
    virtual int GetCurrentVoice() const { return 0; }
    // The chord-symbol options of the score become those the chord tools use.
    virtual void KeepChordOptions (const CScore& score) {}
    // The palettes' arrangement kept with a score; saving answers false when there are no
    // palettes to save.
    virtual void LoadPaletteLayout (const juce::XmlElement& layout) {}
    virtual bool SavePaletteLayout (juce::XmlElement& layout) { return false; }
    // A note took the waiting accidental: it is cleared, with the palettes' accidental cells.
    virtual void ClearEntryAccidental() {}
    // Asks the user in a message box; the answer as a JUCE box gives it (buttons 1, 2 and 0;
    // 0 also when dismissed). With no one to ask: 0.
    virtual int AskUser (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                         const juce::String& button1 = {}, const juce::String& button2 = {},
                         const juce::String& button3 = {})
    {
        return 0;
    }

    // ---- score: the edit under way. Tasks are the document layer's; the model holds them by
    // pointer and has them saved into, repainted through and freed here. Without a document
    // layer there is no task: edits run without undo and saves succeed.
    static constexpr int kSaveAll = 1;        // every measure, track bar, system and page
    static constexpr int kSaveBarArray = 2;   // measures will be appended
    static constexpr int kUpdateAll = 4;      // repaint the whole score afterwards
    // A new undo step `name` of `score` by the task of that class name, with the saves the
    // flags ask for, put on the score's undo list; null without a document layer.
    virtual CScoreTask* BeginScoreEdit (CScore& score, const char* className, const juce::String& name, int flags)
    {
        return nullptr;
    }
    virtual bool SaveTrkBarInTask (CScoreTask* task, int track, int bar) { return true; }
    virtual bool SaveBarInTask (CScoreTask* task, int bar) { return true; }
    virtual void AddTaskUpdate (CScoreTask* task, const TUpdateRec& rec) {}
    virtual void SetTaskUpdateAll (CScoreTask* task) {}
    // Frees a task taken off a score's undo list.
    virtual void FreeTask (CScoreTask* task) {}
    // "Reduced Rests" over the score's selection; what it changes is saved into `saveInto`
    // when given.
    virtual void ReduceRests (CScore* score, const juce::String& name, CScoreTask* saveInto) {}

    // ---- items
    // The chord-symbol options of `score`; null: the shown score's (see TChordDisplay).
    virtual TChordDisplay ChordDisplay (const CScore* score);
    // The tool panel's and palettes' choice.
    virtual TToolChoice CurrentTool() const { return {}; }
    // Opens the page view's text editor on a text item of the shown score.
    virtual void EditTextItem (CText* text) {}
    // Runs "Edit Mark" on the mark of a note or rest that hit found (its part the mark, its
    // track bar the head's), in the head's voice.
    virtual void EditMark (CScore& score, CRawHead& head, const THitInfo& hit) {}
};

// `score`'s own chord-symbol options and chord fonts into `d` (the user's note names stay).
void FillChordDisplay (TChordDisplay& d, const CScore& score);

// The installed host, or the one that does nothing.
CDocumentHost& DocumentHost();
// Installs `host` (null: the one that does nothing); returns the previous one.
CDocumentHost* InstallDocumentHost (CDocumentHost* host);
