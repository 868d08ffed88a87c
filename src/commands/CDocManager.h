#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/Helpers.h"
#include "app/TFontInfo.h"
#include "score/CDocumentHost.h"
#include "score/TUpdateRec.h"

class CScore;
class CScoreTask;
class CDragTask;
class CCruise;
class CTrack;
struct TScoreCursor;
struct TCommandRow;
struct TNoteEvents;
struct TCruiseRange;
struct TTrackRequest;
class CEncPane;
class CBackupWriter;

// A view that follows the score cursor or the note-entry tool state. It registers with the
// document manager while it exists; each is told in the order they registered. Message thread.
class CCursorListener
{
public:
    virtual ~CCursorListener() = default;
    // Every placement of the shown score's cursor (its current track may be another one).
    virtual void CursorPlaced (CScore& score) {}
    // After CursorPlaced, when the cursor's track, measure or staff row changed or the move was
    // forced.
    virtual void CursorMoved (CScore& score) {}
    // The model shows measure `bar` on the bar slider (no notification).
    virtual void BarShown (int bar) {}
    // The cursor's time in the movie in milliseconds (0 or below: its start), while the
    // sequencer stands.
    virtual void VideoSeekAsked (long ms) {}
    // The note entry's accidental was cleared after a note went in.
    virtual void EntryAccidentalCleared() {}
};

// The list of open scores (at most four, owned here), the shown score, opening, closing,
// saving, reverting and automatic saving, and the dispatch of command ids to handlers and
// undo-named edit tasks. One instance, gDocManager; message thread only.
class CDocManager : public CDocumentHost
{
public:
    static constexpr int kMaxScores = 4;

    CDocManager();
    ~CDocManager() override;

    // ---- open scores (CDocManager.cpp)
    // Reads a score file into a new score and shows it; errors are reported in an alert
    // titled "File Open Error" (cancel silently). True exactly when gLastError is 0.
    bool OpenScore (const juce::File& file, bool addToRecent);
    // Opens a score as the new-score dialog's preview (never in the list).
    void OpenPreview (const juce::File& file);
    void ClosePreview();
    // The new-score wizard's preview score; null when none is open.
    CScore* GetPreviewScore() const { return m_preview.get(); }
    // Closes the shown score, asking to save a modified one; false when refused or cancelled.
    bool CloseScore (bool quitting);
    // Closes every score, last opened first (quit); false when one stayed open.
    bool CloseAll();
    // Destroys a score (and its built part scores) and shows its neighbour.
    void RemoveScore (CScore* score);
    void SetActiveScore (CScore* score) override;
    bool IsShown (const CScore& score) const override;
    // Shows open score `index`; an index outside the list is ignored.
    void SelectScore (int index);
    int GetNumScores() const override { return (int) m_scores.size(); }
    // True when another score can be opened; with four open it says why not (message thread).
    bool RoomForAnotherScore();
    CScore* GetScore (int index) const override;
    // The main score of the shown score (the shown one itself when it is not a part); null when
    // no score is shown.
    static CScore* MainOfShown();
    // The name a new file of `score` is proposed under: its name, but for a score never saved
    // its title (a part's: its main score's title with the part's own name).
    static juce::String ProposedFileName (CScore& score);
    int GetActiveIndex() const { return m_activeIndex; }
    // Display name of open score `index`, the window's name; empty when out of range. A name
    // that an earlier open score already shows gets ":" and its count (the second "Song" is
    // "Song:2"), so no two windows share a name.
    juce::String GetScoreName (int index) const;
    void NewScore();
    bool RunNewScoreDialog();
    void RevertScore();
    // Writes the backup copy of a main score into the "AutoSaveFolder"; the score keeps its
    // file and stays modified.
    void AutoSave (CScore* score);
    // The backup file of a score (one safe file name in the auto-save folder).
    juce::File GetAutoSaveFile (const CScore* score) const;
    // Returns once every backup handed to the writer is on disk (quit, tests).
    void WaitForBackups();
    // Starts (100 ms) or stops the main view's timer.
    void EnableAutoSaveTimer (bool on);
    void UpdateWindowTitle();
    // Moves the score cursor; -1 keeps a coordinate. The cursor listeners are told.
    void SetCurrentPosition (bool force, int track, int bar, int staffRow);
    void AddCursorListener (CCursorListener* listener);
    void RemoveCursorListener (CCursorListener* listener);
    // Tells the cursor listeners that the note entry's accidental was cleared.
    void TellEntryAccidentalCleared();
    CTrack* GetCurrentTrack();
    TScoreCursor* GetCursor();
    void ShowTrackPluginWindow();

