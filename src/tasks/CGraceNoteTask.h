#pragma once
#include <vector>
#include "app/CommandIds.h"
#include "tasks/CCruise.h"

// "Make Grace Note": the selected notes (or the selected heads of chords) become grace notes
// (9657, 20502) or appoggiaturas (9658); the time they leave goes to the note before them or
// becomes a rest. Message thread only.
class CGraceNoteTask : public CCruise
{
public:
    void Execute() override;
    void DoItem() override;
    void EndVoice() override;

    std::vector<uint8_t> m_graceNotes; // grace note records built in the current pass
    bool m_bWholeNote = false;         // the last converted note went whole into a grace note

private:
    bool IsAppoggiatura() const { return m_cmd == kCmdNotateAsAppoggiatura; }
};
