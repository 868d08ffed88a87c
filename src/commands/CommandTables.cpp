/*
 * Maps command ids to the edit tasks they build, as constant rows searched by id range. Each row
 * array is wrapped with its length in a TCommandTable; Find picks the row for an id, and the row's
 * Cmd and Param then work out the two task values from the id, the caller's parameter and the
 * tool. Nothing here builds or runs a task: condition and flags are data for the code that does.
 * No id falls in two rows, within a table or across tables, so neither row order nor table order
 * affects the result; a new range has to keep that true.
 */
#include "commands/CommandTables.h"
#include <iterator>

namespace
{
using R = TCommandRow;
constexpr auto I = R::kId, F = R::kFixed, M = R::kIdMinus, P = R::kCaller, T = R::kToolMinus;
// The condition column, from loosest to strictest. S is content with any selected item, while N
// needs a note or rest among them: the flip rows use S, but the stem rows use N.
constexpr auto A = R::kAlways, S = R::kSelection, N = R::kNotes;
// Bits for the flags column, 0 meaning neither. They are separate bits, so a row that needs both
// can hold ND | UA.
constexpr uint8_t ND = R::kNoDeselect, UA = R::kUpdateAll;

// id range, task class, undo name, cmd, param, condition, flags
const TCommandRow kDispatchRows[] = {
    { 13057, 13057, "CEditBarreTask", "Edit Barre", I, 0, P, 0, A, 0 },
    { 13058, 13058, "CEditPlaybackTask", "Edit Playback", I, 0, P, 0, A, 0 },
    { 13059, 13059, "CDynamicTask", "Edit Dynamic", I, 0, P, 0, A, 0 },
    { 13060, 13060, "CEndingTask", "Set Ending", I, 0, P, 0, A, 0 },
    { 13061, 13061, "CEditExprTask", "Edit Expression", I, 0, P, 0, A, 0 },
    { 13062, 13062, "CEditGlissTask", "Edit Glissando", I, 0, P, 0, A, 0 },
    { 13063, 13063, "CEditPlaybackTask", "Edit Playback", I, 0, P, 0, A, 0 },
    { 13065, 13065, "CHairpinTask", "Edit Hairpin", I, 0, P, 0, A, 0 },
    { 13066, 13066, "CHarpTask", "Edit Harp Pedal", I, 0, P, 0, A, 0 },
    { 13069, 13069, "CEditRepeatTask", "Edit Repeat", I, 0, P, 0, A, 0 },
    { 13072, 13072, "CEditPlaybackTask", "Edit Playback", I, 0, P, 0, A, 0 },
    { 13073, 13073, "CEditTupletTask", "Edit Tuplet", I, 0, P, 0, A, 0 },
    { 13074, 13074, "CEditPlaybackTask", "Edit Playback", I, 0, P, 0, A, 0 },
    { 13312, 13312, "CBreakBarlineTask", "Break Barline", I, 0, P, 0, A, 0 },
    { 13315, 13315, "CEraseBarTask", "Delete Measure Item", I, 0, P, 0, A, 0 },
    { 13316, 13316, "CEraseBracketTask", "Delete Bracket", I, 0, P, 0, A, 0 },
    { 13317, 13317, "CEraseBarTask", "Delete Ending", I, 0, P, 0, A, 0 },
    { 13318, 13318, "CEraseTask", "Delete Items", I, 0, P, 0, A, 0 },
    { 13319, 13319, "CScaleItemTask", "Scale Item", I, 0, P, 0, A, 0 },
    { 13321, 13321, "CAddEndingTask", "First Ending", I, 0, P, 0, A, 0 },
    { 13344, 13353, "CBarlineTask", "Insert Bar Line", I, 0, P, 0, A, 0 },
    { 13582, 13582, "CDrumTask", "Add Drum Mark", I, 0, F, 0, A, 0 },
    { 13584, 13590, "CDrumTask", "Add Drum Mark", I, 0, F, 0, A, 0 },
    { 13591, 13611, "CPenTask", "Pen Task", I, 0, P, 0, S, ND },
    // 13613 chooses between "Add Bend" and "Add Mark" by the tool (the dispatcher)
    { 13615, 13617, "CNoteHeadTask", "Set Note Head", I, 0, T, 0, A, ND },
    { 13619, 13619, "CFlipTransposeTask", "Show Tracks Transposed", T, 16, F, 0, A, 0 },
    { 13621, 13622, "CAddExprTask", "Add Expression", I, 0, P, 0, A, 0 },
    { 13623, 13623, "CChangeDrumPitchTask", "Change Note Pitch", I, 0, P, 0, A, 0 },
    { 20992, 21504, "CAddMarkTask", "Add Mark", I, 0, F, 0, A, 0 },
};

// Several rows share a task class and are told apart by their values. The paste rows carry a fixed
// parameter as the mode: 0 for both plain pastes, 1 for merge, 2 for cue and 3 for special; the
// caller's parameter is not used there. Cut and Clear both build CDeleteTask and differ by the id
// passed as command. Every row here has condition A, so an empty selection does not rule a command
// out at this level. The last row's ids lie outside the Edit menu block, so the table cannot be
// chosen by block alone.
const TCommandRow kEditRows[] = {
    { 8464, 8464, "CDeleteTask", "Cut Items", I, 0, P, 0, A, 0 },
    { 8466, 8466, "CPasteTask", "Paste", I, 0, F, 0, A, 0 },
    { 8467, 8467, "CDeleteTask", "Clear Items", I, 0, P, 0, A, 0 },
    { 8468, 8468, "CPasteTask", "Paste", I, 0, F, 0, A, 0 },
    { 8480, 8480, "CPasteTask", "Merge", I, 0, F, 1, A, 0 },
    { 8481, 8481, "CPasteTask", "Paste as cue", I, 0, F, 2, A, 0 },
    { 8482, 8482, "CPasteTask", "Paste Special", I, 0, F, 3, A, 0 },
    { 8544, 8544, "CVisibleTask", "Make Visible", I, 0, F, 0, A, UA },
    { 8545, 8545, "CVisibleTask", "Make Invisible", I, 0, F, 0, A, UA },
    { 8546, 8546, "CColorTask", "Set Color", I, 0, F, 0, A, 0 },
    { 8547, 8547, "CScaleItemTask", "Scale Items", I, 0, P, 0, A, 0 },
    { 8560, 8560, "CMuteTask", "Disable Playback", I, 0, F, 0, A, 0 },
    { 8561, 8561, "CMuteTask", "Enable Playback", I, 0, F, 0, A, 0 },
    { 8562, 8562, "COffsetTimeTask", "Edit Playback Time", I, 0, F, 0, A, 0 },
    { 8563, 8563, "CModifyCtrlTask", "Modify Controller", I, 0, F, 0, A, 0 },
    { 8565, 8565, "CModifyHairpinsTask", "Match Hairpin Values", I, 0, F, 0, A, 0 },
    { 8592, 8595, "CNudgeTask", "Nudge", I, 0, P, 0, A, ND },
    { 13376, 13377, "CNudgeTask", "Nudge", I, 0, P, 0, A, ND },
};

// The page rows pass a fixed 1 and the next three a fixed 0, whatever the caller gave; the last
// two hand the caller's parameter on. Increase and Decrease Systems build the same task, which can
// tell them apart by the id in cmd.
const TCommandRow kScoreRows[] = {
    { 8704, 8704, "CInsertPageTask", "Insert Page", I, 0, F, 1, A, 0 },
    { 8705, 8705, "CDeletePageTask", "Delete Page", I, 0, F, 1, A, 0 },
    { 8706, 8706, "CInsertPageTask", "Insert Blank Page", I, 0, F, 1, A, 0 },
    { 8720, 8720, "CWrapLineTask", "Increase Systems", I, 0, F, 0, A, 0 },
    { 8721, 8721, "CWrapLineTask", "Decrease Systems", I, 0, F, 0, A, 0 },
    { 8722, 8722, "COptimizeTask", "Hide/Show Staves", I, 0, F, 0, A, 0 },
    { 8736, 8736, "CRespaceStavesTask", "Respace Staves", I, 0, P, 0, A, 0 },
    { 8737, 8737, "CRecalcLayoutTask", "Recalc Layout", I, 0, P, 0, A, 0 },
};

// The last row covers ten ids with one entry. As cmd is the id itself, 8995 reaches the task as
// 8995 with parameter 0, and the task has to derive the chosen set from that.
const TCommandRow kTracksRows[] = {
    { 8962, 8962, "CRemapSoundsTask", "Remap Track Playback", I, 0, P, 0, A, UA },
    { 8963, 8963, "CExplodeTask", "Explode Track", I, 0, P, 0, A, UA },
    { 8964, 8964, "CTrackSetTask", "Track Set", I, 0, F, 0, A, 0 },
    { 8965, 8965, "CInstrumentChangeTask", "Instrument Change", I, 0, P, 0, A, UA },
    { 8992, 9001, "CApplyTrackSetTask", "Track Set", I, 0, F, 0, A, 0 },
};

// Some tasks have two ids, one in the Measures block and one in the 13000s: 9251 and 13067, 9252
// and 13056, 9265 and 13071. Both rows of a pair must keep the same class, undo name and flags, or
// the same edit would behave differently by where it was started. Deleting measures also goes
// through CInsertMeasureTask, with 9219 as the command that marks it.
const TCommandRow kMeasuresRows[] = {
    { 9216, 9218, "CInsertMeasureTask", "Insert Measure(s)", I, 0, P, 0, A, UA },
    { 9219, 9219, "CInsertMeasureTask", "Delete Measure(s)", I, 0, P, 0, A, UA },
    { 9221, 9222, "CWrapBarTask", "Wrap Measure", I, 0, F, 0, A, UA },
    { 9233, 9237, "CBreaksTask", "Enter Break", I, 0, P, 0, A, UA },
    { 9248, 9248, "CKeySigTask", "Set Key Signature", I, 0, P, 0, A, UA },
    { 9249, 9249, "CMeterTask", "Set Time Signature", I, 0, P, 0, A, UA },
    { 9250, 9250, "CTempoTask", "Set Tempo", I, 0, P, 0, A, UA },
    { 9251, 9251, "CEditNavigationTask", "Edit Navigation Marker", I, 0, P, 0, A, 0 },
    { 13067, 13067, "CEditNavigationTask", "Edit Navigation Marker", I, 0, P, 0, A, 0 },
    { 9252, 9252, "CBarNumberTask", "Set Measure Number", I, 0, P, 0, A, UA },
    { 13056, 13056, "CBarNumberTask", "Set Measure Number", I, 0, P, 0, A, UA },
    { 9253, 9253, "CToggleOssiaTask", "Change Ossia Above", I, 0, P, 0, A, UA },
    { 9254, 9254, "CToggleOssiaTask", "Change Ossia Below", I, 0, P, 0, A, UA },
    { 9264, 9264, "CRebarTask", "Rebar", I, 0, P, 0, A, 0 },
    { 9265, 9265, "CMultiBarTask", "Create Multi-Measure Rest", I, 0, P, 0, A, UA },
    { 13071, 13071, "CMultiBarTask", "Create Multi-Measure Rest", I, 0, P, 0, A, UA },
    { 9266, 9266, "CFillRestTask", "Fill in Rests", I, 0, F, 0, A, 0 },
    { 9267, 9267, "CJustifyTask", "Justify", I, 0, P, 0, A, UA },
    { 9268, 9268, "CHideRedundantRestTask", "Hide Redundant Rests", I, 0, F, 0, A, 0 },
    { 13320, 13320, "CHollywoodTask", "Edit Hollywood Lines", I, 0, P, 0, A, UA },
};

// "Notate As" names its kind in the undo name (the handler); 9489, 9490, 13577, 20501 and
// 20502 and the beams-only note values are decided by the handler.
const TCommandRow kNotesRows[] = {
    { 9472, 9474, "CTransposeTask", "Transpose", I, 0, P, 0, S, UA },
    { 9475, 9475, "CModifyTask", "Modify Notes", I, 0, P, 0, S, 0 },
    { 9476, 9476, "CHumanizeTask", "Humanize", I, 0, P, 0, S, 0 },
    { 9477, 9477, "CQuantizeTask", "Quantize Notes", I, 0, P, 0, S, 0 },
    { 9504, 9511, "CAddIntervalTask", "Add Interval", I, 0, P, 0, S, ND },
    { 9520, 9527, "CAddIntervalTask", "Add Interval", I, 0, P, 0, S, ND },
    { 9536, 9538, "CDeleteTask", "Delete", I, 0, P, 0, N, 0 },
    { 9556, 9556, "CDeleteTask", "Delete", F, 9537, P, 0, N, 0 },
    { 9552, 9555, "CBeamTask", "Beam", I, 0, P, 0, S, 0 },
    { 9568, 9571, "CBeamTask", "Beam", I, 0, P, 0, S, 0 },
    { 9584, 9586, "CAddTieTask", "Add Tie", I, 0, F, 0, S, 0 },
    { 9587, 9588, "CAddSlurTask", "Add Slur", I, 0, F, 0, S, 0 },
    { 9589, 9589, "CAddOttavaTask", "Edit Ottava", I, 0, P, 0, S, 0 },
    { 9590, 9591, "CGlissTask", "Add Glissando", I, 0, F, 0, S, 0 },
    { 9592, 9592, "CAddTupletTask", "Add Tuplet", I, 0, P, 0, S, 0 },
    { 9593, 9593, "CAddTupletTask", "Add Triplet", I, 0, P, 0, S, 0 },
    { 9594, 9594, "CAddTupletTask", "Add Quintuplet", I, 0, P, 0, S, 0 },
    { 9595, 9595, "CAddTupletTask", "Add Sextuplet", I, 0, P, 0, S, 0 },
    { 9596, 9596, "CAddTupletTask", "Add Septuplet", I, 0, P, 0, S, 0 },
    { 9600, 9600, "CFlipTask", "Flip Direction", I, 0, P, 0, S, ND },
    { 9604, 9604, "CFlipTask", "Flip Direction", I, 0, P, 0, S, ND },
    { 9616, 9617, "CFlipTask", "Flip Direction", I, 0, P, 0, S, ND },
    { 9621, 9621, "CFlipTask", "Flip Direction", I, 0, P, 0, S, ND },
    { 9601, 9603, "CEnharmonicTask", "Flip Accidental", I, 0, P, 0, S, ND },
    { 9605, 9605, "CEnharmonicTask", "Flip Accidental", I, 0, P, 0, S, ND },
    { 9618, 9619, "CStemTask", "Show/Hide Stem", I, 0, P, 0, N, ND },
    { 9620, 9620, "CStemTask", "Set Stem Height", I, 0, P, 0, N, ND },
    { 9632, 9633, "CNewStaffTask", "Change Staff", I, 0, P, 0, S, 0 },
    { 9634, 9635, "CMoveToStaffTask", "Change Staff", I, 0, P, 0, S, 0 },
    { 9648, 9651, "CNotateAsTask", "Notate As", I, 0, P, 0, S, 0 },
    { 9652, 9652, "CAddTupletTask", "Add Tuplet", F, 9593, P, 0, S, 0 },
    { 9653, 9656, "CNotateAsTask", "Notate As", I, 0, P, 0, S, 0 },
    { 9657, 9658, "CGraceNoteTask", "Make Grace Note", I, 0, P, 0, S, 0 },
    { 9664, 9664, "CNotateTask", "Transcribe", I, 0, P, 0, S, 0 },
    { 9665, 9665, "CNoteToRawTask", "Notes to Raw", I, 0, P, 0, S, ND },
    { 9666, 9666, "CTablatureTask", "Tablature Settings", I, 0, F, 0, A, 0 },
    { 9667, 9667, "CCapoTask", "Set Capo Position", I, 0, F, 0, A, 0 },
    { 9680, 9687, "CVoiceTask", "Set Voice", I, 0, M, 9680, S, 0 },
    { 9696, 9712, "CPlayChannelTask", "Set playback channel", I, 0, M, 9696, S, 0 },
    { 13068, 13068, "CAddOttavaTask", "Edit Ottava", I, 0, P, 0, A, 0 },
    { 13568, 13569, "CAddOttavaTask", "Edit Ottava", I, 0, P, 0, S, 0 },
    { 13075, 13082, "CGroupBeamTask", "Beam", F, 9553, M, 13074, A, 0 },
    { 13313, 13313, "CAddAccidentalTask", "Change Accidental", I, 0, P, 0, A, 0 },
    { 13314, 13314, "CAddAccidentalTask", "Delete Accidental", I, 0, F, -1, A, 0 },
    { 13570, 13572, "CAddPedalTask", "Add Pedal", M, 13570, F, 0, S, 0 },
    { 13573, 13575, "CAddGroupTask", "Add Parentheses", I, 0, P, 0, A, 0 },
    { 13579, 13581, "CAddGroupTask", "Add Parentheses", M, 13579, F, 0, A, 0 },
    { 20480, 20488, "CDurationTask", "Change Note Value", M, 20480, F, 0, S, ND },
    { 20498, 20498, "CAddDotTask", "Change Note Dot", I, 0, P, 0, S, 0 },
    { 20503, 20505, "CAddAccidentalTask", "Change Accidental", I, 0, M, 20502, S, 0 },
    { 20579, 20579, "CDurationTask", "Convert to Rest", I, 0, P, 0, S, ND },
};

// Taking the array by reference lets the compiler deduce n, so count follows when rows are added
// or removed. A plain pointer parameter would lose the length.
template <size_t n>
constexpr TCommandTable Table (const TCommandRow (&rows)[n]) { return { rows, (int) n }; }
} // namespace