    // ---- file dialogs (CDocManagerFiles.cpp)
    // Saves the shown score as ".kstx"; ask (or an untitled score) chooses a file first. A
    // score read from another kind of file is saved beside it and keeps its file. False when
    // cancelled or when the writer failed (reported in an alert); the score then stays modified.
    bool SaveScoreAs (bool ask);
    bool ChooseScoreFile();
    bool ImportFile (const juce::String& path);
    // Asks for a MIDI or MusicXML file (starting in the last export's folder) and writes it.
    void ExportFile (bool midi);
    // Asks for a picture file and inserts it at the cursor (onPage: attached to the page).
    void LoadImage (bool onPage);
    // Inserts a decoded picture as a graphic item at the cursor (on the cursor's page when
    // onPage or the page is blank, else in the cursor's track bar) as one undo step; true.
    bool InsertGraphic (const juce::Image& image, bool onPage);
    void PrintParts();

    // ---- dispatch (CDocManagerDispatch.cpp)
    // A task the command builds acts on `hit` (a press's, or the one a command chose), else on
    // the page view's last hit (PageViewHit).
    void DoCommand (int id, int param, const THitInfo* hit = nullptr);
    // ---- playback: the model's way to the engine, the MIDI hub, the transport and the
    // video (CDocManagerHost.cpp)
    juce::String DeviceName (int id, bool display) override;
    bool IsDeviceAvailable (const juce::String& name) override;
    int FindMidiOutput (const juce::String& name) override;
    int FindInstrumentPlugin (const juce::String& storedName) override;
    int SetTrackDevice (CTrack& track, int id) override;
    int SetTrackOutput (CTrack& track, int id) override;
    void RestorePluginState (int node, const void* data, int size) override;
    int DefaultDevice() const override;
    int VolumeController() const override;
    void CursorSoundChosen (int device, int channel, int patch, int port) override;
    void OutputChannelUsed (int channel) override;
    int CreateScoreGraph() override;
    void SelectScoreGraph (int slot) override;
    void DeleteScoreGraph (int slot) override;
    bool LoadScoreGraph (int slot, const juce::XmlElement& engine) override;
    void SaveScoreGraph (int slot, juce::XmlElement& engine, CScore& score) override;
    int AddTrackBus() override;
    TBus* TrackBus (int slot) override;
    int BusSourceNode (const TBus* bus) override;
    void SetBusController (TBus* bus, int n, int value) override;
    void RouteBusToPlayer (TBus* bus, int device) override;
    bool HasMidiHub() override;
    void SendMidi (int device, int port, const juce::MidiMessage& message) override;
    void SendMidiShort (int device, int port, int status, int data1, int data2) override;
    void SendMidiPatch (int device, int port, int channel, int32_t patchWord, bool withBank) override;
    void SendMidiLater (int device, int port, const juce::MidiMessage& message, int ms) override;
    void ScoreClosing (CScore& score) override;
    void PlayingTracksChanged (CScore& score) override;
    bool IsBarRecorded (int bar) override;
    bool IsRecording() override;
    TTimeRange LoopRange() override;
    void SetLoopRange (const TTimeRange& range) override;
    void SwapMixerStrips (CScore& score, int a, int b) override;
    int ImportMidiScore (CScore& score, const juce::File& file) override;
    void ImportedFrom (const juce::File& file) override;
    void LoadVideo (const juce::String& path) override;
    void SetVideoVolume (int volume) override;
    juce::String VideoPath() override;
    int VideoVolume() override;
    void SeekVideo (long ms) override;
    bool PalettesWithScore() const override;
    bool StoredPaletteLayout (juce::XmlElement& element) override;
    // What the score model asks of the views around it and of its edit under way
    // (CDocManagerHost.cpp).
    void BindScoreToMainView (CScore* score) override;
    void ForgetScoreInMainView (CScore* score) override;
    bool ShowInPageView (CScore* score) override;
    void ShowBarOnSlider (int bar) override;
    void ApplyZoom (const CScore& score) override;
    void ScrollPageView (int track, int bar, int staffRow, int slot) override;
    void RebuildMixer() override;
    void LoadPaletteLayout (const juce::XmlElement& layout) override;
    bool SavePaletteLayout (juce::XmlElement& layout) override;
    void ClearEntryAccidental() override;
    int AskUser (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                 const juce::String& button1 = {}, const juce::String& button2 = {},
                 const juce::String& button3 = {}) override;
    CScoreTask* BeginScoreEdit (CScore& score, const char* className, const juce::String& name, int flags) override;
    bool SaveTrkBarInTask (CScoreTask* task, int track, int bar) override;
    bool SaveBarInTask (CScoreTask* task, int bar) override;
    void AddTaskUpdate (CScoreTask* task, const TUpdateRec& rec) override;
    void SetTaskUpdateAll (CScoreTask* task) override;
    void FreeTask (CScoreTask* task) override;
    void ReduceRests (CScore* score, const juce::String& name, CScoreTask* saveInto) override;
    // ---- items: what items ask of their document (CDocManagerHost.cpp)
    TChordDisplay ChordDisplay (const CScore* score) override;
    TToolChoice CurrentTool() const override;
    void EditTextItem (CText* text) override;
    void EditMark (CScore& score, CRawHead& head, const THitInfo& hit) override;
    // Why command `id` cannot do its work in this version (its edit task, dialog or writer is
    // not built), for its disabled menu entry; empty when it can. A task class counts as soon
    // as the task factory makes it.
    static juce::String GetMissingWork (int id);
    // Starts a plain task on the shown score and puts it on the undo list at once; null
    // without a shown score. BeginTaskRange first saves the track bars of the rectangle
    // (firstBar -1: the whole score).
    CScoreTask* BeginTask (const juce::String& undoName);
    CScoreTask* BeginTaskRange (const juce::String& undoName, int firstTrack, int firstBar, int lastTrack, int lastBar);
    // "Set Hit Point": a hit point at the cursor with that time (milliseconds), one undo step
    // that saves the cursor's track bar and the hit-point list; nothing without a score.
    void SetHitPoint (double time);
    void SaveTrkBarInCurrentTask (int track, int bar);
    // The shown score's views (the linear ones too).
    void Repaint (bool linearViews);
    // Only the shown score is in a view: another score's change waits until it is shown.
    void Repaint (const CScore& score, bool linearViews) override;
    // Repaints page-view rectangles: merged per page into one rectangle each, every page
    // repainted once.
    void RepaintRects (const TRepaintRec* list, int count) override;
    // A kind-8 repaint entry in the active score's current task (page-view pixels).
    void AddUpdateRect (const TRect& r, int page) override;
    // Tests see every list RepaintRects is handed instead of the views; empty restores.
    using RepaintSpy = std::function<void (const std::vector<TRepaintRec>& merged)>;
    void SetRepaintSpy (RepaintSpy spy) { m_repaintSpy = std::move (spy); }
    // Tests: the next snapshot copy a task makes fails after `copies` more succeed; -1 never.
    void FailTaskCopyAfter (int copies) { m_copiesBeforeFailure = copies; }
    // Whether a task's next snapshot copy may succeed (false once, when the test hook says so).
    bool TaskCopyAllowed();
    void RepaintLinearViews();
    // Runs a task built by a dispatcher: stores the id as the last command (never 8530),
    // lets the shown score run it and repaints the linear views.
    void RunTask (int id, CCruise* task);
    // Cursor moves of the Navigation commands (14080-14091); other ids are ignored.
    void DoNavigationCommand (int id, int param);
    // Runs the "Export Audio" dialog on the main score; nothing without a score or engine.
    void ExportAudio();

