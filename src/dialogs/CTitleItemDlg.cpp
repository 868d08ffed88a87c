/*
 * Edits a private copy of one title text and writes the whole copy to the score after each change.
 * Init fills the controls from the copy; from then on the handlers change the copy and finish with
 * Store. The field that last had the focus sets m_line, and the font handlers write to that line.
 * Done and Cancel only end the dialog with 1 or 0; neither of them touches the score here.
 */
#include "dialogs/CTitleItemDlg.h"
#include <algorithm>
#include "dialogs/CFontListBox.h"
#include "dialogs/FontControls.h"
#include "score/CScore.h"
#include "tasks/CEditTitleItemTask.h"

CTitleItemDlg::CTitleItemDlg() : CDialog ({}) {}

void CTitleItemDlg::Init (const TTitleItem& item, CEditTitleItemTask* task, int kind, CScore* score)
{
    m_item = item;
    m_task = task;
    m_kind = std::clamp (kind, 0, 3);
    m_score = score;
    m_line = 0;
    m_font = m_item.fonts[0];
    // Kind 3 gets a taller text group and dialog, which makes room for its two stacked buttons.
    const bool copyright = m_kind == 3;
    SetDialogSize (530, copyright ? 314 : 286);
    CDialog::CreateControls();
    auto colon = [] (const char* s) { return TRANS (s) + ":"; };

    AddGroupBox (&m_fontGroup, { 10, 10, 440, 50 }, true, TRANS ("Font"));
    FontRow().Add (*this, 20, 30, 140);

    const int textHeight = copyright ? 150 : 130;
    AddGroupBox (&m_textGroup, { 10, 66, 440, textHeight }, true, TRANS ("Text"));
    for (int i = 0; i < TTitleItem::kNumLines; ++i)
    {
        AddChildInRect (&m_lines[i], { 20, 86 + 26 * i, 402, 23 });
        m_lines[i].setText (TTitleItem::GetLine (m_item, i), false);
        m_lines[i].addListener (this);
        // Moving to another line must reload m_font as well: the font handlers change one part of
        // it and write it back whole, so a stale copy would give this line the previous line's
        // font.
        m_lines[i].onFocus = [this, i] {
            m_line = i;
            m_font = m_item.fonts[i];
            ShowFont();
        };
    }
    // The row below the text group: 66 + 130 + 8 = 204, or 224 for kind 3.
    const int row = 66 + textHeight + 8;
    AddLabel (&m_offsetLabel, { 20, row, 80, 19 }, true, colon ("X Y Offset"), 2);
    AddNumeric (&m_x, this, { 104, row, 60, 19 }, true, false);
    // Offsets are stored as 16 times the number shown: 48 appears as 3, and entering 5 stores 80.
    m_x.SetRangeAndValue (m_item.xOffset / 16, -32767, 32767);
    AddNumeric (&m_y, this, { 168, row, 60, 19 }, true, false);
    m_y.SetRangeAndValue (m_item.yOffset / 16, -32767, 32767);
    AddButton (&m_allPages, this, { 244, row, 120, 18 }, false, TRANS ("All pages"));
    m_allPages.setToggleState (m_item.allPages != 0, juce::dontSendNotification);
    if (copyright)
    {
        const juce::Font font (15.0f);
        // The wider translated caption sizes both buttons, so they share a left edge and end at x
        // = 520.
        const int w = std::max (font.getStringWidth (TRANS ("Break")), font.getStringWidth (TRANS ("Copyright"))) + 16;
        AddButton (&m_breakBtn, this, { 520 - w, row, w, 21 }, false, TRANS ("Break"));
        AddButton (&m_copyrightBtn, this, { 520 - w, row + 24, w, 21 }, false, TRANS ("Copyright"));
    }
    ShowFont();
    m_focusOnOpen = &m_lines[0];
    startTimer (100);
}

void CTitleItemDlg::ShowFont()
{
    FontRow().Show (m_font);
}

void CTitleItemDlg::StoreLines()
{
    for (int i = 0; i < TTitleItem::kNumLines; ++i)
    {
        juce::String text = m_lines[i].getText();
        // one field, one line: a pasted line feed does not spill into the next line
        text = text.upToFirstOccurrenceOf ("\n", false, false).upToFirstOccurrenceOf ("\r", false, false);
        TTitleItem::SetLines (m_item, i, text);
    }
    Store();
}

void CTitleItemDlg::Store()
{
    // Without a score nothing happens; without a task the score still takes the change, but no
    // update follows.
    if (m_score == nullptr)
        return;
    m_score->SetTitleItem (m_kind, m_item);
    if (m_task != nullptr)
        m_task->Update();
}

void CTitleItemDlg::buttonClicked (juce::Button* b)
{
    if (b == &m_doneBtn)
        EndDialog (1);
    else if (b == &m_cancelBtn)
        EndDialog (0);
    else if (b == &m_allPages)
    {
        m_item.allPages = m_allPages.getToggleState() ? 1 : 0;
        Store();
    }
    else if (b == &m_breakBtn || b == &m_copyrightBtn)
    {
        // The text goes into the line that last had the focus, even if the click has moved the
        // focus to the button.
        InsertAtCaret (m_lines[m_line], b == &m_breakBtn ? juce::String ("^") : juce::String::charToString (0xa9));
        StoreLines();
    }
    else if (b == &m_fontBtn)
    {
        const int index = CFontListBox::Run (m_fontBtn, m_font.index, 208);
        // A negative index means no font was chosen, so the line keeps its own.
        if (index >= 0)
        {
            m_font.index = (int16_t) index;
            m_item.fonts[m_line] = m_font;
            ShowFont();
            Store();
        }
    }
}

void CTitleItemDlg::labelTextChanged (juce::Label* l)
{
    if (l == &m_size)
    {
        m_font.size = (int16_t) m_size.GetValue();
        m_item.fonts[m_line] = m_font;
    }
    else if (l == &m_x)
        m_item.xOffset = m_x.GetValue() * 16;
    else if (l == &m_y)
        m_item.yOffset = m_y.GetValue() * 16;
    Store();
}

void CTitleItemDlg::comboBoxChanged (juce::ComboBox* c)
{
    if (c != &m_style)
        return;
    // The index is -1 when nothing is selected; the clamp turns that into style 0.
    m_font.style = (uint8_t) std::clamp (m_style.getSelectedItemIndex(), 0, 3);
    m_item.fonts[m_line] = m_font;
    Store();
}
