#pragma once
#include "tasks/CCruise.h"

// "Set Key Signature" (command 9248): a key signature at the start of a range of measures in
// the cursor's staff or in all staves, the music under it re-spelled or transposed, and the key
// that followed the range put back after it. Options come from CKeySigDlg. Message thread only.
class CKeySigTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;

    int m_first = 0, m_last = 0; // the range, 0-based
    int m_nextKey = 0;
    bool m_bNextAtonal = false;
    bool m_bCourtesy = false;
    int m_colour = 0; // colour index + 1
    int m_slot = 0;

private:
    void MakeDoubleBar (int bar);
};