    // ---- view, cursor and edit keys (CDocManagerView.cpp); neutral answers without a shown score
    int GetZoom() const;                  // percent; 100 without a score
    int GetFitMode() const;               // 0 none, 1 page width, 2 page height, 3 whole view
    juce::String GetZoomText() const;     // caption of the view menu button
    // Clamps to 5..800 and stores the zoom in the score and the main view.
    void SetZoom (int percent, bool scrollToCursor);
    void ScrollToPosition (int track, int bar, int position, int tick) override;
    bool IsScrollMode() const;
    // Places the play line and the cursor at the play position while the sequencer runs.
    void FollowPlayback();
    // The shown score's selection cleared; true when something was deselected.
    bool DeselectAll();
    bool DeselectAll (CScore& score) override;
    // Backspace, Delete, Up and Down of the page view; true when handled.
    bool HandleEditKey (const juce::KeyPress& key);
    // The main view's timer step: the insertion caret follows the cursor (the old and the new
    // caret are repainted when the cursor's bar, track, staff row or slot changed).
    void OnTimer();
    // Repaints the page area of the last drawn caret: its staff row's rectangle in the measure,
    // grown by two staff spaces; nothing when its page is not showing.
    void RepaintCaret();
    // The page pane under the mouse shows the current tool's pointer and note preview at once
    // (a tool changed while the pointer rests on a page).
    void RepaintPageAtMouse();
    // The page pane under the mouse hit-tests the pointer's place for its hover feedback (the
    // pointer over an item, its tooltip); the timer's step when no MIDI chord is waiting.
    void HoverAtMouse();

