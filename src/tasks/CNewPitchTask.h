#pragma once
#include <vector>
#include "items/CHead.h"
#include "playback/CQueue.h"
#include "app/CommandIds.h"
#include "tasks/CAddIntervalTask.h"

// "Redo Pitch": the heads of each selected note become the notes of a chord played on the
// MIDI keyboard (command 9488, parameter the number of chord notes), spelled in the clef and
// key in force; on a percussion track the drum map gives positions and noteheads.
class CNewPitchTask : public CAddIntervalTask
{
public:
    static constexpr int kRedoPitch = kCmdRedoPitches;
    static constexpr int kMaxChordNotes = 16;

    // The captured notes in capture order; at most kMaxChordNotes are kept. Sets the parameter.
    void SetChord (const TChordNote* chord, int count);
    int GetChordCount() const { return m_numChord; }
    // The note with m_param heads taken from the chord; its new address.
    CRawNote* BuildNote (CRawNote* note) override;
    // A note that has the chord's heads already is left as it is.
    void DoItem() override;

private:
    // The heads the chord gives the note, in chord order; empty when it gives none.
    std::vector<CHead> ChordHeads (CRawNote* note) const;

    TChordNote m_chord[kMaxChordNotes] {};
    int m_numChord = 0;
};
