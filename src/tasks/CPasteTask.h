#pragma once
#include <bitset>
#include <unordered_map>
#include <vector>
#include "tasks/CCruise.h"
#include "tasks/TClipHeader.h"

class CBarItem;
class CTrack;

// The six "Paste Special" switches, kept for the program's run: 0 notes, 1 chords, 2 lyrics,
// 3 meters and beat charts, 4 tempo changes, 5 measure text.
extern bool gPasteInclude[6];

// Puts the clipboard block into the score at the cursor. Parameter 0 pastes (8466, and 8468
// after a copy), 1 merges (8480), 2 pastes as cue notes (8481), 3 asks which kinds to take
// (8482). Each target staff is repaired after its items went in. A block that does not hold
// together (sizes, record lengths) pastes nothing.
class CPasteTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;
    // Checks and takes the block and the cursor; with bSave saves the range the paste may
    // change. False when there is nothing to paste or a save failed.
    bool PrepareBlock (bool bSave);
    // First and last track and measure the paste will touch.
    void GetTargetRange (TSelPos& start, TSelPos& end);
    // The base's range, with only the systems of the range's measures saved, not all of them.
    bool SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar) override;
    // Undo and redo work out again only the measures the paste worked out again.
    void RecalcAfterExchange() override;

    // ---- repair of one target staff after its items went in
    void RedoClefs (int track, int staff);
    void RepairStaff (int track, int staff);
    void MergeNotes (int track, int staff);
    // Gives every pasted head of a tablature track a string and a fret.
    void FitTablature (CTrack* track);

    bool m_bMerge = false, m_bSpecial = false, m_bCue = false;
    bool m_bClefKeyDiffer = false;
    bool m_bOffBarline = false;
    bool m_bSameLayout = false;
    int m_firstTrack = 0, m_firstStaff = 0, m_firstBar = 0, m_firstVoice = 0, m_firstClock = 0;
    int m_numStaves = 0;
    int m_lastTrack = 0;
    int m_lastBar = 0;
    int m_topVoice = 0;
    int m_endBar = 0, m_endClock = 0;
    int m_srcClef = 0, m_lastClef = 0, m_tgtClef = 0, m_srcKey = 0;
    int m_transpose = 0;
    TClipHeader m_header {};
    juce::MemoryBlock m_block;

private:
    // Where the sections' records lie inside m_block (checked by PrepareBlock).
    struct TRecord
    {
        const uint8_t* record; // the measure or track-bar record
        const uint8_t* items;  // its item records
        size_t size;           // bytes of the items
    };
    struct TCtrlEnd
    {
        int bar = -1, clock = 0;
    };

    bool CheckBlock();
    void MakeRoom();
    void ClearTarget();
    bool InsertBlock();
    bool PasteBarItems();
    // Paste as cue: the name of the block's first track over the cue notes at the cursor.
    bool PasteCueLabel();
    bool PasteStaff (int srcTrack, int srcStaff, int tgtTrack, int row);
    bool PasteItem (const CBarItem* src, int srcTrack, int srcStaff, int tgtTrack, int row, int voice, int clock,
                    CTrkBar* target);
    void ClearControllers (int track, int ctrl, int bar, int clock);
    // The controllers of the track bar's events that were not pasted (those deleted since
    // may still be named), looked up once per staff pasted.
    const std::bitset<128>& HeldControllers (CTrkBar* tb);
    void PlaceDrumHeads (CTrack* track, CTrkBar* tb, class CRawNote* note);
    void ReattachTie (CTrkBar* tb, class CTieType* tie);
    // The parked notes a parked note's parked ties lead to, along the chain, each with the
    // track bar of its own measure.
    std::vector<std::pair<CTrkBar*, CBarItem*>> ParkedTieChain (CTrkBar* tb, CBarItem* note, int staff);
    void ReattachEnd (CTrkBar* tb, CBarItem* spanner);
    void MakeCue (CTrkBar* tb, int staff, const bool voiceUsed[8]);
    void Respace();
    // The measures after the paste, as far as it changed them (m_recalcFirst..m_recalcLast).
    void RecalcChanged();
    bool PastePageItems();
    void Advance();
    bool Kept (const CBarItem* item) const;
    // Clocks of measure `bar` (its meter), 1920 past the score.
    int BarClocks (int bar);

    std::vector<TRecord> m_bars;
    std::vector<TRecord> m_trkBars; // runs of runBars records, track after track
    const uint8_t* m_pageItems = nullptr;
    size_t m_pageItemSize = 0;
    int m_numRuns = 0;
    std::vector<TCtrlEnd> m_ctrlEnd; // [track][controller]
    std::unordered_map<int64_t, std::bitset<128>> m_ctrlHeld; // by track and measure
    int m_headOffset = 0;            // staff of the note being pasted, in its source track
    // measures the paste worked out again; -1: the whole score
    int m_recalcFirst = 0, m_recalcLast = -1;
    bool m_bMarksPasted = false; // a rehearsal mark went in
};
