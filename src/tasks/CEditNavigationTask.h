#pragma once
#include <cstdint>
#include "tasks/CCruise.h"

class CTextJumper;

// "Edit Navigation Marker": a new marker in the cursor's measure (command 9251) or the hit
// marker edited (13067), through CJumperDlg on a copy; one undo step over the measure.
// Message thread.
class CEditNavigationTask : public CCruise
{
public:
    static constexpr int kRecordSize = 256;

    bool DoDialog() override;
    void Execute() override;

    alignas (8) uint8_t m_record[kRecordSize] {};
    CTextJumper* m_pMarker = nullptr; // the live marker, or the record for a new one
    int m_bar = -1;                   // the marker's measure
};
