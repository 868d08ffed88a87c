#pragma once
#include <cstdint>
#include <vector>
#include <juce_core/juce_core.h>
#include "app/CBuffer.h"
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"
#include "app/TScoreDefaults.h"
#include "score/CBarArray.h"
#include "score/CLine.h"
#include "score/CLineArray.h"
#include "score/CPage.h"
#include "score/CPageArray.h"
#include "layout/CPlacedOffsets.h"
#include "score/CTrackArray.h"
#include "score/TFlaggedBars.h"
#include "score/THitResult.h"
#include "score/TScoreCursor.h"
#include "items/CHitPoint.h"
#include "libraries/TFontMap.h"
#include "libraries/TNoteSpacing.h"
#include "score/THeaderItem.h"
#include "score/TInstrumentNameItem.h"
#include "score/TLayoutContext.h"
#include "score/TPartInfo.h"
#include "score/TPrintSettings.h"
#include "score/TScoreFontSet.h"
#include "score/TScoreLists.h"
#include "score/TTitleItem.h"

class CArtist;
class CScoreTask;
class CSelect;
class CItemArray;
class CPageItemArray;
class CTrkBar;
class CBarItem;
class CChunkFile;
class CTempo;
class CText;
class CClefKeyMemo;
class CSpanReachLimit;
struct TFontStorage;
struct TItemPlace;
struct TNewScoreInfo;
template <typename T> class CStdArray;

// One group name shown beside a range of tracks.
struct TGroupName
{
    int32_t topTrack = 0;
    int32_t bottomTrack = 0;
    int32_t nameHOffset = 0, nameVOffset = 0;
    int32_t abbrHOffset = 0, abbrVOffset = 0;
    juce::String name;
    juce::String abbr;
};

// Measure-number style of the linked parts.
struct TBarNumberStyle
{
    TFontInfo font;
    int32_t type = -1;
    int32_t interval = 1;
    int32_t hOffset = 0;
    int32_t vOffset = 0;
    bool always = false;
    bool showAtStart = true;
    bool showEnclosure = false;
};

// The score document: record arrays, settings, cursor and undo list. Not a score record.
// Message thread only.
// A playback position: measure, beat in it, ticks into the beat, clocks into the measure.
struct TPlayPosition
{
    int bar;
    int beat;
    int tick;
    int clock;
};

// "Yes" to replacing a track's item playback with its new defaults.
bool AskReplaceTrackDefaults();

class CScore
{
public:
    static constexpr int kUndoLimit = 1000;
    static constexpr int kUndoDrop = 99;
    static constexpr int kMaxTracks = 128;

    // A new score starting from `defaults` (the user's, handed in by the program; a tool's or
    // test's: a first start's).
    explicit CScore (const TScoreDefaults& defaults = TScoreDefaults::Standard());
    ~CScore();
    // Frees what the score owns through pointers; always followed by destruction.
    void Release();
    void ClearUndo();

    // ---- record lookup (-1 = the cursor's; out of range = null)
    CTrack* GetTrack (int i);
    // Staff row i of the system is shown: its staff is visible and its track not hidden in the score.
    bool IsStaffShown (CLine* line, int i);
    CTrkBar* GetTrkBar (int track, int bar);
    // Every track's track bar of measure `bar` (null where a track has none), their item buffers
    // asked for before any is read: each is a block of its own far from the next track's, and
    // passes over a wide score read them measure by measure.
    void GetTrkBarRow (int bar, std::vector<CTrkBar*>& row);
    CBar* GetBar (int i);
    CLine* GetLine (int i);
    CPage* GetPage (int i);
    int GetNumTracks() const { return m_pTracks != nullptr ? m_pTracks->size() : 0; }
    int GetNumBars() const { return m_pBars != nullptr ? m_pBars->size() : 0; }
    int GetLineCount() const { return m_bScrollMode ? 1 : (m_pLines != nullptr ? m_pLines->size() : 0); }
    int GetPageCount() const { return m_bScrollMode ? 1 : (m_pPages != nullptr ? m_pPages->size() : 0); }
    bool IsEmpty() const { return GetNumTracks() == 0 || GetNumBars() == 0; }
    bool IsScrollMode() const { return m_bScrollMode; }
    void GetClefAndKeyAt (int track, int staff, int bar, int* pClef, int* pKey);
    CTrackArray& Tracks() { return *m_pTracks; }
    CBarArray& Bars() { return *m_pBars; }
    CLineArray& Lines() { return *m_pLines; }
    CPageArray& Pages() { return *m_pPages; }
    CPageItemArray& PageItems() { return *m_pPageItems; }
    int GetNumPageItems() const;
    CScoreItem* GetPageItem (int i);
    CSelect* GetSelection() { return m_pSelect; }
    // The measures that may hold selected flags (see TFlaggedBars).
    TFlaggedBars& FlaggedBars() { return m_flaggedBars; }
    CScore* GetMainScore() { return m_pMainScore; }
    // the main score of a part, else the score itself
    CScore* MainOrSelf() { return m_pMainScore != nullptr ? m_pMainScore : this; }

