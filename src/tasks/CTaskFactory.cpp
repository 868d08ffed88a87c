/*
 * Turns a class name into a newly allocated task by way of three constant tables, whose rows pair
 * a name with a function that makes that class. The three creating functions differ only in the
 * table they pass to CreateFrom, which has Find walk the rows and then calls the maker of the row
 * found. IsBuilt stops after the Find step, so it answers without constructing a task. Nothing
 * here changes at run time, so the functions can be called in any order. A new class needs its
 * header included above and a row placed before the null row of the right table.
 */
#include "tasks/CTaskFactory.h"
#include <cstring>
#include "tasks/CAddAccidentalTask.h"
#include "tasks/CAddBendTask.h"
#include "tasks/CAddDotTask.h"
#include "tasks/CAddEndingTask.h"
#include "tasks/CAddExprTask.h"
#include "tasks/CAddGroupTask.h"
#include "tasks/CAddIntervalTask.h"
#include "tasks/CAddPedalTask.h"
#include "tasks/CAddSlurTask.h"
#include "tasks/CAddTieTask.h"
#include "tasks/CBarlineTask.h"
#include "tasks/CBreakBarlineTask.h"
#include "tasks/CEraseTask.h"
#include "tasks/CDeleteTask.h"
#include "tasks/CEnharmonicTask.h"
#include "tasks/CExplodeTask.h"
#include "tasks/CBreaksTask.h"
#include "tasks/CDeletePageTask.h"
#include "tasks/CInsertPageTask.h"
#include "tasks/CJustifyTask.h"
#include "tasks/CRecalcLayoutTask.h"
#include "tasks/CRespaceStavesTask.h"
#include "tasks/CFillRestTask.h"
#include "tasks/CHideRedundantRestTask.h"
#include "tasks/CInsertMeasureTask.h"
#include "tasks/CKeySigTask.h"
#include "tasks/CHollywoodTask.h"
#include "tasks/CMeterTask.h"
#include "tasks/CTempoTask.h"
#include "tasks/CToggleOssiaTask.h"
#include "tasks/CWrapBarTask.h"
#include "tasks/CWrapLineTask.h"
#include "tasks/CInstrumentChangeTask.h"
#include "tasks/CMoveTask.h"
#include "tasks/CNewPitchTask.h"
#include "tasks/CPasteTask.h"
#include "tasks/CRebarTask.h"
#include "tasks/CMultiBarTask.h"
#include "tasks/CBarNumberTask.h"
#include "tasks/CCapoTask.h"
#include "tasks/CEditBarreTask.h"
#include "tasks/CTablatureTask.h"
#include "tasks/CRemapSoundsTask.h"
// rhythm, tuplets, stems, grace notes, voices
#include "tasks/CAddTupletTask.h"
#include "tasks/CBeamTask.h"
#include "tasks/CChangeDrumPitchTask.h"
#include "tasks/CColorTask.h"
#include "tasks/CDurationTask.h"
#include "tasks/CEditTupletTask.h"
#include "tasks/CFlipTask.h"
#include "tasks/CGlissTask.h"
#include "tasks/CGraceNoteTask.h"
#include "tasks/CGroupBeamTask.h"
#include "tasks/CMuteTask.h"
#include "tasks/CPlayChannelTask.h"
#include "tasks/CVisibleTask.h"
#include "tasks/CVoiceTask.h"
// marks, transposition and the other Notes and Edit commands
#include "tasks/CAddMarkTask.h"
#include "tasks/CAddOttavaTask.h"
#include "tasks/CDrumTask.h"
#include "tasks/CEraseBarTask.h"
#include "tasks/CEraseBracketTask.h"
#include "tasks/CFlipTransposeTask.h"
#include "tasks/CHumanizeTask.h"
#include "tasks/CModifyCtrlTask.h"
#include "tasks/CModifyHairpinsTask.h"
#include "tasks/CModifyTask.h"
#include "tasks/CNoteHeadTask.h"
#include "tasks/COffsetTimeTask.h"
#include "tasks/CPenTask.h"
#include "tasks/CQuantizeTask.h"
#include "tasks/CScaleItemTask.h"
#include "tasks/CStemTask.h"
#include "tasks/CNudgeTask.h"
#include "tasks/CMoveToStaffTask.h"
#include "tasks/CNewStaffTask.h"
#include "tasks/CNotateTask.h"
#include "tasks/CNoteToRawTask.h"
#include "tasks/CNotateAsTask.h"
#include "tasks/CTransposeTask.h"
// item dialogs
#include "tasks/CDynamicTask.h"
#include "tasks/CHairpinTask.h"
#include "tasks/CEditNavigationTask.h"
#include "tasks/CEditRepeatTask.h"
#include "tasks/CEndingTask.h"
#include "tasks/CHarpTask.h"
#include "tasks/CApplyTrackSetTask.h"
#include "tasks/COptimizeTask.h"
#include "tasks/CEditPlaybackTask.h"
#include "tasks/CEditExprTask.h"
#include "tasks/CEditGlissTask.h"

