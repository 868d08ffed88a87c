#pragma once
#include <cstdint>
#include "tasks/CCruise.h"

class CBarItem;
struct TPlayback;

// "Edit Playback" (commands 13058 bends and pedal lines, 13063 graphic shapes, 13072 slurs,
// 13074 groups and symbols): CPlaybackDlg on the item's playback; with a scope the items of
// its kind in the track or score take it too. Message thread.
class CEditPlaybackTask : public CCruise
{
public:
    static constexpr int kRecordSize = 1024;

    bool DoDialog() override;
    void Execute() override;

    // The item's playback record; null for a class without one.
    static TPlayback* PlaybackOf (CBarItem* item);
    // Whether a command edits an item of this status (a bar-type symbol never).
    static bool CommandEdits (int cmd, const CBarItem& item);

    CBarItem* m_pItem = nullptr;
    int m_applyScope = 0;
    int m_notePct = 100;
    alignas (8) uint8_t m_saved[kRecordSize] {};
};
