#pragma once
#include <cstdint>
#include "app/TFontInfo.h"
#include "tasks/CCruise.h"

class CEnding;

// "Set Ending" (command 13060, from an ending's edit): the passes, text and the score's ending
// font through CEndingDlg on a copy; one undo step over the measure that also brings back the
// font. Message thread.
class CEndingTask : public CCruise
{
public:
    static constexpr int kRecordSize = 256;

    bool DoDialog() override;
    void Execute() override;
    // Also exchanges the score's ending font when the dialog chose one.
    void UndoRedo() override;

    alignas (8) uint8_t m_record[kRecordSize] {};
    CEnding* m_pEnding = nullptr;
    int m_bar = -1;
    TFontInfo m_font {};      // the chosen font; after Execute, the one it replaced
    bool m_bFontChosen = false;
};