    // ---- cursor
    void SetCurrent (int track, int staffRow, int bar, double clock);
    void SetCurrentBar (int bar, int slot);
    void SetCurrentSlot (int slot) { m_cursor.m_slot = slot; }
    TScoreCursor* ValidateCurrent();
    // ---- navigation services (CScoreNavigation.cpp)
    // Scrolls the page view to show the staff of a track in a measure (an edit in another view
    // keeps the place it changes in sight).
    void RevealBar (int track, int bar);
    // Milliseconds from the score's start to (bar, clock), through the measure's tempo items;
    // bar -1 is the cursor's.
    double GetTimeAt (int bar, int clock);
    // Measure and clock at a time (the video offset added), snapped onto a beat one clock
    // away; sets m_bar, m_clock and m_pBar of the record.
    void TimeToPosition (TScoreCursor* hit, double time);
    void SetCursorToTime (double time);
    // Cursor to (bar, clock) of its track and staff row; the slot follows the clock.
    void SetCurrentClock (int bar, int clock);
    void SetCurrentVoice (int voice) { m_cursor.m_voice = voice; }
    void SetCurrentTrack (int track) { SetCurrent (track, -1, -1, -1); }
    CTrack* FindTrackById (int uniqueId);
    // First measure of a page, page of a measure; -1 when there is none.
    int GetFirstBarOfPage (int page);
    int GetPageOfBar (int bar);
    // Repaints one staff of one measure on its page.
    void RepaintBar (int track, int bar);
    // The next or previous note or rest of the cursor's staff and voice, or another head of the
    // chord at the cursor; the cursor follows and, with select, the selection. Null when none.
    // artist measures the selection's repaint on the off-screen context.
    CScoreItem* SelectNeighbourNote (bool forwardOrUp, bool inChord, bool select, CArtist* artist);
    // Selects the first note or rest of a track bar (-1: the cursor's track or measure).
    void SelectFirstInBar (int track, int bar, CArtist* artist);
    void AddToSelection (CScoreItem* item, int part, CTrkBar* trkBar, CArtist* repaintWith);
    // ---- scroll mode (CScoreScroll.cpp): one endless system on one page
    // Switches views; returns the previous mode. An empty score stays in page mode. Page items
    // keep their pages; with redraw the main view is rebuilt around the cursor.
    bool SetScrollMode (const TLayoutContext& lc, bool on, bool redraw);
    // Copies page 0 and system 0 into the scroll-mode page and system (page mode only).
    void SyncScrollPage();
    // Width of the endless system in page units from the measures' chart widths and gaps.
    int CalcScrollWidth();
    void SetCursor (const TScoreCursor& c) { m_cursor = c; }
    const TScoreCursor& GetCursor() const { return m_cursor; }
    bool IsActiveVoice (int voice) const;
    bool IsItemActive (const CScoreItem* item) const;

    // ---- undo list. Running a task, undo, redo and the undo texts work the tasks themselves:
    // the program's CTaskRunner does them.
    void AddTask (CScoreTask* task);
    // Moves the undo position one step back (step < 0) or on, and answers the entry it passed
    // (undone or redone next); nullptr and no move at that end of the list.
    CScoreTask* StepUndoPos (int step);
    CScoreTask* GetCurrentTask() const { return m_pCurTask; }
    void SetCurrentTask (CScoreTask* task) { m_pCurTask = task; }
    void DeleteLastTask();
    void RecalcDuringTask (const TLayoutContext& lc);
    // Makes the score current; a main score's graph becomes the one the player renders. Its
    // fonts go to artist (the view's; none when null).
    void Activate (CArtist* artist);
    // With "PalettesWithScore": the score's palette layout becomes the tool panel's (a score
    // without one takes the preferences' copy).
    void SavePaletteLayout();
    // A score without a palette layout takes a copy of the one the preferences store (when any).
    void TakeStoredPaletteLayout();
    // Gives the score its mixer graph in the audio engine (when it has none), selects it and
    // makes a bus for every track; with resetDevices every track plays GM Player 1. Nothing
    // without an engine or for a preview.
    void InitAudioEngine (bool resetDevices);
    int GetUndoCount() const { return (int) m_undoList.size(); }
    CScoreTask* GetUndoEntry (int i) const { return i >= 0 && i < (int) m_undoList.size() ? m_undoList[(size_t) i] : nullptr; }
    int64_t GetUndoPos() const { return m_undoPos; }

    // ---- playback settings of tracks (CScorePlaySettings.cpp)
    // Every voice's and track's play flag from the solo and mute flags (mute wins; with a solo
    // anywhere only soloed voices play); the running sequencer hears it at once.
    void ApplySoloMute();
    // Copies one voice's sound to every voice on the same output device and channel, unsent;
    // track -1 the cursor's, voice -1 voice 0.
    void SyncSharedChannels (int track, int voice);
    // The device of the track hosting instrument id - 3000 (-1 none); smaller ids unchanged.
    int ResolveDeviceId (int id);
    // Marks the channels the device's voices use (9 for tracks without an instrument); the
    // lowest free channel, -1 when all are used.
    int FindFreeChannel (int device, bool free[16]);
    // Gives the track's items (marks, dynamics, hairpins, slurs, expressions) its playback
    // definitions; with ask the user is asked once at the first item that would change. Saves
    // the changed track bars into task when given. Returns whether items were replaced.
    bool ApplyTrackArticulations (int track, bool ask, CScoreTask* task);
    void ResetJumperPasses();
    // Bytes the score's records and item buffers take (an estimate for output buffers).
    int GetDataSize();

