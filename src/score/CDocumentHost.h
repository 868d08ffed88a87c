#pragma once
#include "app/Helpers.h"

class CDragTask;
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
};

// The installed host, or the one that does nothing.
CDocumentHost& DocumentHost();
// Installs `host` (null: the one that does nothing); returns the previous one.
CDocumentHost* InstallDocumentHost (CDocumentHost* host);
