/*
 * Lets the user pick a font and one of its characters, working on private copies until the dialog
 * closes with a positive result. RunPickSymbolDlg passes the caller's values to Setup, which must
 * run before RunModal because it builds the controls and the first grid. After that, a change of
 * font, size or style updates m_fontInfo and calls RebuildGrid, so the pane shows the characters
 * of the current choice. The chosen character itself lives in the pane.
 */
#include "dialogs/CPickSymbolDlg.h"
#include "app/AppGlobals.h"
#include "controls/CTheme.h"
#include "dialogs/CFontListBox.h"

CPickSymbolDlg::CPickSymbolDlg() : CDialog ({}) {}

void CPickSymbolDlg::Setup (const TFontInfo& font, int character, bool bWithStyle)
{
    m_fontInfo = font;
    m_bWithStyle = bWithStyle;
    // The two layouts differ in width: with style 10 columns of 70 make a 700 pixel grid in a 760
    // pixel dialog, without it 8 columns of 80 make 640 in 700.
    m_columns = bWithStyle ? 10 : 8;
    m_cellWidth = bWithStyle ? 70 : 80;
    m_cellHeight = bWithStyle ? 90 : 120;
    m_visibleRows = bWithStyle ? 4 : 3;
    SetDialogSize (m_columns * m_cellWidth + 60, 480);
    CDialog::CreateControls();

    const juce::Font ui = CTheme::UIFont (15.0f);
    const juce::String fontText = TRANS ("Font"), sizeText = TRANS ("Size"), styleText = TRANS ("Style");
    AddLabel (&m_fontLabel, { 80, 10, 94, 19 }, true, fontText + ":", 1);
    AddButton (&m_fontBtn, this, { ui.getStringWidth (fontText) + 84, 10, 180, 20 }, true, GetFontName (gFontNames, m_fontInfo.index));
    const int sizeX = m_fontBtn.getRight() + 10;
    AddLabel (&m_sizeLabel, { sizeX, 10, 94, 19 }, true, sizeText + ":", 1);
    AddNumeric (&m_sizeNum, this, { sizeX + ui.getStringWidth (sizeText) + 4, 10, 30, 20 }, true, false);
    // Clamped in m_fontInfo as well as in the field, so both agree even if the user never edits
    // the size: a font of size 4 shows 8 and returns 8 on OK.
    m_fontInfo.size = (int16_t) juce::jlimit (8, 72, (int) m_fontInfo.size);
    m_sizeNum.SetRangeAndValue (m_fontInfo.size, 8, 72);
    if (bWithStyle)
    {
        const int styleX = m_sizeNum.getRight() + 10;
        AddLabel (&m_styleLabel, { styleX, 10, 94, 19 }, true, styleText + ":", 1);
        AddComboBox (&m_styleCombo, this, { styleX + ui.getStringWidth (styleText) + 4, 10, 100, 20 }, true);
        FillFontStyleCombo (m_styleCombo);
        // Item ids are the style plus one, since JUCE keeps id 0 for "nothing selected"; style 2
        // selects id 3.
        m_styleCombo.setSelectedId ((m_fontInfo.style & 3) + 1, juce::dontSendNotification);
    }
    m_viewport.setScrollBarThickness (12);
    m_viewport.getVerticalScrollBar().setLookAndFeel (&m_scrollLF);
    m_viewport.setScrollBarsShown (true, false);
    AddChildAt (&m_viewport, 16, 100, m_columns * m_cellWidth + 12, 360);
    m_pane.m_char = character;
    m_pane.m_columns = m_columns;
    m_pane.m_cellWidth = m_cellWidth;
    m_pane.m_cellHeight = m_cellHeight;
    m_pane.m_pDialog = this;
    m_pane.m_bShowRemove = ! bWithStyle;
    // The viewport must not delete the pane, which is a member of the dialog.
    m_viewport.setViewedComponent (&m_pane, false);
    RebuildGrid();
    m_focusOnOpen = &m_pane;
    if (character != 0)
        ScrollToChar (character);
}

void CPickSymbolDlg::RebuildGrid()
{
    m_pane.m_font = MakeFont (gFontNames, m_fontInfo);
    m_pane.m_fontFamily = m_pane.m_font.getTypefaceName();
    m_pane.m_fontStyle = m_fontInfo.style & 3;
    m_pane.CollectChars();
    // At least one pixel high, even for a font that yields no rows. Twelve rows of 90 make 1080
    // pixels, scrolled inside the 360 pixel viewport.
    m_pane.setSize (m_columns * m_cellWidth, juce::jmax (1, m_pane.Rows() * m_cellHeight));
    m_pane.repaint();
}

void CPickSymbolDlg::ScrollToChar (int character)
{
    const int cell = m_pane.CellOf (character);
    // The integer division turns a cell into its row: cell 37 in 10 columns is row 3, so the view
    // moves to 270. Cell 0 and a negative "not found" both give the top.
    m_viewport.setViewPosition (0, cell > 0 ? (cell / m_columns) * m_cellHeight : 0);
}

void CPickSymbolDlg::paint (juce::Graphics& g)
{
    const auto r = m_viewport.getBounds().expanded (2);
    juce::LookAndFeel_V2::drawBevel (g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 2, juce::Colours::black,
                                     juce::Colours::white, false, true);
}

bool CPickSymbolDlg::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == 0x50003)
        EndDialog (1);
    else if (code == juce::KeyPress::escapeKey)
        EndDialog (0);
    else
        return m_pane.keyPressed (key);
    // Both closing keys count as handled; any other key is the pane's to accept or refuse.
    return true;
}

void CPickSymbolDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (1);
    else if (button == &m_cancelBtn)
        EndDialog (0);
    else if (button == &m_fontBtn)
    {
        const int chosen = CFontListBox::Run (m_fontBtn, m_fontInfo.index, CFontListBox::HeightBelow (m_fontBtn), this);
        // A negative result means no font was picked, and the grid stays as it is.
        if (chosen >= 0)
        {
            m_fontInfo.index = (int16_t) chosen;
            m_fontBtn.setButtonText (GetFontName (gFontNames, chosen));
            RebuildGrid();
        }
    }
}

void CPickSymbolDlg::labelTextChanged (juce::Label* label)
{
    if (label != &m_sizeNum)
        return;
    m_fontInfo.size = (int16_t) m_sizeNum.GetValue();
    RebuildGrid();
}

void CPickSymbolDlg::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &m_styleCombo)
        return;
    juce::Component::unfocusAllComponents();
    // Replaces the low two bits and keeps the others: style 5 with id 3 selected becomes 4 | 2 =
    // 6. The limit turns "nothing selected", id 0, into style 0.
    m_fontInfo.style = (uint8_t) ((m_fontInfo.style & ~3) | juce::jlimit (0, 3, m_styleCombo.getSelectedId() - 1));
    RebuildGrid();
    repaint();
}

bool RunPickSymbolDlg (TFontInfo* pFont, int* pChar, bool bWithStyle)
{
    if (pFont == nullptr || pChar == nullptr)
        return false;
    CPickSymbolDlg dlg;
    dlg.Setup (*pFont, *pChar, bWithStyle);
    // On cancel neither output is written, so the caller keeps its font and character.
    if (dlg.RunModal (TRANS ("Choose Symbol")) <= 0)
        return false;
    *pFont = dlg.m_fontInfo;
    *pChar = dlg.m_pane.m_char;
    return true;
}