    // ---- where dialogs point (CDocManagerScreen.cpp); the main display's centre when the
    // cursor's page is not on screen
    // Screen point at the middle line of the cursor's staff: kind 1 the start of its measure's
    // content, 2 the measure's left edge, else three staff spaces left of its right edge.
    juce::Point<int> GetCursorScreenPoint (int kind);
    // The item's rectangle (an item of measure `bar`) grown by 4, in screen coordinates;
    // empty when that page is not on screen.
    juce::Rectangle<int> GetItemScreenRect (class CScoreItem* item, int bar);

    // ---- navigation and cursor queries (CDocManagerNavigation.cpp)
    // Moves the cursor clock by the note-entry length, across measures.
    void MoveInsertionPoint (bool forward);
    // Note length of the note-entry settings in clocks (480 per quarter).
    static int GetEntryLength();
    int GetNumTracks() const;
    int GetCurrentTrackIndex() const;
    int GetCurrentBarIndex() const;
    int GetCurrentClock() const;
    void GetCurrentMeter (int& top, int& bottom) const;
    int GetCurrentTempo() const;          // hundredths of BPM; 9600 without a score
    int GetCurrentVoice() const override;
    bool GetAllVoices() const;

    // ---- menu groups (CDocManagerMenus.cpp); menu commands pass param -1
    void DoFileCommand (int id, int param);
    void DoEditCommand (int id, int param, const THitInfo* hit = nullptr);
    void DoScoreCommand (int id, int param, const THitInfo* hit = nullptr);
    void DoTracksCommand (int id, int param, const THitInfo* hit = nullptr);
    void DoMeasuresCommand (int id, int param, const THitInfo* hit = nullptr);
    void DoNotesCommand (int id, int param, const THitInfo* hit = nullptr);
    // "Extend Slur" on the first selected item (a note or a slur).
    void ExtendSlurCommand();
    // Replaces the chord of the one selected guitar frame by library chord `libraryIndex`.
    void ChangeSelectedFrame (int libraryIndex);

    // ---- item context menu (CDocManagerItemMenu.cpp)
    // The menu of the cursor's current item; `panes` keeps the enclosure pictures it shows.
    juce::PopupMenu BuildItemMenu (TScoreCursor& cursor, juce::OwnedArray<CEncPane>& panes);
    // Carries out a result of that menu (0 or less: dismissed, nothing happens).
    void HandleItemMenuResult (TScoreCursor& cursor, int result);
    // "Open Inspector": the first selected item of the shown score (a note or rest only when
    // it carries marks) becomes the cursor's item and runs its own edit operation.
    void OpenInspector();
    void ShowItemMenu (TScoreCursor& cursor);

