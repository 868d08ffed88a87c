#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/CSymbolPane.h"

class CTextJumper;

// "Edit Navigation Marker": the marker's kind (Segno ... Fine), its text ("#1" and "#2" stand
// for the segno and coda glyphs), its text font and glyph size. Edits the task's copy.
// Message thread.
class CJumperDlg : public CDialog
{
public:
    static constexpr int kNumKinds = 8;

    CJumperDlg() : CDialog ({}) {}
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    // Writes the dialog into the record: link fields reset, glyph size, offsets on a change of
    // kind, the text cut to whole characters.
    void ApplyToMarker();

    int16_t m_kind = 0;
    CTextJumper* m_pJumper = nullptr;

    CGroupBox m_typeBox, m_textBox;
    CRadioBtn m_kinds[kNumKinds];
    CSymbolPane m_kindGlyphs[3];
    CSymbolPane m_useGlyphs[2];
    CEditBox m_text;
    CButton m_fontBtn;
    CLabel m_use1, m_use2, m_sizeLabel;
    CNumeric m_size;
};
