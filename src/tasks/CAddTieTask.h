#pragma once
#include <vector>
#include "app/CommandIds.h"
#include "tasks/CCruise.h"

class CNote;
class CTrkBar;

// One tie end collected from a selected head.
struct TTieInfo
{
    int noteStaff = 0;  // staff of the start note in its track
    int headStaff = 0;  // staff of the head (a cross-staff head differs)
    int clock = 0;
    int slot = 0;
    int rightSlot = 0;
    int part = 0;       // head of the start note
    int rightPart = 0;  // head of the end note
    int pitch = 0;
    int8_t sPos = 0;
    int8_t voice = 0;
    bool smallTie = false;   // sixteenths and shorter
    bool aboveNote = false;
    bool bIsRhythmic = false;
    CTrkBar* pTrkBar = nullptr;
    CTrkBar* pRightTrkBar = nullptr;
};

// "Add Tie": ties each selected visible head to the head of equal staff position and pitch in
// the next selected note of its track, staff and voice; one selected note alone is tied to
// its neighbour (forward, or from the previous bar at the start of a bar). Commands 9584 Tie,
// 9585 Tie Forward, 9586 Dotted Tie. The selection stays.
class CAddTieTask : public CCruise
{
public:
    static constexpr int kMaxTieNotes = 1000;
    static constexpr int kEighthNoteIndex = 4;
    static constexpr int kDottedStyle = 2;
    static constexpr int kTie = kCmdTie, kTieForward = kCmdTieForward, kDottedTie = kCmdDottedTie;

    void Execute() override;
    void CruiseTrack() override;
    void DoItem() override;
    void Reset();
    // Builds the ties of the collected pairs, or the single tie of a lone note.
    void Convert();
    void AddSingleTie();
    // The note a tie from pNote ends on; *ppTrkBar comes in as pNote's bar and goes out as the
    // found note's bar (a next bar is saved for undo).
    CNote* FindNextNote (TTieInfo* info, CNote* pNote, CTrkBar** ppTrkBar);
    // The note a tie entering pNote (at clock 0) starts from, in the previous bar.
    CNote* FindPrevNote (TTieInfo* info, CNote* pNote, CTrkBar** ppTrkBar);
    void AlignTies (TTieInfo* info);

private:
    // The note of the entry's stream at slot with a head of its position and pitch; its head
    // index goes to *pPart.
    CNote* FindAgain (CTrkBar* tb, const TTieInfo& e, int slot, int* pPart);
    void MakeTie (TTieInfo& e, CTrkBar* endBar, bool bAbove, bool bRhythmic);

    std::vector<TTieInfo> m_tieArray = std::vector<TTieInfo> ((size_t) kMaxTieNotes + 1);
    int m_tieIndex = 0; // the next free entry
    int m_numTieNotes = 0;
    int m_numNotesFound = 0;
};
