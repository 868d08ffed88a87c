#pragma once
#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_set>
#include <vector>
#include <juce_core/juce_core.h>
#include "app/Helpers.h"
#include "app/TEngraverSettings.h"
#include "libraries/TNoteSpacing.h"
#include "score/CArray.h"
#include "score/TPartInfo.h"
#include "score/TScoreCursor.h"
#include "tasks/CTrackSnapshot.h"
#include "score/TUpdateRec.h"

class CBar;
class CItemBuffer;
class CLine;
class CLineArray;
class CPage;
class CPageArray;
class CPageItemArray;
class CScore;
class CScoreItem;
class CSelect;
class CStaff;
class CTrack;
class CTrkBar;
class CHitPoint;
struct TGroupName;

// Root of every undoable edit. Before a task changes a part of the score it saves that part
// (a track bar, a measure, the systems, the pages, the page items, the hit points, the group
// names); each part is copied once, at the first request, so the copy shows the score as it
// was before the task. Undo and redo both exchange every saved copy with the live one.
// The task also keeps what it touched as repaint entries (Update). Message thread only.
class CScoreTask
{
public:
    CScoreTask();
    virtual ~CScoreTask();
    CScoreTask (const CScoreTask&) = delete;
    CScoreTask& operator= (const CScoreTask&) = delete;

