#pragma once
#include <cstdint>
#include <vector>
#include "score/TItemSV.h"
#include "score/TLayoutContext.h"

class CScore;
class CTrack;
class CTrkBar;
class CRawNote;
class CNote;
class CBarItem;
class CScoreItem;

// One notated value of a played note: its place, length and the ties and marks it gets.
struct TTransSegment
{
    int clock;       // in its bar
    int length;      // clocks
    bool tieIn, tieOut, staccato, tenuto;
    CTrkBar* trkBar; // the bar the segment lies in
};

// The transcription engine: turns played raw notes into notation. It quantises their starts
// to a grid, moves notes that belong to the next bar, forms chords, separates two voices when
// asked, finds tuplets, splits each note into notated values tied across beats and bar lines,
// adds staccato and tenuto marks, fills the gaps with rests and beams the voices. One engine
// object (gTranscriber): Init, then Notate once per track. Message thread only, not
// reentrant.
class CTranscriber
{
public:
    // Notates in lc's score and lays out in lc. grid: quantisation grid in clocks (at least 2).
    // bAll converts every raw note (else those with a selected head); bBeam beams the voices
    // afterwards; bVoices separates two voices.
    void Init (const TLayoutContext& lc, int grid, bool bAll, bool bBeam, bool bVoices);
    // True: Notate gives only the track's own items their places in the measures as their beat
    // charts stand, and the caller rebuilds every measure's chart and respaces the systems once
    // all its tracks are notated (a file import). Init sets it false.
    void SetChartsLater (bool b) { m_bChartsLater = b; }
    // True: a note released up to an eighth of a plain or dotted note value early (a player's
    // legato, not a rest) is read as that value when nothing starts before its end. Init sets
    // it false; a file import sets it.
    void SetReadNearValues (bool b) { m_bNearValues = b; }
    // 0 on success, 2 when an item cannot be created or grown; the bars done stay converted.
    int Notate (int track, int fromBar, int toBar, int fromStaff, int toStaff, int firstVoice);

    // t rounded to the grid: up only from grid / 2 + 2 past a grid point.
    int Q (int t) const;
    // Splits a played note into notated values. c: start in the current bar (trkBar), L: the
    // limit (next note, clocks from the same bar start), s and e: played start and end.
    // Segments may run into the following bars; the current bar is restored.
    int Split (int c, int L, int s, int e, std::vector<TTransSegment>& out);
    // Appends source's heads to target (in trkBar) and marks source deleted;
    // the record's new address, or null (source untouched) when the buffer cannot grow or the
    // chord would pass 255 heads.
    CRawNote* MergeNotes (CRawNote* target, CRawNote* source);

    CTrkBar* trkBar = nullptr;
    int grid = 120, tol = 59;

private:
    // The slot of `clock` in the measure of `tb`; 0 without a score or measure.
    static int SlotOf (CScore* score, const CTrkBar* tb, int clock);

    struct TVoiceSlot
    {
        int64_t start = 0, quantisedEnd = 0, headStart = 0, headEnd = 0;
        bool used = false;
        int scalePos = 0; // staff position of the last note, for the nearest-voice choice
    };
    // One played note waiting to be notated: a copy of its record (the original is deleted).
    struct TWork
    {
        std::vector<uint8_t> bytes;
        int end = 0;
        int limit = -1;
        CRawNote* original = nullptr; // the deleted record, while the bar is collected
        CRawNote* Note() { return reinterpret_cast<CRawNote*> (bytes.data()); }
    };

    TItemSV SV() const { return TItemSV { m_staff, m_voice }; }
    bool Converts (const CRawNote* note) const;
    CTrkBar* BarAt (int bar) const;
    // Makes tb the bar the passes work on.
    void Link (CTrkBar* tb);

    // preparation (one bar, one staff, the first voice)
    bool QuantiseStarts (int firstVoice);
    void Tidy();
    bool FormChords();
    void SeparateVoices (int firstVoice);
    void RespellMerged (CRawNote* chord);

    // note values (CTranscriberValues.cpp)
    bool NotateVoice();
    bool Build (TWork& raw, const std::vector<TTransSegment>& segments);
    void SetNoteValue (CRawNote* note, int clock, int length);
    CScoreItem* MakeTies (CNote* note, int endClock);
    bool ShortHeads();
    bool MakeGraceNote (CNote* note, int head);

    // tuplets (CTranscriberTuplets.cpp)
    bool DetectTuplets();
    int Alternation (const void* entries, int n, const std::vector<CRawNote*>& list, int lastIndex);
    bool ExtendHeldTriplets();

    // Merges equal tied notes of different voices into chords in the bars listed (those
    // holding items, ascending) up to toBar.
    bool MergeAcrossVoices (const std::vector<int>& filled, int toBar);

    TLayoutContext m_lc;
    CScore* m_score = nullptr; // m_lc's
    CTrack* m_trackRec = nullptr; // the track of m_track during a run
    bool m_bAll = true, m_bBeam = true, m_bVoices = false, m_bChartsLater = false, m_bNearValues = false;
    int m_track = 0, m_voice = 0, m_staff = 0, m_fromStaff = 0, m_toStaff = 0;
    int m_lastBar = -1;
    int64_t m_acc = 0;
    uint8_t m_voicesPresent[8] = {};
    TVoiceSlot m_slots[8];
};

extern CTranscriber gTranscriber;
