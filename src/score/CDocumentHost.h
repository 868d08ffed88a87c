#pragma once
#include "app/Helpers.h"
#include "app/TFontInfo.h"
#include "score/TUpdateRec.h"

class CDragTask;
class CScoreTask;
class CScore;
class CRawHead;
class CText;

// ---- items: records the host answers with
// How the document shows chord symbols and guitar frames: the shown score's options, the
// values kept from the last score without one.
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
};

// What the tool panel has chosen, as far as inserting and hit-testing items reads it.
struct TToolChoice
{
    int cursorMode = 0;      // 0 select, 1 pencil, 2 eraser, 3 scale, 4 hand, 5 zoom
    int toolExtra = 0;       // the tool's extra value (a barre's or bend's kind ...)
    TFontInfo symbolFont {}; // the symbol-text tool's font and character
    uint16_t symbolChar = 0;
};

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

    // ---- items
    // The shown score's chord-symbol options (see TChordDisplay).
    virtual TChordDisplay ChordDisplay();
    // Sets the shown score's "show guitar frames" option (marks it modified).
    virtual void SetShowGuitarFrames (bool show) {}
    virtual TToolChoice CurrentTool() { return {}; }
    // Opens the page view's text editor on a text item of the shown score.
    virtual void EditTextItem (CText* text) {}
    // Runs "Edit Mark" on the mark of a note or rest hit last (gHitInfo), in its voice.
    virtual void EditMark (CScore& score, CRawHead& head) {}
    // The running edit `task` of a score (null: none) saves what an edit changes, before the
    // change, and repaints it afterwards; saves succeed without a task.
    virtual bool SaveTrkBarInTask (CScoreTask* task, int track, int bar) { return true; }
    virtual bool SaveBarInTask (CScoreTask* task, int bar) { return true; }
    virtual void AddTaskUpdate (CScoreTask* task, const TUpdateRec& rec) {}
};

// The installed host, or the one that does nothing.
CDocumentHost& DocumentHost();
// Installs `host` (null: the one that does nothing); returns the previous one.
CDocumentHost* InstallDocumentHost (CDocumentHost* host);