    // ---- step entry (CDocManagerEntry.cpp), at the active score's cursor with the note-entry
    // settings (value gTool mod 9, m_dots, the tuplet, the step-input settings of gToolState)
    // Writes one note (every event's key a head, on the staff row its flag names) or one rest
    // as the undo step "Insert Note" / "Insert Rest" and moves the cursor past it; a note
    // reaching past the bar line is tied on into the next measures, measures are appended at
    // the score's end. Without forceNew a note at the cursor clock takes the keys as further
    // heads. False when a record, a tuplet or a measure could not be added (the step stays on
    // the undo list with what was done).
    bool InsertNoteOrRest (const TNoteEvents& events, bool isNote, bool forceNew);
    // The linear view's insertion of the entry pitch at clock (-1: the cursor's slot, lowered
    // to a multiple of the note length) through the track bar's note insertion; task (may be
    // null) saves the system first.
    bool InsertAtCursor (bool isNote, int clock, CScoreTask* task);
    // Ties the notes of a pasted range; the running task has saved what changes.
    void TieNote (const TCruiseRange& range);

    // ---- track settings (CDocManagerTracks.cpp). Each acts on the shown score's track and,
    // when a linked part is shown, on its main-score track too, marks the main score modified
    // and repaints what shows the value; none of them is an undo step. Voice -1: all voices.
    CTrack* GetTrack (int track);
    CTrack* GetMainTrack (int track);
    // Name (isName) or abbreviation of the main-score track; single-track part definitions
    // built on it take the name.
    void SetTrackName (int track, const juce::String& text, bool isName);
    void SetTrackShortName (int track, const juce::String& text);
    // Playable range; not a change of the document's music, so not marked modified.
    void SetTrackRangeLow (int track, int value);
    void SetTrackRangeHigh (int track, int value);
    // Voice sound settings: voices sharing the output and channel follow (send: the value goes
    // out now).
    void SetVoiceVolume (int track, int voice, int value, bool send);
    void SetVoicePan (int track, int voice, int value, bool send);
    // The bank bytes (the program byte stays) or the program byte.
    void SetVoiceBank (int track, int voice, int bank, bool send);
    void SetVoicePatch (int track, int voice, int patch, bool send);
    void SetVoicePitch (int track, int voice, int value);
    void SetTrackChannel (int track, int voice, int channel);
    // Playback transposition of every voice, without channel following.
    void SetTrackPitch (int track, int value);
    // Written transposition; a score showing transposed pitches rewrites the track's keys.
    void SetTrackTransposeSteps (int track, int value);
    // Insert slot of the track's mixer bus bypassed (not enabled) or in the chain.
    void SetTrackInsertEnabled (int track, int slot, bool enabled);
    // From the mixer and the remote control, on the main-score track: kind 7 volume, 10 pan,
    // any other that controller, always sent. Nothing on an empty score.
    void SetVoiceParameter (int track, int voice, int kind, int value);
    void SetTrackSolo (int track, int voice, bool on, bool allTracks, CScore* score);
    void SetTrackMute (int track, int voice, bool on, bool allTracks, CScore* score);

    // After a playback set-up change: solo and mute recomputed on the main score, the
    // inspector, track view, track list and mixer shown again.
    void RefreshPlaySetup();

    // ---- mixer buses and choosers (CDocManagerMixer.cpp)
    // The track strips' buttons from the main score's solo and mute flags.
    void RefreshMixerSoloMute();
    // The group strips' solo and mute applied to their buses and to the tracks routed there.
    void ApplyBusSoloMute();
    // Pop-up choosers for the cursor's track: its group bus, its instrument's output pair.
    void ChooseGroupBus();
    void ChooseSourceBus();
    // -1 the master bus, else group bus `bus`: the track's bus output moves there.
    void SetTrackGroupBus (int track, int bus);
    // Pop-ups at a screen point for one voice: its MIDI channel (the command key carries the
    // choice to the voices after it) and the part of a multi-part instrument it plays.
    void ChooseChannel (juce::Point<int> point, int track, int voice);
    void ChooseInstrumentPart (juce::Point<int> point, int track, int voice);
    // The shown score's track takes clef as its concert clef (concert) or its transposing
    // clef; clefs 11 and 12 make it a percussion track, 13 a tablature track. Every system is
    // justified again.
    void SetTrackClef (int track, int clef, bool concert);
    // Text items of `kind` (0 measure, 1 system, 2 rehearsal, 6 lyrics) take the font, and
    // it becomes the kind's default: one undo step when an item changed.
    void ChangeTextFont (int kind, const TFontInfo& font);

