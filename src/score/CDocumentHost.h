#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/Helpers.h"
#include "score/TUpdateRec.h"

class CDragTask;
class CScore;
class CScoreTask;

// What the score model asks of the document layer above it: repaints, commands, the
// current edit, messages. The model includes no window, command or task header; the
// document manager implements this and installs itself at start. With nothing installed
// (the model's own tests, the measuring tools) every call does nothing and answers the
// value a score with no document around it would have.
class CDocumentHost
{
public:
    virtual ~CDocumentHost() = default;

    // ---- repaints
    virtual void Repaint (bool linearViews) {}
    virtual void AddUpdateRect (const TRect& r, int page) {}

    // ---- commands: an item's edit is the command its document runs for it
    virtual void DoCommand (int id, int param) {}

    // ---- edit tasks, made by class name ("CDragPedalTask"); null when there is no such task
    // or no document layer. The caller owns the task.
    virtual CDragTask* NewDragTask (const char* className) { return nullptr; }
    virtual CScoreTask* NewTask (const char* className) { return nullptr; }

    // ---- score: the document around a score
    // The open scores, in the document manager's order; none without a document layer.
    virtual int GetNumScores() const { return 0; }
    virtual CScore* GetScore (int index) const { return nullptr; }
    // Makes `score` (a main or a part score) the shown and edited one.
    virtual void SetActiveScore (CScore* score) {}
    // The main view and its page view take up, show again or let go of a score.
    virtual void BindScoreToMainView (CScore* score) {}
    virtual void ForgetScoreInMainView (CScore* score) {}
    // The page view shows `score` again after a relayout and the bar slider follows; false
    // when there is no page view.
    virtual bool ShowInPageView (CScore* score) { return false; }
    virtual void ShowBarOnSlider (int bar) {}
    // The page view alone (ScrollToPosition also moves the track view).
    virtual void ScrollPageView (int track, int bar, int staffRow, int slot) {}
    virtual void ScrollToPosition (int track, int bar, int position, int tick) {}
    virtual void RepaintRects (const TRepaintRec* list, int count) {}
    // The mixer shows the tracks' settings afresh.
    virtual void RebuildMixer() {}
    // Clears the shown score's selection; true when something was selected.
    virtual bool DeselectAll() { return false; }
    // The voice notes are entered in: the shown score's cursor voice.
    virtual int GetCurrentVoice() const { return 0; }
    // The chord-symbol options of the score become those the chord tools use.
    virtual void KeepChordOptions (const CScore& score) {}
    // The palettes' arrangement kept with a score; saving answers false when there are no
    // palettes to save.
    virtual void LoadPaletteLayout (const juce::XmlElement& layout) {}
    virtual bool SavePaletteLayout (juce::XmlElement& layout) { return false; }
    // What the palettes have chosen that a note entered or drawn takes; the start values
    // without palettes.
    struct TEntryTools
    {
        int dots = 0;             // 0-3
        int tupletTop = 0;        // 0: no tuplet
        int tupletBottom = 0;
        int accidental = 0;       // 0 none, 1 sharp, 2 flat, 3 natural, 4 double sharp, 5 double flat
        bool cautionary = false;  // the accidental is a cautionary one
        int insertController = -1; // -1 symbols, else the controller number the pencil draws
    };
    virtual TEntryTools GetEntryTools() const { return {}; }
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
};

// The installed host, or the one that does nothing.
CDocumentHost& DocumentHost();
// Installs `host` (null: the one that does nothing); returns the previous one.
CDocumentHost* InstallDocumentHost (CDocumentHost* host);