    // Makes this the score's current task under its undo name ("Cut Items") and takes the
    // score's state at this moment (cursor, counts, settings). item: used by drag tasks.
    virtual bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr);
    const juce::String& GetName() const { return m_name; }
    // The undo name given once the task knows what it does (a drag that turns out to move in
    // time, not in pitch).
    void SetName (const juce::String& name) { m_name = name; }
    CScore* GetScore() const { return m_pScore; }

    // False on an empty score and while playing or recording: the score's structure is left
    // alone then.
    bool CanEditStructure() const;
    // The options dialog; false on Cancel ends the task.
    virtual bool DoDialog() { return true; }
    // Repaints what the task touched (or the whole view, or the cursor's page).
    virtual void Update();
    bool IsUndoable() const { return m_bUndoable; }
    bool SavedOK() const { return m_bSavedOK; }
    // Exchanges every saved copy with the live record; nothing when a save failed.
    virtual void UndoRedo();
    // What undo and redo work out again after the exchange, when the task saved everything or
    // updates the whole score: the whole score (CScore::Recalc).
    virtual void RecalcAfterExchange();
    // Frees every saved copy and releases the orphan audio nodes; safe to call again.
    virtual void DiscardSaves();
    // A task run as part of another: its saves and repaint entries go to the host, which
    // alone is undone. Null: its own.
    void SaveInto (CScoreTask* host) { m_pHost = host; }
    bool IsHosted() const { return m_pHost != nullptr; }

    // ---- saves. Each returns false when the copy cannot be made. While the task runs inside
    // CScore::DoTask a failed save throws the out-of-memory error instead, before anything is
    // changed, so that the run puts back what was saved and drops the task.
    virtual bool SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar);
    virtual bool SaveTrackRange (int firstTrack, int lastTrack);
    virtual bool SaveBars (int bar1, int bar2);
    // One measure's own data and its bar-level items.
    virtual bool SaveBar (int bar);
    // One track bar with its items. A track at or past the track count (below 128) has
    // nothing to save and succeeds.
    virtual bool SaveTrkBar (int track, int bar);
    bool SaveTrkBar (CTrkBar* trkBar);
    // The track bars of the rectangle (inclusive, clamped to the score).
    virtual bool SaveTrkBars (int firstTrack, int firstBar, int lastTrack, int lastBar);
    virtual bool SaveAllTrkBars (int bar1, int bar2);
    // A system: the systems, pages, its measures and their track bars, and the two after it.
    virtual bool SaveLine (int line);
    // Before a measure's beat chart is rebuilt, which moves the items of every track in it:
    // the measure and all its track bars, or with withSystem (its system respaced after) the
    // system through SaveLine.
    bool SaveRespaced (int bar, bool withSystem);
    // Saved first, the measure's beat chart rebuilt and its system respaced (the widths undo and
    // redo lay the system out with); false when nothing was done.
    bool RespaceSystemOf (int bar);
    virtual bool SavePages();
    // The score's page items, once per task.
    virtual bool SavePageItems();
    // Before measures are appended at the score's end: undo takes the added measures (and their
    // track bars) out again, redo puts them back. The first call counts.
    void SaveBarArray();
    virtual bool SaveLines();
    // One system with its staves, for a task that changes a few systems of a long score:
    // exchanged in place at undo and redo. Once the whole system array is saved (before or
    // after), that copy holds the system as it was saved here.
    bool SaveSystem (int line);
    // Every measure and track bar, the systems and the pages; undo re-lays out the score.
    virtual bool SaveAll();
    // The whole track and measure arrays (the first call counts), for an edit that adds or
    // removes tracks or measures: undo and redo exchange the arrays whole, and once they are
    // kept no track bar or measure needs a copy of its own. Inside CScore::DoTask a copy that
    // cannot be made throws the out-of-memory error.
    bool SaveTracks();
    // Every track's own record (names, voices, staff and playback settings) without its track
    // bars, for an edit of track settings; the first call counts. Undo and redo exchange the
    // records in place, before the score is worked out again.
    bool SaveTrackRecords();
    void SaveHitPoints();
    void SaveGroupNames();
    // Clears the selected flags of the items and track bars saved one by one, so that undoing
    // an auto-deselecting task brings no selection back.
    void DeselectSaves();
    // Adds the measures of every saved copy to the score's flagged measures (CScore::FlaggedBars):
    // the task may have selected items there, and undo and redo bring back the saved flags.
    void MarkSavedBars();
    // An audio-graph node released when the task goes (-1 and repeats are ignored).
    void AddOrphanNode (int nodeId);
    // On a main score: the part-layout records of the current measure whose item is gone
    // (no live item of their kind and alteration id in the measure or the track bar) are
    // deleted, each track bar saved first.
    void DeleteOrphanPartAlters();

    // ---- repaint entries (see TUpdateRec)
    // Listed once per kind, a and b; a further rectangle for a page already listed widens
    // that page's rectangle to cover both.
    void AddUpdateRec (const TUpdateRec& rec);
    void AddTrkBarRect (CTrkBar* trkBar);
    void AddTrkBarNumRect (int track, int bar) { AddUpdateRec ({ 4, track, bar }); }
    void AddLineRect (CLine* line);
    void AddLineNumRect (int line) { AddUpdateRec ({ 2, line, 0 }); }
    void AddPageRect (const TRect& r, int page) { AddUpdateRec ({ 8, page, 0, r.x, r.y, r.w, r.h }); }
    void AddUpdateKind (int kind, int a, int b) { AddUpdateRec ({ kind, a, b }); }
    // Entries covering an item: its track bars over the measures it spans.
    void AddItemRect (CScoreItem* item, CTrkBar* trkBar);
    // For each listed item: saves its track bar (once), repaints it and, with bMark, sets its
    // rebuild mark. False when a save failed (nothing is marked then).
    bool SaveAttached (const struct TAttachedItems& list, bool bMark);
    const std::vector<TUpdateRec>& GetUpdateList() const { return m_updateList; }
    const std::vector<TRepaintRec>& GetRepaintList() const { return m_repaintList; }

    void SetUpdateAll (bool b) { m_bUpdateAll = b; }
    bool GetUpdateAll() const { return m_bUpdateAll; }
    void SetUpdatePage (bool b) { m_bUpdatePage = b; }
    void SetUndoable (bool b) { m_bUndoable = b; }
    // Whether every measure, track bar, page and system the task saved is as it was: the
    // step would undo nothing. A task that saved anything else answers no.
    bool SavedRecordsUnchanged() const;
    void SetChanged (bool b) { m_bChanged = b; }
    void SetLayoutChanged (bool b) { m_bLayoutChanged = b; }
    void SetAutoDeselect (bool b) { m_bAutoDeselect = b; }
    bool GetAutoDeselect() const { return m_bAutoDeselect; }
    // The task lays out no measure outside the systems it saves one by one (SaveSystem) and
    // changes no measure's number, time or place: when no system or page array is saved and
    // the counts stay, undo and redo relink those systems alone instead of the whole score.
    void SetSystemsInPlace (bool b) { m_bSystemsInPlace = b; }
    // Set by CScore::DoTask while the task runs: failed saves then throw.
    void SetRunning (bool b) { m_bRunning = b; }
    // True between the first UndoRedo and the second (the score holds the old state).
    bool IsUndone() const { return m_bUndone; }
    // Bytes held by the saved copies (measured for the undo list's cost).
    size_t GetSavedBytes() const;
    // A step on an undo list keeps only what its edit changed once that edit is over: at the
    // next task's first save (before that task changes anything), and at undo and redo. Until
    // then the caller may go on with the edit after pushing the step (renumbering, formatting).
    // TrimLastStep does it for the last done step of the score's list and of its main score's;
    // undo and redo call it, and so does a measurement of a list's cost.
    static void TrimLastStep (CScore& score);
    // A helper task run inside an edit under way, its saves dropped afterwards: its saves end
    // no step, since the step of that edit may still be going on.
    void RunInsideEdit() { m_bInsideEdit = true; }
    // A pushed step whose edit goes on over time (a recording take): while set it is not
    // trimmed, and a task that runs meanwhile leaves it whole.
    void SetEditUnderWay (bool b) { m_bEditUnderWay = b; }

    // Sounds part of a note or raw note (ALL_PARTS: every part in order) on the current track
    // with its velocity, without a note-off; StopNoteParts sends the same notes with velocity
    // 0. Only with the "DragNote" preference and not on a tablature track.
    void PlayNoteParts (CScoreItem* item, int part);
    void StopNoteParts (CScoreItem* item, int part);

    // The next copy of a track bar or measure fails after `copies` more succeed; -1 never.
    // Tests use it to show what a failed save does.
    static void FailCopyAfter (int copies);

    int m_nextCmd = 0;         // follow-up command of a drag task that is not undoable
    bool m_bChanged = false;
    bool m_bScrollMode = false;
    bool m_bUpdateLinear = false;
    bool m_bRefreshEngraver = false;
    int m_numTracks = 0, m_numPages = 0, m_numLines = 0, m_numBars = 0;
    int m_zoom = 100;
    int16_t m_printPct = 85;
    int16_t m_fontType = 0;
    TScoreCursor m_cursor {};
    bool m_bLeftEdge = true;
    bool m_bDoubleBarAtEnd = false;
    bool m_bSaveAll = false;
    bool m_bUpdateAll = false;
    bool m_bUpdatePage = false;
    bool m_bUndoable = true;
    bool m_bSavedOK = true;
    bool m_bExtendable = false;
    // The task works a part of the score out again by its rules and may well find it as it
    // was; CScore::DoTask then keeps it only when the document differs afterwards.
    bool m_bCompareDocument = false;
    bool m_bAutoDeselect = true;
    bool m_bLayoutChanged = false;
    // Undo and redo recalculate the systems' widths and rebuild the page view.
    bool m_bRelayoutOnUndo = false;

    // the cursor's records and numbers at Begin (the walk moves them)
    CPage* m_pPage = nullptr;
    CLine* m_pLine = nullptr;
    CBar* m_pBar = nullptr;
    CStaff* m_pStaff = nullptr;
    CTrack* m_pTrack = nullptr;
    CTrkBar* m_pTrkBar = nullptr;
    CScoreItem* m_pCurItem = nullptr;
    int m_curPage = 0, m_curLine = 0, m_curBar = 0, m_curTrack = 0, m_curStaff = 0, m_curVoice = 0;
    CScore* m_pMainScore = nullptr;
    CScoreTask* m_pCompanion = nullptr; // owned until pushed on the main score's list

