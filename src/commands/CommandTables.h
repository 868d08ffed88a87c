#pragma once
#include <cstdint>

// The command ids that build an edit task, as data: which task class, undo name, command
// value and parameter each id yields, and when it runs. One table per dispatcher.
struct TCommandRow
{
    enum Value : uint8_t
    {
        kId,        // the id itself
        kFixed,     // the row's value
        kIdMinus,   // the id minus the row's value
        kCaller,    // the caller's parameter
        kToolMinus  // gTool minus the row's value
    };
    enum Condition : uint8_t
    {
        kAlways,    // a shown score
        kSelection, // at least one selected item
        kNotes      // at least one selected note or rest
    };
    enum Flags : uint8_t
    {
        kNoDeselect = 1, // the selection stays after the task
        kUpdateAll = 2   // the whole score is repainted afterwards
    };

    int first, last;
    const char* taskClass;
    const char* undoName;
    Value cmd;
    int cmdValue;
    Value param;
    int paramValue;
    Condition condition;
    uint8_t flags;

    int Cmd (int id, int callerParam, int tool) const { return Resolve (cmd, cmdValue, id, callerParam, tool); }
    int Param (int id, int callerParam, int tool) const { return Resolve (param, paramValue, id, callerParam, tool); }

    static int Resolve (Value kind, int value, int id, int callerParam, int tool)
    {
        switch (kind)
        {
            case kId: return id;
            case kFixed: return value;
            case kIdMinus: return id - value;
            case kCaller: return callerParam;
            case kToolMinus: return tool - value;
        }
        return 0;
    }
};

struct TCommandTable
{
    const TCommandRow* rows;
    int count;
    // The row of an id, or null.
    const TCommandRow* Find (int id) const;
};

// Item editing, erasing, marks and palettes (the document layer's own ids).
extern const TCommandTable kDispatchCommands;
extern const TCommandTable kEditCommands;
extern const TCommandTable kScoreCommands;
extern const TCommandTable kTracksCommands;
extern const TCommandTable kMeasuresCommands;
// The Notes menu block, the item-mark ids and the note values.
extern const TCommandTable kNotesCommands;

// Every table, for walking all rows.
extern const TCommandTable* const kAllCommandTables[6];