// the tasks the model asks for by name: drags and plain edits
#include "tasks/CDeletePartTask.h"
#include "tasks/CDragAccTask.h"
#include "tasks/CDragBeamTask.h"
#include "tasks/CDragBeatChartTask.h"
#include "tasks/CDragEndingTask.h"
#include "tasks/CDragLoopTask.h"
#include "tasks/CDragMarkTask.h"
#include "tasks/CDragNoteTask.h"
#include "tasks/CDragPedalTask.h"
#include "tasks/CDragStemTask.h"
#include "tasks/CDragTask.h"

namespace
{
// Base is the type the maker returns, so each table is tied to one family of tasks and a row made
// for another family does not compile. It stays a plain aggregate so that the tables can be
// brace-initialised as constexpr.
template <class Base>
struct TTaskClass
{
    // Compared character by character with case counting, so it must be spelled exactly as the
    // callers ask for it. Null marks the end of the table, so no real row may leave it null.
    const char* name;
    // Null only in the end row. Find never returns that row, which is why CreateFrom can call this
    // without testing it.
    Base* (*make)();
};

// Gives each class a plain function whose address fits the table's maker field. Returning T* as
// Base* compiles only when T derives from Base, so a class put in the wrong table is caught at
// build time. T must also have a default constructor. Base defaults to CCruise, which lets the
// rows of kTaskClasses name the class alone; the drag and edit rows must give both arguments,
// because a function returning CCruise* does not fit a field that returns CDragTask* or
// CScoreTask*.
template <typename T, class Base = CCruise>
Base* Make() { return new T(); }

// One row per task class the dispatch tables name.

constexpr TTaskClass<CCruise> kTaskClasses[] = {
    { "CAddAccidentalTask", &Make<CAddAccidentalTask> },
    { "CAddBendTask", &Make<CAddBendTask> },
    { "CAddDotTask", &Make<CAddDotTask> },
    { "CAddEndingTask", &Make<CAddEndingTask> },
    { "CAddExprTask", &Make<CAddExprTask> },
    { "CAddGroupTask", &Make<CAddGroupTask> },
    { "CAddIntervalTask", &Make<CAddIntervalTask> },
    { "CAddPedalTask", &Make<CAddPedalTask> },
    { "CAddSlurTask", &Make<CAddSlurTask> },
    { "CAddTieTask", &Make<CAddTieTask> },
    { "CBarlineTask", &Make<CBarlineTask> },
    { "CBreakBarlineTask", &Make<CBreakBarlineTask> },
    { "CDeleteTask", &Make<CDeleteTask> },
    { "CEnharmonicTask", &Make<CEnharmonicTask> },
    { "CEraseTask", &Make<CEraseTask> },
    { "CMoveTask", &Make<CMoveTask> },
    { "CNewPitchTask", &Make<CNewPitchTask> },
    { "CPasteTask", &Make<CPasteTask> },
    // rhythm, tuplets, stems, grace notes, voices
    { "CAddTupletTask", &Make<CAddTupletTask> },
    { "CBeamTask", &Make<CBeamTask> },
    { "CChangeDrumPitchTask", &Make<CChangeDrumPitchTask> },
    { "CColorTask", &Make<CColorTask> },
    { "CDurationTask", &Make<CDurationTask> },
    { "CEditTupletTask", &Make<CEditTupletTask> },
    { "CFlipTask", &Make<CFlipTask> },
    { "CGlissTask", &Make<CGlissTask> },
    { "CGraceNoteTask", &Make<CGraceNoteTask> },
    { "CGroupBeamTask", &Make<CGroupBeamTask> },
    { "CMuteTask", &Make<CMuteTask> },
    { "CPlayChannelTask", &Make<CPlayChannelTask> },
    { "CVisibleTask", &Make<CVisibleTask> },
    { "CVoiceTask", &Make<CVoiceTask> },
    // tracks
    { "CExplodeTask", &Make<CExplodeTask> },
    { "CInstrumentChangeTask", &Make<CInstrumentChangeTask> },
    { "CRemapSoundsTask", &Make<CRemapSoundsTask> },
    // score structure
    { "CBreaksTask", &Make<CBreaksTask> },
    { "CDeletePageTask", &Make<CDeletePageTask> },
    { "CInsertPageTask", &Make<CInsertPageTask> },
    { "CJustifyTask", &Make<CJustifyTask> },
    { "CRecalcLayoutTask", &Make<CRecalcLayoutTask> },
    { "CRespaceStavesTask", &Make<CRespaceStavesTask> },
    { "CFillRestTask", &Make<CFillRestTask> },
    { "CHideRedundantRestTask", &Make<CHideRedundantRestTask> },
    { "CHollywoodTask", &Make<CHollywoodTask> },
    { "CInsertMeasureTask", &Make<CInsertMeasureTask> },
    { "CRebarTask", &Make<CRebarTask> },
    { "CMultiBarTask", &Make<CMultiBarTask> },
    { "CBarNumberTask", &Make<CBarNumberTask> },
    // guitar
    { "CCapoTask", &Make<CCapoTask> },
    { "CEditBarreTask", &Make<CEditBarreTask> },
    { "CTablatureTask", &Make<CTablatureTask> },
    { "CKeySigTask", &Make<CKeySigTask> },
    { "CMeterTask", &Make<CMeterTask> },
    { "CTempoTask", &Make<CTempoTask> },
    { "CToggleOssiaTask", &Make<CToggleOssiaTask> },
    { "CWrapBarTask", &Make<CWrapBarTask> },
    { "CWrapLineTask", &Make<CWrapLineTask> },
    // marks, transposition and the other Notes and Edit commands
    { "CAddMarkTask", &Make<CAddMarkTask> },
    { "CAddOttavaTask", &Make<CAddOttavaTask> },
    { "CDrumTask", &Make<CDrumTask> },
    { "CEraseBarTask", &Make<CEraseBarTask> },
    { "CEraseBracketTask", &Make<CEraseBracketTask> },
    { "CHumanizeTask", &Make<CHumanizeTask> },
    { "CModifyCtrlTask", &Make<CModifyCtrlTask> },
    { "CModifyHairpinsTask", &Make<CModifyHairpinsTask> },
    { "CModifyTask", &Make<CModifyTask> },
    { "CNoteHeadTask", &Make<CNoteHeadTask> },
    { "COffsetTimeTask", &Make<COffsetTimeTask> },
    { "CPenTask", &Make<CPenTask> },
    { "CQuantizeTask", &Make<CQuantizeTask> },
    { "CScaleItemTask", &Make<CScaleItemTask> },
    { "CStemTask", &Make<CStemTask> },
    { "CFlipTransposeTask", &Make<CFlipTransposeTask> },
    { "CNudgeTask", &Make<CNudgeTask> },
    { "CMoveToStaffTask", &Make<CMoveToStaffTask> },
    { "CNewStaffTask", &Make<CNewStaffTask> },
    { "CNotateTask", &Make<CNotateTask> },
    { "CNoteToRawTask", &Make<CNoteToRawTask> },
    { "CNotateAsTask", &Make<CNotateAsTask> },
    { "CTransposeTask", &Make<CTransposeTask> },
    // item dialogs
    { "CDynamicTask", &Make<CDynamicTask> },
    { "CHairpinTask", &Make<CHairpinTask> },
    { "CEditNavigationTask", &Make<CEditNavigationTask> },
    { "CEditRepeatTask", &Make<CEditRepeatTask> },
    { "CEndingTask", &Make<CEndingTask> },
    { "CHarpTask", &Make<CHarpTask> },
    { "COptimizeTask", &Make<COptimizeTask> },
    { "CTrackSetTask", &Make<CTrackSetTask> },
    { "CApplyTrackSetTask", &Make<CApplyTrackSetTask> },
    { "CEditPlaybackTask", &Make<CEditPlaybackTask> },
    { "CEditExprTask", &Make<CEditExprTask> },
    { "CEditGlissTask", &Make<CEditGlissTask> },
    { nullptr, nullptr } // end
};

// The drag tasks of the item table (commands/ItemTables.cpp), by class name.
constexpr TTaskClass<CDragTask> kDragClasses[] = {
    { "CDragTask", &Make<CDragTask, CDragTask> },
    { "CDragAccTask", &Make<CDragAccTask, CDragTask> },
    { "CDragBeamTask", &Make<CDragBeamTask, CDragTask> },
    { "CDragBeatChartTask", &Make<CDragBeatChartTask, CDragTask> },
    { "CDragEndingTask", &Make<CDragEndingTask, CDragTask> },
    { "CDragLoopTask", &Make<CDragLoopTask, CDragTask> },
    { "CDragMarkTask", &Make<CDragMarkTask, CDragTask> },
    { "CDragNoteTask", &Make<CDragNoteTask, CDragTask> },
    { "CDragPedalTask", &Make<CDragPedalTask, CDragTask> },
    { "CDragStemTask", &Make<CDragStemTask, CDragTask> },
    { nullptr, nullptr } // end
};

// The plain edits the model opens by class name.
constexpr TTaskClass<CScoreTask> kEditClasses[] = {
    { "CScoreTask", &Make<CScoreTask, CScoreTask> },
    { "CDeletePartTask", &Make<CDeletePartTask, CScoreTask> },
    { nullptr, nullptr } // end
};

// Searches from the top and returns a pointer to the first matching row. The row lies in the
// constant table itself, so the pointer stays good and nobody frees it. A second row with the same
// name would never be reached. No length is passed: the table must end with the null row, or the
// walk would run past its end.
template <class Base>
const TTaskClass<Base>* Find (const TTaskClass<Base>* table, const char* className)
{
    // Both null tests come before strcmp, which must not be given a null pointer: a null className
    // ends the loop before the first comparison, and a null name ends it at the last row. Looking
    // for "CDeletePartTask" in kEditClasses, for example, compares "CScoreTask" first, then
    // matches on the second row.
    for (const TTaskClass<Base>* c = table; className != nullptr && c->name != nullptr; ++c)
        if (std::strcmp (c->name, className) == 0)
            return c;
    // Reached for a null className as well as for a name that this table lacks, so the callers
    // cannot tell the two apart.
    return nullptr;
}

// Base is deduced from the table, so the result has the family's own type without a cast:
// kDragClasses gives a CDragTask*, kEditClasses a CScoreTask*. Every successful call makes a
// separate object, and nothing here keeps a pointer to it, so the caller has to delete it or hand
// it on to an owner.
template <class Base>
Base* CreateFrom (const TTaskClass<Base>* table, const char* className)
{
    // Looks the row up once and uses it for both the test and the call, so the maker runs only for
    // a name that was found.
    if (const TTaskClass<Base>* c = Find (table, className))
        return c->make();
    // An unknown name is reported by null and not by an exception. The result has to be tested
    // before it goes to CTaskRunner::DoTask, which calls DoDialog on it at once.
    return nullptr;
}
} // namespace

// Knows the rows of kTaskClasses alone: "CAddTieTask" gives a task, while "CDragNoteTask" gives
// null here and has to go through CreateDrag.
CCruise* CTaskFactory::Create (const char* className) { return CreateFrom (kTaskClasses, className); }

// The base class has a row too, so "CDragTask" gives a plain drag, while "CDragNoteTask" gives the
// derived one through the same pointer type.
CDragTask* CTaskFactory::CreateDrag (const char* className) { return CreateFrom (kDragClasses, className); }

// Covers two names, "CScoreTask" itself and "CDeletePartTask"; the names that Create knows give
// null here.
CScoreTask* CTaskFactory::CreateEdit (const char* className) { return CreateFrom (kEditClasses, className); }

// Speaks for Create only. "CDragNoteTask" and "CScoreTask" give false although CreateDrag and
// CreateEdit can make them, and a null name gives false as well.
bool CTaskFactory::IsBuilt (const char* className) { return Find (kTaskClasses, className) != nullptr; }