    // ---- page hit tests (CScoreHitTest.cpp); points in page-pane pixels
    // Fills hit for a point of page hit->m_page (set by the caller): page, the nearest shown
    // staff (system, track, staff row; an ossia row when the point lies in one), measure,
    // slot, clock, offsets and their records. Nothing on an empty score.
    void FindStaffAt (TPoint pt, TScoreCursor* hit);
    // Each returns what it found under pt, starting from `at` as FindStaffAt filled it and from
    // `info` as earlier hit tests of the same point left it: the hit code, the position with
    // the records and item hit (unchanged from `at` on a miss) and the part of the item hit.
    // Codes: 0 nothing; 1 a page item (its
    // status-255 stray end record is removed on the way), 9 a title text, 10 a header or
    // footer, 11 the instrument name. titleLine (Control held): a title text hit names its line
    // in the part.
    THitResult HitTestPageItems (CArtist& artist, TPoint pt, const TScoreCursor& at, const THitInfo& info = {}, bool titleLine = false);
    // 2: a measure's own part in at's system or its neighbours on the same page, among the
    // measures whose left edge lies inside `visible`.
    THitResult HitTestBars (CArtist& artist, TPoint pt, const TScoreCursor& at, const TRect& visible, const THitInfo& info = {});
    // 4: a shown row baseline left of the staves (the row's label goes to GetHitTooltip).
    THitResult HitTestBaselines (TPoint pt, const TScoreCursor& at, const THitInfo& info = {});
    // 3 bracket, 5 track label, 6 group name, 7 staff end, 8 ossia edge, 12 large meter,
    // 13 start key, 14 clef, 15 meter (13-15 only in the main score), 16 the staff label.
    // artist measures the group names.
    THitResult HitTestStaffParts (CArtist& artist, TPoint pt, const TScoreCursor& at, const THitInfo& info = {});
    const juce::String& GetHitTooltip() const { return m_hitTooltip; }

    // ---- view scale (page units to view pixels)
    int GetZoom() const { return m_bScrollMode ? m_scrollZoomPct : m_zoomPct; }
    float PageToScreen (float v) const;
    float ScaleToScreenF (float v) const;
    int ScaleToScreen (int v) const;
    float ScreenToScaleF (float v) const;
    int ToLayoutUnits (int v) const;
    int GetPageLeftMargin (int page) const;

    // ---- page size (CScoreLayout.cpp); raw: stored units, else layout units
    int GetPageWidth (bool raw) const;
    int GetPageHeight (bool raw) const;
    int GetPrintableWidth (bool raw) const;
    int GetPrintableHeight (bool raw) const;

    // ---- layout into systems and pages (CScoreLayout.cpp)
    // Rebuilds numbers, last flags, back pointers, first indices and cached counts; with
    // bRepair, appends systems for measures no system reached.
    void Renumber (bool bRepair);
    // Re-links a layout whose breaks are stored.
    void Relayout (const TLayoutContext& lc);
    // Deletes the items (and note heads) on one staff of a track in every measure and moves
    // those of the staves below it up by one.
    void DeleteStaffItems (int track, int staff);
    bool FormatSystems (const TLayoutContext& lc, bool bRedraw, bool bStrictBreaks, int fromSystem, void* part);
    // Throws the out-of-memory error when a system cannot be appended.
    void ApplySystemBreaks (const TLayoutContext& lc, bool bRedraw, const std::vector<int>& counts);
    // False when a page could not be created.
    bool FormatPages (const TLayoutContext& lc, bool bRedraw, bool bKeepPageCounts, void* part);
    bool RecalcSystemWidths (const TLayoutContext& lc);
    void UpdatePageSystems (const TLayoutContext& lc, int page);
    bool RespaceBar (const TLayoutContext& lc, int bar);
    // The pages holding `bars` measured again (CPage::AutoSpace): texts and lyric lines placed
    // under what they would cover, the staves below moved off them; the score is paged again
    // when a page's last system then passes its foot. Nothing in scroll mode.
    void MakeVerticalRoom (const TLayoutContext& lc, const std::vector<int>& bars);
    bool IsBarsEvenly() const;
    void RecalcNameOffsets (const TLayoutContext& lc, bool flag);

    // ---- recalculation (CScoreRecalc.cpp)
    // Lays the whole score out again in the context its caller hands.
    void Recalc (const TLayoutContext& lc);
    void BuildTempoMap();
    void RecalcStartClocks();
    void LinkJumpers();

    // ---- structure (CScoreStructure.cpp); null or -1 when refused or out of memory
    CPage* InsertPage (int index);
    CLine* InsertLine (int index, CPage* page);
    // bRenumber false leaves the measures' numbers and last flags to the caller (a batch
    // renumbers once at its end).
    CBar* InsertBar (int index, bool bRenumber = true);
    CBar* InsertBarInLine (int index, int system);
    void DeleteLine (int system, bool bWithBars);
    void DeletePage (const TLayoutContext& lc, int page);
    void ClearPageLineCounts();
    CBar* InsertBars (const TLayoutContext& lc, int at, int n, bool bFormat);
    CBar* AppendBar (const TLayoutContext& lc);
    void DeleteBars (const TLayoutContext& lc, int at, int n);
    // New track index; -1 refused (index 128 or more, or the score is full).
    int InsertTrack (const TLayoutContext& lc, int index, bool bAfter, int staffType);
    // count tracks in a row at index (the first after it with bAfter); returns how many went in,
    // first the index of the first (-1 with none).
    int InsertTracks (const TLayoutContext& lc, int index, bool bAfter, int count, int& first);
    void GrowBrackets (int track);
    void AssignTrackId (int track);
    void DeleteTrack (int track);
    void MoveTrack (const TLayoutContext& lc, int from, int to);

