/*
 * Turns the dialog's stored choices into a running task on the active score. The dialog writes no
 * result here: the code reads gComposerSettings after it closes, which is why a repeat can skip
 * the dialog and run with the same values.
 */
#include "tasks/ComposerTools.h"
#include "commands/CurrentRecords.h"
#include "app/AppGlobals.h"
#include "dialogs/CComposerDlg.h"
#include "score/CScore.h"
#include "tasks/CInvertTask.h"
#include "tasks/CPentatonicTask.h"
#include "tasks/CReversePitchTask.h"
#include "tasks/CReverseRhythmTask.h"

TComposerSettings gComposerSettings;

// Indexed by scale, then pitch class: in the blues row D (index 2) holds 1 and becomes E flat,
// while B (index 11) holds -1 and becomes B flat.
const int gComposerScales[5][12] = {
    { 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, -1 },   // blues
    { 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, -1 },  // Dorian
    { 0, 0, 0, 0, 0, -1, -2, 0, 0, 0, -1, -2 }, // major pentatonic
    { 0, 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, -1 },  // minor pentatonic
    { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1 },   // Mixolydian
};

CCruise* CreateComposerTask (bool bRepeat)
{
    if (gActiveScore == nullptr)
        return nullptr;
    if (! bRepeat)
    {
        CComposerDlg dlg;
        dlg.CreateControls();
        // Cancelling leaves before a task is allocated.
        if (dlg.RunModal (TRANS ("Composer Tools")) <= 0)
            return nullptr;
    }
    static const char* const kNames[4] = { "Reverse Pitches", "Reverse Rhythms", "Invert Pitches", "Convert to Scale" };
    // The clamp keeps the index within kNames, so default below only ever means 3.
    const int tool = juce::jlimit (0, 3, gComposerSettings.tool);
    CCruise* task = nullptr;
    switch (tool)
    {
        case 0: task = new CReversePitchTask(); break;
        case 1: task = new CReverseRhythmTask(); break;
        case 2: task = new CInvertTask(); break;
        default: task = new CPentatonicTask(); break;
    }
    task->BeginCruise (gActiveScore, kNames[tool], tool, tool == 3 ? gComposerSettings.scale : 0);
    task->SetAutoDeselect (false);
    return task;
}
