#pragma once
#include <cstdint>
#include <vector>
#include "tasks/CCruise.h"

class CRawNote;
class CTrack;
class CTrkBar;

// "Notes to Tablature" (9666): the selected notes of a track copied into the tablature track
// below it (made first when there is none), each head given a string and a fret. Slurs,
// glissandi and ties come along when asked. Message thread.
class CTablatureTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;
    void CruiseTrkBar() override;
    void DoItem() override;
    void UndoRedo() override;
    // Lowest and highest written pitch of the selected notes of the first selected track from
    // measure firstBar to the selection's end, and the fret range they give.
    void CalcFretRange (int firstBar);
    // The string of a head of sounding pitch, -1 when none qualifies.
    int ChooseString (int pitch, const bool used[8]) const;

    int m_firstTrack = 0; // the first selected track (the cursor's without a selection)
    bool m_bNewTrack = false;
    int m_stringPitch[8] {};
    int8_t m_stringSPos[8] {};
    int m_minPitch = 127, m_maxPitch = 0;
    int m_lowFret = 0, m_reachFret = 0;
    bool m_bFloating = false;
    int m_numStrings = 0;
    int m_capo = 0;
    int m_tuningIndex = 15;
    bool m_bFirstNote = true;
    int m_refSPos = 0x7FFF;

    // A spanner copied during the walk (at its own length), with the tablature track bar it
    // goes into afterwards.
    struct TCopy
    {
        std::vector<uint8_t> bytes;
        CTrkBar* dest = nullptr;
        class CTieType* Item() { return reinterpret_cast<CTieType*> (bytes.data()); }
    };
    std::vector<TCopy> m_slurCopies, m_glissCopies, m_tieCopies;
    std::vector<int> m_suffixLow, m_suffixHigh;
    int m_suffixFirstBar = 0;

    // Copies a found spanner into list at its own length unless it is longer than its class
    // allows (a damaged record is refused, never cut); false when nothing was copied.
    static bool CopySpanner (const CScoreItem* item, int maxLength, std::vector<TCopy>& list, CTrkBar* dest);

private:
    // Lowest and highest written pitch of the selected heads of one measure (127 and 0 when
    // none).
    void PitchRangeOfBar (int bar, int& low, int& high) const;
    // The ranges from every measure of the selection to its end, for a floating position.
    void TakeSuffixRanges();
    void InsertCopies (std::vector<TCopy>& list, int startHOffset, int endHOffset, bool fit);
    static std::vector<int> HeadOrder (const CRawNote* note);
};

// The dialog's settings kept for the run of the program.
extern int gTabFingerSpan;
extern bool gTabShowStems;
extern bool gTabIncludeSpanners;
// The fret the notes start from when they reach it (the inspector's "Default lowest fret", 0..26):
// the least position the conversion takes, and the dialog's fixed position at first.
extern int gTabLowestFret;
// Stands for a tablature track not made yet while the dialog runs.
extern CTrack gTabScratchTrack;
