/*
 * Fills the controls from the marker in m_pJumper, which must be set before CreateControls runs. A
 * click on a kind changes only m_kind, the radio buttons and the text box; ApplyToMarker carries
 * kind, text and size into the record on Done. A font confirmed in the chooser goes into the
 * record at once.
 */
#include "dialogs/CJumperDlg.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "controls/CTheme.h"
#include "dialogs/CFontDlg.h"
#include "items/CTextJumper.h"

namespace
{
constexpr uint16_t kSegnoGlyph = 0xE047, kCodaGlyph = 0xE048;
const char* const kKindTexts[CJumperDlg::kNumKinds] = { "Segno",        "Coda",         "To Coda",      "D.S. al Coda",
                                                        "D.S. al Fine", "D.C. al Coda", "D.C. al Fine", "Fine" };
} // namespace

void CJumperDlg::CreateControls()
{
    SetDialogSize (530, 190);
    CDialog::CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f, 0);
    m_kind = m_pJumper->m_kind;

    AddGroupBox (&m_typeBox, { 8, 10, 150, 180 }, true, TRANS ("Type"));
    static const int ys[kNumKinds] = { 28, 46, 74, 92, 110, 128, 146, 164 };
    for (int i = 0; i < kNumKinds; ++i)
    {
        const juce::String text = TRANS (kKindTexts[i]);
        AddButton (&m_kinds[i], this, { 16, ys[i], 130, 16 }, false, text);
        m_kinds[i].setToggleState (i == m_kind, juce::dontSendNotification);
        if (i < 3)
        {
            // Row 0 gets the segno, rows 1 and 2 the coda. The x position follows the measured
            // width of the translated label, so a longer word pushes the glyph right. The pane
            // starts above its row: 28 - 8 = 20 for row 0, 46 - 10 = 36 for row 1.
            m_kindGlyphs[i].m_glyph = i == 0 ? kSegnoGlyph : kCodaGlyph;
            AddChildAt (&m_kindGlyphs[i], font.getStringWidth (text) + 36, ys[i] - (i == 0 ? 8 : 10), 20, 30);
        }
    }

    AddGroupBox (&m_textBox, { 166, 10, 260, 180 }, true, TRANS ("Text"));
    AddEditBox (&m_text, this, { 174, 30, 150, 19 }, true);
    m_text.setText (m_pJumper->GetText(), juce::dontSendNotification);
    AddButton (&m_fontBtn, this, { 334, 29, 60, 21 }, true, TRANS ("Font"));
    const juce::String use1 = TRANS ("Use #1 to insert"), use2 = TRANS ("Use #2 to Insert");
    AddLabel (&m_use1, { 174, 60, 150, 19 }, true, use1, 1);
    AddLabel (&m_use2, { 174, 80, 150, 19 }, true, use2, 1);
    const int glyphX = font.getStringWidth (use1) + 180;
    m_useGlyphs[0].m_glyph = kSegnoGlyph;
    m_useGlyphs[1].m_glyph = kCodaGlyph;
    AddChildAt (&m_useGlyphs[0], glyphX, 60 - 6, 14, 30);
    AddChildAt (&m_useGlyphs[1], font.getStringWidth (use2) + 180, 80 - 8, 14, 30);
    const juce::String size = TRANS ("Size") + ":";
    // The size label starts 8 pixels past the 14-pixel glyph pane of the first hint, so it moves
    // with the translated hint's width.
    const int sizeX = glyphX + 14 + 8, sizeW = font.getStringWidth (size);
    AddLabel (&m_sizeLabel, { sizeX, 70, sizeW, 19 }, true, size, 1);
    AddNumeric (&m_size, this, { sizeX + sizeW + 4, 70, 30, 19 }, true, false);
    m_size.SetRangeAndValue (m_pJumper->m_charFont.size, 6, 36);
    m_focusOnOpen = &m_text;
    m_editOnOpen = &m_text;
    startTimer (100);
}

void CJumperDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        ApplyToMarker();
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (button == &m_fontBtn)
    {
        TFontInfo f = m_pJumper->m_font; // the record is packed: the chooser works on a copy
        if (ChooseFont (f))
            m_pJumper->m_font = f;
        return;
    }
    for (int i = 0; i < kNumKinds; ++i)
        if (button == &m_kinds[i])
        {
            m_kind = (int16_t) i;
            // Picking a kind replaces whatever was typed with that kind's default text, also when
            // the kind was already chosen.
            m_text.setText (CTextJumper::DefaultText (i), juce::dontSendNotification);
            for (int k = 0; k < kNumKinds; ++k)
                m_kinds[k].setToggleState (k == i, juce::dontSendNotification);
        }
}

void CJumperDlg::ApplyToMarker()
{
    CTextJumper& j = *m_pJumper;
    j.m_targetBar = -1;
    j.m_numPasses = 0;
    // The whole font record is replaced first and the size set after it; in the other order the
    // entered size would be lost.
    j.m_charFont = ShownMusicFont();
    j.m_charFont.size = (int16_t) m_size.GetValue();
    // Only a change of kind puts the offsets back, so a marker that was moved keeps its place when
    // just its text or size is edited.
    if (m_kind != j.m_kind)
    {
        j.m_kind = (uint8_t) m_kind;
        j.m_textHOffset = 0;
        j.m_textVOffset = 150;
        j.m_segnoHOffset = j.m_segnoVOffset = j.m_codaHOffset = j.m_codaVOffset = 0;
    }
    j.SetText (m_text.getText (true));
}
