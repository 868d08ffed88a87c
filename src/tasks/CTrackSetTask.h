#pragma once
#include <vector>
#include "app/CommandIds.h"
#include "score/TScoreLists.h"
#include "tasks/CCruise.h"

// "Track Set" (command 8964): the track-set dialog, then the current set shown (every other
// track hidden in the whole score). Execute also shows a set for CApplyTrackSetTask.
// Message thread.
class CTrackSetTask : public CCruise
{
public:
    static constexpr int kAllTracks = kCmdAllTracks, kFirstSet = kCmdTrackSetFirst;

    bool DoDialog() override;
    void Execute() override;

    std::vector<uint8_t> m_visible;

protected:
    // The set the command shows in set (null: every track); false for a missing set or one
    // whose tracks are all gone, which would hide the whole score.
    bool FindSet (const TTrackSet*& set);
    static bool Shows (const TTrackSet* set, const CTrack& track);
};