    // ---- linked parts (CScoreParts.cpp). Part lookups go through the main score (the score
    // itself when m_pMainScore is null); counts read the score's own list.
    int GetNumParts() const;
    int GetNumPartTracks() const;
    // Record i of the main score's list; null for -1, out of range or without a list.
    TPartInfo* GetPart (int i);
    // Copies record i into out; out is unchanged when there is no such record.
    void CopyPart (int i, TPartInfo* out);
    // Inserts a copy (its part-score handle cleared) at index; -1 or past the end appends.
    // Nothing without a list.
    void AddPart (const TPartInfo& record, int index);
    // Undoable deletion of part i ("Delete Parts"); nothing without a list or for a bad index.
    void DeletePart (int i);
    // Main score only: one default part per track; a one-track score gets no list.
    void MakeDefaultParts();
    void AddDefaultPart (int track);
    void AddPartForTrack (int track);
    // Orders the list by the main-score index of each part's first track.
    void SortParts();
    void RemoveMissingPartTracks();
    void RemoveTrackFromParts (int uniqueId);
    // Exchanges the list; the part score goes first and no record keeps a handle.
    void SwapPartList (std::unique_ptr<std::vector<TPartInfo>>& list);
    // Destroys the built part score of the score's own list.
    void DestroyPartScores();
    // On a part score: detaches it from its main score, which then deletes it. The score must
    // not be used after the call.
    void DestroyPartScore();
    // -1 the main score, -2 toggles between the main score and the cursor track's part, p
    // part min(p, count - 1). Does nothing when there is no part to show; a part that cannot
    // be built leaves the main score shown. A part is built with lc's artist and modes.
    void ShowPart (const TLayoutContext& lc, int part, bool selectTrack);
    // Resizes the parts panel's table and shows the main score's current part again.
    void UpdatePartsPanel (const TLayoutContext& lc);
    // Main score only: the first part holding the track; -1 when none.
    int FindPartOfTrack (int track);
    // On a part score: its record in the main score's list (and index); null otherwise.
    TPartInfo* GetOwnPartInfo (int* outIndex);
    int FindMainTrackIndex (int uniqueId);
    CTrack* GetMainTrack (int track);
    // Break after measure `bar`: 0 none, 1 page, 2 system, 3 a system of `count` measures
    // (at most 255). In a part score the break is also recorded in the main score.
    void SetBarBreak (const TLayoutContext& lc, int type, int track, int bar, int count);
    // Records in the main score how an item moved in this part score (kinds 225 title,
    // 226 header or footer, 227 instrument name, else an item status or 1 for a system);
    // location from MakeAlterLocation. Nothing on a main score.
    void SetPartAlteration (int kind, int index, int count, const void* data, int64_t location);
    // On a main score: the alteration record of an item, made when create is set.
    class CItemAltered* FindPartAlteration (int kind, int index, int64_t location, bool create);
    // On a part score: the main-score item the part item was copied from.
    CBarItem* FindMainItem (int mainTrack, int bar, int voice, const CBarItem* item);

    // ---- score-wide track edits (CScoreTranspose.cpp); callers save for undo first
    // Written (transposed) or concert pitch of a transposing track (-1: the cursor's); nothing
    // for a track that does not transpose.
    void SetTrackTransposed (const TLayoutContext& lc, int track, bool transposed);
    void ToggleTransposedScore (const TLayoutContext& lc);
    // Removes bracket level `level` from the staves it spans from firstTrack, on every system.
    void RemoveBracket (const TLayoutContext& lc, int level, int firstTrack);
    // A new ottava from (bar, slot) to (endBar, slot); bar and endBar -1 the cursor's measure,
    // type 0 8va, 1 8vb, 2 15ma, 3 15mb. Null when the track bar refused it.
    class COttava* AddOttava (int bar, int slot, int endBar, int endSlot, int track, int vOffset, int type, bool showVA,
                              bool showBrackets, bool dashed, bool courtesy, int reserved, int staff);

    // ---- multi-measure rests (CScoreMultiRests.cpp)
    // Dissolves the rests in measures [first, first + count) and combines every run of at least
    // minBars (and at most maxBars) empty measures into one; item null uses a default rest.
    // Then lays out systems and pages again.
    void MakeMultiRests (const TLayoutContext& lc, int first, int count, int minBars, int maxBars, class CMultiRest* item);
    // One rest over [first, end) on every staff; false when a rest item could not be inserted.
    bool MakeMultiRest (int first, int end, int minBars, class CMultiRest* item);

    // ---- set-up (CScoreSetup.cpp)
    bool SetupNewScore (const TLayoutContext& lc, int tracks, int bars, bool bFormat);
    // The new-score wizard's choices: title texts, start tempo, meter and key. Nothing on an
    // empty score; always true. lc's artist takes the fonts of a set chosen.
    bool ApplyNewScoreInfo (const TNewScoreInfo& info, const TLayoutContext& lc);
    // Replaces the key signatures at the start of every track.
    void SetStartKey (const TLayoutContext& lc, int key, bool flag);
    // The meter of the first measure (every measure with all) and its pickup flag.
    void SetStartMeter (const TLayoutContext& lc, int meterType, bool all, bool pickup);
    // The tempo mark at the start: replaces a live one at slot 0, else is added.
    void SetStartTempo (const CTempo& tempo);
    // Copies the measures of open score `index` after the cursor's measure (into an empty
    // score: from measure 0 with the source's tracks), tracks matched by position from
    // firstTrack; one undo step "Append Score".
    void AppendScore (const TLayoutContext& lc, int index, int firstTrack, int cursorBar);
    // Deletes every item from firstBar on: bar-level items (the beat chart kept) and the track
    // bars of tracks from firstTrack on.
    void ClearFrom (int firstTrack, int firstBar);
    // The first rehearsal mark of measures 0 to bar - 1 of the shown score; null when none.
    CText* FindFirstRehearsalMark (int bar);
    // A page after (or before) `page` with as many systems and measures as it holds; false
    // when a record could not be made.
    bool InsertPageWithBars (const TLayoutContext& lc, int page, bool after);
    // Moves the cursor to the next measure with a rhythm error (rangeErrors false) or the next
    // note of the cursor's track outside its range, with the alert sound; nothing when none.
    void FindNextError (const TLayoutContext& lc, bool rangeErrors);
    void RenumberRehearsalMarks (CScoreTask* task);
    // Shows or hides the beat chart of the cursor's measure; with all, every measure takes
    // that measure's new state.
    void ToggleBeatChart (bool all);
    void SetName (const juce::String& s) { m_name = s; }