    // ---- track, instrument and library commands on the main score (CDocManagerInstruments.cpp)
    // The Tracks menu's "Insert Track": the instrument chooser for the current track, then
    // InsertTracks. Nothing in a linked part score.
    void InsertInstrumentTrack();
    // Runs the instrument chooser ("Insert Instrument" or "Choose Instrument") for the
    // request's track, at anchor (screen) or centred; true on OK, the choice then in request.
    bool ChooseInstrument (TTrackRequest& request, bool insert, const juce::Point<int>* anchor);
    // Chooses an instrument for one track voice (-1 the track) and applies it as one undo step.
    bool ChooseTrackInstrument (int track, int voice, const juce::Point<int>* anchor);
    // "Change Track's Instrument" on the main score with the request (one undo step).
    void ChangeTrackInstrument (const TTrackRequest& request);
    // "Insert Track": one track, or number - 29999 of a multi-part instrument (at most 128
    // tracks in all), at the request's track (after it with insertAfter), set up with its
    // device, channel and instrument, as one undo step. Returns the tracks inserted.
    int InsertTracks (const TTrackRequest& request);
    // "Duplicate Track Above/Below": a track of the same instrument and device set-up next to
    // `track`, taking all its settings (names, staff, voices, playback tables), without its
    // music. Returns the new track's index, -1 when none was made.
    int DuplicateTrack (int track, bool below);
    // Asks, then deletes the current track; nothing in a linked part score.
    void DeleteTrack();
    // "Delete Track" without asking; false when there is no such track or the task failed.
    bool DeleteTrackAt (int track);
    // Applies a "Patches" preset (UTF-8 XML) to the tracks from firstTrack on: inserted there
    // (after it with after; at most up to 128 tracks) or, with replace, over the existing
    // ones; one undo step "Change Track's Instrument". False when the text is no preset or a
    // patch cannot be read (then nothing is changed).
    bool RemapSounds (int firstTrack, const char* presetXml, bool replace, bool after);
    // Connects every track's mixer bus to its instrument, or routes it by device.
    void RebuildTrackRouting();
    // Edits library definition index (-1: a new one) in the expression dialog next to anchor;
    // the definition's new index, index - 1 after a delete, -1 on cancel. Saves the user file.
    int EditExpressionDef (juce::Component* anchor, int index);

    // ---- music font and chord-symbol options (CDocManagerOptions.cpp)
    void SetMusicFontSet (int family);
    void RefreshLayoutPanels();
    bool GetReplaceOmit();
    void SetReplaceOmit (bool b);
    bool GetShowGuitarFrames();
    void SetShowGuitarFrames (bool b);
    bool GetChordBassBelow();
    void SetChordBassBelow (bool b);
    bool GetLargeChords();
    void SetLargeChords (bool b);
    bool GetSolidBarre();
    void SetSolidBarre (bool b);
    bool GetShowLegend();
    void SetShowLegend (bool b);
    bool GetNashville();
    int GetChordBelowStyle();
    void SetChordBelowStyle (int v);
    bool GetChordHalfDim();
    void SetChordHalfDim (bool b);
    bool GetOmitMaj7();
    void SetOmitMaj7 (bool b);
    bool GetOmitSus4();
    void SetOmitSus4 (bool b);
    bool GetGrooveSymbols();
    void SetGrooveSymbols (bool b);
    // Per chord kind 0-5 (major, minor, major7, sus, aug, alterations); 0, 0 and 90 without a score.
    int GetChordSpelling (int kind);
    void SetChordSpelling (int kind, int v);
    int GetChordBaseline (int kind);
    void SetChordBaseline (int kind, int v);
    int GetChordScale (int kind);
    void SetChordScale (int kind, int v);
    // Index 0 alterations, 1 modifiers, 2 major7th; 0 without a score.
    int GetChordParentheses (int index);
    void SetChordParentheses (int index, int v);
    TFontInfo GetGuitarFont();
    void SetGuitarFont (const TFontInfo& f);
    TFontInfo GetGuitarFretFont();
    void SetGuitarFretFont (const TFontInfo& f);
    // Reads every option of the shown score into the caches (the score's activation).
    void LoadChordOptions();
    // Keeps the score's replaceOmit, showFrames, bassBelow, largeChords and belowStyle as the
    // values answered while no score is open.
    void KeepChordOptions (const CScore& score) override;

