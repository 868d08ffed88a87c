#pragma once
#include <cstdint>
#include "score/TItemSV.h"
#include "score/TLayoutContext.h"

class CArtist;
class CBar;
class CBarItem;
class CBeam;
class CLine;
class CRawHead;
class CRawNote;
class CScore;
class CTrkBar;
struct TBeamSegment;

// The auto-beam engine: groups notes under beams by the meter, by an explicit selection or as
// two-note tremolos, places each beam (slant and stems) and builds its segments. Each pass owns
// its instance, whose state is a work area refilled by every Init; the options below stay as the
// pass set them. Not reentrant except for the nested rebuilds BeamVoice makes (they save and
// restore the state).
class CAutoBeam
{
public:
    static constexpr int kMaxItems = 256;
    // Scratch records: a new beam is built in 1024 bytes, a rebuilt one in 4096.
    static constexpr int kNewBeamBytes = 1024;
    static constexpr int kRebuildBytes = 4096;

    // Takes the track bar (and its measure and system) as current and clears the counters; the
    // beams are placed in lc (its score, else the track bar's, and whether stems are kept).
    void Init (const struct TLayoutContext& lc, CTrkBar* trkBar, bool beatBound, int tremolo, bool gracePass);
    // Re-beams one stream of the current bar from fromClock to toClock (0x7fff: the bar's end)
    // by the meter. Returns false when a beam could not be stored.
    bool BeamVoice (int track, TItemSV sv, int fromClock, int toClock);
    // Offers an item for grouping; ignored once kMaxItems are held.
    void AddCandidate (CBarItem* item, CTrkBar* trkBar);
    // Groups the candidates and inserts the beams; false when a beam could not be stored
    // (beams inserted before stay). The new beams' rectangles are marked for repaint as
    // `repaint` measures them (null: none).
    bool MakeBeams (CArtist* repaint);
    // Appends one item to the collected list (ignored when full).
    void PushItem (CTrkBar* trkBar, CBarItem* item);
    // Builds one beam from the collected items into `buffer` (bytes long); returns the number
    // of segments, 0 when no beam results.
    int MakeBeam (uint8_t* buffer, int bytes);
    // Rebuilds a beam of the track bar Init or SetBar gave from its notes; flags bit 0 re-places it, bit 1
    // says its notes are freshly beamed. Returns the beam's address afterwards (it may have
    // moved or be marked deleted), null when the track bar could not grow.
    CBeam* RebuildBeam (CBeam* beam, int flags);
    // Collects the beam's notes (and rests) into the work area; returns how many.
    int CollectBeamNotes (CBeam* beam, bool keepHiddenStems);
    // The i-th collected item and (pBar) its measure number; null beyond the count.
    CBarItem* GetItem (int i, int* pBar) const;
    int GetCount() const { return m_count; }

    // ---- placement (CAutoBeamPlace.cpp)
    // Places the beam in its track bar's records; stems turn with it unless the edit keeps them.
    void PlaceBeam (CBeam* beam, CRawNote* first, CRawNote* last, bool fresh);
    // staff: the staff the beam's notes stand on (the beam crosses its staves), on page.
    void PlaceCrossStaff (const class CPage* page, const class CStaff& staff, CRawNote* first, CRawNote* last, int* startPos, int* endPos,
                          int16_t* startVOffset, int16_t* endVOffset);
    // track: the beam's track (flat beams, the notes' positions), or null; staff: the one the
    // notes stand on, or null.
    void PlaceSlant (const class CTrack* track, const class CStaff* staff, CBeam* beam, CRawNote* first, CRawNote* last,
                     int* startPos, int* endPos);

    // ---- grouping and segments (CAutoBeamSegments.cpp)
    // Places clock in the meter's beam groups of the current bar.
    void SetGroup (int clock);
    void CalcSubdivision (CBeam* beam);
    // Builds every segment of the beam in place, at most maxSegments; -1 without a note (the
    // beam is then marked deleted).
    int BuildSegments (CBeam* beam, int maxSegments);

    // The number of beams an item takes in the current mode.
    int Beams (const CRawHead* item) const;

    // Set for the repair after the Flip command reversed stems: grace beams keep their stems down.
    bool m_bFlipping = false;
    // The beam's firstSecondary was set by the user (the group-beam task sets it).
    bool m_bUserSubdivision = false;

private:
    struct TCandidate
    {
        CBarItem* item;
        CTrkBar* trkBar;
    };
    struct TState
    {
        CBar* bar;
        CTrkBar* trkBar;
        CLine* line;
        bool beatBound, fixedGrace, gracePass;
        int tremolo;
    };
    TState SaveState() const;
    void RestoreState (const TState& s);
    void SetBar (CTrkBar* trkBar);
    bool BeamPass (int track, TItemSV sv, int fromClock, int toClock, bool gracePass);
    int CollectBeatGroup();
    int CollectRun();
    void MakeTremoloMark (CBarItem* item);
    // Segment helpers (CAutoBeamSegments.cpp).
    void SetSegmentSide (CBeam* beam, int seg, int first, int last);
    void SetFractional (TBeamSegment* seg, int index);
    int BarOf (int i) const;
    int XOf (int i) const;
    bool StemUp (int i) const;
    int FirstNoteIndex() const;
    int TotalDuration() const;
    int CalcSpan() const;

public:
    // ---- work area
    bool m_bAutoStems = false;
    bool m_bKeepStems = false; // the edit keeps stem directions (Init's context)
    TLayoutContext m_lc;       // the context Init was given: the beams' edit redoes clocks in it
    bool m_bBeatBound = false;
    bool m_bFixedGrace = false;
    bool m_bGracePass = false;
    int m_pulse = 0;
    int m_span = 0;
    int m_subLength = 0;
    int m_count = 0;
    int m_cursor = 0;
    int m_numCandidates = 0;
    int m_tremolo = 0;
    int m_track = 0;
    int m_patternIndex = 0;
    int m_patternEntry = 0;
    int m_unitClocks = 240;
    int m_unitLevel = 1;
    int m_groupStart = 0, m_groupEnd = 0;
    int m_firstGroupLength = 0;
    int m_length16 = 0, m_end16 = 0;
    int m_length32 = 0, m_end32 = 0;
    CTrkBar* m_trkBars[kMaxItems] {};
    CBarItem* m_items[kMaxItems] {};
    TCandidate m_candidates[kMaxItems] {};
    CBar* m_bar = nullptr;
    CTrkBar* m_trkBar = nullptr;
    CLine* m_line = nullptr;
    CScore* m_score = nullptr;
};
