#pragma once
#include "app/Helpers.h"

class CDragTask;
class CScoreTask;
struct TTheme;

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
};

// The installed host, or the one that does nothing.
CDocumentHost& DocumentHost();
// Installs `host` (null: the one that does nothing); returns the previous one.
CDocumentHost* InstallDocumentHost (CDocumentHost* host);
