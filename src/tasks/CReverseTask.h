#pragma once
#include <vector>
#include "tasks/CCruise.h"

class CRawNote;

// The reverse tools: one voice of a track at a time over the range, the selected notes are
// collected (and marked deleted), then ReverseNotes puts transformed copies in their place.
class CReverseTask : public CCruise
{
public:
    void Execute() override;
    void CruiseVoiceTrack() override;
    void DoItem() override;
    virtual void ReverseNotes() = 0;

protected:
    // The copy of collected note k.
    CRawNote* Copy (size_t k) { return reinterpret_cast<CRawNote*> (m_noteCopies[k].data()); }
    // Inserts a built record into a track bar at its clock; throws when it cannot grow.
    static CRawNote* Insert (CTrkBar* tb, const CRawNote* record);
    // Empties both lists.
    void Clear();

    std::vector<std::vector<uint8_t>> m_noteCopies;
    std::vector<CTrkBar*> m_noteTrkBars;
};