protected:
    bool Fail();
    // The page the task's system is on: the view measures of the task's staff are taken there.
    CPage* GetStaffPage() const;
    // One exchange of saved copies with the score, in the order the sequence is done; the
    // reverse exchange runs the same steps in reverse order.
    void ExchangeStructure();
    void ExchangeRecords();

    CScore* m_pScore = nullptr;
    juce::String m_name;
    std::vector<TUpdateRec> m_updateList;
    std::vector<TRepaintRec> m_repaintList;

private:
    struct TSavedTrkBar
    {
        int track;
        int bar;
        CTrkBar* copy; // owned, with its own items
    };
    struct TSavedBar
    {
        int bar;
        std::vector<uint8_t> data; // the measure record from its flags up to its pointers
        CItemBuffer* items;        // owned while saved
    };
    struct TSavedSystem
    {
        int line;
        std::unique_ptr<CLine> copy;
    };
    std::vector<TSavedTrkBar> m_savedTrkBars;
    // Where each entry of m_savedTrkBars and m_updateList is, so that a step saving or repainting
    // every measure of a score does not search the lists once per measure. Made again from the
    // list whenever the sizes differ: entries are unique, and only appending adds one.
    std::unordered_set<int64_t> m_savedTrkBarKeys;
    std::map<std::tuple<int32_t, int32_t, int32_t>, size_t> m_updateIndex;
    std::vector<TSavedBar> m_savedMeasures;
    std::vector<TSavedSystem> m_savedSystems;
    std::unique_ptr<CPageArray> m_pSavedPages;
    std::unique_ptr<CLineArray> m_pSavedLines;
    std::unique_ptr<CPageItemArray> m_pSavedPageItems;
    std::unique_ptr<CSelect> m_pSavedSelection;
    std::unique_ptr<CArray<CHitPoint>> m_pSavedHitPoints;
    std::unique_ptr<std::vector<TGroupName>> m_pSavedGroupNames;
    // The main score's part list when the task began (handles cleared); exchanged on undo.
    std::unique_ptr<std::vector<TPartInfo>> m_pSavedParts;
    TEngraverSettings m_savedEngraver {};
    TNoteSpacing m_savedSpacing {};
    std::vector<int> m_orphanNodes;
    CScoreTask* m_pHost = nullptr; // not owned
    CTrackSnapshot m_tracksSaved;
    // the tracks' own data as SaveTrackRecords took them (after the edit: those it changed)
    SavedRecords::TTrackData m_savedTrackRecords;
    bool m_bTrackRecordsSaved = false;
    void ExchangeTrackRecords();
    // measures appended by the task, held while it is undone
    int m_barsBefore = -1;
    std::vector<std::vector<uint8_t>> m_takenBars, m_takenTrkBars;
    void TakeAppendedBars();
    void PutBackAppendedBars();
    bool m_bRunning = false;
    bool m_bUndone = false;
    // Keeps of the saved copies only those that differ from the score now, so that the step
    // holds what its task changed; with the score as the edit left it (no later step has
    // changed it). Undo and redo come out the same.
    void KeepChangesOnly();
    // Called by every save: the first one ends the edit of the step before this task (the
    // score's last done one, or the one below this task when it was pushed before saving).
    void EndStepBefore();
    static void TrimStepsBefore (CScore& score, const CScoreTask* self);
    bool m_bStepBeforeEnded = false;
    bool m_bInsideEdit = false;
    bool m_bEditUnderWay = false;
    bool m_bChangesKept = false;
    // after KeepChangesOnly: the track bars and measures the task changed whose items kept
    // their size, held as patches in place of their copies
    std::vector<SavedRecords::TRecordPatch> m_patchedTrkBars, m_patchedMeasures;
    // after KeepChangesOnly: the pages and systems the task changed, in place of the arrays
    SavedRecords::TRun m_pageRun, m_systemRun;
    bool m_bPagesTrimmed = false, m_bSystemsTrimmed = false;
    // systems of the run whose staves stayed as they were: only their records are held
    std::vector<bool> m_stavesInPlace;
    void SwapSystemRun();
    // pages or systems were saved, though unchanged ones were dropped since: undo and redo
    // still re-number and rebind the score
    bool m_bLayoutSaved = false;
    bool m_bSystemsInPlace = false;
    std::array<int, 4> m_countsAtBegin {}; // measures, systems, pages, tracks
    // Whether this exchange can relink the saved systems alone (see SetSystemsInPlace).
    bool RelinksSystemsOnly (bool appended) const;
};