    // The clock of nudge series in milliseconds (the wall clock when empty).
    std::function<int64_t()> m_nudgeClock;

    // ---- choosers and progress windows the model asks for, through the modal seam
    // (CDocManagerHost.cpp)
    juce::File ChooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                           bool saving) override;
    int ChooseFromMenu (const juce::StringArray& names) override;
    void BeginProgress (const juce::String& title) override;
    bool ShowProgress (const juce::String& title, double value, int ms) override;
    void EndProgress() override;
    // Gives the open windows the theme's colours.
    void ThemeChanged (const TTheme& theme) override;

private:
    // Selection condition of a command row on the shown score (recounting the selection).
    bool ConditionHolds (int condition);
    // The row's task begun on the shown score, or null when its condition fails.
    CCruise* BuildTask (const TCommandRow& row, int id, int param, const juce::String& undoName = {}, const THitInfo* hit = nullptr);
    // Builds and runs the row's task; false when there is no row or its condition fails.
    bool RunCommandRow (const TCommandRow* row, int id, int param, const juce::String& undoName = {}, const THitInfo* hit = nullptr);
    void ShowAlert (int icon, const juce::String& title, const juce::String& message);
    void MarkModified (CScore* score);
    void Nudge (int id, int param);
    // The timer's re-pitch step: a complete chord from the MIDI input re-pitches the selected
    // notes; true when it ran.
    bool RedoPitchesFromMidi (CScore& score);
    void DuplicateItem (TScoreCursor& cursor, int result);
    // Edit Enclosure: the enclosure choice `result` of the item menu on the menu's item and every
    // selected text, page text and expression, as one undo step.
    void EditEnclosure (TScoreCursor& cursor, int result);
    // The item menu's "Change pitch to" on a percussion track: the clicked note joins the
    // selection when none of its heads is in it.
    void AddDrumPitchMenu (juce::PopupMenu& menu, CScore& score, const CTrack& track, TScoreCursor& cursor);
    void LockMeasures (bool lock);

    std::vector<std::unique_ptr<CScore>> m_scores; // in opening order
    std::unique_ptr<CBackupWriter> m_backups;     // automatic backups, written off the message thread
    std::unique_ptr<CScore> m_preview;             // the new-score dialog's preview, outside the list
    int m_activeIndex = -1;
    int64_t m_lastNudgeMs = 0;
    CScoreTask* m_nudgeTask = nullptr; // the task of the running nudge series
    RepaintSpy m_repaintSpy;
    int m_copiesBeforeFailure = -1;
    struct TCaretPos
    {
        int track = -1, staffRow = 0, bar = -1, slot = 0;
        bool operator== (const TCaretPos&) const = default;
    };
    TCaretPos m_caret; // the last drawn caret position
    // In the order they registered (juce::ListenerList would call the last first); one removed
    // during a call is not told after its removal.
    std::vector<CCursorListener*> m_cursorListeners;
    template <typename Tell>
    void TellCursorListeners (Tell tell)
    {
        const std::vector<CCursorListener*> listeners = m_cursorListeners;
        for (CCursorListener* l : listeners)
            if (std::find (m_cursorListeners.begin(), m_cursorListeners.end(), l) != m_cursorListeners.end())
                tell (*l);
    }
};

extern CDocManager gDocManager;
extern int32_t gLastCommand; // last command that ran a task; -1 none
