#pragma once
#include "items/CHairpin.h"
#include "tasks/CCruise.h"

// "Edit Hairpin" (command 13065, from a hairpin's edit): CHairpinDlg on a working copy of the
// cursor's hairpin, written back as one undo step; with a scope the other hairpins of the old
// kind in the track or score take its levels, font and playback. Message thread.
class CHairpinTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;

    CHairpin m_copy;
    CHairpin* m_pLive = nullptr;
};