    // ---- paper and settings blocks
    // With relayout the systems are laid out again in that context and, except for the right
    // margin, the systems are distributed to pages again; null only stores the value.
    void SetPaperWidth (int v, const TLayoutContext* relayout);
    void SetPaperHeight (int v, const TLayoutContext* relayout);
    void SetTopMargin (int v, const TLayoutContext* relayout);
    void SetLeftMargin (int v, const TLayoutContext* relayout);
    void SetBottomMargin (int v, const TLayoutContext* relayout);
    void SetRightMargin (int v, const TLayoutContext* relayout);
    void GetEngraver (TEngraverSettings* out) const { *out = m_engraver; }
    // The settings become e; the score is laid out again in *relayoutIn when given.
    void SetEngraver (const TEngraverSettings& e, const TLayoutContext* relayoutIn);
    void GetPartBarNumbers (TBarNumberStyle* out) const { *out = m_partBarNumbers; }
    void SetPartBarNumbers (const TBarNumberStyle& s) { m_partBarNumbers = s; }
    int GetNoteWidth (int durationIndex, bool dotted, bool triplet) const;
    void GetNoteSpacingTable (TNoteSpacing* out) const { *out = m_noteSpacing; }
    void SetNoteSpacingTable (const TLayoutContext& lc, const TNoteSpacing& s, bool respace);

    // ---- hit points and group names
    void AddHitPoint (const CHitPoint& hp);
    void SetHitPoint (int index, const CHitPoint& hp);
    void RemoveHitPoint (int index);
    bool GetHitPoint (int index, CHitPoint* out) const;
    int GetNumHitPoints() const { return m_hitPoints.size(); }
    void GetHitPoints (CArray<CHitPoint>* out) const;
    void SwapHitPoints (CArray<CHitPoint>& list);
    void GetGroupNames (std::vector<TGroupName>* out) const;
    void SwapGroupNames (std::vector<TGroupName>& list);
    void SetGroupName (int index, const TGroupName& g);
    bool GetGroupName (int index, TGroupName* out) const;
    int GetNumGroupNames() const { return (int) m_groupNames.size(); }
    // A track inserted (delta 1) or removed (-1) at track: the group shown around it on line grows
    // or shrinks (a group left with one track goes), the groups below move along.
    void FollowGroupNames (const CLine* line, int track, int delta);

    // ---- loop range and undo list
    int32_t m_loopStartBar = 0, m_loopStartTick = 0, m_loopEndBar = 1, m_loopEndTick = 0;
    int64_t m_undoPos = 0;
    std::vector<CScoreTask*> m_undoList;
    CScoreTask* m_pCurTask = nullptr;

    // ---- owned objects
    CTrackArray* m_pTracks = nullptr;
    CBarArray* m_pBars = nullptr;
    CLineArray* m_pLines = nullptr;
    CPageArray* m_pPages = nullptr;
    CPageItemArray* m_pPageItems = nullptr;
    CSelect* m_pSelect = nullptr;
    TFlaggedBars m_flaggedBars;
    std::unique_ptr<std::vector<TPartInfo>> m_pParts; // linked parts; null = no part list
    // The one built part score of a main score; the part records only point at it.
    std::unique_ptr<CScore> m_pPartScore;

    // ---- layout settings
    bool m_bMultiRests = true, m_bShowMRRange = false, m_bShowMRBelow = false;
    int16_t m_minMulti = 3, m_maxMulti = 99;
    uint8_t m_barsPerSystem = 0, m_barsEvenly = 0;
    int16_t m_minBarsPerSystem = 2, m_maxBarsPerSystem = 4;
    uint8_t m_systemsPerPage = 0;
    int16_t m_minSystemsPerPage = 2, m_maxSystemsPerPage = 9;
    int32_t m_numTracks = 0, m_numPages = 0, m_numLines = 0, m_numBars = 0;

    CPage m_scrollPage;
    CLine m_scrollLine;
    int64_t m_lastAutoSaveTime = 0;

    // ---- version and settings flags
    int16_t m_version, m_minVersion, m_release;
    bool m_bFilledRests = true, m_bLandscape = false, m_bTransposed = false, m_bSeparations = false;
    bool m_bRightJustifyTrackNames = false, m_bWingedRepeats = false, m_bLeftEdge = true, m_bShowRulers = false;
    bool m_bShowVoiceColors = false, m_bShowMargins = false, m_bDoubleBarAtEnd = true, m_bCenterSingleNotes = true;
    bool m_bShowAsBooklet = false, m_bShowGrid = false, m_bPrintCueNotes = true, m_separationsRight = false;
    uint8_t m_capoPos = 0, m_capoTextPos = 0, m_numberSystem = 0, m_fileType = 16, m_playStyle = 0;
    bool m_bPlayRepeats = false, m_bShowFrames = false, m_bBassBelow = false, m_bReplaceOmit = false;
    bool m_bLargeChords = false, m_bShowInvisibles = false, m_bSolidBarre = false, m_bShowLegend = false;
    bool m_bNashville = false, m_bHalfDim = false, m_bOmitMaj7 = false, m_bOmitSus4 = false;
    bool m_bGrooveSymbols = false, m_bLoweredAccidentals = false, m_bShowGroupNames = false;
    bool m_bShowGroupAbbr = false, m_bUseAlternateMeterOnParts = false;
    int16_t m_chordSpelling[6] {}, m_chordBaseline[6] { 1, 1, 1, 1, 1, 1 }, m_chordScale[6] { 80, 80, 80, 80, 80, 80 };
    int16_t m_chordParentheses[3] {}, m_belowStyle = 0;

