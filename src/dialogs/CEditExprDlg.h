#pragma once
#include <cstdint>
#include "controls/CDialog.h"
#include "libraries/TExpressionDef.h"

// The expression definition dialog: edits a copy of a definition (text, font, line, parts,
// playback); Done writes the copy back and ends with 1, Delete ends with 2, Cancel with 0.
// Its controls are not built yet: a run through the modal seam may change m_work before
// answering, and a result of 1 writes it back.
class CEditExprDlg : public CDialog
{
public:
    static constexpr int kDelete = 2;

    CEditExprDlg (int deviceId, int libraryIndex, int channel, const int16_t soundId[8], TExpressionDef* def, bool showTempo);
    int RunDialog() override;
    void buttonClicked (juce::Button* button) override;

    TExpressionDef m_work; // the working copy
    TExpressionDef* m_pDef;  // the caller's, written on Done
    int m_deviceId, m_libraryIndex, m_channel;
    int16_t m_soundId[8] {};
    bool m_bShowTempo;
};
