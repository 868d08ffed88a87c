#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class CScore;

// What the command providers read of the program's state when asked. Computed on demand;
// a CommandStateBatch keeps the selection counts of one menu build so that the walk over
// the score's items runs once per build, not once per command.
namespace CommandState
{
bool Playing();
// Saving, auto-saving, playing or printing.
bool Busy();
// A linked part score (its main-score pointer names another score).
bool IsPart (const CScore* score);

// Counts stop at 2: the providers ask for none, one or more.
struct TSelection
{
    int selected = 0;     // every kind
    int notes = 0;        // notes and rests
    int tracks = 0;       // tracks holding selected items
    int channel = -1;     // channel byte of the first selected raw note; -1 none
    bool oneEditable = false; // exactly one item, and it is editable
};
// The selection of `score` (zeros for null).
TSelection Selection (CScore* score);

// Fills the fixed texts and keys of `id` (from the command text table) with `category`;
// flags are cleared.
void FillText (juce::ApplicationCommandInfo& info, int id, const juce::String& category);
void SetName (juce::ApplicationCommandInfo& info, const juce::String& name, const juce::String& description);
void SetFlags (juce::ApplicationCommandInfo& info, bool disabled, bool ticked = false);

// While alive, Selection() of a score is computed once.
class CommandStateBatch
{
public:
    CommandStateBatch();
    ~CommandStateBatch();
};
} // namespace CommandState