    // ---- view, paper and page
    int16_t m_multiRestPct = 90, m_printPct = 85, m_zoomPct = 100, m_viewType = 0, m_viewFitType = 0;
    int32_t m_paperWidth = 10200, m_paperHeight = 13200;
    int32_t m_marginTop = 600, m_marginLeft = 600, m_marginBottom = 600, m_marginRight = 600;
    int32_t m_marginType = 0;
    int16_t m_fontType = 0;

    // ---- time code
    uint8_t m_timeCodePos = 0;
    bool m_bTimeCodeAtEnd = false;
    uint8_t m_timeCodeType = 0;
    bool m_bTimeCodeHideFirst = false, m_bTimeCodeCenterText = false, m_bTimeCodeDrawGrid = false, m_bTimeCodeDrawTempo = false;
    int32_t m_videoAtTime = 0, m_videoFromTime = 0;
    int16_t m_timeCodeFrames = 1;
    int32_t m_timeCodeStart = 0, m_totalTime = 0;

    // ---- what the layout found that the score file does not keep
    // How many measures the items of each measure reach into, so that a page drawn first draws
    // what earlier pages carry onto it (0 past the measures laid out).
    std::vector<int16_t> m_itemReach;
    // What the system placement moved the items by, on top of their own offsets.
    CPlacedOffsets m_placed;
    int ItemReach (int bar) const { return bar >= 0 && bar < (int) m_itemReach.size() ? m_itemReach[(size_t) bar] : 0; }

    int16_t m_trackHeight = 44, m_scrollZoomPct = 100;
    TBarNumberStyle m_partBarNumbers;
    int32_t m_scrollWidth = 0, m_curPart = -1, m_background = 3, m_partBackground = 8, m_audioGraphSlot = -1;
    int32_t m_voiceColors[8] { 0, 5, 60, 66, 85, 95, 6, 72 };
    int32_t m_nextUniqueId = 0;

    // ---- state
    bool m_bScrollMode = false, m_bModified = false, m_bAutoSaveDirty = false, m_bSelectFlag = false;
    // Opened only as the new-score dialog's preview: read without questions, device remapping
    // or a mixer graph, and its file's times left alone. Set before Open by whoever opens it.
    bool m_bPreviewOnly = false;
    // Its document is being written (a save, a backup's snapshot): moving the cursor sends
    // nothing to the instruments.
    bool m_bWriting = false;
    // The clock of the last note or rest entered; gap filling after a later paste or erase
    // hides the rests it fills before it.
    int m_insertClock = 0;
    // The channel a key switch chose for the cursor's instrument (-1 none): the notes auditioned
    // after it sound there. A cursor move chases the instrument again and clears it.
    int m_channelOverride = -1;
    // The memos of a pass over this score that live while their owners do (FinderMemos.h), the
    // innermost first; null outside any. Not the score's content, so a const finder may read them.
    CClefKeyMemo* m_pClefKeyMemo = nullptr;
    mutable const CSpanReachLimit* m_pSpanReachLimit = nullptr;
    TScoreCursor m_cursor;
    juce::File m_file;
    CBuffer m_tempoMap;
    CScore* m_pMainScore = nullptr;
    TEngraverSettings m_engraver;
    TNoteSpacing m_noteSpacing;
    int16_t m_hollywoodLineWidth = 12, m_hollywoodLineXOffset = 0, m_hollywoodLineYOffset = 0;
    int16_t m_hollywoodTopGap = 0, m_hollywoodBottomGap = 0;
    juce::String m_extractPath, m_extractNames, m_name;
    CArray<CHitPoint> m_hitPoints;
    std::vector<TGroupName> m_groupNames;
    std::unique_ptr<juce::XmlElement> m_pToolPanelXml;
    int32_t m_viewX = 0, m_viewY = 0;
    juce::String m_hitTooltip; // label of the last baseline hit

    // ==== the document: fonts and title texts (CScoreFonts.cpp), page geometry
    // (CScorePage.cpp), files (CScoreFile.cpp), XML (CScoreXml.cpp,
    // CScoreRead.cpp) and older documents (CScoreOldConvert.cpp)