// Returns a pointer into the static row array, valid for the whole run and not to be freed.
const TCommandRow* TCommandTable::Find (int id) const
{
    // Both ends of a range are included, and a single id has first equal to last. The scan is
    // linear and stops at the first match.
    for (int i = 0; i < count; ++i)
        if (id >= rows[i].first && id <= rows[i].last)
            return &rows[i];
    // Null is an ordinary result, not an error: 13613 lies in a gap between rows because the
    // dispatcher decides it, so callers must test before reading the row.
    return nullptr;
}

// A const at namespace scope is private to its source file by default; the extern declarations in
// the included header are what make these tables visible elsewhere. Their initializers are
// constant expressions, so they are filled before any start-up code runs.
const TCommandTable kDispatchCommands = Table (kDispatchRows);
const TCommandTable kEditCommands = Table (kEditRows);
const TCommandTable kScoreCommands = Table (kScoreRows);
const TCommandTable kTracksCommands = Table (kTracksRows);
const TCommandTable kMeasuresCommands = Table (kMeasuresRows);
// Two rows here stand in for another id: 9556 passes 9537 as its command, and 9652 passes 9593,
// the triplet's, under its own undo name. Code that compares the command value with the id it was
// started from must allow for that.
const TCommandTable kNotesCommands = Table (kNotesRows);

// The length 6 is repeated in the header, so a new table needs both places changed as well as its
// entry here. Raising the number alone would leave a null pointer at the end for code that walks
// the list.
const TCommandTable* const kAllCommandTables[6] = { &kDispatchCommands, &kEditCommands, &kScoreCommands,
                                                    &kTracksCommands, &kMeasuresCommands, &kNotesCommands };