    // ---- font sets (0 standard, 1 groove, 2 Bravura) and title texts
    void GetFontSets (TScoreFontSet out[3]) const;
    // Stores the sets; with apply pushes the current set into the title items and the items.
    void SetFontSets (const TScoreFontSet in[3], bool apply);
    void CopyFontSetsTo (CScore* dst) const;
    // Makes set `type` current (2 without the Bravura font becomes 0) with its music font,
    // line thicknesses and title fonts; a changed type re-fonts the items. The fonts go to
    // artist (none when null).
    void SetFontType (int type, CArtist* artist);
    // The engraver line thicknesses for `type`; keeps m_fontType. The score's fonts go to the
    // measuring artist (none when null).
    void ApplyFontType (int type, CArtist* artist);
    // The music font of the score's font type.
    TFontInfo MusicFont() const;
    // The chord-symbol font (fret: the fret-number font) of the current font set; one stored
    // without a size gives the program's (gDefaultChordFont, gDefaultChordFretFont).
    TFontInfo ChordFont (bool fret) const;
    // The score's font map and music font go to artist, to measure and draw it with.
    void LendFonts (CArtist& artist);
    void GetTablatureFont (TFontInfo* out) const;
    void GetTrackNameFont (TFontInfo* out) const;
    // Kinds 0-3 (Title, Instructions, Composer, Copyright); another kind does nothing.
    void GetTitleItem (int kind, TTitleItem* out) const;
    void SetTitleItem (int kind, const TTitleItem& item);
    // 0, 1 headers; 2, 3 footers.
    void GetHeaderFooter (int index, THeaderItem* out) const;
    void SetHeaderFooter (int index, const THeaderItem& item);
    void GetFooter (int index, THeaderItem* out) const;
    void SetFooter (int index, const THeaderItem& item);
    void GetInstrumentNameItem (TInstrumentNameItem* out) const { *out = m_instrumentName; }
    void SetInstrumentNameItem (const TInstrumentNameItem& item) { m_instrumentName = item; }

    // ---- paper in page units (raw) or layout units (through the print scale)
    float ToLayoutUnitsF (float v) const;
    int GetTopMargin (bool raw) const;
    int GetLeftMargin (bool raw) const;
    int GetBottomMargin (bool raw) const;
    int GetRightMargin (bool raw) const;
    // ---- paper in view pixels (page index 0 first; odd pages mirror with margin type 1)
    int GetScreenPageWidth() const;
    int GetScreenPageHeight() const;
    int GetScreenTopMargin() const;
    int GetScreenLeftMargin() const;
    int GetScreenBottomMargin() const;
    int GetScreenRightMargin() const;
    int GetScreenPrintableWidth() const;
    int GetScreenPageLeftMargin (int page) const;
    // ---- view state and page options
    void SetZoom (int percent);
    int GetViewType() const { return m_viewType; }
    int GetViewFitType() const { return m_viewFitType; }
    bool IsPagesSideBySide() const { return m_viewType == 0 && m_viewFitType != 1; }
    // With relayout (null: none) the pages are laid out again in that context.
    void SetPrintPct (int percent, const TLayoutContext* relayout);
    void SetLandscape (bool on, const TLayoutContext* relayout);
    // Draws the cursor's page at the current zoom and writes it where the save chooser says:
    void GetPrintSettings (TPrintSettings* out) const;
    void SetPrintSettings (const TPrintSettings& p);

    // ---- files: codes are TError values
    // Opens a file into this freshly constructed score by its extension and first tag, laid out
    // with the artist and in the modes its caller hands.
    int Open (const juce::File& file, CArtist* measuring, TLayoutModes modes);
    // The name patterns of every file Open reads, for the choosers.
    static juce::String ReadablePatterns();
    // Reads the compressed XML document (".kstx", ".qxvx").
    int ReadDocument (const juce::File& file, CArtist* measuring, TLayoutModes modes);
    void RepairAfterRead (const TLayoutContext& lc);
    // Writes the document in page mode; 0, or kErrSaveFailed with the old file kept and the
    // score still modified. A converted older document asks before its first save (1 when
    // declined) and never replaces another existing file.
    int Save (const juce::String& path);
    int SaveDocument (const juce::String& path);
    void SetFile (const juce::File& file);
    juce::File GetFile() const { return m_file; }
    juce::String GetName() const { return m_name; }
    juce::String GetDisplayName (int untitledNumber) const;
    // True after a task ran or undo/redo left the position of the last save.
    bool IsModified() const { return m_bModified; }
    // A converted older document that may not be saved over its own file without asking.
    bool IsConverted() const { return m_bConverted; }

    // ---- XML document
    // Fills a root element "Score" made by the caller.
    void WriteXml (juce::XmlElement& score);
    // Reads a root element into a newly constructed score, laid out with `measuring` in `modes`;
    // always 0.
    int ReadXml (const juce::XmlElement& score, CArtist* measuring, TLayoutModes modes);
    void ReadSettingsXml (const juce::XmlElement& score);
    void ReadTimeCodeXml (const juce::XmlElement& settings);
    void ReadLayoutXml (const juce::XmlElement& settings);
    void ReadFontsXml (const juce::XmlElement& settings);
    void ReadTitlePageXml (const juce::XmlElement& score);
    void ReadTracksXml (const juce::XmlElement& score, int numTracks);
    void ReadPagesXml (const juce::XmlElement& score, int numPages);
    void ReadSystemsXml (const juce::XmlElement& score, int numLines, int numTracks);
    void ReadMeasuresXml (const juce::XmlElement& score, int numBars);
    void ReadTrackDataXml (const juce::XmlElement& score, int numTracks, int numBars);
    // The part list as "ActiveParts" under the score element (only when there is one), and
    // its reading: parts whose tracks are all missing are dropped, fonts of size 0 are taken
    // from the score (CScoreParts.cpp).
    void WriteActiveParts (juce::XmlElement& score) const;
    void ReadActiveParts (const juce::XmlElement& score);
    // ---- page items, blank pages and pictures (CScorePageItems.cpp)
    // A copy of the record goes first in the page-item array; returns the stored copy.
    CScoreItem* AddPageItem (const CScoreItem* item);
    void RemovePageItem (CScoreItem* item);
    // Deselects the selected live page items; their surroundings, measured with repaintWith
    // in PageItemPlace, are queued for repaint (none without an artist).
    void DeselectPageItems (CArtist* repaintWith);
    // Where a text or page item is measured for its repaint: the cursor's records, on the
    // cursor's page, with artist.
    TItemPlace PageItemPlace (CArtist* artist);
    // A page without systems at index (index + 1 with after); null when none could be made.
    CPage* InsertBlankPage (int index, bool after);
    // Starter texts on a page: the instrumentation heading and track list, or the composer,
    // title and copyright lines (placeholders when the title texts are empty).
    void AddBlankPageTexts (int page, bool instrumentation);
    // A text on page `page` only, its lines (split at line feeds) in one font and aligned
    // 0 left, 1 centred, 2 right; the block's top-left `hOffset`, `vOffset` page units from the
    // left and top margins.
    void AddPageText (int page, const juce::String& text, const TFontInfo& font, int align, int hOffset, int vOffset);
    // Gives the picture the smallest id no entry uses, appends a copy and returns the id.
    int AddImage (TScoreImage& picture);
    // Whether a live picture item of a track bar, or any picture page item, shows the id.
    bool IsImageUsed (int uniqueId) const;
    // The first entry of m_images with the id; null when none.
    const TScoreImage* GetImage (int uniqueId) const;

    // ---- older binary documents (CScoreOldConvert.cpp), run by their readers after reading
    // Fonts of the title texts, headers, footers and font sets through the file's font
    // table (m_pFontStorage; nothing without one); older versions' fonts shrink to 70 %.
    void ApplyOldFontTable();
    // Version-dependent record data, devices, version stamps and missing percentages.
    void ConvertOldScore();
    // Maps the devices named by the document (m_oldDevices) onto this machine's outputs.
    void ResolveOldDevices();
    // The "VSTD" chunk of a binary document: its plug-in instruments are made again for the
    // tracks that played them, with their saved states; unknown ones leave their tracks on the
    // built-in player. Nothing in a preview.
    void ReadOldPlugins (CChunkFile& file);
    // The "KDEV" chunk of a binary document (names sized by gFileVersion) and of an old Mac
    // document into m_oldDevices. Another tag reads as an empty list; a cut chunk or a count
    // beyond its body throws TError 10 and leaves the list empty (CScoreTidy.cpp).
    void ReadDeviceList (CChunkFile& file);
    // ---- repairs after reading an older document (CScoreOldRepair.cpp)
    // The used entries 32-255 of the file's per-character font map become font-map records.
    void ConvertOldFontMap (const struct TOldFontMap& map);
    // Ottavas stored one segment per measure are joined; slur end offsets are fixed.
    void RepairOldSpanners (const TLayoutContext& lc);
    // Braced treble-and-bass track pairs become two-staff tracks.
    void MergeBracedStaves();
    // Staff scale percentages become staff sizes; staff and system offsets are measured from
    // today's reference points.
    void ConvertOldStaffSizes();
    void ReadOldMacDevices (CChunkFile& file);

    // ---- small operations beside the layout (CScoreTidy.cpp)
    // Lowers the print scale in steps of 5 (not below 25) until every page's last system fits.
    void ShrinkToFit (const TLayoutContext& lc);
    // A page's only system that passes its foot though its staff distances were squeezed (they
    // could not take up all it passes by), or that fits only squeezed tighter than to a third
    // of them: lowers the print scale in steps of 5 (not below 25) until each such system fits
    // at a third. True when the scale changed; the pages are then to be formatted again.
    bool LowerScaleForTallSystems();
    // Evens out the heights of neighbouring endings and of marks before endings and codas.
    void AlignJumperHeights();
    // Puts each lyric on the note whose centre lies inside it, keeping its place on the page.
    void SnapLyricsToNotes (const TLayoutContext& lc);
    // Gives every lyric item read from an older file its syllable from the file's lyric
    // lines (CLyric::TakeOldSyllable), then its font through the file's font table.
    void AttachOldLyrics (CItemArray& lyricLines);
    // Numbers the measure array by position and flags its last measure.
    void RenumberBarArray();

    // what the score and the items made for it start from
    TScoreDefaults m_defaults;
    TScoreFontSet m_fontSets[3] { TScoreFontSet::MakeStandard (m_defaults), TScoreFontSet::MakeGroove(), TScoreFontSet::MakeStandard (m_defaults) };
    TTitleItem m_titleItems[4] { MakeTitleItem (0), MakeTitleItem (1), MakeTitleItem (2), MakeTitleItem (3) };
    THeaderItem m_headers[2] { MakeHeaderItem(), MakeHeaderItem() };
    THeaderItem m_footers[2] { MakeHeaderItem(), MakeHeaderItem() };
    TInstrumentNameItem m_instrumentName {};
    TPrintSettings m_printer;
    TFontMap m_fontMap;
    std::vector<TTrackSet> m_trackSets;
    std::vector<TScoreImage> m_images;
    std::vector<TOldDevice> m_oldDevices;
    CStdArray<TFontStorage>* m_pFontStorage = nullptr; // an older document's font table while converting
    int64_t m_savedUndoPos = 0; // undo position at the last save; -1 when no longer reachable
    bool m_bConverted = false;

    // Told of every score as it is destroyed: the program forgets the score it shows. Set once
    // by the program; null without it.
    static void (*s_whenDestroyed) (CScore*);

    static TTitleItem MakeTitleItem (int kind);
    static THeaderItem MakeHeaderItem();
};

// Version and release of the score document being read (or last read).
extern int16_t gReadVersion;
extern int16_t gReadRelease;
